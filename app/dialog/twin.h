// The screen manager (the program's messages call it the window manager):
// the one object that takes the screen over at start-up, creates the window
// list on it, installs the screen-output driver and sets up the colour
// scheme from the command-line choices, and gives the screen back when it is
// destroyed. It also offers the two simplest dialogs: a message window that
// beeps and waits for a key, and a Yes-or-No question.
//
// Twin keeps no fields: what it manages lives in the globals `view` (the
// video state), `wind_list` (the window list) and `color` (the scheme). They
// are valid while `twin` lives. While a Twin lives the error reporter's
// message-window path (Error::window) shows reports through Twin::message;
// which path a report takes is still decided by error.use_window.
//
// Message layout: a line holds at most 51 characters; a longer run continues
// on the next line, and every line feed ends a line.
#pragma once

#include <cstdint>

#include "app/dialog/modes.h"

struct List;
struct Pane;
struct View;
struct Window;

class Twin {
public:
  // Takes the screen over; failure is left in error.status (-1) after a
  // warning. Builds nothing when error.status is already -1.
  Twin(Color_modes color_mode, Special_modes special_mode);
  // Destroys the window list with every window in it, gives the screen back.
  ~Twin();
  Twin(const Twin &) = delete;
  Twin &operator=(const Twin &) = delete;

  // Dialogs
  // Shows text in a framed window until a key is pressed: kind 1 a
  // " Program Error " window, anything else a " Message " window. The result
  // of removing the window, or -1 when it could not be opened (said on the
  // standard error stream, never in another window).
  int16_t message(const char *text, int16_t kind);
  // Asks text followed by the line "Yes or No?": 1 for Y or y, 0 for N, n or
  // Esc; other keys are ignored. Ends the program when no window can be had.
  int16_t dialog(const char *text);

  // Layout
  // Rows and columns text needs in a message window; returns 0.
  int16_t calc_win_size(const char *text, int16_t &rows, int16_t &columns);
  // Clears the pane and writes text into it line by line, centred; 0.
  int16_t put_in_pane(const char *text, Pane *pane);

  // The three-dimensional frame of the colour scheme's message windows,
  // menus and about box: top and left lines lit (15), bottom and right in
  // shade (8), backgrounds kept; repainted at once.
  static void raise_frame(Pane *pane);
  // Reads keys until Y (yes: true) or N or Esc (no: false); every other key
  // is ignored. The one Yes/No answer of every question the program asks.
  static bool yes_or_no();
};

// Shows a dialog's window at (row, col) with the wind_show placement code
// joined with "on top": wind_show's result (-1 for a window not made).
int16_t dialog_window_show(Window *window, int16_t row, int16_t col, int16_t placement);

extern Twin *twin;
extern View *view;
extern List *wind_list;

// The longest question Twin::dialog shows; longer ones are cut so that the
// window still ends with "Yes or No?".
inline constexpr int TWIN_DIALOG_QUESTION_MAX = 800;
