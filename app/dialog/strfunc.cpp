/*
 * Trims, capitalises, pads and shifts strings by moving or overwriting bytes in the caller's
 * buffer, with small byte tests of its own to find blanks and letters.
 */
#include "app/dialog/strfunc.h"

#include <cstring>

#include "db/records.h"

static bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

static char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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
  // p[-1] may already have been raised, but it is still a letter, so only the first of a run
  // changes: "mcDONALD" gives "Mcdonald".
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
  // Capping the shift at the length keeps length - shift from wrapping below zero: "abc" shifted
  // by 5 becomes three blanks.
  size_t shift = static_cast<size_t>(n) < length ? static_cast<size_t>(n) : length;
  memmove(s + shift, s, length - shift);
  memset(s, ' ', shift);
  return s;
}
