// Reading the nine files back, as dump, check and load do: the folder
// opened once and the nine as one catalogue (db/switch.h), each file as a
// regular file only (never waiting on a FIFO or reading a device), read
// front to back in large blocks, its size and header checked before a byte
// of what they claim is read, and every problem worded for the user.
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
  // After the reading, how many were only counted: one error, when any were.
  void tell_rest() const {
    if (count > max)
      diagnostics->error("... and " + std::to_string(count - max) + " more problems");
  }
};

// One catalogue file opened for reading, with its length.
struct In_file {
  FILE *stream = nullptr;
  int64_t size = 0;
  int error = 0; // errno of the open that failed, 0

  In_file() = default;
  ~In_file() { close(); }
  In_file(const In_file &) = delete;
  In_file &operator=(const In_file &) = delete;

  // name in the folder open as folder, as a regular file: 0, or -1 with
  // error set.
  int open(int folder, const char *name);
  void close();
};

// The nine files of a catalogue folder, opened as one catalogue: each open,
// or closed with the error its open failed with.
struct Catalogue_in {
  std::filesystem::path dir; // the folder, as messages name it
  In_file files[FILE_COUNT]; // the data files first, as files_name numbers them
  uint64_t bytes_read = 0;   // by every Unit_reader over them
};

// Opens dir's nine as one catalogue into in: 0, or -1 after a problem that
// leaves nothing to read (the folder cannot be opened, a replacement is
// under way or was cut off, the switch folder's name is taken, the folder
// was replaced at every try). A file that cannot be opened stays closed and
// is a problem only where it is read.
int reading_open_catalogue(const std::string &dir, Catalogue_in *in, Problems *problems);

// Hands out the whole units (records or entries) of a file in order,
// reading large blocks; a trailing partial unit is never handed out. Every
// unit is followed in memory by at least UNIT_READER_SLACK bytes that may
// be read (whatever they hold), so a unit's fields can be read in whole
// words.
inline constexpr size_t UNIT_READER_SLACK = 16;

class Unit_reader {
public:
  // From byte from of file (none when it is not open) up to byte to at
  // most, units of unit bytes, counting what it reads in *bytes_read.
  Unit_reader(const In_file &file, size_t unit, int64_t from, uint64_t *bytes_read,
              int64_t to = INT64_MAX);
  // The next unit, valid until the next call, or null at the end.
  const unsigned char *next();

private:
  int fd_;
  size_t unit_;
  int64_t offset_, end_;
  uint64_t *bytes_read_;
  std::vector<unsigned char> buffer_;
  size_t at_ = 0, have_ = 0;
};

// An index file's header, checked before any entry is read.
struct Index_file {
  In_file *file = nullptr;
  int32_t key_size = 0; // 0 when its entries cannot be read
  size_t entries = 0;
};

// Index i of in, its header checked: 0, or -1 after a problem.
int reading_open_index(Catalogue_in *in, size_t i, Index_file *index, Problems *problems);
// The most entries any readable index of data file d lists, or -1 when none
// of its indexes can be read.
int64_t reading_most_listed(const Index_file (&indexes)[INDEX_COUNT], int d);
// Data file d of in: its whole records, the partial one at the end a
// problem. 0, or -1 after a problem (no records).
int reading_open_data(Catalogue_in *in, Data d, size_t *records, Problems *problems);
// The count records of data file d, terminated: 0, or -1 when the file held
// another number of them (it changed while it was read).
template <class Record>
int reading_records(Catalogue_in *in, Data d, std::vector<Record> *records, size_t count) {
  records->clear();
  records->reserve(count);
  Unit_reader reader(in->files[d], sizeof(Record), 0, &in->bytes_read);
  while (const unsigned char *bytes = reader.next()) {
    Record record;
    memcpy(&record, bytes, sizeof record);
    records_terminate(record);
    records->push_back(record);
  }
  return records->size() == count ? 0 : -1;
}

// Check (check.cpp)
// Everything check verifies of the catalogue opened as in, each problem
// reported to problems; what it counted in counts.
struct Check_counts {
  size_t records[DATA_COUNT] = {};         // whole records of each data file
  bool other_key_layout[INDEX_COUNT] = {}; // keys that are another builder's: a note
};
void reading_check(Catalogue_in *in, Problems *problems, Check_counts *counts);
// What is wrong with a price that no build writes (a NaN, an infinity, a
// sign), as a problem says it ("is negative"), or null for a sound one.
const char *catalogue_price_fault(float price);
