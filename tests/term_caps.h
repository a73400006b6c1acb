// Capabilities of an xterm-like terminal, built by hand for the output
// writer's tests and benchmark (which have no terminfo entry to read):
// DECSCUSR cursor shapes, civis/cnorm, and, when line_letters is not empty,
// the DEC line-drawing set for those VT100 letters.
#pragma once

#include "platform/term_output.h"

inline Term_caps term_caps_xterm(uint8_t colors, bool utf8, const char *line_letters = "") {
  Term_caps caps = {};
  caps.colors = colors;
  caps.utf8 = utf8;
  for (const char *letter = line_letters; *letter; ++letter)
    caps.acs[static_cast<int>(*letter)] = *letter;
  caps.acs_on = *line_letters ? "\x1b(0" : "";
  caps.acs_off = *line_letters ? "\x1b(B" : "";
  caps.cursor_show = "\x1b[?25h";
  caps.cursor_hide = "\x1b[?25l";
  caps.cursor_shape[TERM_CURSOR_HIDDEN] = "";
  caps.cursor_shape[TERM_CURSOR_UNDERLINE] = "\x1b[3 q";
  caps.cursor_shape[TERM_CURSOR_HALF] = "\x1b[5 q";
  caps.cursor_shape[TERM_CURSOR_BLOCK] = "\x1b[1 q";
  return caps;
}
