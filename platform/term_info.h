// Terminfo look-ups for the terminal backend, kept apart because the
// terminfo headers define every capability name as a macro (columns, lines,
// bell, ...), which would clash with ordinary names elsewhere.
//
// One terminal entry is loaded at a time; the strings returned belong to it
// and stay valid until term_info_release.
#pragma once

// Loading: 1 when loaded, 0 when terminfo does not know the terminal type,
// -1 when no terminfo database was found.
int term_info_load(const char *name, int fd);
void term_info_release(void);

// Capabilities: null / -1 / false when the entry lacks them.
const char *term_info_string(const char *capability);
int term_info_number(const char *capability);
bool term_info_flag(const char *capability);
// A parameterised string with one parameter applied, or null.
const char *term_info_apply(const char *value, int parameter);
const char *term_info_apply2(const char *value, int first, int second);

// Padding marks ($<5>, $<2*>, $<5/>, $<1.5*/>) are delays for real serial
// terminals that the terminfo library would turn into pauses; a terminal on
// a pseudo-terminal or a network link needs none, and sent as they stand they
// show up as text. This removes every well-formed mark from text, in place,
// and leaves anything else that begins with "$<" alone.
void term_info_padding_strip(char *text);
