#include "app/shell/zorvik.h"

#include "app/dialog/error.h"
#include "app/dialog/syscolor.h"
#include "app/dialog/twin.h"
#include "cli/version.h"
#include "lib/pane.h"
#include "lib/pane_output.h"
#include "lib/view.h"
#include "lib/wind.h"

Zorvik *the_appl = nullptr;

Screen_manager_release::~Screen_manager_release() {
  delete twin;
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
}

int16_t Zorvik::open_files() { return database.open_files(); }

// The top row, as wide as the screen: hidden, or null.
Window *Zorvik::title_make() {
  Pane *pane = nullptr;
  Window *made = wind_add(wind_list, &pane, nullptr, 1, 0, color.title_fg, color.title_bg, 0);
  if (made != nullptr)
    pane_message(pane, 0, 0, " Zorvik! Ver " ZORVIK_VERSION, 0, -1, -1, PANE_AT_COLUMN);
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
}
