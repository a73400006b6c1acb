/*
 * Keeps one current text in a fixed buffer and draws it as coloured cells in a one-row window.
 * Showing, popping, notices and refitting all end in help_bar, which makes the window when there
 * is none and redraws from that buffer. Push and pop copy texts between the buffer and a stack, so
 * each loop that pushes must also pop. The window list has to be attached before the first text is
 * shown.
 */
#include "app/dialog/help_bar.h"

#include <cstdio>
#include <cstring>

#include "app/dialog/error.h"
#include "app/dialog/keyboard.h"
#include "app/dialog/olist.h"
#include "app/dialog/strfunc.h"
#include "app/dialog/syscolor.h"
#include "lib/cell.h"
#include "lib/pane.h"
#include "lib/pane_output.h"
#include "lib/wind.h"

namespace {

constexpr size_t BAR_TEXT_SIZE = 200; // the longest text in use has 86
constexpr int BAR_START_BLANKS = 80;

char bar_text[BAR_TEXT_SIZE];
int16_t bar_left = 0; // how the text now shown is placed
List *bar_window_list = nullptr;
Window *bar_window = nullptr;
Pane *bar_pane = nullptr;
Olist bar_stack;

// One row as wide as the screen: null when it cannot be made.
Window *bar_window_make(Pane **pane) {
  return wind_add(bar_window_list, pane, nullptr, 1, 0, color.help_fg, color.help_bg,
                  WIND_START_DELAYED);
}

void bar_window_create() {
  bar_window = bar_window_make(&bar_pane);
  if (bar_window == nullptr)
    error.fatal("help_bar: Unable to create window");
  memset(bar_text, ' ', BAR_START_BLANKS);
  bar_text[BAR_START_BLANKS] = '\0';
}

// The shown characters of text as cells, with the mark-up applied; the
// number of cells made.
int bar_cells(const char *text, uint8_t *cells) {
  uint8_t foreground = static_cast<uint8_t>(color.help_fg);
  uint8_t background = static_cast<uint8_t>(color.help_bg);
  int count = 0;
  for (const char *c = text; *c != '\0'; c++) {
    // A mark changes the colour of what follows and makes no cell: "/HEsc/N quit" gives 8 cells,
    // the first 3 highlighted. In "a/b" only the slash is dropped, which gives 2 cells.
    if (*c == '/') {
      if (c[1] == 'H' || c[1] == 'N') {
        foreground = static_cast<uint8_t>(c[1] == 'H' ? color.highlight : color.help_fg);
        c++;
      }
      continue;
    }
    cells[count * CELL_BYTES + CELL_CHARACTER] = static_cast<uint8_t>(*c);
    cells[count * CELL_BYTES + CELL_ATTRIBUTE] =
        static_cast<uint8_t>((background & 0x0F) << 4 | (foreground & 0x0F));
    count++;
  }
  return count;
}

} // namespace

int16_t help_bar(const char *text, int16_t left) {
  // The window must exist before text is copied, since creating it fills bar_text with blanks and
  // would wipe the new text.
  if (bar_window == nullptr)
    bar_window_create();
  if (text != nullptr && text != bar_text)
    snprintf(bar_text, sizeof bar_text, "%s", text);
  bar_left = left;
  pane_scroll(bar_pane, 0, 0, 0);
  strltrim(strrtrim(bar_text));
  uint8_t cells[BAR_TEXT_SIZE * CELL_BYTES];
  int count = bar_cells(bar_text, cells);
  if (count > 0) {
    if (left != 0)
      pane_message(bar_pane, 0, 1, cells, count, -1, -1,
                   PANE_CELLS | PANE_CUT_AT_EDGE | PANE_AT_COLUMN);
    else
      pane_message(bar_pane, 0, 0, cells, count, -1, -1,
                   PANE_CELLS | PANE_CUT_AT_EDGE | PANE_CENTRE);
  }
  wind_show(bar_window, nullptr, 0, 0, 0, WIND_LEVEL_BOTTOM | WIND_ROW_BOTTOM | WIND_COLUMN_CENTRE);
  return 0;
}

// The extra byte stores the terminator, so help_bar_pop can read the entry as a string. The
// placement is not saved with it.
void help_bar_push() { bar_stack.add(static_cast<int32_t>(strlen(bar_text) + 1), bar_text); }

void help_bar_pop() {
  if (bar_stack.count > 0) {
    const char *saved = static_cast<const char *>(bar_stack.get(OLIST_CURRENT));
    if (saved != nullptr)
      snprintf(bar_text, sizeof bar_text, "%s", saved);
    // The entry is removed only after its text is copied out, because saved points into the stack.
    bar_stack.remove(OLIST_CURRENT, 1);
  }
  help_bar(nullptr, 0);
}

// If "B" is on show over "A" when "C" comes, ending "B" first brings "A" back, so "A" is what gets
// saved under "C". Pushing first would save "B" instead.
void help_bar_notice(const char *text) {
  keyboard_notice(nullptr); // a notice still shown gives its text back first
  help_bar_push();
  help_bar(text, 0);
  keyboard_notice(help_bar_pop);
}

void help_bar_attach(List *windows) {
  bar_window_list = windows;
  bar_window = nullptr;
  bar_pane = nullptr;
}

void help_bar_fit() {
  if (bar_window == nullptr)
    return;
  Pane *pane = nullptr;
  Window *made = bar_window_make(&pane);
  if (made == nullptr)
    return; // the old bar stays, cut or short
  wind_remove(bar_window);
  bar_window = made;
  bar_pane = pane;
  help_bar(nullptr, bar_left);
}

int16_t help_bar_depth() { return bar_stack.count; }
