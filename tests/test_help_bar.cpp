// The help bar on the simulated PC.
//
// Suite: HelpBar - mark-up (/H and /N, dropped slashes, colours of both
// schemes), placement (trimming, centring, left placement, the 80-column
// cut), and the stack (push, new text, pop; a pop with nothing saved).
#include <gtest/gtest.h>

#include <string>

#include "tests/dialog_screen.h"

namespace {

constexpr unsigned BAR = 24; // bottom row of the 25-row screen

class HelpBar : public Dialog_screen {
protected:
  // Shown characters of the bar from `column`, as far as they go.
  static std::string bar(unsigned column, unsigned width) { return simpc_text(BAR, column, width); }
};

// ------------------------------------------------------------------- mark-up

TEST_F(HelpBar, MarksColourTheTextAndAreNeverShown) {
  struct Case {
    Color_modes mode;
    uint8_t normal, highlighted;
  } cases[] = {{color_monochrome, 0x70, 0x7F}, {color_forced, 0x70, 0x74}};
  for (const Case &c : cases) {
    start(c.mode);
    help_bar("/HESC/N Quit", 0);
    // 8 shown characters centred on 80 columns: from 40 - 4 = 36
    EXPECT_EQ(row_text(BAR), std::string(36, ' ') + "ESC Quit");
    for (unsigned i = 0; i < 3; i++)
      EXPECT_EQ(attribute(BAR, 36 + i), c.highlighted) << c.mode;
    for (unsigned i = 3; i < 8; i++)
      EXPECT_EQ(attribute(BAR, 36 + i), c.normal) << c.mode;
    EXPECT_EQ(attribute(BAR, 0), c.normal); // the whole row is the bar
    TearDown();
  }
}

TEST_F(HelpBar, SlashesBeforeOtherCharactersAreDropped) {
  start();
  struct Case {
    const char *text;
    const char *shown;
    int highlighted_from; // first highlighted character, -1 for none
  } cases[] = {
      {"a/xb", "axb", -1},  {"//HX", "X", 0}, // the second slash still starts a mark
      {"end/", "end", -1},                    // a trailing slash
      {"/h/n", "hn", -1},                     // marks are upper case only
      {"A/H/NB", "AB", -1},                   // an empty highlight
      {"/N/HK", "K", 0},
  };
  for (const Case &c : cases) {
    help_bar(c.text, 1);
    std::string expected = c.shown;
    EXPECT_EQ(bar(1, static_cast<unsigned>(expected.size()) + 1), expected + " ") << c.text;
    for (unsigned i = 0; i < expected.size(); i++) {
      bool high = c.highlighted_from >= 0 && static_cast<int>(i) >= c.highlighted_from;
      EXPECT_EQ(attribute(BAR, 1 + i), high ? 0x74 : 0x70) << c.text << " at " << i;
    }
  }
}

TEST_F(HelpBar, ArrowsAndEnterSymbolAreOrdinaryCharacters) {
  start();
  help_bar("Use /H\x18 \x19/N  /H\x11\xC4\xD9/N", 1);
  EXPECT_EQ(bar(1, 12), "Use \x18 \x19  \x11\xC4\xD9");
}

// ----------------------------------------------------------------- placement

TEST_F(HelpBar, BlanksAreTrimmedBeforePlacing) {
  start();
  help_bar("   Quit   ", 0);
  EXPECT_EQ(row_text(BAR), std::string(38, ' ') + "Quit"); // 40 - 4 / 2
  help_bar("   Quit   ", 1);
  EXPECT_EQ(row_text(BAR), " Quit");
  help_bar("      ", 0);
  EXPECT_EQ(row_text(BAR), "");
}

TEST_F(HelpBar, NullKeepsTheTextAndTheFirstBarIsBlank) {
  start();
  help_bar(nullptr, 0);
  EXPECT_EQ(row_text(BAR), "");
  EXPECT_EQ(attribute(BAR, 79), 0x70);
  help_bar("Esc Quit", 1);
  help_bar(nullptr, 0);
  EXPECT_EQ(row_text(BAR), std::string(36, ' ') + "Esc Quit");
}

TEST_F(HelpBar, OnlyTheFirst80CharactersAppear) {
  start();
  std::string text;
  for (int i = 0; i < 90; i++)
    text += static_cast<char>('A' + i % 26);
  help_bar(("/H" + text + "/N").c_str(), 0);
  EXPECT_EQ(bar(0, 80), text.substr(0, 80));
  help_bar(std::string(300, 'x').c_str(), 0); // longer than the text buffer
  EXPECT_EQ(bar(0, 80), std::string(80, 'x'));
}

TEST_F(HelpBar, BarStaysBelowOtherWindows) {
  start();
  Pane *pane = nullptr;
  Window *window = wind_add(wind_list, &pane, nullptr, 25, 80, 7, 1, 0);
  ASSERT_EQ(wind_show(window, nullptr, 0, 0, 0,
                      WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
            0);
  help_bar("Hidden", 0);
  EXPECT_EQ(row_text(BAR).find("Hidden"), std::string::npos);
  wind_hide(window);
  EXPECT_NE(row_text(BAR).find("Hidden"), std::string::npos);
}

// ----------------------------------------------------------------- the stack

TEST_F(HelpBar, PopGivesTheSavedTextBackCentred) {
  start();
  help_bar("First text", 1);
  help_bar_push();
  help_bar("Second", 0);
  help_bar_push();
  help_bar("Third", 1);
  EXPECT_EQ(help_bar_depth(), 2);
  help_bar_pop();
  EXPECT_EQ(row_text(BAR), std::string(37, ' ') + "Second");
  help_bar_pop();
  EXPECT_EQ(row_text(BAR), std::string(35, ' ') + "First text"); // centred now
  EXPECT_EQ(help_bar_depth(), 0);
}

TEST_F(HelpBar, PopWithNothingSavedKeepsTheText) {
  start();
  help_bar("Esc Quit", 1);
  ASSERT_EQ(help_bar_depth(), 0);
  help_bar_pop();
  EXPECT_EQ(row_text(BAR), std::string(36, ' ') + "Esc Quit");
  EXPECT_EQ(help_bar_depth(), 0);
}

TEST_F(HelpBar, NewScreenManagerStartsANewBar) {
  start();
  help_bar("Old", 0);
  TearDown();
  start();
  help_bar(nullptr, 0); // the window of the old list is gone: a new one, blank
  EXPECT_EQ(row_text(BAR), "");
}

} // namespace
