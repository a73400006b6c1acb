// Pick lists: a sequence of text items shown in a pane as a grid of equal
// cells, with a highlighted cursor that moves by line, by page, to either
// end, across columns and sideways when the grid is wider than the pane; a
// range of items can be marked, and an item cut and pasted elsewhere.
//
// The items belong to the application: the pick list asks for the text of
// item i whenever it draws it (slot 0, by default list_seek on a List of
// strings) and never caches it. Registered on a pane (pick_register), the
// pick list is redrawn through the pane's redraw hook, receives group-3
// commands from the key set (lib/keys.h), and is destroyed with the pane.
// Everything is drawn through the pane (lib/pane.h); multi-step changes are
// bracketed by the pane's delayed output, so the screen is written once.
//
// Terms: H and W are the pane's lines and columns, K the grid columns, n the
// item count, R = ceil(n / K) the grid rows, F the full columns (n mod K, or
// K when that is 0): columns 0 to F - 1 hold R items, the others R - 1. Grid
// column k starts at character k x cell width of the grid; the pane shows
// the grid from the horizontal offset on, and its top line shows grid row
// current row - cursor line.
//
// Item order: row-major by default (item i at row i / K, column i mod K);
// with PICK_COLUMN_MAJOR the columns are filled top to bottom.
//
// Invariant: while n > 0 the current item is the item at (current row,
// current column) and 0 <= cursor line <= min(current row, H - 1).
#pragma once

#include <cstdint>

#include "lib/keycode.h"

struct List;
struct Pane;
struct View;

// Slot 0: the text of item index, valid until the next call, or null (drawn
// as empty).
typedef const char *(*Pick_text)(void *items, int index);
// Slot 1: draws width characters of text at the pane's line and column.
typedef int (*Pick_item_painter)(Pane *pane, int index, int line, int column, int width,
                                 int foreground, int background, int marked, const char *text);
// Slots 2 and 3: colours width cells at the pane's line and column; `on` is
// 1 when the cursor is shown there, 0 when it is removed (always 0 for marks).
typedef int (*Pick_cell_painter)(Pane *pane, int index, int line, int column, int width,
                                 int foreground, int background, int marked, int on);
// Slots 4 and 5: 0 when the application has deleted (inserted) item index,
// anything else to refuse.
typedef int (*Pick_hook)(void *items, int index);

// Function slots of pick_function_set.
enum : int {
  PICK_SLOT_TEXT = 0,
  PICK_SLOT_ITEM_PAINTER = 1,
  PICK_SLOT_CURSOR_PAINTER = 2,
  PICK_SLOT_MARK_PAINTER = 3,
  PICK_SLOT_DELETE = 4,
  PICK_SLOT_INSERT = 5,
};

// Pick.flags
enum : uint16_t {
  PICK_CURSOR_TEXT = 0x0001,     // the cursor covers only the item's text
  PICK_COLUMN_MAJOR = 0x0002,    // columns filled top to bottom
  PICK_HIDE_VERTICAL = 0x0004,   // vertical bar hidden while all rows fit at the top
  PICK_HIDE_HORIZONTAL = 0x0008, // horizontal bar hidden while all columns fit at the left
};

// Colour pairs of pick_attribute.
enum : int {
  PICK_PAIR_NORMAL = 0,
  PICK_PAIR_MARKED = 1,
  PICK_PAIR_CURSOR = 2,
  PICK_PAIR_CURSOR_MARKED = 3,
};

inline constexpr uint8_t PICK_PANE_COLOUR = 0xFF; // colour value: the pane's own

// Most items a pick list holds: a list of a whole catalogue index (a million
// names and more), with room left so that item arithmetic (an item plus a
// page of rows times columns) never overflows. A pick list over a List (no
// text function) reaches only the List's own items.
inline constexpr int32_t PICK_COUNT_MAX = INT32_MAX / 2;

// Commands of pick_command (key group 3).
enum : int {
  PICK_SCROLL_FORWARD = 1,
  PICK_SCROLL_BACK = 2,
  PICK_SCROLL_RIGHT = 3,
  PICK_SCROLL_LEFT = 4,
  PICK_PREVIOUS_ITEM = 5,
  PICK_UP = 6,
  PICK_NEXT_ITEM = 7,
  PICK_DOWN = 8,
  PICK_PREVIOUS_COLUMN = 9,
  PICK_NEXT_COLUMN = 10,
  PICK_PAGE_UP = 11,
  PICK_PAGE_DOWN = 12,
  PICK_FIRST_COLUMN = 13,
  PICK_PANE_TOP = 14,
  PICK_FIRST_ITEM = 15,
  PICK_LAST_COLUMN = 16,
  PICK_PANE_BOTTOM = 17,
  PICK_LAST_ITEM = 18,
  PICK_MARK_START = 19,
  PICK_MARK_STOP = 20,
  PICK_MARK_CLEAR = 21,
  PICK_CUT = 22,
  PICK_PASTE = 23,
};

// The usual bindings of a list for keys_table_load (group 3): the arrows,
// PgUp, PgDn, Home and End.
inline constexpr int PICK_KEY_ROWS = 8;
inline constexpr int PICK_KEY_VERTICAL_ROWS = 6; // the first rows: Up to End alone
inline constexpr Keys_row pick_keys[PICK_KEY_ROWS] = {
    {KEYS_GROUP_PICK, PICK_UP, {KEY_UP}},
    {KEYS_GROUP_PICK, PICK_DOWN, {KEY_DOWN}},
    {KEYS_GROUP_PICK, PICK_PAGE_UP, {KEY_PGUP}},
    {KEYS_GROUP_PICK, PICK_PAGE_DOWN, {KEY_PGDN}},
    {KEYS_GROUP_PICK, PICK_FIRST_ITEM, {KEY_HOME}},
    {KEYS_GROUP_PICK, PICK_LAST_ITEM, {KEY_END}},
    {KEYS_GROUP_PICK, PICK_PREVIOUS_COLUMN, {KEY_LEFT}},
    {KEYS_GROUP_PICK, PICK_NEXT_COLUMN, {KEY_RIGHT}},
};

struct Pick {
  char signature[4];                // "PICK" while the pick list exists - MUST BE FIRST
  int (*kill)(void *object);        // destroys the pick list; called by its pane
  Pick_text text;                   // slot 0, or null: list_seek on items
  Pick_item_painter item_painter;   // slot 1, or null: pane_message
  Pick_cell_painter cursor_painter; // slot 2, or null: pane_block_attribute
  Pick_cell_painter mark_painter;   // slot 3, or null: pane_block_attribute
  Pick_hook delete_hook;            // slot 4, or null: cut deletes from the List
  Pick_hook insert_hook;            // slot 5, or null: paste inserts into the List
  Pane *pane;                       // the pane registered on, or null
  void *items;                      // the application's data
  char *cut_buffer;                 // copy of the last item cut, or null
  int32_t current;                  // the cursor's item; -1 once found empty
  int32_t anchor;                   // where marking started; -1 when not marking
  int32_t mark_start, mark_end;     // marked range shown, inclusive; -1 for none
  int32_t row;                      // grid row of the current item
  int32_t count;                    // n, 0 to PICK_COUNT_MAX
  int32_t rows;                     // R
  uint16_t flags;                   // PICK_CURSOR_TEXT .. PICK_HIDE_HORIZONTAL
  int16_t offset;                   // first grid character shown
  int16_t step;                     // characters per sideways scroll
  uint8_t item_width;               // characters of item text
  uint8_t cell_width;               // item width + both gaps, at least 1
  uint8_t left_gap, right_gap;      // blanks before and after each text
  uint8_t column;                   // grid column of the current item
  uint8_t full_columns;             // F
  uint16_t line;                    // pane line showing the current row
  uint8_t columns;                  // K, at least 1
  // (foreground, background) of each pair; PICK_PANE_COLOUR: the pane's own
  uint8_t colours[4][2];
};

// Life
// All colours the pane's, no functions, no pane; null when count is not 0..PICK_COUNT_MAX, columns
// not 1..255, the cell width not 1..255, the grid wider than 32767 characters, or no memory
Pick *pick_create(void *items, int item_width, int count, int columns, int left_gap, int right_gap,
                  uint16_t flags);
// Frees the cut buffer, unregisters from a valid pane: 0 / -1 invalid
int pick_kill(Pick *pick);
int pick_validate(const Pick *pick); // 0 when not null and signed "PICK", else -1
// Links pick list and pane both ways (leaving a pane it was on): 0 (nothing done when the pane is
// not valid) / -1 invalid, or refused when the pane holds another object (a pane destroys one)
int pick_register(Pick *pick, Pane *pane);

// Settings (nothing is redrawn)
// Pairs 0-3, -1 the pane's colour; other pairs change nothing: 0 / -1 invalid
int pick_attribute(Pick *pick, int pair, int foreground, int background);
int pick_function_set(Pick *pick, Pick_text function, int slot);         // slot 0
int pick_function_set(Pick *pick, Pick_item_painter function, int slot); // slot 1
int pick_function_set(Pick *pick, Pick_cell_painter function, int slot); // slots 2, 3
int pick_function_set(Pick *pick, Pick_hook function, int slot);         // slots 4, 5
// Any slot: default each: 0 / -1 invalid, or a slot of another kind than the function
int pick_function_set(Pick *pick, std::nullptr_t, int slot);

// Layout of a pick list that is to fill a new window. The seven in-out values
// ask to be computed when 0 (height, width and columns also when negative).
// 0 / -1 (bad view or arguments, texts needed but items null)
int pick_calculate(View *view, Pick_text text, void *items, int16_t *height, int16_t *width,
                   int16_t *item_width, int16_t *count, int16_t *columns, int16_t *left_gap,
                   int16_t *right_gap);

// Drawing (each needs a valid pane: -1 without one)
// Item (n - 1 past the end) on pane line `line` (H - 1 past the pane, at most the item's row),
// negative keeps; redraws: 0 / -1
int pick_goto(Pick *pick, int item, int line);
int pick_show(Pick *pick); // whole pane, scroll bars and cursor: 0 / -1
// A rectangle of the pane, lines or columns below 1 meaning to the edge; no cursor colours: 0 / -1
// (starts outside the pane)
int pick_area_paint(Pick *pick, int first_line, int first_column, int lines, int columns);
// Cursor colours on (1) or off (0): 0 / -1 invalid or empty list
int pick_cursor_view(Pick *pick, int on);
// Makes [first, last] the marked range on screen: 0 / -1
int pick_range_mark(Pick *pick, int first, int last);
int pick_scroll_bar_update(Pick *pick); // the pane's bars follow the view: 0 / -1
// The item shown at that pane cell (gaps included), or -1 (no item there, outside the pane,
// invalid)
int pick_item_at(const Pick *pick, int line, int column);

// Invariant checks (lib/check.h)
// 0 when the invariant above holds and R and F follow the count, else -1
int pick_check(const Pick *pick);

// Commands (key group 3)
// PICK_SCROLL_FORWARD .. PICK_PASTE: 0 (also when it cannot act) / -1 invalid, no pane, or command
// outside 1-23
int pick_command(Pick *pick, int command);
