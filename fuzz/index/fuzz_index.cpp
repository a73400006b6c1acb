// The index reader and the record links on arbitrary index files.
//
// Input: the index file, then a script of operations, then one byte giving
// the script's length. The script drives gets in every mode (cached and
// not), position sets, both finds (of any text or number, or of a key the
// file holds), whole walks and every link walk; after each one the reader's
// state must be sound, every entry it reports must be the bytes the file
// holds at that position, and a walk must end within count steps.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <vector>

#include "db/index.h"
#include "db/links.h"
#include "fuzz/check.h"

namespace {

struct Image {
  const uint8_t *bytes;
  size_t size;
};

void quiet(const char *) {}

// The index stands on a real entry, or on 0 when it has none, and its
// window covers at most INDEX_CACHE_ENTRIES entries inside the index.
void check_state(const Index &index) {
  FUZZ_CHECK(index.count >= 0);
  FUZZ_CHECK(index.count == 0 ? index.position == 0
                              : index.position >= 0 && index.position < index.count);
  FUZZ_CHECK((index.cache_first == -1) == (index.cache_last == -1));
  if (index.cache_first != -1) {
    FUZZ_CHECK(index.cache_first >= 0 && index.cache_first <= index.cache_last);
    FUZZ_CHECK(index.cache_last < index.count);
    FUZZ_CHECK(index.cache_last - index.cache_first < INDEX_CACHE_ENTRIES);
  }
  for (int i = 0; i < 4; i++)
    FUZZ_CHECK(index.entry[index.entry_size + i] == 0);
}

// The current entry is the file's entry at the current position.
void check_entry(const Index &index, const Image &file) {
  size_t offset = 4 + static_cast<size_t>(index.position) * index.entry_size;
  FUZZ_CHECK(offset + index.entry_size <= file.size);
  FUZZ_CHECK(memcmp(index.entry, file.bytes + offset, index.entry_size) == 0);
}

// A get's result: -1, or the record number of the entry it made current.
void check_result(const Index &index, const Image &file, int32_t result) {
  check_state(index);
  if (result != -1) {
    check_entry(index, file);
    FUZZ_CHECK(result == fuzz_le32(reinterpret_cast<const uint8_t *>(index.entry)));
  }
}

// Steps from one end to the other: the steps taken, at most count - 1.
void check_walk(Index &index, const Image &file, bool forward) {
  check_result(index, file, index.get(forward ? INDEX_FIRST : INDEX_LAST, 1));
  for (int32_t steps = 0;; steps++) {
    int32_t before = index.position;
    int32_t result = index.get(forward ? INDEX_NEXT : INDEX_PREVIOUS, 1);
    check_result(index, file, result);
    if (index.position == before) {
      FUZZ_CHECK(result == -1);
      return;
    }
    FUZZ_CHECK(steps < index.count);
  }
}

// Finds the key of entry p, as a text and as a number: a find by number
// that succeeds stands on an entry with that number.
void check_find_own_key(Index &index, const Image &file, int32_t p) {
  if (index.pos_set(p) == -1)
    return;
  std::vector<char> key(index.key, index.key + index.key_size + 4);
  check_result(index, file, index.find(key.data()));
  int32_t number = records_key_number(reinterpret_cast<const unsigned char *>(key.data()));
  if (index.find(number) == 0)
    FUZZ_CHECK(records_key_number(reinterpret_cast<const unsigned char *>(index.key)) == number);
  check_state(index);
}

void run(Index &index, const Image &file, FuzzedDataProvider &script) {
  while (script.remaining_bytes() > 0) {
    switch (script.ConsumeIntegralInRange(0, 11)) {
    case 0: {
      int32_t mode = script.ConsumeIntegralInRange(-1, 5);
      int16_t use_cache = script.ConsumeBool();
      check_result(index, file, index.get(mode, use_cache));
      break;
    }
    case 1: {
      int32_t p = script.ConsumeBool() ? script.ConsumeIntegral<int32_t>()
                                       : script.ConsumeIntegralInRange(-1, index.count);
      int32_t result = index.pos_set(p);
      check_result(index, file, result);
      if (result != -1)
        FUZZ_CHECK(index.position == p);
      break;
    }
    case 2: {
      std::string text = script.ConsumeRandomLengthString(120);
      check_result(index, file, index.find(text.c_str()));
      break;
    }
    case 3: {
      int32_t number = script.ConsumeIntegral<int32_t>();
      int32_t result = index.find(number);
      check_state(index);
      if (result == 0)
        FUZZ_CHECK(records_key_number(reinterpret_cast<const unsigned char *>(index.key)) ==
                   number);
      break;
    }
    case 4: {
      std::vector<int32_t> records =
          link_manufacturer_products(index, script.ConsumeIntegral<int32_t>());
      check_state(index);
      FUZZ_CHECK(records.size() <= static_cast<size_t>(index.count));
      break;
    }
    case 5: {
      int32_t code = script.ConsumeIntegral<int32_t>();
      std::vector<int32_t> records = link_manufacturer_phones(index, code);
      check_state(index);
      FUZZ_CHECK(records.size() <= static_cast<size_t>(index.count));
      // On unsorted entries the two may disagree: a find that answers from
      // its remembered entry sees what a full search would miss.
      link_has_phones(index, code);
      check_state(index);
      break;
    }
    case 6: {
      std::string name = script.ConsumeRandomLengthString(60);
      int32_t record = script.ConsumeIntegral<int32_t>();
      if (link_locate(index, name.c_str(), record) == 0)
        FUZZ_CHECK(fuzz_le32(reinterpret_cast<const uint8_t *>(index.entry)) == record);
      check_state(index);
      break;
    }
    case 7: check_walk(index, file, script.ConsumeBool()); break;
    case 8: check_find_own_key(index, file, script.ConsumeIntegralInRange(0, index.count)); break;
    case 9: {
      Index_fence fence;
      int32_t record = index_fence_find(index, fence, script.ConsumeIntegral<int32_t>());
      check_state(index);
      FUZZ_CHECK(fence.numbers.size() <= INDEX_FENCE_MAX);
      (void)record; // any record number an entry holds
      break;
    }
    case 10: {
      std::string text = script.ConsumeRandomLengthString(120);
      int32_t position = index_first_from(index, text.c_str());
      check_state(index);
      FUZZ_CHECK(position == (index.count == 0 ? -1 : index.position));
      break;
    }
    default: {
      int32_t record = link_product_manufacturer(index, script.ConsumeIntegral<int32_t>());
      check_result(index, file, record);
      break;
    }
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2)
    return 0;
  db_warn_install(quiet);
  size_t script_size = std::min<size_t>(data[size - 1], size - 1);
  Image file{data, size - 1 - script_size};
  if (file.size == 0)
    return 0;
  FILE *stream = fmemopen(const_cast<uint8_t *>(file.bytes), file.size, "rb");
  FUZZ_CHECK(stream != nullptr);
  Index index;
  if (index.open_stream(stream) == -1) {
    FUZZ_CHECK(index.stream == nullptr && index.count == 0);
    return 0;
  }
  int32_t key_size = fuzz_le32(file.bytes);
  FUZZ_CHECK(key_size >= INDEX_KEY_SIZE_MIN && key_size <= INDEX_KEY_SIZE_MAX);
  FUZZ_CHECK(index.count == static_cast<int32_t>((file.size - 4) / (key_size + 4)));
  FuzzedDataProvider script(file.bytes + file.size, script_size);
  run(index, file, script);
  return 0;
}
