#include "platform/term_keys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/pc_keyboard.h"
#include "platform/term_cp437.h"

namespace {

constexpr uint8_t ESC = 0x1B;

// The keys that escape sequences and control bytes name: the rows of
// key_codes below, in this order.
enum class Key : uint8_t {
  none,
  esc,
  enter,
  backspace,
  tab,
  backtab,
  up,
  down,
  right,
  left,
  home,
  end,
  pgup,
  pgdn,
  insert,
  del,
  centre,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  pad_plus,
  pad_minus,
  pad_star,
  pad_slash,
  pad_enter,
  pad_dot,
  pad_0,
  pad_1,
  pad_2,
  pad_3,
  pad_4,
  pad_5,
  pad_6,
  pad_7,
  pad_8,
  pad_9,
  count
};

constexpr size_t key_row_count = static_cast<size_t>(Key::count);

enum : uint8_t { MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4 };

// The BIOS code of each key alone (by its name in pc_keyboard.h) and with
// one modifier (Alt wins over Ctrl, Ctrl over Shift, as on the PC). The
// keypad digits are what the keypad sends with Num Lock on; the BIOS has no
// Ctrl or Alt form of them.
struct Key_codes {
  Key key; // the row's own key: the table cannot drift from the enumeration
  const char *name;
  uint16_t plain, shift, ctrl, alt;
};

constexpr Key_codes key_codes[key_row_count] = {
    {Key::none, "", 0, 0, 0, 0},
    {Key::esc, "Esc", KEY_ESC, 0x011B, 0x011B, 0x0100},
    {Key::enter, "Enter", KEY_ENTER, 0x1C0D, 0x1C0A, 0x1C00},
    {Key::backspace, "Backspace", KEY_BACKSPACE, 0x0E08, 0x0E7F, 0x0E00},
    {Key::tab, "Tab", KEY_TAB, 0x0F00, 0x9400, 0xA500},
    {Key::backtab, "Shift+Tab", KEY_SHIFT_TAB, 0x0F00, 0x9400, 0xA500},
    {Key::up, "Up", KEY_UP, 0x4800, 0x8D00, 0x9800},
    {Key::down, "Down", KEY_DOWN, 0x5000, 0x9100, 0xA000},
    {Key::right, "Right", KEY_RIGHT, 0x4D00, 0x7400, 0x9D00},
    {Key::left, "Left", KEY_LEFT, 0x4B00, 0x7300, 0x9B00},
    {Key::home, "Home", KEY_HOME, 0x4700, 0x7700, 0x9700},
    {Key::end, "End", KEY_END, 0x4F00, 0x7500, 0x9F00},
    {Key::pgup, "PgUp", KEY_PGUP, 0x4900, 0x8400, 0x9900},
    {Key::pgdn, "PgDn", KEY_PGDN, 0x5100, 0x7600, 0xA100},
    {Key::insert, "Ins", KEY_INSERT, 0x5200, 0x9200, 0xA200},
    {Key::del, "Del", KEY_DELETE, 0x5300, 0x9300, 0xA300},
    {Key::centre, "Keypad 5", KEY_PAD_CENTRE, 0x4C00, 0x8F00, 0x4C00},
    {Key::f1, "F1", KEY_F1, 0x5400, 0x5E00, 0x6800},
    {Key::f2, "F2", KEY_F2, 0x5500, 0x5F00, 0x6900},
    {Key::f3, "F3", KEY_F3, 0x5600, 0x6000, 0x6A00},
    {Key::f4, "F4", KEY_F4, 0x5700, 0x6100, 0x6B00},
    {Key::f5, "F5", KEY_F5, 0x5800, 0x6200, 0x6C00},
    {Key::f6, "F6", KEY_F6, 0x5900, 0x6300, 0x6D00},
    {Key::f7, "F7", KEY_F7, 0x5A00, 0x6400, 0x6E00},
    {Key::f8, "F8", KEY_F8, 0x5B00, 0x6500, 0x6F00},
    {Key::f9, "F9", KEY_F9, 0x5C00, 0x6600, 0x7000},
    {Key::f10, "F10", KEY_F10, 0x5D00, 0x6700, 0x7100},
    {Key::f11, "F11", KEY_F11, 0x8700, 0x8900, 0x8B00},
    {Key::f12, "F12", KEY_F12, 0x8800, 0x8A00, 0x8C00},
    {Key::pad_plus, "Keypad +", KEY_PAD_PLUS, 0x4E2B, 0x9000, 0x4E00},
    {Key::pad_minus, "Keypad -", KEY_PAD_MINUS, 0x4A2D, 0x8E00, 0x4A00},
    {Key::pad_star, "Keypad *", KEY_PAD_STAR, 0x372A, 0x9600, 0x3700},
    {Key::pad_slash, "Keypad /", KEY_PAD_SLASH, 0x352F, 0x9500, 0xA400},
    {Key::pad_enter, "Keypad Enter", KEY_PAD_ENTER, 0x1C0D, 0x1C0A, 0xA600},
    {Key::pad_dot, "Keypad .", KEY_PAD_DOT, 0x532E, 0x532E, 0x532E},
    {Key::pad_0, "Keypad 0", KEY_PAD_0, 0x5230, 0x5230, 0x5230},
    {Key::pad_1, "Keypad 1", KEY_PAD_1, 0x4F31, 0x4F31, 0x4F31},
    {Key::pad_2, "Keypad 2", KEY_PAD_2, 0x5032, 0x5032, 0x5032},
    {Key::pad_3, "Keypad 3", KEY_PAD_3, 0x5133, 0x5133, 0x5133},
    {Key::pad_4, "Keypad 4", KEY_PAD_4, 0x4B34, 0x4B34, 0x4B34},
    {Key::pad_5, "Keypad 5", KEY_PAD_5, 0x4C35, 0x4C35, 0x4C35},
    {Key::pad_6, "Keypad 6", KEY_PAD_6, 0x4D36, 0x4D36, 0x4D36},
    {Key::pad_7, "Keypad 7", KEY_PAD_7, 0x4737, 0x4737, 0x4737},
    {Key::pad_8, "Keypad 8", KEY_PAD_8, 0x4838, 0x4838, 0x4838},
    {Key::pad_9, "Keypad 9", KEY_PAD_9, 0x4939, 0x4939, 0x4939},
};

constexpr bool rows_in_order() {
  for (size_t i = 0; i < key_row_count; ++i)
    if (static_cast<size_t>(key_codes[i].key) != i)
      return false;
  return true;
}
static_assert(rows_in_order(), "each key's row sits at its enumerator");

// The function keys follow each other in the enumeration (the Linux
// console's F1-F5 are found by counting from F1), whatever their codes.
constexpr Key function_key(int number) {
  return static_cast<Key>(static_cast<int>(Key::f1) + number - 1);
}
static_assert(key_codes[static_cast<size_t>(function_key(10))].plain == KEY_F10 &&
              key_codes[static_cast<size_t>(function_key(12))].plain == KEY_F12);

const Key_codes &codes_of(Key key) { return key_codes[static_cast<size_t>(key)]; }

// Final bytes of CSI and SS3 sequences that name a key by themselves, with
// the modifier the final byte implies (rxvt's lower-case arrows).
struct Final_key {
  char final;
  Key key;
  uint8_t mods;
};

constexpr Final_key csi_finals[] = {
    {'A', Key::up, 0},           {'B', Key::down, 0},
    {'C', Key::right, 0},        {'D', Key::left, 0},
    {'H', Key::home, 0},         {'F', Key::end, 0},
    {'E', Key::centre, 0},       {'G', Key::centre, 0},
    {'P', Key::f1, 0},           {'Q', Key::f2, 0},
    {'R', Key::f3, 0},           {'S', Key::f4, 0},
    {'Z', Key::backtab, 0},      {'a', Key::up, MOD_SHIFT},
    {'b', Key::down, MOD_SHIFT}, {'c', Key::right, MOD_SHIFT},
    {'d', Key::left, MOD_SHIFT},
};

constexpr Final_key ss3_finals[] = {
    {'A', Key::up, 0},          {'B', Key::down, 0},        {'C', Key::right, 0},
    {'D', Key::left, 0},        {'H', Key::home, 0},        {'F', Key::end, 0},
    {'E', Key::centre, 0},      {'P', Key::f1, 0},          {'Q', Key::f2, 0},
    {'R', Key::f3, 0},          {'S', Key::f4, 0},          {'M', Key::pad_enter, 0},
    {'a', Key::up, MOD_CTRL},   {'b', Key::down, MOD_CTRL}, {'c', Key::right, MOD_CTRL},
    {'d', Key::left, MOD_CTRL}, {'j', Key::pad_star, 0},    {'k', Key::pad_plus, 0},
    {'l', Key::pad_plus, 0}, // l: Linux console
    {'m', Key::pad_minus, 0},   {'n', Key::pad_dot, 0},     {'o', Key::pad_slash, 0},
    {'p', Key::pad_0, 0},       {'q', Key::pad_1, 0},       {'r', Key::pad_2, 0},
    {'s', Key::pad_3, 0},       {'t', Key::pad_4, 0},       {'u', Key::pad_5, 0},
    {'v', Key::pad_6, 0},       {'w', Key::pad_7, 0},       {'x', Key::pad_8, 0},
    {'y', Key::pad_9, 0},
};

// CSI n ~ (and rxvt's n $ / n ^ / n @): the key numbered n. 25-34 are F13-F20,
// which rxvt and the Linux console send for Shift+F3..F10.
struct Number_key {
  uint8_t number;
  Key key;
  uint8_t mods;
};

constexpr Number_key tilde_keys[] = {
    {1, Key::home, 0},         {2, Key::insert, 0},      {3, Key::del, 0},
    {4, Key::end, 0},          {5, Key::pgup, 0},        {6, Key::pgdn, 0},
    {7, Key::home, 0},         {8, Key::end, 0},         {11, Key::f1, 0},
    {12, Key::f2, 0},          {13, Key::f3, 0},         {14, Key::f4, 0},
    {15, Key::f5, 0},          {17, Key::f6, 0},         {18, Key::f7, 0},
    {19, Key::f8, 0},          {20, Key::f9, 0},         {21, Key::f10, 0},
    {23, Key::f11, 0},         {24, Key::f12, 0},        {25, Key::f3, MOD_SHIFT},
    {26, Key::f4, MOD_SHIFT},  {28, Key::f5, MOD_SHIFT}, {29, Key::f6, MOD_SHIFT},
    {31, Key::f7, MOD_SHIFT},  {32, Key::f8, MOD_SHIFT}, {33, Key::f9, MOD_SHIFT},
    {34, Key::f10, MOD_SHIFT},
};

// What one look at the pending bytes found.
enum Status { NEED_MORE, FOUND, DROP };

struct Match {
  Status status;
  size_t length;  // bytes the key (or the dropped garbage) takes
  uint16_t code;  // FOUND: the BIOS code, or PC_EVENT_MOUSE
  Pc_mouse mouse; // FOUND with PC_EVENT_MOUSE: the report
};

struct Sequence {
  Status status;
  size_t length;
  Key key;
  uint8_t mods;
};

constexpr Match need_more() { return {NEED_MORE, 0, 0, {}}; }
constexpr Match drop(size_t length) { return {DROP, length, 0, {}}; }
constexpr Match found(size_t length, uint16_t code) { return {FOUND, length, code, {}}; }

uint16_t key_code(Key key, uint8_t mods) {
  const Key_codes &codes = codes_of(key);
  if (mods & MOD_ALT)
    return codes.alt;
  if (mods & MOD_CTRL)
    return codes.ctrl;
  if (mods & MOD_SHIFT)
    return codes.shift;
  return codes.plain;
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
uint8_t xterm_mods(unsigned parameter) {
  if (parameter < 2)
    return 0;
  unsigned bits = parameter - 1;
  uint8_t mods = 0;
  if (bits & 1)
    mods |= MOD_SHIFT;
  if (bits & (2 | 8))
    mods |= MOD_ALT;
  if (bits & 4)
    mods |= MOD_CTRL;
  return mods;
}

// The key a control byte (0x00-0x1F, 0x7F) stands for, other than the
// Ctrl+letter codes.
Key control_key(uint8_t byte) {
  switch (byte) {
  case 0x08:
  case 0x7F: return Key::backspace;
  case 0x09: return Key::tab;
  case 0x0A:
  case 0x0D: return Key::enter;
  case ESC: return Key::esc;
  default: return Key::none;
  }
}

// Ctrl with a key gives the control byte (key AND 1Fh) with that key's scan
// code: byte OR 40h is the key's shifted character (A for 01h, @ for 00h,
// ^ for 1Eh, _ for 1Fh), which finds the scan code.
uint16_t byte_code(uint8_t byte) {
  if (Key key = control_key(byte); key != Key::none)
    return codes_of(key).plain;
  if (byte < 0x20)
    return static_cast<uint16_t>(pc_scan_code(byte | 0x40) << 8 | byte);
  return static_cast<uint16_t>(pc_scan_code(byte) << 8 | byte);
}

// Esc then a byte: Alt with that key. The BIOS gives Alt+letter as the scan
// code alone, and the digit row its own codes 78h-83h; Ctrl+Alt+letter has
// no code, so Alt+letter stands in.
uint16_t alt_byte_code(uint8_t byte) {
  if (Key key = control_key(byte); key != Key::none)
    return codes_of(key).alt;
  if (byte == ' ')
    return 0x3920;
  uint8_t scan = pc_scan_code(byte < 0x20 ? byte | 0x40 : byte);
  if (scan >= 0x02 && scan <= 0x0D)
    return static_cast<uint16_t>((scan + 0x76) << 8);
  return static_cast<uint16_t>(scan << 8);
}

struct Parameters {
  unsigned value[4]; // numeric parameters, 0 where absent
  unsigned count;    // parameters seen
  bool odd;          // private markers, sub-parameters or intermediates:
                     // reports and modes, never keys
};

// Reads the parameters and final byte of a CSI or SS3 body starting at p.
// FOUND sets *final; the lengths count from p.
Match read_parameters(const uint8_t *p, size_t n, Parameters *parameters, uint8_t *final) {
  *parameters = {{0, 0, 0, 0}, 0, false};
  for (size_t i = 0; i < n; ++i) {
    uint8_t byte = p[i];
    if (byte >= '0' && byte <= '9') {
      if (parameters->count == 0)
        parameters->count = 1;
      unsigned &value = parameters->value[parameters->count - 1];
      if (value < 10000) // a bound well above any key number
        value = value * 10 + (byte - '0');
    } else if (byte == ';') {
      if (parameters->count == 0)
        parameters->count = 1;
      if (parameters->count == 4)
        parameters->odd = true;
      else
        ++parameters->count;
    } else if ((byte >= 0x3A && byte <= 0x3F) || (byte >= 0x20 && byte <= 0x2F && byte != '$')) {
      parameters->odd = true;
    } else if (byte == '$' || (byte >= 0x40 && byte <= 0x7E)) {
      *final = byte;
      return found(i + 1, 0);
    } else if (byte == ESC) {
      return drop(i); // the Esc begins the next key
    } else {
      return drop(i + 1);
    }
  }
  return need_more();
}

Sequence sequence_of(Match m, Key key, uint8_t mods) {
  if (m.status != FOUND)
    return {m.status, m.length, Key::none, 0};
  if (key == Key::none)
    return {DROP, m.length, Key::none, 0};
  return {FOUND, m.length, key, mods};
}

Sequence final_key(const Final_key *table, size_t size, Match m, uint8_t final, uint8_t mods) {
  for (size_t i = 0; i < size; ++i)
    if (static_cast<uint8_t>(table[i].final) == final)
      return sequence_of(m, table[i].key, static_cast<uint8_t>(table[i].mods | mods));
  return sequence_of(m, Key::none, 0);
}

Sequence tilde_key(Match m, unsigned number, uint8_t mods) {
  for (const Number_key &entry : tilde_keys)
    if (entry.number == number)
      return sequence_of(m, entry.key, static_cast<uint8_t>(entry.mods | mods));
  return sequence_of(m, Key::none, 0);
}

// The Linux console's F1-F5: Esc [ [ A to Esc [ [ E. p is at the second '['.
Sequence linux_function_key(const uint8_t *p, size_t n) {
  if (n < 2)
    return {NEED_MORE, 0, Key::none, 0};
  if (p[1] >= 'A' && p[1] <= 'E')
    return {FOUND, 2, function_key(1 + (p[1] - 'A')), 0};
  return {DROP, p[1] == ESC ? 1u : 2u, Key::none, 0};
}

// A CSI (p at '[') or SS3 (p at 'O') sequence; lengths count from p.
Sequence escape_sequence(const uint8_t *p, size_t n) {
  if (n < 2)
    return {NEED_MORE, 0, Key::none, 0};
  if (p[0] == '[' && p[1] == '[') {
    Sequence s = linux_function_key(p + 1, n - 1);
    s.length += 1;
    return s;
  }
  Parameters parameters;
  uint8_t final = 0;
  Match m = read_parameters(p + 1, n - 1, &parameters, &final);
  m.length += 1;
  if (m.status != FOUND)
    return sequence_of(m, Key::none, 0);
  if (parameters.odd)
    return sequence_of(m, Key::none, 0);
  if (p[0] == 'O') // SS3: a lone parameter is the modifier (old xterm)
    return final_key(ss3_finals, std::size(ss3_finals), m, final, xterm_mods(parameters.value[0]));
  switch (final) {
  case '~': return tilde_key(m, parameters.value[0], xterm_mods(parameters.value[1]));
  case '$': return tilde_key(m, parameters.value[0], MOD_SHIFT);
  case '^': return tilde_key(m, parameters.value[0], MOD_CTRL);
  case '@': return tilde_key(m, parameters.value[0], MOD_CTRL | MOD_SHIFT);
  default:
    if (parameters.value[0] > 1)
      return sequence_of(m, Key::none, 0); // CSI n X with n > 1: not a key
    return final_key(csi_finals, std::size(csi_finals), m, final, xterm_mods(parameters.value[1]));
  }
}

// Bytes 0x80 and above: one character, UTF-8 or Latin-1.
Match character(const uint8_t *p, size_t n, bool latin1) {
  char32_t unicode;
  size_t length;
  if (latin1) {
    if (p[0] < 0xA0)
      return drop(1); // C1 controls
    unicode = p[0];
    length = 1;
  } else {
    uint8_t lead = p[0];
    if (lead >= 0xC2 && lead <= 0xDF)
      length = 2, unicode = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
      length = 3, unicode = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
      length = 4, unicode = lead & 0x07;
    else
      return drop(1);
    for (size_t i = 1; i < length; ++i) {
      if (i >= n)
        return need_more();
      if ((p[i] & 0xC0) != 0x80)
        return drop(i); // the byte that broke it begins the next key
      unicode = (unicode << 6) | (p[i] & 0x3F);
    }
    bool overlong = (length == 3 && unicode < 0x800) || (length == 4 && unicode < 0x10000);
    bool surrogate = unicode >= 0xD800 && unicode <= 0xDFFF;
    if (overlong || surrogate || unicode > 0x10FFFF)
      return drop(length);
  }
  int byte = term_cp437_from_unicode(unicode);
  if (byte < 0)
    return drop(length);
  return found(length,
               byte < 0x80 ? byte_code(static_cast<uint8_t>(byte)) : static_cast<uint16_t>(byte));
}

// The button byte of a report: bits 0-1 the button (3: released), 2-4 Shift,
// Meta (Alt) and Ctrl, 5 motion, 6 the wheel, 7 the extra buttons.
Match mouse_report(size_t length, unsigned button, unsigned x, unsigned y, bool released) {
  if (x == 0 || y == 0)
    return drop(length); // positions count from 1
  Pc_mouse report = {};
  report.row = static_cast<uint16_t>(y > 0x10000 ? 0xFFFF : y - 1);
  report.column = static_cast<uint16_t>(x > 0x10000 ? 0xFFFF : x - 1);
  unsigned low = button & 3;
  if (button & 128)
    report.button = PC_MOUSE_OTHER;
  else if (button & 64)
    report.button = low == 0 ? PC_MOUSE_WHEEL_UP : low == 1 ? PC_MOUSE_WHEEL_DOWN : PC_MOUSE_OTHER;
  else
    report.button = static_cast<uint8_t>(low == 3 ? unsigned{PC_MOUSE_OTHER} : PC_MOUSE_LEFT + low);
  report.action = released || (low == 3 && !(button & 64)) ? PC_MOUSE_RELEASE
                  : (button & 32)                          ? PC_MOUSE_DRAG
                                                           : PC_MOUSE_PRESS;
  report.modifiers =
      static_cast<uint8_t>(((button & 4) ? PC_MOUSE_SHIFT : 0) | ((button & 8) ? PC_MOUSE_ALT : 0) |
                           ((button & 16) ? PC_MOUSE_CTRL : 0));
  Match m = found(length, PC_EVENT_MOUSE);
  m.mouse = report;
  return m;
}

// Esc [ < b ; x ; y M or m, p at the Esc: exactly three decimal numbers. A
// report broken otherwise is dropped up to its final byte, as a sequence.
Match sgr_mouse(const uint8_t *p, size_t n) {
  unsigned value[3] = {0, 0, 0};
  unsigned count = 0;
  bool digit = false, broken = false;
  for (size_t i = 3; i < n; ++i) {
    uint8_t byte = p[i];
    if (byte >= '0' && byte <= '9') {
      digit = true;
      if (value[count] < 0x100000)
        value[count] = value[count] * 10 + (byte - '0');
    } else if (byte == ';') {
      broken = broken || !digit || count == 2;
      count += count < 2;
      digit = false;
    } else if (byte >= 0x20 && byte <= 0x3F) {
      broken = true;
    } else if ((byte == 'M' || byte == 'm') && !broken && digit && count == 2) {
      return mouse_report(i + 1, value[0], value[1], value[2], byte == 'm');
    } else if (byte == ESC) {
      return drop(i); // the Esc begins the next key
    } else {
      return drop(i + 1);
    }
  }
  return need_more();
}

// Esc [ M and three bytes of 32 + button, column and row, p at the Esc.
Match x10_mouse(const uint8_t *p, size_t n) {
  if (n < 6)
    return need_more();
  if (p[3] < 32 || p[4] < 32 || p[5] < 32)
    return drop(6);
  return mouse_report(6, p[3] - 32u, p[4] - 32u, p[5] - 32u, false);
}

// Esc at p[0]. at_end: no more bytes will come before the pending ones are
// resolved, so a lone Esc is the Esc key. mouse: mouse reports are expected.
Match escape(const uint8_t *p, size_t n, bool at_end, bool mouse) {
  if (n == 1)
    return at_end ? found(1, KEY_ESC) : need_more();
  uint8_t next = p[1];
  if (next == '[' && n >= 3 && p[2] == '<' && mouse)
    return sgr_mouse(p, n);
  if (next == '[' && n >= 3 && p[2] == 'M' && mouse)
    return x10_mouse(p, n);
  if (next == '[' || next == 'O') {
    Sequence s = escape_sequence(p + 1, n - 1);
    if (s.status == NEED_MORE)
      return need_more();
    if (s.status == DROP)
      return drop(s.length + 1);
    return found(s.length + 1, key_code(s.key, s.mods));
  }
  if (next == ESC) {
    if (n == 2)
      return at_end ? found(1, KEY_ESC) : need_more();
    if (p[2] == '[' || p[2] == 'O') { // Alt with a whole sequence
      Sequence s = escape_sequence(p + 2, n - 2);
      if (s.status == NEED_MORE)
        return need_more();
      if (s.status == DROP)
        return drop(s.length + 2);
      return found(s.length + 2, key_code(s.key, static_cast<uint8_t>(s.mods | MOD_ALT)));
    }
    return found(1, KEY_ESC);
  }
  if (next >= 0x80)
    return found(1, KEY_ESC);
  return found(2, alt_byte_code(next));
}

Match classify(const uint8_t *p, size_t n, bool latin1, bool at_end, bool mouse) {
  if (p[0] == ESC)
    return escape(p, n, at_end, mouse);
  if (p[0] >= 0x80)
    return character(p, n, latin1);
  return found(1, byte_code(p[0]));
}

bool waits_briefly(const Term_keys *keys) {
  for (size_t i = 0; i < keys->pending_length; ++i)
    if (keys->pending[i] != ESC)
      return false;
  return true;
}

void enqueue(Term_keys *keys, uint16_t code) {
  if (keys->queue_length == TERM_KEYS_QUEUE_MAX)
    return;
  keys->queue[(keys->queue_head + keys->queue_length) % TERM_KEYS_QUEUE_MAX] = code;
  ++keys->queue_length;
}

// A report goes in only with its code, so the two rings stay in step.
void enqueue_mouse(Term_keys *keys, const Pc_mouse &report) {
  if (keys->queue_length == TERM_KEYS_QUEUE_MAX)
    return;
  keys->reports[(keys->reports_head + keys->reports_length) % TERM_KEYS_QUEUE_MAX] = report;
  ++keys->reports_length;
  enqueue(keys, PC_EVENT_MOUSE);
}

void note_dropped(Term_keys *keys, size_t length) {
  memcpy(keys->dropped, keys->pending, length);
  keys->dropped_length = length;
  ++keys->dropped_count;
}

void consume(Term_keys *keys, size_t length) {
  keys->pending_length -= length;
  memmove(keys->pending, keys->pending + length, keys->pending_length);
}

void decode(Term_keys *keys, bool at_end) {
  while (keys->pending_length > 0) {
    Match m = classify(keys->pending, keys->pending_length, keys->latin1, at_end, keys->mouse);
    if (m.status == NEED_MORE) {
      if (at_end) {
        note_dropped(keys, keys->pending_length);
        keys->pending_length = 0;
      }
      return;
    }
    if (m.status == FOUND && m.code == PC_EVENT_MOUSE)
      enqueue_mouse(keys, m.mouse);
    else if (m.status == FOUND)
      enqueue(keys, m.code);
    else
      note_dropped(keys, m.length);
    consume(keys, m.length);
  }
}

bool expired(const Term_keys *keys, uint64_t now_ms) {
  return keys->pending_length > 0 && now_ms >= term_keys_deadline(keys);
}

// Inside an over-long sequence: parameter and intermediate bytes go on, a
// final byte ends it; anything else ends it and is decoded.
bool discarded(Term_keys *keys, uint8_t byte) {
  if (!keys->discarding)
    return false;
  if (byte >= 0x20 && byte <= 0x3F)
    return true;
  keys->discarding = false;
  return byte >= 0x40 && byte <= 0x7E;
}

// The key of an extended code (scan code, no character), with the modifier
// it was pressed with; the plain codes are looked at first, so that a code
// two keys share gets its plainer name.
bool extended_name(uint16_t code, char *text, size_t size) {
  static constexpr const char *prefixes[] = {"", "Shift+", "Ctrl+", "Alt+"};
  for (int modifier = 0; modifier < 4; ++modifier) {
    for (size_t key = static_cast<size_t>(Key::esc); key < key_row_count; ++key) {
      const Key_codes &codes = key_codes[key];
      const uint16_t by_modifier[] = {codes.plain, codes.shift, codes.ctrl, codes.alt};
      if (by_modifier[modifier] == code) {
        snprintf(text, size, "%s%s", prefixes[modifier], codes.name);
        return true;
      }
    }
  }
  return false;
}

// Alt with a character key: the BIOS reports only the scan code.
bool alt_name(uint8_t scan, char *text, size_t size) {
  if (scan >= 0x78 && scan <= 0x83)
    scan = static_cast<uint8_t>(scan - 0x76); // the digit row's own Alt codes
  for (const Pc_us_key &key : pc_us_keys) {
    if (key.scan == scan && key.lower != ' ') {
      snprintf(text, size, "Alt+%c", key.upper >= 'A' && key.upper <= 'Z' ? key.upper : key.lower);
      return true;
    }
  }
  return false;
}

} // namespace

int term_keys_name(uint16_t code, char *text, size_t size) {
  uint8_t scan = static_cast<uint8_t>(code >> 8);
  uint8_t character = static_cast<uint8_t>(code);
  if (code == PC_EVENT_MOUSE) {
    snprintf(text, size, "Mouse");
    return 0;
  }
  if (extended_name(code, text, size))
    return 0;
  if (character == ' ' && scan == 0x39)
    snprintf(text, size, "Space");
  else if (character > ' ' && character < 0x7F && pc_scan_code(character) == scan)
    snprintf(text, size, "%c", character);
  else if (character < 0x20 && character > 0 && pc_scan_code(character | 0x40) == scan)
    snprintf(text, size, "Ctrl+%c", character | 0x40);
  else if (character == 0 && scan == 0x03)
    snprintf(text, size, "Ctrl+@");
  else if (character >= 0x80 && scan == 0)
    snprintf(text, size, "character %02Xh", character);
  else if (!(character == 0 && alt_name(scan, text, size))) {
    snprintf(text, size, "unknown");
    return -1;
  }
  return 0;
}

void term_keys_init(Term_keys *keys, bool latin1) {
  memset(keys, 0, sizeof *keys);
  keys->latin1 = latin1;
  keys->esc_delay_ms = TERM_KEYS_ESC_DELAY_MS;
}

int term_keys_esc_delay_parse(const char *text, unsigned *ms) {
  if (text == nullptr || *text == '\0')
    return -1;
  unsigned value = 0;
  for (const char *c = text; *c != '\0'; c++) {
    if (*c < '0' || *c > '9')
      return -1;
    value = value * 10 + static_cast<unsigned>(*c - '0');
    if (value > TERM_KEYS_ESC_DELAY_MAX_MS)
      value = TERM_KEYS_ESC_DELAY_MAX_MS; // stays bounded however many digits follow
  }
  *ms = value;
  return 0;
}

void term_keys_push(Term_keys *keys, uint8_t byte, uint64_t now_ms) {
  if (expired(keys, now_ms))
    decode(keys, true);
  if (discarded(keys, byte))
    return;
  keys->pending[keys->pending_length++] = byte;
  keys->last_byte_ms = now_ms;
  decode(keys, false);
  if (keys->pending_length == TERM_KEYS_PENDING_MAX) {
    note_dropped(keys, keys->pending_length);
    keys->pending_length = 0;
    keys->discarding = true;
  }
}

int term_keys_pop(Term_keys *keys, uint64_t now_ms, uint16_t *code) {
  if (keys->queue_length == 0 && expired(keys, now_ms))
    decode(keys, true);
  if (keys->queue_length == 0)
    return -1;
  *code = keys->queue[keys->queue_head];
  keys->queue_head = (keys->queue_head + 1) % TERM_KEYS_QUEUE_MAX;
  --keys->queue_length;
  if (*code == PC_EVENT_MOUSE && keys->reports_length > 0) {
    keys->mouse_last = keys->reports[keys->reports_head];
    keys->reports_head = (keys->reports_head + 1) % TERM_KEYS_QUEUE_MAX;
    --keys->reports_length;
    keys->mouse_seen = true;
  }
  return 0;
}

int term_keys_mouse(const Term_keys *keys, Pc_mouse *report) {
  if (!keys->mouse_seen)
    return -1;
  *report = keys->mouse_last;
  return 0;
}

uint64_t term_keys_deadline(const Term_keys *keys) {
  if (keys->pending_length == 0)
    return 0;
  unsigned esc = keys->esc_delay_ms;
  return keys->last_byte_ms +
         (waits_briefly(keys) ? esc : std::max(esc, unsigned{TERM_KEYS_SEQUENCE_DELAY_MS}));
}

void term_keys_flush(Term_keys *keys) { decode(keys, true); }

void term_keys_quiet(Term_keys *keys) {
  if (keys->pending_length == 1 && keys->pending[0] == ESC)
    decode(keys, true);
}
