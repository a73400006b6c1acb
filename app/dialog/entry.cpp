/*
 * Builds a hidden one-row window from an optional prompt pane and an edit field, then runs a key
 * loop that copies the typed text into a buffer the object owns. When building fails, the members
 * not yet made stay null, and wait and the destructor test for that. A caller shows the window
 * with display or display_over before wait, which itself neither shows nor hides it. After
 * display_over the layout calls follow to place the window again, until the destructor ends the
 * watch.
 */
#include "app/dialog/entry.h"

#include <cstring>
#include <iterator>
#include <string>

#include "app/dialog/error.h"
#include "app/dialog/keyboard.h"
#include "app/dialog/layout.h"
#include "app/dialog/screen_keys.h"
#include "app/dialog/strfunc.h"
#include "app/dialog/syscolor.h"
#include "app/dialog/twin.h"
#include "lib/edit.h"
#include "lib/keys.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/wind.h"

namespace {

enum Entry_keys : int16_t { entry_take, entry_leave };

// The edit field's own keys (its key set's) are told of only.
const Screen_keys_row entry_rows[] = {
    {SCREEN_KEYS_OTHER, {}, nullptr, "Left Right", "move the cursor along the text", 0},
    {SCREEN_KEYS_OTHER, {}, nullptr, "Home End", "go to the start or the end of the text", 0},
    {SCREEN_KEYS_OTHER, {}, nullptr, "Backspace", "delete the character before the cursor", 0},
    {SCREEN_KEYS_OTHER, {}, nullptr, "Del", "delete the character at the cursor", 0},
    {SCREEN_KEYS_OTHER, {}, nullptr, "Ins", "type over the text (at first), or insert", 0},
    {entry_take, {KEY_ENTER}, nullptr, "Enter", "take what is typed", 0},
    {entry_leave, {KEY_ESC}, nullptr, "Esc", "leave without an answer", 0},
};
const char ENTRY_NOTES[] = "Blanks at either end do not count.";
const char ENTRY_LEAVING[] =
    "To end Zorvik, go back to the main menu with Esc and choose Quit Program.";

} // namespace

Entry::Entry(const char *prompt, int16_t field_width)
    : window(nullptr), pane(nullptr), edit(nullptr), prompt_length(0), width(field_width),
      answer(nullptr), purpose(nullptr), notes(nullptr), leaving(nullptr), over(nullptr),
      over_row(0), over_column(0) {
  if (error.status == -1)
    return;
  if (width < 1)
    width = 1;
  // At most 255 characters of the prompt count. A prompt of 6 and a width of 20 make a window of
  // 26 columns; a null prompt counts as 0 and gets no pane.
  prompt_length = static_cast<int16_t>(prompt != nullptr ? strnlen(prompt, UINT8_MAX) : 0);
  window = wind_add(wind_list, &pane, nullptr, 1, prompt_length + width, color.menu_fg,
                    color.menu_bg, 0);
  if (window == nullptr) {
    error.warn("Entry::Entry: Unable to create window");
    error.status = -1;
    return;
  }
  if (prompt_length > 0) {
    Pane *prompt_pane = pane_split(pane, nullptr, prompt_length, -1, -1, 3);
    pane_message(prompt_pane, 0, 0, prompt, 0, -1, -1, 0);
  }
  edit = edit_create(pane, width);
  if (edit == nullptr) {
    error.warn("Entry::Entry: Unable to create 'edit'");
    error.status = -1;
    return;
  }
  edit_attribute(edit, EDIT_PAIR_TEXT, color.menu_bar_fg, color.menu_bar_bg);
  edit_attribute(edit, EDIT_PAIR_CLOSED, color.menu_bar_fg, color.menu_bar_bg);
  edit_option_set(edit, EDIT_OPTION_INSERT, 0);
  answer = new char[width + 1]();
}

Entry::~Entry() {
  // The watch ends first, so the layout cannot call follow on an entry whose window is gone.
  layout_unwatch(follow, this);
  delete[] answer;
  if (edit != nullptr)
    edit_kill(edit);
  if (window != nullptr)
    wind_remove(window);
}

int16_t Entry::display(int16_t row, int16_t col, int16_t placement) {
  return dialog_window_show(window, row, col, placement);
}

int16_t Entry::display_over(Pane *pane_under, int16_t row, int16_t col) {
  over = pane_under;
  over_row = row;
  over_column = col;
  layout_watch(follow, this);
  return place_over();
}

int16_t Entry::place_over() {
  // Only a pointer to the other pane is kept, and that pane may have gone since, so it is checked
  // before its position is read.
  if (pane_validate(over) != 0)
    return -1;
  // The three parts add up to a screen position: body row 5, pane row 2 and over_row 3 give row
  // 10.
  return display(static_cast<int16_t>(over->body->row + over->row + over_row),
                 static_cast<int16_t>(over->body->column + over->column + over_column),
                 WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE);
}

void Entry::follow(void *context) {
  auto *entry = static_cast<Entry *>(context);
  // place_over shows the window as well as moving it, so a window whose body has no owner is left
  // as it is.
  if (wind_validate(entry->window) == 0 && entry->window->body->owner != 0)
    entry->place_over();
}

int16_t Entry::hide() { return static_cast<int16_t>(wind_hide(window)); }

char *Entry::wait(int16_t no_escape) {
  if (edit == nullptr || answer == nullptr)
    return nullptr;
  wind_select(window);
  pane_select(pane);
  Keys *keys = keys_create(wind_list);
  keys_table_load(keys, edit_keys, EDIT_KEY_ROWS);
  keys_object(keys, KEYS_GROUP_EDIT, edit);
  edit_open(edit, 0, 0, "");
  // The text needs a named string that outlives the loop, because entry_keys holds only the
  // pointer from c_str.
  std::string told = std::string(ENTRY_NOTES) +
                     (notes != nullptr ? "\n" + std::string(notes) + "\n" : " ") +
                     (leaving != nullptr ? leaving : ENTRY_LEAVING);
  const Screen_keys entry_keys = {entry_rows, std::size(entry_rows), "", told.c_str()};
  char *result = nullptr;
  for (bool done = false; !done;) {
    uint16_t key = screen_keys_read_text(entry_keys, SCREEN_KEYS_ALL, purpose);
    int16_t action = screen_keys_action(entry_keys, key);
    if (action == entry_leave) {
      if (no_escape == 0) {
        edit_close(edit, nullptr, 0);
        done = true;
      }
    } else if (action == entry_take) {
      edit_close(edit, answer, static_cast<size_t>(width) + 1);
      result = answer;
      done = true;
    } else {
      keys_event(keys, key);
    }
  }
  keys_kill(keys);
  // Both trims work inside answer, so result still points at its start: "  ab " becomes "ab",
  // while a field of blanks gives null, just as Esc does.
  if (result != nullptr && *strltrim(strrtrim(result)) == '\0')
    result = nullptr;
  return result;
}
