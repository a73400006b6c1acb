// Scroll bars: a dart at each end of a rail and a gage between them.
//
// A scroll bar is an attachment record on its rail (lib/rail.h) that owns
// one more attachment of each kind: the start dart on the rail's first cell,
// the end dart on its last and a gage with an inset of one cell. Detaching
// the scroll bar (as rail_remove does) takes all three along. An update
// writes the darts and the gage into the rail's cells and draws nothing; the
// caller shows the rail again when the update reports a change.
//
// Values are 32-bit item numbers: last and first are the last and first
// visible items, position the current item, total the number of items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "lib/dart.h"
#include "lib/gage.h"
#include "lib/rail.h"

enum : int {
  SCAR_HALF = 0x01,              // scar_attach flags: half-cell thumb
  SCAR_PROPORTIONAL = 0x02,      //   thumb as long as the visible share
  SCAR_REVERSE = 0x04,           //   darts in reverse video
  SCAR_PAIRED = 0x08,            //   darts follow what lies beyond the view
  SCAR_ARROWS = 0x10,            //   arrow symbols instead of triangles
  SCAR_FLAG_PROPORTIONAL = 0x01, // Scar::flags
  SCAR_FLAG_PAIRED = 0x02,
};

struct Scar {
  Rail_attachment header; // signature "SCAR" - MUST BE FIRST
  Gage *gage;             // between the darts
  Dart *end;              // on the rail's last cell
  Dart *start;            // on cell 0
  uint8_t flags;          // SCAR_FLAG_PROPORTIONAL, SCAR_FLAG_PAIRED
};
// The rail reads every attachment through its header.
static_assert(offsetof(Scar, header) == 0 && std::is_standard_layout_v<Scar>);

// Attaching
// Or null (bad rail, size < 1 without a proportional thumb, no memory); a failure leaves nothing
// attached
Scar *scar_attach(Rail *rail, int size, int flags);
// Its gage and darts, then itself: 0 / -1
int scar_detach(void *bar);
int scar_validate(const Scar *bar); // 0 when not null and signed

// Updating
// 0 anything changed; -1 nothing did, or bad input
int scar_update(Scar *bar, int32_t last, int32_t first, int32_t position, int32_t total);
// Onto a new rail of that length, darts and gage redrawn; owner not told: 0 / -1
int scar_resize(Scar *bar, int length);
