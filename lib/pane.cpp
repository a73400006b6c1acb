// Panes: the pane list, selection, delayed output, the pane cursor and the
// output routing rule that the output and geometry modules write by.
#include "lib/pane.h"

#include <cstring>

#include "lib/cell.h"
#include "lib/check.h"
#include "lib/list.h"
#include "lib/view.h"

// Pane operations compare this mark through pane_validate before touching the record, so
// pane_remove clears it before the node goes away. The body's mark does the same for the extra
// area of a pane list, which is how pane_list_body turns away other lists.
static const char signature[4] = {'P', 'A', 'N', 'E'};
static const char body_signature[4] = {'B', 'O', 'D', 'Y'};

// Where a pane's output goes
static bool window_shown(const Window_body *body) { return body->owner != 0; }
static bool window_on_top(const Window_body *body) { return body->flags & WIND_ON_TOP; }
static bool window_delayed(const Window_body *body) { return body->flags & WIND_DELAYED; }
static bool delayed_pane(const Pane *pane) { return pane->flags & PANE_DELAYED; }

// The comparison is strict, so a window that ends exactly at the edge is not cut: on 25 rows, row
// 20 with height 5 gives 25 and fits, while height 6 gives 26 and is cut.
static bool window_cut(const Window_body *body) {
  const Screen_state &screen = body->view->current;
  return body->row + body->height > screen.rows || body->column + body->width > screen.columns;
}

bool pane_window_to_image(const Window_body *body) {
  return !window_on_top(body) || window_cut(body) || window_delayed(body);
}

bool pane_window_to_screen(const Window_body *body) {
  return window_shown(body) && !window_delayed(body);
}

bool pane_to_image(const Pane *pane) {
  return pane_window_to_image(pane->body) || delayed_pane(pane);
}

bool pane_to_screen(const Pane *pane) {
  return pane_window_to_screen(pane->body) && !delayed_pane(pane);
}

int pane_force(const Pane *pane) { return window_on_top(pane->body) ? 1 : 0; }

// Output that reached both places, or the screen alone, leaves the flag as it was; clearing it is
// up to pane_update and pane_delayed.
void pane_note_pending(Pane *pane) {
  if (pane_to_image(pane) && !pane_to_screen(pane))
    pane->flags |= PANE_PENDING;
}

int pane_screen_row(const Pane *pane, int row) { return pane->body->row + pane->row + row; }
int pane_screen_column(const Pane *pane, int column) {
  return pane->body->column + pane->column + column;
}

// Rows are stepped by the window's width, not the pane's, because the image holds whole window
// rows.
uint8_t *pane_image_cell(const Pane *pane, int row, int column) {
  return pane->origin + (row * pane->body->width + column) * CELL_BYTES;
}

// The background goes into the high four bits and the foreground into the low four: foreground 14
// on background 1 gives 1 * 16 + 14 = 30. Masking keeps an oversized colour from spilling into the
// other half.
uint8_t pane_attribute_of(const Pane *pane, int foreground, int background) {
  int fg = foreground == -1 ? pane->foreground : foreground & 0xF;
  int bg = background == -1 ? pane->background : background & 0xF;
  return static_cast<uint8_t>(bg * 16 + fg);
}

// The last argument is the number of image cells to pass over between rows: a 5-cell-wide
// rectangle in a 20-cell-wide window skips 15.
void pane_image_show(Pane *pane, int row, int column, int height, int width, int force) {
  view_write_buffer(pane->body->view, pane->body->owner, force, pane_screen_row(pane, row),
                    pane_screen_column(pane, column), height, width,
                    pane_image_cell(pane, row, column), pane->body->width - width);
}

// Image and screen are tested separately, so one fill can go to both, as for a shown window behind
// another. Nothing is clipped here, and a rectangle reaching outside the pane would overwrite
// neighbouring cells of the image.
void pane_area_fill(Pane *pane, int row, int column, int height, int width, uint8_t character,
                    uint8_t attribute) {
  const uint8_t fill[CELL_BYTES] = {character, attribute};
  if (pane_to_image(pane))
    for (int r = row; r < row + height; ++r)
      cell_put_cell(pane_image_cell(pane, r, column), fill, static_cast<uint16_t>(width));
  if (pane_to_screen(pane))
    view_write_character(pane->body->view, pane->body->owner, pane_force(pane),
                         pane_screen_row(pane, row), pane_screen_column(pane, column), height,
                         width, character, attribute);
  pane_note_pending(pane);
}

// In a window 20 cells wide, a pane at row 2, column 3 with width 10 starts 2 * 20 + 3 = 43 cells
// into the image and skips 10 cells per row. Run it again whenever the pane's position or size, or
// the window's image or width, changes; sound_pane checks the same formulas.
void pane_place(Pane *pane) {
  Window_body *body = pane->body;
  pane->origin = body->image + (pane->row * body->width + pane->column) * CELL_BYTES;
  pane->skip = static_cast<uint16_t>(body->width - pane->width);
}

void pane_draw(Pane *pane) {
  if (pane->redraw)
    pane->redraw(pane);
  else
    pane_area_fill(pane, 0, 0, pane->height, pane->width, ' ', pane_attribute_of(pane, -1, -1));
}

// Works because body is the very address list_extra gave for the pane list.
static List *list_of(const Pane *pane) { return list_infer(pane->body); }

// Leaves cursor_on alone, unlike pane_cursor_view with 0, so a pane that loses the selection shows
// its cursor again when it is next selected.
static void hide_cursor(Pane *pane) {
  View *view = pane->body->view;
  view_cursor_set(view, pane->body->owner, 0, view->current.cursor_start, view->current.cursor_end,
                  0);
}

// Pane lists and panes
int pane_validate(const Pane *pane) {
  return pane && std::memcmp(pane->signature, signature, 4) == 0 ? 0 : -1;
}

// No release function is needed, since panes are inline data and go with their nodes. The body
// belongs to the list, and its image is still null, so pane_add refuses panes until the image is
// filled in.
List *pane_list_create(Window_body **body) {
  if (!body)
    return nullptr;
  List *list = list_create(nullptr, sizeof(Window_body));
  if (!list)
    return nullptr;
  *body = static_cast<Window_body *>(list_extra(list));
  std::memset(*body, 0, sizeof(Window_body));
  std::memcpy((*body)->signature, body_signature, 4);
  return list;
}

Window_body *pane_list_body(List *list) {
  return static_cast<Window_body *>(list_extra_signed(list, body_signature, sizeof(Window_body)));
}

int pane_list_kill(List *list) {
  Window_body *body = pane_list_body(list);
  if (!body)
    return -1;
  // Each pass takes the tail again because the previous one is gone. A pane that pane_remove
  // refuses, such as one with a damaged signature, is deleted straight from the list; otherwise
  // the loop would meet it forever.
  while (auto *pane = static_cast<Pane *>(list_tail(list)))
    if (pane_remove(pane) != 0)
      list_delete(list, pane);
  std::memset(body->signature, 0, 4);
  return list_kill(list);
}

Pane *pane_add(List *list, Pane_redraw redraw, int row, int column, int height, int width,
               int foreground, int background) {
  Window_body *body = pane_list_body(list);
  if (!body || !body->image || row < 0 || column < 0 || height < 1 || width < 1 ||
      row + height > body->height || column + width > body->width)
    return nullptr;
  // Null data gives a zeroed node, so hooks, bars, lines, flags and the cursor position start out
  // null or 0 without being set below.
  auto *pane = static_cast<Pane *>(list_append(list, nullptr, sizeof(Pane)));
  if (!pane)
    return nullptr;
  std::memcpy(pane->signature, signature, 4);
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
  if (body->flags & WIND_FRAMES_SHOWN)
    pane->flags |= PANE_FRAMES_SHOWN;
  if (body->flags & WIND_PANES_DELAYED)
    pane->flags |= PANE_DELAYED;
  // Must come before drawing, which writes into the image through origin.
  pane_place(pane);
  pane_draw(pane);
  // The first pane becomes current only after it has been drawn, so its redraw hook runs while the
  // window still has no current pane.
  if (!body->current_pane)
    pane_select(pane);
  LIB_CHECK(pane_list_check(list));
  return pane;
}

int pane_remove(Pane *pane) {
  if (pane_validate(pane) != 0)
    return -1;
  Pane_registered *object = pane->registered;
  // The link is dropped before kill runs, so a kill that leads back to this pane does not find the
  // object a second time. The pane is still signed and in its list at that point.
  pane->registered = nullptr;
  if (object && object->kill)
    object->kill(object);
  Window_body *body = pane->body;
  if (body->current_pane == pane) {
    // The cursor must be hidden while the pane is still current, because pane_cursor_owns requires
    // that. A failure only means the pane did not own the cursor. No other pane is chosen, so the
    // window stays without a current pane until one is selected or added.
    pane_cursor_view(pane, 0);
    body->current_pane = nullptr;
  }
  std::memset(pane->signature, 0, 4);
  return list_delete(list_of(pane), pane);
}

int pane_select(Pane *pane) {
  if (pane_validate(pane) != 0)
    return -1;
  Window_body *body = pane->body;
  Pane *old = body->current_pane;
  if (old == pane)
    return -1;
  // With no current pane, old is null and fails validation, which skips both steps for it.
  bool old_valid = pane_validate(old) == 0;
  if (old_valid && pane_cursor_owns(old))
    hide_cursor(old);
  if (old_valid && old->select)
    old->select(old, 0);
  if (pane->select)
    pane->select(pane, 1);
  // Set after both hooks, which therefore still see the old pane as current, but before
  // pane_cursor_view, which would otherwise call the hooks a second time.
  body->current_pane = pane;
  if (pane->cursor_on)
    pane_cursor_view(pane, 1);
  if (pane->cursor_on)
    body->flags |= WIND_CURSOR_SHOWN;
  else
    body->flags &= static_cast<uint8_t>(~WIND_CURSOR_SHOWN);
  return 0;
}

// Null removes the hook. A pane that is already current is not told at once, only at the next
// change.
int pane_install_select(Pane *pane, Pane_select select) {
  if (pane_validate(pane) != 0)
    return -1;
  pane->select = select;
  return 0;
}

int pane_attribute(Pane *pane, int foreground, int background) {
  if (pane_validate(pane) != 0)
    return -1;
  if (foreground != -1)
    pane->foreground = foreground & 0xF;
  if (background != -1)
    pane->background = background & 0xF;
  return 0;
}

// Invariant checks

// A pane lies inside its window, its origin and skip follow its place, and
// its cursor lies inside it.
static bool sound_pane(const Pane *pane, const Window_body *body) {
  // The signature is tested first, so the other fields are read only from a genuine pane.
  if (pane_validate(pane) != 0 || pane->body != body)
    return false;
  if (pane->height < 1 || pane->width < 1 || pane->row + pane->height > body->height ||
      pane->column + pane->width > body->width)
    return false;
  if (pane->origin != body->image + (pane->row * body->width + pane->column) * CELL_BYTES ||
      pane->skip != body->width - pane->width)
    return false;
  return pane->cursor_row < pane->height && pane->cursor_column < pane->width;
}

// Every pane is sound and the current pane, if any, is one of them. The
// walk goes by the nodes, so the list's cursor, which redraw hooks may be
// using, stays where it is.
int pane_list_check(List *list) {
  Window_body *body = pane_list_body(list);
  if (!body || list_check(list) != 0)
    return -1;
  // Having no current pane counts as found; otherwise the walk must meet it, which catches a
  // pointer to a pane no longer in the list.
  bool current_found = body->current_pane == nullptr;
  for (const Node *node = list->head; node; node = node->next) {
    const auto *pane = static_cast<const Pane *>(node->data);
    if (!sound_pane(pane, body))
      return -1;
    if (pane == body->current_pane)
      current_found = true;
  }
  return current_found ? 0 : -1;
}

// Delayed output

int pane_delayed(Pane *pane, int on) {
  if (pane_validate(pane) != 0)
    return -1;
  if ((on != 0) == delayed_pane(pane))
    return 0;
  // A top window lying wholly on the screen gets no output in its image, so the image may be
  // stale. It is refreshed from the screen first, or later delayed output would be mixed with old
  // cells when pane_restore shows it.
  if (on && window_on_top(pane->body) && !window_delayed(pane->body))
    pane_save(pane);
  if (on)
    pane->flags |= PANE_DELAYED;
  else
    pane->flags &= static_cast<uint8_t>(~PANE_DELAYED);
  // The window's own delay still holds output back, so nothing is shown and the pending mark is
  // kept for pane_update.
  if (window_delayed(pane->body))
    return 0;
  if (!on)
    pane_restore(pane);
  pane->flags &= static_cast<uint8_t>(~PANE_PENDING);
  return 0;
}

// Shows the held output once without ending the delay; further output sets the pending mark again.
int pane_update(Pane *pane) {
  if (pane_validate(pane) != 0)
    return -1;
  bool delayed = window_delayed(pane->body) || delayed_pane(pane);
  if (delayed && (pane->flags & PANE_PENDING)) {
    pane_restore(pane);
    pane->flags &= static_cast<uint8_t>(~PANE_PENDING);
  }
  return 0;
}

// Walks with the list's own cursor, which is null afterwards. Results of single panes are ignored.
int pane_update_all(List *list) {
  if (list_validate(list) != 0)
    return -1;
  for (auto *pane = static_cast<Pane *>(list_head(list)); pane;
       pane = static_cast<Pane *>(list_next(list)))
    pane_update(pane);
  return 0;
}

// The image rectangle is overwritten, so image output not yet shown would be lost.
int pane_save(Pane *pane) {
  if (pane_validate(pane) != 0 || !window_shown(pane->body))
    return -1;
  view_read_buffer(pane->body->view, pane->body->owner, pane_force(pane), pane_screen_row(pane, 0),
                   pane_screen_column(pane, 0), pane->height, pane->width, pane->origin,
                   pane->skip);
  return 0;
}

int pane_restore(Pane *pane) {
  if (pane_validate(pane) != 0 || !window_shown(pane->body))
    return -1;
  pane_image_show(pane, 0, 0, pane->height, pane->width, pane_force(pane));
  return 0;
}

// Cursor

int pane_cursor_owns(const Pane *pane) {
  if (pane_validate(pane) != 0)
    return 0;
  const Window_body *body = pane->body;
  const View *view = body->view;
  // Position is compared too, so a cursor that has been placed elsewhere under the same owner
  // number does not count as this pane's.
  return body->current_pane == pane && view->current.cursor_visible && window_shown(body) &&
                 view->current.cursor_owner == body->owner &&
                 view->current.cursor_row == pane_screen_row(pane, pane->cursor_row) &&
                 view->current.cursor_column == pane_screen_column(pane, pane->cursor_column)
             ? 1
             : 0;
}

int pane_cursor_size(Pane *pane, int start, int end) {
  if (pane_validate(pane) != 0)
    return -1;
  // Clamped before storing, so -2 becomes 0 and 9 becomes 7, and the values fit the four-bit
  // fields. A pane that does not own the cursor keeps the shape for its next showing.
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
  if (pane_validate(pane) != 0)
    return -1;
  if (row < 0 || row >= pane->height || column < 0 || column >= pane->width)
    return -1;
  // Asked before the fields change: ownership compares them with the cursor on screen, so asking
  // afterwards would say no and leave the cursor behind.
  bool owned = pane_cursor_owns(pane);
  pane->cursor_row = static_cast<uint16_t>(row);
  pane->cursor_column = static_cast<uint16_t>(column);
  if (owned)
    view_cursor_move(pane->body->view, pane->body->owner, 0, pane_screen_row(pane, row),
                     pane_screen_column(pane, column));
  return 0;
}

int pane_cursor_view(Pane *pane, int show) {
  if (pane_validate(pane) != 0)
    return -1;
  // Hiding gets past this test only for the current pane, so the change of current pane below
  // happens only when showing.
  if (!show && !pane_cursor_owns(pane))
    return -1;
  Window_body *body = pane->body;
  pane->cursor_on = show ? 1 : 0;
  if (show)
    body->flags |= WIND_CURSOR_SHOWN;
  else
    body->flags &= static_cast<uint8_t>(~WIND_CURSOR_SHOWN);
  Pane *old = body->current_pane;
  if (old != pane) {
    if (pane_validate(old) == 0 && old->select)
      old->select(old, 0);
    if (pane->select)
      pane->select(pane, 1);
    body->current_pane = pane;
  }
  // For a hidden window the wish is recorded in cursor_on and the flag, and the screen is left
  // untouched.
  if (!window_shown(body))
    return 0;
  View *view = body->view;
  view_cursor_set(view, body->owner, 0, pane->cursor_start, pane->cursor_end, show ? 1 : 0);
  if (show) {
    view_cursor_move(view, body->owner, 0, pane_screen_row(pane, pane->cursor_row),
                     pane_screen_column(pane, pane->cursor_column));
    // Showing a cursor also calls the window's select handler, so this function can do more than
    // change the cursor.
    if (body->select)
      body->select(body->window);
  }
  return 0;
}
