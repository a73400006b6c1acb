// The terminal backend end to end, through e2e_paint in a pseudo-terminal.
// Suite: E2ePaint - Screen (characters, explicit colours, the 8-colour,
// monochrome and non-UTF-8 fallbacks), Cursor (position, shape, visibility),
// Updates (a one-cell change costs a few bytes, resizes and suspension
// repaint), Clipboard (OSC 52 with the next render; not on the Linux
// console), KeyReads (no errno left behind), Restore (at exit and after
// signals), Refused (no usable terminal: one line on stderr, nothing sent).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "platform/pc.h"
#include "platform/term.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/paint.h"

namespace {

const char *const PAINT_PROGRAM = ZORVIK_BIN_DIR "/e2e_paint";

E2e_options with_term(const char *term, std::vector<std::string> environment = {}) {
  E2e_options options;
  options.term = term;
  options.environment = std::move(environment);
  return options;
}

// The terminal as it was before the program: main screen, cursor shown in
// its default shape, normal cursor keys, cooked modes, attributes reset.
void expect_restored(E2e_terminal &term) {
  EXPECT_FALSE(term.alternate_screen());
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(term.key_bytes(VTERM_KEY_UP), "\x1b[A") << "cursor keys back in normal mode";
  EXPECT_EQ(term.key_bytes(VTERM_KEY_KP_PLUS), "+") << "keypad back in numeric mode";
  struct termios modes;
  ASSERT_TRUE(term.modes(&modes));
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ECHO);
  const std::string &out = term.output();
  size_t reset = out.rfind("\x1b[m");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_GT(reset, out.rfind(TERM_IDLE_MARKER)) << "attributes reset after the last paint";
}

TEST(E2ePaint, Screen) {
  E2e_terminal term({PAINT_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  EXPECT_TRUE(term.alternate_screen());
  EXPECT_EQ(term.row_text(0), "Hello");
  EXPECT_EQ(term.row_text(1), "\u2554\u2550\u2557 \u263A");
  struct Colour {
    int row, column;
    int foreground, background;
  };
  const Colour colours[] = {
      {0, 0, 11, 4},  // 1Eh: bright yellow on blue
      {1, 0, 7, 0},   // 07h
      {2, 0, 4, 0},   // 01h: PC blue is ANSI 4
      {2, 1, 15, 0},  // 0Fh
      {2, 2, 0, 7},   // 70h
      {20, 70, 7, 0}, // untouched: explicit grey on black, not the defaults
  };
  for (const Colour &c : colours) {
    E2e_cell cell = term.cell(c.row, c.column);
    EXPECT_EQ(cell.foreground, c.foreground) << c.row << "," << c.column;
    EXPECT_EQ(cell.background, c.background) << c.row << "," << c.column;
    EXPECT_FALSE(cell.bold);
  }
}

TEST(E2ePaint, ScreenEightColours) {
  E2e_terminal term({PAINT_PROGRAM}, with_term("xterm"));
  ASSERT_TRUE(term.wait_idle());
  E2e_cell hello = term.cell(0, 0);
  EXPECT_EQ(hello.foreground, 3);
  EXPECT_TRUE(hello.bold) << "bright as bold";
  EXPECT_EQ(hello.background, 4);
}

TEST(E2ePaint, ScreenMonochrome) {
  E2e_terminal term({PAINT_PROGRAM}, with_term("xterm-mono"));
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(0), "Hello") << "mode 7 memory at B000h reaches the terminal";
  E2e_cell underline = term.cell(2, 0), bold = term.cell(2, 1), reverse = term.cell(2, 2);
  EXPECT_TRUE(underline.underline);
  EXPECT_FALSE(underline.bold);
  EXPECT_TRUE(bold.bold);
  EXPECT_TRUE(reverse.reverse);
  EXPECT_EQ(bold.foreground, -1) << "no colours on a monochrome terminal";
}

TEST(E2ePaint, ScreenWithoutUtf8) {
  E2e_terminal term({PAINT_PROGRAM}, with_term("xterm-256color", {"LANG=C"}));
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(1), "\u250C\u2500\u2510 o")
      << "lines from the alternate set, ASCII otherwise";
  EXPECT_EQ(term.row_text(0), "Hello");
}

TEST(E2ePaint, Cursor) {
  E2e_terminal term({PAINT_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.cursor_row(), 5);
  EXPECT_EQ(term.cursor_column(), 10);
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  struct Step {
    char key;
    bool visible;
    int shape;
  };
  const Step steps[] = {
      {'b', true, VTERM_PROP_CURSORSHAPE_BLOCK},
      {'h', true, VTERM_PROP_CURSORSHAPE_BAR_LEFT},
      {'i', false, VTERM_PROP_CURSORSHAPE_BAR_LEFT},
      {'u', true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
  };
  for (const Step &s : steps) {
    term.send_character(static_cast<uint32_t>(s.key));
    ASSERT_TRUE(term.wait_idle()) << s.key;
    EXPECT_EQ(term.cursor_visible(), s.visible) << s.key;
    if (s.visible) {
      EXPECT_EQ(term.cursor_shape(), s.shape) << s.key;
    }
  }
  term.send_character('m');
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.cursor_row(), 6);
  EXPECT_EQ(term.cursor_column(), 20);
}

// The Linux console has no Ss and no alternate screen: the backend sends
// the console's own cursor sequences and clears the screen at exit.
TEST(E2ePaint, CursorLinuxConsole) {
  E2e_terminal term({PAINT_PROGRAM}, with_term("linux"));
  ASSERT_TRUE(term.wait_idle());
  EXPECT_NE(term.output().find("\x1b[?2c"), std::string::npos) << "underline";
  size_t before = term.output().size();
  term.send_character('h');
  ASSERT_TRUE(term.wait_idle());
  EXPECT_NE(term.output().find("\x1b[?4c", before), std::string::npos) << "half";
  term.send_character('q');
  ASSERT_TRUE(term.wait_exit());
  const std::string &out = term.output();
  EXPECT_NE(out.find("\x1b[?0c", out.rfind(TERM_IDLE_MARKER)), std::string::npos)
      << "the console's own shape back";
  EXPECT_EQ(term.row_text(0), "") << "the picture does not stay behind";
  EXPECT_TRUE(term.cursor_visible());
}

TEST(E2ePaint, UpdatesOneCell) {
  E2e_terminal term({PAINT_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  size_t before = term.output().size();
  term.send_character('x');
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(3), "X");
  EXPECT_EQ(term.cell(3, 0).foreground, 15);
  EXPECT_EQ(term.cell(3, 0).background, 1) << "PC red is ANSI red";
  size_t sent = term.output().size() - before - std::string(TERM_IDLE_MARKER).size();
  EXPECT_LT(sent, 40u) << "a one-cell change is not a repaint";
}

// A clipboard write goes out as OSC 52 with the render that follows it,
// ahead of the screen's bytes: the harness decodes the text whole, and the
// screen shows nothing of it. The Linux console, which would show the
// sequence as text, is not asked.
TEST(E2ePaint, Clipboard) {
  E2e_terminal term({PAINT_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  size_t before = term.output().size();
  term.send_character('c');
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(4), "copied");
  EXPECT_EQ(e2e_clipboard_writes(term.output(), before),
            std::vector<std::string>{E2E_PAINT_CLIPBOARD});
  EXPECT_EQ(term.output().find("\x1b]52;c;", before), before) << "ahead of the screen";
  EXPECT_EQ(term.row_text(0), "Hello") << "nothing of it shows";
  EXPECT_EQ(term.row_text(3), "");
  term.send_character('c');
  term.send_character('c');
  ASSERT_TRUE(term.wait_idle());
  EXPECT_GE(e2e_clipboard_writes(term.output(), before).size(), 2u);
  term.send_character('q');
  ASSERT_TRUE(term.wait_exit());

  E2e_terminal console({PAINT_PROGRAM}, with_term("linux"));
  ASSERT_TRUE(console.wait_idle());
  console.send_character('c');
  ASSERT_TRUE(console.wait_idle());
  EXPECT_EQ(console.row_text(4), "refused");
  EXPECT_EQ(console.output().find("\x1b]52"), std::string::npos);
}

TEST(E2ePaint, UpdatesResize) {
  E2e_terminal term({PAINT_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  term.resize(30, 100);
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(0), "Hello");
  EXPECT_EQ(term.cell(27, 90).text, "") << "the layout keeps its start size";
  term.resize(10, 40);
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(1), "\u2554\u2550\u2557 \u263A");
  EXPECT_EQ(term.cursor_row(), 5);
  EXPECT_TRUE(term.cursor_visible());
}

// A key wait that a resize cuts short, and reads that find nothing more,
// fail as they may: errno after them is what it was, so that no warning
// shows their failure as the cause of its own.
TEST(E2ePaint, KeyReadsLeaveNoErrno) {
  E2e_terminal term({PAINT_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  for (int i = 0; i < 3; i++) {
    term.resize(30 + i, 100);
    ASSERT_TRUE(term.wait_idle());
  }
  term.send("xe");
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(4), "errno 0");
}

TEST(E2ePaint, UpdatesSuspend) {
  E2e_terminal term({PAINT_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  size_t before = term.output().size();
  term.send_signal(SIGTSTP);
  ASSERT_TRUE(term.wait_output("\x1b[?1049l", before))
      << "the terminal is given back while suspended";
  // A program whose process group has no parent shell ignores the stop
  // itself; either way SIGCONT brings it back.
  term.send_signal(SIGCONT);
  ASSERT_TRUE(term.wait_output("\x1b[?1049h", before)) << "and taken again after";
  ASSERT_TRUE(term.wait_idle());
  EXPECT_TRUE(term.alternate_screen());
  EXPECT_EQ(term.row_text(0), "Hello") << "repainted";
  EXPECT_EQ(term.cursor_row(), 5);
}

// As a shell's job, Ctrl-Z really stops the program: the terminal is given
// back while it is stopped and taken again, repainted, when it continues.
TEST(E2ePaint, UpdatesCtrlZ) {
  E2e_options options;
  options.job_control = true;
  E2e_terminal term({PAINT_PROGRAM}, options);
  ASSERT_TRUE(term.wait_idle());
  size_t before = term.output().size();
  term.send("\x1a");
  ASSERT_TRUE(term.wait_output("\x1b[?1049l", before));
  ASSERT_TRUE(term.wait_state('T')) << "stopped";
  struct termios modes;
  ASSERT_TRUE(term.modes(&modes));
  EXPECT_TRUE(modes.c_lflag & ICANON) << "cooked while stopped";
  EXPECT_FALSE(term.alternate_screen());
  term.send_signal(SIGCONT);
  ASSERT_TRUE(term.wait_idle());
  EXPECT_TRUE(term.alternate_screen());
  EXPECT_EQ(term.row_text(0), "Hello");
  ASSERT_TRUE(term.modes(&modes));
  EXPECT_FALSE(modes.c_lflag & ICANON) << "raw again";
  term.send_character('q');
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

TEST(E2ePaint, RestoreAtExit) {
  E2e_terminal term({PAINT_PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  term.send_character('q');
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
  expect_restored(term);
}

TEST(E2ePaint, RestoreAfterSignals) {
  struct Case {
    int signal;
    char key; // 0: the harness sends the signal
  };
  const Case cases[] = {
      {SIGTERM, 0}, {SIGINT, 0}, {SIGHUP, 0}, {SIGQUIT, 0}, {SIGABRT, 'a'}, {SIGSEGV, 's'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    E2e_terminal term({PAINT_PROGRAM});
    ASSERT_TRUE(term.wait_idle());
    if (c.key)
      term.send_character(static_cast<uint32_t>(c.key));
    else
      term.send_signal(c.signal);
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.exit_signal(), c.signal) << "the default action follows the restore";
    expect_restored(term);
  }
}

// Started with SIGHUP ignored (nohup), a hang-up is the end of input: the
// key read reports it and the program ends its own way, with status 1.
TEST(E2ePaint, RestoreHangUpEndsInput) {
  E2e_options options;
  options.ignore_hangup = true;
  E2e_terminal term({PAINT_PROGRAM}, options);
  ASSERT_TRUE(term.wait_idle());
  term.hang_up();
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_signal(), 0);
  EXPECT_EQ(term.exit_status(), 1);
}

TEST(E2ePaint, Refused) {
  struct Case {
    const char *term;
    const char *message;
  };
  const Case cases[] = {
      {"dumb", "e2e_paint: cannot use the terminal 'dumb': it cannot address the cursor (terminfo "
               "cup)\r\n"},
      {"", "e2e_paint: cannot use the terminal: TERM is not set\r\n"},
      {"no-such-terminal", "e2e_paint: cannot use the terminal 'no-such-terminal': terminfo has no "
                           "such terminal type\r\n"},
  };
  for (const Case &c : cases) {
    E2e_terminal term({PAINT_PROGRAM}, with_term(c.term));
    ASSERT_TRUE(term.wait_exit()) << c.term;
    EXPECT_EQ(term.exit_status(), 1) << c.term;
    EXPECT_EQ(term.output(), c.message) << "one line, and nothing sent to the terminal";
    EXPECT_FALSE(term.alternate_screen());
  }
}

TEST(E2ePaint, RefusedKeyWaitWithoutTerminal) {
  const Pc_backend *previous = pc_backend_install(term_backend());
  uint16_t code = 0;
  EXPECT_EQ(pc_key_read(&code), -1) << "no terminal taken over: no wait at all";
  pc_backend_install(previous);
}

} // namespace
