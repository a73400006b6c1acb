// Code page 437, the character set of the PC text screen, as the terminal
// backend needs it: the Unicode character each byte shows, an ASCII stand-in
// for terminals that have neither UTF-8 nor the glyph, and the VT100
// alternate-character-set letter that draws it where the terminal has one
// (terminfo acsc): the line-drawing letters j k l m n q t u v w x, shades,
// blocks, arrows and a few symbols.
//
// Bytes 0x01-0x1F and 0x7F are glyphs on a PC screen (faces, suits, arrows,
// the house), never control characters, so they map to those glyphs and can
// never reach the terminal as control bytes. Double and mixed frame lines
// have no ACS form of their own and borrow the single-line letter of the same
// shape, so frames stay joined on a VT100-style terminal.
#pragma once

#include <cstdint>

struct Term_glyph {
  char32_t unicode; // what the cell shows
  char ascii;       // printable ASCII stand-in
  char line;        // VT100 alternate-character-set letter, 0 = none
};

// Indexed by the CP437 byte.
constexpr Term_glyph term_cp437[256] = {
    {0x0020, ' ', 0},   // 00 space
    {0x263A, 'o', 0},   // 01 white smiling face
    {0x263B, 'o', 0},   // 02 black smiling face
    {0x2665, 'v', 0},   // 03 black heart suit
    {0x2666, '*', '`'}, // 04 black diamond suit
    {0x2663, '*', 0},   // 05 black club suit
    {0x2660, '*', 0},   // 06 black spade suit
    {0x2022, '*', 0},   // 07 bullet
    {0x25D8, '*', 0},   // 08 inverse bullet
    {0x25CB, 'o', 0},   // 09 white circle
    {0x25D9, '*', 0},   // 0A inverse white circle
    {0x2642, 'm', 0},   // 0B male sign
    {0x2640, 'f', 0},   // 0C female sign
    {0x266A, 'd', 0},   // 0D eighth note
    {0x266B, 'd', 0},   // 0E beamed eighth notes
    {0x263C, '*', 0},   // 0F white sun with rays
    {0x25BA, '>', 0},   // 10 black right-pointing pointer
    {0x25C4, '<', 0},   // 11 black left-pointing pointer
    {0x2195, '|', 0},   // 12 up down arrow
    {0x203C, '!', 0},   // 13 double exclamation mark
    {0x00B6, 'P', 0},   // 14 pilcrow sign
    {0x00A7, 'S', 0},   // 15 section sign
    {0x25AC, '_', 0},   // 16 black rectangle
    {0x21A8, '|', 0},   // 17 up down arrow with base
    {0x2191, '^', '-'}, // 18 upwards arrow
    {0x2193, 'v', '.'}, // 19 downwards arrow
    {0x2192, '>', '+'}, // 1A rightwards arrow
    {0x2190, '<', ','}, // 1B leftwards arrow
    {0x221F, 'L', 0},   // 1C right angle
    {0x2194, '-', 0},   // 1D left right arrow
    {0x25B2, '^', 0},   // 1E black up-pointing triangle
    {0x25BC, 'v', 0},   // 1F black down-pointing triangle
    {0x0020, ' ', 0},   // 20 space
    {0x0021, '!', 0},   // 21 exclamation mark
    {0x0022, '"', 0},   // 22 quotation mark
    {0x0023, '#', 0},   // 23 number sign
    {0x0024, '$', 0},   // 24 dollar sign
    {0x0025, '%', 0},   // 25 percent sign
    {0x0026, '&', 0},   // 26 ampersand
    {0x0027, '\'', 0},  // 27 apostrophe
    // 28 left parenthesis 29 right parenthesis
    {0x0028, '(', 0},
    {0x0029, ')', 0},
    {0x002A, '*', 0},   // 2A asterisk
    {0x002B, '+', 0},   // 2B plus sign
    {0x002C, ',', 0},   // 2C comma
    {0x002D, '-', 0},   // 2D hyphen-minus
    {0x002E, '.', 0},   // 2E full stop
    {0x002F, '/', 0},   // 2F solidus
    {0x0030, '0', 0},   // 30 digit zero
    {0x0031, '1', 0},   // 31 digit one
    {0x0032, '2', 0},   // 32 digit two
    {0x0033, '3', 0},   // 33 digit three
    {0x0034, '4', 0},   // 34 digit four
    {0x0035, '5', 0},   // 35 digit five
    {0x0036, '6', 0},   // 36 digit six
    {0x0037, '7', 0},   // 37 digit seven
    {0x0038, '8', 0},   // 38 digit eight
    {0x0039, '9', 0},   // 39 digit nine
    {0x003A, ':', 0},   // 3A colon
    {0x003B, ';', 0},   // 3B semicolon
    {0x003C, '<', 0},   // 3C less-than sign
    {0x003D, '=', 0},   // 3D equals sign
    {0x003E, '>', 0},   // 3E greater-than sign
    {0x003F, '?', 0},   // 3F question mark
    {0x0040, '@', 0},   // 40 commercial at
    {0x0041, 'A', 0},   // 41 latin capital letter a
    {0x0042, 'B', 0},   // 42 latin capital letter b
    {0x0043, 'C', 0},   // 43 latin capital letter c
    {0x0044, 'D', 0},   // 44 latin capital letter d
    {0x0045, 'E', 0},   // 45 latin capital letter e
    {0x0046, 'F', 0},   // 46 latin capital letter f
    {0x0047, 'G', 0},   // 47 latin capital letter g
    {0x0048, 'H', 0},   // 48 latin capital letter h
    {0x0049, 'I', 0},   // 49 latin capital letter i
    {0x004A, 'J', 0},   // 4A latin capital letter j
    {0x004B, 'K', 0},   // 4B latin capital letter k
    {0x004C, 'L', 0},   // 4C latin capital letter l
    {0x004D, 'M', 0},   // 4D latin capital letter m
    {0x004E, 'N', 0},   // 4E latin capital letter n
    {0x004F, 'O', 0},   // 4F latin capital letter o
    {0x0050, 'P', 0},   // 50 latin capital letter p
    {0x0051, 'Q', 0},   // 51 latin capital letter q
    {0x0052, 'R', 0},   // 52 latin capital letter r
    {0x0053, 'S', 0},   // 53 latin capital letter s
    {0x0054, 'T', 0},   // 54 latin capital letter t
    {0x0055, 'U', 0},   // 55 latin capital letter u
    {0x0056, 'V', 0},   // 56 latin capital letter v
    {0x0057, 'W', 0},   // 57 latin capital letter w
    {0x0058, 'X', 0},   // 58 latin capital letter x
    {0x0059, 'Y', 0},   // 59 latin capital letter y
    {0x005A, 'Z', 0},   // 5A latin capital letter z
    {0x005B, '[', 0},   // 5B left square bracket
    {0x005C, '\\', 0},  // 5C reverse solidus
    {0x005D, ']', 0},   // 5D right square bracket
    {0x005E, '^', 0},   // 5E circumflex accent
    {0x005F, '_', 0},   // 5F low line
    {0x0060, '`', 0},   // 60 grave accent
    {0x0061, 'a', 0},   // 61 latin small letter a
    {0x0062, 'b', 0},   // 62 latin small letter b
    {0x0063, 'c', 0},   // 63 latin small letter c
    {0x0064, 'd', 0},   // 64 latin small letter d
    {0x0065, 'e', 0},   // 65 latin small letter e
    {0x0066, 'f', 0},   // 66 latin small letter f
    {0x0067, 'g', 0},   // 67 latin small letter g
    {0x0068, 'h', 0},   // 68 latin small letter h
    {0x0069, 'i', 0},   // 69 latin small letter i
    {0x006A, 'j', 0},   // 6A latin small letter j
    {0x006B, 'k', 0},   // 6B latin small letter k
    {0x006C, 'l', 0},   // 6C latin small letter l
    {0x006D, 'm', 0},   // 6D latin small letter m
    {0x006E, 'n', 0},   // 6E latin small letter n
    {0x006F, 'o', 0},   // 6F latin small letter o
    {0x0070, 'p', 0},   // 70 latin small letter p
    {0x0071, 'q', 0},   // 71 latin small letter q
    {0x0072, 'r', 0},   // 72 latin small letter r
    {0x0073, 's', 0},   // 73 latin small letter s
    {0x0074, 't', 0},   // 74 latin small letter t
    {0x0075, 'u', 0},   // 75 latin small letter u
    {0x0076, 'v', 0},   // 76 latin small letter v
    {0x0077, 'w', 0},   // 77 latin small letter w
    {0x0078, 'x', 0},   // 78 latin small letter x
    {0x0079, 'y', 0},   // 79 latin small letter y
    {0x007A, 'z', 0},   // 7A latin small letter z
    {0x007B, '{', 0},   // 7B left curly bracket
    {0x007C, '|', 0},   // 7C vertical line
    {0x007D, '}', 0},   // 7D right curly bracket
    {0x007E, '~', 0},   // 7E tilde
    {0x2302, '^', 0},   // 7F house
    {0x00C7, 'C', 0},   // 80 latin capital letter c with cedilla
    {0x00FC, 'u', 0},   // 81 latin small letter u with diaeresis
    {0x00E9, 'e', 0},   // 82 latin small letter e with acute
    {0x00E2, 'a', 0},   // 83 latin small letter a with circumflex
    {0x00E4, 'a', 0},   // 84 latin small letter a with diaeresis
    {0x00E0, 'a', 0},   // 85 latin small letter a with grave
    {0x00E5, 'a', 0},   // 86 latin small letter a with ring above
    {0x00E7, 'c', 0},   // 87 latin small letter c with cedilla
    {0x00EA, 'e', 0},   // 88 latin small letter e with circumflex
    {0x00EB, 'e', 0},   // 89 latin small letter e with diaeresis
    {0x00E8, 'e', 0},   // 8A latin small letter e with grave
    {0x00EF, 'i', 0},   // 8B latin small letter i with diaeresis
    {0x00EE, 'i', 0},   // 8C latin small letter i with circumflex
    {0x00EC, 'i', 0},   // 8D latin small letter i with grave
    {0x00C4, 'A', 0},   // 8E latin capital letter a with diaeresis
    {0x00C5, 'A', 0},   // 8F latin capital letter a with ring above
    {0x00C9, 'E', 0},   // 90 latin capital letter e with acute
    {0x00E6, 'e', 0},   // 91 latin small letter ae
    {0x00C6, 'E', 0},   // 92 latin capital letter ae
    {0x00F4, 'o', 0},   // 93 latin small letter o with circumflex
    {0x00F6, 'o', 0},   // 94 latin small letter o with diaeresis
    {0x00F2, 'o', 0},   // 95 latin small letter o with grave
    {0x00FB, 'u', 0},   // 96 latin small letter u with circumflex
    {0x00F9, 'u', 0},   // 97 latin small letter u with grave
    {0x00FF, 'y', 0},   // 98 latin small letter y with diaeresis
    {0x00D6, 'O', 0},   // 99 latin capital letter o with diaeresis
    {0x00DC, 'U', 0},   // 9A latin capital letter u with diaeresis
    {0x00A2, 'c', 0},   // 9B cent sign
    {0x00A3, 'L', '}'}, // 9C pound sign
    {0x00A5, 'Y', 0},   // 9D yen sign
    {0x20A7, 'P', 0},   // 9E peseta sign
    {0x0192, 'f', 0},   // 9F latin small letter f with hook
    {0x00E1, 'a', 0},   // A0 latin small letter a with acute
    {0x00ED, 'i', 0},   // A1 latin small letter i with acute
    {0x00F3, 'o', 0},   // A2 latin small letter o with acute
    {0x00FA, 'u', 0},   // A3 latin small letter u with acute
    {0x00F1, 'n', 0},   // A4 latin small letter n with tilde
    {0x00D1, 'N', 0},   // A5 latin capital letter n with tilde
    {0x00AA, 'a', 0},   // A6 feminine ordinal indicator
    {0x00BA, 'o', 0},   // A7 masculine ordinal indicator
    {0x00BF, '?', 0},   // A8 inverted question mark
    {0x2310, '-', 0},   // A9 reversed not sign
    {0x00AC, '-', 0},   // AA not sign
    {0x00BD, '/', 0},   // AB vulgar fraction one half
    {0x00BC, '/', 0},   // AC vulgar fraction one quarter
    {0x00A1, '!', 0},   // AD inverted exclamation mark
    {0x00AB, '<', 0},   // AE left-pointing double angle quotation mark
    {0x00BB, '>', 0},   // AF right-pointing double angle quotation mark
    {0x2591, '#', 'h'}, // B0 light shade
    {0x2592, '#', 'a'}, // B1 medium shade
    {0x2593, '#', 'a'}, // B2 dark shade
    {0x2502, '|', 'x'}, // B3 box drawings light vertical
    {0x2524, '+', 'u'}, // B4 box drawings light vertical and left
    {0x2561, '+', 'u'}, // B5 box drawings vertical single and left double
    {0x2562, '+', 'u'}, // B6 box drawings vertical double and left single
    {0x2556, '+', 'k'}, // B7 box drawings down double and left single
    {0x2555, '+', 'k'}, // B8 box drawings down single and left double
    {0x2563, '+', 'u'}, // B9 box drawings double vertical and left
    {0x2551, '|', 'x'}, // BA box drawings double vertical
    {0x2557, '+', 'k'}, // BB box drawings double down and left
    {0x255D, '+', 'j'}, // BC box drawings double up and left
    {0x255C, '+', 'j'}, // BD box drawings up double and left single
    {0x255B, '+', 'j'}, // BE box drawings up single and left double
    {0x2510, '+', 'k'}, // BF box drawings light down and left
    {0x2514, '+', 'm'}, // C0 box drawings light up and right
    {0x2534, '+', 'v'}, // C1 box drawings light up and horizontal
    {0x252C, '+', 'w'}, // C2 box drawings light down and horizontal
    {0x251C, '+', 't'}, // C3 box drawings light vertical and right
    {0x2500, '-', 'q'}, // C4 box drawings light horizontal
    {0x253C, '+', 'n'}, // C5 box drawings light vertical and horizontal
    {0x255E, '+', 't'}, // C6 box drawings vertical single and right double
    {0x255F, '+', 't'}, // C7 box drawings vertical double and right single
    {0x255A, '+', 'm'}, // C8 box drawings double up and right
    {0x2554, '+', 'l'}, // C9 box drawings double down and right
    {0x2569, '+', 'v'}, // CA box drawings double up and horizontal
    {0x2566, '+', 'w'}, // CB box drawings double down and horizontal
    {0x2560, '+', 't'}, // CC box drawings double vertical and right
    {0x2550, '=', 'q'}, // CD box drawings double horizontal
    {0x256C, '+', 'n'}, // CE box drawings double vertical and horizontal
    {0x2567, '+', 'v'}, // CF box drawings up single and horizontal double
    {0x2568, '+', 'v'}, // D0 box drawings up double and horizontal single
    {0x2564, '+', 'w'}, // D1 box drawings down single and horizontal double
    {0x2565, '+', 'w'}, // D2 box drawings down double and horizontal single
    {0x2559, '+', 'm'}, // D3 box drawings up double and right single
    {0x2558, '+', 'm'}, // D4 box drawings up single and right double
    {0x2552, '+', 'l'}, // D5 box drawings down single and right double
    {0x2553, '+', 'l'}, // D6 box drawings down double and right single
    {0x256B, '+', 'n'}, // D7 box drawings vertical double and horizontal single
    {0x256A, '+', 'n'}, // D8 box drawings vertical single and horizontal double
    {0x2518, '+', 'j'}, // D9 box drawings light up and left
    {0x250C, '+', 'l'}, // DA box drawings light down and right
    {0x2588, '#', '0'}, // DB full block
    {0x2584, '#', 0},   // DC lower half block
    {0x258C, '#', 0},   // DD left half block
    {0x2590, '#', 0},   // DE right half block
    {0x2580, '#', 0},   // DF upper half block
    {0x03B1, 'a', 0},   // E0 greek small letter alpha
    {0x00DF, 'B', 0},   // E1 latin small letter sharp s
    {0x0393, 'G', 0},   // E2 greek capital letter gamma
    {0x03C0, 'p', '{'}, // E3 greek small letter pi
    {0x03A3, 'S', 0},   // E4 greek capital letter sigma
    {0x03C3, 's', 0},   // E5 greek small letter sigma
    {0x00B5, 'u', 0},   // E6 micro sign
    {0x03C4, 't', 0},   // E7 greek small letter tau
    {0x03A6, 'F', 0},   // E8 greek capital letter phi
    {0x0398, 'O', 0},   // E9 greek capital letter theta
    {0x03A9, 'O', 0},   // EA greek capital letter omega
    {0x03B4, 'd', 0},   // EB greek small letter delta
    {0x221E, '8', 0},   // EC infinity
    {0x03C6, 'f', 0},   // ED greek small letter phi
    {0x03B5, 'e', 0},   // EE greek small letter epsilon
    {0x2229, 'n', 0},   // EF intersection
    {0x2261, '=', 0},   // F0 identical to
    {0x00B1, '+', 'g'}, // F1 plus-minus sign
    {0x2265, '>', 'z'}, // F2 greater-than or equal to
    {0x2264, '<', 'y'}, // F3 less-than or equal to
    // F4 top half integral F5 bottom half integral
    {0x2320, '(', 0},
    {0x2321, ')', 0},
    {0x00F7, '/', 0},   // F6 division sign
    {0x2248, '~', 0},   // F7 almost equal to
    {0x00B0, 'o', 'f'}, // F8 degree sign
    {0x2219, '.', '~'}, // F9 bullet operator
    {0x00B7, '.', '~'}, // FA middle dot
    {0x221A, 'v', 0},   // FB square root
    {0x207F, 'n', 0},   // FC superscript latin small letter n
    {0x00B2, '2', 0},   // FD superscript two
    {0x25A0, '#', 0},   // FE black square
    {0x00A0, ' ', 0},   // FF no-break space
};

// The CP437 byte that shows a Unicode character, or -1 when code page 437 has
// none. Only printable ASCII and the bytes 0x80-0xFF answer: the glyphs of
// 0x00-0x1F and 0x7F are not typed as keys.
int term_cp437_from_unicode(char32_t unicode);
