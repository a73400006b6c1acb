// Screen keys: the key table of one screen (a browse screen, a list, a menu, an
// entry, a question) written once, with what each does. Three things come
// from a screen's table: which of its actions a key code asks for (the
// screen's loop then does it), the words of its help bar, and the F1 help
// window that lists every key of the screen with what it does.
//
// A row names codes the screen acts on itself. A row without codes tells of
// keys that reach the screen another way (the arrows its key set hands to a
// pick list, letters it tells apart by their character) and is there for
// the help window and the bar only. Some rows hold only for one form of a
// screen (a vertical menu, a list that takes digits): a row with `only` set
// counts only when the caller's `shown` mask has all of those bits.
//
// F1 is no key of any screen: screen_keys_read answers it with the help window
// and goes on waiting, so a screen never sees it; so is `?` wherever nothing
// is typed (for terminals that keep F1 for their own help), while an entry
// takes `?` as a character and reads with screen_keys_read_text. Esc, F1 or
// `?` closes the window, which leaves the screen under it exactly as it was,
// cursor too.
// The window is as large as the text needs, at most the screen less a margin
// (its text scrolls with the arrows, PgUp, PgDn, Home and End when it does
// not fit).
#pragma once

#include <cstddef>
#include <cstdint>

struct List;

inline constexpr int SCREEN_KEYS_CODES = 4;      // codes of one row, 0 after the last
inline constexpr int16_t SCREEN_KEYS_OTHER = -1; // the action of a key no row names
inline constexpr unsigned SCREEN_KEYS_ALL = ~0u; // shown: every row counts

struct Screen_keys_row {
  int16_t action;                    // the screen's own action code
  uint16_t codes[SCREEN_KEYS_CODES]; // the keys that ask for it; none: told of only
  const char *bar;                   // its words on the help bar (mark-up), or null
  const char *name;                  // the keys as the help window names them
  const char *does;                  // what they do
  unsigned only;                     // 0, or the bits of shown the row needs
};

struct Screen_keys {
  const Screen_keys_row *rows;
  size_t count;
  const char *bar_gap; // between two rows' words on the help bar
  // What the help window says below the keys (type-ahead, how to answer,
  // how to leave and quit); '\n' starts a new paragraph.
  const char *notes;
};

// Dispatch
// The action of the first counting row that names key, or SCREEN_KEYS_OTHER.
int16_t screen_keys_action(const Screen_keys &table, uint16_t key,
                           unsigned shown = SCREEN_KEYS_ALL);
// Waits for a key (get_key) and returns it; F1 is answered with the help
// window of table (about, when not null, is its first paragraph) and never
// returned.
uint16_t screen_keys_read(const Screen_keys &table, unsigned shown = SCREEN_KEYS_ALL,
                          const char *about = nullptr);
// The same for a screen where text is typed: `?` is returned as the
// character it is, and F1 alone opens the help.
uint16_t screen_keys_read_text(const Screen_keys &table, unsigned shown = SCREEN_KEYS_ALL,
                               const char *about = nullptr);

// The help bar
// How every list names its movements on the help bar (the key set moves it).
inline constexpr char screen_keys_list_moves[] = "Use /H\x18\x20\x19 Home End PgUp PgDn/N to move";
// The words of the counting rows that have some, in order, joined by the
// table's gap, into text (size bytes, cut to fit).
void screen_keys_bar(const Screen_keys &table, char *text, size_t size,
                     unsigned shown = SCREEN_KEYS_ALL);
// Shows those words on the help bar (help_bar with left).
void screen_keys_help_bar(const Screen_keys &table, int16_t left = 0,
                          unsigned shown = SCREEN_KEYS_ALL);

// The help window
// The window list the help window is made on (null: none); the screen
// manager attaches its list.
void screen_keys_attach(List *windows);
// Shows the help of table until Esc, F1 or `?`, then removes it and puts the
// cursor back as it was. Nothing happens when the window cannot be made.
void screen_keys_help(const Screen_keys &table, unsigned shown = SCREEN_KEYS_ALL,
                      const char *about = nullptr);
