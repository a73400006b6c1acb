/*
 * Sizes list windows to the current screen and rebuilds them when that size changes. Owners
 * register a hook and context pair in the shared watchers vector; layout_changed calls the hooks,
 * and a hook can then pass a plan for the new size to layout_list_remake. The remake builds a
 * second window, carries the highlight over through layout_line_follow and swaps the window in
 * near the end, so a failure leaves the caller's list as it was.
 */
#include "app/dialog/layout.h"

#include <algorithm>
#include <vector>

#include "app/dialog/frame.h"
#include "app/dialog/syscolor.h"
#include "app/dialog/twin.h"
#include "lib/pane.h"
#include "lib/view.h"
#include "lib/wind.h"

namespace {

struct Watcher {
  Layout_hook hook;
  void *context;
  bool operator==(const Watcher &) const = default;
};

std::vector<Watcher> watchers;

constexpr int ITEM_GAP = 1; // blank cells on each side of an item

} // namespace

int layout_rows(int taken) {
  int rows = view_validate(view) == 0 ? view->current.rows : 25;
  return std::max(rows - taken, 1);
}

int layout_screen_columns() {
  return view_validate(view) == 0 ? view->current.columns : LAYOUT_SCREEN_COLUMNS;
}

int layout_columns(int columns) {
  return columns + std::max(layout_screen_columns() - LAYOUT_SCREEN_COLUMNS, 0);
}

void layout_watch(Layout_hook hook, void *context) {
  Watcher watcher{hook, context};
  if (std::find(watchers.begin(), watchers.end(), watcher) == watchers.end())
    watchers.push_back(watcher);
}

void layout_unwatch(Layout_hook hook, void *context) {
  std::erase(watchers, Watcher{hook, context});
}

void layout_changed() {
  // A copy: a watcher may start or stop watching while it is called.
  std::vector<Watcher> now = watchers;
  // Each entry is looked up again in the live vector, so a watcher removed by an earlier hook is
  // not called, and one added during the round waits for the next change.
  for (const Watcher &watcher : now)
    if (std::find(watchers.begin(), watchers.end(), watcher) != watchers.end())
      watcher.hook(watcher.context);
}

void layout_line_follow(Layout_line &kept, const Pick *old, Pick *made) {
  int32_t item = std::max<int32_t>(old->current, 0);
  bool untouched = kept.pick == old && kept.item == old->current && kept.placed == old->line;
  int wanted = untouched ? kept.wanted : old->line;
  int height = made->pane->height;
  // The lowest line that leaves no row empty below the last item.
  int filled = item - std::max(made->rows - height, 0);
  int line = std::min<int>(std::max(std::min(wanted, height - 1), filled), item);
  pick_goto(made, item, std::max(line, 0));
  // Stores the item and line as read back from made, because the next call compares them with the
  // pick list to tell whether the user has moved.
  kept = {made, made->current, made->line, wanted};
}

Layout_list layout_list_make(const Layout_list_plan &plan) {
  Layout_list list = {nullptr, nullptr, nullptr, {}};
  list.window = wind_add(wind_list, &list.pane, nullptr, plan.rows, plan.columns, color.list_fg,
                         color.list_bg, plan.options);
  if (list.window == nullptr)
    return list;
  frame_title_add(list.pane, plan.title);
  if (plan.scroll_bar)
    frame_scroll_bar_add(list.pane);
  int count = std::clamp<int32_t>(plan.count, 0, PICK_COUNT_MAX);
  list.pick = pick_create(plan.items, plan.item_width, count, 1, ITEM_GAP, ITEM_GAP, 0);
  if (list.pick == nullptr)
    return list;
  pick_attribute(list.pick, PICK_PAIR_CURSOR, color.list_bar_fg, color.list_bar_bg);
  if (plan.text != nullptr)
    pick_function_set(list.pick, plan.text, PICK_SLOT_TEXT);
  if (plan.cursor != nullptr)
    pick_function_set(list.pick, plan.cursor, PICK_SLOT_CURSOR_PAINTER);
  pick_register(list.pick, list.pane);
  return list;
}

bool layout_list_remake(Layout_list &list, const Layout_list_plan &plan) {
  Layout_list made = layout_list_make(plan);
  if (made.window == nullptr || made.pick == nullptr) {
    if (made.window != nullptr)
      wind_remove(made.window);
    return false;
  }
  bool shown = wind_validate(list.window) == 0 && list.window->body->owner != 0;
  bool cursor = pane_validate(list.pane) == 0 && list.pane->cursor_on;
  if (pane_validate(list.pane) == 0)
    pane_cursor_size(made.pane, list.pane->cursor_start, list.pane->cursor_end);
  made.kept = list.kept;
  // A hidden list keeps its place too, for when it is shown again.
  if (pick_validate(list.pick) == 0) {
    // The result goes into made.kept, so list.kept stays as it was if wind_replace fails below.
    layout_line_follow(made.kept, list.pick, made.pick);
    if (shown)
      pick_show(made.pick);
  }
  if (wind_validate(list.window) == 0 && wind_replace(list.window, made.window) != 0) {
    wind_remove(made.window);
    return false;
  }
  list = made;
  if (cursor)
    pane_cursor_view(list.pane, 1);
  return true;
}
