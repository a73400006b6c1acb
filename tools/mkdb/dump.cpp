// dump: the three data files of a catalogue streamed back out as CSV
// sources, each phone's code from phone1, within a few megabytes at any
// size.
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
// written out; each phone's code comes from its phone1 entry.
class Dump_feed : public Record_feed {
public:
  In_file data[DATA_COUNT];
  size_t counts[DATA_COUNT] = {}; // records to hand out
  const Index_file *phone1 = nullptr;

  const Manuf_record *next_manuf() override { return next(MANUFS, &manuf_); }
  const Product_record *next_product() override { return next(PRODUCTS, &product_); }
  const Phone_record *next_phone() override {
    size_t r = done_[PHONES];
    if (next(PHONES, &phone_) == nullptr)
      return nullptr;
    if (r >= codes_first_ + codes_.size())
      load_codes(r);
    int32_t code = codes_[r - codes_first_];
    if (code != NO_CODE)
      phone_set_manuf_code(phone_, code);
    return &phone_;
  }
  bool failed() const override { return cut_; }

private:
  static constexpr int32_t NO_CODE = INT32_MIN; // no phone1 entry: the record's own bytes

  template <class Record> const Record *next(Data d, Record *record) {
    if (done_[d] >= counts[d])
      return nullptr;
    if (reader_ == nullptr || reading_ != d) {
      reader_ = std::make_unique<Unit_reader>(data[d].stream, sizeof(Record), 0);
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

  void load_codes(size_t from) {
    codes_first_ = from;
    codes_.assign(std::min(DUMP_PHONE_WINDOW, counts[PHONES] - from), NO_CODE);
    Unit_reader entries(phone1->file.stream, static_cast<size_t>(phone1->key_size) + 4, 4);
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
  bool cut_ = false;
};

// Compares what each data file holds with what its readable indexes list,
// reporting every difference as records lost: the count to hand out is
// what both have.
void dump_counts(const fs::path &dir, const Index_file (&indexes)[INDEX_COUNT], Dump_feed *feed,
                 Problems *problems) {
  for (int d = 0; d < DATA_COUNT; d++) {
    int64_t most = reading_most_listed(indexes, d);
    bool any = most >= 0;
    size_t records = feed->counts[d], listed = any ? static_cast<size_t>(most) : 0;
    std::string file = (dir / data_layouts[d].file).string();
    if (any && listed > records)
      problems->add(file + ": error: " + std::to_string(listed - records) + " of the " +
                    std::to_string(listed) + " " + data_layouts[d].noun +
                    " its indexes list are lost (the file holds " + std::to_string(records) + ")");
    if (any && records > listed) {
      problems->add(file + ": error: " + std::to_string(records - listed) + " " +
                    data_layouts[d].noun + " past the " + std::to_string(listed) +
                    " its indexes list are left out");
      feed->counts[d] = listed;
    }
  }
}

} // namespace

int catalogue_dump(const std::string &dir, const std::string &out, Diagnostics *diagnostics) {
  Problems problems{INT32_MAX, 0, diagnostics};
  fs::path path = files_folder_path(dir);
  Dump_feed feed;
  Index_file indexes[INDEX_COUNT];
  for (int d = 0; d < DATA_COUNT; d++)
    if (reading_open_data(path, static_cast<Data>(d), &feed.data[d], &feed.counts[d], &problems) <
        0)
      return -1;
  for (size_t i = 0; i < INDEX_COUNT; i++)
    if (reading_open_index(path, index_layouts[i], &indexes[i], &problems) < 0 && i == PHONE1)
      return -1; // no phone could say whose it is
  dump_counts(path, indexes, &feed, &problems);
  feed.phone1 = &indexes[PHONE1];
  bool partial = problems.count > 0;
  if (source_write(&feed, out, partial, diagnostics) < 0) {
    if (feed.failed())
      diagnostics->error(path.string() + ": error: a data file changed while it was read");
    return -1;
  }
  if (partial)
    diagnostics->error("zorvik-mkdb: what could be read is in " + out +
                       "/*.partial.csv; no whole dump was written");
  return partial ? -1 : 0;
}
