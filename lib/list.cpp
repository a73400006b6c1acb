#include "lib/list.h"

#include <cstdlib>
#include <cstring>

#include "lib/check.h"

static const char signature[4] = {'L', 'I', 'S', 'T'};

int list_validate(const List *list) {
  return list != nullptr && std::memcmp(list->signature, signature, 4) == 0 ? 0 : -1;
}

List *list_create(List_release release, uint16_t extra_length) {
  List *list = static_cast<List *>(std::calloc(1, LIST_EXTRA_OFFSET + extra_length));
  if (list == nullptr)
    return nullptr;
  std::memcpy(list->signature, signature, 4);
  list->release = release;
  list->extra_length = extra_length;
  return list;
}

// Clears the record before freeing it, so a stale pointer no longer validates
// for as long as the memory is not reused.
static void destroy_record(List *list) {
  std::memset(list, 0, sizeof(List));
  std::free(list);
}

int list_kill(List *list) {
  if (list_validate(list) != 0)
    return -1;
  while (list_head(list) != nullptr)
    list_delete(list, nullptr);
  destroy_record(list);
  return 0;
}

// Nodes

static void link_before(List *list, Node *node, Node *successor) {
  node->next = successor;
  node->previous = successor->previous;
  if (successor->previous != nullptr)
    successor->previous->next = node;
  else
    list->head = node;
  successor->previous = node;
}

static void link_at_tail(List *list, Node *node) {
  node->previous = list->tail;
  node->next = nullptr;
  if (list->tail != nullptr)
    list->tail->next = node;
  else
    list->head = node;
  list->tail = node;
}

void node_implant(List *list, Node *node) {
  node->owner = list;
  if (list->cursor != nullptr) {
    link_before(list, node, list->cursor);
    ++list->cursor_index;
  } else {
    link_at_tail(list, node);
  }
  ++list->count;
}

void node_append(List *list, Node *node) {
  node->owner = list;
  link_at_tail(list, node);
  ++list->count;
}

void node_extract(List *list, Node *node) {
  if (node->previous != nullptr)
    node->previous->next = node->next;
  else
    list->head = node->next;
  if (node->next != nullptr)
    node->next->previous = node->previous;
  else
    list->tail = node->previous;
  --list->count;
  // The cursor's successor takes over its index; any other extraction makes
  // the index unknowable without a walk, so the cursor is dropped.
  if (node == list->cursor && node->next != nullptr) {
    list->cursor = node->next;
  } else {
    list->cursor = nullptr;
    list->cursor_index = 0;
  }
  node->owner = nullptr;
  node->previous = nullptr;
  node->next = nullptr;
}

// The data address alone cannot tell inline data from external data without
// reading memory before it, which for external data may not belong to us. So
// the walk compares references: a node whose own inline data is `data` wins,
// otherwise the first node from the head that refers to `data`.
Node *node_find(List *list, const void *data) {
  if (data == nullptr)
    return node_identify(list, list->cursor) == 0 ? list->cursor : nullptr;
  Node *first = nullptr;
  for (Node *node = list->head; node != nullptr; node = node->next) {
    if (node->data != data)
      continue;
    if (node_has_inline_data(node))
      return node;
    if (first == nullptr)
      first = node;
  }
  return first;
}

int node_identify(List *list, Node *node) {
  return node != nullptr && node->owner == list ? 0 : -1;
}

static void *add_node(List *list, const void *data, size_t length, bool at_cursor) {
  if (list_validate(list) != 0 || list->count == LIST_MAX_COUNT)
    return nullptr;
  Node *node = node_create(data, length);
  if (node == nullptr)
    return nullptr;
  if (at_cursor)
    node_implant(list, node);
  else
    node_append(list, node);
  return node->data;
}

void *list_append(List *list, const void *data, size_t length) {
  return add_node(list, data, length, false);
}

void *list_insert(List *list, const void *data, size_t length) {
  return add_node(list, data, length, true);
}

int list_delete(List *list, const void *data) {
  if (list_validate(list) != 0)
    return -1;
  Node *node = node_find(list, data);
  if (node == nullptr)
    return -1;
  node_extract(list, node);
  void *external = node_has_inline_data(node) ? nullptr : node->data;
  std::free(node);
  if (external != nullptr && list->release != nullptr && list->release(external) == -1)
    return -1;
  return 0;
}

static void forget_cursor(List *list) {
  list->cursor = nullptr;
  list->cursor_index = 0;
}

// Unlinks a node and links it again right after `after` (at the head when
// `after` is null); count and cursor are the caller's business.
static void relink_after(List *list, Node *node, Node *after) {
  if (node->previous == after)
    return;
  node->previous->next = node->next; // node is never the head here
  if (node->next != nullptr)
    node->next->previous = node->previous;
  else
    list->tail = node->previous;
  node->previous = after;
  node->next = after != nullptr ? after->next : list->head;
  if (node->next != nullptr)
    node->next->previous = node;
  else
    list->tail = node;
  if (after != nullptr)
    after->next = node;
  else
    list->head = node;
}

int list_sort(List *list, List_compare compare) {
  if (list_validate(list) != 0)
    return -1;
  forget_cursor(list);
  if (list->head == nullptr)
    return 0;
  // Insertion sort: everything before `node` is already in order, and a node
  // only steps back past strictly greater ones, which keeps equal runs stable.
  Node *node = list->head->next;
  while (node != nullptr) {
    Node *following = node->next;
    Node *stop = node->previous;
    while (stop != nullptr && compare(node->data, stop->data) < 0)
      stop = stop->previous;
    relink_after(list, node, stop);
    node = following;
  }
  LIB_CHECK(list_check(list));
  return 0;
}

int list_move(List *to, List *from, const void *data) {
  if (list_validate(to) != 0 || list_validate(from) != 0)
    return -1;
  Node *node = node_find(from, data);
  if (node == nullptr || (to != from && to->count == LIST_MAX_COUNT))
    return -1;
  node_extract(from, node);
  node_implant(to, node);
  LIB_CHECK(list_check(from));
  LIB_CHECK(list_check(to));
  return 0;
}

int list_merge(List *list, List *other) {
  if (list_validate(list) != 0 || list_validate(other) != 0 || list == other)
    return -1;
  if (other->count > LIST_MAX_COUNT - list->count)
    return -1;
  if (other->head != nullptr) {
    for (Node *node = other->head; node != nullptr; node = node->next)
      node->owner = list;
    Node *first = other->head;
    Node *last = other->tail;
    Node *successor = list->cursor;
    Node *predecessor = successor != nullptr ? successor->previous : list->tail;
    first->previous = predecessor;
    last->next = successor;
    if (predecessor != nullptr)
      predecessor->next = first;
    else
      list->head = first;
    if (successor != nullptr)
      successor->previous = last;
    else
      list->tail = last;
    list->count = static_cast<int16_t>(list->count + other->count);
    forget_cursor(list);
  }
  destroy_record(other);
  LIB_CHECK(list_check(list));
  return 0;
}

// Invariant checks

// The links run both ways from head to tail, every node names the list as
// its owner, count is their number, and the cursor (when set) is a node of
// the list at cursor_index (0 without one).
int list_check(const List *list) {
  if (list_validate(list) != 0 || list->count < 0)
    return -1;
  if ((list->head == nullptr) != (list->tail == nullptr))
    return -1;
  if (list->head != nullptr && (list->head->previous != nullptr || list->tail->next != nullptr))
    return -1;
  int count = 0;
  bool cursor_found = list->cursor == nullptr && list->cursor_index == 0;
  for (const Node *node = list->head; node != nullptr; node = node->next, ++count) {
    if (count >= list->count || node->owner != list)
      return -1;
    if (node->next != nullptr ? node->next->previous != node : node != list->tail)
      return -1;
    if (node == list->cursor)
      cursor_found = count == list->cursor_index;
  }
  return count == list->count && cursor_found ? 0 : -1;
}

static void *stop_at(List *list, Node *node, int16_t index) {
  list->cursor = node;
  list->cursor_index = node != nullptr ? index : 0;
  return node != nullptr ? node->data : nullptr;
}

void *list_seek(List *list, int16_t index) {
  if (list_validate(list) != 0 || index < 0 || index >= list->count)
    return nullptr;
  Node *node = list->head;
  int16_t at = 0;
  if (list->cursor != nullptr && list->cursor_index != 0) {
    node = list->cursor;
    at = list->cursor_index;
  }
  // Start from whichever of head, cursor and tail is nearest.
  if (index < at && index < at - index) {
    node = list->head;
    at = 0;
  } else if (index > at && list->count - 1 - index < index - at) {
    node = list->tail;
    at = static_cast<int16_t>(list->count - 1);
  }
  for (; at < index; ++at)
    node = node->next;
  for (; at > index; --at)
    node = node->previous;
  return stop_at(list, node, index);
}

void *list_mark(List *list) {
  if (list_validate(list) != 0 || list->cursor == nullptr)
    return nullptr;
  return list->cursor->data;
}

void *list_head(List *list) {
  if (list_validate(list) != 0 || list->head == nullptr)
    return nullptr;
  return stop_at(list, list->head, 0);
}

void *list_tail(List *list) {
  if (list_validate(list) != 0 || list->tail == nullptr)
    return nullptr;
  return stop_at(list, list->tail, static_cast<int16_t>(list->count - 1));
}

void *list_next(List *list) {
  if (list_validate(list) != 0 || list->cursor == nullptr)
    return nullptr;
  return stop_at(list, list->cursor->next, static_cast<int16_t>(list->cursor_index + 1));
}

void *list_prev(List *list) {
  if (list_validate(list) != 0 || list->head == nullptr || list->cursor == list->head)
    return nullptr;
  if (list->cursor == nullptr)
    return list_tail(list);
  return stop_at(list, list->cursor->previous, static_cast<int16_t>(list->cursor_index - 1));
}

void *list_extra(List *list) {
  if (list_validate(list) != 0 || list->extra_length == 0)
    return nullptr;
  return reinterpret_cast<char *>(list) + LIST_EXTRA_OFFSET;
}

void *list_extra_signed(List *list, const char signature[4], size_t size) {
  void *extra = list_extra(list);
  if (extra == nullptr || size < 4 || list->extra_length < size)
    return nullptr;
  return std::memcmp(extra, signature, 4) == 0 ? extra : nullptr;
}

List *list_infer(const void *extra) {
  if (extra == nullptr)
    return nullptr;
  List *list = reinterpret_cast<List *>(const_cast<char *>(static_cast<const char *>(extra)) -
                                        LIST_EXTRA_OFFSET);
  return list_validate(list) == 0 && list->extra_length > 0 ? list : nullptr;
}
