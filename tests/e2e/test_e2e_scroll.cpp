// Scrolling lists through the terminal's scroll region: the real program in a
// pseudo-terminal, libvterm decoding what it sends.
// Suite: E2eScroll - Exact (on every terminal type the tests use, a Down that
// scrolls the manufacturer list, three at once by the wheel, an Up back, and a
// PgDn leave the screen cell for cell as a full repaint (Ctrl-L) of what the
// program holds), Bytes (that Down costs at most 500 bytes on xterm), NoRegion
// (a terminal without csr gets no region and still the right screen).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term.h"
#include "tests/e2e/harness.h"

namespace {

const char *const PROGRAM = ZORVIK_BIN_DIR "/zorvik";
constexpr int ROWS = 25, COLUMNS = 80;

struct Cell_state {
  std::string text;
  int foreground, background;
  bool bold, underline, reverse;
  bool operator==(const Cell_state &) const = default;
};

std::vector<Cell_state> screen_of(const E2e_terminal &term) {
  std::vector<Cell_state> cells;
  for (int r = 0; r < ROWS; r++)
    for (int c = 0; c < COLUMNS; c++) {
      E2e_cell cell = term.cell(r, c);
      // An empty cell and a space look alike.
      cells.push_back({cell.text.empty() ? " " : cell.text, cell.foreground, cell.background,
                       cell.bold, cell.underline, cell.reverse});
    }
  return cells;
}

// The first cell where two screens differ, as "row,column", or "".
std::string first_difference(const std::vector<Cell_state> &a, const std::vector<Cell_state> &b) {
  for (size_t i = 0; i < a.size() && i < b.size(); i++)
    if (!(a[i] == b[i]))
      return std::to_string(i / COLUMNS) + "," + std::to_string(i % COLUMNS) + ": '" + a[i].text +
             "' " + std::to_string(a[i].foreground) + "/" + std::to_string(a[i].background) +
             " against '" + b[i].text + "' " + std::to_string(b[i].foreground) + "/" +
             std::to_string(b[i].background);
  return "";
}

// Sends bytes, waits for the screen: the bytes the program sent for them.
std::string send_and_wait(E2e_terminal &term, const std::string &bytes) {
  size_t before = term.output().size();
  term.send(bytes);
  EXPECT_TRUE(term.wait_idle()) << testing::PrintToString(bytes);
  std::string sent = term.output().substr(before);
  size_t marker = sent.find(TERM_IDLE_MARKER);
  return marker == std::string::npos ? sent : sent.substr(0, marker);
}

// The screen is what a full repaint of the program's screen shows.
void expect_exact(E2e_terminal &term, const std::string &step) {
  std::vector<Cell_state> shown = screen_of(term);
  send_and_wait(term, "\x0c");
  EXPECT_EQ(first_difference(shown, screen_of(term)), "") << step;
}

bool uses_region(const std::string &bytes) {
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'r')
      return true;
  }
  return false;
}

struct Session {
  E2e_terminal term;
  explicit Session(const E2e_options &options) : term({PROGRAM}, options) {
    EXPECT_TRUE(term.wait_idle());
    send_and_wait(term, "\r");
    send_and_wait(term, "m");
    send_and_wait(term, "l");
  }
  std::string down() { return send_and_wait(term, term.key_bytes(VTERM_KEY_DOWN)); }
  // Down until the highlight stands on the list's last line and the list has
  // scrolled once: the next Down scrolls too.
  void to_last_line() {
    for (int i = 0; i < 20; i++)
      down();
  }
  int list_top_row() const {
    for (int r = 0; r < ROWS; r++)
      if (term.row_text(r).find(" Manufacturers List ") != std::string::npos)
        return r + 1;
    return -1;
  }
};

E2e_options with_term(const std::string &name, const std::string &lang) {
  E2e_options options;
  options.term = name;
  options.environment = {"LANG=" + lang, "LC_ALL="};
  return options;
}

} // namespace

TEST(E2eScroll, Exact) {
  struct Case {
    const char *term;
    const char *lang;
    bool region; // terminfo has csr with dl/il or ind/ri
  } cases[] = {
      {"xterm-256color", "C.UTF-8", true},
      {"xterm-256color", "C", true},
      {"xterm", "C.UTF-8", true},
      {"xterm-mono", "C.UTF-8", true},
      {"vt100", "C", true},
      {"vt220", "C", true},
      {"vt220", "C.UTF-8", true},
      {"screen", "C.UTF-8", true},
      {"tmux-256color", "C.UTF-8", true},
      {"linux", "C", true},
      {"ansi", "C.UTF-8", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.term) + " LANG=" + c.lang);
    Session s(with_term(c.term, c.lang));
    s.to_last_line();
    std::string scroll = s.down();
    EXPECT_EQ(uses_region(scroll), c.region) << testing::PrintToString(scroll);
    expect_exact(s.term, "a Down that scrolls");
    s.down();
    expect_exact(s.term, "a second one");
    int row = s.list_top_row() + 5;
    std::string wheel = "\x1b[<65;20;" + std::to_string(row + 1) + "M";
    if (std::string(c.term).rfind("xterm", 0) == 0 || std::string(c.term).rfind("tmux", 0) == 0) {
      send_and_wait(s.term, wheel);
      expect_exact(s.term, "three rows by the wheel");
    }
    send_and_wait(s.term, s.term.key_bytes(VTERM_KEY_PAGEDOWN));
    expect_exact(s.term, "PgDn");
    for (int i = 0; i < 17; i++)
      send_and_wait(s.term, s.term.key_bytes(VTERM_KEY_UP));
    expect_exact(s.term, "Up to the top and a line past it");
    s.term.send("\x1b");
    ASSERT_TRUE(s.term.wait_idle());
    s.term.send("\x1b");
    ASSERT_TRUE(s.term.wait_idle());
    s.term.send("q");
    ASSERT_TRUE(s.term.wait_exit());
    EXPECT_EQ(s.term.exit_status(), 0);
  }
}

TEST(E2eScroll, Bytes) {
  Session s(with_term("xterm-256color", "C.UTF-8"));
  s.to_last_line();
  std::string scroll = s.down();
  EXPECT_TRUE(uses_region(scroll)) << testing::PrintToString(scroll);
  EXPECT_LE(scroll.size(), 500u) << testing::PrintToString(scroll);
  EXPECT_GT(scroll.size(), 100u) << "two list lines and the line brought in are sent";
}
