// The real program's screens in a pseudo-terminal, on the sample catalogue
// built beside it: what a wide terminal, the M key and the mouse on the title
// row show.
// Suite: E2eScreens - WideListsShowWholeFields (the manufacturer list, the
// product list and a result list at 60x200: as much wider as the terminal,
// a name cut at 80 columns shown whole, the bars of every row one above the
// other, the highlight across the row, the help bar centred; at 80x25 each
// line as it has always been), MakerAndBack (M on the product screen: its
// maker on the manufacturer screen, its product list on that product; Esc
// back to the product screen cell for cell, also after N there),
// TitleF1HelpClicked (a press on the title row's F1 Help, as xterm and screen
// report it, at 80 and 200 columns, opens the help; a press beside it does
// nothing, another on it closes the help).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

const char *const PROGRAM = ZORVIK_BIN_DIR "/zorvik";

// The first row of rows that holds text, or -1.
int row_of(const E2e_terminal &term, int rows, const std::string &text) {
  for (int row = 0; row < rows; row++)
    if (term.row_text(row).find(text) != std::string::npos)
      return row;
  return -1;
}

// Sends each key (a character or a key's bytes) and waits for the screen
// after it.
void send_all(E2e_terminal &term, const std::vector<std::string> &keys) {
  for (const std::string &key : keys) {
    term.send(key);
    ASSERT_TRUE(term.wait_idle()) << key;
  }
}

// Text as typed keys, one at a time.
std::vector<std::string> typed(const std::string &text) {
  std::vector<std::string> keys;
  for (char c : text)
    keys.push_back(std::string(1, c));
  return keys;
}

std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string> &then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// The columns of a row's cells that hold text.
std::vector<int> columns_holding(const E2e_terminal &term, int row, int columns,
                                 const std::string &text) {
  std::vector<int> found;
  for (int column = 0; column < columns; column++)
    if (term.cell(row, column).text == text)
      found.push_back(column);
  return found;
}

void quit(E2e_terminal &term, int escapes) {
  for (int i = 0; i < escapes; i++)
    send_all(term, {"\x1b"});
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

const int HIGHLIGHT = 7; // black on white: the terminal's colour 7

} // namespace

TEST(E2eScreens, WideListsShowWholeFields) {
  struct List {
    const char *title;
    std::vector<std::string> keys; // from the about box to the list, a long name highlighted
    std::string name;              // that name, whole
    std::string at80;              // its row on an 80-column terminal
    int escapes;                   // back to the main menu
  };
  const std::vector<std::string> search = joined(
      joined({"\r", "s", "m"}, typed("o")), {"\r", "\r", "\r", "\r", "\r", "\r", "y", "\x1b[B"});
  const List lists[] = {
      {" Manufacturers List ", joined({"\r", "m", "l"}, typed("co")),
       "Consolidated Pixelsmith and Widget Foundry Limited",
       "▒ ║ Consolidated Pixelsmith and W │(800) 555-0149│Hob's Crossing, VA 22999   ↑ ▒", 2},
      {" Products List ", joined({"\r", "p", "l"}, typed("quillfeather writer p")),
       "Quillfeather Writer Professional Edition 4.01",
       "▒ ║ Quillfeather Writer Profession│DOS  │Quillfeather So│Word Proce│  595.00 ↑ ▒", 2},
      // The search for names holding an o: Down six times on Consolidated.
      {" Manufacturer Search List ",
       joined(search, {"\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B"}),
       "Consolidated Pixelsmith and Widget Foundry Limited",
       "▒ ║ Consolidated Pixelsmith and W │(800) 555-0149│Hob's Crossing, VA 22999   ▒ ▒", 1},
  };
  std::string help_bar; // the list's help, as 80 columns show it
  for (const List &list : lists)
    for (auto [rows, columns] : {std::pair{25, 80}, {60, 200}}) {
      std::string what = std::string(list.title) + " at " + std::to_string(columns);
      E2e_terminal term({PROGRAM}, e2e_sized(rows, columns));
      ASSERT_TRUE(term.wait_idle());
      send_all(term, list.keys);
      int title = row_of(term, rows, list.title), row = row_of(term, rows, list.name.substr(0, 25));
      ASSERT_GT(title, 0) << what;
      ASSERT_GT(row, title) << what;
      EXPECT_EQ(columns_holding(term, title, columns, "╗"), std::vector<int>{columns - 3})
          << what << ": as many columns wider as the terminal";
      if (columns == 80) {
        EXPECT_EQ(term.row_text(row), list.at80) << what;
      } else {
        std::string line = term.row_text(row);
        size_t at = line.find(list.name);
        ASSERT_NE(at, std::string::npos) << what << ": " << line;
        std::string after = line.substr(at + list.name.size(), 3);
        EXPECT_TRUE(after.starts_with(" ") || after == "│") << what << ": the name's end: " << line;
      }
      // The bars of every row of the list stand where the highlighted row's do.
      std::vector<int> bars = columns_holding(term, row, columns, "│");
      EXPECT_GE(bars.size(), 2u) << what;
      int listed = 0;
      for (int r = title + 1; r < rows && term.cell(r, 2).text != "╚"; r++) {
        if (term.cell(r, 4).text.empty() || term.cell(r, 4).text == " ")
          continue; // a row past the list's end
        EXPECT_EQ(columns_holding(term, r, columns, "│"), bars) << what << ", row " << r;
        ++listed;
      }
      EXPECT_GE(listed, 10) << what;
      // The highlight covers the list's row from frame to frame, scroll bar aside.
      for (int column = 3; column <= columns - 5; column++)
        EXPECT_EQ(term.cell(row, column).background, HIGHLIGHT) << what << ", column " << column;
      EXPECT_NE(term.cell(row + 1, 4).background, HIGHLIGHT) << what;
      // The help bar: its text as at 80 columns, as many blanks either side.
      std::string bar = term.row_text(rows - 1);
      size_t first = bar.find_first_not_of(' ');
      ASSERT_NE(first, std::string::npos) << what;
      if (help_bar.empty())
        help_bar = bar.substr(first);
      EXPECT_EQ(bar.substr(first), help_bar) << what;
      int left = static_cast<int>(first), right = columns - 1;
      while (right > 0 &&
             (term.cell(rows - 1, right).text == " " || term.cell(rows - 1, right).text.empty()))
        --right;
      int blanks_right = columns - 1 - right;
      EXPECT_LE(std::abs(left - blanks_right), 1)
          << what << ": " << left << " blanks on the left, " << blanks_right << " on the right";
      quit(term, list.escapes);
    }
}

namespace {

// The rows of the list under the products list title that are highlighted.
std::vector<std::string> highlighted_products(const E2e_terminal &term) {
  std::vector<std::string> rows;
  int title = row_of(term, 25, " Products List ");
  for (int row = title + 1; title > 0 && row < 24 && term.cell(row, 2).text != "└"; row++)
    if (term.cell(row, 5).background == HIGHLIGHT)
      rows.push_back(term.row_text(row));
  return rows;
}

} // namespace

TEST(E2eScreens, MakerAndBack) {
  struct Case {
    const char *name;
    std::vector<std::string> keys;  // from the about box to the product screen
    std::string product, maker;     // the product's name and blanks after it, to tell it
                                    // from longer names
    std::vector<std::string> there; // keys on the maker's screen before Esc
  };
  const std::vector<std::string> writer =
      joined(joined({"\r", "p", "l"}, typed("quillfeather w")), {"\r"});
  const Case cases[] = {
      {"its maker's first",
       {"\r", "p", "n", "n"},
       "24-Pin Ribbon Pack",
       "Pemberton & Vale Distribution",
       {}},
      {"far down its maker's list", writer, "Quillfeather Writer  ", "Quillfeather Software", {}},
      {"and the next maker before Esc",
       writer,
       "Quillfeather Writer  ",
       "Quillfeather Software",
       {"n"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    E2e_terminal term({PROGRAM});
    ASSERT_TRUE(term.wait_idle());
    send_all(term, c.keys);
    ASSERT_GE(row_of(term, 25, "Name: " + c.product), 0);
    ASSERT_GE(row_of(term, 25, "Manufacturer: " + c.maker), 0);
    EXPECT_NE(term.row_text(24).find("Maker"), std::string::npos) << "the help bar names M";
    std::vector<std::string> product_screen = e2e_cells(term, 25, 80);
    int cursor_row = term.cursor_row(), cursor_column = term.cursor_column();
    bool cursor_visible = term.cursor_visible();

    send_all(term, {"m"});
    int information = row_of(term, 25, " Manufacturer Information ");
    ASSERT_GE(information, 0);
    EXPECT_EQ(term.cell(information, 2).text, "╔") << "the manufacturer screen takes the keys";
    EXPECT_EQ(row_of(term, 25, "Name: " + c.maker), information + 1);
    EXPECT_LT(row_of(term, 25, " Product Information "), 0);
    std::vector<std::string> highlighted = highlighted_products(term);
    ASSERT_EQ(highlighted.size(), 1u);
    EXPECT_TRUE(highlighted[0].starts_with("▒ │ " + c.product)) << highlighted[0];
    EXPECT_NE(term.row_text(24).find("Product"), std::string::npos) << term.row_text(24);

    send_all(term, c.there);
    send_all(term, {"\x1b"});
    EXPECT_EQ(e2e_cells(term, 25, 80), product_screen) << "the product screen as it was";
    EXPECT_EQ(term.cursor_visible(), cursor_visible);
    if (cursor_visible) {
      EXPECT_EQ(term.cursor_row(), cursor_row);
      EXPECT_EQ(term.cursor_column(), cursor_column);
    }
    quit(term, 1);
  }
}

TEST(E2eScreens, TitleF1HelpClicked) {
  struct Case {
    const char *term;
    bool sgr; // else the X10 form of a terminal without SGR reports
    int columns;
  };
  const Case cases[] = {
      {"xterm-256color", true, 80},
      {"screen", false, 80},
      {"xterm-256color", true, 200},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.term) + " at " + std::to_string(c.columns));
    E2e_options options = e2e_sized(25, c.columns);
    options.term = c.term;
    E2e_terminal term({PROGRAM}, options);
    ASSERT_TRUE(term.wait_idle());
    send_all(term, {"\r", "m", "l"});
    ASSERT_EQ(term.row_text(0), e2e_title_row(c.columns));
    int f1 = static_cast<int>(term.row_text(0).find("F1 Help"));
    auto press_at = [&](int column) {
      if (c.sgr) {
        std::string at = std::to_string(column + 1) + ";1";
        return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
      }
      return std::string("\x1b[M ") + char(33 + column) + char(33) + "\x1b[M#" + char(33 + column) +
             char(33);
    };
    std::vector<std::string> list = e2e_cells(term, 25, c.columns);
    // Beside it, then on its F: had the first press opened the help, the
    // second would close it.
    term.send(press_at(f1 - 1) + press_at(f1));
    for (int i = 0; i < 4 && row_of(term, 25, "Type-ahead") < 0; i++)
      ASSERT_TRUE(term.wait_idle());
    int help = row_of(term, 25, " Help ");
    EXPECT_GT(help, 0) << "the help window, below the title row";
    EXPECT_GE(row_of(term, 25, "Type-ahead"), 0) << "the list's own help";
    EXPECT_GE(row_of(term, 25, "F1 or Esc closes this help."), 0);
    EXPECT_EQ(term.row_text(0), e2e_title_row(c.columns));

    term.send(press_at(f1 + 6)); // the p of Help
    for (int i = 0; i < 4 && row_of(term, 25, "Type-ahead") >= 0; i++)
      ASSERT_TRUE(term.wait_idle());
    EXPECT_EQ(e2e_cells(term, 25, c.columns), list) << "the list as it was";
    EXPECT_GE(row_of(term, 25, " Manufacturers List "), 0) << "the list still waits";
    quit(term, 2);
  }
}
