// Key index files.
// Suites: IndexFile (opening: header, key sizes, counts, missing files; the
// five get modes, ends of the index, bad modes, the uncached read; where the
// 50-entry window lands and what a step costs in file reads; finding texts and
// numbers, the tie rules, the number shortcut; small indexes of no or one
// entry; bad files made by patching a good fixture; what a look at every entry
// noted, forgotten once the file changes), IndexFirstFrom (the walk
// to the first entry not below a text).
#include "db/index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/helpers.h"

struct IndexFile : testing::Test {
  void SetUp() override {
    folder = test_folder();
    ASSERT_EQ(data_directory_set(folder.c_str()), 0);
  }
  // Writes name.idx and opens it into index; the open's result.
  int16_t make(Index &index, const std::string &name, const std::string &bytes) {
    write_bytes(folder + name + ".idx", bytes);
    return index.open(name.c_str());
  }
  std::vector<std::string> &reports() { return Report_capture::reports(); }
  std::string folder;
  Report_capture capture;
};

// Number keys 0, 10, 20, ... for count entries: entry i refers to record i + 1.
static std::string tens(int count, int32_t key_size = 4) {
  std::vector<int32_t> numbers;
  for (int i = 0; i < count; i++)
    numbers.push_back(10 * i);
  return index_bytes(key_size, number_entries(numbers));
}

TEST_F(IndexFile, OpenReadsHeaderAndCount) {
  struct Case {
    std::string bytes;
    int16_t result;
    int32_t count;
    const char *warning;
  };
  const Case cases[] = {
      {le32(8), 0, 0, nullptr}, // header only
      {tens(3, 8), 0, 3, nullptr},
      {tens(3, 8) + "xyz", 0, 3, nullptr}, // partial entry ignored
      {index_bytes(200, text_entries({"A", "B"})), 0, 2, nullptr},
      {index_bytes(1, text_entries({"A"})), 0, 1, nullptr},
      {le32(0), -1, 0, "Warning: Index::open: illegal key size"},
      {le32(201), -1, 0, "Warning: Index::open: illegal key size"},
      {le32(-4) + tens(3), -1, 0, "Warning: Index::open: illegal key size"},
      {le32(INT32_MAX), -1, 0, "Warning: Index::open: illegal key size"},
      {std::string("\x04\x00", 2), -1, 0, "Warning: Index::open: illegal key size"},
      {"", -1, 0, "Warning: Index::open: illegal key size"},
  };
  for (const Case &c : cases) {
    reports().clear();
    Index index;
    EXPECT_EQ(make(index, "manuf1", c.bytes), c.result);
    EXPECT_EQ(index.count, c.count);
    EXPECT_EQ(index.position, 0);
    if (c.warning == nullptr) {
      EXPECT_TRUE(reports().empty());
    } else {
      ASSERT_EQ(reports().size(), 1u);
      EXPECT_EQ(reports()[0], c.warning);
      EXPECT_EQ(index.stream, nullptr) << "a failed open leaves nothing open";
    }
  }
}

TEST_F(IndexFile, MissingFileWarnsWithTheSystemError) {
  Index index;
  EXPECT_EQ(index.open("prod1"), -1);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0], "Warning: Index::open: Problem openinig index file\nDOS Error: 2");
}

TEST_F(IndexFile, GetModes) {
  struct Case {
    int32_t mode;
    int32_t result;
    int32_t position;
  };
  const Case script[] = {
      {INDEX_CURRENT, 1, 0}, {INDEX_NEXT, 2, 1},
      {INDEX_LAST, 5, 4},    {INDEX_NEXT, -1, 4},
      {INDEX_CURRENT, 5, 4}, {INDEX_PREVIOUS, 4, 3},
      {INDEX_FIRST, 1, 0},   {INDEX_PREVIOUS, -1, 0},
      {INDEX_NEXT, 2, 1},    {5, -1, 1},
      {-1, -1, 1},           {INDEX_CURRENT, 2, 1},
  };
  for (int16_t use_cache : {int16_t{1}, int16_t{0}}) {
    Index index;
    ASSERT_EQ(make(index, "manuf3", tens(5)), 0);
    for (const Case &c : script) {
      EXPECT_EQ(index.get(c.mode, use_cache), c.result)
          << "mode " << c.mode << " cache " << use_cache;
      EXPECT_EQ(index.position, c.position) << "mode " << c.mode << " cache " << use_cache;
      EXPECT_EQ(records_key_number(reinterpret_cast<unsigned char *>(index.key)),
                10 * index.position)
          << "entry and position agree";
    }
    if (use_cache == 0) {
      EXPECT_EQ(index.cache_first, -1) << "uncached reads leave the window empty";
    }
  }
  reports().clear();
  Index index;
  ASSERT_EQ(make(index, "manuf3", tens(5)), 0);
  EXPECT_EQ(index.get(5, 1), -1);
  EXPECT_EQ(reports(), std::vector<std::string>{"Warning: Index::get: Illegal mode"});
}

TEST_F(IndexFile, PosSetRange) {
  Index index;
  ASSERT_EQ(make(index, "prod2", tens(5)), 0);
  struct Case {
    int32_t p;
    int32_t result;
  };
  const Case cases[] = {{0, 1},   {4, 5},          {2, 3},         {5, -1},
                        {-1, -1}, {INT32_MAX, -1}, {INT32_MIN, -1}};
  for (const Case &c : cases) {
    reports().clear();
    int32_t before = index.position;
    EXPECT_EQ(index.pos_set(c.p), c.result) << c.p;
    if (c.result == -1) {
      EXPECT_EQ(reports(),
                std::vector<std::string>{"Warning: Index::pos_set: Illegal position requested"});
      EXPECT_EQ(index.position, before);
    } else {
      EXPECT_EQ(index.position, c.p);
    }
  }
}

TEST_F(IndexFile, WindowPlacement) {
  Index index;
  ASSERT_EQ(make(index, "manuf1", tens(120)), 0);
  struct Case {
    int32_t p;
    int32_t first;
    int32_t last;
  };
  const Case cases[] = {
      {0, 0, 49},     // first load: p starts the window
      {49, 0, 49},    // inside
      {50, 50, 99},   // forward
      {100, 70, 119}, // forward, stopped by the end
      {69, 20, 69},   // back: p ends the window
      {10, 0, 49},    // back, stopped by the start
      {119, 70, 119},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(index.pos_set(c.p), c.p + 1);
    EXPECT_EQ(index.cache_first, c.first) << "after " << c.p;
    EXPECT_EQ(index.cache_last, c.last) << "after " << c.p;
  }
}

TEST_F(IndexFile, SmallIndexLoadsWhole) {
  Index index;
  ASSERT_EQ(make(index, "phone1", tens(30)), 0);
  index.pos_set(17);
  EXPECT_EQ(index.cache_first, 0);
  EXPECT_EQ(index.cache_last, 29);
  long reads = index.reads;
  for (int32_t p = 0; p < 30; p++)
    EXPECT_EQ(index.pos_set(p), p + 1);
  EXPECT_EQ(index.reads, reads);
}

TEST_F(IndexFile, FortyNineStepsAfterAMoveReadNothing) {
  Index index;
  ASSERT_EQ(make(index, "manuf1", tens(500)), 0);
  struct Case {
    int32_t start;
    int32_t mode;
  };
  const Case cases[] = {
      {100, INDEX_NEXT}, {400, INDEX_PREVIOUS}, {0, INDEX_NEXT}, {499, INDEX_PREVIOUS}};
  for (const Case &c : cases) {
    if (c.mode == INDEX_PREVIOUS)
      index.get(INDEX_LAST, 1); // so that the move below goes back
    index.pos_set(c.start);     // a move: one window read
    long reads = index.reads;
    for (int step = 0; step < 49; step++)
      ASSERT_NE(index.get(c.mode, 1), -1);
    EXPECT_EQ(index.reads, reads) << "from " << c.start;
    ASSERT_NE(index.get(c.mode, 1), -1); // the 50th leaves the window
    EXPECT_EQ(index.reads, reads + 1) << "from " << c.start;
  }
}

TEST_F(IndexFile, UncachedReadLeavesTheWindow) {
  Index index;
  ASSERT_EQ(make(index, "manuf1", tens(200)), 0);
  index.pos_set(10);
  long reads = index.reads;
  EXPECT_EQ(index.pos_set(150), 151);
  EXPECT_EQ(index.get(INDEX_PREVIOUS, 0), 150);
  EXPECT_EQ(index.cache_first, 150);
  EXPECT_EQ(index.cache_last, 199);
  EXPECT_EQ(index.reads, reads + 2);
}

// Text keys of 8 bytes; entry i refers to record i + 1.
static std::string texts(const std::vector<std::string> &keys) {
  return index_bytes(8, text_entries(keys));
}

TEST_F(IndexFile, FindTextResultsAndTies) {
  struct Case {
    std::vector<std::string> keys;
    std::string sought;
    int32_t position;
  };
  const Case cases[] = {
      {{"ALPHA", "BETA", "DELTA", "GAMMA"}, "DELTA", 2},
      {{"ALPHA", "BETA", "DELTA", "GAMMA"}, "CHI", 2},      // first greater key
      {{"ALPHA", "BETA", "DELTA", "GAMMA"}, "ZETA", 3},     // beyond all: last
      {{"ALPHA", "BETA", "DELTA", "GAMMA"}, "AA", 0},       // before all: first
      {{"ALPHA", "BETA", "DELTA", "GAMMA"}, "beta \t ", 1}, // case and trailing blanks
      {{"ALPHA", "BETA", "DELTA", "GAMMA"}, " BETA", 0},    // leading blanks count
      {{"ALPHA", "BETA", "DELTA", "GAMMA"}, "BETA", 1},
      {{"ALPHA", "BETA", "DELTA", "GAMMA"}, "", 0},
      // A probe hits the run: it stays on that entry (here the run's last).
      {{"A", "A", "A", "B", "B", "C", "C", "C"}, "B", 4},
      // No probe hits the run, the last probe below it: the run's first.
      {{"A", "B", "C", "D", "E", "F", "F"}, "F", 5},
      // No probe hits the run, the last probe above it: the run's last.
      {{"F", "F", "G", "H", "I", "J", "K"}, "F", 1},
      {{"\x81"
        "A",
        "\xE9"
        "B",
        "Z"},
       "\xE9"
       "b",
       1}, // bytes above 127 unsigned
  };
  for (const Case &c : cases) {
    Index index;
    ASSERT_EQ(make(index, "manuf1", texts(c.keys)), 0);
    EXPECT_EQ(index.find(c.sought.c_str()), c.position + 1) << "'" << c.sought << "'";
    EXPECT_EQ(index.position, c.position) << "'" << c.sought << "'";
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(IndexFile, FindTextComparesTheFirst79Characters) {
  std::string long_key(90, 'Q');
  std::vector<Index_entry> entries = {{1, "P"}, {2, std::string(79, 'Q')}, {3, long_key}, {4, "R"}};
  Index index;
  ASSERT_EQ(make(index, "prod2", index_bytes(100, entries)), 0);
  std::string sought(100, 'q');
  EXPECT_EQ(index.find(sought.c_str()), 2) << "cut to 79, equal to the 79-character key";
}

TEST_F(IndexFile, FindTextProbesAboutLog2Entries) {
  std::vector<std::string> keys;
  for (int i = 0; i < 4000; i++) {
    char key[8];
    snprintf(key, sizeof key, "K%05d", i);
    keys.push_back(key);
  }
  Index index;
  ASSERT_EQ(make(index, "manuf1", texts(keys)), 0);
  long reads = index.reads;
  EXPECT_EQ(index.find("K02718"), 2719);
  EXPECT_LE(index.reads - reads, 13);
}

TEST_F(IndexFile, FindNumberAndTheShortcut) {
  Index manuf3, other;
  std::string bytes = index_bytes(4, number_entries({-5, 3, 7, 7, 7, 12, 40}));
  ASSERT_EQ(make(manuf3, "manuf3", bytes), 0);
  ASSERT_EQ(make(other, "phone1", bytes), 0);
  struct Case {
    int32_t number;
    int32_t result;
    int32_t last_number;
  };
  const Case cases[] = {
      {12, 0, 12},  {-5, 0, -5}, {40, 0, 40},         {8, -1, 12},         {100, -1, 40},
      {-9, -1, -5}, {7, 0, 7},   {INT32_MIN, -1, -5}, {INT32_MAX, -1, 40},
  };
  for (const Case &c : cases) {
    manuf3.last_position = -1; // no shortcut between the cases
    EXPECT_EQ(manuf3.find(c.number), c.result) << c.number;
    EXPECT_EQ(manuf3.last_number, c.last_number) << c.number;
    EXPECT_EQ(manuf3.last_position, manuf3.position);
  }
  ASSERT_EQ(manuf3.find(3), 0);
  long reads = manuf3.reads;
  manuf3.cache_first = manuf3.cache_last = -1; // any read would show now
  EXPECT_EQ(manuf3.find(3), 0);
  EXPECT_EQ(manuf3.reads, reads) << "the second find of 3 comes from the shortcut";
  long other_reads = other.reads;
  EXPECT_EQ(other.find(3), 0);
  EXPECT_GT(other.reads, other_reads) << "another index searches for itself";
}

TEST_F(IndexFile, FindNumberTieRule) {
  // Probes 3 (7) hits the run of 7s at once: it stays there.
  Index index;
  ASSERT_EQ(make(index, "phone1", index_bytes(4, number_entries({1, 7, 7, 7, 7, 9}))), 0);
  EXPECT_EQ(index.find(7), 0);
  EXPECT_EQ(index.position, 3);
}

TEST_F(IndexFile, NoEntriesReadNothing) {
  Index index;
  ASSERT_EQ(make(index, "manuf2", le32(12)), 0);
  long reads = index.reads;
  for (int32_t mode : {INDEX_FIRST, INDEX_LAST, INDEX_NEXT, INDEX_PREVIOUS, INDEX_CURRENT})
    EXPECT_EQ(index.get(mode, 1), -1) << mode;
  EXPECT_EQ(index.find("ANY"), -1);
  EXPECT_EQ(index.find(5), -1);
  EXPECT_EQ(index.find(0), -1) << "no shortcut on an empty index";
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(index.pos_set(0), -1);
  EXPECT_EQ(reports(),
            std::vector<std::string>{"Warning: Index::pos_set: Illegal position requested"});
  EXPECT_EQ(index.reads, reads);
}

TEST_F(IndexFile, OneEntryComparesItsRealKey) {
  Index text, number;
  ASSERT_EQ(make(text, "prod2", texts({"MIDDLE"})), 0);
  ASSERT_EQ(make(number, "phone1", index_bytes(4, number_entries({42}))), 0);
  EXPECT_EQ(text.find("AAA"), 1);
  EXPECT_EQ(text.find("ZZZ"), 1);
  EXPECT_EQ(number.find(42), 0);
  EXPECT_EQ(number.last_number, 42);
  EXPECT_EQ(number.find(41), -1);
  EXPECT_EQ(number.last_number, 42);
}

TEST_F(IndexFile, ShortKeysReadAsNumbers) {
  Index index;
  ASSERT_EQ(make(index, "phone1", index_bytes(1, {{1, "\x05"}, {2, "\x09"}})), 0);
  EXPECT_EQ(index.find(9), 0) << "a 1-byte key reads as its byte, zero-extended";
  EXPECT_EQ(index.position, 1);
}

TEST_F(IndexFile, ClosedIndexAnswersNothing) {
  Index index;
  EXPECT_EQ(index.get(INDEX_FIRST, 1), -1);
  EXPECT_EQ(index.find("X"), -1);
  EXPECT_EQ(index.find(1), -1);
  Index opened;
  ASSERT_EQ(make(opened, "manuf1", tens(3)), 0);
  opened.close();
  EXPECT_EQ(opened.count, 0);
  EXPECT_EQ(opened.cache_first, -1);
  EXPECT_EQ(opened.get(INDEX_FIRST, 1), -1);
}

// Damage made by patching a good fixture: 60 entries, 8-byte text keys.
TEST_F(IndexFile, DamagedFilesStayBounded) {
  std::vector<std::string> keys;
  for (int i = 0; i < 60; i++)
    keys.push_back(std::string(1, static_cast<char>('A' + i / 26)) +
                   static_cast<char>('A' + i % 26));
  const std::string good = texts(keys);
  auto patched = [&](size_t offset, const std::string &bytes) {
    std::string copy = good;
    copy.replace(offset, bytes.size(), bytes);
    return copy;
  };
  const size_t entry = 12; // 4 + key size
  struct Case {
    const char *damage;
    std::string bytes;
  };
  const Case cases[] = {
      {"unsorted", patched(4 + 30 * entry + 4, "ZZZZZZZZ")},
      {"reversed halves",
       good.substr(0, 4) + good.substr(4 + 30 * entry) + good.substr(4, 30 * entry)},
      {"record numbers zero and negative", patched(4 + 10 * entry, le32(0))},
      {"record number -1", patched(4 + 31 * entry, le32(-1))},
      {"keys without NUL", patched(4, std::string(8 * entry, '\xFF'))},
      {"cut mid entry", good.substr(0, 4 + 45 * entry + 7)},
  };
  for (const Case &c : cases) {
    Index index;
    ASSERT_EQ(make(index, "manuf1", c.bytes), 0) << c.damage;
    for (const char *sought : {"AA", "BK", "ZZZZ", "", "CH"}) {
      index.find(sought);
      EXPECT_GE(index.position, 0) << c.damage;
      EXPECT_LT(index.position, index.count) << c.damage;
    }
    for (int32_t number : {0, 1, -1, 0x4141}) {
      index.find(number);
      EXPECT_LT(index.position, index.count) << c.damage;
    }
    int steps = 0;
    index.get(INDEX_FIRST, 1);
    for (;;) {
      int32_t before = index.position;
      index.get(INDEX_NEXT, 1);
      if (index.position == before)
        break;
      ASSERT_LE(++steps, index.count) << c.damage;
    }
    EXPECT_EQ(steps, index.count - 1) << c.damage;
  }
}

TEST_F(IndexFile, FileCutAfterOpening) {
  Index index;
  ASSERT_EQ(make(index, "manuf1", tens(2000)), 0);
  ASSERT_EQ(truncate((folder + "manuf1.idx").c_str(), 4 + 8 * 1200 + 3), 0);
  EXPECT_EQ(index.pos_set(1100), 1101) << "entries still in the file";
  EXPECT_EQ(index.pos_set(1500), -1) << "entries gone since the open";
  EXPECT_EQ(index.position, 1100);
  EXPECT_EQ(index.get(INDEX_LAST, 1), -1);
  EXPECT_EQ(index.get(INDEX_LAST, 0), -1);
  EXPECT_EQ(index.position, 1100);
  reports().clear();
  EXPECT_EQ(index.find(19990), -1);
  EXPECT_EQ(reports(), std::vector<std::string>{"Warning: Index::find: Position out of bounds"});
  EXPECT_EQ(index.find(1990), 0) << "probes that stay in the file still work";
  EXPECT_EQ(index.position, 199);
}

// What a look at every entry noted holds while the file stays as it was:
// written since (even at the same length), cut, closed, it is forgotten.
TEST_F(IndexFile, NumbersNotedHoldForTheUnchangedFile) {
  Index index;
  ASSERT_EQ(make(index, "manuf1", tens(100)), 0);
  EXPECT_FALSE(index.numbers_within(100)) << "nothing noted yet";
  index.numbers_note(1, 100);
  EXPECT_TRUE(index.numbers_within(100));
  EXPECT_TRUE(index.numbers_within(150));
  EXPECT_FALSE(index.numbers_within(99)) << "an entry names record 100";
  index.numbers_note(0, 100);
  EXPECT_FALSE(index.numbers_within(100)) << "an entry names no record";
  index.numbers_note(1, 100);
  timespec past[2] = {{0, UTIME_OMIT}, {1000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (folder + "manuf1.idx").c_str(), past, 0), 0);
  EXPECT_FALSE(index.numbers_within(100)) << "written since: another time of writing";
  index.numbers_note(1, 100);
  ASSERT_EQ(truncate((folder + "manuf1.idx").c_str(), 4 + 8 * 50), 0);
  past[1].tv_sec = 1000; // the same time of writing as noted
  ASSERT_EQ(utimensat(AT_FDCWD, (folder + "manuf1.idx").c_str(), past, 0), 0);
  EXPECT_FALSE(index.numbers_within(100)) << "another length";
  index.numbers_note(1, 100);
  index.close();
  ASSERT_EQ(make(index, "manuf1", tens(100)), 0);
  EXPECT_FALSE(index.numbers_within(100)) << "opened again: nothing noted";
}

// Seeded random damage to a good fixture, read from memory: whatever the
// bytes, every answer stays inside the index (the sanitizer build watches
// the reads). fuzz/index drives the same reader with arbitrary bytes.
TEST_F(IndexFile, RandomPatchesStayBounded) {
  std::vector<std::string> keys;
  for (int i = 0; i < 130; i++)
    keys.push_back("K" + std::to_string(1000 + i));
  const std::string good = texts(keys);
  uint32_t seed = 2026;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int round = 0; round < 300; round++) {
    std::string bytes = good;
    for (int patch = 0, patches = 1 + next() % 8; patch < patches; patch++)
      bytes[next() % bytes.size()] = static_cast<char>(next());
    bytes.resize(next() % 4 == 0 ? next() % bytes.size() : bytes.size());
    if (bytes.empty())
      continue;
    FILE *stream = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(stream, nullptr);
    Index index;
    if (index.open_stream(stream) != 0)
      continue;
    for (const char *sought : {"K1064", "K0", "ZZ", ""}) {
      index.find(sought);
      ASSERT_TRUE(index.count == 0 || (index.position >= 0 && index.position < index.count))
          << "round " << round;
    }
    index.find(static_cast<int32_t>(next()));
    index.get(INDEX_LAST, 1);
    index.get(INDEX_PREVIOUS, 0);
    ASSERT_TRUE(index.count == 0 || index.position < index.count) << "round " << round;
  }
}

// Fences: every number a find would find, found in one read; numbers absent,
// before and after all keys, and at the edges of each sampled span.
TEST_F(IndexFile, FenceFindsWhatAFindFindsInOneRead) {
  Index manuf3;
  ASSERT_EQ(make(manuf3, "manuf3", tens(1234)), 0);
  Index_fence fence;
  ASSERT_TRUE(index_fence_build(manuf3, fence));
  EXPECT_EQ(fence.numbers.size(), 25u) << "one number per 50 entries";
  for (int32_t number : {-1, 0, 5, 10, 490, 500, 505, 12330, 12335, 12340, INT32_MAX, INT32_MIN}) {
    int32_t expected = manuf3.find(number) == 0 ? manuf3.get(INDEX_CURRENT, 1) : -1;
    long reads = manuf3.reads;
    EXPECT_EQ(index_fence_find(manuf3, fence, number), expected) << number;
    EXPECT_LE(manuf3.reads - reads, 1) << number;
  }
  Index empty;
  ASSERT_EQ(make(empty, "empty", le32(4)), 0);
  Index_fence none;
  EXPECT_FALSE(index_fence_build(empty, none));
  EXPECT_EQ(index_fence_find(empty, none, 7), -1);
}

TEST_F(IndexFile, FenceOfAFileCutShortFallsBackToTheFind) {
  Index manuf3;
  ASSERT_EQ(make(manuf3, "manuf3", tens(300)), 0);
  ASSERT_EQ(truncate((folder + "manuf3.idx").c_str(), 4 + 8 * 120), 0);
  Index_fence fence;
  EXPECT_FALSE(index_fence_build(manuf3, fence));
  for (int32_t number : {100, 2000}) {
    manuf3.last_position = -1;
    int32_t expected = manuf3.find(number) == 0 ? manuf3.get(INDEX_CURRENT, 1) : -1;
    manuf3.last_position = -1;
    EXPECT_EQ(index_fence_find(manuf3, fence, number), expected) << "as the find answers";
  }
}

// Walks: the first entry not below a text, found by halving over runs of
// equal keys, trailing blanks and keys that fill their whole size.
TEST(IndexFirstFrom, RunsTrailingBlanksAndFullKeys) {
  std::vector<std::string> keys = {"AB"};
  for (int i = 0; i < 150; i++)
    keys.push_back("ACE");
  keys.push_back("AC B");
  std::sort(keys.begin(), keys.end()); // "AB", "AC B", "ACE" x 150
  Index index;
  ASSERT_EQ(index.open_path(hand_index(4, keys).c_str()), 0);
  struct Case {
    const char *text;
    int32_t position;
  };
  const Case cases[] = {
      {"ACE", 2}, {"AC", 1}, {"AC ", 1}, {"AB", 0}, {"A", 0}, {"ZZ", 151}, {"ACEX", 151},
  };
  for (const Case &c : cases) {
    index.pos_set(100);
    EXPECT_EQ(index_first_from(index, c.text), c.position) << c.text;
  }
  index.pos_set(100);
  EXPECT_EQ(index_find_first(index, "ace \t "), 2) << "typed text: trimmed, upper-cased";
  index.pos_set(100);
  EXPECT_EQ(index_find_first(index, "ac b"), 1);
  Index empty;
  EXPECT_EQ(index_first_from(empty, "A"), -1);
}
