// The PC keyboard as the BIOS reports it: the 16-bit key codes by name, and
// which scan code each character key has on a US keyboard.
//
// A key code carries the key's scan code in the high byte and its character
// in the low byte, 0 for keys without one (Up 4800h, Esc 011Bh, 'n' 316Eh).
// A letter has one code per case, both with the same scan code. These names
// are the one key vocabulary of the program: the terminal decoder makes its
// codes under them, and the library and the application (through
// lib/keycode.h) bind and compare keys by them, so a name always matches
// what a real key sends.
//
// Scan codes follow the physical rows: the digit row from 02h, Q from 10h,
// A from 1Eh, Z from 2Ch, the space bar 39h. The typed letters are checked
// against the same table the decoder uses, so the two can never disagree.
#pragma once

#include <cstdint>

// One key that makes characters: scan code, character without and with Shift.
struct Pc_us_key {
  uint8_t scan;
  char lower, upper;
};

inline constexpr Pc_us_key pc_us_keys[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
};

// The scan code of a printable ASCII character's key, 0 for other bytes:
// '+' 0Dh, 'n' 31h, ' ' 39h.
constexpr uint8_t pc_scan_code(uint8_t character) {
  for (const Pc_us_key &key : pc_us_keys)
    if (key.lower == static_cast<char>(character) || key.upper == static_cast<char>(character))
      return key.scan;
  return 0;
}

// The code of a character key: its scan code with the character.
constexpr uint16_t key_character(char character) {
  return static_cast<uint16_t>(pc_scan_code(static_cast<uint8_t>(character)) << 8 |
                               static_cast<uint8_t>(character));
}

// Keys without a character, and the control keys, as pressed alone. The
// decoder also makes their Shift, Ctrl and Alt forms, which the program
// binds nowhere.
inline constexpr uint16_t KEY_UP = 0x4800;
inline constexpr uint16_t KEY_DOWN = 0x5000;
inline constexpr uint16_t KEY_LEFT = 0x4B00;
inline constexpr uint16_t KEY_RIGHT = 0x4D00;
inline constexpr uint16_t KEY_PGUP = 0x4900;
inline constexpr uint16_t KEY_PGDN = 0x5100;
inline constexpr uint16_t KEY_HOME = 0x4700;
inline constexpr uint16_t KEY_END = 0x4F00;
inline constexpr uint16_t KEY_INSERT = 0x5200;
inline constexpr uint16_t KEY_DELETE = 0x5300;
inline constexpr uint16_t KEY_BACKSPACE = 0x0E08;
inline constexpr uint16_t KEY_TAB = 0x0F09;
inline constexpr uint16_t KEY_SHIFT_TAB = 0x0F00;
inline constexpr uint16_t KEY_ESC = 0x011B; // handled by the application's loops themselves
inline constexpr uint16_t KEY_ENTER = 0x1C0D;
inline constexpr uint16_t KEY_CTRL_L = 0x260C; // repaints the whole terminal
inline constexpr uint16_t KEY_F1 = 0x3B00;
inline constexpr uint16_t KEY_F2 = 0x3C00;
inline constexpr uint16_t KEY_F3 = 0x3D00;
inline constexpr uint16_t KEY_F4 = 0x3E00;
inline constexpr uint16_t KEY_F5 = 0x3F00;
inline constexpr uint16_t KEY_F6 = 0x4000;
inline constexpr uint16_t KEY_F7 = 0x4100;
inline constexpr uint16_t KEY_F8 = 0x4200;
inline constexpr uint16_t KEY_F9 = 0x4300;
inline constexpr uint16_t KEY_F10 = 0x4400;
inline constexpr uint16_t KEY_F11 = 0x8500; // F11 and F12 came later, with codes of their own
inline constexpr uint16_t KEY_F12 = 0x8600;

// The numeric keypad: the grey keys, and the digit keys with Num Lock on
// (the keypad 5 with Num Lock off is KEY_PAD_CENTRE). Its Enter gives the
// code of the main Enter.
inline constexpr uint16_t KEY_PAD_PLUS = 0x4E2B;
inline constexpr uint16_t KEY_PAD_MINUS = 0x4A2D;
inline constexpr uint16_t KEY_PAD_STAR = 0x372A;
inline constexpr uint16_t KEY_PAD_SLASH = 0x352F;
inline constexpr uint16_t KEY_PAD_ENTER = KEY_ENTER;
inline constexpr uint16_t KEY_PAD_DOT = 0x532E;
inline constexpr uint16_t KEY_PAD_CENTRE = 0x4C00;
inline constexpr uint16_t KEY_PAD_0 = 0x5230;
inline constexpr uint16_t KEY_PAD_1 = 0x4F31;
inline constexpr uint16_t KEY_PAD_2 = 0x5032;
inline constexpr uint16_t KEY_PAD_3 = 0x5133;
inline constexpr uint16_t KEY_PAD_4 = 0x4B34;
inline constexpr uint16_t KEY_PAD_5 = 0x4C35;
inline constexpr uint16_t KEY_PAD_6 = 0x4D36;
inline constexpr uint16_t KEY_PAD_7 = 0x4737;
inline constexpr uint16_t KEY_PAD_8 = 0x4838;
inline constexpr uint16_t KEY_PAD_9 = 0x4939;

// Character keys the program binds, capital and small letter apart.
inline constexpr uint16_t KEY_SPACE = key_character(' ');
inline constexpr uint16_t KEY_PLUS = key_character('+');
inline constexpr uint16_t KEY_C = key_character('C'), KEY_LOWER_C = key_character('c');
inline constexpr uint16_t KEY_F = key_character('F'), KEY_LOWER_F = key_character('f');
inline constexpr uint16_t KEY_L = key_character('L'), KEY_LOWER_L = key_character('l');
inline constexpr uint16_t KEY_M = key_character('M'), KEY_LOWER_M = key_character('m');
inline constexpr uint16_t KEY_N = key_character('N'), KEY_LOWER_N = key_character('n');
inline constexpr uint16_t KEY_P = key_character('P'), KEY_LOWER_P = key_character('p');
inline constexpr uint16_t KEY_Y = key_character('Y'), KEY_LOWER_Y = key_character('y');
static_assert(KEY_N == 0x314E && KEY_LOWER_N == 0x316E && KEY_PLUS == 0x0D2B &&
              KEY_SPACE == 0x3920);
// Ctrl with a letter: the letter's scan code with its control character.
static_assert(KEY_CTRL_L == (pc_scan_code('L') << 8 | ('L' & 0x1F)));
