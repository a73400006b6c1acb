// Lists and nodes.
// Suites: ListOfInts (cursor after each walk, insert, append and delete;
//         sequential and random seeks; inline and referenced data, node
//         lookup; sort dropping the cursor), ListSeek (the starting point a
//         seek walks from), ListData (a node outside any list), ListRelease
//         (delete and kill with a release function, also a failing one),
//         ListSort (order and stability), ListPair (moving nodes between two
//         lists, merging before the cursor), ListMerge (nothing released, an
//         empty other list), ListExtra (extra area and infer), ListCheck and
//         ListCheckDeathTest (the invariant check catches each broken field),
//         ListInvalid (every entry refuses a list without its signature).
#include "lib/list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/invariant_check.h"

namespace {

// The lists here hold values from 0 up, so -1 cannot be mistaken for a stored value or an index.
// One constant can therefore mean both "null was returned" and "no cursor".
constexpr int kNone = -1; // "null" in the case tables

// Folds a null pointer into kNone, so a single integer comparison checks both whether a call
// returned data and which data it was. Anything that is not null must point to an int.
int value_of(const void *data) { return data != nullptr ? *static_cast<const int *>(data) : kNone; }

// The values of a list from head to tail, read through the links (not the
// cursor) so reading changes nothing; also checks that both directions and
// the count agree.
std::vector<int> values(const List *list) {
  std::vector<int> forward;
  for (const Node *n = list->head; n != nullptr; n = n->next) {
    EXPECT_EQ(n->owner, list);
    forward.push_back(value_of(n->data));
  }
  // Each value is put in at the front, so a walk from the tail gives head-to-tail order again and
  // compares directly with the forward walk. A link mended in one direction only makes the two
  // vectors differ.
  std::vector<int> backward;
  for (const Node *n = list->tail; n != nullptr; n = n->previous)
    backward.insert(backward.begin(), value_of(n->data));
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(static_cast<size_t>(list->count), forward.size());
  return forward;
}

// Reads the cursor field itself instead of calling list_mark, so the check does not depend on one
// of the operations under test.
int cursor_value(const List *list) {
  return list->cursor != nullptr ? value_of(list->cursor->data) : kNone;
}

// Where the cursor is, by walking the links: -1 for none.
int cursor_position(const List *list) {
  int i = 0;
  for (const Node *n = list->head; n != nullptr; n = n->next, ++i)
    if (n == list->cursor)
      return i;
  // Also the answer when the cursor points to a node that cannot be reached from the head, so a
  // cursor left on an unlinked node shows up as a mismatch in expect_cursor.
  return kNone;
}

// Each test starts with an empty list that has no release function and no extra area. After fill,
// the value of a node equals its index, and the case tables rely on this: seeking index 3 must
// give 3, and a value can serve as the index of the node that holds it.
class ListOfInts : public ::testing::Test {
protected:
  List *list = nullptr;
  void SetUp() override { list = list_create(nullptr, 0); }
  void TearDown() override {
    // A null list means there is nothing left to destroy, so a list that is already gone is not
    // killed a second time.
    if (list != nullptr) {
      EXPECT_EQ(list_kill(list), 0);
    }
    list = nullptr;
  }
  // A fresh start for each case of a table.
  void reset() {
    // Both calls are virtual, so a derived fixture rebuilds its own state as well. In ListPair a
    // reset makes both lists anew, which its merge cases need because each merge destroys one of
    // them.
    TearDown();
    SetUp();
  }
  // Appends 0 to n-1. The size passed is not zero, so the list stores a copy and the address of
  // the loop variable need not outlive the call. A failed ASSERT leaves only this helper, not the
  // test that called it.
  void fill(int n) {
    for (int i = 0; i < n; ++i)
      ASSERT_NE(list_append(list, &i, sizeof i), nullptr);
  }
  // Puts the cursor on index (kNone: no cursor) without walking.
  void place_cursor(int index) {
    list_head(list);
    // The two fields are cleared together because a list without a cursor must record index 0;
    // list_check reports a null cursor with another index as damage.
    list->cursor = nullptr;
    list->cursor_index = 0;
    // The cursor is already off here, so the seek starts from an end of the list and not from
    // wherever the previous step left the cursor.
    if (index != kNone)
      list_seek(list, static_cast<int16_t>(index));
  }
  // Checks the cursor in three ways: the value it points to, the index the list has recorded, and
  // the position counted along the links. With no cursor the position must be kNone while the
  // recorded index is still compared with the one given, which is 0 in those cases.
  void expect_cursor(int value, int index, const std::string &what) {
    EXPECT_EQ(cursor_value(list), value) << what;
    EXPECT_EQ(list->cursor_index, index) << what;
    EXPECT_EQ(cursor_position(list), value == kNone ? kNone : index)
        << what << ": index disagrees with the links";
  }
};

// ---------------------------------------------------------------- cursor

TEST_F(ListOfInts, ListCursorWalks) {
  enum Op { Head, Tail, Next, Prev, Seek, Mark };
  struct Case {
    const char *name;
    int count;
    int start; // cursor index before, or kNone
    Op op;
    int argument;
    int result; // value returned, or kNone
    int cursor; // cursor value after, or kNone
    int index;
  };
  // The two ends behave differently. From index 4 of 5, next returns null and drops the cursor to
  // none with index 0; from index 0, prev also returns null but leaves the cursor on the head. A
  // seek out of range returns null and keeps the old cursor, so seeking 5 from index 2 stays at 2.
  const Case cases[] = {
      {"head", 5, 3, Head, 0, 0, 0, 0},
      {"head of an empty list", 0, kNone, Head, 0, kNone, kNone, 0},
      {"tail", 5, 1, Tail, 0, 4, 4, 4},
      {"tail of an empty list", 0, kNone, Tail, 0, kNone, kNone, 0},
      {"next", 5, 1, Next, 0, 2, 2, 2},
      {"next without a cursor stays off", 5, kNone, Next, 0, kNone, kNone, 0},
      {"next past the tail drops the cursor", 5, 4, Next, 0, kNone, kNone, 0},
      {"prev", 5, 3, Prev, 0, 2, 2, 2},
      {"prev without a cursor takes the tail", 5, kNone, Prev, 0, 4, 4, 4},
      {"prev on the head stays on the head", 5, 0, Prev, 0, kNone, 0, 0},
      {"prev on an empty list", 0, kNone, Prev, 0, kNone, kNone, 0},
      {"seek", 5, 1, Seek, 3, 3, 3, 3},
      {"seek below 0 changes nothing", 5, 2, Seek, -1, kNone, 2, 2},
      {"seek to the count changes nothing", 5, 2, Seek, 5, kNone, 2, 2},
      {"seek in an empty list", 0, kNone, Seek, 0, kNone, kNone, 0},
      {"mark moves nothing", 5, 2, Mark, 0, 2, 2, 2},
      {"mark without a cursor", 5, kNone, Mark, 0, kNone, kNone, 0},
  };
  for (const Case &c : cases) {
    reset();
    fill(c.count);
    place_cursor(c.start);
    void *result = nullptr;
    switch (c.op) {
    case Head: result = list_head(list); break;
    case Tail: result = list_tail(list); break;
    case Next: result = list_next(list); break;
    case Prev: result = list_prev(list); break;
    case Seek: result = list_seek(list, static_cast<int16_t>(c.argument)); break;
    case Mark: result = list_mark(list); break;
    }
    EXPECT_EQ(value_of(result), c.result) << c.name;
    expect_cursor(c.cursor, c.index, c.name);
  }
}

// Stepping off the tail leaves no cursor, and prev without a cursor takes the tail, so a walk can
// turn round at the end without losing a node. With 0, 1, 2 the next after 2 is null and the
// following prev gives 2 again.
TEST_F(ListOfInts, ListCursorNextFromTailThenPrevGivesTail) {
  fill(3);
  list_tail(list);
  EXPECT_EQ(list_next(list), nullptr);
  EXPECT_EQ(value_of(list_prev(list)), 2);
  expect_cursor(2, 2, "after prev");
}

TEST_F(ListOfInts, ListCursorChanges) {
  enum Op { Insert, Append, DeleteCursor, DeleteValue };
  struct Case {
    const char *name;
    int count;
    int start;
    Op op;
    int argument;           // the value inserted, appended or deleted
    std::vector<int> after; // list afterwards
    int cursor;
    int index;
  };
  // The cursor follows its node, not its index: inserting 9 before index 2 of 0 1 2 3 leaves the
  // cursor on value 2, now at index 3. Deleting the cursor's node does the reverse, so the
  // successor takes over the same index, and at the tail there is none to take over. Deleting a
  // different node drops the cursor altogether.
  const Case cases[] = {
      {"insert before the cursor", 4, 2, Insert, 9, {0, 1, 9, 2, 3}, 2, 3},
      {"insert before the head", 4, 0, Insert, 9, {9, 0, 1, 2, 3}, 0, 1},
      {"insert without a cursor goes to the tail", 4, kNone, Insert, 9, {0, 1, 2, 3, 9}, kNone, 0},
      {"insert into an empty list", 0, kNone, Insert, 9, {9}, kNone, 0},
      {"append leaves the cursor", 4, 1, Append, 9, {0, 1, 2, 3, 9}, 1, 1},
      {"delete the cursor: the next node keeps its index", 4, 1, DeleteCursor, 0, {0, 2, 3}, 2, 1},
      {"delete the cursor at the tail: no cursor", 4, 3, DeleteCursor, 0, {0, 1, 2}, kNone, 0},
      {"delete the cursor at the head", 4, 0, DeleteCursor, 0, {1, 2, 3}, 1, 0},
      {"delete another node drops the cursor", 4, 1, DeleteValue, 3, {0, 1, 2}, kNone, 0},
      {"delete the cursor by its data", 4, 2, DeleteValue, 2, {0, 1, 3}, 3, 2},
  };
  for (const Case &c : cases) {
    reset();
    fill(c.count);
    place_cursor(c.start);
    switch (c.op) {
    case Insert:
      EXPECT_EQ(value_of(list_insert(list, &c.argument, sizeof c.argument)), c.argument) << c.name;
      break;
    case Append:
      EXPECT_EQ(value_of(list_append(list, &c.argument, sizeof c.argument)), c.argument) << c.name;
      break;
    case DeleteCursor: EXPECT_EQ(list_delete(list, nullptr), 0) << c.name; break;
    case DeleteValue: {
      // Deletion by data needs the stored address, and since values equal indexes the seek finds
      // it. That seek moves the cursor, so the starting position has to be set again before the
      // delete.
      void *data = list_seek(list, static_cast<int16_t>(c.argument));
      place_cursor(c.start);
      EXPECT_EQ(list_delete(list, data), 0) << c.name;
      break;
    }
    }
    EXPECT_EQ(values(list), c.after) << c.name;
    expect_cursor(c.cursor, c.index, c.name);
  }
}

// Null data asks for the cursor's node. Appending does not set a cursor, so after fill there is
// none, and the call must fail without removing anything.
TEST_F(ListOfInts, ListCursorDeleteWithoutCursorFails) {
  fill(2);
  EXPECT_EQ(list_delete(list, nullptr), -1);
  EXPECT_EQ(values(list), (std::vector<int>{0, 1}));
}

// ---------------------------------------------------------------- seek

// A list of 100 whose forward and backward links disagree at chosen places:
// going forward skips nodes 5 and 50, going back skips node 7. The node a
// seek lands on therefore shows which way, and from where, it walked.
class ListSeek : public ListOfInts {
protected:
  // Collected before the links are bent, so nodes[i] stays the node with value i whatever the
  // skewed links say.
  std::vector<Node *> nodes;
  void SetUp() override {
    ListOfInts::SetUp();
    fill(100);
    for (Node *n = list->head; n != nullptr; n = n->next)
      nodes.push_back(n);
    // Only the next links of nodes 4 and 49 and the previous link of node 8 change. A forward walk
    // starting before 5 therefore lands one too far beyond it, and a backward walk that passes 7
    // lands one too low.
    nodes[4]->next = nodes[6];
    nodes[49]->next = nodes[51];
    nodes[8]->previous = nodes[6];
  }
  void TearDown() override {
    // The links are mended before the base class kills the list; until then nodes 5 and 50 cannot
    // be reached from the head by next.
    nodes[4]->next = nodes[5];
    nodes[49]->next = nodes[50];
    nodes[8]->previous = nodes[7];
    ListOfInts::TearDown();
  }
};

TEST_F(ListSeek, ListSeekStartsFromTheNearestPoint) {
  struct Case {
    const char *name;
    int cursor; // index, or kNone
    int target;
    int lands_on; // the value found through the skewed links
  };
  // The shortest of the walks from head, tail and cursor wins. Index 55 is 25 steps from cursor 30
  // but 44 from the tail, so the walk goes forward over the gap at 50 and lands on 56; from the
  // tail it would land on 55. Index 6 from cursor 10 takes four steps back, 9, 8, 6, 5, and so
  // lands on 5, where six steps from the head would land on 7.
  const Case cases[] = {
      {"95 from cursor 10: back from the tail", 10, 95, 95},
      {"4 from cursor 10: forward from the head", 10, 4, 4},
      {"8 from cursor 10: back from the cursor", 10, 8, 8},
      {"6 from cursor 10: back from the cursor", 10, 6, 5},
      {"60 from cursor 10: back from the tail", 10, 60, 60},
      {"55 from cursor 30: forward from the cursor", 30, 55, 56},
      {"3 from cursor 60: forward from the head", 60, 3, 3},
      {"no cursor: forward from the head", kNone, 30, 31},
      {"no cursor, far end: back from the tail", kNone, 51, 51},
      {"the cursor itself", 10, 10, 10},
  };
  for (const Case &c : cases) {
    // The cursor is set by hand because placing it with a seek would itself walk the skewed links
    // and could land on the wrong node.
    list->cursor = c.cursor == kNone ? nullptr : nodes[c.cursor];
    list->cursor_index = static_cast<int16_t>(c.cursor == kNone ? 0 : c.cursor);
    EXPECT_EQ(value_of(list_seek(list, static_cast<int16_t>(c.target))), c.lands_on) << c.name;
    // The index recorded is the one asked for, even where the skewed links lead to a node with
    // another value: a seek counts steps and does not look at the data.
    EXPECT_EQ(list->cursor_index, c.target) << c.name;
  }
}

TEST_F(ListOfInts, ListSeekSequentialAndRandomAgreeWithLinks) {
  fill(40);
  // Mixes single steps in both directions, the two ends, jumps across the middle and a return to
  // places already visited, so each seek starts from a cursor the previous one left.
  const int order[] = {0, 1, 2, 39, 38, 20, 7, 33, 0, 39, 19, 21};
  for (int i : order) {
    EXPECT_EQ(value_of(list_seek(list, static_cast<int16_t>(i))), i);
    expect_cursor(i, i, "seek " + std::to_string(i));
  }
}

// ---------------------------------------------------------------- data

TEST_F(ListOfInts, ListDataInlineIsACopy) {
  int value = 7;
  int *stored = static_cast<int *>(list_append(list, &value, sizeof value));
  ASSERT_NE(stored, nullptr);
  EXPECT_NE(stored, &value);
  // Changing the original after the append tells a copy from a reference: the stored value has to
  // stay 7.
  value = 8;
  EXPECT_EQ(*stored, 7);
  // Inline data can be of whatever type the caller chooses, so its address must suit the strictest
  // ordinary alignment and not just that of an int.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(stored) % alignof(std::max_align_t), 0u);
}

// A null source with a length reserves that many bytes in the node for the caller to fill in
// later, and they start as zeros.
TEST_F(ListOfInts, ListDataInlineFromNullIsZeroed) {
  const unsigned char *stored = static_cast<unsigned char *>(list_append(list, nullptr, 24));
  ASSERT_NE(stored, nullptr);
  for (int i = 0; i < 24; ++i)
    EXPECT_EQ(stored[i], 0) << i;
}

// Length 0 stores the pointer itself, so the address returned is the caller's. The same address
// may be added twice and makes two separate nodes.
TEST_F(ListOfInts, ListDataReferencedIsTheCallersOwn) {
  int value = 7;
  EXPECT_EQ(list_insert(list, &value, 0), &value);
  EXPECT_EQ(list_append(list, &value, 0), &value);
  EXPECT_EQ(list->count, 2);
}

// With no length there is nothing to copy, and with null there is nothing to refer to. Null is
// also how these calls report failure, so a node holding it could not be told from a refusal. The
// refused calls leave the cursor on index 1.
TEST_F(ListOfInts, ListDataReferencedNullIsRefused) {
  fill(2);
  list_seek(list, 1);
  EXPECT_EQ(list_append(list, nullptr, 0), nullptr);
  EXPECT_EQ(list_insert(list, nullptr, 0), nullptr);
  EXPECT_EQ(node_create(nullptr, 0), nullptr);
  EXPECT_EQ(values(list), (std::vector<int>{0, 1}));
  expect_cursor(1, 1, "after refused adds");
}

// Two nodes answer to one address here: the first holds the bytes inside itself, the second only
// points at them. Deleting by that address must take the holder. Afterwards the test asks only
// what kind of node is left and does not read its data, which belonged to the deleted node.
TEST_F(ListOfInts, ListDataFindPrefersTheNodeOwningTheInlineData) {
  fill(1);
  void *inline_data = list_head(list);
  list_append(list, inline_data, 0); // a second node that refers to the first's data
  Node *owner = list->head;
  EXPECT_EQ(node_find(list, inline_data), owner);
  ASSERT_EQ(list_delete(list, inline_data), 0);
  EXPECT_EQ(list->count, 1);
  EXPECT_FALSE(node_has_inline_data(list->head));
}

// The address of b is in both lists, so the address alone does not say which list a node is in.
// node_identify settles that for the node itself, and node_find searches only the list it is
// given.
TEST_F(ListOfInts, ListDataFindAndIdentify) {
  int a = 1, b = 2;
  list_append(list, &a, 0);
  list_append(list, &b, 0);
  List *other = list_create(nullptr, 0);
  list_append(other, &b, 0);
  Node *node_b = node_find(list, &b);
  ASSERT_NE(node_b, nullptr);
  EXPECT_EQ(node_b->data, &b);
  EXPECT_EQ(node_identify(list, node_b), 0);
  EXPECT_EQ(node_identify(other, node_b), -1);
  EXPECT_EQ(node_identify(list, nullptr), -1);
  int c = 3;
  EXPECT_EQ(node_find(list, &c), nullptr);
  EXPECT_EQ(list_delete(list, &c), -1);
  EXPECT_EQ(node_find(list, nullptr), nullptr); // no cursor
  list_tail(list);
  EXPECT_EQ(node_find(list, nullptr), node_b);
  EXPECT_EQ(list_kill(other), 0);
}

TEST(ListData, NodeOutsideAnyListHasNoLinks) {
  int value = 5;
  Node *node = node_create(&value, sizeof value);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->owner, nullptr);
  EXPECT_EQ(node->previous, nullptr);
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(value_of(node->data), 5);
  List *list = list_create(nullptr, 0);
  node_implant(list, node);
  EXPECT_EQ(node->owner, list);
  // Extraction hands the node back to the caller, which is why it is freed here by itself and the
  // list killed afterwards is empty.
  node_extract(list, node);
  EXPECT_EQ(node->owner, nullptr);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(list->head, nullptr);
  EXPECT_EQ(list->tail, nullptr);
  std::free(node);
  EXPECT_EQ(list_kill(list), 0);
}

// At the limit both ways of adding are refused, with copied and with referenced data, and the
// count stays put. The last index, LIST_MAX_COUNT - 1, must still be reachable by a seek.
TEST_F(ListOfInts, ListDataFullListRefusesMore) {
  fill(LIST_MAX_COUNT);
  int value = 1;
  EXPECT_EQ(list_append(list, &value, sizeof value), nullptr);
  EXPECT_EQ(list_insert(list, &value, 0), nullptr);
  EXPECT_EQ(list->count, LIST_MAX_COUNT);
  EXPECT_EQ(value_of(list_seek(list, LIST_MAX_COUNT - 1)), LIST_MAX_COUNT - 1);
}

// ---------------------------------------------------------------- release

// Release functions record what they were given; the failing one still
// takes the data back (the node is gone all the same).
std::vector<int> released;
// Both release functions read the data as an int and add it to the shared vector, so they suit
// only lists of ints, and a test has to clear the vector before it looks at the order of calls.
int release_ok(void *data) {
  released.push_back(*static_cast<int *>(data));
  return 0;
}
int release_failing(void *data) {
  released.push_back(*static_cast<int *>(data));
  return -1;
}

TEST(ListRelease, DeleteReportsTheReleaseResult) {
  struct Case {
    List_release release;
    int expected;
  };
  // The result of the release function becomes the result of list_delete, and a list without one
  // reports 0. Only the referenced value 10 reaches the function; the inline 20 goes with its
  // node, so deleting it gives 0 even with the failing function.
  const Case cases[] = {{release_ok, 0}, {release_failing, -1}, {nullptr, 0}};
  for (const Case &c : cases) {
    released.clear();
    int external[2] = {10, 11};
    List *list = list_create(c.release, 0);
    list_append(list, &external[0], 0);
    const int inline_value = 20;
    void *inline_data = list_append(list, &inline_value, sizeof inline_value);
    EXPECT_EQ(list_delete(list, &external[0]), c.expected);
    EXPECT_EQ(list->count, 1) << "the node goes even when the release fails";
    EXPECT_EQ(list_delete(list, inline_data), 0) << "inline data is never released";
    EXPECT_EQ(released, c.release != nullptr ? std::vector<int>{10} : std::vector<int>{});
    EXPECT_EQ(list_kill(list), 0);
  }
}

// The list is built as 2, 9, 3 and then gets 1 before the head, so the order of insertion differs
// from the order of the links. The cursor is left on index 2 to show that the release starts at
// the head all the same. The inline 9 is skipped, and a failing release neither stops the kill nor
// changes its result.
TEST(ListRelease, KillReleasesEveryExternalNodeHeadToTailEvenOnFailure) {
  for (List_release release : {release_ok, release_failing}) {
    released.clear();
    int external[3] = {1, 2, 3};
    List *list = list_create(release, 4);
    list_append(list, &external[1], 0);
    const int inline_value = 9;
    list_append(list, &inline_value, sizeof inline_value);
    list_append(list, &external[2], 0);
    list_head(list);
    list_insert(list, &external[0], 0);
    list_seek(list, 2);
    EXPECT_EQ(list_kill(list), 0);
    EXPECT_EQ(released, (std::vector<int>{1, 2, 3}));
    // Leaks of nodes or the record show up in the sanitizer build.
  }
}

// ---------------------------------------------------------------- sort

struct Keyed {
  int key;
  int serial; // order of insertion, to see stability
};
// Receives the data pointers, not the nodes. The difference of the keys serves as the result
// because the keys used here are far too small for the subtraction to overflow.
int by_key(const void *a, const void *b) {
  return static_cast<const Keyed *>(a)->key - static_cast<const Keyed *>(b)->key;
}
int all_equal(const void *, const void *) { return 0; }

TEST(ListSort, OrdersStably) {
  struct Case {
    const char *name;
    std::vector<int> keys;
    List_compare compare;
    std::vector<int> serials; // expected serials from head to tail
  };
  // In the case with equal keys, 2 1 2 1 0 2 have serials 0 to 5. The key 0 comes first with
  // serial 4, then the ones in their old order, 1 and 3, then the twos, 0, 2 and 5.
  const Case cases[] = {
      {"empty", {}, by_key, {}},
      {"one", {5}, by_key, {0}},
      {"reversed", {3, 2, 1, 0}, by_key, {3, 2, 1, 0}},
      {"sorted stays", {0, 1, 2, 3}, by_key, {0, 1, 2, 3}},
      {"equal keys keep their order", {2, 1, 2, 1, 0, 2}, by_key, {4, 1, 3, 0, 2, 5}},
      {"compare always 0", {4, 3, 2, 1}, all_equal, {0, 1, 2, 3}},
      {"new head, new tail", {5, 9, 0}, by_key, {2, 0, 1}},
  };
  for (const Case &c : cases) {
    List *list = list_create(nullptr, 0);
    for (size_t i = 0; i < c.keys.size(); ++i) {
      Keyed k{c.keys[i], static_cast<int>(i)};
      list_append(list, &k, sizeof k);
    }
    list_seek(list, 0);
    EXPECT_EQ(list_sort(list, c.compare), 0) << c.name;
    std::vector<int> serials;
    for (Keyed *k = static_cast<Keyed *>(list_head(list)); k != nullptr;
         k = static_cast<Keyed *>(list_next(list)))
      serials.push_back(k->serial);
    EXPECT_EQ(serials, c.serials) << c.name;
    std::vector<int> backward;
    // Goes back through the previous links because a sort that relinked only the forward direction
    // would still pass the first walk.
    for (Keyed *k = static_cast<Keyed *>(list_tail(list)); k != nullptr;
         k = static_cast<Keyed *>(list_prev(list))) {
      backward.insert(backward.begin(), k->serial);
      if (list->cursor == list->head)
        break;
    }
    EXPECT_EQ(backward, c.serials) << c.name << " (backward links)";
    EXPECT_EQ(list_kill(list), 0);
  }
}

TEST_F(ListOfInts, ListSortDropsTheCursor) {
  fill(3);
  // The cursor starts at index 2, so both the pointer and the index have something to lose; from
  // index 0 a forgotten index would go unnoticed.
  list_seek(list, 2);
  ASSERT_EQ(list_sort(list, by_key), 0);
  expect_cursor(kNone, 0, "after sort");
}

// ---------------------------------------------------------------- move and merge

class ListPair : public ListOfInts {
protected:
  // The second list holds 10, 11, 12, so a value tells which list its node came from. A test whose
  // merge has destroyed this list sets the pointer to null, and the teardown then skips the kill.
  List *other = nullptr;
  void SetUp() override {
    ListOfInts::SetUp();
    other = list_create(nullptr, 0);
    fill(3); // 0 1 2
    for (int v : {10, 11, 12})
      list_append(other, &v, sizeof v);
  }
  void TearDown() override {
    if (other != nullptr) {
      EXPECT_EQ(list_kill(other), 0);
    }
    other = nullptr;
    ListOfInts::TearDown();
  }
};

TEST_F(ListPair, ListMoveTakesTheNodeWithItsInlineData) {
  struct Case {
    const char *name;
    int to_cursor;   // cursor of `list` before, or kNone
    int from_cursor; // cursor of `other` before
    int moved;       // index in `other` of the node moved
    std::vector<int> to_after, from_after;
    int to_cursor_value, to_index, from_cursor_value, from_index;
  };
  // The destination acts as for an insert and the source as for a delete. In the first case the
  // source cursor stands on the moved 11, so 12 takes over index 1. In the second, 12 goes in
  // before value 1, whose index rises from 1 to 2, and the source cursor on 10 is dropped because
  // another node left.
  const Case cases[] = {
      {"to the tail, the source cursor moved",
       kNone,
       1,
       1,
       {0, 1, 2, 11},
       {10, 12},
       kNone,
       0,
       12,
       1},
      {"before the destination cursor", 1, 0, 2, {0, 12, 1, 2}, {10, 11}, 1, 2, kNone, 0},
      {"the source tail cursor", 2, 2, 2, {0, 1, 12, 2}, {10, 11}, 2, 3, kNone, 0},
  };
  for (const Case &c : cases) {
    reset();
    void *data = list_seek(other, static_cast<int16_t>(c.moved));
    // Finding the data to move has already shifted the source cursor, so it is set afresh, pointer
    // and index together, to what the case asks for.
    other->cursor = c.from_cursor == kNone
                        ? nullptr
                        : node_find(other, list_seek(other, static_cast<int16_t>(c.from_cursor)));
    other->cursor_index = static_cast<int16_t>(c.from_cursor == kNone ? 0 : c.from_cursor);
    place_cursor(c.to_cursor);
    EXPECT_EQ(list_move(list, other, data), 0) << c.name;
    EXPECT_EQ(values(list), c.to_after) << c.name;
    EXPECT_EQ(values(other), c.from_after) << c.name;
    expect_cursor(c.to_cursor_value, c.to_index, c.name);
    EXPECT_EQ(cursor_value(other), c.from_cursor_value) << c.name;
    EXPECT_EQ(other->cursor_index, c.from_index) << c.name;
    // The address must be the one obtained before the move: the node is relinked, not copied, so
    // pointers to its inline data stay good.
    EXPECT_EQ(node_find(list, data)->data, data)
        << c.name << ": the inline data moved with its node";
  }
}

// The data belongs to the destination, not to the source named in the call, so the move must fail
// even though the destination could find the node itself.
TEST_F(ListPair, ListMoveFailsForANodeNotInTheSource) {
  void *mine = list_seek(list, 0);
  EXPECT_EQ(list_move(list, other, mine), -1);
  EXPECT_EQ(list_move(list, nullptr, mine), -1);
  EXPECT_EQ(values(list), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(values(other), (std::vector<int>{10, 11, 12}));
}

TEST_F(ListPair, ListMoveWithinOneList) {
  void *zero = list_seek(list, 0);
  // The seek left the cursor on the very node to be moved. Without a cursor the destination is
  // plainly the tail, which gives 1 2 0.
  place_cursor(kNone);
  EXPECT_EQ(list_move(list, list, zero), 0);
  EXPECT_EQ(values(list), (std::vector<int>{1, 2, 0}));
}

TEST_F(ListPair, ListMergeLinksBeforeTheCursor) {
  struct Case {
    int cursor;
    std::vector<int> after;
  };
  // The whole second list goes in before the cursor in its own order, or after the tail when there
  // is no cursor. Unlike an insert, a merge that adds nodes drops the cursor.
  const Case cases[] = {
      {1, {0, 10, 11, 12, 1, 2}},
      {0, {10, 11, 12, 0, 1, 2}},
      {kNone, {0, 1, 2, 10, 11, 12}},
  };
  for (const Case &c : cases) {
    reset();
    place_cursor(c.cursor);
    EXPECT_EQ(list_merge(list, other), 0);
    other = nullptr; // destroyed by the merge
    EXPECT_EQ(values(list), c.after) << "cursor " << c.cursor;
    expect_cursor(kNone, 0, "after merge");
  }
}

// The merged node changes lists without being released and becomes the first list's to release, so
// the value 4 is recorded once, at the final kill. A merge of a list with itself is refused, since
// the second argument is destroyed by a successful merge.
TEST(ListMerge, ReleasesNothingAndEmptyOtherLeavesTheListAlone) {
  released.clear();
  int external = 4;
  List *list = list_create(release_ok, 0);
  List *other = list_create(release_ok, 0);
  list_append(other, &external, 0);
  EXPECT_EQ(list_merge(list, other), 0);
  EXPECT_TRUE(released.empty());
  EXPECT_EQ(list->count, 1);

  list_head(list);
  List *empty = list_create(nullptr, 0);
  EXPECT_EQ(list_merge(list, empty), 0);
  EXPECT_EQ(list_mark(list), &external) << "an empty merge keeps the cursor";

  EXPECT_EQ(list_merge(list, list), -1);
  EXPECT_EQ(list_merge(list, nullptr), -1);
  EXPECT_EQ(list_validate(list), 0);
  EXPECT_EQ(list_kill(list), 0);
  EXPECT_EQ(released, std::vector<int>{4});
}

// ---------------------------------------------------------------- extra area

struct Owner_header {
  // The address of the list is stored in its own extra area and must match what list_infer works
  // out from the area's address alone.
  void *owner;
  int colours[3];
};

TEST(ListExtra, AreaFindsItsListAgain) {
  List *list = list_create(nullptr, sizeof(Owner_header));
  ASSERT_NE(list, nullptr);
  auto *header = static_cast<Owner_header *>(list_extra(list));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(header) % alignof(std::max_align_t), 0u);
  header->owner = list;
  // Writes the last element of the header, so the area is used close to its full size before the
  // list is looked up and killed.
  header->colours[2] = 7;
  EXPECT_EQ(list_infer(header), list);
  EXPECT_EQ(list_infer(nullptr), nullptr);
  EXPECT_EQ(list_kill(list), 0);

  List *bare = list_create(nullptr, 0);
  EXPECT_EQ(list_extra(bare), nullptr);
  EXPECT_EQ(list_kill(bare), 0);
}

TEST(ListExtra, InferRefusesAnAreaWithoutAValidList) {
  // A buffer shaped like a list record whose signature is missing.
  alignas(std::max_align_t) unsigned char fake[LIST_EXTRA_OFFSET + 16] = {};
  // list_infer steps back LIST_EXTRA_OFFSET bytes from the area and accepts what it finds there
  // only if it carries the list signature. The zeroed buffer is refused; once the four signature
  // bytes and an extra length are written, the same address is accepted.
  EXPECT_EQ(list_infer(fake + LIST_EXTRA_OFFSET), nullptr);
  std::memcpy(fake, "LIST", 4);
  reinterpret_cast<List *>(fake)->extra_length = 16;
  EXPECT_EQ(list_infer(fake + LIST_EXTRA_OFFSET), reinterpret_cast<List *>(fake));
}

// Owners sign their extra areas, so a list of another kind is never read as
// theirs, whatever the size of its area.
// The invariant check passes a sound list and catches each kind of damage
// (each case breaks one field, asks, and mends it again).
TEST(ListCheck, CatchesEachBrokenField) {
  List *list = list_create(nullptr, 0);
  List *other = list_create(nullptr, 0);
  for (int value : {1, 2, 3})
    list_append(list, &value, sizeof value);
  // With the cursor on the middle of three nodes, each case has something to contradict: the
  // middle has neighbours on both sides, and index 1 differs from both 0 and 2.
  list_seek(list, 1);
  ASSERT_EQ(list_check(list), 0);
  // The lambda lets the helper ask list_check again for each broken field. Every case must start
  // from a sound list, otherwise damage left by one would hide whether the next is caught.
  const Invariant_check check([&] { return list_check(list); });
  Node *middle = list->head->next;
  check.catches("count one too many", list->count, list->count + 1);
  check.catches("count one too few", list->count, list->count - 1);
  check.catches("a backward link astray", middle->next->previous, list->head);
  check.catches("the tail linking on", list->tail->next, list->head);
  check.catches("the head linking back", list->head->previous, list->tail);
  check.catches("a node of another list", middle->owner, other);
  check.catches("the cursor at another index", list->cursor_index, 2);
  // Takes the cursor away but leaves its index at 1, which breaks the rule that a list without a
  // cursor records index 0.
  check.catches("an index without a cursor", list->cursor, nullptr);
  check.passes("every case mended its field");
  EXPECT_EQ(list_check(nullptr), -1);
  list_kill(other);
  list_kill(list);
}

#ifdef ZORVIK_CHECKS
// In the checking builds a mutating operation that leaves a broken list
// behind stops the program there.
TEST(ListCheckDeathTest, SortStopsOnABrokenList) {
  List *list = list_create(nullptr, 0);
  for (int value : {2, 1})
    list_append(list, &value, sizeof value);
  // The count says 3 for two nodes. EXPECT_DEATH runs the sort in a child process, so the list in
  // this process is untouched and only needs its count put back before the kill.
  ++list->count;
  EXPECT_DEATH(list_sort(list, all_equal), "invariant broken: list_check");
  --list->count;
  list_kill(list);
}
#endif

TEST(ListExtra, SignedAreaTellsOwnListsApart) {
  struct Case {
    const char *name;
    uint16_t extra_length;
    const char *written; // the area's first four bytes, or null for none
    size_t asked;
    bool found;
  };
  // Three things must hold: the size asked for covers the four signature bytes, the area is at
  // least that size, and its first four bytes match. So 24 bytes satisfy a request for 16, 12 do
  // not, and a request for 3 fails even on a signed area.
  const Case cases[] = {
      {"signed, the size asked", 16, "OWNR", 16, true},
      {"signed, larger than asked", 24, "OWNR", 16, true},
      {"signed, smaller than asked", 12, "OWNR", 16, false},
      {"same size, other signature", 16, "OTHR", 16, false},
      {"same size, unsigned", 16, nullptr, 16, false},
      {"no extra area", 0, nullptr, 4, false},
      {"asked for less than a signature", 16, "OWNR", 3, false},
  };
  for (const Case &c : cases) {
    List *list = list_create(nullptr, c.extra_length);
    ASSERT_NE(list, nullptr);
    if (c.written != nullptr)
      std::memcpy(list_extra(list), c.written, 4);
    void *found = list_extra_signed(list, "OWNR", c.asked);
    EXPECT_EQ(found, c.found ? list_extra(list) : nullptr) << c.name;
    EXPECT_EQ(list_kill(list), 0);
  }
  EXPECT_EQ(list_extra_signed(nullptr, "OWNR", 16), nullptr);
}

// ---------------------------------------------------------------- invalid lists

TEST(ListInvalid, EveryEntryRefusesAnUnsignedList) {
  // All zeros, so the signature is missing, with room behind the record for an extra area. The
  // bytes are compared at the end to show that no refused call wrote to them.
  alignas(std::max_align_t) unsigned char bytes[LIST_EXTRA_OFFSET + 8] = {};
  List *bad = reinterpret_cast<List *>(bytes);
  // A sound partner for the calls that take two lists, so a refusal can come only from the other
  // argument. Moves and merges are tried with the bad list on either side, and the partner must
  // still hold its one node afterwards.
  List *good = list_create(nullptr, 0);
  int value = 1;
  list_append(good, &value, sizeof value);
  void *data = list_head(good);
  for (List *list : {bad, static_cast<List *>(nullptr)}) {
    EXPECT_EQ(list_validate(list), -1);
    EXPECT_EQ(list_kill(list), -1);
    EXPECT_EQ(list_append(list, &value, sizeof value), nullptr);
    EXPECT_EQ(list_insert(list, &value, sizeof value), nullptr);
    EXPECT_EQ(list_delete(list, nullptr), -1);
    EXPECT_EQ(list_sort(list, all_equal), -1);
    EXPECT_EQ(list_move(list, good, data), -1);
    EXPECT_EQ(list_move(good, list, data), -1);
    EXPECT_EQ(list_merge(list, good), -1);
    EXPECT_EQ(list_merge(good, list), -1);
    EXPECT_EQ(list_seek(list, 0), nullptr);
    EXPECT_EQ(list_mark(list), nullptr);
    EXPECT_EQ(list_head(list), nullptr);
    EXPECT_EQ(list_tail(list), nullptr);
    EXPECT_EQ(list_next(list), nullptr);
    EXPECT_EQ(list_prev(list), nullptr);
    EXPECT_EQ(list_extra(list), nullptr);
  }
  for (unsigned char b : bytes)
    EXPECT_EQ(b, 0) << "an invalid list is never written";
  EXPECT_EQ(values(good), std::vector<int>{1});
  EXPECT_EQ(list_kill(good), 0);
}

} // namespace
