// The tty layer of the terminal backend: terminfo look-ups, termios modes,
// signals and the emulated BIOS, around the pure writer and decoder.
//
// Capabilities used, all optional except cup: colors, acsc/smacs/rmacs/enacs
// (line drawing without UTF-8), civis/cnorm, Ss/Se (cursor shape; the Linux
// console has its own CSI ? n c instead), smcup/rmcup (alternate screen),
// smkx/rmkx (keypad mode), rmam/smam (auto margins off while we run), am and
// xenl (whether the bottom-right cell may be written), sgr0 and bel; dim
// (grey on a monochrome terminal), kmous (the terminal reports the mouse),
// csr with dl/il or ind/ri (scrolling rows inside a region; csr, dl and il
// only when they apply as the ECMA-48 forms the writer sends).
//
// Signal handlers may only use async-signal-safe calls, so everything they
// need (the descriptor, the saved modes, the restore string) is prepared at
// open, and they do no more than write, tcsetattr, sigaction and raise.
#include "platform/term.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/pc_keyboard.h"
#include "platform/term_info.h"
#include "platform/term_keys.h"
#include "platform/term_output.h"

namespace {

// Looking the terminal up tries files that need not exist, and a wait for a
// key is cut short by a signal or finds nothing to read: what failed there
// is none of the program's errors (a warning would show it as the cause of
// its own failure), so errno is given back as it was.
struct Errno_kept {
  int value = errno;
  ~Errno_kept() { errno = value; }
};

constexpr unsigned SCREEN_MAX = 255;          // rows and columns are 8-bit in the library
constexpr uint16_t CELL_HEIGHT = 16;          // scan lines of the emulated VGA's font
constexpr uint32_t LOW_MEMORY = 0x500;        // interrupt table and BIOS data area
constexpr uint32_t BDA = PC_SEGMENT_BDA * 16; // linear address of 0040:0000
constexpr uint32_t COLOR_MEMORY = 0xB8000;
constexpr uint32_t MONO_MEMORY = 0xB0000;
constexpr uint8_t DEFAULT_CURSOR_START = 13; // the VGA's underline in a 16-line cell
constexpr uint8_t DEFAULT_CURSOR_END = 14;
constexpr size_t SEQUENCE_MAX = 16 * TERM_CAP_MAX; // init and restore strings
// How long the end of the program waits for the release of a button held
// down (the click that chose Quit): a click is shorter.
constexpr int RELEASE_WAIT_MS = 300;
// Mouse reports: presses and releases (1000) in the SGR form (1006), which
// has no limit on the column and tells releases apart; a terminal without
// 1006 falls back to the X10 form, which the decoder reads too.
constexpr char MOUSE_ON[] = "\x1b[?1000h\x1b[?1006h";
constexpr char MOUSE_OFF[] = "\x1b[?1006l\x1b[?1000l";

// A capability string kept after terminfo is released.
struct Cap {
  char text[TERM_CAP_MAX + 1];
};

// The one terminal the backend drives, with the PC it emulates on it.
struct Terminal {
  bool open;                  // taken over: between a good open and close
  int fd;                     // /dev/tty, -1 when closed
  struct termios saved_modes; // the modes to give back
  struct termios raw_modes;   // the modes we run in
  char name[64];              // TERM, for messages

  Term_caps caps; // what the writer may use; strings point below
  Cap acs_on, acs_off, cursor_show, cursor_hide, bell, index, reverse_index;
  Cap cursor_shape[TERM_CURSOR_SHAPES];
  char init[SEQUENCE_MAX]; // sent when taking the terminal (again)
  size_t init_length;
  char restore[SEQUENCE_MAX]; // sent when giving it back, also by handlers
  size_t restore_length;
  bool idle_marker; // end idle renders with TERM_IDLE_MARKER
  bool mouse;       // the terminal reports the mouse (terminfo kmous)

  uint16_t rows, columns;                   // the emulated screen: the terminal's size, capped
  uint16_t visible_rows, visible_columns;   // the terminal's size now
  uint16_t terminfo_rows, terminfo_columns; // its size when the tty has none
  uint8_t low_memory[LOW_MEMORY];           // 0000:0000 to 0050:0000, the BIOS data area
  uint8_t *video;                           // rows * columns cells at B800h (B000h in mode 7),
                                            // room for the largest screen, so that a resize
                                            // never moves it under a program still writing
  bool resize_pending;                      // the terminal has another size: the screen
                                            // takes it at the next service 0Fh
  bool resize_event;                        // the next key read answers PC_EVENT_RESIZE
  uint8_t mode;                             // 3, or 7 on a monochrome terminal
  uint8_t cursor_row, cursor_column;
  uint8_t cursor_start, cursor_end; // CH and CL of service 01h

  Term_display display;    // what the terminal shows
  Term_buffer out;         // one render's bytes
  Term_buffer clipboard;   // a clipboard write for the next render; data null when none
  Term_keys keys;          // the decoder
  unsigned drops_reported; // keys.dropped_count the hook has seen
  bool ended;              // end of input or hang-up seen
  bool peeked;             // a key check has taken peek_code from the
  uint16_t peek_code;      //   decoder; the next read answers it
};

Terminal terminal = {};

// Written by signal handlers, read by the key loop.
volatile sig_atomic_t resumed;
volatile sig_atomic_t resized;

// What the handlers need, set before they are installed.
int signal_fd = -1;
const char *signal_restore;
size_t signal_restore_length;
struct termios signal_modes;

// Every signal whose default action ends the process.
constexpr int fatal_signals[] = {
    SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS,  SIGABRT, SIGPIPE,   SIGUSR1, SIGUSR2,
    SIGALRM,   SIGFPE,  SIGILL, SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
struct sigaction previous_fatal[std::size(fatal_signals)];
struct sigaction previous_tstp, previous_cont, previous_winch;
char alternate_stack[64 * 1024];

// Failure messages

__attribute__((format(printf, 1, 2))) void complain(const char *format, ...) {
  char message[256];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  fprintf(stderr, "%s: cannot use the terminal%s\n", program_invocation_short_name, message);
}

// Terminfo look-ups, copied so that terminfo can be released at once

// Keeps a capability's value without its padding marks: false (and empty)
// when there is none or it is too long to keep.
bool cap_keep(const char *value, Cap *cap) {
  cap->text[0] = 0;
  if (!value)
    return false;
  char unpadded[SEQUENCE_MAX];
  snprintf(unpadded, sizeof unpadded, "%s", value);
  term_info_padding_strip(unpadded);
  if (strlen(unpadded) > TERM_CAP_MAX)
    return false;
  strcpy(cap->text, unpadded);
  return true;
}

bool cap_string(const char *name, Cap *cap) { return cap_keep(term_info_string(name), cap); }

bool cap_flag(const char *name) { return term_info_flag(name); }

// Ss takes the DECSCUSR style: 1 blinking block, 3 blinking underline,
// 5 blinking bar. A PC cursor blinks; the half-height cursor, which DECSCUSR
// lacks, becomes the bar that terminals use for insert mode.
void cursor_style(const char *ss, int style, Cap *cap) {
  cap_keep(term_info_apply(ss, style), cap);
}

bool is_linux_console(const char *name) { return strncmp(name, "linux", 5) == 0; }

void append_sequence(char *sequence, size_t *length, const char *text) {
  size_t n = strlen(text);
  if (n > SEQUENCE_MAX - *length)
    return;
  memcpy(sequence + *length, text, n);
  *length += n;
}

bool locale_is_utf8() {
  char saved[128];
  const char *current = setlocale(LC_CTYPE, nullptr);
  snprintf(saved, sizeof saved, "%s", current ? current : "C");
  setlocale(LC_CTYPE, "");
  bool utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  setlocale(LC_CTYPE, saved);
  return utf8;
}

// acsc pairs each VT100 letter with the terminal's byte for it; it is read
// in place (it may be longer than the other strings), at most one pair per
// letter.
void read_acs(Term_caps *caps) {
  memset(caps->acs, 0, sizeof caps->acs);
  const char *acsc = term_info_string("acsc");
  if (!acsc)
    return;
  for (size_t i = 0; i < 2 * 128 && acsc[i] && acsc[i + 1]; i += 2) {
    unsigned char letter = static_cast<unsigned char>(acsc[i]);
    unsigned char byte = static_cast<unsigned char>(acsc[i + 1]);
    if (letter < 128 && byte >= 0x20 && byte < 0x7F)
      caps->acs[letter] = static_cast<char>(byte);
  }
}

// A mode that terminfo switches on and off with two strings; present only
// when it has both.
struct Mode_pair {
  Cap on, off;
  bool present;
};

Mode_pair read_pair(const char *on, const char *off) {
  Mode_pair pair;
  pair.present = cap_string(on, &pair.on) && cap_string(off, &pair.off);
  return pair;
}

// The cursor-shape strings, and into reset the one that gives the terminal
// its own shape back.
void read_cursor_shapes(Terminal *t, Cap *reset) {
  Cap ss, se;
  reset->text[0] = 0;
  for (Cap &shape : t->cursor_shape)
    shape.text[0] = 0;
  if (is_linux_console(t->name)) {
    strcpy(t->cursor_shape[TERM_CURSOR_UNDERLINE].text, "\x1b[?2c");
    strcpy(t->cursor_shape[TERM_CURSOR_HALF].text, "\x1b[?4c");
    strcpy(t->cursor_shape[TERM_CURSOR_BLOCK].text, "\x1b[?6c");
    strcpy(reset->text, "\x1b[?0c");
  } else if (cap_string("Ss", &ss)) {
    cursor_style(ss.text, 3, &t->cursor_shape[TERM_CURSOR_UNDERLINE]);
    cursor_style(ss.text, 5, &t->cursor_shape[TERM_CURSOR_HALF]);
    cursor_style(ss.text, 1, &t->cursor_shape[TERM_CURSOR_BLOCK]);
    if (cap_string("Se", &se))
      strcpy(reset->text, se.text);
    else
      cursor_style(ss.text, 0, reset);
  }
}

// Whether a parameterised capability, applied, gives expected (the ECMA-48
// form the writer sends itself), padding aside.
bool cap_is(const char *name, int first, int second, const char *expected) {
  const char *value = term_info_string(name);
  if (!value)
    return false;
  const char *applied =
      second < 0 ? term_info_apply(value, first) : term_info_apply2(value, first, second);
  char text[SEQUENCE_MAX];
  snprintf(text, sizeof text, "%s", applied ? applied : "");
  term_info_padding_strip(text);
  return strcmp(text, expected) == 0;
}

// How the writer may scroll: only inside a scroll region, moved by deleting
// and inserting lines, or else by index and reverse index.
uint8_t scroll_kind(Terminal *t) {
  if (!cap_is("csr", 1, 2, "\x1b[2;3r"))
    return TERM_SCROLL_NONE;
  if (cap_is("dl", 3, -1, "\x1b[3M") && cap_is("il", 3, -1, "\x1b[3L"))
    return TERM_SCROLL_LINES;
  if (cap_string("ind", &t->index) && cap_string("ri", &t->reverse_index))
    return TERM_SCROLL_INDEX;
  return TERM_SCROLL_NONE;
}

uint8_t colours_wanted = TERM_COLOURS_DEFAULT; // term_colours_set

// Whether the terminal is driven without colours: as asked, or by default
// when NO_COLOR is set and not empty (the convention for a user who wants no
// colour from terminal programs).
bool colours_refused() {
  if (colours_wanted != TERM_COLOURS_DEFAULT)
    return colours_wanted == TERM_COLOURS_NONE;
  const char *no_color = getenv("NO_COLOR");
  return no_color != nullptr && no_color[0] != '\0';
}

// The writer's capabilities, pointing at the strings kept in t.
void read_writer_caps(Terminal *t, bool *acs) {
  Term_caps *caps = &t->caps;
  int colors = colours_refused() ? 0 : term_info_number("colors");
  caps->colors = colors >= 16 ? 16 : colors >= 8 ? 8 : 0;
  caps->utf8 = locale_is_utf8();
  caps->skip_last_cell = cap_flag("am") && !cap_flag("xenl");
  *acs = !caps->utf8 && cap_string("smacs", &t->acs_on) && cap_string("rmacs", &t->acs_off);
  memset(caps->acs, 0, sizeof caps->acs);
  if (*acs)
    read_acs(caps);
  else
    t->acs_on.text[0] = t->acs_off.text[0] = 0;
  Cap dim;
  caps->dim = cap_string("dim", &dim);
  caps->scroll = scroll_kind(t);
  caps->index = t->index.text;
  caps->reverse_index = t->reverse_index.text;
  cap_string("cnorm", &t->cursor_show);
  cap_string("civis", &t->cursor_hide);
  caps->acs_on = t->acs_on.text;
  caps->acs_off = t->acs_off.text;
  caps->cursor_show = t->cursor_show.text;
  caps->cursor_hide = t->cursor_hide.text;
  for (unsigned i = 0; i < TERM_CURSOR_SHAPES; ++i)
    caps->cursor_shape[i] = t->cursor_shape[i].text;
}

// Builds the capabilities and the strings sent at open and at restore.
void read_capabilities(Terminal *t) {
  Cap reset_shape, enable_acs, reset_attributes, clear;
  bool acs;
  read_cursor_shapes(t, &reset_shape);
  read_writer_caps(t, &acs);
  if (!cap_string("bel", &t->bell))
    strcpy(t->bell.text, "\a");
  Mode_pair screen = read_pair("smcup", "rmcup");
  Mode_pair keypad = read_pair("smkx", "rmkx");
  Mode_pair margins_off = read_pair("rmam", "smam");
  Cap mouse_key;
  t->mouse = cap_string("kmous", &mouse_key);
  if (margins_off.present)
    t->caps.skip_last_cell = false;
  if (!cap_string("sgr0", &reset_attributes))
    strcpy(reset_attributes.text, "\x1b[m");

  t->init_length = 0;
  if (screen.present)
    append_sequence(t->init, &t->init_length, screen.on.text);
  if (acs && cap_string("enacs", &enable_acs))
    append_sequence(t->init, &t->init_length, enable_acs.text);
  if (keypad.present)
    append_sequence(t->init, &t->init_length, keypad.on.text);
  if (margins_off.present)
    append_sequence(t->init, &t->init_length, margins_off.on.text);
  if (t->mouse)
    append_sequence(t->init, &t->init_length, MOUSE_ON);

  t->restore_length = 0;
  if (t->caps.scroll != TERM_SCROLL_NONE) // a region a cut-short write left set
    append_sequence(t->restore, &t->restore_length, "\x1b[r");
  if (t->mouse)
    append_sequence(t->restore, &t->restore_length, MOUSE_OFF);
  append_sequence(t->restore, &t->restore_length, t->acs_off.text);
  append_sequence(t->restore, &t->restore_length, reset_attributes.text);
  if (!screen.present) // our picture would stay behind: clear it
    append_sequence(t->restore, &t->restore_length,
                    cap_string("clear", &clear) ? clear.text : "\x1b[H\x1b[2J");
  append_sequence(t->restore, &t->restore_length, reset_shape.text);
  append_sequence(t->restore, &t->restore_length, t->cursor_show.text);
  if (keypad.present)
    append_sequence(t->restore, &t->restore_length, keypad.off.text);
  if (margins_off.present)
    append_sequence(t->restore, &t->restore_length, margins_off.off.text);
  if (screen.present)
    append_sequence(t->restore, &t->restore_length, screen.off.text);
}

// BIOS data area words, at 0040:offset
void poke_word(Terminal *t, uint16_t offset, uint16_t value) {
  t->low_memory[BDA + offset] = static_cast<uint8_t>(value);
  t->low_memory[BDA + offset + 1] = static_cast<uint8_t>(value >> 8);
}

unsigned peek_word(const Terminal *t, uint16_t offset) {
  return t->low_memory[BDA + offset] | (t->low_memory[BDA + offset + 1] << 8);
}

// Output

void write_all(int fd, const char *bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return; // the terminal is gone; the key read will notice
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: the one restore both normal and signal paths use.
void restore_terminal_now() {
  if (signal_fd < 0)
    return;
  int saved_errno = errno;
  ssize_t ignored = write(signal_fd, signal_restore, signal_restore_length);
  (void)ignored;
  tcsetattr(signal_fd, TCSAFLUSH, &signal_modes);
  errno = saved_errno;
}

void enter_terminal(Terminal *t) {
  tcsetattr(t->fd, TCSADRAIN, &t->raw_modes);
  write_all(t->fd, t->init, t->init_length);
  term_output_reset(&t->display);
}

// The emulated cursor's shape on the terminal, from the scan lines of
// service 01h: a cursor covering at most a quarter of the cell is an
// underline, at least three quarters a block, anything between half.
uint8_t cursor_shape(const Terminal *t) {
  if (t->cursor_start & 0x60)
    return TERM_CURSOR_HIDDEN; // the BIOS's cursor-off bits
  unsigned height = peek_word(t, PC_BDA_CHAR_HEIGHT);
  unsigned start = t->cursor_start & 0x1F;
  unsigned end = t->cursor_end & 0x1F;
  bool emulated = !(t->low_memory[BDA + PC_BDA_VIDEO_CONTROL] & 1) && start < 8 && end < 8;
  if (emulated || height == 0)
    height = emulated ? 8 : CELL_HEIGHT;
  if (end >= height)
    end = height - 1;
  if (start > end)
    return TERM_CURSOR_HIDDEN;
  unsigned lines = end - start + 1;
  if (lines * 4 <= height)
    return TERM_CURSOR_UNDERLINE;
  if (lines * 4 >= height * 3)
    return TERM_CURSOR_BLOCK;
  return TERM_CURSOR_HALF;
}

// A clipboard write goes out with the next render, ahead of the screen's
// bytes.
void clipboard_send(Terminal *t) {
  if (t->clipboard.data == nullptr)
    return;
  write_all(t->fd, t->clipboard.data, t->clipboard.length);
  free(t->clipboard.data);
  t->clipboard = {};
}

void render(Terminal *t, bool idle) {
  clipboard_send(t);
  t->out.length = 0;
  t->out.overflow = false;
  Term_cursor cursor = {t->cursor_row, t->cursor_column, cursor_shape(t)};
  term_output_render(&t->caps, &t->display, t->video, cursor, t->visible_rows, t->visible_columns,
                     &t->out);
  if (t->out.overflow)
    term_output_reset(&t->display); // cannot happen within the capacity; repaint
  if (idle && t->idle_marker)
    term_buffer_append_string(&t->out, TERM_IDLE_MARKER);
  write_all(t->fd, t->out.data, t->out.length);
}

// Signals

void set_handler(int number, void (*handler)(int)) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  sigaction(number, &action, nullptr);
}

extern "C" void on_fatal_signal(int number) {
  restore_terminal_now();
  set_handler(number, SIG_DFL);
  raise(number); // delivered with the default action once the handler returns
}

extern "C" void on_suspend(int) {
  int saved_errno = errno;
  restore_terminal_now();
  set_handler(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued: the key loop takes the terminal back and repaints.
  set_handler(SIGTSTP, on_suspend);
  resumed = 1;
  errno = saved_errno;
}

extern "C" void on_continue(int) { resumed = 1; }
extern "C" void on_resize(int) { resized = 1; }

// A signal the program was started with ignored (nohup, a shell without job
// control) stays ignored, as the user asked.
void take_signal(int number, void (*handler)(int), int flags, struct sigaction *previous) {
  sigaction(number, nullptr, previous);
  if (previous->sa_handler == SIG_IGN)
    return;
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigaction(number, &action, nullptr);
}

void install_handlers() {
  stack_t stack = {};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);
  for (size_t i = 0; i < std::size(fatal_signals); ++i)
    take_signal(fatal_signals[i], on_fatal_signal, SA_ONSTACK, &previous_fatal[i]);
  // No SA_RESTART: a blocked poll returns, so the key loop sees the flags.
  take_signal(SIGTSTP, on_suspend, 0, &previous_tstp);
  take_signal(SIGCONT, on_continue, 0, &previous_cont);
  take_signal(SIGWINCH, on_resize, 0, &previous_winch);
}

void remove_handlers() {
  for (size_t i = 0; i < std::size(fatal_signals); ++i)
    sigaction(fatal_signals[i], &previous_fatal[i], nullptr);
  sigaction(SIGTSTP, &previous_tstp, nullptr);
  sigaction(SIGCONT, &previous_cont, nullptr);
  sigaction(SIGWINCH, &previous_winch, nullptr);
}

// Sizes

void terminfo_size(Terminal *t) {
  int lines = term_info_number("lines");
  int cols = term_info_number("cols");
  t->terminfo_rows = lines > 0 && lines < 0x10000 ? static_cast<uint16_t>(lines) : 25;
  t->terminfo_columns = cols > 0 && cols < 0x10000 ? static_cast<uint16_t>(cols) : 80;
}

void terminal_size(Terminal *t) {
  struct winsize size = {};
  bool known = ioctl(t->fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  t->visible_rows = known ? size.ws_row : t->terminfo_rows;
  t->visible_columns = known ? size.ws_col : t->terminfo_columns;
}

uint16_t capped(uint16_t value) { return value > SCREEN_MAX ? SCREEN_MAX : value; }

// The emulated BIOS

bool monochrome(const Terminal *t) { return t->caps.colors == 0; }
uint32_t video_base(const Terminal *t) { return t->mode == 7 ? MONO_MEMORY : COLOR_MEMORY; }
size_t video_size(const Terminal *t) { return static_cast<size_t>(t->rows) * t->columns * 2; }

void clear_video(Terminal *t) {
  for (size_t i = 0; i < video_size(t); i += 2) {
    t->video[i] = ' ';
    t->video[i + 1] = 0x07;
  }
}

// The BIOS data area as a VGA BIOS leaves it in a text mode. The page length
// is a 16-bit word: a 255 x 255 screen's 130050 bytes do not fit, so it
// saturates (only page 0 exists, so nothing multiplies it).
void set_geometry(Terminal *t) {
  size_t page = video_size(t);
  poke_word(t, 0x4A, t->columns); // columns word
  poke_word(t, PC_BDA_PAGE_LENGTH, page > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(page));
  t->low_memory[BDA + PC_BDA_ROWS_MINUS_ONE] = static_cast<uint8_t>(t->rows - 1);
}

void set_mode(Terminal *t, uint8_t mode, bool clear) {
  t->mode = mode;
  t->low_memory[BDA + 0x49] = mode; // current mode byte
  set_geometry(t);
  poke_word(t, PC_BDA_CRT_PORT, mode == 7 ? 0x3B4 : 0x3D4);
  poke_word(t, PC_BDA_CHAR_HEIGHT, CELL_HEIGHT);
  t->cursor_row = t->cursor_column = 0;
  t->cursor_start = DEFAULT_CURSOR_START;
  t->cursor_end = DEFAULT_CURSOR_END;
  if (clear)
    clear_video(t);
}

void write_characters(Terminal *t, uint8_t character, uint8_t attribute, uint16_t count) {
  size_t cell = static_cast<size_t>(t->cursor_row) * t->columns + t->cursor_column;
  size_t cells = video_size(t) / 2;
  for (uint16_t i = 0; i < count && cell < cells; ++i, ++cell) {
    t->video[2 * cell] = character;
    t->video[2 * cell + 1] = attribute;
  }
}

// The emulated screen takes the terminal's new size (capped), keeping the
// cells that still fit where they were, as terminals do.
void adopt_size(Terminal *t) {
  uint16_t rows = capped(t->visible_rows), columns = capped(t->visible_columns);
  if (rows == t->rows && columns == t->columns)
    return;
  uint8_t *kept = static_cast<uint8_t *>(malloc(video_size(t)));
  if (!kept)
    return; // the old size stays; the render still cuts it to the terminal
  memcpy(kept, t->video, video_size(t));
  uint16_t old_rows = t->rows, old_columns = t->columns;
  t->rows = rows;
  t->columns = columns;
  clear_video(t);
  for (uint16_t row = 0; row < rows && row < old_rows; ++row)
    memcpy(t->video + static_cast<size_t>(row) * columns * 2,
           kept + static_cast<size_t>(row) * old_columns * 2,
           static_cast<size_t>(columns < old_columns ? columns : old_columns) * 2);
  free(kept);
  set_geometry(t);
  t->display.rows = rows;
  t->display.columns = columns;
  if (t->cursor_row >= rows)
    t->cursor_row = static_cast<uint8_t>(rows - 1);
  if (t->cursor_column >= columns)
    t->cursor_column = static_cast<uint8_t>(columns - 1);
}

void ega_information(Terminal *t, Pc_registers *regs) {
  switch (pc_low(regs->bx)) {
  case 0x10: // EGA information: 256K, switches of an enhanced display
    regs->bx = pc_word(monochrome(t) ? 1 : 0, 3);
    regs->cx = pc_word(0, monochrome(t) ? 0x0B : 0x09);
    break;
  case 0x30: // scan-line selection: accepted, the terminal keeps its size
    regs->ax = pc_word(pc_high(regs->ax), 0x12);
    break;
  default: break;
  }
}

void video_service(Pc_registers *regs) {
  Terminal *t = &terminal;
  if (!t->open)
    return;
  switch (pc_high(regs->ax)) {
  case 0x00: { // set mode: the terminal has only its text mode
    uint8_t mode = pc_low(regs->ax) & 0x7F;
    set_mode(t, monochrome(t) ? 7 : mode <= 3 ? mode : 3, !(pc_low(regs->ax) & 0x80));
    break;
  }
  case 0x01:
    t->cursor_start = pc_high(regs->cx);
    t->cursor_end = pc_low(regs->cx);
    break;
  case 0x02:
    t->cursor_row = pc_high(regs->dx);
    t->cursor_column = pc_low(regs->dx);
    break;
  case 0x03:
    regs->cx = pc_word(t->cursor_start, t->cursor_end);
    regs->dx = pc_word(t->cursor_row, t->cursor_column);
    break;
  case 0x09: write_characters(t, pc_low(regs->ax), pc_low(regs->bx), regs->cx); break;
  case 0x0F:
    if (t->resize_pending) {
      t->resize_pending = false;
      adopt_size(t);
    }
    regs->ax = pc_word(static_cast<uint8_t>(t->columns), t->mode);
    regs->bx = pc_word(0, pc_low(regs->bx));
    break;
  case 0x11: // load a ROM font: the terminal's font stays
    break;
  case 0x12: ega_information(t, regs); break;
  case 0x1A: // display combination: VGA with analog colour (8) or monochrome (7)
    if (pc_low(regs->ax) == 0)
      regs->bx = pc_word(0, monochrome(t) ? 7 : 8);
    regs->ax = pc_word(pc_high(regs->ax), 0x1A);
    break;
  default: break;
  }
}

uint8_t *memory(uint32_t linear, size_t length) {
  Terminal *t = &terminal;
  if (!t->open)
    return nullptr;
  if (linear < LOW_MEMORY && length <= LOW_MEMORY - linear)
    return t->low_memory + linear;
  uint32_t base = video_base(t);
  if (linear >= base && linear - base <= video_size(t) && length <= video_size(t) - (linear - base))
    return t->video + (linear - base);
  return nullptr;
}

// The status ports flip their retrace bits on every read, so that the
// snow-free store's waits for a retrace end at once.
uint8_t port_in(uint16_t port) {
  static uint8_t status;
  if (port != PC_PORT_CGA_STATUS && port != PC_PORT_MONO_STATUS)
    return 0xFF;
  status ^= 0x09;
  return status;
}

// The Linux console shows what follows an OSC it does not know as text, so
// it is not asked; every other terminal ignores a sequence it does not take.
int clipboard(const uint8_t *text, size_t length) {
  Terminal *t = &terminal;
  if (!t->open || length > PC_CLIPBOARD_MAX || is_linux_console(t->name))
    return -1;
  size_t size = term_output_clipboard_size(length);
  Term_buffer sequence = {static_cast<char *>(malloc(size)), 0, size, false};
  if (sequence.data == nullptr)
    return -1;
  term_output_clipboard(text, length, &sequence);
  free(t->clipboard.data); // a clipboard holds one text: the newest
  t->clipboard = sequence;
  return 0;
}

void tone(unsigned, unsigned) {
  if (terminal.open)
    write_all(terminal.fd, terminal.bell.text, strlen(terminal.bell.text));
}

// Keys

uint64_t now_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

void take_signals(Terminal *t) {
  if (resumed) {
    resumed = 0;
    enter_terminal(t);
  }
  if (resized) {
    resized = 0;
    terminal_size(t);
    term_output_reset(&t->display);
    if (capped(t->visible_rows) != t->rows || capped(t->visible_columns) != t->columns)
      t->resize_pending = t->resize_event = true;
  }
}

// Whether more input is there to read now (or the input has ended, which a
// read then tells).
bool input_ready(const Terminal *t) {
  struct pollfd poll_fd = {t->fd, POLLIN, 0};
  return poll(&poll_fd, 1, 0) != 0;
}

// Waits for input up to timeout_ms (-1: without limit), with the signal
// mask `waiting` while it waits, and feeds what comes to the decoder, which
// hears when a read left nothing more to read (a lone Esc is then the key,
// at once); false once the input has ended.
bool wait_for_input(Terminal *t, int timeout_ms, const sigset_t *waiting) {
  struct pollfd poll_fd = {t->fd, POLLIN, 0};
  struct timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  int ready = ppoll(&poll_fd, 1, timeout_ms < 0 ? nullptr : &limit, waiting);
  if (ready < 0)
    return errno == EINTR;
  if (ready == 0)
    return true;
  uint8_t bytes[256];
  ssize_t n = read(t->fd, bytes, sizeof bytes);
  if (n < 0)
    return errno == EINTR || errno == EAGAIN;
  if (n == 0)
    return false;
  uint64_t now = now_ms();
  for (ssize_t i = 0; i < n; ++i)
    term_keys_push(&t->keys, bytes[i], now);
  if (term_keys_deadline(&t->keys) != 0 && !input_ready(t))
    term_keys_quiet(&t->keys);
  return true;
}

void (*dropped_hook)(const uint8_t *bytes, size_t length);

void report_drops(Terminal *t) {
  if (t->keys.dropped_count == t->drops_reported)
    return;
  t->drops_reported = t->keys.dropped_count;
  if (dropped_hook)
    dropped_hook(t->keys.dropped, t->keys.dropped_length);
}

// Ctrl-L, as in every full-screen terminal program: the terminal is cleared
// and painted again from video memory, which removes whatever another
// process wrote over it. The key goes no further.
bool repaint_asked(Terminal *t, uint16_t code) {
  if (code != KEY_CTRL_L)
    return false;
  term_output_reset(&t->display);
  return true;
}

int mouse_last(Pc_mouse *report) {
  return terminal.open ? term_keys_mouse(&terminal.keys, report) : -1;
}

// A resize or continue that came after its flag was looked at and before
// the wait began would not wake the wait: the two signals are held from the
// look to the wait, which lets them in.
int key_read(uint16_t *code) {
  Errno_kept errno_kept;
  Terminal *t = &terminal;
  if (!t->open)
    return -1;
  // A resize the key check saw is the event it said was waiting.
  if (t->resize_event) {
    t->resize_event = false;
    *code = PC_EVENT_RESIZE;
    return 0;
  }
  if (t->peeked) {
    t->peeked = false;
    *code = t->peek_code;
    return 0;
  }
  // Held from the look at the flags until the wait, which lets them in: a
  // stop, continue or resize that came between the two would set its flag
  // only after the look and leave the wait blind to it.
  sigset_t held, waiting;
  sigemptyset(&held);
  sigaddset(&held, SIGWINCH);
  sigaddset(&held, SIGCONT);
  sigaddset(&held, SIGTSTP);
  while (!t->ended) {
    uint64_t now = now_ms();
    int popped = term_keys_pop(&t->keys, now, code);
    report_drops(t);
    if (popped == 0) {
      if (!repaint_asked(t, *code))
        return 0;
      continue;
    }
    sigprocmask(SIG_BLOCK, &held, &waiting);
    take_signals(t);
    if (t->resize_event) {
      sigprocmask(SIG_SETMASK, &waiting, nullptr);
      t->resize_event = false;
      *code = PC_EVENT_RESIZE;
      return 0;
    }
    uint64_t deadline = term_keys_deadline(&t->keys);
    render(t, deadline == 0);
    int timeout = deadline == 0 ? -1 : deadline > now ? static_cast<int>(deadline - now) : 0;
    bool going = wait_for_input(t, timeout, &waiting);
    sigprocmask(SIG_SETMASK, &waiting, nullptr);
    if (!going)
      t->ended = true;
  }
  term_keys_flush(&t->keys);
  return term_keys_pop(&t->keys, now_ms(), code);
}

// Shows what was drawn (long work keeps the screen moving) and looks for a
// key without waiting. Long work is stopped and continued, resized and
// repainted as the key read would be: the terminal is taken back after a
// stop, a resize is the event that waits (ahead of any key), and Ctrl-L
// repaints and goes no further.
int key_check(uint16_t *code) {
  Errno_kept errno_kept;
  Terminal *t = &terminal;
  if (!t->open)
    return 0;
  take_signals(t);
  if (t->resize_event) {
    *code = PC_EVENT_RESIZE;
    return 1;
  }
  render(t, false);
  if (!t->ended && !wait_for_input(t, 0, nullptr))
    t->ended = true;
  while (!t->peeked && term_keys_pop(&t->keys, now_ms(), &t->peek_code) == 0)
    t->peeked = !repaint_asked(t, t->peek_code);
  report_drops(t);
  *code = t->peek_code;
  return t->peeked ? 1 : 0;
}

// Opening and closing

void release(Terminal *t) {
  free(t->clipboard.data);
  t->clipboard = {};
  free(t->video);
  free(t->display.cells);
  free(t->out.data);
  t->video = t->display.cells = nullptr;
  t->out.data = nullptr;
  if (t->fd >= 0)
    ::close(t->fd);
  t->fd = -1;
}

// Looks the terminal up; false (having complained) when it cannot be used.
bool find_terminal(Terminal *t) {
  t->fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t->fd < 0) {
    complain(": no controlling terminal (/dev/tty: %s)", strerror(errno));
    return false;
  }
  const char *name = getenv("TERM");
  if (!name || !*name) {
    complain(": TERM is not set");
    return false;
  }
  snprintf(t->name, sizeof t->name, "%s", name);
  int status = term_info_load(t->name, t->fd);
  if (status != 1) {
    if (status == 0)
      complain(" '%s': terminfo has no such terminal type", t->name);
    else
      complain(" '%s': no terminfo database found", t->name);
    return false;
  }
  Cap cup;
  bool addressable = cap_string("cup", &cup) && !cap_flag("hc") && !cap_flag("gn");
  if (!addressable) {
    complain(" '%s': it cannot address the cursor (terminfo cup)", t->name);
    return false;
  }
  if (tcgetattr(t->fd, &t->saved_modes) != 0) {
    complain(" '%s': cannot read its modes (%s)", t->name, strerror(errno));
    return false;
  }
  read_capabilities(t);
  terminfo_size(t);
  terminal_size(t);
  return true;
}

bool allocate(Terminal *t) {
  size_t cells = static_cast<size_t>(SCREEN_MAX) * SCREEN_MAX * 2;
  t->video = static_cast<uint8_t *>(malloc(cells));
  t->display.cells = static_cast<uint8_t *>(malloc(cells));
  t->out.capacity = term_output_capacity(SCREEN_MAX, SCREEN_MAX) + SEQUENCE_MAX;
  t->out.data = static_cast<char *>(malloc(t->out.capacity));
  if (t->video && t->display.cells && t->out.data)
    return true;
  complain(" '%s': out of memory", t->name);
  return false;
}

void set_raw_modes(Terminal *t) {
  t->raw_modes = t->saved_modes;
  t->raw_modes.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  t->raw_modes.c_oflag &= ~OPOST;
  t->raw_modes.c_lflag &= ~(ICANON | ECHO | IEXTEN); // ISIG stays: Ctrl-C, Ctrl-Z
  t->raw_modes.c_cflag |= CS8;
  t->raw_modes.c_cc[VMIN] = 1;
  t->raw_modes.c_cc[VTIME] = 0;
}

void close_terminal();

extern "C" void close_at_exit() { close_terminal(); }

int open_terminal() {
  Errno_kept errno_kept;
  Terminal *t = &terminal;
  if (t->open)
    return 0;
  t->fd = -1;
  bool found = find_terminal(t);
  term_info_release();
  if (!found) {
    release(t);
    return -1;
  }
  t->rows = capped(t->visible_rows);
  t->columns = capped(t->visible_columns);
  if (!allocate(t)) {
    release(t);
    return -1;
  }
  t->display.rows = t->rows;
  t->display.columns = t->columns;
  memset(t->low_memory, 0, sizeof t->low_memory);
  t->low_memory[BDA + PC_BDA_VIDEO_CONTROL] = 0x60; // a VGA's usual value
  set_mode(t, monochrome(t) ? 7 : 3, true);
  term_keys_init(&t->keys, !t->caps.utf8);
  term_keys_esc_delay_parse(getenv("ESCDELAY"), &t->keys.esc_delay_ms);
  t->keys.mouse = t->mouse;
  t->drops_reported = 0;
  t->ended = false;
  t->peeked = false;
  t->resize_pending = t->resize_event = false;
  t->idle_marker = getenv(TERM_IDLE_MARKER_VARIABLE) != nullptr;
  set_raw_modes(t);

  signal_fd = t->fd;
  signal_restore = t->restore;
  signal_restore_length = t->restore_length;
  signal_modes = t->saved_modes;
  resumed = 0;
  resized = 0;
  install_handlers();
  static bool exit_routine;
  if (!exit_routine)
    exit_routine = atexit(close_at_exit) == 0;
  t->open = true;
  enter_terminal(t);
  return 0;
}

// A button still held when the program ends (its press chose Quit) would
// send its release to the shell once reporting is off: the release is
// waited for, a moment at most, and taken here.
void release_wait(Terminal *t) {
  Pc_mouse report;
  if (t->ended || term_keys_mouse(&t->keys, &report) != 0 || report.action != PC_MOUSE_PRESS ||
      report.button == PC_MOUSE_WHEEL_UP || report.button == PC_MOUSE_WHEEL_DOWN)
    return;
  uint64_t deadline = now_ms() + RELEASE_WAIT_MS;
  for (;;) {
    uint16_t code;
    while (term_keys_pop(&t->keys, now_ms(), &code) == 0)
      if (code == PC_EVENT_MOUSE && term_keys_mouse(&t->keys, &report) == 0 &&
          report.action == PC_MOUSE_RELEASE)
        return;
    uint64_t now = now_ms();
    if (now >= deadline || !wait_for_input(t, static_cast<int>(deadline - now), nullptr))
      return;
  }
}

void close_terminal() {
  Terminal *t = &terminal;
  if (!t->open)
    return;
  render(t, false);
  release_wait(t);
  restore_terminal_now();
  remove_handlers();
  signal_fd = -1;
  t->open = false;
  release(t);
}

constexpr Pc_backend backend = {
    open_terminal, close_terminal, video_service, key_read,   key_check,
    memory,        port_in,        tone,          mouse_last, clipboard,
};

} // namespace

const Pc_backend *term_backend(void) { return &backend; }

void term_dropped_hook(void (*hook)(const uint8_t *bytes, size_t length)) { dropped_hook = hook; }

void term_colours_set(uint8_t colours) { colours_wanted = colours; }
