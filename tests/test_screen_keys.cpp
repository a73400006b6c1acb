// Screen key tables and the F1 help window derived from them.
// Suites: ScreenKeysTable (dispatch and help-bar words from a table, rows
// that hold for one form only, a bar cut to its buffer), ScreenKeysHelp (the
// whole program: F1 on every kind of screen shows "Help" with that screen's
// keys, and Esc or F1 gives the screen back cell for cell with its cursor;
// `?` as F1 wherever nothing is typed; the title row's F1 Help on every
// screen; the help bars unchanged at 80x25; small and one-cell screens).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/dialog/screen_keys.h"
#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"

using keys::of;
using keys::typed;

namespace {

enum { act_next = 1, act_quit = 2 };
enum : unsigned { WIDE = 1 };

const Screen_keys_row sample_rows[] = {
    {act_next, {KEY_N, KEY_LOWER_N}, "/HN/Next", "N", "the next one", 0},
    {SCREEN_KEYS_OTHER, {}, "/HArrows/N move", "Up Down", "move", WIDE},
    {SCREEN_KEYS_OTHER, {}, nullptr, "A-Z", "type-ahead", 0},
    {act_quit, {KEY_ESC}, "/HESC/N Quit", "Esc", "leave", 0},
};
const Screen_keys sample = {sample_rows, std::size(sample_rows), "  ", "notes"};

} // namespace

TEST(ScreenKeysTable, DispatchAndBar) {
  EXPECT_EQ(screen_keys_action(sample, KEY_N), act_next);
  EXPECT_EQ(screen_keys_action(sample, KEY_LOWER_N), act_next);
  EXPECT_EQ(screen_keys_action(sample, KEY_ESC), act_quit);
  EXPECT_EQ(screen_keys_action(sample, KEY_UP), SCREEN_KEYS_OTHER) << "told of, not dispatched";
  EXPECT_EQ(screen_keys_action(sample, 0), SCREEN_KEYS_OTHER) << "0 ends a row's codes";
  EXPECT_EQ(screen_keys_action(sample, KEY_F1), SCREEN_KEYS_OTHER);

  char bar[80];
  screen_keys_bar(sample, bar, sizeof bar);
  EXPECT_STREQ(bar, "/HN/Next  /HArrows/N move  /HESC/N Quit");
  screen_keys_bar(sample, bar, sizeof bar, 0);
  EXPECT_STREQ(bar, "/HN/Next  /HESC/N Quit") << "a row for one form only drops out";
  screen_keys_bar(sample, bar, 14);
  EXPECT_STREQ(bar, "/HN/Next") << "cut: the words that fit";
}

namespace {

struct Case {
  const char *name;
  Key_script leading; // the keys that lead to the screen
  const char *keys;   // a key the help names, as it says it
  const char *says;   // and something it says of this screen
  bool typing;        // text is typed there: ? is a character
};

constexpr bool TYPED = true, KEYED = false;

std::vector<Case> cases() {
  Key_script criteria = {KEY_ENTER, of('s'), of('m')};
  return {
      {"main menu", {KEY_ENTER}, "Enter", "Q Quit Program", KEYED},
      {"search menu", {KEY_ENTER, of('s')}, "Esc", "R Return to Previous Menu", KEYED},
      {"manufacturer screen", {KEY_ENTER, of('m')}, "+", "further phone numbers", KEYED},
      {"manufacturer list", {KEY_ENTER, of('m'), of('l')}, "A-Z Space", "Type-ahead", KEYED},
      {"type-ahead typed",
       {KEY_ENTER, of('m'), of('l'), of('t')},
       "Backspace",
       "Type-ahead",
       KEYED},
      {"phones",
       {KEY_ENTER, of('m'), of('n'), of('n'), of('n'), of('n'), of('+')},
       "Esc",
       "close the phone list",
       KEYED},
      {"find menu", {KEY_ENTER, of('m'), of('f')}, "Left Right", "N Name, T Type", KEYED},
      {"find entry", {KEY_ENTER, of('m'), of('f'), KEY_ENTER}, "Ins", "company name", TYPED},
      {"type menu", {KEY_ENTER, of('m'), of('f'), of('t')}, "a letter", "S SV", KEYED},
      {"product screen", {KEY_ENTER, of('p')}, "L", "list those of one type", KEYED},
      {"manufacturer screen from M",
       {KEY_ENTER, of('p'), of('m')},
       "Esc",
       "back to the product screen",
       KEYED},
      {"product list", {KEY_ENTER, of('p'), of('l')}, "A-Z 0-9 Space", "Type-ahead", KEYED},
      {"product find entry", {KEY_ENTER, of('p'), of('f'), of('p')}, "Enter", "platform", TYPED},
      {"search criteria", criteria, "Backspace", "A criterion", TYPED},
      {"And/Or field", script({criteria, typed("o"), {KEY_ENTER}}), "Enter", "O and Enter", TYPED},
      {"proceed question", script({criteria, name_criterion("o")}), "N Esc", "ignored", KEYED},
      {"result list", script({criteria, name_criterion("o"), {of('y')}}), "End", "looks for more",
       KEYED},
  };
}

// The screen given back: every cell, and the cursor exactly (its place and
// its shape as the BIOS keeps them).
void expect_same(const Screen &got, const Screen &wanted, const std::string &what) {
  expect_same_screen(got, wanted, what);
  EXPECT_EQ(got.cursor.column, wanted.cursor.column) << what;
  EXPECT_EQ(got.cursor.start, wanted.cursor.start) << what;
  EXPECT_EQ(got.cursor.end, wanted.cursor.end) << what;
}

// Whether a row of the help window begins with the key names and says them.
bool names(const Screen &screen, const std::string &keys) {
  for (const std::string &row : screen.rows)
    if (row.find(" " + keys + " ") != std::string::npos)
      return true;
  return false;
}

} // namespace

TEST(ScreenKeysHelp, EveryScreenAndBackExactly) {
  std::string folder = fixture_catalogue();
  for (const Case &c : cases()) {
    for (uint16_t close : {KEY_ESC, KEY_F1}) {
      std::string what = std::string(c.name) + (close == KEY_ESC ? ", Esc" : ", F1");
      App_run run =
          run_app(folder, {}, script({c.leading, step("under"), {KEY_F1}, step("help"), {close}}));
      const Screen &under = run.at("under");
      const Screen &help = run.at("help");
      ASSERT_FALSE(under.shows_under_title(" Help ")) << what << "\n" << under.dump();
      EXPECT_TRUE(help.shows_under_title(" Help ")) << what << "\n" << help.dump();
      EXPECT_TRUE(names(help, c.keys)) << what << ": " << c.keys << "\n" << help.dump();
      EXPECT_TRUE(help.shows(c.says)) << what << ": " << c.says << "\n" << help.dump();
      EXPECT_TRUE(help.shows("F1 or Esc closes this help.")) << what << "\n" << help.dump();
      EXPECT_EQ(help.row(24), under.row(24)) << what << ": the help bar stays";
      EXPECT_FALSE(help.cursor_shown()) << what;
      expect_same(run.at_end(), under, what);
    }
  }
}

// `?` is F1 wherever nothing is typed: the same window over the same screen,
// and `?` again gives the screen back; in an entry it is a character typed.
TEST(ScreenKeysHelp, QuestionMarkWhereNothingIsTyped) {
  std::string folder = fixture_catalogue();
  for (const Case &c : cases()) {
    std::string what = c.name;
    App_run f1 = run_app(folder, {}, script({c.leading, {KEY_F1}}));
    App_run asked = run_app(
        folder, {}, script({c.leading, step("under"), {of('?')}, step("asked"), {of('?')}}));
    const Screen &under = asked.at("under"), &shown = asked.at("asked");
    if (c.typing) {
      EXPECT_FALSE(shown.shows_under_title(" Help ")) << what << "\n" << shown.dump();
      EXPECT_EQ(shown.text(under.cursor.row, under.cursor.column, 1), "?")
          << what << ": typed where the cursor was\n"
          << shown.dump();
    } else {
      expect_same(shown, f1.at_end(), what + ": ? shows what F1 shows");
      expect_same(asked.at_end(), under, what + ": ? closes it");
    }
  }
}

// Every screen names F1 Help at the right end of the title row, F1 in the
// hot-key colour on the title's background, the help window too; the rest
// of the row is the title's.
TEST(ScreenKeysHelp, TitleRowNamesF1OnEveryScreen) {
  std::string folder = fixture_catalogue();
  const std::string title = " Zorvik! Ver 2.00";
  const std::string row = title + std::string(72 - title.size(), ' ') + "F1 Help ";
  const uint8_t plain = 0x30, hot = 0x34; // black and red on cyan
  for (const Case &c : cases()) {
    App_run run = run_app(folder, {}, script({c.leading, step("screen"), {KEY_F1}, step("help")}));
    for (const char *at : {"screen", "help"}) {
      const Screen &screen = run.at(at);
      std::string what = std::string(c.name) + ", " + at;
      EXPECT_EQ(screen.row(0), row) << what;
      for (size_t column = 0; column < 80; column++)
        EXPECT_EQ(screen.attribute(0, column), column == 72 || column == 73 ? hot : plain)
            << what << ", column " << column;
    }
  }
}

// The help bars at 80x25 are the program's own texts, mark-up taken out.
TEST(ScreenKeysHelp, HelpBarsAsWritten) {
  std::string folder = fixture_catalogue();
  struct Bar {
    std::vector<uint16_t> keys;
    std::string text;
  };
  const Bar bars[] = {
      {{KEY_ENTER}, "Use \x18 \x19 to move  \x11\xC4\xD9 to select"},
      {{KEY_ENTER, of('s')}, "Use \x18 \x19 to move  \x11\xC4\xD9 to select  Esc to exit"},
      {{KEY_ENTER, of('m')}, "Next  Previous  List  Find  +Phones  \x11\xC4\xD9 Product  ESC Quit"},
      // The product screen names M, its manufacturer's screen, which M opens
      // with the manufacturer screen's own bar.
      {{KEY_ENTER, of('p')}, "Next  Previous  List  Find  +Phones  Maker  ESC Quit"},
      {{KEY_ENTER, of('p'), of('m')},
       "Next  Previous  List  Find  +Phones  \x11\xC4\xD9 Product  ESC Quit"},
      {{KEY_ENTER, of('m'), of('l')},
       "Use \x18 \x19 Home End PgUp PgDn to move   \x11\xC4\xD9 to select   ESC Quit"},
      {{KEY_ENTER, of('m'), of('n'), of('n'), of('n'), of('n'), of('+')},
       "Use \x18 \x19 Home End PgUp PgDn to move  ESC to continue"},
  };
  for (const Bar &bar : bars) {
    App_run run = run_app(folder, {}, bar.keys);
    std::string row = run.at_end().row(24);
    size_t first = row.find_first_not_of(' '), last = row.find_last_not_of(' ');
    ASSERT_NE(first, std::string::npos) << bar.text;
    EXPECT_EQ(row.substr(first, last - first + 1), bar.text) << run.at_end().dump();
    EXPECT_LE(first - (80 - bar.text.size()) / 2, 1u) << "centred: " << bar.text;
  }
  // A horizontal menu's bar starts at column 1, its menu on the same row.
  App_run find = run_app(folder, {}, {KEY_ENTER, of('m'), of('f')});
  EXPECT_EQ(find.at_end().row(24).find("\x11\xC4\xD9 to select  Esc to exit   "), 1u)
      << find.at_end().dump();
}

// The product search's criteria and the find by type tell how the ids are
// written, below the keys (End reads on to them at 80 x 25); no other help
// does, and Esc gives the screen back exactly.
TEST(ScreenKeysHelp, TheProductSearchAndTheTypeFindTellHowIdsAreWritten) {
  std::string folder = fixture_catalogue();
  struct Case {
    const char *name;
    Key_script leading;
    std::vector<std::string> ids; // what it says of them; none where nothing is said
  } cases[] = {
      {"product criteria",
       {KEY_ENTER, of('s'), of('p')},
       {"00:1B:21:3A:4F:10", "70-B3-D5-1D-7", "046d:c52b", "TYPE DEL"}},
      {"type find", {KEY_ENTER, of('p'), of('f'), of('t')}, {"00-1B-21", "046d:c52b", "(DEL)"}},
      {"manufacturer criteria", {KEY_ENTER, of('s'), of('m')}, {}},
      {"platform find", {KEY_ENTER, of('p'), of('f'), of('p')}, {}},
  };
  for (const Case &c : cases) {
    App_run run = run_app(
        folder, {},
        script(
            {c.leading, step("under"), {KEY_F1}, step("help"), {KEY_END}, step("end"), {KEY_ESC}}));
    const Screen &help = run.at("help"), &end = run.at("end");
    ASSERT_TRUE(help.shows_under_title(" Help ")) << c.name << "\n" << help.dump();
    for (const std::string &said : c.ids)
      EXPECT_TRUE(help.shows(said) || end.shows(said)) << c.name << ": " << said << "\n"
                                                       << help.dump() << end.dump();
    for (const char *never : {"00:1B:21:3A:4F:10", "046d:c52b"}) {
      if (c.ids.empty()) {
        EXPECT_FALSE(help.shows(never) || end.shows(never)) << c.name << "\n" << end.dump();
      }
    }
    EXPECT_TRUE(end.shows("F1 or Esc closes this help.")) << c.name << "\n" << end.dump();
    expect_same(run.at_end(), run.at("under"), c.name);
  }
}

// A screen too small for the text: the window fits, the text scrolls, and
// the screen comes back; on one cell nothing breaks.
TEST(ScreenKeysHelp, SmallScreens) {
  std::string folder = fixture_catalogue();
  std::vector<uint16_t> to_list = {KEY_ENTER, of('m'), of('l')};
  App_run small = run_app(folder, {},
                          script({to_list,
                                  step("list"),
                                  {KEY_F1},
                                  step("opened"),
                                  {KEY_PGDN, KEY_END},
                                  step("read on"),
                                  {KEY_DOWN, KEY_UP, KEY_ESC}}),
                          screen_sized(12, 40));
  const Screen &opened = small.at("opened");
  EXPECT_TRUE(opened.shows_under_title(" Help ")) << opened.dump();
  const Screen &read_on = small.at("read on");
  EXPECT_TRUE(read_on.shows("closes this help")) << "End shows the last line\n" << read_on.dump();
  EXPECT_FALSE(opened.shows("closes this help")) << opened.dump();
  expect_same(small.at_end(), small.at("list"), "12 x 40");

  // Shrunk to a sliver or one cell while the list shows (the resize is one
  // key read of the script): a frame that fits shows, and F1 again gives the
  // screen back; where none fits, F1 shows nothing.
  for (auto [rows, columns] : {std::pair{1u, 1u}, {1u, 80u}, {25u, 1u}, {3u, 10u}}) {
    App_run tiny =
        run_app(folder, {},
                script({to_list, keys::resize(rows, columns), step("resized"), {KEY_F1, KEY_F1}}));
    std::string what = std::to_string(rows) + " x " + std::to_string(columns);
    ASSERT_EQ(tiny.screens.size(), to_list.size() + 5) << what << tiny.errors;
    expect_same(tiny.at_end(), tiny.at("resized"), what);
  }
}
