#include "db/cp437.h"

#include "platform/term_cp437.h"

// The byte that shows c (1 to 255), or -1. Unlike a typed key, a text may
// hold the pictures of 0x01-0x1F and 0x7F, so every byte but 0 answers.
static int from_unicode(char32_t c) {
  if (c >= 0x20 && c < 0x7F)
    return static_cast<int>(c);
  for (int b = 1; b < 256; b++)
    if (term_cp437[b].unicode == c)
      return b;
  return -1;
}

static bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the well-formed UTF-8 sequence at text[*at], moving *at past it;
// -1 (moving past one byte) for anything else: stray continuation bytes,
// truncated or overlong forms, surrogates, values beyond U+10FFFF.
static int32_t next_character(std::string_view text, size_t *at) {
  unsigned char lead = static_cast<unsigned char>(text[*at]);
  int extra = lead < 0x80                   ? 0
              : lead >= 0xC2 && lead < 0xE0 ? 1
              : lead >= 0xE0 && lead < 0xF0 ? 2
              : lead >= 0xF0 && lead < 0xF5 ? 3
                                            : -1;
  if (extra < 0 || *at + extra >= text.size()) {
    ++*at;
    return -1;
  }
  static constexpr int32_t lead_mask[] = {0x7F, 0x1F, 0x0F, 0x07};
  static constexpr int32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  int32_t c = lead & lead_mask[extra];
  for (int i = 1; i <= extra; i++) {
    unsigned char b = static_cast<unsigned char>(text[*at + i]);
    if (!is_continuation(b)) {
      ++*at;
      return -1;
    }
    c = (c << 6) | (b & 0x3F);
  }
  if (c < smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*at;
    return -1;
  }
  *at += static_cast<size_t>(extra) + 1;
  return c;
}

std::string cp437_from_utf8(std::string_view utf8, int *unmapped) {
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    if (utf8[at] == '\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n')
      at++;
    int32_t c = next_character(utf8, &at);
    int b = c == '\t' || c == '\r' || c == '\n' ? ' '
            : c < 0                             ? -1
                                                : from_unicode(static_cast<char32_t>(c));
    if (b < 0) {
      b = '?';
      if (unmapped)
        ++*unmapped;
    }
    out += static_cast<char>(b);
  }
  return out;
}

static void append_utf8(std::string *out, char32_t c) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\0')
      break;
    append_utf8(&out, term_cp437[static_cast<unsigned char>(ch)].unicode);
  }
  return out;
}
