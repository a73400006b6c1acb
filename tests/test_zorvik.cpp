// The whole program on the simulated PC: start-up, the application object,
// the main menu, the search menu, the about box and the ways it ends.
// Groups: Startup (options, usage, the title bar, colour schemes, missing
// files and their warnings, exit statuses), MainMenu (choices, Esc, Quit),
// SearchMenu (Return and Esc), About (pages and closing keys).
#include "app/zorvik.h"

#include <gtest/gtest.h>

#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"

using keys::Enter;
using keys::Esc;
using keys::of;

static const char usage_text[] = "Usage:  ZORVIK /M /C /S /B\n"
                                 "where   /M   force monochrome mode\n"
                                 "        /C   force color mode\n"
                                 "        /S   use CGA with snow-supression\n"
                                 "        /B   use BIOS screen I/O\n";

// The keys that close the about box shown at start-up.
static const std::vector<uint16_t> past_about = {Enter};

TEST(Startup, BadOptionsPrintTheUsage) {
  std::string folder = fixture_catalogue();
  for (const char *option : {"/x", "/", "M", "-m"}) {
    App_run run = run_app(folder, {"/M", option}, {});
    EXPECT_EQ(run.status, 1) << option;
    EXPECT_EQ(run.output, usage_text) << option;
    ASSERT_EQ(run.screens.size(), 1u) << "no key was asked for";
    for (const std::string &row : run.after_exit().rows)
      EXPECT_EQ(row, std::string(80, ' ')) << option << ": nothing was shown";
  }
}

TEST(Startup, TitleAboutMenuAndQuit) {
  std::string folder = fixture_catalogue();
  struct Case { std::vector<std::string> options; uint8_t title; uint8_t backdrop; };
  const Case cases[] = {
      {{}, 0x30, 0xB1}, {{"/C"}, 0x30, 0xB1}, {{"/m"}, 0x70, 0xC5}, {{"/C", "/M"}, 0x70, 0xC5},
      {{"/B"}, 0x30, 0xB1}, {{"/S"}, 0x30, 0xB1},
  };
  for (const Case &c : cases) {
    App_run run = run_app(folder, c.options, script({past_about, {of('q')}}));
    EXPECT_EQ(run.status, 0);
    const Screen &about = run.before(0);
    EXPECT_EQ(about.text(0, 0, 18), " Zorvik! Ver 2.00 ");
    EXPECT_EQ(about.attribute(0, 0), c.title);
    EXPECT_EQ(about.attribute(0, 79), c.title);
    EXPECT_EQ(static_cast<uint8_t>(about.row(1)[0]), c.backdrop);
    EXPECT_TRUE(about.shows("Zorvik!") && about.shows("Version 2.00") && about.shows("PgDn for more ..."));
    EXPECT_TRUE(about.shows("Press any key to continue ..."));
    const Screen &menu = run.before(1);
    EXPECT_FALSE(menu.shows("Version 2.00"));
    for (const char *label : {"Manufacturers", "Products", "Search Menu", "About...", "Quit Program"})
      EXPECT_TRUE(menu.shows(label)) << label << "\n" << menu.dump();
    EXPECT_EQ(run.after_exit().row(0), std::string(80, ' ')) << "screen given back";
  }
}

TEST(Startup, MissingIndexStopsWithItsWarnings) {
  std::string folder = fixture_catalogue();
  struct Case { const char *file; std::vector<std::string> windows; };
  const Case cases[] = {
      {"prod1.idx", {"Warning: Index::open: Problem openinig index file", "DOS Error: 2",
                     "Warning: Zorvik::open_files: Problem openinig product index 1",
                     "Fatal: main: Unable to open database files"}},
      {"manuf2.idx", {"Warning: Index::open: Problem openinig index file",
                      "Warning: Zorvik::open_files: Problem openinig manifacturers alpha index",
                      "Fatal: main: Unable to open database files"}},
      {"phones.dat", {"Warning: Zorvik::open_files: Problem openinig phones database",
                      "Fatal: main: Unable to open database files"}},
  };
  for (const Case &c : cases) {
    std::string missing = folder + c.file;
    ASSERT_EQ(rename(missing.c_str(), (missing + ".away").c_str()), 0);
    App_run run = run_app(folder, {}, {Enter, Enter, Enter, Enter, Enter});
    ASSERT_EQ(rename((missing + ".away").c_str(), missing.c_str()), 0);
    EXPECT_EQ(run.status, 1) << c.file;
    // Each report waits for a key in its own window, in this order.
    size_t screen = 0;
    for (const std::string &text : c.windows) {
      while (screen < run.screens.size() && !run.screens[screen].shows_wrapped(text))
        screen++;
      ASSERT_LT(screen, run.screens.size()) << c.file << ": " << text;
      EXPECT_TRUE(run.screens[screen].shows(" Program Error ")) << text;
    }
    EXPECT_FALSE(run.before(0).shows("Version 2.00")) << "no about box";
    EXPECT_EQ(run.after_exit().row(0), std::string(80, ' ')) << c.file << ": screen given back";
  }
}

TEST(Startup, RunningOutOfKeysEndsWithStatusOne) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {}, {Enter, of('m')});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.at_end().shows("Abelard Tools"));
  EXPECT_EQ(run.after_exit().row(0), std::string(80, ' '));
}

TEST(MainMenu, EscDoesNothingHotkeysAndEnterChoose) {
  std::string folder = fixture_catalogue();
  // Esc twice on the main menu, then Down x4 and Enter on Quit Program.
  App_run run = run_app(folder, {}, script({past_about, {Esc, Esc, keys::Down, keys::Down,
                                                          keys::Down, keys::Down, Enter}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.before(1).rows, run.before(3).rows) << "Esc left the menu as it was";
  for (uint16_t quit : {of('Q'), of('q')}) {
    App_run quick = run_app(folder, {}, {Enter, quit});
    EXPECT_EQ(quick.status, 0);
  }
}

TEST(MainMenu, ScreensComeBackToTheMenu) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {}, script({past_about, {of('m'), Esc, of('p'), Esc, of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.before(2).shows("Manufacturer Information"));
  EXPECT_FALSE(run.before(2).shows("Quit Program")) << "the menu is hidden while a screen runs";
  EXPECT_TRUE(run.before(3).shows("Quit Program"));
  EXPECT_FALSE(run.before(3).shows("Manufacturer Information"));
  EXPECT_TRUE(run.before(4).shows("Product Information"));
  EXPECT_TRUE(run.before(5).shows("Quit Program"));
  EXPECT_FALSE(run.before(5).shows("Product Information"));
}

TEST(SearchMenu, ReturnAndEscBringTheMainMenuBack) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {}, script({past_about, {of('s'), of('r'), of('s'), Esc, of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &main_menu = run.before(1), &search_menu = run.before(2);
  EXPECT_TRUE(search_menu.shows("Manufacturers File") && search_menu.shows("Return to Previous Menu"));
  EXPECT_EQ(search_menu.row(3), main_menu.row(3)) << "the main menu stays behind";
  EXPECT_EQ(run.before(3).rows, main_menu.rows) << "after Return";
  EXPECT_TRUE(run.before(4).shows("Return to Previous Menu"));
  EXPECT_EQ(run.before(5).rows, main_menu.rows) << "after Esc";
}

TEST(About, PagesAndClosingKeys) {
  std::string folder = fixture_catalogue();
  struct Case { std::vector<uint16_t> keys; std::vector<const char *> pages; };
  // From the main menu: A, then the keys; each page is checked before the
  // key that follows it.
  const Case cases[] = {
      {{keys::PgDn, keys::PgDn, of('x')}, {"PgDn for more", "Sales:", "Written by"}},
      {{keys::PgDn, keys::PgDn, keys::PgDn}, {"PgDn for more", "Sales:", "Written by"}},
      {{keys::PgDn, keys::PgUp}, {"PgDn for more", "Sales:"}},
      {{keys::Esc}, {"PgDn for more"}},
      {{keys::PgDn, Enter}, {"PgDn for more", "Sales:"}},
  };
  for (const Case &c : cases) {
    App_run run = run_app(folder, {}, script({past_about, {of('a')}, c.keys, {of('q')}}));
    EXPECT_EQ(run.status, 0);
    for (size_t i = 0; i < c.pages.size(); i++) {
      const Screen &page = run.before(2 + i);
      EXPECT_TRUE(page.shows(c.pages[i])) << i << "\n" << page.dump();
      EXPECT_TRUE(page.shows("Version 2.00"));
      EXPECT_TRUE(page.shows("Quit Program")) << "the main menu stays behind the box";
    }
    const Screen &closed = run.before(2 + c.keys.size());
    EXPECT_FALSE(closed.shows("Version 2.00")) << closed.dump();
    EXPECT_TRUE(closed.shows("Quit Program"));
  }
}
