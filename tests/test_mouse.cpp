// The mouse in the whole program on the simulated PC: scripted reports as a
// terminal sends them (a press and its release per click, a press per
// wheel notch), among the keys.
// Suite: MouseOnScreens - Menu (a click chooses; on the backdrop or the title
// bar nothing happens), TitleF1Help... (a click on the title's F1 Help opens
// and closes the help), List (a click moves the highlight, a click on the
// highlighted row acts as Enter, the wheel moves three rows, a click on the
// frame does nothing), KeysKeepWorking... (other buttons, releases and
// reports past the screen do nothing; keys go on as before), HorizontalMenus
// (the find menus on the bottom row), windows that any key closes, the first
// click on a list's opening row, the scroll bar's arrows and track.
#include <gtest/gtest.h>

#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"

using keys::of;

namespace {

// A script of keys, mouse reports and named steps for run_app.
struct Script {
  Key_script keys;
  std::vector<Pc_mouse> mouse;

  Script &key(uint16_t code) {
    keys.codes.push_back(code);
    return *this;
  }
  Script &step(const std::string &name) {
    keys = script({keys, ::step(name)});
    return *this;
  }
  Script &report(uint16_t row, uint16_t column, uint8_t button, uint8_t action) {
    keys.codes.push_back(PC_EVENT_MOUSE);
    mouse.push_back({row, column, button, action, 0});
    return *this;
  }
  Script &click(int row, int column) {
    auto r = static_cast<uint16_t>(row), c = static_cast<uint16_t>(column);
    return report(r, c, PC_MOUSE_LEFT, PC_MOUSE_PRESS)
        .report(r, c, PC_MOUSE_LEFT, PC_MOUSE_RELEASE);
  }
  Script &wheel(int row, int column, bool down) {
    return report(static_cast<uint16_t>(row), static_cast<uint16_t>(column),
                  down ? PC_MOUSE_WHEEL_DOWN : PC_MOUSE_WHEEL_UP, PC_MOUSE_PRESS);
  }
  App_run run(const std::string &folder) const {
    return run_app(folder, {}, keys, Simpc_config(), mouse);
  }
};

// Where text first shows on a screen: {row, column}, {-1, -1} when not.
std::pair<int, int> place(const Screen &screen, const std::string &text) {
  int row = screen.row_of(text);
  return {row, row < 0 ? -1 : static_cast<int>(screen.row(row).find(text))};
}

// The 18 characters at column of the list line in the highlight colours
// (black on light grey) inside the list's double frame, or "".
std::string highlighted(const Screen &screen, int column) {
  for (size_t r = 1; r < screen.rows.size(); r++)
    if (screen.row(r)[column - 2] == '\xBA' && screen.attribute(r, column) == 0x70 &&
        screen.attribute(r, column + 17) == 0x70)
      return screen.text(r, column, 18);
  return "";
}

} // namespace

TEST(MouseOnScreens, Menu) {
  std::string folder = fixture_catalogue();
  // Where the main menu's items stand.
  App_run look = run_app(folder, {}, {KEY_ENTER});
  const Screen &menu = look.at_end();
  auto [products_row, products_column] = place(menu, "Products");
  auto [quit_row, quit_column] = place(menu, "Quit Program");
  ASSERT_GE(products_row, 0) << menu.dump();

  Script script;
  script.key(KEY_ENTER)
      .click(12, 5) // the backdrop: nothing
      .click(0, 10) // the title bar (no list): nothing
      .step("two clicks")
      .click(products_row, products_column + 3) // Products
      .step("products")
      .key(KEY_ESC)
      .click(quit_row, quit_column - 1); // the gap before the label counts too
  App_run run = script.run(folder);
  EXPECT_EQ(run.status, 0) << "Quit chosen by a click";
  EXPECT_TRUE(run.at("two clicks").shows("Quit Program"))
      << "the menu still waits after two clicks";
  EXPECT_FALSE(run.at("two clicks").shows("Product Information"));
  EXPECT_TRUE(run.at("products").shows("Product Information")) << run.at("products").dump();
  EXPECT_FALSE(run.at("products").shows("Quit Program"));
}

// A click on the title row's "F1 Help" is F1, whatever window takes the keys:
// it opens the help of the screen, and another click closes it; the blanks
// beside it are the title bar, where a click does nothing.
TEST(MouseOnScreens, TitleF1HelpOpensTheHelp) {
  std::string folder = fixture_catalogue();
  Script script;
  script.key(KEY_ENTER)
      .click(0, 71) // the blank before F1 Help
      .click(0, 79) // and the one after it
      .step("beside")
      .click(0, 72) // on F1
      .step("menu help")
      .click(0, 78) // on the p of Help: closed
      .step("closed")
      .key(of('m'))
      .key(of('l'))
      .click(0, 75)
      .step("list help")
      .key(KEY_ESC)
      .step("list");
  script.key(KEY_ESC).key(KEY_ESC).key(of('q'));
  App_run run = script.run(folder);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.at("beside").shows_under_title(" Help ")) << run.at("beside").dump();
  EXPECT_TRUE(run.at("menu help").shows("Q Quit Program")) << run.at("menu help").dump();
  EXPECT_FALSE(run.at("closed").shows_under_title(" Help ")) << run.at("closed").dump();
  EXPECT_TRUE(run.at("closed").shows("Quit Program")) << "the menu still waits";
  EXPECT_TRUE(run.at("list help").shows("Type-ahead")) << run.at("list help").dump();
  EXPECT_TRUE(run.at("list").shows(" Manufacturers List ")) << "the list still waits";
  EXPECT_FALSE(run.at("list").shows_under_title(" Help "));
}

TEST(MouseOnScreens, List) {
  std::string folder = fixture_catalogue();
  App_run look = run_app(folder, {}, {KEY_ENTER, of('m'), of('l')});
  const Screen &list = look.at_end();
  auto [first, name_column] = place(list, "Abelard Tools");
  ASSERT_EQ(highlighted(list, name_column), "Abelard Tools     ") << list.dump();
  int frame = list.row_of(" Manufacturers List ");
  ASSERT_GT(first, frame);

  Script script;
  script.key(KEY_ENTER)
      .key(of('m'))
      .key(of('l'))
      .click(first + 2, 10) // two rows down
      .step("third")
      .click(frame, 10) // the frame line: nothing
      .step("frame clicked")
      .wheel(first + 4, 30, true) // three rows down
      .step("wheel down")
      .wheel(first + 4, 30, false) // and back up
      .step("wheel up")
      .click(first + 1, 40) // one row up from the third
      .step("second")
      .click(first + 1, 60) // again on the highlighted row: Enter
      .step("chosen");
  script.key(KEY_ESC).key(KEY_ESC).key(of('q'));
  App_run run = script.run(folder);
  EXPECT_EQ(run.status, 0);
  std::string names[6];
  for (int i = 0; i < 6; i++)
    names[i] = list.text(first + i, name_column, 18);
  EXPECT_EQ(highlighted(run.at("third"), name_column), names[2]) << run.at("third").dump();
  EXPECT_EQ(highlighted(run.at("frame clicked"), name_column), names[2])
      << "a click on the frame moves nothing";
  EXPECT_EQ(highlighted(run.at("wheel down"), name_column), names[5])
      << "the wheel moves three rows";
  EXPECT_EQ(highlighted(run.at("wheel up"), name_column), names[2]);
  EXPECT_EQ(highlighted(run.at("second"), name_column), names[1]);
  EXPECT_TRUE(run.at("second").shows(" Manufacturers List "));
  EXPECT_FALSE(run.at("chosen").shows(" Manufacturers List ")) << "the second click chose";
  std::string name = names[1].substr(0, names[1].find("  "));
  EXPECT_TRUE(run.at("chosen").shows("Name: " + name)) << run.at("chosen").dump();
}

TEST(MouseOnScreens, KeysKeepWorkingAndOtherButtonsDoNothing) {
  std::string folder = fixture_catalogue();
  App_run look = run_app(folder, {}, {KEY_ENTER, of('m'), of('l')});
  auto [first, name_column] = place(look.at_end(), "Abelard Tools");
  Script script;
  script.key(KEY_ENTER)
      .key(of('m'))
      .key(of('l'))
      .report(static_cast<uint16_t>(first + 3), 10, PC_MOUSE_RIGHT, PC_MOUSE_PRESS)
      .report(static_cast<uint16_t>(first + 3), 10, PC_MOUSE_MIDDLE, PC_MOUSE_PRESS)
      .report(static_cast<uint16_t>(first + 3), 10, PC_MOUSE_LEFT, PC_MOUSE_RELEASE)
      .report(900, 900, PC_MOUSE_LEFT, PC_MOUSE_PRESS) // past the screen
      .step("reports")
      .key(KEY_DOWN)
      .step("Down")
      .key(KEY_ESC)
      .key(KEY_ESC)
      .key(of('q'));
  App_run run = script.run(folder);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(highlighted(run.at("reports"), name_column), "Abelard Tools     ") << "nothing moved";
  EXPECT_EQ(highlighted(run.at("Down"), name_column),
            look.at_end().text(first + 1, name_column, 18));
}

// The find menus on the bottom row are horizontal: a click chooses the item
// under it, even where a hotkey letter would choose another (S: SV, the last
// of SD and SV).
TEST(MouseOnScreens, HorizontalMenus) {
  std::string folder = fixture_catalogue();
  App_run look =
      run_app(folder, {}, script({{KEY_ENTER, of('m'), of('f')}, step("find menu"), {of('t')}}));
  // Both menus stand on the bottom row (the form above shows "Type:" too).
  const Screen &find_menu = look.at("find menu");
  int find_row = find_menu.row_of("Find by Company:");
  int type_column = static_cast<int>(find_menu.row(find_row).find("Type"));
  int type_row = look.at_end().row_of("Find by Type:");
  int sd_column = static_cast<int>(look.at_end().row(type_row).find(" SD "));
  ASSERT_GE(find_row, 0) << find_menu.dump();
  ASSERT_GE(type_row, 0) << look.at_end().dump();
  Script script;
  script.key(KEY_ENTER)
      .key(of('m'))
      .key(of('f'))
      .click(find_row, type_column + 1) // Type
      .step("type menu")
      .click(type_row, sd_column + 2) // SD
      .step("found");
  App_run run = script.run(folder);
  EXPECT_TRUE(run.at("type menu").shows("Find by Type:")) << run.at("type menu").dump();
  const Screen &found = run.at("found");
  EXPECT_FALSE(found.shows("Find by Type:"));
  EXPECT_TRUE(found.shows("Abelard Tools")) << found.dump();
  EXPECT_TRUE(found.shows("Twin Oaks Software"));
  EXPECT_FALSE(found.shows("Acquila Labs")) << "LA is no SD";
}

// A window that any key closes takes a click or a wheel notch as that key,
// and nothing behind it moves: the about box over the main menu (a click on
// the menu's Quit Program closes the box and leaves About highlighted, so
// Enter shows the box again), a product shown over the product list.
TEST(MouseOnScreens, WindowsThatAnyKeyClosesTakeTheClick) {
  std::string folder = fixture_catalogue();
  App_run look = run_app(folder, {}, {KEY_ENTER});
  auto [quit_row, quit_column] = place(look.at_end(), "Quit Program");
  ASSERT_GE(quit_row, 0);
  Script about;
  about.key(KEY_ENTER)
      .key(of('a'))
      .step("about box")
      .report(static_cast<uint16_t>(quit_row), static_cast<uint16_t>(quit_column + 3),
              PC_MOUSE_LEFT, PC_MOUSE_PRESS)
      .step("pressed") // the press closes the box
      .report(static_cast<uint16_t>(quit_row), static_cast<uint16_t>(quit_column + 3),
              PC_MOUSE_LEFT, PC_MOUSE_RELEASE)
      .step("released")
      .key(KEY_ENTER) // About again
      .step("about again")
      .wheel(quit_row, quit_column, true) // closes it
      .step("wheeled")
      .key(KEY_ENTER) // About again
      .step("about once more")
      .key(KEY_ENTER)
      .key(of('q'));
  App_run run = about.run(folder);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.at("about box").shows("Version 2.00")) << run.at("about box").dump();
  EXPECT_FALSE(run.at("pressed").shows("Version 2.00")) << "closed by the click";
  EXPECT_EQ(run.at("released").attributes[quit_row], look.at_end().attributes[quit_row])
      << "Quit Program not highlighted\n"
      << run.at("released").dump();
  EXPECT_TRUE(run.at("about again").shows("Version 2.00")) << "Enter chose About\n"
                                                           << run.at("about again").dump();
  EXPECT_FALSE(run.at("wheeled").shows("Version 2.00")) << "closed by the wheel";
  EXPECT_TRUE(run.at("about once more").shows("Version 2.00")) << "About still highlighted";

  App_run products =
      run_app(folder, {}, {KEY_ENTER, of('m'), of('n'), of('n'), of('n'), of('n'), KEY_DOWN});
  const Screen &list = products.at_end();
  int second = list.row_of("Bramble Paint");
  ASSERT_GT(second, 0) << list.dump();
  Script shown;
  shown.key(KEY_ENTER).key(of('m'));
  for (int i = 0; i < 4; i++)
    shown.key(of('n')); // Bramble Systems, with two products
  shown.key(KEY_DOWN).key(KEY_ENTER).step("product shown").click(second - 1, 10).step("clicked");
  shown.key(KEY_ESC).key(of('q'));
  App_run behind = shown.run(folder);
  EXPECT_TRUE(behind.at("product shown").shows("Press any key to continue"))
      << behind.at("product shown").dump();
  const Screen &after = behind.at("clicked");
  EXPECT_FALSE(after.shows("Press any key to continue")) << after.dump();
  EXPECT_EQ(after.attribute(second, 5), 0x70) << "the second product still highlighted\n"
                                              << after.dump();
}

// A list that has just opened takes a first click on its top row as on any
// other row: it highlights; the second click there chooses. A row the keys
// have highlighted takes the first click as Enter.
TEST(MouseOnScreens, FirstClickOnTheOpeningRowOnlyHighlights) {
  std::string folder = fixture_catalogue();
  App_run look = run_app(folder, {}, {KEY_ENTER, of('m'), of('l')});
  auto [first, name_column] = place(look.at_end(), "Abelard Tools");
  Script script;
  script.key(KEY_ENTER)
      .key(of('m'))
      .key(of('l'))
      .click(first, 10)
      .step("one click")
      .click(first, 10)
      .step("two clicks")
      .key(KEY_ESC)
      .key(of('q'));
  App_run run = script.run(folder);
  EXPECT_TRUE(run.at("one click").shows(" Manufacturers List ")) << "one click only highlights";
  EXPECT_EQ(highlighted(run.at("one click"), name_column), "Abelard Tools     ");
  EXPECT_FALSE(run.at("two clicks").shows(" Manufacturers List ")) << "the second chose";

  // Highlighted by keys (down and back up), the row takes one click as Enter.
  Script keyed;
  keyed.key(KEY_ENTER).key(of('m')).key(of('l')).key(KEY_DOWN).key(KEY_UP).step("back up");
  keyed.click(first, 10).step("clicked").key(KEY_ESC).key(of('q'));
  App_run by_key = keyed.run(folder);
  EXPECT_TRUE(by_key.at("back up").shows(" Manufacturers List "));
  EXPECT_FALSE(by_key.at("clicked").shows(" Manufacturers List ")) << by_key.at("clicked").dump();
  EXPECT_TRUE(by_key.at("clicked").shows("Name: Abelard Tools"));
}

// The list's scroll bar: a click on its down arrow moves one line, in the
// track below the thumb a page, on the up arrow one line back, in the track
// above the thumb a page back.
TEST(MouseOnScreens, ScrollBarArrowsAndTrack) {
  std::string folder = fixture_many_catalogue();
  App_run look = run_app(folder, {}, {KEY_ENTER, of('m'), of('l')});
  const Screen &list = look.at_end();
  ASSERT_EQ(list.text(3, 4, 8), "Maker 01") << list.dump();
  ASSERT_EQ(list.text(21, 77, 1), "\x19") << "the down arrow";
  Script script;
  script.key(KEY_ENTER).key(of('m')).key(of('l'));
  script.click(21, 77).step("down arrow").click(15, 77).step("track below");
  script.click(3, 77).step("up arrow").click(4, 77).step("track above");
  script.key(KEY_ESC).key(KEY_ESC).key(of('q'));
  App_run run = script.run(folder);
  EXPECT_EQ(run.status, 0);
  struct Click {
    const char *step, *highlighted;
  };
  for (const Click &c : {Click{"down arrow", "Maker 02"}, Click{"track below", "Maker 21"},
                         Click{"up arrow", "Maker 20"}, Click{"track above", "Maker 01"}})
    EXPECT_EQ(highlighted(run.at(c.step), 4).substr(0, 8), c.highlighted) << run.at(c.step).dump();
}
