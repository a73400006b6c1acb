#include "app/dialog/mouse.h"

#include <cstdlib>

#include "app/dialog/menu.h"
#include "app/dialog/twin.h"
#include "lib/hit.h"
#include "lib/keycode.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pick.h"
#include "lib/wind.h"
#include "platform/pc.h"

namespace {

constexpr int WHEEL_ROWS = 3;

// The item the user last highlighted with a click, and in which list: a
// click acts as Enter only there, never on the item a list opened with.
struct Armed {
  const Pick *pick;
  int item;
};
Armed armed = {nullptr, -1};

// The pick list of the current pane of the window that receives keys, when
// the mouse is over that window (else null).
Pick *pick_under(const Hit &hit) {
  auto *header = static_cast<Wind_header *>(list_extra(wind_list));
  if (header == nullptr || hit.window == nullptr || hit.window != header->current)
    return nullptr;
  Pane *pane = hit.window->body->current_pane;
  if (pane_validate(pane) != 0)
    return nullptr;
  auto *pick = reinterpret_cast<Pick *>(pane->registered);
  return pick_validate(pick) == 0 ? pick : nullptr;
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

} // namespace

uint16_t mouse_event() {
  Pc_mouse report;
  if (pc_mouse_last(&report) != 0 || report.action != PC_MOUSE_PRESS || wind_list == nullptr)
    return 0;
  Hit hit;
  if (hit_test(wind_list, report.row, report.column, &hit) != 0)
    return 0;
  Pick *pick = pick_under(hit);
  if (pick == nullptr)
    return 0;
  switch (report.button) {
  case PC_MOUSE_LEFT: return click(pick, hit);
  case PC_MOUSE_WHEEL_UP: return keys_send(KEY_UP, WHEEL_ROWS);
  case PC_MOUSE_WHEEL_DOWN: return keys_send(KEY_DOWN, WHEEL_ROWS);
  default: return 0;
  }
}
