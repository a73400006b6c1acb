// Screen layout: how many rows the lists take on a screen of any size, the
// list windows made to that size, and the windows that follow a change of
// the screen's size.
//
// At 80 x 25 every window has the size it always had. The lists (of all
// manufacturers or products, of search results, of a manufacturer's
// products) take the rows between what stands above them and the help bar:
// more rows on a taller screen, fewer on a shorter one so that the help bar
// stays in sight; on a screen wider than 80 columns they are as much wider
// (their lines show more of each field), on a narrower one their widths
// stay. A window that depends on the screen's
// size is made to the size the screen has then; its owner watches for a
// change (layout_watch) and makes it again at the new size, in its place,
// when layout_changed tells of one.
#pragma once

#include <cstdint>

#include "lib/pick.h"

struct Pane;
struct Window;

// Rows
// The screen's rows less taken, at least one: the rows of a list whose
// window, shadow and neighbours take the other rows.
int layout_rows(int taken);
// What a full-height list at row 2 leaves to the rest: rows 0 and 1 above
// it, its two frame rows, the row below it (its shadow, where it has one)
// and the help bar. 19 rows of list on 25 screen rows.
inline constexpr int LAYOUT_LIST_TAKEN = 6;

// Columns
// The screen width the windows are made for; the lists' lines are laid out
// for it too (app/browse/listing.h), and widen with their windows.
inline constexpr int LAYOUT_SCREEN_COLUMNS = 80;
// The screen's columns (LAYOUT_SCREEN_COLUMNS while there is no screen).
int layout_screen_columns();
// The columns of a window that is columns wide on an 80-column screen: as
// many more as the screen has beyond 80; a narrower screen keeps columns.
int layout_columns(int columns);

// Watching for a change of size
typedef void (*Layout_hook)(void *context);
void layout_watch(Layout_hook hook, void *context);   // once per pair
void layout_unwatch(Layout_hook hook, void *context); // no-op when not watching
// The screen has a new size (the window list already placed everything
// again): every watcher is called, in the order they began to watch.
void layout_changed();

// List windows
// What a list window is made of: a window with a title on its frame, a
// scroll bar on the right frame line when asked for, and a one-column pick
// list of count items, one blank cell on each side of item_width characters.
struct Layout_list_plan {
  const char *title;
  int rows, columns; // inner size of the window
  uint16_t options;  // of wind_add
  int item_width;
  void *items; // the pick list's element reference
  int32_t count;
  Pick_text text;           // slot 0, or null
  Pick_cell_painter cursor; // slot 2, or null
  bool scroll_bar;
};
// A list's line across changes of size: the line the user left the
// highlight on is kept while a shorter screen pushes it up, so a list that
// was not touched in between comes back as it was when the screen grows
// again.
struct Layout_line {
  const Pick *pick; // the list as last made again, or null
  int32_t item;     // its item then
  int placed;       // the line it was given then
  int wanted;       // the line the user had left it on
};
struct Layout_list {
  Window *window; // null when it could not be made
  Pane *pane;
  Pick *pick; // null when it could not be made
  Layout_line kept;
};
// A hidden list window in the list colours, its pick list registered on its
// pane with the list bar's highlight.
Layout_list layout_list_make(const Layout_list_plan &plan);
// Makes plan's window again in list's place (wind_replace): the pick list
// keeps its item and, as far as the new rows allow, its line, and is shown
// again if the window was. False, with list unchanged, when it cannot be
// made.
bool layout_list_remake(Layout_list &list, const Layout_list_plan &plan);
// Moves made, the list made again for old, to old's item on the line kept
// allows: as many items as its rows hold, the highlight in view, rows filled
// from above when there are items above.
void layout_line_follow(Layout_line &kept, const Pick *old, Pick *made);
