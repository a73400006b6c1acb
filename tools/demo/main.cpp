// zorvik-demo: several overlapping framed, titled, shadowed windows with split
// panes and a scroll bar, on the terminal the program runs in. The keys move
// and restack the windows through the window commands (group 1) and divide
// the current window through the pane commands (group 2), both routed by a
// key table; a few demo keys (next window, frames, scrolling) are its own.
// A pick list of parts in a scrolling pane and a find field take their keys
// through the same key set: group 3 reaches the list only while its pane is
// current, group 4 the field only while its window is.
#include <cstdio>
#include <cstring>

#include <strings.h>

#include "cli/options.h"
#include "lib/edit.h"
#include "lib/keys.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/pick.h"
#include "lib/rail.h"
#include "lib/scar.h"
#include "lib/view.h"
#include "lib/wind.h"
#include "platform/pc.h"
#include "platform/term.h"

namespace {

const char *const products[] = {
    "Blue Heron 286 Desktop",  "Quillfeather Laser 6",   "Marsh Tern Modem 2400",
    "Oakridge Tape Streamer",  "Pelican Half-Height HD", "Lanternfish EGA Card",
    "Brightwater Mouse II",    "Saltmarsh Clock Board",  "Kestrel 386SX Tower",
    "Copperleaf Dot Matrix",   "Northwind Memory Board", "Foxglove Serial Card",
    "Thistle Joystick Pro",    "Harborlight VGA Plus",   "Ironbark Power Supply",
    "Dunlin Floppy 1.44M",     "Wrenfield Sound Card",   "Goldcrest Keyboard 101",
    "Riverstone Network Card", "Mistral Scanner 400",    "Ashgrove Math Chip",
    "Seabright Monitor 14",    "Bramble Hard Card 40",   "Cinderfell Plotter A3",
};
constexpr int product_count = sizeof products / sizeof products[0];

const char *const parts[] = {
    "Amberline Fan 80mm",       "Birchwood Cable Kit",      "Cobalt Drive Rails",
    "Driftwood Bezel 5.25",     "Elmstead Jumper Set",      "Fernhill Screw Pack",
    "Gullwing Ribbon Cable",    "Hazelmere Heat Sink",      "Inkberry Printer Cable",
    "Juniper Power Splitter",   "Kestrel Mounting Bracket", "Larkspur Key Caps",
    "Moorland Slot Cover",      "Nettlebed Battery 3.6V",   "Orchard Terminator",
    "Pinecrest Gender Changer", "Quarry Null Modem",        "Rowan Dust Filter",
};
constexpr int part_count = sizeof parts / sizeof parts[0];

const char *const detail_lines[] = {
    "Manufacturer: Blue Heron Systems",
    "Phone (800):  555-0142",
    "Type:         Hardware",
    "Price:        $1,295.00",
    "",
    "Fictional sample data.",
};

const char *const note_lines[] = {
    "Windows keep an image of their", "cells, so covering, moving and",
    "restacking repaint nothing.",    "Shadows darken what lies",
    "beneath and keep its letters.",
};

const char *const key_lines[] = {
    "Arrows   move the window",    "Home/End top / bottom",        "PgUp/Dn  one level up / down",
    "w        next window on top", "Tab      next pane",           "v / h    split right / below",
    "j / k    join right / below", "< / >    move the right edge", "f        frames on / off",
    "[ / ]    scroll the list",    "p / e    parts list / find",   "q, Esc   quit",
};
constexpr int key_line_count = sizeof key_lines / sizeof key_lines[0];

struct Demo {
  List *windows = nullptr;
  Pane *list_pane = nullptr;
  Scar *bar = nullptr;
  int first_item = 0;
  Pane *status = nullptr;
  Window *products = nullptr;
  Window *parts = nullptr;
  Window *finder = nullptr;
  Pick *pick = nullptr;
  Edit *field = nullptr;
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
int draw_keys(Pane *pane) { return draw_lines(pane, key_lines, key_line_count); }

const char *part_text(void *, int index) {
  return index >= 0 && index < part_count ? parts[index] : nullptr;
}

Window *framed_window(Pane **pane, Pane_redraw redraw, int height, int width, int fg, int bg,
                      uint16_t options, const char *title, int row, int column) {
  Window *window = wind_add(demo.windows, pane, redraw, height, width, fg, bg, options);
  if (!window)
    return nullptr;
  pane_title_add(*pane, title, -1, -1, 1, 1, 1);
  wind_show(window, nullptr, row, column, 0, 0x122);
  return window;
}

// The parts list (rows 17-22) and, below it, the one-line find field.
int build_parts() {
  Pane *pane = nullptr;
  demo.parts = framed_window(&pane, nullptr, 4, 24, 15, 1, 0x12, " Parts ", 17, 1);
  if (!demo.parts)
    return -1;
  pane_scroll_bar_add(pane, 0, 0, -1, -1, 0, 2, 0x1A);
  demo.pick = pick_create(nullptr, 22, part_count, 1, 1, 1, 0);
  if (!demo.pick)
    return -1;
  pick_function_set(demo.pick, part_text, PICK_SLOT_TEXT);
  pick_attribute(demo.pick, PICK_PAIR_CURSOR, 15, 4);
  pick_register(demo.pick, pane);
  pick_show(demo.pick);

  demo.finder = wind_add(demo.windows, &pane, nullptr, 1, 28, 0, 7, 0);
  if (!demo.finder)
    return -1;
  Pane *label = pane_split(pane, nullptr, 6, -1, -1, 3);
  if (!label)
    return -1;
  pane_message(label, 0, 0, " Find:", 0, -1, -1, 0);
  demo.field = edit_create(pane, 20);
  if (!demo.field || wind_show(demo.finder, nullptr, 23, 1, 0, 0x122) != 0)
    return -1;
  edit_attribute(demo.field, EDIT_PAIR_TEXT, 15, 0);
  return edit_open(demo.field, 0, 1, "");
}

int build_windows() {
  Pane *pane = nullptr;
  demo.products = framed_window(&pane, draw_products, 12, 44, 0, 3, 0x412, " Products List ", 2, 4);
  if (!demo.products)
    return -1;
  demo.list_pane = pane;
  demo.bar = pane_scroll_bar_add(pane, 0, 0, -1, -1, 0, 2, 0x1A);
  if (!pane_split(pane, draw_details, 20, -1, -1, 4))
    return -1;
  draw_products(pane);
  if (!framed_window(&pane, draw_notes, 10, 32, 0, 7, 0x212, " Notes ", 9, 40))
    return -1;
  if (!pane_split(pane, draw_notes, 4, 1, 7, 2))
    return -1;
  if (!framed_window(&pane, draw_keys, key_line_count, 30, 15, 4, 0x40A, " Keys ", 5, 46))
    return -1;
  Window *status = wind_add(demo.windows, &demo.status, nullptr, 1, 0, 0, 7, 0);
  if (!status || wind_show(status, nullptr, 0, 0, 0, 0x242) != 0 || build_parts() != 0)
    return -1;
  return wind_select(demo.products); // the open find field had taken the keys
}

void report(const char *what, int result) {
  char line[80];
  std::snprintf(line, sizeof line, " %s: %s", what, result == 0 ? "done" : "refused");
  pane_message(demo.status, 0, 0, line, demo.status->width, -1, -1, 0);
}

void scroll_list(int by) {
  int last_first = product_count - demo.list_pane->height;
  int first = demo.first_item + by;
  if (first < 0)
    first = 0;
  if (first > last_first)
    first = last_first < 0 ? 0 : last_first;
  demo.first_item = first;
  draw_products(demo.list_pane);
}

// The chosen window on top, taking the keys.
int window_take(Window *window) {
  wind_select(window);
  return wind_command(demo.windows, 12, 0);
}

// The lowest shown window other than the current one and the status bar
// comes to the top and becomes current.
int next_window() {
  auto *header = static_cast<Wind_header *>(list_extra(demo.windows));
  Window *status = demo.status->body->window;
  for (auto *window = static_cast<Window *>(list_head(header->shown)); window;
       window = static_cast<Window *>(list_next(header->shown))) {
    if (window == status || window == header->current)
      continue;
    return window_take(window);
  }
  return -1;
}

Window *current_window() { return static_cast<Wind_header *>(list_extra(demo.windows))->current; }

void report_part() {
  char line[80];
  std::snprintf(line, sizeof line, " part %d: %s", demo.pick->current + 1,
                part_text(nullptr, demo.pick->current));
  pane_message(demo.status, 0, 0, line, demo.status->width, -1, -1, 0);
}

// Enter: the first part whose name starts with the typed text (any case)
// becomes the list's current item; the field keeps the text.
void part_find() {
  char typed[21];
  edit_close(demo.field, typed, sizeof typed);
  edit_open(demo.field, 0, 1, typed);
  const size_t length = std::strlen(typed);
  for (int i = 0; i < part_count; ++i) {
    if (length > 0 && strncasecmp(parts[i], typed, length) == 0) {
      pick_goto(demo.pick, i, -1);
      report_part();
      return;
    }
  }
  report("find", -1);
}

// Keys for the find field: Enter finds, Tab moves on to the next window,
// everything else edits through group 4.
void field_key(Keys *keys, uint16_t key) {
  if (key == KEY_ENTER) {
    part_find();
  } else if (pc_low(key) == '\t') {
    report("next window", next_window());
  } else {
    keys_object(keys, KEYS_GROUP_EDIT, demo.field);
    keys_event(keys, key);
    keys_object(keys, KEYS_GROUP_EDIT, nullptr);
  }
}

int pane_key(int code) {
  auto *header = static_cast<Wind_header *>(list_extra(demo.windows));
  if (wind_validate(header->current) != 0)
    return -1;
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
    {1, 16, KEY_UP, "window up"},
    {1, 17, KEY_DOWN, "window down"},
    {1, 18, KEY_LEFT, "window left"},
    {1, 19, KEY_RIGHT, "window right"},
    {1, 12, KEY_HOME, "to the top"},
    {1, 13, KEY_END, "to the bottom"},
    {1, 14, KEY_PGUP, "one level up"},
    {1, 15, KEY_PGDN, "one level down"},
    {2, 13, KEY_TAB, "next pane"},
    {2, 18, key_character('v'), "split right"},
    {2, 16, key_character('h'), "split below"},
    {2, 22, key_character('j'), "join right"},
    {2, 20, key_character('k'), "join below"},
    {2, 30, key_character('>'), "right edge +1"},
    {2, 26, key_character('<'), "right edge -1"},
};

// Group 3 moves the parts list with the list's vertical movements (tried
// before the window commands on the same keys, but only while the list's pane
// is current; Left and Right stay the window's); the field takes the usual
// edit keys (lib/edit.h).
bool list_key(uint16_t key) {
  for (int i = 0; i < PICK_KEY_VERTICAL_ROWS; i++)
    if (pick_keys[i].keys[0] == key)
      return true;
  return false;
}

Keys *build_keys() {
  Keys *keys = keys_create(demo.windows);
  for (const Demo_key &k : demo_keys)
    if (keys && keys_code(keys, k.group, k.command, k.key, 0, 0, 0, 0) != 0) {
      keys_kill(keys);
      return nullptr;
    }
  if (keys && (keys_table_load(keys, pick_keys, PICK_KEY_VERTICAL_ROWS) != 0 ||
               keys_table_load(keys, edit_keys, EDIT_KEY_ROWS) != 0)) {
    keys_kill(keys);
    return nullptr;
  }
  return keys;
}

bool frames_on = true;

// Returns false when the user asks to leave.
bool handle(Keys *keys, uint16_t key) {
  uint8_t character = pc_low(key);
  if (key == KEY_ESC)
    return false;
  if (key == PC_EVENT_MOUSE || key == PC_EVENT_RESIZE)
    return true; // no keys: never typed
  if (current_window() == demo.finder) {
    field_key(keys, key);
    return true;
  }
  if (character == 'q')
    return false;
  if (current_window() == demo.parts && list_key(key)) {
    keys_event(keys, key);
    report_part();
    return true;
  }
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
  case 'p': report("parts list", window_take(demo.parts)); break;
  case 'e': report("find", window_take(demo.finder)); break;
  case '[': scroll_list(-1); break;
  case ']': scroll_list(1); break;
  default: break;
  }
  return true;
}

const char usage_text[] = "usage: zorvik-demo [-h | --help | --version]\n";

} // namespace

int main(int argc, char **argv) {
  int told = cli_plain_front(argc, argv, "zorvik-demo", usage_text,
                             "Shows overlapping windows of Zorvik's screen library on this "
                             "terminal;\nthe keys that move, stack and split them are listed on "
                             "the screen.\nq or Esc ends it.\n");
  if (told >= 0)
    return told;
  pc_backend_install(term_backend());
  View *view = view_enter();
  if (!view)
    return 1;
  view_backdrop_select(view, 0xB0, 7, 1);
  demo.windows = wind_list_create(view);
  int result = demo.windows && build_windows() == 0 ? 0 : 1;
  Keys *keys = result == 0 ? build_keys() : nullptr;
  if (!keys)
    result = 1;
  if (keys) {
    report("ready", 0);
    uint16_t key = 0;
    while (pc_key_read(&key) == 0 && handle(keys, key)) {}
  }
  keys_kill(keys);
  edit_kill(demo.field);
  wind_list_kill(demo.windows); // the parts pane takes its pick list along
  view_exit(view);
  if (result)
    std::fprintf(stderr, "zorvik-demo: the screen is too small for the demo\n");
  return result;
}
