/*
 * Keeps a one-cell indicator in step with a scroll position. Attaching prepares one ready-made
 * cell per state inside the record, and setting a state copies the matching cell into the rail's
 * cell array. The update functions turn first, last and total into states and go through
 * dart_set_state, which checks the rail again on each call because its length may have changed
 * since attaching. The signature marks a live record and is cleared on detaching.
 */
#include "lib/dart.h"

#include <cstring>

#include "lib/cell.h"

static const char signature[4] = {'D', 'A', 'R', 'T'};

// Characters for states 1, 2, 3 (the order of Dart::cells; state 0 is a
// space in every set), by set and orientation.
static constexpr uint8_t symbols[3][2][3] = {
    {{0x1A, 0x1B, 0x1D}, {0x19, 0x18, 0x12}}, // arrows: → ← ↔ / ↓ ↑ ↕
    {{0x10, 0x11, 0x04}, {0x1F, 0x1E, 0x04}}, // triangles: ► ◄ ♦ / ▼ ▲ ♦
    {{0x2B, 0x2D, 0xF1}, {0x2B, 0x2D, 0xF1}}, // signs: + - ±
};

// State 0 lands at index 3 and states 1, 2 and 3 at 0, 1 and 2; for state 2, (2 + 3) % 4 = 1.
// Callers check the state first.
static uint8_t *cell_of(Dart *dart, int state) { return dart->cells[(state + 3) % 4]; }

static bool valid_state(int state) { return state >= DART_NOTHING && state <= DART_BOTH; }

int dart_validate(const Dart *dart) {
  if (dart == nullptr || std::memcmp(dart->header.signature, signature, 4) != 0)
    return -1;
  return 0;
}

// Attaching

Dart *dart_attach(Rail *rail, int position, int set, int orientation) {
  if (rail_validate(rail) != 0 || position < 0 || position >= rail->length || set < 0 ||
      set > DART_SIGNS || (orientation != DART_HORIZONTAL && orientation != DART_VERTICAL))
    return nullptr;
  auto *dart = static_cast<Dart *>(rail_attach(rail, sizeof(Dart)));
  if (dart == nullptr)
    return nullptr;
  std::memcpy(dart->header.signature, signature, 4);
  dart->header.detach = dart_detach;
  dart->header.rail = rail;
  dart->position = static_cast<int16_t>(position);
  // No valid state equals -1, so the first successful dart_set_state reports a change.
  dart->state = -1;
  const uint8_t attribute = rail_cells(rail)[CELL_BYTES * position + CELL_ATTRIBUTE];
  for (int state = DART_NOTHING; state <= DART_BOTH; ++state) {
    uint8_t *cell = cell_of(dart, state);
    cell[CELL_CHARACTER] = state == DART_NOTHING ? ' ' : symbols[set][orientation][state - 1];
    cell[CELL_ATTRIBUTE] = attribute;
  }
  return dart;
}

int dart_detach(void *record) {
  auto *dart = static_cast<Dart *>(record);
  if (dart_validate(dart) != 0)
    return -1;
  // Just the signature is wiped, so the rail pointer is still there for the call below.
  std::memset(dart->header.signature, 0, sizeof dart->header.signature);
  return rail_detach(dart->header.rail, dart);
}

// State

int dart_set_state(Dart *dart, int state) {
  if (dart_validate(dart) != 0 || !valid_state(state))
    return -1;
  // A rail resized under the dart may no longer reach its cell.
  uint8_t *cells = rail_cells(dart->header.rail);
  if (cells == nullptr || dart->position >= dart->header.rail->length)
    return -1;
  // The cell is written even when the state stays the same, so that new symbols or colours reach
  // the rail although the result is then -1.
  cell_put_buffer(cells + CELL_BYTES * dart->position, cell_of(dart, state), 1);
  if (dart->state == state)
    return -1;
  dart->state = static_cast<int16_t>(state);
  return 0;
}

int dart_update_pair(Dart *end, Dart *start, int32_t last, int32_t first, int32_t total) {
  if (dart_validate(end) != 0 || dart_validate(start) != 0 || total < 1)
    return -1;
  // Both results are stored before they are combined; calling inside the || would skip the end
  // dart whenever the start dart changed. With total 100, first 0 and last 24, the start shows
  // nothing and the end shows DART_AFTER, since 24 < 99.
  const int changed_start = dart_set_state(start, first > 0 ? DART_BEFORE : DART_NOTHING);
  const int changed_end = dart_set_state(end, last < total - 1 ? DART_AFTER : DART_NOTHING);
  return changed_start == 0 || changed_end == 0 ? 0 : -1;
}

int dart_update_mono(Dart *dart, int32_t last, int32_t first, int32_t total) {
  if (dart_validate(dart) != 0 || total < 1)
    return -1;
  // The states combine as bits: first 5, last 29 and total 100 give 2 | 1 = 3, DART_BOTH.
  const int state = (first > 0 ? DART_BEFORE : 0) | (last < total - 1 ? DART_AFTER : 0);
  return dart_set_state(dart, state);
}

// Symbols and colours

int dart_symbol(Dart *dart, int state, int character) {
  if (dart_validate(dart) != 0 || !valid_state(state))
    return -1;
  cell_of(dart, state)[CELL_CHARACTER] = static_cast<uint8_t>(character);
  return 0;
}

int dart_attribute(Dart *dart, int state, int foreground, int background) {
  if (dart_validate(dart) != 0 || !valid_state(state))
    return -1;
  uint8_t *cell = cell_of(dart, state);
  if (foreground != -1)
    cell_put_foreground(cell, static_cast<uint8_t>(foreground), 1);
  if (background != -1)
    cell_put_background(cell, static_cast<uint8_t>(background), 1);
  return 0;
}
