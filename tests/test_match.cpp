// The pass's matcher against the plain test, record by record.
//
// Suites:
//   MatchDifferential - random records (letters of both cases, accented
//                       letters and their capitals, NULs inside fields,
//                       texts running to the field's last byte) and random
//                       condition lists on every product field, some of
//                       whole words: the marks are exactly the records
//                       Search_conditions::hold takes after the record is
//                       copied and terminated;
//                       lists it must refuse, and conditions on no field
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "db/records.h"
#include "search/condition.h"
#include "search/match.h"

namespace {

// Bytes the fields are made of: a few letters in both cases, accented
// small letters and their capitals, an accented letter without a capital,
// a blank, a digit, and NUL.
const unsigned char stock[] = {'A',  'a',  'B',  'b',  'Q',  'q', 0x81, 0x9A,
                               0x82, 0x90, 0xA4, 0xA5, 0x83, ' ', '7',  0};

void random_field(std::mt19937 &random, char *field, size_t size) {
  size_t length = random() % 4 == 0 ? size : random() % (size + 1); // to the last byte, at times
  for (size_t i = 0; i < length; i++)
    field[i] = static_cast<char>(stock[random() % sizeof stock]);
}

std::string random_value(std::mt19937 &random) {
  static const char *const values[] = {"AB",  "Q",        "QQ",    "\x9A",  "\x90Q", "B7",
                                       "A B", "\xA5\x83", "BBBBB", "a\x81", "7"};
  std::string value = values[random() % (sizeof values / sizeof values[0])];
  if (random() % 8 == 0)
    value = std::string(45, 'A'); // as long as the name field's text
  return value;
}

// The matcher's marks for the records of buffer against the plain test of
// each record copied and terminated: how many held.
int marks_as_plain(Search_conditions &conditions, Product_record &record,
                   const std::vector<char> &buffer, bool sampled) {
  auto records = static_cast<int64_t>(buffer.size() / sizeof record);
  Scan_matcher matcher;
  EXPECT_TRUE(matcher.compile(conditions, sizeof record));
  if (sampled)
    matcher.sample(buffer.data(), records);
  std::vector<uint64_t> marks(static_cast<size_t>(records / 64 + 1), 0);
  matcher.mark(buffer.data(), records, marks.data(), 0);
  int held = 0;
  for (int64_t i = 0; i < records; i++) {
    memcpy(&record, &buffer[static_cast<size_t>(i) * sizeof record], sizeof record);
    records_terminate(record);
    bool plain = conditions.hold({}) == 1;
    bool marked = (marks[static_cast<size_t>(i >> 6)] >> (i & 63) & 1) != 0;
    EXPECT_EQ(marked, plain) << "record " << i;
    held += plain;
  }
  return held;
}

} // namespace

// Fields of a few letters only, in both cases: every byte of a value is
// common, so the sample anchors on a pair of bytes; values as long as the
// field's text, longer than it, and at the record's last bytes (the notes).
TEST(MatchDifferential, DenseLettersAnchorOnPairsAndStillAgree) {
  std::mt19937 random(77);
  const char letters[] = {'A', 'a', 'B', 'b', '\x9A', '\x81'};
  Product_record record{};
  char *const fields[] = {record.name, record.platform, record.type, record.notes};
  const char *const values[] = {"AB", "ABA", "BAB", "A\x9A", "\201\201B", "AAAAAAAA"};
  int held = 0, compared = 0;
  for (int round = 0; round < 100; round++) {
    std::vector<char> buffer((1 + random() % 400) * sizeof(Product_record));
    for (char &c : buffer)
      c = letters[random() % sizeof letters];
    for (size_t at = 0; at < buffer.size(); at += sizeof(Product_record))
      if (random() % 3 == 0) // a NUL somewhere in a field, now and then
        buffer[at + 4 + random() % 133] = '\0';
    Search_conditions conditions(record);
    std::string value = values[random() % std::size(values)];
    if (round % 10 == 0)
      value = std::string(60, 'A'); // longer than any field but the notes' text
    conditions.add(fields[random() % 4], value.c_str(), false);
    held += marks_as_plain(conditions, record, buffer, true);
    compared += static_cast<int>(buffer.size() / sizeof record);
  }
  EXPECT_GT(held, compared / 20);
  EXPECT_LT(held, compared - compared / 20);
}

TEST(MatchDifferential, MarksWhatThePlainTestHolds) {
  std::mt19937 random(2024);
  Product_record record{};
  // name + 3 is no field: a condition on it never holds
  char *const fields[] = {record.name, record.platform, record.type, record.notes, record.name + 3};
  int held = 0, compared = 0;
  for (int round = 0; round < 200; round++) {
    Search_conditions conditions(record);
    int count = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < count; i++) {
      std::string value = random_value(random);
      conditions.add(fields[random() % 5], value.c_str(), i < count - 1 && random() % 2 == 0,
                     random() % 3 == 0 ? match_words : match_anywhere);
    }
    int64_t records = 1 + static_cast<int64_t>(random() % 300);
    std::vector<char> buffer(static_cast<size_t>(records) * sizeof(Product_record));
    for (int64_t i = 0; i < records; i++) {
      Product_record made{};
      memset(&made, static_cast<int>(random() % 256), sizeof made); // no terminators of its own
      random_field(random, made.name, sizeof made.name);
      random_field(random, made.platform, sizeof made.platform);
      random_field(random, made.type, sizeof made.type);
      random_field(random, made.notes, sizeof made.notes);
      memcpy(&buffer[static_cast<size_t>(i) * sizeof made], &made, sizeof made);
    }
    Scan_matcher matcher;
    ASSERT_TRUE(matcher.compile(conditions, sizeof record));
    if (round % 2 == 0)
      matcher.sample(buffer.data(), records);
    int64_t first = static_cast<int64_t>(random() % 130); // any bit offset
    std::vector<uint64_t> marks(static_cast<size_t>((first + records) / 64 + 1), 0);
    matcher.mark(buffer.data(), records, marks.data(), first);
    for (int64_t i = 0; i < records; i++) {
      memcpy(&record, &buffer[static_cast<size_t>(i) * sizeof record], sizeof record);
      records_terminate(record);
      bool plain = conditions.hold({}) == 1;
      int64_t bit = first + i;
      bool marked = (marks[static_cast<size_t>(bit >> 6)] >> (bit & 63) & 1) != 0;
      ASSERT_EQ(marked, plain) << "round " << round << ", record " << i;
      held += plain;
      compared++;
    }
    for (int64_t bit = 0; bit < first; bit++)
      ASSERT_EQ(marks[static_cast<size_t>(bit >> 6)] >> (bit & 63) & 1, 0u) << "before first";
  }
  EXPECT_GT(held, compared / 20) << "matches were compared, not only misses";
  EXPECT_LT(held, compared - compared / 20) << "misses too";
}

TEST(MatchDifferential, RefusesWhatThePlainTestMustTake) {
  Product_record record{};
  Search_conditions none(record), open_or(record), wider(record);
  open_or.add(record.name, "A", true);
  wider.add(columns_product.columns[5], "A", false); // the notes, at the record's end
  Scan_matcher matcher;
  EXPECT_FALSE(matcher.compile(none, sizeof record)) << "no condition: the plain test warns";
  EXPECT_FALSE(matcher.compile(open_or, sizeof record)) << "an Or left open: the plain test warns";
  EXPECT_TRUE(matcher.compile(wider, sizeof record));
  EXPECT_FALSE(matcher.compile(wider, sizeof record - 1)) << "a field outside the record";
}

// A place where no field begins (or null, or outside the record) makes a
// condition on no field: it holds for no record, even with the empty text
// that every field holds, in the plain test and in the matcher alike.
TEST(MatchDifferential, AConditionOnNoFieldNeverHolds) {
  Product_record record{}, elsewhere{};
  snprintf(record.name, sizeof record.name, "ALPHA");
  const char *const places[] = {nullptr, record.name + 1, elsewhere.name};
  for (const char *place : places) {
    for (const char *value : {"", "LPHA"}) {
      Search_conditions conditions(record);
      conditions.add(place, value, false);
      EXPECT_EQ(conditions.all()[0].size, 0u);
      EXPECT_EQ(conditions.hold({}), 0) << value;
      Scan_matcher matcher;
      ASSERT_TRUE(matcher.compile(conditions, sizeof record));
      uint64_t marks = 0;
      matcher.mark(reinterpret_cast<const char *>(&record), 1, &marks, 0);
      EXPECT_EQ(marks, 0u) << value;
    }
  }
  Search_conditions named(record);
  named.add(record.name, "", false);
  EXPECT_EQ(named.hold({}), 1) << "the empty text on a field holds";
}
