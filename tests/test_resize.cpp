// The whole program on the simulated PC when the screen changes size between
// keys: in the main menu, on the browse screens, in their lists, finds,
// entries, messages and searches.
// Groups: Resize.GrownAgreesWithAFreshStart (every screen after a resize
// cell for cell as a program started at the new size shows it), Resize.
// ShrunkAndGrownBack (the 80x25 screen back cell for cell; while small the
// help bar on the bottom row and every window inside), Resize.Bursts (several
// changes in a row end in one screen), Resize.TallerLists (lists, result
// lists and the product window take the rows down to the help bar),
// Resize.ExtremeSizesOnTheWay (1 x 1 to 255 x 255 and back).
#include <gtest/gtest.h>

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
      {"type-ahead in the list", {KEY_ENTER, of('m'), of('l'), of('t')}, {of('w')}},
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
  for (const Case &c : cases()) {
    App_run resized = run_app(folder, {}, script({c.before, keys::resize(40, 100), c.after}));
    App_run fresh = run_app(folder, {}, script({c.before, c.after}), screen_sized(40, 100));
    expect_same_screen(resized.at_end(), fresh.at_end(), c.name);
    EXPECT_EQ(resized.status, fresh.status) << c.name;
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
