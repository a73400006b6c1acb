// The terminal output writer on an 80 x 25 screen of the kind the program
// shows: a title bar, a shaded backdrop, a double-framed form with labels and
// values in their own colours, a list window and the help bar. Each
// benchmark reports the bytes one render sends ("bytes") beside its time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/term_output.h"
#include "tests/term_caps.h"

namespace {

constexpr uint16_t ROWS = 25;
constexpr uint16_t COLUMNS = 80;

Term_caps caps_of(uint8_t colors, bool utf8) {
  return term_caps_xterm(colors, utf8, utf8 ? "" : "jklmnqtuvwxa0");
}

class Screen {
public:
  Screen() : cells_(ROWS * COLUMNS * 2) {}

  void fill(int row, int column, int height, int width, uint8_t character, uint8_t attribute) {
    for (int r = row; r < row + height; ++r)
      for (int c = column; c < column + width; ++c)
        set(r, c, character, attribute);
  }

  void text(int row, int column, const char *text, uint8_t attribute) {
    for (int i = 0; text[i]; ++i)
      set(row, column + i, static_cast<uint8_t>(text[i]), attribute);
  }

  void frame(int row, int column, int height, int width, uint8_t attribute) {
    fill(row, column, 1, width, 0xCD, attribute);
    fill(row + height - 1, column, 1, width, 0xCD, attribute);
    fill(row, column, height, 1, 0xBA, attribute);
    fill(row, column + width - 1, height, 1, 0xBA, attribute);
    set(row, column, 0xC9, attribute);
    set(row, column + width - 1, 0xBB, attribute);
    set(row + height - 1, column, 0xC8, attribute);
    set(row + height - 1, column + width - 1, 0xBC, attribute);
    fill(row + 1, column + 1, height - 2, width - 2, ' ', attribute);
  }

  void set(int row, int column, uint8_t character, uint8_t attribute) {
    cells_[(row * COLUMNS + column) * 2] = character;
    cells_[(row * COLUMNS + column) * 2 + 1] = attribute;
  }

  const uint8_t *cells() const { return cells_.data(); }

private:
  std::vector<uint8_t> cells_;
};

Screen typical_screen() {
  Screen s;
  s.fill(0, 0, ROWS, COLUMNS, 0xB0, 0x17);
  s.fill(0, 0, 1, COLUMNS, ' ', 0x70);
  s.text(0, 2, "Zorvik - Manufacturers", 0x70);
  s.frame(2, 1, 14, 60, 0x1F);
  const char *labels[] = {
      "Company:", "Address:", "", "", "800:", "Reg:", "Fax:", "BBS:", "Sup:", "Type:", "Comment:"};
  const char *values[] = {"Brindlewood Data Systems",
                          "1200 Harbor Lane",
                          "Suite 40",
                          "Millbrook, ZZ 00000",
                          "555-0100",
                          "555-0101",
                          "555-0102",
                          "555-0103",
                          "555-0104",
                          "SD",
                          "Makes fine imaginary software"};
  for (int i = 0; i < 11; ++i) {
    s.text(3 + i, 3, labels[i], 0x1E);
    s.text(3 + i, 13, values[i], 0x1B);
  }
  s.frame(16, 1, 7, 60, 0x30);
  s.text(17, 3, "Quill Writer 2        DOS    Editor     199.00", 0x30);
  s.text(18, 3, "Quill Writer 3        DOS    Editor     249.00", 0x4F);
  s.text(19, 3, "Quill Sheets          DOS    Spreadsheet 99.00", 0x30);
  s.fill(ROWS - 1, 0, 1, COLUMNS, ' ', 0x70);
  s.text(ROWS - 1, 1, "PgDn Next  PgUp Prev  F Find  S Search  Esc Exit", 0x70);
  return s;
}

struct Render {
  Term_caps caps;
  std::vector<uint8_t> shown = std::vector<uint8_t>(ROWS * COLUMNS * 2);
  std::vector<char> buffer = std::vector<char>(term_output_capacity(ROWS, COLUMNS));
  Term_display display = {};

  explicit Render(Term_caps c) : caps(c) {
    display.cells = shown.data();
    display.rows = ROWS;
    display.columns = COLUMNS;
    term_output_reset(&display);
  }

  size_t run(const Screen &screen, Term_cursor cursor) {
    Term_buffer out = {buffer.data(), 0, buffer.size(), false};
    term_output_render(&caps, &display, screen.cells(), cursor, ROWS, COLUMNS, &out);
    return out.length;
  }
};

constexpr Term_cursor NO_CURSOR = {0, 0, TERM_CURSOR_HIDDEN};
// The cursor in an edit field, where it stands while the user types: every
// change elsewhere costs the way there and back.
constexpr Term_cursor EDIT_CURSOR = {3, 37, TERM_CURSOR_UNDERLINE};

// Renders screens a and b in turn, so every render sends what differs
// between them.
void alternate_between(benchmark::State &state, Term_caps caps, const Screen &a, const Screen &b,
                       Term_cursor cursor) {
  Render render(caps);
  render.run(a, cursor);
  size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    bytes = render.run(flip ? a : b, cursor);
    flip = !flip;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Alternates between two screens that differ as the change under test does.
void alternate(benchmark::State &state, Term_caps caps, void (*change)(Screen *)) {
  Screen a = typical_screen();
  Screen b = a;
  change(&b);
  alternate_between(state, caps, a, b, EDIT_CURSOR);
}

void one_cell(Screen *s) { s->set(12, 40, 'X', 0x1B); }
void one_row(Screen *s) { s->text(18, 3, "Quill Writer 3        DOS    Editor     249.00", 0x30); }

void BM_OneCell(benchmark::State &state) { alternate(state, caps_of(16, true), one_cell); }
void BM_OneRow(benchmark::State &state) { alternate(state, caps_of(16, true), one_row); }

void full_repaint(benchmark::State &state, Term_caps caps) {
  Screen screen = typical_screen();
  Render render(caps);
  size_t bytes = 0;
  for (auto _ : state) {
    term_output_reset(&render.display);
    bytes = render.run(screen, NO_CURSOR);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_FullRepaint(benchmark::State &state) { full_repaint(state, caps_of(16, true)); }
void BM_FullRepaintEightColours(benchmark::State &state) { full_repaint(state, caps_of(8, true)); }
void BM_FullRepaintAlternateCharacterSet(benchmark::State &state) {
  full_repaint(state, caps_of(16, false));
}

void BM_NothingChanged(benchmark::State &state) {
  Screen screen = typical_screen();
  Render render(caps_of(16, true));
  render.run(screen, NO_CURSOR);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = render.run(screen, NO_CURSOR);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The manufacturer list as a Down past its last line leaves it: a 17-line
// list window over the form, its lines starting at item `first`, the
// highlight on the last line.
Screen list_screen(int first) {
  Screen s = typical_screen();
  s.frame(2, 1, 21, 76, 0x1F);
  for (int line = 0; line < 17; ++line) {
    char text[80];
    int item = first + line;
    snprintf(text, sizeof text, " %-29s\xB3(800) 555-%04d\xB3%-27s ",
             item % 2 ? "Quill Data" : "Bramble Systems", item,
             item % 3 ? "Marrowdale, OR 97901" : "Pellory, CA 95991");
    s.text(4 + line, 3, text, line == 16 ? 0x70 : 0x1E);
  }
  s.set(5 + first % 15, 77, 0xDB, 0x1F); // the scroll bar's thumb
  return s;
}

// A Down that scrolls the list by one line, then the Up that scrolls it
// back, in turn: bytes per render with the terminal's scroll region and
// without one, in the same run.
void list_scroll(benchmark::State &state, uint8_t scroll) {
  Term_caps caps = caps_of(16, true);
  caps.scroll = scroll;
  alternate_between(state, caps, list_screen(20), list_screen(21), NO_CURSOR);
}

void BM_ListScrollWithRegion(benchmark::State &state) { list_scroll(state, TERM_SCROLL_LINES); }
void BM_ListScrollWithoutRegion(benchmark::State &state) { list_scroll(state, TERM_SCROLL_NONE); }

} // namespace

BENCHMARK(BM_ListScrollWithRegion);
BENCHMARK(BM_ListScrollWithoutRegion);
BENCHMARK(BM_OneCell);
BENCHMARK(BM_OneRow);
BENCHMARK(BM_FullRepaint);
BENCHMARK(BM_FullRepaintEightColours);
BENCHMARK(BM_FullRepaintAlternateCharacterSet);
BENCHMARK(BM_NothingChanged);
