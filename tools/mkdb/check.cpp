// check: the nine files of a catalogue verified against everything the
// program relies on, each file read once when it is sound, within a fixed
// memory bound at any size.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <random>
#include <thread>

#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/files.h"
#include "tools/mkdb/reading.h"

namespace fs = std::filesystem;

size_t catalogue_check_window = 0;
uint64_t catalogue_check_bytes_read = 0;

namespace {

// Keyed hashes of keys and of (record number, key) pairs: the key's words
// taken in pairs, each pair a product of the words with key words added
// (independent products, so they pipeline), summed, then mixed once. The
// key words are drawn afresh for every check, so no file can be made whose
// faults cancel out; two keys differ in their hashes but with a chance
// near 2^-64.
__extension__ typedef unsigned __int128 Hash_product;

// Bytes after a key that its hash may read: a word pair less one byte.
constexpr size_t KEY_SLACK = 15;
static_assert(KEY_SLACK <= UNIT_READER_SLACK);

struct Key_hash {
  // The pairs of the longest key, one for its tail, one for the record number.
  static constexpr size_t WORDS = INDEX_KEY_SIZE_MAX / 8 + 4;
  uint64_t words[WORDS];

  Key_hash() {
    std::random_device device;
    for (uint64_t &word : words)
      word = uint64_t{device()} << 32 ^ device();
  }

  static uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
  }

  static uint64_t fold(uint64_t a, uint64_t b) {
    Hash_product product = static_cast<Hash_product>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
  }

  // The first n bytes (0 to 8) of the 8 at p, the rest zero.
  static uint64_t word(const unsigned char *p, size_t n) {
    uint64_t w;
    memcpy(&w, p, 8);
    return n >= 8 ? w : n == 0 ? 0 : w & (~uint64_t{0} >> (64 - 8 * n));
  }

  // Not mixed yet: the sum of the pairs' products. The key is followed by
  // at least KEY_SLACK bytes that may be read (and count for nothing), so
  // every word is read whole.
  uint64_t sum(const unsigned char *key, size_t size) const {
    uint64_t h = size;
    size_t i = 0, k = 0;
    for (; i + 16 <= size; i += 16, k += 2)
      h += fold(word(key + i, 8) + words[k], word(key + i + 8, 8) + words[k + 1]);
    size_t rest = size - i;
    return h + fold(word(key + i, std::min<size_t>(rest, 8)) + words[k],
                    word(key + i + 8, rest > 8 ? rest - 8 : 0) + words[k + 1]);
  }

  uint64_t of(const unsigned char *key, size_t size) const { return mix(sum(key, size)); }

  uint64_t of_pair(uint32_t record, const unsigned char *key, size_t size) const {
    return mix(sum(key, size) ^ fold(record + words[WORDS - 1], words[WORDS - 2]));
  }
};

// Whether key b of size bytes sorts before key a, which comes ahead of it.
// A text key ends at its first NUL, and a builder fills the rest with NULs:
// then the bytes compare as the text does, and where the bytes are in order
// the text always is, so one comparison of the bytes settles most pairs.
bool out_of_order(Order order, const unsigned char *a, const unsigned char *b, int32_t size) {
  if (order == Order::text && memcmp(a, b, static_cast<size_t>(size)) <= 0)
    return false;
  return files_compare_keys(order, a, b, size) > 0;
}

// What check keeps of a window of records, when an index must be looked
// at record by record, is a hash of the key each should have in it; this
// much of it at most, whatever the catalogue's size.
constexpr size_t CHECK_WINDOW_BYTES = 32u << 20;

// One pass over one file, which may run beside the others: the problems it
// found (the first few kept, the rest counted) and the bytes it read, both
// handed on once every pass is done.
struct Pass {
  explicit Pass(int max) : problems{max, 0, &told} {}
  Pass(const Pass &) = delete;
  Pass &operator=(const Pass &) = delete;

  Diagnostics told;
  Problems problems;
  uint64_t bytes_read = 0;
  uint64_t sums[INDEX_COUNT] = {}; // of the pairs it read, for each index
  size_t records = 0;              // the records it read, for a pass over records

  void hand_on(Problems *to, uint64_t *read, uint64_t (&all_sums)[INDEX_COUNT]) const {
    for (const std::string &message : told.messages)
      to->add(message);
    to->count += problems.count - static_cast<int>(told.messages.size());
    *read += bytes_read;
    for (size_t i = 0; i < INDEX_COUNT; i++)
      all_sums[i] += sums[i];
  }
};

// Passes that run in threads of their own until finish, which waits for
// them all and hands on the first failure any of them met (no memory).
class Passes_running {
public:
  Passes_running() = default;
  ~Passes_running() { finish_quietly(); }
  Passes_running(const Passes_running &) = delete;
  Passes_running &operator=(const Passes_running &) = delete;

  template <class Work> void start(Work work) {
    threads_.emplace_back([this, work] {
      try {
        work();
      } catch (...) {
        std::lock_guard<std::mutex> held(lock_);
        if (!failure_)
          failure_ = std::current_exception();
      }
    });
  }
  void finish() {
    finish_quietly();
    if (failure_)
      std::rethrow_exception(failure_);
  }

private:
  void finish_quietly() {
    for (std::thread &thread : threads_)
      if (thread.joinable())
        thread.join();
  }

  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::exception_ptr failure_;
};

// Every record and every entry is read once, and each index's entries are
// summed as (record number, key) pairs against the pairs its records call
// for: equal sums, and the counts, orders and numbers each pass checks,
// make the index one entry for each record with its key, at the cost of a
// read. Only an index whose sums differ is looked at again, in windows of
// its data file's records (a hash of each record's key and a bit for each
// record listed), to tell which entries are wrong. Only as many records and
// entries are read as the other files can account for, so a file that
// claims far too much costs no more than one of the right size. Nothing
// is worded for a record or an entry that is sound. The files are read in
// three threads at once (read_all): the problems are told in the order of
// the files all the same.
struct Checker {
  Checker(Catalogue_in &in, Problems *problems) : in(in), problems(problems) {}

  Catalogue_in &in;
  Problems *problems;
  size_t records[DATA_COUNT] = {}; // whole records in each file
  size_t checked[DATA_COUNT] = {}; // of them, the ones read
  Index_file indexes[INDEX_COUNT];
  std::vector<uint32_t> code_record; // code -> first record with it, 0 for none
  bool other_key_layout[INDEX_COUNT] = {};
  Key_hash hash;
  uint64_t record_sums[INDEX_COUNT] = {}, entry_sums[INDEX_COUNT] = {};

  std::string place(Data d) const { return (in.dir / data_layouts[d].file).string(); }
  std::string entry_place(size_t i, size_t e) const {
    return (in.dir / index_layouts[i].file).string() + ": entry " + std::to_string(e);
  }

  size_t checked_bytes(size_t i) const {
    return static_cast<size_t>(std::min(index_layouts[i].key_checked, indexes[i].key_size));
  }

  bool readable(size_t i, Data d) const {
    return index_layouts[i].data == d && indexes[i].key_size > 0;
  }

  bool known_code(int32_t code) const {
    return code >= 1 && code <= MANUF_CODE_MAX && code_record[static_cast<size_t>(code)] != 0;
  }

  void check_code(Pass &pass, uint32_t r, int32_t code) {
    if (code < 1 || code > MANUF_CODE_MAX) {
      pass.problems.add(place(MANUFS) + ": record " + std::to_string(r) + ": code " +
                        std::to_string(code) + " is outside 1 to " +
                        std::to_string(MANUF_CODE_MAX));
      return;
    }
    uint32_t &before = code_record[static_cast<size_t>(code)];
    if (before != 0)
      pass.problems.add(place(MANUFS) + ": records " + std::to_string(before) + " and " +
                        std::to_string(r) + " share the code " + std::to_string(code));
    else
      before = r;
  }

  void check_record(Pass &pass, Data d, uint32_t r, const unsigned char *record) {
    if (d == MANUFS)
      check_code(pass, r, as<Manuf_record>(record).code);
    if (d != PRODUCTS)
      return;
    const Product_record &p = as<Product_record>(record);
    if (!known_code(p.manuf_code))
      pass.problems.add(place(PRODUCTS) + ": record " + std::to_string(r) +
                        " names the unknown manufacturer " + std::to_string(p.manuf_code));
    float price = p.price;
    if (const char *fault = catalogue_price_fault(price))
      pass.problems.add(place(PRODUCTS) + ": record " + std::to_string(r) + ": price " +
                        std::to_string(price) + " " + fault);
  }

  // One pass over the records first to last - 1 (from 0) of data file d:
  // each checked, and the pairs each of its indexes calls for summed.
  void read_records(Pass &pass, Data d, size_t first, size_t last) {
    size_t listing[INDEX_COUNT], listings = 0;
    for (size_t i = 0; i < INDEX_COUNT; i++)
      if (readable(i, d))
        listing[listings++] = i;
    unsigned char key[INDEX_KEY_SIZE_MAX + KEY_SLACK] = {};
    size_t size = static_cast<size_t>(data_layouts[d].record_size);
    Unit_reader reader(in.files[d], size, static_cast<int64_t>(first * size), &pass.bytes_read,
                       static_cast<int64_t>(last * size));
    size_t r = first;
    for (const unsigned char *record; r < last && (record = reader.next()) != nullptr; r++) {
      auto number = static_cast<uint32_t>(r + 1);
      check_record(pass, d, number, record);
      for (size_t k = 0; k < listings; k++) {
        size_t i = listing[k], bytes = checked_bytes(i);
        if (bytes > 0)
          index_layouts[i].make_key(record, key, indexes[i].key_size);
        pass.sums[i] += hash.of_pair(number, key, bytes);
      }
    }
    pass.records = r - first;
  }

  // One pass over index i, as far as count records of its data file are
  // listed: its order, its record numbers (and for phone1 each phone's
  // manufacturer), and the pairs it holds summed.
  void read_entries(Pass &pass, size_t i, size_t count) {
    const Index_layout &layout = index_layouts[i];
    Index_file &index = indexes[i];
    size_t entry_size = static_cast<size_t>(index.key_size) + 4, bytes = checked_bytes(i);
    std::vector<unsigned char> previous(entry_size);
    size_t limit = std::min(index.entries, count), e = 0;
    Unit_reader reader(*index.file, entry_size, 4, &pass.bytes_read,
                       4 + static_cast<int64_t>(limit * entry_size));
    for (const unsigned char *entry; e < limit && (entry = reader.next()) != nullptr; e++) {
      if (e > 0 && out_of_order(layout.order, previous.data() + 4, entry + 4, index.key_size))
        pass.problems.add(entry_place(i, e) + " sorts before the entry ahead of it");
      memcpy(previous.data(), entry, entry_size);
      int32_t record = records_key_number(entry);
      if (record < 1 || static_cast<size_t>(record) > count) {
        pass.problems.add(entry_place(i, e) + ": record number " + std::to_string(record) +
                          " is outside 1 to " + std::to_string(count));
        continue;
      }
      if (i == PHONE1 && !known_code(records_key_number(entry + 4)))
        pass.problems.add(place(PHONES) + ": record " + std::to_string(record) +
                          " belongs to the unknown manufacturer " +
                          std::to_string(records_key_number(entry + 4)));
      pass.sums[i] += hash.of_pair(static_cast<uint32_t>(record), entry + 4, bytes);
    }
  }

  void key_mismatch(size_t i, size_t e, int32_t record) {
    if (index_layouts[i].key_ours_only)
      other_key_layout[i] = true;
    else
      problems->add(entry_place(i, e) + ": key does not match record " + std::to_string(record));
  }

  size_t window_records() const {
    return catalogue_check_window > 0 ? catalogue_check_window
                                      : CHECK_WINDOW_BYTES / sizeof(uint64_t);
  }

  // Index i record by record, for the records first to last - 1 (from 0)
  // of its data file: that each is listed once, with its key.
  void look_window(size_t i, size_t first, size_t last) {
    const Index_layout &layout = index_layouts[i];
    Index_file &index = indexes[i];
    Data d = layout.data;
    size_t bytes = checked_bytes(i), size = static_cast<size_t>(data_layouts[d].record_size);
    std::vector<uint64_t> key_hashes;
    key_hashes.reserve(last - first);
    unsigned char key[INDEX_KEY_SIZE_MAX + KEY_SLACK] = {};
    Unit_reader records(in.files[d], size, static_cast<int64_t>(first * size), &in.bytes_read);
    for (const unsigned char *record;
         key_hashes.size() < last - first && (record = records.next()) != nullptr;) {
      if (bytes > 0)
        layout.make_key(record, key, index.key_size);
      key_hashes.push_back(hash.of(key, bytes));
    }
    std::vector<bool> seen(last - first, false);
    size_t entry_size = static_cast<size_t>(index.key_size) + 4;
    Unit_reader entries(*index.file, entry_size, 4, &in.bytes_read);
    size_t limit = std::min(index.entries, checked[d]), e = 0;
    for (const unsigned char *entry; e < limit && (entry = entries.next()) != nullptr; e++) {
      int32_t record = records_key_number(entry);
      if (record < 1 || static_cast<size_t>(record) - 1 < first ||
          static_cast<size_t>(record) - 1 >= first + key_hashes.size())
        continue;
      size_t at = static_cast<size_t>(record) - 1 - first;
      if (seen[at])
        problems->add(entry_place(i, e) + ": record " + std::to_string(record) +
                      " is listed twice");
      seen[at] = true;
      if (bytes > 0 && hash.of(entry + 4, bytes) != key_hashes[at])
        key_mismatch(i, e, record);
    }
  }

  // The indexes whose sums differ from their records', record by record.
  void look_again(Data d) {
    for (size_t i = 0; i < INDEX_COUNT; i++) {
      if (!readable(i, d) || entry_sums[i] == record_sums[i])
        continue;
      for (size_t first = 0; first < checked[d]; first += window_records())
        look_window(i, first, std::min(checked[d], first + window_records()));
    }
  }

  // Every pass: the indexes' in a thread beside the data files', and the
  // second half of the products in another once the manufacturers' codes
  // are known; then what they found, in the order of the files, and the
  // indexes whose sums differ.
  void read_all() {
    int max = problems->max;
    Pass data[DATA_COUNT] = {Pass(max), Pass(max), Pass(max)};
    Pass products_after(max); // the second half of the products
    Pass entries[INDEX_COUNT] = {Pass(max), Pass(max), Pass(max), Pass(max), Pass(max), Pass(max)};
    size_t counts[DATA_COUNT];
    std::copy(std::begin(checked), std::end(checked), counts);
    size_t half = counts[PRODUCTS] / 2;
    Passes_running running;
    running.start([&] {
      for (size_t i = 0; i < INDEX_COUNT; i++)
        if (i != PHONE1 && indexes[i].key_size > 0)
          read_entries(entries[i], i, counts[index_layouts[i].data]);
      read_records(data[PHONES], PHONES, 0, counts[PHONES]);
    });
    read_records(data[MANUFS], MANUFS, 0, counts[MANUFS]);
    running.start([&] { read_records(products_after, PRODUCTS, half, counts[PRODUCTS]); });
    read_records(data[PRODUCTS], PRODUCTS, 0, half);
    running.finish();
    // A file cut while it is read ends where the first pass over it ended.
    for (int d = 0; d < DATA_COUNT; d++)
      checked[d] = data[d].records;
    if (data[PRODUCTS].records == half)
      checked[PRODUCTS] += products_after.records;
    if (indexes[PHONE1].key_size > 0)
      read_entries(entries[PHONE1], PHONE1, checked[PHONES]);
    for (int d = 0; d < DATA_COUNT; d++) {
      data[d].hand_on(problems, &in.bytes_read, record_sums);
      if (d == PRODUCTS)
        products_after.hand_on(problems, &in.bytes_read, record_sums);
      for (size_t i = 0; i < INDEX_COUNT; i++)
        if (index_layouts[i].data == d)
          entries[i].hand_on(problems, &in.bytes_read, entry_sums);
    }
    for (int d = 0; d < DATA_COUNT; d++)
      look_again(static_cast<Data>(d));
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
        problems->add((in.dir / index_layouts[i].file).string() + ": " +
                      std::to_string(indexes[i].entries) + " entries for " + std::to_string(count) +
                      " records");
    }
  }

  void run() {
    // Sizes first: a file too short or too long for what it claims is a
    // problem before a byte of it is read.
    for (int d = 0; d < DATA_COUNT; d++)
      reading_open_data(&in, static_cast<Data>(d), &records[d], problems);
    for (size_t i = 0; i < INDEX_COUNT; i++)
      reading_open_index(&in, i, &indexes[i], problems);
    limit_records();
    code_record.assign(static_cast<size_t>(MANUF_CODE_MAX) + 1, 0);
    read_all();
  }
};

} // namespace

const char *catalogue_price_fault(float price) {
  return std::isnan(price)     ? "is not a number"
         : std::isinf(price)   ? "is infinite"
         : std::signbit(price) ? "is negative"
                               : nullptr;
}

void reading_check(Catalogue_in *in, Problems *problems, Check_counts *counts) {
  Checker checker(*in, problems);
  checker.run();
  std::copy(std::begin(checker.records), std::end(checker.records), counts->records);
  std::copy(std::begin(checker.other_key_layout), std::end(checker.other_key_layout),
            counts->other_key_layout);
}

int catalogue_check(const std::string &dir, int max_problems, std::string *summary,
                    Diagnostics *diagnostics) {
  Problems problems{max_problems, 0, diagnostics};
  Catalogue_in in;
  Check_counts counts;
  if (reading_open_catalogue(dir, &in, &problems) == 0)
    reading_check(&in, &problems, &counts);
  catalogue_check_bytes_read = in.bytes_read;
  problems.tell_rest();
  if (problems.count > 0)
    return -1;
  for (size_t i = 0; i < INDEX_COUNT; i++)
    if (counts.other_key_layout[i])
      diagnostics->note((in.dir / index_layouts[i].file).string() +
                        ": note: keys of another layout than this builder writes (the "
                        "program does not read them)");
  *summary = in.dir.string() + ": " + std::to_string(counts.records[MANUFS]) + " " +
             data_layouts[MANUFS].noun + ", " + std::to_string(counts.records[PRODUCTS]) + " " +
             data_layouts[PRODUCTS].noun + ", " + std::to_string(counts.records[PHONES]) + " " +
             data_layouts[PHONES].noun + "; all nine files are consistent";
  return 0;
}
