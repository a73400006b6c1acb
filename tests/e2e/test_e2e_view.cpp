// The screen library's video state on the terminal backend, through e2e_view.
// Suite: E2eView - Drivers (direct writes, the BIOS driver and the snow-free
// driver show the same screen and cursor), Monochrome (a terminal without
// colours is an analog monochrome VGA in mode 7).
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

namespace {

const char *const VIEW_PROGRAM = ZORVIK_BIN_DIR "/e2e_view";

TEST(E2eView, Drivers) {
  for (const char *option : {"", "/B", "/S"}) {
    SCOPED_TRACE(option);
    std::vector<std::string> argv = {VIEW_PROGRAM};
    if (*option)
      argv.push_back(option);
    E2e_terminal term(argv);
    ASSERT_TRUE(term.wait_idle());
    EXPECT_EQ(term.row_text(0).substr(0, 32), "adapter 6 display 4 mode 3 25x80")
        << "a VGA with an analog colour display, the terminal's size";
    EXPECT_EQ(term.cell(0, 32).text, "\u2592") << "the backdrop after the line";
    EXPECT_EQ(term.row_text(2).substr(0, 16), "Through the view");
    E2e_cell text = term.cell(2, 0), backdrop = term.cell(10, 10);
    EXPECT_EQ(text.foreground, 11);
    EXPECT_EQ(text.background, 1);
    EXPECT_EQ(backdrop.text, "\u2592");
    EXPECT_EQ(backdrop.foreground, 7);
    EXPECT_EQ(backdrop.background, 4);
    EXPECT_EQ(term.cursor_row(), 4);
    EXPECT_EQ(term.cursor_column(), 6);
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
    term.send_character('q');
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.exit_status(), 0);
    EXPECT_FALSE(term.alternate_screen());
  }
}

TEST(E2eView, Monochrome) {
  E2e_options options;
  options.term = "xterm-mono";
  E2e_terminal term({VIEW_PROGRAM}, options);
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(0).substr(0, 32), "adapter 6 display 3 mode 7 25x80");
  EXPECT_TRUE(term.cell(0, 0).bold) << "1Fh: bright";
  EXPECT_FALSE(term.cell(0, 0).reverse);
}

} // namespace
