// Darts: one-cell arrows on a rail that show whether there is more to see
// towards the end of the rail, towards its start, both ways or neither.
//
// A dart is an attachment record on its rail's attachment list (lib/rail.h);
// setting its state writes the state's cell into the rail cell it occupies
// and draws nothing - the rail's owner draws when the rail is shown again.
// Its four cells are chosen at attach time from one of three symbol sets and
// take the attribute of the rail cell under the dart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "lib/rail.h"

enum : int {
  DART_NOTHING = 0, // nothing more either way
  DART_AFTER = 1,   // more towards the end of the rail
  DART_BEFORE = 2,  // more towards the start
  DART_BOTH = 3,
  DART_ARROWS = 0, // symbol sets
  DART_TRIANGLES = 1,
  DART_SIGNS = 2,
  DART_HORIZONTAL = 0, // orientations
  DART_VERTICAL = 1,
};

struct Dart {
  Rail_attachment header; // signature "DART" - MUST BE FIRST
  int16_t position;       // the rail cell it occupies
  int16_t state;          // DART_NOTHING..DART_BOTH, -1 before the first set
  uint8_t cells[4][2];    // character, attribute for states 1, 2, 3 and 0
};
// The rail reads every attachment through its header.
static_assert(offsetof(Dart, header) == 0 && std::is_standard_layout_v<Dart>);

// Attaching
// Or null: bad rail, position off the rail, bad set or orientation, no memory
Dart *dart_attach(Rail *rail, int position, int set, int orientation);
int dart_detach(void *dart);         // takes it off its rail: 0 / -1
int dart_validate(const Dart *dart); // 0 when not null and signed

// State (update functions: 0 when something changed, -1 when nothing did)
// Writes the state's cell in every valid case; 0 changed, -1 same state or bad input
int dart_set_state(Dart *dart, int state);
// Start: BEFORE if first > 0; end: AFTER if last < total-1; 0 either changed / -1
int dart_update_pair(Dart *end, Dart *start, int32_t last, int32_t first, int32_t total);
// One dart for both ways: 0 changed / -1
int dart_update_mono(Dart *dart, int32_t last, int32_t first, int32_t total);

// Symbols and colours (shown at the next dart_set_state)
int dart_symbol(Dart *dart, int state, int character); // 0 / -1 bad state
// -1 keeps a colour: 0 / -1
int dart_attribute(Dart *dart, int state, int foreground, int background);
