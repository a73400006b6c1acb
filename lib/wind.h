// Windows: every window of the program lives in one window list, and the
// shown ones are stacked over the backdrop. A window is a rectangle of cells
// with an optional blank border and an optional drop shadow; inside it lie
// its panes (lib/pane.h) and the frame lines drawn around them (lib/line.h).
//
// The window list is a List whose nodes hold the Window records themselves;
// its extra area is the Wind_header, which keeps a second list (`shown`) of
// the shown windows from the lowest level to the top. Each window owns a pane
// list whose extra area is its Window_body (lib/pane.h): the part of the window
// that panes and lines work with (image, position, colours, owner number).
//
// Each window keeps an image of its own cells so that it can be covered,
// uncovered, moved and restacked without its owner drawing anything again.
// The invariant a reader must know: the top window (not delayed) writes
// straight to the screen and leaves its image stale; wind_save brings the
// image up to date before anything may cover or hide it. Every other window
// writes its image and, unless delayed, the screen under the owner rule, so
// the layered redraw can always rebuild any part of the screen from images.
//
// Owner numbers (1..255) mark a shown window's bytes in the View's owner map
// and stay fixed while it is shown; levels (1..shown_count) order the shown
// windows. Positions are screen cells except where said otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "lib/pane.h"

struct List;
struct View;

inline constexpr int WIND_MAX_SHOWN = 127; // levels are signed 8-bit
inline constexpr int WIND_OWNERS = 256;    // owner 0 is the backdrop

// The window list's extra area.
struct Wind_header {
  char signature[4];    // "WLST": tells a window list from other lists - MUST BE FIRST
  List *shown;          // the shown windows (node data = Window *), lowest first
  View *view;           // the screen everything is written to
  Window *top;          // shown window at the highest level, or null
  Window *current;      // the window that receives keys, or null
  int8_t *levels;       // WIND_OWNERS entries by owner number: 0 free, else level
  uint16_t shown_count; // number of shown windows
};
// list_extra_signed tells a window list by the signature at the area's start.
static_assert(offsetof(Wind_header, signature) == 0 && std::is_standard_layout_v<Wind_header>);

// A window: the inline data of one node of the window list.
struct Window {
  char signature[4];                         // "WIND"; cleared when removed - MUST BE FIRST
  Wind_header *header;                       // the window list's header
  Window_body *body;                         // the extra area of `panes`
  List *panes;                               // the window's pane list
  uint32_t image_size;                       // bytes of the image: height x width x 2
  uint16_t options;                          // as given to wind_add
  uint8_t border_top : 4, border_bottom : 4; // blank border rows
  uint8_t border_left : 4, border_right : 4; // blank border columns
  uint8_t shadow_attribute;                  // given to the cells it falls on
  uint8_t shadow_rows : 1;                   // 1: a shadow row below the window
  uint8_t shadow_columns : 2;                // 0..2 shadow columns to the right
  // Where the window was placed from, so that it keeps its relation to that
  // edge when the screen changes size: the row and column modes of wind_show
  // that fix a position (absolute, centred, right or bottom; a move relative
  // to the window itself shifts the argument, one relative to another window
  // is kept as the absolute position it gave) and their arguments.
  uint8_t place_row_mode : 4, place_column_mode : 4;
  int16_t place_row, place_column;
};

// Options of wind_add
enum : uint16_t {
  WIND_BORDER_1 = 0x001, // border styles 1..3 (the first set bit counts):
  WIND_BORDER_2 = 0x002, //   1,1,1,1 / 1,1,2,2 / 2,2,4,4 rows and columns
  WIND_BORDER_3 = 0x004, //   at the top, bottom, left, right
  WIND_FRAME_0 = 0x008,  // the first pane gets a frame of style 0..4
  WIND_FRAME_1 = 0x010,  //   (the first set bit counts)
  WIND_FRAME_2 = 0x020,
  WIND_FRAME_3 = 0x040,
  WIND_FRAME_4 = 0x080,
  WIND_FRAMES_HIDDEN = 0x100, // frames start hidden; the first pane covers them
  WIND_SHADOW_1 = 0x200,      // shadow of one row and one column
  WIND_SHADOW_2 = 0x400,      // one row and two columns (unless 200h is set)
  WIND_START_DELAYED = 0x800, // window and new panes start delayed
};

// Placement of wind_show: column mode (bits 0-3), row mode (4-7), stacking
// (8-11), owner choice (12-15).
enum : uint16_t {
  WIND_COLUMN_KEEP = 0x0,
  WIND_COLUMN_RELATIVE = 0x1,
  WIND_COLUMN_ABSOLUTE = 0x2,
  WIND_COLUMN_CENTRE = 0x3,
  WIND_COLUMN_RIGHT = 0x4,
  WIND_COLUMN_OTHER = 0x5,
  WIND_ROW_KEEP = 0x00,
  WIND_ROW_RELATIVE = 0x10,
  WIND_ROW_ABSOLUTE = 0x20,
  WIND_ROW_CENTRE = 0x30,
  WIND_ROW_BOTTOM = 0x40,
  WIND_ROW_OTHER = 0x50,
  WIND_LEVEL_KEEP = 0x000,
  WIND_LEVEL_TOP = 0x100,
  WIND_LEVEL_BOTTOM = 0x200,
  WIND_LEVEL_GIVEN = 0x300,
  WIND_LEVEL_ABOVE = 0x400,
  WIND_LEVEL_BELOW = 0x500,
  // Bits 12-15 exactly 1: a hidden window takes the highest free owner (else the lowest)
  WIND_OWNER_HIGH = 0x1000,
};

// Window lists
List *wind_list_create(View *view); // new empty list, or null (no view, no memory)
int wind_list_kill(List *list);     // removes every window, frees the list: 0 / -1
// The header of a window list; null for any other list
Wind_header *wind_list_header(List *list);

// Windows (every operation validates its window first: -1 or null when bad)
// New hidden window, or null (nothing left). Height and width are the inner
// size; 0 or less is as large as the screen allows, a size larger than the
// screen is kept (up to the largest screen) and cut by the screen while it
// lasts.
Window *wind_add(List *list, Pane **first_pane, Pane_redraw redraw, int height, int width,
                 int foreground, int background, uint16_t options);
int wind_remove(Window *window);         // hides, frees everything: 0 / -1
int wind_validate(const Window *window); // 0 when not null and signed "WIND"

// Showing, hiding, stacking
// Moves, restacks and shows: 0 / -1 (bad window or other, no owner number free)
int wind_show(Window *window, Window *other, int row, int column, int level, uint16_t placement);
int wind_hide(Window *window); // 0 / -1 when not shown
// Makes it current without restacking: 0 / -1 when not shown or already current
int wind_select(Window *window);
// Key group 1: the command's result, or -1
int wind_command(List *list, int code, int character);

// Delayed output and images
int wind_update(Window *window);          // a delayed window's image to the screen: 0 / -1
int wind_delayed(Window *window, int on); // 0 / -1 when already in that state
// Screen -> image, except where delayed output waits in it: 0 / -1 when hidden
int wind_save(Window *window);
int wind_restore(Window *window); // image -> screen, pending cleared: 0 / -1 hidden

// Colours and window-relative areas
// Which 0 window colours, 1 shadow; -1 keeps a colour; repaints nothing: 0 / -1
int wind_attribute(Window *window, int which, int foreground, int background);
int wind_border_fill(Window *window); // border strips to spaces: 0 / -1
// Window colours, clipped to the window: 0 / -1
int wind_area_fill(Window *window, int row, int column, int height, int width, int character);
// Height x width cells, row after row, clipped to the window: 0 / -1
int wind_area_write(Window *window, int row, int column, int height, int width,
                    const uint8_t *cells);

// Invariant checks (lib/check.h)
// 0 when the levels, the top window and the owner map agree with the shown windows, else -1
int wind_check(List *list);

// Rebuilding the screen
// The screen changed size: its View takes the new size (view_resize), every shown window is placed
// again from where it was placed from (moved back inside as far as it goes, cut only when larger
// than the screen) and the whole screen rebuilt: 0 / -1 (bad list, no memory: the old size kept)
int wind_list_resize(List *list);
// Made takes old's place: its placement, level and, if old was current, the keys; old is removed: 0
// / -1 (bad windows, made not shown)
int wind_replace(Window *old, Window *made);
// The area from the windows at or below `level` (0 all) claiming the bytes `owner` holds, then the
// backdrop: 0 / -1
int wind_layered_redraw(List *list, int owner, int level, int row, int column, int height,
                        int width);
