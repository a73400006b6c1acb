// e2e_paint: the end-to-end tests' stand-in for a screen program. It paints
// known cells straight into video memory through the PC services and changes
// the cursor or the screen on keys, so that the tests can check what the
// terminal backend puts on the terminal.
//
// Screen: row 0 "Hello" in 1Eh; row 1 a double frame corner, line and
// corner, a space and the face glyph (01h) in 07h; row 2 U in 01h, B in 0Fh,
// R in 70h. Cursor at row 5, column 10, underline.
// Keys: b block, h half, u underline, i hidden cursor, m cursor to row 6,
// column 20, x puts X in 4Fh at row 3, c puts E2E_PAINT_CLIPBOARD on the
// clipboard (and "copied" or "refused" on row 4), e shows errno on row 4
// ("errno 0": the key reads left none behind), a aborts, s raises SIGSEGV,
// q ends with status 0. End of input ends with status 1.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc.h"
#include "platform/term.h"
#include "tests/e2e/paint.h"

namespace {

uint16_t video_segment() {
  Pc_registers regs = {0x0F00, 0, 0, 0};
  pc_video(&regs);
  return pc_low(regs.ax) == 7 ? PC_SEGMENT_MONO : PC_SEGMENT_COLOR;
}

uint16_t columns() {
  Pc_registers regs = {0x0F00, 0, 0, 0};
  pc_video(&regs);
  return pc_high(regs.ax);
}

void put(int row, int column, const char *text, uint8_t attribute) {
  size_t length = strlen(text);
  uint8_t *cells =
      pc_memory(video_segment(), (static_cast<uint32_t>(row) * columns() + column) * 2, length * 2);
  if (!cells)
    return;
  for (size_t i = 0; i < length; ++i) {
    cells[2 * i] = static_cast<uint8_t>(text[i]);
    cells[2 * i + 1] = attribute;
  }
}

void cursor_shape(uint16_t lines) {
  Pc_registers regs = {0x0100, 0, lines, 0};
  pc_video(&regs);
}

void cursor_move(uint8_t row, uint8_t column) {
  Pc_registers regs = {0x0200, 0, 0, pc_word(row, column)};
  pc_video(&regs);
}

} // namespace

int main() {
  pc_backend_install(term_backend());
  if (pc_open() != 0)
    return 1;
  put(0, 0, "Hello", 0x1E);
  put(1, 0, "\xC9\xCD\xBB \x01", 0x07);
  put(2, 0, "U", 0x01);
  put(2, 1, "B", 0x0F);
  put(2, 2, "R", 0x70);
  cursor_move(5, 10);
  cursor_shape(0x0E0F);
  errno = 0;
  for (;;) {
    uint16_t code;
    if (pc_key_read(&code) != 0) {
      pc_close();
      return 1;
    }
    switch (static_cast<char>(code & 0xFF)) {
    case 'b': cursor_shape(0x000F); break;
    case 'h': cursor_shape(0x080F); break;
    case 'u': cursor_shape(0x0E0F); break;
    case 'i': cursor_shape(0x2000); break;
    case 'm': cursor_move(6, 20); break;
    case 'x': put(3, 0, "X", 0x4F); break;
    case 'c': {
      const char text[] = E2E_PAINT_CLIPBOARD;
      bool asked =
          pc_clipboard_write(reinterpret_cast<const uint8_t *>(text), sizeof text - 1) == 0;
      put(4, 0, asked ? "copied " : "refused", 0x07);
      break;
    }
    case 'e': {
      char text[32];
      snprintf(text, sizeof text, "errno %-3d", errno);
      put(4, 0, text, 0x07);
      break;
    }
    case 'a': abort();
    case 's': raise(SIGSEGV); break;
    case 'q': pc_close(); return 0;
    default: break;
    }
  }
}
