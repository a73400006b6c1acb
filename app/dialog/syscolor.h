// The colour scheme: one record of foreground and background colours for
// every kind of window the program opens, filled once by the screen manager
// for a monochrome or a colour display and read by every dialog and screen
// when it creates its windows. The global `color` is the one scheme.
//
// Colours are the 16 of the PC text modes (0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 7 light grey, 8 dark grey, 14 yellow, 15 white); an attribute is
// background * 16 + foreground.
#pragma once

#include <cstdint>

#include "app/dialog/modes.h"

// Which column of the scheme table setup() copies.
enum Modes : int16_t {
  monochrome_scheme = 0,
  color_scheme = 1,
};

class Sys_color {
public:
  int16_t mode;          // the Modes value set up
  int16_t backdrop_char; // backdrop fill character
  int16_t backdrop_fg;
  int16_t backdrop_bg;
  int16_t help_fg; // help bar text, horizontal menu prompt
  int16_t help_bg;
  int16_t highlight; // /H text of the help bar, menu hotkeys
  int16_t menu_fg;   // menu and entry windows
  int16_t menu_bg;
  int16_t menu_bar_fg; // menu highlight bar, entry field
  int16_t menu_bar_bg;
  int16_t error_fg; // " Program Error " window
  int16_t error_bg;
  int16_t dialog_fg; // Yes or No window
  int16_t dialog_bg;
  int16_t title_fg; // title bar
  int16_t title_bg;
  int16_t message_fg; // " Message " window, about box
  int16_t message_bg;
  int16_t list_fg; // list windows of the browse screens and searches
  int16_t list_bg;
  int16_t list_bar_fg; // highlight bar of those lists
  int16_t list_bar_bg;
  int16_t form_fg; // form windows, search criteria window
  int16_t form_bg;
  int16_t value_fg; // field values in forms, typed search criteria
  int16_t value_bg;

  // Fills every field from the column of `scheme`: 0, or -1 after a warning
  // for a value that is no Modes (mode is stored, the rest keep their values).
  int16_t setup(int16_t scheme);
};

extern Sys_color color;

// The colour mode the screen manager is given: the one an option chose (/M,
// /C), else monochrome when NO_COLOR is set and not empty (the convention of
// terminal programs for a user who wants no colour), else automatic.
Color_modes color_mode_wanted(Color_modes asked);
