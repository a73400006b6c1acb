/*
 * Keeps items in a doubly linked ring that runs through a sentinel inside the list object, so
 * linking and unlinking need no special case for an empty list or its ends. search_for_item turns
 * a position code into a link and its index, which get adopts as the current item and remove takes
 * out. Both forms of add end in link_after_current, while empty and remove dispose of links
 * through delete_item. current and current_position must change together, because a search by
 * index walks from them.
 */
#include "app/dialog/olist.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/dialog/error.h"

// A block item has the same pointer in object and block, so block is tested first; otherwise
// malloc memory would be deleted as a Base_object. With both pointers null just the link goes.
static void delete_item(Olist_item *item) {
  if (item->block != nullptr)
    free(item->block);
  else if (item->object != nullptr)
    delete static_cast<Base_object *>(item->object);
  delete item;
}

Olist::Olist(int32_t default_size)
    : sentinel{&sentinel, &sentinel, nullptr, nullptr}, current(&sentinel), current_position(-1),
      search_item(&sentinel), search_position(-1), count(0), default_size(default_size),
      magic(OLIST_MAGIC) {}

Olist::~Olist() {
  if (!valid("Olist destructor: Illegal list magic"))
    return;
  empty();
  magic = 0;
}

bool Olist::valid(const char *warning) {
  if (magic == OLIST_MAGIC)
    return true;
  error.warn(warning);
  return false;
}

// Resets links and cursors without freeing anything, so the items must already be deleted (empty)
// or spliced into another list (merge).
void Olist::close_ring() {
  sentinel.next = sentinel.previous = &sentinel;
  current = search_item = &sentinel;
  current_position = search_position = -1;
  count = 0;
}

// With current at the sentinel, current->next is the first item, so the new one goes in at index 0
// and current_position rises from -1 to 0.
Olist_item *Olist::link_after_current(void *object, void *block) {
  // count and positions are 16-bit: a full list takes no more items.
  Olist_item *item = count == INT16_MAX ? nullptr
                                        : new (std::nothrow)
                                              Olist_item{current->next, current, object, block};
  if (item == nullptr) {
    error.warn("Olist::add: unable to allocate item link");
    return nullptr;
  }
  // The old successor is reached through current->next, so its back link must be set before that
  // pointer is overwritten.
  current->next->previous = item;
  current->next = item;
  current = item;
  current_position++;
  count++;
  return item;
}

Base_object *Olist::add(Base_object *object) {
  if (!valid("Olist::add: Illegal list magic"))
    return nullptr;
  if (object == nullptr) {
    error.warn("Olist::add: can't link null objects!");
    return nullptr;
  }
  return link_after_current(object, nullptr) != nullptr ? object : nullptr;
}

void *Olist::add(int32_t size, const void *data) {
  if (!valid("Olist::add: Illegal list magic"))
    return nullptr;
  if (size == 0 && data == nullptr) {
    if (default_size == 0) {
      error.warn("Olist::add: No default size set up and memory block size of zero requested");
      return nullptr;
    }
    size = default_size;
  }
  void *block = const_cast<void *>(data);
  // A size still zero here means data was given: block stays the caller's pointer and nothing is
  // copied.
  if (size != 0) {
    block = size > 0 ? malloc(static_cast<size_t>(size)) : nullptr;
    if (block == nullptr) {
      error.warn("Olist::add: Unable to allocate memory block of size requested");
      return nullptr;
    }
    if (data != nullptr)
      memcpy(block, data, static_cast<size_t>(size));
    else
      memset(block, 0, static_cast<size_t>(size));
  }
  if (link_after_current(block, block) == nullptr) {
    // A copy made here is freed when linking fails, but a block handed over by the caller remains
    // the caller's.
    if (block != data)
      free(block);
    return nullptr;
  }
  return block;
}

void Olist::empty() {
  if (!valid("Olist::empty: Illegal list magic"))
    return;
  Olist_item *item = sentinel.next;
  while (item != &sentinel) {
    Olist_item *next = item->next;
    delete_item(item);
    item = next;
  }
  close_ring();
}

int16_t Olist::search_for_item(int16_t code) {
  if (count == 0)
    return -1;
  Olist_item *item = current;
  int16_t position = current_position;
  switch (code) {
  case OLIST_LAST:
    item = sentinel.previous;
    position = static_cast<int16_t>(count - 1);
    break;
  case OLIST_FIRST:
    item = sentinel.next;
    position = 0;
    break;
  case OLIST_CURRENT: break;
  case OLIST_PREVIOUS:
    item = current->previous;
    // With 5 items, stepping back from index 0 gives the sentinel and -1, and stepping back from
    // the sentinel gives index 4.
    position = item == &sentinel      ? -1
               : current == &sentinel ? static_cast<int16_t>(count - 1)
                                      : static_cast<int16_t>(current_position - 1);
    break;
  case OLIST_NEXT:
    item = current->next;
    position = item == &sentinel ? -1 : static_cast<int16_t>(current_position + 1);
    break;
  default:
    if (code < 0 || code >= count) {
      error.warn("Olist::search_for_item: Illegal item position requested");
      return -1;
    }
    // At most one of the two loops runs: from position 3 to code 1 is two steps back, from the
    // sentinel (-1) to code 2 three steps forward.
    for (; position > code; position--)
      item = item->previous;
    for (; position < code; position++)
      item = item->next;
  }
  search_item = item;
  search_position = position;
  return 0;
}

void *Olist::get(int16_t code) {
  if (!valid("Olist::get: Illegal list magic") || search_for_item(code) == -1)
    return nullptr;
  current = search_item;
  current_position = search_position;
  return current->object;
}

void *Olist::remove(int16_t code, int16_t destroy) {
  if (!valid("Olist::remove: Illegal list magic") || count == 0)
    return nullptr;
  if (search_for_item(code) == -1 || search_position == -1) {
    error.warn("Olist::remove: problem getting to position requested");
    return nullptr;
  }
  Olist_item *item = search_item;
  void *held = item->object;
  if (held == nullptr) {
    error.warn("Olist::remove: NULL object in the list?");
    return nullptr;
  }
  // The predecessor becomes current even if the item removed was not the current one; removing
  // index 0 leaves the list at its sentinel with position -1.
  current = item->previous;
  current_position = static_cast<int16_t>(search_position - 1);
  count--;
  // Clearing both pointers makes delete_item drop the link alone, so what it held passes to the
  // caller.
  if (destroy == 0)
    item->object = item->block = nullptr;
  item->previous->next = item->next;
  item->next->previous = item->previous;
  // search_item still points at the link about to be deleted, so it goes back to the sentinel
  // first.
  search_item = &sentinel;
  search_position = -1;
  delete_item(item);
  return held;
}

int16_t Olist::position_get(const void *object) {
  if (!valid("Olist::position_get: Illegal list magic"))
    return -1;
  if (object == nullptr)
    return current_position;
  int16_t position = 0;
  for (Olist_item *item = sentinel.next; item != &sentinel; item = item->next, position++)
    if (item->object == object)
      return position;
  error.warn("Olist::get_position: current_item item was not found!");
  return -1;
}

bool Olist::ring_consistent(bool forward) {
  Olist_item *item = forward ? sentinel.next : sentinel.previous;
  int32_t steps = 0;
  // The bound on steps ends the walk in a damaged ring that loops without meeting the sentinel;
  // with count 3 it gives up after 4 steps.
  while (item != nullptr && item != &sentinel && steps <= count) {
    item = forward ? item->next : item->previous;
    steps++;
  }
  return item == &sentinel && steps == count;
}

int16_t Olist::check() {
  if (!valid("Olist::check: Illegal list magic"))
    return -1;
  if (!ring_consistent(true)) {
    error.warn("Olist::check: Forward link count inconsistent");
    return -1;
  }
  if (!ring_consistent(false)) {
    error.warn("Olist::check: Backward link count inconsistent");
    return -1;
  }
  return count;
}

int16_t Olist::merge(Olist &other) {
  if (check() == -1) {
    error.warn("Olist::merge: corrupted list");
    return -1;
  }
  // Merging a list into itself would tie its ring in a knot, and the sum of both counts must fit
  // the 16-bit count.
  if (&other == this || other.check() == -1 || other.count > INT16_MAX - count) {
    error.warn("Olist::merge: corrupted list parameter");
    return -1;
  }
  if (other.count == 0)
    return 0;
  Olist_item *first = other.sentinel.next;
  Olist_item *last = other.sentinel.previous;
  // Joins other's whole chain between this list's last item and sentinel by changing four links;
  // if this list is empty, sentinel.previous is the sentinel itself and first becomes its next.
  first->previous = sentinel.previous;
  sentinel.previous->next = first;
  last->next = &sentinel;
  sentinel.previous = last;
  count = static_cast<int16_t>(count + other.count);
  // other must let go of the moved items, or its destructor would delete what this list now holds.
  other.close_ring();
  current = search_item = &sentinel;
  current_position = search_position = -1;
  return 0;
}
