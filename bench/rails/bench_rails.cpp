// The cost of the decorations on a pane frame: an 80 x 25 double frame with
// a centred title on its top line and a proportional scroll bar on its right
// line, painted into a counting paint function (no screen behind it), the
// way a pick list redraws its bar after every move.
//
// Counters: cells handed to the paint function per iteration, and for the
// scrolling step the share of steps whose update changed the bar (only
// those repaint the line).

#include <benchmark/benchmark.h>

#include "lib/cell.h"
#include "lib/line.h"
#include "lib/list.h"
#include "lib/rail.h"
#include "lib/scar.h"

namespace {

constexpr int WIDTH = 80, HEIGHT = 25, ROWS = 1000, VISIBLE = HEIGHT - 2;

int count_cells(void *owner, int, int, int rows, int columns, const uint8_t *) {
  *static_cast<int64_t *>(owner) += rows * columns;
  return 0;
}

struct Frame {
  int64_t cells = 0;
  List *lines = nullptr;
  Line *top = nullptr, *right = nullptr;
  Scar *bar = nullptr;

  Frame() {
    lines = line_list_create(&cells, count_cells, 15, 1);
    top = line_add(lines, LINE_DOUBLE, 0, 0, WIDTH, LINE_HORIZONTAL_ORIENTATION);
    right = line_add(lines, LINE_DOUBLE, 0, WIDTH - 1, HEIGHT, LINE_VERTICAL_ORIENTATION);
    Line *bottom = line_add(lines, LINE_DOUBLE, HEIGHT - 1, 0, WIDTH, LINE_HORIZONTAL_ORIENTATION);
    Line *left = line_add(lines, LINE_DOUBLE, 0, 0, HEIGHT, LINE_VERTICAL_ORIENTATION);
    for (Line *line : {top, right, bottom, left})
      line_paint(line, LINE_DRAW);

    static const char title[] = " Manufacturers List ";
    Rail *rail = rail_add(top->rails, sizeof title - 1);
    cell_put_string(rail_cells(rail), title, 0);
    rail_move(rail, 1, 0, RAIL_CENTRE, RAIL_HORIZONTAL);
    rail_paint(rail, 1);

    Rail *track = rail_add(right->rails, HEIGHT - 2);
    rail_move(track, 1, 0, RAIL_END, RAIL_VERTICAL);
    bar = scar_attach(track, 0, SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS);
    scar_update(bar, VISIBLE - 1, 0, 0, ROWS);
    rail_paint(track, 1);
    cells = 0;
  }
  ~Frame() { line_list_kill(lines); }
};

void per_iteration(benchmark::State &state, const Frame &frame) {
  state.counters["cells"] =
      benchmark::Counter(static_cast<double>(frame.cells), benchmark::Counter::kAvgIterations);
}

void BM_PaintTitledLine(benchmark::State &state) {
  Frame frame;
  for (auto _ : state)
    line_paint(frame.top, LINE_DRAW);
  per_iteration(state, frame);
}
BENCHMARK(BM_PaintTitledLine);

void BM_PaintScrollBarLine(benchmark::State &state) {
  Frame frame;
  for (auto _ : state)
    line_paint(frame.right, LINE_DRAW);
  per_iteration(state, frame);
}
BENCHMARK(BM_PaintScrollBarLine);

// One row down the list per step, wrapping at the end: update the bar and
// show its rail again when anything changed.
void BM_ScrollStep(benchmark::State &state) {
  Frame frame;
  int32_t top = 0;
  int64_t changed = 0;
  for (auto _ : state) {
    top = top + VISIBLE < ROWS ? top + 1 : 0;
    if (scar_update(frame.bar, top + VISIBLE - 1, top, top, ROWS) == 0) {
      ++changed;
      rail_paint(frame.bar->header.rail, 1);
    }
  }
  per_iteration(state, frame);
  state.counters["changed"] =
      benchmark::Counter(static_cast<double>(changed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollStep);

} // namespace
