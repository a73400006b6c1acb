/*
 * Resolves a screen cell in two steps: the View's owner map gives the number of the window whose
 * character shows there, and that number is looked up among the shown windows. The cell is then
 * shifted by the window's origin and by each pane's origin until a pane's area contains it.
 */
#include "lib/hit.h"

#include "lib/list.h"
#include "lib/pane.h"
#include "lib/view.h"
#include "lib/wind.h"

namespace {

// The character owner of a cell, 0 (the backdrop) off the screen.
int owner_at(const View *view, int row, int column) {
  if (view_validate(view) != 0 || !view->owners || row < 0 || column < 0 ||
      row >= view->current.rows || column >= view->current.columns)
    return 0;
  // Each cell has two entries, the character's owner first: row 1, column 2 on 80 columns is entry
  // 164.
  return view->owners[(row * view->current.columns + column) * 2];
}

Window *shown_window(Wind_header *header, int owner) {
  for (auto *window = static_cast<Window *>(list_head(header->shown)); window;
       window = static_cast<Window *>(list_next(header->shown)))
    if (window->body->owner == owner)
      return window;
  return nullptr;
}

// The pane of window whose usable area holds the window cell (row, column).
Pane *pane_holding(Window *window, int row, int column, int *line, int *pane_column) {
  for (auto *pane = static_cast<Pane *>(list_head(window->panes)); pane;
       pane = static_cast<Pane *>(list_next(window->panes))) {
    int y = row - pane->row, x = column - pane->column;
    if (y >= 0 && x >= 0 && y < pane->height && x < pane->width) {
      *line = y;
      *pane_column = x;
      return pane;
    }
  }
  return nullptr;
}

} // namespace

int hit_test(List *windows, int row, int column, Hit *hit) {
  *hit = {nullptr, nullptr, 0, 0};
  // The size of the extra data is what tells a window list from other lists, so it is checked
  // before that data is read as a Wind_header.
  if (list_validate(windows) != 0 || windows->extra_length != sizeof(Wind_header))
    return -1;
  auto *header = static_cast<Wind_header *>(list_extra(windows));
  int owner = owner_at(header->view, row, column);
  Window *window = owner != 0 ? shown_window(header, owner) : nullptr;
  if (!window)
    return -1;
  hit->window = window;
  hit->pane = pane_holding(window, row - window->body->row, column - window->body->column,
                           &hit->line, &hit->column);
  return 0;
}
