// Cell arrays: the helpers that fill and copy runs of screen cells in memory
// buffers. Rails, titles, gauges, scroll bars and menus build their cells
// here before handing them to the window and view operations for drawing;
// nothing in this module touches the screen.
//
// A cell is two bytes, character (code page 437) then attribute (bits 0-3
// foreground, bits 4-7 background, bit 7 blink or bright background). A cell
// array is any run of consecutive cells, given as a pointer to the first
// cell's character byte and a count of cells. Screen memory, window images
// and the shadow screen share this layout, so one pointer type serves them all.
//
// Invariant: a count of 0 does nothing, except for cell_put_string, where it
// means "the length of the text". The caller owns every buffer and makes it
// large enough; nothing is returned.
#pragma once

#include <cstdint>

enum : unsigned {
  CELL_BYTES = 2,     // bytes per cell
  CELL_CHARACTER = 0, // offset of the character byte in a cell
  CELL_ATTRIBUTE = 1, // offset of the attribute byte in a cell
};

// Whole cells
void cell_put_cell(uint8_t *cells, const uint8_t *cell, uint16_t count);      // every cell := *cell
void cell_put_buffer(uint8_t *target, const uint8_t *source, uint16_t count); // overlap allowed

// Character bytes only; attributes stay as they are
void cell_put_string(uint8_t *cells, const char *text, uint16_t count); // count 0: strlen(text)
void cell_put_character(uint8_t *cells, uint8_t character, uint16_t count);
void cell_get_string(const uint8_t *cells, char *text, uint16_t count); // no terminator added

// Attribute bytes only; characters stay as they are
void cell_put_attribute(uint8_t *cells, uint8_t attribute, uint16_t count);
void cell_put_foreground(uint8_t *cells, uint8_t colour, uint16_t count); // low nibble of colour
void cell_put_background(uint8_t *cells, uint8_t colour, uint16_t count); // low nibble of colour
