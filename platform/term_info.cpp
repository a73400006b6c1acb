#include "platform/term_info.h"

#include <curses.h>
#include <term.h>

int term_info_load(const char *name, int fd) {
  int status = 0;
  if (setupterm(name, fd, &status) == OK)
    return 1;
  return status == 0 ? 0 : -1;
}

void term_info_release(void) {
  if (TERMINAL *entry = set_curterm(nullptr))
    del_curterm(entry);
}

const char *term_info_string(const char *capability) {
  const char *value = tigetstr(capability);
  return value == reinterpret_cast<char *>(-1) ? nullptr : value;
}

int term_info_number(const char *capability) {
  int value = tigetnum(capability);
  return value < 0 ? -1 : value;
}

bool term_info_flag(const char *capability) { return tigetflag(capability) > 0; }

const char *term_info_apply(const char *value, int parameter) { return tiparm(value, parameter); }
