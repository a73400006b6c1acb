/*
 * Forwards PC services to the one installed backend and answers with a fixed value, or does
 * nothing, while there is none. Keys have a second source, a ring of written keys that is emptied
 * before the backend is asked for one. Memory reads and writes share one conversion from segment
 * and offset to a linear address.
 */
#include "platform/pc.h"

static const Pc_backend *installed;

// The keyboard buffer of INT 16h AH = 05h: room for a click's moves over the
// tallest list a 255-row screen can show.
enum { KEYBOARD_BUFFER_SIZE = 256 };
static uint16_t key_buffer[KEYBOARD_BUFFER_SIZE];
// A length instead of a tail index keeps empty (0) and full (256) apart with every slot in use.
static unsigned key_buffer_head, key_buffer_length;

const Pc_backend *pc_backend_install(const Pc_backend *backend) {
  const Pc_backend *previous = installed;
  installed = backend;
  // Drops waiting keys, so none written under the previous backend is read under the new one.
  key_buffer_head = key_buffer_length = 0;
  return previous;
}

const Pc_backend *pc_backend(void) { return installed; }

int pc_open(void) { return installed ? installed->open() : -1; }

void pc_close(void) {
  if (installed)
    installed->close();
}

void pc_video(Pc_registers *regs) {
  if (installed)
    installed->video(regs);
}

int pc_key_read(uint16_t *code) {
  if (!installed)
    return -1;
  if (key_buffer_length == 0)
    return installed->key_read(code);
  *code = key_buffer[key_buffer_head];
  key_buffer_head = (key_buffer_head + 1) % KEYBOARD_BUFFER_SIZE;
  --key_buffer_length;
  return 0;
}

// A key written to the buffer is the one waiting before any the backend holds.
int pc_key_check(uint16_t *code) {
  if (!installed)
    return 0;
  if (key_buffer_length == 0)
    return installed->key_check(code);
  *code = key_buffer[key_buffer_head];
  // Head and length stay as they are, so the next read returns this same key.
  return 1;
}

int pc_key_write(uint16_t code) {
  // A full buffer refuses the new key rather than overwrite the oldest one.
  if (!installed || key_buffer_length == KEYBOARD_BUFFER_SIZE)
    return -1;
  // First slot after the waiting keys: head 250 with 10 waiting gives 260 % 256 = 4.
  key_buffer[(key_buffer_head + key_buffer_length) % KEYBOARD_BUFFER_SIZE] = code;
  ++key_buffer_length;
  return 0;
}

int pc_mouse_last(Pc_mouse *report) { return installed ? installed->mouse_last(report) : -1; }

int pc_clipboard_write(const uint8_t *text, size_t length) {
  if (!installed || length > PC_CLIPBOARD_MAX)
    return -1;
  return installed->clipboard(text, length);
}

uint8_t *pc_memory(uint16_t segment, uint32_t offset, size_t length) {
  if (!installed)
    return nullptr;
  // B800h:0010h becomes B8010h.
  return installed->memory(static_cast<uint32_t>(segment) * 16 + offset, length);
}

uint8_t pc_peek_byte(uint16_t segment, uint16_t offset) {
  const uint8_t *p = pc_memory(segment, offset, 1);
  return p ? *p : 0;
}

uint16_t pc_peek_word(uint16_t segment, uint16_t offset) {
  const uint8_t *p = pc_memory(segment, offset, 2);
  // Low byte first: D4h, 03h gives 03D4h.
  return p ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : 0;
}

void pc_poke_byte(uint16_t segment, uint16_t offset, uint8_t value) {
  uint8_t *p = pc_memory(segment, offset, 1);
  if (p)
    *p = value;
}

// Without a backend all bits read as set, whereas the peeks give 0.
uint8_t pc_port_in(uint16_t port) { return installed ? installed->port_in(port) : 0xFF; }

void pc_interrupts_disable(void) {}
void pc_interrupts_enable(void) {}

void pc_tone(unsigned hertz, unsigned milliseconds) {
  if (installed)
    installed->tone(hertz, milliseconds);
}
