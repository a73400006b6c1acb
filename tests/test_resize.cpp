// The whole program on the simulated PC when the screen changes size between
// keys: in the main menu, on the browse screens, in their lists, finds,
// entries, messages and searches.
// Suite: ResizeBetweenKeys - GrownAgreesWithAFreshStart (every screen after a
// resize cell for cell as a program started at the new size shows it),
// ShrunkAndGrownBack (the 80x25 screen back cell for cell; while small the
// help bar on the bottom row and every window inside), StartedSmallAndGrown
// (forms and menus made on a small screen come back whole), Bursts (several
// changes in a row end in one screen), TallerLists (lists, result lists and
// the product window take the rows down to the help bar), WideScreens...
// (wider list windows, fuller columns, bars aligned, the help bar centred),
// ExtremeSizesOnTheWay (1 x 1 to 255 x 255 and back), and lists, entries and
// a long search that follow the screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/dialog/progress.h"
#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"

using keys::of;
using keys::typed;

namespace {

// Where each case stands when the screen changes size (the keys that lead
// there), and what the user does afterwards.
struct Case {
  const char *name;
  Key_script before, after;
};

std::vector<Case> cases() {
  Key_script search = script({{KEY_ENTER, of('s'), of('m')}, name_criterion("o"), {of('y')}});
  Key_script nothing = script({{KEY_ENTER, of('s'), of('m')}, name_criterion("zzz"), {of('y')}});
  return {
      {"about box", {}, {}},
      {"main menu", {KEY_ENTER}, {}},
      {"search menu", {KEY_ENTER, of('s')}, {}},
      {"manufacturer screen", {KEY_ENTER, of('m')}, {of('n')}},
      {"manufacturer list", {KEY_ENTER, of('m'), of('l')}, {KEY_DOWN}},
      {"type-ahead in the list", {KEY_ENTER, of('m'), of('l'), of('a')}, {of('c')}},
      {"product of the list", {KEY_ENTER, of('m'), KEY_DOWN, KEY_ENTER}, {}},
      {"phones", {KEY_ENTER, of('m'), of('+')}, {KEY_DOWN}},
      {"find menu", {KEY_ENTER, of('m'), of('f')}, {KEY_RIGHT}},
      {"find entry", {KEY_ENTER, of('m'), of('f'), KEY_ENTER}, {of('q')}},
      {"product screen", {KEY_ENTER, of('p')}, {of('n')}},
      {"product list", {KEY_ENTER, of('p'), of('l')}, {KEY_PGDN}},
      {"search criteria", {KEY_ENTER, of('s'), of('m')}, {of('t')}},
      {"search results", search, {KEY_DOWN}},
      {"nothing found", nothing, {}},
      {"proceed question", script({{KEY_ENTER, of('s'), of('m')}, name_criterion("o")}), {}},
  };
}

} // namespace

TEST(ResizeBetweenKeys, GrownAgreesWithAFreshStart) {
  std::string folder = fixture_catalogue();
  // Taller and wider, and wide enough for every list to show its fields whole.
  for (auto [rows, columns] : {std::pair{40u, 100u}, {25u, 200u}})
    for (const Case &c : cases()) {
      std::string what = std::string(c.name) + " at " + std::to_string(columns);
      App_run resized =
          run_app(folder, {}, script({c.before, keys::resize(rows, columns), c.after}));
      App_run fresh = run_app(folder, {}, script({c.before, c.after}), screen_sized(rows, columns));
      expect_same_screen(resized.at_end(), fresh.at_end(), what);
      EXPECT_EQ(resized.status, fresh.status) << what;
    }
}

// Wider than 80 columns, each list window is as much wider and its columns
// show more of their fields, the bars of every line still one above the
// other; the help bar stays centred.
TEST(ResizeBetweenKeys, WideScreensWidenTheLists) {
  std::string folder = fixture_catalogue();
  struct List {
    const char *title;
    Key_script keys;
    std::string line; // the start of a line the list shows
    size_t corner;    // the column of the frame's top right corner, on 80 columns
    std::vector<std::pair<unsigned, std::string>> shows; // at a width, what the line holds
  };
  Key_script results = script({{KEY_ENTER, of('s'), of('m')}, name_criterion("o"), {of('y')}});
  const List lists[] = {
      {" Manufacturers List ",
       {KEY_ENTER, of('m'), of('l')},
       "Abelard Tools",
       77,
       {{80, "Abelard Tools" + std::string(17, ' ') + "\xB3(800) 555-0101\xB3"},
        {132, "Abelard Tools" + std::string(38, ' ') + "\xB3(800) 555-0101 \xB3"}}},
      {" Manufacturer Search List ",
       results,
       "Acton Widgetry",
       77,
       {{80, "Acton Widgetry" + std::string(16, ' ') + "\xB3"},
        {200, "Acton Widgetry" + std::string(37, ' ') + "\xB3"}}},
      {" Products List ",
       {KEY_ENTER, of('p'), of('l')},
       "Twin Ledger",
       77,
       {{80, "\xB3Twin Oaks Softw\xB3"
             "Accounting\xB3"},
        {132, "\xB3Twin Oaks Software" + std::string(32, ' ') + "\xB3" + "Accounting  \xB3"},
        {200, "\xB3Twin Oaks Software" + std::string(32, ' ') + "\xB3" + "Accounting     \xB3"}}},
      {" Products List ",
       {KEY_ENTER, of('m'), of('n'), of('n'), of('n'), of('n')},
       "Bramble Paint",
       75,
       {{80, "Bramble Paint" + std::string(30, ' ') + "\xB3   59.50\xB3"},
        {132, "Bramble Paint" + std::string(32, ' ') + "\xB3      59.50\xB3"}}},
  };
  for (const List &list : lists)
    for (unsigned columns : {80u, 132u, 200u}) {
      std::string what = std::string(list.line) + " at " + std::to_string(columns);
      App_run run = run_app(folder, {}, script({list.keys, step("list"), {KEY_ESC}}),
                            screen_sized(25, columns));
      const Screen &screen = run.at("list");
      int title = screen.row_of(list.title), row = screen.row_of(list.line);
      ASSERT_GT(title, 0) << what << "\n" << screen.dump();
      ASSERT_GT(row, title) << what << "\n" << screen.dump();
      EXPECT_EQ(screen.row(static_cast<size_t>(title)).find_last_of("\xBB\xBF"),
                list.corner + (columns - 80))
          << what << ": as many columns wider as the screen\n"
          << screen.dump();
      std::string line = screen.row(static_cast<size_t>(row));
      for (const auto &[width, text] : list.shows) {
        if (width == columns) {
          EXPECT_NE(line.find(text), std::string::npos) << what << ": " << text << "\n"
                                                        << screen.dump();
        }
      }
      // Every line of the list has its bars where this one has them (but for
      // a price wider than its column, which pushes its line on at 80).
      std::vector<size_t> bars;
      for (size_t c = 4; c + 4 < line.size(); c++)
        if (line[c] == '\xB3')
          bars.push_back(c);
      EXPECT_GE(bars.size(), 2u) << what;
      // The listed lines: a blank before the text, inside the frame.
      auto listed = [&](size_t r) {
        return screen.text(r, 3, 2).size() == 2 && screen.text(r, 3, 2)[0] == ' ' &&
               screen.text(r, 3, 2)[1] != ' ';
      };
      for (size_t other = static_cast<size_t>(title) + 1; listed(other); other++) {
        if (columns == 80 && screen.row(other).find("123456.78") != std::string::npos)
          continue;
        for (size_t bar : bars)
          EXPECT_EQ(screen.row(other)[bar], '\xB3') << what << " row " << other;
      }
      std::string help = screen.row(24);
      size_t first = help.find_first_not_of(' '), after = columns - 1 - help.find_last_not_of(' ');
      EXPECT_LE(std::max(first, after) - std::min(first, after), 1u)
          << what << ": the help bar centred";
    }
}

TEST(ResizeBetweenKeys, ShrunkAndGrownBack) {
  std::string folder = fixture_catalogue();
  for (const Case &c : cases()) {
    App_run back = run_app(folder, {},
                           script({c.before, keys::resize(20, 60), keys::resize(25, 80), c.after}));
    App_run plain = run_app(folder, {}, script({c.before, c.after}));
    expect_same_screen(back.at_end(), plain.at_end(), c.name);
    App_run small = run_app(folder, {}, script({c.before, keys::resize(20, 60)}));
    const Screen &shrunk = small.at_end();
    ASSERT_EQ(shrunk.rows.size(), 20u) << c.name;
    EXPECT_EQ(shrunk.rows[0].size(), 60u) << c.name;
  }
  // Where nothing is too tall to leave it, the help bar is on the new
  // bottom row, centred on the new width.
  App_run browse = run_app(folder, {}, script({{KEY_ENTER, of('m')}, keys::resize(20, 60)}));
  const Screen &small = browse.at_end();
  EXPECT_EQ(small.row_of("ESC Quit"), 19) << small.dump();
  EXPECT_NE(small.row(19).find("Next"), std::string::npos) << small.dump();
  App_run menu = run_app(folder, {}, script({{KEY_ENTER}, keys::resize(20, 60)}));
  const Screen &narrow = menu.at_end();
  EXPECT_EQ(narrow.row_of("Quit Program"), 7) << narrow.dump();
  EXPECT_EQ(narrow.row(7).rfind("Quit Program \xB3 "), 42u)
      << "one column in from the new right edge\n"
      << narrow.dump();
}

// A program started on a small screen (a narrow or short terminal pane,
// zoomed later) makes its forms and menus at their own size, which the
// screen cuts only while it is too small, and keeps what it writes into the
// part cut off: grown, every screen is the one a start at 80x25 shows (the
// main menu with Quit Program, the forms with their phones, the criteria
// typed while cut). A hidden cursor may rest elsewhere: it was last moved
// where the screen then had its entry.
TEST(ResizeBetweenKeys, StartedSmallAndGrown) {
  std::string folder = fixture_catalogue();
  for (auto [rows, columns] : {std::pair{7u, 80u}, {25u, 40u}, {12u, 50u}})
    for (const Case &c : cases()) {
      std::string what =
          std::string(c.name) + " from " + std::to_string(rows) + "x" + std::to_string(columns);
      App_run grown = run_app(folder, {}, script({c.before, keys::resize(25, 80), c.after}),
                              screen_sized(rows, columns));
      App_run plain = run_app(folder, {}, script({c.before, c.after}));
      const Screen &got = grown.at_end(), &wanted = plain.at_end();
      EXPECT_EQ(got.rows, wanted.rows) << what << "\ngot:\n"
                                       << got.dump() << "wanted:\n"
                                       << wanted.dump();
      EXPECT_EQ(got.attributes, wanted.attributes) << what;
      EXPECT_EQ(got.cursor_shown(), wanted.cursor_shown()) << what;
      if (wanted.cursor_shown()) {
        EXPECT_EQ(got.cursor.row, wanted.cursor.row) << what;
      }
    }
}

TEST(ResizeBetweenKeys, Bursts) {
  std::string folder = fixture_catalogue();
  for (const Case &c : cases()) {
    for (unsigned small : {12u, 10u, 5u, 1u}) {
      App_run burst =
          run_app(folder, {},
                  script({c.before, keys::resize(30, 90), keys::resize(small, small * 3),
                          keys::resize(60, 200), keys::resize(33, 85), c.after}));
      App_run fresh = run_app(folder, {}, script({c.before, c.after}), screen_sized(33, 85));
      expect_same_screen(burst.at_end(), fresh.at_end(),
                         std::string(c.name) + " through " + std::to_string(small) + " rows");
    }
  }
}

TEST(ResizeBetweenKeys, TallerLists) {
  std::string folder = fixture_catalogue();
  App_run list = run_app(folder, {}, {KEY_ENTER, of('m'), of('l')}, screen_sized(40, 80));
  const Screen &shown = list.at_end();
  EXPECT_EQ(shown.row_of(" Manufacturers List "), 2) << shown.dump();
  EXPECT_NE(shown.row(37).find("\xC8"), std::string::npos)
      << "the frame's last row above the shadow\n"
      << shown.dump();
  App_run browse = run_app(folder, {}, {KEY_ENTER, of('m')}, screen_sized(40, 80));
  const Screen &screen = browse.at_end();
  EXPECT_EQ(screen.row_of(" Products List "), 14) << "below the form\n" << screen.dump();
  EXPECT_NE(screen.row(37).find("\xC0"), std::string::npos) << "down to above the shadow row\n"
                                                            << screen.dump();
}

// The smallest and largest screens on the way (one cell, one row, one
// column, 255 x 255) leave nothing behind: the screen at the end is the one
// a fresh start at that size shows.
TEST(ResizeBetweenKeys, ExtremeSizesOnTheWay) {
  std::string folder = fixture_catalogue();
  for (const Case &c : cases()) {
    App_run extremes =
        run_app(folder, {},
                script({c.before, keys::resize(1, 1), keys::resize(255, 255), keys::resize(1, 255),
                        keys::resize(255, 1), keys::resize(2, 3), keys::resize(30, 100), c.after}));
    App_run fresh = run_app(folder, {}, script({c.before, c.after}), screen_sized(30, 100));
    expect_same_screen(extremes.at_end(), fresh.at_end(), c.name);
    EXPECT_EQ(extremes.status, fresh.status) << c.name;
  }
}

namespace {

// The product search for NAME hub (21 results), the other prompts empty.
Key_script hub_search() {
  return script({{KEY_ENTER, of('s'), of('p')},
                 typed("hub"),
                 {KEY_ENTER, KEY_ESC, KEY_ENTER, KEY_ENTER, KEY_ENTER, of('y')}});
}

} // namespace

// A list that grows shows as many items as its rows hold, filled from above,
// the highlight where it was as far as that allows; and comes back to the
// screen it had once the screen is its old size again.
TEST(ResizeBetweenKeys, GrownListsFillTheirRows) {
  std::string folder = fixture_many_catalogue();
  std::vector<uint16_t> at_end = {KEY_ENTER, of('m'), of('l'), KEY_END};
  App_run plain = run_app(folder, {}, at_end);
  App_run back = run_app(folder, {}, script({at_end, keys::resize(15, 80), keys::resize(25, 80)}));
  expect_same_screen(back.at_end(), plain.at_end(), "End, 80x15, 80x25");
  App_run wide = run_app(folder, {}, script({at_end, keys::resize(60, 200)}));
  App_run fresh = run_app(folder, {}, at_end, screen_sized(60, 200));
  expect_same_screen(wide.at_end(), fresh.at_end(), "End, 200x60");
  EXPECT_TRUE(wide.at_end().row(3).find("Maker 07") != std::string::npos) << wide.at_end().dump();
  EXPECT_TRUE(wide.at_end().row(56).find("Maker 60") != std::string::npos);

  Key_script paged = script({hub_search(), {KEY_PGDN, KEY_PGDN, KEY_PGDN}});
  App_run results = run_app(folder, {}, paged);
  App_run cycled = run_app(folder, {}, script({paged, keys::resize(6, 20), keys::resize(25, 80)}));
  expect_same_screen(cycled.at_end(), results.at_end(),
                     "hub results, PgDn three times, 20x6, 80x25");
  EXPECT_TRUE(results.at_end().row(3).find("Hub 03") != std::string::npos)
      << results.at_end().dump();

  // Type-ahead that leaves rows empty below (as it must at the size the list
  // opened with): a resize fills them from above.
  App_run typed_ahead = run_app(fixture_catalogue(), {},
                                {KEY_ENTER, of('m'), of('l'), of('t'), PC_EVENT_RESIZE,
                                 20 << 8 | 60, PC_EVENT_RESIZE, 25 << 8 | 80});
  const Screen &filled = typed_ahead.at_end();
  EXPECT_NE(filled.row(3).find("Abelard Tools"), std::string::npos) << filled.dump();
  EXPECT_NE(filled.row(9).find("Twin Oaks Software"), std::string::npos);
  EXPECT_EQ(filled.attribute(9, 5), 0x70) << "still highlighted";
}

// A result list shows its scroll bar whenever results are hidden: after
// shrinking from a size at which all of them fitted too.
TEST(ResizeBetweenKeys, ShrunkResultsShowTheirScrollBar) {
  std::string folder = fixture_many_catalogue();
  App_run tall = run_app(folder, {}, script({hub_search(), keys::resize(40, 120)}));
  EXPECT_TRUE(tall.at_end().shows("21 records match")) << "all fetched at 120x40\n"
                                                       << tall.at_end().dump();
  App_run back =
      run_app(folder, {}, script({hub_search(), keys::resize(40, 120), keys::resize(25, 80)}));
  const Screen &shrunk = back.at_end();
  EXPECT_TRUE(shrunk.shows("Hub 19")) << shrunk.dump();
  EXPECT_FALSE(shrunk.shows("Hub 20"));
  EXPECT_EQ(shrunk.text(21, 77, 1), "\x19") << "the bar's down arrow\n" << shrunk.dump();
  EXPECT_EQ(shrunk.text(4, 77, 1), "\xDB") << "its thumb";
}

// Windows behind the one in use keep their lines through any sizes: the
// product list behind a product shown from it, its highlight five rows down.
TEST(ResizeBetweenKeys, ListsBehindKeepTheirLines) {
  std::string folder = fixture_many_catalogue();
  Key_script shown =
      script({{KEY_ENTER, of('m')}, std::vector<uint16_t>(5, KEY_DOWN), {KEY_ENTER}});
  App_run plain = run_app(folder, {}, shown);
  App_run cycled = run_app(folder, {},
                           script({shown, keys::resize(40, 120), keys::resize(12, 40),
                                   keys::resize(6, 20), keys::resize(1, 1), keys::resize(25, 80)}));
  expect_same_screen(cycled.at_end(), plain.at_end(), "product shown from the list, through 1x1");
}

// An open entry goes with the window it stands on: the criteria window moves
// to the top of a 60x20 screen, and the NAME entry, its text and cursor and
// the And/Or field that follows stand on its NAME row, as they do on a
// screen that had that size from the start.
TEST(ResizeBetweenKeys, OpenEntriesMoveWithTheirWindow) {
  std::string folder = fixture_catalogue();
  std::vector<uint16_t> criteria = {KEY_ENTER, of('s'), of('m')};
  App_run fresh = run_app(folder, {}, script({criteria, typed("hp")}), screen_sized(20, 60));
  int name_row = fresh.at_end().row_of("hp");
  ASSERT_EQ(name_row, 3) << fresh.at_end().dump();
  App_run typing = run_app(folder, {}, script({criteria, typed("hp"), keys::resize(20, 60)}));
  const Screen &moved = typing.at_end();
  EXPECT_EQ(moved.row_of("hp"), name_row) << "moved while typing\n" << moved.dump();
  EXPECT_EQ(moved.cursor.row, name_row);
  EXPECT_EQ(moved.cursor.column, fresh.at_end().cursor.column);
  EXPECT_TRUE(moved.cursor_shown());
  App_run answered =
      run_app(folder, {}, script({criteria, keys::resize(20, 60), typed("hp"), {KEY_ENTER}}));
  const Screen &and_or = answered.at_end();
  EXPECT_EQ(and_or.row_of("hp"), name_row) << "typed after the move\n" << and_or.dump();
  EXPECT_EQ(and_or.row_of("And/Or:"), name_row);
  EXPECT_EQ(and_or.cursor.row, name_row) << "the And/Or field on the same row";
}

namespace {

uint64_t fake_now = 0;
uint64_t fake_clock() { return fake_now += 100; }

} // namespace

// A resize while a long search runs is drawn at once: a manuf1 of 20,000,000
// entries that the NAME criterion walks whole; the screen shrinks to 60x20
// while "Searching" shows. Before Esc stops the search the progress window
// stands centred on the new screen with the help bar on its bottom row, and
// the menu then comes back at the new size.
TEST(ResizeBetweenKeys, LongSearchFollowsTheScreen) {
  std::string folder = fixture_catalogue();
  fixture_hostile_manuf1(folder);
  progress_clock_set(fake_clock); // the program's child inherits it
  App_run run = run_app(folder, {},
                        script({{KEY_ESC, KEY_ENTER, of('s'), of('m')},
                                name_criterion("zzz"),
                                {of('y')},
                                keys::resize(20, 60),
                                step("working"),
                                {KEY_ESC},
                                step("menu"),
                                {of('q')}}));
  progress_clock_set(nullptr);
  EXPECT_EQ(run.status, 0);
  const Screen &working = run.at("working");
  ASSERT_EQ(working.rows.size(), 20u) << working.dump();
  int gage = working.row_of(" Searching ");
  EXPECT_GE(gage, 7) << working.dump();
  EXPECT_LE(gage, 9);
  EXPECT_TRUE(working.shows("Esc stops the search"));
  EXPECT_NE(working.row(19).find("Working"), std::string::npos)
      << "the help bar on the new bottom row";
  const Screen &menu = run.at("menu");
  EXPECT_FALSE(menu.shows(" Searching ")) << menu.dump();
  EXPECT_EQ(menu.row_of("Quit Program"), 7) << menu.dump();
  std::filesystem::remove_all(folder);
}
