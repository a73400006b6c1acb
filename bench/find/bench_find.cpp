// zorvik-find against grep, side by side in the same run, on synthetic
// catalogues of 100,000 and 999,999 manufacturers (`zorvik-mkdb synthetic`)
// made in a scratch folder in memory (/dev/shm where there is one) and
// removed when the run ends.
//
//   BM_NothingFoundVsGrepCount  a search that finds nothing, against
//                               `grep -c` of its text over the data file
//   BM_FullListingVsGrep        every record listed (tsv), against grep
//                               printing the same lines from a file of them
//
// Both commands run as children whose standard output is a pipe the
// benchmark reads and throws away: grep stops at its first match when its
// output is /dev/null itself, so "to /dev/null" is measured through a pipe.
// Peak resident memory of zorvik-find comes from wait4.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"

namespace fs = std::filesystem;

namespace {

constexpr char NOWHERE[] = "QUINQUINQX"; // in no record of a synthetic catalogue

struct Run {
  double seconds = 0;
  long peak_kb = 0;
  long bytes = 0; // written on standard output
  double cpu = 0; // user and system seconds, all threads
};

// argv as a child, its output drained; ends the benchmark if it fails
// (statuses above 1: grep's and zorvik-find's "nothing" is 1).
Run run(const std::vector<std::string> &argv, const std::string &output_file = "") {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0)
    exit(1);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    std::vector<char *> args;
    for (const std::string &a : argv)
      args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  FILE *kept = output_file.empty() ? nullptr : fopen(output_file.c_str(), "wb");
  Run r;
  static char buffer[1 << 16];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    r.bytes += got;
    if (kept != nullptr)
      fwrite(buffer, 1, static_cast<size_t>(got), kept);
  }
  close(pipe_ends[0]);
  if (kept != nullptr)
    fclose(kept);
  int status = 0;
  rusage usage{};
  bool ended =
      wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peak_kb = usage.ru_maxrss;
  r.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (!ended) {
    fprintf(stderr, "%s failed\n", argv[0].c_str());
    exit(1);
  }
  return r;
}

// The scratch folder, removed at exit.
const fs::path &scratch() {
  static const fs::path *dir = [] {
    char in_memory[] = "/dev/shm/zorvik-bench-find-XXXXXX";
    char on_disk[] = "/tmp/zorvik-bench-find-XXXXXX";
    const char *made = mkdtemp(in_memory);
    if (made == nullptr)
      made = mkdtemp(on_disk);
    if (made == nullptr)
      exit(1);
    atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch(), ignored);
    });
    return new fs::path(made);
  }();
  return *dir;
}

// The catalogue of n manufacturers, made on first use.
fs::path catalogue(long n) {
  fs::path dir = scratch() / std::to_string(n);
  if (!fs::exists(dir / "manuf.dat"))
    run({ZORVIK_BIN_DIR "/zorvik-mkdb", "synthetic", std::to_string(n), dir.string()});
  return dir;
}

std::vector<std::string> find_command(const fs::path &dir, std::vector<std::string> more) {
  std::vector<std::string> argv = {ZORVIK_BIN_DIR "/zorvik-find", "--catalogue", dir.string()};
  argv.insert(argv.end(), more.begin(), more.end());
  return argv;
}

// Runs ours and theirs in turn each iteration and reports both times, their
// ratio and our peak memory; false when a run wrote other than bytes
// (when bytes is not negative).
bool side_by_side(benchmark::State &state, const std::vector<std::string> &ours,
                  const std::vector<std::string> &theirs, long bytes = -1) {
  double ours_seconds = 0, theirs_seconds = 0, ours_cpu = 0;
  long peak = 0;
  int runs = 0;
  Bench_ratios ratios;
  for (auto _ : state) {
    Run mine = run(ours), other = run(theirs);
    if (bytes >= 0 && (mine.bytes != bytes || other.bytes != bytes)) {
      state.SkipWithError("the two printed other lines");
      return false;
    }
    ours_seconds += mine.seconds;
    ours_cpu += mine.cpu;
    theirs_seconds += other.seconds;
    ratios.add(mine.seconds, other.seconds);
    peak = std::max(peak, mine.peak_kb);
    runs++;
    state.SetIterationTime(mine.seconds);
  }
  state.counters["ours_ms"] = ours_seconds / runs * 1e3;
  state.counters["ours_cpu_ms"] = ours_cpu / runs * 1e3;
  state.counters["grep_ms"] = theirs_seconds / runs * 1e3;
  ratios.report(state, "ratio");
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024;
  return true;
}

// A search that finds nothing reads the whole data file, as grep -c does.
void BM_NothingFoundVsGrepCount(benchmark::State &state) {
  bool products = state.range(1) != 0;
  fs::path dir = catalogue(state.range(0));
  std::string data = (dir / (products ? "products.dat" : "manuf.dat")).string();
  std::vector<std::string> ours = find_command(dir, {"--name", NOWHERE});
  if (products)
    ours.push_back("--products");
  side_by_side(state, ours, {"grep", "-c", NOWHERE, data});
}

// Every record, against grep printing the same lines: the listing saved
// once is grep's input, and a tab, in every line (the header's too), its
// pattern.
void BM_FullListingVsGrep(benchmark::State &state) {
  bool products = state.range(1) != 0;
  fs::path dir = catalogue(state.range(0));
  std::vector<std::string> ours = find_command(dir, {});
  if (products)
    ours.push_back("--products");
  fs::path lines = dir / (products ? "products.tsv" : "manufacturers.tsv");
  long bytes = run(ours, lines.string()).bytes;
  side_by_side(state, ours, {"grep", "\t", lines.string()}, bytes);
  fs::remove(lines);
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

} // namespace

BENCHMARK(BM_NothingFoundVsGrepCount)
    ->ArgsProduct({{100000, 999999}, {0, 1}})
    ->ArgNames({"manufacturers", "products"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullListingVsGrep)
    ->Args({100000, 0})
    ->Args({999999, 0})
    ->Args({100000, 1})
    ->Args({999999, 1})
    ->ArgNames({"manufacturers", "products"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
