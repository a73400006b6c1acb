/*
 * Finds a character's CP437 byte: printable ASCII directly, the rest by table search, else -1.
 */
#include "platform/term_cp437.h"

int term_cp437_from_unicode(char32_t unicode) {
  if (unicode >= 0x20 && unicode < 0x7F)
    return static_cast<int>(unicode);
  for (int byte = 0x80; byte < 0x100; ++byte)
    if (term_cp437[byte].unicode == unicode)
      return byte;
  return -1;
}
