// The one keyboard read and the one way out of the program, at the bottom of
// the application so every dialog and screen can wait for a key or end the
// run without reaching up into start-up.
//
// Every way the program ends (Quit, a fatal error, the usage text, the
// keyboard going away) goes through program_exit, so the exit routines run
// once; a key asked for while they run answers Esc instead of ending the
// program a second time.
#pragma once

#include <cstdint>

// Waits for a key: scan code in the high byte, character in the low one.
// When no key can ever come (end of input) the program ends with status 1;
// asked while the program is already ending, it answers Esc.
uint16_t get_key();

// Ends the program with status through the exit routines. Does not return.
[[noreturn]] void program_exit(int status);
