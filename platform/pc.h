// The PC services that the screen library and the application call on: the
// BIOS video services (INT 10h), the BIOS keyboard read and check (INT 16h,
// AH = 0 and 1) and its buffer (AH = 05h), the mouse, the BIOS data area and
// text video memory, the CGA and monochrome status ports, interrupt masking
// around the snow-free store, and the speaker; and one no PC had, the
// clipboard of the display the program runs on.
//
// None of them exists on Linux, so they are reached through one installed
// backend: the simulated PC (simpc.h) that tests inspect, or the terminal
// backend (term.h) that users run. The callers are written exactly as if they
// talked to the BIOS: registers in, registers out, bytes at segment:offset.
//
// Invariant: a backend is installed before the first call; every function
// here is a no-op (or returns 0 / -1) while none is.
#pragma once

#include <cstddef>
#include <cstdint>

// A BIOS call's registers: only the four that the services we use read or
// write. The 8-bit halves go through the helpers below.
struct Pc_registers {
  uint16_t ax;
  uint16_t bx;
  uint16_t cx;
  uint16_t dx;
};

inline uint8_t pc_high(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
inline uint8_t pc_low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
inline uint16_t pc_word(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>((high << 8) | low);
}

// Segments and BIOS data area offsets (segment 0040h) that the library uses.
enum : uint16_t {
  PC_SEGMENT_BDA = 0x0040,
  PC_SEGMENT_MONO = 0xB000,
  PC_SEGMENT_COLOR = 0xB800,
  PC_BDA_PAGE_LENGTH = 0x004C,    // word: bytes per video page
  PC_BDA_CRT_PORT = 0x0063,       // word: CRT controller port, 3D4h or 3B4h
  PC_BDA_ROWS_MINUS_ONE = 0x0084, // byte: text rows - 1 (0 on old BIOSes)
  PC_BDA_CHAR_HEIGHT = 0x0085,    // word: scan lines per character
  PC_BDA_VIDEO_CONTROL = 0x0087,  // byte: bit 0 = cursor emulation off
  PC_PORT_CGA_STATUS = 0x03DA,
  PC_PORT_MONO_STATUS = 0x03BA,
};

// Events that are no keys. The key read answers with one of these codes when
// something other than a key happened; a PC keyboard never makes them (no
// scan code reaches FFh), so a key table cannot match one by accident.
enum : uint16_t {
  // The screen is to have other rows and columns: the change is made at the next INT 10h 0Fh (so
  // the old screen can be read first), which and the BIOS data area then tell the new size
  PC_EVENT_RESIZE = 0xFF01,
  PC_EVENT_MOUSE = 0xFF02, // a mouse report, read with pc_mouse_last
};

// A mouse report: what the mouse did, and at which screen cell. The wheel
// reports each notch as a press of PC_MOUSE_WHEEL_UP or _DOWN.
struct Pc_mouse {
  uint16_t row, column; // from 0 at the top left; may lie past the screen
  uint8_t button;       // PC_MOUSE_LEFT ... PC_MOUSE_OTHER
  uint8_t action;       // PC_MOUSE_PRESS, PC_MOUSE_RELEASE, PC_MOUSE_DRAG
  uint8_t modifiers;    // PC_MOUSE_SHIFT | PC_MOUSE_ALT | PC_MOUSE_CTRL
};

enum : uint8_t { // Pc_mouse.button
  PC_MOUSE_LEFT,
  PC_MOUSE_MIDDLE,
  PC_MOUSE_RIGHT,
  PC_MOUSE_WHEEL_UP,
  PC_MOUSE_WHEEL_DOWN,
  PC_MOUSE_OTHER, // a release that does not say which button, extra buttons
};
enum : uint8_t { PC_MOUSE_PRESS, PC_MOUSE_RELEASE, PC_MOUSE_DRAG };         // Pc_mouse.action
enum : uint8_t { PC_MOUSE_SHIFT = 1, PC_MOUSE_ALT = 2, PC_MOUSE_CTRL = 4 }; // .modifiers

// The longest text the clipboard takes: a record's lines need well under a
// kilobyte, and terminals cap what one clipboard write may carry.
enum : size_t { PC_CLIPBOARD_MAX = 65536 };

// What a backend provides. Every member is required.
struct Pc_backend {
  // Take the screen over: 0, or -1 (the backend has said why on stderr)
  int (*open)(void);
  void (*close)(void);               // give the screen back; safe to repeat
  void (*video)(Pc_registers *regs); // INT 10h with AH = service
  // INT 16h AH = 0: 0, or -1 when no key can ever come (end of input, hang-up)
  int (*key_read)(uint16_t *code);
  // INT 16h AH = 1: 1 with the key that waits (left for the next read), 0 when none; never blocks
  int (*key_check)(uint16_t *code);
  // Length bytes at that linear address, or null past the backend's memory
  uint8_t *(*memory)(uint32_t linear, size_t length);
  uint8_t (*port_in)(uint16_t port);
  void (*tone)(unsigned hertz, unsigned milliseconds);
  // The report of the last PC_EVENT_MOUSE the key read answered: 0, or -1 when there has been none
  int (*mouse_last)(Pc_mouse *report);
  // Puts length bytes of text on the display's clipboard: 0 when asked of the display (which may
  // still refuse it unseen), -1 when it cannot be asked
  int (*clipboard)(const uint8_t *text, size_t length);
};

// Installs a backend (null uninstalls) with an empty keyboard buffer;
// returns the previous one.
const Pc_backend *pc_backend_install(const Pc_backend *backend);
const Pc_backend *pc_backend(void);

// Taking the screen over and giving it back
int pc_open(void); // 0 / -1
void pc_close(void);

// BIOS services
void pc_video(Pc_registers *regs);
int pc_key_read(uint16_t *code);  // 0 / -1 at end of input
int pc_key_check(uint16_t *code); // 1 with the key waiting, 0 when none
// INT 16h AH = 05h: puts a key into the keyboard buffer, where the key read
// takes it before anything the backend still holds (so keys that stand for
// an event come right after it). 0, or -1 when the buffer is full.
int pc_key_write(uint16_t code);
// The report behind the last PC_EVENT_MOUSE: 0, or -1 when there is none.
int pc_mouse_last(Pc_mouse *report);

// The clipboard: puts text (length bytes, UTF-8, at most PC_CLIPBOARD_MAX)
// where the user's other programs paste from. 0 when the display was asked,
// -1 when it cannot be (no backend, a display without a clipboard, a text
// too long); nothing changes on the screen.
int pc_clipboard_write(const uint8_t *text, size_t length);

// Memory at segment:offset, linear = segment * 16 + offset; null when the
// range lies outside the backend's memory.
uint8_t *pc_memory(uint16_t segment, uint32_t offset, size_t length);
uint8_t pc_peek_byte(uint16_t segment, uint16_t offset);  // 0 when unmapped
uint16_t pc_peek_word(uint16_t segment, uint16_t offset); // little-endian
void pc_poke_byte(uint16_t segment, uint16_t offset, uint8_t value);

// Ports, interrupts, speaker
uint8_t pc_port_in(uint16_t port);
void pc_interrupts_disable(void); // no preemption to mask on Linux: kept so
void pc_interrupts_enable(void);  // the snow-free store reads as on a PC
void pc_tone(unsigned hertz, unsigned milliseconds);
