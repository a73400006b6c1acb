#include "lib/line.h"

#include <cstring>

#include "lib/cell.h"
#include "lib/list.h"

static const char signature[4] = {'L', 'I', 'N', 'E'};
static const char list_signature[4] = {'L', 'L', 'S', 'T'};

// Join masks
//
// Each cell of a line being drawn has a join mask: bits 0-3 the arms (up,
// down, left, right) that reach into it, bits 4-5 the style of the
// horizontal line through it, bits 6-7 that of the vertical line. A line
// gives its start cell the arm pointing along it, its end cell the arm
// pointing back and every cell between both.

enum : uint8_t {
  ARM_UP = 0x01,
  ARM_DOWN = 0x02,
  ARM_LEFT = 0x04,
  ARM_RIGHT = 0x08,
  ARMS = 0x0F,
  HORIZONTAL_STYLE = 0x30,
  VERTICAL_STYLE = 0xC0,
};

enum Part { PART_START, PART_MIDDLE, PART_END };

// [vertical][style][part]: a solid vertical line is the full block in both
// solid styles, so its style bits are 2 for style 2 and 3 alike.
static constexpr uint8_t part_masks[2][4][3] = {
    {
        {0x08, 0x0C, 0x04}, // horizontal single
        {0x18, 0x1C, 0x14}, // horizontal double
        {0x28, 0x2C, 0x24}, // horizontal upper half block
        {0x38, 0x3C, 0x34}, // horizontal lower half block
    },
    {
        {0x02, 0x03, 0x01}, // vertical single
        {0x42, 0x43, 0x41}, // vertical double
        {0x82, 0x83, 0x81}, // vertical full block
        {0x82, 0x83, 0x81}, // vertical full block
    },
};

// The joint character of each mask: row = high nibble (4 x vertical style +
// horizontal style), column = the arm bits. Entries marked "--" never occur,
// because an orientation's style bits only come with one of its arms; they
// hold a space so that even a corrupt mask draws something harmless.
static constexpr uint8_t NA = 0x20; // never occurs
static constexpr uint8_t joints[12][16] = {
    // arms: none   U     D    UD     L    UL    DL   UDL     R    UR    DR   UDR    LR   ULR   DLR  UDLR
    {0x20, 0xB3, 0xB3, 0xB3, 0xC4, 0xD9, 0xBF, 0xB4, 0xC4, 0xC0, 0xDA, 0xC3, 0xC4, 0xC1, 0xC2,
     0xC5}, // single | single
    {NA, NA, NA, NA, 0xCD, 0xBE, 0xB8, 0xB5, 0xCD, 0xD4, 0xD5, 0xC6, 0xCD, 0xCF, 0xD1,
     0xD8}, // single | double
    {NA, NA, NA, NA, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF,
     0xDF}, // single | upper half
    {NA, NA, NA, NA, 0xDC, 0xDC, 0xDC, 0xDC, 0xDC, 0xDC, 0xDC, 0xDC, 0xDC, 0xDC, 0xDC,
     0xDC}, // single | lower half
    {NA, 0xBA, 0xBA, 0xBA, NA, 0xBD, 0xB7, 0xB6, NA, 0xD3, 0xD6, 0xC7, NA, 0xD0, 0xD2,
     0xD7}, // double | single
    {NA, NA, NA, NA, NA, 0xBC, 0xBB, 0xB9, NA, 0xC8, 0xC9, 0xCC, NA, 0xCA, 0xCB,
     0xCE}, // double | double
    {NA, NA, NA, NA, NA, 0xDF, 0xDF, 0xDF, NA, 0xDF, 0xDF, 0xDF, NA, 0xDF, 0xDF,
     0xDF}, // double | upper half
    {NA, NA, NA, NA, NA, 0xDC, 0xDC, 0xDC, NA, 0xDC, 0xDC, 0xDC, NA, 0xDC, 0xDC,
     0xDC}, // double | lower half
    {NA, 0xDB, 0xDB, 0xDB, NA, 0xDF, 0xDC, 0xDB, NA, 0xDF, 0xDC, 0xDB, NA, 0xDF, 0xDC,
     0xDB}, // block | single
    {NA, NA, NA, NA, NA, 0xDF, 0xDC, 0xDB, NA, 0xDF, 0xDC, 0xDB, NA, 0xDF, 0xDC,
     0xDB}, // block | double
    {NA, NA, NA, NA, NA, 0xDF, 0xDB, 0xDB, NA, 0xDF, 0xDB, 0xDB, NA, 0xDF, 0xDB,
     0xDB}, // block | upper half
    {NA, NA, NA, NA, NA, 0xDB, 0xDC, 0xDB, NA, 0xDB, 0xDC, 0xDB, NA, 0xDB, 0xDC,
     0xDB}, // block | lower half
};

static uint8_t joint_character(uint8_t mask) {
  // Vertical style bits are at most 2 (full block); 3 cannot arise.
  unsigned row = mask >> 4;
  if (row >= 12)
    row -= 4;
  return joints[row][mask & ARMS];
}

static bool is_vertical(const Line *line) { return (line->flags & LINE_VERTICAL) != 0; }
static bool is_painted(const Line *line) { return (line->flags & LINE_PAINTED) != 0; }
static int cell_count(const Line *line) { return line->end - line->start + 1; }

static uint8_t part_mask(const Line *line, Part part) {
  return part_masks[is_vertical(line) ? 1 : 0][line->flags & LINE_STYLE][part];
}

static uint8_t attribute_of(const Line *line) {
  return static_cast<uint8_t>((line->background & 0x0F) << 4 | (line->foreground & 0x0F));
}

// Records
int line_validate(const Line *line) {
  return line != nullptr && std::memcmp(line->signature, signature, 4) == 0 ? 0 : -1;
}

static Line_list_extra *line_list_extra(List *list) {
  return static_cast<Line_list_extra *>(
      list_extra_signed(list, list_signature, sizeof(Line_list_extra)));
}

List *line_list_create(void *owner, Line_paint_function paint, int foreground, int background) {
  if (paint == nullptr)
    return nullptr;
  List *list = list_create(nullptr, sizeof(Line_list_extra));
  if (list == nullptr)
    return nullptr;
  auto *extra = static_cast<Line_list_extra *>(list_extra(list));
  std::memcpy(extra->signature, list_signature, 4);
  extra->owner = owner;
  extra->paint = paint;
  extra->foreground = static_cast<uint8_t>(foreground & 0x0F);
  extra->background = static_cast<uint8_t>(background & 0x0F);
  return list;
}

int line_list_kill(List *list) {
  if (list_validate(list) != 0)
    return -1;
  while (Line *line = static_cast<Line *>(list_head(list))) {
    // A node that is not a line (its record overwritten) still has to go.
    if (line_remove(line) != 0)
      list_delete(list, nullptr);
  }
  return list_kill(list);
}

Line *line_add(List *list, int style, int row, int column, int length, int orientation) {
  Line_list_extra *extra = line_list_extra(list);
  if (extra == nullptr || length < 1 || length > LINE_MAX_LENGTH || row < 0 || column < 0)
    return nullptr;
  if (orientation != LINE_HORIZONTAL_ORIENTATION && orientation != LINE_VERTICAL_ORIENTATION)
    return nullptr;
  const bool vertical = orientation == LINE_VERTICAL_ORIENTATION;
  const int start = vertical ? row : column;
  const int fixed = vertical ? column : row;
  // Positions are 8-bit: a line has to lie within cells 0-255.
  if (start + length - 1 > UINT8_MAX || fixed > UINT8_MAX)
    return nullptr;

  Line record{};
  std::memcpy(record.signature, signature, 4);
  record.extra = extra;
  record.start = static_cast<uint8_t>(start);
  record.end = static_cast<uint8_t>(start + length - 1);
  record.fixed = static_cast<uint8_t>(fixed);
  record.foreground = extra->foreground;
  record.background = extra->background;
  record.flags = static_cast<uint8_t>((style & LINE_STYLE) | (vertical ? LINE_VERTICAL : 0));
  Line *line = static_cast<Line *>(list_append(list, &record, sizeof record));
  if (line == nullptr)
    return nullptr;
  line->rails = rail_list_create(line, line_rail_changed, extra->foreground, extra->background);
  if (line->rails == nullptr) {
    list_delete(list, line);
    return nullptr;
  }
  return line;
}

static List *holding_list(const Line *line) { return list_infer(line->extra); }

int line_remove(Line *line) {
  if (line_validate(line) != 0)
    return -1;
  List *list = holding_list(line);
  if (list == nullptr)
    return -1;
  rail_list_kill(line->rails);
  line->rails = nullptr;
  std::memset(line->signature, 0, sizeof line->signature);
  return list_delete(list, line);
}

int line_attribute(Line *line, int foreground, int background) {
  if (line_validate(line) != 0)
    return -1;
  if (foreground != -1)
    line->foreground = static_cast<uint8_t>(foreground & 0x0F);
  if (background != -1)
    line->background = static_cast<uint8_t>(background & 0x0F);
  return 0;
}

// Drawing
// A line's cells and their join masks while it is being drawn. Positions are
// 8-bit, so no line has more than 256 cells.
struct Work {
  int count;
  uint8_t cells[256 * CELL_BYTES];
  uint8_t masks[256];
};

// Where another line touches this one: the cell of this line and the part
// and position (from its start) of the other line there.
struct Contact {
  int cell;
  Part part;
  int along_other;
};

static bool find_contact(const Line *line, const Line *other, Contact *contact) {
  if (is_vertical(line) == is_vertical(other)) {
    if (line->fixed != other->fixed)
      return false;
    if (line->start == other->end) {
      *contact = {0, PART_END, cell_count(other) - 1};
      return true;
    }
    if (line->end == other->start) {
      *contact = {cell_count(line) - 1, PART_START, 0};
      return true;
    }
    return false;
  }
  if (other->fixed < line->start || other->fixed > line->end)
    return false;
  if (line->fixed < other->start || line->fixed > other->end)
    return false;
  const int along_other = line->fixed - other->start;
  Part part = PART_MIDDLE;
  if (line->fixed == other->start)
    part = PART_START;
  else if (line->fixed == other->end)
    part = PART_END;
  *contact = {other->fixed - line->start, part, along_other};
  return true;
}

static Rail *rail_of(Node *node) { return static_cast<Rail *>(node->data); }

// Lays the shown rails of `line` over `cells`, a window of the line's cells
// starting at position `from` along it and `width` cells long.
static void lay_rails(const Line *line, int from, int width, uint8_t *cells) {
  if (list_validate(line->rails) != 0)
    return;
  for (Node *node = line->rails->head; node != nullptr; node = node->next) {
    Rail *rail = rail_of(node);
    int position = 0;
    int shown = 0;
    if ((rail->flags & RAIL_SHOWN) == 0 ||
        rail_place(rail, cell_count(line), &position, &shown) != 0)
      continue;
    const int first = position > from ? position : from;
    const int last = position + shown < from + width ? position + shown : from + width;
    if (first < last)
      cell_put_buffer(cells + (first - from) * CELL_BYTES,
                      rail_cells(rail) + (first - position) * CELL_BYTES,
                      static_cast<uint16_t>(last - first));
  }
}

static uint8_t style_bits(const Line *line) {
  return is_vertical(line) ? VERTICAL_STYLE : HORIZONTAL_STYLE;
}

// Adds what a painted line contributes at the cell where it touches this
// one: its arm(s) and style, then any of its shown rails lying over that
// cell (a later rail, or a rail of a later line, wins).
static void join(Work *work, const Line *line, const Line *other) {
  Contact contact;
  if (!find_contact(line, other, &contact))
    return;
  uint8_t &mask = work->masks[contact.cell];
  mask = static_cast<uint8_t>((mask & ~style_bits(other)) | part_mask(other, contact.part));
  lay_rails(other, contact.along_other, 1, work->cells + contact.cell * CELL_BYTES);
}

static Part part_at(const Line *line, int cell) {
  if (cell == cell_count(line) - 1)
    return PART_END;
  return cell == 0 ? PART_START : PART_MIDDLE;
}

// The line being drawn touches every one of its own cells. Taking its turn in
// list order, painted yet or not, it puts its own style back where an
// earlier collinear line left another, so a shared end cell shows the later
// line's style whichever of the two is drawn, on its first paint too.
static void join_self(Work *work, const Line *line) {
  for (int i = 0; i < work->count; ++i)
    work->masks[i] = static_cast<uint8_t>((work->masks[i] & ~style_bits(line)) |
                                          part_mask(line, part_at(line, i)));
}

static void start_work(Work *work, const Line *line) {
  work->count = cell_count(line);
  const uint8_t blank[CELL_BYTES] = {0, attribute_of(line)}; // character 0: not chosen yet
  cell_put_cell(work->cells, blank, static_cast<uint16_t>(work->count));
  std::memset(work->masks, 0, sizeof work->masks);
}

int line_paint(Line *line, int mode) {
  if (line_validate(line) != 0)
    return -1;
  List *list = holding_list(line);
  if (list == nullptr)
    return -1;
  if (mode != LINE_DRAW && !(mode == LINE_ERASE && is_painted(line)))
    return -1;

  Work work;
  start_work(&work, line);
  for (Node *node = list->head; node != nullptr; node = node->next) {
    const Line *other = static_cast<const Line *>(node->data);
    if (other == line) {
      if (mode == LINE_DRAW) // an erased line loses its own arms
        join_self(&work, line);
    } else if (is_painted(other)) {
      join(&work, line, other);
    }
  }
  for (int i = 0; i < work.count; ++i) {
    uint8_t *cell = work.cells + i * CELL_BYTES;
    if (cell[CELL_CHARACTER] == 0)
      cell[CELL_CHARACTER] = joint_character(work.masks[i]);
  }
  if (mode == LINE_DRAW) {
    lay_rails(line, 0, work.count, work.cells);
    line->flags |= LINE_PAINTED;
  } else {
    line->flags &= static_cast<uint8_t>(~LINE_PAINTED);
  }

  const Line_list_extra *extra = line->extra;
  if (is_vertical(line))
    extra->paint(extra->owner, line->start, line->fixed, work.count, 1, work.cells);
  else
    extra->paint(extra->owner, line->fixed, line->start, 1, work.count, work.cells);
  return 0;
}

int line_rail_changed(void *owner, Rail *shown, Rail *hidden) {
  Line *line = static_cast<Line *>(owner);
  if (line_validate(line) != 0 || !is_painted(line))
    return -1;
  if (shown != nullptr || hidden != nullptr)
    line_paint(line, LINE_DRAW);
  return 0;
}
