#include "app/dialog/mouse.h"

#include <algorithm>
#include <cstdlib>

#include "app/dialog/menu.h"
#include "app/dialog/twin.h"
#include "lib/gage.h"
#include "lib/hit.h"
#include "lib/keycode.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pick.h"
#include "lib/rail.h"
#include "lib/scar.h"
#include "lib/wind.h"
#include "platform/pc.h"

namespace {

constexpr int WHEEL_ROWS = 3;

// The item the user has highlighted, and in which list: a click acts as
// Enter only there, never on the item a list opened with.
struct Armed {
  const Pick *pick;
  int item;
};
Armed armed = {nullptr, -1};
const Pick *in_use = nullptr; // the list that took the keys at the last wait

// The cells of a window row that stand for a key (mouse_spot_set).
struct Spot {
  const Window *window;
  int column, width;
  uint16_t key;
};
Spot spot = {nullptr, 0, 0, 0};

bool on_spot(const Hit &hit) {
  return spot.window != nullptr && hit.window == spot.window && hit.pane != nullptr &&
         hit.line == 0 && hit.column >= spot.column && hit.column < spot.column + spot.width;
}

// The pick list registered on the current pane of window, or null.
Pick *pick_of(const Window *window) {
  if (wind_validate(window) != 0)
    return nullptr;
  Pane *pane = window->body->current_pane;
  if (pane_validate(pane) != 0)
    return nullptr;
  auto *pick = reinterpret_cast<Pick *>(pane->registered);
  return pick_validate(pick) == 0 ? pick : nullptr;
}

Window *window_in_use() {
  auto *header = static_cast<Wind_header *>(list_extra(wind_list));
  return header != nullptr ? header->current : nullptr;
}

// The pick list of the window that receives keys, when the mouse is over
// that window (else null).
Pick *pick_under(const Hit &hit) {
  if (hit.window == nullptr || hit.window != window_in_use())
    return nullptr;
  return pick_of(hit.window);
}

// Puts count presses of key into the keyboard buffer.
uint16_t keys_send(uint16_t key, int count) {
  for (int i = 0; i < count; i++)
    pc_key_write(key);
  return 0;
}

uint16_t click(Pick *pick, const Hit &hit) {
  if (hit.pane != pick->pane)
    return 0;
  int item = pick_item_at(pick, hit.line, hit.column);
  if (item < 0)
    return 0;
  if (menu_owns(pick)) {
    pick_goto(pick, item, hit.line);
    return KEY_ENTER;
  }
  bool chosen = item == pick->current && armed.pick == pick && armed.item == item;
  armed = {pick, item};
  if (chosen)
    return KEY_ENTER;
  if (item == pick->current)
    return 0;
  if (pick->columns != 1) {
    pick_goto(pick, item, hit.line);
    return 0;
  }
  int rows = item - pick->current;
  return keys_send(rows > 0 ? KEY_DOWN : KEY_UP, abs(rows));
}

// The rail cells [first, end) the thumb of the gage covers.
void thumb_cells(const Gage *gage, int *first, int *end) {
  bool half = (gage->flags & GAGE_HALF_MODE) != 0;
  int32_t start = std::max<int32_t>(gage->last_thumb, 0);
  int32_t stop = start + std::max<int32_t>(gage->thumb_size, 1);
  *first = gage->inset + static_cast<int>(half ? start / 2 : start);
  *end = gage->inset + static_cast<int>(half ? (stop + 1) / 2 : stop);
}

// A click on the scroll bar on the right frame line of the list's pane: the
// arrows move one line, the track a page towards the click, the thumb
// nothing. 0 also when the click is not on the bar.
uint16_t bar_click(const Pick *pick, int row, int column) {
  const Pane *pane = pick->pane;
  const Scar *bar = pane->vertical_bar;
  if (scar_validate(bar) != 0 || column != pane->body->column + pane->column + pane->width)
    return 0;
  const Rail *rail = bar->header.rail;
  int cell = row - (pane->body->row + pane->row);
  if (rail_validate(rail) != 0 || cell < 0 || cell >= rail->length)
    return 0;
  if (cell == 0)
    return KEY_UP;
  if (cell == rail->length - 1)
    return KEY_DOWN;
  if (gage_validate(bar->gage) != 0)
    return 0;
  int first = 0, end = 0;
  thumb_cells(bar->gage, &first, &end);
  return cell < first ? KEY_PGUP : cell >= end ? KEY_PGDN : 0;
}

} // namespace

void mouse_key_wait() {
  Pick *pick = wind_list != nullptr ? pick_of(window_in_use()) : nullptr;
  // A key went to this list since the last wait: what it highlights now, the
  // user highlighted. A list that has just come to take the keys has not
  // been touched yet.
  if (pick != nullptr && pick == in_use)
    armed = {pick, pick->current};
  else
    armed = {nullptr, -1};
  in_use = pick;
}

uint16_t mouse_event() {
  Pc_mouse report;
  if (pc_mouse_last(&report) != 0 || report.action != PC_MOUSE_PRESS || wind_list == nullptr)
    return 0;
  Hit hit;
  if (hit_test(wind_list, report.row, report.column, &hit) != 0)
    return 0;
  if (report.button == PC_MOUSE_LEFT && on_spot(hit))
    return spot.key;
  Pick *pick = pick_under(hit);
  if (pick == nullptr)
    return 0;
  switch (report.button) {
  case PC_MOUSE_LEFT:
    return hit.pane == nullptr ? bar_click(pick, report.row, report.column) : click(pick, hit);
  case PC_MOUSE_WHEEL_UP: return keys_send(KEY_UP, WHEEL_ROWS);
  case PC_MOUSE_WHEEL_DOWN: return keys_send(KEY_DOWN, WHEEL_ROWS);
  default: return 0;
  }
}

void mouse_spot_set(const Window *window, int column, int width, uint16_t key) {
  spot = {window, column, width, key};
}
