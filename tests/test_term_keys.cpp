// The terminal key decoder: byte strings to BIOS key codes.
// Suite: TermKeys - Family (one table per terminal family: xterm, tmux/screen,
// Linux console, rxvt, PuTTY, and F1-F12 in all their forms), Characters
// (printable, control, UTF-8 and Latin-1 bytes), Escape (lone Esc, Esc Esc,
// Alt), Split (sequences arriving in pieces and the escape delay), Quiet (a
// lone Esc that ended its read is the key at once), EscDelay (ESCDELAY and
// the waits it sets), Garbage
// (unknown and broken sequences dropped whole), Queue, Names, RandomBytes
// (seeded noise: every code handed out is a named key).
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/pc_keyboard.h"
#include "platform/term_keys.h"

namespace {

struct Case {
  const char *bytes;
  std::vector<uint16_t> codes;
};

// Feeds the bytes at once, then lets the escape delay run out, and collects
// every code.
std::vector<uint16_t> decode(const std::string &bytes, bool latin1 = false) {
  Term_keys keys;
  term_keys_init(&keys, latin1);
  for (unsigned char byte : bytes)
    term_keys_push(&keys, byte, 1000);
  std::vector<uint16_t> codes;
  uint16_t code;
  while (term_keys_pop(&keys, 1000 + TERM_KEYS_SEQUENCE_DELAY_MS, &code) == 0)
    codes.push_back(code);
  return codes;
}

void expect_table(const char *family, const std::vector<Case> &cases) {
  for (const Case &c : cases)
    EXPECT_EQ(decode(c.bytes), c.codes)
        << family << ": " << testing::PrintToString(std::string(c.bytes));
}

TEST(TermKeys, FamilyXterm) {
  expect_table("xterm",
               {
                   {"\x1b[A", {KEY_UP}},         {"\x1b[B", {KEY_DOWN}},
                   {"\x1b[C", {KEY_RIGHT}},      {"\x1b[D", {KEY_LEFT}},
                   {"\x1bOA", {KEY_UP}},         {"\x1bOD", {KEY_LEFT}}, // application cursor keys
                   {"\x1b[H", {KEY_HOME}},       {"\x1b[F", {KEY_END}},
                   {"\x1bOH", {KEY_HOME}},       {"\x1bOF", {KEY_END}},
                   {"\x1b[2~", {KEY_INSERT}},    {"\x1b[3~", {KEY_DELETE}},
                   {"\x1b[5~", {KEY_PGUP}},      {"\x1b[6~", {KEY_PGDN}},
                   {"\x1bOP", {KEY_F1}},         {"\x1bOQ", {KEY_F2}},
                   {"\x1bOR", {KEY_F3}},         {"\x1bOS", {KEY_F4}},
                   {"\x1b[15~", {KEY_F5}},       {"\x1b[17~", {KEY_F6}},
                   {"\x1b[18~", {KEY_F7}},       {"\x1b[19~", {KEY_F8}},
                   {"\x1b[20~", {KEY_F9}},       {"\x1b[21~", {KEY_F10}},
                   {"\x1b[23~", {KEY_F11}},      {"\x1b[24~", {KEY_F12}},
                   {"\x1b[1;2P", {0x5400}},      {"\x1b[1;5P", {0x5E00}},
                   {"\x1b[1;3P", {0x6800}}, // Shift/Ctrl/Alt+F1
                   {"\x1b[15;2~", {0x5800}},     {"\x1b[24;5~", {0x8A00}},
                   {"\x1b[23;3~", {0x8B00}},     {"\x1b[1;5A", {0x8D00}},
                   {"\x1b[1;5B", {0x9100}},      {"\x1b[1;5C", {0x7400}},
                   {"\x1b[1;5D", {0x7300}},      {"\x1b[1;3A", {0x9800}},
                   {"\x1b[1;9D", {0x9B00}},                                 // Alt, Meta as Alt
                   {"\x1b[1;2A", {KEY_UP}},      {"\x1b[1;2H", {KEY_HOME}}, // Shift: the plain code
                   {"\x1b[1;5H", {0x7700}},      {"\x1b[1;5F", {0x7500}},
                   {"\x1b[5;5~", {0x8400}},      {"\x1b[6;5~", {0x7600}},
                   {"\x1b[3;5~", {0x9300}},      {"\x1b[2;3~", {0xA200}},
                   {"\x1b[1;7A", {0x9800}}, // Ctrl+Alt: Alt
                   {"\x1b[Z", {KEY_SHIFT_TAB}},  {"\x1bOk", {KEY_PAD_PLUS}},
                   {"\x1bOm", {KEY_PAD_MINUS}},  {"\x1bOj", {KEY_PAD_STAR}},
                   {"\x1bOo", {KEY_PAD_SLASH}},  {"\x1bOM", {KEY_ENTER}},
                   {"\x1bOp", {KEY_PAD_0}},      {"\x1bOy", {KEY_PAD_9}},
                   {"\x1bO5P", {0x5E00}}, // old SS3 modifier form
                   {"\x1b[E", {KEY_PAD_CENTRE}},
               });
}

TEST(TermKeys, FamilyTmuxScreen) {
  expect_table("tmux/screen", {
                                  {"\x1b[1~", {KEY_HOME}},
                                  {"\x1b[4~", {KEY_END}},
                                  {"\x1bOA", {KEY_UP}},
                                  {"\x1bOP", {KEY_F1}},
                                  {"\x1b[1;5C", {0x7400}},
                                  {"\x1b[3;2~", {KEY_DELETE}},
                                  {"\x1b[Z", {KEY_SHIFT_TAB}},
                                  {"\x1b[11~", {KEY_F1}},
                                  {"\x1b[14~", {KEY_F4}},
                              });
}

TEST(TermKeys, FamilyLinuxConsole) {
  expect_table("linux", {
                            {"\x1b[[A", {KEY_F1}},
                            {"\x1b[[B", {KEY_F2}},
                            {"\x1b[[C", {KEY_F3}},
                            {"\x1b[[D", {KEY_F4}},
                            {"\x1b[[E", {KEY_F5}},
                            {"\x1b[17~", {KEY_F6}},
                            {"\x1b[24~", {KEY_F12}},
                            {"\x1b[1~", {KEY_HOME}},
                            {"\x1b[4~", {KEY_END}},
                            {"\x1b[2~", {KEY_INSERT}},
                            {"\x1b[3~", {KEY_DELETE}},
                            {"\x1b[G", {KEY_PAD_CENTRE}},
                            {"\x1bOl", {KEY_PAD_PLUS}}, // keypad 5, keypad +
                            {"\x1b[25~", {0x5600}},
                            {"\x1b[34~", {0x5D00}}, // Shift+F3, Shift+F10
                        });
}

TEST(TermKeys, FamilyRxvt) {
  expect_table("rxvt",
               {
                   {"\x1b[7~", {KEY_HOME}},  {"\x1b[8~", {KEY_END}},    {"\x1b[11~", {KEY_F1}},
                   {"\x1b[12~", {KEY_F2}},   {"\x1b[13~", {KEY_F3}},    {"\x1b[14~", {KEY_F4}},
                   {"\x1b[a", {KEY_UP}},     {"\x1b[d", {KEY_LEFT}}, // Shift+arrows
                   {"\x1bOa", {0x8D00}},     {"\x1bOb", {0x9100}},      {"\x1bOc", {0x7400}},
                   {"\x1bOd", {0x7300}},     {"\x1b[7^", {0x7700}},     {"\x1b[8^", {0x7500}},
                   {"\x1b[5^", {0x8400}},    {"\x1b[3$", {KEY_DELETE}}, {"\x1b[11^", {0x5E00}},
                   {"\x1b[23$", {0x8700}},   {"\x1b[2@", {0x9200}},     {"\x1bOk", {KEY_PAD_PLUS}},
                   {"\x1b\x1b[A", {0x9800}}, // Alt as Esc prefix
               });
}

TEST(TermKeys, FamilyPutty) {
  expect_table("putty", {
                            {"\x1b[11~", {KEY_F1}},
                            {"\x1b[15~", {KEY_F5}},
                            {"\x1b[1~", {KEY_HOME}},
                            {"\x1b[4~", {KEY_END}},
                            {"\x1b\x1b[A", {0x9800}},
                            {"\x1b\x1b[6~", {0xA100}},
                            {"\x1b\x1bOD", {0x9B00}}, // Alt+keys
                            {"\x1b[D", {KEY_LEFT}},
                            {"\x1bOD", {KEY_LEFT}},
                        });
}

// F1 to F12 in every form the families send them: xterm's SS3 and CSI n ~,
// the VT220 numbers of rxvt and PuTTY, and the Linux console's Esc [ [ A-E.
TEST(TermKeys, FamilyFunctionKeys) {
  const uint16_t f[] = {KEY_F1, KEY_F2, KEY_F3, KEY_F4,  KEY_F5,  KEY_F6,
                        KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12};
  // Each family's sequences, from F1 on.
  const std::vector<std::vector<const char *>> families = {
      {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
       "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"},        // xterm
      {"\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~"},        // VT220: rxvt, PuTTY
      {"\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E"}, // Linux console
  };
  std::vector<Case> cases;
  for (const std::vector<const char *> &family : families)
    for (size_t i = 0; i < family.size(); i++)
      cases.push_back({family[i], {f[i]}});
  expect_table("function keys", cases);
  EXPECT_EQ(KEY_F1, 0x3B00);
  EXPECT_EQ(KEY_F10, 0x4400);
  EXPECT_EQ(KEY_F11, 0x8500);
  EXPECT_EQ(KEY_F12, 0x8600);
}

TEST(TermKeys, Characters) {
  expect_table("characters",
               {
                   {"N", {0x314E}},          {"n", {0x316E}},        {" ", {0x3920}},
                   {"+", {0x0D2B}},          {"1", {0x0231}},        {"0", {0x0B30}},
                   {"a", {0x1E61}},          {"A", {0x1E41}},        {"~", {0x297E}},
                   {"?", {0x353F}},          {"\r", {0x1C0D}},       {"\n", {0x1C0D}},
                   {"\x7f", {0x0E08}},       {"\b", {0x0E08}},       {"\t", {0x0F09}},
                   {"\x01", {0x1E01}},       {"\x1a", {0x2C1A}},     {"\x03", {0x2E03}},
                   {"\x1c", {0x2B1C}},       {"\x1d", {0x1B1D}},     {"\x1e", {0x071E}},
                   {"\x1f", {0x0C1F}},       {"\xc3\xa9", {0x0082}}, {"\xe2\x95\x94", {0x00C9}},
                   {"\xc2\xa0", {0x00FF}}, // é ╔ nbsp
                   {"\xe2\x82\xac", {}},   // € is not in CP437
                   {"ab", {0x1E61, 0x3062}},
               });
  EXPECT_EQ(decode(std::string("\x00", 1)), std::vector<uint16_t>{0x0300});
  EXPECT_EQ(decode("\xe9", true), std::vector<uint16_t>{0x0082}) << "Latin-1 e acute";
  EXPECT_EQ(decode("\x85", true), std::vector<uint16_t>{}) << "a C1 control";
}

TEST(TermKeys, Escape) {
  expect_table("escape", {
                             {"\x1b", {0x011B}},
                             {"\x1b\x1b", {0x011B, 0x011B}},
                             {"\x1b"
                              "a",
                              {0x1E00}},
                             {"\x1b"
                              "N",
                              {0x3100}},
                             {"\x1b"
                              "1",
                              {0x7800}},
                             {"\x1b"
                              "0",
                              {0x8100}},
                             {"\x1b-", {0x8200}},
                             {"\x1b=", {0x8300}},
                             {"\x1b ", {0x3920}},
                             {"\x1b\r", {0x1C00}},
                             {"\x1b\x7f", {0x0E00}},
                             {"\x1b\t", {0xA500}},
                             {"\x1b\x01", {0x1E00}},
                             {"\x1b\x1b"
                              "x",
                              {0x011B, 0x2D00}},
                             {"\x1b\xc3\xa9", {0x011B, 0x0082}},
                         });
}

// Byte by byte with time steps: the pieces of a key, gaps below each delay.
TEST(TermKeys, Split) {
  Term_keys keys;
  term_keys_init(&keys, false);
  uint16_t code = 0;
  term_keys_push(&keys, 0x1b, 0);
  EXPECT_EQ(term_keys_deadline(&keys), TERM_KEYS_ESC_DELAY_MS);
  EXPECT_EQ(term_keys_pop(&keys, TERM_KEYS_ESC_DELAY_MS - 1, &code), -1) << "Esc not yet alone";
  const uint64_t bracket = TERM_KEYS_ESC_DELAY_MS - 5; // within the escape delay
  term_keys_push(&keys, '[', bracket);
  EXPECT_EQ(term_keys_deadline(&keys), bracket + TERM_KEYS_SEQUENCE_DELAY_MS)
      << "a begun sequence waits longer";
  term_keys_push(&keys, '1', 400);
  term_keys_push(&keys, ';', 500);
  EXPECT_EQ(term_keys_pop(&keys, 800, &code), -1);
  term_keys_push(&keys, '5', 850);
  term_keys_push(&keys, 'A', 1200);
  ASSERT_EQ(term_keys_pop(&keys, 1200, &code), 0);
  EXPECT_EQ(code, 0x8D00);
  EXPECT_EQ(term_keys_deadline(&keys), 0u) << "nothing pending";

  term_keys_push(&keys, 0x1b, 2000);
  EXPECT_EQ(term_keys_pop(&keys, 2000 + TERM_KEYS_ESC_DELAY_MS - 1, &code), -1);
  ASSERT_EQ(term_keys_pop(&keys, 2000 + TERM_KEYS_ESC_DELAY_MS, &code), 0);
  EXPECT_EQ(code, 0x011B) << "a lone Esc once the delay has run out";

  // Esc, then 'x' after the delay: Esc and x, not Alt+x, even if nobody
  // popped in between.
  term_keys_push(&keys, 0x1b, 3000);
  term_keys_push(&keys, 'x', 3000 + TERM_KEYS_ESC_DELAY_MS);
  ASSERT_EQ(term_keys_pop(&keys, 3200, &code), 0);
  EXPECT_EQ(code, 0x011B);
  ASSERT_EQ(term_keys_pop(&keys, 3200, &code), 0);
  EXPECT_EQ(code, 0x2D78);

  // A sequence whose rest never comes is dropped, not turned into keys.
  term_keys_push(&keys, 0x1b, 4000);
  term_keys_push(&keys, '[', 4000);
  term_keys_push(&keys, '1', 4000);
  EXPECT_EQ(term_keys_pop(&keys, 4000 + TERM_KEYS_SEQUENCE_DELAY_MS, &code), -1);
  EXPECT_EQ(term_keys_deadline(&keys), 0u);

  // A split UTF-8 character.
  term_keys_push(&keys, 0xc3, 5000);
  EXPECT_EQ(term_keys_pop(&keys, 5010, &code), -1);
  term_keys_push(&keys, 0xa9, 5020);
  ASSERT_EQ(term_keys_pop(&keys, 5020, &code), 0);
  EXPECT_EQ(code, 0x0082);
}

// A read that ended with nothing more to read: a lone Esc pending is the key
// at once, and nothing else pending is resolved by it.
TEST(TermKeys, Quiet) {
  struct Quiet_case {
    const char *read;              // the bytes of one read
    std::vector<uint16_t> at_once; // ready right after it, told it was the last
    std::vector<uint16_t> later;   // and once every wait has run out
  };
  const Quiet_case cases[] = {
      {"\x1b", {KEY_ESC}, {}},
      {"a\x1b", {0x1E61, KEY_ESC}, {}},
      {"\x1b\x1b", {}, {KEY_ESC, KEY_ESC}}, // perhaps Alt with a sequence: it waits
      {"\x1b[", {}, {}},                    // a begun sequence waits, then is dropped
      {"\x1bO", {}, {}},
      {"\x1b[1;5", {}, {}},
      {"\x1bx", {0x2D00}, {}}, // Alt+X needs no silence
      {"\x1b[A", {KEY_UP}, {}},
      {"\x1b\x1b[A", {0x9800}, {}},
      {"\xc3", {}, {}}, // half a UTF-8 character waits for its other half
  };
  for (const Quiet_case &c : cases) {
    Term_keys keys;
    term_keys_init(&keys, false);
    for (const char *b = c.read; *b != '\0'; b++)
      term_keys_push(&keys, static_cast<uint8_t>(*b), 1000);
    term_keys_quiet(&keys);
    std::vector<uint16_t> at_once, later;
    uint16_t code;
    while (term_keys_pop(&keys, 1000, &code) == 0)
      at_once.push_back(code);
    while (term_keys_pop(&keys, 1000 + TERM_KEYS_SEQUENCE_DELAY_MS, &code) == 0)
      later.push_back(code);
    std::string what = testing::PrintToString(std::string(c.read));
    EXPECT_EQ(at_once, c.at_once) << what;
    EXPECT_EQ(later, c.later) << what;
    EXPECT_EQ(term_keys_deadline(&keys), 0u) << what;
  }

  // Esc, then the rest of its sequence in a later read: while more was ready
  // after the Esc (no quiet), the two make one key; once the Esc was taken,
  // the later bytes are keys of their own.
  Term_keys keys;
  term_keys_init(&keys, false);
  uint16_t code;
  term_keys_push(&keys, 0x1b, 2000);
  EXPECT_EQ(term_keys_pop(&keys, 2000, &code), -1);
  term_keys_push(&keys, '[', 2001);
  term_keys_push(&keys, 'B', 2001);
  term_keys_quiet(&keys);
  ASSERT_EQ(term_keys_pop(&keys, 2001, &code), 0);
  EXPECT_EQ(code, KEY_DOWN);
  term_keys_push(&keys, 0x1b, 3000);
  term_keys_quiet(&keys);
  ASSERT_EQ(term_keys_pop(&keys, 3000, &code), 0);
  EXPECT_EQ(code, KEY_ESC);
  term_keys_push(&keys, '[', 3001);
  ASSERT_EQ(term_keys_pop(&keys, 3001, &code), 0);
  EXPECT_EQ(code, 0x1A5B) << "[ typed";
}

// ESCDELAY as curses programs read it, and the waits it sets: a lone Esc
// waits the delay, a begun sequence the longer of it and the sequence delay.
TEST(TermKeys, EscDelay) {
  struct Parse_case {
    const char *text;
    int result;
    unsigned ms;
  };
  const Parse_case parses[] = {
      {"25", 0, 25},
      {"0", 0, 0},
      {"1000", 0, 1000},
      {"10000", 0, TERM_KEYS_ESC_DELAY_MAX_MS},
      {"10001", 0, TERM_KEYS_ESC_DELAY_MAX_MS},
      {"99999999999999999999999", 0, TERM_KEYS_ESC_DELAY_MAX_MS},
      {"007", 0, 7},
      {nullptr, -1, 0},
      {"", -1, 0},
      {"-5", -1, 0},
      {"+5", -1, 0},
      {" 25", -1, 0},
      {"25 ", -1, 0},
      {"25ms", -1, 0},
      {"0x19", -1, 0},
      {"2.5", -1, 0},
  };
  for (const Parse_case &p : parses) {
    unsigned ms = 12345;
    std::string what = p.text != nullptr ? p.text : "(null)";
    EXPECT_EQ(term_keys_esc_delay_parse(p.text, &ms), p.result) << what;
    EXPECT_EQ(ms, p.result == 0 ? p.ms : 12345u) << what;
  }

  struct Wait_case {
    unsigned delay;
    const char *bytes;
    uint64_t deadline; // after the bytes at time 0
  };
  const Wait_case waits[] = {
      {TERM_KEYS_ESC_DELAY_MS, "\x1b", TERM_KEYS_ESC_DELAY_MS},
      {0, "\x1b", 0},
      {200, "\x1b", 200},
      {200, "\x1b\x1b", 200},
      {200, "\x1b[", TERM_KEYS_SEQUENCE_DELAY_MS},
      {2000, "\x1b[1", 2000},
  };
  for (const Wait_case &w : waits) {
    Term_keys keys;
    term_keys_init(&keys, false);
    EXPECT_EQ(keys.esc_delay_ms, TERM_KEYS_ESC_DELAY_MS) << "the default";
    keys.esc_delay_ms = w.delay;
    for (const char *b = w.bytes; *b != '\0'; b++)
      term_keys_push(&keys, static_cast<uint8_t>(*b), 1);
    std::string what = std::to_string(w.delay) + " " + testing::PrintToString(std::string(w.bytes));
    EXPECT_EQ(term_keys_deadline(&keys), 1 + w.deadline) << what;
    uint16_t code;
    EXPECT_EQ(term_keys_pop(&keys, w.deadline, &code), -1) << what << ": one before";
    term_keys_pop(&keys, 1 + w.deadline, &code);
    EXPECT_EQ(keys.pending_length, 0u) << what << ": resolved at the deadline";
  }
}

TEST(TermKeys, Garbage) {
  expect_table("garbage", {
                              {"\x1b[99~", {}},      // unknown key number
                              {"\x1b[1;5X", {}},     // unknown final
                              {"\x1b[<0;10;5M", {}}, // a mouse report
                              {"\x1b[?1;2c", {}},    // a device attributes report
                              {"\x1b[12;40R"
                               "a",
                               {0x1E61}}, // a cursor report, then a key
                              {"\x1b[1\x01"
                               "a",
                               {0x1E61}}, // broken by a control byte: dropped with it
                              {"\x1b[1\x1b[B", {0x5000}}, // broken by Esc: the Esc starts anew
                              {"\x1b[[Z", {}},            // no such Linux function key
                              {"\x1bOX", {}},
                              {"\xff\xfe"
                               "b",
                               {0x3062}},                // bytes that are never UTF-8
                              {"\xc3(", {0x0A28}},       // a broken UTF-8 character
                              {"\xed\xa0\x80", {}},      // a surrogate
                              {"\xe0\x80\xaf", {}},      // an overlong form
                              {"\x1b[2;3;4;5;6~", {}},   // too many parameters
                              {"\x1b[20000000000~", {}}, // a huge number
                          });
  // What was dropped last is kept, for zorvik-keys to show.
  Term_keys keys;
  term_keys_init(&keys, false);
  for (unsigned char byte : std::string("a\x1b[99~b"))
    term_keys_push(&keys, byte, 0);
  EXPECT_EQ(keys.dropped_count, 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(keys.dropped), keys.dropped_length), "\x1b[99~");
  term_keys_push(&keys, 0x1b, 0);
  term_keys_push(&keys, 'O', 0);
  uint16_t code;
  while (term_keys_pop(&keys, TERM_KEYS_SEQUENCE_DELAY_MS, &code) == 0) {}
  EXPECT_EQ(keys.dropped_count, 2u) << "a sequence whose rest never came";
  EXPECT_EQ(std::string(reinterpret_cast<char *>(keys.dropped), keys.dropped_length), "\x1bO");
  // An endless sequence is dropped up to its final byte, and what follows
  // still decodes.
  std::string endless = "\x1b[" + std::string(200, '1') + "~z";
  EXPECT_EQ(decode(endless), std::vector<uint16_t>{0x2C7A});
}

TEST(TermKeys, Queue) {
  Term_keys keys;
  term_keys_init(&keys, false);
  for (unsigned i = 0; i < TERM_KEYS_QUEUE_MAX + 10; ++i)
    term_keys_push(&keys, 'q', 0);
  uint16_t code;
  unsigned count = 0;
  while (term_keys_pop(&keys, 0, &code) == 0) {
    EXPECT_EQ(code, 0x1071);
    ++count;
  }
  EXPECT_EQ(count, TERM_KEYS_QUEUE_MAX) << "keys beyond the queue are dropped, not overwritten";
  term_keys_push(&keys, 'w', 0);
  ASSERT_EQ(term_keys_pop(&keys, 0, &code), 0);
  EXPECT_EQ(code, 0x1177);
}

TEST(TermKeys, Names) {
  struct Name {
    uint16_t code;
    const char *name;
  };
  const Name names[] = {
      {0x4800, "Up"},       {0x8D00, "Ctrl+Up"},   {0x9800, "Alt+Up"},
      {0x5400, "Shift+F1"}, {0x8C00, "Alt+F12"},   {0x0F00, "Shift+Tab"},
      {0x9400, "Ctrl+Tab"}, {0x4E2B, "Keypad +"},  {0x011B, "Esc"},
      {0x1C0D, "Enter"},    {0x0E08, "Backspace"}, {0x1E61, "a"},
      {0x314E, "N"},        {0x3920, "Space"},     {0x1E01, "Ctrl+A"},
      {0x2B1C, "Ctrl+\\"},  {0x0300, "Ctrl+@"},    {0x1E00, "Alt+A"},
      {0x7800, "Alt+1"},    {0x8300, "Alt+="},     {0x0082, "character 82h"},
  };
  char text[32];
  for (const Name &n : names) {
    EXPECT_EQ(term_keys_name(n.code, text, sizeof text), 0) << n.name;
    EXPECT_STREQ(text, n.name);
  }
  EXPECT_EQ(term_keys_name(0x1E62, text, sizeof text), -1) << "b with the scan code of a";
  EXPECT_STREQ(text, "unknown");
  EXPECT_EQ(term_keys_name(0xFF00, text, sizeof text), -1);
}

// Random bytes biased towards the ones sequences are made of, with pauses
// around the delays: every code that comes out is a key with a name, and
// after a flush nothing is left pending.
TEST(TermKeys, RandomBytes) {
  std::mt19937 random(20261222);
  const std::string alphabet =
      "\x1b\x1b\x1b[[O;;0123456789~ABCDHFPQRS$^@abcdjklmM\xc3\xa9\xe2\x95\x7f\r\t";
  Term_keys keys;
  term_keys_init(&keys, false);
  uint64_t now = 0;
  char name[32];
  size_t codes = 0;
  for (int i = 0; i < 200000; ++i) {
    unsigned pick = random() % 100;
    uint8_t byte = pick < 80 ? static_cast<uint8_t>(alphabet[random() % alphabet.size()])
                             : static_cast<uint8_t>(random());
    now += pick < 3 ? TERM_KEYS_ESC_DELAY_MS + random() % TERM_KEYS_SEQUENCE_DELAY_MS : 1;
    term_keys_push(&keys, byte, now);
    uint16_t code;
    while (term_keys_pop(&keys, now, &code) == 0) {
      ++codes;
      ASSERT_EQ(term_keys_name(code, name, sizeof name), 0) << std::hex << code;
    }
  }
  term_keys_flush(&keys);
  EXPECT_EQ(term_keys_deadline(&keys), 0u);
  EXPECT_GT(codes, 10000u) << "the noise makes keys, not only garbage";
}

} // namespace
