#include "app/dialog/keyboard.h"

#include <cstdlib>

#include "lib/keycode.h"
#include "platform/pc.h"

static bool program_ending = false;
static Keyboard_resize_handler resize_handler = nullptr;
static Keyboard_mouse_handler mouse_handler = nullptr;

void program_exit(int status) {
  program_ending = true;
  exit(status);
}

void keyboard_handlers_set(Keyboard_resize_handler resize, Keyboard_mouse_handler mouse) {
  resize_handler = resize;
  mouse_handler = mouse;
}

// Hands an event to its handler: true with the key it stands for in code,
// false when it was handled without one.
static bool event_key(uint16_t *code) {
  if (*code == PC_EVENT_RESIZE) {
    if (resize_handler != nullptr)
      resize_handler();
    return false;
  }
  if (*code == PC_EVENT_MOUSE) {
    *code = mouse_handler != nullptr ? mouse_handler() : 0;
    return *code != 0;
  }
  return true;
}

uint16_t get_key() {
  uint16_t code = 0;
  while (pc_key_read(&code) == 0)
    if (event_key(&code))
      return code;
  if (!program_ending)
    program_exit(1);
  return KEY_ESC;
}

bool keyboard_key_waiting() {
  uint16_t code = 0;
  return pc_key_check(&code) != 0;
}

bool keyboard_escape_waiting() {
  uint16_t code = 0;
  if (pc_key_check(&code) == 0 || code != KEY_ESC)
    return false;
  pc_key_read(&code);
  return true;
}
