// Windows: the window list, stacking, routing of window-wide output and the
// layered redraw that rebuilds any part of the screen from the window images.
#include "lib/wind.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "lib/cell.h"
#include "lib/check.h"
#include "lib/line.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/view.h"

// Keeps the windows of one View in two lists: one with the windows made, and one with the shown
// windows from bottom to top, whose levels are also kept in a table indexed by owner number.
// Output to a window goes through write_area() into its image, to the screen, or both. When a
// window is shown, moved or hidden, its level and place are settled first; then redraw() walks the
// shown list from the top down and hands the affected bytes to the windows' images. The top
// window's image can lag behind the screen, so wind_save() must read it back before that window is
// covered, moved or hidden.
static const char signature[4] = {'W', 'I', 'N', 'D'};
static const char header_signature[4] = {'W', 'L', 'S', 'T'};
// The last row and column are inclusive: row 3 with height 2 ends at row 4. A size below 1 is a
// legal value meaning an empty rectangle, so test empty() before using one.
struct Rect {
  int row, column, height, width;
  int last_row() const { return row + height - 1; }
  int last_column() const { return column + width - 1; }
  bool empty() const { return height < 1 || width < 1; }
};

// Rectangles that do not meet give a height or width of 0 or less rather than an error. Columns
// 0-4 and 10-14 give column 10, last column 4 and width -5, which empty() reports.
static Rect intersect(const Rect &a, const Rect &b) {
  int row = a.row > b.row ? a.row : b.row;
  int column = a.column > b.column ? a.column : b.column;
  int last_row = a.last_row() < b.last_row() ? a.last_row() : b.last_row();
  int last_column = a.last_column() < b.last_column() ? a.last_column() : b.last_column();
  return {row, column, last_row - row + 1, last_column - column + 1};
}

// The result also holds cells that lie in neither rectangle, so whoever redraws it must be able to
// rebuild those as well.
static Rect enclose(const Rect &a, const Rect &b) {
  int row = a.row < b.row ? a.row : b.row;
  int column = a.column < b.column ? a.column : b.column;
  int last_row = a.last_row() > b.last_row() ? a.last_row() : b.last_row();
  int last_column = a.last_column() > b.last_column() ? a.last_column() : b.last_column();
  return {row, column, last_row - row + 1, last_column - column + 1};
}

// Blank rows and columns at the top, bottom, left and right per border style.
static constexpr uint8_t border_widths[4][4] = {
    {0, 0, 0, 0},
    {1, 1, 1, 1},
    {1, 1, 2, 2},
    {2, 2, 4, 4},
};

// Line styles of the top, bottom, left and right frame lines per frame style.
static constexpr uint8_t frame_styles[5][4] = {
    {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 0, 0}, {0, 0, 1, 1}, {2, 3, 2, 2},
};

// Index of the first bit set among `count` bits starting at `first`, or -1.
static int first_bit(unsigned value, int first, int count) {
  // The result counts from `first`, not from bit 0, and the lowest set bit wins when several are
  // set.
  for (int bit = 0; bit < count; ++bit)
    if (value & (1u << (first + bit)))
      return bit;
  return -1;
}

// The levels table doubles as the sign of life: wind_list_kill() nulls it, and from then on the
// list is refused here.
static Wind_header *header_of(List *list) {
  Wind_header *header = wind_list_header(list);
  return header && header->levels ? header : nullptr;
}

// The header is stored in the list's extra area, so the list can be found from it and a window
// needs no list pointer of its own.
static List *list_of(const Window *window) { return list_infer(window->header); }

// Owner 0 belongs to the backdrop, so a window holding 0 is hidden. The number is given in
// wind_show() and taken back in wind_hide().
static bool shown(const Window *window) { return window->body->owner != 0; }
static bool on_top(const Window *window) { return window->body->flags & WIND_ON_TOP; }
static bool delayed(const Window *window) { return window->body->flags & WIND_DELAYED; }
static bool writes_image(const Window *window) { return pane_window_to_image(window->body); }
static bool writes_screen(const Window *window) { return pane_window_to_screen(window->body); }

// Levels run from 1 at the bottom. A hidden window yields 0, and so does a window between
// count_out() and count_in(), although it still has its owner number.
static int level_of(const Window *window) {
  return shown(window) ? window->header->levels[window->body->owner] : 0;
}

static Rect outer(const Window *window) {
  const Window_body *body = window->body;
  return {body->row, body->column, body->height, body->width};
}

// The shadow counts here but not in outer(). Use the extent for what must be repainted or must fit
// on the screen, and outer() for what the window hides completely.
static Rect extent(const Window *window) {
  Rect rect = outer(window);
  rect.height += window->shadow_rows;
  rect.width += window->shadow_columns;
  return rect;
}

// The shadow's right part runs down from the window's second row; its bottom
// part runs along from the window's third column to the extent's right edge.
static Rect right_shadow(const Window *window) {
  Rect body = outer(window);
  return {body.row + 1, body.column + body.width, body.height - 1, window->shadow_columns};
}

// With a window at column 5, width 10 and a shadow of 2 columns, this covers columns 7 to 16. The
// right shadow ends on the window's last row, so the two parts never overlap.
static Rect bottom_shadow(const Window *window) {
  Rect body = outer(window);
  return {body.row + body.height, body.column + 2, window->shadow_rows,
          body.width + window->shadow_columns - 2};
}

static Rect screen_rect(const View *view) {
  return {0, 0, view->current.rows, view->current.columns};
}

// Background in the high four bits, foreground in the low four: background 1 and foreground 7 give
// 0x17.
static uint8_t window_attribute(const Window_body *body) {
  return static_cast<uint8_t>(body->background * 16 + body->foreground);
}

// Callback for the line list made in wind_add(). The owner pointer is the window itself, and going
// through wind_area_write() gives line drawing the same clipping and image or screen routing as
// other output.
static int paint_lines(void *owner, int row, int column, int height, int width,
                       const uint8_t *cells) {
  return wind_area_write(static_cast<Window *>(owner), row, column, height, width, cells);
}

// Levels change by one for every shown window at or above `from`.
static void shift_levels(Wind_header *header, int from, int by, const Window *except) {
  // `from` must be at least 1, or the zero entries of unused owner numbers would be shifted into
  // levels.
  for (int owner = 1; owner < WIND_OWNERS; ++owner)
    if (header->levels[owner] >= from && (!except || owner != except->body->owner))
      header->levels[owner] = static_cast<int8_t>(header->levels[owner] + by);
}

// A number counts as free when its level is 0. A window taken out by count_out() looks free too,
// so wind_show() picks a number before it counts anything out.
static int free_owner(const Wind_header *header, bool highest) {
  for (int step = 1; step < WIND_OWNERS; ++step) {
    int owner = highest ? WIND_OWNERS - step : step;
    if (header->levels[owner] == 0)
      return owner;
  }
  return 0;
}

// Takes a shown window out of the stacking; it keeps its owner number.
static void count_out(Window *window) {
  // The level is read first because the table entry is cleared below. With levels A1 B2 C3, taking
  // out B moves C to 2 and leaves no gap for levels_sound() to find.
  Wind_header *header = window->header;
  int level = level_of(window);
  list_delete(header->shown, window);
  shift_levels(header, level + 1, -1, window);
  header->levels[window->body->owner] = 0;
  --header->shown_count;
}

// Run this after every change to the shown list. The mark decides whether the window's screen
// writes are forced past the owner map, so the old top must lose it before the new one gets it.
static void mark_top(Wind_header *header) {
  auto *top = static_cast<Window *>(list_tail(header->shown));
  // The old top may already have been removed; the signature check keeps the flag from being
  // changed in a window that is no longer live.
  if (header->top && header->top != top && wind_validate(header->top) == 0)
    header->top->body->flags &= static_cast<uint8_t>(~WIND_ON_TOP);
  header->top = top;
  if (top)
    top->body->flags |= WIND_ON_TOP;
}

// Resolves one axis, and the result may lie off the screen. On 80 columns a window 20 wide with a
// 2-column shadow and argument 0 gets column 40 - 10 = 30 when centred, which ignores the shadow,
// and 80 - 22 = 58 when set to the right, which counts it.
static int placed(int mode, int current, int argument, int screen, int size, int extent_size,
                  int other) {
  switch (mode) {
  case 0: return current;
  case 1: return current + argument;
  case 3: return argument + screen / 2 - size / 2;
  case 4: return argument + screen - extent_size;
  case 5: return other + argument;
  default: return argument;
  }
}

// The far edge is tested first and the near edge last, so something larger than the screen starts
// at 0 and loses its far end. Position 70 with extent 22 on 80 becomes 58; extent 100 gives -20
// and then 0.
static int clamped(int value, int extent_size, int screen) {
  if (value + extent_size > screen)
    value = screen - extent_size;
  return value < 0 ? 0 : value;
}

// The remembered mode and argument of one axis after a placement by mode
// with argument that gave position (unclamped).
static void remember(int mode, int argument, int position, uint8_t *kept_mode, int16_t *kept) {
  switch (mode) {
  case WIND_COLUMN_KEEP: return;
  // Only the argument moves and the mode stays: a centred window nudged one column to the right is
  // afterwards centred with offset 1, and remains so after a resize.
  case WIND_COLUMN_RELATIVE: *kept = static_cast<int16_t>(wind_bound(*kept + argument)); return;
  case WIND_COLUMN_CENTRE:
  case WIND_COLUMN_RIGHT: *kept_mode = static_cast<uint8_t>(mode); break;
  // The other window may move or go away later, so the resolved position is kept instead of the
  // relation.
  case WIND_COLUMN_OTHER: *kept_mode = WIND_COLUMN_ABSOLUTE, argument = position; break;
  default: *kept_mode = WIND_COLUMN_ABSOLUTE; break;
  }
  *kept = static_cast<int16_t>(argument < INT16_MIN   ? INT16_MIN
                               : argument > INT16_MAX ? INT16_MAX
                                                      : argument);
}

// The placement word holds the column mode in bits 0-3 and the row mode in bits 4-7. The unclamped
// result goes to remember() and the clamped one to the body, so a window pushed inwards by a small
// screen can return to its wanted place when the screen grows.
static void place(Window *window, const Window *other, int row, int column, uint16_t placement) {
  Window_body *body = window->body;
  const View *view = body->view;
  Rect area = extent(window);
  int rows = view->current.rows, columns = view->current.columns;
  int row_mode = (placement >> 4) & 0xF, column_mode = placement & 0xF;
  int new_row = placed(row_mode, body->row, row, rows, body->height, area.height,
                       other ? other->body->row : 0);
  int new_column = placed(column_mode, body->column, column, columns, body->width, area.width,
                          other ? other->body->column : 0);
  uint8_t kept_row_mode = window->place_row_mode, kept_column_mode = window->place_column_mode;
  remember(row_mode, row, new_row, &kept_row_mode, &window->place_row);
  remember(column_mode, column, new_column, &kept_column_mode, &window->place_column);
  window->place_row_mode = kept_row_mode & 0xF;
  window->place_column_mode = kept_column_mode & 0xF;
  body->row = static_cast<uint16_t>(clamped(new_row, area.height, rows));
  body->column = static_cast<uint16_t>(clamped(new_column, area.width, columns));
}

// Places the window again from its remembered placement on the screen as it
// is now.
static void place_again(Window *window) {
  Window_body *body = window->body;
  const View *view = body->view;
  Rect area = extent(window);
  int rows = view->current.rows, columns = view->current.columns;
  // No other window is needed: remember() stores only absolute, centred or right-hand placements.
  // A window asked for at column 70 with extent 22 sits at 58 on 80 columns and returns to 70 on
  // 132.
  int row = placed(window->place_row_mode, body->row, window->place_row, rows, body->height,
                   area.height, 0);
  int column = placed(window->place_column_mode, body->column, window->place_column, columns,
                      body->width, area.width, 0);
  body->row = static_cast<uint16_t>(clamped(row, area.height, rows));
  body->column = static_cast<uint16_t>(clamped(column, area.width, columns));
}

// Puts the window into the stacking at the level its placement asks for and
// returns that level. The others' levels are those after count_out.
static int count_in(Window *window, const Window *other, int wanted, int stacking) {
  Wind_header *header = window->header;
  // The count includes the window being put in, so `count` itself is the top level and the
  // default.
  int count = ++header->shown_count;
  int level = count;
  // A wanted level outside 1 to count - 1 means the top. That is how a hidden window, whose old
  // level is 0, comes up in front when its placement names no level.
  if (stacking == 0 || stacking == 3) {
    if (wanted >= 1 && wanted < count)
      level = wanted;
  } else if (stacking == 2) {
    level = 1;
  } else if ((stacking == 4 || stacking == 5) && other && other != window && shown(other)) {
    // The other window's level is read after count_out(), so it is already correct if the moved
    // window lay beneath it. Going below takes the other's level and pushes the other up; going
    // above takes the next one.
    int other_level = header->levels[other->body->owner];
    level = stacking == 5 ? other_level : other_level + 1;
  }
  if (level < count) {
    // List positions count from 0 and levels from 1. With A1 B2 C3 and a new window below B, the
    // level is 2 and the position 1, after which B becomes 3 and C becomes 4.
    list_seek(header->shown, static_cast<int16_t>(level - 1));
    list_insert(header->shown, window, 0);
    shift_levels(header, level, +1, window);
  } else {
    list_append(header->shown, window, 0);
  }
  header->levels[window->body->owner] = static_cast<int8_t>(level);
  return level;
}

// Does nothing unless the window wants a cursor and has a live current pane, so it may be called
// for any live window.
static void show_cursor_of(Window *window) {
  Window_body *body = window->body;
  if ((body->flags & WIND_CURSOR_SHOWN) && pane_validate(body->current_pane) == 0)
    pane_cursor_view(body->current_pane, 1);
}

// Hands the window's claim in one rectangle over: image cells stepped over
// outside the part, shadows by attribute only.
static void claim(const Window *window, int owner, const Rect &area) {
  const Window_body *body = window->body;
  View *view = body->view;
  // The shadow takes only attribute bytes, so the characters of the window beneath stay visible
  // and stay owned by that window.
  Rect parts[2] = {intersect(right_shadow(window), area), intersect(bottom_shadow(window), area)};
  for (const Rect &part : parts)
    if (!part.empty())
      view_overwrite_attribute(view, owner, body->owner, 0, part.row, part.column, part.height,
                               part.width, window->shadow_attribute);
  Rect part = intersect(outer(window), area);
  if (part.empty())
    return;
  // Points at the image cell under the part's first corner. For a window at row 2, column 10,
  // width 20 and a part at row 3, column 15, that is cell 1 * 20 + 5 = 25; the skip then steps
  // over the rest of each image row.
  const uint8_t *cells =
      body->image +
      ((part.row - body->row) * body->width + (part.column - body->column)) * CELL_BYTES;
  view_overwrite_buffer(view, owner, body->owner, 0, part.row, part.column, part.height, part.width,
                        cells, body->width - part.width);
}

// What remains of the area once a window body covers it from side to side;
// false when nothing remains.
static bool shrink(Rect &area, const Rect &body) {
  // The area shrinks only when the body spans it fully in one direction and reaches an edge. A
  // body in the middle or over a corner leaves it whole; the owner map then still protects the
  // cells already claimed.
  Rect part = intersect(body, area);
  if (part.empty())
    return true;
  bool top = body.row <= area.row, left = body.column <= area.column;
  bool bottom = body.last_row() >= area.last_row();
  bool right = body.last_column() >= area.last_column();
  if (top && bottom && left && right)
    return false;
  // Both far edges are taken before the area's row or column moves, since last_row() and
  // last_column() are computed from them. An area of columns 0-79 with a body over columns 0-29 at
  // full height becomes columns 30-79.
  int last_row = area.last_row(), last_column = area.last_column();
  if (top && bottom && left)
    area.column = body.last_column() + 1;
  else if (top && bottom && right)
    last_column = body.column - 1;
  else if (top && left && right)
    area.row = body.last_row() + 1;
  else if (bottom && left && right)
    last_row = body.row - 1;
  area.height = last_row - area.row + 1;
  area.width = last_column - area.column + 1;
  return true;
}

// Only bytes that `owner` still holds are handed out. Working from the top down, each window takes
// its share first, so a lower window finds those bytes gone and cannot draw over it. To rebuild an
// area completely, give it to owner 0 beforehand, as wind_show() does.
static void redraw(Wind_header *header, int owner, int level, Rect area) {
  area = intersect(area, screen_rect(header->view));
  if (area.empty())
    return;
  // Level 0 means no limit, so all shown windows may claim. A caller repairing the place of a
  // hidden window passes its old level, because the windows further up already own their cells.
  if (level == 0)
    level = 255;
  View *view = header->view;
  // The walk uses the list's own position, so nothing called inside the loop may walk or seek the
  // shown list.
  for (auto *window = static_cast<Window *>(list_tail(header->shown)); window;
       window = static_cast<Window *>(list_prev(header->shown))) {
    // The extent is tested, not the body, because a window may reach the area with its shadow
    // alone.
    if (intersect(extent(window), area).empty())
      continue;
    if (level_of(window) <= level)
      claim(window, owner, area);
    // Windows above the level limit are not drawn but still cut the area. The body is used without
    // its shadow, since characters under a shadow must still come from below.
    if (!shrink(area, outer(window)))
      return;
  }
  // What no window took goes to the backdrop first, because the unforced backdrop write below
  // changes only bytes of owner 0.
  if (owner != 0)
    view_assign_cell(view, owner, 0, 0, area.row, area.column, area.height, area.width);
  view_write_backdrop(view, 0, area.row, area.column, area.height, area.width);
}

// Area writes clamp their rectangle's corner into the window before the
// size applies, so a run that starts above or left of the window still lands
// whole from its first cell; only what passes the bottom or right edge is cut.
static Rect clamp_to_window(const Window *window, int row, int column, int height, int width) {
  const Window_body *body = window->body;
  // In a window 10 columns wide, column -3 becomes 0 and column 12 becomes 9. A run of width 5 at
  // column -3 therefore keeps all five cells, while one at column 12 is cut to a single cell.
  auto clamp = [](int value, int limit) {
    return value < 0 ? 0 : value >= limit ? limit - 1 : value;
  };
  Rect rect = {clamp(row, body->height), clamp(column, body->width), height < 1 ? 1 : height,
               width < 1 ? 1 : width};
  if (rect.height > body->height - rect.row)
    rect.height = body->height - rect.row;
  if (rect.width > body->width - rect.column)
    rect.width = body->width - rect.column;
  return rect;
}

// `part` is in window coordinates and must already lie inside the window, because the image copy
// has no bounds check. With `cells`, `stride` is the width of a source row in cells; when `cells`
// is null, the one cell at `fill` is repeated and the stride is unused.
static void write_area(Window *window, const Rect &part, const uint8_t *cells, int stride,
                       const uint8_t *fill) {
  Window_body *body = window->body;
  if (writes_image(window))
    for (int row = 0; row < part.height; ++row) {
      uint8_t *target = body->image + ((part.row + row) * body->width + part.column) * CELL_BYTES;
      if (cells)
        std::memcpy(target, cells + row * stride * CELL_BYTES, part.width * CELL_BYTES);
      else
        cell_put_cell(target, fill, static_cast<uint16_t>(part.width));
    }
  if (!writes_screen(window))
    return;
  // Window coordinates become screen coordinates here. The top window's write is forced past the
  // owner map; the others change only the bytes they hold.
  int row = body->row + part.row, column = body->column + part.column;
  if (cells)
    view_write_buffer(body->view, body->owner, on_top(window), row, column, part.height, part.width,
                      cells, stride - part.width);
  else
    view_write_character(body->view, body->owner, on_top(window), row, column, part.height,
                         part.width, fill[CELL_CHARACTER], fill[CELL_ATTRIBUTE]);
}

static void take_options(Window *window, uint16_t options) {
  window->options = options;
  if (options & WIND_SHADOW_1)
    window->shadow_rows = 1, window->shadow_columns = 1;
  else if (options & WIND_SHADOW_2)
    window->shadow_rows = 1, window->shadow_columns = 2;
  // With no border bit set, first_bit() gives -1 and the index is 0, the row without borders. Bit
  // 2 alone gives index 3: two rows above and below, four columns at each side.
  const uint8_t *border = border_widths[first_bit(options, 0, 3) + 1];
  window->border_top = border[0] & 0xF;
  window->border_bottom = border[1] & 0xF;
  window->border_left = border[2] & 0xF;
  window->border_right = border[3] & 0xF;
}

// One outer extent: 0 or less asked, as large as the screen allows;
// otherwise the size asked for, up to the largest screen. A window made on a
// smaller screen is cut by it only while it lasts: the terminal may grow.
static int outer_extent(int asked, int borders, int screen, int shadow) {
  // A full-size window includes its borders: 25 rows with a one-row shadow give an outer height of
  // 24.
  if (asked <= 0)
    return screen - shadow;
  // A size asked for is the inside, so the borders are added: 10 rows with one-row borders make
  // 12. The limit leaves room for the shadow, keeping the extent within the largest screen.
  return std::min(asked + borders, VIEW_MAX_LINES - shadow);
}

// Outer size from the inner size asked for, and the image as spaces in the
// window colours: 0, or -1 when the border leaves no room inside or memory
// runs out.
static int size_image(Window *window, int height, int width) {
  // Needs the borders, the shadow size and the colours in place, so wind_add() sets all three
  // first.
  Window_body *body = window->body;
  int borders_down = window->border_top + window->border_bottom;
  int borders_across = window->border_left + window->border_right;
  int outer_height =
      outer_extent(height, borders_down, body->view->current.rows, window->shadow_rows);
  int outer_width =
      outer_extent(width, borders_across, body->view->current.columns, window->shadow_columns);
  body->height = static_cast<uint16_t>(outer_height);
  body->width = static_cast<uint16_t>(outer_width);
  // At least one cell must remain inside in each direction: an outer height of 2 with two border
  // rows is refused.
  if (outer_height <= borders_down || outer_width <= borders_across)
    return -1;
  window->image_size = static_cast<uint32_t>(outer_height * outer_width * CELL_BYTES);
  body->image = static_cast<uint8_t *>(std::malloc(window->image_size));
  if (!body->image)
    return -1;
  const uint8_t blank[CELL_BYTES] = {' ', window_attribute(body)};
  // The cell count fits 16 bits because neither side exceeds 255: 255 * 255 = 65025.
  cell_put_cell(body->image, blank, static_cast<uint16_t>(outer_height * outer_width));
  return 0;
}

// Builds the first pane and its frame for wind_add.
static int add_first_pane(Window *window, Pane **first_pane, Pane_redraw redraw, int frame_style) {
  // On failure nothing is undone here; wind_add() removes the whole window and nulls the caller's
  // pane pointer.
  Window_body *body = window->body;
  int row = window->border_top, column = window->border_left;
  int height = body->height - window->border_top - window->border_bottom;
  int width = body->width - window->border_left - window->border_right;
  bool border = row || column || window->border_bottom || window->border_right;
  // With hidden frames the pane grows by one cell on each side. This stays inside the window
  // because each border style other than none is at least one cell wide on all four sides.
  if (border && frame_style >= 0 && (window->options & WIND_FRAMES_HIDDEN)) {
    row -= 1, column -= 1, height += 2, width += 2;
  }
  Pane *pane = pane_add(window->panes, redraw, row, column, height, width, -1, -1);
  if (!pane)
    return -1;
  *first_pane = pane;
  if (frame_style < 0)
    return 0;
  const uint8_t *styles = frame_styles[frame_style];
  if (pane_frame_add(pane, styles[0], styles[1], styles[2], styles[3]) != 0)
    return -1;
  return pane_frame_paint(pane, 0, 15);
}

// A delayed pane's image area is always its truth (going delayed on top saves
// it first, and its output goes there only): reading the screen over it would
// lose output not yet shown, so saving keeps those areas.
static bool keeps_image(const Pane *pane) { return pane->flags & PANE_DELAYED; }

// The copy spans the whole image, so restore_delayed() can use the same offsets in both blocks.
// Null means there is nothing to put back; otherwise the caller frees the copy.
static uint8_t *copy_if_delayed(Window *window) {
  bool any = false;
  for (auto *pane = static_cast<Pane *>(list_head(window->panes)); pane && !any;
       pane = static_cast<Pane *>(list_next(window->panes)))
    any = keeps_image(pane);
  if (!any)
    return nullptr;
  auto *copy = static_cast<uint8_t *>(std::malloc(window->image_size));
  if (copy)
    std::memcpy(copy, window->body->image, window->image_size);
  return copy;
}

static void restore_delayed(Window *window, const uint8_t *copy) {
  const Window_body *body = window->body;
  for (auto *pane = static_cast<Pane *>(list_head(window->panes)); pane;
       pane = static_cast<Pane *>(list_next(window->panes))) {
    if (!keeps_image(pane))
      continue;
    // Copied row by row because a pane may be narrower than the window, and the cells beside it
    // must keep what was just read from the screen.
    for (int row = 0; row < pane->height; ++row) {
      size_t offset = ((pane->row + row) * body->width + pane->column) * CELL_BYTES;
      std::memcpy(body->image + offset, copy + offset, pane->width * CELL_BYTES);
    }
  }
}

// The loop leaves at the first match, since an owner number belongs to one shown window at most.
// The result is that of wind_select(), so -1 also means the window was already current.
static int select_owner(Wind_header *header, int owner) {
  for (auto *window = static_cast<Window *>(list_head(header->shown)); window;
       window = static_cast<Window *>(list_next(header->shown)))
    if (window->body->owner == owner)
      return wind_select(window);
  return -1;
}

// Invariant checks

// Levels: the shown list holds shown_count shown windows of this list,
// lowest first, the i-th at level i by its owner number; no other owner has
// a level; the top window is the last of them and the only window marked on
// top.
static bool levels_sound(List *list, const Wind_header *header) {
  // The list structure is checked first, because the loops below follow its nodes.
  if (list_check(list) != 0 || list_check(header->shown) != 0 ||
      header->shown_count != header->shown->count || header->levels[0] != 0)
    return false;
  int level = 0;
  for (const Node *node = header->shown->head; node; node = node->next) {
    const auto *window = static_cast<const Window *>(node->data);
    if (wind_validate(window) != 0 || window->header != header || !shown(window) ||
        window->body->owner >= WIND_OWNERS || header->levels[window->body->owner] != ++level)
      return false;
  }
  int levelled = 0;
  // The walk proved that each listed window has its level; equal counts then prove that no
  // unlisted owner number has one.
  for (int owner = 1; owner < WIND_OWNERS; ++owner)
    levelled += header->levels[owner] != 0;
  const Node *last = header->shown->tail;
  if (levelled != level || header->top != (last ? last->data : nullptr))
    return false;
  for (const Node *node = list->head; node; node = node->next) {
    const auto *window = static_cast<const Window *>(node->data);
    if (wind_validate(window) != 0 || on_top(window) != (window == header->top))
      return false;
  }
  return true;
}

// The owner map: every byte belongs to the backdrop or to a shown window,
// and nothing covers the top window, which owns every character cell of it
// on the screen.
static bool owners_sound(const Wind_header *header) {
  const View *view = header->view;
  const int columns = view->current.columns;
  const size_t bytes = static_cast<size_t>(view->current.rows) * columns * CELL_BYTES;
  // Runs over bytes, not cells, because the character and the attribute of one cell can have
  // different owners.
  for (size_t i = 0; i < bytes; ++i)
    if (view->owners[i] != 0 && header->levels[view->owners[i]] == 0)
      return false;
  if (!header->top)
    return true;
  // Cut to the screen because a window may be larger than the screen, and the owner map has no
  // entries beyond it.
  const Rect part = intersect(outer(header->top), screen_rect(view));
  for (int row = part.row; row <= part.last_row(); ++row)
    for (int column = part.column; column <= part.last_column(); ++column)
      if (view->owners[(row * columns + column) * CELL_BYTES] != header->top->body->owner)
        return false;
  return true;
}

// The levels are checked before the owner map, whose check relies on the levels table and the top
// pointer.
int wind_check(List *list) {
  const Wind_header *header = header_of(list);
  return header && levels_sound(list, header) && owners_sound(header) ? 0 : -1;
}

// wind_remove() clears the signature, so a removed window no longer passes.
int wind_validate(const Window *window) {
  return window && std::memcmp(window->signature, signature, 4) == 0 ? 0 : -1;
}

List *wind_list_create(View *view) {
  // The list borrows the View and wind_list_kill() does not release it, so the View must outlive
  // the list.
  if (!view)
    return nullptr;
  List *list = list_create(nullptr, sizeof(Wind_header));
  List *shown_list = list_create(nullptr, 0);
  auto *levels = static_cast<int8_t *>(std::calloc(WIND_OWNERS, 1));
  // All three allocations are tried before the test, so whichever of them succeeded is released
  // here.
  if (!list || !shown_list || !levels) {
    std::free(levels);
    if (shown_list)
      list_kill(shown_list);
    if (list)
      list_kill(list);
    return nullptr;
  }
  auto *header = static_cast<Wind_header *>(list_extra(list));
  *header = Wind_header{{}, shown_list, view, nullptr, nullptr, levels, 0};
  // The signature is copied in after the assignment above, which zeroes it.
  std::memcpy(header->signature, header_signature, 4);
  return list;
}

Wind_header *wind_list_header(List *list) {
  return static_cast<Wind_header *>(list_extra_signed(list, header_signature, sizeof(Wind_header)));
}

int wind_list_kill(List *list) {
  Wind_header *header = header_of(list);
  if (!header)
    return -1;
  // Every pass must shorten the list or the loop would not end, so an entry that wind_remove()
  // refuses is dropped directly. The levels table has to live until here, because hiding a shown
  // window uses it.
  while (auto *window = static_cast<Window *>(list_tail(list)))
    if (wind_remove(window) != 0)
      list_delete(list, window);
  std::free(header->levels);
  // The header lies in the list's extra area, so it is cleared before the list itself goes.
  header->levels = nullptr;
  list_kill(header->shown);
  std::memset(header->signature, 0, 4);
  return list_kill(list);
}

Window *wind_add(List *list, Pane **first_pane, Pane_redraw redraw, int height, int width,
                 int foreground, int background, uint16_t options) {
  Wind_header *header = header_of(list);
  if (!header)
    return nullptr;
  // The Window is stored in the list node, so deleting the node in wind_remove() ends the window
  // too.
  auto *window = static_cast<Window *>(list_append(list, nullptr, sizeof(Window)));
  if (!window)
    return nullptr;
  // The signature and header are set before anything can fail, because wind_remove() cleans up
  // half-made windows and needs both.
  std::memcpy(window->signature, signature, 4);
  window->header = header;
  window->place_row_mode = WIND_ROW_ABSOLUTE >> 4;
  window->place_column_mode = WIND_COLUMN_ABSOLUTE;
  take_options(window, options);

  Window_body *body = nullptr;
  window->panes = pane_list_create(&body);
  if (!window->panes) {
    wind_remove(window);
    return nullptr;
  }
  window->body = body;
  body->window = window;
  body->view = header->view;
  body->select = wind_select;
  body->foreground = foreground & 0xF;
  body->background = background & 0xF;
  body->lines = line_list_create(window, paint_lines, body->foreground, body->background);

  if (options & WIND_START_DELAYED)
    body->flags |= WIND_DELAYED | WIND_PANES_DELAYED;
  if (!(options & WIND_FRAMES_HIDDEN))
    body->flags |= WIND_FRAMES_SHOWN;
  // A window made here has its image but is not yet on the screen; wind_show() gives it an owner
  // number and a level.
  if (!body->lines || size_image(window, height, width) != 0) {
    wind_remove(window);
    return nullptr;
  }
  wind_border_fill(window);
  // Dark grey on black, so the text beneath the shadow remains readable.
  window->shadow_attribute = 0x08;

  // Bits 3 to 7 choose among the five frame styles, and no bit gives -1 for no frame. A null
  // first_pane makes a window without panes.
  if (first_pane && add_first_pane(window, first_pane, redraw, first_bit(options, 3, 5)) != 0) {
    *first_pane = nullptr;
    wind_remove(window);
    return nullptr;
  }
  LIB_CHECK(wind_check(list));
  return window;
}

int wind_remove(Window *window) {
  if (wind_validate(window) != 0)
    return -1;
  // Taken now because the list is found through the window, which is gone after list_delete().
  List *list = list_of(window);
  Window_body *body = window->body;
  if (body) {
    // Hiding comes before the image is freed: it may save the screen into that image, and it
    // repairs the area the window covered.
    if (shown(window))
      wind_hide(window);
    std::free(body->image);
    body->image = nullptr;
    if (body->lines)
      line_list_kill(body->lines);
    body->lines = nullptr;
  }
  if (window->panes)
    pane_list_kill(window->panes);
  std::memset(window->signature, 0, 4);
  int result = list_delete(list, window);
  LIB_CHECK(wind_check(list));
  return result;
}

int wind_show(Window *window, Window *other, int row, int column, int level, uint16_t placement) {
  if (wind_validate(window) != 0)
    return -1;
  // Bits 8-11 hold the stacking mode and the top four bits the choice of owner number, above the
  // row and column modes.
  int stacking = (placement >> 8) & 0xF;
  bool needs_other =
      (placement & 0xF) == 5 || ((placement >> 4) & 0xF) == 5 || stacking == 4 || stacking == 5;
  // A window from another list has no level in this header's table, so it cannot serve as a
  // reference.
  if (needs_other && (wind_validate(other) != 0 || other->header != window->header))
    return -1;
  if (!needs_other)
    other = nullptr;
  row = wind_bound(row), column = wind_bound(column);
  Wind_header *header = window->header;
  Window_body *body = window->body;
  bool was_shown = shown(window);
  if (!was_shown) {
    // The number is given once and kept while the window stays shown, through moves and
    // restacking. Running out of numbers is reported before anything has changed.
    int owner = free_owner(header, (placement & 0xF000) == WIND_OWNER_HIGH);
    if (owner == 0 || header->shown_count >= WIND_MAX_SHOWN)
      return -1;
    body->owner = static_cast<uint16_t>(owner);
  }
  // The top window may be about to be covered or moved, and its latest output may be on the screen
  // only. A delayed one already has everything in its image.
  if (header->top && !delayed(header->top))
    wind_save(header->top);
  // The level and extent are read before count_out() and place() overwrite them.
  int old_level = level_of(window);
  Rect old_extent = extent(window);
  if (was_shown)
    count_out(window);

  place(window, other, row, column, placement);
  Rect area = extent(window);
  // Overlapping old and new places are rebuilt as one rectangle: columns 5-24 moving to 6-25
  // redraw 5-25. When they lie apart, the old place is repaired at once, through the bytes that
  // still carry the window's number.
  if (was_shown) {
    Rect overlap = intersect(old_extent, area);
    if (!overlap.empty())
      area = enclose(old_extent, area);
    else
      redraw(header, body->owner, old_level, old_extent);
  }
  count_in(window, other, stacking == 0 ? old_level : level, stacking);
  mark_top(header);
  // Forced over to the backdrop first, the whole area can be claimed again in the new stacking
  // order by the redraw that follows.
  view_assign_cell(body->view, 0, 0, 1, area.row, area.column, area.height, area.width);
  redraw(header, 0, 0, area);

  bool cursor = body->flags & WIND_CURSOR_SHOWN;
  // Showing a hidden window with a cursor makes it current. A window that was already shown takes
  // that role only when there is no current window.
  if ((!was_shown && cursor) || !header->current)
    header->current = window;
  if (header->current == window && cursor)
    show_cursor_of(window);
  else if (body->view->current.cursor_owner == body->owner)
    view_cursor_set(body->view, body->owner, 0, 0, 0, 0);
  LIB_CHECK(wind_check(list_of(window)));
  return 0;
}

int wind_hide(Window *window) {
  if (wind_validate(window) != 0 || !shown(window))
    return -1;
  Wind_header *header = window->header;
  Window_body *body = window->body;
  // The last chance to read the window back: after the redraw below, its cells belong to others.
  if (header->top == window)
    wind_save(window);
  // Read before count_out() clears it; redraw() needs it as the upper limit for claims.
  int level = level_of(window);
  count_out(window);
  body->flags &= static_cast<uint8_t>(~WIND_ON_TOP);
  if (header->top == window)
    header->top = nullptr;
  mark_top(header);
  // Must come before the owner number is cleared, since that number marks the bytes to hand over.
  // Bytes covered by windows in front are not touched.
  redraw(header, body->owner, level, extent(window));
  body->owner = 0;
  if (header->current == window) {
    // The new top window becomes current even without a cursor; when no window is shown, current
    // becomes null.
    header->current = header->top;
    if (header->top)
      show_cursor_of(header->top);
  }
  LIB_CHECK(wind_check(list_of(window)));
  return 0;
}

int wind_select(Window *window) {
  if (wind_validate(window) != 0 || !shown(window))
    return -1;
  Wind_header *header = window->header;
  // Selecting the current window again returns -1, which does not mean that something went wrong.
  if (header->current == window)
    return -1;
  View *view = header->view;
  Window *current = header->current;
  // The old cursor is switched off under its own owner and with its shape kept. Selecting changes
  // only the current window and the cursor, never the stacking.
  if (wind_validate(current) == 0 && (current->body->flags & WIND_CURSOR_SHOWN))
    view_cursor_set(view, view->current.cursor_owner, 0, view->current.cursor_start,
                    view->current.cursor_end, 0);
  header->current = window;
  Pane *pane = window->body->current_pane;
  if ((window->body->flags & WIND_CURSOR_SHOWN) && pane_validate(pane) == 0 &&
      !pane_cursor_owns(pane))
    pane_cursor_view(pane, 1);
  return 0;
}

int wind_command(List *list, int code, int character) {
  Wind_header *header = header_of(list);
  if (!header)
    return -1;
  // Codes 1 to 10 select the window with that owner number, and code 11 takes the number from
  // `character`. Codes 12 to 19 restack or move the current window.
  if (code >= 1 && code <= 10)
    return select_owner(header, code);
  if (code == 11)
    return character > 0 ? select_owner(header, character) : -1;
  Window *current = header->current;
  if (code < 12 || code > 19 || wind_validate(current) != 0)
    return -1;
  int level = level_of(current);
  switch (code) {
  case 12: return wind_show(current, nullptr, 0, 0, 0, WIND_LEVEL_TOP);
  case 13: return wind_show(current, nullptr, 0, 0, 0, WIND_LEVEL_BOTTOM);
  // For the top window, level + 1 lies above the count, so count_in() leaves it on top.
  case 14: return wind_show(current, nullptr, 0, 0, level + 1, WIND_LEVEL_GIVEN);
  case 15: // the bottom window stays at the bottom instead of jumping on top
    return wind_show(current, nullptr, 0, 0, level > 1 ? level - 1 : 1, WIND_LEVEL_GIVEN);
  // The moves name no stacking mode, so wind_show() puts the window back at its old level.
  case 16: return wind_show(current, nullptr, -1, 0, 0, WIND_ROW_RELATIVE);
  case 17: return wind_show(current, nullptr, 1, 0, 0, WIND_ROW_RELATIVE);
  case 18: return wind_show(current, nullptr, 0, -1, 0, WIND_COLUMN_RELATIVE);
  default: return wind_show(current, nullptr, 0, 1, 0, WIND_COLUMN_RELATIVE);
  }
}

// Brings the held-back output of a delayed window to the screen without ending the delay. For
// other live windows it does nothing and returns 0.
int wind_update(Window *window) {
  if (wind_validate(window) != 0)
    return -1;
  if (delayed(window) && shown(window))
    return wind_restore(window);
  return 0;
}

int wind_delayed(Window *window, int on) {
  // Asking for the state the window already has returns -1.
  if (wind_validate(window) != 0 || (on != 0) == delayed(window))
    return -1;
  Window_body *body = window->body;
  if (on) {
    // Saving must come before the flag is set, because wind_save() does nothing for a delayed
    // window and the output that went only to the screen would be missing from the image.
    if (on_top(window))
      wind_save(window);
    body->flags |= WIND_DELAYED;
  } else {
    body->flags &= static_cast<uint8_t>(~WIND_DELAYED);
    if (shown(window))
      wind_restore(window);
  }
  return 0;
}

int wind_save(Window *window) {
  if (wind_validate(window) != 0 || !shown(window))
    return -1;
  if (delayed(window))
    return 0; // all its output since going delayed is in the image
  Window_body *body = window->body;
  // The copy is taken before the screen is read over the image, and the delayed panes are put back
  // afterwards.
  uint8_t *kept = copy_if_delayed(window);
  // A window that is not on top reads only the bytes it holds, so its covered cells keep their
  // image contents; so do the cells beyond the screen's edge.
  view_read_buffer(body->view, body->owner, on_top(window), body->row, body->column, body->height,
                   body->width, body->image, 0);
  if (kept)
    restore_delayed(window, kept);
  std::free(kept);
  return 0;
}

int wind_restore(Window *window) {
  if (wind_validate(window) != 0 || !shown(window))
    return -1;
  Window_body *body = window->body;
  view_write_buffer(body->view, body->owner, on_top(window), body->row, body->column, body->height,
                    body->width, body->image, 0);
  // The whole image has just been written, so no pane has output waiting any longer.
  for (auto *pane = static_cast<Pane *>(list_head(window->panes)); pane;
       pane = static_cast<Pane *>(list_next(window->panes)))
    pane->flags &= static_cast<uint8_t>(~PANE_PENDING);
  return 0;
}

int wind_attribute(Window *window, int which, int foreground, int background) {
  if (wind_validate(window) != 0)
    return -1;
  // New colours apply to later output only; cells already in the image or on the screen keep
  // theirs. A value of -1 leaves that colour as it was.
  if (which == 0) {
    Window_body *body = window->body;
    if (foreground != -1)
      body->foreground = foreground & 0xF;
    if (background != -1)
      body->background = background & 0xF;
    // The line list has its own copy of the colours, which would go on drawing in the old ones if
    // it were not updated.
    auto *lines = static_cast<Line_list_extra *>(list_extra(body->lines));
    if (lines) {
      lines->foreground = body->foreground;
      lines->background = body->background;
    }
    return 0;
  }
  if (which != 1)
    return -1;
  // Each half is replaced by itself: 0x08 with background 1 becomes 0x18. The screen shows the
  // change once the shadow is claimed again by a redraw.
  uint8_t attribute = window->shadow_attribute;
  if (foreground != -1)
    attribute = static_cast<uint8_t>((attribute & 0xF0) | (foreground & 0xF));
  if (background != -1)
    attribute = static_cast<uint8_t>((attribute & 0x0F) | (background & 0xF) << 4);
  window->shadow_attribute = attribute;
  return 0;
}

int wind_border_fill(Window *window) {
  if (wind_validate(window) != 0)
    return -1;
  int height = window->body->height, width = window->body->width;
  // The side strips run the full height, so the corners are filled twice with the same blank and
  // the order does not matter.
  if (window->border_top)
    wind_area_fill(window, 0, 0, window->border_top, width, ' ');
  if (window->border_bottom)
    wind_area_fill(window, height - window->border_bottom, 0, window->border_bottom, width, ' ');
  if (window->border_left)
    wind_area_fill(window, 0, 0, height, window->border_left, ' ');
  if (window->border_right)
    wind_area_fill(window, 0, width - window->border_right, height, window->border_right, ' ');
  return 0;
}

int wind_area_fill(Window *window, int row, int column, int height, int width, int character) {
  if (wind_validate(window) != 0)
    return -1;
  Rect part = clamp_to_window(window, wind_bound(row), wind_bound(column), wind_bound(height),
                              wind_bound(width));
  if (part.empty())
    return 0;
  // Uses the window's colours as they are now, and only the low eight bits of the character.
  const uint8_t fill[CELL_BYTES] = {static_cast<uint8_t>(character),
                                    window_attribute(window->body)};
  write_area(window, part, nullptr, 0, fill);
  return 0;
}

int wind_area_write(Window *window, int row, int column, int height, int width,
                    const uint8_t *cells) {
  if (wind_validate(window) != 0 || !cells)
    return -1;
  if (height < 1)
    height = 1;
  if (width < 1)
    width = 1;
  // The width is also the row length of the caller's buffer, so it is refused when too large
  // instead of being bounded like the other values; a changed stride would read rows from the
  // wrong cells.
  if (width > WIND_COORDINATE_LIMIT)
    return -1; // the stride of no real buffer
  // The cells are the caller's rectangle row after row: a cut width skips
  // the rest of each row rather than shifting the next one up.
  Rect part =
      clamp_to_window(window, wind_bound(row), wind_bound(column), wind_bound(height), width);
  if (part.empty())
    return 0;
  // The original width goes along as the stride: 30 cells at column 70 of an 80-column window
  // write 10 per row and skip 20.
  write_area(window, part, cells, width, nullptr);
  return 0;
}

int wind_layered_redraw(List *list, int owner, int level, int row, int column, int height,
                        int width) {
  Wind_header *header = header_of(list);
  // Owner 0 is allowed and redraws what the backdrop holds; the upper limit keeps the number
  // inside the levels table. A level of 0 lets all windows take part.
  if (!header || owner < 0 || owner >= WIND_OWNERS)
    return -1;
  redraw(header, owner, level,
         {wind_bound(row), wind_bound(column), wind_bound(height), wind_bound(width)});
  return 0;
}

int wind_list_resize(List *list) {
  Wind_header *header = header_of(list);
  if (!header)
    return -1;
  // The top window's image is stale (it writes straight to the screen): it
  // must be read before the screen goes.
  if (header->top && !delayed(header->top))
    wind_save(header->top);
  View *view = header->view;
  // On failure the old size remains and no window has been moved.
  if (view_resize(view) != 0)
    return -1;
  // Hidden windows too: one shown again where it was keeps its relation.
  for (auto *window = static_cast<Window *>(list_head(list)); window;
       window = static_cast<Window *>(list_next(list)))
    if (wind_validate(window) == 0)
      place_again(window);
  Rect screen = screen_rect(view);
  view_assign_cell(view, 0, 0, 1, screen.row, screen.column, screen.height, screen.width);
  // Every shown window is rebuilt from its image, which is why the top window was saved before the
  // resize.
  redraw(header, 0, 0, screen);
  if (wind_validate(header->current) == 0)
    show_cursor_of(header->current);
  return 0;
}

int wind_replace(Window *old, Window *made) {
  if (wind_validate(old) != 0 || wind_validate(made) != 0 || old == made ||
      old->header != made->header)
    return -1;
  Wind_header *header = old->header;
  // Noted now, because removing the old window passes the current role on to another one.
  bool was_current = header->current == old;
  made->place_row_mode = old->place_row_mode;
  made->place_column_mode = old->place_column_mode;
  made->place_row = old->place_row;
  made->place_column = old->place_column;
  if (shown(old)) {
    // The remembered placement is used, not the clamped position, so the new window follows later
    // resizes as the old one would have.
    uint16_t placement =
        static_cast<uint16_t>(old->place_row_mode << 4 | old->place_column_mode | WIND_LEVEL_BELOW);
    // The new window goes in directly below the old one before the old one leaves, and ends at its
    // level: old at 2 becomes new at 2 and old at 3, and the removal closes the gap. If showing
    // fails, the old window stays as it was.
    if (wind_show(made, old, old->place_row, old->place_column, 0, placement) != 0)
      return -1;
  }
  wind_remove(old);
  // The new window may already be current by now; wind_select() then returns -1, which is ignored.
  if (was_current && shown(made))
    wind_select(made);
  return 0;
}
