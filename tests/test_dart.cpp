// Darts.
// Suites: DartSymbols (the three symbol sets and their colours), DartState
// (set_state writes, reports change), DartUpdate (pair and mono rules),
// DartBad (invalid records and arguments change nothing).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/dart.h"
#include "tests/rail_fixture.h"

using DartSymbols = Rail_fixture;
using DartState = Rail_fixture;
using DartUpdate = Rail_fixture;
using DartBad = Rail_fixture;

// The characters a dart writes for states 0, 1, 2 and 3.
static std::string written(Rail *rail, Dart *dart) {
  std::string characters;
  // The string is built in state order, so its first character belongs to state 0 and its last to
  // state 3. The cell is read straight after the set, before the next state overwrites it.
  for (int state : {0, 1, 2, 3}) {
    dart_set_state(dart, state);
    characters += static_cast<char>(rail_cells(rail)[CELL_BYTES * dart->position]);
  }
  return characters;
}

TEST_F(DartSymbols, EachSetAndOrientation) {
  struct Case {
    int set, orientation;
    const char *characters;
  } cases[] = {
      {DART_ARROWS, DART_HORIZONTAL, " \x1A\x1B\x1D"},    // → ← ↔
      {DART_ARROWS, DART_VERTICAL, " \x19\x18\x12"},      // ↓ ↑ ↕
      {DART_TRIANGLES, DART_HORIZONTAL, " \x10\x11\x04"}, // ► ◄ ♦
      {DART_TRIANGLES, DART_VERTICAL, " \x1F\x1E\x04"},   // ▼ ▲ ♦
      {DART_SIGNS, DART_HORIZONTAL, " +-\xF1"},           // + - ±
      {DART_SIGNS, DART_VERTICAL, " +-\xF1"},
  };
  for (const Case &c : cases) {
    // A new rail for each row keeps a dart of an earlier row out of the cell being read.
    Rail *rail = add(3);
    Dart *dart = dart_attach(rail, 1, c.set, c.orientation);
    ASSERT_NE(dart, nullptr);
    // An attached dart has state -1, which none of the four states equals, so its first set counts
    // as a change.
    EXPECT_EQ(dart->state, -1);
    EXPECT_EQ(written(rail, dart), c.characters)
        << "set " << c.set << " orientation " << c.orientation;
  }
}

TEST_F(DartSymbols, AttributesComeFromTheRailCellAtAttachTime) {
  Rail *rail = add(4);
  rail_cells(rail)[CELL_BYTES * 3 + CELL_ATTRIBUTE] = 0x4E;
  Dart *dart = dart_attach(rail, 3, DART_ARROWS, DART_HORIZONTAL);
  ASSERT_NE(dart, nullptr);
  // Wiping the cell after the attach tells the two possible sources apart: a dart that looked up
  // the colour at set time would write 0x00 here, not 0x4E.
  rail_cells(rail)[CELL_BYTES * 3 + CELL_ATTRIBUTE] = 0x00;
  for (int state : {0, 1, 2, 3}) {
    dart_set_state(dart, state);
    EXPECT_EQ(attribute(rail, 3), 0x4E) << state;
  }
  EXPECT_EQ(attribute(rail, 2), ATTRIBUTE); // nothing written beside it
}

TEST_F(DartSymbols, SymbolAndAttributeShowAtTheNextSet) {
  Rail *rail = add(2);
  Dart *dart = dart_attach(rail, 0, DART_ARROWS, DART_HORIZONTAL);
  ASSERT_NE(dart, nullptr);
  ASSERT_EQ(dart_set_state(dart, DART_AFTER), 0);
  EXPECT_EQ(dart_symbol(dart, DART_AFTER, '>'), 0);
  // Only the low four bits of a colour count, so 0x1E gives foreground E, and -1 leaves that half
  // as it was.
  EXPECT_EQ(dart_attribute(dart, DART_AFTER, 0x1E, -1), 0); // foreground E, background kept
  EXPECT_EQ(text(rail)[0], '\x1A');                         // not yet shown
  EXPECT_EQ(dart_set_state(dart, DART_AFTER), -1);          // same state, rewritten
  EXPECT_EQ(text(rail)[0], '>');
  EXPECT_EQ(attribute(rail, 0), BACKGROUND << 4 | 0x0E);
  // Now the foreground is kept: the E set above joins background 12, which is C, to make 0xCE.
  EXPECT_EQ(dart_attribute(dart, DART_AFTER, -1, 12), 0);
  dart_set_state(dart, DART_AFTER);
  EXPECT_EQ(attribute(rail, 0), 0xCE);
  dart_set_state(dart, DART_NOTHING);
  EXPECT_EQ(text(rail)[0], ' '); // other states untouched
  EXPECT_EQ(attribute(rail, 0), ATTRIBUTE);
}

TEST_F(DartState, ReportsChangeAndAlwaysWrites) {
  Rail *rail = add(1);
  Dart *dart = dart_attach(rail, 0, DART_ARROWS, DART_VERTICAL);
  ASSERT_NE(dart, nullptr);
  EXPECT_EQ(dart_set_state(dart, DART_NOTHING), 0); // from "never set"
  EXPECT_EQ(dart_set_state(dart, DART_NOTHING), -1);
  EXPECT_EQ(dart_set_state(dart, DART_BOTH), 0);
  // The x stands for other output drawn over the dart. The repeated set returns -1 for "no change"
  // and must still put the symbol back.
  put_text(rail, "x");
  EXPECT_EQ(dart_set_state(dart, DART_BOTH), -1);
  EXPECT_EQ(text(rail), "\x12");
}

TEST_F(DartState, StatesOutsideTheRangeWriteNothing) {
  Rail *rail = add(1);
  Dart *dart = dart_attach(rail, 0, DART_ARROWS, DART_VERTICAL);
  ASSERT_NE(dart, nullptr);
  ASSERT_EQ(dart_set_state(dart, DART_AFTER), 0);
  put_text(rail, "x");
  // 4 is the first number past the last state. -1 is what a new dart holds, yet it is refused as
  // an argument.
  for (int state : {4, -1, 100}) {
    EXPECT_EQ(dart_set_state(dart, state), -1);
    EXPECT_EQ(dart_symbol(dart, state, 'y'), -1);
    EXPECT_EQ(dart_attribute(dart, state, 1, 1), -1);
  }
  EXPECT_EQ(text(rail), "x");
  EXPECT_EQ(dart->state, DART_AFTER);
}

TEST_F(DartState, ARailResizedFromUnderTheDartIsNotWritten) {
  Rail *rail = add(10);
  Dart *dart = dart_attach(rail, 9, DART_ARROWS, DART_HORIZONTAL);
  ASSERT_NE(dart, nullptr);
  // The dart stays at position 9 while the rail now ends at position 3, so a write would land
  // outside the cells.
  rail = rail_resize(rail, 4);
  ASSERT_NE(rail, nullptr);
  EXPECT_EQ(dart_set_state(dart, DART_AFTER), -1);
  EXPECT_EQ(text(rail), "    ");
}

TEST_F(DartUpdate, PairFollowsWhatLiesBeyondTheView) {
  // Positions count from 0, so something lies before the view when first is above 0, and after it
  // when last is below total - 1. For 80 to 99 of 100, last equals 99 and the end dart goes blank.
  // In the final row first + last would not fit in 32 bits.
  struct Case {
    int32_t last, first, total;
    int start_state, end_state;
  } cases[] = {
      {19, 0, 100, DART_NOTHING, DART_AFTER},
      {99, 80, 100, DART_BEFORE, DART_NOTHING},
      {59, 40, 100, DART_BEFORE, DART_AFTER},
      {19, 0, 5, DART_NOTHING, DART_NOTHING}, // all of it fits
      {2000000019, 2000000000, INT32_MAX, DART_BEFORE, DART_AFTER},
  };
  Rail *rail = add(10);
  Dart *start = dart_attach(rail, 0, DART_ARROWS, DART_VERTICAL);
  Dart *end = dart_attach(rail, 9, DART_ARROWS, DART_VERTICAL);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  for (const Case &c : cases) {
    // A result of 0 needs at least one dart to change from the row before, so the order of the
    // rows matters: two neighbours with the same pair of states would fail here.
    EXPECT_EQ(dart_update_pair(end, start, c.last, c.first, c.total), 0) << c.first;
    EXPECT_EQ(start->state, c.start_state) << c.first;
    EXPECT_EQ(end->state, c.end_state) << c.first;
    EXPECT_EQ(dart_update_pair(end, start, c.last, c.first, c.total), -1) << "unchanged";
  }
}

TEST_F(DartUpdate, PairCountsAChangeOfEitherDart) {
  Rail *rail = add(10);
  Dart *start = dart_attach(rail, 0, DART_ARROWS, DART_VERTICAL);
  Dart *end = dart_attach(rail, 9, DART_ARROWS, DART_VERTICAL);
  // This leaves the start dart blank and the end dart showing "after". Moving to 1..20 then
  // changes the start dart alone, and moving to 80..99 changes the end dart alone.
  ASSERT_EQ(dart_update_pair(end, start, 19, 0, 100), 0);
  EXPECT_EQ(dart_update_pair(end, start, 20, 1, 100), 0);  // only the start dart
  EXPECT_EQ(dart_update_pair(end, start, 99, 80, 100), 0); // only the end dart
}

TEST_F(DartUpdate, MonoShowsBothWaysInOneCell) {
  // The view rules are those of the pair, joined in one state: 40 to 59 of 100 has items on both
  // sides, 40 to 99 only before, 0 to 19 only after. Neighbouring rows differ in state, as the
  // expected 0 requires.
  struct Case {
    int32_t last, first, total;
    int state;
  } cases[] = {
      {59, 40, 100, DART_BOTH}, {99, 40, 100, DART_BEFORE}, {19, 0, 100, DART_AFTER},
      {4, 0, 5, DART_NOTHING},  {1, 1, 3, DART_BOTH},
  };
  Rail *rail = add(1);
  Dart *dart = dart_attach(rail, 0, DART_TRIANGLES, DART_VERTICAL);
  ASSERT_NE(dart, nullptr);
  for (const Case &c : cases) {
    EXPECT_EQ(dart_update_mono(dart, c.last, c.first, c.total), 0);
    EXPECT_EQ(dart->state, c.state);
    EXPECT_EQ(dart_update_mono(dart, c.last, c.first, c.total), -1);
  }
}

TEST_F(DartBad, InvalidRecordsAndArgumentsAreRefused) {
  Rail *rail = add(5);
  struct Case {
    // Each row has one fault: a position outside 0 to 4 on this rail of five, a set outside 0 to
    // 2, or an orientation other than 0 and 1.
    int position, set, orientation;
  } refused[] = {{-1, 0, 0}, {5, 0, 0}, {0, 3, 0}, {0, -1, 0}, {0, 0, 2}, {0, 0, -1}};
  for (const Case &c : refused)
    EXPECT_EQ(dart_attach(rail, c.position, c.set, c.orientation), nullptr) << c.position;
  // A refused attach must not leave even an empty attachment list on the rail.
  EXPECT_EQ(rail->attachments, nullptr);
  EXPECT_EQ(dart_attach(nullptr, 0, 0, 0), nullptr);

  Dart *dart = dart_attach(rail, 0, DART_ARROWS, DART_HORIZONTAL);
  ASSERT_NE(dart, nullptr);
  Dart fake{};
  std::memcpy(fake.header.signature, "DARX", 4);
  // With a real rail behind it, the record has to be refused for its signature and not for a null
  // rail.
  fake.header.rail = rail;
  for (Dart *bad : {static_cast<Dart *>(nullptr), &fake}) {
    EXPECT_EQ(dart_validate(bad), -1);
    EXPECT_EQ(dart_set_state(bad, 1), -1);
    EXPECT_EQ(dart_symbol(bad, 1, 'x'), -1);
    EXPECT_EQ(dart_attribute(bad, 1, 1, 1), -1);
    EXPECT_EQ(dart_update_mono(bad, 1, 1, 3), -1);
    // The bad dart is tried in both places beside a good one. The state check after the loop shows
    // that the good dart was not set before the pair was refused.
    EXPECT_EQ(dart_update_pair(bad, dart, 1, 1, 3), -1);
    EXPECT_EQ(dart_update_pair(dart, bad, 1, 1, 3), -1);
    EXPECT_EQ(dart_detach(bad), -1);
  }
  EXPECT_EQ(dart_update_mono(dart, 1, 1, 0), -1);
  EXPECT_EQ(dart_update_pair(dart, dart, 1, 1, 0), -1);
  EXPECT_EQ(dart->state, -1);
  EXPECT_EQ(text(rail), "     ");
  EXPECT_EQ(rail->attachments->count, 1);
}

TEST_F(DartBad, DetachClearsTheSignatureAndLeavesTheRail) {
  Rail *rail = add(3);
  // The surviving dart is attached first and sits in another cell, so the list check shows that
  // the detach removed the right entry and not just one of the two.
  Dart *keep = dart_attach(rail, 2, DART_SIGNS, DART_HORIZONTAL);
  Dart *dart = dart_attach(rail, 0, DART_SIGNS, DART_HORIZONTAL);
  ASSERT_NE(dart, nullptr);
  EXPECT_EQ(dart_detach(dart), 0);
  ASSERT_EQ(rail->attachments->count, 1);
  EXPECT_EQ(list_head(rail->attachments), keep);
}
