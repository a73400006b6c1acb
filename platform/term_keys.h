// The terminal key decoder: the bytes a terminal sends, turned into the 16-bit
// key codes of the PC keyboard BIOS (scan code in the high byte, character in
// the low byte, 0 for keys without one: Up 0x4800, Esc 0x011B, a 0x1E61).
//
// It is a pure state machine with an explicit clock, so that tests can play
// byte strings and time steps against it and a fuzz target can drive it:
// the caller pushes each byte with the time it arrived and pops the codes
// that are ready; a code that depends on silence (a lone Esc) is ready only
// once the escape delay has passed since the last byte.
//
// Facts a maintainer needs:
// - Esc is the first byte of every escape sequence, so a lone Esc can only be
//   told from the start of a sequence by what comes after it. A terminal
//   writes a key's sequence in one piece, so an Esc that ended its read with
//   nothing more ready is the Esc key: the tty layer says so
//   (term_keys_quiet) and it is taken at once. Otherwise a lone Esc (or Esc
//   Esc) waits the escape delay, `esc_delay_ms` (TERM_KEYS_ESC_DELAY_MS, or
//   what ESCDELAY says, term_keys_esc_delay_parse); once a sequence has begun
//   (Esc [ or Esc O, or unfinished parameters) the decoder waits up to
//   TERM_KEYS_SEQUENCE_DELAY_MS (or the escape delay, if longer) from its
//   last byte for the rest, which is what a sequence split over two packets
//   of a slow ssh link needs.
// - Terminals cannot report every key: Shift with an arrow or Home gives the
//   plain key's code (the BIOS does the same for the grey keys); Ctrl+H is
//   Backspace, Ctrl+I Tab, Ctrl+M and Ctrl+J Enter, Ctrl+[ Esc.
// - xterm-style modifiers arrive as a second parameter m = 1 + (1 Shift,
//   2 Alt, 4 Ctrl, 8 Meta); Meta counts as Alt. Where the BIOS has no code
//   for a combination the plain key's code stands in.
// - rxvt marks modifiers with the final byte instead ($ Shift, ^ Ctrl,
//   @ Ctrl+Shift) and, like the Linux console's default keymap, sends
//   Shift+F1..F10 as F11..F20: 25~ to 34~ map to Shift+F3..F10, while 23~
//   and 24~ stay F11 and F12, where every family agrees.
// - Esc followed by a character is Alt with that key; Esc followed by a whole
//   sequence is Alt with that key (PuTTY's Alt+arrow).
// - Bytes of 0x80 and above are UTF-8 (or Latin-1 when the decoder is told
//   the locale is not UTF-8); characters that code page 437 has arrive as
//   their CP437 byte with scan code 0, as the BIOS gives Alt+keypad entries.
// - While `mouse` is set, mouse reports become PC_EVENT_MOUSE in the queue of
//   codes, with the report kept beside it until the code is popped
//   (term_keys_mouse): the SGR form Esc [ < b ; x ; y M (press) or m
//   (release), and the X10 form Esc [ M and three bytes of 32 + value that
//   terminals without SGR reports send. Without it they are dropped like any
//   other report.
// - Anything not understood (unknown sequences, a sequence broken by a byte
//   that cannot be in it, malformed UTF-8) is dropped whole: never turned
//   into stray keys.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc.h"

enum : unsigned {
  // Lone Esc with more input on its way: the gap between two reads of one burst is far shorter,
  // and a wait this long is not felt
  TERM_KEYS_ESC_DELAY_MS = 25,
  // The longest escape delay ESCDELAY may set; more counts as this
  TERM_KEYS_ESC_DELAY_MAX_MS = 10000,
  // A begun sequence: a slow link's gap between two packets of one key
  TERM_KEYS_SEQUENCE_DELAY_MS = 500,
  // Longest sequence kept; longer ones are garbage and dropped
  TERM_KEYS_PENDING_MAX = 32,
  // Decoded codes not yet popped; more are dropped (a paste larger than any use)
  TERM_KEYS_QUEUE_MAX = 64,
};

struct Term_keys {
  uint8_t pending[TERM_KEYS_PENDING_MAX]; // bytes of an unfinished key
  size_t pending_length;                  // 0 = nothing pending
  uint64_t last_byte_ms;                  // arrival of the last pending byte
  bool discarding;                        // inside an over-long sequence: drop up to its end
  bool latin1;                            // bytes >= 0x80 are Latin-1, not UTF-8
  uint16_t queue[TERM_KEYS_QUEUE_MAX];    // ring of decoded codes
  size_t queue_head;                      // index of the oldest code
  size_t queue_length;
  uint8_t dropped[TERM_KEYS_PENDING_MAX]; // the bytes last dropped as not
  // Understood (the first ones of an over-long sequence)
  size_t dropped_length;
  unsigned dropped_count;                // drops so far, to notice new ones
  bool mouse;                            // mouse reporting is on: decode its reports
  Pc_mouse reports[TERM_KEYS_QUEUE_MAX]; // ring of the reports behind the
  size_t reports_head;                   // PC_EVENT_MOUSE codes queued
  size_t reports_length;
  Pc_mouse mouse_last; // the report of the last one popped
  bool mouse_seen;
  unsigned esc_delay_ms; // the wait after a lone Esc that more input may follow
};

// Setting up
// An empty decoder with the escape delay TERM_KEYS_ESC_DELAY_MS.
void term_keys_init(Term_keys *keys, bool latin1);
// The escape delay the text of ESCDELAY asks for, as curses programs read
// that variable: a whole number of milliseconds, decimal digits alone (more
// than TERM_KEYS_ESC_DELAY_MAX_MS counts as that). 0 with *ms set, or -1
// (*ms untouched) for null, an empty text or anything else.
int term_keys_esc_delay_parse(const char *text, unsigned *ms);

// Feeding and reading
void term_keys_push(Term_keys *keys, uint8_t byte, uint64_t now_ms);
// 0 and the oldest ready code, or -1 when none is ready at now_ms. Pending
// bytes whose wait has run out are resolved first (Esc, or dropped).
int term_keys_pop(Term_keys *keys, uint64_t now_ms, uint16_t *code);
// The time at which pending bytes resolve by themselves, or 0 when nothing is
// pending (the caller may then wait for input without a time limit).
uint64_t term_keys_deadline(const Term_keys *keys);
// Resolves pending bytes at once, as if their wait had run out (end of input).
void term_keys_flush(Term_keys *keys);
// The last read ended and no more input is ready: a lone Esc pending is the
// Esc key, ready at once. Anything else pending waits on.
void term_keys_quiet(Term_keys *keys);
// The report of the last PC_EVENT_MOUSE popped: 0, or -1 when none was.
int term_keys_mouse(const Term_keys *keys, Pc_mouse *report);

// Key codes
// Writes the name of a key code ("Up", "Ctrl+Left", "Shift+F1", "Alt+X",
// "Ctrl+A", "a", "Space", and "Mouse" for PC_EVENT_MOUSE) into text: 0, or -1 when the code is no key the
// decoder makes ("unknown" is written).
int term_keys_name(uint16_t code, char *text, size_t size);
