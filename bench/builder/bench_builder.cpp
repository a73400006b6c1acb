// zorvik-mkdb synthetic N at 1k, 100k and 999,999 manufacturers: wall time
// of the whole command (files synced to the disk included), its peak
// resident memory, and that peak against the bytes it wrote; and dump of
// such a catalogue at 100k and 999,999, with whether building the dump
// gives the same nine files.
//
// Each iteration runs the built zorvik-mkdb as a child and reads its peak
// memory from wait4's rusage; the catalogue goes into a scratch folder
// under bench-data/builder that is replaced by each run, as a real rebuild
// would replace it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Run {
  double seconds = 0;
  long peak_kb = 0;
  bool ok = false;
};

Run run_mkdb(const char *command, const std::string &from, const fs::path &out) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    freopen("/dev/null", "w", stdout);
    execl(ZORVIK_BIN_DIR "/zorvik-mkdb", "zorvik-mkdb", command, from.c_str(), out.c_str(),
          static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  Run run;
  run.ok = child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_kb = usage.ru_maxrss;
  return run;
}

uint64_t bytes_in(const fs::path &dir) {
  uint64_t total = 0;
  for (const fs::directory_entry &entry : fs::directory_iterator(dir))
    total += entry.file_size();
  return total;
}

void BM_SyntheticBuild(benchmark::State &state) {
  long count = state.range(0);
  fs::path out = fs::path(ZORVIK_BENCH_DATA_DIR) / "builder" / std::to_string(count);
  fs::create_directories(out.parent_path());
  Run run;
  for (auto _ : state) {
    run = run_mkdb("synthetic", std::to_string(count), out);
    if (!run.ok) {
      state.SkipWithError("zorvik-mkdb synthetic failed");
      return;
    }
    state.SetIterationTime(run.seconds);
  }
  double written = static_cast<double>(bytes_in(out));
  state.counters["peak_MiB"] = static_cast<double>(run.peak_kb) / 1024;
  state.counters["written_MiB"] = written / (1024 * 1024);
  state.counters["peak_per_written"] = static_cast<double>(run.peak_kb) * 1024 / written;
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
  long count = state.range(0);
  fs::path data = fs::path(ZORVIK_BENCH_DATA_DIR) / "builder";
  fs::path catalogue = data / ("dump-" + std::to_string(count)), dump = catalogue.string() + "-csv";
  fs::create_directories(data);
  if (!run_mkdb("synthetic", std::to_string(count), catalogue).ok) {
    state.SkipWithError("zorvik-mkdb synthetic failed");
    return;
  }
  Run run;
  for (auto _ : state) {
    run = run_mkdb("dump", catalogue.string(), dump);
    if (!run.ok) {
      state.SkipWithError("zorvik-mkdb dump failed");
      return;
    }
    state.SetIterationTime(run.seconds);
  }
  fs::path again = catalogue.string() + "-again";
  bool same = run_mkdb("build", dump.string(), again).ok && same_files(catalogue, again);
  state.counters["peak_MiB"] = static_cast<double>(run.peak_kb) / 1024;
  state.counters["same_files"] = same ? 1 : 0;
  std::error_code ignored;
  for (const fs::path &p : {catalogue, dump, again})
    fs::remove_all(p, ignored);
}

BENCHMARK(BM_Dump)
    ->Arg(100000)
    ->Arg(999999)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(BM_SyntheticBuild)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(999999)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
