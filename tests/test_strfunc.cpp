// String helpers.
// Suites: StrfuncTrim (both ends, white-space set, bytes above 127),
// StrfuncUplow, StrfuncSetsz, StrfuncShr.
#include "app/dialog/strfunc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Runs tables of inputs through string helpers that edit text in place. Each input is copied into
// a local char array, since the helpers write to their argument, and then both the returned
// pointer and the resulting text are checked. The pointer comparison is by address, so a helper
// that returned a position inside the buffer would fail even with the right text.
struct Case {
  std::string input;
  std::string expected;
};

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
    // Leading blanks must go by moving the text down to the buffer's start, not by returning a
    // pointer past them.
    EXPECT_EQ(strltrim(buffer), buffer);
    EXPECT_EQ(std::string(buffer), c.left) << "strltrim of '" << c.input << "'";
    // Refilled because strltrim has already changed the buffer; the right trim must start from the
    // untrimmed input.
    snprintf(buffer, sizeof buffer, "%s", c.input.c_str());
    EXPECT_EQ(strrtrim(buffer), buffer);
    EXPECT_EQ(std::string(buffer), c.right) << "strrtrim of '" << c.input << "'";
  }
}

TEST(StrfuncUplow, CapitalisesEachWord) {
  // Any non-letter starts a new word, be it an apostrophe, a digit or the byte 0x81: "4you" gives
  // "4You".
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

TEST(StrfuncSetsz, CutsOrPadsToExactWidth) {
  const struct {
    std::string input;
    // Signed, so the table can hold -4, which must empty the string just as 0 does.
    int16_t n;
    std::string expected;
  } cases[] = {
      {"abc", 5, "abc  "}, {"abc", 2, "ab"}, {"abc", 3, "abc"},
      {"", 3, "   "},      {"abc", 0, ""},   {"abc", -4, ""},
  };
  for (const auto &c : cases) {
    char buffer[16];
    // The filler exposes a missing terminator: padding "abc" to 5 must write a null at index 5,
    // where a 'Z' stands.
    memset(buffer, 'Z', sizeof buffer);
    snprintf(buffer, sizeof buffer, "%s", c.input.c_str());
    EXPECT_EQ(strsetsz(buffer, c.n), buffer);
    EXPECT_EQ(std::string(buffer), c.expected) << c.input << " to " << c.n;
  }
}

TEST(StrfuncShr, ShiftsRightWithinItsLength) {
  const struct {
    std::string input;
    // The length stays fixed, so characters pushed past the end are lost: "abcd" by 2 gives "
    // ab", and by 4 or more only blanks. Zero and negative shifts change nothing.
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
