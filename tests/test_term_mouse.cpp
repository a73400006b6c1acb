// Mouse reports in the terminal key decoder: the SGR form (Esc [ < b ; x ; y
// M or m) and the X10 form (Esc [ M and three bytes) as terminals send them,
// broken ones, and the report kept beside each PC_EVENT_MOUSE code.
// Suite: TermMouse - Sgr, X10, Malformed (dropped whole, what follows still
// decodes), Off (no reports expected: dropped), Queue (each code pops its own
// report, in pieces too).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/term_keys.h"

namespace {

// A report as a short text: "left press 4,9", with " shift" and so on.
std::string describe(const Pc_mouse &m) {
  static const char *const buttons[] = {"left", "middle", "right", "up", "down", "other"};
  static const char *const actions[] = {"press", "release", "drag"};
  char text[80];
  snprintf(text, sizeof text, "%s %s %u,%u%s%s%s", buttons[m.button], actions[m.action], m.row,
           m.column, m.modifiers & PC_MOUSE_SHIFT ? " shift" : "",
           m.modifiers & PC_MOUSE_ALT ? " alt" : "", m.modifiers & PC_MOUSE_CTRL ? " ctrl" : "");
  return text;
}

// Feeds bytes to a decoder with the mouse on (or off), lets every delay run
// out, and lists what came: key codes in hexadecimal, reports described.
std::vector<std::string> decode(const std::string &bytes, bool mouse = true) {
  Term_keys keys;
  term_keys_init(&keys, false);
  keys.mouse = mouse;
  for (unsigned char byte : bytes)
    term_keys_push(&keys, byte, 1000);
  std::vector<std::string> events;
  uint16_t code;
  while (term_keys_pop(&keys, 1000 + TERM_KEYS_SEQUENCE_DELAY_MS, &code) == 0) {
    Pc_mouse report;
    if (code == PC_EVENT_MOUSE && term_keys_mouse(&keys, &report) == 0) {
      events.push_back(describe(report));
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "%04X", code);
      events.push_back(hex);
    }
  }
  return events;
}

struct Case {
  std::string bytes;
  std::vector<std::string> events;
};

void expect_table(const std::vector<Case> &cases, bool mouse = true) {
  for (const Case &c : cases)
    EXPECT_EQ(decode(c.bytes, mouse), c.events) << testing::PrintToString(c.bytes);
}

} // namespace

TEST(TermMouse, Sgr) {
  expect_table({
      {"\x1b[<0;10;5M", {"left press 4,9"}},
      {"\x1b[<0;10;5m", {"left release 4,9"}},
      {"\x1b[<1;1;1M", {"middle press 0,0"}},
      {"\x1b[<2;80;25M", {"right press 24,79"}},
      {"\x1b[<64;3;2M", {"up press 1,2"}},
      {"\x1b[<65;3;2M", {"down press 1,2"}},
      {"\x1b[<66;3;2M", {"other press 1,2"}},  // the wheel sideways
      {"\x1b[<128;3;2M", {"other press 1,2"}}, // an extra button
      {"\x1b[<32;5;6M", {"left drag 5,4"}},
      {"\x1b[<4;1;1M", {"left press 0,0 shift"}},
      {"\x1b[<8;1;1M", {"left press 0,0 alt"}},
      {"\x1b[<16;1;1M", {"left press 0,0 ctrl"}},
      {"\x1b[<0;300;120M", {"left press 119,299"}},       // past any X10 report
      {"\x1b[<0;99999999999;2M", {"left press 1,65535"}}, // clipped, not wrapped
      {"\x1b[<0;2;2Ma\x1b[A", {"left press 1,1", "1E61", "4800"}},
  });
}

TEST(TermMouse, X10) {
  expect_table({
      {"\x1b[M **", {"left press 9,9"}},
      {"\x1b[M#**", {"other release 9,9"}}, // X10 does not say which button
      {"\x1b[M`!!", {"up press 0,0"}},
      {"\x1b[Ma!!", {"down press 0,0"}},
      {"\x1b[M$!!", {"left press 0,0 shift"}},
      {std::string("\x1b[M \xff\xff", 6), {"left press 222,222"}}, // the last X10 can say
      {"\x1b[M !!z", {"left press 0,0", "2C7A"}},
  });
}

TEST(TermMouse, Malformed) {
  expect_table({
      {"\x1b[<0;10M", {}},     // two numbers
      {"\x1b[<0;10;5;7M", {}}, // four
      {"\x1b[<;10;5M", {}},    // an empty one
      {"\x1b[<0;0;5M", {}},    // positions count from 1
      {"\x1b[<0;5;0M", {}},
      {"\x1b[<0;10;5X", {}}, // another final byte
      {"\x1b[<0;1?;5M"
       "a",
       {"1E61"}},                     // a parameter byte out of place
      {"\x1b[<0;10\x1b[A", {"4800"}}, // broken by Esc: the Esc starts anew
      {"\x1b[<0;10\x01"
       "b",
       {"3062"}},           // broken by a control byte, dropped with it
      {"\x1b[<0;10;5", {}}, // the rest never came
      {"\x1b[M\x01!!"
       "c",
       {"2E63"}},       // X10 bytes below 32
      {"\x1b[M !", {}}, // X10 cut short
      {"\x1b[<" + std::string(40, '1') +
           "M"
           "d",
       {"2064"}}, // endless: dropped to its end
  });
}

TEST(TermMouse, Off) {
  // Without reporting switched on, reports are no keys: dropped, except that
  // Esc [ M alone is all of the X10 form the decoder knows then.
  expect_table(
      {
          {"\x1b[<0;10;5M", {}},
          {"\x1b[<0;10;5m"
           "a",
           {"1E61"}},
      },
      false);
}

TEST(TermMouse, Queue) {
  Term_keys keys;
  term_keys_init(&keys, false);
  keys.mouse = true;
  Pc_mouse report;
  EXPECT_EQ(term_keys_mouse(&keys, &report), -1) << "no report before the first";
  // A report split over two reads of a slow link, a key, another report.
  for (unsigned char byte : std::string("\x1b[<0;4"))
    term_keys_push(&keys, byte, 0);
  for (unsigned char byte : std::string(";3M"
                                        "x"
                                        "\x1b[<65;7;8M"))
    term_keys_push(&keys, byte, 200);
  uint16_t code;
  ASSERT_EQ(term_keys_pop(&keys, 200, &code), 0);
  EXPECT_EQ(code, PC_EVENT_MOUSE);
  ASSERT_EQ(term_keys_mouse(&keys, &report), 0);
  EXPECT_EQ(describe(report), "left press 2,3");
  ASSERT_EQ(term_keys_pop(&keys, 200, &code), 0);
  EXPECT_EQ(code, 0x2D78);
  EXPECT_EQ(describe(report), "left press 2,3") << "a key leaves the last report as it was";
  ASSERT_EQ(term_keys_pop(&keys, 200, &code), 0);
  EXPECT_EQ(code, PC_EVENT_MOUSE);
  ASSERT_EQ(term_keys_mouse(&keys, &report), 0);
  EXPECT_EQ(describe(report), "down press 7,6");
  // A full queue drops codes and their reports together.
  for (unsigned i = 0; i < TERM_KEYS_QUEUE_MAX + 5; ++i)
    for (unsigned char byte : "\x1b[<0;" + std::to_string(i + 1) + ";1M")
      term_keys_push(&keys, byte, 300);
  for (unsigned i = 0; i < TERM_KEYS_QUEUE_MAX; ++i) {
    ASSERT_EQ(term_keys_pop(&keys, 300, &code), 0);
    ASSERT_EQ(code, PC_EVENT_MOUSE);
    ASSERT_EQ(term_keys_mouse(&keys, &report), 0);
    EXPECT_EQ(report.column, i);
  }
  EXPECT_EQ(term_keys_pop(&keys, 300, &code), -1);
  char name[16];
  EXPECT_EQ(term_keys_name(PC_EVENT_MOUSE, name, sizeof name), 0);
  EXPECT_STREQ(name, "Mouse") << "as zorvik-keys shows a report";
}
