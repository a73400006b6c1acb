// Lists: the screen library's one container, a doubly linked list of nodes
// (lib/node.h) with a cursor and an optional extra area.
//
// Every library record that comes in numbers is a node of some list:
// windows, panes, lines, rails, attachments, key groups and bindings. Owners
// keep their own header data in the extra area of the list they own (the
// window body in its pane list, the line list's owner and colours), and find
// the list again from that area with list_infer. Callers always name a node
// by the address of its data.
//
// The cursor is where the last walk stopped; cursor_index always matches it
// (0 whenever the cursor is null), so sequential steps cost one link each and
// list_seek starts from the nearest of head, cursor and tail.
//
// Limits: count is 16-bit signed, so a list holds at most LIST_MAX_COUNT nodes;
// adding beyond that fails with null or -1 and changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/node.h"

// Gets back the external data of a deleted node; -1 means the release failed.
typedef int (*List_release)(void *data);
// Orders two nodes by their data: negative when a sorts before b (only the
// sign counts).
typedef int (*List_compare)(const void *a, const void *b);

struct List {
  char signature[4];     // "LIST" while valid; cleared by list_kill - MUST BE FIRST
  List_release release;  // called with external data of deleted nodes; or null
  Node *head;            // first node, or null
  Node *tail;            // last node, or null
  Node *cursor;          // where the last walk stopped, or null
  int16_t count;         // number of nodes, 0..LIST_MAX_COUNT
  int16_t cursor_index;  // index from 0 of the cursor node; 0 without cursor
  uint16_t extra_length; // bytes of the extra area
  // extra area of extra_length bytes follows at LIST_EXTRA_OFFSET
};

inline constexpr int16_t LIST_MAX_COUNT = INT16_MAX;
// The extra area sits at this fixed distance from the record, on the
// strictest alignment, so owners can keep any record there.
inline constexpr size_t LIST_EXTRA_OFFSET = (sizeof(List) + alignof(std::max_align_t) - 1) /
                                            alignof(std::max_align_t) * alignof(std::max_align_t);

// Life
// New empty list (extra area zeroed), or null on no memory
List *list_create(List_release release, uint16_t extra_length);
// Deletes every node head to tail (release failures ignored), frees list: 0 / -1 invalid
int list_kill(List *list);
int list_validate(const List *list); // 0 when not null and signed "LIST", else -1

// Adding and removing (data, length): length > 0 stores an inline copy of
// length bytes (zeros when data is null); length 0 refers to data itself,
// which must not be null.
// At the tail; the new node's data, or null
void *list_append(List *list, const void *data, size_t length);
// Before the cursor (tail without one); data, or null
void *list_insert(List *list, const void *data, size_t length);
// Data null: the cursor node. 0; -1 invalid list, no such node, or the release function failed
// (node gone anyway)
int list_delete(List *list, const void *data);

// Rearranging (the cursor ends null, index 0, unless said otherwise)
int list_sort(List *list, List_compare compare); // stable: 0 / -1 invalid
// Node of data from `from` into `to` before its cursor (tail without one); cursor rule of an
// extraction in `from`, of an insert in `to`: 0 / -1
int list_move(List *to, List *from, const void *data);
// Every node of other, in order, before list's cursor (tail without one); other is destroyed
// without releasing anything: 0 / -1 (invalid, same list, too many nodes)
int list_merge(List *list, List *other);

// Walking: each returns the data of the node it stops on (now the cursor)
// Node at index; null and no change when out of range
void *list_seek(List *list, int16_t index);
void *list_mark(List *list); // the cursor's data, or null; moves nothing
void *list_head(List *list); // null when empty
void *list_tail(List *list); // null when empty
// Null without a cursor; past the tail: null and the cursor is gone
void *list_next(List *list);
// Without a cursor: the tail; on the head: null and the cursor stays
void *list_prev(List *list);

// Extra area
void *list_extra(List *list);        // the extra area, or null (invalid, none)
List *list_infer(const void *extra); // the list owning that extra area, or null
// The extra area when it holds at least size bytes and begins with the four signature bytes, else
// null: how owners tell their own lists from other lists
void *list_extra_signed(List *list, const char signature[4], size_t size);

// Invariant checks (lib/check.h)
// 0 when links, owners, count and cursor agree, else -1
int list_check(const List *list);

// Nodes: linking and finding them, for the list module and its tests; the
// node functions trust their arguments (owner, count and cursor of the list
// follow the list's cursor rules)
void node_implant(List *list, Node *node); // before the cursor, else at the tail
void node_append(List *list, Node *node);  // at the tail; the cursor stays
void node_extract(List *list, Node *node); // unlinked; owner/previous/next null

// Null data: the cursor node; else the node of that data, or null
Node *node_find(List *list, const void *data);
int node_identify(List *list, Node *node); // 0 when node is in list, else -1
