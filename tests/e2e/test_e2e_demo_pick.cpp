// zorvik-demo's parts list and find field end to end in a pseudo-terminal: the
// key set routes the arrows to the pick list only while its pane is current,
// the field takes typed characters and finds a part on Enter, and the terminal
// cursor takes the edit field's shapes.
// Suite: E2eDemoPick - List (moving, scrolling, the scroll bar), Field (typing,
// finding, cursor shapes).
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness.h"

namespace {

const char *const DEMO_PROGRAM = ZORVIK_BIN_DIR "/zorvik-demo";

// The parts window: border 2 and a single frame from row 17, column 1; its
// pane of 4 lines and 24 columns at row 18, column 3, items one blank in.
// The find field's window is row 23, the label " Find:" at column 1.
constexpr int kListRow = 18, kListColumn = 3, kBarColumn = 27;
// Terminal palette indexes: the cursor's PC red (4) is ANSI 1, the pane's PC
// blue (1) is ANSI 4.
constexpr int kCursorBackground = 1, kListBackground = 4;

void send_and_wait(E2e_terminal &term, VTermKey key) {
  term.send_key(key);
  ASSERT_TRUE(term.wait_idle());
}

void type(E2e_terminal &term, const std::string &text) {
  for (char c : text) {
    term.send_character(static_cast<unsigned char>(c));
    ASSERT_TRUE(term.wait_idle());
  }
}

std::string row_part(const E2e_terminal &term, int row, int column, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    const std::string cell = term.cell(row, column + static_cast<int>(i)).text;
    text += cell.empty() ? " " : cell;
  }
  return text;
}

TEST(E2eDemoPick, ListMovesOnlyWhileItsPaneIsCurrent) {
  E2e_terminal term({DEMO_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  EXPECT_NE(term.row_text(17).find(" Parts "), std::string::npos);
  EXPECT_EQ(row_part(term, kListRow, kListColumn + 1, 18), "Amberline Fan 80mm");
  EXPECT_EQ(row_part(term, 23, 1, 6), " Find:");

  // The products window is current: Down moves it, the list stays.
  send_and_wait(term, VTERM_KEY_DOWN);
  EXPECT_NE(term.row_text(24).find("window down: done"), std::string::npos);

  type(term, "p");
  EXPECT_NE(term.row_text(24).find("parts list: done"), std::string::npos);
  for (int i = 0; i < 5; ++i)
    send_and_wait(term, VTERM_KEY_DOWN);
  EXPECT_NE(term.row_text(24).find("part 6: Fernhill Screw Pack"), std::string::npos);
  // Four lines show parts 3 to 6, the cursor on the last in white on red.
  EXPECT_EQ(row_part(term, kListRow, kListColumn + 1, 18), "Cobalt Drive Rails");
  EXPECT_EQ(row_part(term, kListRow + 3, kListColumn + 1, 19), "Fernhill Screw Pack");
  EXPECT_EQ(term.cell(kListRow + 3, kListColumn).background, kCursorBackground);
  EXPECT_EQ(term.cell(kListRow + 2, kListColumn).background, kListBackground);
  // The scroll bar on the right frame line: more above and below.
  EXPECT_EQ(term.cell(kListRow, kBarColumn).text, "↑");
  EXPECT_EQ(term.cell(kListRow + 3, kBarColumn).text, "↓");

  send_and_wait(term, VTERM_KEY_END);
  EXPECT_NE(term.row_text(24).find("part 18: Rowan Dust Filter"), std::string::npos);
  EXPECT_EQ(term.cell(kListRow + 3, kBarColumn).text, " ");
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

TEST(E2eDemoPick, FieldFindsAPartAndShapesTheCursor) {
  E2e_terminal term({DEMO_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  type(term, "e");
  EXPECT_NE(term.row_text(24).find("find: done"), std::string::npos);
  type(term, "kEsq"); // q types here instead of quitting
  EXPECT_EQ(row_part(term, 23, 7, 6), " kEsq ");
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), 23);
  EXPECT_EQ(term.cursor_column(), 12);
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE); // insert, at the text

  send_and_wait(term, VTERM_KEY_BACKSPACE);
  send_and_wait(term, VTERM_KEY_RIGHT);
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_BAR_LEFT); // insert, past it
  send_and_wait(term, VTERM_KEY_INS);
  send_and_wait(term, VTERM_KEY_HOME);
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK); // overwrite, within

  send_and_wait(term, VTERM_KEY_ENTER);
  EXPECT_NE(term.row_text(24).find("part 11: Kestrel Mounting Bracket"), std::string::npos);
  EXPECT_EQ(row_part(term, kListRow, kListColumn + 1, 7), "Kestrel"); // on the line it had
  EXPECT_EQ(term.cell(kListRow, kListColumn).background, kCursorBackground);
  EXPECT_EQ(row_part(term, 23, 7, 6), " kEs  "); // the field keeps its text

  type(term, "zz"); // overwrite mode: "zzs"
  send_and_wait(term, VTERM_KEY_ENTER);
  EXPECT_NE(term.row_text(24).find("find: refused"), std::string::npos);
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

} // namespace
