// Terminfo strings as the terminal backend uses them.
// Suite: TermInfo - Padding (delay marks removed from capability strings,
// anything else that looks like one kept).
#include <gtest/gtest.h>

#include <string>

#include "platform/term_info.h"

TEST(TermInfo, Padding) {
  struct Case {
    const char *text;
    const char *stripped;
  } cases[] = {
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"}, // vt100 clear
      {"\x1b[m\017$<2>", "\x1b[m\017"},      // vt100 sgr0
      {"\x1b(0$<2>", "\x1b(0"},              // vt220 smacs
      {"$<5/>\x1bM", "\x1bM"},               // mandatory
      {"a$<2*>b$<1.5*/>c$<3/*>d", "abcd"},   // proportional, decimals, both flags
      {"$<.5>x", "x"},
      {"$<>", "$<>"}, // no delay: no mark
      {"$<5", "$<5"}, // never closed
      {"$<5x>", "$<5x>"},
      {"$<5**>", "$<5**>"},
      {"$$<5>", "$"},
      {"100$", "100$"},
      {"", ""},
  };
  for (const Case &c : cases) {
    std::string text = c.text;
    term_info_padding_strip(text.data());
    EXPECT_EQ(std::string(text.c_str()), c.stripped) << testing::PrintToString(std::string(c.text));
  }
}
