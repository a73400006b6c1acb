// Error reporting.
// Suites: ErrorWindow (texts and the DOS Error line in message-window mode),
// ErrorStream (the standard-error path before the screen manager exists),
// ErrorFatal (exit status 1), ErrorDatabase (warnings of db/ arrive through
// Error).
#include "app/dialog/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "db/base.h"
#include "lib/keycode.h"
#include "tests/helpers.h"

TEST(ErrorWindow, PrefixesAndTheSystemErrorLine) {
  struct Case {
    int kind;
    int system_error;
    const char *text;
    const char *expected;
  };
  // Selects the method to call. A note leaves out the system error even when errno is set, as the
  // third case shows.
  enum { note, warn };
  const Case cases[] = {
      {warn, ENOENT, "Index::open: Problem openinig index file",
       "Warning: Index::open: Problem openinig index file\nDOS Error: 2"},
      {warn, 0, "plain", "Warning: plain"},
      {note, ENOENT, "never the system line", "Note: never the system line"},
  };
  for (const Case &c : cases) {
    Report_capture capture;
    // Set just before the report, after the capture has been built, so that nothing in between can
    // change it.
    errno = c.system_error;
    if (c.kind == note)
      error.note(c.text);
    else
      error.warn(c.text);
    // Stops the test if no report came in, because reports()[0] would then read past the end.
    ASSERT_EQ(Report_capture::reports().size(), 1u);
    EXPECT_EQ(Report_capture::reports()[0], c.expected);
    EXPECT_STREQ(error.report, c.expected);
    EXPECT_EQ(errno, 0) << "every report clears errno";
  }
}

// The first warning uses up ENOENT by clearing errno, so the second has no DOS Error line although
// nothing here resets it.
TEST(ErrorWindow, SecondReportDoesNotRepeatTheSystemError) {
  Report_capture capture;
  errno = ENOENT;
  error.warn("first");
  error.warn("second");
  ASSERT_EQ(Report_capture::reports().size(), 2u);
  EXPECT_EQ(Report_capture::reports()[1], "Warning: second");
}

// Tried with both -1 and 0, because a warning that forced either value would pass a test of the
// other alone.
TEST(ErrorWindow, WarningLeavesStatusAlone) {
  Report_capture capture;
  error.status = -1;
  error.warn("x");
  EXPECT_EQ(error.status, -1);
  error.status = 0;
  error.warn("y");
  EXPECT_EQ(error.status, 0);
}

// Prefix and text come to 2009 characters before any DOS Error line, more than the buffer takes.
// The result must fill it up to the last byte, which holds the terminator.
TEST(ErrorWindow, LongTextsAreCutToTheReportBuffer) {
  Report_capture capture;
  std::string text(2000, 'x');
  errno = EIO;
  error.warn(text.c_str());
  EXPECT_EQ(strlen(error.report), sizeof error.report - 1);
  // Source and destination are the same buffer here, so writing the prefix first could destroy the
  // text being read. The check covers just the 9 characters of the prefix.
  error.warn(error.report); // the report passed back in
  EXPECT_EQ(std::string(error.report, 9), "Warning: ");
}

// A keyboard that counts the keys asked for.
static int keys_read = 0;
// The backend is static because the pointer outlives the call. It is a copy with key_read
// replaced, so the keyboard it came from stays as it was. The lambda has to be a plain function
// pointer and can't capture, which is why the count is kept in a static variable.
static const Pc_backend *counting_keyboard() {
  static Pc_backend backend = *enter_keyboard();
  backend.key_read = [](uint16_t *code) {
    keys_read++;
    *code = KEY_ENTER;
    return 0;
  };
  return &backend;
}

TEST(ErrorStream, ReportThenSystemErrorLineThenAKey) {
  const Pc_backend *previous = pc_backend_install(counting_keyboard());
  // The count is shared by the whole file and has to start from zero here.
  keys_read = 0;
  int16_t saved = error.use_window;
  error.use_window = 0;
  testing::internal::CaptureStderr();
  errno = ENOENT;
  error.warn("Dfile::open: gone");
  error.note("after");
  std::string output = testing::internal::GetCapturedStderr();
  // Mode and keyboard are global, so both go back before the checks for the sake of later tests.
  error.use_window = saved;
  pc_backend_install(previous);
  // On the stream the system error appears as its strerror text, whereas the window mode above
  // gives the number 2.
  EXPECT_EQ(output, std::string("Warning: Dfile::open: gone\nDOS Error: ") + strerror(ENOENT) +
                        "\nNote: after\n");
  EXPECT_EQ(keys_read, 2) << "each report waits for one key";
  EXPECT_EQ(errno, 0);
}

// Asking for window mode is not enough: while no window exists the report must still go to
// standard error.
TEST(ErrorStream, WindowModeWithoutAWindowStaysOnTheStream) {
  const Pc_backend *previous = pc_backend_install(enter_keyboard());
  int16_t saved = error.use_window;
  error.use_window = 1;
  testing::internal::CaptureStderr();
  error.note("no window yet");
  std::string output = testing::internal::GetCapturedStderr();
  error.use_window = saved;
  pc_backend_install(previous);
  EXPECT_EQ(output, "Note: no window yet\n");
}

TEST(ErrorFatal, ReportsAndEndsWithStatusOne) {
  // The statement runs in a child process, so the changed keyboard and mode never reach the other
  // tests. The anchors in the pattern rule out extra output before or after the report.
  EXPECT_EXIT(
      {
        pc_backend_install(enter_keyboard());
        error.use_window = 0;
        error.fatal("main: Unable to create window manager");
      },
      testing::ExitedWithCode(1), "^Fatal: main: Unable to create window manager\n$");
}

TEST(ErrorFatal, WithoutAKeyboardStillEndsWithStatusOne) {
  EXPECT_EXIT(
      {
        pc_backend_install(nullptr);
        error.use_window = 0;
        error.fatal("no keys");
      },
      testing::ExitedWithCode(1), "Fatal: no keys");
}

// Before the screen is taken over there may be no keyboard at all (no
// controlling terminal): the wait returns at once and the reports that follow
// still appear, down to the fatal one that ends the program.
TEST(ErrorFatal, WithoutAKeyboardEveryReportStillAppears) {
  // warn() has to return without a key, or fatal() would never be reached. The pattern accepts any
  // system text for ENXIO, and expects none after the fatal line because the warning has cleared
  // errno.
  EXPECT_EXIT(
      {
        pc_backend_install(nullptr);
        error.use_window = 0;
        errno = ENXIO;
        error.warn("Twin::Twin: Unable to initialize screewn manager");
        error.fatal("Unable to create window manager");
      },
      testing::ExitedWithCode(1),
      "^Warning: Twin::Twin: Unable to initialize screewn manager\nDOS Error: [^\n]*\n"
      "Fatal: Unable to create window manager\n$");
}

TEST(ErrorDatabase, WarningsOfTheDataLayerGoThroughError) {
  Report_capture capture;
  // Cleared so that an error number left by earlier code can't add a DOS Error line to the
  // expected text.
  errno = 0;
  db_warn("Index::get: Illegal mode");
  ASSERT_EQ(Report_capture::reports().size(), 1u);
  EXPECT_EQ(Report_capture::reports()[0], "Warning: Index::get: Illegal mode");
}
