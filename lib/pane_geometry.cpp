// Pane geometry: frames with titles and scroll bars, and the splits, joins
// and shifts that move panes and their shared lines.
#include "lib/pane_geometry.h"

#include <cstring>
#include <initializer_list>

#include "lib/cell.h"
#include "lib/check.h"
#include "lib/line.h"
#include "lib/list.h"
#include "lib/rail.h"
#include "lib/scar.h"

static List *list_of(const Pane *pane) { return list_infer(pane->body); }

static bool owns_left(const Pane *pane) { return pane->flags & PANE_OWNS_LEFT_LINE; }
static bool owns_bottom(const Pane *pane) { return pane->flags & PANE_OWNS_BOTTOM_LINE; }
static bool frames_shown(const Pane *pane) { return pane->flags & PANE_FRAMES_SHOWN; }
static bool framed(const Pane *pane) { return pane->flags & PANE_FRAMED; }

static void set_flag(uint8_t &flags, uint8_t flag, bool on) {
  if (on)
    flags |= flag;
  else
    flags &= static_cast<uint8_t>(~flag);
}

// Takes exactly one side bit; a mask of several gives null, which callers treat as no line.
static Line *line_on_side(const Pane *pane, int side) {
  switch (side) {
  case PANE_TOP: return pane->top_line;
  case PANE_RIGHT: return pane->right_line;
  case PANE_BOTTOM: return pane->bottom_line;
  case PANE_LEFT: return pane->left_line;
  default: return nullptr;
  }
}

// Both ends belong to the line: start 0 and end 24 make 25 cells.
static int line_length(const Line *line) { return line->end - line->start + 1; }
static int line_style(const Line *line) { return line ? line->flags & LINE_STYLE : 0; }

// Mode 0 shows a line. Joins and shifts pass 1 to take a separator off before it vanishes or
// moves.
static void paint_line(Line *line, int mode) {
  if (line_validate(line) == 0)
    line_paint(line, mode);
}

// The frame cells around the usable area are taken from it (showing) or
// given back to it (hiding); false when showing would leave it empty.
static bool frame_cells(Pane *pane, bool show) {
  // The top and right lines always count; the left and bottom ones only when owned, since
  // otherwise a neighbour has given up the cells for them.
  int rows = 1 + owns_bottom(pane), columns = 1 + owns_left(pane);
  if (show && (pane->height <= rows || pane->width <= columns))
    return false;
  int sign = show ? -1 : 1;
  pane->height = static_cast<uint16_t>(pane->height + sign * rows);
  pane->width = static_cast<uint16_t>(pane->width + sign * columns);
  // The top line moves the area down by one, the left line moves it right only if owned. A pane of
  // 10 x 20 at 0, 0 that owns both becomes 8 x 18 at 1, 1, and hiding reverses it.
  pane->row = static_cast<uint16_t>(pane->row - sign);
  pane->column = static_cast<uint16_t>(pane->column - sign * owns_left(pane));
  return true;
}

// Needed after each shrink: pane_list_check demands a cursor inside the pane. Relies on height and
// width being at least 1.
static void pull_cursor_inside(Pane *pane) {
  if (pane->cursor_row >= pane->height)
    pane->cursor_row = static_cast<uint16_t>(pane->height - 1);
  if (pane->cursor_column >= pane->width)
    pane->cursor_column = static_cast<uint16_t>(pane->width - 1);
}

// The scroll bar's rail follows its line's length, up to the length asked.
static void fit_bar(Pane *pane, int which) {
  // Bar number 0 is the vertical bar, 1 the horizontal one.
  Scar *bar = which == 0 ? pane->vertical_bar : pane->horizontal_bar;
  if (scar_validate(bar) != 0)
    return;
  Line *line = which == 0 ? (pane->flags2 & PANE_BAR_ON_RIGHT ? pane->right_line : pane->left_line)
                          : (pane->flags & PANE_BAR_ON_TOP ? pane->top_line : pane->bottom_line);
  if (line_validate(line) != 0)
    return;
  Rail *rail = bar->header.rail;
  int asked = which == 0 ? pane->vertical_bar_length : pane->horizontal_bar_length;
  // The inset is kept free at both ends. A line of 20 cells with inset 1 leaves 18; a bar that
  // asked for 10 gets 10, one that asked for 255 gets all 18.
  int length = line_length(line) - 2 * rail->inset;
  if (asked != 255 && asked < length)
    length = asked;
  // When no cell is left the bar keeps its old length, since it cannot shrink to nothing.
  if (length >= 1 && length != rail->length)
    scar_resize(bar, length);
}

// Frames, titles and scroll bars

int pane_frame_add(Pane *pane, int top_style, int bottom_style, int left_style, int right_style) {
  if (pane_validate(pane) != 0)
    return -1;
  Window_body *body = pane->body;
  // With frames shown the lines lie just outside the usable area, with frames hidden on its
  // outermost cells.
  int s = frames_shown(pane) ? 1 : 0;
  // A left or bottom line already present may be a neighbour's, so the flag decides. A missing one
  // will be created here and is then owned.
  bool left_owned = pane->left_line ? owns_left(pane) : true;
  bool bottom_owned = pane->bottom_line ? owns_bottom(pane) : true;
  // Both states give the same lines. Shown at 1, 1 with 8 x 18, or hidden at 0, 0 with 10 x 20 and
  // owning both: top 0, bottom 9, left 0, right 19.
  int top = pane->row - s;
  // A hidden bottom line that belongs to the neighbour below lies on that neighbour's first row,
  // one past this pane.
  int bottom = pane->row + pane->height - (s == 0 && bottom_owned ? 1 : 0);
  int left = s == 1 || !left_owned ? pane->column - 1 : pane->column;
  int right = pane->column + pane->width - (s == 0 ? 1 : 0);
  if (top < 0 || left < 0 || bottom >= body->height || right >= body->width)
    return -1;
  // Stored only after the range check, so a refused call changes nothing.
  set_flag(pane->flags, PANE_OWNS_LEFT_LINE, left_owned);
  set_flag(pane->flags, PANE_OWNS_BOTTOM_LINE, bottom_owned);
  // Lengths from the end positions, so lines shared with a neighbour still
  // reach the corner cells when the frames are hidden.
  int across = right - left + 1, down = bottom - top + 1;
  struct Wanted {
    Line **line;
    int style, row, column, length, orientation;
  };
  const Wanted wanted[4] = {
      {&pane->top_line, top_style, top, left, across, LINE_HORIZONTAL_ORIENTATION},
      {&pane->bottom_line, bottom_style, bottom, left, across, LINE_HORIZONTAL_ORIENTATION},
      {&pane->left_line, left_style, top, left, down, LINE_VERTICAL_ORIENTATION},
      {&pane->right_line, right_style, top, right, down, LINE_VERTICAL_ORIENTATION},
  };
  // Slots already filled are kept. That is how a split shares lines: it sets them before calling
  // here. After a failure the lines made so far stay in their slots and PANE_FRAMED is not set.
  for (const Wanted &w : wanted) {
    if (*w.line)
      continue;
    *w.line = line_add(body->lines, w.style, w.row, w.column, w.length, w.orientation);
    if (!*w.line)
      return -1;
  }
  pane->flags |= PANE_FRAMED;
  return 0;
}

int pane_frame_paint(Pane *pane, int mode, int mask) {
  if (pane_validate(pane) != 0 || mode < 0 || mode > 1)
    return -1;
  // The owned bits turn into plain side bits here. A caller can thus ask for a pane's own frame
  // and leave shared lines to the panes that own them.
  if ((mask & PANE_LEFT_OWNED) && owns_left(pane))
    mask |= PANE_LEFT;
  if ((mask & PANE_BOTTOM_OWNED) && owns_bottom(pane))
    mask |= PANE_BOTTOM;
  if (!framed(pane) || !frames_shown(pane))
    return 0;
  for (int side : {PANE_TOP, PANE_BOTTOM, PANE_LEFT, PANE_RIGHT})
    if (mask & side)
      paint_line(line_on_side(pane, side), mode);
  return 0;
}

int pane_frames_show(List *list, int show) {
  Window_body *body = pane_list_body(list);
  if (!body)
    return -1;
  // Set before the walk, because pane_add copies this flag into new panes, including any that a
  // redraw hook adds.
  set_flag(body->flags, WIND_FRAMES_SHOWN, show);
  // Redraw hooks may walk the list, so each pane is found again by index.
  for (int16_t index = 0; auto *pane = static_cast<Pane *>(list_seek(list, index)); ++index) {
    if (!framed(pane) || frames_shown(pane) == (show != 0))
      continue;
    // Asked before the area moves, as the answer depends on the pane's position.
    bool owned = pane_cursor_owns(pane);
    // A pane too small for its frame stays as it is, with frames hidden, and the others go on.
    if (!frame_cells(pane, show))
      continue;
    if (show) {
      pull_cursor_inside(pane);
      // Painted line by line, since pane_frame_paint does nothing until PANE_FRAMES_SHOWN is set
      // below. Hiding needs no such step: the usable area has grown over the line cells and the
      // redraw covers them.
      for (Line *line : {pane->top_line, pane->right_line})
        paint_line(line, 0);
      if (owns_left(pane))
        paint_line(pane->left_line, 0);
      if (owns_bottom(pane))
        paint_line(pane->bottom_line, 0);
    }
    pane_place(pane);
    set_flag(pane->flags, PANE_FRAMES_SHOWN, show); // before the hook, which may ask
    pane_draw(pane);
    if (owned)
      pane_cursor_view(pane, 1);
  }
  LIB_CHECK(pane_list_check(list));
  return 0;
}

Rail *pane_title_add(Pane *pane, const char *text, int foreground, int background, int paint,
                     int side, int alignment) {
  if (pane_validate(pane) != 0 || !text)
    return nullptr;
  Line *line = line_on_side(pane, side);
  if (line_validate(line) != 0)
    return nullptr;
  // Longer titles are cut to what a rail can hold.
  size_t length = std::strlen(text);
  if (length > RAIL_MAX_LENGTH)
    length = RAIL_MAX_LENGTH;
  Rail *rail = rail_add(line->rails, static_cast<int>(length));
  if (!rail)
    return nullptr;
  uint8_t *cells = rail_cells(rail);
  cell_put_string(cells, text, static_cast<uint16_t>(length));
  // With -1 the cells keep the colours the rail gave them.
  if (foreground != -1)
    cell_put_foreground(cells, static_cast<uint8_t>(foreground), rail->length);
  if (background != -1)
    cell_put_background(cells, static_cast<uint8_t>(background), rail->length);
  rail_move(rail, 1, 0, alignment, RAIL_HORIZONTAL);
  if (paint)
    rail_paint(rail, 1);
  return rail;
}

Scar *pane_scroll_bar_add(Pane *pane, int length, int argument, int foreground, int background,
                          int paint, int side, int flags) {
  if (pane_validate(pane) != 0)
    return nullptr;
  // Exactly one side is accepted; combined masks fail both tests.
  bool horizontal = side == PANE_TOP || side == PANE_BOTTOM;
  bool vertical = side == PANE_RIGHT || side == PANE_LEFT;
  Line *line = line_on_side(pane, side);
  if ((!horizontal && !vertical) || line_validate(line) != 0)
    return nullptr;
  // Top and bottom share one slot, left and right the other, so a pane has at most one bar in each
  // direction.
  Scar **slot = horizontal ? &pane->horizontal_bar : &pane->vertical_bar;
  if (*slot)
    return nullptr;
  // Cells kept free at each end of the line. On a horizontal line of 20 cells, 16 are usable; a
  // length of 5 gives a bar of 5, while 0 or 30 gives all 16.
  int inset = horizontal ? 2 : 1;
  int used = line_length(line) - 2 * inset;
  if (length > 0 && length < used)
    used = length;
  if (used < 1)
    return nullptr;
  Rail *rail = rail_add(line->rails, used);
  if (!rail)
    return nullptr;
  rail_move(rail, inset, 0, RAIL_END, horizontal ? RAIL_HORIZONTAL : RAIL_VERTICAL);
  uint8_t *cells = rail_cells(rail);
  if (foreground != -1)
    cell_put_foreground(cells, static_cast<uint8_t>(foreground), rail->length);
  if (background != -1)
    cell_put_background(cells, static_cast<uint8_t>(background), rail->length);
  Scar *bar = scar_attach(rail, argument, flags);
  // The pane does not know the rail yet, so it has to be taken off the line here.
  if (!bar) {
    rail_remove(rail);
    return nullptr;
  }
  *slot = bar;
  // The wish is stored, not the length used, so fit_bar can lengthen the bar again when the line
  // grows. 255 stands for the whole line, also for lengths that do not fit a byte.
  uint8_t asked = static_cast<uint8_t>(length <= 0 || length > 255 ? 255 : length);
  if (horizontal)
    pane->horizontal_bar_length = asked;
  else
    pane->vertical_bar_length = asked;
  // The side is remembered because fit_bar uses these flags to find the line the bar sits on.
  switch (side) {
  case PANE_TOP: pane->flags |= PANE_BAR_ON_TOP; break;
  case PANE_BOTTOM: pane->flags |= PANE_BAR_ON_BOTTOM; break;
  case PANE_RIGHT: pane->flags2 |= PANE_BAR_ON_RIGHT; break;
  default: pane->flags2 |= PANE_BAR_ON_LEFT; break;
  }
  if (paint) {
    scar_update(bar, 0, 0, 0, 1);
    rail_paint(bar->header.rail, 1);
  }
  return bar;
}

int pane_scroll_bar_remove(Pane *pane, int which) {
  if (pane_validate(pane) != 0 || which < 0 || which > 1)
    return -1;
  Scar **slot = which == 0 ? &pane->vertical_bar : &pane->horizontal_bar;
  // The pane forgets the bar first, even when the check below finds it invalid and the call
  // returns -1. The slot is then free for a new bar.
  if (which == 0) {
    pane->flags2 &= static_cast<uint8_t>(~(PANE_BAR_ON_LEFT | PANE_BAR_ON_RIGHT));
    pane->vertical_bar_length = 0;
  } else {
    pane->flags &= static_cast<uint8_t>(~(PANE_BAR_ON_TOP | PANE_BAR_ON_BOTTOM));
    pane->horizontal_bar_length = 0;
  }
  Scar *bar = *slot;
  *slot = nullptr;
  if (scar_validate(bar) != 0)
    return -1;
  Rail *rail = bar->header.rail;
  // Painted out while the rail still exists.
  rail_paint(rail, 0);
  return rail_remove(rail);
}

// Geometry

struct Box {
  // Plain ints, so that intermediate results are not cut to the 16 bits of the pane's own fields.
  int row, column, height, width;
};

// The four lines are tested as well as the flag, because a join can leave other panes with a null
// line through replace_line.
static bool fully_framed(const Pane *pane) {
  return framed(pane) && pane->top_line && pane->bottom_line && pane->left_line && pane->right_line;
}

// The area inside a framed pane's lines: with hidden frames the usable area
// also covers the line cells, which are taken off here (and put back by
// widen) so that the arithmetic is the same either way.
static Box inner_box(const Pane *pane, bool hidden_frame) {
  Box box = {pane->row, pane->column, pane->height, pane->width};
  if (!hidden_frame)
    return box;
  // A hidden frame on a 10 x 20 pane at 0, 0 that owns both lines leaves an inner box of 8 x 18 at
  // 1, 1.
  box.height -= 1 + owns_bottom(pane);
  box.width -= 1 + owns_left(pane);
  box.row += 1;
  box.column += owns_left(pane);
  return box;
}

// Undoes inner_box when ownership is the same. Ownership is passed in because a split changes it
// between the two calls.
static Box widen(Box box, bool left_owned, bool bottom_owned) {
  box.height += 1 + bottom_owned;
  box.width += 1 + left_owned;
  box.row -= 1;
  box.column -= left_owned;
  return box;
}

// The size is set before the cursor is pulled in, and origin and skip follow at the end. Nothing
// is drawn here.
static void set_box(Pane *pane, const Box &box) {
  pane->row = static_cast<uint16_t>(box.row);
  pane->column = static_cast<uint16_t>(box.column);
  pane->height = static_cast<uint16_t>(box.height);
  pane->width = static_cast<uint16_t>(box.width);
  pull_cursor_inside(pane);
  pane_place(pane);
}

// Asks the window, not the pane: a framed pane too small for its lines can be hidden while the
// window shows frames.
static bool frames_hidden_in(const Window_body *body) { return !(body->flags & WIND_FRAMES_SHOWN); }

// g: the separator between framed neighbours while frames are shown.
static int gap(const Pane *pane) { return framed(pane) && !frames_hidden_in(pane->body) ? 1 : 0; }

static uint8_t byte(int value) { return static_cast<uint8_t>(value); }

// Relation of a to b: 1 above, 2 below (by first rows), 3 left, 4 right
// (by first columns).
static int relation(const Pane *a, const Pane *b, bool vertical) {
  // Equal positions count as below or right; callers that care about a tie ask tied as well.
  if (vertical)
    return a->row < b->row ? 1 : 2;
  return a->column < b->column ? 3 : 4;
}

static bool tied(const Pane *a, const Pane *b, bool vertical) {
  return vertical ? a->row == b->row : a->column == b->column;
}

// Relation wanted, and the relation a candidate must have to the best so far.
static constexpr uint8_t find_table[8][2] = {
    {1, 2}, {2, 1}, {3, 4}, {4, 3}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
};

// The top and right lines are never shared out to a neighbour as owner, so each pane paints these
// two itself.
static void paint_top_right(Pane *pane) { pane_frame_paint(pane, 0, PANE_TOP | PANE_RIGHT); }

// Other panes may share a line that a join removes: they take the line that
// now covers its cells.
static void replace_line(List *list, const Line *old_line, Line *new_line) {
  // Without this test a null old line would match every empty slot and give frame lines to panes
  // that have none.
  if (!old_line)
    return;
  for (int16_t index = 0; auto *pane = static_cast<Pane *>(list_seek(list, index)); ++index)
    for (Line **line : {&pane->top_line, &pane->bottom_line, &pane->left_line, &pane->right_line})
      if (*line == old_line)
        *line = new_line;
}

// Whether a pane other than the two named also has the line as a frame line:
// a separator that runs on past the two panes cannot be removed by joining them.
static bool shared_beyond(List *list, const Line *line, const Pane *a, const Pane *b) {
  for (int16_t index = 0; auto *pane = static_cast<Pane *>(list_seek(list, index)); ++index)
    if (pane != a && pane != b &&
        (pane->top_line == line || pane->bottom_line == line || pane->left_line == line ||
         pane->right_line == line))
      return true;
  return false;
}

// Pointers are switched before the line goes, so no pane in the list is left with a pointer to it.
// A null replacement empties the slots.
static void remove_line(List *list, Line *line, Line *replacement) {
  if (line_validate(line) != 0)
    return;
  replace_line(list, line, replacement);
  line_remove(line);
}

// Lines of a split with the frame: the shared lines are handed over and the
// separator moved next to the old pane, whose new inner box is given.
static void share_lines(Pane *old_pane, Pane *new_pane, int kind, const Box &old_box) {
  // A new pane on the right has the old right line on its left, and one above has the old top line
  // below it. Otherwise both panes use the same left and bottom lines.
  new_pane->left_line = kind == 4 ? old_pane->right_line : old_pane->left_line;
  new_pane->bottom_line = kind == 1 ? old_pane->top_line : old_pane->bottom_line;
  switch (kind) {
  // Kind 1, new pane above: the old top line moves down to be the separator. If the new pane has
  // rows 1..5 and the old one now starts at row 7, the line goes to row 6 and the old right line
  // starts there.
  case 1:
    old_pane->top_line->fixed = byte(old_box.row - 1);
    old_pane->right_line->start = byte(old_box.row - 1);
    break;
  // Below or on the left, the separator is a line the new pane creates later. Here the old pane's
  // lines are only shortened to end or start at it.
  case 2: old_pane->right_line->end = byte(old_box.row + old_box.height); break;
  case 3: old_pane->top_line->start = byte(old_box.column - 1); break;
  default:
    old_pane->right_line->fixed = byte(old_box.column + old_box.width);
    old_pane->top_line->end = byte(old_box.column + old_box.width);
    break;
  }
}

static int frame_new_pane(Pane *old_pane, Pane *new_pane, int kind, const int styles[4],
                          Line *const old_lines[4]) {
  // Finds the shared lines in place and creates only the missing ones.
  if (pane_frame_add(new_pane, styles[0], styles[1], styles[2], styles[3]) != 0)
    return -1;
  Line *new_lines[4] = {new_pane->top_line, new_pane->bottom_line, new_pane->left_line,
                        new_pane->right_line};
  // Each side whose line differs from the old pane's line on that side takes its colours, so the
  // new frame looks like the old one.
  for (int side = 0; side < 4; ++side)
    if (old_lines[side] && new_lines[side] && old_lines[side] != new_lines[side])
      line_attribute(new_lines[side], old_lines[side]->foreground, old_lines[side]->background);
  // The separator was created as the new pane's right or top line, and the old pane now points at
  // it too.
  if (kind == 3)
    old_pane->left_line = new_pane->right_line;
  if (kind == 2)
    old_pane->bottom_line = new_pane->top_line;
  return 0;
}

// Takes the new pane's box off the old one, leaving f cells of separator
// between them. A new pane above or on the left also takes the cell left
// over when halving (remainder); below or on the right it does not.
static Box cut_off(Box &box, int kind, int size, int remainder, int f) {
  Box cut = box;
  switch (kind) {
  case 1:
    cut.height = size + remainder;
    box.row += size + remainder + f;
    box.height -= size + remainder + f;
    break;
  case 2:
    cut.row = box.row + box.height - size;
    cut.height = size;
    box.height -= size + f;
    break;
  case 3:
    cut.width = size + remainder;
    box.column += size + remainder + f;
    box.width -= size + remainder + f;
    break;
  default:
    cut.column = box.column + box.width - size;
    cut.width = size;
    box.width -= size + f;
    break;
  }
  return cut;
}

Pane *pane_split(Pane *pane, Pane_redraw redraw, int size, int foreground, int background,
                 int kind) {
  if (pane_validate(pane) != 0 || kind < 1 || kind > 4)
    return nullptr;
  // Asked before the pane shrinks and its cursor may be pulled in.
  bool owned = pane_cursor_owns(pane);
  int f = fully_framed(pane) ? 1 : 0;
  bool hidden = f && !frames_shown(pane);
  Box box = inner_box(pane, hidden);
  bool across = kind >= 3;
  int dimension = across ? box.width : box.height;
  // Each part needs at least one cell, plus one for the separator between framed panes.
  if (dimension < f + 2)
    return nullptr;
  int remainder = 0;
  // A size that leaves no room for the other part, or none at all, means halving. Keyboard
  // commands pass 0 for this.
  if (size < 1 || size > dimension - 1 - f) {
    size = (dimension - f) / 2;
    remainder = (dimension - f) % 2;
  }
  Box new_box = cut_off(box, kind, size, remainder, f);
  bool old_left = owns_left(pane), old_bottom = owns_bottom(pane);
  // A separator has one owner. On the right, the new pane's left line is the old pane's right
  // line; above, its bottom line is the old pane's top line. Neither is owned by the new pane.
  bool new_left = kind == 4 ? false : old_left;
  bool new_bottom = kind == 1 ? false : old_bottom;
  // The other way round, the old pane loses its left or bottom line when the new pane's right or
  // top line takes that place.
  if (kind == 3)
    old_left = false;
  if (kind == 2)
    old_bottom = false;
  // Styles and lines are noted now, because share_lines and frame_new_pane change the old pane's
  // slots.
  int styles[4] = {line_style(pane->top_line), line_style(pane->bottom_line),
                   line_style(pane->left_line), line_style(pane->right_line)};
  Line *const old_lines[4] = {pane->top_line, pane->bottom_line, pane->left_line, pane->right_line};
  set_flag(pane->flags, PANE_OWNS_LEFT_LINE, old_left);
  set_flag(pane->flags, PANE_OWNS_BOTTOM_LINE, old_bottom);
  // The ownership flags are already updated, so the box is widened by the lines the pane will own
  // after the split.
  set_box(pane, hidden ? widen(box, old_left, old_bottom) : box);
  pane_draw(pane);

  // The window's flag decides here, not the old pane's, because pane_add takes the new pane's
  // frame state from the window.
  if (f && frames_hidden_in(pane->body))
    new_box = widen(new_box, new_left, new_bottom);
  // Resolved here, since pane_add would take -1 as the window's default colours instead of the
  // split pane's.
  int fg = foreground == -1 ? pane->foreground : foreground;
  int bg = background == -1 ? pane->background : background;
  Pane *fresh = pane_add(list_of(pane), redraw, new_box.row, new_box.column, new_box.height,
                         new_box.width, fg, bg);
  if (!fresh)
    return nullptr;
  fresh->cursor_on = pane->cursor_on;
  // Must precede frame_new_pane: the new pane's left and bottom lines are shared in first, and for
  // lines already present pane_frame_add goes by these flags.
  set_flag(fresh->flags, PANE_OWNS_LEFT_LINE, new_left);
  set_flag(fresh->flags, PANE_OWNS_BOTTOM_LINE, new_bottom);
  if (f) {
    share_lines(pane, fresh, kind, box);
    if (frame_new_pane(pane, fresh, kind, styles, old_lines) != 0)
      return nullptr;
    // Only the lines along the split direction got shorter, so only the bar on them needs fitting.
    fit_bar(pane, across ? 1 : 0);
    // 0x33 is top and right plus left and bottom where owned, so shared lines are painted by their
    // owner.
    pane_frame_paint(pane, 0, 0x33);
    pane_frame_paint(fresh, 0, 0x33);
  }
  // The old pane stays current. Its cursor is shown again because its place may have changed.
  if (owned)
    pane_cursor_view(pane, 1);
  LIB_CHECK(pane_list_check(list_of(pane)));
  return fresh;
}

Pane *pane_find(Pane *pane, int direction) {
  if (pane_validate(pane) != 0 || direction < 0 || direction > 7)
    return nullptr;
  List *list = list_of(pane);
  // The search starts from the cursor, not the pane's corner, so with several neighbours on one
  // side the one level with the cursor is found.
  int x = pane->column + pane->cursor_column, y = pane->row + pane->cursor_row;
  // Directions 0..3 look for the nearest pane above, below, left and right, 4..7 for the farthest.
  // For 0 a candidate above wins if it lies below the best so far, for 4 if it lies above it.
  int wanted = find_table[direction][0], better = find_table[direction][1];
  bool vertical = wanted <= 2;
  Pane *best = nullptr;
  for (int16_t index = 0; auto *other = static_cast<Pane *>(list_seek(list, index)); ++index) {
    if (other->flags2 & PANE_SEARCH_EXEMPT)
      continue;
    bool holds_x = x >= other->column && x < other->column + other->width;
    bool holds_y = y >= other->row && y < other->row + other->height;
    // Only panes in the cursor's column or row, but not both, qualify. This drops diagonal
    // neighbours and also the pane itself, which holds the cursor in both.
    if (holds_x == holds_y)
      continue;
    int found = holds_x ? relation(other, pane, true) : relation(other, pane, false);
    if (found != wanted)
      continue;
    // Among panes starting at the same row or column, the later one in the list wins.
    if (!best || tied(other, best, vertical) || relation(other, best, vertical) == better)
      best = other;
  }
  return best;
}

// Neighbours count only when they share the whole edge, with the same start and extent, so that
// the two areas together form a rectangle.
Pane *pane_adjacent(Pane *pane, int side) {
  if (pane_validate(pane) != 0 || side < 1 || side > 4)
    return nullptr;
  Pane *other = pane_find(pane, side - 1);
  if (!other)
    return nullptr;
  // With frames shown, one line cell lies between the panes: a pane of 5 rows at row 1 is adjacent
  // to one at row 7. With hidden frames the areas touch.
  int g = gap(pane);
  bool same_columns = other->column == pane->column && other->width == pane->width;
  bool same_rows = other->row == pane->row && other->height == pane->height;
  switch (side) {
  case 1: return same_columns && other->row + other->height + g == pane->row ? other : nullptr;
  case 2: return same_columns && other->row == pane->row + pane->height + g ? other : nullptr;
  case 3: return same_rows && other->column + other->width + g == pane->column ? other : nullptr;
  default: return same_rows && other->column == pane->column + pane->width + g ? other : nullptr;
  }
}

int pane_join(Pane *pane, int side) {
  Pane *other = pane_adjacent(pane, side);
  if (!other)
    return -1;
  // A separator is the top line of the lower pane or the right line of the left one.
  Line *separator = side == 1   ? pane->top_line
                    : side == 2 ? other->top_line
                    : side == 3 ? other->right_line
                                : pane->right_line;
  // Tested before anything changes, so a refused join leaves both panes as they were.
  if (separator && shared_beyond(list_of(pane), separator, pane, other))
    return -1;
  bool owned = pane_cursor_owns(pane);
  int g = gap(pane);
  Box box = {pane->row, pane->column, pane->height, pane->width};
  // The separator's cell goes to the joined pane: 5 rows and 5 rows with a line between give 11.
  if (side <= 2)
    box.height += other->height + g;
  else
    box.width += other->width + g;
  if (side == 1)
    box.row = other->row;
  if (side == 3)
    box.column = other->column;
  // Taken off the screen while the line still has its old position.
  if (g) {
    Line *separators[4] = {pane->top_line, other->top_line, other->right_line, pane->right_line};
    paint_line(separators[side - 1], 1);
  }
  List *list = list_of(pane);
  // The removed pane's top line lies under the joined pane's top line, except when joining below,
  // where it is the separator and nothing takes its place. The right line works the same way for a
  // join on the left.
  Line *covered_top = side == 2 ? nullptr : pane->top_line;
  Line *covered_right = side == 3 ? nullptr : pane->right_line;
  if (framed(pane) && fully_framed(other)) {
    // The surviving pane's own lines are stretched or moved to the outer edge. A left or bottom
    // line of the other pane is taken over together with its ownership.
    switch (side) {
    case 1:
      pane->top_line->fixed = other->top_line->fixed;
      pane->right_line->start = other->right_line->start;
      break;
    case 2:
      pane->right_line->end = other->right_line->end;
      pane->bottom_line = other->bottom_line;
      set_flag(pane->flags, PANE_OWNS_BOTTOM_LINE, owns_bottom(other));
      break;
    case 3:
      pane->top_line->start = other->top_line->start;
      pane->left_line = other->left_line;
      set_flag(pane->flags, PANE_OWNS_LEFT_LINE, owns_left(other));
      break;
    default:
      pane->top_line->end = other->top_line->end;
      pane->right_line->fixed = other->right_line->fixed;
      break;
    }
    fit_bar(pane, side <= 2 ? 0 : 1);
  }
  // The other pane's top and right lines are its own and go with it, unless the surviving pane
  // uses the same line.
  if (other->top_line != pane->top_line)
    remove_line(list, other->top_line, covered_top);
  if (other->right_line != pane->right_line)
    remove_line(list, other->right_line, covered_right);
  // Left and bottom lines need no removal: each belongs to a neighbour or was just taken over.
  other->top_line = other->right_line = nullptr;
  // Selected before the removal, which would otherwise leave the window with no current pane.
  if (pane->body->current_pane == other)
    pane_select(pane);
  if (pane_remove(other) != 0)
    return -1;
  // The area grows only once the other pane is gone, so the redraw does not run with two panes
  // over the same cells.
  set_box(pane, box);
  pane_draw(pane);
  paint_top_right(pane);
  if (owned)
    pane_cursor_view(pane, 1);
  LIB_CHECK(pane_list_check(list));
  return 0;
}

// A positive amount grows the pane on the given side at the neighbour's cost, a negative one
// shrinks it.
int pane_shift(Pane *pane, int amount, int side) {
  if (amount == 0)
    return -1;
  Pane *other = pane_adjacent(pane, side);
  if (!other)
    return -1;
  bool rows = side <= 2;
  // First is the upper or left pane, second the lower or right one; move is then positive when the
  // separator goes down or right.
  Pane *first = side == 2 || side == 4 ? pane : other;
  Pane *second = first == pane ? other : pane;
  int move = side == 2 || side == 4 ? amount : -amount;
  Pane *shrinking = move > 0 ? second : first;
  int magnitude = move > 0 ? move : -move;
  // One cell must remain. Hidden frame lines lie inside the area and count as well: a shift by 2
  // needs 3 rows, or 5 if the shrinking pane has hidden frames and owns its bottom line.
  int needed = magnitude + 1;
  if (framed(shrinking) && !frames_shown(shrinking))
    needed += 1 + (rows ? owns_bottom(shrinking) : owns_left(shrinking));
  if ((rows ? shrinking->height : shrinking->width) < needed)
    return -1;
  // Asked before the boxes change. At most one can be true, since only the current pane owns the
  // cursor.
  bool first_owned = pane_cursor_owns(first), second_owned = pane_cursor_owns(second);
  bool lines = fully_framed(first) && fully_framed(second);
  // The separator is taken off at its old place before it moves.
  if (lines && gap(pane))
    paint_line(rows ? second->top_line : first->right_line, 1);
  Box a = {first->row, first->column, first->height, first->width};
  Box b = {second->row, second->column, second->height, second->width};
  // What one pane gains the other loses. With 5 rows each and the second at row 7, a move of 2
  // gives 7 rows, and 3 rows from row 9.
  if (rows) {
    a.height += move, b.row += move, b.height -= move;
  } else {
    a.width += move, b.column += move, b.width -= move;
  }
  set_box(first, a);
  set_box(second, b);
  if (lines) {
    // The separator moves, and the lines that end or start on it follow. The first pane's bottom
    // line is this same separator, so it is not moved again.
    if (rows) {
      second->top_line->fixed = byte(second->top_line->fixed + move);
      second->right_line->start = byte(second->right_line->start + move);
      first->right_line->end = byte(first->right_line->end + move);
    } else {
      first->right_line->fixed = byte(first->right_line->fixed + move);
      first->top_line->end = byte(first->top_line->end + move);
      second->top_line->start = byte(second->top_line->start + move);
    }
    fit_bar(first, rows ? 0 : 1);
    fit_bar(second, rows ? 0 : 1);
  }
  paint_top_right(first);
  paint_top_right(second);
  pane_draw(second);
  pane_draw(first);
  if (first_owned)
    pane_cursor_view(first, 1);
  else if (second_owned)
    pane_cursor_view(second, 1);
  LIB_CHECK(pane_list_check(list_of(pane)));
  return 0;
}

int pane_search_exempt(Pane *pane, int on) {
  if (pane_validate(pane) != 0)
    return -1;
  set_flag(pane->flags2, PANE_SEARCH_EXEMPT, on);
  return 0;
}

// The next (step 1) or previous (step -1) pane that is not search exempt,
// round the list; null when there is none but the pane itself.
static Pane *neighbour_in_list(List *list, Pane *pane, int step) {
  int count = list->count, index = 0;
  // Finds the pane's place by address; the list is walked by index.
  while (index < count && list_seek(list, static_cast<int16_t>(index)) != pane)
    ++index;
  for (int k = 1; k < count; ++k) {
    // The second modulo is for stepping back, as % keeps the sign in C++: from index 0 of 3, (-1 %
    // 3 + 3) % 3 is 2, the last pane. k stays below count, so the walk never returns to its start.
    int at = ((index + step * k) % count + count) % count;
    auto *other = static_cast<Pane *>(list_seek(list, static_cast<int16_t>(at)));
    if (!(other->flags2 & PANE_SEARCH_EXEMPT))
      return other;
  }
  return nullptr;
}

static int select_found(Pane *pane) { return pane ? pane_select(pane) : -1; }

int pane_command(List *list, int code, int character) {
  (void)character;
  Window_body *body = pane_list_body(list);
  if (!body)
    return -1;
  Pane *pane = body->current_pane;
  if (pane_validate(pane) != 0)
    return -1;
  int row = pane->cursor_row, column = pane->cursor_column;
  switch (code) {
  // At the pane's edge the move is refused with -1 and the cursor stays.
  case 1: return pane_cursor_move(pane, row - 1, column);
  case 2: return pane_cursor_move(pane, row + 1, column);
  case 3: return pane_cursor_move(pane, row, column - 1);
  case 4: return pane_cursor_move(pane, row, column + 1);
  // Having no other pane to go to is not an error and gives 0.
  case 13:
  case 14: {
    Pane *next = neighbour_in_list(list, pane, code == 13 ? 1 : -1);
    return next ? pane_select(next) : 0;
  }
  case 31:
  case 32: return pane_frames_show(list, code == 31);
  default: break;
  }
  // Codes 5..12 are the directions 0..7 of pane_find.
  if (code >= 5 && code <= 12)
    return select_found(pane_find(pane, code - 5));
  // Codes 15..18 split in half, with the new pane above, below, left or right. It takes over the
  // redraw hook and becomes current.
  if (code >= 15 && code <= 18)
    return select_found(pane_split(pane, pane->redraw, 0, -1, -1, code - 14));
  if (code >= 19 && code <= 22)
    return pane_join(pane, code - 18);
  // Codes 23..26 shrink the pane by one cell on sides 1..4, and 27..30 grow it by one.
  if (code >= 23 && code <= 26)
    return pane_shift(pane, -1, code - 22);
  if (code >= 27 && code <= 30)
    return pane_shift(pane, 1, code - 26);
  return -1;
}
