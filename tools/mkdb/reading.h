// Reading the nine files back, as dump, check and load do: each file opened
// as a regular file only (never waiting on a FIFO or reading a device),
// read front to back in large blocks, its size and header checked before a
// byte of what they claim is read, and every problem worded for the user.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/files.h"

// Problems found by check: the first few are reported, the rest counted.
struct Problems {
  int max;
  int count = 0;
  Diagnostics *diagnostics;

  void add(const std::string &message) {
    if (count++ < max)
      diagnostics->error(message);
  }
};

// One catalogue file opened for reading, with its length.
struct In_file {
  FILE *stream = nullptr;
  int64_t size = 0;

  In_file() = default;
  ~In_file() {
    if (stream != nullptr)
      fclose(stream);
  }
  In_file(const In_file &) = delete;
  In_file &operator=(const In_file &) = delete;

  // path as a regular file: 0, or -1 after a problem.
  int open(const std::filesystem::path &path, Problems *problems);
};

// Hands out the whole units (records or entries) of a file in order,
// reading large blocks; a trailing partial unit is never handed out.
class Unit_reader {
public:
  // From byte from of stream, units of unit bytes.
  Unit_reader(FILE *stream, size_t unit, int64_t from);
  // The next unit, valid until the next call, or null at the end.
  const unsigned char *next();

private:
  FILE *stream_;
  size_t unit_;
  std::vector<unsigned char> buffer_;
  size_t at_ = 0, have_ = 0;
};

// An index file's header, checked before any entry is read.
struct Index_file {
  In_file file;
  int32_t key_size = 0; // 0 when its entries cannot be read
  size_t entries = 0;
};

// Index layout of dir opened into index, its header checked: 0, or -1 after
// a problem.
int reading_open_index(const std::filesystem::path &dir, const Index_layout &layout,
                       Index_file *index, Problems *problems);
// The most entries any readable index of data file d lists, or -1 when none
// of its indexes can be read.
int64_t reading_most_listed(const Index_file (&indexes)[INDEX_COUNT], int d);
// A data file: its whole records, the partial one at the end a problem. 0,
// or -1 after a problem.
int reading_open_data(const std::filesystem::path &dir, Data d, In_file *file, size_t *records,
                      Problems *problems);
// The count records of file, terminated: 0, or -1 when the file held
// another number of them (it changed while it was read).
template <class Record>
int reading_records(In_file *file, std::vector<Record> *records, size_t count) {
  records->clear();
  records->reserve(count);
  Unit_reader reader(file->stream, sizeof(Record), 0);
  while (const unsigned char *bytes = reader.next()) {
    Record record;
    memcpy(&record, bytes, sizeof record);
    records_terminate(record);
    records->push_back(record);
  }
  return records->size() == count ? 0 : -1;
}
