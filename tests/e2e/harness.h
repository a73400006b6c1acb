// The end-to-end harness: one program run in a pseudo-terminal, its output
// decoded by libvterm into a screen that tests read cell by cell, keys sent
// as the bytes a terminal would send for them.
//
// The program runs with TERM set (xterm-256color unless told otherwise),
// LANG=C.UTF-8 and ZORVIK_TERM_IDLE_MARKER set and NO_COLOR and
// ZORVIK_CATALOGUE unset, so the
// terminal backend ends every render that leaves it waiting for a key with
// the idle marker:
// wait_idle() returns once a marker has come that the test has not yet
// waited for, so tests never sleep. libvterm (0.1.4, UTF-8 on, alternate
// screen enabled) answers the program's queries through the pty, as a real
// terminal would.
//
// Typical use:
//   E2e_terminal term({ZORVIK_BIN_DIR "/zorvik-keys"});
//   ASSERT_TRUE(term.wait_idle());
//   term.send_key(VTERM_KEY_UP);
//   ASSERT_TRUE(term.wait_idle());
//   EXPECT_EQ(term.row_text(2), "Last key:  4800  Up");
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

#include <vterm.h>

struct E2e_options {
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";  // TERM; empty = unset
  std::vector<std::string> environment; // further NAME=value settings
  bool ignore_hangup = false;           // start the program with SIGHUP ignored
  bool job_control = false;             // run it as a shell's foreground job, in
                                        // its own process group, so that Ctrl-Z
                                        // really stops it
};

// One cell of the decoded screen.
struct E2e_cell {
  std::string text; // the character as UTF-8 ("" for an empty cell)
  int foreground;   // palette index 0-15, -1 = the terminal's default
  int background;
  bool bold;
  bool underline;
  bool reverse;
};

// One cursor address the program sent ("ESC [ row ; column H" or "ESC [
// row H"), from 1.
struct E2e_address {
  int row, column;
};
// Every cursor address in output from byte offset from on.
std::vector<E2e_address> e2e_addresses(const std::string &output, size_t from = 0);

// Every clipboard write (OSC 52: ESC ] 52 ; selections ; base64, ended by
// BEL or ESC \) in output from byte offset from on, decoded: the texts, in
// order. A write whose base64 is broken, or that names no c (clipboard)
// among its selections, gives "(not a clipboard write)".
std::vector<std::string> e2e_clipboard_writes(const std::string &output, size_t from = 0);

// Options for a terminal of rows x columns, the rest as by default.
E2e_options e2e_sized(int rows, int columns);

// Zorvik's title row at a width of columns, as row_text gives it: the title
// at the left, "F1 Help" at the right end with one blank after it.
std::string e2e_title_row(int columns = 80);

class E2e_terminal {
public:
  // Starts argv[0] with the arguments that follow; started() says whether
  // the pseudo-terminal and the process came up.
  explicit E2e_terminal(const std::vector<std::string> &argv, const E2e_options &options = {});
  ~E2e_terminal(); // kills the program if it still runs
  E2e_terminal(const E2e_terminal &) = delete;
  E2e_terminal &operator=(const E2e_terminal &) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return job_ > 0 ? job_ : pid_; } // the program's process

  // Input: raw bytes, or a key / character as libvterm's keyboard sends it
  // in the modes the program has set (application cursor keys, keypad).
  void send(const std::string &bytes);
  void send_key(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  void send_character(uint32_t character, VTermModifier modifiers = VTERM_MOD_NONE);
  // What libvterm would send for a key now, without sending it.
  std::string key_bytes(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  void send_signal(int number);
  // Resizes the terminal (the program gets SIGWINCH).
  void resize(int rows, int columns);
  // Hangs the terminal up: the harness closes its side, so the program's
  // reads fail; the screen stays as it was last decoded.
  void hang_up();

  // Waiting: true when it happened within the time limit.
  bool wait_idle(int timeout_ms = 5000); // a new idle marker came
  bool wait_exit(int timeout_ms = 5000); // the program ended; see below
  // The program's output from byte offset `from` on contains text.
  bool wait_output(const std::string &text, size_t from, int timeout_ms = 5000);
  // The program's process reached state letter `wanted` of /proc (T when
  // stopped): a stop comes only after the restore it follows, so a SIGCONT
  // sent before it would be lost.
  bool wait_state(char wanted, int timeout_ms = 5000) const;
  bool exited() const { return exited_; }
  int exit_status() const; // exit status, -1 when killed by a signal
  int exit_signal() const; // the signal that killed it, 0 if none

  // The decoded screen
  std::string row_text(int row) const; // UTF-8, trailing blanks removed
  E2e_cell cell(int row, int column) const;
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; } // VTERM_PROP_CURSORSHAPE_*
  bool alternate_screen() const { return alternate_screen_; }

  // Everything the program wrote, and the pty's modes as the program left
  // them (readable from the master side even after the program ended).
  const std::string &output() const { return output_; }
  bool modes(struct termios *modes) const;

private:
  int pump(int timeout_ms); // reads once: 1 read, 0 nothing came, -1 end of output
  static void forward_output(const char *bytes, size_t length, void *user);
  static int on_move_cursor(VTermPos position, VTermPos old, int visible, void *user);
  static int on_property(VTermProp property, VTermValue *value, void *user);

  pid_t pid_ = -1; // the process in the pty: the program, or its shell
  pid_t job_ = -1; // with job_control: the program under that shell
  int master_ = -1;
  VTerm *vterm_ = nullptr;
  VTermScreen *screen_ = nullptr;
  std::string output_;
  std::string held_;               // read but not yet given to libvterm
  std::string *capture_ = nullptr; // key_bytes collects here instead
  size_t markers_ = 0;             // idle markers seen
  size_t markers_waited_ = 0;      // of them, those wait_idle returned for
  size_t scanned_ = 0;             // output_ searched for markers up to here
  bool end_of_output_ = false;
  bool exited_ = false;
  int wait_status_ = 0;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool alternate_screen_ = false;
};

// Every cell of the screen's first rows x columns, row by row, as
// "character/foreground/background": screens compared as the user sees them.
std::vector<std::string> e2e_cells(const E2e_terminal &term, int rows, int columns);
