/*
 * Simulates a PC in memory behind the Pc_backend table, so that code written against that
 * interface runs without real hardware. One Machine holds everything, and its mode, geometry, page
 * and cursor live in the simulated BIOS data area, which the video services write and both the
 * cell lookups and the inspection functions read back. simpc_install() builds the machine and must
 * come first; until then the backend refuses its calls or ignores them, and the inspection
 * functions answer empty values. Keys, mouse reports and size changes share one queue: reading a
 * key consumes its front entry, while a size change takes effect only at the next video service
 * 0Fh. Video calls, tones, clipboard texts and port reads are recorded for later inspection.
 */
#include "platform/simpc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

// BIOS data area offsets beyond those pc.h names; the simulated BIOS keeps
// its whole state there, as the real one does, so tests that peek at the data
// area see what the services did.
enum : uint16_t {
  BDA_MODE = 0x0049,
  BDA_COLUMNS = 0x004A,          // word
  BDA_PAGE_START = 0x004E,       // word
  BDA_CURSOR_POSITIONS = 0x0050, // 8 words, column in the low byte
  BDA_CURSOR_SHAPE = 0x0060,     // word: end line low, start line high
  BDA_PAGE = 0x0062,
};

enum : uint32_t {
  MEMORY_SIZE = 0x100000,
  PAGES = 8,
  BLANK_ATTRIBUTE = 0x07,
  HERCULES_RETRACE_READS = 16, // port reads between changes of 3BAh bit 7
};

// One entry of the keyboard script: a key, a change of the screen's size
// (PC_EVENT_RESIZE with the size it brings), or the user waiting
// (SIMPC_IDLE).
struct Scripted_key {
  uint16_t code;
  // Zero except on a PC_EVENT_RESIZE entry, where both are at least 1.
  uint8_t rows, columns;
};

// Built anew by each simpc_install(), so the defaults here are what a fresh machine starts with;
// memory begins zeroed.
struct Machine {
  Simpc_config config;
  std::vector<uint8_t> memory = std::vector<uint8_t>(MEMORY_SIZE);
  // The scan lines now in effect; a font load divides them by the font's height to get the rows.
  unsigned scan_lines = 400;
  unsigned selected_scan_lines = 400; // applied at the next mode set
  unsigned rows = 25;
  std::deque<Scripted_key> keys;
  std::vector<Simpc_call> calls;
  std::vector<Simpc_tone> tones;
  std::vector<std::string> clipboard; // every text put on the clipboard, in order
  // The two read counters also drive the retrace bits, so the status a port returns depends only
  // on how often it was read.
  unsigned long reads_cga_status = 0;
  unsigned long reads_mono_status = 0;
  unsigned pending_rows = 0, pending_columns = 0; // a scripted size change
                                                  // that service 0Fh makes
  bool open = false;
  unsigned closes = 0;
  std::deque<Pc_mouse> mouse; // reports behind the PC_EVENT_MOUSE codes in keys
  Pc_mouse mouse_last = {};
  // Tells a report that was really read from the zeroed mouse_last of a fresh machine.
  bool mouse_seen = false;
};

// Null means no machine is installed; bda() and the helpers built on it dereference this without a
// check, so entry points test it first.
static std::unique_ptr<Machine> machine;

// Data area and memory access

static uint8_t &bda(uint16_t offset) { return machine->memory[PC_SEGMENT_BDA * 16u + offset]; }

// Words lie low byte first, as on the 8086: a width of 80 is 50h at 4Ah and 00h at 4Bh.
static uint16_t bda_word(uint16_t offset) {
  return static_cast<uint16_t>(bda(offset) | (bda(offset + 1) << 8));
}

static void bda_word_set(uint16_t offset, uint16_t value) {
  bda(offset) = pc_low(value);
  bda(offset + 1) = pc_high(value);
}

// Adapter facts

static bool adapter_is_monochrome(Simpc_adapter adapter) {
  // Relies on the order of Simpc_adapter: the four monochrome cards come first, ending with
  // SIMPC_HERCULES_INCOLOR.
  return adapter <= SIMPC_HERCULES_INCOLOR;
}

static bool adapter_has_ega_bios(Simpc_adapter adapter) {
  return adapter == SIMPC_EGA || adapter == SIMPC_VGA;
}

// Also relies on the enum order, and covers EGA, MCGA and VGA: the adapters whose BIOS records the
// row count and character height in the data area.
static bool adapter_keeps_rows(Simpc_adapter adapter) { return adapter >= SIMPC_EGA; }

static bool mode_is_text(uint8_t mode) { return mode <= 3 || mode == 7; }

static unsigned mode_columns(uint8_t mode) {
  switch (mode) {
  case 0:
  case 1:
  case 4:
  case 5:
  case 0x0D:
  case 0x13: return 40;
  default: return 80;
  }
}

static unsigned default_scan_lines(Simpc_adapter adapter) {
  switch (adapter) {
  case SIMPC_CGA: return 200;
  case SIMPC_MCGA:
  case SIMPC_VGA: return 400;
  default: return 350;
  }
}

// Gives the font that makes 25 rows out of the scan lines: 200 / 8, 350 / 14 and 400 / 16 are each
// 25.
static unsigned font_height_for(unsigned scan_lines) {
  return scan_lines == 200 ? 8 : scan_lines == 350 ? 14 : 16;
}

// The screen geometry the data area describes

static uint8_t current_mode(void) { return bda(BDA_MODE) & 0x7F; }
static unsigned current_columns(void) { return bda_word(BDA_COLUMNS); }

// Pages follow each other at the page length kept in the data area, so both the mode and that
// length must be set before an address is asked for. In mode 3 at 80x25 the length is 4096, and
// page 1 starts at B9000h.
static uint32_t page_linear(uint8_t page) {
  uint32_t segment = current_mode() == 7 ? PC_SEGMENT_MONO : PC_SEGMENT_COLOR;
  return segment * 16 + page * static_cast<uint32_t>(bda_word(PC_BDA_PAGE_LENGTH));
}

// The bounds check behind the cell accesses here: null in a graphics mode, outside the screen or
// past the end of memory, so callers must test the result. For page 1, row 1, column 2 at 80x25 in
// mode 3 the offset is 4096 + (80 + 2) * 2 = 4260 from B8000h.
static uint8_t *page_cell(uint8_t page, unsigned row, unsigned column) {
  if (!mode_is_text(current_mode()) || row >= machine->rows || column >= current_columns())
    return nullptr;
  uint32_t linear = page_linear(page) + (row * current_columns() + column) * 2;
  return linear + 2 <= MEMORY_SIZE ? &machine->memory[linear] : nullptr;
}

// Rewrites the size fields of the data area together. The mode byte must already be set, since a
// graphics mode gets a page length of 0. Cell contents are not moved, so whoever changes the width
// must clear or copy the screen.
static void set_geometry(unsigned rows, unsigned columns, unsigned char_height) {
  // Keeps rows - 1 within the byte that stores it.
  machine->rows = std::clamp(rows, 1u, 255u);
  bda_word_set(BDA_COLUMNS, static_cast<uint16_t>(columns));
  uint32_t bytes = machine->rows * columns * 2;
  // Rounds up: 80 x 25 x 2 = 4000 bytes become 4096, and 40 x 25 x 2 = 2000 become 2048.
  uint32_t page_length = (bytes + 2047) / 2048 * 2048; // whole 2 KiB blocks
  bda_word_set(PC_BDA_PAGE_LENGTH, mode_is_text(current_mode()) ? page_length : 0);
  // An MDA, Hercules or CGA BIOS leaves this byte 0, which a program has to read as 25 rows.
  // Another row count on those adapters is still stored, 43 rows as 42.
  bool old_bios = !adapter_keeps_rows(machine->config.adapter) && machine->rows == 25;
  bda(PC_BDA_ROWS_MINUS_ONE) = old_bios ? 0 : static_cast<uint8_t>(machine->rows - 1);
  bda_word_set(PC_BDA_CHAR_HEIGHT, adapter_keeps_rows(machine->config.adapter) ? char_height : 0);
}

// Page by page rather than as one block, so the gap between a page's last cell and the next page
// keeps its bytes.
static void clear_pages(void) {
  for (uint8_t page = 0; page < PAGES; ++page)
    for (unsigned row = 0; row < machine->rows; ++row)
      for (unsigned column = 0; column < current_columns(); ++column)
        if (uint8_t *cell = page_cell(page, row, column)) {
          cell[0] = ' ';
          cell[1] = BLANK_ATTRIBUTE;
        }
}

// A monochrome card sits at 3B4h and a CGA or MCGA at 3D4h whatever the
// mode; an EGA or VGA moves with it.
static void set_crt_port(uint8_t mode) {
  Simpc_adapter adapter = machine->config.adapter;
  bool mono = adapter_is_monochrome(adapter) || (adapter_has_ega_bios(adapter) && mode == 7);
  bda_word_set(PC_BDA_CRT_PORT, mono ? 0x3B4 : 0x3D4);
}

// BIOS video services

static void service_set_mode(Pc_registers *regs) {
  uint8_t mode = pc_low(regs->ax) & 0x7F;
  bool keep_memory = pc_low(regs->ax) & 0x80;
  bda(BDA_MODE) = mode;
  // Only bit 7, the no-clear request, is replaced; service 0Fh later reports it in bit 7 of AL.
  bda(PC_BDA_VIDEO_CONTROL) =
      static_cast<uint8_t>((bda(PC_BDA_VIDEO_CONTROL) & 0x7F) | (keep_memory ? 0x80 : 0));
  // Only a VGA honours a scan-line choice made through service 12h. After choosing 200 lines, a
  // mode set gives an 8-line font and still 25 rows.
  machine->scan_lines = machine->config.adapter == SIMPC_VGA
                            ? machine->selected_scan_lines
                            : default_scan_lines(machine->config.adapter);
  set_geometry(25, mode_columns(mode), font_height_for(machine->scan_lines));
  set_crt_port(mode);
  bda(BDA_PAGE) = 0;
  bda_word_set(BDA_PAGE_START, 0);
  for (uint8_t page = 0; page < PAGES; ++page)
    bda_word_set(BDA_CURSOR_POSITIONS + 2 * page, 0);
  bda_word_set(BDA_CURSOR_SHAPE, mode == 7 ? 0x0B0C : 0x0607);
  if (!keep_memory)
    clear_pages();
}

// Service 09h: writes CX copies of the character in AL with the attribute in BL, starting at the
// page's cursor, which does not move.
static void service_write_cells(Pc_registers *regs) {
  uint8_t page = pc_high(regs->bx) & (PAGES - 1);
  uint16_t position = bda_word(BDA_CURSOR_POSITIONS + 2 * page);
  // A linear index lets a run wrap to the next row. With 80 columns, the cursor at row 1, column
  // 78 and CX = 5, it goes from 158 to 162: two cells end row 1 and three begin row 2.
  unsigned index = pc_high(position) * current_columns() + pc_low(position);
  for (unsigned n = 0; n < regs->cx; ++n, ++index) {
    uint8_t *cell = page_cell(page, index / std::max(1u, current_columns()),
                              index % std::max(1u, current_columns()));
    // The run stops at the bottom of the page instead of spilling into the next one; in a graphics
    // mode nothing is written.
    if (!cell)
      break;
    cell[0] = pc_low(regs->ax);
    cell[1] = pc_low(regs->bx);
  }
}

static void service_load_font(Pc_registers *regs) {
  if (machine->config.adapter < SIMPC_EGA)
    return;
  unsigned height;
  // Masking with 0Fh treats 11h, 12h and 14h like 01h, 02h and 04h. Other values leave the screen
  // alone.
  switch (pc_low(regs->ax) & 0x0F) {
  case 0x01: height = 14; break;
  case 0x02: height = 8; break;
  case 0x04: height = 16; break;
  default: return;
  }
  // The scan lines stay and the rows follow: an 8-line font gives 400 / 8 = 50 rows on a VGA and
  // 350 / 8 = 43 on an EGA, the remainder being dropped. Nothing is cleared, and the unchanged
  // width keeps the active page's cells in place when it is page 0.
  set_geometry(machine->scan_lines / height, current_columns(), height);
}

static void service_ega(Pc_registers *regs) {
  uint8_t function = pc_low(regs->bx);
  if (function == 0x10 && adapter_has_ega_bios(machine->config.adapter)) {
    // Derived from the CRT port, which set_crt_port() moves with the mode, so an EGA or VGA in
    // mode 7 reports itself monochrome.
    bool mono = bda_word(PC_BDA_CRT_PORT) == 0x3B4;
    regs->bx = pc_word(mono ? 1 : 0, 3); // 256 KiB
    regs->cx = pc_word(0, machine->config.ega_switches);
  } else if (function == 0x30 && machine->config.adapter == SIMPC_VGA) {
    static const unsigned lines[] = {200, 350, 400};
    if (pc_low(regs->ax) < 3) {
      // Takes effect at the next mode set, not here, so a caller must follow it with service 00h.
      machine->selected_scan_lines = lines[pc_low(regs->ax)];
      // AL = 12h is how the caller learns the request was accepted; in the refused cases the
      // registers return unchanged.
      regs->ax = pc_word(pc_high(regs->ax), 0x12);
    }
  }
}

static void service_combination(Pc_registers *regs) {
  Simpc_adapter adapter = machine->config.adapter;
  // Leaving AL as it came tells the caller that the service is absent, since a BIOS that has it
  // answers 1Ah there.
  if (pc_low(regs->ax) != 0 || (adapter != SIMPC_MCGA && adapter != SIMPC_VGA))
    return;
  regs->ax = pc_word(pc_high(regs->ax), 0x1A);
  regs->bx = pc_word(0, machine->config.combination);
}

// Dispatches on AH. A service not listed changes nothing but is logged all the same.
static void backend_video(Pc_registers *regs) {
  if (!machine)
    return;
  // Copied before the switch because the services overwrite the registers in place.
  Simpc_call call{*regs, {}};
  uint8_t page = pc_high(regs->bx) & (PAGES - 1);
  switch (pc_high(regs->ax)) {
  case 0x00: service_set_mode(regs); break;
  case 0x01: bda_word_set(BDA_CURSOR_SHAPE, regs->cx); break;
  case 0x02: bda_word_set(BDA_CURSOR_POSITIONS + 2 * page, regs->dx); break;
  case 0x03:
    regs->dx = bda_word(BDA_CURSOR_POSITIONS + 2 * page);
    regs->cx = bda_word(BDA_CURSOR_SHAPE);
    break;
  case 0x09: service_write_cells(regs); break;
  case 0x0F:
    // A scripted size change waits for this service, so the program keeps its old geometry between
    // reading PC_EVENT_RESIZE and asking for the new size. Zero can mean none pending because
    // pushed sizes are at least 1.
    if (machine->pending_rows != 0) {
      simpc_resize(machine->pending_rows, machine->pending_columns);
      machine->pending_rows = machine->pending_columns = 0;
    }
    regs->ax = pc_word(static_cast<uint8_t>(current_columns()),
                       static_cast<uint8_t>(bda(BDA_MODE) | (bda(PC_BDA_VIDEO_CONTROL) & 0x80)));
    regs->bx = pc_word(bda(BDA_PAGE), pc_low(regs->bx));
    break;
  case 0x11: service_load_font(regs); break;
  case 0x12: service_ega(regs); break;
  case 0x1A: service_combination(regs); break;
  default: break;
  }
  call.out = *regs;
  machine->calls.push_back(call);
}

// The other services

static int backend_open(void) {
  if (!machine)
    return -1;
  if (machine->config.open_fails) {
    std::fputs("simulated PC: the screen cannot be taken over (as configured)\n", stderr);
    return -1;
  }
  machine->open = true;
  return 0;
}

static void backend_close(void) {
  if (!machine)
    return;
  machine->open = false;
  ++machine->closes;
}

// Takes the next entry of the script; -1, with the code untouched, when none is left.
static int backend_key_read(uint16_t *code) {
  // A program that reads is done with what it had to do: the wait is over.
  while (machine && !machine->keys.empty() && machine->keys.front().code == SIMPC_IDLE)
    machine->keys.pop_front();
  if (!machine || machine->keys.empty())
    return -1;
  Scripted_key key = machine->keys.front();
  machine->keys.pop_front();
  // The report becomes the last one only when its code is read, so backend_mouse_last() never runs
  // ahead of the script.
  if (key.code == PC_EVENT_MOUSE && !machine->mouse.empty()) {
    machine->mouse_last = machine->mouse.front();
    machine->mouse.pop_front();
    machine->mouse_seen = true;
  }
  if (key.code == PC_EVENT_RESIZE) {
    // Only one change is held: if two resize entries are read before a service 0Fh, the later one
    // wins.
    machine->pending_rows = key.rows;
    machine->pending_columns = key.columns;
  }
  *code = key.code;
  return 0;
}

static int backend_mouse_last(Pc_mouse *report) {
  if (!machine || !machine->mouse_seen)
    return -1;
  *report = machine->mouse_last;
  return 0;
}

// Looks without consuming. An idle entry at the front hides the keys behind it until
// backend_key_read() drops it, so a program that only polls never gets past it.
static int backend_key_check(uint16_t *code) {
  if (!machine || machine->keys.empty() || machine->keys.front().code == SIMPC_IDLE)
    return 0;
  *code = machine->keys.front().code;
  return 1;
}

static uint8_t *backend_memory(uint32_t linear, size_t length) {
  // The start is checked first so that the subtraction cannot wrap, and no sum of start and length
  // is formed that could overflow.
  if (!machine || linear > MEMORY_SIZE || length > MEMORY_SIZE - linear)
    return nullptr;
  return &machine->memory[linear];
}

// Port 3BAh: bit 7 is the vertical retrace on Hercules cards (it never moves
// on an MDA), bits 4 to 6 the card's identification.
static uint8_t mono_status(void) {
  // Counted before the adapter is looked at, so simpc_port_reads() includes reads on cards that
  // answer FFh.
  unsigned long reads = machine->reads_mono_status++;
  uint8_t id;
  switch (machine->config.adapter) {
  case SIMPC_HERCULES: id = 0x00; break;
  case SIMPC_HERCULES_PLUS: id = 0x10; break;
  case SIMPC_HERCULES_INCOLOR: id = 0x50; break;
  default: return 0xFF;
  }
  // Reads 0 to 15 give bit 7 clear, 16 to 31 set, and so on, so a detection loop has to read more
  // than 16 times to see a change.
  bool retrace = (reads / HERCULES_RETRACE_READS) & 1;
  return static_cast<uint8_t>((retrace ? 0x80 : 0x00) | id | 0x01);
}

// Port 3DAh: bit 0 (horizontal retrace) and bit 3 (vertical retrace) change
// on every read, so that waits for either edge end at once.
static uint8_t colour_status(void) {
  unsigned long reads = machine->reads_cga_status++;
  if (adapter_is_monochrome(machine->config.adapter))
    return 0xFF;
  // Both bits move together: the first read gives 00h, the second 09h, the third 00h again.
  return (reads & 1) ? 0x09 : 0x00;
}

static uint8_t backend_port_in(uint16_t port) {
  if (!machine)
    return 0xFF;
  if (port == PC_PORT_MONO_STATUS)
    return mono_status();
  if (port == PC_PORT_CGA_STATUS)
    return colour_status();
  return 0xFF;
}

static void backend_tone(unsigned hertz, unsigned milliseconds) {
  if (machine)
    machine->tones.push_back({hertz, milliseconds});
}

static int backend_clipboard(const uint8_t *text, size_t length) {
  if (!machine)
    return -1;
  // Built from pointer and length, so zero bytes within the text are kept.
  machine->clipboard.emplace_back(reinterpret_cast<const char *>(text), length);
  return 0;
}

static const Pc_backend simpc_backend = {
    backend_open,   backend_close,   backend_video, backend_key_read,   backend_key_check,
    backend_memory, backend_port_in, backend_tone,  backend_mouse_last, backend_clipboard,
};

// Building the machine

void simpc_install(const Simpc_config &config) {
  machine = std::make_unique<Machine>();
  machine->config = config;
  machine->scan_lines = default_scan_lines(config.adapter);
  machine->selected_scan_lines = machine->scan_lines;
  // The order matters from here on: the geometry needs the mode, the page start needs the page
  // length the geometry sets, and the cursor goes to the page just chosen. The other pages keep a
  // cursor of 0, 0 from the zeroed memory.
  bda(BDA_MODE) = config.mode & 0x7F;
  bda(PC_BDA_VIDEO_CONTROL) = config.video_control;
  set_geometry(config.rows, std::clamp<unsigned>(config.columns, 1, 255), config.char_height);
  set_crt_port(bda(BDA_MODE));
  bda(BDA_PAGE) = config.page & (PAGES - 1);
  bda_word_set(BDA_PAGE_START, static_cast<uint16_t>(bda(BDA_PAGE) * bda_word(PC_BDA_PAGE_LENGTH)));
  bda_word_set(BDA_CURSOR_POSITIONS + 2 * bda(BDA_PAGE),
               pc_word(config.cursor_row, config.cursor_column));
  bda_word_set(BDA_CURSOR_SHAPE, pc_word(config.cursor_start, config.cursor_end));
  clear_pages();
  pc_backend_install(&simpc_backend);
}

void simpc_reset(void) {
  // Another backend installed in the meantime is left in place; the machine is destroyed either
  // way.
  if (pc_backend() == &simpc_backend)
    pc_backend_install(nullptr);
  machine.reset();
}

// Inspection

Simpc_cell simpc_cell(unsigned row, unsigned column) {
  const uint8_t *cell = machine ? page_cell(bda(BDA_PAGE), row, column) : nullptr;
  return cell ? Simpc_cell{cell[0], cell[1]} : Simpc_cell{0, 0};
}

void simpc_cell_set(unsigned row, unsigned column, uint8_t character, uint8_t attribute) {
  if (uint8_t *cell = machine ? page_cell(bda(BDA_PAGE), row, column) : nullptr) {
    cell[0] = character;
    cell[1] = attribute;
  }
}

void simpc_fill(uint8_t character, uint8_t attribute) {
  for (unsigned row = 0; row < simpc_rows(); ++row)
    for (unsigned column = 0; column < simpc_columns(); ++column)
      simpc_cell_set(row, column, character, attribute);
}

// A row outside the screen yields zero characters rather than an empty string, because
// simpc_cell() answers {0, 0} there.
std::string simpc_text(unsigned row, unsigned column, unsigned width) {
  std::string text;
  for (unsigned x = column; x < column + width && x < simpc_columns(); ++x)
    text += static_cast<char>(simpc_cell(row, x).character);
  return text;
}

// Rows are searched top down and one at a time, so text that wraps onto the next row is not found.
// Each cell is one byte, which makes the string offset the column. Without a match, row and column
// are left untouched.
int simpc_find(const char *text, unsigned *row, unsigned *column) {
  for (unsigned y = 0; y < simpc_rows(); ++y) {
    size_t at = simpc_text(y, 0, simpc_columns()).find(text);
    if (at != std::string::npos) {
      *row = y;
      *column = static_cast<unsigned>(at);
      return 0;
    }
  }
  return -1;
}

uint8_t *simpc_video(void) { return machine ? page_cell(bda(BDA_PAGE), 0, 0) : nullptr; }

uint8_t simpc_mode(void) { return machine ? current_mode() : 0; }
unsigned simpc_rows(void) { return machine ? machine->rows : 0; }
unsigned simpc_columns(void) { return machine ? current_columns() : 0; }
uint8_t simpc_page(void) { return machine ? bda(BDA_PAGE) : 0; }

Simpc_cursor simpc_cursor(void) {
  if (!machine)
    return {};
  uint16_t position = bda_word(BDA_CURSOR_POSITIONS + 2 * bda(BDA_PAGE));
  uint16_t shape = bda_word(BDA_CURSOR_SHAPE);
  return {pc_high(position), pc_low(position), pc_high(shape), pc_low(shape)};
}

// The reference is to the live log: later video calls extend it, and simpc_install() or
// simpc_reset() ends its life.
const std::vector<Simpc_call> &simpc_calls(void) {
  static const std::vector<Simpc_call> none;
  return machine ? machine->calls : none;
}

// Returns copies, which outlast simpc_calls_clear().
std::vector<Simpc_call> simpc_calls_of(uint8_t service) {
  std::vector<Simpc_call> found;
  for (const Simpc_call &call : simpc_calls())
    if (pc_high(call.in.ax) == service)
      found.push_back(call);
  return found;
}

void simpc_calls_clear(void) {
  if (machine)
    machine->calls.clear();
}

unsigned long simpc_port_reads(uint16_t port) {
  if (!machine)
    return 0;
  if (port == PC_PORT_MONO_STATUS)
    return machine->reads_mono_status;
  return port == PC_PORT_CGA_STATUS ? machine->reads_cga_status : 0;
}

const std::vector<Simpc_tone> &simpc_tones(void) {
  static const std::vector<Simpc_tone> none;
  return machine ? machine->tones : none;
}

const std::vector<std::string> &simpc_clipboard(void) {
  static const std::vector<std::string> none;
  return machine ? machine->clipboard : none;
}

bool simpc_is_open(void) { return machine && machine->open; }
unsigned simpc_close_count(void) { return machine ? machine->closes : 0; }

// The keyboard

void simpc_keys_push(uint16_t code) {
  if (machine)
    machine->keys.push_back({code, 0, 0});
}

void simpc_keys_push_idle(void) {
  if (machine)
    machine->keys.push_back({SIMPC_IDLE, 0, 0});
}

void simpc_keys_push_resize(unsigned rows, unsigned columns) {
  if (machine)
    machine->keys.push_back({PC_EVENT_RESIZE, static_cast<uint8_t>(std::clamp(rows, 1u, 255u)),
                             static_cast<uint8_t>(std::clamp(columns, 1u, 255u))});
}

// The screen as a terminal window keeps it when it is resized: the cells
// that still fit stay where they were, the new ones are blank.
void simpc_resize(unsigned rows, unsigned columns) {
  // A graphics mode has no cells to keep, so a size change that arrives there is dropped.
  if (!machine || !mode_is_text(current_mode()))
    return;
  rows = std::clamp(rows, 1u, 255u);
  columns = std::clamp(columns, 1u, 255u);
  uint8_t page = bda(BDA_PAGE);
  unsigned old_rows = machine->rows, old_columns = current_columns();
  // The active page is copied out first because a cell's address depends on the width: going from
  // 80 to 100 columns, row 1 moves from offset 160 to 200, over cells not yet copied. Other pages
  // are not rearranged, and the cursor stays where it was.
  std::vector<uint8_t> kept(old_rows * old_columns * 2);
  for (unsigned row = 0; row < old_rows; ++row)
    for (unsigned column = 0; column < old_columns; ++column)
      if (const uint8_t *cell = page_cell(page, row, column))
        std::memcpy(&kept[(row * old_columns + column) * 2], cell, 2);
  set_geometry(rows, columns, bda_word(PC_BDA_CHAR_HEIGHT));
  // The page length may have changed, and the start of a page other than 0 with it.
  bda_word_set(BDA_PAGE_START, static_cast<uint16_t>(page * bda_word(PC_BDA_PAGE_LENGTH)));
  for (unsigned row = 0; row < rows; ++row)
    for (unsigned column = 0; column < columns; ++column)
      if (uint8_t *cell = page_cell(page, row, column)) {
        bool old = row < old_rows && column < old_columns;
        cell[0] = old ? kept[(row * old_columns + column) * 2] : ' ';
        cell[1] = old ? kept[(row * old_columns + column) * 2 + 1]
                      : static_cast<uint8_t>(BLANK_ATTRIBUTE);
      }
}

void simpc_keys_push(std::initializer_list<uint16_t> codes) {
  for (uint16_t code : codes)
    simpc_keys_push(code);
}

// Counts every entry still in the script, including idle waits, resizes and mouse events.
size_t simpc_keys_left(void) { return machine ? machine->keys.size() : 0; }

// The mouse

void simpc_mouse_push(const Pc_mouse &report) {
  if (!machine)
    return;
  // Each report is paired with one PC_EVENT_MOUSE entry, and both queues are first in, first out,
  // so reports come up in the order of their codes among the keys.
  machine->mouse.push_back(report);
  machine->keys.push_back({PC_EVENT_MOUSE, 0, 0});
}

// Queues two events, so a program needs two key reads to take in the whole click.
void simpc_click(unsigned row, unsigned column) {
  uint16_t r = static_cast<uint16_t>(row), c = static_cast<uint16_t>(column);
  simpc_mouse_push({r, c, PC_MOUSE_LEFT, PC_MOUSE_PRESS, 0});
  simpc_mouse_push({r, c, PC_MOUSE_LEFT, PC_MOUSE_RELEASE, 0});
}

void simpc_wheel(unsigned row, unsigned column, bool down) {
  simpc_mouse_push({static_cast<uint16_t>(row), static_cast<uint16_t>(column),
                    down ? PC_MOUSE_WHEEL_DOWN : PC_MOUSE_WHEEL_UP, PC_MOUSE_PRESS, 0});
}
