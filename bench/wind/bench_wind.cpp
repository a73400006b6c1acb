// Windows on the simulated PC: what moving a framed, shadowed window costs
// over a screen of other windows, in time, in cells written to video memory
// (counted by a screen driver that receives every changed rectangle) and in
// bytes the terminal writer would send; what painting a titled frame with a
// scroll bar costs; and pane output into the top window (straight to the
// screen) against a covered one (image, then the screen under the owner map).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/view.h"
#include "lib/wind.h"
#include "platform/simpc.h"
#include "platform/term_output.h"

namespace {

unsigned long cells_written = 0;

void counting_driver(View *, uint16_t, uint16_t, uint16_t height, uint16_t width) {
  cells_written += static_cast<unsigned long>(height) * width;
}

// The terminal writer's view of the screen, to count the bytes of each change.
struct Terminal {
  Term_caps caps = {};
  Term_display display = {};
  std::vector<uint8_t> shown;
  std::vector<char> bytes;

  explicit Terminal(const View *view) {
    caps.colors = 16;
    caps.utf8 = true;
    caps.skip_last_cell = true;
    caps.acs_on = caps.acs_off = caps.cursor_show = caps.cursor_hide = "";
    for (const char *&shape : caps.cursor_shape)
      shape = "";
    display.rows = view->current.rows;
    display.columns = view->current.columns;
    shown.resize(static_cast<size_t>(display.rows) * display.columns * 2);
    display.cells = shown.data();
    term_output_reset(&display);
    bytes.resize(term_output_capacity(display.rows, display.columns));
  }
  size_t render(const View *view) {
    Term_buffer out = {bytes.data(), 0, bytes.size(), false};
    term_output_render(&caps, &display, view->current.video, {0, 0, TERM_CURSOR_HIDDEN},
                       display.rows, display.columns, &out);
    return out.length;
  }
};

struct Desk {
  View *view = nullptr;
  List *windows = nullptr;

  Desk() {
    simpc_install();
    view = view_enter();
    view_backdrop_select(view, 0xB0, 7, 1);
    windows = wind_list_create(view);
  }
  ~Desk() {
    wind_list_kill(windows);
    view_exit(view);
    simpc_reset();
  }
  Pane *window(int height, int width, uint16_t options, int row, int column, int colour) {
    Pane *pane = nullptr;
    Window *window = wind_add(windows, &pane, nullptr, height, width, 0, colour, options);
    for (int r = 0; r < pane->height; ++r)
      pane_message(pane, r, 0, "Fictional catalogue text for the bench", pane->width, -1, -1, 0);
    wind_show(window, nullptr, row, column, 0, 0x122);
    return pane;
  }
  // Five windows spread over the screen, under the one that moves.
  void fill() {
    window(8, 30, 0x412, 1, 2, 3);
    window(10, 24, 0x212, 4, 40, 2);
    window(6, 50, 0x40A, 12, 10, 6);
    window(9, 20, 0x412, 14, 55, 5);
    window(5, 70, 0x000, 19, 4, 7);
  }
};

void BM_MoveFramedShadowedWindow(benchmark::State &state) {
  Desk desk;
  desk.fill();
  Pane *pane = desk.window(12, 40, 0x412, 6, 0, 4);
  pane_title_add(pane, " Moving ", -1, -1, 1, 1, 1);
  Window *mover = pane->body->window;
  view_driver_install(desk.view, counting_driver);
  Terminal terminal(desk.view);
  terminal.render(desk.view);
  cells_written = 0;
  size_t bytes = 0;
  int step = 1;
  int right_edge = desk.view->current.columns - (mover->body->width + mover->shadow_columns);
  for (auto _ : state) {
    int column = mover->body->column + step;
    if (column < 0 || column > right_edge)
      step = -step;
    wind_show(mover, nullptr, 0, step, 0, 0x001);
    state.PauseTiming();
    bytes += terminal.render(desk.view);
    state.ResumeTiming();
  }
  double moves = static_cast<double>(state.iterations());
  state.counters["cells_per_move"] = static_cast<double>(cells_written) / moves;
  state.counters["terminal_bytes_per_move"] = static_cast<double>(bytes) / moves;
  view_driver_install(desk.view, nullptr);
}
BENCHMARK(BM_MoveFramedShadowedWindow);

void BM_PaintTitledFrameWithScrollBar(benchmark::State &state) {
  Desk desk;
  Pane *pane = desk.window(12, 40, 0x412, 6, 10, 4);
  pane_title_add(pane, " Products List ", -1, -1, 1, 1, 1);
  pane_scroll_bar_add(pane, 0, 0, -1, -1, 1, 2, 0x1A);
  view_driver_install(desk.view, counting_driver);
  cells_written = 0;
  for (auto _ : state)
    pane_frame_paint(pane, 0, 15);
  state.counters["cells_per_paint"] =
      static_cast<double>(cells_written) / static_cast<double>(state.iterations());
  view_driver_install(desk.view, nullptr);
}
BENCHMARK(BM_PaintTitledFrameWithScrollBar);

// A 40-character row into the top window, or into one that another window
// is above (elsewhere on the screen), which also keeps its image.
void BM_PaneMessage(benchmark::State &state) {
  Desk desk;
  Pane *pane = desk.window(12, 40, 0x412, 2, 2, 4);
  if (state.range(0))
    desk.window(3, 10, 0x000, 20, 60, 2);
  const char *row = "Blue Heron 286 Desktop        $1,295.00";
  int line = 0;
  for (auto _ : state) {
    pane_message(pane, line, 0, row, 40, -1, -1, 0);
    line = (line + 1) % 12;
  }
  state.SetLabel(state.range(0) ? "under another window: image, then the screen by owner"
                                : "top window: screen only");
}
BENCHMARK(BM_PaneMessage)->Arg(0)->Arg(1);

} // namespace
