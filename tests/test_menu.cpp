// Menus on the simulated PC with scripted keys.
//
// Suite: MenuDialog - hotkeys (first capital, lower case, shared hotkeys,
// labels without capitals), keys (arrows, Enter, Esc with and without
// no_escape, the help texts), look (layout, item and bar colours in both
// schemes, the hotkey colour kept), and nothing built after an earlier
// failure.
#include <gtest/gtest.h>

#include <string>

#include "app/dialog/menu.h"
#include "lib/keycode.h"
#include "lib/pick.h"
#include "tests/dialog_screen.h"

namespace {

uint16_t letter_key(char c) { return static_cast<uint16_t>(0x1000 | static_cast<uint8_t>(c)); }

const char *const type_labels[] = {"SD", "MA", "SV", "DI", "LA", "CA", nullptr};
const char *const main_labels[] = {"  Manufacturers  ", "  Products   ", "  Search Menu  ",
                                   "  About  ",         "  Quit  ",      nullptr};

class MenuDialog : public Dialog_screen {
protected:
  // Row and column of the first cell of item i's text on the screen.
  static unsigned item_row(const Menu &menu, int i) { return pane_screen_row(menu.pane) + i; }
  static unsigned item_column(const Menu &menu) { return pane_screen_column(menu.pane) + 1; }
};

// ------------------------------------------------------------------- hotkeys

TEST_F(MenuDialog, LettersPickTheirItems) {
  start();
  Menu types(type_labels, horizontal_menu, " Type: ");
  ASSERT_EQ(error.status, 0);
  Menu main(main_labels, vertical_menu, " Main Menu ");
  struct Case {
    Menu *menu;
    char letter;
    int16_t chosen;
  } cases[] = {
      {&types, 'S', 2}, // SD and SV share S: the last one wins
      {&types, 's', 2}, {&types, 'c', 5}, {&types, 'd', 3},
      {&main, 'p', 1},                   // the hotkey is the first capital, after the blanks
      {&main, 'Q', 4},  {&main, 'M', 0}, // "Search Menu" takes S, its first capital, so M is Manufacturers
  };
  for (const Case &c : cases) {
    c.menu->display(2, 1, 0x24);
    simpc_keys_push(letter_key(c.letter));
    EXPECT_EQ(c.menu->wait(0), c.chosen) << c.letter;
    EXPECT_EQ(c.menu->pick->current, c.chosen);
    c.menu->hide();
  }
  EXPECT_EQ(types.hotkey[2], 'S');
  EXPECT_EQ(main.hotkey[1], 'P');
  EXPECT_EQ(main.hotkey_position[1], 2);
}

TEST_F(MenuDialog, LabelWithoutCapitalsHasNoHotkey) {
  const char *const labels[] = {"about", "Quit", nullptr};
  start();
  Menu menu(labels, vertical_menu, nullptr);
  menu.display(2, 1, 0x24);
  EXPECT_EQ(menu.hotkey[0], 0);
  simpc_keys_push({letter_key('a'), letter_key('x'), KEY_ENTER}); // letters without items
  EXPECT_EQ(menu.wait(0), 0);
  simpc_keys_push({KEY_END, letter_key('a'), KEY_ENTER});
  EXPECT_EQ(menu.wait(0), 1);
}

// ---------------------------------------------------------------------- keys

TEST_F(MenuDialog, ArrowsMoveAndEnterChooses) {
  start();
  Menu menu(main_labels, vertical_menu, " Main Menu ");
  menu.display(2, 1, 0x24);
  simpc_keys_push({KEY_DOWN, KEY_DOWN, KEY_ENTER});
  EXPECT_EQ(menu.wait(1), 2);
  simpc_keys_push({KEY_ENTER}); // the position stays between waits
  EXPECT_EQ(menu.wait(1), 2);
}

TEST_F(MenuDialog, EscapeEndsOnlyWithoutNoEscape) {
  start();
  Menu menu(main_labels, vertical_menu, " Main Menu ");
  menu.display(2, 1, 0x24);
  std::string help;
  simpc_keys_push({KEY_ESC});
  {
    Key_spy spy([&] { help = row_text(24); });
    EXPECT_EQ(menu.wait(0), -1);
  }
  EXPECT_NE(help.find("Use \x18 \x19 to move  \x11\xC4\xD9 to select  Esc to exit"),
            std::string::npos)
      << help;
  simpc_keys_push({KEY_ESC, KEY_ESC, KEY_DOWN, KEY_ENTER});
  {
    Key_spy spy([&] { help = row_text(24); });
    EXPECT_EQ(menu.wait(1), 1);
  }
  EXPECT_EQ(help.find("Esc"), std::string::npos);
  EXPECT_EQ(simpc_keys_left(), 0u);
  EXPECT_EQ(help_bar_depth(), 0);
}

TEST_F(MenuDialog, HorizontalMenuHasAPromptAndLeftHelp) {
  start();
  help_bar("Outer", 0);
  Menu menu(type_labels, horizontal_menu, " Type: ");
  menu.display(0, -3, 0x44); // 3 columns from the right edge
  EXPECT_EQ(menu.window->body->height, 1);
  // prompt of 7, then six cells of 4 (blank, two letters, blank)
  EXPECT_EQ(menu.window->body->width, 7 + 6 * 4);
  unsigned row = menu.window->body->row, column = menu.window->body->column;
  EXPECT_EQ(row, 24u);
  EXPECT_EQ(column, 80u - 31 - 3);
  EXPECT_EQ(simpc_text(row, column, 31), " Type:  SD  MA  SV  DI  LA  CA ");
  EXPECT_EQ(attribute(row, column), attr(color.help_fg, color.help_bg));
  std::string help;
  simpc_keys_push({letter_key('L')});
  {
    Key_spy spy([&] { help = simpc_text(24, 0, 40); });
    EXPECT_EQ(menu.wait(0), 4);
  }
  menu.hide();
  EXPECT_EQ(help.substr(0, 4), " \x11\xC4\xD9") << help; // from column 1, no arrows
  EXPECT_NE(row_text(24).find("Outer"), std::string::npos);
}

// ---------------------------------------------------------------------- look

TEST_F(MenuDialog, ColoursOfItemsHotkeysAndBar) {
  struct Case {
    Color_modes mode;
    uint8_t item, hotkey, bar;
  } cases[] = {{color_monochrome, 0x0F, 0x0F, 0x70}, {color_forced, 0x70, 0x74, 0x20}};
  for (const Case &c : cases) {
    start(c.mode);
    { // the menu goes before the screen manager that holds its window
      Menu menu(main_labels, vertical_menu, " Main Menu ");
      menu.display(2, 1, 0x24);
      unsigned column = item_column(menu);
      // the bar on item 0, whose hotkey M is at position 2
      EXPECT_EQ(attribute(item_row(menu, 0), column + 2), c.bar) << c.mode;
      EXPECT_EQ(attribute(item_row(menu, 1), column), c.item);
      EXPECT_EQ(attribute(item_row(menu, 1), column + 2), c.hotkey);
      EXPECT_EQ(simpc_text(item_row(menu, 1), column, 13), "  Products   ");
      simpc_keys_push({KEY_DOWN, KEY_ENTER});
      EXPECT_EQ(menu.wait(0), 1);
      // the bar left item 0: its hotkey has its colour back
      EXPECT_EQ(attribute(item_row(menu, 0), column + 2), c.hotkey);
      EXPECT_EQ(attribute(item_row(menu, 0), column + 3), c.item);
      EXPECT_EQ(attribute(item_row(menu, 1), column + 2), c.bar);
    }
    TearDown();
  }
}

TEST_F(MenuDialog, VerticalWindowFitsLabelsAndTitle) {
  start();
  Menu menu(type_labels, vertical_menu, " Company Types ");
  ASSERT_NE(menu.window, nullptr);
  EXPECT_EQ(menu.pane->height, 6);
  EXPECT_EQ(menu.pane->width, 15 + 2); // the title + 2 is wider than the items (4)
  menu.display(2, 1, 0x24);
  EXPECT_NE(simpc_text(menu.window->body->row, 0, 80).find(" Company Types "), std::string::npos);
}

// ------------------------------------------------------------------ failures

TEST_F(MenuDialog, NothingIsBuiltAfterAFailure) {
  start();
  error.status = -1;
  Menu menu(main_labels, vertical_menu, " Main Menu ");
  EXPECT_EQ(menu.window, nullptr);
  EXPECT_EQ(menu.display(2, 1, 0x24), -1);
  EXPECT_EQ(menu.wait(0), -1);
  EXPECT_EQ(menu.hide(), -1);
}

TEST_F(MenuDialog, WindowThatCannotBeMadeIsReported) {
  start();
  List *list = wind_list;
  wind_list = nullptr;
  simpc_keys_push(KEY_SPACE);
  testing::internal::CaptureStderr();
  Menu menu(main_labels, vertical_menu, " Main Menu ");
  std::string said = testing::internal::GetCapturedStderr();
  wind_list = list;
  EXPECT_EQ(error.status, -1);
  EXPECT_NE(said.find("Menu::Menu: Unable to create window"), std::string::npos);
  EXPECT_EQ(menu.wait(0), -1);
}

} // namespace
