// Gages.
// Suites: GagePosition (thumb positions, the 32-bit arithmetic on both
// sides of the large-total threshold), GageModes (bar and half modes),
// GageUpdate (change reporting, redraw), GageCells (symbols and colours),
// GageBad (bounds and invalid records).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/gage.h"
#include "tests/rail_fixture.h"

using GagePosition = Rail_fixture;
using GageModes = Rail_fixture;
using GageUpdate = Rail_fixture;
using GageCells = Rail_fixture;
using GageBad = Rail_fixture;

// Drives gages through a rail's cells: a test adds a rail, attaches a gage to it, calls
// gage_update with a position and a total, then reads the rail's characters and attributes back.
// The rail is the shared state, so what a gage drew, and what it left alone, shows up in the same
// string. Return values need care, because gage_update gives -1 both for a refused pair and for a
// pair that moves nothing. The stored position and total tell the two apart, since a refused pair
// leaves them as they were.
static const std::string THUMB = "\xDB", TRACK = "\xB1";

// Where the one-cell thumb is, counted from the start of the span.
static int thumb_at(const std::string &characters, int inset) {
  // With no thumb in the string, find gives npos, which becomes -1 here, so the result is negative
  // and matches no expected position.
  return static_cast<int>(characters.find(THUMB)) - inset;
}

static std::string repeat(const std::string &cell, int count) {
  std::string run;
  for (int i = 0; i < count; ++i)
    run += cell;
  return run;
}

TEST_F(GagePosition, FivePositionsOnATravelOfTen) {
  Rail *rail = add(12);
  Gage *gage = gage_attach(rail, 1, 1, 0); // span 10, one-cell thumb: travel 10
  ASSERT_NE(gage, nullptr);
  // Travel counts the places where the thumb can start: 10 cells - 1 for the thumb + 1 = 10,
  // numbered 0 to 9. Position 0 must give the first and position 4, the last of 5, must give 9, so
  // both ends of the track are reached.
  const int expected[] = {0, 2, 4, 7, 9};
  for (int position = 0; position < 5; ++position) {
    EXPECT_EQ(gage_update(gage, position, 5), 0);
    const std::string characters = text(rail);
    EXPECT_EQ(thumb_at(characters, 1), expected[position]) << position;
    EXPECT_EQ(characters.front(), ' '); // the inset cells stay as they were
    EXPECT_EQ(characters.back(), ' ');
  }
}

TEST_F(GagePosition, ThirtyTwoBitArithmeticAroundTheThreshold) {
  // Up to a total of 2000000 a product with 1000 is at most 2000000000, below INT32_MAX at
  // 2147483647. Above that the total is divided by the travel first, and the rounding can carry
  // the thumb too far: 3000001 / 10 gives 300000, and 3000000 / 300000 gives 10, one past the last
  // place, so the result has to be held at 9.
  struct Case {
    int32_t position, total;
    int thumb;
  } cases[] = {
      {0, 3000000, 0},
      {1500000, 3000000, 5}, // divided first: 1500000 / 300000
      {2999999, 3000000, 9},
      {3000000, 3000001, 9}, // the rounded-down divisor would give 10
      {INT32_MAX - 1, INT32_MAX, 9},
      {1000000, 2000000, 5}, // at the threshold: * 1000 stays in 32 bits
      {1999999, 2000000, 9},
      {10, 100, 1},
      {11, 100, 1},
      {0, 1, 0},
  };
  Rail *rail = add(10);
  Gage *gage = gage_attach(rail, 0, 1, 0); // travel 10, no inset to hide an overrun
  ASSERT_NE(gage, nullptr);
  for (const Case &c : cases) {
    gage_update(gage, c.position, c.total);
    EXPECT_EQ(gage->last_thumb, c.thumb) << c.position << " of " << c.total;
    EXPECT_EQ(thumb_at(text(rail), 0), c.thumb) << c.position << " of " << c.total;
  }
}

TEST_F(GagePosition, TheThumbStaysOnALongTrack) {
  // Just above the threshold a long track magnifies the rounding. The span and the travel are
  // 29998, 2000001 / 29998 gives 66, and 2000000 / 66 gives 30303, which is beyond even the rail.
  // The thumb must stop at 29997, short of the inset cell.
  Rail *rail = add(30000);
  Gage *gage = gage_attach(rail, 1, 1, 0);
  ASSERT_NE(gage, nullptr);
  ASSERT_EQ(gage_update(gage, 2000000, 2000001), 0);
  EXPECT_EQ(gage->last_thumb, 29997);
  EXPECT_EQ(thumb_at(text(rail), 1), 29997);
  EXPECT_EQ(text(rail).back(), ' ');
}

TEST_F(GageModes, HalfModeDrawsRaggedEndsWithHalfBlocks) {
  // At position 0 the thumb covers half cells 0 to 2, a full cell and the first half of the next.
  // At position 1 it covers 1 to 3, the second half of cell 0 and all of cell 1. Vertical rails
  // need upper and lower halves in place of left and right.
  struct Case {
    int32_t position;
    const char *horizontal, *vertical;
  } cases[] = {
      {0, "\xDB\xDD  ", "\xDB\xDF  "}, {1, "\xDE\xDB  ", "\xDC\xDB  "},
      {2, " \xDB\xDD ", " \xDB\xDF "}, {3, " \xDE\xDB ", " \xDC\xDB "},
      {5, "  \xDE\xDB", "  \xDC\xDB"},
  };
  Rail *across = add(4, RAIL_HORIZONTAL), *down = add(4, RAIL_VERTICAL);
  // Span 4 is 8 half cells; a thumb of 3 leaves a travel of 6.
  Gage *horizontal = gage_attach(across, 0, 3, GAGE_HALF);
  Gage *vertical = gage_attach(down, 0, 3, GAGE_HALF);
  ASSERT_NE(horizontal, nullptr);
  ASSERT_NE(vertical, nullptr);
  // The -1 keeps the background, which shows in the empty half of a half block and so has to match
  // the track.
  ASSERT_EQ(gage_attribute(horizontal, GAGE_THUMB, 14, -1), 0);
  for (const Case &c : cases) {
    EXPECT_EQ(gage_update(horizontal, c.position, 6), 0);
    EXPECT_EQ(gage_update(vertical, c.position, 6), 0);
    EXPECT_EQ(text(across), c.horizontal) << c.position;
    EXPECT_EQ(text(down), c.vertical) << c.position;
    for (int cell = 0; cell < 4; ++cell) {
      const bool thumb = text(across)[cell] != ' ';
      EXPECT_EQ(attribute(across, cell), thumb ? (BACKGROUND << 4 | 14) : ATTRIBUTE) << cell;
    }
  }
}

TEST_F(GageModes, BarFillsFromTheStart) {
  Rail *rail = add(12);
  // A bar counts as a thumb of size 0, so a span of 10 gives a travel of 10 - 0 + 1 = 11: from no
  // filled cell to all ten.
  Gage *gage = gage_attach(rail, 1, 99, GAGE_BAR); // size ignored; travel 11
  ASSERT_NE(gage, nullptr);
  EXPECT_EQ(gage->thumb_size, 0);
  for (int position : {0, 5, 10}) {
    ASSERT_EQ(gage_update(gage, position, 11), 0);
    EXPECT_EQ(text(rail), " " + repeat(THUMB, position) + repeat(TRACK, 10 - position) + " ");
  }
}

TEST_F(GageModes, HalfBarEndsOnAHalfBlock) {
  Rail *rail = add(6);
  Gage *gage = gage_attach(rail, 1, 0, GAGE_BAR | GAGE_HALF); // 8 units, travel 9
  ASSERT_NE(gage, nullptr);
  ASSERT_EQ(gage_update(gage, 3, 9), 0);
  EXPECT_EQ(text(rail), " \xDB\xDD   ");
}

TEST_F(GageModes, AThumbLongerThanTheSpanFillsIt) {
  Rail *rail = add(6);
  // The size is cut to the span of 4, which leaves a single place, so the track never shows.
  Gage *gage = gage_attach(rail, 1, 20, 0);
  ASSERT_NE(gage, nullptr);
  EXPECT_EQ(gage_update(gage, 0, 1), 0);
  EXPECT_EQ(text(rail), " " + repeat(THUMB, 4) + " ");
}

TEST_F(GageUpdate, NothingChangedReportsMinusOne) {
  Rail *rail = add(12);
  Gage *gage = gage_attach(rail, 1, 1, 0);
  ASSERT_NE(gage, nullptr);
  EXPECT_EQ(gage_update(gage, 0, 5), 0); // the first update always draws
  EXPECT_EQ(gage_update(gage, 0, 5), -1);
  EXPECT_EQ(gage_update(gage, 0, 7), -1); // same thumb position and travel
  EXPECT_EQ(gage->total, 7);              // but the values are kept
  // 10 of 100 moves the thumb from cell 0 to cell 1. 11 of 100 is still cell 1, so nothing is
  // drawn although the new position is stored.
  EXPECT_EQ(gage_update(gage, 10, 100), 0);
  EXPECT_EQ(gage_update(gage, 11, 100), -1);
  EXPECT_EQ(gage->position, 11);
}

TEST_F(GageUpdate, RedrawRewritesEvenWithoutAChange) {
  Rail *rail = add(6);
  Gage *gage = gage_attach(rail, 1, 1, 0);
  ASSERT_NE(gage, nullptr);
  ASSERT_EQ(gage_update(gage, 1, 4), 0);
  const std::string drawn = text(rail);
  // Overwriting the whole rail shows which cells a redraw owns: the four of the span come back,
  // the inset cells keep their x.
  put_text(rail, "xxxxxx");
  EXPECT_EQ(gage_redraw(gage), 0);
  EXPECT_EQ(text(rail), "x" + drawn.substr(1, 4) + "x");
}

TEST_F(GageUpdate, BadValuesChangeNothing) {
  Rail *rail = add(12);
  Gage *gage = gage_attach(rail, 1, 1, 0);
  ASSERT_NE(gage, nullptr);
  ASSERT_EQ(gage_update(gage, 2, 5), 0);
  const std::string drawn = text(rail);
  // A valid pair has a total of at least 1 and a position from 0 to total - 1.
  struct Case {
    int32_t position, total;
  } refused[] = {{0, 0}, {0, -5}, {-1, 5}, {5, 5}, {INT32_MAX, INT32_MAX}};
  for (const Case &c : refused) {
    EXPECT_EQ(gage_update(gage, c.position, c.total), -1) << c.position << " of " << c.total;
    EXPECT_EQ(gage->position, 2);
    EXPECT_EQ(gage->total, 5);
  }
  EXPECT_EQ(text(rail), drawn);
}

TEST_F(GageCells, ColoursComeFromTheInsetCellAtAttachTime) {
  Rail *rail = add(6);
  // Cell 2 is the first cell inside the inset. Its colour goes to the thumb and the track alike,
  // so cell 3 changes to it when drawn.
  rail_cells(rail)[CELL_BYTES * 2 + CELL_ATTRIBUTE] = 0x2F;
  Gage *gage = gage_attach(rail, 2, 1, 0);
  ASSERT_NE(gage, nullptr);
  ASSERT_EQ(gage_update(gage, 0, 2), 0);
  EXPECT_EQ(text(rail), "  " + THUMB + TRACK + "  ");
  EXPECT_EQ(attribute(rail, 2), 0x2F);
  EXPECT_EQ(attribute(rail, 3), 0x2F);
  EXPECT_EQ(attribute(rail, 1), ATTRIBUTE);
}

TEST_F(GageCells, SymbolsAndColoursShowAtTheNextDraw) {
  Rail *rail = add(4);
  Gage *gage = gage_attach(rail, 0, 1, 0);
  ASSERT_NE(gage, nullptr);
  EXPECT_EQ(gage_symbol(gage, GAGE_THUMB, '#'), 0);
  EXPECT_EQ(gage_symbol(gage, GAGE_TRACK, '.'), 0);
  // The last two arguments are foreground and background, and -1 leaves that half of the attribute
  // as it is.
  EXPECT_EQ(gage_attribute(gage, GAGE_THUMB, 0x0C, -1), 0);
  EXPECT_EQ(gage_attribute(gage, GAGE_TRACK, -1, 0x02), 0);
  EXPECT_EQ(text(rail), "    ");
  ASSERT_EQ(gage_update(gage, 0, 4), 0);
  EXPECT_EQ(text(rail), "#...");
  EXPECT_EQ(attribute(rail, 0), BACKGROUND << 4 | 0x0C);
  EXPECT_EQ(attribute(rail, 1), 0x20 | FOREGROUND);
  for (int which : {-1, 2}) {
    EXPECT_EQ(gage_symbol(gage, which, 'x'), -1);
    EXPECT_EQ(gage_attribute(gage, which, 1, 1), -1);
  }
}

TEST_F(GageCells, HalfModeRefusesOtherSymbols) {
  Rail *rail = add(4);
  Gage *gage = gage_attach(rail, 0, 1, GAGE_HALF);
  ASSERT_NE(gage, nullptr);
  EXPECT_EQ(gage_symbol(gage, GAGE_THUMB, '#'), -1);
  EXPECT_EQ(gage_symbol(gage, GAGE_TRACK, '.'), -1);
  EXPECT_EQ(gage->thumb[CELL_CHARACTER], 0xDB);
  EXPECT_EQ(gage->track[CELL_CHARACTER], ' ');
}

TEST_F(GageBad, AttachBounds) {
  Rail *rail = add(10);
  // An inset is taken off both ends: 4 leaves two of the ten cells, 5 leaves none. A size below 1
  // is refused unless the gage is a bar, which ignores it.
  struct Case {
    int inset, size, flags;
    bool accepted;
  } cases[] = {
      {0, 1, 0, true},        {4, 1, 0, true},
      {5, 1, 0, false},       {-1, 1, 0, false},
      {0, 0, 0, false},       {0, -3, 0, false},
      {0, 0, GAGE_BAR, true}, {0, -3, GAGE_BAR | GAGE_HALF, true},
  };
  for (const Case &c : cases) {
    Gage *gage = gage_attach(rail, c.inset, c.size, c.flags);
    EXPECT_EQ(gage != nullptr, c.accepted) << c.inset << " " << c.size << " " << c.flags;
    if (gage != nullptr) {
      EXPECT_EQ(gage_detach(gage), 0);
    }
  }
  EXPECT_EQ(rail->attachments->count, 0);
  EXPECT_EQ(gage_attach(add(1), 0, 1, 0), nullptr); // no room for any track
  EXPECT_EQ(gage_attach(nullptr, 0, 1, 0), nullptr);
}

TEST_F(GageBad, AMountedGageOnARailTooShortDrawsNothing) {
  Rail *rail = add(2);
  // Unlike gage_attach, gage_mount accepts this inset, which leaves a span of 0, so update and
  // redraw have to refuse by themselves.
  Gage *gage = gage_mount(rail, 1, 1, 0);
  ASSERT_NE(gage, nullptr);
  EXPECT_EQ(gage_update(gage, 0, 1), -1);
  EXPECT_EQ(gage_redraw(gage), -1);
  EXPECT_EQ(text(rail), "  ");
}

TEST_F(GageBad, InvalidRecordsAreRefused) {
  Rail *rail = add(4);
  Gage fake{};
  std::memcpy(fake.header.signature, "GAGX", 4);
  // A real rail here means the refusals cannot come from a null rail pointer.
  fake.header.rail = rail;
  for (Gage *bad : {static_cast<Gage *>(nullptr), &fake}) {
    EXPECT_EQ(gage_validate(bad), -1);
    EXPECT_EQ(gage_update(bad, 0, 1), -1);
    EXPECT_EQ(gage_redraw(bad), -1);
    EXPECT_EQ(gage_symbol(bad, GAGE_THUMB, 'x'), -1);
    EXPECT_EQ(gage_attribute(bad, GAGE_THUMB, 1, 1), -1);
    EXPECT_EQ(gage_detach(bad), -1);
  }
  EXPECT_EQ(fake.total, 0);
  EXPECT_EQ(text(rail), "    ");
}
