// Library lists and frame lines: what a pick list's repaint costs in list
// seeks, and what one frame line costs to draw.
#include <benchmark/benchmark.h>

#include <cstring>

#include "lib/cell.h"
#include "lib/line.h"
#include "lib/list.h"

namespace {

List *numbers(int count) {
  List *list = list_create(nullptr, 0);
  for (int i = 0; i < count; ++i) list_append(list, &i, sizeof i);
  return list;
}

// A pick list scrolling one row at a time and repainting its 20 visible
// rows: the cursor makes each seek a step or two, whatever the list's size.
void BM_SeekVisibleRows(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  List *list = numbers(count);
  int top = 0;
  for (auto _ : state) {
    for (int row = 0; row < 20 && top + row < count; ++row)
      benchmark::DoNotOptimize(list_seek(list, static_cast<int16_t>(top + row)));
    top = (top + 1) % (count - 20);
  }
  state.SetItemsProcessed(state.iterations() * 20);
  list_kill(list);
}
BENCHMARK(BM_SeekVisibleRows)->Arg(100)->Arg(5000)->Arg(32767);

// Random seeks: the nearest start bounds each to a quarter of the list on average.
void BM_SeekRandom(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  List *list = numbers(count);
  unsigned x = 12345;
  for (auto _ : state) {
    x = x * 1103515245u + 12345u;
    benchmark::DoNotOptimize(list_seek(list, static_cast<int16_t>((x >> 8) % static_cast<unsigned>(count))));
  }
  list_kill(list);
}
BENCHMARK(BM_SeekRandom)->Arg(100)->Arg(5000)->Arg(32767);

int discard(void *, int, int, int, int, const uint8_t *) { return 0; }

// One framed pane 40 x 12 with a title on the top line and a scroll bar
// track on the right line; each iteration draws the top line and the right
// line, the two that carry rails.
void BM_LinePaintFramedPane(benchmark::State &state) {
  List *lines = line_list_create(nullptr, discard, 7, 1);
  Line *top = line_add(lines, LINE_DOUBLE, 0, 0, 40, LINE_HORIZONTAL_ORIENTATION);
  Line *bottom = line_add(lines, LINE_DOUBLE, 11, 0, 40, LINE_HORIZONTAL_ORIENTATION);
  Line *left = line_add(lines, LINE_DOUBLE, 0, 0, 12, LINE_VERTICAL_ORIENTATION);
  Line *right = line_add(lines, LINE_DOUBLE, 0, 39, 12, LINE_VERTICAL_ORIENTATION);
  Rail *title = rail_add(top->rails, 10);
  cell_put_string(rail_cells(title), " Products ", 0);
  rail_move(title, 1, 0, RAIL_CENTRE, RAIL_HORIZONTAL);
  Rail *track = rail_add(right->rails, 10);
  rail_move(track, 1, 0, RAIL_END, RAIL_VERTICAL);
  for (Line *line : {top, bottom, left, right}) line_paint(line, LINE_DRAW);
  rail_paint(title, 1);
  rail_paint(track, 1);
  for (auto _ : state) {
    line_paint(top, LINE_DRAW);
    line_paint(right, LINE_DRAW);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  line_list_kill(lines);
}
BENCHMARK(BM_LinePaintFramedPane);

}  // namespace
