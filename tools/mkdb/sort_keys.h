// The sort keys of the indexes: what the writer keeps of every record for
// each index while the data files are written, sorted when they are whole.
//
// An index is sorted on a 16-byte big-endian key prefix with the record
// number, and only when two prefixes are equal on the key's remaining
// bytes, kept apart for the few long keys: equal keys stay in record order,
// as the program's finds expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdb/files.h"
#include "tools/mkdb/out_file.h"

inline constexpr int32_t SORT_PREFIX = 16;

// A text key as it is sorted: its first 16 bytes as two numbers that
// compare as the bytes do, where the rest of it is kept, and its record.
struct Text_entry {
  uint64_t high, low;
  uint64_t rest; // offset into Index_keys::rest << 8 | length
  uint32_t record;
};
static_assert(INDEX_KEY_SIZE_MAX - SORT_PREFIX <= 0xFF, "the rest's length is one byte of rest");

// What one index needs of every record: text keys as Text_entry, number
// keys as (key + 2^31) << 32 | record, which sort as the keys then records.
struct Index_keys {
  const Index_layout *layout;
  std::vector<Text_entry> text;
  std::string rest;
  std::vector<uint64_t> numbers;
  unsigned char key[INDEX_KEY_SIZE_MAX + SORT_PREFIX] = {}; // bytes past the key stay 0

  // The keys of record, number number.
  void add(const unsigned char *record, uint32_t number);
  void sort();
  size_t count() const { return layout->order == Order::number ? numbers.size() : text.size(); }
  // Entry i of the sorted index into entry (record number, key_size bytes).
  void entry_bytes(size_t i, unsigned char *entry) const;
  void release();

private:
  int compare_rest(const Text_entry &a, const Text_entry &b) const;
};

// The index file: its header, then the sorted entries. 0, or -1.
int sort_keys_write(Index_keys *keys, Out_file *file);
