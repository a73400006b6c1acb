// zorvik-keys: shows the BIOS key code and name of every key pressed, as
// Zorvik receives it from the terminal, until Esc is pressed twice in a row.
// It draws straight into the emulated screen through the PC services, with
// the same terminal backend Zorvik uses, so what it shows is what Zorvik gets.
//
// Screen: the title on row 0, the last key on row 2 (code and name), the
// keys before it from row 4 down, newest first.
#include <cstdio>
#include <cstring>

#include "platform/pc.h"
#include "platform/term.h"
#include "platform/term_keys.h"

namespace {

constexpr uint16_t ESC_KEY = 0x011B;
constexpr uint8_t TITLE_ATTRIBUTE = 0x1F;   // bright white on blue
constexpr uint8_t TEXT_ATTRIBUTE = 0x07;
constexpr uint8_t LAST_ATTRIBUTE = 0x0E;    // yellow
constexpr int LAST_ROW = 2;
constexpr int HISTORY_ROW = 4;

struct Screen {
  uint16_t segment;
  int rows;
  int columns;
};

Screen screen_of_bios() {
  Pc_registers regs = {0x0F00, 0, 0, 0};
  pc_video(&regs);
  Screen screen;
  screen.segment = pc_low(regs.ax) == 7 ? PC_SEGMENT_MONO : PC_SEGMENT_COLOR;
  screen.columns = pc_high(regs.ax);
  screen.rows = pc_peek_byte(PC_SEGMENT_BDA, PC_BDA_ROWS_MINUS_ONE) + 1;
  return screen;
}

uint8_t *row_cells(const Screen &screen, int row) {
  return pc_memory(screen.segment, static_cast<uint32_t>(row) * screen.columns * 2,
                   static_cast<size_t>(screen.columns) * 2);
}

// Writes text at the start of a row, padded with spaces to the row's end.
void put_row(const Screen &screen, int row, const char *text, uint8_t attribute) {
  if (row >= screen.rows)
    return;
  uint8_t *cells = row_cells(screen, row);
  if (!cells)
    return;
  size_t length = strlen(text);
  for (int column = 0; column < screen.columns; ++column) {
    cells[2 * column] = static_cast<size_t>(column) < length ? static_cast<uint8_t>(text[column]) : ' ';
    cells[2 * column + 1] = attribute;
  }
}

void hide_cursor() {
  Pc_registers regs = {0x0100, 0, 0x3000, 0};
  pc_video(&regs);
}

void describe(uint16_t code, char *line, size_t size) {
  char name[32];
  term_keys_name(code, name, sizeof name);
  snprintf(line, size, "%04X  %s", code, name);
}

// The history moves down one row; the key that was last goes on top of it.
void push_history(const Screen &screen, const char *line) {
  for (int row = screen.rows - 1; row > HISTORY_ROW; --row) {
    uint8_t *to = row_cells(screen, row);
    uint8_t *from = row_cells(screen, row - 1);
    if (to && from)
      memcpy(to, from, static_cast<size_t>(screen.columns) * 2);
  }
  put_row(screen, HISTORY_ROW, line, TEXT_ATTRIBUTE);
}

void draw_frame(const Screen &screen) {
  for (int row = 0; row < screen.rows; ++row)
    put_row(screen, row, "", TEXT_ATTRIBUTE);
  put_row(screen, 0, " zorvik-keys: press any key to see its code; Esc twice ends", TITLE_ATTRIBUTE);
  put_row(screen, LAST_ROW, "Last key:  (none yet)", LAST_ATTRIBUTE);
  hide_cursor();
}

} // namespace

int main(int argc, char **) {
  if (argc > 1) {
    fprintf(stderr, "usage: zorvik-keys\n");
    return 1;
  }
  pc_backend_install(term_backend());
  if (pc_open() != 0)
    return 1;
  Screen screen = screen_of_bios();
  draw_frame(screen);
  uint16_t previous = 0;
  char last[80] = "";
  int status = 0;
  for (;;) {
    uint16_t code;
    if (pc_key_read(&code) != 0) {
      status = 1; // end of input or hang-up
      break;
    }
    if (code == ESC_KEY && previous == ESC_KEY)
      break;
    if (last[0])
      push_history(screen, last);
    describe(code, last, sizeof last);
    char line[96];
    snprintf(line, sizeof line, "Last key:  %s", last);
    put_row(screen, LAST_ROW, line, LAST_ATTRIBUTE);
    previous = code;
  }
  pc_close();
  return status;
}
