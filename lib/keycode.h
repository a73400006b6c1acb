// The key vocabulary of the library and of everything above it: the 16-bit
// codes of the PC keyboard BIOS by name, and the row of a key table that
// binds such codes to a group's command.
//
// A key code carries the key's scan code in the high byte and its character
// in the low byte, 0 for keys without one (Up 4800h, Esc 011Bh, 'n' 316Eh).
// A letter has one code per case, both with the same scan code; key_character
// makes the code of a character key from the keyboard layout the terminal
// decoder uses too, so a name here always matches what a real key sends.
//
// The key sets (lib/keys.h) route codes through tables of Keys_row; the pick
// list and the edit field (lib/pick.h, lib/edit.h) publish their usual tables
// in this form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc_keyboard.h"

// The code of a character key: its scan code with the character.
constexpr uint16_t key_character(char character) {
  return static_cast<uint16_t>(pc_scan_code(static_cast<uint8_t>(character)) << 8 |
                               static_cast<uint8_t>(character));
}

// Keys without a character, and the control keys.
enum : uint16_t {
  KEY_UP = 0x4800,
  KEY_DOWN = 0x5000,
  KEY_LEFT = 0x4B00,
  KEY_RIGHT = 0x4D00,
  KEY_PGUP = 0x4900,
  KEY_PGDN = 0x5100,
  KEY_HOME = 0x4700,
  KEY_END = 0x4F00,
  KEY_INSERT = 0x5200,
  KEY_DELETE = 0x5300,
  KEY_BACKSPACE = 0x0E08,
  KEY_TAB = 0x0F09,
  KEY_ESC = 0x011B, // handled by the application's loops themselves
  KEY_ENTER = 0x1C0D,
  KEY_PAD_PLUS = 0x4E2B, // + on the numeric keypad
};

// Character keys the program binds, capital and small letter apart.
inline constexpr uint16_t KEY_SPACE = key_character(' ');
inline constexpr uint16_t KEY_PLUS = key_character('+');
inline constexpr uint16_t KEY_F = key_character('F'), KEY_LOWER_F = key_character('f');
inline constexpr uint16_t KEY_L = key_character('L'), KEY_LOWER_L = key_character('l');
inline constexpr uint16_t KEY_N = key_character('N'), KEY_LOWER_N = key_character('n');
inline constexpr uint16_t KEY_P = key_character('P'), KEY_LOWER_P = key_character('p');
inline constexpr uint16_t KEY_Y = key_character('Y'), KEY_LOWER_Y = key_character('y');
static_assert(KEY_N == 0x314E && KEY_LOWER_N == 0x316E && KEY_PLUS == 0x0D2B &&
              KEY_SPACE == 0x3920);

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
