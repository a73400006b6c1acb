#include "search/match.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr int64_t SAMPLE_RECORDS = 4096;

void bit_set(uint64_t *bits, int64_t n) {
  bits[static_cast<size_t>(n >> 6)] |= uint64_t{1} << (n & 63);
}

} // namespace

bool Scan_matcher::compile(const Search_conditions &conditions, size_t size) {
  tests.clear();
  record_size = size;
  const std::vector<Search_condition> &all = conditions.all();
  if (all.empty() || all.back().or_next)
    return false;
  for (const Search_condition &condition : all) {
    if (condition.offset + condition.size > size)
      return false;
    Test test{};
    test.offset = static_cast<int32_t>(condition.offset);
    test.end = static_cast<int32_t>(condition.offset + condition.size) - 1;
    test.value = condition.value;
    test.closes_group = !condition.or_next;
    test.words = condition.match == match_words;
    anchor_on(test, 0);
    tests.push_back(test);
  }
  return true;
}

void Scan_matcher::anchor_on(Test &test, size_t at) {
  test.anchor = at;
  test.way_count = 0;
  if (at >= test.value.size())
    return;
  auto wanted = static_cast<unsigned char>(test.value[at]);
  for (int c = 0; c < 256; c++)
    if (search_capitals[static_cast<size_t>(c)] == wanted && test.way_count < 2)
      test.ways[test.way_count++] = static_cast<unsigned char>(c);
}

void Scan_matcher::sample(const char *records, int64_t count) {
  count = std::min(count, SAMPLE_RECORDS);
  // Every hit costs a look, in the field or not: the whole records count.
  std::array<int64_t, 256> seen{};
  const auto *bytes = reinterpret_cast<const unsigned char *>(records);
  for (int64_t i = 0; i < count * static_cast<int64_t>(record_size); i++)
    seen[bytes[i]]++;
  for (Test &test : tests) {
    size_t rarest = 0;
    int64_t fewest = INT64_MAX;
    for (size_t at = 0; at < test.value.size(); at++) {
      anchor_on(test, at);
      int64_t hits = 0;
      for (int w = 0; w < test.way_count; w++)
        hits += seen[test.ways[w]];
      if (hits < fewest) {
        fewest = hits;
        rarest = at;
      }
    }
    anchor_on(test, rarest);
  }
}

// Whether test's value stands at start of record, with no NUL before it in
// the field (the text would have ended there).
bool Scan_matcher::holds_at(const Test &test, const char *record, int64_t start) const {
  const auto *bytes = reinterpret_cast<const unsigned char *>(record);
  for (size_t j = 0; j < test.value.size(); j++)
    if (search_capitals[bytes[start + static_cast<int64_t>(j)]] !=
        static_cast<unsigned char>(test.value[j]))
      return false;
  return memchr(record + test.offset, 0, static_cast<size_t>(start - test.offset)) == nullptr;
}

// Whether test's value at start of record (where holds_at found it) is a
// whole word: the byte before it is no word's (the text before it holds no
// NUL), and so is the one after, unless the text ends there: at the field's
// terminator, or at a NUL.
bool Scan_matcher::word_at(const Test &test, const char *record, int64_t start) const {
  int64_t after = start + static_cast<int64_t>(test.value.size());
  return (start == test.offset || !search_word_byte(record[start - 1])) &&
         (after == test.end || !search_word_byte(record[after]));
}

// ORs into group the records where test holds. The anchor byte is sought
// over the whole buffer; a hit before the field's window moves on to the
// window, one after it (or a match) to the next record's.
void Scan_matcher::hits(const Test &test, const char *records, int64_t count) {
  auto length = static_cast<int64_t>(test.value.size());
  if (test.end < test.offset)
    return; // on no field: never holds
  if (length == 0) {
    for (int64_t i = 0; i < count; i++)
      bit_set(group.data(), i); // an empty text occurs in every field
    return;
  }
  if (length > test.end - test.offset || test.way_count == 0)
    return;
  const auto size = static_cast<int64_t>(record_size);
  const int64_t low = test.offset + static_cast<int64_t>(test.anchor);
  const int64_t high = test.end - length + static_cast<int64_t>(test.anchor);
  const int64_t total = count * size;
  // Where each way's next hit is (-1: not sought yet), total when it has
  // no more in the buffer.
  int64_t next[2] = {-1, -1};
  int64_t from = low;
  while (from < total) {
    int64_t at = total;
    for (int w = 0; w < test.way_count; w++) {
      if (next[w] < from) {
        const void *found = memchr(records + from, test.ways[w], static_cast<size_t>(total - from));
        next[w] = found != nullptr ? static_cast<const char *>(found) - records : total;
      }
      at = std::min(at, next[w]);
    }
    if (at == total)
      return;
    int64_t record = at / size, within = at - record * size;
    const char *start = records + record * size;
    if (within < low) {
      from = record * size + low;
    } else if (within > high) {
      from = (record + 1) * size + low;
    } else if (int64_t place = within - static_cast<int64_t>(test.anchor);
               holds_at(test, start, place) && (!test.words || word_at(test, start, place))) {
      bit_set(group.data(), record);
      from = (record + 1) * size + low;
    } else {
      from = at + 1;
    }
  }
}

void Scan_matcher::mark(const char *records, int64_t count, uint64_t *marks, int64_t first) {
  if (count <= 0)
    return;
  size_t words = static_cast<size_t>(count / 64 + 1);
  result.assign(words, ~uint64_t{0});
  result[words - 1] = (uint64_t{1} << (count & 63)) - 1;
  group.assign(words, 0);
  for (const Test &test : tests) {
    hits(test, records, count);
    if (!test.closes_group)
      continue;
    uint64_t any = 0;
    for (size_t w = 0; w < words; w++) {
      result[w] &= group[w];
      any |= result[w];
      group[w] = 0;
    }
    if (any == 0)
      return; // the groups after cannot bring a record back
  }
  for (size_t w = 0; w < words; w++)
    for (uint64_t bits = result[w]; bits != 0; bits &= bits - 1)
      bit_set(marks, first + static_cast<int64_t>(w * 64) + std::countr_zero(bits));
}
