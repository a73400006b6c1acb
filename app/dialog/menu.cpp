/*
 * Builds pop-up menus on top of a pick list and runs them until the user chooses. The constructor
 * measures the labels, turns each into a row of coloured cells in items, then makes the window and
 * a pick list whose painters copy those cells to the screen. The painters get no Menu object: they
 * reach the cells through the pick list registered on the pane, or through the item list itself.
 * After display shows the window, wait reads keys, settles Enter, Esc and hotkey letters itself
 * and leaves other keys to the pick list's key table.
 */
#include "app/dialog/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "app/dialog/error.h"
#include "app/dialog/frame.h"
#include "app/dialog/help_bar.h"
#include "app/dialog/keyboard.h"
#include "app/dialog/screen_keys.h"
#include "app/dialog/strfunc.h"
#include "app/dialog/syscolor.h"
#include "app/dialog/twin.h"
#include "lib/cell.h"
#include "lib/keys.h"
#include "lib/line.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/pick.h"
#include "lib/wind.h"

namespace {

constexpr uint16_t VERTICAL_OPTIONS = FRAME_BOXED;
constexpr uint16_t HORIZONTAL_OPTIONS = 0;
constexpr int GAP = 1; // blank cell before and after every item

// The menu's own cells of item index, found through the pick list on the
// pane being painted, so a menu painted while another is current still
// shows its own items. Null when the pane holds no menu.
const uint8_t *item_cells(Pane *pane, int index, const Pick **pick_out) {
  if (pane_validate(pane) != 0)
    return nullptr;
  auto *pick = reinterpret_cast<Pick *>(pane->registered);
  if (pick_validate(pick) != 0)
    return nullptr;
  *pick_out = pick;
  return static_cast<const uint8_t *>(
      list_seek(static_cast<List *>(pick->items), static_cast<int16_t>(index)));
}

// Slot 0: the label as text (the cells are no string). The item list's
// extra area holds the item width.
const char *item_text(void *items, int index) {
  // One buffer serves all calls, so a returned label lasts only until the next call. The clamp to
  // 255 below leaves room for the terminating null.
  static char text[UINT8_MAX + 1];
  auto *list = static_cast<List *>(items);
  auto *cells = static_cast<const uint8_t *>(list_seek(list, static_cast<int16_t>(index)));
  auto *width = static_cast<const int16_t *>(list_extra(list));
  if (cells == nullptr || width == nullptr)
    return nullptr;
  uint16_t length = static_cast<uint16_t>(std::clamp<int>(*width, 0, UINT8_MAX));
  cell_get_string(cells, text, length);
  text[length] = '\0';
  return text;
}

// Slot 1: the prepared cells, as they are, over the span the pick list gives.
int item_painter(Pane *pane, int index, int line, int column, int width, int, int, int,
                 const char *) {
  const Pick *pick = nullptr;
  const uint8_t *cells = item_cells(pane, index, &pick);
  if (cells == nullptr)
    return -1;
  // The text of grid column k starts after its left gap; a span starting
  // further right shows the item from the first visible cell.
  int k = index % pick->columns;
  // Example with item_width 10, cell_width 12, left_gap 1 and offset 5: the text of grid column 0
  // starts at 0 - 5 + 1 = -4. A span at column 0 then has hidden = 4, and at most 6 cells are
  // written, starting from the item's fifth cell.
  int text_column = k * pick->cell_width - pick->offset + pick->left_gap;
  int hidden = std::clamp(column - text_column, 0, static_cast<int>(pick->item_width));
  int shown = std::min(width, pick->item_width - hidden);
  if (shown > 0)
    pane_message(pane, line, column, cells + hidden * CELL_BYTES, shown, -1, -1, PANE_CELLS);
  return 0;
}

// Slot 2: the bar's colours over the span; when the bar leaves, the item's
// cells are written again so the hotkey gets its colour back.
int cursor_painter(Pane *pane, int index, int line, int column, int width, int foreground,
                   int background, int, int on) {
  pane_block_attribute(pane, line, column, 1, width, foreground, background, 2);
  if (on)
    return 0;
  const Pick *pick = nullptr;
  const uint8_t *cells = item_cells(pane, index, &pick);
  // The bar also covers the blank cell before the label, so the cells go back one column further
  // right and the span is one shorter. With item_width 8 and a span of 10, shown is min(9, 8) = 8.
  // The item_cells call must come first because it sets pick.
  int shown = std::min(width - 1, static_cast<int>(pick != nullptr ? pick->item_width : 0));
  if (cells != nullptr && shown > 0)
    pane_message(pane, line, column + 1, cells, shown, -1, -1, PANE_CELLS);
  return 0;
}

// The menu's keys; which rows hold depends on the menu's direction and on
// whether Esc may close it.
enum : unsigned { MENU_VERTICAL = 1, MENU_HORIZONTAL = 2, MENU_ESCAPE = 4, MENU_NO_ESCAPE = 8 };
enum Menu_keys : int16_t { menu_choose, menu_leave, menu_stay };

// Two rows answer to KEY_ESC with different actions and are told apart only by their last field,
// so a caller must pass exactly one of MENU_ESCAPE and MENU_NO_ESCAPE.
const Screen_keys_row menu_rows[] = {
    {SCREEN_KEYS_OTHER,
     {},
     "Use /H\x18 \x19/N to move",
     "Up Down PgUp PgDn Home End",
     "move the highlight",
     MENU_VERTICAL},
    {SCREEN_KEYS_OTHER, {}, nullptr, "Left Right Home End", "move the highlight", MENU_HORIZONTAL},
    {menu_choose,
     {KEY_ENTER},
     "/H\x11\xC4\xD9/N to select",
     "Enter",
     "choose the highlighted item",
     0},
    {SCREEN_KEYS_OTHER,
     {},
     nullptr,
     "a letter",
     "choose at once the item whose highlighted letter it is (either case; of items that "
     "share one, the last)",
     0},
    {menu_leave,
     {KEY_ESC},
     "/HEsc/N to exit",
     "Esc",
     "close the menu without choosing",
     MENU_ESCAPE},
    {menu_stay,
     {KEY_ESC},
     nullptr,
     "Esc",
     "does nothing here: this menu stays until a choice",
     MENU_NO_ESCAPE},
};
const Screen_keys menu_keys = {menu_rows, std::size(menu_rows), "  ",
                               "To end Zorvik, go back to the main menu with Esc and choose "
                               "Quit Program."};
// The menu Esc does not close is the main menu itself: Quit Program is on it.
const Screen_keys main_menu_keys = {menu_rows, std::size(menu_rows), "  ",
                                    "To end Zorvik, choose Quit Program (or press Q)."};

} // namespace

Menu::Menu(const char *const *labels, Menu_directions menu_direction, const char *title)
    : items(nullptr), window(nullptr), pane(nullptr), pick(nullptr), direction(menu_direction),
      item_width(0), hotkey{}, hotkey_position{} {
  if (error.status == -1)
    return;
  int16_t label_count = 0;
  while (labels != nullptr && labels[label_count] != nullptr && label_count < MENU_MAX_ITEMS)
    label_count++;

  // This list of plain strings exists only to be measured by pick_calculate. The list the menu
  // keeps is built afterwards, once item_width is known.
  List *texts = list_create(nullptr, 0);
  for (int16_t i = 0; i < label_count; i++)
    list_append(texts, labels[i], 0);
  int16_t rows = 0, width = 0, count = 0, left_gap = GAP, right_gap = GAP;
  int16_t columns = direction == horizontal_menu ? label_count : 0;
  pick_calculate(view, nullptr, texts, &rows, &width, &item_width, &count, &columns, &left_gap,
                 &right_gap);
  list_kill(texts);

  items = list_create(nullptr, sizeof(int16_t));
  // The width travels with the list because item_text is handed only the list and an index, and
  // the cells carry no terminator to stop at.
  if (items != nullptr)
    *static_cast<int16_t *>(list_extra(items)) = item_width;
  for (int16_t i = 0; i < label_count && items != nullptr; i++) {
    auto *cells = static_cast<uint8_t *>(list_append(
        items, nullptr, static_cast<size_t>(std::max<int16_t>(item_width, 1)) * CELL_BYTES));
    if (cells == nullptr)
      continue;
    size_t length = std::min(strlen(labels[i]), static_cast<size_t>(item_width));
    // Blanks fill the whole width first and the label is written over them, so a 4-character label
    // in a 10-cell item ends in 6 blanks and no cell is left unset.
    cell_put_character(cells, ' ', static_cast<uint16_t>(item_width));
    cell_put_string(cells, labels[i], static_cast<uint16_t>(length));
    cell_put_foreground(cells, static_cast<uint8_t>(color.menu_fg),
                        static_cast<uint16_t>(item_width));
    cell_put_background(cells, static_cast<uint8_t>(color.menu_bg),
                        static_cast<uint16_t>(item_width));
    // The first capital A to Z becomes the hotkey: "eXit" gives X at position 1. A label without
    // one keeps hotkey 0 and can be chosen only by moving to it. The highlight colour has to
    // follow the foreground fill above, which would otherwise cover it.
    for (size_t p = 0; p < length; p++) {
      auto c = static_cast<unsigned char>(labels[i][p]);
      if (c >= 'A' && c <= 'Z') {
        hotkey[i] = c;
        hotkey_position[i] = static_cast<uint8_t>(p);
        cell_put_foreground(cells + p * CELL_BYTES, static_cast<uint8_t>(color.highlight), 1);
        break;
      }
    }
  }

  int16_t title_length = title != nullptr ? static_cast<int16_t>(strnlen(title, UINT8_MAX)) : 0;
  // A vertical menu has its title in the frame, so the window only has to be wide enough for it:
  // items 12 wide under a 20-character title give 22. A horizontal menu has the title beside the
  // items, so the widths add up: 40 and 8 give 48.
  if (direction == vertical_menu)
    width = std::max<int16_t>(width, static_cast<int16_t>(title_length + 2));
  else
    width = static_cast<int16_t>(width + title_length);
  window = wind_add(wind_list, &pane, nullptr, rows, width, color.menu_fg, color.menu_bg,
                    direction == vertical_menu ? VERTICAL_OPTIONS : HORIZONTAL_OPTIONS);
  // From here on a failure leaves a partly built menu: what was already made stays in its members
  // for the destructor, and the null pick makes display and wait return -1.
  if (window == nullptr) {
    error.warn("Menu::Menu: Unable to create window");
    error.status = -1;
    return;
  }
  if (title != nullptr && direction == vertical_menu) {
    frame_title_add(pane, title);
  } else if (title_length > 0) {
    Pane *prompt = pane_split(pane, nullptr, title_length, color.help_fg, color.help_bg, 3);
    pane_message(prompt, 0, 0, title, 0, -1, -1, 0);
  }

  pick = pick_create(items, item_width, count, columns, GAP, GAP, 0);
  if (pick == nullptr) {
    error.warn("Menu::Menu: Unable to create pick list");
    error.status = -1;
    return;
  }
  pick_attribute(pick, PICK_PAIR_CURSOR, color.menu_bar_fg, color.menu_bar_bg);
  // The three functions are set before pick_show so that the first painting already uses the
  // prepared cells.
  pick_function_set(pick, item_text, PICK_SLOT_TEXT);
  pick_function_set(pick, item_painter, PICK_SLOT_ITEM_PAINTER);
  pick_function_set(pick, cursor_painter, PICK_SLOT_CURSOR_PAINTER);
  pick_register(pick, pane);
  pick_show(pick);
  if (color.mode == color_scheme)
    Twin::raise_frame(pane);
}

Menu::~Menu() {
  // The pick list goes first because it refers to the item list and is registered on a pane of the
  // window. The null tests let a partly built menu be destroyed too.
  if (pick != nullptr)
    pick_kill(pick);
  if (items != nullptr)
    list_kill(items);
  if (window != nullptr)
    wind_remove(window);
}

int16_t Menu::display(int16_t row, int16_t col, int16_t placement) {
  return pick == nullptr ? -1 : dialog_window_show(window, row, col, placement);
}

int16_t Menu::hide() { return static_cast<int16_t>(wind_hide(window)); }

int16_t Menu::wait(int16_t no_escape) {
  if (pick == nullptr)
    return -1;
  wind_select(window);
  Keys *keys = keys_create(wind_list);
  keys_table_load(keys, pick_keys, PICK_KEY_ROWS);

  // Sets one direction bit and one Esc bit, which pick the matching rows of menu_rows for the help
  // bar, the key read and the action lookup alike.
  unsigned shown = (direction == vertical_menu ? MENU_VERTICAL : MENU_HORIZONTAL) |
                   (no_escape == 0 ? MENU_ESCAPE : MENU_NO_ESCAPE);
  const Screen_keys &table = no_escape == 0 ? menu_keys : main_menu_keys;
  help_bar_push();
  screen_keys_help_bar(table, direction == horizontal_menu ? 1 : 0, shown);
  std::string choices = hotkeys_told();

  int16_t result = -1;
  // The loop ends only through done, so the help bar pushed above is popped and keys is freed on
  // each way out. Leaving with Esc keeps result at -1.
  for (bool done = false; !done;) {
    uint16_t key = screen_keys_read(table, shown, choices.c_str());
    int16_t action = screen_keys_action(table, key, shown);
    uint8_t character = static_cast<uint8_t>(key & 0xFF);
    if (action == menu_leave) {
      done = true;
    } else if (action == menu_stay) {
      continue;
    } else if (action == menu_choose) {
      result = pick->current;
      done = true;
    } else {
      if (character < 128 &&
          ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z'))) {
        // Clearing bit 0x20 turns a lower-case letter into its capital, as 'p' (0x70) into 'P'
        // (0x50), and leaves capitals alone. The hotkeys are stored as capitals, so both cases
        // match.
        int16_t item = item_of(static_cast<uint8_t>(character & ~0x20));
        if (item >= 0) {
          result = item;
          done = true;
          // The window stays shown after wait returns, so the highlight is moved to the item the
          // letter chose.
          pick_goto(pick, result, result);
        }
      }
      // Movement keys and letters that belong to no item end up here, and the key table moves the
      // highlight that Enter later reads from pick->current. An Esc that may not close the menu
      // was already dropped by the continue above.
      if (!done)
        keys_event(keys, key);
    }
  }
  help_bar_pop();
  keys_kill(keys);
  return result;
}

// The letter must not be 0: items without a hotkey store 0 and would match it. The second bound
// keeps the index inside the hotkey array.
int16_t Menu::item_of(uint8_t letter) const {
  int16_t item = -1;
  for (int16_t i = 0; i < pick->count && i < MENU_MAX_ITEMS; i++)
    if (hotkey[i] == letter)
      item = i; // several share it: the last wins
  return item;
}

namespace {

// A label without the blanks that line it up in the menu.
std::string label_told(List *items, int16_t index) {
  const char *label = item_text(items, index);
  // Works on a copy because item_text returns its shared buffer. Returning a std::string lets
  // hotkeys_told hold two labels at once.
  char trimmed[UINT8_MAX + 1];
  snprintf(trimmed, sizeof trimmed, "%s", label != nullptr ? label : "");
  return strltrim(strrtrim(trimmed));
}

} // namespace

std::string Menu::hotkeys_told() const {
  std::string told = "The items and their letters:", unlettered;
  for (int16_t i = 0; i < pick->count && i < MENU_MAX_ITEMS; i++) {
    std::string label = label_told(items, i);
    // For labels "SD" and "SV" at 0 and 1, item_of gives 1 for S both times: item 1 is listed with
    // its letter, while item 0 goes to unlettered with a note that S chooses the other.
    int16_t chosen = hotkey[i] != 0 ? item_of(hotkey[i]) : -1;
    if (chosen == i) {
      // The opening text ends in a colon, so the first entry gets a space before it and later ones
      // a comma.
      told += told.back() == ':' ? " " : ", ";
      told += static_cast<char>(hotkey[i]);
      told += " " + label;
      continue;
    }
    unlettered += " " + label + ": with the arrows and Enter";
    if (chosen >= 0)
      unlettered += std::string(" (") + static_cast<char>(hotkey[i]) + " chooses " +
                    label_told(items, chosen) + ")";
    unlettered += ".";
  }
  return told + "." + unlettered;
}

bool menu_owns(const Pick *pick) {
  // A menu is recognised by its item painter, which is local to these sources and set only by the
  // Menu constructor. A menu given another painter would no longer take a single mouse click as a
  // choice.
  return pick_validate(pick) == 0 && pick->item_painter == item_painter;
}
