#include "app/shell/zorvik.h"

#include <cstring>

#include "app/dialog/error.h"
#include "app/dialog/mouse.h"
#include "app/dialog/syscolor.h"
#include "app/dialog/twin.h"
#include "cli/version.h"
#include "lib/keycode.h"
#include "lib/pane.h"
#include "lib/pane_output.h"
#include "lib/view.h"
#include "lib/wind.h"

Zorvik *the_appl = nullptr;

namespace {

const char TITLE[] = " Zorvik! Ver " ZORVIK_VERSION;
// The way to the help, at the right end with one blank after it as the title
// has one before it; its key in the hot-key colour of the menus.
const char TITLE_HELP[] = "F1 Help";
constexpr int TITLE_HELP_KEY = 2; // "F1"
constexpr int TITLE_HELP_GAP = 1; // blanks between the two, at least

int title_help_length() { return static_cast<int>(strlen(TITLE_HELP)); }

// Where "F1 Help" starts on a title row of width columns, or -1 when it does
// not fit beside the title.
int title_help_column(int width) {
  int column = width - 1 - title_help_length();
  return column >= static_cast<int>(strlen(TITLE)) + TITLE_HELP_GAP ? column : -1;
}

void title_help_write(Pane *pane) {
  int column = title_help_column(pane->width);
  if (column < 0)
    return;
  pane_message(pane, 0, column, TITLE_HELP, 0, -1, -1, 0);
  pane_block_attribute(pane, 0, column, 1, TITLE_HELP_KEY, color.highlight, -1, 0);
}

// A click on "F1 Help" is F1, on the title bar now shown.
void title_help_spot(const Window *title) {
  int column = title != nullptr ? title_help_column(title->body->width) : -1;
  if (column < 0)
    mouse_spot_set(nullptr, 0, 0, 0);
  else
    mouse_spot_set(title, column, title_help_length(), KEY_F1);
}

} // namespace

Screen_manager_release::~Screen_manager_release() {
  delete twin;
  // Cleared so that code running after this, such as the database's destruction, finds null and
  // not a dangling pointer.
  twin = nullptr;
}

Zorvik::Zorvik()
    : manuf_screen(database.manufacturers, database.manuf1, database.products, database.prod1,
                   database.phones, database.phone1, product_screen),
      product_screen(database.products, database.prod2, database.manufacturers, database.manuf3,
                     manuf_screen),
      title(nullptr) {
  if (error.status == -1)
    return;
  view_backdrop_select(view, color.backdrop_char, color.backdrop_fg, color.backdrop_bg);
  title = title_make();
  if (title != nullptr)
    wind_show(title, nullptr, 0, 0, 0, WIND_LEVEL_TOP);
  title_help_spot(title);
}

Zorvik::~Zorvik() { mouse_spot_set(nullptr, 0, 0, 0); }

int16_t Zorvik::open_files() { return database.open_files(); }

// The top row, as wide as the screen: hidden, or null.
Window *Zorvik::title_make() {
  Pane *pane = nullptr;
  Window *made = wind_add(wind_list, &pane, nullptr, 1, 0, color.title_fg, color.title_bg, 0);
  if (made != nullptr) {
    pane_message(pane, 0, 0, TITLE, 0, -1, -1, PANE_AT_COLUMN);
    title_help_write(pane);
  }
  return made;
}

void Zorvik::title_fit() {
  if (title == nullptr)
    return;
  Window *made = title_make();
  if (made != nullptr && wind_replace(title, made) == 0)
    title = made;
  else if (made != nullptr)
    wind_remove(made);
  title_help_spot(title);
}
