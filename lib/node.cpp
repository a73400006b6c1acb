#include "lib/node.h"

#include <cstdlib>
#include <cstring>

#include "lib/list.h"

Node *node_create(const void *data, size_t length) {
  if (length == 0 && data == nullptr)
    return nullptr;
  if (length > SIZE_MAX - NODE_INLINE_OFFSET)
    return nullptr;
  Node *node = static_cast<Node *>(std::malloc(length > 0 ? NODE_INLINE_OFFSET + length : sizeof(Node)));
  if (node == nullptr)
    return nullptr;
  node->owner = nullptr;
  node->previous = nullptr;
  node->next = nullptr;
  if (length == 0) {
    node->data = const_cast<void *>(data);
    return node;
  }
  node->data = node_inline(node);
  if (data != nullptr)
    std::memcpy(node->data, data, length);
  else
    std::memset(node->data, 0, length);
  return node;
}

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
