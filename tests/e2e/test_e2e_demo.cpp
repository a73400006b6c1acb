// zorvik-demo end to end in a pseudo-terminal: the frame joints and the shadow
// colours reach the terminal, a window command moves a window, and the program
// leaves on q.
// Suite: E2eDemo - Screen (joints, titles, shadows), Keys (moving, quitting).
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

namespace {

const char *const DEMO_PROGRAM = ZORVIK_BIN_DIR "/zorvik-demo";

// The products window: border 2, double frame at rows 2 and 15, columns 5
// and 50, split at column 29; its two-column shadow at columns 52 and 53 and
// on row 16. The keys window covers it from row 5 and column 46, the notes
// window from row 9 and column 40.
TEST(E2eDemo, ScreenJointsTitlesAndShadows) {
  E2e_terminal term({DEMO_PROGRAM});
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.wait_idle());
  struct Case {
    int row, column;
    const char *text;
  };
  const Case cases[] = {
      {2, 5, "╔"}, {2, 29, "╦"}, {2, 50, "╗"}, {15, 5, "╚"},  {15, 29, "╩"},
      {8, 5, "║"}, {3, 52, "░"}, {4, 53, "░"}, {16, 20, "░"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(term.cell(c.row, c.column).text, c.text) << c.row;
  EXPECT_NE(term.row_text(2).find(" Products List "), std::string::npos);
  // The shadow keeps the backdrop's character and darkens it: grey on black.
  const int shadow[][2] = {{3, 52}, {3, 53}, {4, 52}, {16, 6}, {16, 39}};
  for (const auto &cell : shadow) {
    EXPECT_EQ(term.cell(cell[0], cell[1]).foreground, 8) << cell[0] << "," << cell[1];
    EXPECT_EQ(term.cell(cell[0], cell[1]).background, 0) << cell[0] << "," << cell[1];
  }
  EXPECT_EQ(term.cell(16, 5).background, 4); // the shadow row starts at the third column
  EXPECT_EQ(term.cell(2, 52).background, 4); // and the right part at the second row
  EXPECT_EQ(term.cell(3, 10).background, 6); // the window itself: black on cyan
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

TEST(E2eDemo, KeysMoveTheCurrentWindow) {
  E2e_terminal term({DEMO_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  term.send_key(VTERM_KEY_RIGHT);
  ASSERT_TRUE(term.wait_idle());
  term.send_key(VTERM_KEY_DOWN);
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.cell(3, 6).text, "╔");
  EXPECT_EQ(term.cell(3, 30).text, "╦");
  EXPECT_EQ(term.cell(2, 5).text, "░"); // the backdrop where the corner was
  EXPECT_EQ(term.cell(2, 5).background, 4);
  EXPECT_NE(term.row_text(24).find("window down: done"), std::string::npos);
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

} // namespace
