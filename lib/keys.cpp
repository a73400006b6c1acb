/*
 * Turns a stream of key codes into commands on windows, panes, pick lists and edit fields.
 * Bindings are collected per group, one at a time, from a table or from a file, and all of them
 * pass through keys_code. For each event the objects of the standard groups are worked out afresh,
 * the key enters the history, and the groups are searched from the newest to the oldest until one
 * binding matches; its handler's status is the result. Saving walks the same lists forwards, so a
 * loaded file keeps the order in which bindings are tried.
 */
#include "lib/keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "lib/edit.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pick.h"
#include "lib/wind.h"

static const char signature[4] = {'K', 'E', 'Y', 'S'};

// The standard handlers take their own record types; these adapters give
// them the one handler signature a group stores.
static int window_handler(void *object, int command, int character) {
  return wind_command(static_cast<List *>(object), command, character);
}
static int pane_handler(void *object, int command, int character) {
  return pane_command(static_cast<List *>(object), command, character);
}
// Pick commands take no character, so the one matched is dropped here.
static int pick_handler(void *object, int command, int) {
  return pick_command(static_cast<Pick *>(object), command);
}
static int edit_handler(void *object, int command, int character) {
  return edit_command(static_cast<Edit *>(object), command, character);
}

int keys_validate(const Keys *keys) {
  if (keys == nullptr || std::memcmp(keys->signature, signature, 4) != 0)
    return -1;
  return 0;
}

// Life

Keys *keys_create(List *windows) {
  if (list_validate(windows) != 0)
    return nullptr;
  auto *keys = static_cast<Keys *>(std::calloc(1, sizeof(Keys)));
  if (keys == nullptr)
    return nullptr;
  // The signature must be in place before the groups are added, because keys_group validates the
  // key set, and so does keys_kill on the failure path below.
  std::memcpy(keys->signature, signature, 4);
  keys->windows = windows;
  keys->groups = list_create(nullptr, 0);
  if (keys->groups == nullptr) {
    std::free(keys);
    return nullptr;
  }
  if (keys_group(keys, KEYS_GROUP_WINDOW, window_handler) != 0 ||
      keys_group(keys, KEYS_GROUP_PANE, pane_handler) != 0 ||
      keys_group(keys, KEYS_GROUP_PICK, pick_handler) != 0 ||
      keys_group(keys, KEYS_GROUP_EDIT, edit_handler) != 0) {
    keys_kill(keys);
    return nullptr;
  }
  return keys;
}

int keys_kill(Keys *keys) {
  if (keys_validate(keys) != 0)
    return -1;
  // Each group owns a separate bindings list that is reachable only through its record, so these
  // lists go before the list of groups.
  for (auto *group = static_cast<Keys_group *>(list_head(keys->groups)); group != nullptr;
       group = static_cast<Keys_group *>(list_next(keys->groups)))
    list_kill(group->bindings);
  list_kill(keys->groups);
  std::memset(keys, 0, sizeof(Keys));
  std::free(keys);
  return 0;
}

// Building the tables

int keys_group(Keys *keys, int number, Keys_handler handler) {
  if (keys_validate(keys) != 0 || handler == nullptr || number < 0 || number > UINT8_MAX)
    return -1;
  Keys_group group{};
  group.bindings = list_create(nullptr, 0);
  if (group.bindings == nullptr)
    return -1;
  group.handler = handler;
  group.number = static_cast<uint8_t>(number);
  // The list keeps its own copy of this local record. If appending fails, nothing else refers to
  // the new bindings list, so it is freed here.
  if (list_append(keys->groups, &group, sizeof group) == nullptr) {
    list_kill(group.bindings);
    return -1;
  }
  return 0;
}

static Keys_group *group_find(Keys *keys, int number) {
  for (auto *group = static_cast<Keys_group *>(list_head(keys->groups)); group != nullptr;
       group = static_cast<Keys_group *>(list_next(keys->groups)))
    if (group->number == number)
      return group;
  return nullptr;
}

int keys_code(Keys *keys, int group, int command, uint16_t key1, uint16_t key2, uint16_t key3,
              uint16_t key4, uint16_t key5) {
  if (keys_validate(keys) != 0)
    return -1;
  Keys_group *target = group_find(keys, group);
  if (target == nullptr)
    return -1;
  const uint16_t given[KEYS_SEQUENCE] = {key1, key2, key3, key4, key5};
  Keys_binding binding{};
  binding.command = static_cast<uint8_t>(command);
  // The first zero ends the sequence: codes 5, 0, 7 give length 1 and the 7 is lost. If the first
  // code is zero the length is 0, and such a binding matches every event that reaches it.
  while (binding.length < KEYS_SEQUENCE && given[binding.length] != 0) {
    binding.keys[binding.length] = given[binding.length];
    ++binding.length;
  }
  return list_append(target->bindings, &binding, sizeof binding) != nullptr ? 0 : -1;
}

int keys_object(Keys *keys, int group, void *object) {
  if (keys_validate(keys) != 0)
    return -1;
  Keys_group *target = group_find(keys, group);
  if (target == nullptr)
    return -1;
  target->object = object;
  return 0;
}

int keys_table_load(Keys *keys, const Keys_row *table, int count) {
  if (keys_validate(keys) != 0 || (table == nullptr && count > 0))
    return -1;
  for (int i = 0; i < count; ++i) {
    const Keys_row &row = table[i];
    if (keys_code(keys, row.group, row.command, row.keys[0], row.keys[1], row.keys[2], row.keys[3],
                  row.keys[4]) != 0)
      return -1;
  }
  return 0;
}

// Routing a key

// The objects of groups 1-4 for this event: a group's own object where set
// (the last group of a number wins), else the default derived from the one
// before it.
static void standard_objects_resolve(Keys *keys, void *objects[5]) {
  for (auto *group = static_cast<Keys_group *>(list_head(keys->groups)); group != nullptr;
       group = static_cast<Keys_group *>(list_next(keys->groups)))
    if (group->number >= KEYS_GROUP_WINDOW && group->number <= KEYS_GROUP_EDIT)
      objects[group->number] = group->object;

  if (objects[KEYS_GROUP_WINDOW] == nullptr)
    objects[KEYS_GROUP_WINDOW] = keys->windows;
  // The defaults build on one another, so the order of these steps matters: the window list gives
  // the current window's panes, and the pane list gives the current pane's pick list. An object
  // set by the application for one group therefore also steers the defaults of the groups after
  // it. Where a link is missing the object stays null and its group is skipped.
  if (objects[KEYS_GROUP_PANE] == nullptr) {
    // Any valid list may stand in group 1 or 2; only a window list's header
    // and a pane list's body are read as such.
    Wind_header *header = wind_list_header(static_cast<List *>(objects[KEYS_GROUP_WINDOW]));
    if (header != nullptr && wind_validate(header->current) == 0)
      objects[KEYS_GROUP_PANE] = header->current->panes;
  }
  if (objects[KEYS_GROUP_PICK] == nullptr && objects[KEYS_GROUP_PANE] != nullptr) {
    Window_body *body = pane_list_body(static_cast<List *>(objects[KEYS_GROUP_PANE]));
    if (body != nullptr && pane_validate(body->current_pane) == 0) {
      // The cast alone proves nothing about what is registered on the pane; pick_validate decides
      // whether it is used as a pick list.
      auto *registered = reinterpret_cast<Pick *>(body->current_pane->registered);
      if (pick_validate(registered) == 0)
        objects[KEYS_GROUP_PICK] = registered;
    }
  }
}

// 0 and the character a KEYS_ANY_CHARACTER entry took (0 if none) when the
// binding matches the history; -1 otherwise.
static int binding_match(const Keys_binding *binding, const uint16_t *history, int *character) {
  *character = 0;
  // Both arrays run from the newest key backwards, so a binding of B, A matches when A was pressed
  // and then B. The low byte of a code is its character: 0x1E61 satisfies KEYS_ANY_CHARACTER and
  // yields 0x61, while 0x4B00 has none and fails. With several such entries the character of the
  // oldest key is passed on.
  for (int i = 0; i < binding->length && i < KEYS_SEQUENCE; ++i) {
    const uint16_t code = binding->keys[i];
    if (code == KEYS_ANY_CHARACTER && (history[i] & 0xFF) != 0)
      *character = history[i] & 0xFF;
    else if (code != history[i])
      return -1;
  }
  return 0;
}

int keys_event(Keys *keys, uint16_t key) {
  if (keys_validate(keys) != 0)
    return -1;
  void *objects[5] = {};
  standard_objects_resolve(keys, objects);

  // The ranges overlap, hence memmove; the oldest key drops out. Every key is recorded, matched or
  // not, and a match does not clear the history, so a key can take part in several sequences.
  std::memmove(keys->history + 1, keys->history, sizeof(keys->history[0]) * (KEYS_SEQUENCE - 1));
  keys->history[0] = key;

  for (auto *group = static_cast<Keys_group *>(list_tail(keys->groups)); group != nullptr;
       group = static_cast<Keys_group *>(list_prev(keys->groups))) {
    const bool standard = group->number >= KEYS_GROUP_WINDOW && group->number <= KEYS_GROUP_EDIT;
    void *object = standard ? objects[group->number] : group->object;
    // A group without an object is passed over, so while no edit field is set its bindings do not
    // swallow keys meant for older groups.
    if (object == nullptr)
      continue;
    for (auto *binding = static_cast<Keys_binding *>(list_head(group->bindings));
         binding != nullptr; binding = static_cast<Keys_binding *>(list_next(group->bindings))) {
      int character = 0;
      // The first match ends the event even if the handler returns -1; no other binding or group
      // is tried. Returning at once also means that neither list walk goes on after the handler,
      // which may change the lists.
      if (binding_match(binding, keys->history, &character) == 0)
        return group->handler(object, binding->command, character);
    }
  }
  return -1;
}

// Key files

static void row_encode(uint8_t *bytes, int group, const Keys_binding *binding) {
  bytes[0] = static_cast<uint8_t>(group);
  bytes[1] = binding->command;
  // Writing byte by byte keeps the file little-endian on any host: 0x4B00 is stored as 00 4B.
  // Codes past the binding's length are zero, which is how loading finds the length again.
  for (int i = 0; i < KEYS_SEQUENCE; ++i) {
    bytes[2 + 2 * i] = static_cast<uint8_t>(binding->keys[i] & 0xFF);
    bytes[3 + 2 * i] = static_cast<uint8_t>(binding->keys[i] >> 8);
  }
}

static uint16_t word_decode(const uint8_t *bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

static int count_write(std::FILE *file, unsigned count) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(count >> 8)};
  return std::fwrite(bytes, 1, 2, file) == 2 ? 0 : -1;
}

// Writes every record after a zero count; -1 on a failed write or more
// records than the 16-bit count can say.
static int records_write(Keys *keys, std::FILE *file, unsigned *count) {
  // The number of records is known only after the walk, so a zero holds its place until
  // keys_file_save comes back to fill it in.
  if (count_write(file, 0) != 0)
    return -1;
  for (auto *group = static_cast<Keys_group *>(list_head(keys->groups)); group != nullptr;
       group = static_cast<Keys_group *>(list_next(keys->groups))) {
    for (auto *binding = static_cast<Keys_binding *>(list_head(group->bindings));
         binding != nullptr; binding = static_cast<Keys_binding *>(list_next(group->bindings))) {
      if (*count == UINT16_MAX)
        return -1;
      uint8_t bytes[KEYS_FILE_ROW];
      row_encode(bytes, group->number, binding);
      if (std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes)
        return -1;
      ++*count;
    }
  }
  return 0;
}

// Only a regular file is ours to delete after a failed save: a path naming a
// device or a pipe must survive a write that failed on it.
static bool regular_file(std::FILE *file) {
  struct stat status;
  return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

int keys_file_save(Keys *keys, const char *path) {
  if (keys_validate(keys) != 0 || path == nullptr)
    return -1;
  std::FILE *file = std::fopen(path, "wb");
  if (file == nullptr)
    return -1;
  // This has to be asked while the file is open, since its descriptor is gone after fclose.
  const bool removable = regular_file(file);
  unsigned count = 0;
  int result = records_write(keys, file, &count);
  // The true count replaces the placeholder only once every record has been written.
  if (result == 0)
    result = std::fseek(file, 0, SEEK_SET) == 0 ? count_write(file, count) : -1;
  // Buffered data may reach the disk only at this point, so a failed close counts as a failed
  // save.
  if (std::fclose(file) != 0)
    result = -1;
  if (result != 0 && removable)
    std::remove(path);
  return result;
}

int keys_file_load(Keys *keys, const char *path) {
  if (keys_validate(keys) != 0 || path == nullptr)
    return -1;
  std::FILE *file = std::fopen(path, "rb");
  if (file == nullptr)
    return -1;
  uint8_t bytes[KEYS_FILE_ROW];
  int result = std::fread(bytes, 1, 2, file) == 2 ? 0 : -1;
  // The count is decoded before the loop reuses the same buffer for the rows. A failed read of the
  // count gives zero and skips the loop.
  for (unsigned count = result == 0 ? word_decode(bytes) : 0; count > 0; --count) {
    // A row is refused when its group number is not registered, so an application's own groups
    // must be added with keys_group before loading.
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes ||
        keys_code(keys, bytes[0], bytes[1], word_decode(bytes + 2), word_decode(bytes + 4),
                  word_decode(bytes + 6), word_decode(bytes + 8), word_decode(bytes + 10)) != 0) {
      result = -1;
      break;
    }
  }
  std::fclose(file);
  return result;
}
