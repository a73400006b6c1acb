// The tools' text helpers (tools/text).
//
// Suites:
//   TextCase   - ASCII letter case, every other byte kept
//   TextBlanks - the one set of blanks: trimmed, runs made one space, and
//                the words between them
//   TextUnicode - the forms of plain characters folded, and what separates
//                 words
#include <gtest/gtest.h>

#include "tools/text/text.h"

TEST(TextCase, OnlyAsciiLettersChange) {
  struct Case {
    std::string text, upper, lower;
  };
  const Case cases[] = {
      {"Intel Corp.", "INTEL CORP.", "intel corp."},
      {"az AZ @[`{", "AZ AZ @[`{", "az az @[`{"},          // the neighbours of the letters stay
      {"M\xfc\x81ller", "M\xfc\x81LLER", "m\xfc\x81ller"}, // bytes above 127 stay
      {std::string("a\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
      {"", "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(text_upper(c.text), c.upper) << c.text;
    EXPECT_EQ(text_lower(c.text), c.lower) << c.text;
  }
  struct Letters {
    const char *text;
    bool small, capital;
  };
  const Letters letters[] = {
      {"Intel Corporation", true, true}, {"REALTEK CORP.", false, true},
      {"zte corporation", true, false},  {"M\x81LLER", false, true},
      {"123 ???", false, false},
  };
  for (const Letters &l : letters) {
    EXPECT_EQ(text_case_of(l.text).small, l.small) << l.text;
    EXPECT_EQ(text_case_of(l.text).capital, l.capital) << l.text;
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

TEST(TextBlanks, WordsLieBetweenRunsOfBlanks) {
  struct Case {
    const char *text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"1 Main St  Tallow Bay CA US 95001",
       {"1", "Main", "St", "Tallow", "Bay", "CA", "US", "95001"}},
      {" \tS DE RL\r\n", {"S", "DE", "RL"}},
      {"Co.,Ltd \v", {"Co.,Ltd", "\v"}}, // a vertical tab is no blank
      {" \t\r\n ", {}},
      {"", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(text_words(c.text), c.words) << c.text;
}

TEST(TextUnicode, FormsOfPlainCharactersAreFolded) {
  struct Case {
    const char *text, *folded;
  };
  const Case cases[] = {
      // every width of space a space: no-break, en, ideographic, narrow
      {"Sichuan\u00a0AI-Link\u2002Tech\u3000Co\u202fLtd", "Sichuan AI-Link Tech Co Ltd"},
      // fullwidth forms and CJK punctuation as ASCII
      {"D-Link \uff08Shanghai\uff09Limited\uff0c\uff11\uff14\uff13",
       "D-Link (Shanghai)Limited,143"},
      {"A505\u3001A509\u3010B\u3011\u3002", "A505,A509[B]."},
      // a letter and its combining accent are one letter
      {"Wa\u0308chter, An\u0303adido, Pode\u030cbradova, I\u0307zmir",
       "W\u00e4chter, A\u00f1adido, Pod\u011bbradova, \u0130zmir"},
      // an accent with no letter to join is dropped, as is a second one
      {"\u0301start e\u0301\u0301", "start \u00e9"},
      // invisible characters and controls go
      {"\u200bASUNG\u00ad TECHNO\u200e\x01\x7f\u0085", "ASUNG TECHNO"},
      // spacing accents, curly quotes, numerals and signs as ASCII
      {"L\u00b4Altero \u2018INT\u2019L\u201d \u2161 \u2116 13 960\u00d7540",
       "L'Altero 'INT'L\" II No 13 960x540"},
      // Cyrillic spelled in Latin letters, the hard and soft signs dropped
      {"\u041e\u041e\u041e \u0420\u041e\u041d\u0415\u041a\u0421, "
       "\u041c\u043e\u0441\u043a\u0432\u0430 "
       "\u043f\u043e\u0434\u044a\u0435\u0437\u0434 \u0429\u0451\u043b\u043a\u043e\u0432\u043e",
       "OOO RONEKS, Moskva podezd Shchelkovo"},
      // tabs and line ends stay for the blanks to fold; other scripts stay
      {"a\tb\r\n\u4e0a\u6d77 \u00fc", "a\tb\r\n\u4e0a\u6d77 \u00fc"},
      // bytes that are not UTF-8 are kept
      {"Caf\xe9 \xc3", "Caf\xe9 \xc3"},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(text_fold_unicode(c.text), c.folded) << c.text;
}

TEST(TextUnicode, PunctuationAndSymbolsSeparateWords) {
  struct Case {
    char32_t c;
    bool punctuation;
  };
  const Case cases[] = {
      {0x00A0, true},  {0x00AB, true},  {0x00BB, true},  {0x00B7, true},  {0x00D7, true},
      {0x2013, true},  {0x2019, true},  {0x201C, true},  {0x3000, true},  {0x3001, true},
      {0x3010, true},  {0xFF0C, true},  {0x30FB, true},  {0x1F600, true}, {0x20AC, true},
      {0x00E9, false}, {0x00AA, false}, {0x00BA, false}, {0x00B2, false}, {0x4E0A, false},
      {0x0416, false}, {0x3005, false}, {0x2161, false}, {0x0E01, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(text_is_punctuation(c.c), c.punctuation) << std::hex << static_cast<uint32_t>(c.c);
}
