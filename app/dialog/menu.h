// Menus: the pop-up choice lists of the program. A menu is a window holding
// a pick list of short labels, each with a hotkey letter (its first capital)
// shown in the highlight colour. Vertical menus stack their items in one
// column and carry their title in the top frame line; horizontal menus put
// all items on one row after a prompt pane. A menu is built once, then shown,
// waited on and hidden as often as needed, and destroyed by its owner.
//
// The menu keeps its own copies of the labels as ready-coloured cell arrays
// (one node of the item list each, exactly item-width cells), which its item
// and cursor painters write as they are, so hotkeys keep their colour under
// the pick list's redraws.
#pragma once

#include <cstdint>
#include <string>

struct List;
struct Pane;
struct Pick;
struct Window;

enum Menu_directions : int16_t {
  vertical_menu = 0,
  horizontal_menu = 1,
};

inline constexpr int MENU_MAX_ITEMS = 20; // labels past the 20th are not shown

class Menu {
public:
  List *items;                             // cell arrays of item-width cells, or null
  Window *window;                          // or null
  Pane *pane;                              // the main pane, holding the pick list
  Pick *pick;                              // or null
  int16_t direction;                       // Menu_directions
  int16_t item_width;                      // cells of each item (the longest label)
  uint8_t hotkey[MENU_MAX_ITEMS];          // upper-case letter, 0 for none
  uint8_t hotkey_position[MENU_MAX_ITEMS]; // its place in the label

  // Builds the menu from a null-terminated label array (which need not
  // outlive the call); title may be null. Builds nothing when error.status is
  // -1; when the window or the pick list cannot be made it warns and sets
  // error.status to -1 (the caller reports its own message).
  Menu(const char *const *labels, Menu_directions direction, const char *title);
  ~Menu(); // pick list, item list, window, each if present
  Menu(const Menu &) = delete;
  Menu &operator=(const Menu &) = delete;

  // Shows it at (row, col) with the
  // wind_show placement | on top: its result (-1 for a menu not built).
  int16_t display(int16_t row, int16_t col, int16_t placement);
  int16_t hide(); // wind_hide's result (-1 for a menu not built)
  // Runs the menu until a choice: the chosen item's index from 0, or -1 on
  // Esc (ignored when no_escape is set) and for a menu not built. The window
  // stays shown.
  int16_t wait(int16_t no_escape);

private:
  // The item a hotkey letter (upper case) chooses: the last of those that
  // have it, or -1 for none.
  int16_t item_of(uint8_t letter) const;
  // The items with the letters that choose them, for the F1 help: "The items
  // and their letters: M Manufacturers, P Products."; an item whose letter
  // chooses a later one, or that has none, is told apart: "SD: with the
  // arrows and Enter (S chooses SV)."
  std::string hotkeys_told() const;
};

// Whether pick is the pick list of a menu (a click there chooses at once).
bool menu_owns(const Pick *pick);
