// The screen manager on the simulated PC.
//
// Suite: TwinManager - layout (calc_win_size and put_in_pane: the
// 51-character rule, line feeds), message windows (size, place, title,
// colours, beep, help text), the Yes or No question (answering keys, long
// questions), taking the screen over (drivers, schemes, warnings, giving it
// back), reports in message windows and a window that cannot be opened.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/shell/main.h"
#include "lib/keycode.h"
#include "lib/pane_output.h"
#include "lib/view.h"
#include "tests/dialog_screen.h"

namespace {

// Adds nothing to Dialog_screen; the name just groups the tests. Tests that loop over cases call
// TearDown() themselves before the next start(), and gtest calls it once more at the end, so
// TearDown() has to bear being run twice in a row.
class TwinManager : public Dialog_screen {};

// ---------------------------------------------------------------- TwinLayout

TEST_F(TwinManager, CalcWinSizeFollowsTheLineRule) {
  start();
  // 120 characters make rows of 51, 51 and 18, so three rows. In the two-line text "DOS Error: 2"
  // has 12 characters but stands after a line feed, which gives 13 columns. In "abc\n" the line
  // feed opens a second, empty row whose one extra column stays below the 3 of the first.
  struct Case {
    std::string text;
    int16_t rows, columns;
  } cases[] = {
      {std::string(120, 'a'), 3, 51},
      {std::string(51, 'a'), 1, 51},
      {std::string(52, 'a'), 2, 51},
      {"Warning: x\nDOS Error: 2", 2, 13},
      {"", 1, 0},
      {"a\n\nb", 3, 2}, // a line after a line feed counts one column more
      {"abc\n", 2, 3},
  };
  for (const Case &c : cases) {
    // Neither -1 is a possible result, so a size that calc_win_size failed to set would show up.
    int16_t rows = -1, columns = -1;
    EXPECT_EQ(manager->calc_win_size(c.text.c_str(), rows, columns), 0);
    EXPECT_EQ(rows, c.rows) << c.text;
    EXPECT_EQ(columns, c.columns) << c.text;
  }
}

TEST_F(TwinManager, PutInPaneCentresEveryLine) {
  start();
  Pane *pane = nullptr;
  // The pane has one row more than the three lines of the text put in later. That spare row is
  // what shows whether put_in_pane clears the pane first.
  Window *window = wind_add(wind_list, &pane, nullptr, 4, 13, 7, 0, 0);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(wind_show(window, nullptr, 0, 0, 0,
                      WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
            0);
  // Thirteen characters fill the whole of row 3, which the new text never reaches. Without a
  // clearing step they would still be there in the last check.
  pane_message(pane, 3, 0, "old text here", 0, -1, -1, 0);
  EXPECT_EQ(manager->put_in_pane("Warning: x\nDOS Error: 2\n", pane), 0);
  // The left margin is half the pane less half the line, each rounded down: 13 / 2 - 10 / 2 = 1
  // for "Warning: x" and 13 / 2 - 12 / 2 = 0 for "DOS Error: 2". The odd column left over goes to
  // the right.
  EXPECT_EQ(pane_text(pane, 0, 0, 13), " Warning: x  ");
  EXPECT_EQ(pane_text(pane, 1, 0, 13), "DOS Error: 2 ");
  EXPECT_EQ(pane_text(pane, 2, 0, 13), std::string(13, ' ')); // the empty last line
  EXPECT_EQ(pane_text(pane, 3, 0, 13), std::string(13, ' ')); // cleared first
}

// --------------------------------------------------------------- TwinMessage

struct Shown {
  // Everything is copied out while the window is up, because message() has taken the window away
  // again by the time it returns. Positions are screen coordinates of the text pane, not of the
  // frame around it.
  unsigned rows = 0, columns = 0, row = 0, column = 0;
  std::vector<std::string> lines;
  std::string title_row, help_row;
  uint8_t text_attribute = 0;
};

// What the screen shows while the message waits for its key.
Shown message_shown(Twin *manager, const char *text, int16_t kind) {
  Shown shown;
  // The key must be waiting before message() is called, since message() does not return until it
  // has read one.
  simpc_keys_push(KEY_SPACE);
  // The spy runs its function at the moment the key is read, when the window is complete on the
  // screen. It fills shown by reference, so shown has to be declared first and outlive it.
  Key_spy spy([&] {
    Window *window = static_cast<Wind_header *>(list_extra(wind_list))->top;
    Pane *pane = static_cast<Pane *>(list_head(window->panes));
    shown.rows = pane->height;
    shown.columns = pane->width;
    // A pane's row and column count from the window body, so both are added to get the place on
    // the screen.
    shown.row = pane->body->row + pane->row;
    shown.column = pane->body->column + pane->column;
    for (unsigned r = 0; r < shown.rows; r++)
      shown.lines.push_back(simpc_text(shown.row + r, shown.column, shown.columns));
    // The title lies in the frame row just above the text. The full screen width is read so that
    // the tests can search for the title without knowing its column.
    shown.title_row = simpc_text(shown.row - 1, 0, simpc_columns());
    shown.help_row = simpc_text(simpc_rows() - 1, 0, simpc_columns());
    shown.text_attribute = simpc_cell(shown.row, shown.column + shown.columns / 2).attribute;
  });
  EXPECT_EQ(manager->message(text, kind), 0);
  return shown;
}

TEST_F(TwinManager, LongMessageRunsOverThreeRowsOf51) {
  start();
  std::string text;
  // The letters repeat every 26 characters while a row holds 51, so the rows start with different
  // letters (a, z, y). A row that began one character too early or late would not match.
  for (int i = 0; i < 120; i++)
    text += static_cast<char>('a' + i % 26);
  Shown shown = message_shown(manager, text.c_str(), 0);
  EXPECT_EQ(shown.rows, 3u);
  EXPECT_EQ(shown.columns, 51u);
  ASSERT_EQ(shown.lines.size(), 3u);
  EXPECT_EQ(shown.lines[0], text.substr(0, 51));
  EXPECT_EQ(shown.lines[1], text.substr(51, 51));
  // 18 characters centred in 51 columns: from column 51 / 2 - 18 / 2 = 16
  EXPECT_EQ(shown.lines[2], std::string(16, ' ') + text.substr(102) + std::string(17, ' '));
  // the outer window (5 x 55) is centred on the 25 x 80 screen
  EXPECT_EQ(shown.row, 25u / 2 - 5 / 2 + 1);
  // Three rows and a border row above and below make 5; 51 columns and two border columns on
  // either side make 55. The text therefore starts at row 12 - 2 + 1 = 11 and column 40 - 27 + 2 =
  // 15.
  EXPECT_EQ(shown.column, 80u / 2 - 55 / 2 + 2);
  EXPECT_NE(shown.title_row.find(" Message "), std::string::npos);
  EXPECT_EQ(simpc_keys_left(), 0u);
}

TEST_F(TwinManager, ErrorTextAndSystemLine) {
  start();
  // Kind 1 selects the error colours and the title " Program Error "; kind 0, used above, gives "
  // Message ".
  Shown shown = message_shown(manager, "Warning: x\nDOS Error: 2", 1);
  EXPECT_EQ(shown.rows, 2u);
  EXPECT_EQ(shown.columns, 13u);
  ASSERT_EQ(shown.lines.size(), 2u);
  EXPECT_EQ(shown.lines[0], " Warning: x  ");
  EXPECT_EQ(shown.lines[1], "DOS Error: 2 ");
  EXPECT_EQ(shown.text_attribute, attr(color.error_fg, color.error_bg));
  // the title needs a frame line longer than itself
  Shown wide = message_shown(manager, "Warning: Index::open: illegal key size", 1);
  // This text is 38 columns wide, enough for the 15 characters of the title; the 13 columns of the
  // first message are not.
  EXPECT_NE(wide.title_row.find(" Program Error "), std::string::npos);
}

TEST_F(TwinManager, EmptyMessageIsAsWideAsTheScreenAllows) {
  start();
  // calc_win_size gives an empty text one row and 0 columns. The row count is used as it is, but
  // the 0 makes the window take its width from the screen.
  Shown shown = message_shown(manager, "", 0);
  EXPECT_EQ(shown.rows, 1u);
  // 0 columns: as wide as the screen less the border (2 + 2) and the shadow (2)
  EXPECT_EQ(shown.columns, 80u - 6);
  EXPECT_EQ(shown.lines[0], std::string(74, ' '));
}

TEST_F(TwinManager, MessageBeepsShowsItsHelpAndGivesTheScreenBack) {
  start();
  help_bar("/HF1/N Help", 0);
  // A one-line message has a 3-row outer window, so its text lands on row 12 - 1 + 1 = 12. That is
  // the row to compare before and after.
  std::string before = row_text(12);
  Shown shown = message_shown(manager, "Hello", 0);
  ASSERT_EQ(simpc_tones().size(), 1u);
  EXPECT_EQ(simpc_tones()[0].hertz, 1000u);
  EXPECT_EQ(simpc_tones()[0].milliseconds, 50u);
  EXPECT_NE(shown.help_row.find("Press any key to continue..."), std::string::npos);
  EXPECT_EQ(shown.text_attribute, attr(color.message_fg, color.message_bg));
  EXPECT_EQ(row_text(12), before);                            // window gone
  EXPECT_NE(row_text(24).find("F1 Help"), std::string::npos); // help text back
  // Depth 0 shows that the message removed its own help text as well as redrawing the earlier one.
  EXPECT_EQ(help_bar_depth(), 0);
}

// The text colours of the three kinds of message window, as the two schemes
// give them: white on black in monochrome; in colour blue (message, dialog) or
// red (error) on light grey.
TEST_F(TwinManager, MessageWindowsInTheSchemeColours) {
  enum Kind { message, error_report, question };
  // The high digit of an attribute is the background and the low digit the foreground: 0x71 is
  // blue (1) on light grey (7), 0x74 is red (4) on the same grey.
  struct Case {
    Color_modes mode;
    Kind kind;
    uint8_t text;
  } cases[] = {
      {color_monochrome, message, 0x0F},  {color_monochrome, error_report, 0x0F},
      {color_monochrome, question, 0x0F}, {color_forced, message, 0x71},
      {color_forced, error_report, 0x74}, {color_forced, question, 0x71},
  };
  for (const Case &c : cases) {
    start(c.mode);
    uint8_t shown = 0;
    // The high byte is the scan code and the low byte the character, here 'Y'. dialog() accepts it
    // as Yes and message() accepts it as a key like another, so one push serves both.
    simpc_keys_push(0x1559); // a key for the message, Yes for the question
    {
      Key_spy spy([&] {
        Pane *pane = top_pane();
        shown = attribute(pane_screen_row(pane), pane_screen_column(pane) + pane->width / 2);
      });
      if (c.kind == question)
        manager->dialog("Proceed with the search?");
      else
        manager->message("Proceed with the search?", c.kind == error_report ? 1 : 0);
    }
    EXPECT_EQ(shown, c.text) << c.mode << " " << c.kind;
    // Ends this start by hand so that the next case can start in its own colour mode.
    TearDown();
  }
}

TEST_F(TwinManager, RaisedFrameOnlyInTheColourScheme) {
  // Light falls from the top left: in colour the top and left edges are white (15) and the bottom
  // and right ones dark grey (8). Monochrome uses 15 on all four, so its frame looks flat.
  struct Case {
    Color_modes mode;
    uint8_t top_left_fg, bottom_right_fg;
  } cases[] = {{color_forced, 15, 8}, {color_monochrome, 15, 15}};
  for (const Case &c : cases) {
    start(c.mode);
    uint8_t top = 0, bottom = 0, left = 0, right = 0;
    simpc_keys_push(KEY_SPACE);
    {
      Key_spy spy([&] {
        Pane *pane = top_pane();
        unsigned row = pane_screen_row(pane), column = pane_screen_column(pane);
        // Masking with 0x0F keeps the foreground digit, the one that draws the frame line; the
        // background is not compared.
        top = attribute(row - 1, column + 1) & 0x0F;
        bottom = attribute(row + pane->height, column + 1) & 0x0F;
        left = attribute(row, column - 1) & 0x0F;
        right = attribute(row, column + pane->width) & 0x0F;
      });
      manager->message("A frame that stands out from the screen", 0);
    }
    EXPECT_EQ(top, c.top_left_fg) << c.mode;
    EXPECT_EQ(left, c.top_left_fg) << c.mode;
    EXPECT_EQ(bottom, c.bottom_right_fg) << c.mode;
    EXPECT_EQ(right, c.bottom_right_fg) << c.mode;
    TearDown();
  }
}

// ---------------------------------------------------------------- TwinDialog

TEST_F(TwinManager, OnlyYesAndNoKeysAnswer) {
  start();
  // Both cases of Y and N count, and Esc means No.
  struct Case {
    uint16_t key;
    int16_t answer;
  } cases[] = {{0x1559, 1}, {0x1579, 1}, {0x314E, 0}, {0x316E, 0}, {KEY_ESC, 0}};
  for (const Case &c : cases) {
    // Three keys that must be ignored come before the real answer. If Enter were taken as No, the
    // N and Esc cases would still return the right value; the check that no keys are left catches
    // that.
    simpc_keys_push({KEY_ENTER, KEY_SPACE, 0x1E61 /* a */, c.key});
    EXPECT_EQ(manager->dialog("Quit now?"), c.answer) << std::hex << c.key;
    EXPECT_EQ(simpc_keys_left(), 0u);
  }
}

TEST_F(TwinManager, DialogShowsTheQuestionAndYesOrNo) {
  start();
  std::vector<std::string> lines;
  std::string title;
  simpc_keys_push(0x316E);
  {
    Key_spy spy([&] {
      Pane *pane = top_pane();
      for (unsigned r = 0; r < pane->height; r++)
        lines.push_back(pane_text(pane, r, 0, pane->width));
      title = simpc_text(pane_screen_row(pane) - 1, 0, 80);
    });
    EXPECT_EQ(manager->dialog("Quit now?"), 0);
  }
  ASSERT_EQ(lines.size(), 2u);
  // "Yes or No?" has 10 characters and follows a line feed, so the pane is 11 columns wide. The
  // 9-character question starts at 11 / 2 - 9 / 2 = 1 and the second line at 5 - 5 = 0.
  EXPECT_EQ(lines[0], " Quit now? ");
  EXPECT_EQ(lines[1], "Yes or No? ");
  EXPECT_NE(title.find(" Dialog "), std::string::npos);
}

TEST_F(TwinManager, OverlongQuestionIsCutAndStillAsksYesOrNo) {
  start();
  // At 51 characters a row this needs 99 rows, far more than the 25 of the screen. The question
  // has to be shortened, but not at the cost of the line that asks for the answer.
  std::string question(5000, 'q');
  std::string last_line;
  simpc_keys_push(0x1559);
  {
    Key_spy spy([&] {
      Pane *pane = top_pane();
      last_line = pane_text(pane, pane->height - 1, 0, pane->width);
    });
    EXPECT_EQ(manager->dialog(question.c_str()), 1);
  }
  EXPECT_NE(last_line.find("Yes or No?"), std::string::npos);
}

// ----------------------------------------------------------------- TwinStart

TEST_F(TwinManager, DriverFollowsTheOptionAndTheAdapter) {
  Simpc_config cga;
  cga.adapter = SIMPC_CGA;
  // The snowless driver is installed on a CGA alone; other adapters ignore the option and keep a
  // null driver, which means writing straight to display memory. The BIOS driver is installed on
  // whichever adapter asks for it.
  struct Case {
    Simpc_adapter adapter;
    Special_modes special;
    View_driver driver;
  } cases[] = {
      {SIMPC_CGA, special_snowless, view_snowless_cga_driver},
      {SIMPC_VGA, special_snowless, nullptr},
      {SIMPC_EGA, special_snowless, nullptr},
      {SIMPC_VGA, special_bios, view_bios_driver},
      {SIMPC_CGA, special_bios, view_bios_driver},
      {SIMPC_CGA, special_none, nullptr},
  };
  for (const Case &c : cases) {
    Simpc_config config;
    config.adapter = c.adapter;
    start(color_forced, config, c.special);
    // Must hold before view is used: a start that failed may leave view null.
    ASSERT_EQ(error.status, 0);
    EXPECT_EQ(view->driver, c.driver) << c.adapter << " " << c.special;
    TearDown();
  }
}

TEST_F(TwinManager, SchemeFromTheMonitorOrTheOption) {
  // With color_automatic the monitor decides. The last two cases set the option against the
  // monitor, and the option wins.
  struct Case {
    uint8_t combination; // display combination code of the VGA
    Color_modes mode;
    int16_t scheme;
  } cases[] = {
      {8, color_automatic, color_scheme},      // analog colour
      {7, color_automatic, monochrome_scheme}, // analog monochrome
      {1, color_automatic, monochrome_scheme}, // MDA
      {8, color_monochrome, monochrome_scheme}, {7, color_forced, color_scheme},
  };
  for (const Case &c : cases) {
    Simpc_config config;
    config.combination = c.combination;
    start(c.mode, config);
    EXPECT_EQ(error.status, 0);
    EXPECT_EQ(color.mode, c.scheme) << int(c.combination) << " " << c.mode;
    TearDown();
  }
}

TEST_F(TwinManager, UnknownMonitorOrModeStopsStartUp) {
  // Each case has one fault: a combination that names no monitor, or a good colour monitor (8)
  // with a mode that Twin does not know.
  struct Case {
    uint8_t combination;
    Color_modes mode;
    const char *warning;
  } cases[] = {
      {0, color_automatic, "Warning: Twin::Twin: Problem figuring out monitor type"},
      {8, static_cast<Color_modes>(7), "Warning: Twin::Twin: Unkonw monitor mode"},
  };
  for (const Case &c : cases) {
    Simpc_config config;
    config.combination = c.combination;
    simpc_install(config);
    error.status = 0;
    // The warning is given inside the constructor, so the capture and the key must both be in
    // place before it runs. Only one capture can be active at a time, which is why it is ended
    // within the same pass.
    testing::internal::CaptureStderr();
    simpc_keys_push(KEY_SPACE); // the report waits for a key
    manager = new Twin(c.mode, special_none);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.status, -1);
    EXPECT_NE(said.find(c.warning), std::string::npos) << said;
    TearDown();
  }
  // the same machine starts with a colour option
  Simpc_config config;
  config.combination = 0;
  // A forced mode needs no answer about the monitor, so combination 0 no longer stops the start.
  start(color_forced, config);
  EXPECT_EQ(error.status, 0);
}

TEST_F(TwinManager, FailedStatusBuildsNothing) {
  simpc_install();
  error.status = -1;
  // Twin looks at the status before it does anything else. With -1 already set it builds neither
  // view nor window list and leaves the screen closed.
  manager = new Twin(color_forced, special_none);
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(wind_list, nullptr);
  EXPECT_FALSE(simpc_is_open());
}

TEST_F(TwinManager, ScreenTakenOverAndGivenBack) {
  simpc_install();
  // A pattern that the program would not draw itself, so that finding it again at the end means it
  // was restored.
  simpc_fill('Z', 0x1F);
  error.status = 0;
  manager = new Twin(color_forced, special_none);
  ASSERT_TRUE(simpc_is_open());
  ASSERT_NE(wind_list, nullptr);
  // Overwrites row 24, the row compared at the end; otherwise the test would pass even if nothing
  // were given back.
  help_bar("Working", 0);
  EXPECT_NE(row_text(24).find("Working"), std::string::npos);
  delete manager;
  // The object is gone, so the pointer is cleared before TearDown() can see it.
  manager = nullptr;
  EXPECT_FALSE(simpc_is_open());
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(simpc_text(24, 0, 80), std::string(80, 'Z'));
  EXPECT_EQ(attribute(24, 40), 0x1F);
}

TEST_F(TwinManager, SchemeTableColumns) {
  // A few fields from each column, and an unknown mode keeps the fields.
  Sys_color scheme{};
  ASSERT_EQ(scheme.setup(monochrome_scheme), 0);
  EXPECT_EQ(scheme.backdrop_char, 0xC5);
  EXPECT_EQ(scheme.highlight, 15);
  EXPECT_EQ(scheme.list_bg, 0);
  ASSERT_EQ(scheme.setup(color_scheme), 0);
  EXPECT_EQ(scheme.backdrop_char, 0xB1);
  EXPECT_EQ(scheme.highlight, 4);
  EXPECT_EQ(scheme.menu_bar_bg, 2);
  EXPECT_EQ(scheme.title_bg, 3);
  EXPECT_EQ(scheme.list_fg, 14);
  // The simulated PC is needed from here on: the warning for an unknown mode waits for a key.
  simpc_install();
  testing::internal::CaptureStderr();
  simpc_keys_push(KEY_SPACE);
  EXPECT_EQ(scheme.setup(5), -1);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Warning: Sys_colors::Sys_colors: Unkonw mode"), std::string::npos);
  // The unknown mode is stored although the call fails, while the colours stay those of the scheme
  // set up before it (highlight 4).
  EXPECT_EQ(scheme.mode, 5);
  EXPECT_EQ(scheme.highlight, 4);
}

// ---------------------------------------------------------------- TwinErrors

TEST_F(TwinManager, WarningGoesToAProgramErrorWindow) {
  start();
  std::string title, first_line;
  simpc_keys_push(KEY_SPACE);
  {
    Key_spy spy([&] {
      Pane *pane = top_pane();
      title = simpc_text(pane_screen_row(pane) - 1, 0, 80);
      first_line = pane_text(pane, 0, 0, pane->width);
    });
    // Set directly before the call so that nothing in between can change it. After the warning
    // errno is back at 0, so a later report does not repeat an old error.
    errno = 2;
    error.warn("Index::open: illegal key size");
  }
  EXPECT_NE(title.find(" Program Error "), std::string::npos);
  EXPECT_NE(first_line.find("Warning: Index::open: illegal key size"), std::string::npos);
  EXPECT_EQ(errno, 0);
}

TEST_F(TwinManager, UnopenableMessageWindowSaysSoOnStandardError) {
  start();
  // Kept so that the list can be put back before TearDown() runs; with the pointer lost the list
  // could not be reached any more.
  List *list = wind_list;
  wind_list = nullptr; // no window can be added now
  testing::internal::CaptureStderr();
  // No key has been pushed: message() must return -1 at once instead of waiting behind a window
  // nobody sees. It then writes the text itself to standard error and makes no beep.
  EXPECT_EQ(manager->message("Lost text", 1), -1);
  std::string said = testing::internal::GetCapturedStderr();
  wind_list = list;
  EXPECT_NE(said.find("Twin::message: Unable to open message window"), std::string::npos);
  EXPECT_NE(said.find("Lost text"), std::string::npos);
  EXPECT_EQ(simpc_tones().size(), 0u);
}

} // namespace
