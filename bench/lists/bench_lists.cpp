// Library lists: what a pick list's repaint and a random access cost in list
// seeks. (Frame lines are measured in bench/rails.)
#include <benchmark/benchmark.h>

#include "lib/list.h"

namespace {

List *numbers(int count) {
  List *list = list_create(nullptr, 0);
  for (int i = 0; i < count; ++i)
    list_append(list, &i, sizeof i);
  return list;
}

// A pick list scrolling one row at a time and repainting its 20 visible
// rows: the cursor makes each seek a step or two, whatever the list's size.
void BM_SeekVisibleRows(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  List *list = numbers(count);
  int top = 0;
  for (auto _ : state) {
    for (int row = 0; row < 20 && top + row < count; ++row)
      benchmark::DoNotOptimize(list_seek(list, static_cast<int16_t>(top + row)));
    top = (top + 1) % (count - 20);
  }
  state.SetItemsProcessed(state.iterations() * 20);
  list_kill(list);
}
BENCHMARK(BM_SeekVisibleRows)->Arg(100)->Arg(5000)->Arg(32767);

// Random seeks: the nearest start bounds each to a quarter of the list on average.
void BM_SeekRandom(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  List *list = numbers(count);
  unsigned x = 12345;
  for (auto _ : state) {
    x = x * 1103515245u + 12345u;
    benchmark::DoNotOptimize(
        list_seek(list, static_cast<int16_t>((x >> 8) % static_cast<unsigned>(count))));
  }
  list_kill(list);
}
BENCHMARK(BM_SeekRandom)->Arg(100)->Arg(5000)->Arg(32767);

} // namespace
