// A rail list whose owner records every call it gets, shared by the rail,
// dart, gage and scroll bar tests. Rails never touch the screen, so the
// owner stands in for the frame line that would redraw them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/cell.h"
#include "lib/list.h"
#include "lib/rail.h"

struct Owner_call {
  Rail *shown;
  Rail *hidden;
  std::string shown_text;  // the shown rail's characters at the time of the call
  bool hidden_still_shown; // the hidden rail's RAIL_SHOWN at the time of the call
};

class Rail_fixture : public ::testing::Test {
protected:
  static constexpr int FOREGROUND = 7, BACKGROUND = 1;
  static constexpr uint8_t ATTRIBUTE = BACKGROUND << 4 | FOREGROUND;

  void SetUp() override {
    list = rail_list_create(this, record, FOREGROUND, BACKGROUND);
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override { EXPECT_EQ(rail_list_kill(list), 0); }

  static int record(void *owner, Rail *shown, Rail *hidden) {
    auto *self = static_cast<Rail_fixture *>(owner);
    self->calls.push_back({shown, hidden, shown != nullptr ? text(shown) : "",
                           hidden != nullptr && (hidden->flags & RAIL_SHOWN) != 0});
    return self->answer;
  }

  Rail *add(int length, int orientation = RAIL_HORIZONTAL) {
    Rail *rail = rail_add(list, length);
    EXPECT_NE(rail, nullptr);
    if (rail != nullptr)
      rail->orientation = static_cast<uint8_t>(orientation);
    return rail;
  }

  // The characters of a rail's cells, in order.
  static std::string text(Rail *rail) {
    std::string characters(static_cast<size_t>(rail->length), '\0');
    cell_get_string(rail_cells(rail), characters.data(), static_cast<uint16_t>(rail->length));
    return characters;
  }
  static uint8_t attribute(Rail *rail, int cell) {
    return rail_cells(rail)[CELL_BYTES * cell + CELL_ATTRIBUTE];
  }
  static void put_text(Rail *rail, const char *characters) {
    cell_put_string(rail_cells(rail), characters, 0);
  }

  List *list = nullptr;
  std::vector<Owner_call> calls;
  int answer = 0; // what the owner function returns
};
