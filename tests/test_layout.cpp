// The screen layout of the dialog layer on the simulated PC.
// Suite: LayoutScreen - Rows (what a list is left on screens of any height),
// Watchers (called in order, once each, while watching), ListRemade (a list
// window made again at a new size keeps its place, level, item, line and the
// keys).
#include <gtest/gtest.h>

#include <vector>

#include "app/dialog/layout.h"
#include "lib/keycode.h"
#include "tests/dialog_screen.h"

namespace {

class LayoutScreen : public Dialog_screen {
protected:
  void SetUp() override { start(); }
};

std::vector<int> calls;
void first_hook(void *context) { calls.push_back(*static_cast<int *>(context)); }
void second_hook(void *context) { calls.push_back(-*static_cast<int *>(context)); }

// The screen takes rows x columns now, as a key read reporting it would
// bring about.
void screen_resized(unsigned rows, unsigned columns) {
  simpc_keys_push_resize(rows, columns);
  uint16_t code = 0;
  ASSERT_EQ(pc_key_read(&code), 0);
  ASSERT_EQ(code, PC_EVENT_RESIZE);
  ASSERT_EQ(wind_list_resize(wind_list), 0);
}

const char *numbered(void *, int index) {
  static char text[16];
  snprintf(text, sizeof text, "item %d", index);
  return text;
}

} // namespace

TEST_F(LayoutScreen, Rows) {
  struct Case {
    unsigned screen_rows;
    int taken, rows;
  };
  const Case cases[] = {{25, LAYOUT_LIST_TAKEN, 19},
                        {40, LAYOUT_LIST_TAKEN, 34},
                        {25, 18, 7},
                        {20, 18, 2},
                        {8, 18, 1},
                        {255, 6, 249}};
  for (const Case &c : cases) {
    screen_resized(c.screen_rows, 80);
    EXPECT_EQ(layout_rows(c.taken), c.rows) << c.screen_rows << " less " << c.taken;
  }
}

TEST_F(LayoutScreen, Watchers) {
  int one = 1, two = 2;
  calls.clear();
  layout_watch(first_hook, &one);
  layout_watch(second_hook, &two);
  layout_watch(first_hook, &one); // once per pair
  layout_watch(first_hook, &two);
  layout_changed();
  EXPECT_EQ(calls, (std::vector<int>{1, -2, 2}));
  layout_unwatch(first_hook, &one);
  layout_unwatch(first_hook, &one); // no longer watching: nothing
  calls.clear();
  layout_changed();
  EXPECT_EQ(calls, (std::vector<int>{-2, 2}));
  layout_unwatch(second_hook, &two);
  layout_unwatch(first_hook, &two);
  calls.clear();
  layout_changed();
  EXPECT_TRUE(calls.empty());
}

TEST_F(LayoutScreen, ListRemade) {
  Layout_list_plan plan = {.title = " Items ",
                           .rows = layout_rows(LAYOUT_LIST_TAKEN),
                           .columns = 30,
                           .options = WIND_BORDER_2 | WIND_FRAME_1,
                           .item_width = 28,
                           .items = nullptr,
                           .count = 100,
                           .text = numbered,
                           .cursor = nullptr,
                           .scroll_bar = true};
  Layout_list list = layout_list_make(plan);
  ASSERT_NE(list.pick, nullptr);
  EXPECT_EQ(list.pane->height, 19);
  pick_goto(list.pick, 50, 17);
  pick_show(list.pick);
  ASSERT_EQ(wind_show(list.window, nullptr, 2, 0, 0,
                      WIND_LEVEL_TOP | WIND_ROW_ABSOLUTE | WIND_COLUMN_CENTRE),
            0);
  wind_select(list.window);
  screen_resized(15, 60);
  plan.rows = layout_rows(LAYOUT_LIST_TAKEN);
  ASSERT_TRUE(layout_list_remake(list, plan));
  EXPECT_EQ(list.pane->height, 9);
  EXPECT_EQ(list.pick->current, 50);
  EXPECT_EQ(list.pick->line, 8) << "the line kept as far as the rows allow";
  EXPECT_EQ(list.window->body->row, 2);
  EXPECT_EQ(list.window->body->column, 60 / 2 - 34 / 2) << "centred on the new width";
  auto *header = static_cast<Wind_header *>(list_extra(wind_list));
  EXPECT_EQ(header->current, list.window) << "the keys go to the new window";
  unsigned row = 0, column = 0;
  ASSERT_EQ(simpc_find("item 50", &row, &column), 0);
  EXPECT_EQ(row, 2u + 1 + 8) << "on its line";
  wind_remove(list.window);
}
