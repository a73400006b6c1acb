// A shown window with one pane on the simulated PC, for the tests of the
// modules that draw through panes (keys, pick, edit): the fixture builds the
// machine, the view and the window list, and reads back what the pane shows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/list.h"
#include "lib/pane.h"
#include "lib/view.h"
#include "lib/wind.h"
#include "platform/simpc.h"

class Pane_screen : public ::testing::Test {
protected:
  static constexpr int kForeground = 7, kBackground = 1; // the pane's colours
  static constexpr uint8_t kPaneAttribute = kBackground << 4 | kForeground;

  View *view = nullptr;
  List *windows = nullptr;
  Window *window = nullptr;
  Pane *pane = nullptr;

  void SetUp() override {
    simpc_install();
    view = view_enter();
    ASSERT_NE(view, nullptr);
    windows = wind_list_create(view);
    ASSERT_NE(windows, nullptr);
  }

  void TearDown() override {
    if (windows != nullptr)
      wind_list_kill(windows);
    if (view != nullptr)
      view_exit(view);
    simpc_reset();
  }

  // A window whose first pane is height x width, shown on top at row 1,
  // column 2 of the screen (plus its border).
  void window_open(int height, int width, uint16_t options = 0) {
    window = wind_add(windows, &pane, nullptr, height, width, kForeground, kBackground, options);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(wind_show(window, nullptr, 1, 2, 0,
                        WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
              0);
  }

  unsigned screen_row(int line) const { return window->body->row + pane->row + line; }
  unsigned screen_column(int column) const { return window->body->column + pane->column + column; }

  // The characters the pane shows on one line, from a column on.
  std::string text(int line, int column, int count) const {
    std::string shown;
    for (int i = 0; i < count; ++i)
      shown += static_cast<char>(simpc_cell(screen_row(line), screen_column(column + i)).character);
    return shown;
  }
  std::string line_text(int line) const { return text(line, 0, pane->width); }

  uint8_t attribute(int line, int column) const {
    return simpc_cell(screen_row(line), screen_column(column)).attribute;
  }
};
