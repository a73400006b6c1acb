// Edit fields: a one-line text input inside a pane. The field keeps its text
// as a row of screen cells (character and attribute), shows `width` of them
// from `offset` on, scrolling sideways with the cursor, places and shapes the
// hardware cursor (insert or overwrite, within or past the text), and carries
// out the editing commands that key group 4 (lib/keys.h) sends it.
//
// A field is created closed and blank, opened with a text (edit_open: the
// cursor shows and keys arrive), closed to get the text back (edit_close),
// may be opened again keeping its text, cursor and offset unless the options
// say otherwise, and is killed by its owner. The pane belongs to the caller
// and must outlive the field.
//
// Invariant: 0 <= cursor <= limit <= size (cursor = limit only when End meets
// a full field without EDIT_OPTION_FILL), offset <= cursor, and every cell
// past length is a space; length <= limit from the next open on (a limit
// lowered under a loaded text cuts it only then).
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/keycode.h"

struct Pane;

// Options of edit_option_set.
enum : int {
  // On open: 0 keep the offset; 1 offset 0, draw the width; 2 offset 0, draw the width or just the
  // text
  EDIT_OPTION_SCROLL = 0,
  // On close: 0 keep; 1 clear to spaces; 2 recolour every cell with pair 2, keeping the text
  EDIT_OPTION_CLOSE = 1,
  EDIT_OPTION_CURSOR = 2, // on open: 0 keep (the end after End); 1 start; 2 end
  // A non-empty opening text is marked and the first typed character blanks it
  EDIT_OPTION_REPLACE = 3,
  EDIT_OPTION_FILL = 4,   // the text may fill every position up to the limit
  EDIT_OPTION_INSERT = 5, // insert mode (else overwrite)
};

// Commands of edit_command (key group 4).
enum : int {
  EDIT_TYPE = 0, // the character argument, if printable
  EDIT_HOME = 1,
  EDIT_END = 2,
  EDIT_LEFT = 3,
  EDIT_RIGHT = 4,
  EDIT_BACKSPACE = 5,
  EDIT_DELETE = 6,
  EDIT_CUT_TO_END = 7,
  EDIT_MARK_WORD = 8,
  EDIT_MARK_TOGGLE = 9,
  EDIT_INSERT_TOGGLE = 10,
};

// The usual bindings of a field for keys_table_load: Home, End, the arrows,
// Backspace, Delete and Insert, then any other character (last, so the named
// keys are matched before it).
inline constexpr int EDIT_KEY_ROWS = 8;
inline constexpr Keys_row edit_keys[EDIT_KEY_ROWS] = {
    {KEYS_GROUP_EDIT, EDIT_HOME, {KEY_HOME}},
    {KEYS_GROUP_EDIT, EDIT_END, {KEY_END}},
    {KEYS_GROUP_EDIT, EDIT_LEFT, {KEY_LEFT}},
    {KEYS_GROUP_EDIT, EDIT_RIGHT, {KEY_RIGHT}},
    {KEYS_GROUP_EDIT, EDIT_BACKSPACE, {KEY_BACKSPACE}},
    {KEYS_GROUP_EDIT, EDIT_DELETE, {KEY_DELETE}},
    {KEYS_GROUP_EDIT, EDIT_INSERT_TOGGLE, {KEY_INSERT}},
    {KEYS_GROUP_EDIT, EDIT_TYPE, {KEYS_ANY_CHARACTER}},
};

// Colour pairs of edit_attribute.
enum : int {
  EDIT_PAIR_TEXT = 0,
  EDIT_PAIR_MARKED = 1,
  EDIT_PAIR_CLOSED = 2,
};

// Cursor shapes, indexes of Edit::shapes.
enum : int {
  EDIT_SHAPE_INSERT_PAST = 0,      // 4-7: half block
  EDIT_SHAPE_INSERT_WITHIN = 1,    // 7-7: underline
  EDIT_SHAPE_OVERWRITE_PAST = 2,   // 0-3: upper half block
  EDIT_SHAPE_OVERWRITE_WITHIN = 3, // 0-7: full block
};

// Edit::state
enum : uint8_t {
  EDIT_REPLACE_PENDING = 0x01,
  EDIT_MARKING = 0x02,
  EDIT_LAST_END = 0x04, // the last command was End
  EDIT_OPEN = 0x08,
  EDIT_PANE_DELAYED = 0x10, // the pane was in delayed output when opened
};

inline constexpr int EDIT_WORD_MAX = 32; // longest word command 8 marks

struct Edit {
  char signature[4];            // "EDIT" while the field exists - MUST BE FIRST
  uint8_t *cells;               // size cells: the text, padded with spaces
  char *cut_buffer;             // size + 1 bytes: the text command 7 removed
  Pane *pane;                   // the pane the field is drawn in
  int16_t size;                 // cells allocated, 1..32767
  int16_t limit;                // positions that can hold text, 1..size
  int16_t cursor;               // cursor position, 0..limit
  int16_t length;               // text length
  int16_t mark_start, mark_end; // marked range (either order), -1 for none
  int16_t offset;               // first position shown
  uint8_t colours[3][2];        // (foreground, background) of pairs 0-2
  uint16_t row, column;         // where the field starts in the pane
  uint16_t width;               // visible positions, 1..min(size, pane width)
  uint16_t back_step;           // positions to scroll back at the end of the text
  uint8_t shapes[4];            // cursor shapes: start line | end line << 4
  uint8_t scroll_option;        // EDIT_OPTION_SCROLL, 4 bits
  uint8_t close_option;         // EDIT_OPTION_CLOSE, 4 bits
  uint8_t cursor_option;        // EDIT_OPTION_CURSOR, 4 bits
  uint8_t replace_option : 1;   // EDIT_OPTION_REPLACE
  uint8_t fill_option : 1;      // EDIT_OPTION_FILL
  uint8_t insert_option : 1;    // EDIT_OPTION_INSERT
  uint8_t state;                // EDIT_REPLACE_PENDING .. EDIT_PANE_DELAYED
};

// Life
// Closed, blank, in the pane's colours; null when the pane is not valid, size is not 1..32767, or
// no memory
Edit *edit_create(Pane *pane, int size);
int edit_kill(Edit *field);           // frees cells, cut buffer, record: 0 / -1
int edit_validate(const Edit *field); // 0 when not null and signed "EDIT", else -1

// Editing
// Loads the text (null: empty; a TAB ends it) and starts editing at (row, column) of the pane: 0 /
// -1
int edit_open(Edit *field, int row, int column, const char *text);
// Ends editing; when out is not null, the text without trailing spaces goes there, cut to out_size
// - 1 characters and terminated (size + 1 bytes hold any text): 0 / -1
int edit_close(Edit *field, char *out, size_t out_size);
// EDIT_TYPE .. EDIT_INSERT_TOGGLE: 0 (also when it cannot act) / -1 invalid or unknown command
int edit_command(Edit *field, int command, int character);

// Settings
// Options 0-2 take 4 bits, 3-5 value != 0; nothing redrawn: 0 / -1 invalid or unknown option
int edit_option_set(Edit *field, int option, int value);
// Marks cleared; mode 1 blanks the cells, mode 2 recolours them; redrawn if open: 0 / -1
int edit_buffer_clear(Edit *field, int mode, int foreground, int background);
// -1 the pane's colour; pairs 0 and 1 recolour (and redraw if open), pair 2 is stored, others
// change nothing: 0 / -1
int edit_attribute(Edit *field, int pair, int foreground, int background);
// Limit clamped to 1..size, width to 1..min(limit, pane width), back step below the width: 0 / -1
int edit_field_set(Edit *field, int width, int limit, int back_step);
