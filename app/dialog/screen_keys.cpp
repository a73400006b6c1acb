#include "app/dialog/screen_keys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialog/frame.h"
#include "app/dialog/help_bar.h"
#include "app/dialog/keyboard.h"
#include "app/dialog/syscolor.h"
#include "lib/keycode.h"
#include "lib/keys.h"
#include "lib/pane.h"
#include "lib/pick.h"
#include "lib/view.h"
#include "lib/wind.h"

namespace {

// The window: at most this many columns of text, and never narrower text
// than the least that still reads (a narrower screen cuts the lines).
constexpr int HELP_TEXT_COLUMNS = 64, HELP_TEXT_LEAST = 24;
constexpr int NAME_COLUMNS_MAX = 18; // the key names' column, at most
// What the centred window takes around its text: border, frame and shadow
// (8 columns, 5 rows) with the title bar and help bar kept in sight; on a
// screen smaller than that leaves room for, the frame alone. The window
// always lies inside the screen: on one smaller than a frame, F1 shows
// nothing.
struct Help_frame {
  uint16_t options;
  int taken_rows, taken_columns;
};
constexpr Help_frame BOXED = {FRAME_BOXED, 7, 8}, BARE = {WIND_BORDER_1 | WIND_FRAME_0, 2, 2};
constexpr int BOXED_LEAST_ROWS = 12, BOXED_LEAST_COLUMNS = 40;
constexpr int ITEM_GAP = 1; // the list's blank cell on each side of a line
constexpr uint16_t HELP_PLACE = WIND_LEVEL_TOP | WIND_ROW_CENTRE | WIND_COLUMN_CENTRE;

constexpr size_t HELP_BAR_SIZE = 200; // as much as the help bar keeps
const char HELP_TITLE[] = " Help ";
const char HELP_CLOSING[] = "F1 or Esc closes this help.";

// Reading on when the text does not fit: the view moves, no line is marked.
constexpr Keys_row help_keys[] = {
    {KEYS_GROUP_PICK, PICK_SCROLL_BACK, {KEY_UP}},
    {KEYS_GROUP_PICK, PICK_SCROLL_FORWARD, {KEY_DOWN}},
    {KEYS_GROUP_PICK, PICK_PAGE_UP, {KEY_PGUP}},
    {KEYS_GROUP_PICK, PICK_PAGE_DOWN, {KEY_PGDN}},
    {KEYS_GROUP_PICK, PICK_FIRST_ITEM, {KEY_HOME}},
    {KEYS_GROUP_PICK, PICK_LAST_ITEM, {KEY_END}},
};

bool counts(const Screen_keys_row &row, unsigned shown) { return (row.only & shown) == row.only; }

// `?` is the character, whichever key of the layout made it.
bool is_question_mark(uint16_t key) { return (key & 0xFF) == '?'; }

// The keys that open the help (and close it): F1, and `?` unless it is typed.
bool asks_help(uint16_t key, bool typing) {
  return key == KEY_F1 || (!typing && is_question_mark(key));
}

uint16_t read_answering_help(const Screen_keys &table, unsigned shown, const char *about,
                             bool typing) {
  for (;;) {
    uint16_t key = get_key();
    if (!asks_help(key, typing))
      return key;
    screen_keys_help(table, shown, about);
  }
}

// Text broken at blanks into lines of at most width characters (a longer
// word is cut over lines), the first starting with line, the others with
// indent; each '\n' ends a line.
void wrap(const char *text, size_t width, std::string line, const std::string &indent,
          std::vector<std::string> &out) {
  size_t start = line.size(); // where the words of the line begin
  for (const char *c = text;;) {
    c += strspn(c, " ");
    if (*c == '\0' || *c == '\n') {
      out.push_back(line);
      if (*c == '\0')
        return;
      line = indent;
      start = line.size();
      c++;
      continue;
    }
    size_t length = strcspn(c, " \n");
    if (line.size() > start && line.size() + 1 + length > width) {
      out.push_back(line);
      line = indent;
      start = line.size();
    }
    if (line.size() > start)
      line += ' ';
    size_t taken = std::min(length, width > line.size() ? width - line.size() : 1);
    line.append(c, taken);
    c += taken;
  }
}

std::vector<std::string> help_lines(const Screen_keys &table, unsigned shown, const char *about,
                                    size_t width) {
  std::vector<std::string> lines;
  if (about != nullptr) {
    wrap(about, width, "", "", lines);
    lines.emplace_back();
  }
  size_t names = 0;
  for (size_t i = 0; i < table.count; i++)
    if (counts(table.rows[i], shown))
      names = std::max(names, strlen(table.rows[i].name));
  names = std::min<size_t>(names + 2, NAME_COLUMNS_MAX);
  for (size_t i = 0; i < table.count; i++) {
    const Screen_keys_row &row = table.rows[i];
    if (!counts(row, shown))
      continue;
    std::string name = row.name;
    if (name.size() + 2 > names) { // a long name has a line of its own
      lines.push_back(name);
      name.clear();
    }
    name.resize(names, ' ');
    wrap(row.does, width, name, std::string(names, ' '), lines);
  }
  lines.emplace_back();
  if (table.notes != nullptr) {
    wrap(table.notes, width, "", "", lines);
    lines.emplace_back();
  }
  lines.emplace_back(HELP_CLOSING);
  return lines;
}

List *help_window_list = nullptr; // where the help window is made

const char *line_text(void *items, int index) {
  const auto *lines = static_cast<const std::vector<std::string> *>(items);
  return index >= 0 && static_cast<size_t>(index) < lines->size() ? (*lines)[index].c_str() : "";
}

// No line is highlighted: the text is read, not chosen from.
int no_cursor(Pane *, int, int, int, int, int, int, int, int) { return 0; }

// The cursor as the screen under the window had it.
struct Cursor {
  uint8_t owner, row, column, start, end, visible;
};

Cursor cursor_now(const View *view) {
  const Screen_state &c = view->current;
  return {c.cursor_owner,
          c.cursor_row,
          c.cursor_column,
          static_cast<uint8_t>(c.cursor_start),
          static_cast<uint8_t>(c.cursor_end),
          static_cast<uint8_t>(c.cursor_visible)};
}

void cursor_put_back(View *view, const Cursor &cursor) {
  view_cursor_set(view, cursor.owner, 0, cursor.start, cursor.end, cursor.visible);
  view_cursor_move(view, cursor.owner, 0, cursor.row, cursor.column);
}

// A hidden window in the list colours with the lines as a pick list
// that marks no line; null when either cannot be made.
Window *help_window_make(int rows, int columns, int width, uint16_t options,
                         std::vector<std::string> &lines, Pane **pane, Pick **pick) {
  Window *window = wind_add(help_window_list, pane, nullptr, rows, columns, color.list_fg,
                            color.list_bg, options);
  if (window == nullptr)
    return nullptr;
  frame_title_add(*pane, HELP_TITLE);
  *pick = pick_create(&lines, width, static_cast<int32_t>(lines.size()), 1, ITEM_GAP, ITEM_GAP, 0);
  if (*pick == nullptr) {
    wind_remove(window);
    return nullptr;
  }
  pick_function_set(*pick, line_text, PICK_SLOT_TEXT);
  pick_function_set(*pick, no_cursor, PICK_SLOT_CURSOR_PAINTER);
  pick_register(*pick, *pane);
  if ((*pane)->height < static_cast<int>(lines.size()))
    frame_scroll_bar_add(*pane);
  return window;
}

} // namespace

void screen_keys_attach(List *windows) { help_window_list = windows; }

int16_t screen_keys_action(const Screen_keys &table, uint16_t key, unsigned shown) {
  for (size_t i = 0; i < table.count; i++) {
    const Screen_keys_row &row = table.rows[i];
    if (!counts(row, shown))
      continue;
    for (uint16_t code : row.codes)
      if (code != 0 && code == key)
        return row.action;
  }
  return SCREEN_KEYS_OTHER;
}

uint16_t screen_keys_read(const Screen_keys &table, unsigned shown, const char *about) {
  return read_answering_help(table, shown, about, false);
}

uint16_t screen_keys_read_text(const Screen_keys &table, unsigned shown, const char *about) {
  return read_answering_help(table, shown, about, true);
}

void screen_keys_bar(const Screen_keys &table, char *text, size_t size, unsigned shown) {
  if (size == 0)
    return;
  text[0] = '\0';
  size_t length = 0;
  for (size_t i = 0; i < table.count; i++) {
    const Screen_keys_row &row = table.rows[i];
    if (row.bar == nullptr || !counts(row, shown))
      continue;
    int wrote =
        snprintf(text + length, size - length, "%s%s", length > 0 ? table.bar_gap : "", row.bar);
    if (wrote < 0 || static_cast<size_t>(wrote) >= size - length) {
      text[length] = '\0'; // cut: the words that fitted stay
      return;
    }
    length += static_cast<size_t>(wrote);
  }
}

void screen_keys_help_bar(const Screen_keys &table, int16_t left, unsigned shown) {
  char text[HELP_BAR_SIZE];
  screen_keys_bar(table, text, sizeof text, shown);
  help_bar(text, left);
}

void screen_keys_help(const Screen_keys &table, unsigned shown, const char *about) {
  Wind_header *header = wind_list_header(help_window_list);
  if (header == nullptr || view_validate(header->view) != 0)
    return;
  View *view = header->view;
  int screen_rows = view->current.rows, screen_columns = view->current.columns;
  const Help_frame &frame =
      screen_rows >= BOXED_LEAST_ROWS && screen_columns >= BOXED_LEAST_COLUMNS ? BOXED : BARE;
  int room = screen_columns - frame.taken_columns;
  if (screen_rows - frame.taken_rows < 1 || room < 1)
    return;
  int width = std::max(std::min(room, HELP_TEXT_COLUMNS), HELP_TEXT_LEAST);
  std::vector<std::string> lines = help_lines(table, shown, about, static_cast<size_t>(width));
  int rows = std::min(static_cast<int>(lines.size()), screen_rows - frame.taken_rows);
  int columns = std::min(width + 2 * ITEM_GAP, room);
  Pane *pane = nullptr;
  Pick *pick = nullptr;
  Window *window = help_window_make(rows, columns, width, frame.options, lines, &pane, &pick);
  Keys *keys = window != nullptr ? keys_create(help_window_list) : nullptr;
  if (keys == nullptr) {
    if (window != nullptr)
      wind_remove(window);
    return;
  }
  keys_table_load(keys, help_keys, static_cast<int>(std::size(help_keys)));
  keys_object(keys, KEYS_GROUP_PICK, pick);
  Cursor cursor = cursor_now(view);
  view_cursor_set(view, cursor.owner, 0, cursor.start, cursor.end, 0);
  pick_show(pick);
  wind_show(window, nullptr, 0, 0, 0, HELP_PLACE);
  for (uint16_t key; (key = get_key()) != KEY_ESC && !asks_help(key, false);)
    keys_event(keys, key);
  keys_kill(keys);
  wind_remove(window); // the pane takes its pick list with it
  // After a change of size the screen's windows have placed their cursor
  // again themselves.
  if (view->current.rows == screen_rows && view->current.columns == screen_columns)
    cursor_put_back(view, cursor);
}
