// zorvik-demo: several overlapping framed, titled, shadowed windows with split
// panes and a scroll bar, on the terminal the program runs in. The keys move
// and restack the windows through the window commands (group 1) and divide
// the current window through the pane commands (group 2), both routed by a
// key table; a few demo keys (next window, frames, scrolling) are its own.
#include <cstdio>
#include <cstring>

#include "lib/keys.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/rail.h"
#include "lib/scar.h"
#include "lib/view.h"
#include "lib/wind.h"
#include "platform/pc.h"
#include "platform/term.h"

namespace {

const char *const products[] = {
    "Blue Heron 286 Desktop",   "Quillfeather Laser 6",    "Marsh Tern Modem 2400",
    "Oakridge Tape Streamer",   "Pelican Half-Height HD",  "Lanternfish EGA Card",
    "Brightwater Mouse II",     "Saltmarsh Clock Board",   "Kestrel 386SX Tower",
    "Copperleaf Dot Matrix",    "Northwind Memory Board",  "Foxglove Serial Card",
    "Thistle Joystick Pro",     "Harborlight VGA Plus",    "Ironbark Power Supply",
    "Dunlin Floppy 1.44M",      "Wrenfield Sound Card",    "Goldcrest Keyboard 101",
    "Riverstone Network Card",  "Mistral Scanner 400",     "Ashgrove Math Chip",
    "Seabright Monitor 14",     "Bramble Hard Card 40",    "Cinderfell Plotter A3",
};
constexpr int product_count = sizeof products / sizeof products[0];

const char *const detail_lines[] = {
    "Manufacturer: Blue Heron Systems",
    "Phone (800):  555-0142",
    "Type:         Hardware",
    "Price:        $1,295.00",
    "",
    "Fictional sample data.",
};

const char *const note_lines[] = {
    "Windows keep an image of their",
    "cells, so covering, moving and",
    "restacking repaint nothing.",
    "Shadows darken what lies",
    "beneath and keep its letters.",
};

const char *const key_lines[] = {
    "Arrows   move the window",
    "Home/End top / bottom",
    "PgUp/Dn  one level up / down",
    "w        next window on top",
    "Tab      next pane",
    "v / h    split right / below",
    "j / k    join right / below",
    "< / >    move the right edge",
    "f        frames on / off",
    "[ / ]    scroll the list",
    "q, Esc   quit",
};

struct Demo {
  List *windows = nullptr;
  Pane *list_pane = nullptr;
  Scar *bar = nullptr;
  int first_item = 0;
  Pane *status = nullptr;
};

Demo demo;

int draw_lines(Pane *pane, const char *const *lines, int count) {
  pane_scroll(pane, 0, 0, 0);
  for (int row = 0; row < count && row < pane->height; ++row)
    pane_message(pane, row, 1, lines[row], 0, -1, -1, 0);
  return 0;
}

int draw_products(Pane *pane) {
  for (int row = 0; row < pane->height; ++row) {
    int item = demo.first_item + row;
    const char *text = item < product_count ? products[item] : "";
    pane_message(pane, row, 0, text, pane->width, -1, -1, 0);
  }
  // While frames are hidden the pane covers its lines: the bar waits.
  if (pane == demo.list_pane && demo.bar && (pane->flags & PANE_FRAMES_SHOWN)) {
    scar_update(demo.bar, demo.first_item + pane->height - 1, demo.first_item, demo.first_item,
                product_count);
    rail_paint(demo.bar->header.rail, 1);
  }
  return 0;
}

int draw_details(Pane *pane) { return draw_lines(pane, detail_lines, 6); }
int draw_notes(Pane *pane) { return draw_lines(pane, note_lines, 5); }
int draw_keys(Pane *pane) { return draw_lines(pane, key_lines, 11); }

Window *framed_window(Pane **pane, Pane_redraw redraw, int height, int width, int fg, int bg,
                      uint16_t options, const char *title, int row, int column) {
  Window *window = wind_add(demo.windows, pane, redraw, height, width, fg, bg, options);
  if (!window) return nullptr;
  pane_title_add(*pane, title, -1, -1, 1, 1, 1);
  wind_show(window, nullptr, row, column, 0, 0x122);
  return window;
}

int build_windows() {
  Pane *pane = nullptr;
  if (!framed_window(&pane, draw_products, 12, 44, 0, 3, 0x412, " Products List ", 2, 4))
    return -1;
  demo.list_pane = pane;
  demo.bar = pane_scroll_bar_add(pane, 0, 0, -1, -1, 0, 2, 0x1A);
  if (!pane_split(pane, draw_details, 20, -1, -1, 4)) return -1;
  draw_products(pane);
  if (!framed_window(&pane, draw_notes, 10, 32, 0, 7, 0x212, " Notes ", 9, 40)) return -1;
  if (!pane_split(pane, draw_notes, 4, 1, 7, 2)) return -1;
  if (!framed_window(&pane, draw_keys, 11, 30, 15, 4, 0x40A, " Keys ", 5, 46)) return -1;
  Window *status = wind_add(demo.windows, &demo.status, nullptr, 1, 0, 0, 7, 0);
  if (!status) return -1;
  return wind_show(status, nullptr, 0, 0, 0, 0x242);
}

void report(const char *what, int result) {
  char line[80];
  std::snprintf(line, sizeof line, " %s: %s", what, result == 0 ? "done" : "refused");
  pane_message(demo.status, 0, 0, line, demo.status->width, -1, -1, 0);
}

void scroll_list(int by) {
  int last_first = product_count - demo.list_pane->height;
  int first = demo.first_item + by;
  if (first < 0) first = 0;
  if (first > last_first) first = last_first < 0 ? 0 : last_first;
  demo.first_item = first;
  draw_products(demo.list_pane);
}

// The lowest shown window other than the current one and the status bar
// comes to the top and becomes current.
int next_window() {
  auto *header = static_cast<Wind_header *>(list_extra(demo.windows));
  Window *status = demo.status->body->window;
  for (auto *window = static_cast<Window *>(list_head(header->shown)); window;
       window = static_cast<Window *>(list_next(header->shown))) {
    if (window == status || window == header->current) continue;
    wind_select(window);
    return wind_command(demo.windows, 12, 0);
  }
  return -1;
}

int pane_key(int code) {
  auto *header = static_cast<Wind_header *>(list_extra(demo.windows));
  if (wind_validate(header->current) != 0) return -1;
  return pane_command(header->current->panes, code, 0);
}

// The key table: group 1 commands act on the window list, group 2 on the
// panes of the current window (lib/keys.h routes them).
struct Demo_key {
  uint8_t group, command;
  uint16_t key;
  const char *name;
};

constexpr Demo_key demo_keys[] = {
    {1, 16, KEY_UP, "window up"},         {1, 17, KEY_DOWN, "window down"},
    {1, 18, KEY_LEFT, "window left"},     {1, 19, KEY_RIGHT, "window right"},
    {1, 12, KEY_HOME, "to the top"},      {1, 13, KEY_END, "to the bottom"},
    {1, 14, KEY_PAGE_UP, "one level up"}, {1, 15, KEY_PAGE_DOWN, "one level down"},
    {2, 13, 0x0F09, "next pane"},         {2, 18, 0x2F76, "split right"},
    {2, 16, 0x2368, "split below"},       {2, 22, 0x246A, "join right"},
    {2, 20, 0x256B, "join below"},        {2, 30, 0x343E, "right edge +1"},
    {2, 26, 0x333C, "right edge -1"},
};

Keys *build_keys() {
  Keys *keys = keys_create(demo.windows);
  for (const Demo_key &k : demo_keys)
    if (keys && keys_code(keys, k.group, k.command, k.key, 0, 0, 0, 0) != 0) {
      keys_kill(keys);
      return nullptr;
    }
  return keys;
}

bool frames_on = true;

// Returns false when the user asks to leave.
bool handle(Keys *keys, uint16_t key) {
  uint8_t character = pc_low(key);
  if (key == KEY_ESCAPE || character == 'q') return false;
  for (const Demo_key &k : demo_keys)
    if (k.key == key) {
      report(k.name, keys_event(keys, key));
      return true;
    }
  switch (character) {
    case 'w': report("next window", next_window()); break;
    case 'f':
      frames_on = !frames_on;
      report("frames", pane_key(frames_on ? 31 : 32));
      break;
    case '[': scroll_list(-1); break;
    case ']': scroll_list(1); break;
    default: break;
  }
  return true;
}

}  // namespace

int main() {
  pc_backend_install(term_backend());
  View *view = view_enter();
  if (!view) return 1;
  view_backdrop_select(view, 0xB0, 7, 1);
  demo.windows = wind_list_create(view);
  int result = demo.windows && build_windows() == 0 ? 0 : 1;
  Keys *keys = result == 0 ? build_keys() : nullptr;
  if (!keys) result = 1;
  if (keys) {
    report("ready", 0);
    uint16_t key = 0;
    while (pc_key_read(&key) == 0 && handle(keys, key)) {
    }
  }
  keys_kill(keys);
  wind_list_kill(demo.windows);
  view_exit(view);
  if (result) std::fprintf(stderr, "zorvik-demo: the screen is too small for the demo\n");
  return result;
}
