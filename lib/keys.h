// Key sets: route each key the application does not handle itself to a
// command of the object it concerns - the window list, the current pane, the
// pick list shown in that pane, or an edit field.
//
// A key set holds a list of groups (Keys_group, inline node data), each with
// a handler, the object its commands act on and a list of bindings
// (Keys_binding, inline node data). A binding matches one key or a short
// sequence of keys against the history of the last KEYS_SEQUENCE keys given
// to keys_event, newest first; KEYS_ANY_CHARACTER matches any key that
// carries a character and passes that character on. Groups added later are
// tried first.
//
// keys_create registers the four standard groups, whose null objects are
// resolved at every event through the window list: group 1 the window list
// itself, group 2 the pane list of its current window, group 3 the pick list
// registered on that window's current pane, group 4 nothing (an edit field is
// set with keys_object).
//
// Keys are the 16-bit codes of lib/keycode.h. The key set never reads the
// keyboard. This header is the router on top of the pick list and the edit
// field: it includes both, and they know only the key vocabulary.
//
// Key file, little-endian: a 2-byte record count n, then n 12-byte rows
// (Keys_row: group, command, five key codes). Records follow the group list
// order and, within a group, the binding order; the length of a binding is
// not stored but recomputed on loading.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/edit.h"
#include "lib/keycode.h"
#include "lib/pick.h"

struct List;

// A group's command handler: status passed back by keys_event unchanged.
// `character` is the character a KEYS_ANY_CHARACTER entry matched, else 0.
typedef int (*Keys_handler)(void *object, int command, int character);

struct Keys {
  char signature[4];               // "KEYS" while the key set exists - MUST BE FIRST
  List *groups;                    // Keys_group records, in the order added
  List *windows;                   // the window list; default object of group 1
  uint16_t history[KEYS_SEQUENCE]; // last keys given to keys_event, newest first
};

struct Keys_group {
  List *bindings;       // Keys_binding records, tried in this order
  Keys_handler handler; // never null
  // What the commands act on; null: the default of groups 1-4 (none for others)
  void *object;
  uint8_t number; // group number
};

struct Keys_binding {
  uint8_t command;              // passed to the handler
  uint8_t length;               // key codes that must match, 0-5 (0: any key)
  uint16_t keys[KEYS_SEQUENCE]; // keys[0] against the newest key; 0 past length
};

// Life
// With groups 1-4, empty history; null when windows is not a valid list or no memory
Keys *keys_create(List *windows);
int keys_kill(Keys *keys);           // bindings, groups, record: 0 / -1 invalid
int keys_validate(const Keys *keys); // 0 when not null and signed "KEYS", else -1

// Building the tables
// Appends a group numbered 0-255 (repeats allowed; the first counts for keys_code and keys_object):
// 0 / -1 invalid, bad number, null handler, no memory
int keys_group(Keys *keys, int number, Keys_handler handler);
// Binding appended to the first group of that number; codes after the first 0 are dropped: 0 / -1
// invalid, no such group, no memory
int keys_code(Keys *keys, int group, int command, uint16_t key1, uint16_t key2, uint16_t key3,
              uint16_t key4, uint16_t key5);
// Object of the first group of that number (null: its default): 0 / -1 invalid or no such group
int keys_object(Keys *keys, int group, void *object);
// Rows in order through keys_code: 0 / -1 at the first failing row (rows before it stay)
int keys_table_load(Keys *keys, const Keys_row *table, int count);

// Routing a key
// The matching handler's status; -1 when nothing matched or keys is invalid
int keys_event(Keys *keys, uint16_t key);

// Key files
// 0 / -1 (a failed save removes the partly written file)
int keys_file_save(Keys *keys, const char *path);
// Appends the file's bindings: 0 / -1 (unreadable, short or truncated file, unknown group; bindings
// read before the failure stay)
int keys_file_load(Keys *keys, const char *path);
