// The key vocabulary of the library and of everything above it: the 16-bit
// codes of the PC keyboard BIOS by name (KEY_ESC, KEY_F1, KEY_CTRL_L,
// key_character), and the row of a key table that binds such codes to a
// group's command.
//
// The names themselves are written once, with the keyboard layout, in
// platform/pc_keyboard.h, which this header brings in: the terminal decoder
// below the library makes its codes under the same names, and everything
// above the platform takes them from here.
//
// The key sets (lib/keys.h) route codes through tables of Keys_row; the pick
// list and the edit field (lib/pick.h, lib/edit.h) publish their usual tables
// in this form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc_keyboard.h"

// Key tables
inline constexpr int KEYS_SEQUENCE = 5;                // keys per binding, history depth
inline constexpr uint16_t KEYS_ANY_CHARACTER = 0xFFFF; // matches any key with a character
inline constexpr size_t KEYS_FILE_ROW = 12;            // bytes per key file record

// Standard group numbers of keys_create.
enum : int {
  KEYS_GROUP_WINDOW = 1, // wind_command on the window list
  KEYS_GROUP_PANE = 2,   // pane_command on the current window's pane list
  KEYS_GROUP_PICK = 3,   // pick_command on the current pane's pick list
  KEYS_GROUP_EDIT = 4,   // edit_command on the object set with keys_object
};

// One row of a key table, and the in-memory form of a key file record.
struct Keys_row {
  uint8_t group;                // group number
  uint8_t command;              // command code
  uint16_t keys[KEYS_SEQUENCE]; // newest key first; the first 0 ends the sequence
};
static_assert(sizeof(Keys_row) == KEYS_FILE_ROW);
static_assert(offsetof(Keys_row, group) == 0);
static_assert(offsetof(Keys_row, command) == 1);
static_assert(offsetof(Keys_row, keys) == 2);
