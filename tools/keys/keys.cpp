// zorvik-keys: shows the BIOS key code and name of every key pressed, as
// Zorvik receives it from the terminal, until Esc is pressed twice in a row.
// It draws straight into the emulated screen through the PC services, with
// the same terminal backend Zorvik uses, so what it shows is what Zorvik gets.
//
// Screen: the title on row 0, the last key on row 2 (code and name), the
// keys before it from row 4 down, newest first. A sequence the decoder does
// not understand (and drops) takes a key's place as "not understood:" and
// its bytes, which is what a report of a missing key needs.
#include <cstdio>
#include <cstring>

#include "cli/options.h"
#include "lib/keycode.h"
#include "platform/pc.h"
#include "platform/term.h"
#include "platform/term_keys.h"

namespace {

constexpr uint8_t TITLE_ATTRIBUTE = 0x1F; // bright white on blue
constexpr uint8_t TEXT_ATTRIBUTE = 0x07;
constexpr uint8_t LAST_ATTRIBUTE = 0x0E; // yellow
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
    cells[2 * column] =
        static_cast<size_t>(column) < length ? static_cast<uint8_t>(text[column]) : ' ';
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

// Bytes as a person reads them: Esc, printable characters, hex for the rest.
void describe_bytes(const uint8_t *bytes, size_t length, char *line, size_t size) {
  size_t used = static_cast<size_t>(snprintf(line, size, "not understood:"));
  for (size_t i = 0; i < length && used < size; ++i) {
    int n = bytes[i] == 0x1B ? snprintf(line + used, size - used, " Esc")
            : bytes[i] > 0x20 && bytes[i] < 0x7F
                ? snprintf(line + used, size - used, " %c", bytes[i])
                : snprintf(line + used, size - used, " %02X", bytes[i]);
    used += static_cast<size_t>(n);
  }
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
  put_row(screen, 0, " zorvik-keys: press any key to see its code; Esc twice ends",
          TITLE_ATTRIBUTE);
  put_row(screen, LAST_ROW, "Last key:  (none yet)", LAST_ATTRIBUTE);
  hide_cursor();
}

// What the screen shows between keys.
struct Shown {
  Screen screen;
  char last[80];     // the last key's line, "" before the first
  uint16_t previous; // the last key's code, 0 after a dropped sequence
};

Shown shown;

void show(const char *line) {
  if (shown.last[0])
    push_history(shown.screen, shown.last);
  snprintf(shown.last, sizeof shown.last, "%s", line);
  char row[96];
  snprintf(row, sizeof row, "Last key:  %s", line);
  put_row(shown.screen, LAST_ROW, row, LAST_ATTRIBUTE);
}

void show_dropped(const uint8_t *bytes, size_t length) {
  char line[80];
  describe_bytes(bytes, length, line, sizeof line);
  show(line);
  shown.previous = 0;
}

const char usage_text[] = "usage: zorvik-keys [-h | --help | --version]\n";

} // namespace

int main(int argc, char **argv) {
  int told = cli_plain_front(argc, argv, "zorvik-keys", usage_text,
                             "Shows the PC key code and name of every key pressed, as Zorvik gets "
                             "it\nfrom this terminal; Esc twice in a row ends it.\n");
  if (told >= 0)
    return told;
  pc_backend_install(term_backend());
  if (pc_open() != 0)
    return 1;
  shown.screen = screen_of_bios();
  draw_frame(shown.screen);
  term_dropped_hook(show_dropped);
  int status = 0;
  for (;;) {
    uint16_t code;
    if (pc_key_read(&code) != 0) {
      status = 1; // end of input or hang-up
      break;
    }
    if (code == PC_EVENT_RESIZE)
      continue; // not a key: the frame keeps the size it was drawn at
    if (code == KEY_ESC && shown.previous == KEY_ESC)
      break;
    char line[80];
    describe(code, line, sizeof line);
    show(line);
    shown.previous = code;
  }
  pc_close();
  return status;
}
