/*
 * Runs one program on a pseudo-terminal and decodes what it writes with libvterm, so that tests
 * read a screen instead of raw bytes. The constructor forks the program, directly or under a
 * one-job shell, and keeps the master side. Output moves only when pump is called, which the waits
 * on idle, output and exit do: it records the bytes, feeds the decoder and counts idle markers,
 * while the callbacks update the cursor and screen state. Keys and libvterm's answers to queries
 * go the other way through forward_output. A test must therefore wait before it reads the screen,
 * since nothing is decoded in the background.
 */
#include "tests/e2e/harness.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/cp437.h"
#include "platform/term.h"

namespace {

// Monotonic, so that setting the system clock can neither stretch nor cut a deadline.
long long now_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int palette_index(const VTermColor &colour, bool foreground) {
  // Asked first because libvterm flags a default colour in addition to its indexed or RGB kind;
  // the tests below would report it as an ordinary colour.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour))
    return colour.indexed.idx;
  return -2; // an RGB colour: the backend never sends one
}

// Runs in a forked child, so the changes to the environment never reach the test process.
[[noreturn]] void run_program(const std::vector<std::string> &argv, const E2e_options &options) {
  if (options.term.empty())
    unsetenv("TERM");
  else
    setenv("TERM", options.term.c_str(), 1);
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("NO_COLOR");         // the colour scheme is the test's to choose, and
  unsetenv("ZORVIK_CATALOGUE"); // the catalogue
  setenv(TERM_IDLE_MARKER_VARIABLE, "1", 1);
  // Applied last, so a test can override any setting above. putenv keeps the pointer it is given,
  // hence the copy, which lasts until exec replaces the memory.
  for (const std::string &setting : options.environment)
    putenv(strdup(setting.c_str()));
  std::vector<char *> args;
  for (const std::string &arg : argv)
    args.push_back(const_cast<char *>(arg.c_str()));
  // execv finds the end of the arguments by this null.
  args.push_back(nullptr);
  execv(args[0], args.data());
  // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from the
  // test process; 127 is the status a shell gives for a command it cannot run.
  _exit(127);
}

// Makes the calling process's group the terminal's foreground group, as a
// shell does for a job (SIGTTOU held off while it does).
void take_foreground(pid_t group) {
  // tcsetpgrp called from a background group raises SIGTTOU, which would stop the caller. The
  // default has to come back afterwards because an ignored signal stays ignored across exec.
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(STDIN_FILENO, group);
  signal(SIGTTOU, SIG_DFL);
}

// A shell of one job: starts the program in its own process group in the
// foreground, tells the harness its pid, waits through its stops and ends
// the way it ended.
[[noreturn]] void run_shell(const std::vector<std::string> &argv, const E2e_options &options,
                            int report) {
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    take_foreground(getpid());
    run_program(argv, options);
  }
  // Parent and child both set the group and the foreground, since either may run first; the
  // program must not start, nor its pid be reported, before this is done.
  setpgid(job, job);
  take_foreground(job);
  ssize_t written = write(report, &job, sizeof job);
  (void)written;
  close(report);
  int status = 0;
  // WUNTRACED makes waitpid return for a stop as well, so the loop waits again until the job has
  // exited or been killed. Continuing a stopped job is left to whoever sends SIGCONT.
  while (waitpid(job, &status, WUNTRACED) == job && WIFSTOPPED(status)) {}
  if (WIFSIGNALED(status)) {
    // Dying of the same signal lets exit_signal() report the job's own end: a job killed by
    // SIGTERM gives 15, not an exit status. The default is restored first because SIGHUP may be
    // ignored here through ignore_hangup.
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

[[noreturn]] void run_child(const std::vector<std::string> &argv, const E2e_options &options,
                            int report) {
  struct rlimit no_core = {0, 0}; // tests kill programs with SIGABRT and SIGSEGV on purpose
  setrlimit(RLIMIT_CORE, &no_core);
  // An ignored signal stays ignored across fork and exec, so this reaches the program through the
  // shell too.
  if (options.ignore_hangup)
    signal(SIGHUP, SIG_IGN);
  if (options.job_control)
    run_shell(argv, options, report);
  run_program(argv, options);
}

} // namespace

// A failure returns early with pid_ still -1, which is what started() tests. The decoder is
// created before that, so the destructor can free it in either case.
E2e_terminal::E2e_terminal(const std::vector<std::string> &argv, const E2e_options &options) {
  vterm_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, forward_output, this);
  screen_ = vterm_obtain_screen(vterm_);
  // Static because libvterm keeps the pointer, not a copy of the table.
  static const VTermScreenCallbacks callbacks = {
      nullptr, nullptr, on_move_cursor, on_property, nullptr, nullptr, nullptr, nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int report[2] = {-1, -1};
  // Close-on-exec keeps both pipe ends out of the program under test.
  if (options.job_control && pipe2(report, O_CLOEXEC) != 0)
    return;
  // The size goes in with the fork, so the program's first query already finds it and no SIGWINCH
  // is needed.
  pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
  if (pid == 0)
    run_child(argv, options, report[1]);
  // With the parent's write end closed, a shell that dies before reporting ends the pipe, and the
  // read below returns short instead of waiting out the 5 seconds.
  if (report[1] >= 0)
    close(report[1]);
  if (pid < 0) {
    master_ = -1;
    return;
  }
  pid_ = pid;
  if (report[0] >= 0) {
    struct pollfd poll_fd = {report[0], POLLIN, 0};
    // On a timeout or a short read job_ is -1, and pid() falls back to the shell's process.
    if (poll(&poll_fd, 1, 5000) == 1 && read(report[0], &job_, sizeof job_) != sizeof job_)
      job_ = -1;
    close(report[0]);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

E2e_terminal::~E2e_terminal() {
  // After wait_exit has reaped the process its pid may belong to another, so nothing is signalled
  // then. The job is killed separately because killing its shell would leave it running.
  if (pid_ > 0 && !exited_) {
    if (job_ > 0)
      kill(job_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0)
    close(master_);
  vterm_free(vterm_);
}

void E2e_terminal::forward_output(const char *bytes, size_t length, void *user) {
  E2e_terminal *self = static_cast<E2e_terminal *>(user);
  if (self->capture_) {
    self->capture_->append(bytes, length);
    return;
  }
  // The pty may take only part of the bytes, so the rest is offered again. After hang_up master_
  // is -1 and the bytes are dropped.
  while (length > 0 && self->master_ >= 0) {
    ssize_t n = write(self->master_, bytes, length);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    if (n <= 0)
      return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

int E2e_terminal::on_move_cursor(VTermPos position, VTermPos, int visible, void *user) {
  E2e_terminal *self = static_cast<E2e_terminal *>(user);
  self->cursor_row_ = position.row;
  self->cursor_column_ = position.col;
  self->cursor_visible_ = visible;
  return 1;
}

int E2e_terminal::on_property(VTermProp property, VTermValue *value, void *user) {
  E2e_terminal *self = static_cast<E2e_terminal *>(user);
  switch (property) {
  case VTERM_PROP_CURSORVISIBLE: self->cursor_visible_ = value->boolean; break;
  case VTERM_PROP_CURSORSHAPE: self->cursor_shape_ = value->number; break;
  case VTERM_PROP_ALTSCREEN: self->alternate_screen_ = value->boolean; break;
  default: break;
  }
  return 1;
}

// Bytes at the end of text that begin a UTF-8 sequence not yet complete.
static size_t utf8_incomplete_tail(const std::string &text) {
  // An incomplete sequence has at most three bytes. For text ending in E2 94, back 1 is a
  // continuation byte and back 2 is a lead byte of length 3, so 2 bytes are held; once 80 follows,
  // back 3 equals the length and the result is 0.
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) != 0x80) { // a lead byte or plain ASCII ends the search
      const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return length > back ? back : 0;
    }
  }
  return 0;
}

int E2e_terminal::pump(int timeout_ms) {
  if (end_of_output_ || master_ < 0)
    return -1;
  struct pollfd poll_fd = {master_, POLLIN, 0};
  // The callers here pass zero or more; poll would take a negative timeout as no limit.
  if (poll(&poll_fd, 1, timeout_ms) <= 0)
    return 0;
  char bytes[4096];
  ssize_t n = read(master_, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN))
    return 0;
  if (n <= 0) { // EIO once the program has closed its side
    end_of_output_ = true;
    return -1;
  }
  output_.append(bytes, static_cast<size_t>(n));
  // libvterm shows a character whose UTF-8 bytes arrive in two writes as
  // U+FFFD (and a wide blank), so an incomplete sequence at the end of a read
  // waits for the rest.
  held_.append(bytes, static_cast<size_t>(n));
  const size_t ready = held_.size() - utf8_incomplete_tail(held_);
  // Decoding comes before the markers are counted, so when a marker is counted the screen already
  // shows what preceded it.
  vterm_input_write(vterm_, held_.data(), ready);
  held_.erase(0, ready);
  vterm_screen_flush_damage(screen_);
  static const std::string marker = TERM_IDLE_MARKER;
  for (size_t at; (at = output_.find(marker, scanned_)) != std::string::npos;) {
    ++markers_;
    scanned_ = at + marker.size();
  }
  // Leaves the last marker.size() - 1 bytes to be searched again, as a marker may be split between
  // two reads. With a marker of 5 bytes and 100 bytes of output, scanned_ becomes 96. The
  // comparison keeps it from moving back into a marker already counted.
  if (output_.size() >= marker.size() && scanned_ < output_.size() - marker.size() + 1)
    scanned_ = output_.size() - marker.size() + 1;
  return 1;
}

void E2e_terminal::send(const std::string &bytes) {
  forward_output(bytes.data(), bytes.size(), this);
}

void E2e_terminal::send_key(VTermKey key, VTermModifier modifiers) {
  vterm_keyboard_key(vterm_, key, modifiers);
}

void E2e_terminal::send_character(uint32_t character, VTermModifier modifiers) {
  vterm_keyboard_unichar(vterm_, character, modifiers);
}

std::string E2e_terminal::key_bytes(VTermKey key, VTermModifier modifiers) {
  std::string bytes;
  // While this is set, forward_output collects the bytes instead of writing them; it must be
  // cleared again or later keys would never reach the program.
  capture_ = &bytes;
  vterm_keyboard_key(vterm_, key, modifiers);
  capture_ = nullptr;
  return bytes;
}

void E2e_terminal::send_signal(int number) {
  if (pid_ > 0 && !exited_)
    kill(pid(), number);
}

void E2e_terminal::resize(int rows, int columns) {
  // The decoder changes size before the program is told, so the repaint that SIGWINCH causes is
  // decoded at the new size.
  vterm_set_size(vterm_, rows, columns);
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void E2e_terminal::hang_up() {
  if (master_ >= 0)
    close(master_);
  // Makes pump report the end of output and keeps the destructor from closing the descriptor
  // twice.
  master_ = -1;
}

bool E2e_terminal::wait_idle(int timeout_ms) {
  static const std::string marker = TERM_IDLE_MARKER;
  long long deadline = now_ms() + timeout_ms;
  for (;;) {
    // Waits for a marker no earlier call has used up, so a render that finished before this call
    // still counts.
    while (markers_ <= markers_waited_) {
      long long left = deadline - now_ms();
      if (left <= 0 || pump(static_cast<int>(left)) < 0)
        return false;
    }
    while (pump(0) > 0) {}
    // Takes up all markers read so far: if 2 were waited for and draining brings the count to 4,
    // this one call covers both renders and the next needs a fifth.
    markers_waited_ = markers_;
    // Output after the last marker means the program went on painting (a
    // second signal, say): idle is when its marker comes.
    if (output_.size() >= marker.size() &&
        output_.compare(output_.size() - marker.size(), marker.size(), marker) == 0)
      return true;
  }
}

bool E2e_terminal::wait_output(const std::string &text, size_t from, int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  // Text before from does not match, so a caller that notes output().size() before sending a key
  // sees only what came after it.
  while (output_.size() < from || output_.find(text, from) == std::string::npos) {
    long long left = deadline - now_ms();
    if (left <= 0 || pump(static_cast<int>(left)) < 0)
      return false;
  }
  return true;
}

bool E2e_terminal::wait_exit(int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  while (!exited_) {
    pid_t done = waitpid(pid_, &wait_status_, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      break;
    }
    long long left = deadline - now_ms();
    if (left <= 0)
      return false;
    // Output is read while waiting because a program blocked on a full pty could never exit.
    // Slices of at most 50 ms bring waitpid round again soon.
    if (pump(static_cast<int>(left < 50 ? left : 50)) < 0)
      usleep(1000); // output ended before the process was reaped
  }
  for (;;) { // what the program wrote before it ended
    size_t before = output_.size();
    if (pump(20) <= 0 || output_.size() == before)
      break;
  }
  return true;
}

bool E2e_terminal::wait_state(char wanted, int timeout_ms) const {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid()));
  // Each round sleeps 1 ms, so the count stands in for the time. Nothing is pumped here: output
  // written meanwhile is decoded by the next wait that pumps.
  for (int waited = 0; waited <= timeout_ms; waited++) {
    char state = '?';
    FILE *file = fopen(path, "r");
    if (!file)
      return false;
    // Skips the pid and the name in brackets, so "123 (name) T" gives T.
    if (fscanf(file, "%*d (%*[^)]) %c", &state) != 1)
      state = '?';
    fclose(file);
    if (state == wanted)
      return true;
    usleep(1000);
  }
  return false;
}

// Also -1 until wait_exit has reaped the process, so exited() tells a running program from a
// killed one.
int E2e_terminal::exit_status() const {
  return exited_ && WIFEXITED(wait_status_) ? WEXITSTATUS(wait_status_) : -1;
}

int E2e_terminal::exit_signal() const {
  return exited_ && WIFSIGNALED(wait_status_) ? WTERMSIG(wait_status_) : 0;
}

std::string E2e_terminal::row_text(int row) const {
  int rows, columns;
  vterm_get_size(vterm_, &rows, &columns);
  std::string text;
  for (int column = 0; column < columns; ++column) {
    E2e_cell c = cell(row, column);
    text += c.text.empty() ? " " : c.text;
  }
  // In a blank row find_last_not_of gives npos, which plus 1 is 0, so the whole text is erased.
  return text.erase(text.find_last_not_of(' ') + 1);
}

E2e_cell E2e_terminal::cell(int row, int column) const {
  VTermScreenCell cell = {};
  VTermPos position = {row, column};
  vterm_screen_get_cell(screen_, position, &cell);
  E2e_cell result;
  // The list of characters ends with a zero unless it fills the array, so the bound is tested
  // first. Further entries are combining marks on the same cell.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
    utf8_append(cell.chars[i], &result.text);
  result.foreground = palette_index(cell.fg, true);
  result.background = palette_index(cell.bg, false);
  result.bold = cell.attrs.bold;
  result.underline = cell.attrs.underline;
  result.reverse = cell.attrs.reverse;
  return result;
}

bool E2e_terminal::modes(struct termios *modes) const {
  return master_ >= 0 && tcgetattr(master_, modes) == 0;
}

namespace {

// Base64 to bytes; false for a character outside the alphabet, or padding
// anywhere but at the end.
bool base64_decode(const std::string &text, std::string *bytes) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0)
    return false;
  // "QQ==" has its last other character at 1, giving a padding of 2. In "====" npos + 1 is 0,
  // giving 4, which is refused. Empty text passes and decodes to nothing.
  size_t padding = text.size() - std::min(text.size(), text.find_last_not_of('=') + 1);
  if (padding > 2)
    return false;
  uint32_t group = 0;
  for (size_t i = 0; i < text.size() - padding; i++) {
    size_t value = alphabet.find(text[i]);
    if (value == std::string::npos)
      return false;
    group = group << 6 | static_cast<uint32_t>(value);
    if (i % 4 == 3) {
      for (int shift : {16, 8, 0})
        *bytes += static_cast<char>(group >> shift & 0xFF);
      group = 0;
    }
  }
  // A short last group holds 12 or 18 bits, of which the lowest 4 or 2 are filler. "QQ==" gives 16
  // << 6 | 16 = 1040, and 1040 >> 4 is 65, "A"; "QUI=" gives 66824, whose two bytes are "AB".
  if (padding == 2)
    *bytes += static_cast<char>(group >> 4 & 0xFF);
  if (padding == 1) {
    *bytes += static_cast<char>(group >> 10 & 0xFF);
    *bytes += static_cast<char>(group >> 2 & 0xFF);
  }
  return true;
}

} // namespace

std::vector<std::string> e2e_clipboard_writes(const std::string &output, size_t from) {
  const std::string start = "\x1b]52;";
  std::vector<std::string> texts;
  for (size_t at = output.find(start, from); at != std::string::npos;
       at = output.find(start, at + 1)) {
    size_t body = at + start.size();
    // Neither BEL nor ESC occurs in base64, so the first of them ends the write; ESC is the start
    // of ESC \.
    size_t end = output.find_first_of("\a\x1b", body);
    if (end == std::string::npos)
      break; // not ended yet
    std::string sequence = output.substr(body, end - body);
    size_t semicolon = sequence.find(';');
    std::string text;
    bool clipboard = semicolon != std::string::npos &&
                     sequence.substr(0, semicolon).find('c') != std::string::npos;
    // A query, "c;?", fails here as well, because "?" is not base64. Text decoded before a failure
    // is discarded.
    if (clipboard && base64_decode(sequence.substr(semicolon + 1), &text))
      texts.push_back(text);
    else
      texts.push_back("(not a clipboard write)");
  }
  return texts;
}

E2e_options e2e_sized(int rows, int columns) {
  E2e_options options;
  options.rows = rows;
  options.columns = columns;
  return options;
}

std::vector<std::string> e2e_cells(const E2e_terminal &term, int rows, int columns) {
  std::vector<std::string> cells;
  for (int row = 0; row < rows; row++)
    for (int column = 0; column < columns; column++) {
      E2e_cell cell = term.cell(row, column);
      // An "A" in the default colours gives "A/-1/-1".
      cells.push_back(cell.text + "/" + std::to_string(cell.foreground) + "/" +
                      std::to_string(cell.background));
    }
  return cells;
}

std::string e2e_title_row(int columns) {
  const std::string title = " Zorvik! Ver 2.00", help = "F1 Help";
  std::string row = title;
  // At 80 columns the title is padded to 72 and the help makes 79; the blank in the last column is
  // left out because row_text strips it. columns must be at least 8, and below 25 the title is
  // cut.
  row.resize(static_cast<size_t>(columns) - 1 - help.size(), ' ');
  return row + help;
}

std::vector<E2e_address> e2e_addresses(const std::string &output, size_t from) {
  std::vector<E2e_address> addresses;
  for (size_t at = output.find("\x1b[", from); at != std::string::npos;
       at = output.find("\x1b[", at + 1)) {
    int row = 0, column = 1, length = 0;
    const char *text = output.c_str() + at + 2;
    // "12;40H" sets length to 5, the place of the H. "7H" fills only the row, so the second scan
    // sets length to 1 and the column is taken as 1. "0;31m" scans too but is dropped for its
    // final letter.
    bool both = sscanf(text, "%d;%d%n", &row, &column, &length) == 2;
    if (!both && sscanf(text, "%d%n", &row, &length) != 1)
      continue;
    if (text[length] == 'H')
      addresses.push_back({row, both ? column : 1});
  }
  return addresses;
}
