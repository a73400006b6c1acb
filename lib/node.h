// List nodes: the links of the screen library's one container (lib/list.h).
//
// A node carries a block of data that is either stored inside the node,
// directly after its four fields (inline data, owned by the node), or
// referenced (external data, owned by whoever the list's release function
// hands it back to). Callers outside the list module never see nodes: they
// name a node by the address of its data. Linking nodes into a list and
// finding them again is the list module's work (lib/list.h), since it
// changes the list's own fields; this module knows nodes alone.
//
// Invariant: a node is either in exactly one list (owner set, linked) or in
// none (owner, previous and next all null).
#pragma once

#include <cstddef>

struct List;

struct Node {
  List *owner;    // the list the node is in; null while it is in none
  Node *previous; // null for the head
  Node *next;     // null for the tail
  void *data;     // node_inline(node) for inline data, else the caller's data
  // inline data follows at NODE_INLINE_OFFSET when created with a length > 0
};

// Inline data starts on the strictest alignment, so any record can live there.
inline constexpr size_t NODE_INLINE_OFFSET = (sizeof(Node) + alignof(std::max_align_t) - 1) /
                                             alignof(std::max_align_t) * alignof(std::max_align_t);

inline void *node_inline(Node *node) { return reinterpret_cast<char *>(node) + NODE_INLINE_OFFSET; }
inline bool node_has_inline_data(Node *node) { return node->data == node_inline(node); }

// Life
// Length > 0: inline copy of data (zeros when null); length 0: refers to data. Null on no memory or
// when length 0 and data null
Node *node_create(const void *data, size_t length);
