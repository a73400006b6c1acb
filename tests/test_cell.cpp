// Cell arrays.
// Suite: CellRun - filling whole cells, characters, attributes and nibbles;
// putting strings with explicit and measured counts, getting them back;
// copying buffers, overlapping in both directions (test names begin
// CellFill, CellString, CellBuffer).
#include "lib/cell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A run of cells with a guard cell on each side, so a helper that writes one
// cell too many (or too few) is caught.
class CellRun : public ::testing::Test {
protected:
  static constexpr int kCells = 6;
  std::array<uint8_t, (kCells + 2) * CELL_BYTES> bytes{};

  void SetUp() override {
    for (int i = 0; i < kCells + 2; ++i) {
      bytes[i * 2] = static_cast<uint8_t>('a' + i);
      bytes[i * 2 + 1] = static_cast<uint8_t>(0x10 + i);
    }
  }
  uint8_t *run() { return bytes.data() + CELL_BYTES; } // first cell after the guard
  uint8_t character(int i) const { return bytes[(i + 1) * 2]; }
  uint8_t attribute(int i) const { return bytes[(i + 1) * 2 + 1]; }
  std::string characters() const {
    std::string s;
    for (int i = -1; i <= kCells; ++i)
      s += static_cast<char>(character(i));
    return s;
  }
  std::vector<int> attributes() const {
    std::vector<int> v;
    for (int i = -1; i <= kCells; ++i)
      v.push_back(attribute(i));
    return v;
  }
};

TEST_F(CellRun, CellFillWholeCells) {
  const uint8_t cell[2] = {'#', 0x4E};
  cell_put_cell(run(), cell, 3);
  EXPECT_EQ(characters(), "a###efgh");
  EXPECT_EQ(attributes(), (std::vector<int>{0x10, 0x4E, 0x4E, 0x4E, 0x14, 0x15, 0x16, 0x17}));
}

TEST_F(CellRun, CellFillCountZeroChangesNothing) {
  const uint8_t cell[2] = {'#', 0x4E};
  const auto before = bytes;
  cell_put_cell(run(), cell, 0);
  cell_put_character(run(), '#', 0);
  cell_put_attribute(run(), 0x4E, 0);
  cell_put_foreground(run(), 0x0F, 0);
  cell_put_background(run(), 0x0F, 0);
  cell_put_buffer(run(), run() + 2, 0);
  EXPECT_EQ(bytes, before);
}

TEST_F(CellRun, CellFillCharacterKeepsAttributes) {
  cell_put_character(run(), 0xC4, 2);
  EXPECT_EQ(character(0), 0xC4);
  EXPECT_EQ(character(1), 0xC4);
  EXPECT_EQ(character(2), 'd');
  EXPECT_EQ(attributes(), (std::vector<int>{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}));
}

TEST_F(CellRun, CellFillNibbles) {
  struct Case {
    const char *name;
    void (*put)(uint8_t *, uint8_t, uint16_t);
    uint8_t value;
    uint8_t start;
    uint8_t expected;
  };
  const Case cases[] = {
      {"attribute", cell_put_attribute, 0x1A, 0x70, 0x1A},
      {"foreground uses the low nibble only", cell_put_foreground, 0x1A, 0x70, 0x7A},
      {"foreground keeps blink", cell_put_foreground, 0x01, 0xF7, 0xF1},
      {"background uses the low nibble only", cell_put_background, 0x1A, 0x07, 0xA7},
      {"background keeps the foreground", cell_put_background, 0xF0, 0x3C, 0x0C},
  };
  for (const Case &c : cases) {
    SetUp();
    for (int i = 0; i < kCells; ++i)
      run()[i * 2 + 1] = c.start;
    c.put(run(), c.value, kCells - 1);
    for (int i = 0; i < kCells - 1; ++i)
      EXPECT_EQ(attribute(i), c.expected) << c.name << " cell " << i;
    EXPECT_EQ(attribute(kCells - 1), c.start) << c.name << ": one cell past the count";
    EXPECT_EQ(characters(), "abcdefgh") << c.name;
  }
}

TEST_F(CellRun, CellStringCounts) {
  struct Case {
    const char *text;
    uint16_t count;
    const char *expected;
  };
  const Case cases[] = {
      {"XYZ", 0, "aXYZefgh"},   // measured: exactly the text, not its zero
      {"", 0, "abcdefgh"},      // measured empty text: nothing changes
      {"XYZW", 2, "aXYdefgh"},  // explicit count cuts the text
      {"X\0Y", 3, "aX\0Yefgh"}, // an explicit count is used in full
  };
  for (const Case &c : cases) {
    SetUp();
    cell_put_string(run(), c.text, c.count);
    EXPECT_EQ(characters(), std::string(c.expected, 8)) << '"' << c.text << "\" count " << c.count;
    EXPECT_EQ(attributes(), (std::vector<int>{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}));
  }
}

TEST_F(CellRun, CellStringGetAddsNoTerminator) {
  char text[6];
  std::memset(text, '*', sizeof text);
  cell_get_string(run() + 2, text, 4);
  EXPECT_EQ(std::string(text, 6), "cdef**");
}

TEST_F(CellRun, CellBufferOverlap) {
  struct Case {
    const char *name;
    int target; // cell index within the run
    int source;
    uint16_t count;
    const char *expected;
  };
  const Case cases[] = {
      {"shift right by one does not smear", 1, 0, 4, "abbcdegh"},
      {"shift left by one", 0, 1, 4, "acdeffgh"},
      {"onto itself", 0, 0, 6, "abcdefgh"},
      {"disjoint", 4, 0, 2, "abcdebch"},
  };
  for (const Case &c : cases) {
    SetUp();
    cell_put_buffer(run() + c.target * 2, run() + c.source * 2, c.count);
    EXPECT_EQ(characters(), c.expected) << c.name;
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(attribute(c.target + i), 0x11 + c.source + i) << c.name << " cell " << i;
  }
}

} // namespace
