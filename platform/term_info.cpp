/*
 * Wraps the terminfo library's current entry: loading must come before the look-ups, which fold
 * the library's different failure values into null, -1 or false.
 */
#include "platform/term_info.h"

#include <cctype>
#include <cstring>

#include <curses.h>
#include <term.h>

int term_info_load(const char *name, int fd) {
  int status = 0;
  // Passing &status makes setupterm return on failure; given null it would print a message and
  // exit.
  if (setupterm(name, fd, &status) == OK)
    return 1;
  return status == 0 ? 0 : -1;
}

void term_info_release(void) {
  // Detaching before freeing leaves the library no dangling entry, and a second release finds null
  // and does nothing.
  if (TERMINAL *entry = set_curterm(nullptr))
    del_curterm(entry);
}

const char *term_info_string(const char *capability) {
  const char *value = tigetstr(capability);
  return value == reinterpret_cast<char *>(-1) ? nullptr : value;
}

int term_info_number(const char *capability) {
  int value = tigetnum(capability);
  // tigetnum answers -2 for a name that is not numeric, -1 for an absent value.
  return value < 0 ? -1 : value;
}

bool term_info_flag(const char *capability) { return tigetflag(capability) > 0; }

const char *term_info_apply(const char *value, int parameter) { return tiparm(value, parameter); }

const char *term_info_apply2(const char *value, int first, int second) {
  return tiparm(value, first, second);
}

namespace {

// The length of the padding mark at text ("$<" digits, an optional decimal
// part, then "*" and "/" in any order, then ">"), or 0 when there is none.
size_t padding_length(const char *text) {
  if (text[0] != '$' || text[1] != '<')
    return 0;
  size_t i = 2;
  size_t digits = 0;
  while (isdigit(static_cast<unsigned char>(text[i])))
    ++i, ++digits;
  if (text[i] == '.')
    for (++i; isdigit(static_cast<unsigned char>(text[i]));)
      ++i, ++digits;
  bool star = false, slash = false;
  for (;; ++i) {
    if (text[i] == '*' && !star)
      star = true;
    else if (text[i] == '/' && !slash)
      slash = true;
    else
      break;
  }
  // Digits count on either side of the point: $<.5> gives 5, while $<*> gives 0.
  return digits > 0 && text[i] == '>' ? i + 1 : 0;
}

} // namespace

void term_info_padding_strip(char *text) {
  // The write position never passes the read position, so shortening in place is sound.
  char *to = text;
  for (const char *from = text; *from;) {
    size_t mark = padding_length(from);
    if (mark > 0) {
      from += mark;
      continue;
    }
    *to++ = *from++;
  }
  *to = 0;
}
