// Shared by the test programs: capturing the reports of Error, a keyboard
// that always answers, and small catalogue files written byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/dialog/error.h"
#include "db/records.h"
#include "lib/keycode.h"
#include "platform/pc.h"
#include "tests/scratch.h"

// Reports shown while one of these lives go into `reports` (message-window
// mode), each exactly as the window would show it.
class Report_capture {
public:
  Report_capture() {
    reports().clear();
    saved_window = Error::window;
    saved_use_window = error.use_window;
    Error::window = [](const char *report) { reports().push_back(report); };
    error.use_window = 1;
  }
  ~Report_capture() {
    Error::window = saved_window;
    error.use_window = saved_use_window;
  }
  static std::vector<std::string> &reports() {
    static std::vector<std::string> list;
    return list;
  }

private:
  void (*saved_window)(const char *);
  int16_t saved_use_window;
};

// A PC backend whose keyboard always has Enter ready.
inline const Pc_backend *enter_keyboard() {
  static const Pc_backend backend = {
      [] { return 0; },
      [] {},
      [](Pc_registers *) {},
      [](uint16_t *code) {
        *code = KEY_ENTER;
        return 0;
      },
      [](uint16_t *code) {
        *code = KEY_ENTER;
        return 1;
      },
      [](uint32_t, size_t) -> uint8_t * { return nullptr; },
      [](uint16_t) -> uint8_t { return 0; },
      [](unsigned, unsigned) {},
      [](Pc_mouse *) { return -1; },
      [](const uint8_t *, size_t) { return -1; },
  };
  return &backend;
}

// A fresh, empty folder for one test's files.
inline std::string test_folder() {
  std::string folder = testing::TempDir() + "zorvik_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(getpid());
  std::string command = "rm -rf '" + folder + "' && mkdir -p '" + folder + "'";
  EXPECT_EQ(system(command.c_str()), 0);
  Test_scratch::remove_at_exit(folder);
  return folder + "/";
}

inline void write_bytes(const std::string &path, const std::string &bytes) {
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

inline std::string le32(int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; i++)
    bytes[i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
  return bytes;
}

// One index entry: its record number and the key bytes (cut or NUL-padded
// to the key size).
struct Index_entry {
  int32_t record;
  std::string key;
};

inline std::string index_bytes(int32_t key_size, const std::vector<Index_entry> &entries) {
  std::string bytes = le32(key_size);
  for (const Index_entry &entry : entries) {
    std::string key = entry.key.substr(0, key_size);
    key.resize(key_size, '\0');
    bytes += le32(entry.record) + key;
  }
  return bytes;
}

// Entries with text keys; entry i refers to record i + 1.
inline std::vector<Index_entry> text_entries(const std::vector<std::string> &keys) {
  std::vector<Index_entry> entries;
  for (size_t i = 0; i < keys.size(); i++)
    entries.push_back({static_cast<int32_t>(i + 1), keys[i]});
  return entries;
}

// Entries with number keys; entry i refers to record i + 1.
inline std::vector<Index_entry> number_entries(const std::vector<int32_t> &numbers) {
  std::vector<Index_entry> entries;
  for (size_t i = 0; i < numbers.size(); i++)
    entries.push_back({static_cast<int32_t>(i + 1), le32(numbers[i])});
  return entries;
}

// An index of text keys written by hand: key size and keys in file order.
inline std::string hand_index(int32_t key_size, const std::vector<std::string> &keys) {
  std::string folder = test_folder();
  write_bytes(folder + "hand.idx", index_bytes(key_size, text_entries(keys)));
  return folder + "hand.idx";
}
