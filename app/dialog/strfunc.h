// In-place helpers for zero-terminated texts: trimming texts read from
// records or typed by the user, capitalising names, fixing a text to a
// width. Each changes the string where it lies and returns the same pointer,
// so calls nest (strupr(strrtrim(s))).
//
// White space is space, tab, line feed, vertical tab, form feed and carriage
// return; a letter is A-Z or a-z. Bytes 128 to 255 (code page 437) are
// neither, whatever the C locale says. (The letter case searches compare in
// is the search core's: search/condition.h.)
#pragma once

#include <cstdint>

// Trimming
char *strltrim(char *s); // leading white space removed, the rest moved up
char *strrtrim(char *s); // trailing white space removed

// Case
// Every letter lowered, then each letter at the start or after a non-letter
// raised: "rock'n'roll" becomes "Rock'N'Roll".
char *struplow(char *s);

// Width
// Exactly n characters: cut, or padded with blanks. s needs room for n + 1
// bytes; a negative n is taken as 0.
char *strsetsz(char *s, int16_t n);
// Shifted right by n places within its own length: n blanks, then the first
// (length - n) characters; all blanks when n is at least the length. A
// negative n changes nothing.
char *strshr(char *s, int16_t n);
