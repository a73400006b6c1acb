// Entries: ask the user for one line of text. A one-row window with an
// optional prompt at its left and an edit field of a given width to its
// right; the finds ask for a name, a type or a platform with it, and the
// search conditions for each criterion and the And/Or answer. The answer is
// the typed text trimmed at both ends, or null when nothing usable was typed.
//
// The field works in overwrite mode and takes at most `width` characters.
#pragma once

#include <cstdint>

struct Edit;
struct Pane;
struct Window;

class Entry {
public:
  Window *window; // or null
  Pane *pane;     // the part right of the prompt
  Edit *edit;     // or null
  int16_t prompt_length;
  int16_t width; // of the edit field
  char *answer;  // width + 1 bytes, owned; what wait returns
  // What is asked for, said first in the F1 help (the caller's), or null
  const char *purpose;
  // More that the F1 help says of what to type, after the keys and before
  // how to leave (the caller's), or null
  const char *notes;
  // How to leave from here and end Zorvik, said last in the F1 help (the
  // caller's), or null: back to the main menu with Esc, then Quit Program.
  const char *leaving;

  // Builds the window (hidden) and the edit field; an empty prompt gives an
  // entry without prompt. Builds nothing when error.status is -1; when the
  // window or the edit field cannot be made it warns and sets error.status
  // to -1.
  Entry(const char *prompt, int16_t width);
  ~Entry(); // answer, edit field, window, each if present
  Entry(const Entry &) = delete;
  Entry &operator=(const Entry &) = delete;

  // Shows the window at (row, col) with the wind_show placement | on top:
  // its result (-1 for an entry not built).
  int16_t display(int16_t row, int16_t col, int16_t placement);
  // Shows the window over line row, column col of pane, on top, and keeps
  // it there when the screen's size changes and pane's window moves: the
  // open entry goes with it, text, cursor and all. wind_show's result.
  int16_t display_over(Pane *pane, int16_t row, int16_t col);
  int16_t hide(); // wind_hide's result (-1 for an entry not built)
  // Edits until Enter (or Esc, unless no_escape is set): the trimmed answer,
  // valid until the entry is destroyed or waited on again, or null for Esc,
  // a blank answer and an entry not built.
  char *wait(int16_t no_escape);

private:
  Pane *over; // what display_over keeps the window on, or null
  int16_t over_row, over_column;
  int16_t place_over();
  static void follow(void *entry);
};
