// zorvik-keys in a terminal: the keys libvterm sends, as the tool shows them.
// Suite: E2eKeys - Decoded (every key of the table, in one run), Ends (Esc
// twice ends with status 0, after a single Esc that did not), EscAtOnce (a
// lone Esc without a wait, Esc with a sequence in one read and in a later
// one, ESCDELAY), NotUnderstood (a
// sequence the decoder drops is shown as bytes), Arguments (--help and
// --version end with 0 before the terminal is taken, any other argument with
// the usage line and 1).
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

namespace {

// Starts the key tool in a pseudo-terminal for each test, sends it keys or raw bytes, and compares
// the rows it then paints with exact texts. The first test walks a table through one session, so
// what the screen shows depends on the order of its entries. The others start fresh sessions for
// undecoded input, for the way the tool ends, and for its command line. Input is followed by a
// wait for idle or for exit, since the program paints on its own time.
const char *const KEYS_PROGRAM = ZORVIK_BIN_DIR "/zorvik-keys";
// Rows count from 0, so this is the third line of the screen.
constexpr int LAST_ROW = 2;

struct Case {
  // Selects which send call the loop makes, so an entry with a real key leaves character at 0.
  VTermKey key; // VTERM_KEY_NONE: send the character instead
  // A Unicode code point, not a CP437 byte: 0xE9 goes in and 82h is what the tool shows.
  uint32_t character;
  VTermModifier modifiers;
  // Compared whole, so the two blanks between code and name count.
  const char *shown; // row 2 after the key
};

constexpr VTermModifier NONE = VTERM_MOD_NONE;

// The macro adds n to an enumerator and yields an int, which C++ does not turn back into the enum
// without a cast.
constexpr VTermKey function_key(int n) { return static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)); }

// The code's high byte is the PC scan code and the low byte the character: N and n share 31h and
// differ in 4Eh and 6Eh, while Alt+X has 00h. Two rules hold for new entries: Esc must not follow
// Esc, which would end the tool, and neighbours need different texts, or a lost key would go
// unnoticed.
const Case cases[] = {
    {VTERM_KEY_UP, 0, NONE, "4800  Up"},
    {VTERM_KEY_DOWN, 0, NONE, "5000  Down"},
    {VTERM_KEY_LEFT, 0, NONE, "4B00  Left"},
    {VTERM_KEY_RIGHT, 0, NONE, "4D00  Right"},
    {VTERM_KEY_HOME, 0, NONE, "4700  Home"},
    {VTERM_KEY_END, 0, NONE, "4F00  End"},
    {VTERM_KEY_PAGEUP, 0, NONE, "4900  PgUp"},
    {VTERM_KEY_PAGEDOWN, 0, NONE, "5100  PgDn"},
    {VTERM_KEY_INS, 0, NONE, "5200  Ins"},
    {VTERM_KEY_DEL, 0, NONE, "5300  Del"},
    {function_key(1), 0, NONE, "3B00  F1"},
    {function_key(4), 0, NONE, "3E00  F4"},
    {function_key(5), 0, NONE, "3F00  F5"},
    {function_key(10), 0, NONE, "4400  F10"},
    {function_key(11), 0, NONE, "8500  F11"},
    {function_key(12), 0, NONE, "8600  F12"},
    {VTERM_KEY_ENTER, 0, NONE, "1C0D  Enter"},
    {VTERM_KEY_TAB, 0, NONE, "0F09  Tab"},
    {VTERM_KEY_BACKSPACE, 0, NONE, "0E08  Backspace"},
    {VTERM_KEY_ESCAPE, 0, NONE, "011B  Esc"},
    {VTERM_KEY_KP_PLUS, 0, NONE, "4E2B  Keypad +"},
    {VTERM_KEY_UP, 0, VTERM_MOD_CTRL, "8D00  Ctrl+Up"},
    {VTERM_KEY_RIGHT, 0, VTERM_MOD_ALT, "9D00  Alt+Right"},
    {function_key(1), 0, VTERM_MOD_SHIFT, "5400  Shift+F1"},
    {function_key(5), 0, VTERM_MOD_CTRL, "6200  Ctrl+F5"},
    {VTERM_KEY_TAB, 0, VTERM_MOD_SHIFT, "0F00  Shift+Tab"},
    {VTERM_KEY_HOME, 0, VTERM_MOD_CTRL, "7700  Ctrl+Home"},
    {VTERM_KEY_END, 0, VTERM_MOD_CTRL, "7500  Ctrl+End"},
    {VTERM_KEY_PAGEUP, 0, VTERM_MOD_CTRL, "8400  Ctrl+PgUp"},
    {VTERM_KEY_DEL, 0, VTERM_MOD_ALT, "A300  Alt+Del"},
    {VTERM_KEY_LEFT, 0, VTERM_MOD_SHIFT, "4B00  Left"},
    {function_key(12), 0, VTERM_MOD_ALT, "8C00  Alt+F12"},
    {function_key(3), 0, VTERM_MOD_CTRL, "6000  Ctrl+F3"},
    {VTERM_KEY_KP_MINUS, 0, NONE, "4A2D  Keypad -"},
    {VTERM_KEY_KP_MULT, 0, NONE, "372A  Keypad *"},
    {VTERM_KEY_KP_DIVIDE, 0, NONE, "352F  Keypad /"},
    {VTERM_KEY_KP_ENTER, 0, NONE, "1C0D  Enter"},
    {VTERM_KEY_KP_7, 0, NONE, "4737  Keypad 7"},
    {VTERM_KEY_KP_0, 0, NONE, "5230  Keypad 0"},
    {VTERM_KEY_NONE, 'N', NONE, "314E  N"},
    {VTERM_KEY_NONE, 'n', NONE, "316E  n"},
    {VTERM_KEY_NONE, '+', NONE, "0D2B  +"},
    {VTERM_KEY_NONE, ' ', NONE, "3920  Space"},
    {VTERM_KEY_NONE, 'x', VTERM_MOD_ALT, "2D00  Alt+X"},
    {VTERM_KEY_NONE, 'a', VTERM_MOD_CTRL, "1E01  Ctrl+A"},
    {VTERM_KEY_NONE, 0xE9, NONE, "0082  character 82h"}, // e acute, typed as UTF-8
};

TEST(E2eKeys, Decoded) {
  E2e_terminal term({KEYS_PROGRAM});
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(LAST_ROW), "Last key:  (none yet)");
  for (const Case &c : cases) {
    if (c.key == VTERM_KEY_NONE)
      term.send_character(c.character, c.modifiers);
    else
      term.send_key(c.key, c.modifiers);
    ASSERT_TRUE(term.wait_idle()) << c.shown;
    EXPECT_EQ(term.row_text(LAST_ROW), std::string("Last key:  ") + c.shown);
  }
  // Tied to the end of the table: the last entry is on row 2, the one before it here, and the
  // third from last below. Entries appended there change both expectations.
  EXPECT_EQ(term.row_text(4), "1E01  Ctrl+A") << "the history holds the keys before the last";
  EXPECT_EQ(term.row_text(5), "2D00  Alt+X");
}

TEST(E2eKeys, NotUnderstood) {
  E2e_terminal term({KEYS_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  // A well-formed escape sequence with a number that stands for no key here; its bytes are shown
  // one by one, printable ones as themselves.
  term.send("\x1b[99~");
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(LAST_ROW), "Last key:  not understood: Esc [ 9 9 ~");
  term.send("\xe2\x82\xac"); // the euro sign: no CP437 byte
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(LAST_ROW), "Last key:  not understood: E2 82 AC");
  term.send_key(VTERM_KEY_ESCAPE);
  // Waiting between the two presses keeps their bytes from arriving together, so each can be read
  // as an Esc of its own.
  ASSERT_TRUE(term.wait_idle());
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

TEST(E2eKeys, Ends) {
  E2e_terminal term({KEYS_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_idle());
  // Breaks the pair: of the three Escs sent here, just the last two are adjacent.
  term.send_character('q');
  ASSERT_TRUE(term.wait_idle());
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_idle()) << "one Esc after another key does not end it";
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
  EXPECT_FALSE(term.alternate_screen());
}

// Esc alone is the key at once, even with the escape delay at its longest;
// an Esc with a sequence in the same read is one key with it; bytes after an
// Esc already taken are keys of their own; and ESCDELAY is the wait of an
// Esc that more input follows (Esc Esc may begin Alt with a sequence).
TEST(E2eKeys, EscAtOnce) {
  E2e_options options;
  options.environment = {"ESCDELAY=10000"};
  E2e_terminal term({KEYS_PROGRAM}, options);
  ASSERT_TRUE(term.wait_idle());
  term.send("\x1b");
  ASSERT_TRUE(term.wait_idle()) << "taken without the 10 s wait";
  EXPECT_EQ(term.row_text(LAST_ROW), "Last key:  011B  Esc");
  term.send("\x1b\x1b[A");
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(LAST_ROW), "Last key:  9800  Alt+Up") << "one read, one key";
  term.send("\x1b");
  ASSERT_TRUE(term.wait_idle());
  term.send("[A");
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(LAST_ROW), "Last key:  1E41  A");
  EXPECT_EQ(term.row_text(4), "1A5B  [");
  EXPECT_EQ(term.row_text(5), "011B  Esc");

  // Esc Esc waits for what may follow: ESCDELAY's 10 s, not the 25 ms that
  // would have ended the program by now as two Escs.
  term.send("\x1b\x1b");
  EXPECT_FALSE(term.wait_idle(300)) << "still waiting";
  term.send("q");
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(LAST_ROW), "Last key:  1000  Alt+Q");
  EXPECT_EQ(term.row_text(4), "011B  Esc");
  EXPECT_FALSE(term.exited());

  E2e_terminal plain({KEYS_PROGRAM});
  ASSERT_TRUE(plain.wait_idle());
  plain.send("\x1b\x1b");
  ASSERT_TRUE(plain.wait_exit()) << "the 25 ms wait ran out: Esc twice ends it";
  EXPECT_EQ(plain.exit_status(), 0);
}

} // namespace

// The local Case and cases hide the key table's names, which are still visible here from the
// unnamed namespace.
TEST(E2eKeys, Arguments) {
  struct Case {
    const char *argument;
    // Just a prefix, so the help text may grow after it. Line ends are \r\n because the terminal's
    // output processing expands \n.
    const char *output_starts; // what the pty shows first
    int status;
  };
  const Case cases[] = {
      {"--help", "usage: zorvik-keys [-h | --help | --version]\r\nShows the PC key code", 0},
      {"-h", "usage: zorvik-keys [-h | --help | --version]\r\nShows the PC key code", 0},
      {"--version", "zorvik-keys 2.00\r\n", 0},
      {"-x", "usage: zorvik-keys [-h | --help | --version]\r\n", 1},
  };
  for (const Case &c : cases) {
    E2e_terminal term({KEYS_PROGRAM, c.argument});
    // No wait for idle first, as these runs end without a key.
    ASSERT_TRUE(term.wait_exit()) << c.argument;
    EXPECT_EQ(term.exit_status(), c.status) << c.argument;
    EXPECT_TRUE(term.output().starts_with(c.output_starts)) << c.argument << ": " << term.output();
    EXPECT_EQ(term.output().find("\x1b["), std::string::npos) << "the terminal was not taken";
  }
}
