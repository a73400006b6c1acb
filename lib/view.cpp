#include "lib/view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "lib/cell.h"
#include "platform/pc.h"

static_assert(sizeof(Screen_state) == 24, "the cursor shape fields share one word");

static const char signature[4] = {'V', 'I', 'E', 'W'};

enum : uint8_t {
  SERVICE_SET_MODE = 0x00,
  SERVICE_CURSOR_SHAPE = 0x01,
  SERVICE_CURSOR_POSITION = 0x02,
  SERVICE_READ_CURSOR = 0x03,
  SERVICE_WRITE_CELLS = 0x09,
  SERVICE_READ_MODE = 0x0F,
  SERVICE_LOAD_FONT = 0x11,
  SERVICE_EGA = 0x12,
  SERVICE_COMBINATION = 0x1A,
  EGA_INFORMATION = 0x10,    // BL of service 12h
  EGA_SCAN_LINES = 0x30,     // BL of service 12h
  SCAN_LINES_400 = 2,        // AL of the scan-line selection
  CURSOR_OFF_START = 0x30,   // CH that switches the cursor off
  CURSOR_HIDDEN_BITS = 0x60, // CH bits 5 and 6: the cursor is off
  SHAPE_BITS = 0x3F,         // scan lines are six bits wide
  CURSOR_LAST_LINE = 7,      // the library's shape scale is 0 to 7
  EMULATION_OFF = 0x01,      // bit 0 of 0040:0087
  SPACE = 0x20,
};

enum : uint16_t {
  CRT_PORT_COLOR = 0x3D4,
  CRT_PORT_MONO = 0x3B4,
  HERCULES_PROBE_READS = 8000, // reads of 3BAh within which a Hercules
                               // card's vertical retrace bit must change
  RETRACE_WAIT_READS = 0xFFFF, // a CGA retrace comes every 64 us; past this
                               // many reads there is no CGA and we go on
};

// Adapter and monitor per display combination code (codes above 12 are 13).
static const struct {
  uint8_t adapter;
  uint8_t display;
} combinations[14] = {
    {0, 0}, {1, 1}, {2, 2}, {0, 0}, {3, 2}, {3, 1}, {5, 2},
    {6, 3}, {6, 4}, {0, 0}, {4, 2}, {4, 3}, {4, 4}, {0, 0},
};

// Monitor per EGA switch setting / 2: 1 monochrome, 2 colour.
static const uint8_t ega_switch_monitors[6] = {2, 2, 1, 2, 2, 1};

// Rows, scan-line selection and ROM font of view_format.
static const struct {
  uint16_t rows;
  uint8_t scan_lines; // AL of service 12h, BL = 30h
  uint8_t font;       // AL of service 11h
} formats[] = {
    {12, 0, 0x14}, {14, 0, 0x11}, {21, 1, 0x14}, {25, 2, 0x14},
    {28, 2, 0x11}, {43, 1, 0x12}, {50, 2, 0x12},
};

static Pc_registers bios(uint8_t service, uint8_t al, uint16_t bx = 0, uint16_t cx = 0,
                         uint16_t dx = 0) {
  Pc_registers regs{pc_word(service, al), bx, cx, dx};
  pc_video(&regs);
  return regs;
}

static void set_mode(uint16_t mode) { bios(SERVICE_SET_MODE, static_cast<uint8_t>(mode)); }

static size_t cells_of(const Screen_state &state) {
  return static_cast<size_t>(state.rows) * state.columns;
}

// calloc of a whole screen's bytes; never of zero bytes, so that a null
// result always means memory ran out.
static uint8_t *screen_alloc(size_t cells) {
  return static_cast<uint8_t *>(std::calloc(std::max<size_t>(cells, 1), CELL_BYTES));
}

// Rectangles

// A rectangle cut to the screen, with its first cell in screen memory and in
// the owner map and the distance in bytes between two of its rows.
struct Area {
  uint16_t row, column, height, width;
  uint8_t *cells;
  uint8_t *owners;
  size_t pitch;
};

// Cuts the rectangle to the current screen: the entry check of every
// rectangle operation. False for a dead View, when nothing of the rectangle
// is on the screen, or when the screen or owner map could not be had.
static bool area_of(View *view, uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                    Area *area) {
  if (view_validate(view))
    return false;
  const Screen_state &screen = view->current;
  if (!screen.video || !view->owners || row >= screen.rows || column >= screen.columns)
    return false;
  area->row = row;
  area->column = column;
  area->height = std::min<uint16_t>(height, screen.rows - row);
  area->width = std::min<uint16_t>(width, screen.columns - column);
  size_t first = (static_cast<size_t>(row) * screen.columns + column) * CELL_BYTES;
  area->cells = screen.video + first;
  area->owners = view->owners + first;
  area->pitch = static_cast<size_t>(screen.columns) * CELL_BYTES;
  return area->height > 0 && area->width > 0;
}

// Calls put(screen byte, owner byte, row in the area, byte in the row) for
// the bytes of the area the owner holds (every byte when forced): from byte
// `first` of each row in steps of `step`, so step 2 from 1 visits only the
// attributes.
template <unsigned first, unsigned step, class Put>
static void each_owned(const Area &area, uint8_t owner, uint8_t force, Put put) {
  size_t bytes = static_cast<size_t>(area.width) * CELL_BYTES;
  for (size_t y = 0; y < area.height; ++y) {
    uint8_t *cells = area.cells + y * area.pitch;
    uint8_t *owners = area.owners + y * area.pitch;
    for (size_t i = first; i < bytes; i += step)
      if (force || owners[i] == owner)
        put(cells + i, owners + i, y, i);
  }
}

// The unforced copy of whole rows, sixteen bytes at a time: each byte of
// the result is picked from `from` where its owner matches and from `to`
// elsewhere, with no branch per byte. This is the hot path of every window
// refresh (about eight times faster than a loop that tests each byte).
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

static void copy_owned(uint8_t *to, const uint8_t *from, const uint8_t *owners, size_t bytes,
                       uint8_t owner) {
  size_t i = 0;
  for (; i + sizeof(Bytes16) <= bytes; i += sizeof(Bytes16)) {
    Bytes16 target, source, held;
    std::memcpy(&target, to + i, sizeof target);
    std::memcpy(&source, from + i, sizeof source);
    std::memcpy(&held, owners + i, sizeof held);
    Bytes16 take = reinterpret_cast<Bytes16>(held == owner); // FFh where owned
    target = (source & take) | (target & ~take);
    std::memcpy(to + i, &target, sizeof target);
  }
  for (; i < bytes; ++i)
    if (owners[i] == owner)
      to[i] = from[i];
}

static void changed(View *view, const Area &area) {
  if (view->driver)
    view->driver(view, area.row, area.column, area.height, area.width);
}

static void cursor_reapply(View *view) {
  const Screen_state &c = view->current;
  view_cursor_set(view, c.cursor_owner, 0, c.cursor_start, c.cursor_end, c.cursor_visible);
}

// Bytes per row of a caller's buffer: the rectangle as asked for, not as cut,
// so that cutting it never shifts the rows of the buffer.
static size_t buffer_pitch(uint16_t width, uint16_t skip) {
  return (static_cast<size_t>(width) + skip) * CELL_BYTES;
}

// Writes

void view_write_buffer(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                       uint16_t height, uint16_t width, const uint8_t *cells, uint16_t skip) {
  Area area;
  if (!area_of(view, row, column, height, width, &area))
    return;
  size_t pitch = buffer_pitch(width, skip);
  for (size_t y = 0; y < area.height; ++y) {
    uint8_t *screen = area.cells + y * area.pitch;
    if (force)
      cell_put_buffer(screen, cells + y * pitch, area.width);
    else
      copy_owned(screen, cells + y * pitch, area.owners + y * area.pitch, area.width * CELL_BYTES,
                 owner);
  }
  changed(view, area);
}

void view_write_string(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                       uint16_t height, uint16_t width, const char *text, uint8_t attribute) {
  Area area;
  if (!area_of(view, row, column, height, width, &area))
    return;
  each_owned<0, 1>(area, owner, force, [&](uint8_t *screen, uint8_t *, size_t y, size_t i) {
    *screen = (i & 1) ? attribute : static_cast<uint8_t>(text[y * width + i / CELL_BYTES]);
  });
  changed(view, area);
}

void view_write_character(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                          uint16_t height, uint16_t width, uint8_t character, uint8_t attribute) {
  Area area;
  if (!area_of(view, row, column, height, width, &area))
    return;
  each_owned<0, 1>(area, owner, force, [&](uint8_t *screen, uint8_t *, size_t, size_t i) {
    *screen = (i & 1) ? attribute : character;
  });
  changed(view, area);
}

// The attribute writes differ only in what becomes of each attribute byte.
template <class Change>
static void write_attributes(View *view, uint8_t owner, uint8_t force, uint16_t row,
                             uint16_t column, uint16_t height, uint16_t width, Change change) {
  Area area;
  if (!area_of(view, row, column, height, width, &area))
    return;
  each_owned<CELL_ATTRIBUTE, CELL_BYTES>(
      area, owner, force,
      [&](uint8_t *screen, uint8_t *, size_t, size_t) { *screen = change(*screen); });
  changed(view, area);
}

void view_write_attribute(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                          uint16_t height, uint16_t width, uint8_t attribute) {
  write_attributes(view, owner, force, row, column, height, width,
                   [=](uint8_t) { return attribute; });
}

void view_write_foreground(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                           uint16_t height, uint16_t width, uint8_t colour) {
  write_attributes(view, owner, force, row, column, height, width, [=](uint8_t old) {
    return static_cast<uint8_t>((old & 0xF0) | (colour & 0x0F));
  });
}

void view_write_background(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                           uint16_t height, uint16_t width, uint8_t colour) {
  write_attributes(view, owner, force, row, column, height, width, [=](uint8_t old) {
    return static_cast<uint8_t>((old & 0x0F) | ((colour & 0x0F) << 4));
  });
}

// Overwrites

void view_overwrite_buffer(View *view, uint8_t owner, uint8_t new_owner, uint8_t force,
                           uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                           const uint8_t *cells, uint16_t skip) {
  Area area;
  if (!area_of(view, row, column, height, width, &area))
    return;
  size_t pitch = buffer_pitch(width, skip);
  each_owned<0, 1>(area, owner, force, [&](uint8_t *screen, uint8_t *held, size_t y, size_t i) {
    *screen = cells[y * pitch + i];
    *held = new_owner;
  });
  changed(view, area);
  cursor_reapply(view);
}

void view_overwrite_attribute(View *view, uint8_t owner, uint8_t new_owner, uint8_t force,
                              uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                              uint8_t attribute) {
  Area area;
  if (!area_of(view, row, column, height, width, &area))
    return;
  each_owned<CELL_ATTRIBUTE, CELL_BYTES>(area, owner, force,
                                         [&](uint8_t *screen, uint8_t *held, size_t, size_t) {
                                           *screen = attribute;
                                           *held = new_owner;
                                         });
  changed(view, area);
}

// Reading back

void view_read_buffer(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column,
                      uint16_t height, uint16_t width, uint8_t *cells, uint16_t skip) {
  Area area;
  if (!area_of(view, row, column, height, width, &area))
    return;
  size_t pitch = buffer_pitch(width, skip);
  for (size_t y = 0; y < area.height; ++y) {
    const uint8_t *screen = area.cells + y * area.pitch;
    if (force)
      cell_put_buffer(cells + y * pitch, screen, area.width);
    else
      copy_owned(cells + y * pitch, screen, area.owners + y * area.pitch, area.width * CELL_BYTES,
                 owner);
  }
}

// The owner map alone

void view_assign_cell(View *view, uint8_t owner, uint8_t new_owner, uint8_t force, uint16_t row,
                      uint16_t column, uint16_t height, uint16_t width) {
  Area area;
  if (!area_of(view, row, column, height, width, &area))
    return;
  each_owned<0, 1>(area, owner, force,
                   [&](uint8_t *, uint8_t *held, size_t, size_t) { *held = new_owner; });
  cursor_reapply(view);
}

void view_assign_attribute(View *view, uint8_t owner, uint8_t new_owner, uint8_t force,
                           uint16_t row, uint16_t column, uint16_t height, uint16_t width) {
  Area area;
  if (!area_of(view, row, column, height, width, &area))
    return;
  each_owned<CELL_ATTRIBUTE, CELL_BYTES>(
      area, owner, force, [&](uint8_t *, uint8_t *held, size_t, size_t) { *held = new_owner; });
}

// Scrolling

// Blanks `count` rows of the area from row `first`.
static void blank_rows(const Area &area, uint16_t first, uint16_t count, uint8_t attribute) {
  const uint8_t blank[CELL_BYTES] = {SPACE, attribute};
  for (uint16_t y = first; y < first + count; ++y)
    cell_put_cell(area.cells + y * area.pitch, blank, area.width);
}

static void scroll_rows(View *view, uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                        uint16_t count, uint8_t attribute, bool up) {
  Area area;
  if (!area_of(view, row, column, height, width, &area))
    return;
  if (count == 0 || count > area.height)
    count = area.height;
  uint16_t kept = area.height - count;
  for (uint16_t n = 0; n < kept; ++n) {
    // upwards from the top, downwards from the bottom, so no row is
    // overwritten before it has moved
    uint16_t target = up ? n : area.height - 1 - n;
    uint16_t source = up ? target + count : target - count;
    cell_put_buffer(area.cells + target * area.pitch, area.cells + source * area.pitch, area.width);
  }
  blank_rows(area, up ? kept : 0, count, attribute);
  changed(view, area);
}

static void scroll_columns(View *view, uint16_t row, uint16_t column, uint16_t height,
                           uint16_t width, uint16_t count, uint8_t attribute, bool left) {
  Area area;
  if (!area_of(view, row, column, height, width, &area))
    return;
  if (count == 0 || count > area.width)
    count = area.width;
  uint16_t kept = area.width - count;
  const uint8_t blank[CELL_BYTES] = {SPACE, attribute};
  for (uint16_t y = 0; y < area.height; ++y) {
    uint8_t *cells = area.cells + y * area.pitch;
    uint8_t *moved = cells + count * CELL_BYTES;
    if (kept)
      cell_put_buffer(left ? cells : moved, left ? moved : cells, kept); // overlap-safe
    cell_put_cell(left ? cells + kept * CELL_BYTES : cells, blank, count);
  }
  changed(view, area);
}

void view_scroll_up(View *view, uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                    uint16_t count, uint8_t attribute) {
  scroll_rows(view, row, column, height, width, count, attribute, true);
}

void view_scroll_down(View *view, uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                      uint16_t count, uint8_t attribute) {
  scroll_rows(view, row, column, height, width, count, attribute, false);
}

void view_scroll_left(View *view, uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                      uint16_t count, uint8_t attribute) {
  scroll_columns(view, row, column, height, width, count, attribute, true);
}

void view_scroll_right(View *view, uint16_t row, uint16_t column, uint16_t height, uint16_t width,
                       uint16_t count, uint8_t attribute) {
  scroll_columns(view, row, column, height, width, count, attribute, false);
}

// The cursor

// Character owner of the cell under the cursor, or -1 when the cursor is
// off the screen (it then shows only when forced).
static int cursor_cell_owner(const View *view) {
  const Screen_state &c = view->current;
  if (!view->owners || c.cursor_row >= c.rows || c.cursor_column >= c.columns)
    return -1;
  return view
      ->owners[(static_cast<size_t>(c.cursor_row) * c.columns + c.cursor_column) * CELL_BYTES];
}

// Scan lines for a 0 to 7 shape on the character cell the BIOS reports; the
// EGA's end register names the first line past the cursor.
static void cursor_scale(const View *view, unsigned *start, unsigned *end) {
  unsigned height = pc_peek_word(PC_SEGMENT_BDA, PC_BDA_CHAR_HEIGHT);
  if (height > 8) {
    unsigned k = ((height - 1) * 1000) / 8;
    *start = (*start * k + 999) / 1000;
    *end = ((*end + 1) * k) / 999;
  }
  if (view->adapter == VIEW_ADAPTER_EGA) {
    *end += 1;
    if (*end == height && *start != 0)
      *end = 0;
  }
}

void view_cursor_set(View *view, uint8_t owner, uint8_t force, int start, int end,
                     uint8_t visible) {
  if (view_validate(view))
    return;
  start = std::clamp(start, 0, static_cast<int>(CURSOR_LAST_LINE));
  end = std::clamp(end, 0, static_cast<int>(CURSOR_LAST_LINE));
  if (end < start)
    std::swap(start, end);
  Screen_state &c = view->current;
  c.cursor_owner = owner;
  c.cursor_start = static_cast<uint16_t>(start);
  c.cursor_end = static_cast<uint16_t>(end);
  c.cursor_visible = visible ? 1 : 0;
  bool shown = visible && (force || cursor_cell_owner(view) == owner);
  unsigned first = CURSOR_OFF_START, last = 0;
  if (shown) {
    first = static_cast<unsigned>(start);
    last = static_cast<unsigned>(end);
    cursor_scale(view, &first, &last);
  }
  bios(SERVICE_CURSOR_SHAPE, 0, 0,
       pc_word(static_cast<uint8_t>(first), static_cast<uint8_t>(last)));
}

void view_cursor_move(View *view, uint8_t owner, uint8_t force, uint16_t row, uint16_t column) {
  if (view_validate(view))
    return;
  Screen_state &c = view->current;
  c.cursor_row = static_cast<uint8_t>(std::min<uint16_t>(row, VIEW_MAX_LINES));
  c.cursor_column = static_cast<uint8_t>(std::min<uint16_t>(column, VIEW_MAX_LINES));
  view_cursor_set(view, owner, force, c.cursor_start, c.cursor_end, c.cursor_visible);
  bios(SERVICE_CURSOR_POSITION, 0, pc_word(static_cast<uint8_t>(c.page), 0), 0,
       pc_word(c.cursor_row, c.cursor_column));
}

// The backdrop

void view_backdrop_select(View *view, int16_t character, uint16_t foreground, uint16_t background) {
  if (view_validate(view))
    return;
  view->backdrop_character = character;
  view->backdrop_foreground = foreground;
  view->backdrop_background = background;
  view_write_backdrop(view, 0, 0, 0, view->current.rows, view->current.columns);
}

void view_write_backdrop(View *view, uint8_t force, uint16_t row, uint16_t column, uint16_t height,
                         uint16_t width) {
  Area area;
  if (!area_of(view, row, column, height, width, &area))
    return;
  if (view->backdrop_character >= 0 || !view->saved_screen) {
    if (view->backdrop_character < 0)
      view->backdrop_character = SPACE;
    uint8_t attribute =
        static_cast<uint8_t>(view->backdrop_background * 16 + view->backdrop_foreground);
    view_write_character(view, 0, force, area.row, area.column, area.height, area.width,
                         static_cast<uint8_t>(view->backdrop_character), attribute);
    return;
  }
  // Past the saved screen's last row and column (a screen grown by
  // view_format) there is nothing saved to show: spaces in the colours of
  // the saved top-left cell.
  const Screen_state &saved = view->saved;
  uint8_t fill = view->saved_screen[CELL_ATTRIBUTE];
  uint16_t end_row = area.row + area.height;
  if (end_row > saved.rows) {
    uint16_t top = std::max(area.row, saved.rows);
    view_write_character(view, 0, force, top, area.column, end_row - top, area.width, SPACE, fill);
    area.height = top - area.row;
  }
  uint16_t end_column = area.column + area.width;
  if (area.height > 0 && end_column > saved.columns) {
    uint16_t left = std::max(area.column, saved.columns);
    view_write_character(view, 0, force, area.row, left, area.height, end_column - left, SPACE,
                         fill);
    area.width = left - area.column;
  }
  if (area.height > 0 && area.width > 0) {
    const uint8_t *from =
        view->saved_screen +
        (static_cast<size_t>(area.row) * saved.columns + area.column) * CELL_BYTES;
    view_write_buffer(view, 0, force, area.row, area.column, area.height, area.width, from,
                      static_cast<uint16_t>(saved.columns - area.width));
  }
}

// Screen drivers

// Cuts a driver's rectangle to the screen; false when nothing is left or
// there is no display memory to copy to.
static bool driver_area(View *view, uint16_t *row, uint16_t *column, uint16_t *height,
                        uint16_t *width) {
  const Screen_state &c = view->current;
  if (view_validate(view) || !view->screen || !c.video || *row >= c.rows || *column >= c.columns)
    return false;
  *height = std::min<uint16_t>(*height, c.rows - *row);
  *width = std::min<uint16_t>(*width, c.columns - *column);
  return *height > 0 && *width > 0;
}

static void wait_retrace_bit(uint8_t wanted) {
  for (unsigned n = 0; n < RETRACE_WAIT_READS; ++n)
    if ((pc_port_in(PC_PORT_CGA_STATUS) & 1) == wanted)
      return;
}

void view_snowless_cga_driver(View *view, uint16_t row, uint16_t column, uint16_t height,
                              uint16_t width) {
  if (!driver_area(view, &row, &column, &height, &width))
    return;
  for (uint16_t y = row; y < row + height; ++y) {
    size_t index = (static_cast<size_t>(y) * view->current.columns + column) * CELL_BYTES;
    for (uint16_t x = 0; x < width; ++x, index += CELL_BYTES) {
      wait_retrace_bit(0); // let a retrace already running pass
      pc_interrupts_disable();
      wait_retrace_bit(1); // the next one has just begun
      std::memcpy(view->screen + index, view->current.video + index, CELL_BYTES);
      pc_interrupts_enable();
    }
  }
}

void view_bios_driver(View *view, uint16_t row, uint16_t column, uint16_t height, uint16_t width) {
  if (!driver_area(view, &row, &column, &height, &width))
    return;
  Pc_registers cursor = bios(SERVICE_READ_CURSOR, 0);
  bios(SERVICE_CURSOR_SHAPE, 0, 0, pc_word(CURSOR_OFF_START, 0));
  for (uint16_t y = row; y < row + height; ++y) {
    const uint8_t *cell = view->current.video +
                          (static_cast<size_t>(y) * view->current.columns + column) * CELL_BYTES;
    for (uint16_t x = column; x < column + width; ++x, cell += CELL_BYTES) {
      bios(SERVICE_CURSOR_POSITION, 0, 0, 0,
           pc_word(static_cast<uint8_t>(y), static_cast<uint8_t>(x)));
      bios(SERVICE_WRITE_CELLS, cell[CELL_CHARACTER], cell[CELL_ATTRIBUTE], 1);
    }
  }
  bios(SERVICE_CURSOR_POSITION, 0, 0, 0, cursor.dx);
  bios(SERVICE_CURSOR_SHAPE, 0, 0, cursor.cx);
}

int view_driver_install(View *view, View_driver driver) {
  if (view_validate(view))
    return -1;
  if (!driver || view->driver) {
    std::free(view->shadow);
    view->shadow = nullptr;
    view->current.video = view->screen;
    view->driver = nullptr;
  }
  if (!driver)
    return 0;
  view->shadow = screen_alloc(cells_of(view->current));
  if (!view->shadow)
    return -1; // the writes go on straight to the screen
  if (view->screen)
    cell_put_buffer(view->shadow, view->screen, static_cast<uint16_t>(cells_of(view->current)));
  view->current.video = view->shadow;
  view->driver = driver;
  return 0;
}

// What the machine has

static int detect_monochrome(uint16_t *adapter) {
  *adapter = VIEW_ADAPTER_MDA;
  uint8_t retrace = pc_port_in(PC_PORT_MONO_STATUS) & 0x80;
  for (unsigned n = 0; n < HERCULES_PROBE_READS; ++n) {
    if ((pc_port_in(PC_PORT_MONO_STATUS) & 0x80) != retrace) {
      switch ((pc_port_in(PC_PORT_MONO_STATUS) >> 4) & 0x07) {
      case 1: *adapter = VIEW_ADAPTER_HERCULES_PLUS; break;
      case 5: *adapter = VIEW_ADAPTER_HERCULES_INCOLOR; break;
      default: *adapter = VIEW_ADAPTER_HERCULES; break;
      }
      break;
    }
  }
  return 0;
}

// The EGA's own answer, when it is the active adapter: 0, else -1.
static int detect_ega(uint16_t crt_port, uint16_t *adapter, uint16_t *display) {
  Pc_registers info = bios(SERVICE_EGA, 0, EGA_INFORMATION);
  if (pc_low(info.bx) == EGA_INFORMATION)
    return -1;
  unsigned index = pc_low(info.cx) / 2;
  uint8_t monitor = index < sizeof ega_switch_monitors ? ega_switch_monitors[index] : 0;
  if ((monitor == VIEW_DISPLAY_COLOR && crt_port == CRT_PORT_COLOR) ||
      (monitor == VIEW_DISPLAY_MONOCHROME && crt_port == CRT_PORT_MONO)) {
    *adapter = VIEW_ADAPTER_EGA;
    *display = monitor;
    return 0;
  }
  return -1;
}

static int detect(uint16_t *adapter, uint16_t *display) {
  Pc_registers combination = bios(SERVICE_COMBINATION, 0);
  if (pc_low(combination.ax) == SERVICE_COMBINATION) {
    unsigned code = std::min<unsigned>(pc_low(combination.bx), 13);
    *adapter = combinations[code].adapter;
    *display = combinations[code].display;
    return 0;
  }
  uint16_t crt_port = pc_peek_word(PC_SEGMENT_BDA, PC_BDA_CRT_PORT);
  if (detect_ega(crt_port, adapter, display) == 0)
    return 0;
  if (crt_port == CRT_PORT_COLOR) {
    *adapter = VIEW_ADAPTER_CGA;
    *display = VIEW_DISPLAY_COLOR;
    return 0;
  }
  if (crt_port != CRT_PORT_MONO)
    return -1;
  *display = VIEW_DISPLAY_MONOCHROME;
  return detect_monochrome(adapter);
}

int view_detect(uint16_t *adapter, uint16_t *display) {
  uint16_t found_adapter = VIEW_ADAPTER_NONE, found_display = VIEW_DISPLAY_NONE;
  int result = detect(&found_adapter, &found_display);
  if (adapter)
    *adapter = found_adapter;
  if (display)
    *display = found_display;
  return result;
}

void view_state(Screen_state *state) {
  Pc_registers mode = bios(SERVICE_READ_MODE, 0);
  state->mode = pc_low(mode.ax) & 0x7F;
  state->columns = pc_high(mode.ax);
  state->page = pc_high(mode.bx);
  Pc_registers cursor = bios(SERVICE_READ_CURSOR, 0, pc_word(static_cast<uint8_t>(state->page), 0));
  state->cursor_row = pc_high(cursor.dx);
  state->cursor_column = pc_low(cursor.dx);
  state->cursor_start = pc_high(cursor.cx) & SHAPE_BITS;
  state->cursor_end = pc_low(cursor.cx) & SHAPE_BITS;
  state->cursor_visible = (pc_high(cursor.cx) & CURSOR_HIDDEN_BITS) == 0;
  state->cursor_spare = 0;
  // rows - 1 is a byte, so 256 rows could be reported; the cursor's row
  // byte reaches 255 only
  uint8_t rows_minus_one = pc_peek_byte(PC_SEGMENT_BDA, PC_BDA_ROWS_MINUS_ONE);
  state->rows = rows_minus_one ? std::min<uint16_t>(rows_minus_one + 1, VIEW_MAX_LINES) : 25;
  uint16_t segment = state->mode == 7 ? PC_SEGMENT_MONO : PC_SEGMENT_COLOR;
  uint32_t offset =
      static_cast<uint32_t>(state->page) * pc_peek_word(PC_SEGMENT_BDA, PC_BDA_PAGE_LENGTH);
  state->video = pc_memory(segment, offset, cells_of(*state) * CELL_BYTES);
  state->cursor_emulation = pc_peek_byte(PC_SEGMENT_BDA, PC_BDA_VIDEO_CONTROL) & EMULATION_OFF;
}

// Life of the video state

int view_validate(const View *view) {
  return view && std::memcmp(view->signature, signature, 4) == 0 ? 0 : -1;
}

static void emulation_off(void) {
  pc_poke_byte(PC_SEGMENT_BDA, PC_BDA_VIDEO_CONTROL,
               pc_peek_byte(PC_SEGMENT_BDA, PC_BDA_VIDEO_CONTROL) | EMULATION_OFF);
}

static bool is_text_mode(const Screen_state &state) {
  return state.mode == 7 || state.mode <= 3 || state.columns == 132;
}

static bool is_monochrome_adapter(uint16_t adapter) {
  return adapter == VIEW_ADAPTER_MDA || adapter >= VIEW_ADAPTER_HERCULES;
}

static View *enter_failed(View *view) {
  std::free(view->saved_screen);
  std::free(view->owners);
  std::free(view);
  pc_close();
  return nullptr;
}

View *view_enter(void) {
  if (pc_open() != 0)
    return nullptr;
  View *view = static_cast<View *>(std::calloc(1, sizeof(View)));
  if (!view) {
    pc_close();
    return nullptr;
  }
  view_detect(&view->adapter, &view->display);
  view_state(&view->saved);
  view->current = view->saved;
  if (is_text_mode(view->saved)) {
    view->saved_screen = screen_alloc(cells_of(view->saved));
    if (!view->saved_screen || !view->saved.video)
      return enter_failed(view);
    cell_put_buffer(view->saved_screen, view->saved.video,
                    static_cast<uint16_t>(cells_of(view->saved)));
  } else {
    set_mode(is_monochrome_adapter(view->adapter) ? 7 : 3);
    view_state(&view->current);
  }
  view->screen = view->current.video;
  view->owners = screen_alloc(cells_of(view->current));
  if (!view->owners || !view->current.video)
    return enter_failed(view);
  view->backdrop_character = -1;
  view->backdrop_foreground = 7;
  view->backdrop_background = 0;
  view->flags = 0;
  view->saved.cursor_owner = 0;
  view->current.cursor_owner = 0;
  emulation_off();
  std::memcpy(view->signature, signature, 4);
  return view;
}

void view_exit(View *view) {
  if (view_validate(view))
    return;
  const Screen_state &saved = view->saved;
  if (!saved.cursor_emulation)
    pc_poke_byte(PC_SEGMENT_BDA, PC_BDA_VIDEO_CONTROL,
                 pc_peek_byte(PC_SEGMENT_BDA, PC_BDA_VIDEO_CONTROL) & ~EMULATION_OFF);
  if (view->adapter == VIEW_ADAPTER_VGA && (view->flags & VIEW_FORMAT_CHANGED)) {
    bios(SERVICE_EGA, SCAN_LINES_400, EGA_SCAN_LINES);
    set_mode(saved.mode);
  } else if (view->current.mode != saved.mode) {
    set_mode(saved.mode);
  }
  bios(SERVICE_CURSOR_SHAPE, 0, 0, pc_word(saved.cursor_start, saved.cursor_end));
  bios(SERVICE_CURSOR_POSITION, 0, pc_word(static_cast<uint8_t>(saved.page), 0), 0,
       pc_word(saved.cursor_row, saved.cursor_column));
  // Straight into the saved page's memory, with no driver in between: a
  // driver would copy to the current page or, through the BIOS, to page 0.
  view_driver_install(view, nullptr);
  if (view->saved_screen && saved.video)
    cell_put_buffer(saved.video, view->saved_screen, static_cast<uint16_t>(cells_of(saved)));
  std::free(view->saved_screen);
  std::free(view->owners);
  std::memset(view, 0, sizeof *view);
  std::free(view);
  pc_close();
}

int view_format(View *view, uint16_t rows) {
  if (view_validate(view) || view->adapter != VIEW_ADAPTER_VGA)
    return -1;
  const auto *format = std::find_if(std::begin(formats), std::end(formats),
                                    [=](const auto &f) { return f.rows == rows; });
  if (format == std::end(formats))
    return -1;
  bios(SERVICE_EGA, format->scan_lines, EGA_SCAN_LINES);
  set_mode(3);
  bios(SERVICE_LOAD_FONT, format->font, 0);
  view_state(&view->current);
  view->screen = view->current.video;
  std::free(view->owners);
  view->owners = screen_alloc(cells_of(view->current));
  if (!view->owners)
    return -1; // with no owner map every operation does nothing
  if (view->driver) {
    std::free(view->shadow);
    view->shadow = screen_alloc(cells_of(view->current));
    if (!view->shadow) {
      view->driver = nullptr; // the writes go on straight to the screen
      return -1;
    }
    view->current.video = view->shadow;
  }
  view->flags |= VIEW_FORMAT_CHANGED;
  view_write_backdrop(view, 1, 0, 0, view->current.rows, view->current.columns);
  emulation_off();
  return 0;
}

// The window list rebuilds every cell afterwards, so neither the owner map
// nor the shadow screen keeps anything; the cursor and the saved screen stay
// (the backdrop shows the saved screen only where it reaches).
int view_resize(View *view) {
  if (view_validate(view))
    return -1;
  Screen_state fresh;
  view_state(&fresh);
  if (!fresh.video || fresh.rows == 0 || fresh.columns == 0)
    return -1;
  uint8_t *owners = screen_alloc(cells_of(fresh));
  uint8_t *shadow = view->driver ? screen_alloc(cells_of(fresh)) : nullptr;
  if (!owners || (view->driver && !shadow)) {
    std::free(owners);
    std::free(shadow);
    return -1;
  }
  std::free(view->owners);
  std::free(view->shadow);
  view->owners = owners;
  view->shadow = shadow;
  view->screen = fresh.video;
  Screen_state &c = view->current;
  c.rows = fresh.rows;
  c.columns = fresh.columns;
  c.video = shadow ? shadow : fresh.video;
  c.cursor_row = static_cast<uint8_t>(std::min<int>(c.cursor_row, c.rows - 1));
  c.cursor_column = static_cast<uint8_t>(std::min<int>(c.cursor_column, c.columns - 1));
  return 0;
}
