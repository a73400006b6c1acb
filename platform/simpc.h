// The simulated PC that every library and application test runs on: one
// machine with a display adapter of a chosen kind, its BIOS video services,
// BIOS data area, 1 MiB of memory, the two status ports, a scripted keyboard
// and mouse, a speaker that records what it plays and a clipboard that
// keeps what was put on it. simpc_install() builds the machine from a
// Simpc_config and installs it as the PC backend (pc.h); tests then drive
// the code under test and inspect the machine.
//
// The machine behaves like the hardware where the library can tell: the BIOS
// answers only the services the chosen adapter has (1Ah on MCGA and VGA, 12h
// on EGA and VGA, font loads and scan-line selection on the adapters that
// have them), port 3DAh toggles its retrace bit on every read, port 3BAh
// toggles bit 7 only on Hercules cards, which also show their model in bits 4
// to 6. Every video service call is logged with its registers in and out.
//
// Invariant: one machine at a time; simpc_install() replaces the previous one
// wholesale, so each test starts from a known machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/pc.h"

// Adapter kinds the machine can have.
enum Simpc_adapter : uint8_t {
  SIMPC_MDA,
  SIMPC_HERCULES,
  SIMPC_HERCULES_PLUS,
  SIMPC_HERCULES_INCOLOR,
  SIMPC_CGA,
  SIMPC_EGA,
  SIMPC_MCGA,
  SIMPC_VGA,
};

// The machine to build. The defaults are a VGA with an analog colour monitor
// in 80x25 colour text mode with the cursor at the top left.
struct Simpc_config {
  Simpc_adapter adapter = SIMPC_VGA;
  // Display combination code that service 1Ah reports (MCGA and VGA)
  uint8_t combination = 8;
  // Switch setting that service 12h reports in CL (EGA and VGA); 9 = colour monitor
  uint8_t ega_switches = 9;
  // BIOS video mode at power-on; a graphics mode (4 to 6, 0Dh and up) has no text
  uint8_t mode = 3;
  uint8_t rows = 25;        // text rows, 1 to 255
  uint8_t columns = 80;     // text columns, 1 to 255
  uint8_t page = 0;         // active display page, 0 to 7
  uint8_t char_height = 16; // scan lines per character
  uint8_t cursor_row = 0;
  uint8_t cursor_column = 0;
  uint8_t cursor_start = 6; // BIOS cursor shape (CH, CL of service 01h)
  uint8_t cursor_end = 7;
  // Byte at 0040:0087 (bit 0 = cursor emulation off)
  uint8_t video_control = 0;
  bool open_fails = false; // pc_open() refuses to take the screen over
};

// One logged BIOS video call.
struct Simpc_call {
  Pc_registers in;  // registers as the caller passed them
  Pc_registers out; // registers as the service left them
};

// One tone the speaker played.
struct Simpc_tone {
  unsigned hertz;
  unsigned milliseconds;
};

// A cell of the active page.
struct Simpc_cell {
  uint8_t character;
  uint8_t attribute;
};

// The cursor of the active page as the BIOS keeps it.
struct Simpc_cursor {
  uint8_t row;
  uint8_t column;
  uint8_t start; // CH of the last service 01h (bit 5 set = hidden)
  uint8_t end;   // CL of the last service 01h
};

// Building and removing the machine
// Replaces any machine and installs it
void simpc_install(const Simpc_config &config = Simpc_config());
void simpc_reset(void); // uninstalls the machine; pc.h calls become no-ops

// The screen (text modes: the active page at B000h or B800h)
Simpc_cell simpc_cell(unsigned row, unsigned column); // {0, 0} outside
void simpc_cell_set(unsigned row, unsigned column, uint8_t character, uint8_t attribute);
void simpc_fill(uint8_t character, uint8_t attribute); // the whole active page
// The characters, cut at the row's end
std::string simpc_text(unsigned row, unsigned column, unsigned width);
// First place on a row: 0, or -1 when not shown
int simpc_find(const char *text, unsigned *row, unsigned *column);
uint8_t *simpc_video(void); // first cell of the active page
uint8_t simpc_mode(void);   // current mode, without the no-clear bit
unsigned simpc_rows(void);
unsigned simpc_columns(void);
uint8_t simpc_page(void);
Simpc_cursor simpc_cursor(void);

// What happened
const std::vector<Simpc_call> &simpc_calls(void); // every video call so far
// Those with AH = service
std::vector<Simpc_call> simpc_calls_of(uint8_t service);
void simpc_calls_clear(void);
unsigned long simpc_port_reads(uint16_t port);
const std::vector<Simpc_tone> &simpc_tones(void);
// Every text put on the clipboard (pc_clipboard_write), oldest first: the
// display takes each.
const std::vector<std::string> &simpc_clipboard(void);
bool simpc_is_open(void); // between a successful open and the next close
unsigned simpc_close_count(void);

// The screen takes rows x columns now (1 to 255 each), as a terminal window
// does when dragged: the cells that still fit stay, the new ones are blank,
// the BIOS data area and service 0Fh tell the new size.
void simpc_resize(unsigned rows, unsigned columns);

// The keyboard: codes pushed are read back in order by pc_key_read(), which
// returns -1 once the script is used up, so that whole-program runs end. A
// size change pushed among them comes when the script reaches it: that read
// answers PC_EVENT_RESIZE, and the next service 0Fh resizes the screen
// (simpc_resize), as the terminal backend does.
void simpc_keys_push(uint16_t code);
void simpc_keys_push_resize(unsigned rows, unsigned columns);
// The user waits here: until the program reads a key (it has nothing else
// to do), the key check answers that none is waiting.
inline constexpr uint16_t SIMPC_IDLE = 0xFF7F;
void simpc_keys_push_idle(void);
void simpc_keys_push(std::initializer_list<uint16_t> codes);
size_t simpc_keys_left(void);

// The mouse: each report pushed joins the keyboard script as PC_EVENT_MOUSE,
// and once the key read has answered that code, pc_mouse_last gives the
// report, as a terminal's mouse does.
void simpc_mouse_push(const Pc_mouse &report);
void simpc_click(unsigned row, unsigned column);            // a left press and its release
void simpc_wheel(unsigned row, unsigned column, bool down); // one notch
