// A simulated PC with the View entered and a window list on it, shared by
// the window and pane tests. The backdrop is a shade character in its own
// colours so that tests can tell uncovered cells from window cells.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/list.h"
#include "lib/view.h"
#include "lib/wind.h"
#include "platform/simpc.h"

class Window_fixture : public ::testing::Test {
protected:
  static constexpr uint8_t BACKDROP = 0xB1;
  static constexpr uint8_t BACKDROP_ATTRIBUTE = 0x17;

  void SetUp() override {
    simpc_install();
    view = view_enter();
    ASSERT_NE(view, nullptr);
    view_backdrop_select(view, BACKDROP, BACKDROP_ATTRIBUTE & 0x0F, BACKDROP_ATTRIBUTE >> 4);
    list = wind_list_create(view);
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    wind_list_kill(list);
    view_exit(view);
    simpc_reset();
  }

  uint8_t ch(int row, int column) { return simpc_cell(row, column).character; }
  uint8_t attr(int row, int column) { return simpc_cell(row, column).attribute; }
  std::string text(int row, int column, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
      s += static_cast<char>(ch(row, column + i));
    return s;
  }

  View *view = nullptr;
  List *list = nullptr;
};
