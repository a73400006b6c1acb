// Key index files: what a browse step and a find cost, and how many file
// reads the 50-entry window saves.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "db/index.h"
#include "db/records.h"

namespace {

// count entries with 20-byte text keys "NAME00000" ... in order, or with
// number keys 0, 1, 2 ...; held in memory and opened through fmemopen.
struct Memory_index {
  Memory_index(int count, bool numbers) {
    const int32_t key_size = 20;
    bytes.resize(4 + static_cast<size_t>(count) * (key_size + 4));
    unsigned char *at = bytes.data();
    records_key_make_number(at, 4, key_size);
    for (int i = 0; i < count; i++) {
      unsigned char *entry = at + 4 + static_cast<size_t>(i) * (key_size + 4);
      records_key_make_number(entry, 4, i + 1);
      char name[24];
      snprintf(name, sizeof name, "NAME%05d", i);
      if (numbers)
        records_key_make_number(entry + 4, key_size, i);
      else
        records_key_make_text(entry + 4, key_size, name);
    }
    db_warn_install([](const char *) {});
    index.open_stream(fmemopen(bytes.data(), bytes.size(), "rb"));
  }
  std::vector<unsigned char> bytes;
  Index index;
};

// Browsing: one step forward, wrapping at the end.
void BM_StepNext(benchmark::State &state) {
  Memory_index m(static_cast<int>(state.range(0)), false);
  m.index.get(INDEX_FIRST, 1);
  long reads = m.index.reads;
  for (auto _ : state)
    if (m.index.get(INDEX_NEXT, 1) == -1)
      m.index.get(INDEX_FIRST, 1);
  state.counters["reads_per_step"] =
      static_cast<double>(m.index.reads - reads) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StepNext)->Arg(10000);

// The same steps without the window: one file read each.
void BM_StepNextUncached(benchmark::State &state) {
  Memory_index m(static_cast<int>(state.range(0)), false);
  m.index.get(INDEX_FIRST, 0);
  for (auto _ : state)
    if (m.index.get(INDEX_NEXT, 0) == -1)
      m.index.get(INDEX_FIRST, 0);
}
BENCHMARK(BM_StepNextUncached)->Arg(10000);

// A find by name for a key spread over the index.
void BM_FindText(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  Memory_index m(count, false);
  unsigned x = 12345;
  long reads = m.index.reads;
  for (auto _ : state) {
    x = x * 1103515245u + 12345u;
    char name[24];
    snprintf(name, sizeof name, "name%05u", (x >> 8) % static_cast<unsigned>(count));
    benchmark::DoNotOptimize(m.index.find(name));
  }
  state.counters["reads_per_find"] =
      static_cast<double>(m.index.reads - reads) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindText)->Arg(1000)->Arg(100000);

// A find by number for random codes (a repeat would come from the shortcut).
void BM_FindNumber(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  Memory_index m(count, true);
  unsigned x = 12345;
  for (auto _ : state) {
    x = x * 1103515245u + 12345u;
    benchmark::DoNotOptimize(
        m.index.find(static_cast<int32_t>((x >> 8) % static_cast<unsigned>(count))));
  }
}
BENCHMARK(BM_FindNumber)->Arg(100000);

} // namespace
