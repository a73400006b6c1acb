// A new user's walk through the program: what each screen tells them, taken
// at its word and held against what the program then does.
//
//   WalkthroughHelp - what the F1 window says of leaving and quitting is
//                     what Esc and Quit Program do on that screen
#include <gtest/gtest.h>

#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"

using keys::of;

// ----------------------------------------------------------- WalkthroughHelp

// On the main menu Esc does nothing, so its help cannot send the user back
// to the main menu with Esc: it says to choose Quit Program (or press Q).
TEST(WalkthroughHelp, MainMenuTellsHowToQuitFromItself) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {}, script({{KEY_ENTER, KEY_F1}}));
  const Screen &help = run.at_end();
  ASSERT_TRUE(help.shows(" Help ")) << help.dump();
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
  ASSERT_TRUE(help.shows(" Help ")) << help.dump();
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
  ASSERT_TRUE(help.shows(" Help ")) << help.dump();
  ASSERT_TRUE(help.shows(" records match ") || help.shows(" record matches ")) << help.dump();
  EXPECT_TRUE(help.shows(" End ")) << help.dump();
  EXPECT_FALSE(help.shows("how many records match is")) << help.dump();
}
