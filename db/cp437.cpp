#include "db/cp437.h"

#include <cctype>
#include <cstdint>
#include <cstring>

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

int32_t utf8_next(std::string_view text, size_t *at) {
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

void utf8_append(char32_t c, std::string *out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The Latin letters U+00C0 to U+024F and U+1E00 to U+1EFF without their
// accents, one letter each: '.' for none (a sign, not a letter), '*' for
// the few that read as two letters (below).
static constexpr char32_t latin_first = 0xC0, latin_additional_first = 0x1E00;
static constexpr char latin[] = "AAAAAA*CEEEEIIIIDNOOOOO.OUUUUY**aaaaaa*ceeeeiiiidnooooo.ouuuuy*y"
                                "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi**JjKkkLlLlLlL"
                                "lLlNnNnNnnNnOoOoOo**RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"
                                "................................Oo.............Uu..............."
                                "....*********AaIiOoUuUuUuUuUu.AaAa....GgKkOoOo..j***Gg..NnAa...."
                                "AaAaEeEeIiIiOoOoRrRrUuUuSsTt..Hh......AaEeOoOoOoOoYy............"
                                "................";
static constexpr char latin_additional[] =
    "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMm"
    "MmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRrSsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVv"
    "WwWwWwWwWwXxXxYyZzZzZzhtwyas....AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEe"
    "EeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOoOoOoUuUuUuUuUuUuUuYyYyYyYy......";

struct Spelled {
  char32_t c;
  const char *as;
};

// Two-letter forms, and the typographic signs registries often hold.
static constexpr Spelled spelled[] = {
    {0xA9, "(C)"},    {0xAE, "(R)"}, {0xC6, "AE"},  {0xDE, "TH"},   {0xDF, "ss"},   {0xE6, "ae"},
    {0xFE, "th"},     {0x132, "IJ"}, {0x133, "ij"}, {0x152, "OE"},  {0x153, "oe"},  {0x1C4, "DZ"},
    {0x1C5, "Dz"},    {0x1C6, "dz"}, {0x1C7, "LJ"}, {0x1C8, "Lj"},  {0x1C9, "lj"},  {0x1CA, "NJ"},
    {0x1CB, "Nj"},    {0x1CC, "nj"}, {0x1F1, "DZ"}, {0x1F2, "Dz"},  {0x1F3, "dz"},  {0x2013, "-"},
    {0x2014, "-"},    {0x2018, "'"}, {0x2019, "'"}, {0x201C, "\""}, {0x201D, "\""}, {0x2026, "..."},
    {0x2122, "(TM)"},
};

std::string_view cp437_unaccented(char32_t c) {
  const char *table = nullptr;
  size_t at = 0;
  if (c >= latin_first && c < latin_first + sizeof latin - 1) {
    table = latin;
    at = c - latin_first;
  } else if (c >= latin_additional_first &&
             c < latin_additional_first + sizeof latin_additional - 1) {
    table = latin_additional;
    at = c - latin_additional_first;
  }
  if (table != nullptr && table[at] != '.' && table[at] != '*')
    return std::string_view(table + at, 1);
  for (const Spelled &s : spelled)
    if (s.c == c)
      return s.as;
  return {};
}

// A letter or digit, accented or not: words are where a lost accent counts.
static bool word_character(int32_t c) {
  if (c < 0x80)
    return c >= 0 && std::isalnum(c);
  std::string_view plain = cp437_unaccented(static_cast<char32_t>(c));
  return !plain.empty() && std::isalpha(static_cast<unsigned char>(plain[0]));
}

// Whether the word from utf8[at] holds a letter that code page 437 lacks:
// such a word then loses all its accents, so that it reads as one spelling
// ("Lodz", not "Lódz").
static bool word_loses_accents(std::string_view utf8, size_t at) {
  while (at < utf8.size()) {
    int32_t c = utf8_next(utf8, &at);
    if (!word_character(c))
      return false;
    if (c >= 0x80 && from_unicode(static_cast<char32_t>(c)) < 0)
      return true;
  }
  return false;
}

std::string cp437_from_utf8(std::string_view utf8, int *unmapped) {
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  bool in_word = false, plain_word = false;
  while (at < utf8.size()) {
    if (utf8[at] == '\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n')
      at++;
    size_t start = at;
    int32_t c = utf8_next(utf8, &at);
    bool letter = word_character(c);
    if (letter && !in_word)
      plain_word = word_loses_accents(utf8, start);
    in_word = letter;
    int b = c == '\t' || c == '\r' || c == '\n' ? ' '
            : c < 0                             ? -1
                                                : from_unicode(static_cast<char32_t>(c));
    bool unaccent = c >= 0x80 && (b < 0 || (letter && plain_word));
    std::string_view plain = unaccent ? cp437_unaccented(static_cast<char32_t>(c)) : "";
    if (!plain.empty()) {
      out += plain;
      continue;
    }
    if (b < 0) {
      b = '?';
      if (unmapped)
        ++*unmapped;
    }
    out += static_cast<char>(b);
  }
  return out;
}

namespace {

// The UTF-8 form of each byte's glyph (all in the Basic Multilingual Plane,
// so at most three bytes).
struct Utf8_form {
  unsigned char length;
  char bytes[3];
};

constexpr Utf8_form utf8_form(char32_t c) {
  if (c < 0x80)
    return {1, {static_cast<char>(c), 0, 0}};
  if (c < 0x800)
    return {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}};
  return {3,
          {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))}};
}

struct Utf8_forms {
  Utf8_form of[256];
};

constexpr Utf8_forms utf8_forms = [] {
  Utf8_forms forms{};
  for (int b = 0; b < 256; b++)
    forms.of[b] = utf8_form(term_cp437[b].unicode);
  return forms;
}();

// Printable ASCII shows as itself, so runs of it are copied whole.
static_assert(term_cp437[0x20].unicode == 0x20 && term_cp437[0x7E].unicode == 0x7E);

bool printable_ascii(char c) { return c >= 0x20 && c < 0x7F; }

// Whether all eight bytes of word are printable ASCII (0x20 to 0x7E): none
// below 0x20 (the subtraction borrows into its top bit) and none above 0x7E
// (adding 1 reaches the top bit, or it was set), without a carry between
// bytes that changes the answer.
constexpr uint64_t EACH_BYTE = 0x0101010101010101;
bool printable_word(uint64_t word) {
  uint64_t below = (word - EACH_BYTE * 0x20) & ~word;
  uint64_t above = (word + EACH_BYTE) | word;
  return ((below | above) & EACH_BYTE * 0x80) == 0;
}

// The end of the run of printable ASCII from at: eight bytes at a time,
// then byte by byte; never past text's end.
size_t printable_run_end(std::string_view text, size_t at) {
  for (uint64_t word; at + sizeof word <= text.size(); at += sizeof word) {
    memcpy(&word, text.data() + at, sizeof word);
    if (!printable_word(word))
      break;
  }
  while (at < text.size() && printable_ascii(text[at]))
    at++;
  return at;
}

} // namespace

void cp437_append_utf8(std::string_view text, std::string *out) {
  size_t at = 0;
  while (at < text.size()) {
    size_t run = printable_run_end(text, at);
    out->append(text.data() + at, run - at);
    if (run == text.size() || text[run] == '\0')
      return;
    const Utf8_form &form = utf8_forms.of[static_cast<unsigned char>(text[run])];
    out->append(form.bytes, form.length);
    at = run + 1;
  }
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  cp437_append_utf8(text, &out);
  return out;
}
