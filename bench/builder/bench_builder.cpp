// zorvik-mkdb synthetic N at 1k, 100k and 999,999 manufacturers: wall time
// of the whole command (files synced to the disk included), its peak
// resident memory, and that peak against the bytes it wrote.
//
// Each iteration runs the built zorvik-mkdb as a child and reads its peak
// memory from wait4's rusage; the catalogue goes into a scratch folder
// under bench-data/builder that is replaced by each run, as a real rebuild
// would replace it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Run {
  double seconds = 0;
  long peak_kb = 0;
  bool ok = false;
};

Run run_builder(long count, const fs::path &out) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    freopen("/dev/null", "w", stdout);
    std::string n = std::to_string(count);
    execl(ZORVIK_BIN_DIR "/zorvik-mkdb", "zorvik-mkdb", "synthetic", n.c_str(), out.c_str(),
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
    run = run_builder(count, out);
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

BENCHMARK(BM_SyntheticBuild)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(999999)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
