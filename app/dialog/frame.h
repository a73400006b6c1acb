// The frame decorations the program's windows share: a window's title,
// centred on the top frame line of its pane, a second one centred on its
// bottom frame line (a result list's count, the progress bar's track), and a
// list's scroll bar on the
// right frame line, kept up to date by the pick list registered on the pane.
// Both take the pane's own colours; the title is drawn at once, the bar
// when its list is first shown.
#pragma once

#include <cstdint>

#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/rail.h"
#include "lib/scar.h"
#include "lib/wind.h"

// The window of messages, questions, vertical menus, the about box and the
// product and phone lists: a border of one row and two columns, a single
// frame and a two-column shadow.
inline constexpr uint16_t FRAME_BOXED = WIND_BORDER_2 | WIND_FRAME_0 | WIND_SHADOW_2;

enum : int {
  FRAME_OWN_COLOUR = -1,        // colour argument: the pane's own
  FRAME_WHOLE_LINE = 0,         // scroll bar length: as long as its line allows
  FRAME_THUMB_PROPORTIONAL = 0, // thumb size argument: the proportional thumb's
  FRAME_LIST_BAR = SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS,
};

// The title's rail, or null.
inline Rail *frame_title_add(Pane *pane, const char *title) {
  return pane_title_add(pane, title, FRAME_OWN_COLOUR, FRAME_OWN_COLOUR, 1, PANE_TOP, RAIL_CENTRE);
}

// A title centred on the bottom frame line: its rail, or null.
inline Rail *frame_bottom_title_add(Pane *pane, const char *title) {
  return pane_title_add(pane, title, FRAME_OWN_COLOUR, FRAME_OWN_COLOUR, 1, PANE_BOTTOM,
                        RAIL_CENTRE);
}

// The vertical scroll bar of a list, or null.
inline Scar *frame_scroll_bar_add(Pane *pane) {
  return pane_scroll_bar_add(pane, FRAME_WHOLE_LINE, FRAME_THUMB_PROPORTIONAL, FRAME_OWN_COLOUR,
                             FRAME_OWN_COLOUR, 0, PANE_RIGHT, FRAME_LIST_BAR);
}

inline int frame_scroll_bar_remove(Pane *pane) { return pane_scroll_bar_remove(pane, 0); }
