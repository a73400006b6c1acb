// Object list.
// Suites: OlistOfThree (every position code from every kind of current item,
// search, add and remove, objects deleted with the list), OlistStack (add +
// remove(-3) is last in, first out), OlistBlocks (sizes, default size, null
// objects), OlistMagic (every operation refuses a dead list), OlistCheck and
// OlistMerge.
#include "app/dialog/olist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "tests/helpers.h"

// An object that counts its own destruction.
struct Tracked : Base_object {
  // The counter belongs to the test and must outlive the object, since the destructor writes
  // through this pointer.
  explicit Tracked(int id, int *deaths) : id(id), deaths(deaths) {}
  ~Tracked() override { (*deaths)++; }
  int id;
  int *deaths;
};

// Casts back through Base_object, so it is valid only for lists holding Tracked objects. Null
// gives -1, the same number current_position has at the sentinel, so one expected value can check
// both.
static int id_of(void *held) {
  return held == nullptr ? -1 : static_cast<Tracked *>(static_cast<Base_object *>(held))->id;
}

// A list of three tracked objects 0, 1, 2 with the sentinel current.
struct OlistOfThree : testing::Test {
  void SetUp() override {
    for (int i = 0; i < 3; i++)
      list.add(new Tracked(i, &deaths));
    list.get(OLIST_NEXT); // from the last item to the sentinel
    // Each add leaves the new item current, so one step on from object 2 lands here. A fatal
    // failure in SetUp keeps the test body from running with a different start.
    ASSERT_EQ(list.current_position, -1);
  }
  // Declared before the list so that it is destroyed after it: the list's destructor deletes the
  // remaining objects, and each of them still increments this counter.
  int deaths = 0;
  Olist list;
  Report_capture capture;
};

TEST_F(OlistOfThree, NextWalksRoundThroughTheSentinel) {
  // Ids were handed out in list order, so id and position agree. The sentinel takes one step of
  // its own between 2 and 0.
  const int expected[] = {0, 1, 2, -1, 0, 1};
  for (int id : expected) {
    EXPECT_EQ(id_of(list.get(OLIST_NEXT)), id);
    EXPECT_EQ(list.current_position, id);
  }
}

TEST_F(OlistOfThree, PreviousWalksRoundThroughTheSentinel) {
  const int expected[] = {2, 1, 0, -1, 2};
  for (int id : expected) {
    EXPECT_EQ(id_of(list.get(OLIST_PREVIOUS)), id);
    EXPECT_EQ(list.current_position, id);
  }
}

TEST_F(OlistOfThree, EveryCodeFromEveryStart) {
  struct Case {
    int16_t start;
    int16_t code;
    int expected;
  }; // start -1: sentinel
  // Codes from 0 up are absolute positions: {2, 0, 0} goes from position 2 straight to object 0.
  // The OLIST_ codes for next, previous and current depend on the start.
  const Case cases[] = {
      {-1, OLIST_LAST, 2},
      {-1, OLIST_FIRST, 0},
      {-1, OLIST_CURRENT, -1},
      {0, OLIST_PREVIOUS, -1},
      {2, OLIST_NEXT, -1},
      {1, OLIST_PREVIOUS, 0},
      {1, OLIST_NEXT, 2},
      {2, 0, 0},
      {0, 2, 2},
      {-1, 1, 1},
      {1, 1, 1},
      {1, OLIST_CURRENT, 1},
  };
  for (const Case &c : cases) {
    // The sentinel is reached by stepping past the last item. OLIST_LAST does not depend on where
    // the previous case stopped, so the cases stay independent.
    if (c.start == -1) {
      list.get(OLIST_LAST);
      list.get(OLIST_NEXT);
    } else {
      list.get(c.start);
    }
    EXPECT_EQ(id_of(list.get(c.code)), c.expected) << "from " << c.start << " code " << c.code;
    EXPECT_EQ(list.current_position, c.expected);
  }
  // Arriving at the sentinel returns null without a warning, so a null result alone does not mean
  // a bad request.
  EXPECT_TRUE(Report_capture::reports().empty());
}

TEST_F(OlistOfThree, BadIndexWarnsAndKeepsCurrent) {
  list.get(1);
  // With three items the last valid index is 2, so 3 is the first one past the end. Clearing the
  // reports each round shows that every bad call warns exactly once.
  for (int16_t code : {int16_t{3}, int16_t{-6}, int16_t{100}}) {
    Report_capture::reports().clear();
    EXPECT_EQ(list.get(code), nullptr);
    EXPECT_EQ(list.current_position, 1);
    ASSERT_EQ(Report_capture::reports().size(), 1u);
    EXPECT_EQ(Report_capture::reports()[0],
              "Warning: Olist::search_for_item: Illegal item position requested");
  }
}

TEST_F(OlistOfThree, SearchForItemLeavesCurrent) {
  list.get(0);
  // Returns 0 for success and leaves its result in search_position and search_item, while the
  // current item stays at 0.
  EXPECT_EQ(list.search_for_item(OLIST_LAST), 0);
  EXPECT_EQ(list.search_position, 2);
  EXPECT_EQ(id_of(list.search_item->object), 2);
  EXPECT_EQ(list.current_position, 0);
}

TEST_F(OlistOfThree, PositionGet) {
  list.get(1);
  // Null asks for the current position; an object pointer is looked up in the list.
  EXPECT_EQ(list.position_get(nullptr), 1);
  EXPECT_EQ(list.position_get(list.sentinel.previous->object), 2);
  Tracked stranger(9, &deaths);
  // Not found gives -1, which is also the sentinel's position; the warning tells the two apart.
  EXPECT_EQ(list.position_get(&stranger), -1);
  EXPECT_EQ(Report_capture::reports().back(),
            "Warning: Olist::get_position: current_item item was not found!");
}

TEST_F(OlistOfThree, AddGoesInAfterTheCurrentItem) {
  list.get(OLIST_FIRST);
  list.add(new Tracked(7, &deaths));
  EXPECT_EQ(list.current_position, 1);
  // Object 7 went in behind object 0 and took position 1, so objects 1 and 2 moved up to positions
  // 2 and 3.
  const int order[] = {0, 7, 1, 2};
  for (int16_t i = 0; i < 4; i++)
    EXPECT_EQ(id_of(list.get(i)), order[i]);
  EXPECT_EQ(list.check(), 4);
}

TEST_F(OlistOfThree, RemoveMakesThePreviousItemCurrent) {
  list.get(1);
  // A second argument of 0 hands the object to the caller, who must delete it; with 1 the list
  // deletes it.
  void *held = list.remove(OLIST_CURRENT, 0);
  EXPECT_EQ(id_of(held), 1);
  EXPECT_EQ(deaths, 0);
  delete static_cast<Base_object *>(held);
  EXPECT_EQ(list.current_position, 0);
  EXPECT_EQ(list.count, 2);
  // The pointer returned here refers to an object already deleted, so it may only be compared with
  // null. The count of 2 below is one deletion by hand and one by the list.
  EXPECT_NE(list.remove(OLIST_FIRST, 1), nullptr);
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(list.current_position, -1);
  EXPECT_EQ(list.check(), 1);
}

TEST_F(OlistOfThree, RemoveAtTheSentinelWarns) {
  // The sentinel cannot be removed. With items in the list this warns, whereas on an empty list
  // the same call is silent.
  EXPECT_EQ(list.remove(OLIST_CURRENT, 1), nullptr);
  EXPECT_EQ(Report_capture::reports().back(),
            "Warning: Olist::remove: problem getting to position requested");
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(deaths, 0);
}

TEST_F(OlistOfThree, EmptyAndDestructionDeleteEveryObject) {
  list.empty();
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.current_position, -1);
  EXPECT_EQ(list.check(), 0);
  {
    // The closing brace runs this list's destructor, which raises the count from 3 to 4.
    Olist other;
    other.add(new Tracked(5, &deaths));
  }
  EXPECT_EQ(deaths, 4);
}

TEST(OlistStack, LastInFirstOut) {
  Report_capture capture;
  Olist stack(8);
  const char *texts[] = {"one", "two", "three"};
  for (const char *text : texts)
    stack.add(static_cast<int32_t>(strlen(text) + 1), text);
  // Add makes the new item current and remove steps back to the one before it, so the current item
  // is the top of the stack throughout.
  for (int i = 2; i >= 0; i--) {
    char *top = static_cast<char *>(stack.get(OLIST_CURRENT));
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top, texts[i]);
    EXPECT_NE(stack.remove(OLIST_CURRENT, 1), nullptr);
  }
  EXPECT_EQ(stack.count, 0);
  EXPECT_EQ(stack.remove(OLIST_CURRENT, 1), nullptr); // empty: silent
  EXPECT_TRUE(Report_capture::reports().empty());
}

TEST(OlistBlocks, SizesAndTheDefault) {
  Report_capture capture;
  Olist no_default(0);
  EXPECT_EQ(no_default.add(0, nullptr), nullptr);
  EXPECT_EQ(Report_capture::reports().back(),
            "Warning: Olist::add: No default size set up and memory block size of zero requested");
  EXPECT_EQ(no_default.count, 0);
  // A negative size does not fall back to the default; it fails with its own warning.
  EXPECT_EQ(no_default.add(-5, nullptr), nullptr);
  EXPECT_EQ(Report_capture::reports().back(),
            "Warning: Olist::add: Unable to allocate memory block of size requested");

  Olist sixteen(16);
  // Size 0 without data uses the default size, here 16 bytes, all zero.
  unsigned char *zeroed = static_cast<unsigned char *>(sixteen.add(0, nullptr));
  ASSERT_NE(zeroed, nullptr);
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(zeroed[i], 0);
  const char data[] = "copied";
  // A size with data copies that many bytes: sizeof data is 7, terminator included.
  char *copy = static_cast<char *>(sixteen.add(sizeof data, data));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, data);
  EXPECT_STREQ(copy, "copied");
  // Size 0 with data: the list takes the block itself (the sanitizer build
  // catches a leak or a double free here).
  char *handed = static_cast<char *>(malloc(4));
  EXPECT_EQ(sixteen.add(0, handed), handed);
  EXPECT_EQ(sixteen.count, 3);
}

TEST(OlistBlocks, NullObjectRefused) {
  Report_capture capture;
  Olist list;
  EXPECT_EQ(list.add(nullptr), nullptr);
  EXPECT_EQ(Report_capture::reports().back(), "Warning: Olist::add: can't link null objects!");
  EXPECT_EQ(list.count, 0);
}

TEST(OlistMagic, EveryOperationRefusesADeadList) {
  Report_capture capture;
  int deaths = 0;
  Olist list;
  list.add(new Tracked(1, &deaths));
  list.magic = 0;
  // This object lives on the stack, so a list that accepted it would later try to delete it.
  Tracked outside(2, &deaths);
  struct Case {
    std::function<bool()> call;
    const char *warning;
  };
  const Case cases[] = {
      {[&] { return list.add(&outside) == nullptr; }, "Olist::add: Illegal list magic"},
      {[&] { return list.add(4, nullptr) == nullptr; }, "Olist::add: Illegal list magic"},
      {[&] { return list.get(0) == nullptr; }, "Olist::get: Illegal list magic"},
      {[&] { return list.remove(0, 1) == nullptr; }, "Olist::remove: Illegal list magic"},
      {[&] { return list.position_get(nullptr) == -1; }, "Olist::position_get: Illegal list magic"},
      {[&] { return list.check() == -1; }, "Olist::check: Illegal list magic"},
      {[&] {
         // empty() returns nothing, so its refusal shows only in the warning and in the unchanged
         // counts after the loop.
         list.empty();
         return true;
       },
       "Olist::empty: Illegal list magic"},
  };
  for (const Case &c : cases) {
    EXPECT_TRUE(c.call()) << c.warning;
    EXPECT_EQ(Report_capture::reports().back(), std::string("Warning: ") + c.warning);
  }
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(deaths, 0);
  // Restored so that the destructor releases the object still held; with a dead magic it would
  // only warn.
  list.magic = OLIST_MAGIC;
}

TEST(OlistMagic, DestructorOfADeadListReleasesNothing) {
  Report_capture capture;
  // Raw storage lets the destructor be called by hand just once. An ordinary local would be
  // destroyed a second time at the end of the scope.
  alignas(Olist) unsigned char storage[sizeof(Olist)];
  Olist *list = new (storage) Olist;
  list->magic = 0;
  list->~Olist();
  EXPECT_EQ(Report_capture::reports().back(), "Warning: Olist destructor: Illegal list magic");
}

TEST(OlistCheck, FindsABrokenRingInEachDirection) {
  Report_capture capture;
  int deaths = 0;
  Olist list;
  for (int i = 0; i < 3; i++)
    list.add(new Tracked(i, &deaths));
  Olist_item *middle = list.sentinel.next->next;
  Olist_item *saved = middle->next;
  // The forward walk now meets two items while count says three.
  middle->next = &list.sentinel;
  EXPECT_EQ(list.check(), -1);
  EXPECT_EQ(Report_capture::reports().back(),
            "Warning: Olist::check: Forward link count inconsistent");
  middle->next = saved;
  Olist_item *saved_back = middle->previous;
  // A backward walk from the last item would stay on this one and never meet the sentinel, so
  // check cannot rely on reaching it to stop.
  middle->previous = middle;
  EXPECT_EQ(list.check(), -1);
  EXPECT_EQ(Report_capture::reports().back(),
            "Warning: Olist::check: Backward link count inconsistent");
  // Both links must be whole again before the list is destroyed, as it still owns three objects.
  middle->previous = saved_back;
  EXPECT_EQ(list.check(), 3);
}

TEST(OlistMerge, MovesEveryItemToTheEnd) {
  Report_capture capture;
  int deaths = 0;
  Olist first, second;
  first.add(new Tracked(0, &deaths));
  second.add(new Tracked(1, &deaths));
  second.add(new Tracked(2, &deaths));
  EXPECT_EQ(first.merge(second), 0);
  EXPECT_EQ(first.count, 3);
  // The sentinel is current after a merge, not the last item moved.
  EXPECT_EQ(first.current_position, -1);
  EXPECT_EQ(second.count, 0);
  EXPECT_EQ(second.check(), 0);
  for (int16_t i = 0; i < 3; i++)
    EXPECT_EQ(id_of(first.get(i)), i);
  second.add(new Tracked(3, &deaths)); // the emptied list works again
  EXPECT_EQ(second.check(), 1);
  // Merging a list into itself is refused with the same warning as a corrupted parameter, while an
  // empty list is accepted and changes nothing.
  EXPECT_EQ(first.merge(first), -1);
  EXPECT_EQ(Report_capture::reports().back(), "Warning: Olist::merge: corrupted list parameter");
  Olist empty;
  EXPECT_EQ(first.merge(empty), 0);
  EXPECT_EQ(first.count, 3);
}

TEST(OlistMerge, RefusesACorruptedList) {
  Report_capture capture;
  Olist good, bad;
  bad.magic = 0;
  // The warning names the side at fault: "parameter" for the list passed in, without it for the
  // list being called.
  EXPECT_EQ(good.merge(bad), -1);
  EXPECT_EQ(Report_capture::reports().back(), "Warning: Olist::merge: corrupted list parameter");
  EXPECT_EQ(bad.merge(good), -1);
  EXPECT_EQ(Report_capture::reports().back(), "Warning: Olist::merge: corrupted list");
  bad.magic = OLIST_MAGIC;
}
