// Line lists.
// Suites: LineDrawing (joints: corners, T-junctions, crossings and collinear
// joins of single, double and solid lines, whatever order they are drawn in;
// erasing keeps the arms of other lines; what the paint function receives,
// refused modes; rails laid over lines: placement, other lines' rails at
// joints, redraw on rail changes), LineRecords (add, attribute, remove, kill,
// bad input).
#include "lib/line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lib/cell.h"
#include "lib/list.h"

namespace {

// The box-drawing and block characters of code page 437, for readable
// pictures of what was painted.
std::string glyph(uint8_t c) {
  // Built once, on the first call, and shared by later calls. Keys are the bytes the line code
  // paints, values are UTF-8 strings. 0xDD and 0xDE have no entry, so they come out as "?".
  static const std::map<uint8_t, const char *> glyphs = {
      {0x20, " "}, {0xB3, "│"}, {0xB4, "┤"}, {0xB5, "╡"}, {0xB6, "╢"}, {0xB7, "╖"}, {0xB8, "╕"},
      {0xB9, "╣"}, {0xBA, "║"}, {0xBB, "╗"}, {0xBC, "╝"}, {0xBD, "╜"}, {0xBE, "╛"}, {0xBF, "┐"},
      {0xC0, "└"}, {0xC1, "┴"}, {0xC2, "┬"}, {0xC3, "├"}, {0xC4, "─"}, {0xC5, "┼"}, {0xC6, "╞"},
      {0xC7, "╟"}, {0xC8, "╚"}, {0xC9, "╔"}, {0xCA, "╩"}, {0xCB, "╦"}, {0xCC, "╠"}, {0xCD, "═"},
      {0xCE, "╬"}, {0xCF, "╧"}, {0xD0, "╨"}, {0xD1, "╤"}, {0xD2, "╥"}, {0xD3, "╙"}, {0xD4, "╘"},
      {0xD5, "╒"}, {0xD6, "╓"}, {0xD7, "╫"}, {0xD8, "╪"}, {0xD9, "┘"}, {0xDA, "┌"}, {0xDB, "█"},
      {0xDC, "▄"}, {0xDF, "▀"},
  };
  auto it = glyphs.find(c);
  if (it != glyphs.end())
    return it->second;
  if (c > 0x20 && c < 0x7F)
    return std::string(1, static_cast<char>(c));
  // A byte with no glyph still takes one character, so a wrong cell shows in the picture without
  // shifting the columns after it.
  return "?";
}

// The owner of the line list: a cell space that records every paint call.
struct Canvas {
  // Tests must place what they want to see within these 8 by 12 cells. Paint calls beyond them are
  // recorded but leave no mark in the picture.
  static constexpr int kRows = 8;
  static constexpr int kColumns = 12;
  uint8_t cells[kRows][kColumns][CELL_BYTES];
  struct Call {
    int row, column, rows, columns;
    std::vector<uint8_t> cells;
  };
  // Every paint call in order, each with its own copy of the cells, so a test can inspect them
  // after line_paint has returned.
  std::vector<Call> calls;

  // Cells start as dots because erasing writes spaces: a picture then tells a cell that was never
  // painted from one that was painted and erased.
  Canvas() {
    for (auto &row : cells)
      for (auto &cell : row) {
        cell[CELL_CHARACTER] = '.';
        cell[CELL_ATTRIBUTE] = 0;
      }
  }
  // A glyph may take three bytes of UTF-8, so a byte index into one of these strings is not a
  // column. The fixture's rows() cuts them by character.
  std::vector<std::string> picture() const {
    std::vector<std::string> rows;
    for (const auto &row : cells) {
      std::string s;
      for (const auto &cell : row)
        s += glyph(cell[CELL_CHARACTER]);
      rows.push_back(s);
    }
    return rows;
  }
  // The foreground is in the low four bits and the background in the high four, so 14 on 4 reads
  // back as 0x4E.
  uint8_t attribute(int row, int column) const { return cells[row][column][CELL_ATTRIBUTE]; }
};

// The paint function given to line_list_create. It gets back the owner passed there, here the
// canvas, and a block of cells stored row after row without gaps.
int paint_canvas(void *owner, int row, int column, int rows, int columns, const uint8_t *cells) {
  Canvas *canvas = static_cast<Canvas *>(owner);
  // Recorded before any clipping, so the call keeps the full size that was asked for.
  canvas->calls.push_back({row, column, rows, columns,
                           std::vector<uint8_t>(cells, cells + rows * columns * CELL_BYTES)});
  // The source pointer advances in the loop header, also for cells that fall outside the canvas.
  // Otherwise a clipped cell would shift all those after it.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c, cells += CELL_BYTES)
      if (row + r < Canvas::kRows && column + c < Canvas::kColumns)
        std::memcpy(canvas->cells[row + r][column + c], cells, CELL_BYTES);
  return 0;
}

// Each row ends in a newline, the last one too, so expected strings need a trailing newline. A
// mismatch then prints as a whole picture.
std::string joined(const std::vector<std::string> &rows) {
  std::string s;
  for (const std::string &row : rows)
    s += row + "\n";
  return s;
}

// The fields stand in the order of line_add's arguments after the list. Styles as the pictures
// below show them: 0 single, 1 double, 2 upper half blocks, 3 lower half blocks; a vertical of
// style 2 or 3 is drawn with full blocks.
struct Shape {
  int style, row, column, length, orientation;
};
constexpr int H = LINE_HORIZONTAL_ORIENTATION;
constexpr int V = LINE_VERTICAL_ORIENTATION;

class LineDrawing : public ::testing::Test {
protected:
  // The list keeps this object's address as its owner, so the canvas must stay in place as long as
  // the list lives; reset() assigns to it rather than replacing it.
  Canvas canvas;
  List *list = nullptr;
  // The lines in the order they were added, for tests to index. The list owns them, so a pointer
  // here is dead after line_remove or line_list_kill.
  std::vector<Line *> lines;

  // Lines start out with the list's colours, 7 on 1, which paint as attribute 0x17.
  void SetUp() override { list = line_list_create(&canvas, paint_canvas, 7, 1); }
  void TearDown() override {
    if (list != nullptr) {
      EXPECT_EQ(line_list_kill(list), 0);
    }
    // Cleared so that neither reset() nor the final TearDown can reach a list or line that is
    // already freed.
    list = nullptr;
    lines.clear();
  }
  // Gives each case of a table a fresh start: no lines, no painted flags, a canvas of dots and an
  // empty call record. The old list is killed before the canvas it points to is overwritten.
  void reset() {
    TearDown();
    canvas = Canvas();
    SetUp();
  }
  // A failed assertion here ends only this helper, not the test that called it, so lines may then
  // hold fewer entries than the test expects.
  void add(const std::vector<Shape> &shapes) {
    for (const Shape &s : shapes) {
      Line *line = line_add(list, s.style, s.row, s.column, s.length, s.orientation);
      ASSERT_NE(line, nullptr);
      lines.push_back(line);
    }
  }
  // On a first pass each line joins only those painted before it, as unpainted lines take no part
  // in joints. On a second pass it finds all of them painted.
  void paint_all_forward() {
    for (Line *line : lines)
      ASSERT_EQ(line_paint(line, LINE_DRAW), 0);
  }
  void paint_all_backward() {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      ASSERT_EQ(line_paint(*it, LINE_DRAW), 0);
  }
  // The top left corner of the canvas, count rows of width characters each.
  std::vector<std::string> rows(int count, int width) const {
    std::vector<std::string> all = canvas.picture(), some;
    for (int r = 0; r < count; ++r) {
      // Cut `width` characters (UTF-8 glyphs) from the start of each row.
      const std::string &row = all[r];
      size_t at = 0;
      for (int c = 0; c < width; ++c) {
        // Steps over the first byte of a character, then over its continuation bytes, which have
        // the form 10xxxxxx. A horizontal bar is E2 94 80, so one column moves three bytes on.
        at += 1;
        while (at < row.size() && (static_cast<uint8_t>(row[at]) & 0xC0) == 0x80)
          ++at;
      }
      some.push_back(row.substr(0, at));
    }
    return some;
  }
};

// ---------------------------------------------------------------- joints

TEST_F(LineDrawing, LineJointsWhateverTheDrawingOrder) {
  struct Case {
    const char *name;
    std::vector<Shape> lines;
    std::vector<std::string> picture; // top left of the canvas
  };
  // Where two collinear lines share a cell, the line added later decides its style. Columns 0 to 2
  // single and 2 to 4 double share column 2: it is double when the double line was added last, and
  // single in the case with the order turned round.
  const Case cases[] = {
      {"one-cell line alone", {{0, 0, 0, 1, H}}, {"─."}},
      {"single box",
       {{0, 0, 0, 5, H}, {0, 3, 0, 5, H}, {0, 0, 0, 4, V}, {0, 0, 4, 4, V}},
       {"┌───┐", "│...│", "│...│", "└───┘"}},
      {"double box",
       {{1, 0, 0, 5, H}, {1, 3, 0, 5, H}, {1, 0, 0, 4, V}, {1, 0, 4, 4, V}},
       {"╔═══╗", "║...║", "║...║", "╚═══╝"}},
      {"double across, single down",
       {{1, 0, 0, 5, H}, {1, 3, 0, 5, H}, {0, 0, 0, 4, V}, {0, 0, 4, 4, V}},
       {"╒═══╕", "│...│", "│...│", "╘═══╛"}},
      {"single across, double down",
       {{0, 0, 0, 5, H}, {0, 3, 0, 5, H}, {1, 0, 0, 4, V}, {1, 0, 4, 4, V}},
       {"╓───╖", "║...║", "║...║", "╙───╜"}},
      {"T-junctions of a split single box",
       {{0, 0, 0, 5, H}, {0, 3, 0, 5, H}, {0, 0, 0, 4, V}, {0, 0, 4, 4, V}, {0, 0, 2, 4, V}},
       {"┌─┬─┐", "│.│.│", "│.│.│", "└─┴─┘"}},
      {"T-junctions from the side",
       {{0, 0, 0, 4, V}, {0, 0, 4, 4, V}, {0, 1, 0, 5, H}},
       {"│...│", "├───┤", "│...│", "│...│"}},
      {"double T-junctions",
       {{1, 0, 0, 5, H}, {1, 2, 0, 5, H}, {1, 0, 0, 3, V}, {1, 0, 4, 3, V}, {1, 0, 2, 3, V}},
       {"╔═╦═╗", "║.║.║", "╚═╩═╝"}},
      {"double across single T-junctions",
       {{1, 0, 0, 5, H}, {0, 0, 2, 2, V}, {0, 1, 0, 5, H}},
       {"══╤══", "──┴──"}},
      {"single crossing", {{0, 1, 0, 5, H}, {0, 0, 2, 3, V}}, {"..│..", "──┼──", "..│.."}},
      {"double vertical through single horizontal",
       {{0, 1, 0, 5, H}, {1, 0, 2, 3, V}},
       {"..║..", "──╫──", "..║.."}},
      {"single vertical through double horizontal",
       {{1, 1, 0, 5, H}, {0, 0, 2, 3, V}},
       {"..│..", "══╪══", "..│.."}},
      {"double crossing", {{1, 1, 0, 5, H}, {1, 0, 2, 3, V}}, {"..║..", "══╬══", "..║.."}},
      {"collinear, the later style wins", {{0, 0, 0, 3, H}, {1, 0, 2, 3, H}}, {"──═══"}},
      {"collinear, the later style wins (other order)",
       {{1, 0, 2, 3, H}, {0, 0, 0, 3, H}},
       {"───══"}},
      {"collinear verticals", {{0, 0, 0, 2, V}, {1, 1, 0, 2, V}}, {"│", "║", "║"}},
      {"upper half blocks with a single crossing",
       {{2, 1, 0, 3, H}, {0, 0, 1, 3, V}},
       {".│.", "▀▀▀", ".│."}},
      {"lower half blocks with a single crossing",
       {{3, 1, 0, 3, H}, {0, 0, 1, 3, V}},
       {".│.", "▄▄▄", ".│."}},
      {"solid vertical through a single horizontal",
       {{0, 1, 0, 3, H}, {2, 0, 1, 3, V}},
       {".█.", "─█─", ".█."}},
      {"solid vertical hanging from a single horizontal",
       {{0, 0, 0, 3, H}, {3, 0, 1, 3, V}},
       {"─▄─", ".█.", ".█."}},
      {"solid vertical standing on a single horizontal",
       {{0, 2, 0, 3, H}, {2, 0, 1, 3, V}},
       {".█.", ".█.", "─▀─"}},
      {"solid box with upper and lower halves",
       {{2, 0, 0, 4, H}, {3, 2, 0, 4, H}, {2, 0, 0, 3, V}, {2, 0, 3, 3, V}},
       {"█▀▀█", "█..█", "█▄▄█"}},
  };
  for (const Case &c : cases) {
    reset();
    add(c.lines);
    // Counts the bytes that start a character, so the 15 bytes of a five-glyph row give 5. The
    // first row sets the width compared for the whole case.
    int columns = 0;
    for (size_t i = 0; i < c.picture[0].size(); ++i)
      if ((static_cast<uint8_t>(c.picture[0][i]) & 0xC0) != 0x80)
        ++columns;
    const int count = static_cast<int>(c.picture.size());
    // Each joint is drawn last by a line that finds every line through it
    // painted, so one pass shows the final picture in either order.
    paint_all_forward();
    EXPECT_EQ(joined(rows(count, columns)), joined(c.picture))
        << c.name << " (first paint, list order)";
    // Drawing lines that are all painted already must leave the picture as it was, in this order
    // and in the reverse.
    paint_all_forward();
    EXPECT_EQ(joined(rows(count, columns)), joined(c.picture))
        << c.name << " (drawn in list order)";
    paint_all_backward();
    EXPECT_EQ(joined(rows(count, columns)), joined(c.picture)) << c.name << " (drawn in reverse)";
    // New lines are needed here: the old ones are already flagged as painted, so another reverse
    // pass over them would not test a first paint.
    reset();
    add(c.lines);
    paint_all_backward();
    EXPECT_EQ(joined(rows(count, columns)), joined(c.picture))
        << c.name << " (first paint, in reverse)";
  }
}

TEST_F(LineDrawing, LineJointsWithOnlySomeLinesPainted) {
  add({{0, 0, 0, 5, H}, {0, 0, 0, 3, V}});
  ASSERT_EQ(line_paint(lines[0], LINE_DRAW), 0);
  EXPECT_EQ(joined(rows(1, 5)), "─────\n") << "an unpainted line takes no part in joints";
  // The corner at row 0, column 0 changes although only the vertical is drawn: a line computes the
  // joints in its own cells and does not redraw the other line.
  ASSERT_EQ(line_paint(lines[1], LINE_DRAW), 0);
  EXPECT_EQ(joined(rows(3, 5)), "┌────\n│....\n│....\n")
      << "the vertical joins the painted horizontal";
  // The vertical's two cells below the corner become spaces, while the dots to their right were
  // never touched.
  ASSERT_EQ(line_paint(lines[1], LINE_ERASE), 0);
  EXPECT_EQ(joined(rows(3, 5)), "─────\n ....\n ....\n")
      << "the erased corner keeps the horizontal's arm";
}

// ---------------------------------------------------------------- erase

TEST_F(LineDrawing, LineEraseLeavesTheOtherLinesArms) {
  add({{0, 1, 0, 5, H}, {0, 0, 2, 3, V}});
  // Colours unlike the other line's 0x17, so that the attributes show which line wrote a cell
  // last.
  ASSERT_EQ(line_attribute(lines[0], 14, 4), 0);
  paint_all_forward();
  paint_all_forward();
  // Erasing rewrites the whole run in the erased line's colours. The crossing cell gets the
  // vertical's glyph but not the vertical's colours.
  ASSERT_EQ(line_paint(lines[0], LINE_ERASE), 0);
  EXPECT_EQ(joined(rows(3, 5)), "..│..\n  │  \n..│..\n");
  for (int column = 0; column < 5; ++column)
    EXPECT_EQ(canvas.attribute(1, column), 0x4E)
        << "column " << column << ": the erased line's colours";
  EXPECT_EQ(lines[0]->flags & LINE_PAINTED, 0);
  ASSERT_EQ(line_paint(lines[1], LINE_DRAW), 0);
  EXPECT_EQ(joined(rows(3, 5)), "..│..\n  │  \n..│..\n") << "the erased line no longer joins";
}

TEST_F(LineDrawing, LineEraseOneSideOfABox) {
  add({{1, 0, 0, 5, H}, {1, 3, 0, 5, H}, {1, 0, 0, 4, V}, {1, 0, 4, 4, V}});
  paint_all_forward();
  paint_all_forward();
  ASSERT_EQ(line_paint(lines[0], LINE_ERASE), 0);
  // The former corners show full double verticals, though the side lines only start there: with
  // the top gone, each corner cell has a single line through it.
  EXPECT_EQ(joined(rows(4, 5)), "║   ║\n║...║\n║...║\n╚═══╝\n");
}

TEST_F(LineDrawing, LineEraseOfAOneCellLineLeavesASpace) {
  add({{0, 0, 0, 1, H}});
  ASSERT_EQ(line_paint(lines[0], LINE_DRAW), 0);
  ASSERT_EQ(line_paint(lines[0], LINE_ERASE), 0);
  EXPECT_EQ(joined(rows(1, 1)), " \n");
}

// ---------------------------------------------------------------- paint

TEST_F(LineDrawing, LinePaintHandsOverOneRunOfCells) {
  struct Case {
    Shape line;
    int row, column, rows, columns;
  };
  // A vertical goes over as one block of one column, not as one call per cell, and a one-cell line
  // is 1 by 1 in either orientation.
  const Case cases[] = {
      {{0, 2, 3, 4, H}, 2, 3, 1, 4},
      {{0, 2, 3, 4, V}, 2, 3, 4, 1},
      {{0, 5, 7, 1, V}, 5, 7, 1, 1},
  };
  for (const Case &c : cases) {
    reset();
    add({c.line});
    ASSERT_EQ(line_attribute(lines[0], 0x1B, 0x22), 0); // masked: B on 2
    ASSERT_EQ(line_paint(lines[0], LINE_DRAW), 0);
    ASSERT_EQ(canvas.calls.size(), 1u);
    const Canvas::Call &call = canvas.calls[0];
    EXPECT_EQ(call.row, c.row);
    EXPECT_EQ(call.column, c.column);
    EXPECT_EQ(call.rows, c.rows);
    EXPECT_EQ(call.columns, c.columns);
    // The attribute is the second byte of each cell, so the walk starts at 1 and steps by whole
    // cells.
    for (size_t i = 1; i < call.cells.size(); i += CELL_BYTES)
      EXPECT_EQ(call.cells[i], 0x2B);
  }
}

// A refused call must change neither the canvas nor the painted flag, whether the line is painted
// or not.
TEST_F(LineDrawing, LinePaintRefusesBadModes) {
  add({{0, 0, 0, 4, H}});
  EXPECT_EQ(line_paint(lines[0], LINE_ERASE), -1) << "erasing an unpainted line";
  EXPECT_EQ(line_paint(lines[0], 2), -1);
  EXPECT_EQ(line_paint(lines[0], -1), -1);
  EXPECT_EQ(line_paint(nullptr, LINE_DRAW), -1);
  EXPECT_TRUE(canvas.calls.empty());
  EXPECT_EQ(lines[0]->flags & LINE_PAINTED, 0);
  ASSERT_EQ(line_paint(lines[0], LINE_DRAW), 0);
  EXPECT_EQ(line_paint(lines[0], 2), -1);
  EXPECT_EQ(canvas.calls.size(), 1u);
  EXPECT_NE(lines[0]->flags & LINE_PAINTED, 0) << "a refused mode leaves the line painted";
}

// ---------------------------------------------------------------- rails

Rail *add_rail(Line *line, const char *text, int inset, int offset, int alignment) {
  Rail *rail = rail_add(line->rails, static_cast<int>(std::strlen(text)));
  // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
  // function that returns one.
  EXPECT_NE(rail, nullptr);
  cell_put_string(rail_cells(rail), text, 0);
  // The rail's colours differ from the line's 0x17, so a test can tell a rail cell by its
  // attribute.
  cell_put_attribute(rail_cells(rail), 0x5F, static_cast<uint16_t>(rail->length));
  // The rail is placed but not yet shown. Tests show it with rail_paint or by setting RAIL_SHOWN
  // themselves.
  EXPECT_EQ(rail_move(rail, inset, offset, alignment, RAIL_HORIZONTAL), 0);
  return rail;
}

TEST_F(LineDrawing, LineRailsArePlacedAlongTheLine) {
  struct Case {
    const char *name;
    int length;
    const char *text;
    int inset, offset, alignment;
    const char *expected;
  };
  // The start is the inset, or the length less inset and text for RAIL_END, then moved by the
  // offset and held between the insets. Ten cells, text of 3, inset 1: offset 20 gives 21, pulled
  // back to 10 - 1 - 3 = 6; offset -20 from the end gives -14, raised to 1. Inset 2 on three cells
  // leaves no room, so nothing shows.
  const Case cases[] = {
      {"start", 8, "ABC", 0, 0, 0, "ABC─────"},
      {"start with inset", 8, "ABC", 1, 0, 0, "─ABC────"},
      {"end with inset", 8, "ABC", 1, 0, RAIL_END, "────ABC─"},
      {"centre", 9, "ABC", 1, 0, RAIL_CENTRE, "───ABC───"},
      {"centre wins over end", 9, "ABC", 1, 0, RAIL_CENTRE | RAIL_END, "───ABC───"},
      {"centred 10 cells on 6 with inset 1: first 4 from 1", 6, "ABCDEFGHIJ", 1, 0, RAIL_CENTRE,
       "─ABCD─"},
      {"offset past the end is pulled back", 10, "ABC", 1, 20, 0, "──────ABC─"},
      {"negative offset stops at the inset", 10, "ABC", 1, -20, RAIL_END, "─ABC──────"},
      {"offset after alignment", 10, "ABC", 1, 2, 0, "───ABC────"},
      {"inset wider than the line shows nothing", 3, "ABC", 2, 0, 0, "───"},
  };
  for (const Case &c : cases) {
    reset();
    add({{0, 0, 0, c.length, H}});
    Rail *rail = add_rail(lines[0], c.text, c.inset, c.offset, c.alignment);
    // The call returns -1 yet still marks the rail as shown: the line_paint below brings it up
    // with no further rail call.
    EXPECT_EQ(rail_paint(rail, 1), -1) << c.name << ": not drawn while the line is unpainted";
    EXPECT_TRUE(canvas.calls.empty()) << c.name;
    ASSERT_EQ(line_paint(lines[0], LINE_DRAW), 0);
    EXPECT_EQ(joined(rows(1, c.length)), std::string(c.expected) + "\n") << c.name;
  }
}

TEST_F(LineDrawing, LineRailsOfOtherLinesShowAtJoints) {
  // A vertical line with a rail over its whole length, crossed in its middle.
  add({{0, 0, 2, 5, V}, {0, 2, 0, 5, H}});
  Rail *rail = add_rail(lines[0], "ABCDE", 0, 0, 0);
  // add_rail leaves the rail horizontal. The fields are set directly, which draws nothing, so the
  // rail first appears when its line is painted.
  rail->orientation = RAIL_VERTICAL;
  rail->flags |= RAIL_SHOWN;
  paint_all_forward();
  // The horizontal meets the vertical at row 2, which is the rail's third cell, C. Drawing the
  // horizontal again must fetch that cell and not cover it with a crossing.
  ASSERT_EQ(line_paint(lines[1], LINE_DRAW), 0);
  EXPECT_EQ(joined(rows(5, 5)), "..A..\n..B..\n──C──\n..D..\n..E..\n");
  EXPECT_EQ(canvas.attribute(2, 2), 0x5F) << "the rail cell comes with its attribute";
  EXPECT_EQ(canvas.attribute(2, 1), 0x17);
  ASSERT_EQ(line_paint(lines[1], LINE_ERASE), 0);
  EXPECT_EQ(joined(rows(3, 5)), "..A..\n..B..\n  C  \n")
      << "erasing keeps the other line's rail too";
}

TEST_F(LineDrawing, LineRailsOfALaterLineWinAtAJoint) {
  struct Case {
    const char *name;
    bool upper_first;
    const char *cell;
  };
  const Case cases[] = {
      {"the lower line is later", true, "X"},
      {"the upper line is later", false, "C"},
  };
  for (const Case &c : cases) {
    reset();
    // Two collinear verticals meeting on the horizontal's middle cell, each
    // with a rail over that cell: the upper one's last cell, the lower one's
    // first.
    const Shape upper{0, 0, 2, 3, V}, lower{0, 2, 2, 3, V}, across{0, 2, 0, 5, H};
    add(c.upper_first ? std::vector<Shape>{upper, lower, across}
                      : std::vector<Shape>{lower, upper, across});
    // The index follows the order of adding, so ABC stays on the upper line and XYZ on the lower
    // one in both cases. The horizontal is lines[2] either way.
    add_rail(lines[c.upper_first ? 0 : 1], "ABC", 0, 0, 0)->flags |= RAIL_SHOWN;
    add_rail(lines[c.upper_first ? 1 : 0], "XYZ", 0, 0, 0)->flags |= RAIL_SHOWN;
    paint_all_forward();
    ASSERT_EQ(line_paint(lines[2], LINE_DRAW), 0);
    EXPECT_EQ(rows(3, 5)[2], std::string("──") + c.cell + "──") << c.name;
  }
}

TEST_F(LineDrawing, LineRailsRedrawAPaintedLineWhenTheyChange) {
  add({{0, 0, 0, 6, H}});
  Rail *rail = add_rail(lines[0], "AB", 1, 0, 0);
  ASSERT_EQ(line_paint(lines[0], LINE_DRAW), 0);
  // The rail exists but is not shown, so the line is painted plain.
  EXPECT_EQ(joined(rows(1, 6)), "──────\n");
  EXPECT_EQ(rail_paint(rail, 1), 0);
  EXPECT_EQ(joined(rows(1, 6)), "─AB───\n");
  // Moving a shown rail redraws its painted line at once. At the end it starts at 6 - 1 - 2 = 3.
  EXPECT_EQ(rail_move(rail, 1, 0, RAIL_END, RAIL_HORIZONTAL), 0);
  EXPECT_EQ(joined(rows(1, 6)), "───AB─\n");
  EXPECT_EQ(rail_paint(rail, 0), 0);
  EXPECT_EQ(joined(rows(1, 6)), "──────\n");
  // One call for the line itself and one each for showing, moving and hiding the rail. The move
  // inside add_rail came before the line was painted and drew nothing.
  EXPECT_EQ(canvas.calls.size(), 4u);
  EXPECT_EQ(line_rail_changed(lines[0], nullptr, nullptr), 0);
  EXPECT_EQ(canvas.calls.size(), 4u) << "no rail named: nothing to redraw";
  EXPECT_EQ(line_rail_changed(nullptr, rail, nullptr), -1);
}

// ---------------------------------------------------------------- records

TEST_F(LineDrawing, LineRecordsAddSetsTheFields) {
  // Start and end are both inclusive, so length 10 from column 4 ends at 4 + 10 - 1 = 13. Style 5
  // keeps its low two bits, 1, which is the double style.
  Line *h = line_add(list, 5, 3, 4, 10, H);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(line_validate(h), 0);
  EXPECT_EQ(h->start, 4);
  EXPECT_EQ(h->end, 13);
  EXPECT_EQ(h->fixed, 3);
  EXPECT_EQ(h->flags, LINE_DOUBLE) << "style masked to two bits, not painted";
  EXPECT_EQ(h->foreground, 7);
  EXPECT_EQ(h->background, 1);
  EXPECT_EQ(list_validate(h->rails), 0);
  // A line leads back to the list it is in through its own record, without a separate pointer from
  // the test.
  EXPECT_EQ(list_infer(h->extra), list);

  Line *v = line_add(list, 2, 3, 4, 1, V);
  ASSERT_NE(v, nullptr);
  // For a vertical, start and end are rows and fixed is the column, the reverse of a horizontal.
  EXPECT_EQ(v->start, 3);
  EXPECT_EQ(v->end, 3);
  EXPECT_EQ(v->fixed, 4);
  EXPECT_EQ(v->flags, LINE_SOLID_UPPER | LINE_VERTICAL);

  Line *edge = line_add(list, 0, 255, 0, 256, H);
  ASSERT_NE(edge, nullptr) << "cells up to 255 are addressable";
  EXPECT_EQ(edge->end, 255);
  EXPECT_EQ(list->count, 3);
}

TEST_F(LineDrawing, LineRecordsAddRefusesBadInput) {
  List *bare = list_create(nullptr, 0);
  struct Case {
    const char *name;
    List *list;
    int row, column, length, orientation;
  };
  // Length and position are checked separately: 250 + 7 - 1 = 256 is one cell too far with a small
  // length, and 10000 passes the length limit but ends at 9999.
  const Case cases[] = {
      {"length 0", list, 0, 0, 0, H},
      {"length above 10000", list, 0, 0, 10001, H},
      {"negative row", list, -1, 0, 4, H},
      {"negative column", list, 0, -1, 4, V},
      {"orientation 2", list, 0, 0, 4, 2},
      {"end past cell 255", list, 0, 250, 7, H},
      {"fixed past cell 255", list, 0, 256, 4, V},
      {"longest length, still past 255", list, 0, 0, 10000, V},
      {"list without an extra area", bare, 0, 0, 4, H},
      {"no list", nullptr, 0, 0, 4, H},
  };
  for (const Case &c : cases)
    EXPECT_EQ(line_add(c.list, 0, c.row, c.column, c.length, c.orientation), nullptr) << c.name;
  EXPECT_EQ(list->count, 0);
  // This one is a plain list and not a line list, so it goes through list_kill.
  EXPECT_EQ(list_kill(bare), 0);
}

TEST_F(LineDrawing, LineRecordsAttribute) {
  add({{0, 0, 0, 3, H}});
  struct Case {
    int foreground, background, expected_foreground, expected_background;
  };
  // The cases build on each other, as -1 keeps the present colour: 3 replaces only the background,
  // then 0x1C is masked to 12 and replaces only the foreground, and the last case changes neither.
  const Case cases[] = {{15, 8, 15, 8}, {-1, 3, 15, 3}, {0x1C, -1, 12, 3}, {-1, -1, 12, 3}};
  for (const Case &c : cases) {
    ASSERT_EQ(line_attribute(lines[0], c.foreground, c.background), 0);
    EXPECT_EQ(lines[0]->foreground, c.expected_foreground);
    EXPECT_EQ(lines[0]->background, c.expected_background);
  }
  EXPECT_TRUE(canvas.calls.empty()) << "nothing is redrawn";
  EXPECT_EQ(line_attribute(nullptr, 1, 1), -1);
}

TEST_F(LineDrawing, LineRecordsRemoveAndKill) {
  add({{0, 0, 0, 5, H}, {0, 0, 0, 4, V}, {0, 3, 0, 5, H}});
  // Two rails on one line, so that killing the list has nested records to free.
  add_rail(lines[0], "AB", 1, 0, 0);
  add_rail(lines[0], "CD", 1, 0, RAIL_END);
  paint_all_forward();
  const size_t painted = canvas.calls.size();
  EXPECT_EQ(line_remove(lines[1]), 0);
  EXPECT_EQ(canvas.calls.size(), painted) << "removing draws nothing";
  EXPECT_EQ(list->count, 2);
  // Removal left the old corner on the canvas. Drawing the horizontal again works out the joint
  // without the removed line, and the corner turns into a plain bar.
  ASSERT_EQ(line_paint(lines[0], LINE_DRAW), 0);
  EXPECT_EQ(joined(rows(1, 5)), "─────\n") << "a removed line joins no more";
  EXPECT_EQ(line_remove(nullptr), -1);
  // line_list_kill in TearDown frees the rest, rails included; leaks show up
  // in the sanitizer build.
}

TEST(LineRecords, ListCreateAndKillRefuseBadInput) {
  Canvas canvas;
  EXPECT_EQ(line_list_create(&canvas, nullptr, 7, 0), nullptr);
  // Both colours are cut to four bits, 0x37 to 7 and 0x41 to 1.
  List *list = line_list_create(&canvas, paint_canvas, 0x37, 0x41);
  ASSERT_NE(list, nullptr);
  // The owner, the paint function and the colours for new lines live in the list's extra area,
  // which is why line_add refuses a list without one.
  const auto *extra = static_cast<Line_list_extra *>(list_extra(list));
  EXPECT_EQ(extra->owner, &canvas);
  EXPECT_EQ(extra->paint, paint_canvas);
  EXPECT_EQ(extra->foreground, 7);
  EXPECT_EQ(extra->background, 1);
  EXPECT_EQ(line_list_kill(list), 0);
  EXPECT_EQ(line_list_kill(nullptr), -1);
  EXPECT_EQ(line_validate(nullptr), -1);
}

} // namespace
