#include "platform/term_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/term_cp437.h"

namespace {

// What one attribute asks of the terminal, in the terminal's own terms, so
// that two attributes that look alike there need no SGR between them.
struct Pen {
  uint8_t foreground; // ANSI colour 0-15
  uint8_t background; // ANSI colour 0-15
  bool bold;
  bool dim;
  bool underline;
  bool reverse;
};

constexpr uint8_t ansi_of_pc(uint8_t pc) {
  return static_cast<uint8_t>((pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2));
}

Pen pen_of(const Term_caps *caps, uint8_t attribute) {
  uint8_t foreground = attribute & 0x0F;
  uint8_t background = attribute >> 4;
  Pen pen = {0, 0, false, false, false, false};
  if (caps->colors >= 16) {
    pen.foreground = ansi_of_pc(foreground);
    pen.background = ansi_of_pc(background);
  } else if (caps->colors >= 8) {
    pen.foreground = ansi_of_pc(foreground & 7);
    pen.background = ansi_of_pc(background & 7);
    pen.bold = foreground & 8;
  } else if (foreground == 8) {
    pen.dim = caps->dim;
  } else {
    pen.bold = foreground & 8;
    pen.underline = (foreground & 7) == 1;
    pen.reverse = (background & 7) == 7;
  }
  return pen;
}

struct Parameters {
  char text[48];
  size_t length;
};

void add_parameter(Parameters *p, unsigned value) {
  int n = snprintf(p->text + p->length, sizeof p->text - p->length, "%s%u", p->length ? ";" : "",
                   value);
  p->length += static_cast<size_t>(n);
}

unsigned foreground_code(uint8_t colour) { return colour < 8 ? 30u + colour : 90u + colour - 8; }
unsigned background_code(uint8_t colour) { return colour < 8 ? 40u + colour : 100u + colour - 8; }

// SGR from the pen `from` (null: unknown, so reset first and set all) to `to`.
void append_sgr(const Term_caps *caps, const Pen *from, const Pen &to, Term_buffer *out) {
  Parameters p = {{0}, 0};
  if (!from)
    add_parameter(&p, 0);
  bool colour = caps->colors >= 8;
  // SGR 22 ends bold and dim together; either is then set again.
  bool intensity_ends = from && ((from->bold && !to.bold) || (from->dim && !to.dim));
  if (intensity_ends)
    add_parameter(&p, 22);
  if (to.bold && (intensity_ends || !from || !from->bold))
    add_parameter(&p, 1);
  if (to.dim && (intensity_ends || !from || !from->dim))
    add_parameter(&p, 2);
  if (from ? from->underline != to.underline : to.underline)
    add_parameter(&p, to.underline ? 4 : 24);
  if (from ? from->reverse != to.reverse : to.reverse)
    add_parameter(&p, to.reverse ? 7 : 27);
  if (colour && (!from || from->foreground != to.foreground))
    add_parameter(&p, foreground_code(to.foreground));
  if (colour && (!from || from->background != to.background))
    add_parameter(&p, background_code(to.background));
  if (p.length == 0)
    return;
  term_buffer_append(out, "\x1b[", 2);
  term_buffer_append(out, p.text, p.length);
  term_buffer_append(out, "m", 1);
}

bool same_pen(const Pen &a, const Pen &b) {
  return a.foreground == b.foreground && a.background == b.background && a.bold == b.bold &&
         a.dim == b.dim && a.underline == b.underline && a.reverse == b.reverse;
}

void set_attribute(const Term_caps *caps, Term_display *display, uint8_t attribute,
                   Term_buffer *out) {
  if (display->attribute == attribute)
    return;
  Pen to = pen_of(caps, attribute);
  if (display->attribute < 0) {
    append_sgr(caps, nullptr, to, out);
  } else {
    Pen from = pen_of(caps, static_cast<uint8_t>(display->attribute));
    if (!same_pen(from, to))
      append_sgr(caps, &from, to, out);
  }
  display->attribute = attribute;
}

unsigned digits(unsigned value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// Moves the terminal cursor by the shortest of CUP, CR and CUF/CUB.
void move_to(Term_display *display, int row, int column, Term_buffer *out) {
  if (display->row == row && display->column == column)
    return;
  char text[24];
  int n;
  unsigned cup_cost = 4 + digits(row + 1) + digits(column + 1);
  if (display->row == row && display->column >= 0 && column == 0) {
    n = snprintf(text, sizeof text, "\r");
  } else if (display->row == row && display->column >= 0 &&
             3 + digits(static_cast<unsigned>(std::abs(column - display->column))) < cup_cost) {
    int step = column - display->column;
    n = step == 1    ? snprintf(text, sizeof text, "\x1b[C")
        : step == -1 ? snprintf(text, sizeof text, "\x1b[D")
                     : snprintf(text, sizeof text, "\x1b[%d%c", step > 0 ? step : -step,
                                step > 0 ? 'C' : 'D');
  } else if (row == 0 && column == 0) {
    n = snprintf(text, sizeof text, "\x1b[H");
  } else if (column == 0) {
    n = snprintf(text, sizeof text, "\x1b[%dH", row + 1);
  } else {
    n = snprintf(text, sizeof text, "\x1b[%d;%dH", row + 1, column + 1);
  }
  term_buffer_append(out, text, static_cast<size_t>(n));
  display->row = row;
  display->column = column;
}

size_t utf8_encode(char32_t unicode, char bytes[4]) {
  if (unicode < 0x80) {
    bytes[0] = static_cast<char>(unicode);
    return 1;
  }
  if (unicode < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (unicode >> 6));
    bytes[1] = static_cast<char>(0x80 | (unicode & 0x3F));
    return 2;
  }
  bytes[0] = static_cast<char>(0xE0 | (unicode >> 12));
  bytes[1] = static_cast<char>(0x80 | ((unicode >> 6) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | (unicode & 0x3F));
  return 3; // code page 437 lies wholly in the basic multilingual plane
}

// Bytes the characters of cells [from, to) of a row cost, if sent in the
// attribute the terminal has now; -1 when one needs another attribute or
// character set, so that rewriting them is no bargain.
int rewrite_cost(const Term_caps *caps, const Term_display *display, const uint8_t *row_cells,
                 int from, int to) {
  int cost = 0;
  for (int c = from; c < to; ++c) {
    const uint8_t *cell = row_cells + 2 * c;
    if (cell[1] != display->attribute)
      return -1;
    char bytes[4];
    bool line;
    cost += static_cast<int>(term_output_glyph(caps, cell[0], bytes, &line));
    if (line != display->acs)
      return -1;
  }
  return cost;
}

int move_cost(int row, int column, int from_column) {
  int jump = 3 + static_cast<int>(digits(static_cast<unsigned>(column - from_column)));
  int cup = 4 + static_cast<int>(digits(row + 1) + digits(column + 1));
  return jump < cup ? jump : cup;
}

void write_cell(const Term_caps *caps, Term_display *display, const uint8_t *cell,
                uint16_t visible_columns, Term_buffer *out) {
  set_attribute(caps, display, cell[1], out);
  char bytes[4];
  bool line;
  size_t length = term_output_glyph(caps, cell[0], bytes, &line);
  if (line != display->acs) {
    term_buffer_append_string(out, line ? caps->acs_on : caps->acs_off);
    display->acs = line;
  }
  term_buffer_append(out, bytes, length);
  ++display->column;
  if (display->column >= visible_columns)
    display->column = -1; // the cursor may sit on a pending wrap: unknown
}

bool cell_changed(const Term_display *display, const uint8_t *cells, size_t index) {
  return !display->valid || memcmp(display->cells + 2 * index, cells + 2 * index, 2) != 0;
}

void render_row(const Term_caps *caps, Term_display *display, const uint8_t *cells, int row,
                int width, bool whole, uint16_t visible_columns, Term_buffer *out) {
  size_t base = static_cast<size_t>(row) * display->columns;
  const uint8_t *row_cells = cells + 2 * base;
  int column = 0;
  while (column < width) {
    if (!whole && !cell_changed(display, cells, base + column)) {
      ++column;
      continue;
    }
    // A short run of unchanged cells between the cursor and this change is
    // rewritten when that costs less than jumping over it.
    if (display->row == row && display->column >= 0 && display->column < column) {
      int cost = rewrite_cost(caps, display, row_cells, display->column, column);
      if (cost >= 0 && cost <= move_cost(row, column, display->column))
        while (display->column >= 0 && display->column < column)
          write_cell(caps, display, row_cells + 2 * display->column, visible_columns, out);
    }
    move_to(display, row, column, out);
    write_cell(caps, display, row_cells + 2 * column, visible_columns, out);
    memcpy(display->cells + 2 * (base + column), row_cells + 2 * column, 2);
    ++column;
  }
}

void render_cursor(const Term_caps *caps, Term_display *display, Term_cursor cursor,
                   uint16_t visible_rows, uint16_t visible_columns, Term_buffer *out) {
  uint8_t shape = cursor.shape;
  if (shape >= TERM_CURSOR_SHAPES)
    shape = TERM_CURSOR_HIDDEN;
  if (cursor.row >= visible_rows || cursor.column >= visible_columns ||
      cursor.row >= display->rows || cursor.column >= display->columns)
    shape = TERM_CURSOR_HIDDEN;
  if (shape != TERM_CURSOR_HIDDEN)
    move_to(display, cursor.row, cursor.column, out);
  if (shape == display->cursor)
    return;
  if (shape == TERM_CURSOR_HIDDEN) {
    term_buffer_append_string(out, caps->cursor_hide);
  } else {
    // Showing may reset the shape (the Linux console's cnorm does), so the
    // shape follows every show.
    if (display->cursor == TERM_CURSOR_HIDDEN || display->cursor == TERM_UNKNOWN)
      term_buffer_append_string(out, caps->cursor_show);
    term_buffer_append_string(out, caps->cursor_shape[shape]);
  }
  display->cursor = shape;
}

// Scrolling: rows that moved together, found by cost.

constexpr int SCROLL_RUN_COST = 4;      // bytes a run of changed cells costs beyond
                                        // its characters: about a cursor move
constexpr int SCROLL_COMMAND_COST = 24; // region, move, scroll, region back
constexpr int SCROLL_DISTANCE_MAX = 16; // farthest move looked for: more than a
                                        // wheel's three rows, and the search stays
                                        // cheap on a 255-row screen
constexpr int SCROLL_ROWS_MAX = 256;    // rows looked at: more than a screen has

// What a render scrolled: the rows it left blank, which are rewritten whole.
struct Scroll {
  int distance;    // rows moved up (negative: down); 0 when nothing moved
  int top, bottom; // the region
  int blank_first, blank_count;
};

// The rough cost of making old row `from` of the display show new row `to`:
// the cells that differ, and a cursor move per run of them.
int row_cost(const Term_display *display, const uint8_t *cells, int to, int from, int width) {
  const uint8_t *wanted = cells + 2 * static_cast<size_t>(to) * display->columns;
  const uint8_t *shown = display->cells + 2 * static_cast<size_t>(from) * display->columns;
  int cost = 0;
  bool in_run = false;
  for (int c = 0; c < width; ++c) {
    bool differs = wanted[2 * c] != shown[2 * c] || wanted[2 * c + 1] != shown[2 * c + 1];
    if (differs)
      cost += in_run ? 1 : 1 + SCROLL_RUN_COST;
    in_run = differs;
  }
  return cost;
}

// The best region and distance, found as the largest saving over rewriting
// rows [lo, hi]: for a distance d up, region [t, b] saves, on each row r of
// [t, b - d], what rewriting it costs less what making it from old row r + d
// costs, and on the d rows it leaves blank at its bottom, the rewrite less a
// whole row; down the same from the top. Prefix sums make each distance one
// pass.
struct Candidate {
  int gain, distance, top, bottom;
};

void consider(const Term_display *display, const uint8_t *cells, int lo, int hi, int width,
              int distance, const int *stay, Candidate *best) {
  int moved_saving[SCROLL_ROWS_MAX + 1], blank_saving[SCROLL_ROWS_MAX + 1]; // from lo
  moved_saving[0] = blank_saving[0] = 0;
  const int whole_row = width + SCROLL_RUN_COST;
  for (int r = lo; r <= hi; ++r) {
    int from = r + distance;
    int moved = from >= lo && from <= hi ? stay[r - lo] - row_cost(display, cells, r, from, width)
                                         : -whole_row * 4; // no region moves it
    moved_saving[r - lo + 1] = moved_saving[r - lo] + moved;
    blank_saving[r - lo + 1] = blank_saving[r - lo] + stay[r - lo] - whole_row;
  }
  auto A = [&](int r) { return moved_saving[r - lo]; }; // sum over [lo, r)
  auto B = [&](int r) { return blank_saving[r - lo]; };
  int d = distance > 0 ? distance : -distance;
  if (distance > 0) {
    // gain(t, b) = A(b - d + 1) - A(t) + B(b + 1) - B(b - d + 1), t <= b - d.
    int low_t = lo, low_a = A(lo);
    for (int b = lo + d; b <= hi; ++b) {
      if (A(b - d) < low_a) {
        low_a = A(b - d);
        low_t = b - d;
      }
      int gain = A(b - d + 1) - low_a + B(b + 1) - B(b - d + 1) - SCROLL_COMMAND_COST;
      if (gain > best->gain)
        *best = {gain, distance, low_t, b};
    }
  } else {
    // gain(t, b) = B(t + d) - B(t) + A(b + 1) - A(t + d), b >= t + d.
    int high_b = hi, high_a = A(hi + 1);
    for (int t = hi - d; t >= lo; --t) {
      if (A(t + d + 1) > high_a) {
        high_a = A(t + d + 1);
        high_b = t + d;
      }
      int gain = B(t + d) - B(t) + high_a - A(t + d) - SCROLL_COMMAND_COST;
      if (gain > best->gain)
        *best = {gain, distance, t, high_b};
    }
  }
}

// Whether some changed row of [first, last] shows, whole, the old row
// distance away inside [lo, hi]: a scroll by a distance that moved no row
// whole is not worth the search.
bool some_row_moved(const Term_display *display, const uint8_t *cells, int first, int last, int lo,
                    int hi, int distance) {
  size_t row_bytes = 2 * static_cast<size_t>(display->columns);
  for (int r = first; r <= last; ++r) {
    int from = r + distance;
    if (from >= lo && from <= hi &&
        memcmp(cells + r * row_bytes, display->cells + from * row_bytes, row_bytes) == 0 &&
        memcmp(cells + r * row_bytes, display->cells + r * row_bytes, row_bytes) != 0)
      return true;
  }
  return false;
}

void append_number_sequence(Term_buffer *out, int number, char final) {
  char text[16];
  int n = snprintf(text, sizeof text, "\x1b[%d%c", number, final);
  term_buffer_append(out, text, static_cast<size_t>(n));
}

// Sends the scroll and moves the display's rows as the terminal moved them.
void send_scroll(const Term_caps *caps, Term_display *display, const Candidate &c,
                 Term_buffer *out) {
  char region[24];
  int n = snprintf(region, sizeof region, "\x1b[%d;%dr", c.top + 1, c.bottom + 1);
  term_buffer_append(out, region, static_cast<size_t>(n));
  display->row = display->column = -1; // setting the region homes the cursor
  int d = c.distance > 0 ? c.distance : -c.distance;
  if (caps->scroll == TERM_SCROLL_LINES) {
    move_to(display, c.top, 0, out);
    append_number_sequence(out, d, c.distance > 0 ? 'M' : 'L');
  } else {
    move_to(display, c.distance > 0 ? c.bottom : c.top, 0, out);
    for (int i = 0; i < d; ++i)
      term_buffer_append_string(out, c.distance > 0 ? caps->index : caps->reverse_index);
  }
  term_buffer_append_string(out, "\x1b[r");
  display->row = display->column = -1;
  size_t row_bytes = 2 * static_cast<size_t>(display->columns);
  uint8_t *top = display->cells + c.top * row_bytes;
  size_t moved = static_cast<size_t>(c.bottom - c.top + 1 - d) * row_bytes;
  if (c.distance > 0)
    memmove(top, top + d * row_bytes, moved);
  else
    memmove(top + d * row_bytes, top, moved);
}

Scroll scroll_rows(const Term_caps *caps, Term_display *display, const uint8_t *cells,
                   uint16_t visible_rows, uint16_t visible_columns, Term_buffer *out) {
  Scroll none = {0, 0, 0, 0, 0};
  if (caps->scroll == TERM_SCROLL_NONE || display->columns != visible_columns)
    return none;
  int rows = display->rows < visible_rows ? display->rows : visible_rows;
  if (caps->skip_last_cell && rows == visible_rows)
    --rows; // moving a row into the bottom right cell would need writing it
  if (rows > SCROLL_ROWS_MAX)
    rows = SCROLL_ROWS_MAX;
  int width = display->columns;
  size_t row_bytes = 2 * static_cast<size_t>(width);
  int first = -1, last = -1;
  for (int r = 0; r < rows; ++r)
    if (memcmp(display->cells + r * row_bytes, cells + r * row_bytes, row_bytes) != 0) {
      if (first < 0)
        first = r;
      last = r;
    }
  if (first < 0 || last == first)
    return none;
  int reach = last - first < SCROLL_DISTANCE_MAX ? last - first : SCROLL_DISTANCE_MAX;
  int lo = first - reach < 0 ? 0 : first - reach;
  int hi = last + reach >= rows ? rows - 1 : last + reach;
  if (caps->scroll == TERM_SCROLL_INDEX && lo == 0)
    lo = 1; // a region from the top row would let index feed the scrollback
  int stay[SCROLL_ROWS_MAX];
  for (int r = lo; r <= hi; ++r)
    stay[r - lo] = row_cost(display, cells, r, r, width);
  Candidate best = {0, 0, 0, 0};
  for (int d = -reach; d <= reach; ++d)
    if (d != 0 && some_row_moved(display, cells, first, last, lo, hi, d))
      consider(display, cells, lo, hi, width, d, stay, &best);
  if (best.distance == 0)
    return none;
  send_scroll(caps, display, best, out);
  int d = best.distance > 0 ? best.distance : -best.distance;
  return {best.distance, best.top, best.bottom, best.distance > 0 ? best.bottom - d + 1 : best.top,
          d};
}

// Clears the whole terminal in an explicit colour before a full repaint, so
// that what lies outside the emulated screen (after a resize) is blank.
void clear_terminal(const Term_caps *caps, Term_display *display, Term_buffer *out) {
  if (display->acs) {
    term_buffer_append_string(out, caps->acs_off);
    display->acs = false;
  }
  set_attribute(caps, display, 0x07, out);
  term_buffer_append_string(out, "\x1b[H\x1b[2J");
  display->row = 0;
  display->column = 0;
}

} // namespace

size_t term_output_capacity(uint16_t rows, uint16_t columns) {
  // Per cell at most: a cursor move (10), a full SGR (16), a character-set
  // switch (TERM_CAP_MAX) and a character (4); per render the clear and the
  // cursor strings.
  return static_cast<size_t>(rows) * columns * (30 + TERM_CAP_MAX) + 8 * TERM_CAP_MAX + 64;
}

void term_output_reset(Term_display *display) {
  display->valid = false;
  display->attribute = -1;
  display->row = -1;
  display->column = -1;
  display->acs = false;
  display->cursor = TERM_UNKNOWN;
}

void term_output_render(const Term_caps *caps, Term_display *display, const uint8_t *cells,
                        Term_cursor cursor, uint16_t visible_rows, uint16_t visible_columns,
                        Term_buffer *out) {
  Scroll scroll = {0, 0, 0, 0, 0};
  if (!display->valid)
    clear_terminal(caps, display, out);
  else
    scroll = scroll_rows(caps, display, cells, visible_rows, visible_columns, out);
  int rows = display->rows < visible_rows ? display->rows : visible_rows;
  int width = display->columns < visible_columns ? display->columns : visible_columns;
  for (int row = 0; row < rows; ++row) {
    bool last = row == visible_rows - 1 && width == visible_columns;
    bool whole = row >= scroll.blank_first && row < scroll.blank_first + scroll.blank_count;
    render_row(caps, display, cells, row, last && caps->skip_last_cell ? width - 1 : width, whole,
               visible_columns, out);
  }
  display->valid = true;
  render_cursor(caps, display, cursor, visible_rows, visible_columns, out);
}

void term_buffer_append(Term_buffer *out, const char *bytes, size_t length) {
  if (length > out->capacity - out->length) {
    out->overflow = true;
    return;
  }
  memcpy(out->data + out->length, bytes, length);
  out->length += length;
}

void term_buffer_append_string(Term_buffer *out, const char *text) {
  term_buffer_append(out, text, strlen(text));
}

namespace {

constexpr char CLIPBOARD_START[] = "\x1b]52;c;";
constexpr char CLIPBOARD_END[] = "\a";
constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// count (1 to 3) bytes as four base64 characters, the missing bytes read as
// 0 and their places past the text given as '='.
void base64_group(const uint8_t *bytes, size_t count, char out[4]) {
  uint32_t group = static_cast<uint32_t>(bytes[0]) << 16 |
                   static_cast<uint32_t>(count > 1 ? bytes[1] : 0) << 8 |
                   static_cast<uint32_t>(count > 2 ? bytes[2] : 0);
  for (size_t i = 0; i < 4; i++)
    out[i] = i <= count ? BASE64[(group >> (18 - 6 * i)) & 0x3F] : '=';
}

} // namespace

size_t term_output_clipboard_size(size_t length) {
  return sizeof CLIPBOARD_START - 1 + (length + 2) / 3 * 4 + sizeof CLIPBOARD_END - 1;
}

void term_output_clipboard(const uint8_t *text, size_t length, Term_buffer *out) {
  if (term_output_clipboard_size(length) > out->capacity - out->length) {
    out->overflow = true; // the whole sequence or none: half of one would show as text
    return;
  }
  term_buffer_append_string(out, CLIPBOARD_START);
  for (size_t at = 0; at < length; at += 3) {
    char group[4];
    base64_group(text + at, length - at < 3 ? length - at : 3, group);
    term_buffer_append(out, group, sizeof group);
  }
  term_buffer_append_string(out, CLIPBOARD_END);
}

size_t term_output_glyph(const Term_caps *caps, uint8_t c, char bytes[4], bool *line) {
  const Term_glyph &glyph = term_cp437[c];
  *line = false;
  if (caps->utf8)
    return utf8_encode(glyph.unicode, bytes);
  if (c >= 0x20 && c < 0x7F) {
    bytes[0] = static_cast<char>(c);
    return 1;
  }
  if (glyph.line && caps->acs[static_cast<uint8_t>(glyph.line)] && caps->acs_on[0] &&
      caps->acs_off[0]) {
    bytes[0] = caps->acs[static_cast<uint8_t>(glyph.line)];
    *line = true;
    return 1;
  }
  bytes[0] = glyph.ascii;
  return 1;
}
