// check: the nine files of a catalogue verified against everything the
// program relies on, within a fixed memory bound at any size.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/files.h"
#include "tools/mkdb/reading.h"

namespace fs = std::filesystem;

size_t catalogue_check_window = 0;

namespace {

uint64_t key_hash(const unsigned char *key, size_t size) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < size; i++)
    hash = (hash ^ key[i]) * 0x100000001B3ull;
  return hash;
}

// What check keeps of a window of records is a hash of the key each should
// have in each index; this much of it at most, whatever the catalogue's size.
constexpr size_t CHECK_WINDOW_BYTES = 32u << 20;

// Check reads the records in windows and each index once per window of
// its data file, so it holds the same few megabytes at any size: a key
// hash for each record of the window and index, a bit for each record
// listed, the first record of each manufacturer code. Only as many
// records and entries are read as the other files can account for, so a
// file that claims far too much costs no more than one of the right size.
struct Checker {
  fs::path dir;
  Problems *problems;
  In_file data[DATA_COUNT];
  size_t records[DATA_COUNT] = {}; // whole records in each file
  size_t checked[DATA_COUNT] = {}; // of them, the ones read
  Index_file indexes[INDEX_COUNT];
  std::vector<uint32_t> code_record; // code -> first record with it, 0 for none
  bool other_key_layout[INDEX_COUNT] = {};

  // The window of records being checked
  size_t first = 0, last = 0;
  std::vector<uint64_t> key_hashes[INDEX_COUNT]; // of record first + n
  std::vector<bool> seen;                        // by each index in turn

  std::string place(Data d) const { return (dir / data_layouts[d].file).string(); }

  size_t checked_bytes(size_t i) const {
    return static_cast<size_t>(std::min(index_layouts[i].key_checked, indexes[i].key_size));
  }

  bool hashed(size_t i, Data d) const {
    return index_layouts[i].data == d && indexes[i].key_size > 0 && checked_bytes(i) > 0;
  }

  bool known_code(int32_t code) const {
    return code >= 1 && code <= MANUF_CODE_MAX && code_record[static_cast<size_t>(code)] != 0;
  }

  void check_code(uint32_t r, int32_t code) {
    if (code < 1 || code > MANUF_CODE_MAX) {
      problems->add(place(MANUFS) + ": record " + std::to_string(r) + ": code " +
                    std::to_string(code) + " is outside 1 to " + std::to_string(MANUF_CODE_MAX));
      return;
    }
    uint32_t &before = code_record[static_cast<size_t>(code)];
    if (before != 0)
      problems->add(place(MANUFS) + ": records " + std::to_string(before) + " and " +
                    std::to_string(r) + " share the code " + std::to_string(code));
    else
      before = r;
  }

  // The builder reads plain decimals only: never a sign, an infinity or NaN.
  void check_price(uint32_t r, float price) {
    const char *fault = std::isnan(price)     ? "is not a number"
                        : std::isinf(price)   ? "is infinite"
                        : std::signbit(price) ? "is negative"
                                              : nullptr;
    if (fault != nullptr)
      problems->add(place(PRODUCTS) + ": record " + std::to_string(r) + ": price " +
                    std::to_string(price) + " " + fault);
  }

  void check_record(Data d, uint32_t r, const unsigned char *record) {
    if (d == MANUFS)
      check_code(r, as<Manuf_record>(record).code);
    if (d != PRODUCTS)
      return;
    const Product_record &p = as<Product_record>(record);
    if (!known_code(p.manuf_code))
      problems->add(place(PRODUCTS) + ": record " + std::to_string(r) +
                    " names the unknown manufacturer " + std::to_string(p.manuf_code));
    check_price(r, p.price);
  }

  // Reads records first to last - 1 (from 0), checking each and hashing its keys.
  void read_window(Data d) {
    unsigned char key[INDEX_KEY_SIZE_MAX];
    for (size_t i = 0; i < INDEX_COUNT; i++) {
      if (!hashed(i, d)) {
        std::vector<uint64_t>().swap(key_hashes[i]); // another file's: its memory goes back
        continue;
      }
      key_hashes[i].clear();
      key_hashes[i].reserve(last - first);
    }
    size_t size = static_cast<size_t>(data_layouts[d].record_size);
    Unit_reader reader(data[d].stream, size, static_cast<int64_t>(first * size));
    size_t r = first;
    for (const unsigned char *record; r < last && (record = reader.next()) != nullptr; r++) {
      check_record(d, static_cast<uint32_t>(r + 1), record);
      for (size_t i = 0; i < INDEX_COUNT; i++) {
        if (!hashed(i, d))
          continue;
        index_layouts[i].make_key(record, key, indexes[i].key_size);
        key_hashes[i].push_back(key_hash(key, checked_bytes(i)));
      }
    }
    last = r; // a file cut while it is read
  }

  void key_mismatch(size_t i, const std::string &where, int32_t record) {
    if (index_layouts[i].key_ours_only)
      other_key_layout[i] = true;
    else
      problems->add(where + ": key does not match record " + std::to_string(record));
  }

  // One pass over index i: order and record numbers in the first window,
  // and for the records of this window that each is listed once, with its
  // key.
  void check_entries(size_t i, bool first_window) {
    const Index_layout &layout = index_layouts[i];
    Index_file &index = indexes[i];
    std::string path = (dir / layout.file).string();
    size_t count = checked[layout.data];
    seen.assign(last - first, false);
    size_t entry_size = static_cast<size_t>(index.key_size) + 4, bytes = checked_bytes(i);
    std::vector<unsigned char> previous(entry_size);
    Unit_reader reader(index.file.stream, entry_size, 4);
    size_t limit = std::min(index.entries, count), e = 0;
    for (const unsigned char *entry; e < limit && (entry = reader.next()) != nullptr; e++) {
      std::string where = path + ": entry " + std::to_string(e);
      if (first_window && e > 0 &&
          files_compare_keys(layout.order, previous.data() + 4, entry + 4, index.key_size) > 0)
        problems->add(where + " sorts before the entry ahead of it");
      memcpy(previous.data(), entry, entry_size);
      int32_t record = records_key_number(entry);
      if (record < 1 || static_cast<size_t>(record) > count) {
        if (first_window)
          problems->add(where + ": record number " + std::to_string(record) + " is outside 1 to " +
                        std::to_string(count));
        continue;
      }
      size_t r = static_cast<size_t>(record) - 1;
      if (r < first || r >= last)
        continue;
      if (seen[r - first])
        problems->add(where + ": record " + std::to_string(record) + " is listed twice");
      seen[r - first] = true;
      if (i == PHONE1 && !known_code(records_key_number(entry + 4)))
        problems->add(place(PHONES) + ": record " + std::to_string(record) +
                      " belongs to the unknown manufacturer " +
                      std::to_string(records_key_number(entry + 4)));
      if (bytes > 0 && key_hash(entry + 4, bytes) != key_hashes[i][r - first])
        key_mismatch(i, where, record);
    }
  }

  size_t window_records(Data d) const {
    if (catalogue_check_window > 0)
      return catalogue_check_window;
    size_t hashes = 0;
    for (size_t i = 0; i < INDEX_COUNT; i++)
      hashes += hashed(i, d);
    return CHECK_WINDOW_BYTES / (sizeof(uint64_t) * std::max<size_t>(hashes, 1));
  }

  void check_data(Data d) {
    size_t window = window_records(d);
    for (first = 0;; first = last) {
      size_t end = std::min(checked[d], first + window);
      last = end;
      read_window(d);
      for (size_t i = 0; i < INDEX_COUNT; i++)
        if (index_layouts[i].data == d && indexes[i].key_size > 0)
          check_entries(i, first == 0);
      if (last < end || last >= checked[d])
        break; // the end, or a file cut while it was read
    }
  }

  // Records past what every readable index of the file lists are not
  // read: the entry counts already tell the problem.
  void limit_records() {
    for (int d = 0; d < DATA_COUNT; d++) {
      int64_t listed = reading_most_listed(indexes, d);
      checked[d] = listed >= 0 ? std::min(records[d], static_cast<size_t>(listed)) : records[d];
    }
    for (size_t i = 0; i < INDEX_COUNT; i++) {
      size_t count = records[index_layouts[i].data];
      if (indexes[i].key_size > 0 && indexes[i].entries != count)
        problems->add((dir / index_layouts[i].file).string() + ": " +
                      std::to_string(indexes[i].entries) + " entries for " + std::to_string(count) +
                      " records");
    }
  }

  void run() {
    // Sizes first: a file too short or too long for what it claims is a
    // problem before a byte of it is read.
    for (int d = 0; d < DATA_COUNT; d++)
      reading_open_data(dir, static_cast<Data>(d), &data[d], &records[d], problems);
    for (size_t i = 0; i < INDEX_COUNT; i++)
      reading_open_index(dir, index_layouts[i], &indexes[i], problems);
    limit_records();
    code_record.assign(static_cast<size_t>(MANUF_CODE_MAX) + 1, 0);
    for (int d = 0; d < DATA_COUNT; d++)
      check_data(static_cast<Data>(d));
  }
};

} // namespace

int catalogue_check(const std::string &dir, int max_problems, std::string *summary,
                    Diagnostics *diagnostics) {
  Problems problems{max_problems, 0, diagnostics};
  Checker checker;
  checker.dir = files_folder_path(dir);
  checker.problems = &problems;
  checker.run();
  if (problems.count > problems.max)
    diagnostics->error("... and " + std::to_string(problems.count - problems.max) +
                       " more problems");
  if (problems.count > 0)
    return -1;
  for (size_t i = 0; i < INDEX_COUNT; i++)
    if (checker.other_key_layout[i])
      diagnostics->note((checker.dir / index_layouts[i].file).string() +
                        ": note: keys of another layout than this builder writes (the "
                        "program does not read them)");
  *summary = checker.dir.string() + ": " + std::to_string(checker.records[MANUFS]) + " " +
             data_layouts[MANUFS].noun + ", " + std::to_string(checker.records[PRODUCTS]) + " " +
             data_layouts[PRODUCTS].noun + ", " + std::to_string(checker.records[PHONES]) + " " +
             data_layouts[PHONES].noun + "; all nine files are consistent";
  return 0;
}
