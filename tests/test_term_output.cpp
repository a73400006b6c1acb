// The terminal output writer, byte for byte.
// Suite: TermOutput - Changes (first paint, one cell, one row, gaps rewritten
// or jumped), Colours (16-colour diffs, the 8-colour and monochrome
// fallbacks), Characters (UTF-8, the alternate character set, ASCII
// fallbacks, no control bytes ever), Cursor (position, visibility, shape),
// Area (a terminal smaller than the screen, the bottom-right cell), Scroll
// (rows that moved sent as a scroll region's delete or insert line, or index
// and reverse index, what did not move repaired, and no region where none
// pays or the terminal has none), Clipboard (OSC 52 with base64, whole or
// not at all).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term_cp437.h"
#include "platform/term_output.h"
#include "tests/term_caps.h"

namespace {

// Small enough that a test can spell out whole rows. A cell takes two bytes, character then
// attribute, so the arrays below hold 3 * 8 * 2 = 48 bytes.
constexpr uint16_t ROWS = 3;
constexpr uint16_t COLUMNS = 8;

Term_caps xterm_caps(uint8_t colors) { return term_caps_xterm(colors, true); }

// A VT100-style terminal in a non-UTF-8 locale: line drawing through the
// alternate character set, but without the shade letter 'a'.
Term_caps vt100_caps() { return term_caps_xterm(8, false, "jklmnqtuvwx0`f"); }

// A screen of spaces in 07h, painted once, so that each test sees only the
// bytes of its own change.
class Writer {
public:
  // The visible size may be smaller than ROWS x COLUMNS, which stands for a terminal smaller than
  // the screen. The cell arrays keep the full size either way.
  explicit Writer(Term_caps caps, uint16_t visible_rows = ROWS, uint16_t visible_columns = COLUMNS)
      : caps_(caps), cells_(ROWS * COLUMNS * 2), shown_(ROWS * COLUMNS * 2),
        buffer_(term_output_capacity(ROWS, COLUMNS)), visible_rows_(visible_rows),
        visible_columns_(visible_columns) {
    for (size_t i = 0; i < cells_.size(); i += 2) {
      cells_[i] = ' ';
      cells_[i + 1] = 0x07;
    }
    // display_ points into shown_, so shown_ must keep its size while the Writer lives, and a
    // copied Writer would still point at the original's cells.
    display_ = {shown_.data(), ROWS, COLUMNS, false, -1, -1, -1, false, TERM_UNKNOWN};
    term_output_reset(&display_);
    // The first render after the reset paints everything and leaves display_ as the baseline for
    // later renders. Its bytes are kept for the tests of the first paint itself.
    first_paint_ = render();
  }

  // Stores characters and attributes without sending anything; the next render() finds the
  // difference. Nothing checks the bounds, so the text must end within the 24 cells, and text past
  // column 7 would run on into the next row.
  void put(int row, int column, const char *text, uint8_t attribute) {
    for (size_t i = 0; text[i]; ++i) {
      // Row 1, column 2 is cell 1 * 8 + 2 = 10, so its character is byte 20 and its attribute byte
      // 21.
      size_t cell = (static_cast<size_t>(row) * COLUMNS + column + i) * 2;
      cells_[cell] = static_cast<uint8_t>(text[i]);
      cells_[cell + 1] = attribute;
    }
  }

  // Returns the bytes of this render alone: the output buffer starts empty each time, while
  // display_ carries what the terminal shows from one call to the next.
  std::string render() {
    Term_buffer out = {buffer_.data(), 0, buffer_.size(), false};
    term_output_render(&caps_, &display_, cells_.data(), cursor_, visible_rows_, visible_columns_,
                       &out);
    // An overflow here would mean that term_output_capacity() promises too little for this render.
    EXPECT_FALSE(out.overflow);
    return std::string(out.data, out.length);
  }

  // Row and column count from 0, while the sequences sent count from 1. Tests set this directly
  // before a render.
  Term_cursor cursor_ = {0, 0, TERM_CURSOR_HIDDEN};
  std::string first_paint_;

private:
  Term_caps caps_;
  std::vector<uint8_t> cells_;
  std::vector<uint8_t> shown_;
  std::vector<char> buffer_;
  uint16_t visible_rows_;
  uint16_t visible_columns_;
  Term_display display_;
};

struct Change {
  const char *name;
  int row, column;
  const char *text;
  uint8_t attribute;
  const char *bytes;
};

// Each case gets a Writer of its own, so no colour or cursor position left by one case shortens
// the bytes of the next. The second render proves that the display state was brought up to date
// with what was sent.
void expect_changes(Term_caps caps, const std::vector<Change> &changes) {
  for (const Change &c : changes) {
    Writer writer(caps);
    writer.put(c.row, c.column, c.text, c.attribute);
    EXPECT_EQ(writer.render(), c.bytes) << c.name;
    EXPECT_EQ(writer.render(), "") << c.name << ": a second render sends nothing";
  }
}

TEST(TermOutput, ChangesFirstPaint) {
  Writer writer(xterm_caps(16));
  std::string row = std::string(COLUMNS, ' ');
  // Each row gets its own absolute move, because the position is not relied on after the last
  // column has been written. Column 1 is left out of a move, as in CSI 2 H.
  EXPECT_EQ(writer.first_paint_,
            "\x1b[0;37;40m\x1b[H\x1b[2J" + row + "\x1b[2H" + row + "\x1b[3H" + row + "\x1b[?25l");
}

TEST(TermOutput, Changes) {
  expect_changes(xterm_caps(16), {
                                     {"one cell", 1, 2, "X", 0x07, "\x1b[2;3HX"},
                                     {"one row", 2, 0, "ABCDEFGH", 0x07, "\x1b[3HABCDEFGH"},
                                     {"part of a row", 0, 3, "abc", 0x07, "\x1b[1;4Habc"},
                                 });
  // Passing over columns 2 and 3 takes two bytes as spaces but four as CSI 2 C.
  Writer gap(xterm_caps(16));
  gap.put(0, 1, "a", 0x07);
  gap.put(0, 4, "b", 0x07);
  EXPECT_EQ(gap.render(), "\x1b[1;2Ha  b") << "two unchanged spaces cost less than a jump";
  // Here columns 1 to 6 lie between the changes: six bytes as spaces, four as CSI 6 C.
  Writer jump(xterm_caps(16));
  jump.put(0, 0, "a", 0x07);
  jump.put(0, 7, "b", 0x07);
  EXPECT_EQ(jump.render(), "\x1b[Ha\x1b[6Cb") << "six spaces cost more than CSI 6 C";
  Writer coloured_gap(xterm_caps(16));
  coloured_gap.put(0, 2, "  ", 0x17);
  // This render leaves the cursor at column 4 with a blue background set. The next one therefore
  // goes 3 columns back to column 1 and sends only 40 to make the background black again. Spaces
  // over the gap would need blue switched on and off, so it is jumped.
  coloured_gap.render();
  coloured_gap.put(0, 1, "a", 0x07);
  coloured_gap.put(0, 4, "b", 0x07);
  EXPECT_EQ(coloured_gap.render(), "\x1b[3D\x1b[40ma\x1b[2Cb")
      << "back from where the last render left off; a gap in other colours is jumped";
  Writer rows(xterm_caps(16));
  rows.put(0, 7, "x", 0x07);
  rows.put(1, 0, "y", 0x07);
  EXPECT_EQ(rows.render(), "\x1b[1;8Hx\x1b[2Hy") << "after the last column the position is unknown";
}

TEST(TermOutput, Colours) {
  // PC colours have blue in bit 0 and red in bit 2, ANSI colours the other way round. Attribute
  // 1Eh is foreground 14, bright 6, which becomes 90 + 3 = 93, on background 1, which becomes 40 +
  // 4 = 44.
  expect_changes(xterm_caps(16), {
                                     {"yellow on blue", 0, 0, "A", 0x1E, "\x1b[H\x1b[93;44mA"},
                                     {"bright background", 0, 0, "A", 0xC7, "\x1b[H\x1b[101mA"},
                                     {"PC red is ANSI red, PC cyan is ANSI cyan", 0, 0, "A", 0x34,
                                      "\x1b[H\x1b[31;46mA"},
                                     {"brown is ANSI yellow", 0, 0, "A", 0x06, "\x1b[H\x1b[33mA"},
                                 });
  Writer run(xterm_caps(16));
  run.put(0, 0, "A", 0x1E);
  // From 1Eh to 17h only the foreground changes, so 37 goes alone; from 17h to 07h only the
  // background does, so 40 goes alone. D has C's attribute and needs no SGR.
  run.put(0, 1, "B", 0x17);
  run.put(0, 2, "C", 0x07);
  run.put(0, 3, "D", 0x07);
  EXPECT_EQ(run.render(), "\x1b[H\x1b[93;44mA\x1b[37mB\x1b[40mCD") << "only what differs";
}

TEST(TermOutput, ColoursEightColourFallback) {
  expect_changes(xterm_caps(8),
                 {
                     {"bright foreground is bold", 0, 0, "A", 0x1E, "\x1b[H\x1b[1;33;44mA"},
                     {"bright background loses its brightness", 0, 0, "A", 0xC7, "\x1b[H\x1b[41mA"},
                     {"normal colours", 0, 0, "A", 0x25, "\x1b[H\x1b[35;42mA"},
                 });
  Writer run(xterm_caps(8));
  run.put(0, 0, "A", 0x1E);
  // Bold stands for brightness here, so leaving a bright foreground takes SGR 22 besides the new
  // colour.
  run.put(0, 1, "B", 0x17);
  // 8Fh is bright white on background 8. The background loses its brightness and becomes black,
  // 40, and the foreground stays 37 from B, so only bold is added.
  run.put(0, 2, "C", 0x8F);
  EXPECT_EQ(run.render(), "\x1b[H\x1b[1;33;44mA\x1b[22;37mB\x1b[1;40mC");
}

TEST(TermOutput, ColoursMonochromeFallback) {
  Writer first(xterm_caps(0));
  EXPECT_EQ(first.first_paint_.substr(0, 4), "\x1b[0m") << "no colours on a monochrome terminal";
  expect_changes(xterm_caps(0),
                 {
                     {"bright is bold", 0, 0, "A", 0x0F, "\x1b[H\x1b[1mA"},
                     {"foreground 1 underlines", 0, 0, "A", 0x01, "\x1b[H\x1b[4mA"},
                     {"background 7 reverses", 0, 0, "A", 0x70, "\x1b[H\x1b[7mA"},
                     {"colours that look alike need no SGR", 0, 0, "A", 0x17, "\x1b[HA"},
                 });
  Writer run(xterm_caps(0));
  // Each step ends the old look with its own code before starting the new one: 22 ends bold, 24
  // underline and 27 reverse. A full reset is not sent.
  run.put(0, 0, "A", 0x0F);
  run.put(0, 1, "B", 0x01);
  run.put(0, 2, "C", 0x70);
  run.put(0, 3, "D", 0x07);
  EXPECT_EQ(run.render(), "\x1b[H\x1b[1mA\x1b[22;4mB\x1b[24;7mC\x1b[27mD");
}

// Grey (foreground 8, a shadow's) is dim where the terminal has dim and
// plain where not: never the bold that would make a shadow brighter.
TEST(TermOutput, ColoursMonochromeGrey) {
  expect_changes(xterm_caps(0), {{"grey without dim is plain", 0, 0, "A", 0x08, "\x1b[HA"}});
  Term_caps dim = xterm_caps(0);
  dim.dim = true;
  expect_changes(dim, {
                          {"grey with dim", 0, 0, "A", 0x08, "\x1b[H\x1b[2mA"},
                          {"bright stays bold", 0, 0, "A", 0x0F, "\x1b[H\x1b[1mA"},
                      });
  Writer run(dim);
  run.put(0, 0, "A", 0x0F);
  run.put(0, 1, "B", 0x08);
  run.put(0, 2, "C", 0x0F);
  run.put(0, 3, "D", 0x07);
  // D left the terminal plain, so there is nothing to end and 2 goes without a 22 before it.
  run.put(0, 4, "E", 0x08);
  EXPECT_EQ(run.render(), "\x1b[H\x1b[1mA\x1b[22;2mB\x1b[22;1mC\x1b[22mD\x1b[2mE")
      << "SGR 22 ends bold and dim alike, so either is set again after it";
  // With 16 colours foreground 8 has a code of its own, 90, so the dim capability must make no
  // difference.
  Term_caps colour = xterm_caps(16);
  colour.dim = true;
  expect_changes(colour, {{"grey in colour is bright black", 0, 0, "A", 0x08, "\x1b[H\x1b[90mA"}});
}

TEST(TermOutput, Characters) {
  // A double corner, a double horizontal line, a light shade and a smiling face in CP437, then a
  // plain letter, closed by 0 because put() stops there.
  const char frame[] = {'\xc9', '\xcd', '\xb0', '\x01', 'A', 0};
  Writer utf8(xterm_caps(16));
  utf8.put(0, 0, frame, 0x07);
  // The final A is a separate literal because a hexadecimal escape takes in every hexadecimal
  // digit after it, and A is one.
  EXPECT_EQ(utf8.render(), "\x1b[H\xe2\x95\x94\xe2\x95\x90\xe2\x96\x91\xe2\x98\xba"
                           "A");
  // One switch into the alternate set covers both line characters, and the switch back comes
  // before the shade. The set has only single lines, so the double corner and line become l and q.
  Writer vt100(vt100_caps());
  vt100.put(0, 0, frame, 0x07);
  EXPECT_EQ(vt100.render(), "\x1b[H\x1b(0lq\x1b(B#oA")
      << "lines from the alternate set, the shade and the face as ASCII";
  Term_caps plain = vt100_caps();
  plain.acs_on = plain.acs_off = "";
  Writer ascii(plain);
  ascii.put(0, 0, frame, 0x07);
  EXPECT_EQ(ascii.render(), "\x1b[H+=#oA") << "no alternate set at all";
}

// Tries all 256 cell values, since a cell may hold any byte and one sent as a control code would
// act on the terminal instead of being drawn.
TEST(TermOutput, CharactersNeverControlBytes) {
  Term_caps caps[] = {xterm_caps(16), vt100_caps()};
  for (const Term_caps &c : caps) {
    for (int byte = 0; byte < 256; ++byte) {
      char bytes[4];
      bool line;
      size_t length = term_output_glyph(&c, static_cast<uint8_t>(byte), bytes, &line);
      ASSERT_GE(length, 1u);
      for (size_t i = 0; i < length; ++i) {
        // Plain char may be signed: the UTF-8 byte E2h would then be -30 and fail the comparison
        // with 20h.
        uint8_t b = static_cast<uint8_t>(bytes[i]);
        EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "CP437 " << byte << " sends byte " << int(b);
        if (!c.utf8) {
          EXPECT_LT(b, 0x80) << "CP437 " << byte << " is not ASCII without UTF-8";
        }
      }
    }
  }
  EXPECT_EQ(term_cp437[0xB3].unicode, U'\u2502');
  EXPECT_EQ(term_cp437_from_unicode(U'\u2502'), 0xB3);
  // The mapping is one-way for this glyph: a cell holding 01h is drawn as U+263A, as the
  // Characters test shows, yet U+263A gives no code back.
  EXPECT_EQ(term_cp437_from_unicode(U'\u263A'), -1) << "glyphs below 20h are not typed";
}

// One Writer goes through all the steps, so the bytes expected at each step depend on the
// position, shape and visibility the step before left behind.
TEST(TermOutput, Cursor) {
  Writer writer(xterm_caps(16));
  writer.cursor_ = {1, 1, TERM_CURSOR_UNDERLINE};
  EXPECT_EQ(writer.render(), "\x1b[2;2H\x1b[?25h\x1b[3 q");
  writer.cursor_.shape = TERM_CURSOR_BLOCK;
  EXPECT_EQ(writer.render(), "\x1b[1 q") << "shape only";
  writer.cursor_.column = 5;
  EXPECT_EQ(writer.render(), "\x1b[4C") << "a move along the row";
  // The cursor is already visible, so the move and the new shape go out without another CSI ?25h.
  writer.cursor_ = {2, 0, TERM_CURSOR_HALF};
  EXPECT_EQ(writer.render(), "\x1b[3H\x1b[5 q");
  writer.put(0, 0, "z", 0x07);
  EXPECT_EQ(writer.render(), "\x1b[Hz\x1b[3H") << "back to the cursor after a change";
  writer.cursor_.shape = TERM_CURSOR_HIDDEN;
  EXPECT_EQ(writer.render(), "\x1b[?25l") << "hidden: no move";
  writer.cursor_ = {0, 3, TERM_CURSOR_BLOCK};
  EXPECT_EQ(writer.render(), "\x1b[1;4H\x1b[?25h\x1b[1 q") << "every show resends the shape";
}

TEST(TermOutput, CursorVisibilityOnly) {
  Term_caps caps = xterm_caps(16);
  // The loop variable is a reference to the pointer, so the strings in caps itself are replaced
  // and not a copy of each.
  for (const char *&shape : caps.cursor_shape)
    shape = "";
  Writer writer(caps);
  writer.cursor_ = {0, 0, TERM_CURSOR_BLOCK};
  EXPECT_EQ(writer.render(), "\x1b[H\x1b[?25h");
  writer.cursor_.shape = TERM_CURSOR_UNDERLINE;
  EXPECT_EQ(writer.render(), "") << "no cursor-style capability";
}

TEST(TermOutput, AreaSmallerTerminal) {
  Writer writer(xterm_caps(16), 2, 5);
  std::string row(5, ' ');
  EXPECT_EQ(writer.first_paint_,
            "\x1b[0;37;40m\x1b[H\x1b[2J" + row + "\x1b[2H" + row + "\x1b[?25l");
  writer.put(2, 0, "hidden", 0x07);
  // Only the a lies inside the 2 x 5 area, at column 4; the b falls on column 5 and is dropped.
  writer.put(0, 4, "ab", 0x07);
  EXPECT_EQ(writer.render(), "\x1b[1;5Ha") << "cells beyond the terminal are left out";
  writer.cursor_ = {2, 0, TERM_CURSOR_BLOCK};
  EXPECT_EQ(writer.render(), "") << "a cursor beyond the terminal stays hidden";
}

TEST(TermOutput, AreaBottomRightCell) {
  Term_caps caps = xterm_caps(16);
  caps.skip_last_cell = true;
  Writer writer(caps);
  // The x is in column 6 and the y in the last cell. The first paint left out that cell too and so
  // stopped at column 7, a known position, from which one step back reaches the x.
  writer.put(2, 6, "xy", 0x07);
  EXPECT_EQ(writer.render(), "\x1b[Dx") << "writing the last cell would scroll";
}

} // namespace

// Scrolling: a 10 x 20 screen of distinct rows, as a list scrolls in it.
class Scroller {
public:
  static constexpr uint16_t HEIGHT = 10, WIDTH = 20;
  // Row r starts with item r. The first paint is rendered and thrown away, so a test sees only the
  // bytes of its own scroll. As in Writer, display_ points into shown_.
  explicit Scroller(Term_caps caps, uint16_t visible_columns = WIDTH)
      : caps_(caps), cells_(HEIGHT * WIDTH * 2), shown_(HEIGHT * WIDTH * 2),
        buffer_(term_output_capacity(HEIGHT, WIDTH)), visible_columns_(visible_columns) {
    for (int r = 0; r < HEIGHT; ++r)
      put_row(r, r);
    display_ = {shown_.data(), HEIGHT, WIDTH, false, -1, -1, -1, false, TERM_UNKNOWN};
    term_output_reset(&display_);
    render();
  }
  // Row r shows item i: letters that differ from every other item's in
  // every column, between frame bars.
  static std::string item_text(int item) {
    std::string text = "|";
    for (int c = 1; c < WIDTH - 1; ++c)
      text += static_cast<char>('a' + (item * 5 + c) % 26);
    return text + "|";
  }
  void put_row(int r, int item) {
    std::string text = item_text(item);
    for (int c = 0; c < WIDTH; ++c) {
      cells_[(r * WIDTH + c) * 2] = static_cast<uint8_t>(text[c]);
      cells_[(r * WIDTH + c) * 2 + 1] = 0x1F;
    }
  }
  // Changes the character alone; the cell keeps the attribute 1Fh that put_row() gave it.
  void put(int r, int c, char character) {
    cells_[(r * WIDTH + c) * 2] = static_cast<uint8_t>(character);
  }
  // Rows [top, bottom] show items from `first` on.
  void list(int top, int bottom, int first) {
    // With list(2, 8, 3) row 2 shows item 3 and row 8 item 9, which is the first list moved up by
    // one row.
    for (int r = top; r <= bottom; ++r)
      put_row(r, first + r - top);
  }
  std::string render() {
    Term_buffer out = {buffer_.data(), 0, buffer_.size(), false};
    term_output_render(&caps_, &display_, cells_.data(), {0, 0, TERM_CURSOR_HIDDEN}, HEIGHT,
                       visible_columns_, &out);
    EXPECT_FALSE(out.overflow);
    return std::string(out.data, out.length);
  }

private:
  Term_caps caps_;
  std::vector<uint8_t> cells_, shown_;
  std::vector<char> buffer_;
  uint16_t visible_columns_;
  Term_display display_;
};

// Both index strings are set whatever the method, so that scroll alone decides between deleting or
// inserting lines, indexing and not scrolling at all.
static Term_caps scrolling_caps(uint8_t scroll) {
  Term_caps caps = xterm_caps(16);
  caps.scroll = scroll;
  caps.index = "\n";
  caps.reverse_index = "\x1bM";
  return caps;
}

static std::string item(int i) { return Scroller::item_text(i); }

TEST(TermOutput, ScrollUpDeletesALine) {
  Scroller s(scrolling_caps(TERM_SCROLL_LINES));
  s.list(2, 8, 3); // rows 2-8 showed items 2-8, now 3-9
  // The region 3;9 is rows 2 to 8 counted from 1. Setting or resetting a region moves the cursor,
  // so an absolute move follows each.
  EXPECT_EQ(s.render(), "\x1b[3;9r\x1b[3H\x1b[1M\x1b[r\x1b[9H" + item(9))
      << "the region, a line deleted at its top, the region back, the row brought in";
  EXPECT_EQ(s.render(), "") << "the display moved its rows as the terminal did";
  // The insert pushes item 9 from row 8 onto row 9, which shows item 9 already, so the larger
  // region leaves nothing there to repair.
  s.list(2, 8, 2);
  EXPECT_EQ(s.render(), "\x1b[3;10r\x1b[3H\x1b[1L\x1b[r\x1b[3H" + item(2))
      << "and back down (row 9 still shows item 9, so the region may take it in)";
}

TEST(TermOutput, ScrollByIndex) {
  Scroller up(scrolling_caps(TERM_SCROLL_INDEX));
  // Rows 2 to 5 now show items 5 to 8, which stood three rows lower, so three index commands move
  // them. Rows 6 to 8 are left for items 9 to 11 to be written.
  up.list(2, 8, 5); // three rows at once, as the wheel moves them
  EXPECT_EQ(up.render(), "\x1b[3;9r\x1b[9H\n\n\n\x1b[r\x1b[7H" + item(9) + "\x1b[8H" + item(10) +
                             "\x1b[9H" + item(11))
      << "index at the region's bottom";
  Scroller down(scrolling_caps(TERM_SCROLL_INDEX));
  down.list(2, 8, 1);
  EXPECT_EQ(down.render(), "\x1b[3;9r\x1b[3H\x1bM\x1b[r\x1b[3H" + item(1))
      << "reverse index at its top";
  Scroller top(scrolling_caps(TERM_SCROLL_INDEX));
  // Rows 0 to 8 all move up by one, yet the region starts at the second row, so the top row has to
  // be rewritten as text.
  top.list(0, 8, 1);
  std::string bytes = top.render();
  EXPECT_EQ(bytes.substr(0, 6), "\x1b[2;9r")
      << "never from the top row, whose index would feed the scrollback: " << bytes;
}

TEST(TermOutput, ScrollRepairsWhatDidNotMove) {
  Scroller s(scrolling_caps(TERM_SCROLL_LINES));
  s.put(4, 19, '#'); // a scroll bar's thumb in the frame beside the list
  s.render();
  s.list(2, 8, 3);
  // list() has just put the frame bar back over the thumb, so it is set again. On the terminal the
  // scroll carries the thumb from row 4 to row 3: row 3 needs its bar back and row 4 its thumb,
  // hence the two single-cell repairs.
  s.put(4, 19, '#'); // stays where it was while the rows move
  EXPECT_EQ(s.render(), "\x1b[3;9r\x1b[3H\x1b[1M\x1b[r\x1b[4;20H|\x1b[5;20H#\x1b[9H" + item(9));
  EXPECT_EQ(s.render(), "");
}

TEST(TermOutput, ScrollOnlyWhereItPays) {
  struct Case {
    const char *name;
    uint8_t scroll;
    bool skip_last_cell;
    uint16_t visible_columns;
  } cases[] = {
      {"no scroll region", TERM_SCROLL_NONE, false, Scroller::WIDTH},
      {"a terminal wider than the screen", TERM_SCROLL_LINES, false, Scroller::WIDTH + 5},
  };
  for (const Case &c : cases) {
    Term_caps caps = scrolling_caps(c.scroll);
    caps.skip_last_cell = c.skip_last_cell;
    Scroller s(caps, c.visible_columns);
    s.list(2, 8, 3);
    std::string bytes = s.render();
    EXPECT_EQ(bytes.find("\x1b[r"), std::string::npos) << c.name;
    // The 18 letters between the bars are looked for, since the bars are the same in every item
    // and need not be sent again.
    EXPECT_NE(bytes.find(item(9).substr(1, 18)), std::string::npos) << c.name << ": rewritten";
    EXPECT_EQ(s.render(), "") << c.name;
  }
  Scroller two(scrolling_caps(TERM_SCROLL_LINES));
  two.list(7, 8, 8); // two rows: the command would cost more than it saves
  EXPECT_EQ(two.render(),
            "\x1b[8;2H" + item(8).substr(1, 18) + "\x1b[9;2H" + item(9).substr(1, 18));
  Term_caps last = scrolling_caps(TERM_SCROLL_LINES);
  last.skip_last_cell = true;
  Scroller bottom(last);
  // Rows 2 to 9 all move, but the region ends at row 8. Item 9 is therefore not scrolled in from
  // row 9 and is written as text in row 8.
  bottom.list(2, 9, 3);
  std::string bytes = bottom.render();
  EXPECT_NE(bytes.find("\x1b[3;9r"), std::string::npos)
      << "the bottom row, whose last cell cannot be written, stays out: " << bytes;
}

// OSC 52 with the text in base64 (the vectors of RFC 4648, control bytes,
// UTF-8): the sequence is whole or absent, and holds no control byte but its
// own framing.
TEST(TermOutput, Clipboard) {
  struct Case {
    std::string text;
    const char *base64;
  };
  // The lengths cover each remainder of a division by 3, so no padding, one = and two. The text
  // with a zero byte is built with its length, as it would otherwise end there.
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x1b\a\0\xff", 4), "GwcA/w=="},
      {"M\xc3\xbcller\t1\n", "TcO8bGxlcgkxCg=="},
  };
  for (const Case &c : cases) {
    std::string wanted = std::string("\x1b]52;c;") + c.base64 + "\a";
    // Exactly the size of the sequence, so even one byte more, such as a closing zero, would
    // overflow.
    std::vector<char> data(wanted.size());
    Term_buffer out = {data.data(), 0, data.size(), false};
    const auto *text = reinterpret_cast<const uint8_t *>(c.text.data());
    // The framing takes 7 bytes before the text and 1 after it, and base64 takes 4 bytes for each
    // 3 begun: the 4 bytes of foob make 7 + 8 + 1 = 16.
    EXPECT_EQ(term_output_clipboard_size(c.text.size()), wanted.size()) << c.base64;
    term_output_clipboard(text, c.text.size(), &out);
    EXPECT_FALSE(out.overflow) << c.base64;
    std::string got(out.data, out.length);
    EXPECT_EQ(got, wanted);
    // Skips the first byte, Esc, and the last, BEL, which are the framing's own control bytes.
    for (size_t i = 1; i + 1 < got.size(); i++)
      EXPECT_GE(static_cast<unsigned char>(got[i]), 0x20u) << c.base64 << " at " << i;

    // The same storage with one byte less allowed: only the closing BEL would not fit, and still
    // nothing may be left in the buffer.
    Term_buffer short_by_one = {data.data(), 0, data.size() - 1, false};
    term_output_clipboard(text, c.text.size(), &short_by_one);
    EXPECT_TRUE(short_by_one.overflow) << c.base64;
    EXPECT_EQ(short_by_one.length, 0u) << "none of it: half a sequence would show as text";
  }
}
