// Pane output: messages, teletype output, scrolling and blocks, each cut to
// the pane and written by the output routing rule.
#include "lib/pane_output.h"

#include <cstring>

#include "lib/cell.h"
#include "lib/view.h"

// One row of characters in one attribute followed by trailing spaces.
static void write_text(Pane *pane, int row, int column, const char *text, int count, int trailing,
                       uint8_t attribute) {
  // Image and screen are tested separately, so one call may write both, either or neither. Nothing
  // here clips: count plus trailing must already fit between column and the pane's right edge,
  // which pane_message sees to before it calls.
  if (pane_to_image(pane)) {
    uint8_t *cell = pane_image_cell(pane, row, column);
    for (int i = 0; i < count + trailing; ++i, cell += CELL_BYTES) {
      cell[CELL_CHARACTER] = i < count ? static_cast<uint8_t>(text[i]) : ' ';
      cell[CELL_ATTRIBUTE] = attribute;
    }
  }
  if (pane_to_screen(pane)) {
    View *view = pane->body->view;
    int r = pane_screen_row(pane, row), c = pane_screen_column(pane, column);
    if (count > 0)
      view_write_string(view, pane->body->owner, pane_force(pane), r, c, 1, count, text, attribute);
    if (trailing > 0)
      view_write_character(view, pane->body->owner, pane_force(pane), r, c + count, 1, trailing,
                           ' ', attribute);
  }
  pane_note_pending(pane);
}

// The count is in cells, not bytes, and each cell carries its own attribute, so no colours are
// passed in. As with write_text, the caller does the clipping.
static void write_cells(Pane *pane, int row, int column, const uint8_t *cells, int count) {
  if (pane_to_image(pane))
    std::memcpy(pane_image_cell(pane, row, column), cells, count * CELL_BYTES);
  if (pane_to_screen(pane))
    view_write_buffer(pane->body->view, pane->body->owner, pane_force(pane),
                      pane_screen_row(pane, row), pane_screen_column(pane, column), 1, count, cells,
                      0);
  pane_note_pending(pane);
}

// Scrolling the image

static void blank_image(Pane *pane, int row, int column, int height, int width) {
  const uint8_t blank[CELL_BYTES] = {' ', pane_attribute_of(pane, -1, -1)};
  for (int r = row; r < row + height; ++r)
    cell_put_cell(pane_image_cell(pane, r, column), blank, static_cast<uint16_t>(width));
}

// Relies on the limits pane_scroll sets: first lies inside the pane and count is between 1 and the
// size minus first. When count takes in the whole remainder nothing is copied and the area is just
// blanked.
static void scroll_image(Pane *pane, int first, int count, int direction) {
  int height = pane->height, width = pane->width;
  size_t row_bytes = static_cast<size_t>(width) * CELL_BYTES;
  switch (direction) {
  case 0:
    // Runs top down so that each source row is read before it is overwritten. With height 10,
    // first 2 and count 3, rows 2 to 6 take rows 5 to 9, then rows 7 to 9 are blanked.
    for (int r = first; r < height - count; ++r)
      std::memcpy(pane_image_cell(pane, r, 0), pane_image_cell(pane, r + count, 0), row_bytes);
    blank_image(pane, height - count, 0, count, width);
    break;
  case 1:
    // Runs bottom up for the same reason. With height 10, first 2 and count 3, rows 9 down to 5
    // take rows 6 down to 2, and rows 2 to 4 become blank.
    for (int r = height - 1; r >= first + count; --r)
      std::memcpy(pane_image_cell(pane, r, 0), pane_image_cell(pane, r - count, 0), row_bytes);
    blank_image(pane, first, 0, count, width);
    break;
  case 2:
    // Source and target share a row and may overlap, hence memmove. With width 80, first 10 and
    // count 5, 65 cells move from column 15 to column 10 and columns 75 to 79 are blanked.
    for (int r = 0; r < height; ++r)
      std::memmove(pane_image_cell(pane, r, first), pane_image_cell(pane, r, first + count),
                   static_cast<size_t>(width - first - count) * CELL_BYTES);
    blank_image(pane, 0, width - count, height, count);
    break;
  default:
    for (int r = 0; r < height; ++r)
      std::memmove(pane_image_cell(pane, r, first + count), pane_image_cell(pane, r, first),
                   static_cast<size_t>(width - first - count) * CELL_BYTES);
    blank_image(pane, 0, first, height, count);
    break;
  }
}

static void scroll_screen(Pane *pane, int first, int count, int direction) {
  View *view = pane->body->view;
  uint8_t attribute = pane_attribute_of(pane, -1, -1);
  // Directions 0 and 1 move rows, 2 and 3 move columns. The area runs from first to the far edge
  // on that axis and spans the whole pane on the other.
  bool rows = direction < 2;
  int row = rows ? first : 0, column = rows ? 0 : first;
  int height = rows ? pane->height - first : pane->height;
  int width = rows ? pane->width : pane->width - first;
  // Without this flag the view is not scrolled; the area is shown from the image instead. That is
  // why pane_scroll has to scroll the image before it comes here.
  if (!(pane->body->flags & WIND_ON_TOP)) {
    pane_image_show(pane, row, column, height, width, 0);
    return;
  }
  int r = pane_screen_row(pane, row), c = pane_screen_column(pane, column);
  switch (direction) {
  case 0: view_scroll_up(view, r, c, height, width, count, attribute); break;
  case 1: view_scroll_down(view, r, c, height, width, count, attribute); break;
  case 2: view_scroll_left(view, r, c, height, width, count, attribute); break;
  default: view_scroll_right(view, r, c, height, width, count, attribute); break;
  }
}

// Blocks

// Clips a block to the pane; false when it does not reach into it.
static bool clip_block(const Pane *pane, int &row, int &column, int &height, int &width) {
  row = wind_bound(row), column = wind_bound(column);
  height = wind_bound(height), width = wind_bound(width);
  if (row + height <= 0 || row >= pane->height)
    return false;
  if (column + width <= 0 || column >= pane->width)
    return false;
  // The size is reduced before the start is zeroed, as it needs the negative value. Row -2 with
  // height 5 becomes row 0 with height 3.
  if (row < 0)
    height += row, row = 0;
  if (column < 0)
    width += column, column = 0;
  // A block that runs past the bottom is cut there: row 20 with height 10 in a pane of 25 rows
  // keeps 5.
  if (height < 1 || row + height > pane->height)
    height = pane->height - row;
  if (width < 1 || column + width > pane->width)
    width = pane->width - column;
  return true;
}

// Output

const void *pane_message(Pane *pane, int row, int column, const void *text, int length,
                         int foreground, int background, uint16_t options) {
  // The return value is the part not written, so a message that is turned away hands back text
  // itself.
  if (pane_validate(pane) != 0 || !text)
    return text;
  row = wind_bound(row), column = wind_bound(column);
  bool cells = options & PANE_CELLS;
  int count = 0, trailing = 0;
  if (cells) {
    // Cells have no terminator, so their length must be given.
    if (length <= 0)
      return text;
    count = length;
  } else {
    int text_length = static_cast<int>(std::strlen(static_cast<const char *>(text)));
    // A positive length is a field width: "ab" with length 5 gives two characters and three
    // trailing spaces, while "abcd" with length 2 gives just "ab".
    if (length > 0) {
      count = length < text_length ? length : text_length;
      trailing = length - count;
    } else {
      if (text_length == 0)
        return text;
      count = text_length;
    }
  }
  int width = pane->width, height = pane->height;
  if (count > width)
    count = width;
  if (options & PANE_AT_CURSOR)
    row += pane->cursor_row, column += pane->cursor_column;
  // The column given becomes an offset from the aligned position. Centring leaves trailing spaces
  // out of account, right alignment counts them: in 80 columns, 10 characters and 5 spaces start
  // at column 35 or 65.
  if (options & PANE_CENTRE)
    column += width / 2 - count / 2;
  else if (options & PANE_RIGHT_ALIGN)
    column += width - count - trailing;
  if (options & PANE_MIDDLE)
    row += height / 2;
  else if (options & PANE_BOTTOM_ROW)
    row += height - 1;
  // A start outside the pane writes nothing and leaves the cursor where it was.
  if (column < 0 || column >= width || row < 0 || row >= height)
    return text;
  if (column + count > width)
    count = width - column;
  if (column + count + trailing > width)
    trailing = width - column - count;

  if (options & PANE_CURSOR_START) {
    pane_cursor_move(pane, row, column);
  } else if (options & PANE_CURSOR_AFTER) {
    // Output that ends at the last column puts the cursor at the start of the next row, or of row
    // 0 after the bottom one. Unlike pane_teletype, this never scrolls.
    int after = column + count + trailing;
    if (after < width)
      pane_cursor_move(pane, row, after);
    else
      pane_cursor_move(pane, row + 1 < height ? row + 1 : 0, 0);
  }
  if (cells)
    write_cells(pane, row, column, static_cast<const uint8_t *>(text), count);
  else
    write_text(pane, row, column, static_cast<const char *>(text), count, trailing,
               pane_attribute_of(pane, foreground, background));

  // A field filled to its length counts as done, even if the string goes on after it.
  if (count == length)
    return nullptr;
  if (cells)
    return static_cast<const uint8_t *>(text) + count * CELL_BYTES;
  // Text cut at the edge returns its remainder: "abcdef" written at column 77 of 80 returns "def".
  // A padded string has reached its terminator here and gives null.
  const char *rest = static_cast<const char *>(text) + count;
  return *rest ? rest : nullptr;
}

// Control codes only change the local row and column, other characters are written first at the
// old cursor; the code after the switch then brings the position back into the pane, scrolling if
// needed.
int pane_teletype(Pane *pane, int character, int foreground, int background) {
  if (pane_validate(pane) != 0)
    return -1;
  int row = pane->cursor_row, column = pane->cursor_column;
  switch (character) {
  case 8: --column; break;
  // Moves to the next multiple of 8, from column 5 to 8 and from 8 to 16, without writing over the
  // cells passed.
  case 9: column += 8 - column % 8; break;
  case 10: ++row; break;
  case 11: --row; break;
  case 12:
    // A count of 0 makes pane_scroll take the full height, which blanks the pane.
    pane_scroll(pane, 0, 0, 0);
    row = column = 0;
    break;
  case 13: column = 0; break;
  default: {
    const char text = static_cast<char>(character);
    write_text(pane, row, column, &text, 1, 0, pane_attribute_of(pane, foreground, background));
    ++column;
  }
  }
  // Stepping back from column 0 stays there and does not go up a row.
  if (column < 0)
    column = 0;
  // A tab in a pane narrower than 8 can pass more than one width.
  row += column / pane->width;
  // Must follow the row carry, which needs the full column. At width 3 a tab from column 0 gives
  // 8, so two rows down and column 2.
  column %= pane->width;
  if (row < 0) {
    pane_scroll(pane, 0, 1, 1);
    row = 0;
  } else if (row >= pane->height) {
    pane_scroll(pane, 0, 1, 0);
    row = pane->height - 1;
  }
  return pane_cursor_move(pane, row, column);
}

int pane_scroll(Pane *pane, int first, int count, int direction) {
  if (pane_validate(pane) != 0 || direction < 0 || direction > 3)
    return -1;
  int size = direction < 2 ? pane->height : pane->width;
  if (first < 0)
    first = 0;
  if (first >= size)
    first = size - 1;
  // Zero, negative or too large counts mean everything from first on: size 25, first 20 and count
  // 10 give 5.
  if (count <= 0 || count > size - first)
    count = size - first;
  if (pane_to_image(pane))
    scroll_image(pane, first, count, direction);
  if (pane_to_screen(pane))
    scroll_screen(pane, first, count, direction);
  pane_note_pending(pane);
  return 0;
}

int pane_block_attribute(Pane *pane, int row, int column, int height, int width, int foreground,
                         int background, int mode) {
  // Mode 0 changes the foreground, 1 the background and 2 both; the characters stay.
  if (pane_validate(pane) != 0 || mode < 0 || mode > 2)
    return -1;
  if (!clip_block(pane, row, column, height, width))
    return -1;
  uint8_t attribute = pane_attribute_of(pane, foreground, background);
  // The low four bits hold the foreground and the high four the background, so 0x1E splits into 14
  // and 1.
  uint8_t fg = attribute & 0x0F, bg = attribute >> 4;
  if (pane_to_image(pane))
    for (int r = row; r < row + height; ++r) {
      uint8_t *cells = pane_image_cell(pane, r, column);
      uint16_t count = static_cast<uint16_t>(width);
      if (mode == 0)
        cell_put_foreground(cells, fg, count);
      else if (mode == 1)
        cell_put_background(cells, bg, count);
      else
        cell_put_attribute(cells, attribute, count);
    }
  if (pane_to_screen(pane)) {
    View *view = pane->body->view;
    int owner = pane->body->owner, r = pane_screen_row(pane, row),
        c = pane_screen_column(pane, column);
    if (mode == 0)
      view_write_foreground(view, owner, pane_force(pane), r, c, height, width, fg);
    else if (mode == 1)
      view_write_background(view, owner, pane_force(pane), r, c, height, width, bg);
    else
      view_write_attribute(view, owner, pane_force(pane), r, c, height, width, attribute);
  }
  pane_note_pending(pane);
  return 0;
}

int pane_block_fill(Pane *pane, int row, int column, int height, int width, int character,
                    int foreground, int background) {
  if (pane_validate(pane) != 0)
    return -1;
  if (!clip_block(pane, row, column, height, width))
    return -1;
  // Only the low eight bits of character are used.
  pane_area_fill(pane, row, column, height, width, static_cast<uint8_t>(character),
                 pane_attribute_of(pane, foreground, background));
  return 0;
}
