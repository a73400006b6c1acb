// Bytes the program sends to a real terminal per keystroke, against the
// cells the keystroke changed on the terminal's screen: the real program in
// a pseudo-terminal (the end-to-end harness, libvterm decoding its output as
// xterm would show it), on the synthetic catalogues of bench/bench_data.h.
//
// A copy of the program is put beside each catalogue, since it reads the
// catalogue from its own folder. Each benchmark reaches a screen, then sends
// one key `units` times, waiting after each until the program waits for the
// next; it counts the bytes that came (less the harness's idle marker) and
// the cells whose character or colours differ from before the key. A cell
// costs at least one byte (three for a line-drawing character in UTF-8), so
// bytes per changed cell near 1 to 3 is all but the minimum; the first
// frame (the whole screen) is shown for comparison.
//
// Two more check that lists longer than 16 bits count are listed whole: End
// in the manufacturer list, and PgDn to the end of a broad search, must show
// the last entry (`shown` 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "db/links.h"
#include "platform/term.h"
#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int ROWS = 25, COLUMNS = 80;

// The program, copied beside the catalogue of n (when it is not there yet or
// is older than the one built).
fs::path program_for(long n) {
  fs::path dir = bench_catalogue_dir(n);
  fs::path built = ZORVIK_BIN_DIR "/zorvik", copy = dir / "zorvik";
  if (!fs::exists(copy) || fs::last_write_time(copy) < fs::last_write_time(built))
    fs::copy_file(built, copy, fs::copy_options::overwrite_existing);
  return copy;
}

struct Cells {
  std::vector<std::string> texts;
  std::vector<int> colours;
};

Cells cells_of(const E2e_terminal &term) {
  Cells cells;
  for (int r = 0; r < ROWS; r++)
    for (int c = 0; c < COLUMNS; c++) {
      E2e_cell cell = term.cell(r, c);
      cells.texts.push_back(cell.text);
      cells.colours.push_back(cell.foreground * 64 + cell.background * 4 + cell.bold * 2 +
                              cell.reverse);
    }
  return cells;
}

long cells_changed(const Cells &before, const Cells &after) {
  long changed = 0;
  for (size_t i = 0; i < before.texts.size(); i++)
    changed += before.texts[i] != after.texts[i] || before.colours[i] != after.colours[i];
  return changed;
}

// A key as the harness sends it: a named key, or a character.
struct Key {
  VTermKey key;
  char character;
};
constexpr Key character(char c) { return {VTERM_KEY_NONE, c}; }
constexpr Key named(VTermKey k) { return {k, 0}; }

void send(E2e_terminal &term, const Key &key) {
  if (key.key != VTERM_KEY_NONE)
    term.send_key(key.key);
  else
    term.send_character(static_cast<unsigned char>(key.character));
}

void measure(benchmark::State &state, const std::vector<Key> &prefix, const std::vector<Key> &unit,
             int units, const E2e_options &terminal = {}) {
  fs::path program = program_for(state.range(0));
  const size_t marker = sizeof TERM_IDLE_MARKER - 1;
  double bytes = 0, changed = 0, first_frame = 0;
  for (auto _ : state) {
    E2e_options options = terminal;
    options.rows = ROWS;
    options.columns = COLUMNS;
    E2e_terminal term({program.string()}, options);
    if (!term.started() || !term.wait_idle()) {
      state.SkipWithError("the program did not start");
      return;
    }
    first_frame = static_cast<double>(term.output().size() - marker);
    for (const Key &key : prefix) {
      send(term, key);
      if (!term.wait_idle()) {
        state.SkipWithError("no screen after a key of the prefix");
        return;
      }
    }
    for (int u = 0; u < units; u++)
      for (const Key &key : unit) {
        Cells before = cells_of(term);
        size_t sent = term.output().size();
        send(term, key);
        if (!term.wait_idle()) {
          state.SkipWithError("no screen after a measured key");
          return;
        }
        bytes += static_cast<double>(term.output().size() - sent - marker);
        changed += static_cast<double>(cells_changed(before, cells_of(term)));
      }
  }
  double keys = static_cast<double>(state.iterations()) * units * static_cast<double>(unit.size());
  state.counters["bytes_per_key"] = bytes / keys;
  state.counters["cells_changed_per_key"] = changed / keys;
  state.counters["bytes_per_changed_cell"] = changed > 0 ? bytes / changed : 0;
  state.counters["first_frame_bytes"] = first_frame;
}

void sizes_of(benchmark::internal::Benchmark *b) {
  for (long n : bench_sizes)
    b->Arg(n);
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}

const std::vector<Key> to_manufacturers = {named(VTERM_KEY_ENTER), character('m')};

void BM_BrowseNext(benchmark::State &state) {
  measure(state, to_manufacturers, {character('n')}, 40);
}
BENCHMARK(BM_BrowseNext)->Apply(sizes_of);

void BM_ListPageDown(benchmark::State &state) {
  std::vector<Key> prefix = to_manufacturers;
  prefix.push_back(character('l'));
  measure(state, prefix, {named(VTERM_KEY_PAGEDOWN)}, 40);
}
BENCHMARK(BM_ListPageDown)->Apply(sizes_of);

void BM_ListDown(benchmark::State &state) {
  std::vector<Key> prefix = to_manufacturers;
  prefix.push_back(character('l'));
  measure(state, prefix, {named(VTERM_KEY_DOWN)}, 40);
}
BENCHMARK(BM_ListDown)->Apply(sizes_of);

// Downs past the list's last line, each scrolling the list by one line: with
// xterm's scroll region, and with the same terminal described without one
// (a terminfo entry compiled for the run), so the two figures compare.
E2e_options without_scroll_region() {
  fs::path dir = fs::path(ZORVIK_BENCH_DATA_DIR) / "terminfo";
  fs::path source = dir / "noregion.src";
  fs::create_directories(dir);
  if (FILE *file = fopen(source.c_str(), "w")) {
    fputs("xterm-noregion|xterm-256color without a scroll region,\n\tcsr@, use=xterm-256color,\n",
          file);
    fclose(file);
  }
  std::string command = "tic -x -o '" + dir.string() + "' '" + source.string() + "' 2>/dev/null";
  E2e_options options;
  if (system(command.c_str()) == 0) {
    options.term = "xterm-noregion";
    options.environment = {"TERMINFO=" + dir.string()};
  }
  return options;
}

void list_scrolls(benchmark::State &state, const E2e_options &terminal) {
  std::vector<Key> prefix = to_manufacturers;
  prefix.push_back(character('l'));
  for (int i = 0; i < 17; i++)
    prefix.push_back(named(VTERM_KEY_DOWN)); // to the last line, and one more
  measure(state, prefix, {named(VTERM_KEY_DOWN)}, 40, terminal);
}

void BM_ListDownScrolls(benchmark::State &state) { list_scrolls(state, {}); }
BENCHMARK(BM_ListDownScrolls)->Apply(sizes_of);

void BM_ListDownScrollsWithoutRegion(benchmark::State &state) {
  E2e_options terminal = without_scroll_region();
  if (terminal.term != "xterm-noregion") {
    state.SkipWithError("tic could not compile the terminal description");
    return;
  }
  list_scrolls(state, terminal);
}
BENCHMARK(BM_ListDownScrollsWithoutRegion)->Apply(sizes_of);

// A type-ahead letter and the Backspace that takes it back.
void BM_ListTypeAheadLetter(benchmark::State &state) {
  std::vector<Key> prefix = to_manufacturers;
  prefix.push_back(character('l'));
  std::vector<Key> unit;
  for (char c : std::string("bcdgkmpstw")) {
    unit.push_back(character(c));
    unit.push_back(named(VTERM_KEY_BACKSPACE));
  }
  measure(state, prefix, unit, 2);
}
BENCHMARK(BM_ListTypeAheadLetter)->Apply(sizes_of);

// ------------------------------------------------------------ whole lists

// Whether some row of the screen shows text.
bool screen_shows(const E2e_terminal &term, const std::string &text) {
  for (int r = 0; r < ROWS; r++)
    if (term.row_text(r).find(text) != std::string::npos)
      return true;
  return false;
}

// A manufacturer as its list line starts: the name cut to 29 characters.
std::string list_name(Dfile &manufs, int32_t record) {
  Manuf_record m;
  records_read(manufs, record, m);
  return std::string(m.name).substr(0, 29);
}

bool name_contains(Dfile &manufs, int32_t record, const char *capitals) {
  Manuf_record m;
  records_read(manufs, record, m);
  for (char *p = m.name; *p != '\0'; p++)
    if (*p >= 'a' && *p <= 'z')
      *p = static_cast<char>(*p - 'a' + 'A');
  return strstr(m.name, capitals) != nullptr;
}

struct Whole_list {
  Index manuf1;
  Dfile manufs;
  explicit Whole_list(const fs::path &dir) {
    manuf1.open_path((dir / "manuf1.idx").c_str());
    manufs.open_path((dir / "manuf.dat").c_str(), MANUF_RECORD_SIZE);
  }
};

// Sends keys, each waited for; false when one brings no screen.
bool send_all(E2e_terminal &term, const std::vector<Key> &keys) {
  for (const Key &key : keys) {
    send(term, key);
    if (!term.wait_idle())
      return false;
  }
  return true;
}

void BM_ListEndShowsTheLastEntry(benchmark::State &state) {
  fs::path program = program_for(state.range(0));
  Whole_list list(program.parent_path());
  std::string last = list_name(list.manufs, list.manuf1.get(INDEX_LAST, 1));
  bool shown = false;
  for (auto _ : state) {
    E2e_terminal term({program.string()});
    std::vector<Key> keys = to_manufacturers;
    keys.insert(keys.end(), {character('l'), named(VTERM_KEY_END)});
    if (!term.wait_idle() || !send_all(term, keys)) {
      state.SkipWithError("no screen after a key");
      return;
    }
    shown = screen_shows(term, last);
  }
  state.counters["entries"] = list.manuf1.count;
  state.counters["shown"] = shown;
}
BENCHMARK(BM_ListEndShowsTheLastEntry)->Apply(sizes_of);

// NAME contains E (three names in four), then PgDn until the search has
// listed every match: the last match in name order is on the screen.
void BM_SearchListsTheLastMatch(benchmark::State &state) {
  fs::path program = program_for(state.range(0));
  Whole_list list(program.parent_path());
  long matches = 0;
  int32_t last = -1;
  for (int32_t r = list.manuf1.get(INDEX_FIRST, 1); r != -1; r = list.manuf1.get(INDEX_NEXT, 1))
    if (name_contains(list.manufs, r, "E")) {
      matches++;
      last = r;
    }
  std::string last_name = list_name(list.manufs, last);
  std::vector<Key> keys = {named(VTERM_KEY_ENTER), character('s'),         character('m'),
                           character('e'),         named(VTERM_KEY_ENTER), named(VTERM_KEY_ESCAPE)};
  for (int group = 0; group < 4; group++)
    keys.push_back(named(VTERM_KEY_ENTER));
  keys.push_back(character('y'));
  for (long listed = 0; listed <= matches; listed += 17)
    keys.push_back(named(VTERM_KEY_PAGEDOWN));
  bool shown = false;
  for (auto _ : state) {
    E2e_terminal term({program.string()});
    if (!term.wait_idle() || !send_all(term, keys)) {
      state.SkipWithError("no screen after a key");
      return;
    }
    shown = screen_shows(term, last_name);
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["shown"] = shown;
}
BENCHMARK(BM_SearchListsTheLastMatch)->Apply(sizes_of);

// ------------------------------------------------------------ counts

// Runs grep -c text path with its output to a file (to /dev/null grep stops
// at its first match): the wall time in seconds.
double grep_count(const std::string &text, const fs::path &path) {
  fs::path out = fs::temp_directory_path() / "bench_pty_grep_count";
  std::string command = "grep -c '" + text + "' '" + path.string() + "' > '" + out.string() + "'";
  auto start = std::chrono::steady_clock::now();
  int status = system(command.c_str());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::remove(out);
  return status == -1 ? -1 : seconds;
}

// A dense product search (NAME contains E) through the terminal: Y, then the
// first page of the list on the screen, then the count on its bottom line,
// which the program finds while it waits for keys. The time from the first
// page to the count, against `grep -c E products.dat` in the same run (it
// counts the NUL-separated stretches holding an E, reading the whole file;
// `sh -c` and the redirection add about a millisecond).
void BM_DenseCountAfterFirstPage(benchmark::State &state) {
  fs::path program = program_for(state.range(0));
  std::vector<Key> keys = {named(VTERM_KEY_ENTER), character('s'),         character('p'),
                           character('e'),         named(VTERM_KEY_ENTER), named(VTERM_KEY_ESCAPE)};
  for (int group = 0; group < 3; group++)
    keys.push_back(named(VTERM_KEY_ENTER));
  double first_page = 0, count = 0, grep = 0;
  bool counted = false;
  for (auto _ : state) {
    E2e_terminal term({program.string()});
    if (!term.wait_idle() || !send_all(term, keys)) {
      state.SkipWithError("no screen after a key");
      return;
    }
    size_t sent = term.output().size();
    auto start = std::chrono::steady_clock::now();
    send(term, character('y'));
    if (!term.wait_output(" Product Search List ", sent)) {
      state.SkipWithError("no result list");
      return;
    }
    auto shown = std::chrono::steady_clock::now();
    if (!term.wait_idle(60000)) {
      state.SkipWithError("the list never waited for a key");
      return;
    }
    auto done = std::chrono::steady_clock::now();
    counted = screen_shows(term, " records match ");
    first_page += std::chrono::duration<double>(shown - start).count();
    count += std::chrono::duration<double>(done - shown).count();
    state.SetIterationTime(std::chrono::duration<double>(done - shown).count());
    grep += grep_count("E", program.parent_path() / "products.dat");
  }
  double n = static_cast<double>(state.iterations());
  state.counters["first_page_ms"] = first_page / n * 1e3;
  state.counters["count_ms"] = count / n * 1e3;
  state.counters["grep_ms"] = grep / n * 1e3;
  state.counters["ratio"] = count / grep;
  state.counters["counted"] = counted;
}
BENCHMARK(BM_DenseCountAfterFirstPage)
    ->Apply(sizes_of)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
