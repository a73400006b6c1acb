/*
 * Maps a position within a total to a thumb position and paints track and thumb as character and
 * attribute pairs straight into the rail's cells. Mounting picks the glyphs and takes the colour
 * from the rail; after that an update stores its numbers, and the drawing step repaints the whole
 * track only when the thumb position or the travel differs from the last drawing. Changing a
 * symbol or colour alters the stored cells alone, so it shows at the next actual repaint, which
 * gage_redraw forces.
 */
#include "lib/gage.h"

#include <algorithm>
#include <cstring>

#include "lib/cell.h"

static const char signature[4] = {'G', 'A', 'G', 'E'};

// Code page 437 blocks
static constexpr uint8_t FULL_BLOCK = 0xDB, SHADE = 0xB1, SPACE = 0x20;
static constexpr uint8_t RIGHT_HALF = 0xDE, LEFT_HALF = 0xDD;
static constexpr uint8_t LOWER_HALF = 0xDC, UPPER_HALF = 0xDF;

int gage_validate(const Gage *gage) {
  if (gage == nullptr || std::memcmp(gage->header.signature, signature, 4) != 0)
    return -1;
  return 0;
}

// Attaching

Gage *gage_mount(Rail *rail, int inset, int size, int flags) {
  const bool bar = (flags & GAGE_BAR) != 0;
  if (rail_validate(rail) != 0 || inset < 0 || inset > UINT8_MAX || (!bar && size < 1))
    return nullptr;
  auto *gage = static_cast<Gage *>(rail_attach(rail, sizeof(Gage)));
  if (gage == nullptr)
    return nullptr;
  std::memcpy(gage->header.signature, signature, 4);
  gage->header.detach = gage_detach;
  gage->header.rail = rail;
  gage->total = 1;
  // The computed thumb position is never negative, so -1 matches nothing and the first valid
  // update draws, even at position 0.
  gage->last_thumb = -1;
  gage->inset = static_cast<uint8_t>(inset);
  gage->thumb_size = bar ? 0 : size;
  const bool vertical = rail->orientation > 1;
  gage->second_half = vertical ? LOWER_HALF : RIGHT_HALF;
  gage->first_half = vertical ? UPPER_HALF : LEFT_HALF;
  // A scroll bar's rail may be shorter than its inset: take the last cell.
  const int colour_cell = std::min<int>(inset, rail->length - 1);
  // Track and thumb both start with the colours of this rail cell, so a gage blends into its rail
  // until gage_attribute changes one of them.
  const uint8_t attribute = rail_cells(rail)[CELL_BYTES * colour_cell + CELL_ATTRIBUTE];
  const bool half = (flags & GAGE_HALF) != 0;
  gage->thumb[CELL_CHARACTER] = FULL_BLOCK;
  gage->thumb[CELL_ATTRIBUTE] = attribute;
  gage->track[CELL_CHARACTER] = half ? SPACE : SHADE;
  gage->track[CELL_ATTRIBUTE] = attribute;
  gage->flags = half ? GAGE_HALF_MODE : 0;
  return gage;
}

Gage *gage_attach(Rail *rail, int inset, int size, int flags) {
  // This bound leaves at least two track cells: a rail of 10 allows an inset up to 4, which leaves
  // 10 - 8 = 2. A negative inset is refused in gage_mount.
  if (rail_validate(rail) != 0 || inset > rail->length / 2 - 1)
    return nullptr;
  return gage_mount(rail, inset, size, flags);
}

int gage_detach(void *record) {
  auto *gage = static_cast<Gage *>(record);
  if (gage_validate(gage) != 0)
    return -1;
  // Clearing the signature must come before rail_detach, after which the record may no longer be
  // ours to write. A repeated detach on a record still in memory then fails validation.
  std::memset(gage->header.signature, 0, sizeof gage->header.signature);
  return rail_detach(gage->header.rail, gage);
}

// Drawing into the rail

// The thumb position for `position` of `total` on `travel` positions, in
// 32-bit arithmetic: position and total stay below GAGE_LARGE_TOTAL where
// they are multiplied by 1000, and position <= total - 1 bounds the last
// product by travel * 999.
static int32_t thumb_position(int32_t position, int32_t total, int32_t travel) {
  // Examples for the last position: total 10 on travel 5 gives 9000 / 2000 = 4; total 3 on travel
  // 10 gives 2 * 4995 / 1000 = 9. The factor 999 instead of 1000 keeps that last case below the
  // travel. A total of 1 leaves the thumb at 0.
  int32_t p = 0;
  if (total > GAGE_LARGE_TOTAL)
    p = position / (total / travel);
  else if (travel < total)
    p = position * 1000 / (total * 1000 / travel);
  else if (total > 1)
    p = position * (travel * 999 / (total - 1)) / 1000;
  // Rounding down the divisor can push the last positions one step past the
  // travel on long tracks; the thumb must stay on the rail.
  return std::clamp<int32_t>(p, 0, travel - 1);
}

static void put_cells(uint8_t *span, int32_t first, int32_t count, const uint8_t *cell) {
  for (int32_t i = 0; i < count; ++i)
    cell_put_buffer(span + CELL_BYTES * (first + i), cell, 1);
}

static void put_half(Gage *gage, uint8_t *span, int32_t cell, uint8_t character) {
  uint8_t *target = span + CELL_BYTES * cell;
  target[CELL_CHARACTER] = character;
  target[CELL_ATTRIBUTE] = gage->thumb[CELL_ATTRIBUTE];
}

static int draw(Gage *gage, bool force) {
  Rail *rail = gage->header.rail;
  uint8_t *cells = rail_cells(rail);
  const int32_t span = rail == nullptr ? 0 : rail->length - 2 * gage->inset;
  if (cells == nullptr || span < 1)
    return -1;
  const bool half = (gage->flags & GAGE_HALF_MODE) != 0;
  const int32_t units = half ? 2 * span : span;
  // A thumb longer than the track (a rail shrunk under it) fills the track.
  const int32_t size = std::min(gage->thumb_size, units);
  // Travel counts the distinct thumb positions: 10 units with a thumb of 3 give 8, from 0 to 7. A
  // bar has size 0 and so gets 11, from empty to completely filled. Since size never exceeds
  // units, travel is at least 1, which the divisions and the clamp in thumb_position rely on.
  const int32_t travel = units + 1 - size;
  const int32_t p = thumb_position(gage->position, gage->total, travel);
  if (!force && p == gage->last_thumb && travel == gage->last_travel)
    return -1;
  gage->last_thumb = p;
  gage->last_travel = travel;

  uint8_t *track = cells + CELL_BYTES * gage->inset;
  // Painting the track over the full span first erases the old thumb, so its former cells need not
  // be remembered.
  put_cells(track, 0, span, gage->track);
  // For a bar the computed position is the filled length, counted from the start of the track.
  int32_t start = size > 0 ? p : 0;
  int32_t count = size > 0 ? size : p;
  if (half) {
    // From here start and count change from half cells to whole cells. A thumb at 3 of length 4
    // covers halves 3 to 6: the odd end puts a half block in cell 3, the odd start puts one in
    // cell 1, and the remaining two halves become the one full cell 2.
    if ((start + count) % 2 == 1) {
      put_half(gage, track, (start + count - 1) / 2, gage->first_half);
      --count;
    }
    if (start % 2 == 1) {
      put_half(gage, track, start / 2, gage->second_half);
      ++start;
      --count;
    }
    start /= 2;
    count /= 2;
  }
  put_cells(track, start, std::clamp(count, 0, span - start), gage->thumb);
  return 0;
}

int gage_update(Gage *gage, int32_t position, int32_t total) {
  if (gage_validate(gage) != 0 || total < 1 || position < 0 || position >= total)
    return -1;
  gage->total = total;
  gage->position = position;
  return draw(gage, false);
}

int gage_redraw(Gage *gage) {
  if (gage_validate(gage) != 0)
    return -1;
  return draw(gage, true);
}

static uint8_t *cell_of(Gage *gage, int which) {
  if (which == GAGE_THUMB)
    return gage->thumb;
  if (which == GAGE_TRACK)
    return gage->track;
  return nullptr;
}

int gage_symbol(Gage *gage, int which, int character) {
  if (gage_validate(gage) != 0 || (gage->flags & GAGE_HALF_MODE) != 0)
    return -1;
  uint8_t *cell = cell_of(gage, which);
  if (cell == nullptr)
    return -1;
  cell[CELL_CHARACTER] = static_cast<uint8_t>(character);
  return 0;
}

int gage_attribute(Gage *gage, int which, int foreground, int background) {
  if (gage_validate(gage) != 0)
    return -1;
  uint8_t *cell = cell_of(gage, which);
  if (cell == nullptr)
    return -1;
  if (foreground != -1)
    cell_put_foreground(cell, static_cast<uint8_t>(foreground), 1);
  if (background != -1)
    cell_put_background(cell, static_cast<uint8_t>(background), 1);
  return 0;
}
