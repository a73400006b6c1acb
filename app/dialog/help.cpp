/*
 * Runs the one-line help bar at the bottom of the screen. The text, its placement and the window
 * are shared by all the functions here, and help_bar is the one that paints: it makes the window
 * on first use, stores the text, turns its mark-up into coloured cells and shows the result. Push
 * and pop save and restore the text around a nested screen. help_bar_attach names the window list
 * and comes before the first help_bar.
 */
#include "app/dialog/help.h"

#include <cstdio>
#include <cstring>

#include "app/dialog/error.h"
#include "app/dialog/olist.h"
#include "app/dialog/strfunc.h"
#include "app/dialog/syscolor.h"
#include "lib/cell.h"
#include "lib/pane.h"
#include "lib/pane_output.h"
#include "lib/wind.h"

namespace {

constexpr size_t HELP_TEXT_SIZE = 200; // the longest text in use has 86
constexpr int HELP_START_BLANKS = 80;

char help_text[HELP_TEXT_SIZE];
int16_t help_left = 0; // how the text now shown is placed
List *help_windows = nullptr;
Window *help_window = nullptr;
Pane *help_pane = nullptr;
Olist help_stack;

// One row as wide as the screen: null when it cannot be made.
Window *help_window_make(Pane **pane) {
  return wind_add(help_windows, pane, nullptr, 1, 0, color.help_fg, color.help_bg,
                  WIND_START_DELAYED);
}

void help_window_create() {
  help_window = help_window_make(&help_pane);
  if (help_window == nullptr)
    error.fatal("help_bar: Unable to create window");
  memset(help_text, ' ', HELP_START_BLANKS);
  help_text[HELP_START_BLANKS] = '\0';
}

// The shown characters of text as cells, with the mark-up applied; the
// number of cells made.
int help_cells(const char *text, uint8_t *cells) {
  uint8_t foreground = static_cast<uint8_t>(color.help_fg);
  uint8_t background = static_cast<uint8_t>(color.help_bg);
  int count = 0;
  for (const char *c = text; *c != '\0'; c++) {
    // /H switches to the highlight colour and /N back to the normal one; any other slash is
    // dropped and the character after it is drawn. "/HEsc/N Exit" makes 8 cells, the first three
    // highlighted, and "a/b" makes 2.
    if (*c == '/') {
      if (c[1] == 'H' || c[1] == 'N') {
        foreground = static_cast<uint8_t>(c[1] == 'H' ? color.highlight : color.help_fg);
        c++;
      }
      continue;
    }
    cells[count * CELL_BYTES + CELL_CHARACTER] = static_cast<uint8_t>(*c);
    // Background in the high four bits, foreground in the low four: background 1 and foreground 15
    // give 0x1F.
    cells[count * CELL_BYTES + CELL_ATTRIBUTE] =
        static_cast<uint8_t>((background & 0x0F) << 4 | (foreground & 0x0F));
    count++;
  }
  return count;
}

} // namespace

int16_t help_bar(const char *text, int16_t left) {
  // Making the window fills help_text with blanks, so it has to come before the new text is copied
  // in.
  if (help_window == nullptr)
    help_window_create();
  // Null, or help_text itself, repaints the current text; copying the buffer onto itself would be
  // undefined.
  if (text != nullptr && text != help_text)
    snprintf(help_text, sizeof help_text, "%s", text);
  help_left = left;
  pane_scroll(help_pane, 0, 0, 0);
  strltrim(strrtrim(help_text));
  // Mark-up only shortens the text, so one cell per byte of help_text is always enough.
  uint8_t cells[HELP_TEXT_SIZE * CELL_BYTES];
  int count = help_cells(help_text, cells);
  if (count > 0) {
    if (left != 0)
      pane_message(help_pane, 0, 1, cells, count, -1, -1, PANE_CELLS | 0x8 | 0x1);
    else
      pane_message(help_pane, 0, 0, cells, count, -1, -1, PANE_CELLS | 0x8 | PANE_CENTRE);
  }
  wind_show(help_window, nullptr, 0, 0, 0,
            WIND_LEVEL_BOTTOM | WIND_ROW_BOTTOM | WIND_COLUMN_CENTRE);
  return 0;
}

// The terminator is counted in the size, since pop reads the saved bytes as a string.
void help_bar_push() { help_stack.add(static_cast<int32_t>(strlen(help_text) + 1), help_text); }

void help_bar_pop() {
  if (help_stack.count > 0) {
    const char *saved = static_cast<const char *>(help_stack.get(OLIST_CURRENT));
    if (saved != nullptr)
      snprintf(help_text, sizeof help_text, "%s", saved);
    help_stack.remove(OLIST_CURRENT, 1);
  }
  // The placement is not saved with the text, so the bar comes back centred. With nothing on the
  // stack the current text is repainted.
  help_bar(nullptr, 0);
}

void help_bar_attach(List *windows) {
  help_windows = windows;
  // The old window is forgotten, not removed; the next help_bar makes one in the new list.
  help_window = nullptr;
  help_pane = nullptr;
}

void help_bar_fit() {
  if (help_window == nullptr)
    return;
  Pane *pane = nullptr;
  // The new window is made before the old one is removed, so a failure still leaves a bar to draw
  // on.
  Window *made = help_window_make(&pane);
  if (made == nullptr)
    return; // the old bar stays, cut or short
  wind_remove(help_window);
  help_window = made;
  help_pane = pane;
  help_bar(nullptr, help_left);
}

int16_t help_bar_depth() { return help_stack.count; }
