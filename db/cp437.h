// Code page 437 <-> UTF-8, for the tools that read and write catalogue texts.
//
// Catalogue texts are kept in code page 437, the character set the screen
// shows; maintainers edit them as UTF-8. Each byte stands for the character
// its glyph shows (0x01 a smiling face, 0xB3 a vertical frame line, 0xFF a
// no-break space), taken from the terminal's own table, so a dumped text
// reads as the screen shows it, every byte a record can hold has a UTF-8
// form, and dumping then rebuilding gives the same bytes back.
//
// Going to code page 437, a word holding a Latin letter that no byte shows
// loses all its accents, so it reads as one spelling ("Łódź" reads "Lodz",
// "Œ" "OE"), and a few typographic signs are
// spelled out (curly quotes, dashes, "(TM)"); any other character that no
// byte shows becomes '?' and is counted; so is each byte that is not well-formed UTF-8. Tab, CR, LF and
// CR LF (which a quoted CSV field may hold) become one space each: a record
// field is one line on the screen.
#pragma once

#include <string>
#include <string_view>

// UTF-8 text -> code page 437. unmapped (not null) is increased by the number
// of characters that became '?'. Never fails.
std::string cp437_from_utf8(std::string_view utf8, int *unmapped);

// The letters c reads as without its accents ("L" for U+0141, "ss" for
// U+00DF), whether or not code page 437 has c itself; empty for anything
// but a Latin letter or one of the spelled-out signs.
std::string_view cp437_unaccented(char32_t c);

// The well-formed UTF-8 character at text[*at] (*at < text.size()), moving
// *at past it; -1, moving past one byte, for anything else: stray
// continuation bytes, truncated or overlong forms, surrogates, values
// beyond U+10FFFF.
int32_t utf8_next(std::string_view text, size_t *at);
// Its inverse: the UTF-8 form of c (at most U+10FFFF) appended to out.
void utf8_append(char32_t c, std::string *out);

// Code page 437 text -> UTF-8, up to the first NUL byte. Every byte of text
// must be readable, past its NUL too: runs of printable ASCII are read eight
// bytes at a time (a record's field always is).
std::string cp437_to_utf8(std::string_view text);
// The same, appended to out (no string of its own for each text).
void cp437_append_utf8(std::string_view text, std::string *out);
