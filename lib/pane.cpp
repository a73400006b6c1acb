// Panes: the pane list, selection, delayed output, frames with titles and
// scroll bars, pane output under the routing rule, the pane cursor, and the
// geometry that splits, joins and shifts panes with their shared lines.
#include "lib/pane.h"

#include <cstring>
#include <initializer_list>

#include "lib/cell.h"
#include "lib/line.h"
#include "lib/list.h"
#include "lib/rail.h"
#include "lib/scar.h"
#include "lib/view.h"

namespace {

// ---- Where a pane's output goes ------------------------------------------

bool window_shown(const Window_body *body) { return body->owner != 0; }
bool window_on_top(const Window_body *body) { return body->flags & WIND_ON_TOP; }
bool window_delayed(const Window_body *body) { return body->flags & WIND_DELAYED; }
bool pane_is_delayed(const Pane *pane) { return pane->flags & PANE_DELAYED; }

bool to_image(const Pane *pane) {
  return !window_on_top(pane->body) || window_delayed(pane->body) || pane_is_delayed(pane);
}

bool to_screen(const Pane *pane) {
  return window_shown(pane->body) && !window_delayed(pane->body) && !pane_is_delayed(pane);
}

int force(const Pane *pane) { return window_on_top(pane->body) ? 1 : 0; }

void note_pending(Pane *pane) {
  if (to_image(pane) && !to_screen(pane)) pane->flags |= PANE_PENDING;
}

int screen_row(const Pane *pane, int row) { return pane->body->row + pane->row + row; }
int screen_column(const Pane *pane, int column) {
  return pane->body->column + pane->column + column;
}

uint8_t *image_cell(const Pane *pane, int row, int column) {
  return pane->origin + (row * pane->body->width + column) * CELL_BYTES;
}

uint8_t attribute_of(const Pane *pane, int foreground, int background) {
  int fg = foreground == -1 ? pane->foreground : foreground & 0xF;
  int bg = background == -1 ? pane->background : background & 0xF;
  return static_cast<uint8_t>(bg * 16 + fg);
}

List *list_of(const Pane *pane) { return list_infer(pane->body); }

void place_in_image(Pane *pane) {
  Window_body *body = pane->body;
  pane->origin = body->image + (pane->row * body->width + pane->column) * CELL_BYTES;
  pane->skip = static_cast<uint16_t>(body->width - pane->width);
}

void draw_contents(Pane *pane) {
  if (pane->redraw) pane->redraw(pane);
  else pane_scroll(pane, 0, 0, 0);
}

void hide_cursor(Pane *pane) {
  View *view = pane->body->view;
  view_cursor_set(view, pane->body->owner, 0, view->current.cursor_start,
                  view->current.cursor_end, 0);
}

// One row of characters in one attribute followed by trailing spaces.
void write_text(Pane *pane, int row, int column, const char *text, int count,
                int trailing, uint8_t attribute) {
  if (to_image(pane)) {
    uint8_t *cell = image_cell(pane, row, column);
    for (int i = 0; i < count + trailing; ++i, cell += CELL_BYTES) {
      cell[CELL_CHARACTER] = i < count ? static_cast<uint8_t>(text[i]) : ' ';
      cell[CELL_ATTRIBUTE] = attribute;
    }
  }
  if (to_screen(pane)) {
    View *view = pane->body->view;
    int r = screen_row(pane, row), c = screen_column(pane, column);
    if (count > 0)
      view_write_string(view, pane->body->owner, force(pane), r, c, 1, count, text, attribute);
    if (trailing > 0)
      view_write_character(view, pane->body->owner, force(pane), r, c + count, 1, trailing,
                           ' ', attribute);
  }
  note_pending(pane);
}

void write_cells(Pane *pane, int row, int column, const uint8_t *cells, int count) {
  if (to_image(pane)) std::memcpy(image_cell(pane, row, column), cells, count * CELL_BYTES);
  if (to_screen(pane))
    view_write_buffer(pane->body->view, pane->body->owner, force(pane), screen_row(pane, row),
                      screen_column(pane, column), 1, count, cells, 0);
  note_pending(pane);
}

// The image part of a pane rectangle to the screen, under the owner rule.
void show_image_part(Pane *pane, int row, int column, int height, int width, int forced) {
  view_write_buffer(pane->body->view, pane->body->owner, forced, screen_row(pane, row),
                    screen_column(pane, column), height, width, image_cell(pane, row, column),
                    pane->body->width - width);
}

// ---- Scrolling the image --------------------------------------------------

void blank_image(Pane *pane, int row, int column, int height, int width) {
  const uint8_t blank[CELL_BYTES] = {' ', attribute_of(pane, -1, -1)};
  for (int r = row; r < row + height; ++r)
    cell_put_cell(image_cell(pane, r, column), blank, static_cast<uint16_t>(width));
}

void scroll_image(Pane *pane, int first, int count, int direction) {
  int height = pane->height, width = pane->width;
  size_t row_bytes = static_cast<size_t>(width) * CELL_BYTES;
  switch (direction) {
    case 0:
      for (int r = first; r < height - count; ++r)
        std::memcpy(image_cell(pane, r, 0), image_cell(pane, r + count, 0), row_bytes);
      blank_image(pane, height - count, 0, count, width);
      break;
    case 1:
      for (int r = height - 1; r >= first + count; --r)
        std::memcpy(image_cell(pane, r, 0), image_cell(pane, r - count, 0), row_bytes);
      blank_image(pane, first, 0, count, width);
      break;
    case 2:
      for (int r = 0; r < height; ++r)
        std::memmove(image_cell(pane, r, first), image_cell(pane, r, first + count),
                     static_cast<size_t>(width - first - count) * CELL_BYTES);
      blank_image(pane, 0, width - count, height, count);
      break;
    default:
      for (int r = 0; r < height; ++r)
        std::memmove(image_cell(pane, r, first + count), image_cell(pane, r, first),
                     static_cast<size_t>(width - first - count) * CELL_BYTES);
      blank_image(pane, 0, first, height, count);
      break;
  }
}

void scroll_screen(Pane *pane, int first, int count, int direction) {
  View *view = pane->body->view;
  uint8_t attribute = attribute_of(pane, -1, -1);
  bool rows = direction < 2;
  int row = rows ? first : 0, column = rows ? 0 : first;
  int height = rows ? pane->height - first : pane->height;
  int width = rows ? pane->width : pane->width - first;
  if (!window_on_top(pane->body)) {
    show_image_part(pane, row, column, height, width, 0);
    return;
  }
  int r = screen_row(pane, row), c = screen_column(pane, column);
  switch (direction) {
    case 0: view_scroll_up(view, r, c, height, width, count, attribute); break;
    case 1: view_scroll_down(view, r, c, height, width, count, attribute); break;
    case 2: view_scroll_left(view, r, c, height, width, count, attribute); break;
    default: view_scroll_right(view, r, c, height, width, count, attribute); break;
  }
}

// ---- Blocks ---------------------------------------------------------------

// Clips a block to the pane; false when it does not reach into it.
bool clip_block(const Pane *pane, int &row, int &column, int &height, int &width) {
  row = wind_bound(row), column = wind_bound(column);
  height = wind_bound(height), width = wind_bound(width);
  if (row + height <= 0 || row >= pane->height) return false;
  if (column + width <= 0 || column >= pane->width) return false;
  if (row < 0) height += row, row = 0;
  if (column < 0) width += column, column = 0;
  if (height < 1 || row + height > pane->height) height = pane->height - row;
  if (width < 1 || column + width > pane->width) width = pane->width - column;
  return true;
}

}  // namespace

// ---- Pane lists and panes ---------------------------------------------------

int pane_validate(const Pane *pane) {
  return pane && std::memcmp(pane->signature, "PANE", 4) == 0 ? 0 : -1;
}

List *pane_list_create(Window_body **body) {
  if (!body) return nullptr;
  List *list = list_create(nullptr, sizeof(Window_body));
  if (!list) return nullptr;
  *body = static_cast<Window_body *>(list_extra(list));
  std::memset(*body, 0, sizeof(Window_body));
  return list;
}

int pane_list_kill(List *list) {
  if (list_validate(list) != 0 || list->extra_length != sizeof(Window_body)) return -1;
  while (auto *pane = static_cast<Pane *>(list_tail(list)))
    if (pane_remove(pane) != 0) list_delete(list, pane);
  return list_kill(list);
}

Pane *pane_add(List *list, Pane_redraw redraw, int row, int column, int height, int width,
               int foreground, int background) {
  if (list_validate(list) != 0 || list->extra_length != sizeof(Window_body)) return nullptr;
  auto *body = static_cast<Window_body *>(list_extra(list));
  if (!body->image || row < 0 || column < 0 || height < 1 || width < 1 ||
      row + height > body->height || column + width > body->width)
    return nullptr;
  auto *pane = static_cast<Pane *>(list_append(list, nullptr, sizeof(Pane)));
  if (!pane) return nullptr;
  std::memcpy(pane->signature, "PANE", 4);
  pane->body = body;
  pane->redraw = redraw;
  pane->height = static_cast<uint16_t>(height);
  pane->width = static_cast<uint16_t>(width);
  pane->row = static_cast<uint16_t>(row);
  pane->column = static_cast<uint16_t>(column);
  pane->foreground = foreground == -1 ? body->foreground : foreground & 0xF;
  pane->background = background == -1 ? body->background : background & 0xF;
  pane->cursor_start = 7;
  pane->cursor_end = 7;
  if (body->flags & WIND_FRAMES_SHOWN) pane->flags |= PANE_FRAMES_SHOWN;
  if (body->flags & WIND_PANES_DELAYED) pane->flags |= PANE_DELAYED;
  place_in_image(pane);
  draw_contents(pane);
  if (!body->current_pane) pane_select(pane);
  return pane;
}

int pane_remove(Pane *pane) {
  if (pane_validate(pane) != 0) return -1;
  Pane_registered *object = pane->registered;
  pane->registered = nullptr;
  if (object && object->kill) object->kill(object);
  Window_body *body = pane->body;
  if (body->current_pane == pane) {
    pane_cursor_view(pane, 0);
    body->current_pane = nullptr;
  }
  std::memset(pane->signature, 0, 4);
  return list_delete(list_of(pane), pane);
}

int pane_select(Pane *pane) {
  if (pane_validate(pane) != 0) return -1;
  Window_body *body = pane->body;
  Pane *old = body->current_pane;
  if (old == pane) return -1;
  bool old_valid = pane_validate(old) == 0;
  if (old_valid && pane_cursor_owns(old)) hide_cursor(old);
  if (old_valid && old->select) old->select(old, 0);
  if (pane->select) pane->select(pane, 1);
  body->current_pane = pane;
  if (pane->cursor_on) pane_cursor_view(pane, 1);
  if (pane->cursor_on) body->flags |= WIND_CURSOR_SHOWN;
  else body->flags &= static_cast<uint8_t>(~WIND_CURSOR_SHOWN);
  return 0;
}

int pane_install_select(Pane *pane, Pane_select select) {
  if (pane_validate(pane) != 0) return -1;
  pane->select = select;
  return 0;
}

int pane_attribute(Pane *pane, int foreground, int background) {
  if (pane_validate(pane) != 0) return -1;
  if (foreground != -1) pane->foreground = foreground & 0xF;
  if (background != -1) pane->background = background & 0xF;
  return 0;
}

// ---- Delayed output -----------------------------------------------------------

int pane_delayed(Pane *pane, int on) {
  if (pane_validate(pane) != 0) return -1;
  if ((on != 0) == pane_is_delayed(pane)) return 0;
  if (on && window_on_top(pane->body) && !window_delayed(pane->body)) pane_save(pane);
  if (on) pane->flags |= PANE_DELAYED;
  else pane->flags &= static_cast<uint8_t>(~PANE_DELAYED);
  if (window_delayed(pane->body)) return 0;
  if (!on) pane_restore(pane);
  pane->flags &= static_cast<uint8_t>(~PANE_PENDING);
  return 0;
}

int pane_update(Pane *pane) {
  if (pane_validate(pane) != 0) return -1;
  bool delayed = window_delayed(pane->body) || pane_is_delayed(pane);
  if (delayed && (pane->flags & PANE_PENDING)) {
    pane_restore(pane);
    pane->flags &= static_cast<uint8_t>(~PANE_PENDING);
  }
  return 0;
}

int pane_update_all(List *list) {
  if (list_validate(list) != 0) return -1;
  for (auto *pane = static_cast<Pane *>(list_head(list)); pane;
       pane = static_cast<Pane *>(list_next(list)))
    pane_update(pane);
  return 0;
}

int pane_save(Pane *pane) {
  if (pane_validate(pane) != 0 || !window_shown(pane->body)) return -1;
  view_read_buffer(pane->body->view, pane->body->owner, force(pane), screen_row(pane, 0),
                   screen_column(pane, 0), pane->height, pane->width, pane->origin,
                   pane->skip);
  return 0;
}

int pane_restore(Pane *pane) {
  if (pane_validate(pane) != 0 || !window_shown(pane->body)) return -1;
  show_image_part(pane, 0, 0, pane->height, pane->width, force(pane));
  return 0;
}

// ---- Output -------------------------------------------------------------------

const void *pane_message(Pane *pane, int row, int column, const void *text, int length,
                         int foreground, int background, uint16_t options) {
  if (pane_validate(pane) != 0 || !text) return text;
  row = wind_bound(row), column = wind_bound(column);
  bool cells = options & PANE_CELLS;
  int count = 0, trailing = 0;
  if (cells) {
    if (length <= 0) return text;
    count = length;
  } else {
    int text_length = static_cast<int>(std::strlen(static_cast<const char *>(text)));
    if (length > 0) {
      count = length < text_length ? length : text_length;
      trailing = length - count;
    } else {
      if (text_length == 0) return text;
      count = text_length;
    }
  }
  int width = pane->width, height = pane->height;
  if (count > width) count = width;
  if (options & PANE_AT_CURSOR) row += pane->cursor_row, column += pane->cursor_column;
  if (options & PANE_CENTRE) column += width / 2 - count / 2;
  else if (options & PANE_RIGHT_ALIGN) column += width - count - trailing;
  if (options & PANE_MIDDLE) row += height / 2;
  else if (options & PANE_BOTTOM_ROW) row += height - 1;
  if (column < 0 || column >= width || row < 0 || row >= height) return text;
  if (column + count > width) count = width - column;
  if (column + count + trailing > width) trailing = width - column - count;

  if (options & PANE_CURSOR_START) {
    pane_cursor_move(pane, row, column);
  } else if (options & PANE_CURSOR_AFTER) {
    int after = column + count + trailing;
    if (after < width) pane_cursor_move(pane, row, after);
    else pane_cursor_move(pane, row + 1 < height ? row + 1 : 0, 0);
  }
  if (cells)
    write_cells(pane, row, column, static_cast<const uint8_t *>(text), count);
  else
    write_text(pane, row, column, static_cast<const char *>(text), count, trailing,
               attribute_of(pane, foreground, background));

  if (count == length) return nullptr;
  if (cells) return static_cast<const uint8_t *>(text) + count * CELL_BYTES;
  const char *rest = static_cast<const char *>(text) + count;
  return *rest ? rest : nullptr;
}

int pane_teletype(Pane *pane, int character, int foreground, int background) {
  if (pane_validate(pane) != 0) return -1;
  int row = pane->cursor_row, column = pane->cursor_column;
  switch (character) {
    case 8: --column; break;
    case 9: column += 8 - column % 8; break;
    case 10: ++row; break;
    case 11: --row; break;
    case 12:
      pane_scroll(pane, 0, 0, 0);
      row = column = 0;
      break;
    case 13: column = 0; break;
    default: {
      const char text = static_cast<char>(character);
      write_text(pane, row, column, &text, 1, 0, attribute_of(pane, foreground, background));
      ++column;
    }
  }
  if (column < 0) column = 0;
  // A tab in a pane narrower than 8 can pass more than one width.
  row += column / pane->width;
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
  if (pane_validate(pane) != 0 || direction < 0 || direction > 3) return -1;
  int size = direction < 2 ? pane->height : pane->width;
  if (first < 0) first = 0;
  if (first >= size) first = size - 1;
  if (count <= 0 || count > size - first) count = size - first;
  if (to_image(pane)) scroll_image(pane, first, count, direction);
  if (to_screen(pane)) scroll_screen(pane, first, count, direction);
  note_pending(pane);
  return 0;
}

int pane_block_attribute(Pane *pane, int row, int column, int height, int width,
                         int foreground, int background, int mode) {
  if (pane_validate(pane) != 0 || mode < 0 || mode > 2) return -1;
  if (!clip_block(pane, row, column, height, width)) return -1;
  uint8_t attribute = attribute_of(pane, foreground, background);
  uint8_t fg = attribute & 0x0F, bg = attribute >> 4;
  if (to_image(pane))
    for (int r = row; r < row + height; ++r) {
      uint8_t *cells = image_cell(pane, r, column);
      uint16_t count = static_cast<uint16_t>(width);
      if (mode == 0) cell_put_foreground(cells, fg, count);
      else if (mode == 1) cell_put_background(cells, bg, count);
      else cell_put_attribute(cells, attribute, count);
    }
  if (to_screen(pane)) {
    View *view = pane->body->view;
    int owner = pane->body->owner, r = screen_row(pane, row), c = screen_column(pane, column);
    if (mode == 0) view_write_foreground(view, owner, force(pane), r, c, height, width, fg);
    else if (mode == 1) view_write_background(view, owner, force(pane), r, c, height, width, bg);
    else view_write_attribute(view, owner, force(pane), r, c, height, width, attribute);
  }
  note_pending(pane);
  return 0;
}

int pane_block_fill(Pane *pane, int row, int column, int height, int width, int character,
                    int foreground, int background) {
  if (pane_validate(pane) != 0) return -1;
  if (!clip_block(pane, row, column, height, width)) return -1;
  uint8_t attribute = attribute_of(pane, foreground, background);
  const uint8_t fill[CELL_BYTES] = {static_cast<uint8_t>(character), attribute};
  if (to_image(pane))
    for (int r = row; r < row + height; ++r)
      cell_put_cell(image_cell(pane, r, column), fill, static_cast<uint16_t>(width));
  if (to_screen(pane))
    view_write_character(pane->body->view, pane->body->owner, force(pane),
                         screen_row(pane, row), screen_column(pane, column), height, width,
                         fill[CELL_CHARACTER], attribute);
  note_pending(pane);
  return 0;
}

// ---- Cursor -------------------------------------------------------------------

int pane_cursor_owns(const Pane *pane) {
  if (pane_validate(pane) != 0) return 0;
  const Window_body *body = pane->body;
  const View *view = body->view;
  return body->current_pane == pane && view->current.cursor_visible && window_shown(body) &&
                 view->current.cursor_owner == body->owner &&
                 view->current.cursor_row == screen_row(pane, pane->cursor_row) &&
                 view->current.cursor_column == screen_column(pane, pane->cursor_column)
             ? 1
             : 0;
}

int pane_cursor_size(Pane *pane, int start, int end) {
  if (pane_validate(pane) != 0) return -1;
  start = start < 0 ? 0 : start > 7 ? 7 : start;
  end = end < 0 ? 0 : end > 7 ? 7 : end;
  pane->cursor_start = start & 0xF;
  pane->cursor_end = end & 0xF;
  if (pane_cursor_owns(pane)) {
    View *view = pane->body->view;
    view_cursor_set(view, pane->body->owner, 0, start, end, view->current.cursor_visible);
  }
  return 0;
}

int pane_cursor_move(Pane *pane, int row, int column) {
  if (pane_validate(pane) != 0) return -1;
  if (row < 0 || row >= pane->height || column < 0 || column >= pane->width) return -1;
  bool owned = pane_cursor_owns(pane);
  pane->cursor_row = static_cast<uint16_t>(row);
  pane->cursor_column = static_cast<uint16_t>(column);
  if (owned)
    view_cursor_move(pane->body->view, pane->body->owner, 0, screen_row(pane, row),
                     screen_column(pane, column));
  return 0;
}

int pane_cursor_view(Pane *pane, int show) {
  if (pane_validate(pane) != 0) return -1;
  if (!show && !pane_cursor_owns(pane)) return -1;
  Window_body *body = pane->body;
  pane->cursor_on = show ? 1 : 0;
  if (show) body->flags |= WIND_CURSOR_SHOWN;
  else body->flags &= static_cast<uint8_t>(~WIND_CURSOR_SHOWN);
  Pane *old = body->current_pane;
  if (old != pane) {
    if (pane_validate(old) == 0 && old->select) old->select(old, 0);
    if (pane->select) pane->select(pane, 1);
    body->current_pane = pane;
  }
  if (!window_shown(body)) return 0;
  View *view = body->view;
  view_cursor_set(view, body->owner, 0, pane->cursor_start, pane->cursor_end, show ? 1 : 0);
  if (show) {
    view_cursor_move(view, body->owner, 0, screen_row(pane, pane->cursor_row),
                     screen_column(pane, pane->cursor_column));
    if (body->select) body->select(body->window);
  }
  return 0;
}

// ---- Frames, titles and scroll bars -------------------------------------------

namespace {

bool owns_left(const Pane *pane) { return pane->flags & PANE_OWNS_LEFT_LINE; }
bool owns_bottom(const Pane *pane) { return pane->flags & PANE_OWNS_BOTTOM_LINE; }
bool frames_shown(const Pane *pane) { return pane->flags & PANE_FRAMES_SHOWN; }
bool framed(const Pane *pane) { return pane->flags & PANE_FRAMED; }

void set_flag(uint8_t &flags, uint8_t flag, bool on) {
  if (on) flags |= flag;
  else flags &= static_cast<uint8_t>(~flag);
}

Line *line_on_side(const Pane *pane, int side) {
  switch (side) {
    case PANE_TOP: return pane->top_line;
    case PANE_RIGHT: return pane->right_line;
    case PANE_BOTTOM: return pane->bottom_line;
    case PANE_LEFT: return pane->left_line;
    default: return nullptr;
  }
}

int line_length(const Line *line) { return line->end - line->start + 1; }
int line_style(const Line *line) { return line ? line->flags & LINE_STYLE : 0; }

void paint_line(Line *line, int mode) {
  if (line_validate(line) == 0) line_paint(line, mode);
}

// The frame cells around the usable area are taken from it (showing) or
// given back to it (hiding); false when showing would leave it empty.
bool frame_cells(Pane *pane, bool show) {
  int rows = 1 + owns_bottom(pane), columns = 1 + owns_left(pane);
  if (show && (pane->height <= rows || pane->width <= columns)) return false;
  int sign = show ? -1 : 1;
  pane->height = static_cast<uint16_t>(pane->height + sign * rows);
  pane->width = static_cast<uint16_t>(pane->width + sign * columns);
  pane->row = static_cast<uint16_t>(pane->row - sign);
  pane->column = static_cast<uint16_t>(pane->column - sign * owns_left(pane));
  return true;
}

void pull_cursor_inside(Pane *pane) {
  if (pane->cursor_row >= pane->height) pane->cursor_row = static_cast<uint16_t>(pane->height - 1);
  if (pane->cursor_column >= pane->width)
    pane->cursor_column = static_cast<uint16_t>(pane->width - 1);
}

// The scroll bar's rail follows its line's length, up to the length asked.
void fit_bar(Pane *pane, int which) {
  Scar *bar = which == 0 ? pane->vertical_bar : pane->horizontal_bar;
  if (scar_validate(bar) != 0) return;
  Line *line = which == 0
      ? (pane->flags2 & PANE_BAR_ON_RIGHT ? pane->right_line : pane->left_line)
      : (pane->flags & PANE_BAR_ON_TOP ? pane->top_line : pane->bottom_line);
  if (line_validate(line) != 0) return;
  Rail *rail = bar->header.rail;
  int asked = which == 0 ? pane->vertical_bar_length : pane->horizontal_bar_length;
  int length = line_length(line) - 2 * rail->inset;
  if (asked != 255 && asked < length) length = asked;
  if (length >= 1 && length != rail->length) scar_resize(bar, length);
}

}  // namespace

int pane_frame_add(Pane *pane, int top_style, int bottom_style, int left_style,
                   int right_style) {
  if (pane_validate(pane) != 0) return -1;
  Window_body *body = pane->body;
  int s = frames_shown(pane) ? 1 : 0;
  bool left_owned = pane->left_line ? owns_left(pane) : true;
  bool bottom_owned = pane->bottom_line ? owns_bottom(pane) : true;
  int top = pane->row - s;
  int bottom = pane->row + pane->height - (s == 0 && bottom_owned ? 1 : 0);
  int left = s == 1 || !left_owned ? pane->column - 1 : pane->column;
  int right = pane->column + pane->width - (s == 0 ? 1 : 0);
  if (top < 0 || left < 0 || bottom >= body->height || right >= body->width) return -1;
  set_flag(pane->flags, PANE_OWNS_LEFT_LINE, left_owned);
  set_flag(pane->flags, PANE_OWNS_BOTTOM_LINE, bottom_owned);
  // Lengths from the end positions, so lines shared with a neighbour still
  // reach the corner cells when the frames are hidden.
  int across = right - left + 1, down = bottom - top + 1;
  struct Wanted { Line **line; int style, row, column, length, orientation; };
  const Wanted wanted[4] = {
      {&pane->top_line, top_style, top, left, across, LINE_HORIZONTAL_ORIENTATION},
      {&pane->bottom_line, bottom_style, bottom, left, across, LINE_HORIZONTAL_ORIENTATION},
      {&pane->left_line, left_style, top, left, down, LINE_VERTICAL_ORIENTATION},
      {&pane->right_line, right_style, top, right, down, LINE_VERTICAL_ORIENTATION},
  };
  for (const Wanted &w : wanted) {
    if (*w.line) continue;
    *w.line = line_add(body->lines, w.style, w.row, w.column, w.length, w.orientation);
    if (!*w.line) return -1;
  }
  pane->flags |= PANE_FRAMED;
  return 0;
}

int pane_frame_paint(Pane *pane, int mode, int mask) {
  if (pane_validate(pane) != 0 || mode < 0 || mode > 1) return -1;
  if ((mask & PANE_LEFT_OWNED) && owns_left(pane)) mask |= PANE_LEFT;
  if ((mask & PANE_BOTTOM_OWNED) && owns_bottom(pane)) mask |= PANE_BOTTOM;
  if (!framed(pane) || !frames_shown(pane)) return 0;
  for (int side : {PANE_TOP, PANE_BOTTOM, PANE_LEFT, PANE_RIGHT})
    if (mask & side) paint_line(line_on_side(pane, side), mode);
  return 0;
}

int pane_frames_show(List *list, int show) {
  if (list_validate(list) != 0 || list->extra_length != sizeof(Window_body)) return -1;
  auto *body = static_cast<Window_body *>(list_extra(list));
  set_flag(body->flags, WIND_FRAMES_SHOWN, show);
  // Redraw hooks may walk the list, so each pane is found again by index.
  for (int16_t index = 0; auto *pane = static_cast<Pane *>(list_seek(list, index)); ++index) {
    if (!framed(pane) || frames_shown(pane) == (show != 0)) continue;
    bool owned = pane_cursor_owns(pane);
    if (!frame_cells(pane, show)) continue;
    if (show) {
      pull_cursor_inside(pane);
      for (Line *line : {pane->top_line, pane->right_line})
        paint_line(line, 0);
      if (owns_left(pane)) paint_line(pane->left_line, 0);
      if (owns_bottom(pane)) paint_line(pane->bottom_line, 0);
    }
    place_in_image(pane);
    set_flag(pane->flags, PANE_FRAMES_SHOWN, show);  // before the hook, which may ask
    draw_contents(pane);
    if (owned) pane_cursor_view(pane, 1);
  }
  return 0;
}

Rail *pane_title_add(Pane *pane, const char *text, int foreground, int background, int paint,
                     int side, int alignment) {
  if (pane_validate(pane) != 0 || !text) return nullptr;
  Line *line = line_on_side(pane, side);
  if (line_validate(line) != 0) return nullptr;
  size_t length = std::strlen(text);
  if (length > RAIL_MAX_LENGTH) length = RAIL_MAX_LENGTH;
  Rail *rail = rail_add(line->rails, static_cast<int>(length));
  if (!rail) return nullptr;
  uint8_t *cells = rail_cells(rail);
  cell_put_string(cells, text, static_cast<uint16_t>(length));
  if (foreground != -1) cell_put_foreground(cells, static_cast<uint8_t>(foreground), rail->length);
  if (background != -1) cell_put_background(cells, static_cast<uint8_t>(background), rail->length);
  rail_move(rail, 1, 0, alignment, RAIL_HORIZONTAL);
  if (paint) rail_paint(rail, 1);
  return rail;
}

Scar *pane_scroll_bar_add(Pane *pane, int length, int argument, int foreground,
                          int background, int paint, int side, int flags) {
  if (pane_validate(pane) != 0) return nullptr;
  bool horizontal = side == PANE_TOP || side == PANE_BOTTOM;
  bool vertical = side == PANE_RIGHT || side == PANE_LEFT;
  Line *line = line_on_side(pane, side);
  if ((!horizontal && !vertical) || line_validate(line) != 0) return nullptr;
  Scar **slot = horizontal ? &pane->horizontal_bar : &pane->vertical_bar;
  if (*slot) return nullptr;
  int inset = horizontal ? 2 : 1;
  int used = line_length(line) - 2 * inset;
  if (length > 0 && length < used) used = length;
  if (used < 1) return nullptr;
  Rail *rail = rail_add(line->rails, used);
  if (!rail) return nullptr;
  rail_move(rail, inset, 0, RAIL_END, horizontal ? RAIL_HORIZONTAL : RAIL_VERTICAL);
  uint8_t *cells = rail_cells(rail);
  if (foreground != -1) cell_put_foreground(cells, static_cast<uint8_t>(foreground), rail->length);
  if (background != -1) cell_put_background(cells, static_cast<uint8_t>(background), rail->length);
  Scar *bar = scar_attach(rail, argument, flags);
  if (!bar) {
    rail_remove(rail);
    return nullptr;
  }
  *slot = bar;
  uint8_t asked = static_cast<uint8_t>(length <= 0 || length > 255 ? 255 : length);
  if (horizontal) pane->horizontal_bar_length = asked;
  else pane->vertical_bar_length = asked;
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
  if (pane_validate(pane) != 0 || which < 0 || which > 1) return -1;
  Scar **slot = which == 0 ? &pane->vertical_bar : &pane->horizontal_bar;
  if (which == 0) {
    pane->flags2 &= static_cast<uint8_t>(~(PANE_BAR_ON_LEFT | PANE_BAR_ON_RIGHT));
    pane->vertical_bar_length = 0;
  } else {
    pane->flags &= static_cast<uint8_t>(~(PANE_BAR_ON_TOP | PANE_BAR_ON_BOTTOM));
    pane->horizontal_bar_length = 0;
  }
  Scar *bar = *slot;
  *slot = nullptr;
  if (scar_validate(bar) != 0) return -1;
  Rail *rail = bar->header.rail;
  rail_paint(rail, 0);
  return rail_remove(rail);
}

// ---- Geometry -------------------------------------------------------------------

namespace {

struct Box {
  int row, column, height, width;
};

bool fully_framed(const Pane *pane) {
  return framed(pane) && pane->top_line && pane->bottom_line && pane->left_line &&
         pane->right_line;
}

// The area inside a framed pane's lines: with hidden frames the usable area
// also covers the line cells, which are taken off here (and put back by
// widen) so that the arithmetic is the same either way.
Box inner_box(const Pane *pane, bool hidden_frame) {
  Box box = {pane->row, pane->column, pane->height, pane->width};
  if (!hidden_frame) return box;
  box.height -= 1 + owns_bottom(pane);
  box.width -= 1 + owns_left(pane);
  box.row += 1;
  box.column += owns_left(pane);
  return box;
}

Box widen(Box box, bool left_owned, bool bottom_owned) {
  box.height += 1 + bottom_owned;
  box.width += 1 + left_owned;
  box.row -= 1;
  box.column -= left_owned;
  return box;
}

void set_box(Pane *pane, const Box &box) {
  pane->row = static_cast<uint16_t>(box.row);
  pane->column = static_cast<uint16_t>(box.column);
  pane->height = static_cast<uint16_t>(box.height);
  pane->width = static_cast<uint16_t>(box.width);
  pull_cursor_inside(pane);
  place_in_image(pane);
}

bool frames_hidden_in(const Window_body *body) { return !(body->flags & WIND_FRAMES_SHOWN); }

// g: the separator between framed neighbours while frames are shown.
int gap(const Pane *pane) {
  return framed(pane) && !frames_hidden_in(pane->body) ? 1 : 0;
}

uint8_t byte(int value) { return static_cast<uint8_t>(value); }

// Relation of a to b: 1 above, 2 below (by first rows), 3 left, 4 right
// (by first columns).
int relation(const Pane *a, const Pane *b, bool vertical) {
  if (vertical) return a->row < b->row ? 1 : 2;
  return a->column < b->column ? 3 : 4;
}

bool tied(const Pane *a, const Pane *b, bool vertical) {
  return vertical ? a->row == b->row : a->column == b->column;
}

// Relation wanted, and the relation a candidate must have to the best so far.
constexpr uint8_t find_table[8][2] = {
    {1, 2}, {2, 1}, {3, 4}, {4, 3}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
};

void paint_top_right(Pane *pane) { pane_frame_paint(pane, 0, PANE_TOP | PANE_RIGHT); }

// Other panes may share a line that a join removes: they take the line that
// now covers its cells.
void replace_line(List *list, const Line *old_line, Line *new_line) {
  if (!old_line) return;
  for (int16_t index = 0; auto *pane = static_cast<Pane *>(list_seek(list, index)); ++index)
    for (Line **line : {&pane->top_line, &pane->bottom_line, &pane->left_line, &pane->right_line})
      if (*line == old_line) *line = new_line;
}

// Whether a pane other than the two named also has the line as a frame line:
// a separator that runs on past the two panes cannot be removed by joining them.
bool shared_beyond(List *list, const Line *line, const Pane *a, const Pane *b) {
  for (int16_t index = 0; auto *pane = static_cast<Pane *>(list_seek(list, index)); ++index)
    if (pane != a && pane != b &&
        (pane->top_line == line || pane->bottom_line == line || pane->left_line == line ||
         pane->right_line == line))
      return true;
  return false;
}

void remove_line(List *list, Line *line, Line *replacement) {
  if (line_validate(line) != 0) return;
  replace_line(list, line, replacement);
  line_remove(line);
}

// Lines of a split with the frame: the shared lines are handed over and the
// separator moved next to the old pane, whose new inner box is given.
void share_lines(Pane *old_pane, Pane *new_pane, int kind, const Box &old_box) {
  new_pane->left_line = kind == 4 ? old_pane->right_line : old_pane->left_line;
  new_pane->bottom_line = kind == 1 ? old_pane->top_line : old_pane->bottom_line;
  switch (kind) {
    case 1:
      old_pane->top_line->fixed = byte(old_box.row - 1);
      old_pane->right_line->start = byte(old_box.row - 1);
      break;
    case 2:
      old_pane->right_line->end = byte(old_box.row + old_box.height);
      break;
    case 3:
      old_pane->top_line->start = byte(old_box.column - 1);
      break;
    default:
      old_pane->right_line->fixed = byte(old_box.column + old_box.width);
      old_pane->top_line->end = byte(old_box.column + old_box.width);
      break;
  }
}

int frame_new_pane(Pane *old_pane, Pane *new_pane, int kind, const int styles[4],
                   Line *const old_lines[4]) {
  if (pane_frame_add(new_pane, styles[0], styles[1], styles[2], styles[3]) != 0) return -1;
  Line *new_lines[4] = {new_pane->top_line, new_pane->bottom_line, new_pane->left_line,
                        new_pane->right_line};
  for (int side = 0; side < 4; ++side)
    if (old_lines[side] && new_lines[side] && old_lines[side] != new_lines[side])
      line_attribute(new_lines[side], old_lines[side]->foreground, old_lines[side]->background);
  if (kind == 3) old_pane->left_line = new_pane->right_line;
  if (kind == 2) old_pane->bottom_line = new_pane->top_line;
  return 0;
}

// Takes the new pane's box off the old one, leaving f cells of separator
// between them. A new pane above or on the left also takes the cell left
// over when halving (remainder); below or on the right it does not.
Box cut_off(Box &box, int kind, int size, int remainder, int f) {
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

}  // namespace

Pane *pane_split(Pane *pane, Pane_redraw redraw, int size, int foreground, int background,
                 int kind) {
  if (pane_validate(pane) != 0 || kind < 1 || kind > 4) return nullptr;
  bool owned = pane_cursor_owns(pane);
  int f = fully_framed(pane) ? 1 : 0;
  bool hidden = f && !frames_shown(pane);
  Box box = inner_box(pane, hidden);
  bool across = kind >= 3;
  int dimension = across ? box.width : box.height;
  if (dimension < f + 2) return nullptr;
  int remainder = 0;
  if (size < 1 || size > dimension - 1 - f) {
    size = (dimension - f) / 2;
    remainder = (dimension - f) % 2;
  }
  Box new_box = cut_off(box, kind, size, remainder, f);
  bool old_left = owns_left(pane), old_bottom = owns_bottom(pane);
  bool new_left = kind == 4 ? false : old_left;
  bool new_bottom = kind == 1 ? false : old_bottom;
  if (kind == 3) old_left = false;
  if (kind == 2) old_bottom = false;
  int styles[4] = {line_style(pane->top_line), line_style(pane->bottom_line),
                   line_style(pane->left_line), line_style(pane->right_line)};
  Line *const old_lines[4] = {pane->top_line, pane->bottom_line, pane->left_line,
                              pane->right_line};
  set_flag(pane->flags, PANE_OWNS_LEFT_LINE, old_left);
  set_flag(pane->flags, PANE_OWNS_BOTTOM_LINE, old_bottom);
  set_box(pane, hidden ? widen(box, old_left, old_bottom) : box);
  draw_contents(pane);

  if (f && frames_hidden_in(pane->body)) new_box = widen(new_box, new_left, new_bottom);
  int fg = foreground == -1 ? pane->foreground : foreground;
  int bg = background == -1 ? pane->background : background;
  Pane *fresh = pane_add(list_of(pane), redraw, new_box.row, new_box.column, new_box.height,
                         new_box.width, fg, bg);
  if (!fresh) return nullptr;
  fresh->cursor_on = pane->cursor_on;
  set_flag(fresh->flags, PANE_OWNS_LEFT_LINE, new_left);
  set_flag(fresh->flags, PANE_OWNS_BOTTOM_LINE, new_bottom);
  if (f) {
    share_lines(pane, fresh, kind, box);
    if (frame_new_pane(pane, fresh, kind, styles, old_lines) != 0) return nullptr;
    fit_bar(pane, across ? 1 : 0);
    pane_frame_paint(pane, 0, 0x33);
    pane_frame_paint(fresh, 0, 0x33);
  }
  if (owned) pane_cursor_view(pane, 1);
  return fresh;
}

Pane *pane_find(Pane *pane, int direction) {
  if (pane_validate(pane) != 0 || direction < 0 || direction > 7) return nullptr;
  List *list = list_of(pane);
  int x = pane->column + pane->cursor_column, y = pane->row + pane->cursor_row;
  int wanted = find_table[direction][0], better = find_table[direction][1];
  bool vertical = wanted <= 2;
  Pane *best = nullptr;
  for (int16_t index = 0; auto *other = static_cast<Pane *>(list_seek(list, index)); ++index) {
    if (other->flags2 & PANE_SEARCH_EXEMPT) continue;
    bool holds_x = x >= other->column && x < other->column + other->width;
    bool holds_y = y >= other->row && y < other->row + other->height;
    if (holds_x == holds_y) continue;
    int found = holds_x ? relation(other, pane, true) : relation(other, pane, false);
    if (found != wanted) continue;
    if (!best || tied(other, best, vertical) || relation(other, best, vertical) == better)
      best = other;
  }
  return best;
}

Pane *pane_adjacent(Pane *pane, int side) {
  if (pane_validate(pane) != 0 || side < 1 || side > 4) return nullptr;
  Pane *other = pane_find(pane, side - 1);
  if (!other) return nullptr;
  int g = gap(pane);
  bool same_columns = other->column == pane->column && other->width == pane->width;
  bool same_rows = other->row == pane->row && other->height == pane->height;
  switch (side) {
    case 1: return same_columns && other->row + other->height + g == pane->row ? other : nullptr;
    case 2: return same_columns && other->row == pane->row + pane->height + g ? other : nullptr;
    case 3:
      return same_rows && other->column + other->width + g == pane->column ? other : nullptr;
    default:
      return same_rows && other->column == pane->column + pane->width + g ? other : nullptr;
  }
}

int pane_join(Pane *pane, int side) {
  Pane *other = pane_adjacent(pane, side);
  if (!other) return -1;
  Line *separator = side == 1 ? pane->top_line : side == 2 ? other->top_line
                  : side == 3 ? other->right_line : pane->right_line;
  if (separator && shared_beyond(list_of(pane), separator, pane, other)) return -1;
  bool owned = pane_cursor_owns(pane);
  int g = gap(pane);
  Box box = {pane->row, pane->column, pane->height, pane->width};
  if (side <= 2) box.height += other->height + g;
  else box.width += other->width + g;
  if (side == 1) box.row = other->row;
  if (side == 3) box.column = other->column;
  if (g) {
    Line *separators[4] = {pane->top_line, other->top_line, other->right_line, pane->right_line};
    paint_line(separators[side - 1], 1);
  }
  List *list = list_of(pane);
  Line *covered_top = side == 2 ? nullptr : pane->top_line;
  Line *covered_right = side == 3 ? nullptr : pane->right_line;
  if (framed(pane) && fully_framed(other)) {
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
  if (other->top_line != pane->top_line) remove_line(list, other->top_line, covered_top);
  if (other->right_line != pane->right_line) remove_line(list, other->right_line, covered_right);
  other->top_line = other->right_line = nullptr;
  if (pane->body->current_pane == other) pane_select(pane);
  if (pane_remove(other) != 0) return -1;
  set_box(pane, box);
  draw_contents(pane);
  paint_top_right(pane);
  if (owned) pane_cursor_view(pane, 1);
  return 0;
}

int pane_shift(Pane *pane, int amount, int side) {
  if (amount == 0) return -1;
  Pane *other = pane_adjacent(pane, side);
  if (!other) return -1;
  bool rows = side <= 2;
  Pane *first = side == 2 || side == 4 ? pane : other;
  Pane *second = first == pane ? other : pane;
  int move = side == 2 || side == 4 ? amount : -amount;
  Pane *shrinking = move > 0 ? second : first;
  int magnitude = move > 0 ? move : -move;
  int needed = magnitude + 1;
  if (framed(shrinking) && !frames_shown(shrinking))
    needed += 1 + (rows ? owns_bottom(shrinking) : owns_left(shrinking));
  if ((rows ? shrinking->height : shrinking->width) < needed) return -1;
  bool first_owned = pane_cursor_owns(first), second_owned = pane_cursor_owns(second);
  bool lines = fully_framed(first) && fully_framed(second);
  if (lines && gap(pane)) paint_line(rows ? second->top_line : first->right_line, 1);
  Box a = {first->row, first->column, first->height, first->width};
  Box b = {second->row, second->column, second->height, second->width};
  if (rows) {
    a.height += move, b.row += move, b.height -= move;
  } else {
    a.width += move, b.column += move, b.width -= move;
  }
  set_box(first, a);
  set_box(second, b);
  if (lines) {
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
  draw_contents(second);
  draw_contents(first);
  if (first_owned) pane_cursor_view(first, 1);
  else if (second_owned) pane_cursor_view(second, 1);
  return 0;
}

int pane_search_exempt(Pane *pane, int on) {
  if (pane_validate(pane) != 0) return -1;
  set_flag(pane->flags2, PANE_SEARCH_EXEMPT, on);
  return 0;
}

namespace {

// The next (step 1) or previous (step -1) pane that is not search exempt,
// round the list; null when there is none but the pane itself.
Pane *neighbour_in_list(List *list, Pane *pane, int step) {
  int count = list->count, index = 0;
  while (index < count && list_seek(list, static_cast<int16_t>(index)) != pane) ++index;
  for (int k = 1; k < count; ++k) {
    int at = ((index + step * k) % count + count) % count;
    auto *other = static_cast<Pane *>(list_seek(list, static_cast<int16_t>(at)));
    if (!(other->flags2 & PANE_SEARCH_EXEMPT)) return other;
  }
  return nullptr;
}

int select_found(Pane *pane) { return pane ? pane_select(pane) : -1; }

}  // namespace

int pane_command(List *list, int code, int character) {
  (void)character;
  if (list_validate(list) != 0 || list->extra_length != sizeof(Window_body)) return -1;
  Pane *pane = static_cast<Window_body *>(list_extra(list))->current_pane;
  if (pane_validate(pane) != 0) return -1;
  int row = pane->cursor_row, column = pane->cursor_column;
  switch (code) {
    case 1: return pane_cursor_move(pane, row - 1, column);
    case 2: return pane_cursor_move(pane, row + 1, column);
    case 3: return pane_cursor_move(pane, row, column - 1);
    case 4: return pane_cursor_move(pane, row, column + 1);
    case 13:
    case 14: {
      Pane *next = neighbour_in_list(list, pane, code == 13 ? 1 : -1);
      return next ? pane_select(next) : 0;
    }
    case 31:
    case 32: return pane_frames_show(list, code == 31);
    default: break;
  }
  if (code >= 5 && code <= 12) return select_found(pane_find(pane, code - 5));
  if (code >= 15 && code <= 18)
    return select_found(pane_split(pane, pane->redraw, 0, -1, -1, code - 14));
  if (code >= 19 && code <= 22) return pane_join(pane, code - 18);
  if (code >= 23 && code <= 26) return pane_shift(pane, -1, code - 22);
  if (code >= 27 && code <= 30) return pane_shift(pane, 1, code - 26);
  return -1;
}
