// The terminal output writer: turns the PC text screen (cells of a CP437
// character and an attribute) into the bytes that make a terminal show it.
//
// It is pure: what the terminal shows now (Term_display), the cells and
// cursor wanted and the terminal's capabilities (Term_caps) go in, one byte
// string comes out and Term_display is brought up to date. The tty layer
// (term.cpp) sends that string in one write; tests compare it byte for byte.
//
// Only what changed is sent: each row's changed cells as runs, a short gap of
// unchanged cells rewritten when that is cheaper than jumping over it, the
// cursor moved only where the next run does not already start, colours sent
// as the difference from the previous cell's. Rows that moved up or down
// together (a list scrolled by a line or three) are moved by the terminal
// inside a scroll region when that costs less than rewriting them; the
// region moves whole rows, so whatever beside the moved rows did not move
// with them is repaired by the same diff, and the rows the region leaves
// blank are rewritten whole (a blank line's colours differ between
// terminals). The region is set back to the whole screen at once, and the
// cursor is taken as unknown after it (setting a region homes the cursor). Colours are always explicit,
// never the terminal's defaults. Positions and colours are written in their
// ECMA-48 forms (CSI row;column H, CSI n C, SGR), which every terminal that
// can address the cursor understands; terminfo supplies the optional strings
// (alternate character set, cursor visibility and shape).
//
// Colour mapping: PC colours are ordered blue-green-red from bit 0, ANSI
// colours red-green-blue, so bits 0 and 2 swap (PC blue 1 is ANSI 4). With
// 16 colours bright ones are SGR 90-97 and 100-107; with 8, a bright
// foreground is bold and a bright background loses its brightness; on a
// monochrome terminal the monochrome adapter's convention holds: bright is
// bold, foreground 1 underlines, background 7 reverses; grey (foreground 8,
// what a shadow leaves) is dim where the terminal has it and plain
// otherwise, so that a shadow never looks brighter than what it covers.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint8_t {
  TERM_CURSOR_HIDDEN,
  TERM_CURSOR_UNDERLINE,
  TERM_CURSOR_HALF,
  TERM_CURSOR_BLOCK,
  TERM_CURSOR_SHAPES,
  TERM_UNKNOWN = 0xFF, // Term_display fields not known (after a reset)
};

// How the terminal moves rows inside a scroll region (CSI top ; bottom r):
// by deleting and inserting lines (CSI n M, CSI n L) or by index and
// reverse index at the region's edges (the strings ind and ri).
enum : uint8_t {
  TERM_SCROLL_NONE,
  TERM_SCROLL_LINES,
  TERM_SCROLL_INDEX,
};

enum : size_t {
  // Longest terminfo string used; longer ones count as absent, which bounds what one cell can cost
  TERM_CAP_MAX = 32,
};

struct Term_caps {
  uint8_t colors;      // 16, 8, or 0 for a monochrome terminal
  bool utf8;           // the locale is UTF-8: characters go out as UTF-8
  bool skip_last_cell; // writing the bottom-right cell would scroll
  bool dim;            // SGR 2 makes text dim (terminfo dim)
  uint8_t scroll;      // TERM_SCROLL_*: NONE without a scroll region (csr)
  const char *index;   // ind and ri, for TERM_SCROLL_INDEX
  const char *reverse_index;
  // Terminal byte drawing each VT100 line letter (terminfo acsc), 0 = none
  char acs[128];
  const char *acs_on;                           // smacs, "" = none
  const char *acs_off;                          // rmacs, "" = none
  const char *cursor_show;                      // cnorm, "" = none
  const char *cursor_hide;                      // civis, "" = cannot hide
  const char *cursor_shape[TERM_CURSOR_SHAPES]; // per shape, "" = none
};

// What the terminal shows, as far as the writer has made it.
struct Term_display {
  uint8_t *cells; // rows * columns cells, 2 bytes each, as last sent
  uint16_t rows;  // the emulated screen's size
  uint16_t columns;
  // False: the terminal's contents are unknown; the next render clears it and sends every cell
  bool valid;
  int attribute; // attribute of the terminal's current colours, -1 unknown
  int row;       // terminal cursor position, -1 unknown
  int column;
  bool acs;       // the alternate character set is selected
  uint8_t cursor; // cursor shape last sent, TERM_UNKNOWN at first
};

struct Term_cursor {
  uint8_t row;
  uint8_t column;
  uint8_t shape; // TERM_CURSOR_*
};

// A byte string being built; appends past capacity are dropped and noted.
struct Term_buffer {
  char *data;
  size_t length;
  size_t capacity;
  bool overflow;
};

// Setting up
// Bytes one render of a rows x columns screen can need at most.
size_t term_output_capacity(uint16_t rows, uint16_t columns);
// Marks everything unknown, so the next render repaints the whole screen.
void term_output_reset(Term_display *display);

// Rendering
// Appends to out what makes the terminal show cells (display->rows x
// display->columns) and the cursor, within the terminal's visible area of
// visible_rows x visible_columns (cells beyond it are left out), and records
// them in display.
void term_output_render(const Term_caps *caps, Term_display *display, const uint8_t *cells,
                        Term_cursor cursor, uint16_t visible_rows, uint16_t visible_columns,
                        Term_buffer *out);

// The clipboard: OSC 52 (ESC ] 52 ; c ; text in base64, ended by BEL, which
// terminals that take OSC 52 accept as well as ST) puts text on the
// clipboard of the terminal, `c` naming the clipboard among its selections.
// Base64 has no control bytes, so any text goes out safely.
// Bytes the sequence for a text of length bytes takes.
size_t term_output_clipboard_size(size_t length);
// Appends the sequence that puts text on the clipboard to out.
void term_output_clipboard(const uint8_t *text, size_t length, Term_buffer *out);

// Pieces the tty layer also uses
void term_buffer_append(Term_buffer *out, const char *bytes, size_t length);
void term_buffer_append_string(Term_buffer *out, const char *text);
// The bytes that show CP437 character c under caps, without the switch into
// or out of the alternate character set; *line says whether it is drawn from
// that set. Returns the length (1 to 4).
size_t term_output_glyph(const Term_caps *caps, uint8_t c, char bytes[4], bool *line);
