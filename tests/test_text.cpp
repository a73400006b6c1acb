// The tools' text helpers (tools/text).
//
// Suites:
//   TextCase   - ASCII letter case, every other byte kept
//   TextBlanks - the one set of blanks: trimmed, and runs made one space
#include <gtest/gtest.h>

#include "tools/text/text.h"

TEST(TextCase, OnlyAsciiLettersChange) {
  struct Case {
    std::string text, upper, lower;
  };
  const Case cases[] = {
      {"Intel Corp.", "INTEL CORP.", "intel corp."},
      {"az AZ @[`{", "AZ AZ @[`{", "az az @[`{"}, // the neighbours of the letters stay
      {"M\xfc\x81ller", "M\xfc\x81LLER", "m\xfc\x81ller"}, // bytes above 127 stay
      {std::string("a\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
      {"", "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(text_upper(c.text), c.upper) << c.text;
    EXPECT_EQ(text_lower(c.text), c.lower) << c.text;
  }
}

TEST(TextBlanks, TrimmedAndFoldedWithOneSet) {
  struct Case {
    const char *text, *trimmed, *folded;
  };
  const Case cases[] = {
      {"  Odd   spacing\tInc ", "Odd   spacing\tInc", "Odd spacing Inc"},
      {"\r\nline\r\n", "line", "line"},
      {"a \t\r\n b", "a \t\r\n b", "a b"},
      {"\v\fkept\v", "\v\fkept\v", "\v\fkept\v"}, // not blanks
      {" \t ", "", ""},
      {"", "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(text_trim(c.text), c.trimmed) << c.text;
    EXPECT_EQ(text_fold_blanks(c.text), c.folded) << c.text;
  }
  for (char c : std::string(" \t\r\n"))
    EXPECT_TRUE(text_is_blank(c)) << int(c);
  for (char c : std::string("\v\fx\0", 4))
    EXPECT_FALSE(text_is_blank(c)) << int(c);
}
