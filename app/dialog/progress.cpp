/*
 * Times a bracketed piece of work and draws a bar for it once it runs long. The functions share
 * one Work record: progress_begin fills it at the outermost level, progress_tick opens the window
 * late, moves the bar and polls for Esc, and progress_end removes the window and resets the
 * record. Nested brackets only change the depth, so the outer title, help, start time and stop
 * flag serve the whole work.
 */
#include "app/dialog/progress.h"

#include <algorithm>
#include <chrono>

#include "app/dialog/frame.h"
#include "app/dialog/help_bar.h"
#include "app/dialog/keyboard.h"
#include "app/dialog/syscolor.h"
#include "app/dialog/twin.h"
#include "lib/gage.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/rail.h"
#include "lib/wind.h"

namespace {

constexpr int16_t ROWS = 1, COLUMNS = 46; // inside the frame
constexpr int BAR_CELLS = 40;
constexpr int32_t BAR_STEPS = 1000; // keeps the gage in 32-bit arithmetic
constexpr int TRACK_CHARACTER = 0xB0, FILLED_CHARACTER = 0xDB; // shade, block
constexpr uint16_t PLACE = WIND_LEVEL_TOP | WIND_ROW_CENTRE | WIND_COLUMN_CENTRE;
const char STOP_TEXT[] = "Esc stops the search";

uint64_t steady_ms() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct Work {
  int depth = 0;
  const char *title = "";
  const char *help = nullptr; // shown with the window, the one before back after
  uint64_t start = 0, last_poll = 0;
  bool stopped = false;
  Window *window = nullptr;
  Pane *pane = nullptr;
  Rail *rail = nullptr;
  Gage *gage = nullptr;
};

Work work;
Progress_clock clock_now = steady_ms;

void window_show() {
  if (wind_list == nullptr)
    return;
  work.window = wind_add(wind_list, &work.pane, nullptr, ROWS, COLUMNS, color.message_fg,
                         color.message_bg, WIND_BORDER_2 | WIND_FRAME_1 | WIND_SHADOW_1);
  if (work.window == nullptr)
    return;
  frame_title_add(work.pane, work.title);
  char blank[BAR_CELLS + 1];
  std::fill(blank, blank + BAR_CELLS, ' ');
  blank[BAR_CELLS] = '\0';
  // The blank title reserves BAR_CELLS cells of the bottom frame as the rail the gage draws in.
  work.rail = frame_bottom_title_add(work.pane, blank);
  work.gage = work.rail != nullptr ? gage_attach(work.rail, 0, 1, GAGE_BAR) : nullptr;
  if (work.gage != nullptr) {
    gage_symbol(work.gage, GAGE_TRACK, TRACK_CHARACTER);
    gage_symbol(work.gage, GAGE_THUMB, FILLED_CHARACTER);
  }
  pane_message(work.pane, 0, 0, STOP_TEXT, 0, -1, -1, PANE_CENTRE);
  wind_show(work.window, nullptr, 0, 0, 0, PLACE);
  if (work.help != nullptr) {
    help_bar_push();
    help_bar(work.help, 0);
  }
}

void bar_update(int64_t done, int64_t total) {
  if (work.gage == nullptr || total <= 0)
    return;
  // Scaled to steps before the narrowing cast: 500 of 2000 gives 250. The clamp keeps finished
  // work (1000) at 999, and done past total too.
  int64_t step = std::clamp<int64_t>(done * BAR_STEPS / total, 0, BAR_STEPS - 1);
  if (gage_update(work.gage, static_cast<int32_t>(step), BAR_STEPS) == 0)
    rail_paint(work.rail, 1);
}

} // namespace

void progress_begin(const char *title, const char *help) {
  if (work.depth++ > 0)
    return;
  work.title = title;
  work.help = help;
  work.start = work.last_poll = clock_now();
  work.stopped = false;
}

void progress_end() {
  // An end without a begin is ignored, so the depth can't go negative.
  if (work.depth == 0 || --work.depth > 0)
    return;
  if (work.window != nullptr) {
    wind_remove(work.window);
    // Pops only what window_show pushed: it pushes after the window is made, and only when there
    // is help.
    if (work.help != nullptr)
      help_bar_pop();
  }
  work = Work{};
}

bool progress_tick(int64_t done, int64_t total) {
  if (work.depth == 0 || work.stopped)
    return work.stopped;
  uint64_t now = clock_now();
  // With the start at 0, a tick at 310 ms polls, one at 340 returns early and one at 365 polls
  // again.
  if (now - work.start < PROGRESS_DELAY_MS || now - work.last_poll < PROGRESS_POLL_MS)
    return false;
  work.last_poll = now;
  if (work.window == nullptr)
    window_show();
  bar_update(done, total);
  work.stopped = keyboard_escape_waiting();
  return work.stopped;
}

bool progress_stopped() { return work.depth > 0 && work.stopped; }

Search_hooks progress_search_hooks() {
  return {
      .context = nullptr,
      .progress = [](void *, int64_t done, int64_t total) { return progress_tick(done, total); },
      .warn = nullptr};
}

// Set it outside a bracket: start and last_poll hold the old clock's readings, and the unsigned
// differences would wrap if the new one is behind.
void progress_clock_set(Progress_clock clock) { clock_now = clock != nullptr ? clock : steady_ms; }
