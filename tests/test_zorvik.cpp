// The whole program on the simulated PC: start-up, the application object,
// the main menu, the search menu, the about box and the ways it ends.
// Groups: Startup (options, usage, missing files and their warnings).
#include "app/main.h"

#include <gtest/gtest.h>

#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"

static const char usage_text[] = "Usage:  ZORVIK /M /C /S /B\n"
                                 "where   /M   force monochrome mode\n"
                                 "        /C   force color mode\n"
                                 "        /S   use CGA with snow-supression\n"
                                 "        /B   use BIOS screen I/O\n";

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
