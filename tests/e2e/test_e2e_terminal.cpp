// The real program against terminal faults found from outside, in a pseudo-
// terminal decoded by libvterm.
// Suite: E2eTerminal - Padding (no terminfo delay mark reaches the screen on
// any terminal type whose entries have them, at start, while running and at
// exit), Signals (every terminating signal gives the terminal back, mouse
// reporting off, before its default action), CtrlL (stray text written by
// another process is painted over), TinyTerminal (a 1x1 refusal names no stale
// system error), Mouse (reports in both forms as terminals send them; reporting
// off again at exit), MonochromeShadow (not brighter than what it covers).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/e2e/harness.h"

namespace {

const char *const PROGRAM = ZORVIK_BIN_DIR "/zorvik";

int row_of(const E2e_terminal &term, const std::string &text, int rows = 25) {
  for (int row = 0; row < rows; row++)
    if (term.row_text(row).find(text) != std::string::npos)
      return row;
  return -1;
}

// The screen column where text starts on row (row_text is UTF-8, so its
// byte offsets are no columns), or -1.
int column_of(const E2e_terminal &term, int row, const std::string &text) {
  std::string cells;
  for (int column = 0; column < 80; column++) {
    std::string t = term.cell(row, column).text;
    cells += t.size() == 1 ? t[0] : '?';
  }
  size_t at = cells.find(text);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

E2e_options with_term(const std::string &name, std::vector<std::string> environment = {}) {
  E2e_options options;
  options.term = name;
  options.environment = std::move(environment);
  return options;
}

void send_waiting(E2e_terminal &term, const std::string &bytes) {
  term.send(bytes);
  ASSERT_TRUE(term.wait_idle()) << testing::PrintToString(bytes);
}

// The main screen back, the cursor shown, the line discipline cooked, and
// mouse reporting off if it was ever switched on.
void expect_terminal_back(const E2e_terminal &term) {
  EXPECT_FALSE(term.alternate_screen());
  EXPECT_TRUE(term.cursor_visible());
  struct termios modes;
  ASSERT_TRUE(term.modes(&modes));
  EXPECT_TRUE((modes.c_lflag & ICANON) && (modes.c_lflag & ECHO));
  const std::string &out = term.output();
  size_t on = out.rfind("\x1b[?1000h");
  if (on != std::string::npos) {
    size_t off = out.rfind("\x1b[?1000l");
    EXPECT_TRUE(off != std::string::npos && off > on) << "mouse reporting switched off";
  }
}

} // namespace

TEST(E2eTerminal, Padding) {
  struct Case {
    const char *term;
    const char *lang;
  } cases[] = {{"vt100", "C.UTF-8"},    {"vt100", "C"}, {"vt220", "C"}, {"vt220", "C.UTF-8"},
               {"xterm-256color", "C"}, {"linux", "C"}, {"screen", "C"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.term) + " LANG=" + c.lang);
    E2e_terminal term({PROGRAM}, with_term(c.term, {std::string("LANG=") + c.lang, "LC_ALL="}));
    ASSERT_TRUE(term.wait_idle());
    send_waiting(term, "\r");
    send_waiting(term, "m");
    EXPECT_GE(row_of(term, "Manufacturer Information"), 0);
    send_waiting(term, "l");
    send_waiting(term, "\x1b");
    send_waiting(term, "\x1b");
    term.send("q");
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.exit_status(), 0);
    EXPECT_EQ(term.output().find("$<"), std::string::npos) << "a delay mark sent as text";
    for (int row = 0; row < 25; row++)
      EXPECT_EQ(term.row_text(row).find("$<"), std::string::npos) << row;
    expect_terminal_back(term);
  }
}

TEST(E2eTerminal, Signals) {
  const int signals[] = {SIGTERM,   SIGHUP,  SIGINT, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,
                         SIGALRM,   SIGFPE,  SIGILL, SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ,
                         SIGVTALRM, SIGPROF, SIGPWR, SIGABRT, SIGSEGV, SIGBUS};
  for (int number : signals) {
    SCOPED_TRACE(strsignal(number));
    E2e_terminal term({PROGRAM});
    ASSERT_TRUE(term.wait_idle());
    send_waiting(term, "\r");
    send_waiting(term, "m");
    ASSERT_TRUE(term.alternate_screen());
    term.send_signal(number);
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.exit_signal(), number) << "the default action still ends it";
    expect_terminal_back(term);
  }
}

// Another process writes over the screen; Ctrl-L paints the program's
// screen again, cell for cell, and the program goes on.
TEST(E2eTerminal, CtrlL) {
  E2e_terminal term({PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  send_waiting(term, "\r");
  send_waiting(term, "m");
  std::vector<std::string> before;
  for (int row = 0; row < 25; row++)
    before.push_back(term.row_text(row));
  int tty = open(("/proc/" + std::to_string(term.pid()) + "/fd/0").c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(tty, 0);
  const char stray[] = "\x1b[5;10HSTRAY TEXT\x1b[20;3HMORE";
  ASSERT_EQ(write(tty, stray, sizeof stray - 1), static_cast<ssize_t>(sizeof stray - 1));
  close(tty);
  ASSERT_TRUE(term.wait_output("MORE", 0));
  EXPECT_GE(row_of(term, "STRAY TEXT"), 0);
  send_waiting(term, "n");
  EXPECT_GE(row_of(term, "STRAY TEXT"), 0) << "N alone leaves it";
  std::vector<std::string> after_n;
  send_waiting(term, "p");
  send_waiting(term, "\x0c");
  for (int row = 0; row < 25; row++)
    EXPECT_EQ(term.row_text(row), before[row]) << row;
  send_waiting(term, "n");
  EXPECT_GE(row_of(term, "Name: Bellfounder Test Labs"), 0) << "Ctrl-L went no further";
  term.send("\x1b");
  ASSERT_TRUE(term.wait_idle());
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

TEST(E2eTerminal, TinyTerminal) {
  E2e_options options;
  options.rows = 1;
  options.columns = 1;
  E2e_terminal term({PROGRAM}, options);
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 1);
  EXPECT_NE(term.output().find("Unable to create window manager"), std::string::npos)
      << term.output();
  EXPECT_EQ(term.output().find("DOS Error"), std::string::npos) << term.output();
  expect_terminal_back(term);
}

TEST(E2eTerminal, Mouse) {
  struct Case {
    const char *term;
    bool sgr; // else the X10 form, as a terminal without SGR reports sends it
  } cases[] = {{"xterm-256color", true}, {"screen", false}, {"tmux-256color", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.term);
    E2e_terminal term({PROGRAM}, with_term(c.term));
    ASSERT_TRUE(term.wait_idle());
    EXPECT_NE(term.output().find("\x1b[?1000h\x1b[?1006h"), std::string::npos) << "switched on";
    send_waiting(term, "\r");
    int row = row_of(term, "Products");
    ASSERT_GE(row, 0);
    int column = column_of(term, row, "Products") + 2;
    std::string press, release;
    if (c.sgr) {
      std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
      press = "\x1b[<0;" + at + "M";
      release = "\x1b[<0;" + at + "m";
    } else {
      press = std::string("\x1b[M ") + char(33 + column) + char(33 + row);
      release = std::string("\x1b[M#") + char(33 + column) + char(33 + row);
    }
    term.send(press + release);
    ASSERT_TRUE(term.wait_idle());
    for (int i = 0; i < 3 && row_of(term, "Product Information") < 0; i++)
      ASSERT_TRUE(term.wait_idle(1000));
    EXPECT_GE(row_of(term, "Product Information"), 0) << "the click chose Products";
    send_waiting(term, "\x1b");
    term.send("q");
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.exit_status(), 0);
    expect_terminal_back(term);
  }
  // No reporting where terminfo says the terminal has no mouse.
  E2e_terminal plain({PROGRAM}, with_term("vt220"));
  ASSERT_TRUE(plain.wait_idle());
  EXPECT_EQ(plain.output().find("\x1b[?1000h"), std::string::npos);
}

// On a monochrome terminal without dim the about box's shadow falls on the
// backdrop plainly: no cell under it is bold.
TEST(E2eTerminal, MonochromeShadow) {
  E2e_terminal term({PROGRAM}, with_term("xterm-mono"));
  ASSERT_TRUE(term.wait_idle());
  int bottom = -1;
  for (int row = 24; row >= 0 && bottom < 0; row--)
    if (term.row_text(row).find("PgDn for more") != std::string::npos)
      bottom = row + 2; // the border row, then the shadow row below it
  ASSERT_GT(bottom, 0);
  int shadowed = 0;
  for (int column = 0; column < 80; column++)
    if (term.cell(bottom, column).text == "\u253C") { // the monochrome backdrop
      EXPECT_FALSE(term.cell(bottom, column).bold) << column;
      ++shadowed;
    }
  EXPECT_GT(shadowed, 0);
}

// A click on Quit Program ends the program on its press; its release, come
// with the press or a moment later, is taken before reporting goes off, so
// nothing of the report is left for the shell that reads the terminal next
// (here a reader of whatever input waits).
TEST(E2eTerminal, ClickThatQuitsLeavesNothingForTheShell) {
  for (int apart_ms : {0, 20}) {
    SCOPED_TRACE(apart_ms);
    std::string command = std::string(PROGRAM) +
                          "; stty -icanon -echo min 0 time 3; printf 'LEFT['; head -c 64 | od -An "
                          "-c; printf ']END'";
    E2e_terminal term({"/bin/sh", "-c", command});
    ASSERT_TRUE(term.wait_idle());
    send_waiting(term, "\r");
    int row = row_of(term, "Quit Program");
    ASSERT_GE(row, 0);
    int column = column_of(term, row, "Quit Program") + 2;
    std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
    std::string press = "\x1b[<0;" + at + "M", release = "\x1b[<0;" + at + "m";
    if (apart_ms == 0) {
      term.send(press + release);
    } else {
      term.send(press);
      usleep(apart_ms * 1000);
      term.send(release);
    }
    ASSERT_TRUE(term.wait_output("]END", 0));
    std::string out = term.output();
    size_t left = out.rfind("LEFT[");
    ASSERT_NE(left, std::string::npos);
    EXPECT_EQ(out.substr(left), "LEFT[]END") << "left for the shell";
  }
}

// A window that any key closes takes a click as that key, end to end: the
// about box over the main menu closes on a click on the menu's visible Quit
// Program, which neither quits nor moves the menu's highlight from About.
TEST(E2eTerminal, ClickClosesTheAboutBoxOnly) {
  E2e_terminal term({PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  send_waiting(term, "\r");
  send_waiting(term, "a");
  ASSERT_GE(row_of(term, "Version 2.00"), 0);
  int row = row_of(term, "Quit Program");
  ASSERT_GE(row, 0) << "Quit Program shows beside the box";
  int column = column_of(term, row, "Quit Program") + 2;
  std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
  int background = term.cell(row, column).background;
  term.send("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
  ASSERT_TRUE(term.wait_idle());
  EXPECT_FALSE(term.exited()) << "the click did not quit";
  EXPECT_LT(row_of(term, "Version 2.00"), 0) << "the box closed";
  EXPECT_EQ(term.cell(row, column).background, background) << "Quit Program not highlighted";
  send_waiting(term, "\r");
  EXPECT_GE(row_of(term, "Version 2.00"), 0) << "Enter chose About again";
  send_waiting(term, "\r");
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
  expect_terminal_back(term);
}

// The same for a product shown from the manufacturer screen's product list:
// a click on that list behind the product closes the product and leaves the
// list's highlight where it was.
TEST(E2eTerminal, ClickClosesTheProductOnly) {
  E2e_terminal term({PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  send_waiting(term, "\r");
  send_waiting(term, "m");
  int list = row_of(term, " Products List ");
  ASSERT_GT(list, 0);
  send_waiting(term, "\x1b[B"); // Down: the second product
  int second = list + 2;
  int highlight = term.cell(second, 5).background;
  ASSERT_NE(highlight, term.cell(list + 1, 5).background) << "the second row highlighted";
  send_waiting(term, "\r");
  ASSERT_GE(row_of(term, "Press any key"), 0);
  std::string at = std::to_string(6) + ";" + std::to_string(list + 2); // the first row
  term.send("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
  ASSERT_TRUE(term.wait_idle());
  EXPECT_LT(row_of(term, "Press any key"), 0) << "the product closed";
  EXPECT_EQ(term.cell(second, 5).background, highlight) << "the highlight stayed";
  send_waiting(term, "\x1b");
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}
