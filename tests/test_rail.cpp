// Rails.
// Suites: RailAdd and RailList (creation and its bounds), RailPlace (where a
// rail lies on its line), RailOwner (the owner-function contract of paint and
// move), RailResize, RailRemove (detaching attachments), RailBad (invalid
// records and arguments change nothing).

#include <gtest/gtest.h>

#include <cstring>

#include "lib/dart.h"
#include "lib/scar.h"
#include "tests/rail_fixture.h"

using RailAdd = Rail_fixture;
using RailPlace = Rail_fixture;
using RailOwner = Rail_fixture;
using RailResize = Rail_fixture;
using RailRemove = Rail_fixture;
using RailBad = Rail_fixture;

// A rail is added without its owner hearing of it: the fixture's owner function notes each call in
// calls, which must still be empty at the end.
TEST_F(RailAdd, NewRailIsBlankHiddenAndAtStart) {
  Rail *rail = rail_add(list, 5);
  ASSERT_NE(rail, nullptr);
  EXPECT_EQ(rail_validate(rail), 0);
  EXPECT_EQ(text(rail), "     ");
  for (int cell = 0; cell < 5; ++cell)
    EXPECT_EQ(attribute(rail, cell), ATTRIBUTE);
  EXPECT_EQ(rail->flags & RAIL_SHOWN, 0);
  EXPECT_EQ(rail->inset, 0);
  EXPECT_EQ(rail->offset, 0);
  EXPECT_EQ(rail->alignment, 0);
  EXPECT_EQ(rail->orientation, 0);
  EXPECT_EQ(rail->attachments, nullptr);
  // New rails go to the end of the list.
  EXPECT_EQ(list_tail(list), rail);
  EXPECT_TRUE(calls.empty());
}

TEST_F(RailAdd, LengthsOutsideTheRangeAreRefused) {
  for (int length : {0, -1, RAIL_MAX_LENGTH + 1})
    EXPECT_EQ(rail_add(list, length), nullptr) << length;
  // A refused length must not leave a half-made record in the list.
  EXPECT_EQ(list->count, 0);
}

// Makes its own list instead of using the fixture's, because the colours given at creation are
// what is tested; it must therefore kill the list itself. A null owner is accepted, a null
// function is not.
TEST(RailList, ColoursAreMaskedAndAFunctionIsRequired) {
  EXPECT_EQ(rail_list_create(nullptr, nullptr, 7, 0), nullptr);
  List *list = rail_list_create(
      nullptr, [](void *, Rail *, Rail *) { return 0; }, 0x1A, 0x23);
  ASSERT_NE(list, nullptr);
  Rail *rail = rail_add(list, 1);
  ASSERT_NE(rail, nullptr);
  // Only the low digit of each colour survives: 0x1A gives A for the low half of the attribute and
  // 0x23 gives 3 for the high half, together 0x3A.
  EXPECT_EQ(rail_cells(rail)[CELL_ATTRIBUTE], 0x3A);
  EXPECT_EQ(rail_list_kill(list), 0);
}

TEST_F(RailPlace, FollowsAlignmentInsetAndOffset) {
  struct Case {
    // The line's cell count and the rail's fields go in; the row below holds what rail_place
    // should answer, the first cell and the number of cells that fit. The inset is kept free at
    // both ends, so 20 cells with inset 1 leave cells 1 to 18, and a rail of 4 can start at 15 at
    // the latest.
    int count, length, inset, offset, alignment;
    int position, shown;
  } cases[] = {
      {6, 10, 1, 0, RAIL_CENTRE, 1, 4},            // cut from its end to fit
      {20, 4, 1, 0, 0, 1, 4},                      // start
      {20, 4, 1, 0, RAIL_CENTRE, 8, 4},            // 1 + 18 / 2 - 4 / 2
      {20, 4, 2, 0, RAIL_END, 14, 4},              // 2 + 16 - 4
      {20, 4, 1, 0, RAIL_CENTRE | RAIL_END, 8, 4}, // centre wins
      {20, 4, 1, 3, 0, 4, 4},                      // plain offset
      {20, 4, 1, 100, 0, 15, 4},                   // pulled back: ends at 18
      {20, 4, 1, -50, RAIL_END, 1, 4},             // never before the inset
      {21, 5, 1, 0, RAIL_CENTRE, 8, 5},            // 1 + 19 / 2 - 5 / 2: halves round down
      {6, 4, 4, 0, 0, 2, 0},                       // inset beyond half: nothing
      {6, 4, -3, 0, 0, 0, 4},                      // a negative inset counts as 0
      {0, 4, 0, 0, 0, 0, 0},
  };
  Rail *rail = add(10);
  for (const Case &c : cases) {
    // rail_resize answers nullptr when the length stays the same, so it may be called only for a
    // real change. It returns another record, and the old pointer must not be used after that.
    Rail *sized = rail->length == c.length ? rail : rail_resize(rail, c.length);
    ASSERT_NE(sized, nullptr);
    rail = sized;
    ASSERT_EQ(rail_move(rail, c.inset, c.offset, c.alignment, 0), 0);
    // No case expects -1, so an output that rail_place failed to write cannot pass for a right
    // answer.
    int position = -1, shown = -1;
    ASSERT_EQ(rail_place(rail, c.count, &position, &shown), 0);
    EXPECT_EQ(position, c.position) << "count " << c.count << " inset " << c.inset << " offset "
                                    << c.offset << " alignment " << c.alignment;
    EXPECT_EQ(shown, c.shown) << "count " << c.count << " inset " << c.inset;
    // Holds in every case, even with nothing shown: the cells named never reach outside the line.
    EXPECT_GE(position, 0);
    EXPECT_LE(position + shown, c.count);
  }
}

TEST_F(RailOwner, ShowAndHideTellTheOwnerWithTheReadyCells) {
  Rail *rail = add(7);
  // The rail is still hidden while its cells are written, so the first owner call is the one from
  // rail_paint, and it must already find the full text.
  put_text(rail, " Title ");
  ASSERT_EQ(rail_paint(rail, 1), 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].shown, rail);
  EXPECT_EQ(calls[0].hidden, nullptr);
  EXPECT_EQ(calls[0].shown_text, " Title ");
  EXPECT_NE(rail->flags & RAIL_SHOWN, 0);

  ASSERT_EQ(rail_paint(rail, 0), 0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].shown, nullptr);
  EXPECT_EQ(calls[1].hidden, rail);
  EXPECT_EQ(rail->flags & RAIL_SHOWN, 0);
  EXPECT_EQ(text(rail), " Title "); // hiding keeps the cells
}

// The fixture's owner function returns answer. Paint and move hand its -1 on to the caller but do
// not take their change back, unlike rail_resize, which undoes itself.
TEST_F(RailOwner, NotDrawnNowIsPassedOnAndTheNewStateKept) {
  Rail *rail = add(3);
  answer = -1;
  EXPECT_EQ(rail_paint(rail, 1), -1);
  EXPECT_NE(rail->flags & RAIL_SHOWN, 0);
  EXPECT_EQ(rail_move(rail, 2, -1, RAIL_END, RAIL_VERTICAL), -1);
  EXPECT_EQ(rail->inset, 2);
  EXPECT_EQ(rail->offset, -1);
  EXPECT_EQ(rail->alignment, RAIL_END);
  EXPECT_EQ(rail->orientation, RAIL_VERTICAL);
  EXPECT_EQ(rail_paint(rail, 0), -1);
  EXPECT_EQ(rail->flags & RAIL_SHOWN, 0);
  // One call for each of paint, move and paint: an earlier refusal does not stop the owner from
  // being asked again.
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(RailOwner, MovingAHiddenRailTellsNobody) {
  Rail *rail = add(3);
  EXPECT_EQ(rail_move(rail, 1, 0x1FF, RAIL_CENTRE, 0), 0);
  EXPECT_EQ(rail->inset, 1);
  // The low 8 bits of 0x1FF are 0xFF, which reads as -1 in a signed byte.
  EXPECT_EQ(rail->offset, -1); // 8 bits kept
  EXPECT_TRUE(calls.empty());
}

TEST_F(RailOwner, MovingAShownRailPassesTheFieldsBefore) {
  Rail *rail = add(3);
  ASSERT_EQ(rail_move(rail, 1, 0, RAIL_CENTRE, 0), 0);
  ASSERT_EQ(rail_paint(rail, 1), 0);
  calls.clear();
  Rail before{};
  // The owner function is a plain function pointer, so the lambda can capture nothing and receives
  // the address of before as its owner. It copies the old record during the call, and returns -1
  // if the new one is not passed as well.
  auto keep_before = [](void *owner, Rail *shown, Rail *hidden) {
    *static_cast<Rail *>(owner) = *hidden;
    return shown != nullptr ? 0 : -1;
  };
  auto *extra = static_cast<Rail_list_extra *>(list_extra(list));
  extra->owner = &before;
  extra->function = keep_before;
  EXPECT_EQ(rail_move(rail, 2, 5, RAIL_END, 0), 0);
  EXPECT_EQ(before.inset, 1);
  EXPECT_EQ(before.offset, 0);
  EXPECT_EQ(before.alignment, RAIL_CENTRE);
  EXPECT_EQ(before.length, 3);
  EXPECT_EQ(rail->inset, 2);
  // Puts the fixture's owner and function back, since before ends with this test. The checks after
  // the swap are EXPECTs and not ASSERTs, so that a failure cannot skip these two lines.
  extra->owner = this;
  extra->function = record;
}

TEST_F(RailResize, KeepsFieldsAndTheFirstCells) {
  struct Case {
    int from, to;
    const char *before, *after;
  } cases[] = {
      {10, 4, "0123456789", "0123"},
      {4, 10, "0123", "0123      "},
  };
  for (const Case &c : cases) {
    Rail *old = add(c.from);
    put_text(old, c.before);
    ASSERT_EQ(rail_move(old, 1, 2, RAIL_END, RAIL_VERTICAL), 0);
    // Cell 0 exists at both lengths, so the dart keeps a valid place when the rail is cut to 4.
    Dart *dart = dart_attach(old, 0, DART_ARROWS, DART_VERTICAL);
    ASSERT_NE(dart, nullptr);
    // Noted before the resize, because old must not be read after a resize that succeeds.
    List *attachments = old->attachments;
    // The rail of the first case stays in the list during the second, so the count is compared
    // with this value and not with 1.
    const int count = list->count;

    Rail *rail = rail_resize(old, c.to);
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->length, c.to);
    EXPECT_EQ(text(rail), c.after);
    // When growing from 4 to 10 this is one of the added cells, which must have the list's colours
    // as well as a blank.
    EXPECT_EQ(attribute(rail, c.to - 1), ATTRIBUTE);
    EXPECT_EQ(rail->inset, 1);
    EXPECT_EQ(rail->offset, 2);
    EXPECT_EQ(rail->alignment, RAIL_END);
    EXPECT_EQ(rail->orientation, RAIL_VERTICAL);
    // The same attachment list is handed over to the new record, not a copy, and each attachment's
    // pointer back to its rail has to follow.
    EXPECT_EQ(rail->attachments, attachments);
    EXPECT_EQ(dart->header.rail, rail);
    EXPECT_EQ(list->count, count);
    EXPECT_EQ(list_tail(list), rail);
    EXPECT_TRUE(calls.empty()); // hidden: the owner is not told
  }
}

// The current length is answered with nullptr just like a bad one. A caller must take nullptr to
// mean that the old rail still stands, not that it is lost.
TEST_F(RailResize, SameLengthOrBadLengthChangesNothing) {
  Rail *rail = add(5);
  for (int length : {5, 0, -2, RAIL_MAX_LENGTH + 1})
    EXPECT_EQ(rail_resize(rail, length), nullptr);
  EXPECT_EQ(rail_validate(rail), 0);
  EXPECT_EQ(list->count, 1);
}

TEST_F(RailResize, AShownRailTellsTheOwnerNewAndOld) {
  Rail *old = add(8);
  put_text(old, "abcdefgh");
  ASSERT_EQ(rail_paint(old, 1), 0);
  calls.clear();
  Rail *rail = rail_resize(old, 3);
  ASSERT_NE(rail, nullptr);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].shown, rail);
  // Only the pointer's value is compared; the record behind old is not read after the resize. What
  // the owner saw of it was noted during the call.
  EXPECT_EQ(calls[0].hidden, old);
  EXPECT_EQ(calls[0].shown_text, "abc");
  // The owner redraws with the old rail stepped aside, so none of its cells
  // beyond the new end are laid over the line.
  EXPECT_FALSE(calls[0].hidden_still_shown);
  EXPECT_NE(rail->flags & RAIL_SHOWN, 0);
}

TEST_F(RailResize, RefusedByTheOwnerUndoesItself) {
  Rail *old = add(8);
  put_text(old, "abcdefgh");
  // Sits on cell 7, which a rail of 3 no longer has, so undoing must leave the dart valid at its
  // old place too.
  Dart *dart = dart_attach(old, 7, DART_SIGNS, DART_HORIZONTAL);
  ASSERT_NE(dart, nullptr);
  ASSERT_EQ(rail_paint(old, 1), 0);
  // Set only now, so that the paint above still succeeds and the resize is the first call to be
  // refused.
  answer = -1;
  EXPECT_EQ(rail_resize(old, 3), nullptr);
  EXPECT_EQ(rail_validate(old), 0);
  EXPECT_EQ(list->count, 1);
  EXPECT_EQ(list_head(list), old);
  EXPECT_NE(old->flags & RAIL_SHOWN, 0);
  EXPECT_EQ(text(old), "abcdefgh");
  EXPECT_EQ(dart->header.rail, old);
  EXPECT_EQ(dart_validate(dart), 0);
}

// Counts detach calls, then lets the scroll bar detach itself.
static int detach_calls;
// Detach is a plain function pointer without room for test data, so the results are kept in file
// statics.
static int remaining_after_detach;
static int counting_detach(void *record) {
  ++detach_calls;
  // Fetched before scar_detach, which removes the record that holds this pointer.
  Rail *rail = static_cast<Rail_attachment *>(record)->rail;
  const int result = scar_detach(record);
  remaining_after_detach = rail->attachments->count;
  return result;
}

TEST_F(RailRemove, AScrollBarIsDetachedOnceWithItsParts) {
  Rail *rail = add(10, RAIL_VERTICAL);
  Scar *bar = scar_attach(rail, 0, SCAR_PROPORTIONAL | SCAR_PAIRED | SCAR_ARROWS);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(rail->attachments->count, 4); // bar, two darts, gage
  // Only the bar's own detach is replaced; its darts and gage keep theirs.
  bar->header.detach = counting_detach;
  // Statics keep their values between tests, so both are set here. The -1 cannot be mistaken for
  // the 0 expected later, which only a real call can write.
  detach_calls = 0;
  remaining_after_detach = -1;
  EXPECT_EQ(rail_remove(rail), 0);
  EXPECT_EQ(detach_calls, 1);
  // One detach call took all four records away. rail_remove must therefore cope with a list that
  // shrinks by more than the record it is working on.
  EXPECT_EQ(remaining_after_detach, 0);
  EXPECT_EQ(list->count, 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(RailRemove, RecordsWithoutOrWithAFaultyDetachAreStillRemoved) {
  Rail *rail = add(4);
  auto *plain = static_cast<Rail_attachment *>(rail_attach(rail, sizeof(Rail_attachment) + 8));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->detach, nullptr);
  auto *stubborn = static_cast<Rail_attachment *>(rail_attach(rail, sizeof(Rail_attachment)));
  ASSERT_NE(stubborn, nullptr);
  // A removal that relied on detach alone to empty the attachment list would never come to an end
  // with this record.
  stubborn->detach = [](void *) { return -1; }; // leaves the record in place
  EXPECT_EQ(rail_remove(rail), 0);
  EXPECT_EQ(list->count, 0);
}

TEST_F(RailRemove, KillingTheListRemovesEveryRail) {
  // A second list, so that the fixture's own stays intact. It shares the same owner function,
  // which would record any call made while the hidden rails are removed.
  List *other = rail_list_create(this, record, 1, 2);
  ASSERT_NE(other, nullptr);
  for (int length : {3, 5, 9}) {
    Rail *rail = rail_add(other, length);
    ASSERT_NE(rail, nullptr);
    ASSERT_NE(scar_attach(rail, 1, SCAR_PAIRED), nullptr);
  }
  EXPECT_EQ(rail_list_kill(other), 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(RailBad, InvalidRecordsAreRefused) {
  Rail fake{};
  Rail *rail = add(4);
  // Differs in the last letter only, so a check of just the first letters would let it through.
  // The rest of the record is zero.
  std::memcpy(fake.signature, "RAIX", 4);
  for (Rail *bad : {static_cast<Rail *>(nullptr), &fake}) {
    EXPECT_EQ(rail_validate(bad), -1);
    EXPECT_EQ(rail_cells(bad), nullptr);
    EXPECT_EQ(rail_paint(bad, 1), -1);
    EXPECT_EQ(rail_move(bad, 1, 1, 1, 1), -1);
    EXPECT_EQ(rail_resize(bad, 3), nullptr);
    EXPECT_EQ(rail_renew(bad, 3), nullptr);
    EXPECT_EQ(rail_remove(bad), -1);
    EXPECT_EQ(rail_attach(bad, 64), nullptr);
    EXPECT_EQ(rail_detach(bad, rail), -1);
    int position, shown;
    EXPECT_EQ(rail_place(bad, 10, &position, &shown), -1);
  }
  // Paint and move were called with non-zero arguments, so these zeros show that the refusal came
  // before anything was written.
  EXPECT_EQ(fake.flags, 0);
  EXPECT_EQ(fake.inset, 0);
  EXPECT_TRUE(calls.empty());

  EXPECT_EQ(rail_add(nullptr, 3), nullptr);
  List *plain = list_create(nullptr, 0); // a list without the rail list's extra area
  EXPECT_EQ(rail_add(plain, 3), nullptr);
  EXPECT_EQ(list_kill(plain), 0);
  EXPECT_EQ(rail_list_kill(nullptr), -1);
  // An attachment must at least hold the common header; one byte less is refused.
  EXPECT_EQ(rail_attach(rail, sizeof(Rail_attachment) - 1), nullptr);
  EXPECT_EQ(rail_detach(rail, nullptr), -1);
  int position;
  EXPECT_EQ(rail_place(rail, -1, &position, &position), -1);
  // The refused attach has not even created an empty attachment list.
  EXPECT_EQ(rail->attachments, nullptr);
}

TEST_F(RailBad, DetachingARecordOfAnotherRailIsRefused) {
  Rail *one = add(4), *two = add(4);
  void *record = rail_attach(one, sizeof(Rail_attachment));
  ASSERT_NE(record, nullptr);
  // The second rail gets an attachment of its own, so the refusal below comes from the record not
  // being in its list and not from the list being absent.
  ASSERT_NE(rail_attach(two, sizeof(Rail_attachment)), nullptr);
  EXPECT_EQ(rail_detach(two, record), -1);
  EXPECT_EQ(one->attachments->count, 1);
  EXPECT_EQ(two->attachments->count, 1);
}
