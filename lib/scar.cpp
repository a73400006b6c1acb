/*
 * Builds a scroll bar from two darts and a gage on one rail and keeps them in step. Attaching
 * signs the record, mounts the parts and undoes it all if one is missing. Updating and resizing go
 * ahead only while the record and its three parts validate. The rail's length decides which parts
 * are drawn: the gage needs three cells, the start dart two.
 */
#include "lib/scar.h"

#include <cstring>

#include "lib/cell.h"

static const char signature[4] = {'S', 'C', 'A', 'R'};

int scar_validate(const Scar *bar) {
  if (bar == nullptr || std::memcmp(bar->header.signature, signature, 4) != 0)
    return -1;
  return 0;
}

// The signature test comes first, so the part pointers are read only from a signed record.
static bool whole(const Scar *bar) {
  return scar_validate(bar) == 0 && gage_validate(bar->gage) == 0 && dart_validate(bar->end) == 0 &&
         dart_validate(bar->start) == 0;
}

// Attaching

static uint8_t swap_nibbles(uint8_t attribute) {
  // The cast drops the bits shifted past the byte: 1Fh becomes F1h.
  return static_cast<uint8_t>(attribute << 4 | attribute >> 4);
}

Scar *scar_attach(Rail *rail, int size, int flags) {
  const bool proportional = (flags & SCAR_PROPORTIONAL) != 0;
  if (rail_validate(rail) != 0 || (size <= 0 && !proportional))
    return nullptr;
  auto *bar = static_cast<Scar *>(rail_attach(rail, sizeof(Scar)));
  if (bar == nullptr)
    return nullptr;
  // Signed before the parts are mounted, because scar_detach refuses an unsigned record and the
  // failure path below relies on it.
  std::memcpy(bar->header.signature, signature, 4);
  bar->header.detach = scar_detach;
  bar->header.rail = rail;

  uint8_t *cells = rail_cells(rail);
  uint8_t *first_attribute = cells + CELL_ATTRIBUTE;
  uint8_t *last_attribute = cells + CELL_BYTES * (rail->length - 1) + CELL_ATTRIBUTE;
  const uint8_t saved_first = *first_attribute, saved_last = *last_attribute;
  if ((flags & SCAR_REVERSE) != 0) {
    *first_attribute = swap_nibbles(*first_attribute);
    *last_attribute = *first_attribute;
  }
  const int set = (flags & SCAR_ARROWS) != 0 ? DART_ARROWS : DART_TRIANGLES;
  const int orientation = rail->orientation > 1 ? DART_VERTICAL : DART_HORIZONTAL;
  bar->start = dart_attach(rail, 0, set, orientation);
  bar->end = dart_attach(rail, rail->length - 1, set, orientation);
  // A proportional thumb starts at 1 whatever size was passed; update_gage works out its length on
  // each update.
  bar->gage =
      gage_mount(rail, 1, proportional ? 1 : size, (flags & SCAR_HALF) != 0 ? GAGE_HALF : 0);
  bar->flags = static_cast<uint8_t>((proportional ? SCAR_FLAG_PROPORTIONAL : 0) |
                                    ((flags & SCAR_PAIRED) != 0 ? SCAR_FLAG_PAIRED : 0));
  if (!whole(bar)) {
    *first_attribute = saved_first;
    *last_attribute = saved_last;
    scar_detach(bar);
    return nullptr;
  }
  return bar;
}

int scar_detach(void *record) {
  auto *bar = static_cast<Scar *>(record);
  if (scar_validate(bar) != 0)
    return -1;
  // The parts go first, while the record still holds their pointers.
  gage_detach(bar->gage);
  dart_detach(bar->end);
  dart_detach(bar->start);
  std::memset(bar->header.signature, 0, sizeof bar->header.signature);
  return rail_detach(bar->header.rail, bar);
}

// Updating

static int update_darts(Scar *bar, int32_t last, int32_t first, int32_t total) {
  const bool paired = (bar->flags & SCAR_FLAG_PAIRED) != 0;
  if (bar->header.rail->length >= 2) {
    if (paired)
      return dart_update_pair(bar->end, bar->start, last, first, total);
    // Fixed arrows always point both ways: never a change worth redrawing.
    dart_set_state(bar->end, DART_AFTER);
    dart_set_state(bar->start, DART_BEFORE);
    return -1;
  }
  if (paired)
    return dart_update_mono(bar->end, last, first, total);
  // On a one-cell rail both darts share cell 0, so only the end dart is written. These constants
  // put the view on the middle of three items, with something on either side.
  return dart_update_mono(bar->end, 1, 1, 3);
}

static int32_t gage_units(const Scar *bar) {
  // With 12 cells and an inset of 1 the span is 10 cells, or 20 half-cell units.
  const int32_t span = bar->header.rail->length - 2 * bar->gage->inset;
  return (bar->gage->flags & GAGE_HALF_MODE) != 0 ? 2 * span : span;
}

// A proportional thumb covers the visible share of the span; the gage then
// runs over the positions the first visible item can take. The share is
// worked out in 64 bits: totals above 21,474,836 would overflow the * 100.
static int update_gage(Scar *bar, int32_t last, int32_t first, int32_t position, int32_t total) {
  if ((bar->flags & SCAR_FLAG_PROPORTIONAL) == 0)
    return gage_update(bar->gage, position, total);
  const int64_t units = gage_units(bar);
  const int64_t beyond = static_cast<int64_t>(last) - first;
  int64_t size = units;
  // This bound keeps the divisor at 100 or more. With 20 units and items 0 to 9 of 100 visible,
  // the thumb is 2000 / 1000 = 2 units and first has 91 positions, 0 to 90.
  if (beyond < total) {
    size = units * 100 / (static_cast<int64_t>(total) * 100 / (beyond + 1));
    total = static_cast<int32_t>(total - beyond);
  }
  bar->gage->thumb_size = static_cast<int32_t>(size < 1 ? 1 : size);
  return gage_update(bar->gage, first, total);
}

int scar_update(Scar *bar, int32_t last, int32_t first, int32_t position, int32_t total) {
  if (!whole(bar) || total < 1 || last < first)
    return -1;
  // Both updates run before the results are combined, so a changed dart never skips the gage.
  const int darts = update_darts(bar, last, first, total);
  const int gage =
      bar->header.rail->length > 2 ? update_gage(bar, last, first, position, total) : -1;
  return darts == 0 || gage == 0 ? 0 : -1;
}

// A negative state such as -1 has its high bits set, so it would corrupt the masks in scar_resize.
static int known(int state) { return state < 0 ? DART_NOTHING : state; }

int scar_resize(Scar *bar, int length) {
  if (!whole(bar) || length <= 0 || length == bar->header.rail->length)
    return -1;
  Rail *rail = rail_renew(bar->header.rail, length);
  if (rail == nullptr)
    return -1;
  bar->end->position = static_cast<int16_t>(length - 1);
  if (length < 3) {
    bar->gage->last_thumb = -1;
    bar->gage->last_travel = -1;
  } else {
    gage_redraw(bar->gage);
  }
  const int end = known(bar->end->state), start = known(bar->start->state);
  if (length < 2) {
    // The single remaining cell shows both directions, so the two states are merged.
    dart_set_state(bar->end, end | start);
  } else {
    dart_set_state(bar->end, end & DART_AFTER);
    dart_set_state(bar->start, start & DART_BEFORE);
  }
  return 0;
}
