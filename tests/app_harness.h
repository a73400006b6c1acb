// Runs the whole program on the simulated PC with scripted keys, in a child
// process, and hands back what the user would have seen.
//
// The child starts from the parent's untouched globals, takes the catalogue
// from a given folder, runs the real start-up, menus and screens through
// app_run, and ends as the program ends (Quit, a fatal error, the usage
// text, or the keys running out), so exit statuses and fatal paths can be
// asserted. Each time the program waits for a key, the child records the
// whole screen first: screen i is what the user saw before key i was
// pressed; one more is recorded when the script is used up, and a last one
// after the exit routines have given the screen back.
//
// A test names the points of its script it looks at: step("product list")
// among the parts of script({...}) marks the key that follows, and
// run.at("product list") is the screen the program showed while it waited
// for that key. A dialog that gains a key moves no name.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/shell/main.h"
#include "db/dfile.h"
#include "lib/keycode.h"
#include "platform/simpc.h"
#include "tests/helpers.h"

struct Screen {
  std::vector<std::string> rows;       // characters, code page 437
  std::vector<std::string> attributes; // one attribute byte per cell
  Simpc_cursor cursor{};               // as the BIOS keeps it

  // Row r, or "" outside the screen.
  std::string row(size_t r) const { return r < rows.size() ? rows[r] : ""; }
  // The characters from row r, column c, count of them.
  std::string text(size_t r, size_t c, size_t count) const { return row(r).substr(c, count); }
  uint8_t attribute(size_t r, size_t c) const {
    return static_cast<uint8_t>(r < attributes.size() && c < attributes[r].size() ? attributes[r][c]
                                                                                  : 0);
  }
  // Whether text appears anywhere on the screen.
  bool shows(const std::string &wanted) const {
    for (const std::string &r : rows)
      if (r.find(wanted) != std::string::npos)
        return true;
    return false;
  }
  // Whether text appears below the title row, whose right end names "F1 Help"
  // itself: a window's title (" Help "), say.
  bool shows_under_title(const std::string &wanted) const {
    for (size_t r = 1; r < rows.size(); r++)
      if (rows[r].find(wanted) != std::string::npos)
        return true;
    return false;
  }
  // Whether a message window shows text, which it breaks into lines of 51.
  bool shows_wrapped(const std::string &wanted) const {
    for (size_t at = 0; at < wanted.size(); at += 51)
      if (!shows(wanted.substr(at, 51)))
        return false;
    return true;
  }
  // The first row showing text, or -1.
  int row_of(const std::string &wanted) const {
    for (size_t r = 0; r < rows.size(); r++)
      if (rows[r].find(wanted) != std::string::npos)
        return static_cast<int>(r);
    return -1;
  }
  // Whether the cursor shows (the BIOS hides it with bit 5 of its start line).
  bool cursor_shown() const { return (cursor.start & 0x20) == 0 && cursor.start <= cursor.end; }
  // Every row, one line each, for failure messages.
  std::string dump() const {
    std::string all;
    for (const std::string &r : rows)
      all += "|" + r + "|\n";
    return all;
  }
};

// The keys of a run and the named steps among them. A resize takes two
// codes (keys::resize) and is one key read of the program; keys::Idle is
// none.
struct Key_script {
  std::vector<uint16_t> codes;
  std::vector<std::pair<std::string, size_t>> steps; // a name and the codes before it

  Key_script() = default;
  Key_script(std::initializer_list<uint16_t> keys) : codes(keys) {}
  Key_script(std::vector<uint16_t> keys) : codes(std::move(keys)) {}
};

// A named point of a script, for run.at(name).
inline Key_script step(const std::string &name) {
  Key_script named;
  named.steps.push_back({name, 0});
  return named;
}

struct App_run {
  int status = -1;                     // exit status; -1 when the child did not exit
  std::vector<Screen> screens;         // before each key, at the script's end, after exit
  std::string output;                  // what it wrote on standard output
  std::string errors;                  // and on the standard error stream
  std::vector<std::string> clipboard;  // every text it put on the clipboard, in order
  std::map<std::string, size_t> steps; // each step's key read

  // The screen when the program waited for the key after the step name. A
  // name the script lacks, or a step the program never waited at (it had
  // ended before), fails the test.
  const Screen &at(const std::string &name) const {
    static const Screen none;
    auto found = steps.find(name);
    if (found == steps.end()) {
      ADD_FAILURE() << "the script has no step \"" << name << "\"";
      return none;
    }
    if (found->second + 1 >= screens.size()) {
      ADD_FAILURE() << "step \"" << name << "\": the program read " << screens.size() - 1
                    << " keys and did not wait for key " << found->second;
      return none;
    }
    return screens[found->second];
  }

  // The screen when the script was used up.
  const Screen &at_end() const { return screens.at(screens.size() - 2); }
  const Screen &after_exit() const { return screens.back(); }
};

namespace app_harness {

inline int snapshot_fd = -1;       // in the child: where the screens go
inline std::string clipboard_path; // and the clipboard's texts
inline const Pc_backend *machine = nullptr;
// Called in the child with the name of a step as the program waits for the
// key after it, before it gets the key: a test puts the program there in a
// state no key leads to (a dialog that cannot be built). Set it before
// run_app and clear it after.
inline std::function<void(const std::string &step)> at_step;
inline std::map<size_t, std::vector<std::string>> step_names; // by key read
inline size_t reads = 0;                                      // so far, in the child

inline void snapshot() {
  unsigned rows = simpc_rows(), columns = simpc_columns();
  std::string cells;
  for (unsigned r = 0; r < rows; r++)
    for (unsigned c = 0; c < columns; c++) {
      Simpc_cell cell = simpc_cell(r, c);
      cells += static_cast<char>(cell.character);
      cells += static_cast<char>(cell.attribute);
    }
  Simpc_cursor cursor = simpc_cursor();
  unsigned char header[6] = {static_cast<unsigned char>(rows),
                             static_cast<unsigned char>(columns),
                             cursor.row,
                             cursor.column,
                             cursor.start,
                             cursor.end};
  if (write(snapshot_fd, header, 6) != 6 ||
      write(snapshot_fd, cells.data(), cells.size()) != static_cast<ssize_t>(cells.size()))
    _exit(99);
}

// The clipboard's texts at exit, each after its length as 8 hex digits.
inline void clipboard_save() {
  FILE *file = fopen(clipboard_path.c_str(), "wb");
  if (file == nullptr)
    _exit(99);
  for (const std::string &text : simpc_clipboard()) {
    fprintf(file, "%08zx", text.size());
    fwrite(text.data(), 1, text.size(), file);
  }
  fclose(file);
}

inline std::vector<std::string> clipboard_from(const std::string &bytes) {
  std::vector<std::string> texts;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    size_t length = std::stoul(bytes.substr(at, 8), nullptr, 16);
    texts.push_back(bytes.substr(at + 8, length));
    at += 8 + length;
  }
  return texts;
}

inline int key_read(uint16_t *code) {
  snapshot();
  if (at_step)
    for (const std::string &name : step_names[reads])
      at_step(name);
  reads++;
  return machine->key_read(code);
}

inline std::string read_all(const std::string &path) {
  std::string bytes;
  FILE *file = fopen(path.c_str(), "rb");
  if (file == nullptr)
    return bytes;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.append(buffer, got);
  fclose(file);
  return bytes;
}

inline std::vector<Screen> screens_from(const std::string &bytes) {
  std::vector<Screen> screens;
  size_t at = 0;
  while (at + 6 <= bytes.size()) {
    unsigned rows = static_cast<unsigned char>(bytes[at]);
    unsigned columns = static_cast<unsigned char>(bytes[at + 1]);
    Simpc_cursor cursor = {static_cast<uint8_t>(bytes[at + 2]), static_cast<uint8_t>(bytes[at + 3]),
                           static_cast<uint8_t>(bytes[at + 4]),
                           static_cast<uint8_t>(bytes[at + 5])};
    at += 6;
    if (at + rows * columns * 2 > bytes.size())
      break;
    Screen screen;
    screen.cursor = cursor;
    for (unsigned r = 0; r < rows; r++) {
      std::string characters, attributes;
      for (unsigned c = 0; c < columns; c++, at += 2) {
        characters += bytes[at];
        attributes += bytes[at + 1];
      }
      screen.rows.push_back(characters);
      screen.attributes.push_back(attributes);
    }
    screens.push_back(screen);
  }
  return screens;
}

// Which key read each step of script comes before.
inline std::map<std::string, size_t> key_reads(const Key_script &script) {
  std::map<std::string, size_t> reads;
  size_t read = 0, code = 0;
  for (const auto &[name, codes_before] : script.steps) {
    for (; code < codes_before && code < script.codes.size(); code++) {
      if (script.codes[code] == PC_EVENT_RESIZE)
        code++;
      if (script.codes[code] != SIMPC_IDLE)
        read++;
    }
    reads[name] = read;
  }
  return reads;
}

} // namespace app_harness

// Runs the program with the catalogue of folder, the options and the key
// script; each PC_EVENT_MOUSE among the keys stands for the next of the mouse reports.
inline App_run run_app(const std::string &folder, const std::vector<std::string> &options,
                       const Key_script &script, const Simpc_config &config = Simpc_config(),
                       const std::vector<Pc_mouse> &mouse = {}) {
  static int runs = 0;
  std::string files = testing::TempDir() + "zorvik_run_" + std::to_string(getpid()) + "_" +
                      std::to_string(++runs) + "_";
  std::string snapshots = files + "screens", output = files + "stdout", errors = files + "stderr",
              clipboard = files + "clipboard";
  App_run run;
  run.steps = app_harness::key_reads(script);
  app_harness::step_names.clear();
  for (const auto &[name, read] : run.steps)
    app_harness::step_names[read].push_back(name);
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    app_harness::snapshot_fd = open(snapshots.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || app_harness::snapshot_fd < 0)
      _exit(98);
    dup2(out, 1);
    dup2(err, 2);
    simpc_install(config);
    const std::vector<uint16_t> &keys = script.codes;
    size_t report = 0;
    for (size_t i = 0; i < keys.size(); i++)
      if (keys[i] == PC_EVENT_RESIZE && i + 1 < keys.size()) {
        simpc_keys_push_resize(keys[i + 1] >> 8, keys[i + 1] & 0xFF);
        i++;
      } else if (keys[i] == SIMPC_IDLE)
        simpc_keys_push_idle();
      else if (keys[i] == PC_EVENT_MOUSE && report < mouse.size())
        simpc_mouse_push(mouse[report++]);
      else
        simpc_keys_push(keys[i]);
    static Pc_backend recording;
    app_harness::machine = pc_backend();
    recording = *app_harness::machine;
    recording.key_read = app_harness::key_read;
    pc_backend_install(&recording);
    atexit(app_harness::snapshot); // runs after the program's own exit routines
    app_harness::clipboard_path = clipboard;
    atexit(app_harness::clipboard_save);
    if (data_directory_set(folder.c_str()) == -1)
      _exit(97);
    std::vector<std::string> arguments = {"zorvik"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char *> argv;
    for (std::string &argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    program_exit(app_run(static_cast<int>(arguments.size()), argv.data()));
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.screens = app_harness::screens_from(app_harness::read_all(snapshots));
  run.output = app_harness::read_all(output);
  run.errors = app_harness::read_all(errors);
  run.clipboard = app_harness::clipboard_from(app_harness::read_all(clipboard));
  for (const std::string &file : {snapshots, output, errors, clipboard})
    std::remove(file.c_str());
  // A sanitizer ends the child with status 1 too: its report must not pass
  // for an ordinary exit.
  EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << run.errors;
  return run;
}

// Key scripts, in the key names of lib/keycode.h.
namespace keys {
// The code of a character key as the keyboard gives it (a letter, a digit,
// the space bar, +); a byte no key makes arrives alone.
inline uint16_t of(char c) { return key_character(c); }
// Not a key: the user waits here until the program has nothing left to do.
inline constexpr uint16_t Idle = SIMPC_IDLE;
// A change of the screen's size at this point of the script (two codes
// that run_app turns into one scripted resize; rows and columns 1 to 255).
inline std::vector<uint16_t> resize(unsigned rows, unsigned columns) {
  return {PC_EVENT_RESIZE, static_cast<uint16_t>(rows << 8 | columns)};
}
// The keys that type text.
inline std::vector<uint16_t> typed(const std::string &text) {
  std::vector<uint16_t> codes;
  for (char c : text)
    codes.push_back(of(c));
  return codes;
}
} // namespace keys

// Joins key scripts and steps: script({{keys::of('m')}, step("browse"),
// keys::typed("ac"), {KEY_ENTER}}). A name given twice fails the test.
inline Key_script script(std::initializer_list<Key_script> parts) {
  Key_script all;
  for (const Key_script &part : parts) {
    for (const auto &[name, codes_before] : part.steps) {
      for (const auto &known : all.steps)
        if (known.first == name)
          ADD_FAILURE() << "two steps named \"" << name << "\"";
      all.steps.push_back({name, all.codes.size() + codes_before});
    }
    all.codes.insert(all.codes.end(), part.codes.begin(), part.codes.end());
  }
  return all;
}

// A simulated PC whose screen has rows x columns (1 to 255 each).
inline Simpc_config screen_sized(unsigned rows, unsigned columns) {
  Simpc_config config;
  config.rows = static_cast<uint8_t>(rows);
  config.columns = static_cast<uint8_t>(columns);
  return config;
}

// Criteria typed into the manufacturer search: NAME first (no And/Or
// second), the other four prompts left empty.
inline Key_script name_criterion(const std::string &name) {
  return script({keys::typed(name), {KEY_ENTER, KEY_ESC}, std::vector<uint16_t>(4, KEY_ENTER)});
}

// Two screens cell for cell, with the cursor's row and whether it shows.
inline void expect_same_screen(const Screen &got, const Screen &wanted, const std::string &what) {
  EXPECT_EQ(got.rows, wanted.rows) << what << "\ngot:\n"
                                   << got.dump() << "wanted:\n"
                                   << wanted.dump();
  EXPECT_EQ(got.attributes, wanted.attributes) << what;
  EXPECT_EQ(got.cursor.row, wanted.cursor.row) << what;
  EXPECT_EQ(got.cursor_shown(), wanted.cursor_shown()) << what;
}

// C pressed on the screen that leading leads to (80 x 25), then next (a key
// that changes nothing but the bottom row): the program put expected on the
// clipboard, and the bottom row said "Copied" until next came, every other
// cell as before.
inline void expect_copied(const std::string &folder, const Key_script &leading, uint16_t next,
                          const std::string &expected) {
  App_run run = run_app(folder, {},
                        script({leading,
                                step("shown"),
                                {key_character('c')},
                                step("copied"),
                                {next},
                                step("next key"),
                                {KEY_ESC, KEY_ESC, key_character('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.clipboard, std::vector<std::string>{expected});
  const Screen &shown = run.at("shown"), &copied = run.at("copied");
  EXPECT_EQ(copied.row(24), std::string(37, ' ') + "Copied" + std::string(37, ' '))
      << copied.dump();
  for (size_t r = 0; r < 24; r++)
    EXPECT_EQ(copied.row(r), shown.row(r)) << "only the bottom row changes";
  EXPECT_EQ(run.at("next key").row(24), shown.row(24)) << "the next key brings the bar back";
}
