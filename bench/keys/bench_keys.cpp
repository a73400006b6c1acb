// Key-to-screen times through a terminal: the real program in a
// pseudo-terminal (the end-to-end harness), on the sample catalogue built
// beside it, from the write of a key's bytes into the terminal to the idle
// marker that ends the render the key caused, when the program waits for
// the next key.
//
// A lone Esc can only be told from the start of a sequence by what follows
// it. The program takes an Esc that ended its read with nothing more ready
// at once, and waits its escape delay (ESCDELAY, 25 ms unless set) only
// when more input may be on its way. Each benchmark reaches the manufacturer
// screen, then per iteration opens the list of all manufacturers with L
// (not timed) and times the key that closes it:
//   BM_EscClosesTheList     a lone Esc (goal: under 2 ms)
//   BM_EnterClosesTheList   Enter, which closes the same list: what a key
//                           that never waits costs, to compare with
//   BM_DownInTheList        Down, a sequence that begins with Esc, in one
//                           read (it moves the highlight; the list stays)
//   BM_EscEscWaits/<ms>     Esc Esc in one write (it may begin Alt with a
//                           sequence): the escape delay, ESCDELAY=<ms>, then
//                           both Escs (back to the main menu)
// Counters: the fastest and the slowest key of the run, in ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

const char *const PROGRAM = ZORVIK_BIN_DIR "/zorvik";

bool send_waited(E2e_terminal &term, const std::string &bytes) {
  term.send(bytes);
  return term.wait_idle();
}

// Runs the program with environment, reaches the manufacturer screen and
// then, each iteration, sends `open`, waits for it, and times `key`; `back`
// (when not empty) is sent after it, untimed, to reach the manufacturer
// screen again.
void time_key(benchmark::State &state, const std::string &open, const std::string &key,
              const std::string &back, const std::vector<std::string> &environment = {}) {
  E2e_options options;
  options.environment = environment;
  E2e_terminal term({PROGRAM}, options);
  if (!term.started() || !term.wait_idle() || !send_waited(term, "\r") || !send_waited(term, "m")) {
    state.SkipWithError("the program did not reach the manufacturer screen");
    return;
  }
  double fastest = 1e9, slowest = 0;
  for (auto _ : state) {
    if (!open.empty() && !send_waited(term, open)) {
      state.SkipWithError("no screen after the key that opens");
      return;
    }
    auto start = Clock::now();
    if (!send_waited(term, key)) {
      state.SkipWithError("no screen after the timed key");
      return;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    fastest = std::min(fastest, seconds);
    slowest = std::max(slowest, seconds);
    if (!back.empty() && !send_waited(term, back)) {
      state.SkipWithError("no screen after the key that goes back");
      return;
    }
  }
  state.counters["fastest_ms"] = fastest * 1e3;
  state.counters["slowest_ms"] = slowest * 1e3;
}

void BM_EscClosesTheList(benchmark::State &state) { time_key(state, "l", "\x1b", ""); }
BENCHMARK(BM_EscClosesTheList)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_EnterClosesTheList(benchmark::State &state) { time_key(state, "l", "\r", ""); }
BENCHMARK(BM_EnterClosesTheList)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_DownInTheList(benchmark::State &state) { time_key(state, "", "\x1bOB", ""); }
BENCHMARK(BM_DownInTheList)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_EscEscWaits(benchmark::State &state) {
  std::string delay = "ESCDELAY=" + std::to_string(state.range(0));
  time_key(state, "l", "\x1b\x1b", "m", {delay});
}
BENCHMARK(BM_EscEscWaits)
    ->Arg(0)
    ->Arg(25)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

} // namespace
