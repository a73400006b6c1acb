// The application object: the one owner of the catalogue and the two browse
// screens for the whole run, and the title bar on the top screen row (made
// again as wide as the screen when it changes size), which names F1 Help at
// its right end where there is room, a spot a click opens the help from.
//
// main creates it (as the_appl) once the screen manager exists and opens the
// catalogue through it; the exit routines delete it on every way the program
// ends. Its members are destroyed in the order the screen needs: the product
// and manufacturer screens while the window list still exists, then the
// screen manager (which gives the screen back), then the indexes and the data
// files.
#pragma once

#include <cstdint>

#include "app/browse/manuf.h"
#include "app/browse/product.h"
#include "db/base.h"
#include "db/database.h"

struct Window;

// Deletes the screen manager when destroyed: placed between the catalogue
// and the screens, so the screen is given back after the screens are gone
// and before the files close.
struct Screen_manager_release {
  Screen_manager_release() = default;
  ~Screen_manager_release();
  Screen_manager_release(const Screen_manager_release &) = delete;
  Screen_manager_release &operator=(const Screen_manager_release &) = delete;
};

class Zorvik : public Base_object {
public:
  Database database;              // the nine files
  Screen_manager_release release; // the screen manager's end
  Manuf_screen manuf_screen;      // wired to manuf.dat, manuf1, prod1, phone1
  Product_screen product_screen;  // wired to products.dat, prod2, manuf3
  Window *title;                  // the title bar, or null

  // Builds the files (closed), the screens, the backdrop and the title bar;
  // a failure is left in error.status.
  Zorvik();
  ~Zorvik() override; // the title's spot for the mouse goes with it

  // The nine files, in their fixed order: 0, or -1 after a warning at the
  // first that cannot be opened.
  int16_t open_files();
  // The screen changed size: the title bar is made again as wide as it.
  void title_fit();

private:
  Window *title_make();
};

extern Zorvik *the_appl; // null until main creates it
