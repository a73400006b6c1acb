#include "app/dialog/keyboard.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "lib/keycode.h"
#include "platform/pc.h"

static bool program_ending = false;
static Keyboard_resize_handler resize_handler = nullptr;
static Keyboard_mouse_handler mouse_handler = nullptr;
static Keyboard_wait_hook wait_hook = nullptr;
// The wait hook has been called for the wait that goes on now (a key
// asked for, or a look for one between keys), and not again until a key
// is handed out.
static bool wait_begun = false;
// A resize handled while long work ran still owes its working-clear call.
static bool resize_owed = false;
static Keyboard_notice_end notice_end = nullptr;
static std::chrono::steady_clock::time_point notice_since;
// Keys typed ahead of an Esc that long work looked for: taken from the
// input to reach the Esc, they are still the next keys, in their order.
static uint16_t typed_ahead[16];
static size_t typed_ahead_count = 0;

void program_exit(int status) {
  program_ending = true;
  exit(status);
}

void keyboard_handlers_set(Keyboard_resize_handler resize, Keyboard_mouse_handler mouse) {
  resize_handler = resize;
  mouse_handler = mouse;
}

void keyboard_wait_hook_set(Keyboard_wait_hook hook) { wait_hook = hook; }

static void notice_over() {
  Keyboard_notice_end end = notice_end;
  notice_end = nullptr;
  if (end != nullptr)
    end();
}

void keyboard_notice(Keyboard_notice_end end) {
  notice_over();
  notice_end = end;
  notice_since = std::chrono::steady_clock::now();
}

// While a notice shows, waits for a key to come or its time to end; the key
// (or an event) is left for the read. The key check answers at once, so the
// wait looks every NOTICE_LOOK_MS: no key waits longer than that for it.
static void notice_wait() {
  constexpr long NOTICE_LOOK_MS = 10;
  uint16_t code = 0;
  while (notice_end != nullptr && pc_key_check(&code) == 0) {
    auto shown = std::chrono::steady_clock::now() - notice_since;
    if (shown >= std::chrono::milliseconds(KEYBOARD_NOTICE_MS)) {
      notice_over();
      return;
    }
    struct timespec look = {0, NOTICE_LOOK_MS * 1000000L};
    nanosleep(&look, nullptr);
  }
}

// The press of any button stands for a key; releases and drags for none.
static uint16_t mouse_press() {
  Pc_mouse report;
  return pc_mouse_last(&report) == 0 && report.action == PC_MOUSE_PRESS ? PC_EVENT_MOUSE : 0;
}

// Hands an event to its handler: true with the key it stands for in code,
// false when it was handled without one.
static bool event_key(uint16_t *code) {
  if (*code == PC_EVENT_RESIZE) {
    resize_owed = false;
    if (resize_handler != nullptr)
      resize_handler(false);
    return false;
  }
  if (*code == PC_EVENT_MOUSE) {
    *code = mouse_handler != nullptr ? mouse_handler() : 0;
    return *code != 0;
  }
  return true;
}

static void wait_begin() {
  if (!wait_begun && wait_hook != nullptr)
    wait_hook();
  wait_begun = true;
}

// A key goes to the loop that asked for it: a notice on show ends with it.
static uint16_t key_handed_out(uint16_t code) {
  notice_over();
  wait_begun = false;
  return code;
}

uint16_t get_key() {
  wait_begin();
  uint16_t code = 0;
  if (resize_owed) {
    code = PC_EVENT_RESIZE;
    event_key(&code);
  }
  if (typed_ahead_count > 0) {
    code = typed_ahead[0];
    typed_ahead_count--;
    std::copy(typed_ahead + 1, typed_ahead + 1 + typed_ahead_count, typed_ahead);
    return key_handed_out(code);
  }
  notice_wait();
  while (pc_key_read(&code) == 0)
    if (event_key(&code))
      return key_handed_out(code);
  if (!program_ending)
    program_exit(1);
  wait_begun = false;
  return KEY_ESC;
}

uint16_t get_any_key() {
  Keyboard_mouse_handler kept = mouse_handler;
  mouse_handler = mouse_press;
  uint16_t code = get_key();
  mouse_handler = kept;
  return code;
}

bool keyboard_key_waiting() {
  if (typed_ahead_count > 0)
    return true;
  uint16_t code = 0;
  while (pc_key_check(&code) == 1) {
    if (code != PC_EVENT_RESIZE && code != PC_EVENT_MOUSE)
      return true;
    // A resize is taken as the next key's read would take it, and so is a
    // mouse report: one that stands for a key keeps it for that read, one
    // that stands for none (a motion, a click on the backdrop) lets the
    // work between keys go on.
    if (code == PC_EVENT_MOUSE)
      wait_begin();
    pc_key_read(&code);
    if (event_key(&code) && typed_ahead_count < std::size(typed_ahead)) {
      typed_ahead[typed_ahead_count++] = code;
      return true;
    }
  }
  return false;
}

bool keyboard_escape_waiting() {
  uint16_t code = 0;
  while (typed_ahead_count < std::size(typed_ahead) && pc_key_check(&code) == 1) {
    pc_key_read(&code);
    if (code == KEY_ESC)
      return true;
    if (code == PC_EVENT_RESIZE && resize_handler != nullptr) {
      resize_owed = true;
      resize_handler(true);
    } else if (code != PC_EVENT_RESIZE && code != PC_EVENT_MOUSE) {
      typed_ahead[typed_ahead_count++] = code;
    }
  }
  return false;
}
