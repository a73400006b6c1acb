// The one keyboard read and the one way out of the program, at the bottom of
// the application so every dialog and screen can wait for a key or end the
// run without reaching up into start-up.
//
// The read also takes the events that arrive between keys (the screen
// resized, a mouse report) and hands each to the handler the program set for
// it, so every loop that waits for a key sees them handled without knowing
// them. Every way the program ends (Quit, a fatal error, the usage text, the
// keyboard going away) goes through program_exit, so the exit routines run
// once; a key asked for while they run answers Esc instead of ending the
// program a second time.
#pragma once

#include <cstdint>

// Waits for a key: scan code in the high byte, character in the low one.
// When no key can ever come (end of input) the program ends with status 1;
// asked while the program is already ending, it answers Esc.
uint16_t get_key();

// Waits for any key, as a window does that any key closes: the key, or
// PC_EVENT_MOUSE for a mouse press (a click or a wheel notch), which counts
// as that key and goes to no window behind. Other mouse reports are let go.
uint16_t get_any_key();

// Whether an Esc is waiting, without waiting for one: it is then taken; the
// keys typed before it are kept for the next get_key, in their order (up to
// sixteen of them; past those the look stops). Long work calls it
// now and then, so the events that wait are taken here too: a resize is
// handed to the handler with working set (and again, working clear, before
// the next key is read), and a mouse report is dropped.
bool keyboard_escape_waiting();

// Whether a key is waiting, without taking it, for a loop that works
// between keys. A resize or a mouse report waiting is taken and handed to
// its handler as get_key would: a report that stands for a key (a click
// that chooses, say) keeps it for the next get_key and counts as waiting;
// one that stands for none, like a resize, lets the look go on.
bool keyboard_key_waiting();

// A notice on the screen (the help bar's "Copied") that lasts for a
// moment: until the next key, and KEYBOARD_NOTICE_MS at most. end is called
// once: when the time is up while get_key waits, or as get_key returns the
// next key, before the screen acts on it. A notice still showing is ended
// first; null sets none.
typedef void (*Keyboard_notice_end)(void);
inline constexpr unsigned KEYBOARD_NOTICE_MS = 1500;
void keyboard_notice(Keyboard_notice_end end);

// Ends the program with status through the exit routines. Does not return.
[[noreturn]] void program_exit(int status);

// Events between keys
// Called when the screen has changed size: before the next key is read,
// with working false; or while long work looks at the keyboard, with
// working true, when nothing that reads what the work is reading may be
// drawn again (the lists wait for the call that follows, before the next
// key).
typedef void (*Keyboard_resize_handler)(bool working);
// Called with a PC_EVENT_MOUSE: the key code the report stands for (a
// click that chooses acts as Enter, say), or 0 when it needs no key.
typedef uint16_t (*Keyboard_mouse_handler)(void);
// Sets the handlers (null: the event is ignored); returns nothing.
void keyboard_handlers_set(Keyboard_resize_handler resize, Keyboard_mouse_handler mouse);
// Called each time get_key begins to wait (null: nothing is).
typedef void (*Keyboard_wait_hook)(void);
void keyboard_wait_hook_set(Keyboard_wait_hook hook);
