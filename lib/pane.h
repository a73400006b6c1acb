// Panes: the rectangles inside a window through which everything is written.
// The window list (lib/wind.h) moves and stacks windows; text, fills,
// colours, scrolling and the cursor all go through panes.
//
// This module holds the pane record and the pane list, adding, removing and
// selecting panes, delayed output and the pane cursor. Two modules build on
// it: lib/pane_output.h writes into panes (messages, teletype, scrolling,
// blocks) and lib/pane_geometry.h gives panes their frames, titles and scroll
// bars and splits, joins and shifts them.
//
// A window's panes are the inline data of the nodes of its pane list, in the
// order they were added; the list's extra area is the Window_body, which
// every pane points at and which the window list (lib/wind.h) fills. A pane
// may have a frame of four lines of the window's line list (lib/line.h) with
// titles and scroll bars on their rails (lib/rail.h, lib/scar.h).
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

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct List;
struct Line;
struct Rail;
struct Scar;
struct View;
struct Pane;
struct Window;

typedef int (*Wind_select)(Window *window);           // makes the window current
typedef int (*Pane_redraw)(Pane *pane);               // draws a pane's contents anew
typedef int (*Pane_select)(Pane *pane, int selected); // 1 becoming current, 0 losing it

// Positions and sizes given to the window and pane operations are cut to
// this range first: far past any screen (at most 255 x 255), yet sums of a
// few of them cannot overflow an int.
inline constexpr int WIND_COORDINATE_LIMIT = 0x10000;
inline int wind_bound(int value) {
  return value < -WIND_COORDINATE_LIMIT  ? -WIND_COORDINATE_LIMIT
         : value > WIND_COORDINATE_LIMIT ? WIND_COORDINATE_LIMIT
                                         : value;
}

// Window_body.flags
enum : uint8_t {
  WIND_PANES_DELAYED = 0x01, // new panes start in delayed output
  WIND_DELAYED = 0x02,       // the window's output goes to its image only
  WIND_ON_TOP = 0x04,        // the window is the top window
  WIND_FRAMES_SHOWN = 0x08,  // pane frames are shown
  WIND_CURSOR_SHOWN = 0x10,  // the current pane shows the cursor
};

// The extra area of a window's pane list: what panes and lines need of
// their window. The window list fills it and keeps it up to date.
struct Window_body {
  char signature[4];  // "BODY": tells a pane list from other lists - MUST BE FIRST
  List *lines;        // the window's line list, painted through wind_area_write
  Pane *current_pane; // the selected pane, or null
  View *view;         // the screen
  Window *window;     // back to the window
  Wind_select select; // select handler: wind_select unless a pane installs another
  uint8_t *image;     // height x width cells, row after row
  uint16_t owner;     // owner number 1..255 while shown; 0 while hidden
  uint8_t foreground; // default colours of panes and frame lines, 0..15
  uint8_t background;
  uint16_t height, width; // outer size: border included, shadow excluded
  uint16_t row, column;   // screen position of the top-left cell
  uint8_t flags;          // WIND_PANES_DELAYED .. WIND_CURSOR_SHOWN
};
// list_extra_signed tells a pane list by the signature at the area's start.
static_assert(offsetof(Window_body, signature) == 0 && std::is_standard_layout_v<Window_body>);

// An object registered on a pane (a pick list) begins with this header; the
// pane kills it through `kill` without knowing its kind.
struct Pane_registered {
  char signature[4];         // the object's own signature - MUST BE FIRST
  int (*kill)(void *object); // destroys the object
};

// Side codes; frame paint masks may also hold the two "owned" bits.
enum : uint8_t {
  PANE_TOP = 0x01,
  PANE_RIGHT = 0x02,
  PANE_BOTTOM = 0x04,
  PANE_LEFT = 0x08,
  PANE_LEFT_OWNED = 0x10,   // the left line, only if the pane owns it
  PANE_BOTTOM_OWNED = 0x20, // the bottom line, only if the pane owns it
};

// Pane.flags
enum : uint8_t {
  PANE_FRAMED = 0x01,       // pane_frame_add has run
  PANE_FRAMES_SHOWN = 0x02, // the frame lies outside the usable area
  PANE_DELAYED = 0x04,      // output goes to the image only
  PANE_PENDING = 0x08,      // the image holds output the screen has not got
  PANE_OWNS_LEFT_LINE = 0x10,
  PANE_OWNS_BOTTOM_LINE = 0x20,
  PANE_BAR_ON_TOP = 0x40,
  PANE_BAR_ON_BOTTOM = 0x80,
};

// Pane.flags2
enum : uint8_t {
  PANE_BAR_ON_LEFT = 0x01,
  PANE_BAR_ON_RIGHT = 0x02,
  PANE_SEARCH_EXEMPT = 0x04, // never found by pane_find, next or previous
};

struct Pane {
  char signature[4];             // "PANE"; cleared when removed - MUST BE FIRST
  Window_body *body;             // the window holding the pane
  uint8_t *origin;               // top-left usable cell in the window image
  Pane_redraw redraw;            // draws the contents anew; null: cleared instead
  Pane_select select;            // told when the pane gains or loses current; or null
  Scar *vertical_bar;            // or null
  Scar *horizontal_bar;          // or null
  Pane_registered *registered;   // destroyed with the pane; or null
  uint16_t skip;                 // window width - width: image cells between rows
  uint16_t height, width;        // usable area
  uint16_t row, column;          // usable area's position in the window
  uint8_t horizontal_bar_length; // length asked for (255: the whole line); 0 none
  uint8_t vertical_bar_length;
  uint8_t foreground, background;                        // 0..15, used where -1 is given
  Line *top_line, *bottom_line, *left_line, *right_line; // frame lines, or null
  uint16_t cursor_row, cursor_column;                    // inside the usable area
  uint8_t cursor_start : 4, cursor_end : 4;              // shape on the 0..7 scale
  uint8_t cursor_on;                                     // 1: shows the cursor while current
  uint8_t flags;                                         // PANE_FRAMED .. PANE_BAR_ON_BOTTOM
  uint8_t flags2;                                        // PANE_BAR_ON_LEFT .. PANE_SEARCH_EXEMPT
};

// Pane lists
// New list, its body through `body` for the window list to fill; or null
List *pane_list_create(Window_body **body);
int pane_list_kill(List *list); // removes every pane, then the list: 0 / -1
// The body of a pane list; null for any other list
Window_body *pane_list_body(List *list);

// Panes (every operation validates its pane first: -1 or null when bad)
// Drawn and, when the window has none, selected; null when it does not fit the window or no memory.
// A pane that does not fit is refused rather than left to the caller to keep inside: its output would
// otherwise land outside the window.
Pane *pane_add(List *list, Pane_redraw redraw, int row, int column, int height, int width,
               int foreground, int background);
int pane_remove(Pane *pane);                             // kills the registered object: 0 / -1
int pane_validate(const Pane *pane);                     // 0 when not null and signed "PANE"
int pane_select(Pane *pane);                             // 0 / -1 when bad or already current
int pane_install_select(Pane *pane, Pane_select select); // 0 / -1
// -1 keeps; repaints nothing: 0 / -1
int pane_attribute(Pane *pane, int foreground, int background);

// Delayed output
int pane_delayed(Pane *pane, int on); // 0 / -1
int pane_update(Pane *pane);          // pending image part to the screen: 0 / -1
int pane_update_all(List *list);      // pane_update on every pane: 0 / -1
int pane_save(Pane *pane);            // screen -> image: 0 / -1 (window hidden)
int pane_restore(Pane *pane);         // image -> screen: 0 / -1 (window hidden)

// Cursor
int pane_cursor_size(Pane *pane, int start, int end);  // shape 0..7: 0 / -1
int pane_cursor_view(Pane *pane, int show);            // 0 / -1 (hiding a cursor it lacks)
int pane_cursor_move(Pane *pane, int row, int column); // 0 / -1 outside the pane
int pane_cursor_owns(const Pane *pane);                // 1 when its cursor is the one on screen

// Invariant checks (lib/check.h)
// 0 when every pane lies inside the window with its origin, skip and cursor in step, and the
// current pane is one of them; else -1
int pane_list_check(List *list);

// Output routing, for the modules that write through panes
// A window's output goes into its image when it is behind another, delayed,
// or past the screen's edge: on top it then writes its image too, as the
// image is all there is of the part the screen cannot show. It goes to the
// screen while the window is shown and not delayed. A pane's output follows
// its window's, and a delayed pane's goes into the image alone.
bool pane_window_to_image(const Window_body *body);
bool pane_window_to_screen(const Window_body *body);
bool pane_to_image(const Pane *pane);  // output goes into the window image
bool pane_to_screen(const Pane *pane); // output goes to the screen
int pane_force(const Pane *pane);      // the force of screen writes: 1 on top
// After output: pending when only the image got it
void pane_note_pending(Pane *pane);
int pane_screen_row(const Pane *pane, int row); // screen position of a pane cell
int pane_screen_column(const Pane *pane, int column);
uint8_t *pane_image_cell(const Pane *pane, int row, int column); // in the image
uint8_t pane_attribute_of(const Pane *pane, int foreground, int background);
// the attribute, -1 taking the pane's
// An image rectangle to the screen as the window's owner number
void pane_image_show(Pane *pane, int row, int column, int height, int width, int force);
// Routed; the caller has clipped the rectangle to the pane
void pane_area_fill(Pane *pane, int row, int column, int height, int width, uint8_t character,
                    uint8_t attribute);
void pane_place(Pane *pane); // origin and skip from position and size
void pane_draw(Pane *pane);  // the redraw hook, or cleared without one
