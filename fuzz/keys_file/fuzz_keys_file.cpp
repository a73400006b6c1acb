// The key file loader on arbitrary files.
//
// Input: the key file itself. Loading must succeed exactly when the file
// holds its 2-byte count and that many whole rows, each naming one of the
// four standard groups; whatever was loaded must save into a file that
// loads back and saves into the same bytes.
#include <fstream>
#include <iterator>

#include "fuzz/check.h"
#include "lib/keys.h"
#include "lib/list.h"

namespace {

std::string read_bytes(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// What keys_file_load must answer for these bytes.
int expected_load(const uint8_t *data, size_t size) {
  if (size < 2)
    return -1;
  size_t count = data[0] | data[1] << 8;
  if (size - 2 < count * KEYS_FILE_ROW)
    return -1;
  for (size_t row = 0; row < count; row++) {
    uint8_t group = data[2 + row * KEYS_FILE_ROW];
    if (group < KEYS_GROUP_WINDOW || group > KEYS_GROUP_EDIT)
      return -1;
  }
  return 0;
}

// The bytes keys saves into path.
std::string saved(Keys *keys, const std::string &path) {
  FUZZ_CHECK(keys_file_save(keys, path.c_str()) == 0);
  return read_bytes(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string path = fuzz_write_file("keys.key", data, size);
  List *windows = list_create(nullptr, 0);
  FUZZ_CHECK(windows != nullptr);
  Keys *loaded = keys_create(windows);
  FUZZ_CHECK(loaded != nullptr);
  FUZZ_CHECK(keys_file_load(loaded, path.c_str()) == expected_load(data, size));

  std::string first = saved(loaded, fuzz_scratch_dir() + "/first.key");
  Keys *again = keys_create(windows);
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(keys_file_load(again, (fuzz_scratch_dir() + "/first.key").c_str()) == 0);
  FUZZ_CHECK(saved(again, fuzz_scratch_dir() + "/second.key") == first);

  keys_kill(again);
  keys_kill(loaded);
  list_kill(windows);
  return 0;
}
