// String helpers.
// Suites: StrfuncTrim (both ends, white-space set, bytes above 127),
// StrfuncUplow, StrfuncSetsz, StrfuncShr, StrfuncSearchCase (the code page's
// letter pairs, strupper).
#include "app/dialog/strfunc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The input is copied in through c_str(), so it cannot contain a zero byte.
struct Case {
  std::string input;
  std::string expected;
};

// Both functions work in place and return the buffer they were given, so the left trim moves the
// text down rather than returning a later address. The 0xFF rows guard against a byte that is
// negative as a signed char being taken for white space.
TEST(StrfuncTrim, LeftAndRight) {
  const struct {
    std::string input, left, right;
  } cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {"  ab c ", "ab c ", "  ab c"},
      {"\t\n\v\f\r x\t\n\v\f\r ", "x\t\n\v\f\r ", "\t\n\v\f\r x"},
      {"abc", "abc", "abc"},
      {"ab\xFF", "ab\xFF", "ab\xFF"},
      {"\xFF ", "\xFF ", "\xFF"},
  };
  for (const auto &c : cases) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%s", c.input.c_str());
    EXPECT_EQ(strltrim(buffer), buffer);
    EXPECT_EQ(std::string(buffer), c.left) << "strltrim of '" << c.input << "'";
    // Filled again, because the left trim has already changed the buffer.
    snprintf(buffer, sizeof buffer, "%s", c.input.c_str());
    EXPECT_EQ(strrtrim(buffer), buffer);
    EXPECT_EQ(std::string(buffer), c.right) << "strrtrim of '" << c.input << "'";
  }
}

// A letter is raised when the character before it is not a letter, so apostrophes, digits and
// hyphens start a new word; other letters are lowered. Byte 0x81 counts as no letter here: it
// stays as it is and the x after it is raised.
TEST(StrfuncUplow, CapitalisesEachWord) {
  const Case cases[] = {
      {"hello WORLD", "Hello World"},
      {"rock'n'roll", "Rock'N'Roll"},
      {"4you", "4You"},
      {"", ""},
      {"ALL-CAPS inc.", "All-Caps Inc."},
      {"\x81xY", "\x81Xy"},
  };
  for (const Case &c : cases) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%s", c.input.c_str());
    EXPECT_EQ(struplow(buffer), buffer);
    EXPECT_EQ(std::string(buffer), c.expected) << c.input;
  }
}

// A width of 0 or below gives the empty string. When padding, the buffer needs room for n
// characters and the terminator.
TEST(StrfuncSetsz, CutsOrPadsToExactWidth) {
  const struct {
    std::string input;
    int16_t n;
    std::string expected;
  } cases[] = {
      {"abc", 5, "abc  "}, {"abc", 2, "ab"}, {"abc", 3, "abc"},
      {"", 3, "   "},      {"abc", 0, ""},   {"abc", -4, ""},
  };
  for (const auto &c : cases) {
    char buffer[16];
    // With Z's behind the text, padding that is left out or a missing terminator would show in the
    // result.
    memset(buffer, 'Z', sizeof buffer);
    snprintf(buffer, sizeof buffer, "%s", c.input.c_str());
    EXPECT_EQ(strsetsz(buffer, c.n), buffer);
    EXPECT_EQ(std::string(buffer), c.expected) << c.input << " to " << c.n;
  }
}

// The length stays the same: blanks come in at the left and as many characters drop off at the
// right, so "abcd" by 2 becomes two blanks and "ab". A shift of the length or more leaves just
// blanks; 0 or a negative shift changes nothing.
TEST(StrfuncShr, ShiftsRightWithinItsLength) {
  const struct {
    std::string input;
    int16_t n;
    std::string expected;
  } cases[] = {
      {"abcd", 1, " abc"}, {"abcd", 2, "  ab"}, {"abcd", 4, "    "},  {"abcd", 6, "    "},
      {"abcd", 0, "abcd"}, {"", 3, ""},         {"abcd", -1, "abcd"},
  };
  for (const auto &c : cases) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%s", c.input.c_str());
    EXPECT_EQ(strshr(buffer, c.n), buffer);
    EXPECT_EQ(std::string(buffer), c.expected) << c.input << " by " << c.n;
  }
}

// The letters of code page 437 that have both a small and a capital form.
struct Letter_pair {
  unsigned char small, capital;
  const char *name;
};
// Shared by the two tests below, which check single characters and whole strings against the same
// pairs.
const Letter_pair cp437_pairs[] = {
    {0x87, 0x80, "c cedilla"},   {0x81, 0x9A, "u diaeresis"}, {0x82, 0x90, "e acute"},
    {0x84, 0x8E, "a diaeresis"}, {0x86, 0x8F, "a ring"},      {0x91, 0x92, "ae"},
    {0xA4, 0xA5, "n tilde"},     {0x94, 0x99, "o diaeresis"},
};

// The expected table starts with a-z lowered by 32 and the other bytes as themselves, and then the
// pairs are laid over it. Comparing all 256 bytes also catches one that is changed without having
// a capital.
TEST(StrfuncSearchCase, EveryByteHasItsCapital) {
  unsigned char expected[256];
  for (int c = 0; c < 256; c++)
    expected[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const Letter_pair &pair : cp437_pairs)
    expected[pair.small] = pair.capital;
  // Accented small letters without a capital in the code page (a circumflex,
  // e grave, y diaeresis, a acute) and the Greek letters stay as they are.
  for (unsigned char alone : {0x83, 0x8A, 0x98, 0xA0, 0xE0, 0xE5})
    EXPECT_EQ(expected[alone], alone);
  // Where char is signed, bytes from 128 up are negative, so the result is cast back before it is
  // compared with the unsigned table.
  for (int c = 0; c < 256; c++)
    EXPECT_EQ(static_cast<unsigned char>(strcapital(static_cast<char>(c))), expected[c])
        << "byte " << c;
}

TEST(StrfuncSearchCase, StrupperRaisesThePairsInPlace) {
  for (const Letter_pair &pair : cp437_pairs) {
    // Small and capital stand side by side: for c cedilla, 0x87 has to become 0x80 while the 0x80
    // after it stays.
    char text[] = {'x', static_cast<char>(pair.small), static_cast<char>(pair.capital), '\0'};
    EXPECT_EQ(strupper(text), text);
    std::string raised =
        std::string("X") + static_cast<char>(pair.capital) + static_cast<char>(pair.capital);
    EXPECT_EQ(std::string(text), raised) << pair.name;
  }
  // An array rather than a pointer to a literal, because strupper writes into it.
  char plain[] = "Acme 4you \x83";
  EXPECT_EQ(std::string(strupper(plain)), "ACME 4YOU \x83");
}
