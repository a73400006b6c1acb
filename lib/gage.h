// Gages: a track along a rail with a thumb, or a bar filled from the start,
// that shows a position within a total.
//
// A gage is an attachment record on its rail (lib/rail.h) and writes the
// track and thumb straight into the rail's cells between the inset cells at
// each end; it draws nothing itself. In half mode positions count half
// cells, and the thumb's ragged ends are drawn with half-block characters.
// The last drawn thumb position and travel let an update report that
// nothing changed, so callers redraw only on change.
//
// The thumb position is computed in 32-bit arithmetic only: above a total of
// GAGE_LARGE_TOTAL the products by 1000 would leave 32 bits, so large totals
// divide first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "lib/rail.h"

enum : int {
  GAGE_BAR = 0x01,       // gage_attach flags: a bar filled from the start
  GAGE_HALF = 0x02,      //   positions in half cells
  GAGE_HALF_MODE = 0x01, // Gage::flags: positions in half cells
  GAGE_THUMB = 0,        // which cell gage_symbol / gage_attribute change
  GAGE_TRACK = 1,
};

inline constexpr int32_t GAGE_LARGE_TOTAL = 2000000;

struct Gage {
  Rail_attachment header; // signature "GAGE" - MUST BE FIRST
  int32_t total;          // positions represented, at least 1
  int32_t position;       // 0..total-1
  int32_t last_thumb;     // thumb position as drawn last; -1 before the first
  int32_t last_travel;    // travel as computed last
  int32_t thumb_size;     // in units (cells, half cells in half mode); 0: bar
  uint8_t inset;          // rail cells left free at each end
  uint8_t second_half;    // right or lower half block: a thumb starting mid-cell
  uint8_t first_half;     // left or upper half block: a thumb ending mid-cell
  uint8_t thumb[2];       // character, attribute of a thumb cell
  uint8_t track[2];       // character, attribute of a track cell
  uint8_t flags;          // GAGE_HALF_MODE
};
// The rail reads every attachment through its header.
static_assert(offsetof(Gage, header) == 0 && std::is_standard_layout_v<Gage>);

// Attaching
// Or null: bad rail, inset outside 0..length/2-1, size < 1 without GAGE_BAR, no memory
Gage *gage_attach(Rail *rail, int inset, int size, int flags);
// Gage_attach without the inset bound, for scroll bars on rails too short for a track
Gage *gage_mount(Rail *rail, int inset, int size, int flags);
int gage_detach(void *gage);         // takes it off its rail: 0 / -1
int gage_validate(const Gage *gage); // 0 when not null and signed

// Drawing into the rail
// 0 redrawn; -1 nothing changed, or total < 1, position outside 0..total-1, bad gage
int gage_update(Gage *gage, int32_t position, int32_t total);
// Gage_update with the stored position and total, even if nothing changed: 0 / -1
int gage_redraw(Gage *gage);
// Thumb or track character; refused in half mode: 0 / -1
int gage_symbol(Gage *gage, int which, int character);
// -1 keeps a colour: 0 / -1
int gage_attribute(Gage *gage, int which, int foreground, int background);
