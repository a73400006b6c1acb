// Pane tests on the simulated PC, asserting screen bytes.
//
// Suites (the test names begin with their topic):
//   PaneOnScreen - PaneMessage: alignment, cutting, trailing spaces, cells,
//                  the returned pointer; PaneTeletype: control characters,
//                  wrapping, scrolling at the edges; PaneBlock: block colours
//                  and fills, clipped to the pane; PaneCursor: ownership,
//                  moves, shapes; PaneDelayed: pending output and updates;
//                  PaneLife: selection hooks, registered objects; PaneFrame:
//                  frames, titles and scroll bars on the frame lines;
//                  PaneGeometry: split, join, shift, find and the group 2
//                  commands; PaneCheck: the invariant check catches each
//                  broken field; PaneBadInput: invalid panes change nothing
//   PaneScroll   - regions in four directions, on top and covered
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "lib/line.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/rail.h"
#include "lib/scar.h"
#include "lib/view.h"
#include "lib/wind.h"
#include "platform/simpc.h"
#include "tests/invariant_check.h"
#include "tests/window_fixture.h"

namespace {

// Puts a window at the top-left corner of the simulated screen and checks what the pane calls
// leave there. Tests get a pane from pane_in_window, act on it, then compare the characters,
// attributes and cursor on the screen, the pane's own fields or the window's image memory. Because
// the window starts at row 0 and column 0, pane coordinates equal screen coordinates when there is
// no border; a border shifts the pane inwards. The window member refers to the window made last,
// so a test that opens several in turn removes each one before asking for the next.
class PaneOnScreen : public Window_fixture {
protected:
  // A shown window at the top-left corner holding one pane.
  Pane *pane_in_window(int height, int width, uint16_t options = 0) {
    Pane *pane = nullptr;
    // wind_add hands the pane back through its second argument. Colours 7 on 0 give attribute
    // 0x07, which later tests expect in cells nobody recoloured.
    window = wind_add(list, &pane, nullptr, height, width, 7, 0, options);
    // EXPECT is used here because the ASSERT macros return without a value, which a function
    // returning a pointer cannot do. A failed setup therefore still runs on into the calls below.
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(wind_show(window, nullptr, 0, 0, 0,
                        WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
              0);
    return pane;
  }
  // Another window far away, so the first one is no longer on top.
  void cover_elsewhere() {
    Pane *pane = nullptr;
    Window *other = wind_add(list, &pane, nullptr, 1, 1, 7, 0, 0);
    // The single cell at row 24, column 79 takes the top level without overlapping the window
    // under test, so that window's cells stay visible and can still be read from the screen.
    ASSERT_EQ(wind_show(other, nullptr, 24, 79, 0,
                        WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
              0);
  }

  // Reads characters from the window's image in memory instead of from the screen. A cell is two
  // bytes with the character first, and rows are one window width apart, not one pane width: in a
  // window 6 wide, row 2 starts 2 * 6 * 2 = 24 bytes after row 0.
  std::string image_text(const Pane *pane, int row, int column, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
      s += static_cast<char>(pane->origin[(row * pane->body->width + column + i) * 2]);
    return s;
  }

  Window *window = nullptr;
};

// Ten digits, 26 small letters and 14 capitals make 50 characters, more than the 40-column pane
// takes. From column 0, 40 are written and the rest starts at offset 40; from column 10 only 30
// fit.
const char fifty[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";

// ---- PaneMessage -----------------------------------------------------------------

TEST_F(PaneOnScreen, PaneMessageTable) {
  struct Case {
    const char *text;
    int length, row, column;
    uint16_t options;
    int at_row, at_column; // where the written text starts
    const char *written;   // "" for nothing written
    int rest;              // -1 null, -2 the text itself, else offset of the rest
  };
  // Length 0 takes the length of the string, and a longer length pads with spaces that count for
  // alignment: "abc" with length 5 is right-aligned at 40 - 5 = 35. Row and column are added to
  // the place the options choose. So row -1 with both the middle and bottom bits lands on 3/2 - 1
  // = 0, where the bottom row would have given 1, and (1, 1) from the cursor at (1, 3) lands on
  // (2, 4).
  const Case cases[] = {
      {"ABCDEF", 0, 0, 0, 0x002, 0, 17, "ABCDEF", -1}, // centred: 40/2 - 6/2
      {fifty, 0, 0, 0, 0, 0, 0, "0123456789abcdefghijklmnopqrstuvwxyzABCD", 40},
      {fifty, 0, 0, 10, 0, 0, 10, "0123456789abcdefghijklmnopqrst", 30},
      {"abc", 6, 0, 0, 0, 0, 0, "abc   ", -1}, // trailing spaces
      {"abc", 2, 0, 0, 0, 0, 0, "ab", -1},     // cut to the length
      {"abcdef", 4, 1, 38, 0, 1, 38, "ab", 2}, // cut at the edge
      {"abc", 0, 0, -1, 0, 0, 0, "", -2},
      {"abc", 0, 0, 40, 0, 0, 0, "", -2},
      {"abc", 0, 3, 0, 0, 0, 0, "", -2},
      {"", 0, 0, 0, 0, 0, 0, "", -2},
      {"", 3, 2, 5, 0, 2, 5, "   ", -1},
      {"abc", 0, 0, 0, 0x004, 0, 37, "abc", -1}, // right-aligned
      {"abc", 5, 0, 0, 0x004, 0, 35, "abc  ", -1},
      {"abc", 0, 0, 0, 0x006, 0, 19, "abc", -1}, // centre wins
      {"abc", 0, 0, 0, 0x010, 1, 0, "abc", -1},  // middle row: 3/2
      {"abc", 0, 0, 0, 0x020, 2, 0, "abc", -1},  // bottom row
      {"abc", 0, -1, 0, 0x030, 0, 0, "abc", -1}, // middle wins
      {"abc", 0, 1, 1, 0x040, 2, 4, "abc", -1},  // from the cursor (1, 3)
      {"abc", 0, 0, 0, 0x209, 0, 0, "abc", -1},  // unlisted bits ignored
  };
  for (const Case &c : cases) {
    // Each case gets a new window, so text from an earlier case cannot satisfy or spoil the
    // full-row comparisons below.
    Pane *pane = pane_in_window(3, 40);
    // This is the starting point for the case that places text relative to the cursor; the other
    // cases must ignore it.
    ASSERT_EQ(pane_cursor_move(pane, 1, 3), 0);
    const void *rest = pane_message(pane, c.row, c.column, c.text, c.length, 14, 1, c.options);
    // Both sides are untyped pointers, so the comparison is of addresses: the call must return a
    // place inside the caller's own text, not an equal string elsewhere.
    const void *expected = c.rest == -1 ? nullptr : c.rest == -2 ? c.text : c.text + c.rest;
    EXPECT_EQ(rest, expected) << c.text << " " << c.column;
    for (int row = 0; row < 3; ++row) {
      // All three rows are compared over their full width, so a stray character anywhere in the
      // pane fails. For a case that writes nothing, the replacement is empty and the expected rows
      // stay blank.
      std::string line(40, ' ');
      if (row == c.at_row)
        line.replace(c.at_column, std::strlen(c.written), c.written);
      EXPECT_EQ(text(row, 0, 40), line) << c.text << " " << c.column << " row " << row;
    }
    if (*c.written) {
      // Foreground 14 on background 1 is 1 * 16 + 14 = 0x1E.
      EXPECT_EQ(attr(c.at_row, c.at_column), 0x1E);
    }
    wind_remove(window);
  }
}

TEST_F(PaneOnScreen, PaneMessageCells) {
  Pane *pane = pane_in_window(2, 40);
  // Characters alternate with their attributes, so three cells take six bytes. There is no
  // terminator, and the calls below give the length in cells.
  const uint8_t cells[] = {'x', 0x1F, 'y', 0x2F, 'z', 0x3F};
  // With cells, length 0 means no cells: nothing is written and the buffer itself comes back, as
  // it does for an empty string.
  EXPECT_EQ(pane_message(pane, 0, 0, cells, 0, -1, -1, PANE_CELLS), cells);
  EXPECT_EQ(text(0, 0, 3), "   ");
  // Two of the three cells fit in columns 38 and 39. The returned rest is therefore two cells, or
  // four bytes, into the buffer.
  EXPECT_EQ(pane_message(pane, 0, 38, cells, 3, -1, -1, PANE_CELLS), cells + 4);
  EXPECT_EQ(text(0, 38, 2), "xy");
  EXPECT_EQ(attr(0, 39), 0x2F);
  // Centring counts cells: 40/2 - 3/2 = 19. The colour arguments are -1, and each attribute comes
  // from the buffer, as the 0x3F at column 21 shows.
  EXPECT_EQ(pane_message(pane, 0, 0, cells, 3, -1, -1, PANE_CELLS | PANE_CENTRE | 0x008),
            nullptr); // centred
  EXPECT_EQ(text(0, 19, 3), "xyz");
  EXPECT_EQ(attr(0, 21), 0x3F);
}

TEST_F(PaneOnScreen, PaneMessageCursorPlacement) {
  struct Case {
    int row, column;
    uint16_t options;
    int cursor_row, cursor_column;
  };
  // Text that ends at column 37 + 3 = 40 has no cell after it, so the cursor goes to column 0 of
  // the next row. From the last row it wraps to row 0 instead of scrolling the pane.
  const Case cases[] = {
      {1, 5, 0x080, 1, 5},  // at the start
      {1, 5, 0x100, 1, 8},  // just after
      {0, 37, 0x100, 1, 0}, // ends at the right edge: next row
      {2, 37, 0x100, 0, 0}, // and from the last row: row 0
      {1, 5, 0x180, 1, 5},  // start wins
  };
  Pane *pane = pane_in_window(3, 40);
  for (const Case &c : cases) {
    pane_message(pane, c.row, c.column, "abc", 0, -1, -1, c.options);
    EXPECT_EQ(pane->cursor_row, c.cursor_row) << c.column;
    EXPECT_EQ(pane->cursor_column, c.cursor_column) << c.column;
  }
}

// ---- PaneTeletype ------------------------------------------------------------------

TEST_F(PaneOnScreen, PaneTeletypeControls) {
  struct Case {
    int row, column, character, expected_row, expected_column;
  };
  // A tab goes to the next multiple of 8, and what passes the width carries into the next row:
  // from column 16 the stop is 24, and 24 - 20 = 4. Each case sets its own cursor first, so the
  // order of the cases does not matter, even though some of them scroll the pane.
  const Case cases[] = {
      {2, 5, 9, 2, 8},                      // tab
      {2, 8, 9, 2, 16},   {2, 16, 9, 3, 4}, // past the width of 20: next row
      {2, 3, 8, 2, 2},                      // backspace
      {2, 0, 8, 2, 0},                      // stops at column 0
      {2, 7, 13, 2, 0},                     // carriage return
      {2, 7, 10, 3, 7},                     // line feed
      {4, 7, 10, 4, 7},                     // line feed on the last row scrolls
      {0, 7, 11, 0, 7},                     // up from row 0 scrolls down
      {2, 19, 'x', 3, 0},                   // a character at the last column wraps
      {3, 3, 12, 0, 0},                     // form feed
  };
  Pane *pane = pane_in_window(5, 20);
  for (const Case &c : cases) {
    ASSERT_EQ(pane_cursor_move(pane, c.row, c.column), 0);
    ASSERT_EQ(pane_teletype(pane, c.character, -1, -1), 0);
    EXPECT_EQ(pane->cursor_row, c.expected_row) << c.character;
    EXPECT_EQ(pane->cursor_column, c.expected_column) << c.character;
  }
}

TEST_F(PaneOnScreen, PaneTeletypeWritesAndScrolls) {
  Pane *pane = pane_in_window(3, 10);
  for (const char *p = "Hello\r\nWorld\r\n"; *p; ++p)
    pane_teletype(pane, *p, -1, -1);
  EXPECT_EQ(text(0, 0, 5), "Hello");
  EXPECT_EQ(text(1, 0, 5), "World");
  // The bottom right cell is the one place where writing a single character both wraps and
  // scrolls.
  ASSERT_EQ(pane_cursor_move(pane, 2, 9), 0);
  ASSERT_EQ(pane_teletype(pane, 'Z', 14, 1), 0); // last cell: scrolls up one row
  // Z is written at (2, 9) and then moves up with its row to (1, 9), taking its attribute along.
  // The second text row becomes the first, and the new last row is blank with the cursor at its
  // start.
  EXPECT_EQ(text(0, 0, 5), "World");
  EXPECT_EQ(ch(1, 9), 'Z');
  EXPECT_EQ(attr(1, 9), 0x1E);
  EXPECT_EQ(text(2, 0, 10), "          ");
  EXPECT_EQ(pane->cursor_row, 2);
  EXPECT_EQ(pane->cursor_column, 0);
  // Form feed clears the pane as well as sending the cursor home; the table above checks only the
  // cursor.
  pane_teletype(pane, 12, -1, -1);
  EXPECT_EQ(text(0, 0, 5), "     ");
}

TEST_F(PaneOnScreen, PaneTeletypeTabInANarrowPane) {
  Pane *pane = pane_in_window(4, 3);
  ASSERT_EQ(pane_cursor_move(pane, 0, 2), 0);
  // The carry repeats until the column fits: 8 - 3 - 3 = 2 after two rows, so the cursor ends at
  // (2, 2). Carrying once would leave column 5, outside the pane.
  ASSERT_EQ(pane_teletype(pane, 9, -1, -1), 0); // column 8 of a 3-wide pane
  EXPECT_EQ(pane->cursor_row, 2);
  EXPECT_EQ(pane->cursor_column, 2);
}

// ---- PaneScroll ---------------------------------------------------------------------

class PaneScroll : public PaneOnScreen, public ::testing::WithParamInterface<bool> {
protected:
  // Fills ten rows with labels that show where each cell came from. A label such as "row3dD" is
  // exactly the pane's six columns wide, so both vertical and horizontal moves show in it. The
  // parameter decides whether another window is on top, and it is put there before the labels are
  // written, so writing and scrolling both happen in a covered window.
  Pane *labelled() {
    Pane *pane = pane_in_window(10, 6);
    if (GetParam())
      cover_elsewhere();
    for (int row = 0; row < 10; ++row) {
      char label[24];
      std::snprintf(label, sizeof label, "row%d%c%c", row, 'a' + row, 'A' + row);
      pane_message(pane, row, 0, label, 0, -1, -1, 0);
    }
    return pane;
  }
};

TEST_P(PaneScroll, PaneScrollRegionUp) {
  Pane *pane = labelled();
  // The arguments are the first row of the region, the distance and the direction, where 0 is up.
  // Rows 0 and 1 lie before the region and must stay.
  ASSERT_EQ(pane_scroll(pane, 2, 1, 0), 0);
  EXPECT_EQ(text(0, 0, 6), "row0aA");
  EXPECT_EQ(text(1, 0, 6), "row1bB");
  // Row 2 now holds the label of row 3, and so on down to row 8 with the label of row 9. Row 9 has
  // nothing below it to take and becomes blank.
  for (int row = 2; row <= 8; ++row)
    EXPECT_EQ(text(row, 0, 6),
              std::string("row") + char('0' + row + 1) + char('a' + row + 1) + char('A' + row + 1));
  EXPECT_EQ(text(9, 0, 6), "      ");
  if (GetParam()) {
    EXPECT_EQ(image_text(pane, 2, 0, 6), "row3dD"); // the covered window's image moved too
  }
}

TEST_P(PaneScroll, PaneScrollOtherDirections) {
  Pane *pane = labelled();
  // Row 0 moves to row 2 and row 7 to row 9; the labels of rows 8 and 9 drop out at the bottom.
  ASSERT_EQ(pane_scroll(pane, 0, 2, 1), 0); // down two
  EXPECT_EQ(text(0, 0, 6), "      ");
  EXPECT_EQ(text(2, 0, 6), "row0aA");
  EXPECT_EQ(text(9, 0, 6), "row7hH");
  // For sideways moves the first argument is a column. Column 3 held the digit, so "row0aA" loses
  // it and becomes "rowaA ", with a blank coming in at the right edge.
  ASSERT_EQ(pane_scroll(pane, 3, 1, 2), 0); // columns 3.. left one
  EXPECT_EQ(text(2, 0, 6), "rowaA ");
  // A start before the pane is cut to column 0, so the whole row moves: "rowaA " becomes "  rowa".
  ASSERT_EQ(pane_scroll(pane, -4, 2, 3), 0); // all columns right two
  EXPECT_EQ(text(2, 0, 6), "  rowa");
  // Distance 0 blanks the region instead of moving it. The later call with direction 4 is refused,
  // as the four directions are 0 to 3.
  ASSERT_EQ(pane_scroll(pane, 0, 0, 0), 0); // clears
  for (int row = 0; row < 10; ++row)
    EXPECT_EQ(text(row, 0, 6), "      ");
  EXPECT_EQ(pane_scroll(pane, 0, 1, 4), -1);
}

INSTANTIATE_TEST_SUITE_P(TopAndCovered, PaneScroll, ::testing::Bool());

// ---- PaneBlock ------------------------------------------------------------------------

TEST_F(PaneOnScreen, PaneBlockAttributeClipping) {
  struct Case {
    int row, column, height, width, mode, result;
    int first_row, last_row, first_column, last_column; // expected block
  };
  // Blocks are cut to the pane: rows -2 to 2 become 0 to 2, and columns -5 to 2 become 0 to 2. A
  // height or width of 0 reaches to the edge from a start further in, but height 0 from row 0 is
  // refused. A refused case expects the range 0 to -1, which contains no cell, so the whole pane
  // must keep its old colours.
  const Case cases[] = {
      {-2, 0, 5, 20, 2, 0, 0, 2, 0, 19},
      {3, 0, 0, 20, 2, 0, 3, 9, 0, 19}, // height 0: to the bottom
      {0, 0, 0, 20, 2, -1, 0, -1, 0, -1},
      {0, -5, 1, 8, 2, 0, 0, 0, 0, 2},
      {4, 15, 1, 0, 2, 0, 4, 4, 15, 19},
      {8, 18, 9, 9, 2, 0, 8, 9, 18, 19}, // past both edges: cut
      {10, 0, 1, 1, 2, -1, 0, -1, 0, -1},
      {0, 20, 1, 1, 2, -1, 0, -1, 0, -1},
      {0, 0, 1, 1, 3, -1, 0, -1, 0, -1}, // no such mode
  };
  for (const Case &c : cases) {
    Pane *pane = pane_in_window(10, 20);
    EXPECT_EQ(pane_block_attribute(pane, c.row, c.column, c.height, c.width, 14, 4, c.mode),
              c.result);
    // Every cell of the pane is checked, inside and outside the block. Foreground 14 on background
    // 4 gives 0x4E; the rest must still have the window's 0x07.
    for (int row = 0; row < 10; ++row)
      for (int column = 0; column < 20; ++column) {
        bool inside = row >= c.first_row && row <= c.last_row && column >= c.first_column &&
                      column <= c.last_column;
        ASSERT_EQ(attr(row, column), inside ? 0x4E : 0x07) << c.row << "," << c.column;
      }
    EXPECT_EQ(attr(10, 0), 0x17); // the backdrop below is never touched
    wind_remove(window);
  }
}

TEST_F(PaneOnScreen, PaneBlockModesAndFill) {
  Pane *pane = pane_in_window(3, 10);
  // Only the low four bits of a foreground count: 0x1C leaves 0x0C, and the stray 0x10 does not
  // leak into the background. Mode 1 below then changes the upper half alone, giving 0x5C.
  ASSERT_EQ(pane_block_attribute(pane, 0, 0, 1, 10, 0x1C, -1, 0), 0); // foreground only
  EXPECT_EQ(attr(0, 0), 0x0C);
  ASSERT_EQ(pane_block_attribute(pane, 0, 0, 1, 10, -1, 5, 1), 0); // background only
  EXPECT_EQ(attr(0, 0), 0x5C);
  cover_elsewhere(); // the image route as well
  // A 5 by 5 block at (1, 8) is cut to rows 1 and 2, columns 8 and 9. Both the screen and the
  // image must show it, and row 3 must still show the backdrop character.
  ASSERT_EQ(pane_block_fill(pane, 1, 8, 5, 5, '#', 15, 2), 0);
  EXPECT_EQ(text(1, 7, 3), " ##");
  EXPECT_EQ(text(2, 8, 2), "##");
  EXPECT_EQ(attr(2, 9), 0x2F);
  EXPECT_EQ(image_text(pane, 2, 8, 2), "##");
  EXPECT_EQ(ch(3, 8), 0xB1);
  EXPECT_EQ(pane_block_fill(pane, 3, 0, 1, 1, '#', -1, -1), -1);
}

// ---- PaneCursor ----------------------------------------------------------------------

TEST_F(PaneOnScreen, PaneCursorOwnership) {
  Pane *pane = pane_in_window(5, 20);
  EXPECT_EQ(pane_cursor_owns(pane), 0);
  EXPECT_EQ(pane_cursor_view(pane, 0), -1); // does not own it: nothing changes
  EXPECT_EQ(pane->cursor_on, 0);
  EXPECT_EQ(pane_cursor_move(pane, 5, 0), -1);
  EXPECT_EQ(pane_cursor_move(pane, 0, -1), -1);
  ASSERT_EQ(pane_cursor_move(pane, 2, 3), 0);
  // Showing the cursor makes this pane its owner and puts the hardware cursor at the place set
  // beforehand. From then on, a move in the pane moves the hardware cursor too.
  ASSERT_EQ(pane_cursor_view(pane, 1), 0);
  EXPECT_EQ(pane_cursor_owns(pane), 1);
  EXPECT_EQ(simpc_cursor().row, 2);
  EXPECT_EQ(simpc_cursor().column, 3);
  ASSERT_EQ(pane_cursor_move(pane, 4, 19), 0);
  EXPECT_EQ(simpc_cursor().row, 4);
  EXPECT_EQ(simpc_cursor().column, 19);
  // The end line is cut from 9 to 7, while the start line stays as given.
  ASSERT_EQ(pane_cursor_size(pane, 2, 9), 0);
  EXPECT_EQ(view->current.cursor_start, 2);
  EXPECT_EQ(view->current.cursor_end, 7);
  // Hiding the cursor succeeds now because the pane owns it, and it also gives up the ownership;
  // the same call failed at the start of the test.
  ASSERT_EQ(pane_cursor_view(pane, 0), 0);
  EXPECT_FALSE(view->current.cursor_visible);
  EXPECT_EQ(pane_cursor_owns(pane), 0);
}

// ---- PaneDelayed ----------------------------------------------------------------------

TEST_F(PaneOnScreen, PaneDelayedPendingAndUpdate) {
  Pane *pane = pane_in_window(3, 10);
  ASSERT_EQ(pane_delayed(pane, 1), 0);
  // While output is delayed, a message leaves the screen alone and only marks the pane as pending.
  // The update then brings the text to the screen and clears the mark.
  pane_message(pane, 0, 0, "Soon", 0, -1, -1, 0);
  EXPECT_EQ(text(0, 0, 4), "    ");
  EXPECT_TRUE(pane->flags & PANE_PENDING);
  ASSERT_EQ(pane_update(pane), 0);
  EXPECT_EQ(text(0, 0, 4), "Soon");
  EXPECT_FALSE(pane->flags & PANE_PENDING);
  // The mark is written straight to the screen, behind the pane's back. If the second update
  // copied again, the S of "Soon" would replace it.
  simpc_cell_set(0, 0, '!', 0x07); // a second update writes nothing
  ASSERT_EQ(pane_update(pane), 0);
  EXPECT_EQ(ch(0, 0), '!');
  pane_message(pane, 1, 0, "Off", 0, -1, -1, 0);
  // Switching delayed output off brings the pending text to the screen without a separate update.
  ASSERT_EQ(pane_delayed(pane, 0), 0);
  EXPECT_EQ(text(1, 0, 3), "Off");
  EXPECT_EQ(pane_delayed(pane, 0), 0); // already off
}

// ---- PaneLife ----------------------------------------------------------------------------

std::string hook_log;
// Appends a letter for the pane and a digit for the event. The pane at column 0 logs A and the one
// at column 10 logs B, so "A0B1" means the first was deselected and then the second selected. It
// works only for panes placed at such columns.
int log_select(Pane *pane, int selected) {
  hook_log += static_cast<char>('A' + pane->column / 10);
  hook_log += static_cast<char>('0' + selected);
  return 0;
}

// The header must stay the first member: the pane is given the header's address, and
// kill_registered casts the pointer it receives back to the whole struct.
struct Registered {
  Pane_registered header;
  bool *killed;
};
int kill_registered(void *object) {
  *static_cast<Registered *>(object)->killed = true;
  return 0;
}

TEST_F(PaneOnScreen, PaneLifeSelectHooks) {
  Pane *first = pane_in_window(2, 20);
  Pane *second = pane_split(first, nullptr, 10, -1, -1, 4); // columns 10..19
  ASSERT_NE(second, nullptr);
  pane_install_select(first, log_select);
  pane_install_select(second, log_select);
  hook_log.clear();
  // Selecting the current pane is refused and calls no hook, so a hook is not told twice about the
  // same state.
  EXPECT_EQ(pane_select(first), -1); // already current
  EXPECT_EQ(hook_log, "");
  ASSERT_EQ(pane_select(second), 0);
  // The pane losing the selection is told before the one gaining it.
  EXPECT_EQ(hook_log, "A0B1");
  EXPECT_EQ(window->body->current_pane, second);
  // Showing the cursor of another pane makes it current the same way.
  hook_log.clear();
  ASSERT_EQ(pane_cursor_view(first, 1), 0);
  EXPECT_EQ(hook_log, "B0A1");
  EXPECT_EQ(window->body->current_pane, first);
  EXPECT_EQ(pane_cursor_owns(first), 1);
  EXPECT_TRUE(window->body->flags & WIND_CURSOR_SHOWN);
  // Selecting a pane without a cursor hides it.
  ASSERT_EQ(pane_select(second), 0);
  // The second pane never had its cursor switched on, so nothing replaces the cursor of the first,
  // and the window's own flag is cleared along with the screen cursor.
  EXPECT_FALSE(view->current.cursor_visible);
  EXPECT_FALSE(window->body->flags & WIND_CURSOR_SHOWN);
}

TEST_F(PaneOnScreen, PaneLifeRemoveKillsRegisteredObject) {
  Pane *pane = pane_in_window(2, 20);
  bool killed = false;
  // The object lives on this test's stack, so it must outlast the pane that refers to it. Removing
  // the pane calls the kill function held in the header.
  Registered object = {{{'P', 'I', 'C', 'K'}, kill_registered}, &killed};
  pane->registered = &object.header;
  ASSERT_EQ(pane_remove(pane), 0);
  EXPECT_TRUE(killed);
  EXPECT_EQ(window->body->current_pane, nullptr);
  EXPECT_EQ(window->panes->count, 0);
}

TEST_F(PaneOnScreen, PaneLifeAddOutsideTheWindowRefused) {
  pane_in_window(4, 10);
  // Rows 2 to 4 pass the window's four rows by one. The next calls pass the width by one (5 + 6 =
  // 11), start before the window and have no height; none of them may leave a pane in the list.
  EXPECT_EQ(pane_add(window->panes, nullptr, 2, 0, 3, 10, -1, -1), nullptr);
  EXPECT_EQ(pane_add(window->panes, nullptr, 0, 5, 1, 6, -1, -1), nullptr);
  EXPECT_EQ(pane_add(window->panes, nullptr, -1, 0, 1, 1, -1, -1), nullptr);
  EXPECT_EQ(pane_add(window->panes, nullptr, 0, 0, 0, 1, -1, -1), nullptr);
  EXPECT_EQ(window->panes->count, 1);
}

// ---- PaneFrame ------------------------------------------------------------------------

TEST_F(PaneOnScreen, PaneFrameNeedsRoomOutside) {
  Pane *pane = pane_in_window(4, 10); // no border
  // Frame lines lie on the cells just outside the pane, and without a border the window has none
  // there.
  EXPECT_EQ(pane_frame_add(pane, 1, 1, 1, 1), -1);
  EXPECT_FALSE(pane->flags & PANE_FRAMED);
  wind_remove(window);
  pane = pane_in_window(4, 10, WIND_BORDER_1); // border 1: the frame lies on it
  // The pane now begins at (1, 1), so its frame has corners at (0, 0) and (5, 11). The codes are
  // the single-line box characters of code page 437, and the pane's own first cell must stay
  // blank.
  ASSERT_EQ(pane_frame_add(pane, 0, 0, 0, 0), 0);
  ASSERT_EQ(pane_frame_paint(pane, 0, PANE_TOP | PANE_RIGHT | PANE_BOTTOM | PANE_LEFT), 0);
  EXPECT_EQ(ch(0, 0), 0xDA);
  EXPECT_EQ(text(0, 1, 10), std::string(10, '\xC4'));
  EXPECT_EQ(ch(5, 11), 0xD9);
  EXPECT_EQ(ch(1, 1), ' ');
}

TEST_F(PaneOnScreen, PaneFrameTitleAndScrollBars) {
  // The left line is at column 1, the pane fills columns 2 to 29 and the right line is at column
  // 30. The top and bottom lines are on rows 0 and 19.
  Pane *pane =
      pane_in_window(18, 28, WIND_BORDER_2 | WIND_FRAME_1); // right line 20 cells, top line 30
  Rail *title = pane_title_add(pane, " Dialog ", -1, -1, 1, PANE_TOP, RAIL_CENTRE);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(text(0, 12, 8), " Dialog "); // 1 + 1 + 28/2 - 8/2 along the top line
  EXPECT_EQ(ch(0, 11), 0xCD);

  Scar *vertical = pane_scroll_bar_add(pane, 0, 0, -1, -1, 1, PANE_RIGHT,
                                       SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS);
  ASSERT_NE(vertical, nullptr);
  // A requested length of 0 takes the full line: 20 cells less the two corners leave 18, and the
  // pane records 255 instead of a count. Rows 1 and 18 hold the darts, so the track is rows 2 to
  // 17.
  EXPECT_EQ(vertical->header.rail->length, 18);
  EXPECT_EQ(pane->vertical_bar_length, 255);
  EXPECT_EQ(ch(0, 30), 0xBB);
  EXPECT_EQ(ch(1, 30), ' ');  // start dart: nothing before
  EXPECT_EQ(ch(2, 30), 0xDB); // thumb over the whole track
  EXPECT_EQ(ch(17, 30), 0xDB);
  EXPECT_EQ(ch(18, 30), ' ');
  EXPECT_EQ(ch(19, 30), 0xBC);
  // A pane has one vertical and one horizontal slot whatever the side, so a bar on the left is
  // refused while the right one exists. The same holds for top and bottom further down.
  EXPECT_EQ(pane_scroll_bar_add(pane, 0, 0, -1, -1, 1, PANE_LEFT,
                                SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS),
            nullptr); // slot taken

  Scar *horizontal = pane_scroll_bar_add(pane, 0, 0, -1, -1, 0, PANE_TOP,
                                         SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS);
  ASSERT_NE(horizontal, nullptr);
  EXPECT_EQ(horizontal->header.rail->length, 26);
  Scar *short_bar = nullptr;
  EXPECT_EQ(pane_scroll_bar_add(pane, 5, 0, -1, -1, 0, PANE_BOTTOM,
                                SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS),
            nullptr); // horizontal taken
  ASSERT_EQ(pane_scroll_bar_remove(pane, 1), 0);
  // With the horizontal slot free again, the call that was just refused succeeds on the bottom
  // line. An explicit length of 5 is used as given.
  short_bar = pane_scroll_bar_add(pane, 5, 0, -1, -1, 0, PANE_BOTTOM,
                                  SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS);
  ASSERT_NE(short_bar, nullptr);
  EXPECT_EQ(short_bar->header.rail->length, 5);
  EXPECT_TRUE(pane->flags & PANE_BAR_ON_BOTTOM);

  ASSERT_EQ(pane_scroll_bar_remove(pane, 0), 0);
  // Removing the bar draws the plain frame line again in its cells. A second removal is refused
  // because the slot is empty.
  EXPECT_EQ(ch(5, 30), 0xBA);
  EXPECT_EQ(pane->vertical_bar, nullptr);
  EXPECT_EQ(pane_scroll_bar_remove(pane, 0), -1);
  EXPECT_EQ(pane_scroll_bar_remove(pane, 2), -1);
  // A title belongs to one side, so a mask with two sides is refused.
  EXPECT_EQ(pane_title_add(pane, "x", -1, -1, 1, PANE_TOP | PANE_RIGHT, RAIL_CENTRE), nullptr);
  EXPECT_EQ(pane_scroll_bar_add(pane, 0, 0, -1, -1, 1, PANE_TOP | PANE_BOTTOM,
                                SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS),
            nullptr);
}

// ---- PaneGeometry ------------------------------------------------------------------------

TEST_F(PaneOnScreen, PaneGeometrySplitFrameless) {
  struct Case {
    int height, width, size, kind;
    int new_row, new_column, new_height, new_width;
    int old_row, old_column, old_height, old_width;
  };
  // Kinds 1 to 4 put the new pane above, below, left and right of the old one. Size 0 halves the
  // pane, and an odd column goes to the left pane whether it is the new or the old one: 31 gives
  // 16 and 15 for both kinds 3 and 4. A size of 30 in 30 columns would leave nothing for the old
  // pane, so it is halved too.
  const Case cases[] = {
      {1, 30, 8, 3, 0, 0, 1, 8, 0, 8, 1, 22},    {1, 31, 0, 3, 0, 0, 1, 16, 0, 16, 1, 15},
      {1, 31, 0, 4, 0, 16, 1, 15, 0, 0, 1, 16},  {1, 30, 8, 4, 0, 22, 1, 8, 0, 0, 1, 22},
      {1, 30, 30, 4, 0, 15, 1, 15, 0, 0, 1, 15}, // too large: halves
      {10, 4, 3, 1, 0, 0, 3, 4, 3, 0, 7, 4},     {10, 4, 3, 2, 7, 0, 3, 4, 0, 0, 7, 4},
  };
  for (const Case &c : cases) {
    Pane *old_pane = pane_in_window(c.height, c.width);
    Pane *fresh = pane_split(old_pane, nullptr, c.size, -1, -1, c.kind);
    ASSERT_NE(fresh, nullptr) << c.width << " kind " << c.kind;
    EXPECT_EQ(fresh->row, c.new_row);
    EXPECT_EQ(fresh->column, c.new_column);
    EXPECT_EQ(fresh->height, c.new_height);
    EXPECT_EQ(fresh->width, c.new_width) << c.width << " kind " << c.kind;
    EXPECT_EQ(old_pane->row, c.old_row);
    EXPECT_EQ(old_pane->column, c.old_column);
    EXPECT_EQ(old_pane->height, c.old_height);
    EXPECT_EQ(old_pane->width, c.old_width) << c.width << " kind " << c.kind;
    // The skip is the number of cells from the end of a pane row to its start in the next window
    // row, so narrowing the pane must raise it by the same amount.
    EXPECT_EQ(old_pane->skip, c.width - c.old_width);
    EXPECT_EQ(window->body->current_pane, old_pane); // not selected
    wind_remove(window);
  }
  // One cell cannot be divided, and 5 is no kind of split.
  Pane *one = pane_in_window(1, 1);
  EXPECT_EQ(pane_split(one, nullptr, 0, -1, -1, 3), nullptr);
  EXPECT_EQ(pane_split(one, nullptr, 0, -1, -1, 5), nullptr);
}

TEST_F(PaneOnScreen, PaneGeometryFramedSplitJoinShift) {
  Pane *left = pane_in_window(
      5, 9, WIND_BORDER_1 | WIND_FRAME_1); // border 1, double frame: lines on the border
  // The separator costs a column: of 9 columns, 8 remain and each pane gets 4. The left pane has
  // columns 1 to 4, the separator is column 5 and the right pane has columns 6 to 9.
  Pane *right = pane_split(left, nullptr, 0, -1, -1, 4);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->column, 1);
  EXPECT_EQ(left->width, 4);
  EXPECT_EQ(right->column, 6);
  EXPECT_EQ(right->width, 4);
  EXPECT_EQ(ch(0, 0), 0xC9);
  EXPECT_EQ(ch(0, 5), 0xCB); // the separator joins the top and bottom lines
  EXPECT_EQ(ch(3, 5), 0xBA);
  EXPECT_EQ(ch(6, 5), 0xCA);
  EXPECT_EQ(ch(0, 10), 0xBB);
  EXPECT_EQ(ch(6, 10), 0xBC);

  // The separator moves from column 5 to 6. Its old cells must be mended: the top line becomes a
  // plain line again at column 5 and the cell inside the pane becomes blank.
  ASSERT_EQ(pane_shift(left, 1, 4), 0); // the separator one column right
  EXPECT_EQ(left->width, 5);
  EXPECT_EQ(right->column, 7);
  EXPECT_EQ(right->width, 3);
  EXPECT_EQ(ch(0, 5), 0xCD);
  EXPECT_EQ(ch(3, 5), ' ');
  EXPECT_EQ(ch(0, 6), 0xCB);
  EXPECT_EQ(ch(3, 6), 0xBA);
  EXPECT_EQ(ch(6, 6), 0xCA);
  EXPECT_EQ(pane_shift(left, 3, 4), -1); // would leave the right pane empty
  EXPECT_EQ(pane_shift(left, 0, 4), -1);
  EXPECT_EQ(pane_shift(left, 1, 3), -1); // no neighbour there

  // The joined pane gets the separator's column back as well: 5 + 1 + 3 = 9. The junctions at the
  // top and bottom turn back into plain line cells.
  ASSERT_EQ(pane_join(left, 4), 0);
  EXPECT_EQ(left->width, 9);
  EXPECT_EQ(window->panes->count, 1);
  EXPECT_EQ(ch(0, 6), 0xCD);
  EXPECT_EQ(ch(3, 6), ' ');
  EXPECT_EQ(ch(6, 6), 0xCD);
  EXPECT_EQ(ch(0, 10), 0xBB);
  EXPECT_EQ(pane_join(left, 4), -1);
  wind_remove(window);

  // A separator would take one of the two columns and leave one for two panes, so the split is
  // refused and the width stays.
  Pane *narrow = pane_in_window(5, 2, WIND_BORDER_1 | WIND_FRAME_1);
  EXPECT_EQ(pane_split(narrow, nullptr, 0, -1, -1, 4), nullptr);
  EXPECT_EQ(narrow->width, 2);
}

TEST_F(PaneOnScreen, PaneGeometrySplitWithHiddenFrames) {
  Pane *left = pane_in_window(
      5, 9, WIND_BORDER_1 | WIND_FRAME_1 | WIND_FRAMES_HIDDEN); // the pane covers its frame cells
  // While frames are hidden, the pane takes over the line cells on both sides: 9 + 2 = 11. The
  // split then shares 11 columns as 6 and 5.
  EXPECT_EQ(left->width, 11);
  Pane *right = pane_split(left, nullptr, 0, -1, -1, 4);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->column, 0);
  EXPECT_EQ(left->width, 6); // its own line cells included
  EXPECT_EQ(right->column, 6);
  EXPECT_EQ(right->width, 5); // the separator stays the left pane's
  EXPECT_EQ(ch(0, 5), ' ');   // nothing drawn while hidden
  // Showing the frames takes the line cells back. The left pane gives up columns 0 and 5 and the
  // right one column 10, which leaves the same two 4-column panes as splitting with the frames
  // visible.
  ASSERT_EQ(pane_frames_show(window->panes, 1), 0);
  EXPECT_EQ(left->column, 1);
  EXPECT_EQ(left->width, 4);
  EXPECT_EQ(right->column, 6);
  EXPECT_EQ(right->width, 4);
  EXPECT_EQ(right->row, 1);
  EXPECT_EQ(right->height, 5);
  EXPECT_EQ(ch(0, 0), 0xC9);
  EXPECT_EQ(ch(0, 5), 0xCB);
  EXPECT_EQ(ch(6, 5), 0xCA);
  EXPECT_EQ(ch(0, 10), 0xBB); // the new top line reaches the corner
  EXPECT_EQ(ch(6, 10), 0xBC);
}

TEST_F(PaneOnScreen, PaneGeometryFramedVerticalSplit) {
  Pane *lower = pane_in_window(7, 6, WIND_BORDER_1 | WIND_FRAME_1);
  // Of seven rows, one becomes the separator: the upper pane has rows 1 to 3, the line is row 4
  // and the lower pane has rows 5 to 7. Joining gives 3 + 1 + 3 = 7 rows again and turns the side
  // junctions back into plain verticals.
  Pane *upper = pane_split(lower, nullptr, 0, -1, -1, 1);
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(upper->row, 1);
  EXPECT_EQ(upper->height, 3);
  EXPECT_EQ(lower->row, 5);
  EXPECT_EQ(lower->height, 3);
  EXPECT_EQ(ch(4, 0), 0xCC); // ╠
  EXPECT_EQ(ch(4, 3), 0xCD);
  EXPECT_EQ(ch(4, 7), 0xB9); // ╣
  ASSERT_EQ(pane_join(lower, 1), 0);
  EXPECT_EQ(lower->row, 1);
  EXPECT_EQ(lower->height, 7);
  EXPECT_EQ(ch(4, 0), 0xBA);
  EXPECT_EQ(ch(4, 7), 0xBA);
  EXPECT_EQ(ch(0, 0), 0xC9);
}

TEST_F(PaneOnScreen, PaneGeometryFindAndExempt) {
  Pane *bottom = pane_in_window(12, 20);
  Pane *top = pane_split(bottom, nullptr, 4, -1, -1, 1);    // rows 0..3
  Pane *middle = pane_split(bottom, nullptr, 4, -1, -1, 1); // rows 4..7
  ASSERT_NE(top, nullptr);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->row, 4);
  // pane_find numbers its directions differently from the split kinds: 0 is the nearest above and
  // 1 the nearest below, and adding 4 asks for the farthest. pane_adjacent uses the split kinds,
  // where 1 is above.
  EXPECT_EQ(pane_find(bottom, 0), middle); // above, nearest
  EXPECT_EQ(pane_find(bottom, 4), top);    // above, farthest
  EXPECT_EQ(pane_find(top, 1), middle);
  EXPECT_EQ(pane_find(top, 5), bottom);
  EXPECT_EQ(pane_find(bottom, 1), nullptr);
  EXPECT_EQ(pane_find(bottom, 2), nullptr);
  EXPECT_EQ(pane_find(bottom, 8), nullptr);
  EXPECT_EQ(pane_adjacent(bottom, 1), middle);
  // An exempt pane is passed over by both searches. pane_find goes on to the pane behind it, while
  // pane_adjacent needs a pane that touches and finds none.
  ASSERT_EQ(pane_search_exempt(middle, 1), 0);
  EXPECT_EQ(pane_find(bottom, 0), top);
  EXPECT_EQ(pane_adjacent(bottom, 1), nullptr); // top does not touch
}

TEST_F(PaneOnScreen, PaneGeometryJoinNeedsTheSameExtent) {
  Pane *bottom = pane_in_window(6, 30);
  Pane *top = pane_split(bottom, nullptr, 3, -1, -1, 1);
  ASSERT_NE(top, nullptr);
  Pane *bottom_left = pane_split(bottom, nullptr, 10, -1, -1, 3);
  ASSERT_NE(bottom_left, nullptr);
  // A join must leave a rectangle, so the two panes need the same extent along their common edge.
  // The bottom pane first has to win back its left part, and only then can the top pane take it
  // in.
  EXPECT_EQ(pane_join(bottom, 1), -1); // widths 20 and 30
  EXPECT_EQ(pane_join(top, 2), -1);
  ASSERT_EQ(pane_join(bottom, 3), 0);
  EXPECT_EQ(bottom->width, 30);
  ASSERT_EQ(pane_join(top, 2), 0);
  EXPECT_EQ(top->height, 6);
  EXPECT_EQ(window->panes->count, 1);
}

TEST_F(PaneOnScreen, PaneGeometryShiftFrameless) {
  Pane *upper = pane_in_window(6, 10);
  Pane *lower = pane_split(upper, nullptr, 2, -1, -1, 2); // rows 4..5
  ASSERT_NE(lower, nullptr);
  pane_message(lower, 0, 0, "low", 0, -1, -1, 0);
  // The lower pane has two rows, and moving the edge by two would leave it none. A refused shift
  // must leave the sizes as they were.
  EXPECT_EQ(pane_shift(upper, 2, 2), -1); // the neighbour has two rows
  EXPECT_EQ(upper->height, 4);
  ASSERT_EQ(pane_shift(upper, 1, 2), 0);
  EXPECT_EQ(upper->height, 5);
  EXPECT_EQ(lower->row, 5);
  EXPECT_EQ(lower->height, 1);
  // A positive amount moves the named edge outwards. The lower pane's top edge goes from row 5 to
  // row 2, and the upper pane shrinks from 5 rows to 2.
  ASSERT_EQ(pane_shift(lower, 3, 1), 0); // lower grows upward
  EXPECT_EQ(lower->row, 2);
  EXPECT_EQ(lower->height, 4);
  EXPECT_EQ(upper->height, 2);
  // The origin must follow the new row: 2 rows of 10 cells at 2 bytes each put it 40 bytes into
  // the image.
  EXPECT_EQ(lower->origin, window->body->image + 2 * 10 * 2);
}

TEST_F(PaneOnScreen, PaneGeometryCommands) {
  Pane *first = pane_in_window(4, 40);
  // The 40 columns are halved, so the first pane keeps columns 20 to 39. Splitting the left half
  // again gives two panes of 10, which is why the middle one starts at column 10.
  EXPECT_EQ(pane_command(window->panes, 17, 0), 0); // split, new pane left, selected
  Pane *left = window->body->current_pane;
  ASSERT_NE(left, first);
  EXPECT_EQ(left->column, 0);
  EXPECT_EQ(pane_command(window->panes, 18, 0), 0); // split the left pane, new right
  Pane *middle = window->body->current_pane;
  EXPECT_EQ(middle->column, 10);
  // List order: first, left, middle.
  EXPECT_EQ(pane_command(window->panes, 13, 0), 0);
  // Command 13 goes forward in list order and wraps from the last pane to the first; 14 goes back
  // and wraps the other way.
  EXPECT_EQ(window->body->current_pane, first);
  EXPECT_EQ(pane_command(window->panes, 14, 0), 0);
  EXPECT_EQ(window->body->current_pane, middle);
  pane_search_exempt(first, 1);
  EXPECT_EQ(pane_command(window->panes, 13, 0), 0); // skips first
  EXPECT_EQ(window->body->current_pane, left);
  pane_search_exempt(middle, 1);
  // With both other panes exempt, the search comes back to the current pane, and the command still
  // reports success.
  EXPECT_EQ(pane_command(window->panes, 13, 0), 0); // nothing else: stays
  EXPECT_EQ(window->body->current_pane, left);
  EXPECT_EQ(pane_command(window->panes, 4, 0), 0); // cursor right
  EXPECT_EQ(left->cursor_column, 1);
  EXPECT_EQ(pane_command(window->panes, 1, 0), -1); // cursor up from row 0
  EXPECT_EQ(pane_command(window->panes, 8, 0), -1); // nothing right (middle exempt)
  pane_search_exempt(middle, 0);
  EXPECT_EQ(pane_command(window->panes, 8, 0), 0);
  EXPECT_EQ(window->body->current_pane, middle);
  // The middle pane takes in the 10 columns on its left, which leaves two panes of 20. Moving its
  // right edge then makes it 21, once the first pane is no longer exempt.
  EXPECT_EQ(pane_command(window->panes, 21, 0), 0); // join with the left neighbour
  EXPECT_EQ(middle->column, 0);
  EXPECT_EQ(middle->width, 20);
  EXPECT_EQ(pane_command(window->panes, 30, 0), -1); // the neighbour is exempt
  pane_search_exempt(first, 0);
  EXPECT_EQ(pane_command(window->panes, 30, 0), 0); // right edge +1
  EXPECT_EQ(middle->width, 21);
  // 33 lies just past the highest code that the random test below draws.
  EXPECT_EQ(pane_command(window->panes, 33, 0), -1);
  EXPECT_EQ(pane_command(nullptr, 13, 0), -1);
}

// Long runs of random group 2 commands on windows of every frame kind keep
// the panes inside the window, apart from each other, addressing the image
// right and, in framed windows, framed by four live lines.
TEST_F(PaneOnScreen, PaneGeometryRandomCommandsKeepInvariants) {
  // Only the first value has none of the bits in 0xF8, which decide below whether frame lines are
  // checked. The seed picks the options, the window size and whether a scroll bar is asked for, so
  // 60 seeds mix these in different ways.
  const uint16_t options[] = {0x000, 0x011, 0x111, 0x412, 0x112};
  for (unsigned seed = 0; seed < 60; ++seed) {
    // The generator is seeded with the loop number and its output is used directly, so the seed
    // printed on failure repeats the same commands.
    std::mt19937 random(seed);
    Pane *first = pane_in_window(12 + seed % 7, 30 + seed % 11, options[seed % 5]);
    if (seed % 3 == 0)
      pane_scroll_bar_add(first, 0, 0, -1, -1, 1, PANE_RIGHT,
                          SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS);
    bool framed_window = window->options & 0xF8;
    for (int step = 0; step < 200; ++step) {
      int code = 1 + static_cast<int>(random() % 32);
      // The result is ignored, because many commands are refused in a given state. A refused
      // command must keep the invariants just like one that succeeds.
      pane_command(window->panes, code, 0);
      const Window_body *body = window->body;
      // Splits and joins change the number of panes, so it is read again after each command.
      int count = window->panes->count;
      for (int i = 0; i < count; ++i) {
        auto *p = static_cast<Pane *>(list_seek(window->panes, static_cast<int16_t>(i)));
        ASSERT_TRUE(p->height >= 1 && p->width >= 1 && p->row + p->height <= body->height &&
                    p->column + p->width <= body->width)
            << "seed " << seed << " step " << step << " code " << code;
        // Origin and skip are derived from the pane's place and width. A command that moved a pane
        // without updating them would make later output land in the wrong cells.
        ASSERT_EQ(p->origin, body->image + (p->row * body->width + p->column) * 2);
        ASSERT_EQ(p->skip, body->width - p->width);
        if (framed_window) {
          for (Line *line : {p->top_line, p->bottom_line, p->left_line, p->right_line})
            ASSERT_EQ(line_validate(line), 0) << "seed " << seed << " step " << step;
        }
        for (int j = i + 1; j < count; ++j) {
          auto *q = static_cast<Pane *>(list_seek(window->panes, static_cast<int16_t>(j)));
          // Two rectangles overlap when their rows and their columns both do. The strict
          // comparison lets neighbours touch: a pane on rows 0 to 3 and one starting at row 4 do
          // not overlap. Each pair is tested once, as j starts after i.
          bool overlap = p->row < q->row + q->height && q->row < p->row + p->height &&
                         p->column < q->column + q->width && q->column < p->column + p->width;
          ASSERT_FALSE(overlap) << "seed " << seed << " step " << step << " code " << code;
        }
      }
    }
    wind_remove(window);
  }
}

// ---- PaneBadInput -------------------------------------------------------------------------

// The invariant check passes a split window and catches each kind of damage
// to a pane's place, its image origin, its cursor and the current pane (each
// case breaks one field, asks, and mends it again).
TEST_F(PaneOnScreen, PaneCheckCatchesEachBrokenField) {
  Pane *left = pane_in_window(6, 30);
  Pane *right = pane_split(left, nullptr, 10, -1, -1, 4);
  ASSERT_NE(right, nullptr);
  List *panes = window->panes;
  ASSERT_EQ(pane_list_check(panes), 0);
  // The lambda runs the list check afresh each time it is asked, so it sees the field while it is
  // broken and again after it is mended.
  const Invariant_check check([&] { return pane_list_check(panes); });
  // The copies hold believable contents and differ from the real objects in their address. The
  // check must therefore compare identity and not be satisfied by a good signature.
  Pane stranger = *right;
  Window_body other_body = *window->body;
  // The right pane ends exactly at the window's edge, 20 + 10 = 30, so a single extra column is
  // already too wide.
  check.catches("wider than the window", right->width, right->width + 1);
  check.catches("below the window", right->row, window->body->height);
  check.catches("an empty pane", left->height, 0);
  check.catches("an origin off its place", right->origin, right->origin + 2);
  check.catches("a skip off its width", left->skip, left->skip + 1);
  // Cursor positions count from 0, so a row equal to the height is the first one outside the pane.
  // The column case below uses the width in the same way.
  check.catches("the cursor below the pane", right->cursor_row, right->height);
  check.catches("the cursor past the pane", left->cursor_column, left->width);
  check.catches("a current pane of no list", window->body->current_pane, &stranger);
  check.catches("a pane of another window", right->body, &other_body);
  check.catches("a pane without signature", left->signature[0], 'X');
  check.passes("every case mended its field");
  EXPECT_EQ(pane_list_check(nullptr), -1);
}

TEST_F(PaneOnScreen, PaneBadInput) {
  // Apart from a signature with one wrong letter, every field is zero. A call that used the pane
  // before checking the signature would follow null pointers.
  Pane fake = {};
  std::memcpy(fake.signature, "PANX", 4);
  const char *text_in = "text";
  for (Pane *bad : {static_cast<Pane *>(nullptr), &fake}) {
    EXPECT_EQ(pane_validate(bad), -1);
    // Refusal looks different by return type: pane_message returns the text it was given, since
    // none of it was written, pane_cursor_owns answers 0, and calls that return a pointer give
    // null.
    EXPECT_EQ(pane_message(bad, 0, 0, text_in, 0, -1, -1, 0), text_in);
    EXPECT_EQ(pane_teletype(bad, 'x', -1, -1), -1);
    EXPECT_EQ(pane_scroll(bad, 0, 0, 0), -1);
    EXPECT_EQ(pane_block_attribute(bad, 0, 0, 1, 1, 1, 1, 2), -1);
    EXPECT_EQ(pane_block_fill(bad, 0, 0, 1, 1, 'x', 1, 1), -1);
    EXPECT_EQ(pane_cursor_size(bad, 1, 2), -1);
    EXPECT_EQ(pane_cursor_view(bad, 1), -1);
    EXPECT_EQ(pane_cursor_move(bad, 0, 0), -1);
    EXPECT_EQ(pane_cursor_owns(bad), 0);
    EXPECT_EQ(pane_remove(bad), -1);
    EXPECT_EQ(pane_select(bad), -1);
    EXPECT_EQ(pane_install_select(bad, nullptr), -1);
    EXPECT_EQ(pane_attribute(bad, 1, 1), -1);
    EXPECT_EQ(pane_delayed(bad, 1), -1);
    EXPECT_EQ(pane_update(bad), -1);
    EXPECT_EQ(pane_save(bad), -1);
    EXPECT_EQ(pane_restore(bad), -1);
    EXPECT_EQ(pane_frame_add(bad, 1, 1, 1, 1), -1);
    EXPECT_EQ(pane_frame_paint(bad, 0, PANE_TOP | PANE_RIGHT | PANE_BOTTOM | PANE_LEFT), -1);
    EXPECT_EQ(pane_title_add(bad, "t", -1, -1, 1, PANE_TOP, RAIL_CENTRE), nullptr);
    EXPECT_EQ(pane_scroll_bar_add(bad, 0, 0, -1, -1, 1, PANE_RIGHT,
                                  SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS),
              nullptr);
    EXPECT_EQ(pane_scroll_bar_remove(bad, 0), -1);
    EXPECT_EQ(pane_split(bad, nullptr, 0, -1, -1, 3), nullptr);
    EXPECT_EQ(pane_join(bad, 1), -1);
    EXPECT_EQ(pane_shift(bad, 1, 1), -1);
    EXPECT_EQ(pane_adjacent(bad, 1), nullptr);
    EXPECT_EQ(pane_find(bad, 0), nullptr);
    EXPECT_EQ(pane_search_exempt(bad, 1), -1);
  }
  EXPECT_EQ(pane_list_create(nullptr), nullptr);
  EXPECT_EQ(pane_list_kill(nullptr), -1);
  EXPECT_EQ(pane_update_all(nullptr), -1);
  EXPECT_EQ(pane_frames_show(nullptr, 1), -1);
  EXPECT_EQ(pane_add(nullptr, nullptr, 0, 0, 1, 1, -1, -1), nullptr);
  // A list whose extra area is as large as a window body, but is none, is
  // no pane list: its bytes are never read as a body.
  List *alike = list_create(nullptr, sizeof(Window_body));
  ASSERT_NE(alike, nullptr);
  // The filler makes every field of the supposed body nonsense, so code that trusted the size of
  // the extra area alone would follow wild pointers.
  std::memset(list_extra(alike), 0xA5, sizeof(Window_body));
  EXPECT_EQ(pane_list_body(alike), nullptr);
  EXPECT_EQ(pane_add(alike, nullptr, 0, 0, 1, 1, -1, -1), nullptr);
  EXPECT_EQ(pane_frames_show(alike, 1), -1);
  EXPECT_EQ(pane_command(alike, 1, 0), -1);
  EXPECT_EQ(pane_list_kill(alike), -1);
  // The refused pane_list_kill must leave the list whole, so that the plain list call can still
  // free it.
  EXPECT_EQ(list_kill(alike), 0);
  Pane *pane = pane_in_window(2, 4);
  EXPECT_EQ(pane_message(pane, 0, 0, nullptr, 0, -1, -1, 0), nullptr);
  // Extreme coordinates are refused or cut, never overflowed.
  EXPECT_EQ(pane_message(pane, INT32_MAX, INT32_MAX, text_in, 0, -1, -1,
                         PANE_AT_CURSOR | PANE_RIGHT_ALIGN | PANE_CENTRE),
            text_in);
  EXPECT_EQ(pane_message(pane, INT32_MIN, 0, text_in, 0, -1, -1, PANE_BOTTOM_ROW | PANE_MIDDLE),
            text_in);
  // The four letters fill the pane exactly. Only padding is cut off, no text remains to be
  // written, and so the result is null.
  EXPECT_EQ(pane_message(pane, 0, 0, text_in, INT32_MAX, -1, -1, 0), nullptr);
  // INT32_MIN + INT32_MAX is -1, so this block ends before the pane and is refused. The next one
  // starts a little outside, reaches far past the other edges and is cut to the whole pane.
  EXPECT_EQ(pane_block_fill(pane, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, '#', -1, -1), -1);
  EXPECT_EQ(pane_block_fill(pane, -5, -3, INT32_MAX, INT32_MAX, '#', -1, -1), 0);
  EXPECT_EQ(text(1, 0, 4), "####");
  EXPECT_EQ(pane_block_attribute(pane, INT32_MAX, 0, INT32_MAX, 1, 1, 1, 2), -1);
  EXPECT_EQ(pane_cursor_move(pane, INT32_MIN, INT32_MAX), -1);
  EXPECT_EQ(pane_scroll(pane, INT32_MIN, INT32_MAX, 1), 0);
  EXPECT_EQ(pane_frame_paint(pane, 2, PANE_TOP | PANE_RIGHT | PANE_BOTTOM | PANE_LEFT), -1);
  wind_hide(window);
  EXPECT_EQ(pane_save(pane), -1); // hidden window: nothing to read
  EXPECT_EQ(pane_restore(pane), -1);
  // The backdrop character shows that hiding uncovered the cells and that the refused restore did
  // not write the pane back.
  EXPECT_EQ(ch(0, 0), 0xB1);
  EXPECT_EQ(ch(1, 0), 0xB1);
}

} // namespace
