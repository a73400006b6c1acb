// The screen library on arbitrary sequences of operations on the simulated
// PC: windows added, shown, hidden, stacked and removed; panes split, joined,
// shifted and framed through their key commands; messages written; pick
// lists made on panes and driven by their commands.
//
// Input: a run of operations, each an opcode byte and its argument bytes
// (FuzzedDataProvider). Whatever the sequence, no operation may crash, and
// after each one every invariant the library states holds: the window
// list's levels, top mark and owner map (wind_check), every window's panes
// (pane_list_check) and every pick list on them (pick_check). In the fuzz
// build the library also checks itself inside each operation.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz/check.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/pick.h"
#include "lib/view.h"
#include "lib/wind.h"
#include "platform/simpc.h"

namespace {

constexpr size_t MAX_WINDOWS = 8;
constexpr size_t MAX_PICKS = 8;
constexpr int MAX_OPERATIONS = 64;

struct Screen {
  View *view = nullptr;
  List *windows = nullptr;
  std::vector<Window *> shown_or_hidden; // every window not yet removed
  std::vector<List *> item_lists;        // one per pick list, freed at the end
};

Window *pick_window(FuzzedDataProvider &input, const Screen &screen) {
  if (screen.shown_or_hidden.empty())
    return nullptr;
  return screen
      .shown_or_hidden[input.ConsumeIntegralInRange<size_t>(0, screen.shown_or_hidden.size() - 1)];
}

void invariants_hold(const Screen &screen) {
  FUZZ_CHECK(wind_check(screen.windows) == 0);
  for (Window *window : screen.shown_or_hidden) {
    FUZZ_CHECK(pane_list_check(window->panes) == 0);
    for (const Node *node = window->panes->head; node; node = node->next) {
      const auto *pane = static_cast<const Pane *>(node->data);
      const auto *pick = reinterpret_cast<const Pick *>(pane->registered);
      if (pick_validate(pick) == 0)
        FUZZ_CHECK(pick_check(pick) == 0);
    }
  }
}

void add_window(FuzzedDataProvider &input, Screen &screen) {
  if (screen.shown_or_hidden.size() >= MAX_WINDOWS)
    return;
  Pane *pane = nullptr;
  int height = input.ConsumeIntegralInRange(-1, 30);
  int width = input.ConsumeIntegralInRange(-1, 90);
  int foreground = input.ConsumeIntegralInRange(0, 15);
  int background = input.ConsumeIntegralInRange(0, 15);
  auto options = input.ConsumeIntegral<uint16_t>();
  Window *window =
      wind_add(screen.windows, &pane, nullptr, height, width, foreground, background, options);
  if (window)
    screen.shown_or_hidden.push_back(window);
}

void remove_window(FuzzedDataProvider &input, Screen &screen) {
  Window *window = pick_window(input, screen);
  if (!window)
    return;
  FUZZ_CHECK(wind_remove(window) == 0);
  std::erase(screen.shown_or_hidden, window);
}

void show_window(FuzzedDataProvider &input, Screen &screen) {
  Window *window = pick_window(input, screen);
  Window *other = pick_window(input, screen);
  int row = input.ConsumeIntegralInRange(-5, 30);
  int column = input.ConsumeIntegralInRange(-5, 90);
  int level = input.ConsumeIntegralInRange(0, 10);
  auto placement = input.ConsumeIntegral<uint16_t>();
  if (window)
    wind_show(window, other, row, column, level, placement);
}

Pane *current_pane(Window *window) { return window ? window->body->current_pane : nullptr; }

void write_message(FuzzedDataProvider &input, Screen &screen) {
  Pane *pane = current_pane(pick_window(input, screen));
  int row = input.ConsumeIntegralInRange(-3, 30);
  int column = input.ConsumeIntegralInRange(-3, 90);
  int length = input.ConsumeIntegralInRange(-1, 100);
  auto options = static_cast<uint16_t>(input.ConsumeIntegral<uint16_t>() & ~PANE_CELLS);
  std::string text = input.ConsumeRandomLengthString(100);
  if (pane)
    pane_message(pane, row, column, text.c_str(), length, -1, -1, options);
}

// A pick list of its own items on the window's current pane, shown. A pane
// owns one registered object: like the program, the run registers a pick
// list only on a pane that holds none.
void make_pick(FuzzedDataProvider &input, Screen &screen) {
  Pane *pane = current_pane(pick_window(input, screen));
  if (!pane || pane->registered || screen.item_lists.size() >= MAX_PICKS)
    return;
  List *items = list_create(nullptr, 0);
  FUZZ_CHECK(items != nullptr);
  screen.item_lists.push_back(items);
  int count = input.ConsumeIntegralInRange(0, 40);
  for (int i = 0; i < count; ++i) {
    std::string text = "Item " + std::to_string(i);
    list_append(items, text.c_str(), text.size() + 1);
  }
  int item_width = input.ConsumeIntegralInRange(1, 12);
  int columns = input.ConsumeIntegralInRange(1, 4);
  int left_gap = input.ConsumeIntegralInRange(0, 2);
  int right_gap = input.ConsumeIntegralInRange(0, 2);
  auto flags = static_cast<uint16_t>(input.ConsumeIntegralInRange(0, 15));
  Pick *pick = pick_create(items, item_width, count, columns, left_gap, right_gap, flags);
  if (!pick)
    return;
  FUZZ_CHECK(pick_register(pick, pane) == 0);
  pick_show(pick);
}

void drive_pick(FuzzedDataProvider &input, Screen &screen) {
  Pane *pane = current_pane(pick_window(input, screen));
  int command = input.ConsumeIntegralInRange<int>(PICK_SCROLL_FORWARD, PICK_PASTE);
  if (pane_validate(pane) != 0)
    return;
  auto *pick = reinterpret_cast<Pick *>(pane->registered);
  if (pick_validate(pick) == 0)
    pick_command(pick, command);
}

void operate(FuzzedDataProvider &input, Screen &screen) {
  switch (input.ConsumeIntegralInRange(0, 9)) {
  case 0: add_window(input, screen); break;
  case 1: remove_window(input, screen); break;
  case 2: show_window(input, screen); break;
  case 3: {
    Window *window = pick_window(input, screen);
    if (window)
      wind_hide(window);
    break;
  }
  case 4: {
    int code = input.ConsumeIntegralInRange(1, 19);
    wind_command(screen.windows, code, input.ConsumeIntegral<uint8_t>());
    break;
  }
  case 5: {
    Window *window = pick_window(input, screen);
    int code = input.ConsumeIntegralInRange(1, 32);
    if (window)
      pane_command(window->panes, code, 0);
    break;
  }
  case 6: write_message(input, screen); break;
  case 7: make_pick(input, screen); break;
  case 8: drive_pick(input, screen); break;
  default: {
    Window *window = pick_window(input, screen);
    bool on = input.ConsumeBool();
    if (window)
      wind_delayed(window, on);
    if (window && !on)
      wind_update(window);
    break;
  }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider input(data, size);
  simpc_install();
  Screen screen;
  screen.view = view_enter();
  FUZZ_CHECK(screen.view != nullptr);
  screen.windows = wind_list_create(screen.view);
  FUZZ_CHECK(screen.windows != nullptr);
  for (int step = 0; step < MAX_OPERATIONS && input.remaining_bytes() > 0; ++step) {
    operate(input, screen);
    invariants_hold(screen);
  }
  FUZZ_CHECK(wind_list_kill(screen.windows) == 0);
  for (List *items : screen.item_lists)
    list_kill(items);
  view_exit(screen.view);
  simpc_reset();
  return 0;
}
