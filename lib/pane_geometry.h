// Pane geometry: the frames around panes and the panes a window is cut
// into. A pane may get a frame of four lines of its window's line list
// (lib/line.h), and titles and scroll bars on rails of those lines
// (lib/rail.h, lib/scar.h); splitting cuts a new pane off a pane, joining
// merges two neighbours again, shifting moves the edge between them, and
// finding looks for the pane that lies in a direction.
//
// Panes made by splitting share the line between them: the top and right
// lines always belong to the pane, its left and bottom lines may be its
// neighbours' right and top lines (PANE_OWNS_LEFT_LINE, PANE_OWNS_BOTTOM_LINE
// in lib/pane.h), and a pane moves, repaints and removes only the lines it
// owns. With frames shown the lines lie just outside the usable area; with
// them hidden the usable area also covers the line cells and the lines are
// not painted.
//
// A scroll bar on a line that a split has since shared keeps a length that
// fits the real line, whatever length it was asked for, so it never runs
// past the line's joints into a neighbour's frame.
#pragma once

#include "lib/pane.h"

// Frames, titles, scroll bars
// Lines added, not painted: 0 / -1 (a line outside the window, no memory)
int pane_frame_add(Pane *pane, int top_style, int bottom_style, int left_style, int right_style);
// Mode 0 draw, 1 erase; sides of the mask: 0 / -1
int pane_frame_paint(Pane *pane, int mode, int mask);
int pane_frames_show(List *list, int show); // shows or hides every frame: 0 / -1
// The title's rail, or null
Rail *pane_title_add(Pane *pane, const char *text, int foreground, int background, int paint,
                     int side, int alignment);
// The bar, or null (no line, slot taken)
Scar *pane_scroll_bar_add(Pane *pane, int length, int argument, int foreground, int background,
                          int paint, int side, int flags);
int pane_scroll_bar_remove(Pane *pane, int which); // 0 vertical, 1 horizontal: 0 / -1

// Geometry (kinds and sides: 1 above, 2 below, 3 left, 4 right)
// The new pane (not selected), or null
Pane *pane_split(Pane *pane, Pane_redraw redraw, int size, int foreground, int background,
                 int kind);
// 0 / -1 when no neighbour adjoins there or the line between them runs on past them
int pane_join(Pane *pane, int side);
int pane_shift(Pane *pane, int amount, int side); // moves the shared edge: 0 / -1
Pane *pane_adjacent(Pane *pane, int side);        // the neighbour touching exactly, or null
// 0..7 nearest / farthest above, below, left, right; or null
Pane *pane_find(Pane *pane, int direction);
int pane_search_exempt(Pane *pane, int on);            // 0 / -1
int pane_command(List *list, int code, int character); // key group 2: 0 / -1
