// Line lists: the straight frame lines drawn in one window's cell space.
//
// Every window owns one line list; each pane frame is four of its lines, and
// panes that touch share the cells where their lines meet. Wherever painted
// lines of the same list meet (corner, T-junction, crossing, or two collinear
// lines sharing an end cell) the shared cell's character is worked out from
// the arms reaching into it and the styles of the horizontal and vertical
// lines through it, so a frame joins up whatever order it is drawn in. Each
// line owns a rail list (lib/rail.h) whose shown rails (titles, scroll bars)
// are laid over the line's cells when it is drawn.
//
// The list never writes to the screen: it builds one line's cells and hands
// them to the owner's paint function (for windows, the window's area writer).
//
// A line list is a List (lib/list.h) with a Line_list_extra as its extra
// area; each line is the inline data of one node of it. Invariant: a joint
// cell belongs to every painted line through it and is recomputed from all
// painted lines whenever any of them is drawn, in the drawing line's colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "lib/rail.h"

struct List;

// Receives one line's cells: rows x columns cells, row after row, at a
// position of the owner's cell space. Its result is ignored.
typedef int (*Line_paint_function)(void *owner, int row, int column, int rows, int columns,
                                   const uint8_t *cells);

// The extra area of every line list.
struct Line_list_extra {
  char signature[4];         // "LLST": tells a line list from other lists - MUST BE FIRST
  void *owner;               // the object the lines belong to (the window)
  Line_paint_function paint; // never null
  uint8_t foreground;        // 0-15: default colours of new lines
  uint8_t background;        // 0-15
};
// list_extra_signed tells a line list by the signature at the area's start.
static_assert(offsetof(Line_list_extra, signature) == 0 &&
              std::is_standard_layout_v<Line_list_extra>);

enum : uint8_t {
  LINE_SINGLE = 0, // styles
  LINE_DOUBLE = 1,
  LINE_SOLID_UPPER = 2, // horizontal: upper half block; vertical: full block
  LINE_SOLID_LOWER = 3, // horizontal: lower half block; vertical: full block
  LINE_STYLE = 0x03,    // flags: style bits
  LINE_VERTICAL = 0x04, // flags: set for a vertical line
  LINE_PAINTED = 0x08,  // flags: drawn, so it takes part in joints
};

enum : int {
  LINE_HORIZONTAL_ORIENTATION = 0, // orientation argument of line_add
  LINE_VERTICAL_ORIENTATION = 1,
  LINE_MAX_LENGTH = 10000,
  LINE_DRAW = 0, // modes of line_paint
  LINE_ERASE = 1,
};

struct Line {
  char signature[4];      // "LINE" while the line exists - MUST BE FIRST
  Line_list_extra *extra; // extra area of the holding list (list_infer finds it)
  List *rails;            // the line's rail list, owned
  uint8_t start;          // first cell along the line: column (horizontal) or row
  uint8_t end;            // last cell along the line, start + length - 1
  uint8_t fixed;          // the other coordinate: row (horizontal) or column
  uint8_t foreground;     // low 4 bits used
  uint8_t background;     // low 4 bits used
  uint8_t flags;          // LINE_STYLE, LINE_VERTICAL, LINE_PAINTED
};

// Line lists
// New list, or null (no paint function, no memory); colours masked to 4 bits
List *line_list_create(void *owner, Line_paint_function paint, int foreground, int background);
// Removes every line, destroys the list: 0 / -1 invalid
int line_list_kill(List *list);

// Lines (nothing is drawn or erased by these)
// Unpainted line in the list's colours with an empty rail list, or null (bad list or arguments,
// past cell 255, no memory)
Line *line_add(List *list, int style, int row, int column, int length, int orientation);
int line_remove(Line *line); // kills its rails, deletes it: 0 / -1
// -1 keeps a colour; others masked: 0 / -1
int line_attribute(Line *line, int foreground, int background);
int line_validate(const Line *line); // 0 when not null and signed "LINE"

// Drawing
// LINE_DRAW draws and marks it painted; LINE_ERASE (painted lines only) redraws its cells with only
// other lines' arms and rails: 0 / -1, nothing drawn
int line_paint(Line *line, int mode);
// Owner function of every line's rail list: redraws a painted line: 0 / -1 not drawn
int line_rail_changed(void *line, Rail *shown, Rail *hidden);
