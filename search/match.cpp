#include "search/match.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int64_t SAMPLE_RECORDS = 4096;
constexpr int LANES = 16;

// Sixteen bytes of a record, and the outcome of comparing them: a lane is
// all ones where the compare held. The compilers turn these into the
// machine's vector compares (SSE2 on x86-64, NEON on ARM).
typedef unsigned char Lane_bytes __attribute__((vector_size(LANES)));
typedef signed char Lane_mask __attribute__((vector_size(LANES)));

Lane_bytes lanes_load(const char *at) {
  Lane_bytes v;
  memcpy(&v, at, sizeof v);
  return v;
}

Lane_bytes lanes_splat(unsigned char c) {
  Lane_bytes v;
  for (int i = 0; i < LANES; i++)
    v[i] = c;
  return v;
}

// Lanes equal to either of two bytes (each byte in every lane).
Lane_mask lanes_equal(const Lane_bytes &v, const Lane_bytes (&ways)[2]) {
  return (v == ways[0]) | (v == ways[1]);
}

// Bit i set for each set lane i.
uint32_t lanes_bits(const Lane_mask &lanes) {
#if defined(__SSE2__)
  return static_cast<uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(lanes)));
#else
  uint32_t bits = 0;
  for (int i = 0; i < LANES; i++)
    bits |= static_cast<uint32_t>(lanes[i] != 0) << i;
  return bits;
#endif
}

void bit_set(uint64_t *bits, int64_t n) {
  bits[static_cast<size_t>(n >> 6)] |= uint64_t{1} << (n & 63);
}

} // namespace

bool Scan_matcher::compile(const Search_conditions &conditions, size_t size) {
  tests.clear();
  record_size = size;
  tail.assign(size + 2 * LANES, 0);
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
    anchor_on(test, 0, 1);
    tests.push_back(test);
  }
  return true;
}

bool Scan_matcher::holds_always() const {
  bool group_holds = false, all_hold = !tests.empty();
  for (const Test &test : tests) {
    group_holds = group_holds || (test.value.empty() && test.end >= test.offset);
    if (test.closes_group) {
      all_hold = all_hold && group_holds;
      group_holds = false;
    }
  }
  return all_hold;
}

// The bytes whose capital is wanted: itself, and the small letter raised to
// it (no capital has more than one).
static void ways_of(unsigned char wanted, unsigned char *bytes, int *count) {
  *count = 0;
  for (int c = 0; c < 256; c++)
    if (search_capitals[static_cast<size_t>(c)] == wanted && *count < 2)
      bytes[(*count)++] = static_cast<unsigned char>(c);
  if (*count == 1)
    bytes[1] = bytes[0]; // one byte compared twice: no branch in the loop
}

void Scan_matcher::anchor_on(Test &test, size_t at, int width) {
  test.anchor = at;
  test.width = width;
  for (int w = 0; w < 2; w++) {
    test.ways[w].count = 0;
    if (at + static_cast<size_t>(w) < test.value.size() && w < width)
      ways_of(static_cast<unsigned char>(test.value[at + static_cast<size_t>(w)]),
              test.ways[w].bytes, &test.ways[w].count);
  }
}

// What a test costs over the sample, in about the machine's steps: the
// vector compares of each record's field, and a look at each hit.
static int64_t anchor_cost(int64_t records, int64_t places, int width, int64_t hits) {
  constexpr int64_t STEPS_PER_VECTOR[] = {0, 7, 12}, STEPS_PER_HIT = 40;
  int64_t vectors = (places + LANES - 1) / LANES;
  return records * vectors * STEPS_PER_VECTOR[width] + hits * STEPS_PER_HIT;
}

void Scan_matcher::sample(const char *records, int64_t count) {
  count = std::min(count, SAMPLE_RECORDS);
  std::vector<int64_t> pairs(256 * 256);
  for (Test &test : tests) {
    auto length = static_cast<int64_t>(test.value.size());
    if (test.end < test.offset || length == 0 || length > test.end - test.offset)
      continue;
    // Bytes and neighbouring pairs where this field's text may stand.
    std::array<int64_t, 256> seen{};
    std::fill(pairs.begin(), pairs.end(), 0);
    for (int64_t r = 0; r < count; r++) {
      const auto *field =
          reinterpret_cast<const unsigned char *>(records + r * static_cast<int64_t>(record_size)) +
          test.offset;
      for (int32_t i = 0; i < test.end - test.offset; i++) {
        seen[field[i]]++;
        if (i + 1 < test.end - test.offset)
          pairs[field[i] * 256u + field[i + 1]]++;
      }
    }
    const int64_t places = test.end - test.offset - length + 1;
    size_t best = 0;
    int best_width = 1;
    int64_t cheapest = INT64_MAX;
    for (size_t at = 0; at < test.value.size(); at++)
      for (int width = 1; width <= 2 && at + static_cast<size_t>(width) <= test.value.size();
           width++) {
        anchor_on(test, at, width);
        int64_t hits = 0;
        for (int a = 0; a < test.ways[0].count; a++)
          if (width == 1)
            hits += seen[test.ways[0].bytes[a]];
          else
            for (int b = 0; b < test.ways[1].count; b++)
              hits += pairs[test.ways[0].bytes[a] * 256u + test.ways[1].bytes[b]];
        int64_t cost = anchor_cost(count, places, width, hits);
        if (cost < cheapest) {
          cheapest = cost;
          best = at;
          best_width = width;
        }
      }
    anchor_on(test, best, best_width);
  }
}

namespace {

// One test's look at a record: its value, and where its anchor may stand
// (from low to high: the value's start from the field's first byte to the
// last that leaves it room before the terminator), each place of the anchor
// as its two bytes in every lane.
struct Field_scan {
  const std::string *value;
  bool words; // only as whole words
  int64_t offset, end, anchor, low, high;
  Lane_bytes ways[2][2];
};

// Whether the value stands at start of record, with no NUL before it in the
// field (the text would have ended there); for whole words, with no word's
// byte before it and none after it, unless the text ends there (at the
// field's terminator, or at a NUL, which is no word's byte).
bool value_at(const Field_scan &scan, const char *record, int64_t start) {
  const auto *bytes = reinterpret_cast<const unsigned char *>(record + start);
  const std::string &value = *scan.value;
  for (size_t j = 0; j < value.size(); j++)
    if (search_capitals[bytes[j]] != static_cast<unsigned char>(value[j]))
      return false;
  if (memchr(record + scan.offset, 0, static_cast<size_t>(start - scan.offset)) != nullptr)
    return false;
  const int64_t after = start + static_cast<int64_t>(value.size());
  return !scan.words || ((start == scan.offset || !search_word_byte(record[start - 1])) &&
                         (after == scan.end || !search_word_byte(record[after])));
}

// Whether the value stands in the record's field: the anchor sought 16
// places at a time, the value compared where it stands. One loop for each
// anchor width, so the loop has no branch on it.
template <bool pair> bool field_holds(const Field_scan &scan, const char *record) {
  for (int64_t q = scan.low; q <= scan.high; q += LANES) {
    Lane_mask found = lanes_equal(lanes_load(record + q), scan.ways[0]);
    if constexpr (pair)
      found &= lanes_equal(lanes_load(record + q + 1), scan.ways[1]);
    uint32_t bits = lanes_bits(found);
    if (scan.high - q < LANES - 1)
      bits &= (1u << (scan.high - q + 1)) - 1; // the places past high
    for (; bits != 0; bits &= bits - 1)
      if (value_at(scan, record, q + std::countr_zero(bits) - scan.anchor))
        return true;
  }
  return false;
}

// Sets bit r of group for each of the count records (size bytes each) whose
// field holds the value. The loads of a record read up to reach bytes from
// its start; one too near the buffer's end is tested from a copy in tail.
template <bool pair>
void field_marks(const Field_scan &scan, const char *records, int64_t count, int64_t size,
                 int64_t reach, char *tail, uint64_t *group) {
  const int64_t total = count * size;
  int64_t inside = total >= reach ? std::min(count, (total - reach) / size + 1) : 0;
  for (int64_t r = 0; r < inside; r++)
    if (field_holds<pair>(scan, records + r * size))
      bit_set(group, r);
  for (int64_t r = inside; r < count; r++) {
    memcpy(tail, records + r * size, static_cast<size_t>(size));
    if (field_holds<pair>(scan, tail))
      bit_set(group, r);
  }
}

} // namespace

// ORs into group the records where test holds.
void Scan_matcher::hits(const Test &test, const char *records, int64_t count) {
  auto length = static_cast<int64_t>(test.value.size());
  if (test.end < test.offset)
    return; // on no field: never holds
  if (length == 0) {
    for (int64_t i = 0; i < count; i++)
      bit_set(group.data(), i); // an empty text occurs in every field
    return;
  }
  if (length > test.end - test.offset || test.ways[0].count == 0)
    return;
  Field_scan scan{&test.value, test.words, test.offset, test.end, static_cast<int64_t>(test.anchor),
                  0,           0,          {}};
  scan.low = test.offset + scan.anchor;
  scan.high = test.end - length + scan.anchor;
  for (int w = 0; w < 2; w++)
    for (int b = 0; b < 2; b++)
      scan.ways[w][b] = lanes_splat(test.ways[w].bytes[b]);
  // The last load begins at most 15 places before high, and the second
  // anchor byte is read one further.
  const int64_t reach = scan.low + (scan.high - scan.low) / LANES * LANES + LANES + test.width - 1;
  const auto size = static_cast<int64_t>(record_size);
  if (test.width == 2)
    field_marks<true>(scan, records, count, size, reach, tail.data(), group.data());
  else
    field_marks<false>(scan, records, count, size, reach, tail.data(), group.data());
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
