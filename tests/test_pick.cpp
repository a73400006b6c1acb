// Pick lists on the simulated PC.
// Suite: PickList -
//   layout: item order in row-major and column-major grids, what the pane
//     shows, clipping when the grid is wider than the pane, pick_calculate,
//     lists of a million items;
//   the invariant check catches each broken field;
//   moves: the movement commands on tall and short columns, pages,
//     wrap-around, pick_goto past the end;
//   cost: single moves ask for one text, pages for a paneful; a full repaint
//     reaches the screen in a few writes;
//   marks: marking a range with commands 19, 20 and 21 and its colours;
//   bars: the scroll bars' rails hidden by flag bits 2 and 3, the arrows
//     following the view;
//   cut and paste in one column and several, with hooks;
//   painters: the painter slots get the visible part of each cell;
//   consistency: random commands on many layouts keep the state valid and
//     draw exactly what a full repaint draws;
//   invalid records and arguments, empty lists, unregistering, a pane that
//     holds a list already.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/pick.h"
#include "lib/rail.h"
#include "lib/scar.h"
#include "tests/invariant_check.h"
#include "tests/pane_screen.h"

namespace {

constexpr uint8_t kMarked = 0x30, kCursor = 0x4F, kCursorMarked = 0x4E; // attributes

std::string number_text(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "Item %02d", i);
  return text;
}

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// The texts of the item List, in order.
std::vector<std::string> list_texts(List *items) {
  std::vector<std::string> texts;
  for (auto *text = static_cast<const char *>(list_head(items)); text != nullptr;
       text = static_cast<const char *>(list_next(items)))
    texts.push_back(text);
  return texts;
}

class PickList : public Pane_screen {
protected:
  List *items = nullptr;
  Pick *pick = nullptr;

  void SetUp() override {
    Pane_screen::SetUp();
    items = list_create(nullptr, 0);
    ASSERT_NE(items, nullptr);
  }
  void TearDown() override {
    Pane_screen::TearDown(); // the pane's removal kills the pick list
    list_kill(items);
  }

  void items_add(const std::vector<std::string> &texts) {
    for (const std::string &text : texts)
      list_append(items, text.c_str(), text.size() + 1);
  }

  // n numbered items ("Item 00"...) in a grid of `columns`, gaps 1 and 1
  // (cell width 9), shown in a height x width pane.
  void open(int n, int columns, uint16_t flags, int height, int width, uint16_t options = 0) {
    for (int i = 0; i < n; ++i)
      items_add({number_text(i)});
    open_items(n, 7, columns, flags, height, width, options);
  }

  void open_items(int n, int item_width, int columns, uint16_t flags, int height, int width,
                  uint16_t options = 0) {
    window_open(height, width, options);
    pick = pick_create(items, item_width, n, columns, 1, 1, flags);
    ASSERT_NE(pick, nullptr);
    pick_attribute(pick, PICK_PAIR_MARKED, kMarked & 0x0F, kMarked >> 4);
    pick_attribute(pick, PICK_PAIR_CURSOR, kCursor & 0x0F, kCursor >> 4);
    pick_attribute(pick, PICK_PAIR_CURSOR_MARKED, kCursorMarked & 0x0F, kCursorMarked >> 4);
    ASSERT_EQ(pick_register(pick, pane), 0);
    ASSERT_EQ(pick_show(pick), 0);
  }

  void command(int code) { ASSERT_EQ(pick_command(pick, code), 0) << "command " << code; }

  int top() const { return pick->row - pick->line; }

  // Everything the pane shows: characters and attributes, line after line.
  std::string snapshot() const {
    std::string shown;
    for (int line = 0; line < pane->height; ++line) {
      shown += line_text(line);
      for (int column = 0; column < pane->width; ++column)
        shown += static_cast<char>(attribute(line, column));
    }
    return shown;
  }
};

// PickLayout

// The invariant check passes a pick list after every move and catches each
// kind of damage to the cursor and the grid shape (each case breaks one
// field, asks, and mends it again).
TEST_F(PickList, PickCheckCatchesEachBrokenField) {
  open(20, 2, 0, 5, 30);                // 10 rows of 2; 5 pane lines
  ASSERT_EQ(pick_goto(pick, 15, 4), 0); // row 7 on the last pane line
  ASSERT_EQ(pick_check(pick), 0);
  const Invariant_check check([&] { return pick_check(pick); });
  check.catches("the current item off its cell", pick->current, 14);
  check.catches("no current item", pick->current, -1);
  check.catches("a row without the current item", pick->row, 8);
  check.catches("a column past the grid", pick->column, 2);
  check.catches("the cursor line past the pane", pick->line, 5);
  check.catches("R not following n", pick->rows, 11);
  check.catches("F not following n", pick->full_columns, 1);
  check.catches("n past the maximum", pick->count, -1);
  check.passes("every case mended its field");
  ASSERT_EQ(pick_goto(pick, 0, 3), 0); // row 0: the line may not lie below it
  check.catches("the cursor line below the row", pick->line, 1);
  EXPECT_EQ(pick_check(nullptr), -1);
}

TEST_F(PickList, SevenItemsInThreeColumnsInBothOrders) {
  struct Case {
    uint16_t flags;
    int item, row, column;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {0, 2, 0, 2},
      {0, 5, 1, 2},
      {0, 6, 2, 0},
      {PICK_COLUMN_MAJOR, 0, 0, 0},
      {PICK_COLUMN_MAJOR, 2, 2, 0},
      {PICK_COLUMN_MAJOR, 3, 0, 1},
      {PICK_COLUMN_MAJOR, 4, 1, 1},
      {PICK_COLUMN_MAJOR, 5, 0, 2},
      {PICK_COLUMN_MAJOR, 6, 1, 2},
  };
  for (uint16_t flags : {uint16_t{0}, uint16_t{PICK_COLUMN_MAJOR}}) {
    open(7, 3, flags, 5, 30);
    EXPECT_EQ(pick->rows, 3);
    EXPECT_EQ(pick->full_columns, 1);
    for (const Case &c : cases) {
      if (c.flags != flags)
        continue;
      ASSERT_EQ(pick_goto(pick, c.item, 0), 0);
      EXPECT_EQ(pick->row, c.row) << flags << " item " << c.item;
      EXPECT_EQ(pick->column, c.column) << flags << " item " << c.item;
    }
    pick_goto(pick, 0, 0);
    if (flags == 0) {
      EXPECT_EQ(line_text(0), padded(" Item 00  Item 01  Item 02", 30));
      EXPECT_EQ(line_text(2), padded(" Item 06", 30));
    } else {
      EXPECT_EQ(line_text(0), padded(" Item 00  Item 03  Item 05", 30));
      EXPECT_EQ(line_text(2), padded(" Item 02", 30));
    }
    wind_remove(window);
    list_kill(items);
    items = list_create(nullptr, 0);
  }
}

TEST_F(PickList, CursorCoversTheCellOrOnlyTheText) {
  open(3, 1, 0, 5, 20);
  EXPECT_EQ(attribute(0, 0), kCursor);
  EXPECT_EQ(attribute(0, 8), kCursor);
  EXPECT_EQ(attribute(0, 9), kPaneAttribute);
  EXPECT_EQ(attribute(1, 0), kPaneAttribute);
  command(PICK_DOWN);
  EXPECT_EQ(attribute(0, 0), kPaneAttribute);
  EXPECT_EQ(attribute(1, 4), kCursor);

  pick->flags = PICK_CURSOR_TEXT;
  pick_show(pick);
  EXPECT_EQ(attribute(1, 0), kPaneAttribute); // the left gap
  EXPECT_EQ(attribute(1, 1), kCursor);
  EXPECT_EQ(attribute(1, 7), kCursor);
  EXPECT_EQ(attribute(1, 8), kPaneAttribute); // the right gap
}

TEST_F(PickList, WideGridScrollsSidewaysToTheCurrentColumn) {
  open(6, 3, 0, 4, 20); // grid of 27 characters in 20 columns
  EXPECT_EQ(line_text(0), " Item 00  Item 01  I");
  command(PICK_NEXT_COLUMN);
  EXPECT_EQ(pick->offset, 0);
  command(PICK_NEXT_COLUMN);
  EXPECT_EQ(pick->offset, 7);
  // Item 00's text starts left of the pane: its last character shows.
  EXPECT_EQ(line_text(0), "0  Item 01  Item 02 ");
  EXPECT_EQ(line_text(1), "3  Item 04  Item 05 ");
  command(PICK_NEXT_COLUMN); // wraps to column 0
  EXPECT_EQ(pick->offset, 0);
  EXPECT_EQ(line_text(1), " Item 03  Item 04  I");
}

TEST_F(PickList, CalculateSizesAMenuWindow) {
  items_add({"Open", "Save as", "Quit"});
  int16_t height = 0, width = 0, item_width = 0, count = 0, columns = 0, left = 1, right = 1;
  ASSERT_EQ(pick_calculate(view, nullptr, items, &height, &width, &item_width, &count, &columns,
                           &left, &right),
            0);
  EXPECT_EQ(item_width, 7);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(columns, 1);
  EXPECT_EQ(width, 9);
  EXPECT_EQ(height, 3);

  // Three columns asked for within 20 characters: only two cells of 9 fit.
  height = 0, width = 20, columns = 3;
  ASSERT_EQ(pick_calculate(view, nullptr, items, &height, &width, &item_width, &count, &columns,
                           &left, &right),
            0);
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(height, 2);

  // An item wider than the screen is cut to it, gaps included.
  int16_t wide = 100, n = 3;
  height = width = columns = 0;
  ASSERT_EQ(
      pick_calculate(view, nullptr, nullptr, &height, &width, &wide, &n, &columns, &left, &right),
      0);
  EXPECT_EQ(wide, 78);
  EXPECT_EQ(width, 80);

  wide = 0;
  EXPECT_EQ(
      pick_calculate(view, nullptr, nullptr, &height, &width, &wide, &n, &columns, &left, &right),
      -1); // texts needed, no items
  EXPECT_EQ(
      pick_calculate(nullptr, nullptr, items, &height, &width, &wide, &n, &columns, &left, &right),
      -1);
}

// PickMoves

TEST_F(PickList, DownStopsAboveAShortColumnsMissingItem) {
  open(7, 3, 0, 5, 30);
  pick_goto(pick, 5, 1);
  command(PICK_DOWN);
  EXPECT_EQ(pick->current, 5);
  EXPECT_EQ(pick->line, 1);
  command(PICK_PREVIOUS_COLUMN);
  command(PICK_PREVIOUS_COLUMN);
  command(PICK_DOWN);
  EXPECT_EQ(pick->current, 6);
}

TEST_F(PickList, DownOnTheLastLineBringsTheShortRowIntoView) {
  open(7, 3, 0, 2, 30);
  pick_goto(pick, 5, 1);
  EXPECT_EQ(top(), 0);
  command(PICK_DOWN);
  EXPECT_EQ(pick->current, 5);
  EXPECT_EQ(pick->line, 0);
  EXPECT_EQ(top(), 1);
  EXPECT_EQ(line_text(1), padded(" Item 06", 30));
  EXPECT_EQ(attribute(0, 18), kCursor);
}

TEST_F(PickList, HundredItemsInTwentyLines) {
  open(100, 1, 0, 20, 12);
  command(PICK_LAST_ITEM);
  EXPECT_EQ(pick->current, 99);
  EXPECT_EQ(pick->line, 19);
  EXPECT_EQ(text(0, 1, 7), "Item 80");
  EXPECT_EQ(text(19, 1, 7), "Item 99");
  EXPECT_EQ(attribute(19, 0), kCursor);

  command(PICK_PAGE_UP);
  EXPECT_EQ(top(), 60);
  EXPECT_EQ(pick->line, 19);
  EXPECT_EQ(pick->current, 79);
  EXPECT_EQ(text(0, 1, 7), "Item 60");
  EXPECT_EQ(text(19, 1, 7), "Item 79");
  EXPECT_EQ(attribute(19, 0), kCursor);

  pick_goto(pick, 15, 5); // top row 10
  command(PICK_PAGE_UP);
  EXPECT_EQ(top(), 0);
  EXPECT_EQ(pick->line, 5);
  EXPECT_EQ(pick->current, 5);
  EXPECT_EQ(text(5, 1, 7), "Item 05");

  command(PICK_PAGE_DOWN);
  EXPECT_EQ(top(), 20);
  EXPECT_EQ(pick->current, 25);
  command(PICK_PANE_BOTTOM);
  EXPECT_EQ(pick->current, 39);
  command(PICK_PANE_TOP);
  EXPECT_EQ(pick->current, 20);
  command(PICK_FIRST_ITEM);
  EXPECT_EQ(pick->current, 0);
  EXPECT_EQ(text(0, 1, 7), "Item 00");
}

// The text of item i is its number, as a list of a whole index gives it.
const char *numbered(void *, int i) {
  static char text[16];
  std::snprintf(text, sizeof text, "%07d", i);
  return text;
}

// Far more items than 16 bits count, as a list of a whole catalogue index
// has: every one is reached, and the steps across the old 16-bit limit are
// ordinary steps.
TEST_F(PickList, AMillionItemsAreListedToTheLast) {
  const int count = 1000000;
  open_items(count, 7, 1, 0, 20, 12);
  pick_function_set(pick, numbered, PICK_SLOT_TEXT);
  command(PICK_LAST_ITEM);
  EXPECT_EQ(pick->current, count - 1);
  EXPECT_EQ(pick->line, 19);
  EXPECT_EQ(text(19, 1, 7), "0999999");
  command(PICK_PAGE_UP);
  EXPECT_EQ(pick->current, count - 21);
  EXPECT_EQ(text(0, 1, 7), "0999960");

  pick_goto(pick, 32767, 0);
  command(PICK_DOWN);
  EXPECT_EQ(pick->current, 32768);
  EXPECT_EQ(text(1, 1, 7), "0032768");
  command(PICK_PAGE_DOWN);
  EXPECT_EQ(pick->current, 32788);
  EXPECT_EQ(pick_create(nullptr, 7, PICK_COUNT_MAX + 1, 1, 1, 1, 0), nullptr);
}

// A pick list counted past what its List holds draws the missing items
// empty: a List is indexed in 16 bits.
TEST_F(PickList, ItemsPastTheListAreEmpty) {
  items_add({"first", "second"});
  open_items(40000, 7, 1, 0, 5, 12);
  command(PICK_LAST_ITEM);
  EXPECT_EQ(pick->current, 39999);
  EXPECT_EQ(text(4, 1, 7), "       ");
  command(PICK_FIRST_ITEM);
  EXPECT_EQ(text(0, 1, 7), "first  ");
}

TEST_F(PickList, SingleLineMovesScrollThePane) {
  open(100, 1, 0, 20, 12);
  pick_goto(pick, 19, 19);
  command(PICK_DOWN);
  EXPECT_EQ(pick->current, 20);
  EXPECT_EQ(top(), 1);
  EXPECT_EQ(text(0, 1, 7), "Item 01");
  EXPECT_EQ(text(19, 1, 7), "Item 20");
  EXPECT_EQ(attribute(19, 0), kCursor);
  EXPECT_EQ(attribute(18, 0), kPaneAttribute);

  command(PICK_SCROLL_FORWARD); // the view moves, the cursor stays on item 20
  EXPECT_EQ(top(), 2);
  EXPECT_EQ(pick->line, 18);
  EXPECT_EQ(text(19, 1, 7), "Item 21");
  EXPECT_EQ(attribute(18, 0), kCursor);

  pick_goto(pick, 2, 0);
  command(PICK_UP);
  EXPECT_EQ(top(), 1);
  EXPECT_EQ(text(0, 1, 7), "Item 01");
  EXPECT_EQ(attribute(0, 0), kCursor);
  command(PICK_SCROLL_BACK);
  EXPECT_EQ(top(), 0);
  EXPECT_EQ(pick->current, 1);
  EXPECT_EQ(text(0, 1, 7), "Item 00");
}

int texts_asked = 0;
const char *counted_text(void *items, int index) {
  ++texts_asked;
  return static_cast<const char *>(
      list_seek(static_cast<List *>(items), static_cast<int16_t>(index)));
}

TEST_F(PickList, SingleMovesRepaintOneLinePagesTheWholePane) {
  open(100, 1, 0, 20, 12);
  ASSERT_EQ(pick_function_set(pick, counted_text, PICK_SLOT_TEXT), 0);
  struct Case {
    int from_item, from_line, command, texts;
  };
  const Case cases[] = {
      {19, 19, PICK_DOWN, 1}, // scroll up, the new last line
      {20, 0, PICK_UP, 1},    // scroll down, the new first line
      {10, 5, PICK_DOWN, 0},  // the cursor moves, nothing scrolls
      {10, 5, PICK_SCROLL_FORWARD, 1},
      {10, 5, PICK_PAGE_DOWN, 20},  // a full repaint
      {99, 19, PICK_NEXT_ITEM, 20}, // wrap to the top
  };
  for (const Case &c : cases) {
    pick_goto(pick, c.from_item, c.from_line);
    texts_asked = 0;
    command(c.command);
    EXPECT_EQ(texts_asked, c.texts) << "command " << c.command << " from " << c.from_item;
  }
}

int screen_writes = 0;
void counting_driver(View *, uint16_t, uint16_t, uint16_t, uint16_t) { ++screen_writes; }

TEST_F(PickList, FullRepaintReachesTheScreenInAFewWrites) {
  open(100, 1, 0, 20, 12);
  ASSERT_EQ(view_driver_install(view, counting_driver), 0);
  screen_writes = 0;
  command(PICK_PAGE_DOWN);     // 60 runs of gaps and texts, drawn into the image first
  EXPECT_LE(screen_writes, 3); // the pane's update and the delayed mode's end
  EXPECT_EQ(pick->current, 20);
  view_driver_install(view, nullptr);
}

TEST_F(PickList, GotoPastTheEndKeepsTheCursorLine) {
  open(100, 1, 0, 20, 12);
  pick_goto(pick, 40, 3);
  ASSERT_EQ(pick_goto(pick, 500, -1), 0);
  EXPECT_EQ(pick->current, 99);
  EXPECT_EQ(pick->line, 3);
  EXPECT_EQ(text(3, 1, 7), "Item 99");
  EXPECT_EQ(text(4, 0, 12), std::string(12, ' '));
}

TEST_F(PickList, EndsOfOneColumn) {
  open(100, 1, 0, 20, 12);
  struct Case {
    int from_item, from_line, command, item, line;
  };
  const Case cases[] = {
      {0, 0, PICK_UP, 0, 0}, // nothing above the first item
      {0, 0, PICK_SCROLL_BACK, 0, 0},
      {4, 4, PICK_NEXT_COLUMN, 4, 4}, // one column: Right changes nothing
      {4, 4, PICK_PREVIOUS_COLUMN, 4, 4},
      {99, 19, PICK_NEXT_ITEM, 0, 0},     // wraps to the first item
      {0, 0, PICK_PREVIOUS_ITEM, 99, 19}, // and back to the last
      {99, 19, PICK_DOWN, 99, 19},
      {99, 19, PICK_PAGE_DOWN, 99, 19},
      {99, 19, PICK_SCROLL_FORWARD, 99, 19},
  };
  for (const Case &c : cases) {
    pick_goto(pick, c.from_item, c.from_line);
    command(c.command);
    EXPECT_EQ(pick->current, c.item) << "command " << c.command;
    EXPECT_EQ(pick->line, c.line) << "command " << c.command;
    EXPECT_EQ(text(pick->line, 1, 7), number_text(c.item)) << "command " << c.command;
  }
}

TEST_F(PickList, ColumnMajorNextAndPreviousItemChangeColumns) {
  open(7, 3, PICK_COLUMN_MAJOR, 5, 30);
  struct Case {
    int from, command, item;
  };
  const Case cases[] = {
      {2, PICK_NEXT_ITEM, 3},                             // bottom of column 0: top of column 1
      {4, PICK_NEXT_ITEM, 5},     {6, PICK_NEXT_ITEM, 0}, // after the last column, the first
      {0, PICK_PREVIOUS_ITEM, 6},                         // before the first, the last column's end
      {3, PICK_PREVIOUS_ITEM, 2}, {1, PICK_NEXT_ITEM, 2}, // inside a column: down
      {4, PICK_PREVIOUS_ITEM, 3},                         // inside a column: up
  };
  for (const Case &c : cases) {
    pick_goto(pick, c.from, c.from % 3 == 0 ? 0 : -1);
    command(c.command);
    EXPECT_EQ(pick->current, c.item) << "from " << c.from << " command " << c.command;
  }
}

TEST_F(PickList, RowMajorItemStepsCrossRows) {
  open(7, 3, 0, 5, 30);
  struct Case {
    int from, command, item;
  };
  const Case cases[] = {
      {2, PICK_NEXT_ITEM, 3},     {6, PICK_NEXT_ITEM, 0},   {3, PICK_PREVIOUS_ITEM, 2},
      {0, PICK_PREVIOUS_ITEM, 6}, {6, PICK_NEXT_COLUMN, 6}, {3, PICK_PREVIOUS_COLUMN, 5},
      {4, PICK_LAST_COLUMN, 5},   {6, PICK_LAST_COLUMN, 6}, {5, PICK_FIRST_COLUMN, 3},
      {5, PICK_PAGE_DOWN, 5},     {3, PICK_LAST_ITEM, 6},
  };
  for (const Case &c : cases) {
    pick_goto(pick, c.from, -1);
    command(c.command);
    EXPECT_EQ(pick->current, c.item) << "from " << c.from << " command " << c.command;
  }
}

// PickMarks

TEST_F(PickList, MarkingFollowsTheCursorUntilStopped) {
  open(10, 1, 0, 10, 12);
  command(PICK_MARK_START);
  command(PICK_DOWN);
  command(PICK_DOWN);
  command(PICK_DOWN);
  EXPECT_EQ(pick->mark_start, 0);
  EXPECT_EQ(pick->mark_end, 3);
  for (int line = 0; line < 3; ++line)
    EXPECT_EQ(attribute(line, 0), kMarked) << line;
  EXPECT_EQ(attribute(3, 0), kCursorMarked);
  EXPECT_EQ(attribute(4, 0), kPaneAttribute);

  command(PICK_MARK_STOP);
  command(PICK_DOWN);
  EXPECT_EQ(pick->anchor, -1);
  EXPECT_EQ(pick->mark_end, 3);
  EXPECT_EQ(attribute(3, 0), kMarked);
  EXPECT_EQ(attribute(4, 0), kCursor);

  command(PICK_MARK_CLEAR);
  EXPECT_EQ(pick->mark_start, -1);
  for (int line = 0; line < 4; ++line)
    EXPECT_EQ(attribute(line, 0), kPaneAttribute) << line;
  EXPECT_EQ(attribute(4, 0), kCursor);
}

TEST_F(PickList, MarkedRangeSurvivesAFullRepaint) {
  open(100, 1, 0, 10, 12);
  command(PICK_MARK_START);
  command(PICK_PAGE_DOWN); // full repaint while marking
  EXPECT_EQ(pick->mark_start, 0);
  EXPECT_EQ(pick->mark_end, 10);
  EXPECT_EQ(attribute(0, 0), kCursorMarked);
  command(PICK_MARK_STOP);
  command(PICK_PAGE_UP);
  EXPECT_EQ(attribute(0, 0), kCursorMarked);
  for (int line = 1; line < 10; ++line)
    EXPECT_EQ(attribute(line, 0), kMarked) << line;
}

// PickBars

TEST_F(PickList, VerticalBarHiddenWhileEverythingFits) {
  struct Case {
    int count;
    uint16_t flags;
    bool shown;
  };
  const Case cases[] = {
      {5, PICK_HIDE_VERTICAL, false}, {5, 0, true}, {100, PICK_HIDE_VERTICAL, true}};
  for (const Case &c : cases) {
    window_open(20, 12, WIND_BORDER_2 | WIND_FRAME_1);
    Scar *bar = pane_scroll_bar_add(pane, 0, 0, -1, -1, 0, PANE_RIGHT,
                                    SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS);
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < c.count; ++i)
      items_add({number_text(i)});
    pick = pick_create(items, 7, c.count, 1, 1, 1, c.flags);
    pick_register(pick, pane);
    pick_show(pick);
    EXPECT_EQ((bar->header.rail->flags & RAIL_SHOWN) != 0, c.shown) << c.count << " " << c.flags;
    if (c.count == 100) {
      command(PICK_LAST_ITEM);
      EXPECT_NE(bar->header.rail->flags & RAIL_SHOWN, 0);
      // On the frame line right of the pane: more above, nothing below.
      EXPECT_EQ(simpc_cell(screen_row(0), screen_column(pane->width)).character, 0x18);
      EXPECT_EQ(simpc_cell(screen_row(19), screen_column(pane->width)).character, ' ');
      command(PICK_FIRST_ITEM);
      EXPECT_EQ(simpc_cell(screen_row(0), screen_column(pane->width)).character, ' ');
      EXPECT_EQ(simpc_cell(screen_row(19), screen_column(pane->width)).character, 0x19);
    }
    wind_remove(window);
    list_kill(items);
    items = list_create(nullptr, 0);
  }
}

TEST_F(PickList, HorizontalBarHiddenWhileAllColumnsFit) {
  struct Case {
    int columns;
    bool shown;
  };
  for (const Case &c : {Case{2, false}, Case{3, true}}) {
    window_open(4, 20, WIND_BORDER_2 | WIND_FRAME_1);
    Scar *bar = pane_scroll_bar_add(pane, 0, 0, -1, -1, 0, PANE_BOTTOM,
                                    SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS);
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 6; ++i)
      items_add({number_text(i)});
    pick = pick_create(items, 7, 6, c.columns, 1, 1, PICK_HIDE_HORIZONTAL);
    pick_register(pick, pane);
    pick_show(pick);
    EXPECT_EQ((bar->header.rail->flags & RAIL_SHOWN) != 0, c.shown) << c.columns;
    wind_remove(window);
    list_kill(items);
    items = list_create(nullptr, 0);
  }
}

// PickCutPaste

TEST_F(PickList, CutAndPasteInOneColumn) {
  items_add({"alpha", "bravo", "charlie", "delta", "echo"});
  open_items(5, 7, 1, 0, 4, 9);
  command(PICK_DOWN);
  command(PICK_CUT);
  EXPECT_EQ(list_texts(items), (std::vector<std::string>{"alpha", "charlie", "delta", "echo"}));
  EXPECT_STREQ(pick->cut_buffer, "bravo");
  EXPECT_EQ(pick->count, 4);
  EXPECT_EQ(pick->current, 1);
  EXPECT_EQ(text(1, 1, 7), "charlie");
  EXPECT_EQ(text(3, 1, 7), "echo   ");
  EXPECT_EQ(attribute(1, 0), kCursor);

  command(PICK_DOWN);
  command(PICK_PASTE); // before delta; the cursor moves on with delta
  EXPECT_EQ(list_texts(items),
            (std::vector<std::string>{"alpha", "charlie", "bravo", "delta", "echo"}));
  EXPECT_EQ(pick->current, 3);
  EXPECT_EQ(pick->line, 3);
  EXPECT_EQ(text(2, 1, 7), "bravo  ");
  EXPECT_EQ(text(3, 1, 7), "delta  ");
  EXPECT_EQ(attribute(3, 0), kCursor);
  EXPECT_EQ(attribute(2, 0), kPaneAttribute);

  command(PICK_PASTE); // again, on the last line: the pane scrolls up
  EXPECT_EQ(pick->count, 6);
  EXPECT_EQ(pick->current, 4);
  EXPECT_EQ(top(), 1);
  EXPECT_EQ(text(0, 1, 7), "charlie");
  EXPECT_EQ(text(2, 1, 7), "bravo  ");
  EXPECT_EQ(text(3, 1, 7), "delta  ");

  command(PICK_LAST_ITEM);
  command(PICK_CUT); // the last item: the cursor goes to the new last one
  EXPECT_EQ(pick->current, 4);
  EXPECT_EQ(list_texts(items).back(), "delta");
  EXPECT_EQ(text(pick->line, 1, 7), "delta  ");
}

TEST_F(PickList, CutAndPasteInSeveralColumns) {
  for (int i = 0; i < 7; ++i)
    items_add({number_text(i)});
  open_items(7, 7, 3, 0, 4, 27);
  pick_goto(pick, 2, -1);
  command(PICK_CUT);
  EXPECT_EQ(pick->count, 6);
  EXPECT_EQ(pick->rows, 2);
  EXPECT_EQ(pick->current, 2);
  EXPECT_EQ(line_text(0), " Item 00  Item 01  Item 03 ");
  EXPECT_EQ(line_text(1), " Item 04  Item 05  Item 06 ");
  EXPECT_EQ(line_text(2), std::string(27, ' '));

  command(PICK_PASTE); // before item 03, the cursor moves on to column 0
  EXPECT_EQ(pick->current, 3);
  EXPECT_EQ(pick->row, 1);
  EXPECT_EQ(pick->column, 0);
  EXPECT_EQ(line_text(0), " Item 00  Item 01  Item 02 ");
  EXPECT_EQ(line_text(1), " Item 03  Item 04  Item 05 ");
  EXPECT_EQ(line_text(2), " Item 06                   ");
}

TEST_F(PickList, CutEverythingThenPasteIntoTheEmptyList) {
  items_add({"solo"});
  open_items(1, 4, 1, 0, 3, 6);
  command(PICK_CUT);
  EXPECT_EQ(pick->count, 0);
  EXPECT_EQ(pick->current, -1);
  EXPECT_EQ(line_text(0), "      ");
  EXPECT_EQ(pick_cursor_view(pick, 1), -1);
  command(PICK_DOWN);
  command(PICK_CUT); // nothing left to cut
  command(PICK_PASTE);
  EXPECT_EQ(pick->count, 1);
  EXPECT_EQ(pick->current, 0);
  EXPECT_EQ(line_text(0), " solo ");
  EXPECT_EQ(attribute(0, 0), kCursor);
}

std::vector<int> hook_calls;
int refuse(void *, int index) {
  hook_calls.push_back(index);
  return 1;
}
int accept(void *, int index) {
  hook_calls.push_back(index);
  return 0;
}
const char *array_text(void *items, int index) {
  return static_cast<std::vector<std::string> *>(items)->at(static_cast<size_t>(index)).c_str();
}

TEST_F(PickList, HooksDecideCutAndPaste) {
  std::vector<std::string> texts = {"one", "two", "three"};
  window_open(3, 7);
  pick = pick_create(&texts, 5, 3, 1, 1, 1, 0);
  ASSERT_EQ(pick_function_set(pick, array_text, PICK_SLOT_TEXT), 0);
  ASSERT_EQ(pick_function_set(pick, refuse, PICK_SLOT_DELETE), 0);
  ASSERT_EQ(pick_function_set(pick, refuse, PICK_SLOT_TEXT), -1); // wrong kind
  pick_register(pick, pane);
  pick_show(pick);
  EXPECT_EQ(line_text(1), " two   ");
  hook_calls.clear();
  command(PICK_DOWN);
  command(PICK_CUT);
  EXPECT_EQ(hook_calls, std::vector<int>{1});
  EXPECT_EQ(pick->count, 3);

  ASSERT_EQ(pick_function_set(pick, accept, PICK_SLOT_DELETE), 0);
  texts.erase(texts.begin() + 1); // what the application's hook would do
  command(PICK_CUT);
  EXPECT_EQ(pick->count, 2);
  EXPECT_EQ(line_text(1), " three ");
  EXPECT_EQ(line_text(2), "       ");
  EXPECT_EQ(pick->cut_buffer, nullptr); // hooks own the data: no paste
  command(PICK_PASTE);
  EXPECT_EQ(pick->count, 2);
}

struct Painted {
  int index, line, column, width, on;
  std::string text;
};
std::vector<Painted> painted;
int text_painter(Pane *pane, int index, int line, int column, int width, int foreground,
                 int background, int, const char *text) {
  painted.push_back({index, line, column, width, -1, text});
  pane_message(pane, line, column, text, width, foreground, background, 0);
  return 0;
}
int cursor_painter(Pane *, int index, int line, int column, int width, int, int, int, int on) {
  painted.push_back({index, line, column, width, on, ""});
  return 0;
}

TEST_F(PickList, PaintersReceiveTheVisiblePartOfEachCell) {
  for (int i = 0; i < 6; ++i)
    items_add({number_text(i)});
  window_open(2, 20);
  pick = pick_create(items, 7, 6, 3, 1, 1, 0);
  ASSERT_EQ(pick_function_set(pick, text_painter, PICK_SLOT_ITEM_PAINTER), 0);
  ASSERT_EQ(pick_function_set(pick, cursor_painter, PICK_SLOT_CURSOR_PAINTER), 0);
  pick_register(pick, pane);
  painted.clear();
  pick_show(pick);
  ASSERT_EQ(painted.size(), 7u); // six texts, then the cursor
  EXPECT_EQ(painted[2].text, "Item 02");
  EXPECT_EQ(painted[2].column, 19);
  EXPECT_EQ(painted[2].width, 1); // clipped at the pane's edge
  EXPECT_EQ(painted[6].on, 1);
  EXPECT_EQ(painted[6].width, 9);
  EXPECT_EQ(text(0, 19, 1), "I");

  painted.clear();
  command(PICK_LAST_COLUMN); // offset 7: the first cell is entered part way
  ASSERT_FALSE(painted.empty());
  EXPECT_EQ(painted[0].on, 0); // the old cursor comes off first
  const auto first_text =
      std::find_if(painted.begin(), painted.end(), [](const Painted &p) { return p.on == -1; });
  ASSERT_NE(first_text, painted.end());
  EXPECT_EQ(first_text->text, "0");
  EXPECT_EQ(first_text->column, 0);
  EXPECT_EQ(painted.back().on, 1);
  EXPECT_EQ(painted.back().index, 2);
  EXPECT_EQ(painted.back().column, 11);
}

// PickConsistency

TEST_F(PickList, RandomCommandsDrawWhatAFullRepaintDraws) {
  struct Layout {
    int count, columns;
    uint16_t flags;
    int height, width;
  };
  const Layout layouts[] = {
      {100, 1, 0, 20, 12},
      {7, 3, 0, 2, 30},
      {7, 3, PICK_COLUMN_MAJOR, 2, 30},
      {23, 3, 0, 4, 20},
      {23, 4, PICK_COLUMN_MAJOR, 3, 20},
      {2, 3, PICK_COLUMN_MAJOR, 2, 30},
      {5, 1, PICK_CURSOR_TEXT, 1, 5},
      {40, 2, 0, 5, 7},
      {1, 1, 0, 3, 9},
      {0, 2, 0, 3, 9},
  };
  std::mt19937 random(20261222);
  for (const Layout &layout : layouts) {
    open(layout.count, layout.columns, layout.flags, layout.height, layout.width);
    pick->step = 3;
    for (int step = 0; step < 400; ++step) {
      const int code = std::uniform_int_distribution<int>(PICK_SCROLL_FORWARD, PICK_PASTE)(random);
      ASSERT_EQ(pick_command(pick, code), 0);
      const std::string where = "layout " + std::to_string(layout.count) + "x" +
                                std::to_string(layout.columns) + " step " + std::to_string(step) +
                                " command " + std::to_string(code);
      const int grid = pick->columns * pick->cell_width;
      ASSERT_GE(pick->offset, 0) << where;
      ASSERT_LE(pick->offset, std::max(0, grid - pane->width)) << where;
      if (pick->count == 0) {
        ASSERT_EQ(pick->current, -1) << where;
      } else {
        ASSERT_GE(pick->current, 0) << where;
        ASSERT_LT(pick->current, pick->count) << where;
        ASSERT_LT(pick->row, pick->rows) << where;
        ASSERT_LE(pick->line, std::min<int>(pick->row, pane->height - 1)) << where;
      }
      const std::string drawn = snapshot();
      pick_show(pick);
      ASSERT_EQ(drawn, snapshot()) << where;
    }
    wind_remove(window);
    list_kill(items);
    items = list_create(nullptr, 0);
  }
}

// PickInvalid

TEST_F(PickList, InvalidRecordsAndArgumentsChangeNothing) {
  open(10, 1, 0, 5, 12);
  Pick forged{};
  EXPECT_EQ(pick_validate(&forged), -1);
  EXPECT_EQ(pick_kill(&forged), -1);
  EXPECT_EQ(pick_register(&forged, pane), -1);
  EXPECT_EQ(pick_attribute(&forged, 0, 1, 2), -1);
  EXPECT_EQ(pick_function_set(&forged, nullptr, 0), -1);
  EXPECT_EQ(pick_goto(&forged, 0, 0), -1);
  EXPECT_EQ(pick_show(&forged), -1);
  EXPECT_EQ(pick_command(&forged, PICK_DOWN), -1);
  EXPECT_EQ(pick_range_mark(&forged, 0, 1), -1);
  EXPECT_EQ(pick_cursor_view(&forged, 1), -1);
  EXPECT_EQ(pick_area_paint(&forged, 0, 0, 0, 0), -1);
  EXPECT_EQ(pick_scroll_bar_update(&forged), -1);

  const Pick before = *pick;
  EXPECT_EQ(pick_command(pick, 24), -1);
  EXPECT_EQ(pick_command(pick, 0), -1);
  EXPECT_EQ(pick_attribute(pick, 7, 1, 2), 0);
  EXPECT_EQ(pick_function_set(pick, nullptr, 6), -1);
  EXPECT_EQ(pick_area_paint(pick, 5, 0, 0, 0), -1);
  EXPECT_EQ(pick_area_paint(pick, 0, -1, 0, 0), -1);
  EXPECT_EQ(std::memcmp(&before, pick, sizeof before), 0);

  EXPECT_EQ(pick_create(items, 7, 10, 0, 1, 1, 0), nullptr);
  EXPECT_EQ(pick_create(items, 7, -1, 1, 1, 1, 0), nullptr);
  EXPECT_EQ(pick_create(items, 0, 10, 1, 0, 0, 0), nullptr);
  EXPECT_EQ(pick_create(items, 200, 10, 1, 50, 50, 0), nullptr);
}

TEST_F(PickList, EmptyListDrawsBlanksAndTakesCommands) {
  open(0, 1, 0, 4, 9);
  EXPECT_EQ(line_text(0), std::string(9, ' '));
  for (int code = PICK_SCROLL_FORWARD; code <= PICK_PASTE; ++code)
    command(code);
  EXPECT_EQ(pick->current, -1);
  EXPECT_EQ(pick_cursor_view(pick, 1), -1);
  EXPECT_EQ(pick_goto(pick, 3, 2), 0);
  EXPECT_EQ(pick->current, -1);
}

TEST_F(PickList, UnregisteredListNeedsAPane) {
  open(3, 1, 0, 3, 9);
  Pick *loose = pick_create(items, 7, 3, 1, 1, 1, 0);
  EXPECT_EQ(pick_command(loose, PICK_DOWN), -1);
  EXPECT_EQ(pick_show(loose), -1);
  EXPECT_EQ(pick_register(loose, nullptr), 0);
  EXPECT_EQ(loose->pane, nullptr);
  pick_kill(loose);

  EXPECT_EQ(pane->registered, reinterpret_cast<Pane_registered *>(pick));
  EXPECT_EQ(pick_kill(pick), 0);
  EXPECT_EQ(pane->registered, nullptr);
  EXPECT_EQ(pane->redraw, nullptr);
}

// A pane holds one list: a second is refused and stays its caller's, so the
// first is still the one the pane destroys; once the first is gone the
// second may take the pane.
TEST_F(PickList, PaneHoldingAListRefusesASecond) {
  open(3, 1, 0, 3, 9);
  Pick *second = pick_create(items, 7, 3, 1, 1, 1, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(pick_register(second, pane), -1);
  EXPECT_EQ(second->pane, nullptr);
  EXPECT_EQ(pane->registered, reinterpret_cast<Pane_registered *>(pick));
  EXPECT_EQ(pick_register(pick, pane), 0) << "the list it holds may register again";
  EXPECT_EQ(pane->registered, reinterpret_cast<Pane_registered *>(pick));
  EXPECT_EQ(pick_kill(pick), 0);
  pick = nullptr;
  EXPECT_EQ(pick_register(second, pane), 0);
  EXPECT_EQ(pane->registered, reinterpret_cast<Pane_registered *>(second));
  pick = second; // the fixture's teardown goes on with it
}

TEST_F(PickList, PaneRedrawHookRepaintsTheList) {
  open(3, 1, 0, 3, 9);
  pane_scroll(pane, 0, 0, 0); // the pane cleared behind the list's back
  EXPECT_EQ(line_text(0), std::string(9, ' '));
  ASSERT_NE(pane->redraw, nullptr);
  pane->redraw(pane);
  EXPECT_EQ(text(0, 1, 7), "Item 00");
  EXPECT_EQ(attribute(0, 0), kCursor);
}

// Splitting a list's pane with the pane commands hands the list's redraw hook
// to the new pane, which holds no list: it is cleared like a pane without a
// hook instead of keeping the list lines it covers.
TEST_F(PickList, PaneRedrawHookClearsAPaneWithoutAList) {
  const int split_codes[] = {15, 16, 17, 18}; // new pane above, below, left, right
  for (int code : split_codes) {
    open(10, 1, 0, 5, 12);
    Pane *list_pane = pane;
    ASSERT_EQ(pane_command(window->panes, code, 0), 0) << code;
    pane = window->body->current_pane; // the new pane, in part of the list's place
    ASSERT_NE(pane, list_pane) << code;
    for (int line = 0; line < pane->height; ++line) {
      EXPECT_EQ(line_text(line), std::string(pane->width, ' ')) << code << " line " << line;
      EXPECT_EQ(attribute(line, 0), kPaneAttribute) << code << " line " << line;
    }
    wind_remove(window); // its panes take the list with them
    window = nullptr;
    pane = nullptr;
    list_kill(items);
    items = list_create(nullptr, 0);
  }
}

} // namespace
