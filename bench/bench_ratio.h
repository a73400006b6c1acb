// Ratios of our time to an anchor's, from runs interleaved one with the
// other: the median and the spread (lowest and highest) of the per-run
// ratios, as counters of the benchmark. One slow run on a shared machine
// moves a mean; the median and its spread show what it did. And the median
// of any figures, for the benchmarks that report their times so.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

// The middle value, or the mean of the two middle ones; 0 for none.
inline double bench_median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Bench_ratios {
  std::vector<double> values;

  void add(double ours, double anchor) {
    if (anchor > 0)
      values.push_back(ours / anchor);
  }
  double at(double fraction) const {
    if (values.empty())
      return 0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5)];
  }
  // name_median, name_low and name_high among state's counters.
  void report(benchmark::State &state, const std::string &name) const {
    state.counters[name + "_median"] = at(0.5);
    state.counters[name + "_low"] = at(0);
    state.counters[name + "_high"] = at(1);
  }
};
