#include "app/dialog/strfunc.h"

#include <array>
#include <cstring>

#include "db/records.h"

static bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

static char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

namespace {

// The accented small letters of code page 437 that have a capital in it.
struct Case_pair {
  unsigned char small, capital;
};
constexpr Case_pair accented_pairs[] = {
    {0x81, 0x9A}, // u with diaeresis
    {0x82, 0x90}, // e with acute
    {0x84, 0x8E}, // a with diaeresis
    {0x86, 0x8F}, // a with ring
    {0x87, 0x80}, // c with cedilla
    {0x91, 0x92}, // ae
    {0x94, 0x99}, // o with diaeresis
    {0xA4, 0xA5}, // n with tilde
};

// One look-up per character: a search compares every byte of every field.
constexpr std::array<unsigned char, 256> capitals = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; c++)
    table[c] = static_cast<unsigned char>(records_key_upper(static_cast<char>(c)));
  for (const Case_pair &pair : accented_pairs)
    table[pair.small] = pair.capital;
  return table;
}();

} // namespace

char strcapital(char c) { return static_cast<char>(capitals[static_cast<unsigned char>(c)]); }

char *strupper(char *s) {
  for (char *p = s; *p != '\0'; p++)
    *p = strcapital(*p);
  return s;
}

char *strltrim(char *s) {
  size_t skip = 0;
  while (is_space(s[skip]))
    skip++;
  if (skip > 0)
    memmove(s, s + skip, strlen(s + skip) + 1);
  return s;
}

char *strrtrim(char *s) {
  size_t length = strlen(s);
  while (length > 0 && is_space(s[length - 1]))
    length--;
  s[length] = '\0';
  return s;
}

char *struplow(char *s) {
  for (char *p = s; *p != '\0'; p++)
    *p = lower(*p);
  for (char *p = s; *p != '\0'; p++)
    if (p == s || !is_letter(p[-1]))
      *p = records_key_upper(*p); // the plain a-z rule, as names are keyed
  return s;
}

char *strsetsz(char *s, int16_t n) {
  size_t width = n > 0 ? static_cast<size_t>(n) : 0;
  size_t length = strnlen(s, width);
  memset(s + length, ' ', width - length);
  s[width] = '\0';
  return s;
}

char *strshr(char *s, int16_t n) {
  if (n <= 0)
    return s;
  size_t length = strlen(s);
  size_t shift = static_cast<size_t>(n) < length ? static_cast<size_t>(n) : length;
  memmove(s + shift, s, length - shift);
  memset(s, ' ', shift);
  return s;
}
