// What every fuzz target shares: a check that stops the run with a report
// when an invariant the code promises does not hold (libFuzzer then keeps
// the input as a crash), and the file helpers for readers that take a path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

// The entry point of every target: libFuzzer calls it with each input, and
// replay.cpp with each file of a corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

#define FUZZ_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                \
      abort();                                                                                     \
    }                                                                                              \
  } while (0)

// A private scratch folder, made once per process, reused by every input and
// removed when the run ends (kept on the heap: it must outlive the static
// destructors that run before the removal). It lies in memory where the
// machine has /dev/shm: the builder syncs every file it writes, which on a
// disk would make each input cost milliseconds.
inline const std::string &fuzz_scratch_dir() {
  static const std::string *dir = [] {
    char in_memory[] = "/dev/shm/zorvik-fuzz-XXXXXX";
    char on_disk[] = "/tmp/zorvik-fuzz-XXXXXX";
    const char *made = mkdtemp(in_memory);
    if (made == nullptr)
      made = mkdtemp(on_disk);
    FUZZ_CHECK(made != nullptr);
    atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(fuzz_scratch_dir(), ignored);
    });
    return new std::string(made);
  }();
  return *dir;
}

// bytes into file name of the scratch folder (replacing it): its path.
inline std::string fuzz_write_file(const char *name, const uint8_t *data, size_t size) {
  std::string path = fuzz_scratch_dir() + "/" + name;
  FILE *file = fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(size == 0 || fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(fclose(file) == 0);
  return path;
}

// The little-endian signed 32-bit number at bytes[0..3].
inline int32_t fuzz_le32(const uint8_t *bytes) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; i--)
    value = value << 8 | bytes[i];
  return static_cast<int32_t>(value);
}

// The NUL-separated strings of bytes[0..size): one more than the NULs.
inline std::vector<std::string> fuzz_strings(const uint8_t *bytes, size_t size) {
  std::vector<std::string> strings(1);
  for (size_t i = 0; i < size; i++) {
    if (bytes[i] == 0)
      strings.emplace_back();
    else
      strings.back() += static_cast<char>(bytes[i]);
  }
  return strings;
}
