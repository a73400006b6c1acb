// The application's owning container: a ring of items around a fixed
// sentinel, each holding an object derived from Base_object or a block of
// memory, with a current item that moves as the list is used.
//
// The help bar keeps its stack of saved texts in one, a form its fields and
// a search its conditions. Items go in after the current item and the item
// before a removed one becomes current, so add + remove(-3) is a stack.
// Emptying the list deletes every object and frees every block.
//
// Invariant: magic is OLIST_MAGIC from construction to destruction; every
// operation but search_for_item refuses (with a warning) a list without it.
#pragma once

#include <cstdint>

#include "db/base.h"

constexpr uint32_t OLIST_MAGIC = 0x01ABCDEF;

// Position codes of get, remove and search_for_item; 0 to count - 1 are
// item indexes.
enum : int16_t {
  OLIST_LAST = -5,
  OLIST_FIRST = -4,
  OLIST_CURRENT = -3,
  OLIST_PREVIOUS = -2, // from the first item: the sentinel; from it: the last
  OLIST_NEXT = -1,     // from the last item: the sentinel; from it: the first
};

struct Olist_item {
  Olist_item *next;     // after the last item comes the sentinel
  Olist_item *previous; // before the first item comes the sentinel
  void *object;         // the Base_object held, or the block for block items
  void *block;          // the block held (from malloc), null for objects
};

class Olist : public Base_object {
public:
  Olist_item sentinel;      // next: first item, previous: last item
  Olist_item *current;      // the current item, the sentinel when none
  int16_t current_position; // index of current, -1 at the sentinel
  Olist_item *search_item;  // item located by the last search_for_item
  int16_t search_position;  // its index, -1 for the sentinel
  int16_t count;            // number of items
  int32_t default_size;     // block size of add(0, nullptr)
  uint32_t magic;           // OLIST_MAGIC while valid, 0 when destroyed

  explicit Olist(int32_t default_size = 0);
  ~Olist() override; // empties the list, clears magic
  Olist(const Olist &) = delete;
  Olist &operator=(const Olist &) = delete;

  // Filling: each links in after the current item and makes it current
  Base_object *add(Base_object *object); // object, or null after a warning
  // A block of size bytes copied from data (zeroed when data is null; of
  // default_size when size is 0 and data null). With size 0 and data given
  // the list takes data itself (allocated with malloc) and will free it.
  // Returns the block, or null after a warning.
  void *add(int32_t size, const void *data);
  void empty(); // deletes every item

  // Moving and taking out
  // Makes the item at code current; what it holds (null at the sentinel or
  // on failure).
  void *get(int16_t code);
  // Takes the item at code out, deleting what it held when destroy is set;
  // the held reference (only meaningful without destroy), null on failure.
  void *remove(int16_t code, int16_t destroy);
  // Locates the item at code in search_item/search_position without moving
  // current: 0, or -1 (silently on an empty list).
  int16_t search_for_item(int16_t code);
  // Index of the item holding object (of the current item for null), or -1
  // after a warning.
  int16_t position_get(const void *object);

  // Whole-list operations
  int16_t check(); // count, or -1 after a warning
  // Moves every item of other to the end of this list; 0, or -1 after a
  // warning. Both lists are left at their sentinels.
  int16_t merge(Olist &other);

private:
  bool valid(const char *warning);
  Olist_item *link_after_current(void *object, void *block);
  void close_ring();
  bool ring_consistent(bool forward);
};
