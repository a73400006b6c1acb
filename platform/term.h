// The terminal backend: the PC services of pc.h on the terminal the program
// runs in, so that users run the screen library on xterm, tmux, the Linux
// console or over ssh.
//
// The emulated PC is a VGA reporting an analog colour display (mode 3, video
// memory at B800h) on a colour terminal and an analog monochrome one (mode 7,
// B000h, CRT port 3B4h) on a terminal without colours. Its text screen has
// the terminal's size, capped at 255 x 255 because the screen library keeps
// rows and columns in 8 bits. When the terminal is resized the next key read
// answers PC_EVENT_RESIZE, and the screen takes the new size at the next
// service 0Fh (the cells that still fit stay where they were, the BIOS data
// area tells the new size, video memory stays where it was), so the program
// can read its old screen and then lay itself out again; a burst of resizes
// gives one event. A program that never asks keeps its size, cut to the
// terminal. Video memory reaches the terminal once before each blocking key
// read and at close (term_output.h), keys come through the decoder
// (term_keys.h), and capabilities are looked up in terminfo. An Esc that
// ends a read with nothing more to read is the Esc key at once; ESCDELAY
// (milliseconds, as curses programs read it) sets how long a lone Esc waits
// when more input is on its way.
//
// The terminal is the controlling terminal (/dev/tty), whatever stdin and
// stdout are. Taking it over fails, with one line on stderr and the terminal
// untouched, when there is none, TERM is unset or unknown, or the terminal
// cannot address the cursor. It is given back (alternate screen left,
// attributes reset, cursor shown in its default shape, keypad mode off,
// mouse reporting off, scroll region reset, tty modes as saved, pending
// input drained) at close, at exit, on every signal whose default action
// ends the process (INT, TERM, HUP, QUIT, PIPE, USR1, USR2, ALRM, FPE, ILL,
// TRAP, SYS, XCPU, XFSZ, VTALRM, PROF, PWR, STKFLT, SEGV, BUS, ABRT) before
// that action, and while suspended by Ctrl-Z.
//
// Terminfo padding marks ($<5>) are removed from every capability string:
// delays are for real serial terminals, and sent as text they show. Where
// terminfo has kmous the terminal reports the mouse (modes 1000 and 1006)
// while the program runs; the key read answers PC_EVENT_MOUSE and
// pc_mouse_last gives the report. Ctrl-L never reaches the program: it
// repaints the whole terminal from video memory. The clipboard is the
// terminal's, written with OSC 52 (term_output.h) ahead of the next render,
// on every terminal type but the Linux console, which would show it.
#pragma once

#include "platform/pc.h"

// The backend, to install with pc_backend_install.
const Pc_backend *term_backend(void);

// Calls hook, during a key read, with the bytes of each sequence the key
// decoder dropped as not understood (zorvik-keys shows them; what the hook
// paints is rendered before the read waits again). Null removes it.
void term_dropped_hook(void (*hook)(const uint8_t *bytes, size_t length));

// Whether the terminal shows colours. Without them (a terminal whose
// terminfo has none, or one driven as such) the emulated PC is monochrome
// (mode 7, an analog monochrome display), and the writer shows attributes
// with bold, underline, reverse and dim alone, sending no colour at all.
// By default the terminal is driven without colours when NO_COLOR is set
// and not empty; a program that decides for itself says so before it opens
// the terminal.
enum : uint8_t {
  TERM_COLOURS_DEFAULT,  // terminfo's colours, none under NO_COLOR
  TERM_COLOURS_NONE,     // no colours, whatever terminfo says
  TERM_COLOURS_TERMINAL, // terminfo's colours, even under NO_COLOR
};
void term_colours_set(uint8_t colours);

// With this environment variable set (to anything), each render that leaves
// the program waiting for a key ends with TERM_IDLE_MARKER, a device control
// string terminals ignore, so that tests know when the screen is complete
// without sleeping.
#define TERM_IDLE_MARKER_VARIABLE "ZORVIK_TERM_IDLE_MARKER"
#define TERM_IDLE_MARKER "\x1bP+zorvik-idle\x1b\\"
