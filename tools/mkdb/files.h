// The nine catalogue files as the builder knows them: the data files and
// the indexes in the order of db/switch.h's list, each index with how its
// keys are made from a record, sorted and checked, and the small services
// the builder's parts share (where a folder really is, a failure's text,
// the steps of a commit).
//
// Our key widths are the field widths (a name key holds a whole name), so
// no two different names ever share a key.
//
// The builder is in parts, each with its own source: the sort keys of the
// indexes (sort_keys.h), the writer (writer.cpp), the switch and mend
// (switch.h), reading the files (reading.h), dump (dump.cpp) and check
// (check.cpp); catalogue.h is what the rest of the tools see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "db/records.h"
#include "db/switch.h"

enum class Order { text, number };
enum Data { MANUFS, PRODUCTS, PHONES, DATA_COUNT };

struct Data_layout {
  const char *file; // its name among db/switch.h's nine
  int32_t record_size;
  const char *noun; // for the summary
};

// Fills all size bytes of key from a record of the index's data file.
using Key_maker = void (*)(const unsigned char *record, unsigned char *key, int32_t size);

struct Index_layout {
  const char *file; // its name among db/switch.h's nine
  Data data;
  Order order;
  int32_t key_size;     // what we write
  int32_t key_size_min; // what the program needs to read its keys
  int32_t key_checked;  // leading key bytes check compares with the record
  Key_maker make_key;
  bool key_ours_only = false; // a key of another layout is a note, not a problem
};

inline constexpr Data_layout data_layouts[] = {
    {catalogue_files[MANUFS], MANUF_RECORD_SIZE, "manufacturers"},
    {catalogue_files[PRODUCTS], PRODUCT_RECORD_SIZE, "products"},
    {catalogue_files[PHONES], PHONE_RECORD_SIZE, "phones"},
};
// manuf1, manuf2, manuf3, prod1, prod2, phone1
inline constexpr size_t INDEX_COUNT = 6;
extern const Index_layout index_layouts[INDEX_COUNT];
inline constexpr size_t PHONE1 = 5;
inline constexpr size_t FILE_COUNT = DATA_COUNT + INDEX_COUNT;
static_assert(FILE_COUNT == CATALOGUE_FILE_COUNT);

template <class Record> const Record &as(const unsigned char *record) {
  return *reinterpret_cast<const Record *>(record);
}

// File i of the nine: the data files from 0, then the indexes.
constexpr const char *files_name(size_t i) { return catalogue_files[i]; }
// Whether name is one of the nine.
bool files_is_catalogue(const std::string &name);
// A little-endian 32-bit number into 4 bytes.
void files_put_int32(unsigned char *at, int32_t value);
// Two keys of size bytes compared as order compares them: <0, 0, >0.
int files_compare_keys(Order order, const unsigned char *ka, const unsigned char *kb, int32_t size);
// "PATH: error: cannot WHAT: <errno's text>"
std::string files_failure(const std::filesystem::path &path, const char *what);
// Why the file at path, which is to be read, could not be opened with
// error: "PATH: error: cannot read it: <error's text>", or for a file of
// another kind "PATH: error: not a regular file (a FIFO); KINDS are read
// from regular files" (kinds: "sources", "a catalogue's files").
std::string files_open_problem(const std::filesystem::path &path, int error, const char *kinds);
// The folder itself, whatever separators or dots its name ends with, at
// its real place when it is reached through a link.
std::filesystem::path files_folder_path(const std::string &dir);
// Tells catalogue_commit_step (catalogue.h), when set, of step.
void files_step_done(const char *step);
