// The catalogue builder at 1k, 100k and 999,999 manufacturers, each run of
// zorvik-mkdb a child process: wall time of the whole command (files synced
// to the disk included), its peak resident memory from wait4's rusage, and
// that peak against the bytes it wrote.
//
// BM_SyntheticBuild times `synthetic N` into a folder replaced by each run,
// as a real rebuild would replace it. BM_CsvBuild times `build` of the CSV
// sources that `dump` makes of the same catalogue, each run followed by a
// `synthetic N` of the same catalogue, both into folders that do not exist
// yet, and reports the ratio of their median times: what reading CSV costs
// over making the records. BM_Dump times `dump` of such a catalogue at 100k
// and 999,999, with whether building the dump gives the same nine files.
// BM_CheckVsCat times `check` against `cat` of the same nine files.
// Catalogues and sources are kept under ZORVIK_BENCH_DATA
// (bench/bench_data.h); a tmpfs there keeps the disk out of the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_child.h"
#include "bench/bench_data.h"
#include "bench/bench_ratio.h"
#include "db/switch.h"

namespace fs = std::filesystem;

namespace {

Bench_run run_mkdb(const std::vector<std::string> &arguments) {
  std::vector<std::string> argv = {ZORVIK_BIN_DIR "/zorvik-mkdb"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return bench_run_child(argv);
}

uint64_t bytes_in(const fs::path &dir) {
  uint64_t total = 0;
  for (const fs::directory_entry &entry : fs::directory_iterator(dir))
    total += entry.file_size();
  return total;
}

void count_memory(benchmark::State &state, const Bench_run &run, const fs::path &out) {
  double written = static_cast<double>(bytes_in(out));
  state.counters["peak_MiB"] = static_cast<double>(run.peak_kb) / 1024;
  state.counters["written_MiB"] = written / (1024 * 1024);
  state.counters["peak_per_written"] = static_cast<double>(run.peak_kb) * 1024 / written;
}

void BM_SyntheticBuild(benchmark::State &state) {
  std::string count = std::to_string(state.range(0));
  fs::path out = bench_data_root() / "builder" / count;
  fs::create_directories(out.parent_path());
  Bench_run run;
  for (auto _ : state) {
    run = run_mkdb({"synthetic", count, out.string()});
    if (!run.ok) {
      state.SkipWithError("zorvik-mkdb synthetic failed");
      return;
    }
    state.SetIterationTime(run.seconds);
  }
  count_memory(state, run, out);
}

// The CSV sources of the synthetic catalogue of count manufacturers, dumped
// once and kept.
fs::path csv_sources(long count) {
  fs::path dir = bench_data_root() / "csv" / std::to_string(count);
  if (!fs::exists(dir / "complete"))
    bench_catalogue_make(dir, "dump '" + bench_catalogue_dir(count).string() + "'");
  return dir;
}

void BM_CsvBuild(benchmark::State &state) {
  std::string count = std::to_string(state.range(0));
  fs::path sources = csv_sources(state.range(0));
  fs::path out = bench_data_root() / "builder" / ("csv-" + count);
  fs::path synthetic_out = bench_data_root() / "builder" / ("synthetic-" + count);
  std::vector<double> csv_seconds, synthetic_seconds;
  Bench_run run, synthetic;
  for (auto _ : state) {
    fs::remove_all(out);
    fs::remove_all(synthetic_out);
    run = run_mkdb({"build", sources.string(), out.string()});
    synthetic = run_mkdb({"synthetic", count, synthetic_out.string()});
    if (!run.ok || !synthetic.ok) {
      state.SkipWithError("zorvik-mkdb build or synthetic failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    csv_seconds.push_back(run.seconds);
    synthetic_seconds.push_back(synthetic.seconds);
  }
  count_memory(state, run, out);
  state.counters["synthetic_ms"] = bench_median(synthetic_seconds) * 1000;
  state.counters["csv_per_synthetic"] = bench_median(csv_seconds) / bench_median(synthetic_seconds);
  state.counters["source_MiB"] = static_cast<double>(bytes_in(sources)) / (1024 * 1024);
  fs::remove_all(out);
  fs::remove_all(synthetic_out);
}

bool same_files(const fs::path &a, const fs::path &b) {
  for (const fs::directory_entry &entry : fs::directory_iterator(a)) {
    std::ifstream fa(entry.path(), std::ios::binary),
        fb(b / entry.path().filename(), std::ios::binary);
    if (!std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>()))
      return false;
  }
  return true;
}

// `dump` of the synthetic catalogue of N: its time and peak memory, and
// whether a build of what it wrote gives the same nine files (same_files 1).
void BM_Dump(benchmark::State &state) {
  std::string count = std::to_string(state.range(0));
  fs::path data = bench_data_root() / "builder";
  fs::path catalogue = data / ("dump-" + count), dump = catalogue.string() + "-csv";
  fs::create_directories(data);
  if (!run_mkdb({"synthetic", count, catalogue.string()}).ok) {
    state.SkipWithError("zorvik-mkdb synthetic failed");
    return;
  }
  Bench_run run;
  for (auto _ : state) {
    run = run_mkdb({"dump", catalogue.string(), dump.string()});
    if (!run.ok) {
      state.SkipWithError("zorvik-mkdb dump failed");
      return;
    }
    state.SetIterationTime(run.seconds);
  }
  fs::path again = catalogue.string() + "-again";
  bool same = run_mkdb({"build", dump.string(), again.string()}).ok && same_files(catalogue, again);
  state.counters["peak_MiB"] = static_cast<double>(run.peak_kb) / 1024;
  state.counters["same_files"] = same ? 1 : 0;
  std::error_code ignored;
  for (const fs::path &p : {catalogue, dump, again})
    fs::remove_all(p, ignored);
}

// `check` of the synthetic catalogue of N (bench/bench_data.h's, kept)
// against `cat` of its nine files to /dev/null, in the same run and
// interleaved, every file in the page cache (one cat warms them first):
// the median time of each, the median of the iterations' ratios with the
// lowest and highest, and check's peak memory.
void BM_CheckVsCat(benchmark::State &state) {
  fs::path dir = bench_catalogue_dir(state.range(0));
  std::vector<std::string> cat = {"cat"};
  for (const char *file : catalogue_files)
    cat.push_back((dir / file).string());
  if (!bench_run_child(cat).ok) {
    state.SkipWithError("cat failed");
    return;
  }
  std::vector<double> checks, cats, ratios;
  Bench_run check;
  for (auto _ : state) {
    check = run_mkdb({"check", dir.string()});
    Bench_run read = bench_run_child(cat);
    if (!check.ok || !read.ok) {
      state.SkipWithError("zorvik-mkdb check or cat failed");
      return;
    }
    state.SetIterationTime(check.seconds);
    checks.push_back(check.seconds);
    cats.push_back(read.seconds);
    ratios.push_back(check.seconds / read.seconds);
  }
  state.counters["check_ms"] = bench_median(checks) * 1000;
  state.counters["cat_ms"] = bench_median(cats) * 1000;
  state.counters["ratio"] = bench_median(ratios);
  state.counters["ratio_low"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_high"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["peak_MiB"] = static_cast<double>(check.peak_kb) / 1024;
}

BENCHMARK(BM_SyntheticBuild)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(999999)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(BM_CsvBuild)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(999999)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK(BM_CheckVsCat)
    ->Arg(100000)
    ->Arg(999999)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

BENCHMARK(BM_Dump)
    ->Arg(100000)
    ->Arg(999999)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
