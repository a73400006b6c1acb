// A new user's walk through the program: what each screen tells them, taken
// at its word and held against what the program then does.
//
//   WalkthroughHelp    - what the F1 window says of leaving and quitting is
//                        what Esc and Quit Program do on that screen
//   WalkthroughResults - a long result list paged down and then grown
//   WalkthroughStop    - Esc while Searching shows, with keys typed before it
#include <gtest/gtest.h>

#include "app/dialog/progress.h"
#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"

using keys::of;
using keys::typed;

// ----------------------------------------------------------- WalkthroughHelp

// On the main menu Esc does nothing, so its help cannot send the user back
// to the main menu with Esc: it says to choose Quit Program (or press Q).
TEST(WalkthroughHelp, MainMenuTellsHowToQuitFromItself) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {}, script({{KEY_ENTER, KEY_F1}}));
  const Screen &help = run.at_end();
  ASSERT_TRUE(help.shows_under_title(" Help ")) << help.dump();
  EXPECT_TRUE(help.shows("does nothing here")) << help.dump();
  EXPECT_FALSE(help.shows("go back to the main menu")) << help.dump();
  EXPECT_TRUE(help.shows("choose Quit Program")) << help.dump();

  // What it says holds: Q there ends the program.
  App_run quit = run_app(folder, {}, script({{KEY_ENTER, KEY_F1, KEY_ESC, of('q')}}));
  EXPECT_EQ(quit.status, 0);
}

// Menus that Esc closes keep telling the way back to the main menu.
TEST(WalkthroughHelp, SearchMenuStillSendsBackWithEsc) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {}, script({{KEY_ENTER, of('s'), KEY_F1}}));
  const Screen &help = run.at_end();
  ASSERT_TRUE(help.shows_under_title(" Help ")) << help.dump();
  EXPECT_TRUE(help.shows("go back to the main menu with Esc")) << help.dump();
}

// The result list's help says nothing the frame below it contradicts: once
// the bottom of the frame gives the number of matches, End still does
// nothing, but not because that number is open.
TEST(WalkthroughHelp, ResultListEndAgreesWithTheCount) {
  std::string folder = fixture_catalogue();
  std::vector<uint16_t> criteria = {KEY_ENTER, of('s'), of('m')};
  App_run run = run_app(folder, {}, script({criteria, name_criterion("o"), {of('y'), KEY_F1}}));
  const Screen &help = run.at_end();
  ASSERT_TRUE(help.shows_under_title(" Help ")) << help.dump();
  ASSERT_TRUE(help.shows(" records match ") || help.shows(" record matches ")) << help.dump();
  EXPECT_TRUE(help.shows(" End ")) << help.dump();
  EXPECT_FALSE(help.shows("how many records match is")) << help.dump();
}

// ------------------------------------------------------- WalkthroughResults

namespace {

// One maker with 120 products named Hub 001 to Hub 120: more results than a
// few pages of the list hold.
std::string hundred_twenty_hubs() {
  std::string makers = "code,name,address1,address2,address3,phone_800,phone_reg,phone_fax,"
                       "phone_bbs,phone_sup,company_type,comments\n"
                       "1,Hubworks,1 Mill Road,,,,,,,,SD,\n";
  std::string products = "manuf_code,name,platform,type,price,notes\n";
  for (int i = 1; i <= 120; i++) {
    char line[64];
    snprintf(line, sizeof line, "1,Hub %03d,DOS,Network,10.00,\n", i);
    products += line;
  }
  return fixture_catalogue(makers, products, "manuf_code,label,number\n");
}

// How many rows of the screen show a result line.
int result_rows(const Screen &screen) {
  int shown = 0;
  for (const std::string &row : screen.rows)
    if (row.find("Hub ") != std::string::npos)
      shown++;
  return shown;
}

} // namespace

// Paged down past what the first pages fetched and then grown, the result
// list fetches what its new rows show: no blank rows while results remain,
// and near the end the rows fill from above; the highlight stays on its
// result.
TEST(WalkthroughResults, PagedDownThenGrownFillsItsRows) {
  std::string folder = hundred_twenty_hubs();
  struct Case {
    int pages;               // PgDn pressed at 80x25
    const char *highlighted; // the result then highlighted
    const char *last;        // the last result shown at 120x50
  };
  for (const Case &c : {Case{2, "Hub 039", "Hub 082"}, Case{5, "Hub 096", "Hub 120"}}) {
    Key_script paged = script({{KEY_ENTER, of('s'), of('p')},
                               typed("hub"),
                               {KEY_ENTER, KEY_ESC, KEY_ENTER, KEY_ENTER, KEY_ENTER, of('y')},
                               std::vector<uint16_t>(static_cast<size_t>(c.pages), KEY_PGDN)});
    App_run grown = run_app(folder, {}, script({paged, keys::resize(50, 120)}));
    const Screen &tall = grown.at_end();
    std::string what = std::to_string(c.pages) + " pages down, 120x50\n" + tall.dump();
    // The list's rows run from row 3 to the one above its bottom frame, the
    // lowest on the screen (the criteria window's is higher up).
    int frame = -1;
    for (size_t r = 0; r < tall.rows.size(); r++)
      if (tall.rows[r].find("\xC8\xCD") != std::string::npos)
        frame = static_cast<int>(r);
    ASSERT_GT(frame, 3) << what;
    EXPECT_EQ(result_rows(tall), frame - 3) << what;
    EXPECT_NE(tall.row(static_cast<size_t>(frame - 1)).find(c.last), std::string::npos) << what;
    int at = tall.row_of(c.highlighted);
    ASSERT_GT(at, 0) << what;
    size_t column = tall.row(static_cast<size_t>(at)).find(c.highlighted);
    EXPECT_NE(tall.attribute(static_cast<size_t>(at), column),
              tall.attribute(static_cast<size_t>(at + 1), column))
        << "the highlight stays: " << what;
  }
}

// ---------------------------------------------------------- WalkthroughStop

namespace {

uint64_t walk_now = 0;
uint64_t walk_clock() { return walk_now += 100; } // the gage comes at the third tick

// An invented catalogue of n manufacturers, made by the builder.
std::string synthetic_folder(long n) {
  std::string folder = test_folder();
  std::string command = std::string(ZORVIK_BIN_DIR) + "/zorvik-mkdb synthetic " +
                        std::to_string(n) + " '" + folder + "' >/dev/null 2>&1";
  EXPECT_EQ(system(command.c_str()), 0) << command;
  return folder;
}

bool some_screen_shows(const App_run &run, const std::string &text) {
  for (const Screen &screen : run.screens)
    if (screen.shows(text))
      return true;
  return false;
}

} // namespace

// The user pages down while the search is still running, then presses Esc:
// the Esc behind the PgDn stops the search, which lists what it found (it
// used to run on to the end, and the Esc then closed the finished list).
TEST(WalkthroughStop, EscBehindAnotherKeyStopsTheSearch) {
  std::string folder = synthetic_folder(40000);
  Key_script search =
      script({{KEY_ENTER, of('s'), of('m')},
              typed("quinquin"),
              {KEY_ENTER, KEY_ESC, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, of('y')}});
  progress_clock_set(walk_clock); // the program's child inherits it
  App_run run = run_app(folder, {}, script({search, {KEY_PGDN, KEY_ESC, KEY_ESC, of('q')}}));
  progress_clock_set(nullptr);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(some_screen_shows(run, " Stopped: ")) << run.at_end().dump();
}

// A result shown from a paged-down list, the terminal resized while it is
// shown: any key brings the list back where it was (it came back at its
// first result), and at a taller size with every row filled.
TEST(WalkthroughResults, ListComesBackWhereItWasAfterAResize) {
  std::string folder = hundred_twenty_hubs();
  Key_script paged = script({{KEY_ENTER, of('s'), of('p')},
                             typed("hub"),
                             {KEY_ENTER, KEY_ESC, KEY_ENTER, KEY_ENTER, KEY_ENTER, of('y'),
                              KEY_PGDN, KEY_PGDN, KEY_DOWN}});
  App_run plain = run_app(folder, {}, paged);
  ASSERT_TRUE(plain.at_end().shows("Hub 040")) << plain.at_end().dump();

  App_run cycled =
      run_app(folder, {},
              script({paged, {KEY_ENTER}, keys::resize(50, 120), keys::resize(25, 80), {of('x')}}));
  expect_same_screen(cycled.at_end(), plain.at_end(), "shown, 120x50, 80x25, a key");

  App_run tall =
      run_app(folder, {}, script({paged, {KEY_ENTER}, keys::resize(50, 120), {of('x')}}));
  const Screen &back = tall.at_end();
  EXPECT_TRUE(back.shows("Hub 040")) << back.dump();
  EXPECT_EQ(result_rows(back), 44) << "every row of the list at 120x50\n" << back.dump();
}
