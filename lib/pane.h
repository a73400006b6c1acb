// Panes: the rectangles inside a window through which everything is written.
// The window list (lib/wind.h) moves and stacks windows; text, fills,
// colours, scrolling and the cursor all go through panes.
//
// A window's panes are the inline data of the nodes of its pane list, in the
// order they were added; the list's extra area is the Window_body, which
// every pane points at. A pane may have a frame of four lines of the
// window's line list (lib/line.h) with titles and scroll bars on their rails
// (lib/rail.h, lib/scar.h). Panes made by splitting share the line between
// them: the top and right lines always belong to the pane, its left and
// bottom lines may be its neighbours' right and top lines, and a pane moves,
// repaints and removes only the lines it owns.
//
// Output routing, the invariant every output operation keeps:
//  - the window image is written unless the window is on top and neither the
//    window nor the pane is delayed (the top window's image is refreshed from
//    the screen by wind_save when it matters);
//  - the screen is written, as the window's owner number and with force
//    exactly when the window is on top, when the window is shown and neither
//    it nor the pane is delayed;
//  - `pending` is set when the image got output that the screen did not.
//
// Pane positions (row, column) are window cells, border included; output
// positions are pane-relative (0, 0 is the top-left usable cell). Colour
// arguments of -1 mean the pane's own colour.
#pragma once

#include <cstdint>

#include "lib/wind.h"

struct Line;
struct Rail;
struct Scar;

typedef int (*Pane_select)(Pane *pane, int selected); // 1 becoming current, 0 losing it

// An object registered on a pane (a pick list) begins with this header; the
// pane kills it through `kill` without knowing its kind.
struct Pane_registered {
  char signature[4];          // the object's own signature - MUST BE FIRST
  int (*kill)(void *object);  // destroys the object
};

// Side codes; frame paint masks may also hold the two "owned" bits.
enum : uint8_t {
  PANE_TOP = 0x01,
  PANE_RIGHT = 0x02,
  PANE_BOTTOM = 0x04,
  PANE_LEFT = 0x08,
  PANE_LEFT_OWNED = 0x10,     // the left line, only if the pane owns it
  PANE_BOTTOM_OWNED = 0x20,   // the bottom line, only if the pane owns it
};

// Pane.flags
enum : uint8_t {
  PANE_FRAMED = 0x01,           // pane_frame_add has run
  PANE_FRAMES_SHOWN = 0x02,     // the frame lies outside the usable area
  PANE_DELAYED = 0x04,          // output goes to the image only
  PANE_PENDING = 0x08,          // the image holds output the screen has not got
  PANE_OWNS_LEFT_LINE = 0x10,
  PANE_OWNS_BOTTOM_LINE = 0x20,
  PANE_BAR_ON_TOP = 0x40,
  PANE_BAR_ON_BOTTOM = 0x80,
};

// Pane.flags2
enum : uint8_t {
  PANE_BAR_ON_LEFT = 0x01,
  PANE_BAR_ON_RIGHT = 0x02,
  PANE_SEARCH_EXEMPT = 0x04,    // never found by pane_find, next or previous
};

struct Pane {
  char signature[4];            // "PANE"; cleared when removed - MUST BE FIRST
  Window_body *body;            // the window holding the pane
  uint8_t *origin;              // top-left usable cell in the window image
  Pane_redraw redraw;           // draws the contents anew; null: cleared instead
  Pane_select select;           // told when the pane gains or loses current; or null
  Scar *vertical_bar;           // or null
  Scar *horizontal_bar;         // or null
  Pane_registered *registered;  // destroyed with the pane; or null
  uint16_t skip;                // window width - width: image cells between rows
  uint16_t height, width;       // usable area
  uint16_t row, column;         // usable area's position in the window
  uint8_t horizontal_bar_length; // length asked for (255: the whole line); 0 none
  uint8_t vertical_bar_length;
  uint8_t foreground, background; // 0..15, used where -1 is given
  Line *top_line, *bottom_line, *left_line, *right_line; // frame lines, or null
  uint16_t cursor_row, cursor_column; // inside the usable area
  uint8_t cursor_start : 4, cursor_end : 4; // shape on the 0..7 scale
  uint8_t cursor_on;            // 1: shows the cursor while current
  uint8_t flags;                // PANE_FRAMED .. PANE_BAR_ON_BOTTOM
  uint8_t flags2;               // PANE_BAR_ON_LEFT .. PANE_SEARCH_EXEMPT
};

// Options of pane_message
enum : uint16_t {
  PANE_CENTRE = 0x002,          // column + width / 2 - length / 2
  PANE_RIGHT_ALIGN = 0x004,     // column + width - length - trailing spaces
  PANE_MIDDLE = 0x010,          // row + height / 2
  PANE_BOTTOM_ROW = 0x020,      // row + height - 1
  PANE_AT_CURSOR = 0x040,       // row and column are offsets from the cursor
  PANE_CURSOR_START = 0x080,    // cursor to the start of the text afterwards
  PANE_CURSOR_AFTER = 0x100,    // cursor just after the text afterwards
  PANE_CELLS = 0x400,           // the text is `length` cells, not a string
};

// Pane lists
List *pane_list_create(Window_body **body); // new list, its body through `body`
                                      // for the window list to fill; or null
int pane_list_kill(List *list);       // removes every pane, then the list: 0 / -1

// Panes (every operation validates its pane first: -1 or null when bad)
Pane *pane_add(List *list, Pane_redraw redraw, int row, int column, int height,
               int width, int foreground, int background); // drawn and, when the
                                      // window has none, selected; null when
                                      // it does not fit the window or no memory
int pane_remove(Pane *pane);          // kills the registered object: 0 / -1
int pane_validate(const Pane *pane);  // 0 when not null and signed "PANE"
int pane_select(Pane *pane);          // 0 / -1 when bad or already current
int pane_install_select(Pane *pane, Pane_select select); // 0 / -1
int pane_attribute(Pane *pane, int foreground, int background); // -1 keeps;
                                      // repaints nothing: 0 / -1

// Delayed output
int pane_delayed(Pane *pane, int on); // 0 / -1
int pane_update(Pane *pane);          // pending image part to the screen: 0 / -1
int pane_update_all(List *list);      // pane_update on every pane: 0 / -1
int pane_save(Pane *pane);            // screen -> image: 0 / -1 (window hidden)
int pane_restore(Pane *pane);         // image -> screen: 0 / -1 (window hidden)

// Frames, titles, scroll bars
int pane_frame_add(Pane *pane, int top_style, int bottom_style, int left_style,
                   int right_style);  // lines added, not painted: 0 / -1 (a line
                                      // outside the window, no memory)
int pane_frame_paint(Pane *pane, int mode, int mask); // mode 0 draw, 1 erase;
                                      // sides of the mask: 0 / -1
int pane_frames_show(List *list, int show); // shows or hides every frame: 0 / -1
Rail *pane_title_add(Pane *pane, const char *text, int foreground,
                      int background, int paint, int side,
                      int alignment); // the title's rail, or null
Scar *pane_scroll_bar_add(Pane *pane, int length, int argument, int foreground,
                          int background, int paint, int side,
                          int flags);  // the bar, or null (no line, slot taken)
int pane_scroll_bar_remove(Pane *pane, int which); // 0 vertical, 1 horizontal: 0 / -1

// Output (pane-relative positions; clipped to the pane)
const void *pane_message(Pane *pane, int row, int column, const void *text,
                         int length, int foreground, int background,
                         uint16_t options); // null when all was written, else
                                      // where the rest begins (the text itself
                                      // when nothing was written)
int pane_teletype(Pane *pane, int character, int foreground,
                  int background);    // at the cursor, like a terminal: 0 / -1
int pane_scroll(Pane *pane, int first, int count, int direction); // 0 up,
                                      // 1 down, 2 left, 3 right: 0 / -1
int pane_block_attribute(Pane *pane, int row, int column, int height, int width,
                         int foreground, int background,
                         int mode);   // 0 foreground, 1 background, 2 both: 0 / -1
int pane_block_fill(Pane *pane, int row, int column, int height, int width,
                    int character, int foreground, int background); // 0 / -1

// Cursor
int pane_cursor_size(Pane *pane, int start, int end); // shape 0..7: 0 / -1
int pane_cursor_view(Pane *pane, int show); // 0 / -1 (hiding a cursor it lacks)
int pane_cursor_move(Pane *pane, int row, int column); // 0 / -1 outside the pane
int pane_cursor_owns(const Pane *pane); // 1 when its cursor is the one on screen

// Geometry (kinds and sides: 1 above, 2 below, 3 left, 4 right)
Pane *pane_split(Pane *pane, Pane_redraw redraw, int size, int foreground,
                 int background, int kind); // the new pane (not selected), or null
int pane_join(Pane *pane, int side);  // 0 / -1 when no neighbour adjoins there
                                      // or the line between them runs on past them
int pane_shift(Pane *pane, int amount, int side); // moves the shared edge: 0 / -1
Pane *pane_adjacent(Pane *pane, int side); // the neighbour touching exactly, or null
Pane *pane_find(Pane *pane, int direction); // 0..7 nearest / farthest above,
                                      // below, left, right; or null
int pane_search_exempt(Pane *pane, int on); // 0 / -1
int pane_command(List *list, int code, int character); // key group 2: 0 / -1
