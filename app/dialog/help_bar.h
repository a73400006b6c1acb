// The help bar: the bottom row of the screen, where every interactive loop
// says which keys do what, with the key names highlighted. A loop saves the
// text it found (help_bar_push), shows its own, and gives the old one back
// when it ends (help_bar_pop), so dialogs nest without knowing each other.
//
// Mark-up inside a text, never shown: "/H" switches to the highlight colour,
// "/N" back to the normal one. A "/" before any other character is dropped
// (the character after it is ordinary text and may start a mark itself), and
// a "/" at the very end is dropped, so a "/" can never be shown. The text is
// kept trimmed at both ends; a centred text is centred without its blanks.
//
// The bar's window is created on the first call on the window list the
// screen manager attached (help_bar_attach), and lives there until the
// manager destroys the list. It is as wide as the screen and stands on its
// bottom row; help_bar_fit makes it again when the screen changes size.
// (The window F1 opens, every key of a screen with what it does, is the
// help window of app/dialog/screen_keys.h: another window on its own list.)
#pragma once

#include <cstdint>

struct List;

// Makes text (cut to 199 characters; null keeps the current text) the help
// text and shows it from column 1 when left is non-zero, centred otherwise.
// Returns 0. Ends the program when the bar's window cannot be created.
int16_t help_bar(const char *text, int16_t left);
// Saves a copy of the current help text on the stack.
void help_bar_push();
// Restores and drops the last saved text and shows it centred. With nothing
// saved the current text stays and is shown centred again.
void help_bar_pop();

// Shows text (centred) in place of the bar's text for a moment: until the
// next key, KEYBOARD_NOTICE_MS at most (keyboard_notice); then the text it
// replaced comes back.
void help_bar_notice(const char *text);

// The window list the bar's window is made on (null: none, when the screen
// manager destroys its list): the next help_bar starts afresh (80 blanks, a
// new window). The saved texts stay.
void help_bar_attach(List *windows);
// The screen changed size: the bar is made again as wide as the screen, on
// its bottom row, with the text it shows placed as it was.
void help_bar_fit();
// Number of texts saved on the stack.
int16_t help_bar_depth();
