/*
 * Builds a list node in one malloc block, with the data bytes behind the fields when a length is
 * given, and returns it unlinked.
 */
#include "lib/node.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

Node *node_create(const void *data, size_t length) {
  if (length == 0 && data == nullptr)
    return nullptr;
  // Keeps the sum passed to malloc from wrapping round to a block too small for the copy.
  if (length > SIZE_MAX - NODE_INLINE_OFFSET)
    return nullptr;
  Node *node =
      static_cast<Node *>(std::malloc(length > 0 ? NODE_INLINE_OFFSET + length : sizeof(Node)));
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
