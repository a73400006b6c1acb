// The real program in a pseudo-terminal that is resized while it runs: the
// program lays itself out at the new size between keys, in every loop that
// waits for one.
// Suite: E2eResize - AgreesWithAFreshStart (every cell after a resize as a
// program started at that size shows it, on the main menu, the manufacturer
// screen and its list, the product list and the other phones: grown from
// 80x25 to 40x120, and started at 12x50 or 25x40 and grown to 80x25),
// ShrunkAndGrownBack (the 80x25 screen
// back cell for cell; while small, nothing drawn outside it and the help bar on
// its bottom row), Bursts (a corner dragged: many sizes in a row end in one
// correct screen).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

const char *const PROGRAM = ZORVIK_BIN_DIR "/zorvik";

// Sends each key and waits until the program waits again.
void send_all(E2e_terminal &term, const std::vector<std::string> &keys) {
  ASSERT_TRUE(term.wait_idle());
  for (const std::string &key : keys) {
    term.send(key);
    ASSERT_TRUE(term.wait_idle()) << key;
  }
}

// The first cell where two screens differ, for the failure message.
std::string first_difference(const std::vector<std::string> &a, const std::vector<std::string> &b,
                             int columns) {
  for (size_t i = 0; i < a.size() && i < b.size(); i++)
    if (a[i] != b[i])
      return std::to_string(i / columns) + "," + std::to_string(i % columns) + ": " + a[i] +
             " against " + b[i];
  return "sizes differ";
}

// Every cursor address sent from byte offset from on lies inside rows x
// columns: how many there were.
int addresses_inside(const E2e_terminal &term, size_t from, int rows, int columns) {
  std::vector<E2e_address> addresses = e2e_addresses(term.output(), from);
  for (const E2e_address &a : addresses)
    EXPECT_TRUE(a.row >= 1 && a.row <= rows && a.column >= 1 && a.column <= columns)
        << a.row << ";" << a.column << " outside " << rows << "x" << columns;
  return static_cast<int>(addresses.size());
}

void quit(E2e_terminal &term, int escapes) {
  for (int i = 0; i < escapes; i++) {
    term.send("\x1b");
    ASSERT_TRUE(term.wait_idle());
  }
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

// Where the program stands when the terminal is resized, and how many Esc
// lead back to the main menu from there.
struct Case {
  const char *name;
  std::vector<std::string> keys;
  int escapes;
};

const Case cases[] = {
    {"main menu", {"\r"}, 0},
    {"manufacturer screen", {"\r", "m", "n"}, 1},
    {"manufacturer list", {"\r", "m", "l", "\x1b[B"}, 2},
    {"product list", {"\r", "p", "l"}, 2},
    {"other phones", {"\r", "m", "+"}, 2},
};

// What a program started at rows x columns shows after the case's keys.
std::vector<std::string> fresh_start(const Case &c, int rows, int columns) {
  E2e_terminal fresh({PROGRAM}, e2e_sized(rows, columns));
  send_all(fresh, c.keys);
  std::vector<std::string> cells = e2e_cells(fresh, rows, columns);
  quit(fresh, c.escapes);
  return cells;
}

} // namespace

// Grown from 80x25, and started small (too small for the title row, for the
// phone column of the manufacturer screen, for the lists' columns) and grown
// to 80x25.
TEST(E2eResize, AgreesWithAFreshStart) {
  struct Sizes {
    int rows, columns;       // started at
    int to_rows, to_columns; // resized to
  };
  const Sizes sizes[] = {{25, 80, 40, 120}, {12, 50, 25, 80}, {25, 40, 25, 80}};
  for (const Sizes &s : sizes)
    for (const Case &c : cases) {
      std::string what =
          std::string(c.name) + " from " + std::to_string(s.rows) + "x" + std::to_string(s.columns);
      std::vector<std::string> wanted = fresh_start(c, s.to_rows, s.to_columns);

      E2e_terminal term({PROGRAM}, e2e_sized(s.rows, s.columns));
      send_all(term, c.keys);
      size_t before = term.output().size();
      term.resize(s.to_rows, s.to_columns);
      ASSERT_TRUE(term.wait_idle()) << what;
      std::vector<std::string> got = e2e_cells(term, s.to_rows, s.to_columns);
      EXPECT_EQ(got, wanted) << what << ": " << first_difference(got, wanted, s.to_columns);
      EXPECT_GT(addresses_inside(term, before, s.to_rows, s.to_columns), 0) << what;
      quit(term, c.escapes);
    }
}

TEST(E2eResize, ShrunkAndGrownBack) {
  for (const Case &c : cases) {
    E2e_terminal term({PROGRAM});
    send_all(term, c.keys);
    std::vector<std::string> wanted = e2e_cells(term, 25, 80);
    size_t before = term.output().size();
    term.resize(20, 60);
    ASSERT_TRUE(term.wait_idle()) << c.name;
    EXPECT_GT(addresses_inside(term, before, 20, 60), 0) << c.name;
    EXPECT_EQ(term.row_text(19).find("\u2592"), std::string::npos)
        << c.name << ": the help bar spans the new bottom row: " << term.row_text(19);
    EXPECT_EQ(term.row_text(0).find(" Zorvik! Ver 2.00"), 0u) << c.name;
    term.resize(25, 80);
    ASSERT_TRUE(term.wait_idle()) << c.name;
    std::vector<std::string> got = e2e_cells(term, 25, 80);
    EXPECT_EQ(got, wanted) << c.name << ": " << first_difference(got, wanted, 80);
    quit(term, c.escapes);
  }
}

TEST(E2eResize, Bursts) {
  const Case &c = cases[2];
  std::vector<std::string> wanted = fresh_start(c, 33, 90);

  E2e_terminal term({PROGRAM});
  send_all(term, c.keys);
  size_t before = term.output().size();
  for (int step = 0; step < 12; step++)
    term.resize(20 + step * 3, 60 + step * 7);
  term.resize(10, 30);
  term.resize(33, 90);
  // The program renders once per change it sees, in its own time: the
  // renders go on until the last one shows the final size.
  std::vector<std::string> got = e2e_cells(term, 33, 90);
  while (got != wanted && term.wait_idle())
    got = e2e_cells(term, 33, 90);
  EXPECT_EQ(got, wanted) << first_difference(got, wanted, 90);
  // Nothing past the terminal's size at the moment it was drawn: the largest
  // size of the burst bounds every address.
  addresses_inside(term, before, 53, 137);
  quit(term, c.escapes);
}
