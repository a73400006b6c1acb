// Hit tests: what lies under a screen cell, for a mouse click. The owner map
// of the View (lib/view.h) says which shown window owns each cell's
// character; that window's pane list says which pane's usable area holds it;
// the pick list registered there says which item (lib/pick.h,
// pick_item_at).
//
// A shadow owns only attributes, so a cell under a shadow belongs to the
// window whose character shows there. Borders and frame lines lie outside
// every pane's usable area: the window is found, the pane is not.
#pragma once

struct List;
struct Pane;
struct Window;

// What a screen cell belongs to.
struct Hit {
  Window *window;   // the shown window owning the cell's character, or null
  Pane *pane;       // its pane whose usable area holds the cell, or null
  int line, column; // the cell in that pane (0, 0 its top-left usable cell)
};

// Fills hit for the cell at screen row, column of the window list's View:
// 0 when a shown window owns it, -1 for the backdrop, a cell off the screen
// or a list that is no window list (hit then all null).
int hit_test(List *windows, int row, int column, Hit *hit);
