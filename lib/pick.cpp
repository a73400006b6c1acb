/*
 * Shows a list of texts as a scrolling grid in a pane and runs the commands that move through it,
 * mark ranges, cut and paste. Items are numbered along rows or down columns, and the placement
 * helpers convert between an item number and its grid cell for both drawing and moving.
 * pick_command copies the view into a Move, lets one handler change that copy and ask for a scroll
 * or repaint, and command_end then settles it, stores it in the Pick and draws. A pane must be
 * attached with pick_register before anything can be drawn. The pane's redraw hook comes back
 * through pick_goto.
 */
#include "lib/pick.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "lib/check.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pane_output.h"
#include "lib/rail.h"
#include "lib/scar.h"
#include "lib/view.h"

// A pane holds its pick list as a Pane_registered and kills it through that
// header without knowing its kind, so the pick list begins with the same two
// fields.
static_assert(offsetof(Pick, signature) == offsetof(Pane_registered, signature) &&
              offsetof(Pick, kill) == offsetof(Pane_registered, kill) &&
              std::is_same_v<decltype(Pick::kill), decltype(Pane_registered::kill)> &&
              std::is_standard_layout_v<Pick>);

static const char signature[4] = {'P', 'I', 'C', 'K'};

int pick_validate(const Pick *pick) {
  if (pick == nullptr || std::memcmp(pick->signature, signature, 4) != 0)
    return -1;
  return 0;
}

// Grid geometry

static int pane_lines(const Pick *pick) { return pick->pane->height; }
static int pane_columns(const Pick *pick) { return pick->pane->width; }
static int grid_width(const Pick *pick) { return pick->columns * pick->cell_width; }
// The grid row on the pane's first line. The cursor line must not exceed the row, or this goes
// negative; place_current and move_settle keep it so.
static int view_top(const Pick *pick) { return pick->row - pick->line; }
static bool column_major(const Pick *pick) { return (pick->flags & PICK_COLUMN_MAJOR) != 0; }

// R and F follow the count.
static void layout_update(Pick *pick) {
  const int columns = pick->columns;
  // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. An empty list gives 0 rows.
  pick->rows = (pick->count + columns - 1) / columns;
  // With 7 items in 3 columns the remainder is 1, so one column reaches the last row and the other
  // two end a row earlier. A remainder of 0 means that all columns reach it, also for an empty
  // list.
  const int remainder = pick->count % columns;
  pick->full_columns = static_cast<uint8_t>(remainder == 0 ? columns : remainder);
}

// The last row of grid column k that holds an item (-1 when none does).
static int last_row(const Pick *pick, int k) {
  // Columns below full_columns reach the last row, the others stop one row above it. With no rows
  // the result is -1, since full_columns then equals columns.
  return k < pick->full_columns ? pick->rows - 1 : pick->rows - 2;
}

// The last column holding an item in grid row r.
static int row_last_column(const Pick *pick, int r) {
  return r == pick->rows - 1 ? pick->full_columns - 1 : pick->columns - 1;
}

// The last column that holds any item (short columns are empty when R = 1).
static int last_filled_column(const Pick *pick) {
  // Two items in five columns make one row with full_columns 2. Column 4 has last row -1, so the
  // answer is column 1.
  return last_row(pick, pick->columns - 1) >= 0 ? pick->columns - 1 : pick->full_columns - 1;
}

// The item in grid row r, column k, or -1 when that cell holds none.
static int item_at(const Pick *pick, int r, int k) {
  // Callers pass rows past the end of the grid and get -1, which is how lines below the last row
  // come to be drawn blank.
  if (r < 0 || k < 0 || k >= pick->columns || r > last_row(pick, k))
    return -1;
  if (!column_major(pick))
    return r * pick->columns + k;
  const int rows = pick->rows, full = pick->full_columns;
  // Each full column before k adds `rows` items and each short one `rows` - 1. For 7 items in 3
  // columns, row 1 of column 2 is 1 + 2 * 2 + 1 = item 6.
  return k < full ? k * rows + r : full + k * (rows - 1) + r;
}

// The inverse of item_at for an item inside the count. For 7 items in 3 columns, column-major,
// item 5 is past the 1 * 3 items of the full column, so it lands in column (5 - 1) / 2 = 2, row 0.
// The division by rows - 1 cannot be by zero: with one row, every valid item takes the branch
// before it.
static void item_place(const Pick *pick, int item, int *r, int *k) {
  const int rows = pick->rows, full = pick->full_columns;
  if (!column_major(pick)) {
    *r = item / pick->columns;
    *k = item % pick->columns;
  } else if (item < full * rows) {
    *k = item / rows;
    *r = item % rows;
  } else {
    *k = (item - full) / (rows - 1);
    *r = (item - full) % (rows - 1);
  }
}

// Invariant checks

// The header's invariant, and the grid shape (R and F) that follows the count.
int pick_check(const Pick *pick) {
  if (pick_validate(pick) != 0 || pick->columns < 1 || pick->count < 0 ||
      pick->count > PICK_COUNT_MAX)
    return -1;
  const int remainder = pick->count % pick->columns;
  if (pick->rows != (pick->count + pick->columns - 1) / pick->columns ||
      pick->full_columns != (remainder == 0 ? pick->columns : remainder))
    return -1;
  // With no items there is no current cell to compare, so the remaining fields are not checked.
  if (pick->count == 0)
    return 0;
  if (pick->current < 0 || pick->current != item_at(pick, pick->row, pick->column))
    return -1;
  // The cursor line may be no greater than its row, and with a valid pane it must also lie inside
  // the pane.
  int lowest = pick->row;
  if (pane_validate(pick->pane) == 0)
    lowest = std::min<int>(lowest, pick->pane->height - 1);
  return pick->line <= lowest ? 0 : -1;
}

// Both ends belong to the range and may come in either order, so 7 to 3 covers the same items as 3
// to 7. A negative end makes the range empty, which is how "no marks" is stored.
static bool in_range(int first, int last, int item) {
  return first >= 0 && last >= 0 && item >= std::min(first, last) && item <= std::max(first, last);
}

static bool is_marked(const Pick *pick, int item) {
  return in_range(pick->mark_start, pick->mark_end, item);
}

// Pane, colours, items

static bool pane_ready(const Pick *pick) {
  // A pane without lines or columns counts as not ready. The drawing code relies on this when it
  // subtracts 1 from the height.
  return pane_validate(pick->pane) == 0 && pick->pane->height > 0 && pick->pane->width > 0;
}

static bool pane_is_current(const Pick *pick) {
  return pick->pane->body != nullptr && pick->pane->body->current_pane == pick->pane;
}

// `which` is 0 for the foreground and 1 for the background. PICK_PANE_COLOUR is resolved at each
// drawing, so such a pair follows later changes of the pane's own colours.
static int colour_of(const Pick *pick, int pair, int which) {
  const uint8_t value = pick->colours[pair][which];
  if (value != PICK_PANE_COLOUR)
    return value;
  return which == 0 ? pick->pane->foreground : pick->pane->background;
}

// Item index of the List a pick list without a text function shows; null
// past what a List can hold (its indexes are 16-bit).
static void *list_item(const Pick *pick, int item) {
  // The check comes before the cast, which would turn a larger index into another item's number.
  if (item > LIST_MAX_COUNT)
    return nullptr;
  return list_seek(static_cast<List *>(pick->items), static_cast<int16_t>(item));
}

// Null for an index outside the count and for an item the source does not give; callers must
// handle both. Without a text function `items` is taken to be a List whose data are strings.
static const char *item_text(Pick *pick, int item) {
  if (item < 0 || item >= pick->count)
    return nullptr;
  if (pick->text != nullptr)
    return pick->text(pick->items, item);
  return static_cast<const char *>(list_item(pick, item));
}

// Callers may pass a width of zero or less, as pick_area_paint does when the grid reaches the
// right edge; nothing is drawn then.
static void blank_fill(Pick *pick, int line, int column, int width, int pair) {
  if (width > 0)
    pane_block_fill(pick->pane, line, column, 1, width, ' ', colour_of(pick, pair, 0),
                    colour_of(pick, pair, 1));
}

// Recolours cells whose text is already in the pane. Without a painter this sets both colours
// (mode 2) and leaves the characters alone.
static void cells_colour(Pick *pick, Pick_cell_painter painter, int item, int line, int column,
                         int width, int pair, int marked, int on) {
  const int foreground = colour_of(pick, pair, 0), background = colour_of(pick, pair, 1);
  if (painter != nullptr)
    painter(pick->pane, item, line, column, width, foreground, background, marked, on);
  else
    pane_block_attribute(pick->pane, line, column, 1, width, foreground, background, 2);
}

// The visible span [*from, *to) of pane columns that the grid columns from x
// on, width characters, share with [left, right).
static bool span_clip(int x, int width, int left, int right, int *from, int *to) {
  *from = std::max(x, left);
  *to = std::min(x + width, right);
  // Both ends are written even when nothing is visible, so they may be used only after a true
  // result.
  return *from < *to;
}

// Life

static int kill_registered(void *object) { return pick_kill(static_cast<Pick *>(object)); }

// Returns null for sizes out of range or when memory runs out. The list has no pane yet, so the
// drawing calls return -1 until pick_register gives it one.
Pick *pick_create(void *items, int item_width, int count, int columns, int left_gap, int right_gap,
                  uint16_t flags) {
  if (count < 0 || count > PICK_COUNT_MAX || columns < 1 || columns > UINT8_MAX || item_width < 0 ||
      left_gap < 0 || right_gap < 0)
    return nullptr;
  const int cell_width = item_width + left_gap + right_gap;
  // A cell of width 0 would be divided by in pick_item_at. The upper limits fit the fields: cell
  // width is kept in 8 bits, and the whole grid must stay within the 16-bit sideways offset.
  if (cell_width < 1 || cell_width > UINT8_MAX || columns * cell_width > INT16_MAX)
    return nullptr;
  // Zeroed memory leaves the pane, the cut buffer and the function slots null and puts the view at
  // the first item.
  auto *pick = static_cast<Pick *>(std::calloc(1, sizeof(Pick)));
  if (pick == nullptr)
    return nullptr;
  std::memcpy(pick->signature, signature, 4);
  pick->kill = kill_registered;
  pick->items = items;
  // These need -1 because the zero from calloc names a real item: it would mark item 0 and start a
  // marking there.
  pick->anchor = pick->mark_start = pick->mark_end = -1;
  pick->count = count;
  pick->flags = flags;
  pick->step = 1;
  pick->item_width = static_cast<uint8_t>(item_width);
  pick->cell_width = static_cast<uint8_t>(cell_width);
  pick->left_gap = static_cast<uint8_t>(left_gap);
  pick->right_gap = static_cast<uint8_t>(right_gap);
  pick->columns = static_cast<uint8_t>(columns);
  std::memset(pick->colours, PICK_PANE_COLOUR, sizeof pick->colours);
  // Needs the count and columns set above; the rows and full columns come from them.
  layout_update(pick);
  return pick;
}

static void pane_forget(Pick *pick) {
  Pane *pane = pick->pane;
  // The hook is taken away only while the pane still holds this list. A pane that no longer
  // validates, or holds another object, is left untouched.
  if (pane_validate(pane) == 0 && pane->registered == reinterpret_cast<Pane_registered *>(pick)) {
    pane->registered = nullptr;
    pane->redraw = nullptr;
  }
  pick->pane = nullptr;
}

// Also reached through the pane's registered header by way of kill_registered. The cut buffer
// belongs to the list and goes with it; `items` is not released here.
int pick_kill(Pick *pick) {
  if (pick_validate(pick) != 0)
    return -1;
  std::free(pick->cut_buffer);
  // Must come before the memset, which would wipe the pane pointer and leave the pane pointing at
  // freed memory.
  pane_forget(pick);
  std::memset(pick, 0, sizeof(Pick));
  std::free(pick);
  return 0;
}

// The redraw hook of a list's pane. A pane split off that pane inherits the
// hook without the list: it is cleared, as a pane without a hook would be.
static int pane_redraw(Pane *pane) {
  auto *pick = reinterpret_cast<Pick *>(pane->registered);
  if (pick_validate(pick) != 0)
    return pane_scroll(pane, 0, 0, 0);
  // Passing the list's own item and line keeps the view, while pick_goto fits the line to the
  // pane's present height.
  return pick_goto(pick, pick->current, pick->line);
}

int pick_register(Pick *pick, Pane *pane) {
  if (pick_validate(pick) != 0)
    return -1;
  // An invalid pane changes nothing and still gives 0, so a 0 does not prove that the list has a
  // pane.
  if (pane_validate(pane) != 0)
    return 0;
  // The pane destroys only the one object it holds: a second would be left
  // for no one to kill.
  if (pane->registered != nullptr && pane->registered != reinterpret_cast<Pane_registered *>(pick))
    return -1;
  // A list moving to another pane first gives up the old one, so that two panes never both hold
  // it. Registering again with the same pane skips this.
  if (pick->pane != pane)
    pane_forget(pick);
  pick->pane = pane;
  pane->registered = reinterpret_cast<Pane_registered *>(pick);
  pane->redraw = pane_redraw;
  return 0;
}

// Settings

int pick_attribute(Pick *pick, int pair, int foreground, int background) {
  if (pick_validate(pick) != 0)
    return -1;
  // An unknown pair is ignored and still gives 0, unlike an invalid list.
  if (pair < PICK_PAIR_NORMAL || pair > PICK_PAIR_CURSOR_MARKED)
    return 0;
  // Both -1 and PICK_PANE_COLOUR mean the pane's own colour. Other values keep their low four
  // bits, giving 0 to 15.
  auto colour = [](int value) {
    return value == -1 || value == PICK_PANE_COLOUR ? PICK_PANE_COLOUR
                                                    : static_cast<uint8_t>(value & 0x0F);
  };
  pick->colours[pair][0] = colour(foreground);
  pick->colours[pair][1] = colour(background);
  return 0;
}

// The overloads tell the function types apart, and each accepts only the slots of its own type, so
// a function cannot be stored where it would be called with other arguments.
int pick_function_set(Pick *pick, Pick_text function, int slot) {
  if (pick_validate(pick) != 0 || slot != PICK_SLOT_TEXT)
    return -1;
  pick->text = function;
  return 0;
}

int pick_function_set(Pick *pick, Pick_item_painter function, int slot) {
  if (pick_validate(pick) != 0 || slot != PICK_SLOT_ITEM_PAINTER)
    return -1;
  pick->item_painter = function;
  return 0;
}

// The cursor and mark painters share one type, so here the slot decides between them.
int pick_function_set(Pick *pick, Pick_cell_painter function, int slot) {
  if (pick_validate(pick) != 0)
    return -1;
  if (slot == PICK_SLOT_CURSOR_PAINTER)
    pick->cursor_painter = function;
  else if (slot == PICK_SLOT_MARK_PAINTER)
    pick->mark_painter = function;
  else
    return -1;
  return 0;
}

int pick_function_set(Pick *pick, Pick_hook function, int slot) {
  if (pick_validate(pick) != 0)
    return -1;
  if (slot == PICK_SLOT_DELETE)
    pick->delete_hook = function;
  else if (slot == PICK_SLOT_INSERT)
    pick->insert_hook = function;
  else
    return -1;
  return 0;
}

// A bare nullptr would fit all the function pointer overloads alike and not compile. This one
// picks the type from the slot and passes on a typed null, which clears the slot; the called
// overload validates the list.
int pick_function_set(Pick *pick, std::nullptr_t, int slot) {
  switch (slot) {
  case PICK_SLOT_TEXT: return pick_function_set(pick, Pick_text{}, slot);
  case PICK_SLOT_ITEM_PAINTER: return pick_function_set(pick, Pick_item_painter{}, slot);
  case PICK_SLOT_CURSOR_PAINTER:
  case PICK_SLOT_MARK_PAINTER: return pick_function_set(pick, Pick_cell_painter{}, slot);
  case PICK_SLOT_DELETE:
  case PICK_SLOT_INSERT: return pick_function_set(pick, Pick_hook{}, slot);
  default: return -1;
  }
}

// Layout for a new window

// The longest text and the number of texts the item function gives, at most
// INT16_MAX of them (an item function that never ends cannot hang us).
static void texts_measure(Pick_text text, void *items, int *longest, int *count) {
  *longest = 0;
  *count = 0;
  while (*count < INT16_MAX) {
    const char *item = text != nullptr
                           ? text(items, *count)
                           : static_cast<const char *>(list_seek(static_cast<List *>(items),
                                                                 static_cast<int16_t>(*count)));
    // The first null ends the count, so a text function must return null past its last item.
    // Lengths are measured up to 255, the widest a cell can be.
    if (item == nullptr)
      break;
    *longest = std::max(*longest, static_cast<int>(strnlen(item, UINT8_MAX)));
    ++*count;
  }
}

// Works out sizes in place: a height, width, item width, count or column number of zero or less is
// filled in, and a positive size is kept unless it must shrink to fit the view. Gaps must be
// given. The order matters, as each value is derived from those settled before it.
int pick_calculate(View *view, Pick_text text, void *items, int16_t *height, int16_t *width,
                   int16_t *item_width, int16_t *count, int16_t *columns, int16_t *left_gap,
                   int16_t *right_gap) {
  if (view_validate(view) != 0 || height == nullptr || width == nullptr || item_width == nullptr ||
      count == nullptr || columns == nullptr || left_gap == nullptr || right_gap == nullptr ||
      *left_gap < 0 || *right_gap < 0)
    return -1;
  const int max_height = view->current.rows, max_width = view->current.columns;
  // The items are read only when the item width or the count is missing, so a caller giving both
  // may pass null items.
  if (*item_width <= 0 || *count <= 0) {
    if (items == nullptr)
      return -1;
    int longest, texts;
    texts_measure(text, items, &longest, &texts);
    if (*item_width <= 0)
      *item_width = static_cast<int16_t>(longest);
    if (*count <= 0)
      *count = static_cast<int16_t>(texts);
  }
  *item_width = std::max<int16_t>(*item_width, 1); // a cell is never empty
  // In a view of 40 columns with gaps of 1 and 1, an item width of 50 becomes 38. When the gaps
  // alone fill the view they are dropped and the item takes its whole width.
  if (*item_width + *left_gap + *right_gap > max_width) {
    *item_width = static_cast<int16_t>(max_width - *left_gap - *right_gap);
    if (*item_width <= 0) {
      *left_gap = *right_gap = 0;
      *item_width = static_cast<int16_t>(max_width);
    }
  }
  const int cell_width = *item_width + *left_gap + *right_gap;
  // Columns come from the requested width: 60 with cells of 12 gives 5. When no width was given
  // either, the result is one column, and the width below is then taken from it.
  if (*columns <= 0)
    *columns = static_cast<int16_t>(std::max(1, *width / cell_width));
  if (*width <= 0)
    *width = static_cast<int16_t>(std::min(*columns * cell_width, INT16_MAX));
  if (*width > max_width)
    *width = static_cast<int16_t>(max_width);
  // Runs after the width was cut to the view. Ten columns of 12 want 120; a view of 80 leaves room
  // for 80 / 12 = 6.
  if (*columns * cell_width > *width)
    *columns = static_cast<int16_t>(std::max(1, *width / cell_width));
  // Comes last because it needs the final column number: 25 items in 6 columns take 5 rows.
  if (*height <= 0)
    *height = static_cast<int16_t>((*count + *columns - 1) / *columns);
  if (*height > max_height)
    *height = static_cast<int16_t>(max_height);
  return 0;
}

// Drawing

// One grid cell (item or empty) on pane line `line`, clipped to [left, right).
static void cell_paint(Pick *pick, int r, int k, int line, int left, int right) {
  // The cell's left edge in pane columns, negative when it is scrolled partly off. With cells of
  // 10 and an offset of 15, column 1 starts at -5 and column 2 at 5.
  const int x = k * pick->cell_width - pick->offset;
  const int item = item_at(pick, r, k);
  // An empty cell has item -1, which no range contains, so it is drawn in the normal colours.
  const int marked = is_marked(pick, item) ? 1 : 0;
  const int pair = marked ? PICK_PAIR_MARKED : PICK_PAIR_NORMAL;
  int from, to;
  if (item < 0) {
    if (span_clip(x, pick->cell_width, left, right, &from, &to))
      blank_fill(pick, line, from, to - from, pair);
    return;
  }
  if (span_clip(x, pick->left_gap, left, right, &from, &to))
    blank_fill(pick, line, from, to - from, pair);
  const int text_x = x + pick->left_gap;
  if (span_clip(text_x, pick->item_width, left, right, &from, &to)) {
    const char *text = item_text(pick, item);
    if (text == nullptr)
      text = "";
    // The number of characters of the item area cut off on the left. When the text starts at -4
    // and the visible span at 0, the first 4 are skipped.
    const size_t hidden = static_cast<size_t>(from - text_x);
    // A text no longer than the hidden part becomes empty; adding the offset to it would step past
    // its terminator. strnlen looks no further than needed to decide this.
    text = strnlen(text, hidden + 1) > hidden ? text + hidden : "";
    const int foreground = colour_of(pick, pair, 0), background = colour_of(pick, pair, 1);
    if (pick->item_painter != nullptr)
      pick->item_painter(pick->pane, item, line, from, to - from, foreground, background, marked,
                         text);
    else
      pane_message(pick->pane, line, from, text, to - from, foreground, background, 0);
  }
  if (span_clip(text_x + pick->item_width, pick->right_gap, left, right, &from, &to))
    blank_fill(pick, line, from, to - from, pair);
}

// Draws a rectangle of the pane from the list's stored view, without the cursor. A size below 1 or
// too large reaches to the pane's edge, so four zeros paint the whole pane. A first line or column
// outside the pane gives -1.
int pick_area_paint(Pick *pick, int first_line, int first_column, int lines, int columns) {
  if (pick_validate(pick) != 0 || !pane_ready(pick))
    return -1;
  const int height = pane_lines(pick), width = pane_columns(pick);
  if (first_line < 0 || first_line >= height || first_column < 0 || first_column >= width)
    return -1;
  if (lines < 1 || first_line + lines > height)
    lines = height - first_line;
  if (columns < 1 || first_column + columns > width)
    columns = width - first_column;
  const int left = first_column, right = first_column + columns;
  const int top = view_top(pick);
  // Lines below the last grid row are walked too: item_at gives -1 there and cell_paint blanks
  // them, which removes what was shown before.
  for (int line = first_line; line < first_line + lines; ++line) {
    for (int k = 0; k < pick->columns; ++k) {
      int from, to;
      if (span_clip(k * pick->cell_width - pick->offset, pick->cell_width, left, right, &from, &to))
        cell_paint(pick, top + line, k, line, left, right);
    }
    // Right of the grid, a pane wider than the grid shows blanks.
    const int beyond = std::max(left, grid_width(pick) - pick->offset);
    blank_fill(pick, line, beyond, right - beyond, PICK_PAIR_NORMAL);
  }
  return 0;
}

// Recolours the current item with the cursor pair, or back to its normal or marked pair when `on`
// is 0. It reads the stored line, column and offset, so the old cursor must be taken off before
// those change. A cursor outside the visible part is not an error and gives 0.
int pick_cursor_view(Pick *pick, int on) {
  if (pick_validate(pick) != 0 || !pane_ready(pick) || pick->count <= 0 || pick->current < 0)
    return -1;
  int x = pick->column * pick->cell_width - pick->offset;
  int width = pick->cell_width;
  // With this flag the cursor covers just the text, cut to the item width. An empty text has width
  // 0, which span_clip reports as not visible, so nothing is drawn.
  if (pick->flags & PICK_CURSOR_TEXT) {
    x += pick->left_gap;
    const char *text = item_text(pick, pick->current);
    width = text != nullptr ? static_cast<int>(strnlen(text, pick->item_width)) : 0;
  }
  int from, to;
  if (pick->line >= pane_lines(pick) || !span_clip(x, width, 0, pane_columns(pick), &from, &to))
    return 0;
  const int marked = is_marked(pick, pick->current) ? 1 : 0;
  const int pair = on ? (marked ? PICK_PAIR_CURSOR_MARKED : PICK_PAIR_CURSOR)
                      : (marked ? PICK_PAIR_MARKED : PICK_PAIR_NORMAL);
  cells_colour(pick, pick->cursor_painter, pick->current, pick->line, from, to - from, pair, marked,
               on ? 1 : 0);
  return 0;
}

// Makes first to last the marked range and recolours only the visible items whose state differs.
// Going from 3..5 to 3..7 touches items 6 and 7. A range of -1, -1 removes the marks.
int pick_range_mark(Pick *pick, int first, int last) {
  if (pick_validate(pick) != 0 || !pane_ready(pick))
    return -1;
  const int top = view_top(pick), width = pane_columns(pick);
  for (int line = 0; line < pane_lines(pick); ++line) {
    for (int k = 0; k < pick->columns; ++k) {
      const int item = item_at(pick, top + line, k);
      int from, to;
      if (item < 0 || is_marked(pick, item) == in_range(first, last, item) ||
          !span_clip(k * pick->cell_width - pick->offset, pick->cell_width, 0, width, &from, &to))
        continue;
      const int marked = in_range(first, last, item) ? 1 : 0;
      cells_colour(pick, pick->mark_painter, item, line, from, to - from,
                   marked ? PICK_PAIR_MARKED : PICK_PAIR_NORMAL, marked, 0);
    }
  }
  // Stored after the loop, because is_marked reads the old range there; set earlier, no item would
  // differ and nothing would be recoloured.
  pick->mark_start = first;
  pick->mark_end = last;
  return 0;
}

// Hides the bar's rail, or updates the bar and shows the rail when the bar
// changed or the rail is hidden.
static void bar_follow(Scar *bar, bool hide, int32_t last, int32_t first, int32_t position,
                       int32_t total) {
  if (scar_validate(bar) != 0 || rail_validate(bar->header.rail) != 0)
    return;
  Rail *rail = bar->header.rail;
  const bool shown = (rail->flags & RAIL_SHOWN) != 0;
  if (hide) {
    if (shown)
      rail_paint(rail, 0);
    return;
  }
  // scar_update stands first so that it runs even when the rail is hidden; the other way round,
  // `||` would skip it and show old values.
  if (scar_update(bar, last, first, position, total) == 0 || !shown)
    rail_paint(rail, 1);
}

int pick_scroll_bar_update(Pick *pick) {
  if (pick_validate(pick) != 0 || !pane_ready(pick))
    return -1;
  const int height = pane_lines(pick), width = pane_columns(pick), top = view_top(pick);
  // Counted in grid rows: a top of 5 in a pane of 10 lines shows rows 5 to 14. The bar is hidden
  // only when the list asks for it and the whole grid is in view.
  bar_follow(pick->pane->vertical_bar,
             (pick->flags & PICK_HIDE_VERTICAL) && height >= pick->rows && top == 0,
             top + height - 1, top, pick->row, pick->rows);
  const int grid = grid_width(pick);
  // This bar counts characters, not grid columns, because sideways scrolling moves by characters.
  bar_follow(pick->pane->horizontal_bar,
             (pick->flags & PICK_HIDE_HORIZONTAL) && grid <= width && pick->offset == 0,
             pick->offset + width - 1, pick->offset,
             pick->column == 0 ? pick->offset : pick->column * pick->cell_width, grid);
  return 0;
}

int pick_show(Pick *pick) {
  if (pick_validate(pick) != 0 || !pane_ready(pick))
    return -1;
  pick_area_paint(pick, 0, 0, 0, 0);
  pick_scroll_bar_update(pick);
  Pane *pane = pick->pane;
  const bool current = pane_is_current(pick);
  // The cursor comes after the painting, which would otherwise overwrite its colours.
  if (current)
    pick_cursor_view(pick, 1);
  if (pane->select != nullptr)
    pane->select(pane, current ? 1 : 0);
  return 0;
}

// The offset that shows grid column k whole (its left edge when the cell is
// wider than the pane); true when it changed.
static bool column_follow(const Pick *pick, int k, int16_t *offset) {
  // A single column has no other column to follow, so its offset stays where sideways scrolling
  // left it.
  if (pick->columns <= 1)
    return false;
  const int left = k * pick->cell_width, right = left + pick->cell_width;
  int wanted = *offset;
  // Moves the offset no further than needed. With cells of 10, a pane of 25 and offset 0, column 3
  // spans 30 to 40 and the offset becomes 15. The min keeps the left edge in view for a cell wider
  // than the pane.
  if (left < *offset)
    wanted = left;
  else if (right > *offset + pane_columns(pick))
    wanted = std::min(left, right - pane_columns(pick));
  if (wanted == *offset)
    return false;
  *offset = static_cast<int16_t>(wanted);
  return true;
}

// Row, column and a cursor line no lower than the row, from the current item.
static void place_current(Pick *pick) {
  if (pick->count == 0) {
    pick->current = -1;
    pick->row = pick->column = pick->line = 0;
    return;
  }
  // Also lifts the -1 of a list that was empty to item 0 once there are items.
  pick->current = std::clamp<int32_t>(pick->current, 0, pick->count - 1);
  int r, k;
  item_place(pick, pick->current, &r, &k);
  pick->row = r;
  pick->column = static_cast<uint8_t>(k);
  pick->line = static_cast<uint16_t>(std::min<int>(pick->line, r));
}

// Makes `item` current on pane line `line` and redraws everything. A negative value keeps the
// present one, and values too large are cut to the last item or the last line.
int pick_goto(Pick *pick, int item, int line) {
  if (pick_validate(pick) != 0 || !pane_ready(pick))
    return -1;
  Pane *pane = pick->pane;
  pane_delayed(pane, 1);
  // The old cursor is taken off while the fields still say where it is.
  if (pane_is_current(pick))
    pick_cursor_view(pick, 0);
  if (item >= 0)
    pick->current = std::min(item, pick->count - 1);
  if (line >= 0)
    pick->line = static_cast<uint16_t>(std::min(line, pane_lines(pick) - 1));
  place_current(pick);
  column_follow(pick, pick->column, &pick->offset);
  pick_show(pick);
  pane_delayed(pane, 0);
  LIB_CHECK(pick_check(pick));
  return 0;
}

// Commands

// A command's working copy of the view and what it asks the ending to do.
struct Move {
  // Handlers change only these copies of the view. The list keeps its old place until command_end,
  // which needs it to take off the old cursor.
  int line, row, column;
  int16_t offset;
  bool scroll; // pane_scroll(first, count, direction)
  int scroll_first, scroll_count, scroll_direction;
  bool repaint; // pick_area_paint of `area`; all zeros: full
  int area[4];  // first line, first column, lines, columns
};

// The direction numbers of pane_scroll. They say which way the contents move, so showing more on
// the right is SCROLL_LEFT.
enum : int { SCROLL_UP = 0, SCROLL_DOWN = 1, SCROLL_LEFT = 2, SCROLL_RIGHT = 3 };

// A Move holds one scroll and one repaint; a second request replaces the first.
static void ask_scroll(Move &move, int first, int count, int direction) {
  move.scroll = true;
  move.scroll_first = first;
  move.scroll_count = count;
  move.scroll_direction = direction;
}

static void ask_repaint(Move &move, int first_line, int first_column, int lines, int columns) {
  move.repaint = true;
  move.area[0] = first_line;
  move.area[1] = first_column;
  move.area[2] = lines;
  move.area[3] = columns;
}

static void ask_full(Move &move) { ask_repaint(move, 0, 0, 0, 0); }
static void ask_line(Move &move, int line) { ask_repaint(move, line, 0, 1, 0); }
static bool full_asked(const Move &move) {
  return move.area[0] == 0 && move.area[1] == 0 && move.area[2] == 0 && move.area[3] == 0;
}

static int move_top(const Move &move) { return move.row - move.line; }

// Moves the view one row down and leaves the current item alone while it stays visible. With the
// cursor on the top line its row would leave the pane, so the row advances instead; either way the
// top grows by 1.
static void scroll_forward(Pick *pick, Move &move) {
  const int height = pane_lines(pick);
  if (pick->rows - move_top(move) <= height)
    return;
  ask_scroll(move, 0, 1, SCROLL_UP);
  ask_line(move, height - 1);
  if (move.line > 0)
    --move.line;
  else
    ++move.row;
}

static void scroll_back(Pick *pick, Move &move) {
  const int height = pane_lines(pick);
  if (move_top(move) <= 0)
    return;
  ask_scroll(move, 0, 1, SCROLL_DOWN);
  ask_line(move, 0);
  if (move.line < height - 1)
    ++move.line;
  else
    --move.row;
}

// A step of 0 counts as 1, so a sideways scroll still moves.
static int sideways_step(const Pick *pick) { return std::max<int>(pick->step, 1); }

static void scroll_right(Pick *pick, Move &move) {
  const int width = pane_columns(pick), left_over = grid_width(pick) - (move.offset + width);
  if (left_over <= 0)
    return;
  // Stops at the grid's right edge: with a grid of 100, a pane of 25 and offset 70, only 5
  // characters are left, whatever larger step is set.
  const int amount = std::min(sideways_step(pick), left_over);
  move.offset = static_cast<int16_t>(move.offset + amount);
  ask_scroll(move, 0, amount, SCROLL_LEFT);
  // Only the strip uncovered on the right needs painting, over all lines.
  ask_repaint(move, 0, width - amount, 0, amount);
}

static void scroll_left(Pick *pick, Move &move) {
  if (move.offset <= 0)
    return;
  const int amount = std::min<int>(sideways_step(pick), move.offset);
  move.offset = static_cast<int16_t>(move.offset - amount);
  ask_scroll(move, 0, amount, SCROLL_RIGHT);
  ask_full(move);
}

static void up(Pick *, Move &move) {
  if (move.line > 0) {
    --move.line;
    --move.row;
  } else if (move.row > 0) {
    --move.row;
    ask_scroll(move, 0, 1, SCROLL_DOWN);
    ask_line(move, 0);
  }
}

static void down(Pick *pick, Move &move) {
  const int height = pane_lines(pick);
  if (pick->count == 0)
    return;
  if (move.line < height - 1 && move.row < last_row(pick, move.column)) {
    ++move.line;
    ++move.row;
  } else if (move.line == height - 1 && move.row < pick->rows - 1) {
    const bool short_last = move.row + 1 == pick->rows - 1 && move.column >= pick->full_columns;
    if (short_last && move.line == 0)
      return; // one line cannot show both rows
    ask_scroll(move, 0, 1, SCROLL_UP);
    ask_line(move, height - 1);
    if (short_last)
      --move.line; // the item stays current and the last row comes into view
    else
      ++move.row;
  }
}

static void previous_column(Pick *pick, Move &move) {
  // Wraps round within the row; in a short last row the wrap stops at its last item.
  move.column = move.column > 0 ? move.column - 1 : row_last_column(pick, move.row);
}

static void next_column(Pick *pick, Move &move) {
  move.column = move.column < row_last_column(pick, move.row) ? move.column + 1 : 0;
}

// The last row of column k at the bottom of the pane when the grid is taller
// than the pane, else on the line of its row.
static void column_end_show(Pick *pick, Move &move, int k) {
  const int height = pane_lines(pick), row = last_row(pick, k);
  if (pick->rows > height) {
    move.line = std::max(0, row == pick->rows - 1 ? height - 1 : height - 2);
    ask_full(move);
  } else {
    move.line = row;
  }
  move.row = row;
  move.column = k;
}

// Goes back one in item order, wrapping from the first item to the last.
static void previous_item(Pick *pick, Move &move) {
  if (column_major(pick)) {
    if (move.row > 0)
      up(pick, move);
    else
      column_end_show(pick, move, move.column > 0 ? move.column - 1 : last_filled_column(pick));
  } else if (move.column > 0) {
    --move.column;
  } else if (move.row > 0) {
    move.column = pick->columns - 1;
    // The row above is never the last one, so its last column holds an item.
    up(pick, move);
  } else {
    column_end_show(pick, move, pick->full_columns - 1);
  }
}

static void next_item(Pick *pick, Move &move) {
  if (column_major(pick)) {
    if (move.row != last_row(pick, move.column)) {
      down(pick, move);
      return;
    }
    // Tested before the row and line change below, since move_top is computed from them.
    if (move_top(move) != 0)
      ask_full(move);
    move.column = move.column < last_filled_column(pick) ? move.column + 1 : 0;
    move.row = move.line = 0;
  } else if (item_at(pick, move.row, move.column) == pick->count - 1) {
    move.row = move.column = move.line = 0;
    ask_full(move);
  } else if (move.column < pick->columns - 1) {
    ++move.column;
  } else if (move.row < pick->rows - 1) {
    move.column = 0;
    // Column 0 has an item in every row, so this `down` does not meet the short last row.
    down(pick, move);
  }
}

static void page_up(Pick *pick, Move &move) {
  const int height = pane_lines(pick), top = move_top(move);
  if (top == 0) {
    move.row = move.line = 0;
    return;
  }
  move.row = std::max(0, top - height) + move.line;
  ask_full(move);
}

static void page_down(Pick *pick, Move &move) {
  const int height = pane_lines(pick), top = move_top(move);
  if (pick->rows - top > height) {
    // The last page is kept full: with 35 rows, 10 lines and top 20, the new top is 25 and not 30.
    const int new_top = std::min(top + height, pick->rows - height);
    move.row = new_top + move.line;
    ask_full(move);
    // The cursor has landed in the last row where its column has no item. Row and line go back
    // together, so the view stays put.
    if (move.row == pick->rows - 1 && last_row(pick, move.column) < move.row) {
      --move.row;
      move.line = std::max(0, move.line - 1);
    }
  } else {
    const int row = last_row(pick, move.column);
    // Line and row change by the same amount, which keeps the top. The line must be changed first,
    // as it uses the old row.
    move.line += row - move.row;
    move.row = row;
  }
}

static void first_column(Pick *, Move &move) {
  move.column = 0;
  if (move.offset != 0) {
    move.offset = 0;
    ask_full(move);
  }
}

static void pane_top(Pick *, Move &move) {
  move.row -= move.line;
  move.line = 0;
}

static void first_item(Pick *, Move &move) {
  if (move_top(move) != 0)
    ask_full(move);
  move.row = move.column = move.line = 0;
}

static void last_column(Pick *pick, Move &move) {
  move.column = row_last_column(pick, move.row);
  const int width = pane_columns(pick), grid = grid_width(pick);
  // A grid of 100 in a pane of 30 gets offset 70, which brings its right edge into view.
  if (move.offset + width < grid) {
    move.offset = static_cast<int16_t>(grid - width);
    ask_full(move);
  }
}

static void pane_bottom(Pick *pick, Move &move) {
  const int height = pane_lines(pick);
  if (pick->rows - move_top(move) <= height) {
    const int row = last_row(pick, move.column);
    move.line += row - move.row;
    move.row = row;
  } else {
    // More rows follow below the pane here, so the bottom line is not the grid's last row and
    // every column has an item on it.
    move.row += height - 1 - move.line;
    move.line = height - 1;
  }
}

static void last_item(Pick *pick, Move &move) {
  const int height = pane_lines(pick);
  if (pick->rows - move_top(move) > height) {
    move.line = height - 1;
    ask_full(move);
  } else {
    move.line += pick->rows - 1 - move.row;
  }
  move.row = pick->rows - 1;
  move.column = pick->full_columns - 1;
}

// Sets just the anchor. From then on command_end marks from it to the current item after each
// command, until mark_stop or mark_clear; mark_stop leaves the marked range as it is.
static void mark_start(Pick *pick, Move &) { pick->anchor = pick->current; }
static void mark_stop(Pick *pick, Move &) { pick->anchor = -1; }
static void mark_clear(Pick *pick, Move &) {
  pick->anchor = -1;
  pick_range_mark(pick, -1, -1);
}

// Cut and paste

// Takes the current item out of the item List into a fresh cut buffer; the
// old buffer goes only once the item is gone.
static int list_cut(Pick *pick) {
  auto *items = static_cast<List *>(pick->items);
  const char *text = static_cast<const char *>(list_item(pick, pick->current));
  if (text == nullptr)
    return -1;
  // The text is copied before the deletion, because it may go with its node.
  const size_t length = std::strlen(text);
  auto *copy = static_cast<char *>(std::malloc(length + 1));
  if (copy == nullptr)
    return -1;
  std::memcpy(copy, text, length + 1);
  const int16_t before = items->count;
  list_delete(items, nullptr); // a failed release still takes the node
  // The count, and not the result of list_delete, tells whether the item is gone. If it is still
  // there, the old cut buffer is kept.
  if (items->count == before) {
    std::free(copy);
    return -1;
  }
  std::free(pick->cut_buffer);
  pick->cut_buffer = copy;
  return 0;
}

// Column-major grids re-flow when the count changes: the cursor follows the
// item `item`, keeping its pane line where the row allows, and the pane is
// repainted whole.
static void reflow_follow(Pick *pick, Move &move, int item) {
  int r, k;
  item_place(pick, item, &r, &k);
  move.row = r;
  move.column = k;
  move.line = std::min({move.line, r, pane_lines(pick) - 1});
  ask_full(move);
}

// Marks follow their items when an item is taken out at `item` (by -1) or
// put in before it (by +1): the rows that scroll keep their colours, so the
// stored range must keep naming the same items. An emptied range is none.
static void marks_shift(Pick *pick, int item, int by) {
  // On removal, the indexes after the item drop by one. On insertion, the item's own index moves
  // too, since the new item takes it. Marks 3..6 become 3..5 when item 4 goes, and 4..7 when one
  // is put in at 3.
  auto shifted = [&](int index) {
    return index > item || (by > 0 && index == item) ? index + by : index;
  };
  // Relies on the caller having changed the count already, so the anchor is held to the new last
  // item.
  if (pick->anchor >= 0)
    pick->anchor = std::clamp(shifted(pick->anchor), 0, std::max(0, pick->count - 1));
  if (pick->mark_start < 0 || pick->mark_end < 0)
    return;
  int first = std::min(pick->mark_start, pick->mark_end),
      last = std::max(pick->mark_start, pick->mark_end);
  if (by < 0 && first == item && last == item) {
    pick->mark_start = pick->mark_end = -1;
    return;
  }
  first = shifted(first);
  // Taking out the last marked item shortens the range; without this case the item after it would
  // become marked.
  last = by < 0 && last == item ? last - 1 : shifted(last);
  pick->mark_start = first;
  pick->mark_end = last;
}

static void cut(Pick *pick, Move &move) {
  if (pick->count == 0)
    return;
  const int item = pick->current;
  // A delete hook replaces the List handling entirely. On failure nothing has been changed yet, so
  // the command ends with the view as it was.
  if (pick->delete_hook != nullptr ? pick->delete_hook(pick->items, item) != 0
                                   : list_cut(pick) != 0)
    return;
  const bool was_last = item == pick->count - 1;
  const int old_line = move.line;
  // The order counts: the layout is computed from the new count, and marks_shift and item_place
  // below need both.
  --pick->count;
  layout_update(pick);
  marks_shift(pick, item, -1);
  if (pick->count == 0) {
    move.row = move.column = move.line = 0;
    ask_full(move);
    return;
  }
  if (column_major(pick) && pick->columns > 1) {
    reflow_follow(pick, move, std::min(item, pick->count - 1));
    return;
  }
  int r, k;
  // The following item has moved into the freed number and becomes current; after the last item it
  // is the one before.
  item_place(pick, was_last ? item - 1 : item, &r, &k);
  const bool row_up = r < move.row;
  move.row = r;
  move.column = k;
  if (row_up && move.line == 0) { // on the top line the view moves up a row
    ask_full(move);
    return;
  }
  if (row_up)
    --move.line;
  // In a row-major grid all later items move one cell back, across row ends, so everything from
  // this line down is drawn anew.
  if (pick->columns > 1) {
    ask_repaint(move, move.line, 0, 0, 0);
    return;
  }
  // In a single column the lines below the cut item can simply move up. The start is the old line,
  // because move.line may have gone up by one.
  ask_scroll(move, old_line, 1, SCROLL_UP);
  const int height = pane_lines(pick);
  // The bottom line needs painting only when a grid row has come into it: with 12 rows left, top 2
  // and 10 lines it shows row 11, the last.
  if (move_top(move) + height - 1 < pick->rows)
    ask_line(move, height - 1);
}

static int list_paste(Pick *pick, bool was_empty) {
  auto *items = static_cast<List *>(pick->items);
  if (!was_empty && list_item(pick, pick->current) == nullptr)
    return -1;
  // The length includes the terminator, so the stored data is a complete string.
  return list_insert(items, pick->cut_buffer, std::strlen(pick->cut_buffer) + 1) != nullptr ? 0
                                                                                            : -1;
}

// Puts the new item in at the current number and keeps the cursor on the item that was there, now
// one further on. A cut buffer is required even when an insert hook does the work.
static void paste(Pick *pick, Move &move) {
  if (pick->cut_buffer == nullptr || pick->count >= PICK_COUNT_MAX)
    return;
  const bool was_empty = pick->count == 0;
  const int item = was_empty ? 0 : pick->current;
  if (pick->insert_hook != nullptr ? pick->insert_hook(pick->items, item) != 0
                                   : list_paste(pick, was_empty) != 0)
    return;
  ++pick->count;
  layout_update(pick);
  marks_shift(pick, item, +1);
  const int height = pane_lines(pick), last = pick->columns - 1;
  if (was_empty) {
    move.row = move.column = move.line = 0;
    ask_repaint(move, 0, 0, 0, 0);
  } else if (column_major(pick) && pick->columns > 1) {
    reflow_follow(pick, move, item + 1);
  } else if (move.line == height - 1 && move.column == last) {
    ++move.row;
    move.column = 0;
    ask_scroll(move, 0, 1, SCROLL_UP);
    ask_repaint(move, std::max(0, height - 2), 0, 0, 0);
  } else if (pick->columns == 1) {
    // In a single column the rows from the cursor down make room, the new item is drawn in the gap
    // and the cursor follows its item one line lower.
    ask_scroll(move, move.line, 1, SCROLL_DOWN);
    ask_line(move, move.line);
    ++move.line;
    ++move.row;
  } else {
    ask_repaint(move, move.line, 0, 0, 0);
    if (move.column < last) {
      ++move.column;
    } else {
      move.column = 0;
      ++move.row;
      ++move.line;
    }
  }
}

typedef void (*Command)(Pick *pick, Move &move);

// Indexed by command number, so the order must match the PICK_ command values; the assertion below
// checks just the length. pick_command refuses numbers that would reach the null entry.
static const Command commands[] = {
    nullptr,   scroll_forward, scroll_back, scroll_right,    scroll_left, previous_item,
    up,        next_item,      down,        previous_column, next_column, page_up,
    page_down, first_column,   pane_top,    first_item,      last_column, pane_bottom,
    last_item, mark_start,     mark_stop,   mark_clear,      cut,         paste,
};
static_assert(sizeof commands / sizeof commands[0] == PICK_PASTE + 1);

// Moves that need a non-empty grid; scrolling, marking and paste do not.
static bool needs_items(int command) {
  return command >= PICK_PREVIOUS_ITEM && command <= PICK_LAST_ITEM;
}

// Keeps the working copy on an item: the row inside the grid, the column on
// an item of that row, the cursor line inside the pane and above the row.
static void move_settle(Pick *pick, Move &move) {
  if (pick->rows == 0) {
    move.row = move.column = move.line = 0;
    return;
  }
  // The order matters: the allowed column depends on the settled row, and the line is limited by
  // that same row.
  move.row = std::clamp(move.row, 0, pick->rows - 1);
  move.column = std::clamp(move.column, 0, row_last_column(pick, move.row));
  move.line = std::clamp(move.line, 0, std::min(move.row, pane_lines(pick) - 1));
}

// Stores the handler's working copy in the list and draws the result. The steps depend on each
// other: cursor off, fields stored, scroll, repaint and marks, bars, cursor on.
static int command_end(Pick *pick, Move &move, int old_top) {
  Pane *pane = pick->pane;
  pane_delayed(pane, 0);
  move_settle(pick, move);
  const int item = pick->rows == 0 ? -1 : item_at(pick, move.row, move.column);
  const bool current_pane = pane_is_current(pick);
  // Done before the fields are overwritten, since pick_cursor_view draws at the stored place. When
  // the same item stays current, its coloured cells travel with the scroll.
  if (item != pick->current && current_pane)
    pick_cursor_view(pick, 0);
  pick->line = static_cast<uint16_t>(move.line);
  pick->row = move.row;
  pick->column = static_cast<uint8_t>(move.column);
  pick->offset = move.offset;
  pick->current = item;
  const bool marking = pick->anchor >= 0;
  const int first = std::min<int>(pick->anchor, item), last = std::max<int>(pick->anchor, item);
  // The view had to move sideways to keep the current column whole, so the scroll asked for no
  // longer matches and everything is painted instead.
  if (column_follow(pick, pick->column, &pick->offset)) {
    move.scroll = false;
    ask_full(move);
  }
  // A view that moved without a scroll or repaint of its own is redrawn whole.
  if (view_top(pick) != old_top && !move.scroll && !move.repaint)
    ask_full(move);
  // The scroll goes before the repaint, which fills the cells it uncovers; in the other order the
  // fresh cells would be moved away.
  if (move.scroll)
    pane_scroll(pane, move.scroll_first, move.scroll_count, move.scroll_direction);
  if (move.repaint) {
    const bool full = full_asked(move);
    if (full)
      pane_delayed(pane, 1);
    // A full repaint colours every cell from the stored range, so storing it is enough. Otherwise
    // pick_range_mark recolours the items whose state changed, which a partial repaint might not
    // reach.
    if (marking && full) {
      pick->mark_start = first;
      pick->mark_end = last;
    } else if (marking) {
      pick_range_mark(pick, first, last);
    }
    pick_area_paint(pick, move.area[0], move.area[1], move.area[2], move.area[3]);
  } else if (marking) {
    pick_range_mark(pick, first, last);
  }
  pick_scroll_bar_update(pick);
  if (pick->count > 0 && current_pane)
    pick_cursor_view(pick, 1);
  pane_update(pane);
  pane_delayed(pane, 0);
  LIB_CHECK(pick_check(pick));
  return 0;
}

int pick_command(Pick *pick, int command) {
  if (pick_validate(pick) != 0 || command < PICK_SCROLL_FORWARD || command > PICK_PASTE ||
      !pane_ready(pick))
    return -1;
  Move move{};
  move.line = pick->line;
  move.row = pick->row;
  move.column = pick->column;
  move.offset = pick->offset;
  const int old_top = view_top(pick);
  // Commands that need an item are skipped for an empty list, but command_end still runs and the
  // call gives 0.
  if (pick->count > 0 || !needs_items(command))
    commands[command](pick, move);
  return command_end(pick, move, old_top);
}

int pick_item_at(const Pick *pick, int line, int column) {
  if (pick_validate(pick) != 0 || !pane_ready(pick) || line < 0 || column < 0 ||
      line >= pane_lines(pick) || column >= pane_columns(pick))
    return -1;
  // Gaps belong to their cell: with an offset of 15 and cells of 10, pane column 17 is (17 + 15) /
  // 10 = grid column 3. A place without an item gives -1, as an invalid position does.
  return item_at(pick, view_top(pick) + line, (column + pick->offset) / pick->cell_width);
}
