// The video state: the one record through which the screen library owns the
// physical text screen. view_enter() finds the adapter and monitor, saves the
// mode, cursor and contents of the screen, and view_exit() gives all of them
// back. In between every character reaches the screen through the rectangle
// operations below, which obey the owner map: each byte of each cell (the
// character and the attribute separately) has an 8-bit owner, 0 for the
// backdrop and 1 to 255 for the shown windows, so a window writing into its
// own area never overwrites a window in front of it, and a window's shadow
// can own the attributes of cells whose characters belong to the window
// beneath.
//
// While a screen driver is installed the writes go to a shadow screen and the
// driver copies each changed rectangle to the display (one cell per retrace
// on a CGA, or through the BIOS); otherwise they go straight to video memory.
//
// Invariant: the owner map, the screen that `current.video` points at and,
// while a driver is installed, the shadow screen all have `current.rows` x
// `current.columns` cells. Rows and columns are at most 255 (the cursor's row
// and column are bytes). Every rectangle is cut to the screen before it is
// touched, so an operation never reaches past the screen, the owner map or a
// caller's buffer layout; callers still clip to their windows themselves.
#pragma once

#include <cstdint>

struct View;

// A screen driver copies a rectangle of cells from the shadow screen
// (`current.video`) to the display; height and width are at least 1.
typedef void (*View_driver)(View *view, uint16_t row, uint16_t column, uint16_t height,
                            uint16_t width);

// Adapter codes (`View::adapter`)
enum : uint16_t {
  VIEW_ADAPTER_NONE = 0,
  VIEW_ADAPTER_MDA = 1,
  VIEW_ADAPTER_CGA = 2,
  VIEW_ADAPTER_EGA = 3,
  VIEW_ADAPTER_MCGA = 4,
  VIEW_ADAPTER_PGA = 5,
  VIEW_ADAPTER_VGA = 6,
  VIEW_ADAPTER_HERCULES = 7,
  VIEW_ADAPTER_HERCULES_PLUS = 8,
  VIEW_ADAPTER_HERCULES_INCOLOR = 9,
};

// Monitor codes (`View::display`)
enum : uint16_t {
  VIEW_DISPLAY_NONE = 0,
  VIEW_DISPLAY_MONOCHROME = 1,
  VIEW_DISPLAY_COLOR = 2,
  VIEW_DISPLAY_ANALOG_MONOCHROME = 3,
  VIEW_DISPLAY_ANALOG_COLOR = 4,
};

enum : uint8_t {
  VIEW_FORMAT_CHANGED = 0x01, // View::flags: view_format ran since view_enter
  VIEW_MAX_LINES = 255,       // most rows and columns a screen may have
};

// One state of the screen. The four cursor shape fields share one 16-bit
// word, from its least significant bit: start (bits 0-5), end (6-11), visible
// (12), emulation (13), two spare zero bits.
struct Screen_state {
  // First cell that writes go to: the active page, or the shadow screen under a driver
  uint8_t *video;
  uint16_t mode;    // BIOS video mode without the no-clear bit 7
  uint16_t rows;    // rows on the screen, 1 to 255
  uint16_t columns; // columns on the screen, at most 255
  uint16_t page;    // active display page
  // Owner whose cell the cursor must stand on to be shown; 0 after view_enter
  uint8_t cursor_owner;
  uint8_t cursor_row;
  uint8_t cursor_column;
  uint16_t : 0;                  // the shape word starts on a word boundary
  uint16_t cursor_start : 6;     // BIOS scan line in the saved state; 0 to 7
  uint16_t cursor_end : 6;       // once view_cursor_set has run on current
  uint16_t cursor_visible : 1;   // 1 = the cursor is to be shown
  uint16_t cursor_emulation : 1; // bit 0 of 0040:0087 when the state was read
  uint16_t cursor_spare : 2;     // zero
};

// The video state. The View owns the owner map, the saved screen and the
// shadow screen.
struct View {
  char signature[4];  // "VIEW" while live, zeros after view_exit
  View_driver driver; // installed screen driver, or null
  // The screen at view_enter; its video is the real memory of the saved page
  Screen_state saved;
  Screen_state current; // the screen as the library uses it
  // Per cell: owner of the character byte, then of the attribute byte; current's size
  uint8_t *owners;
  // Cells at view_enter (saved.rows x saved.columns), null after a graphics mode
  uint8_t *saved_screen;
  uint16_t adapter;           // VIEW_ADAPTER_*
  uint16_t display;           // VIEW_DISPLAY_*
  int16_t backdrop_character; // fill character; -1 = show the saved screen
  uint16_t backdrop_foreground;
  uint16_t backdrop_background;
  uint8_t flags; // VIEW_FORMAT_CHANGED
  // Real video memory of the current mode and page: where the drivers copy to
  uint8_t *screen;
  // The shadow screen while a driver is installed, else null
  uint8_t *shadow;
};

// Life of the video state
// Takes the screen over: the View, or null when the screen cannot be had or memory runs out
View *view_enter(void);
void view_exit(View *view);          // gives mode, cursor and screen back; frees
int view_validate(const View *view); // 0 for a live View, else -1

// What the machine has
// 0, or -1 when nothing was recognised (both then 0)
int view_detect(uint16_t *adapter, uint16_t *display);
void view_state(Screen_state *state); // fills everything but cursor_owner
// VGA text rows: 12, 14, 21, 25, 28, 43 or 50; 0, or -1
int view_format(View *view, uint16_t rows);
// Adopts the size the display now has (a terminal resized: PC_EVENT_RESIZE): the owner map, all
// backdrop, and a shadow screen take it; nothing is drawn. 0, or -1 with the old size kept (no
// memory)
int view_resize(View *view);

// Screen drivers
// Null removes; 0, or -1 when memory runs out
int view_driver_install(View *view, View_driver driver);
void view_snowless_cga_driver(View *view, uint16_t row, uint16_t column, uint16_t height,
                              uint16_t width);
void view_bios_driver(View *view, uint16_t row, uint16_t column, uint16_t height, uint16_t width);

// The backdrop: a fill character, or the screen as it was at view_enter
// Repaints owner 0's bytes
void view_backdrop_select(View *view, int16_t character, uint16_t foreground, uint16_t background);
void view_write_backdrop(View *view, uint8_t force, uint16_t row, uint16_t column, uint16_t height,
                         uint16_t width);

// Writes: with force 0 only the bytes that owner holds change. Buffers hold
// width cells per row followed by skip cells that are stepped over.
void view_write_buffer(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                       uint16_t height, uint16_t width, const uint8_t *cells, uint16_t skip);
// Height x width characters
void view_write_string(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                       uint16_t height, uint16_t width, const char *text, uint8_t attribute);
void view_write_character(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                          uint16_t height, uint16_t width, uint8_t character, uint8_t attribute);
void view_write_attribute(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                          uint16_t height, uint16_t width, uint8_t attribute);
void view_write_foreground(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                           uint16_t height, uint16_t width, uint8_t colour);
void view_write_background(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                           uint16_t height, uint16_t width, uint8_t colour);

// Overwrites: writes that also give every byte they write to new_owner
void view_overwrite_buffer(View *view, uint8_t owner, uint8_t new_owner, uint8_t force,
                           uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                           const uint8_t *cells, uint16_t skip);
void view_overwrite_attribute(View *view, uint8_t owner, uint8_t new_owner, uint8_t force,
                              uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                              uint8_t attribute);

// Reading back: bytes that owner does not hold stay as they are in cells
void view_read_buffer(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                      uint16_t height, uint16_t width, uint8_t *cells, uint16_t skip);

// The owner map alone (no driver call)
void view_assign_cell(View *view, uint8_t owner, uint8_t new_owner, uint8_t force, uint16_t row,
                      uint16_t column, uint16_t height, uint16_t width);
void view_assign_attribute(View *view, uint8_t owner, uint8_t new_owner, uint8_t force,
                           uint16_t row, uint16_t column, uint16_t height, uint16_t width);

// Scrolling whole cells, owners untouched; count 0 (or the whole size)
// blanks the rectangle to spaces in attribute
void view_scroll_up(View *view, uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                    uint16_t count, uint8_t attribute);
void view_scroll_down(View *view, uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                      uint16_t count, uint8_t attribute);
void view_scroll_left(View *view, uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                      uint16_t count, uint8_t attribute);
void view_scroll_right(View *view, uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                       uint16_t count, uint8_t attribute);

// The cursor: shown only while it stands on a cell whose character owner
// owns it (or when forced); shapes are on a 0 to 7 scale, scaled to the
// character cell
void view_cursor_move(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column);
void view_cursor_set(View *view, uint8_t owner, uint8_t force, int start, int end, uint8_t visible);
