/*
 * Gathers the keys of one index, sorts them and writes them out. add() packs each record's key
 * into a number or a Text_entry, sort() orders these, and entry_bytes() rebuilds the full bytes of
 * one entry. sort_keys_write() takes the entries in the order it finds them, so sort() must run
 * after the last add() and before the write.
 */
#include "tools/mkdb/sort_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

uint64_t big_endian(const unsigned char *bytes) {
  uint64_t value;
  memcpy(&value, bytes, sizeof value);
  return std::endian::native == std::endian::little ? __builtin_bswap64(value) : value;
}

void put_big_endian(unsigned char *bytes, uint64_t value) {
  if (std::endian::native == std::endian::little)
    value = __builtin_bswap64(value);
  memcpy(bytes, &value, sizeof value);
}

} // namespace

void Index_keys::add(const unsigned char *record, uint32_t number) {
  layout->make_key(record, key, layout->key_size);
  if (layout->order == Order::number) {
    // Adding 2^31 maps signed keys onto 0 to 2^32 - 1 in the same order: -1 becomes 0x7FFFFFFF, 0
    // becomes 0x80000000. The sum is made in 64 bits so that it cannot overflow.
    uint64_t biased =
        static_cast<uint64_t>(static_cast<int64_t>(records_key_number(key)) + INT32_MAX + 1);
    numbers.push_back(biased << 32 | number);
    return;
  }
  // Bytes after a key's first NUL are NUL too, so the rest ends there.
  size_t length = layout->key_size > SORT_PREFIX
                      ? strnlen(reinterpret_cast<char *>(key) + SORT_PREFIX,
                                static_cast<size_t>(layout->key_size - SORT_PREFIX))
                      : 0;
  // A key under 16 bytes is filled up by the zeros after it in the buffer. The offset must be
  // taken before the append: 300 bytes held and a length of 5 give 300 * 256 + 5 = 76805.
  text.push_back({big_endian(key), big_endian(key + 8), rest.size() << 8 | length, number});
  rest.append(reinterpret_cast<char *>(key) + SORT_PREFIX, length);
}

int Index_keys::compare_rest(const Text_entry &a, const Text_entry &b) const {
  size_t la = a.rest & 0xFF, lb = b.rest & 0xFF;
  int c = memcmp(rest.data() + (a.rest >> 8), rest.data() + (b.rest >> 8), std::min(la, lb));
  // When the common bytes are equal the longer rest sorts later, as it would against the shorter
  // one's NUL padding.
  return c != 0 ? c : (la > lb) - (la < lb);
}

void Index_keys::sort() {
  if (layout->order == Order::number) {
    std::sort(numbers.begin(), numbers.end());
    return;
  }
  std::sort(text.begin(), text.end(), [this](const Text_entry &a, const Text_entry &b) {
    if (a.high != b.high)
      return a.high < b.high;
    if (a.low != b.low)
      return a.low < b.low;
    int c = (a.rest & 0xFF) == 0 && (b.rest & 0xFF) == 0 ? 0 : compare_rest(a, b);
    // std::sort may reorder equal elements, so the record number has to break the tie.
    return c != 0 ? c < 0 : a.record < b.record;
  });
}

void Index_keys::entry_bytes(size_t i, unsigned char *entry) const {
  size_t size = static_cast<size_t>(layout->key_size);
  unsigned char *k = entry + 4;
  if (layout->order == Order::number) {
    files_put_int32(entry, static_cast<int32_t>(numbers[i] & 0xFFFFFFFF));
    files_put_int32(k,
                    static_cast<int32_t>(static_cast<int64_t>(numbers[i] >> 32) - INT32_MAX - 1));
    memset(k + 4, 0, size - 4);
    return;
  }
  const Text_entry &e = text[i];
  unsigned char prefix[SORT_PREFIX];
  put_big_endian(prefix, e.high);
  put_big_endian(prefix + 8, e.low);
  files_put_int32(entry, static_cast<int32_t>(e.record));
  size_t head = std::min(size, static_cast<size_t>(SORT_PREFIX)), length = e.rest & 0xFF;
  memcpy(k, prefix, head);
  memcpy(k + head, rest.data() + (e.rest >> 8), length);
  // Puts back the NULs that add() left out of rest.
  memset(k + head + length, 0, size - head - length);
}

void Index_keys::release() {
  text = {};
  rest = {};
  numbers = {};
}

int sort_keys_write(Index_keys *keys, Out_file *file) {
  unsigned char entry[4 + INDEX_KEY_SIZE_MAX];
  files_put_int32(entry, keys->layout->key_size);
  int result = file->write(entry, 4);
  size_t entry_size = static_cast<size_t>(keys->layout->key_size) + 4;
  for (size_t i = 0; i < keys->count() && result == 0; i++) {
    keys->entry_bytes(i, entry);
    result = file->write(entry, entry_size);
  }
  return result;
}
