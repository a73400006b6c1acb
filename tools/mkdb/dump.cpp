// dump: the three data files of a catalogue streamed back out as CSV
// sources, each phone's code from phone1, within a few megabytes at any
// size; whole only when check finds nothing and every row would build
// again, else what could be read, under names no build reads.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/files.h"
#include "tools/mkdb/reading.h"

namespace fs = std::filesystem;

namespace {

// Phones whose codes dump takes from phone1 in one pass over it (16 MiB).
constexpr size_t DUMP_PHONE_WINDOW = 4u << 20;

// The records of a catalogue's data files, read in order as they are
// written out; each phone's code comes from its phone1 entry, or from its
// own first bytes (where the builder keeps it) when phone1 cannot be read.
// Each record is held to what a build takes (a code of its own, a known
// manufacturer, a plain price): one that would not build again makes the
// dump partial, whatever check found.
class Dump_feed : public Record_feed {
public:
  Catalogue_in in;
  size_t counts[DATA_COUNT] = {}; // records to hand out
  const Index_file *phone1 = nullptr;

  const Manuf_record *next_manuf() override {
    const Manuf_record *record = next(MANUFS, &manuf_);
    if (record != nullptr && !code_taken(record->code))
      unsound_++;
    return record;
  }
  const Product_record *next_product() override {
    const Product_record *record = next(PRODUCTS, &product_);
    if (record != nullptr &&
        (!code_known(record->manuf_code) || catalogue_price_fault(record->price) != nullptr))
      unsound_++;
    return record;
  }
  const Phone_record *next_phone() override {
    size_t r = done_[PHONES];
    if (next(PHONES, &phone_) == nullptr)
      return nullptr;
    if (phone1 != nullptr && r >= codes_first_ + codes_.size())
      load_codes(r);
    int32_t code = phone1 != nullptr ? codes_[r - codes_first_] : NO_CODE;
    if (code != NO_CODE)
      phone_set_manuf_code(phone_, code);
    if (!code_known(phone_manuf_code(phone_)))
      unsound_++;
    return &phone_;
  }
  bool failed() const override { return cut_; }
  bool partial() const override { return cut_ || unsound_ > 0; }
  size_t unsound() const { return unsound_; }

private:
  static constexpr int32_t NO_CODE = INT32_MIN; // no phone1 entry: the record's own bytes

  template <class Record> const Record *next(Data d, Record *record) {
    if (done_[d] >= counts[d])
      return nullptr;
    if (reader_ == nullptr || reading_ != d) {
      reader_ = std::make_unique<Unit_reader>(in.files[d], sizeof(Record), 0, &in.bytes_read);
      reading_ = d;
    }
    const unsigned char *bytes = reader_->next();
    if (bytes == nullptr) {
      cut_ = true; // the file grew shorter since it was measured
      return nullptr;
    }
    done_[d]++;
    memcpy(record, bytes, sizeof *record);
    records_terminate(*record);
    return record;
  }

  // A manufacturer's code, in range and the first of its kind: taken now.
  bool code_taken(int32_t code) {
    if (code < 1 || code > MANUF_CODE_MAX || codes_seen_[static_cast<size_t>(code)])
      return false;
    codes_seen_[static_cast<size_t>(code)] = true;
    return true;
  }
  bool code_known(int32_t code) const {
    return code >= 1 && code <= MANUF_CODE_MAX && codes_seen_[static_cast<size_t>(code)];
  }

  void load_codes(size_t from) {
    codes_first_ = from;
    codes_.assign(std::min(DUMP_PHONE_WINDOW, counts[PHONES] - from), NO_CODE);
    Unit_reader entries(*phone1->file, static_cast<size_t>(phone1->key_size) + 4, 4,
                        &in.bytes_read);
    while (const unsigned char *entry = entries.next()) {
      int64_t r = static_cast<int64_t>(records_key_number(entry)) - 1;
      if (r >= static_cast<int64_t>(from) && static_cast<size_t>(r) - from < codes_.size())
        codes_[static_cast<size_t>(r) - from] = records_key_number(entry + 4);
    }
  }

  Manuf_record manuf_{};
  Product_record product_{};
  Phone_record phone_{};
  std::unique_ptr<Unit_reader> reader_;
  Data reading_ = MANUFS;
  size_t done_[DATA_COUNT] = {};
  std::vector<int32_t> codes_;
  size_t codes_first_ = 0;
  std::vector<bool> codes_seen_ = std::vector<bool>(static_cast<size_t>(MANUF_CODE_MAX) + 1);
  size_t unsound_ = 0;
  bool cut_ = false;
};

// Compares what each data file holds with what its readable indexes list,
// telling every difference as records lost: the count to hand out is what
// both have. Whether any was lost.
bool dump_counts(const Catalogue_in &in, const Index_file (&indexes)[INDEX_COUNT], Dump_feed *feed,
                 Diagnostics *diagnostics) {
  bool lost = false;
  for (int d = 0; d < DATA_COUNT; d++) {
    int64_t most = reading_most_listed(indexes, d);
    bool any = most >= 0;
    size_t records = feed->counts[d], listed = any ? static_cast<size_t>(most) : 0;
    std::string file = (in.dir / data_layouts[d].file).string();
    if (any && listed > records)
      diagnostics->error(file + ": error: " + std::to_string(listed - records) + " of the " +
                         std::to_string(listed) + " " + data_layouts[d].noun +
                         " its indexes list are lost (the file holds " + std::to_string(records) +
                         ")");
    if (any && records > listed) {
      diagnostics->error(file + ": error: " + std::to_string(records - listed) + " " +
                         data_layouts[d].noun + " past the " + std::to_string(listed) +
                         " its indexes list are left out");
      feed->counts[d] = listed;
    }
    lost = lost || (any && listed != records);
  }
  return lost;
}

} // namespace

int catalogue_dump(const std::string &dir, const std::string &out, int max_problems,
                   Diagnostics *diagnostics) {
  Problems problems{max_problems, 0, diagnostics};
  Dump_feed feed;
  if (reading_open_catalogue(dir, &feed.in, &problems) < 0)
    return -1;
  Check_counts checked;
  reading_check(&feed.in, &problems, &checked);
  problems.tell_rest();
  // The files' sizes and headers again, for what to hand out: their
  // problems are told above.
  Diagnostics told;
  Problems again{0, 0, &told};
  Index_file indexes[INDEX_COUNT];
  for (int d = 0; d < DATA_COUNT; d++)
    reading_open_data(&feed.in, static_cast<Data>(d), &feed.counts[d], &again);
  for (size_t i = 0; i < INDEX_COUNT; i++)
    reading_open_index(&feed.in, i, &indexes[i], &again);
  bool lost = dump_counts(feed.in, indexes, &feed, diagnostics);
  if (indexes[PHONE1].key_size > 0)
    feed.phone1 = &indexes[PHONE1];
  bool partial = problems.count > 0 || lost;
  if (source_write(&feed, out, partial, diagnostics) < 0)
    return -1;
  std::string path = feed.in.dir.string();
  if (feed.failed())
    diagnostics->error(path + ": error: a data file changed while it was read");
  else if (!partial && feed.unsound() > 0)
    diagnostics->error(path + ": error: " + std::to_string(feed.unsound()) +
                       " records would not build again (the files changed since they were "
                       "checked?)");
  if (!partial && !feed.partial())
    return 0;
  diagnostics->error("zorvik-mkdb: what could be read is in " + out +
                     "/*.partial.csv; no whole dump was written");
  return -1;
}
