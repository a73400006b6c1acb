// Code page 437 <-> UTF-8, for the tools that read and write catalogue texts.
//
// Catalogue texts are kept in code page 437, the character set the screen
// shows; maintainers edit them as UTF-8. Each byte stands for the character
// its glyph shows (0x01 a smiling face, 0xB3 a vertical frame line, 0xFF a
// no-break space), taken from the terminal's own table, so a dumped text
// reads as the screen shows it, every byte a record can hold has a UTF-8
// form, and dumping then rebuilding gives the same bytes back.
//
// Going to code page 437, a character that no byte shows becomes '?' and is
// counted; so is each byte that is not well-formed UTF-8. Tab, CR, LF and
// CR LF (which a quoted CSV field may hold) become one space each: a record
// field is one line on the screen.
#pragma once

#include <string>
#include <string_view>

// UTF-8 text -> code page 437. unmapped (not null) is increased by the number
// of characters that became '?'. Never fails.
std::string cp437_from_utf8(std::string_view utf8, int *unmapped);

// Code page 437 text -> UTF-8, up to the first NUL byte.
std::string cp437_to_utf8(std::string_view text);
