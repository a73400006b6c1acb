// Pane output: the operations through which the whole program writes into
// windows. Messages place a string or a run of cells in a pane row, with
// alignment, clipping and cursor placement; teletype output treats the pane
// like a terminal; scrolling moves a pane's rows or columns; block fills and
// colour changes work on rectangles.
//
// Every operation works in pane coordinates (lib/pane.h: the Pane record and
// its window's body), cuts what it writes at the pane's edges, writes the
// window image and the screen by the output routing rule of lib/pane.h and
// keeps the pane's `pending` flag. None of them changes a pane's size or
// position; the cursor they move is the pane's own.
#pragma once

#include <cstdint>

#include "lib/pane.h"

// Options of pane_message
enum : uint16_t {
  PANE_CENTRE = 0x002,       // column + width / 2 - length / 2
  PANE_RIGHT_ALIGN = 0x004,  // column + width - length - trailing spaces
  PANE_MIDDLE = 0x010,       // row + height / 2
  PANE_BOTTOM_ROW = 0x020,   // row + height - 1
  PANE_AT_CURSOR = 0x040,    // row and column are offsets from the cursor
  PANE_CURSOR_START = 0x080, // cursor to the start of the text afterwards
  PANE_CURSOR_AFTER = 0x100, // cursor just after the text afterwards
  PANE_CELLS = 0x400,        // the text is `length` cells, not a string
  // Bits that change nothing: what they ask for is what every message does.
  // The program's calls have always spelt them out.
  PANE_AT_COLUMN = 0x001,   // from the column given, when no placement says otherwise
  PANE_CUT_AT_EDGE = 0x008, // cut at the pane's right edge
  PANE_OWN_COLOURS = 0x200, // the pane's colours where -1 is given
};

// Output (pane-relative positions; clipped to the pane; -1 or the text
// itself when the pane is not valid)
// Null when all was written, else where the rest begins (the text itself when nothing was written)
const void *pane_message(Pane *pane, int row, int column, const void *text, int length,
                         int foreground, int background, uint16_t options);
// At the cursor, like a terminal: 0 / -1
int pane_teletype(Pane *pane, int character, int foreground, int background);
// 0 up, 1 down, 2 left, 3 right: 0 / -1
int pane_scroll(Pane *pane, int first, int count, int direction);
// 0 foreground, 1 background, 2 both: 0 / -1
int pane_block_attribute(Pane *pane, int row, int column, int height, int width, int foreground,
                         int background, int mode);
// 0 / -1
int pane_block_fill(Pane *pane, int row, int column, int height, int width, int character,
                    int foreground, int background);
