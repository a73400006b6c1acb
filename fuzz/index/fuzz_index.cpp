// Feeds arbitrary bytes to Index as an index file and walks it every way the
// screens do: each get mode with and without the window, positions around
// both ends, text and number finds for keys taken from the input itself,
// and the record links. Any crash, sanitizer report or broken invariant
// (abort) is a finding; warnings are expected and silenced.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "db/index.h"
#include "db/links.h"

static void require(bool condition) {
  if (!condition)
    abort();
}

static void require_position(const Index &index) {
  require(index.count == 0 || (index.position >= 0 && index.position < index.count));
}

static void walk(Index &index) {
  for (int16_t use_cache : {int16_t{1}, int16_t{0}})
    for (int32_t mode = -1; mode <= 5; mode++) {
      index.get(mode, use_cache);
      require_position(index);
    }
  const int32_t positions[] = {-1, 0, 1, 49, 50, index.count / 2, index.count - 51,
                               index.count - 1, index.count, INT32_MAX};
  for (int32_t p : positions) {
    index.pos_set(p);
    require_position(index);
  }
  index.get(INDEX_FIRST, 1);
  for (int32_t steps = 0;; steps++) {
    int32_t before = index.position;
    index.get(INDEX_NEXT, 1);
    if (index.position == before)
      break;
    require(steps < index.count);
  }
}

static void find_own_keys(Index &index) {
  // A few keys of the file itself, then keys beyond and before all of them.
  std::vector<std::vector<char>> sought;
  for (int32_t p : {0, index.count / 3, index.count - 1})
    if (index.pos_set(p) != -1)
      sought.emplace_back(index.key, index.key + index.key_size + 1);
  sought.push_back({'\xFF', '\xFF', '\0'});
  sought.push_back({'\0'});
  for (std::vector<char> &text : sought) {
    text.resize(std::max<size_t>(text.size(), 4), '\0');  // readable as a number too
    index.find(text.data());
    require_position(index);
    int32_t number = key_number(reinterpret_cast<const unsigned char *>(text.data()));
    index.find(number);
    index.find(number);  // the shortcut
    require_position(index);
    link_manufacturer_products(index, number);
    link_manufacturer_phones(index, number);
    link_locate(index, text.data(), number);
    require_position(index);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  db_warn_install([](const char *) {});
  std::vector<uint8_t> bytes(data, data + size);
  FILE *stream = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb");
  if (stream == nullptr)
    return 0;
  Index index;
  if (index.open_stream(stream) == 0) {
    walk(index);
    find_own_keys(index);
  }
  return 0;
}

#include "fuzz/replay.h"
