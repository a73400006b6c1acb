// zorvik-find --id against an awk hash join, side by side in the same run,
// on the registries installed here (ieee-data, hwdata) imported by
// zorvik-mkdb into a scratch folder under bench-data/ids.
//
//   BM_MacListVsAwkJoin  100,000 MAC addresses on standard input (nine in
//                        ten in blocks of oui.txt, the rest anywhere; colon
//                        form in small letters, as `ip link` shows them),
//                        answered by zorvik-find --id -, against awk joining
//                        the same list to oui.txt (which knows only MA-L)
//                        by a table of its "(hex)" lines: the time of each,
//                        the ratio of each iteration's two (median, lowest,
//                        highest) and our peak memory
//   BM_MemoryByInput     10,000, 100,000 and 1,000,000 addresses answered:
//                        peak memory stays that of the catalogue, whatever
//                        the length of the input
//
// The two commands run in turn, first one then the other, as children whose
// standard output is /dev/null (neither stops early there); peak memory
// comes from wait4.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_child.h"
#include "bench/bench_ratio.h"

namespace fs = std::filesystem;

namespace {

const std::string mkdb = ZORVIK_BIN_DIR "/zorvik-mkdb";
const std::string find = ZORVIK_BIN_DIR "/zorvik-find";
constexpr char OUI_TXT[] = "/usr/share/ieee-data/oui.txt";

// The anchor: oui.txt's "(hex)" lines into a table by their six digits,
// then each address's first six digits looked up and the organisation
// printed beside it.
constexpr char AWK_JOIN[] =
    "NR == FNR { if ($2 == \"(hex)\") { k = $1; gsub(\"-\", \"\", k); sub(/^[^\\t]*\\t+/, \"\");"
    " org[k] = $0 } next }"
    " { k = toupper($0); gsub(/[^0-9A-F]/, \"\", k); k = substr(k, 1, 6);"
    " print $0 \"\\t\" ((k in org) ? org[k] : \"\") }";

fs::path data_dir() { return fs::path(ZORVIK_BENCH_DATA_DIR) / "ids"; }

// The registry catalogue, imported once a run; empty when it cannot be.
std::string catalogue() {
  static const std::string made = [] {
    fs::create_directories(data_dir());
    std::string dir = (data_dir() / "registry").string();
    return bench_run_child({mkdb, "import", dir}, true).ok ? dir : std::string();
  }();
  return made;
}

// The MA-L blocks of oui.txt, as six small hex digits each.
std::vector<std::string> oui_blocks() {
  std::vector<std::string> blocks;
  std::ifstream oui(OUI_TXT);
  for (std::string line; std::getline(oui, line);)
    if (line.size() > 8 && line.find("(hex)") != std::string::npos && line[2] == '-') {
      std::string digits = line.substr(0, 2) + line.substr(3, 2) + line.substr(6, 2);
      std::transform(digits.begin(), digits.end(), digits.begin(), ::tolower);
      blocks.push_back(digits);
    }
  return blocks;
}

// count addresses, the same ones every run, into a file: its path.
std::string address_list(long count) {
  fs::path list = data_dir() / ("macs-" + std::to_string(count) + ".txt");
  if (fs::exists(list))
    return list.string();
  std::vector<std::string> blocks = oui_blocks();
  std::mt19937_64 random(30);
  std::ofstream out(list);
  char address[18];
  for (long i = 0; i < count; i++) {
    uint64_t bits = random() & 0xFFFFFFFFFFFF;
    if (!blocks.empty() && random() % 10 != 0)
      bits = std::stoull(blocks[random() % blocks.size()], nullptr, 16) << 24 | (bits & 0xFFFFFF);
    snprintf(address, sizeof address, "%02x:%02x:%02x:%02x:%02x:%02x",
             static_cast<unsigned>(bits >> 40 & 0xFF), static_cast<unsigned>(bits >> 32 & 0xFF),
             static_cast<unsigned>(bits >> 24 & 0xFF), static_cast<unsigned>(bits >> 16 & 0xFF),
             static_cast<unsigned>(bits >> 8 & 0xFF), static_cast<unsigned>(bits & 0xFF));
    out << address << '\n';
  }
  return list.string();
}

// zorvik-find answers 0 or 1 (some not registered); 2 is trouble.
bool answered(const Bench_run &run) { return run.status == 0 || run.status == 1; }

void BM_MacListVsAwkJoin(benchmark::State &state) {
  std::string dir = catalogue();
  if (dir.empty() || !fs::exists(OUI_TXT)) {
    state.SkipWithError("the registries are not installed (ieee-data, hwdata) or not imported");
    return;
  }
  std::string list = address_list(state.range(0));
  std::vector<double> ours, theirs, ratios;
  long peak = 0;
  for (auto _ : state) {
    Bench_run mine = bench_run_child({find, "--catalogue", dir, "--id", "-"}, true, list.c_str());
    Bench_run awk = bench_run_child({"awk", AWK_JOIN, OUI_TXT, "-"}, true, list.c_str());
    if (!answered(mine) || !awk.ok) {
      state.SkipWithError("zorvik-find or awk failed");
      return;
    }
    ours.push_back(mine.seconds);
    theirs.push_back(awk.seconds);
    ratios.push_back(mine.seconds / awk.seconds);
    peak = std::max(peak, mine.peak_kb);
    state.SetIterationTime(mine.seconds);
  }
  state.counters["ours_ms"] = bench_median(ours) * 1e3;
  state.counters["awk_ms"] = bench_median(theirs) * 1e3;
  state.counters["ratio"] = bench_median(ratios);
  state.counters["ratio_low"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_high"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024;
}

void BM_MemoryByInput(benchmark::State &state) {
  std::string dir = catalogue();
  if (dir.empty()) {
    state.SkipWithError("the registries are not installed (ieee-data, hwdata) or not imported");
    return;
  }
  std::string list = address_list(state.range(0));
  long peak = 0;
  for (auto _ : state) {
    Bench_run mine = bench_run_child({find, "--catalogue", dir, "--id", "-"}, true, list.c_str());
    if (!answered(mine)) {
      state.SkipWithError("zorvik-find failed");
      return;
    }
    peak = std::max(peak, mine.peak_kb);
    state.SetIterationTime(mine.seconds);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024;
}

} // namespace

BENCHMARK(BM_MacListVsAwkJoin)
    ->Arg(100000)
    ->ArgName("addresses")
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryByInput)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->ArgName("addresses")
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
