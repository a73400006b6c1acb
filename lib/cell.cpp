/*
 * Fills, copies and reads runs of cells by stepping through caller-owned memory one cell at a
 * time, touching just the byte each helper is meant for. No state is kept between calls.
 */
#include "lib/cell.h"

#include <cstring>

// Both bytes are read before the loop, so the source cell may itself lie in the run being filled.
void cell_put_cell(uint8_t *cells, const uint8_t *cell, uint16_t count) {
  const uint8_t character = cell[CELL_CHARACTER];
  const uint8_t attribute = cell[CELL_ATTRIBUTE];
  for (uint16_t i = 0; i < count; ++i, cells += CELL_BYTES) {
    cells[CELL_CHARACTER] = character;
    cells[CELL_ATTRIBUTE] = attribute;
  }
}

void cell_put_buffer(uint8_t *target, const uint8_t *source, uint16_t count) {
  std::memmove(target, source, size_t{count} * CELL_BYTES);
}

void cell_put_string(uint8_t *cells, const char *text, uint16_t count) {
  // A text longer than a 16-bit count is cut to the longest run that fits.
  if (count == 0)
    count = static_cast<uint16_t>(strnlen(text, UINT16_MAX));
  // A count given by the caller is not checked against the terminator, so the text must hold at
  // least that many bytes.
  for (uint16_t i = 0; i < count; ++i, cells += CELL_BYTES)
    cells[CELL_CHARACTER] = static_cast<uint8_t>(text[i]);
}

void cell_put_character(uint8_t *cells, uint8_t character, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i, cells += CELL_BYTES)
    cells[CELL_CHARACTER] = character;
}

void cell_get_string(const uint8_t *cells, char *text, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i, cells += CELL_BYTES)
    text[i] = static_cast<char>(cells[CELL_CHARACTER]);
}

void cell_put_attribute(uint8_t *cells, uint8_t attribute, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i, cells += CELL_BYTES)
    cells[CELL_ATTRIBUTE] = attribute;
}

// The high nibble survives: attribute 0x1F with colour 0x0E becomes 0x1E.
void cell_put_foreground(uint8_t *cells, uint8_t colour, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i, cells += CELL_BYTES)
    cells[CELL_ATTRIBUTE] = static_cast<uint8_t>((cells[CELL_ATTRIBUTE] & 0xF0) | (colour & 0x0F));
}

// The low nibble survives: attribute 0x1F with colour 4 becomes 0x4F.
void cell_put_background(uint8_t *cells, uint8_t colour, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i, cells += CELL_BYTES)
    cells[CELL_ATTRIBUTE] =
        static_cast<uint8_t>((cells[CELL_ATTRIBUTE] & 0x0F) | ((colour & 0x0F) << 4));
}
