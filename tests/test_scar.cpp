// Scroll bars.
// Suites: ScarProportional (the visible share as thumb, paired arrows on a
// list of 100 rows), ScarArrows (fixed and paired darts, short rails, reverse
// video), ScarResize, ScarBad (invalid records and values).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/scar.h"
#include "tests/rail_fixture.h"

using ScarProportional = Rail_fixture;
using ScarArrows = Rail_fixture;
using ScarResize = Rail_fixture;
using ScarBad = Rail_fixture;

// What panes attach: proportional thumb, paired arrows, arrow symbols.
static constexpr int PANE_BAR = SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS;

// Each glyph is a single byte, so one char of an expected string stands for one rail cell and
// whole rails compare as strings.
static const std::string UP = "\x18", DOWN = "\x19", BOTH = "\x12", THUMB = "\xDB", TRACK = "\xB1";

// A vertical bar's cells: start dart, eight gage cells with the thumb at
// `thumb` (span cell), end dart.
static std::string column(const std::string &start, int thumb, const std::string &end) {
  std::string cells = start;
  for (int cell = 0; cell < 8; ++cell)
    cells += cell == thumb ? THUMB : TRACK;
  return cells + end;
}

// The bar is reused from case to case, so each 0 also shows that the picture changed since the
// case before. With 20 of 100 rows visible there are 100 - 20 + 1 = 81 possible first rows, spread
// over 8 thumb places: row 40 gives 40 * 8 / 81 = 3, and row 80 gives 7, the last cell.
TEST_F(ScarProportional, HundredRowsTwentyVisible) {
  struct Case {
    int32_t top;
    std::string cells;
  } cases[] = {
      {0, column(" ", 0, DOWN)},
      {40, column(UP, 3, DOWN)},
      {80, column(UP, 7, " ")},
  };
  Scar *bar = scar_attach(add(10, RAIL_VERTICAL), 0, PANE_BAR);
  ASSERT_NE(bar, nullptr);
  for (const Case &c : cases) {
    EXPECT_EQ(scar_update(bar, c.top + 19, c.top, c.top, 100), 0) << c.top;
    EXPECT_EQ(text(bar->header.rail), c.cells) << c.top;
    EXPECT_EQ(bar->gage->thumb_size, 1); // 8 * 100 / (10000 / 20)
    EXPECT_EQ(bar->gage->total, 81);
    EXPECT_EQ(bar->gage->position, c.top);
  }
  EXPECT_TRUE(calls.empty()); // updates draw nothing
}

TEST_F(ScarProportional, AListThatFitsFillsTheSpan) {
  Scar *bar = scar_attach(add(10, RAIL_VERTICAL), 0, PANE_BAR);
  ASSERT_NE(bar, nullptr);
  // With total 5 the last visible row, 19, lies past the end of the list, so the thumb has to be
  // limited to the span. Neither dart has anything to point at, hence the blanks at both ends.
  for (int32_t total : {5, 20}) {
    scar_update(bar, 19, 0, 0, total);
    std::string whole = " ";
    for (int cell = 0; cell < 8; ++cell)
      whole += THUMB;
    EXPECT_EQ(text(bar->header.rail), whole + " ") << total;
  }
  EXPECT_EQ(scar_update(bar, 0, 0, 0, 1), -1); // a pane's first update: the same picture
}

TEST_F(ScarProportional, TheSameValuesTwiceReportNoChange) {
  Scar *bar = scar_attach(add(10, RAIL_VERTICAL), 0, PANE_BAR);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(scar_update(bar, 19, 0, 0, 100), 0);
  EXPECT_EQ(scar_update(bar, 19, 0, 0, 100), -1);
  EXPECT_EQ(scar_update(bar, 19, 0, 7, 100), -1); // the current row moves no thumb
  // The thumb stays in cell 0, as 1 * 8 / 81 rounds down to 0. The 0 returned here comes from the
  // start dart alone, which turns on once the first row is above 0.
  EXPECT_EQ(scar_update(bar, 20, 1, 1, 100), 0);  // the start dart changes
}

TEST_F(ScarProportional, HugeTotalsStayWithinThirtyTwoBits) {
  Scar *bar = scar_attach(add(10, RAIL_VERTICAL), 0, PANE_BAR);
  ASSERT_NE(bar, nullptr);
  // Scaling this total by 100, as in the thumb formula 8 * 100 / (total * 100 / visible), would
  // give 10,000,000,000 and overflow int32_t. The share also rounds down to nothing, yet the thumb
  // keeps a minimum size of 1.
  EXPECT_EQ(scar_update(bar, 19, 0, 0, 100000000), 0);
  EXPECT_EQ(bar->gage->thumb_size, 1);
  EXPECT_EQ(text(bar->header.rail), column(" ", 0, DOWN));
  EXPECT_EQ(scar_update(bar, 99999999, 99999980, 99999980, 100000000), 0);
  EXPECT_EQ(text(bar->header.rail), column(UP, 7, " "));
}

TEST_F(ScarProportional, HalfCellThumb) {
  Scar *bar = scar_attach(add(6, RAIL_HORIZONTAL), 0, PANE_BAR | SCAR_HALF);
  ASSERT_NE(bar, nullptr);
  // Two of five visible: thumb 8 * 100 / (500 / 2) = 3 half cells over a
  // travel of 6; first row 1 puts it at half cell 1.
  EXPECT_EQ(scar_update(bar, 2, 1, 1, 5), 0);
  EXPECT_EQ(bar->gage->thumb_size, 3);
  // Half cells 1 to 3 are filled: the right half of the first gage cell and the whole of the
  // second. The track is blank in this mode.
  EXPECT_EQ(text(bar->header.rail), "\x1B\xDE\xDB  \x1A");
}

TEST_F(ScarArrows, FixedArrowsNeverCountAsAChange) {
  // Without SCAR_PROPORTIONAL the thumb keeps the size given here, 1, and follows the position
  // argument instead of the first visible row: 50 * 8 / 100 = cell 4.
  Scar *bar = scar_attach(add(10, RAIL_HORIZONTAL), 1, 0); // triangles, fixed
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(scar_update(bar, 19, 0, 50, 100), 0); // the thumb moved
  std::string expected = "\x11";
  for (int cell = 0; cell < 8; ++cell)
    expected += cell == 4 ? THUMB : TRACK; // 50 of 100
  EXPECT_EQ(text(bar->header.rail), expected + "\x10");
  EXPECT_EQ(scar_update(bar, 99, 80, 50, 100), -1); // darts fixed, thumb where it was
}

// One cell has to show both directions in a single glyph, two cells hold just the darts, and the
// gage appears from three cells on. The first update returns 0 even where the result is a blank
// cell, because a dart that has never been drawn differs from one that is off.
TEST_F(ScarArrows, ShortRails) {
  struct Case {
    int length, flags;
    int32_t last, first, total;
    std::string cells;
  } cases[] = {
      {1, PANE_BAR, 19, 0, 100, DOWN},
      {1, PANE_BAR, 59, 40, 100, BOTH},
      {1, PANE_BAR, 4, 0, 5, " "},
      {1, 0, 19, 0, 100, "\x04"}, // fixed: both ways, as a diamond
      {2, PANE_BAR, 59, 40, 100, UP + DOWN},
      {2, SCAR_PAIRED, 99, 80, 100, "\x1E "},
      {3, PANE_BAR, 59, 40, 100, UP + THUMB + DOWN},
  };
  for (const Case &c : cases) {
    Rail *rail = add(c.length, RAIL_VERTICAL);
    Scar *bar = scar_attach(rail, 1, c.flags);
    ASSERT_NE(bar, nullptr) << c.length;
    EXPECT_EQ(scar_update(bar, c.last, c.first, c.first, c.total), 0) << c.length;
    EXPECT_EQ(text(rail), c.cells) << c.length << " " << c.first;
    EXPECT_EQ(scar_update(bar, c.last, c.first, c.first, c.total), -1) << c.length;
  }
}

TEST_F(ScarArrows, ReverseVideoDarts) {
  Rail *rail = add(10, RAIL_VERTICAL);
  Scar *bar = scar_attach(rail, 0, PANE_BAR | SCAR_REVERSE);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(scar_update(bar, 59, 40, 40, 100), 0);
  // The foreground colour sits in the high four bits here, which swaps the two colours. Rows 40 to
  // 59 of 100 leave more on both sides, so both darts are lit. Rail cell 4 holds the thumb (gage
  // cell 3 after the start dart) and must keep the normal attribute.
  const uint8_t reversed = FOREGROUND << 4 | BACKGROUND;
  EXPECT_EQ(attribute(rail, 0), reversed);
  EXPECT_EQ(attribute(rail, 9), reversed);
  EXPECT_EQ(attribute(rail, 4), ATTRIBUTE);
}

TEST_F(ScarResize, MovesEverythingOntoTheNewRail) {
  struct Case {
    int length;
    std::string cells;
  } cases[] = {
      {6, UP + TRACK + THUMB + TRACK + TRACK + DOWN}, // 40 of 81 on a travel of 4
      {2, UP + DOWN},
      {1, BOTH},                 // end | start
      {10, column(UP, 3, DOWN)}, // the stored position again
  };
  Scar *bar = scar_attach(add(10, RAIL_VERTICAL), 0, PANE_BAR);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(scar_update(bar, 59, 40, 40, 100), 0);
  // The cases build on each other: the bar shrinks to lengths without a gage and then grows back
  // to 10, so the last one passes only if position 40 of 81 survived the lengths that could not
  // show it.
  for (const Case &c : cases) {
    ASSERT_EQ(scar_resize(bar, c.length), 0) << c.length;
    // Fetch the rail again after each resize, since the bar may now sit on a different one. The
    // list count of 1 shows that the new rail took the old one's place instead of joining it.
    Rail *rail = bar->header.rail;
    ASSERT_EQ(rail_validate(rail), 0);
    EXPECT_EQ(rail->length, c.length);
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(list_head(list), rail);
    EXPECT_EQ(bar->gage->header.rail, rail);
    EXPECT_EQ(bar->start->header.rail, rail);
    EXPECT_EQ(bar->end->header.rail, rail);
    EXPECT_EQ(bar->end->position, c.length - 1);
    EXPECT_EQ(rail->orientation, RAIL_VERTICAL);
    EXPECT_EQ(text(rail), c.cells) << c.length;
  }
  EXPECT_EQ(scar_update(bar, 59, 40, 40, 100), -1); // already drawn by the resize
  EXPECT_TRUE(calls.empty());                       // the owner is not told
}

TEST_F(ScarResize, AShortRailForgetsTheGageSoTheNextUpdateDraws) {
  Scar *bar = scar_attach(add(10, RAIL_VERTICAL), 0, PANE_BAR);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(scar_update(bar, 19, 0, 0, 100), 0);
  ASSERT_EQ(scar_resize(bar, 2), 0);
  // The thumb belongs in cell 0 both before and after the short rail. A remembered travel of 0
  // would look unchanged on the way back to length 10, and the gage would stay undrawn, so -1
  // marks it as not drawn.
  EXPECT_EQ(bar->gage->last_travel, -1);
  ASSERT_EQ(scar_resize(bar, 10), 0);
  EXPECT_EQ(text(bar->header.rail), column(" ", 0, DOWN));
}

TEST_F(ScarResize, BadLengthsChangeNothing) {
  Rail *rail = add(10, RAIL_VERTICAL);
  Scar *bar = scar_attach(rail, 0, PANE_BAR);
  ASSERT_NE(bar, nullptr);
  // The current length, 10, is refused like the out-of-range ones, so a caller cannot tell
  // "already that size" from "invalid" by the result.
  for (int length : {10, 0, -1, RAIL_MAX_LENGTH + 1})
    EXPECT_EQ(scar_resize(bar, length), -1);
  EXPECT_EQ(bar->header.rail, rail);
  EXPECT_EQ(rail_validate(rail), 0);
  EXPECT_EQ(list->count, 1);
}

TEST_F(ScarBad, AttachRefusals) {
  Rail *rail = add(10);
  EXPECT_EQ(scar_attach(nullptr, 1, 0), nullptr);
  EXPECT_EQ(scar_attach(rail, 0, SCAR_PAIRED), nullptr);
  EXPECT_EQ(scar_attach(rail, -4, 0), nullptr);
  // Checked before the successful attach below, because a refusal must leave no attachment list
  // behind on the rail.
  EXPECT_EQ(rail->attachments, nullptr);
  EXPECT_NE(scar_attach(rail, -4, SCAR_PROPORTIONAL), nullptr); // the size is worked out
}

TEST_F(ScarBad, InvalidRecordsAndValuesChangeNothing) {
  Rail *rail = add(10, RAIL_VERTICAL);
  Scar *bar = scar_attach(rail, 0, PANE_BAR);
  ASSERT_NE(bar, nullptr);
  // The refused values are an empty list, a negative total and a last row before the first. In the
  // final case last - first does not fit in 32 bits, so the order has to be tested without relying
  // on that subtraction.
  struct Case {
    int32_t last, first, position, total;
  } refused[] = {{19, 0, 0, 0}, {19, 0, 0, -1}, {0, 19, 0, 100}, {INT32_MIN, INT32_MAX, 0, 100}};
  for (const Case &c : refused)
    EXPECT_EQ(scar_update(bar, c.last, c.first, c.position, c.total), -1) << c.last;
  // An update also returns -1 when nothing changed, so the result alone does not prove a refusal.
  // The blank rail and the end dart's state, still -1 for never drawn, do.
  EXPECT_EQ(text(rail), "          ");
  EXPECT_EQ(bar->end->state, -1);

  // Apart from the rail, the pointers in this record are null, so the signature has to be checked
  // before the gage or darts are used.
  Scar fake{};
  std::memcpy(fake.header.signature, "SCAX", 4);
  fake.header.rail = rail;
  for (Scar *bad : {static_cast<Scar *>(nullptr), &fake}) {
    EXPECT_EQ(scar_validate(bad), -1);
    EXPECT_EQ(scar_update(bad, 19, 0, 0, 100), -1);
    EXPECT_EQ(scar_resize(bad, 5), -1);
    EXPECT_EQ(scar_detach(bad), -1);
  }
  // The bar, its gage and its two darts each count as an attachment. The failed calls on the fake
  // left them alone although it names the same rail, and one detach of the real bar removes the
  // four together.
  EXPECT_EQ(rail->attachments->count, 4);
  EXPECT_EQ(scar_detach(bar), 0);
  EXPECT_EQ(rail->attachments->count, 0);
}
