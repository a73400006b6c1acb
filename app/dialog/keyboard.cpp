#include "app/dialog/keyboard.h"

#include <cstdlib>

#include "lib/keycode.h"
#include "platform/pc.h"

static bool program_ending = false;

void program_exit(int status) {
  program_ending = true;
  exit(status);
}

uint16_t get_key() {
  uint16_t code = 0;
  if (pc_key_read(&code) == 0)
    return code;
  if (!program_ending)
    program_exit(1);
  return KEY_ESC;
}
