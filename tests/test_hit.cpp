// What lies under a screen cell: the hit test over the window list, and the
// pick list item at a pane cell.
// Suite: HitCells - Windows (the window in front, its pane or none on its
// border, a shadow's cell belonging to what shows under it, the backdrop and
// cells off the screen), PickItems (a scrolled one-column list, a grid with a
// short last row, cells outside the pane).
#include <gtest/gtest.h>

#include <string>

#include "lib/hit.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pick.h"
#include "tests/window_fixture.h"

namespace {

constexpr uint16_t AT = WIND_LEVEL_TOP | WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE;

class HitCells : public Window_fixture {
protected:
  // A window of inner size height x width with a one-cell border and a
  // one-cell shadow, shown on top at (row, column).
  Window *show(int row, int column, int height, int width, Pane **pane) {
    Window *window =
        wind_add(list, pane, nullptr, height, width, 7, 1, WIND_BORDER_1 | WIND_SHADOW_1);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(wind_show(window, nullptr, row, column, 0, AT), 0);
    return window;
  }
  Hit at(int row, int column, int expected_result) {
    Hit hit;
    EXPECT_EQ(hit_test(list, row, column, &hit), expected_result) << row << "," << column;
    return hit;
  }
};

} // namespace

TEST_F(HitCells, Windows) {
  Pane *back_pane = nullptr, *front_pane = nullptr;
  Window *back = show(2, 2, 5, 10, &back_pane);   // rows 2-8, columns 2-13
  Window *front = show(5, 8, 3, 10, &front_pane); // rows 5-9, columns 8-19
  Hit hit = at(3, 3, 0);
  EXPECT_EQ(hit.window, back);
  EXPECT_EQ(hit.pane, back_pane);
  EXPECT_EQ(hit.line, 0);
  EXPECT_EQ(hit.column, 0);
  hit = at(4, 12, 0);
  EXPECT_EQ(hit.pane, back_pane);
  EXPECT_EQ(hit.line, 1);
  EXPECT_EQ(hit.column, 9);
  hit = at(2, 2, 0);
  EXPECT_EQ(hit.window, back) << "the border";
  EXPECT_EQ(hit.pane, nullptr);
  hit = at(7, 10, 0);
  EXPECT_EQ(hit.window, front) << "the window in front owns the cells it covers";
  EXPECT_EQ(hit.pane, front_pane);
  EXPECT_EQ(hit.line, 1);
  EXPECT_EQ(hit.column, 1);
  hit = at(8, 9, 0);
  EXPECT_EQ(hit.window, front);
  // The front window's shadow: one column right of it, one row below.
  hit = at(6, 20, -1);
  EXPECT_EQ(hit.window, nullptr) << "a shadow over the backdrop is the backdrop";
  hit = at(10, 12, -1);
  EXPECT_EQ(hit.window, nullptr);
  Pane *third_pane = nullptr;
  Window *third = show(11, 30, 2, 5, &third_pane); // its shadow falls at column 37
  Window *under = show(10, 36, 6, 10, &third_pane);
  ASSERT_EQ(wind_show(third, nullptr, 0, 0, 0, WIND_LEVEL_TOP), 0);
  hit = at(12, 37, 0);
  EXPECT_EQ(hit.window, under) << "a shadow's cell belongs to the window it darkens";
  for (auto [row, column] : {std::pair{0, 0}, {-1, 5}, {25, 0}, {0, 80}, {24, 79}})
    EXPECT_EQ(at(row, column, -1).window, nullptr) << row << "," << column;
  Hit none;
  EXPECT_EQ(hit_test(nullptr, 3, 3, &none), -1);
  EXPECT_EQ(none.window, nullptr);
  List *not_windows = list_create(nullptr, 0);
  EXPECT_EQ(hit_test(not_windows, 3, 3, &none), -1);
  list_kill(not_windows);
}

TEST_F(HitCells, PickItems) {
  List *items = list_create(nullptr, 0);
  for (int i = 0; i < 30; i++) {
    std::string text = "Item " + std::to_string(i);
    list_append(items, text.c_str(), text.size() + 1);
  }
  Pane *pane = nullptr;
  show(2, 2, 5, 20, &pane);
  Pick *pick = pick_create(items, 18, 30, 1, 1, 1, 0);
  ASSERT_NE(pick, nullptr);
  EXPECT_EQ(pick_item_at(pick, 2, 5), -1) << "not registered on a pane";
  ASSERT_EQ(pick_register(pick, pane), 0);
  ASSERT_EQ(pick_show(pick), 0);
  EXPECT_EQ(pick_item_at(pick, 2, 5), 2);
  EXPECT_EQ(pick_item_at(pick, 0, 0), 0) << "the gap belongs to the item";
  ASSERT_EQ(pick_goto(pick, 20, 4), 0); // the view now starts at item 16
  EXPECT_EQ(pick_item_at(pick, 0, 3), 16);
  EXPECT_EQ(pick_item_at(pick, 4, 19), 20);
  for (auto [line, column] : {std::pair{5, 0}, {-1, 0}, {0, 20}, {0, -1}})
    EXPECT_EQ(pick_item_at(pick, line, column), -1) << line << "," << column;
  pick_kill(pick);
  // Seven items in three columns of cell width 9: the last row holds one.
  Pick *grid = pick_create(items, 7, 7, 3, 1, 1, 0);
  ASSERT_EQ(pick_register(grid, pane), 0);
  ASSERT_EQ(pick_show(grid), 0);
  EXPECT_EQ(pick_item_at(grid, 0, 18), 2);
  EXPECT_EQ(pick_item_at(grid, 1, 9), 4);
  EXPECT_EQ(pick_item_at(grid, 2, 0), 6);
  EXPECT_EQ(pick_item_at(grid, 2, 9), -1) << "no item in that cell";
  EXPECT_EQ(pick_item_at(grid, 3, 0), -1) << "past the last row";
  EXPECT_EQ(pick_item_at(nullptr, 0, 0), -1);
  pick_kill(grid);
  list_kill(items);
}
