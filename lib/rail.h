// Rails: strips of ready-made screen cells laid over a frame line when the
// line is drawn - a pane title, or the track of a scroll bar.
//
// Every frame line owns one rail list (a List whose extra area is a
// Rail_list_extra); each rail is the inline data of one node of that list and
// carries its cells right after its fields. A rail is placed along its line
// by an inset, an alignment and a signed offset (rail_place), and is drawn
// only while RAIL_SHOWN is set. Indicators (lib/dart, lib/gage, lib/scar)
// are attachment records on a rail's attachment list; they write their
// symbols straight into the rail's cells and never draw.
//
// The rail module knows nothing of lines: each rail list names an owner and
// an owner function, called whenever a shown rail changes so the owner can
// redraw. Invariant: while a rail exists its cells are exactly `length`
// cells long, and every attachment's `rail` field names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct List;
struct Rail;

// Told that a rail changed: exactly one of shown/hidden is set when a rail is
// shown or hidden; both when a shown rail is moved (the rail, and a copy of
// its fields before the move - fields only, no cells) or resized (the new
// rail, and the old one). -1 means the change was not drawn now.
typedef int (*Rail_owner_function)(void *owner, Rail *shown, Rail *hidden);

// Removes an attachment, and whatever it owns, from its rail; it must take
// the record itself off the attachment list.
typedef int (*Rail_detach_function)(void *attachment);

// The extra area of every rail list.
struct Rail_list_extra {
  char signature[4];            // "RLST": tells a rail list from other lists - MUST BE FIRST
  void *owner;                  // passed to the owner function (a line)
  Rail_owner_function function; // never null
  uint8_t foreground;           // 0-15: colour of the cells of new rails
  uint8_t background;           // 0-15
};
// list_extra_signed tells a rail list by the signature at the area's start.
static_assert(offsetof(Rail_list_extra, signature) == 0 &&
              std::is_standard_layout_v<Rail_list_extra>);

enum : uint8_t {
  RAIL_CENTRE = 0x01,  // alignment: centred (wins over RAIL_END)
  RAIL_END = 0x02,     // alignment: against the far end
  RAIL_SHOWN = 0x01,   // flags: drawn with its line
  RAIL_HORIZONTAL = 0, // orientation codes 0 and 1 mean a horizontal
  RAIL_VERTICAL = 3,   // line; panes use 3 on vertical lines
};

inline constexpr int RAIL_MAX_LENGTH = INT16_MAX;

struct Rail {
  char signature[4]; // "RAIL" while the rail exists - MUST BE FIRST
  List *attachments; // attachment records, or null until the first
  // The rail list holding this rail; rails are named by their data address, so each keeps the way
  // back to its owner
  List *list;
  int16_t length;      // cells, 1..RAIL_MAX_LENGTH
  int8_t inset;        // cells kept free at each end of the line
  int8_t offset;       // shift along the line after alignment
  uint8_t alignment;   // RAIL_CENTRE, RAIL_END, or 0 for the start
  uint8_t orientation; // 0 or 1 horizontal line, anything else vertical
  uint8_t flags;       // RAIL_SHOWN
  // length cells (character, attribute) follow: rail_cells
};

// Every indicator record begins with this header.
struct Rail_attachment {
  char signature[4];           // "DART", "GAGE" or "SCAR"; zeros once detached
  Rail_detach_function detach; // or null: rail_remove uses rail_detach
  Rail *rail;                  // the rail the attachment lives on
};
// The rail reads every indicator record (lib/dart, lib/gage, lib/scar)
// through this header.
static_assert(offsetof(Rail_attachment, signature) == 0 &&
              std::is_standard_layout_v<Rail_attachment>);

// Rail lists
// New list, or null (no function, no memory); colours masked to 4 bits
List *rail_list_create(void *owner, Rail_owner_function function, int foreground, int background);
// Rail_remove on every rail, then destroys the list: 0 / -1 invalid
int rail_list_kill(List *list);

// Rails
// Hidden, blank (spaces in the list's colours), at the tail; null on bad list or length, no memory
Rail *rail_add(List *list, int length);
// Detaches every attachment, deletes the rail; owner not told: 0 / -1
int rail_remove(Rail *rail);
int rail_validate(const Rail *rail); // 0 when not null and signed "RAIL"
uint8_t *rail_cells(Rail *rail);     // the rail's first cell, or null

// Showing and placing (the owner is told; -1 from it is passed on, the new
// state kept)
// Sets or clears RAIL_SHOWN, tells the owner: 0 / -1
int rail_paint(Rail *rail, int show);
// Stores the four (8 bits each); tells the owner if shown: 0 / -1
int rail_move(Rail *rail, int inset, int offset, int alignment, int orientation);
// New rail at the list's tail with every field, the attachments and the first cells of the old one,
// which is deleted; null (and no change) on bad input, same length, no memory, or the owner
// refusing a shown rail
Rail *rail_resize(Rail *rail, int length);
// As rail_resize, but the new cells are blank and the owner is not told (scroll bars redraw their
// own cells): new rail or null
Rail *rail_renew(Rail *rail, int length);

// Where a rail lies on a line of `count` cells: its first `*shown` cells go
// to cells *position .. *position + *shown - 1, always inside the line.
// 0 / -1 bad rail or count < 0
int rail_place(const Rail *rail, int count, int *position, int *shown);

// Attachments
// Zero-filled record of size bytes (at least the header) at the end of the attachment list, or null
void *rail_attach(Rail *rail, size_t size);
// Takes the record off the list: 0 / -1 bad rail or not on it
int rail_detach(Rail *rail, void *attachment);
