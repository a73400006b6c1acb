// view_write_buffer of a whole 80 x 25 screen: forced (whole rows copied) and
// unforced (the owner test on every byte). The owner map is half the
// writer's, cell by cell in a checkerboard, so the unforced loop cannot be
// predicted into a plain copy.
#include <benchmark/benchmark.h>

#include <vector>

#include "lib/view.h"
#include "platform/simpc.h"

static void BM_WriteBuffer(benchmark::State &state) {
  uint8_t force = static_cast<uint8_t>(state.range(0));
  simpc_install();
  View *view = view_enter();
  if (!view) {
    state.SkipWithError("view_enter failed");
    return;
  }
  const uint16_t rows = view->current.rows, columns = view->current.columns;
  for (uint16_t row = 0; row < rows; ++row)
    for (uint16_t column = (row & 1); column < columns; column += 2)
      view_assign_cell(view, 0, 1, 1, row, column, 1, 1);
  std::vector<uint8_t> cells(static_cast<size_t>(rows) * columns * 2);
  for (size_t i = 0; i < cells.size(); ++i)
    cells[i] = static_cast<uint8_t>(i % 2 ? 0x1F : 'A' + i % 26);
  for (auto _ : state) {
    view_write_buffer(view, 1, force, 0, 0, rows, columns, cells.data(), 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(cells.size()));
  view_exit(view);
  simpc_reset();
}
BENCHMARK(BM_WriteBuffer)->ArgName("force")->Arg(0)->Arg(1);
