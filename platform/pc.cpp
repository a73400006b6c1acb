#include "platform/pc.h"

static const Pc_backend *installed;

const Pc_backend *pc_backend_install(const Pc_backend *backend) {
  const Pc_backend *previous = installed;
  installed = backend;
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

int pc_key_read(uint16_t *code) { return installed ? installed->key_read(code) : -1; }
int pc_key_check(uint16_t *code) { return installed ? installed->key_check(code) : 0; }

uint8_t *pc_memory(uint16_t segment, uint32_t offset, size_t length) {
  if (!installed)
    return nullptr;
  return installed->memory(static_cast<uint32_t>(segment) * 16 + offset, length);
}

uint8_t pc_peek_byte(uint16_t segment, uint16_t offset) {
  const uint8_t *p = pc_memory(segment, offset, 1);
  return p ? *p : 0;
}

uint16_t pc_peek_word(uint16_t segment, uint16_t offset) {
  const uint8_t *p = pc_memory(segment, offset, 2);
  return p ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : 0;
}

void pc_poke_byte(uint16_t segment, uint16_t offset, uint8_t value) {
  uint8_t *p = pc_memory(segment, offset, 1);
  if (p)
    *p = value;
}

uint8_t pc_port_in(uint16_t port) { return installed ? installed->port_in(port) : 0xFF; }

void pc_interrupts_disable(void) {}
void pc_interrupts_enable(void) {}

void pc_tone(unsigned hertz, unsigned milliseconds) {
  if (installed)
    installed->tone(hertz, milliseconds);
}
