// The real program in a pseudo-terminal that misbehaves: odd sizes, a terminal
// it cannot use, a locale without UTF-8, signals, a hang-up, stdin closed and
// Ctrl-Z in the middle of a session (resizes: test_e2e_resize).
// Suite: E2eFaults - Sizes (20x8, every window cut at the edges; 300x100, the
// screen capped at 255 columns), Terminals (TERM dumb, unknown), Locale (line
// drawing without UTF-8), Signals (SIGTERM, SIGHUP, SIGINT on the manufacturer
// screen), HangUp (ends within a second), StdinClosed (the program reads its
// terminal, not stdin, and waits for keys without using the processor), CtrlZ
// (the terminal given back while stopped, mouse reporting off; taken and
// repainted on fg, reporting on again).
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

const char *const PROGRAM = ZORVIK_BIN_DIR "/zorvik";

bool shows(const E2e_terminal &term, const std::string &text, int rows = 25) {
  for (int row = 0; row < rows; row++)
    if (term.row_text(row).find(text) != std::string::npos)
      return true;
  return false;
}

// Past the about box onto the manufacturer screen.
void open_manufacturers_as_far_as_shown(E2e_terminal &term) {
  ASSERT_TRUE(term.wait_idle());
  term.send("\r");
  ASSERT_TRUE(term.wait_idle());
  term.send("m");
  ASSERT_TRUE(term.wait_idle());
}

void open_manufacturers(E2e_terminal &term) {
  open_manufacturers_as_far_as_shown(term);
  ASSERT_TRUE(shows(term, "Manufacturer Information"));
}

// The main screen back, the cursor shown and the line discipline cooked.
void expect_terminal_back(E2e_terminal &term) {
  EXPECT_FALSE(term.alternate_screen());
  EXPECT_TRUE(term.cursor_visible());
  struct termios modes;
  ASSERT_TRUE(term.modes(&modes));
  EXPECT_TRUE((modes.c_lflag & ICANON) && (modes.c_lflag & ECHO));
}

// Every cursor address the program sent ("ESC [ row ; column H" or
// "ESC [ row H", from 1) lies inside rows x columns: how many there were.
int expect_addresses_inside(const E2e_terminal &term, int rows, int columns) {
  std::vector<E2e_address> addresses = e2e_addresses(term.output());
  for (const E2e_address &a : addresses) {
    EXPECT_TRUE(a.row >= 1 && a.row <= rows) << a.row << ";" << a.column;
    EXPECT_TRUE(a.column >= 1 && a.column <= columns) << a.row << ";" << a.column;
  }
  return static_cast<int>(addresses.size());
}

// Esc back to the main menu, Quit: status 0 and the terminal back.
void quit_from_screen(E2e_terminal &term) {
  term.send("\x1b");
  ASSERT_TRUE(term.wait_idle());
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
  expect_terminal_back(term);
}

} // namespace

TEST(E2eFaults, Sizes) {
  E2e_terminal wide({PROGRAM}, e2e_sized(100, 300));
  open_manufacturers(wide);
  EXPECT_EQ(wide.cell(0, 254).background, 6) << "the title bar reaches column 255";
  EXPECT_NE(wide.cell(0, 255).background, 6) << "and stops there";
  for (int column : {255, 299})
    EXPECT_TRUE(wide.cell(0, column).text == "" || wide.cell(0, column).text == " ");
  EXPECT_GT(expect_addresses_inside(wide, 100, 300), 0);
  quit_from_screen(wide);

  // Smaller than every window: they are cut at the terminal's edges, and
  // the screens still work.
  E2e_terminal tiny({PROGRAM}, e2e_sized(8, 20));
  open_manufacturers_as_far_as_shown(tiny);
  EXPECT_GT(expect_addresses_inside(tiny, 8, 20), 0);
  quit_from_screen(tiny);
}

TEST(E2eFaults, Terminals) {
  for (const char *name : {"dumb", "no-such-terminal"}) {
    E2e_options options;
    options.term = name;
    E2e_terminal term({PROGRAM}, options);
    ASSERT_TRUE(term.wait_exit()) << name;
    EXPECT_EQ(term.exit_status(), 1) << name;
    EXPECT_NE(term.output().find(name), std::string::npos) << term.output();
    EXPECT_EQ(term.output().find('\x1b'), std::string::npos) << name << ": terminal untouched";
    expect_terminal_back(term);
  }
}

TEST(E2eFaults, Locale) {
  E2e_options options;
  options.environment = {"LANG=C", "LC_ALL=C"};
  E2e_terminal term({PROGRAM}, options);
  open_manufacturers(term);
  // The form's frame corner is drawn as some visible character.
  int row = -1;
  for (int r = 0; r < 25 && row < 0; r++)
    if (term.row_text(r).find("Manufacturer Information") != std::string::npos)
      row = r;
  ASSERT_GE(row, 0);
  EXPECT_NE(term.cell(row, 2).text, "");
  EXPECT_NE(term.cell(row, 2).text, " ");
  quit_from_screen(term);
}

TEST(E2eFaults, Signals) {
  for (int number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(number));
    E2e_terminal term({PROGRAM});
    open_manufacturers(term);
    term.send_signal(number);
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.exit_signal(), number);
    expect_terminal_back(term);
  }
}

// With SIGHUP ignored (nohup) a hang-up is the end of input; the program
// must notice at once rather than spin on failing reads.
TEST(E2eFaults, HangUp) {
  E2e_options options;
  options.ignore_hangup = true;
  E2e_terminal term({PROGRAM}, options);
  open_manufacturers(term);
  auto start = std::chrono::steady_clock::now();
  term.hang_up();
  ASSERT_TRUE(term.wait_exit(1000)) << "ended within a second";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(term.exit_signal(), 0);
}

// Processor time (user + system, in clock ticks) the process has used.
static long cpu_ticks(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE *file = fopen(path.c_str(), "r");
  if (file == nullptr)
    return -1;
  long user = -1, system = -1;
  if (fscanf(file, "%*d (%*[^)]) %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user,
             &system) != 2)
    user = system = -1;
  fclose(file);
  return user + system;
}

TEST(E2eFaults, StdinClosed) {
  for (const char *redirect : {"</dev/null", "<&-"}) {
    SCOPED_TRACE(redirect);
    E2e_terminal term({"/bin/sh", "-c", std::string("exec ") + PROGRAM + " " + redirect});
    ASSERT_TRUE(term.wait_idle());
    EXPECT_EQ(term.row_text(0), e2e_title_row());
    long before = cpu_ticks(term.pid());
    usleep(300 * 1000);
    long after = cpu_ticks(term.pid());
    ASSERT_GE(before, 0);
    EXPECT_LE(after - before, 5) << "waiting for a key costs no processor time";
    term.send("\r");
    ASSERT_TRUE(term.wait_idle());
    term.send("q");
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.exit_status(), 0);
    expect_terminal_back(term);
  }
}

// As a shell's job: Ctrl-Z gives the terminal back cooked on the main
// screen; fg (SIGCONT) takes it again, raw, with the screen repainted.
TEST(E2eFaults, CtrlZ) {
  E2e_options options;
  options.job_control = true;
  E2e_terminal term({PROGRAM}, options);
  open_manufacturers(term);
  size_t before = term.output().size();
  term.send("\x1a");
  ASSERT_TRUE(term.wait_output("\x1b[?1049l", before));
  ASSERT_TRUE(term.wait_state('T')) << "stopped";
  expect_terminal_back(term);
  EXPECT_NE(term.output().find("\x1b[?1000l", before), std::string::npos)
      << "no mouse while stopped";
  size_t stopped = term.output().size();
  term.send_signal(SIGCONT);
  ASSERT_TRUE(term.wait_idle());
  EXPECT_NE(term.output().find("\x1b[?1000h", stopped), std::string::npos) << "the mouse again";
  EXPECT_TRUE(term.alternate_screen());
  EXPECT_TRUE(shows(term, "Manufacturer Information")) << "repainted";
  struct termios modes;
  ASSERT_TRUE(term.modes(&modes));
  EXPECT_FALSE(modes.c_lflag & ICANON) << "raw again";
  quit_from_screen(term);
}
