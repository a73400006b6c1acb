// How searches find their records: the scan against the plain walk in name
// order, and long work that shows its progress and stops on Esc.
//
// Suites:
//   ScanDifferential - random catalogues (damaged ones too) and random
//                      condition lists: the scan, passing at once, early,
//                      late or never, lists what the walk lists, with the
//                      same warnings and the index left where the walk
//                      leaves it, also from the matches kept between keys
//                      and for a search that finds nothing twice
//   ScanProgress     - an index of 20M entries all naming record 1: the
//                      gage comes up, Esc stops the search, other keys wait;
//                      type-ahead over the run is a handful of reads; Esc in
//                      the pass lists exactly the part passed, in name order
//   ScanStopped      - the result list after a stop: none listed, or those
//                      found and the count line saying so
//   ScanBackground   - the whole program on synthetic catalogues: the count
//                      of a dense search comes while the list waits for
//                      keys (and through mouse reports that stand for no
//                      key), keys act at once and Esc and Enter keep their
//                      meaning; Esc in the pass lists what the part passed
//                      holds, "Stopped: N listed"
//   ScanSlowStorage  - however slow each read, progress is asked after every
//                      few reads, and a slow search shows its gage and takes
//                      Esc within a handful of them
#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/browse/listing.h"
#include "app/dialog/error.h"
#include "app/dialog/keyboard.h"
#include "app/dialog/progress.h"
#include "app/dialog/search.h"
#include "db/index.h"
#include "db/records.h"
#include "search/criteria.h"
#include "search/scan.h"
#include "tests/app_harness.h"
#include "tests/dialog_screen.h"
#include "tests/helpers.h"
#include "tests/slow_storage.h"
#include "tools/mkdb/catalogue.h"

namespace {

const char READ_WARNING[] = "search_func: unable to the product";

// What a search lists, as the user and the screens would see it.
struct Outcome {
  std::vector<int32_t> results;
  std::vector<std::string> reports;
  int32_t position; // where the index stands afterwards
  bool operator==(const Outcome &) const = default;
};

void PrintTo(const Outcome &outcome, std::ostream *out) {
  *out << "results";
  for (int32_t record : outcome.results)
    *out << " " << record;
  *out << "; " << outcome.reports.size() << " reports; at " << outcome.position;
}

// The walk as the search has always made it: each entry of the index in
// turn, its record read where it lies.
int32_t walk_next(Index &index, Dfile &file, Product_record &record, Search_conditions &conditions,
                  bool first) {
  if (index.count == 0)
    return -1;
  if (first)
    index.get(INDEX_FIRST, 1);
  else if (!index_step(index, INDEX_NEXT))
    return -1;
  for (;;) {
    int32_t number = index.get(INDEX_CURRENT, 1);
    if (records_read(file, number, record) == -1) {
      error.warn(READ_WARNING);
      return -1;
    }
    int16_t match = conditions.hold({});
    if (match == -1)
      return -1;
    if (match == 1)
      return number;
    if (!index_step(index, INDEX_NEXT))
      return -1;
  }
}

template <typename Next> Outcome outcome_of(Index &index, Next next) {
  Report_capture capture;
  Outcome outcome;
  for (int32_t record = next(true); record >= 0; record = next(false))
    outcome.results.push_back(record);
  outcome.reports = Report_capture::reports();
  outcome.position = index.position;
  return outcome;
}

// The same going on after each warning for a record that cannot be read,
// as zorvik-find does (-1 in the results where one came), with after_first run once the first result is
// in, as the list runs its work between keys.
template <typename Next, typename After>
Outcome outcome_going_on(Index &index, Next next, After after_first) {
  Report_capture capture;
  Outcome outcome;
  size_t reports = 0;
  for (int32_t call = 0; call <= 2 * index.count + 2; call++) {
    int32_t record = next(call == 0);
    if (call == 0 && record >= 0)
      after_first();
    const std::vector<std::string> &told = Report_capture::reports();
    bool unreadable = told.size() > reports && told.back().find(READ_WARNING) != std::string::npos;
    if (record < 0 && !unreadable)
      break;
    size_t now = told.size();
    outcome.results.push_back(record < 0 ? -1 : record);
    reports = now;
  }
  outcome.reports = Report_capture::reports();
  outcome.position = index.position;
  return outcome;
}

// A random product catalogue: words from a small set in either letter
// case so conditions often hold; with damage, records without terminators,
// a cut last record, and index entries naming no record, a record twice,
// or a record past the end.
struct Random_catalogue {
  std::string data, index;
  int32_t records;
};

Random_catalogue random_catalogue(std::mt19937 &random, bool damaged, int32_t records = -1) {
  static const char *const words[] = {"ab", "ABC", "b", "Cad", "dos", "WIN", "x", ""};
  auto word = [&] { return std::string(words[random() % 8]) + words[random() % 8]; };
  auto fill = [&](char *field, size_t size) {
    std::string text = word().substr(0, size - 1);
    memcpy(field, text.c_str(), text.size() + 1);
  };
  Random_catalogue catalogue;
  catalogue.records = records >= 0 ? records : static_cast<int32_t>(random() % 300);
  for (int32_t n = 1; n <= catalogue.records; n++) {
    Product_record record{};
    fill(record.name, sizeof record.name);
    fill(record.platform, sizeof record.platform);
    fill(record.type, sizeof record.type);
    fill(record.notes, sizeof record.notes);
    if (damaged && random() % 20 == 0)
      memset(record.name, 'b', sizeof record.name); // no terminator of its own
    catalogue.data.append(reinterpret_cast<const char *>(&record), sizeof record);
  }
  if (damaged && random() % 3 == 0 && !catalogue.data.empty())
    catalogue.data.resize(catalogue.data.size() - 1 - random() % 100); // last record cut
  std::vector<Index_entry> entries;
  for (int32_t n = 1; n <= catalogue.records; n++)
    entries.push_back({n, "K"});
  std::shuffle(entries.begin(), entries.end(), random);
  if (damaged)
    for (Index_entry &entry : entries) {
      int kind = static_cast<int>(random() % 60);
      if (kind == 0)
        entry.record = 0;
      else if (kind == 1)
        entry.record = -1;
      else if (kind == 2)
        entry.record = catalogue.records + 1 + static_cast<int32_t>(random() % 5);
      else if (kind < 6)
        entry.record = 1 + static_cast<int32_t>(random() % (catalogue.records + 1));
    }
  catalogue.index = index_bytes(4, entries);
  if (damaged && random() % 4 == 0)
    catalogue.index += "xy"; // a partial entry at the end
  return catalogue;
}

// Random conditions on the four product fields, some of whole words; now
// and then an OR left open at the end, or none at all; with empty_too, the
// empty text (which every record holds) among the values.
void random_conditions(std::mt19937 &random, Search_conditions &conditions, Product_record &record,
                       bool empty_too = false) {
  static const char *const values[] = {"AB", "B", "DOS", "C", "WIN", "Q", "ABCAD", "X", ""};
  char *const fields[] = {record.name, record.platform, record.type, record.notes};
  conditions.empty();
  int count = static_cast<int>(random() % 5);
  for (int i = 0; i < count; i++) {
    bool last = i == count - 1;
    bool or_next = random() % (last ? 12 : 3) == 0;
    conditions.add(fields[random() % 4], values[random() % (empty_too ? 9 : 8)], or_next,
                   random() % 4 == 0 ? match_words : match_anywhere);
  }
}

// products.dat and prod2.idx written into folder and opened, with the
// record buffer and condition list a search of them needs.
struct Product_files {
  void open(const std::string &folder, const std::string &data, const std::string &index_file) {
    write_bytes(folder + "products.dat", data);
    write_bytes(folder + "prod2.idx", index_file);
    ASSERT_EQ(file.open_path((folder + "products.dat").c_str(), PRODUCT_RECORD_SIZE), 0);
    ASSERT_EQ(index.open_path((folder + "prod2.idx").c_str()), 0);
  }
  // Products 1 to count in name order under one key, every every-th named
  // "<match> n" and the rest "other n" (every 0: none matches).
  void open_named(const std::string &folder, int32_t count, int32_t every, const char *match) {
    std::string data;
    std::vector<Index_entry> entries;
    for (int32_t n = 1; n <= count; n++) {
      Product_record made{};
      if (every > 0 && n % every == 0)
        snprintf(made.name, sizeof made.name, "%s %d", match, n);
      else
        snprintf(made.name, sizeof made.name, "other %d", n);
      data.append(reinterpret_cast<const char *>(&made), sizeof made);
      entries.push_back({n, "K"});
    }
    open(folder, data, index_bytes(4, entries));
  }
  // The walk's next result over these files (lambdas take this, not the
  // names a structured binding gives, which not every compiler captures).
  int32_t walk(bool first) { return walk_next(index, file, record, conditions, first); }
  Dfile file;
  Index index;
  Product_record record{};
  Search_conditions conditions{record};
};

} // namespace

// ------------------------------------------------------- ScanDifferential

TEST(ScanDifferential, SameResultsWarningsAndPlaceAsTheWalk) {
  std::mt19937 random(1234);
  std::string folder = test_folder();
  const int64_t budgets[] = {0, 1, 7, SCAN_WALK_READS, INT64_MAX / 4};
  int passes = 0, compared = 0;
  for (int round = 0; round < 60; round++) {
    Random_catalogue catalogue = random_catalogue(random, round % 2 == 1);
    Product_files files;
    files.open(folder, catalogue.data, catalogue.index);
    auto &[file, index, record, conditions] = files;
    for (int list = 0; list < 15; list++) {
      random_conditions(random, conditions, record);
      Outcome walked = outcome_of(index, [&files](bool first) { return files.walk(first); });
      for (int64_t budget : budgets) {
        Search_scan scan;
        scan.walk_reads_free = budget;
        Scan_source source = scan_source(index, file, conditions, READ_WARNING);
        Outcome scanned = outcome_of(index, [&](bool first) { return scan.next(source, first); });
        EXPECT_EQ(scanned, walked)
            << "round " << round << ", list " << list << ", budget " << budget;
        passes += scan.passed;
        compared++;
      }
    }
  }
  EXPECT_GT(passes, compared / 4) << "the pass itself was compared, not only the walk";
}

// Passes of many reads, made on the calling thread and spread over workers
// (each with its own reads, matcher and marks), answer what the walk
// answers, on damaged catalogues too and with conditions every record holds
// (whose pass reads nothing).
TEST(ScanDifferential, SpreadPassesAnswerAsTheWalk) {
  std::mt19937 random(4321);
  std::string folder = test_folder();
  const int64_t per_read = static_cast<int64_t>(SCAN_CHUNK_BYTES) / PRODUCT_RECORD_SIZE;
  int spread = 0;
  for (int round = 0; round < 8; round++) {
    auto records =
        static_cast<int32_t>(per_read * (2 + round) + static_cast<int64_t>(random() % 500));
    Random_catalogue catalogue = random_catalogue(random, round % 2 == 1, records);
    Product_files files;
    files.open(folder, catalogue.data, catalogue.index);
    auto &[file, index, record, conditions] = files;
    for (int list = 0; list < 6; list++) {
      random_conditions(random, conditions, record, true);
      Outcome walked = outcome_of(index, [&files](bool first) { return files.walk(first); });
      for (int threads : {1, 3, 8}) {
        Search_scan scan;
        scan.walk_reads_free = 0;
        scan.threads = threads;
        Scan_source source = scan_source(index, file, conditions, READ_WARNING);
        long reads = file.reads;
        Outcome scanned = outcome_of(index, [&](bool first) { return scan.next(source, first); });
        EXPECT_EQ(scanned, walked)
            << "round " << round << ", list " << list << ", threads " << threads;
        spread += scan.passed && threads > 1 && file.reads - reads > 2;
      }
    }
  }
  EXPECT_GT(spread, 10) << "passes of several reads were spread";
}

// The matches kept between keys (the pass, then the walk over the index)
// answer what the walk answers, warnings and places included, also when
// the search goes on after a warning.
TEST(ScanDifferential, KeptMatchesAnswerAsTheWalk) {
  std::mt19937 random(4321);
  std::string folder = test_folder();
  int kept = 0, compared = 0;
  for (int round = 0; round < 60; round++) {
    Random_catalogue catalogue = random_catalogue(random, round % 2 == 1);
    Product_files files;
    files.open(folder, catalogue.data, catalogue.index);
    auto &[file, index, record, conditions] = files;
    for (int list = 0; list < 15; list++) {
      random_conditions(random, conditions, record);
      Report_capture refused; // a list the screens never make: no search goes on
      if (conditions.hold({}) == -1)
        continue;
      Outcome walked = outcome_going_on(
          index, [&files](bool first) { return files.walk(first); }, [] {});
      for (int64_t budget : {int64_t{0}, int64_t{3}, INT64_MAX / 4}) {
        Search_scan scan;
        scan.walk_reads_free = budget;
        Scan_source source = scan_source(index, file, conditions, READ_WARNING);
        Outcome scanned = outcome_going_on(
            index, [&](bool first) { return scan.next(source, first); },
            [&] {
              while (scan.pass_some(source)) {}
            });
        EXPECT_EQ(scanned, walked)
            << "round " << round << ", list " << list << ", budget " << budget;
        kept += scan.kept();
        compared++;
      }
    }
  }
  EXPECT_GT(kept, compared / 4) << "the kept matches themselves were compared";
}

TEST(ScanDifferential, CountOnceThePassHasRun) {
  std::string folder = test_folder();
  Product_files files;
  files.open_named(folder, 1000, 50, "fiftieth");
  auto &[file, index, record, conditions] = files;
  conditions.add(record.name, "FIFTIETH", false);
  Search_scan scan;
  scan.walk_reads_free = 100;
  Scan_source source = scan_source(index, file, conditions, READ_WARNING);
  EXPECT_EQ(scan.next(source, true), 50);
  EXPECT_EQ(scan.matched(), -1) << "the walk alone does not know";
  EXPECT_FALSE(scan.passed);
  int32_t last = 50;
  for (int i = 0; i < 10; i++)
    last = scan.next(source, false);
  EXPECT_TRUE(scan.passed) << "a sparse search turns to the pass once its free reads are spent";
  EXPECT_EQ(last, 550);
  EXPECT_EQ(scan.matched(), 20);
  EXPECT_EQ(index.position, 549) << "the index stands on the last result";
  long reads = file.reads;
  while (scan.next(source, false) >= 0) {}
  EXPECT_EQ(file.reads, reads) << "after the pass only the index is read";
}

// A search that finds nothing looks at every entry once for one naming no
// record; once none did, the next such search of the unchanged index reads
// none of it, and an entry rewritten in its place brings the warning back.
TEST(ScanDifferential, NothingFoundLooksAtTheEntriesOnce) {
  std::string folder = test_folder();
  Product_files files;
  files.open_named(folder, 1000, 0, nullptr);
  auto &[file, index, record, conditions] = files;
  conditions.add(record.name, "ZZZ", false);
  auto search = [&files] {
    Search_scan scan;
    scan.walk_reads_free = 0;
    Scan_source source = scan_source(files.index, files.file, files.conditions, READ_WARNING);
    return outcome_of(files.index, [&](bool first) { return scan.next(source, first); });
  };
  const Outcome none{{}, {}, 999};
  EXPECT_EQ(search(), none);
  long reads = index.reads;
  EXPECT_EQ(search(), none);
  EXPECT_LE(index.reads - reads, 2) << "the walk's first entry and the last, stood on";
  FILE *patch = fopen((folder + "prod2.idx").c_str(), "r+b");
  ASSERT_NE(patch, nullptr);
  fseek(patch, 4 + 500 * 8, SEEK_SET); // entry 500: a number and a key of 4 bytes
  fwrite(le32(5000).data(), 1, 4, patch);
  fclose(patch);
  timespec written[2] = {{0, UTIME_OMIT}, {2000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (folder + "prod2.idx").c_str(), written, 0), 0);
  const Outcome warned{{}, {std::string("Warning: ") + READ_WARNING}, 500};
  EXPECT_EQ(search(), warned) << "the entry naming no record is looked for again";
  EXPECT_EQ(search(), warned) << "and found again: nothing was noted";

  // Going on after each warning, as zorvik-find does: one look at the
  // entries for the whole search, not one for each warning.
  patch = fopen((folder + "prod2.idx").c_str(), "r+b");
  ASSERT_NE(patch, nullptr);
  for (int32_t p = 5; p < 1000; p += 10) {
    fseek(patch, 4 + p * 8, SEEK_SET);
    fwrite(le32(5000 + p).data(), 1, 4, patch);
  }
  fclose(patch);
  written[1].tv_sec = 3000;
  ASSERT_EQ(utimensat(AT_FDCWD, (folder + "prod2.idx").c_str(), written, 0), 0);
  Search_scan scan;
  scan.walk_reads_free = 0;
  Scan_source source = scan_source(index, file, conditions, READ_WARNING);
  reads = index.reads;
  Outcome going_on = outcome_going_on(
      index, [&](bool first) { return scan.next(source, first); }, [] {});
  EXPECT_EQ(going_on.results, std::vector<int32_t>(101, -1)) << "entry 500 and every tenth";
  EXPECT_EQ(going_on.reports.size(), 101u);
  EXPECT_LE(index.reads - reads, 10) << "the entries were looked at once";
}

// Once the work between keys has kept the matches, each further result
// reads neither file, and the index stands where the emit would leave it.
TEST(ScanDifferential, KeptMatchesReadNothing) {
  std::string folder = test_folder();
  Product_files files;
  files.open_named(folder, 20000, 100, "hundredth");
  auto &[file, index, record, conditions] = files;
  conditions.add(record.name, "HUNDREDTH", false);
  Search_scan scan;
  Scan_source source = scan_source(index, file, conditions, READ_WARNING);
  EXPECT_EQ(scan.next(source, true), 100);
  int slices = 0;
  while (scan.pass_some(source))
    slices++;
  EXPECT_GT(slices, 2) << "the pass and the keeping come in several slices";
  ASSERT_TRUE(scan.kept());
  EXPECT_EQ(scan.matched(), 200);
  long reads = file.reads + index.reads;
  std::vector<int32_t> rest;
  for (int32_t r = scan.next(source, false); r >= 0; r = scan.next(source, false)) {
    rest.push_back(r);
    EXPECT_EQ(index.position, r - 1) << "the index stands on the result's entry";
    EXPECT_EQ(index.get(INDEX_CURRENT, 1), r);
  }
  EXPECT_EQ(file.reads + index.reads, reads) << "the results came from what was kept";
  ASSERT_EQ(rest.size(), 199u);
  EXPECT_EQ(rest.front(), 200);
  EXPECT_EQ(rest.back(), 20000);
  EXPECT_EQ(index.position, 19999);
}

// ---------------------------------------------------------- ScanProgress

namespace {

uint64_t fake_now = 0;
uint64_t fake_clock() { return fake_now += 100; }

constexpr int32_t HOSTILE_ENTRIES = 20000000;

// A products.dat of one record and a prod2.idx whose 20M entries (key size
// 1, key "A") all name record 1.
void hostile_catalogue(const std::string &folder, const char *name) {
  Product_record record{};
  snprintf(record.name, sizeof record.name, "%s", name);
  write_bytes(folder + "products.dat",
              std::string(reinterpret_cast<const char *>(&record), sizeof record));
  std::string entry = le32(1) + "A";
  std::string block;
  for (int i = 0; i < 1 << 16; i++)
    block += entry;
  FILE *index = fopen((folder + "prod2.idx").c_str(), "wb");
  ASSERT_NE(index, nullptr);
  fwrite(le32(1).data(), 1, 4, index);
  for (int32_t written = 0; written < HOSTILE_ENTRIES; written += 1 << 16) {
    int32_t entries = std::min(1 << 16, HOSTILE_ENTRIES - written);
    fwrite(block.data(), entry.size(), static_cast<size_t>(entries), index);
  }
  fclose(index);
}

bool screen_shows(const std::string &text) {
  for (unsigned row = 0; row < simpc_rows(); row++)
    if (simpc_text(row, 0, simpc_columns()).find(text) != std::string::npos)
      return true;
  return false;
}

class ScanProgress : public Dialog_screen {
protected:
  void SetUp() override {
    start();
    progress_clock_set(fake_clock);
  }
  void TearDown() override {
    progress_clock_set(nullptr);
    Dialog_screen::TearDown();
    if (!folder.empty())
      std::filesystem::remove_all(folder); // 100 MB of index
  }
  // The hostile catalogue with its one record named name, opened, and a
  // search of names containing text ready in scan and source.
  void searching(const char *name, const char *text) {
    folder = test_folder();
    hostile_catalogue(folder, name);
    ASSERT_EQ(file.open_path((folder + "products.dat").c_str(), PRODUCT_RECORD_SIZE), 0);
    ASSERT_EQ(index.open_path((folder + "prod2.idx").c_str()), 0);
    ASSERT_EQ(index.count, HOSTILE_ENTRIES);
    conditions.add(record.name, text, false);
    source = scan_source(index, file, conditions, READ_WARNING, progress_search_hooks());
  }
  void esc_in_the_pass(int threads);
  Dfile file;
  Index index;
  Product_record record{};
  Search_conditions conditions{record};
  Search_scan scan;
  Scan_source source{};
  std::string folder;
};

} // namespace

TEST_F(ScanProgress, EscStopsAHostileIndexWalkAndTheGageShowedIt) {
  searching("Nothing alike", "ZZZ");
  simpc_keys_push(KEY_ESC);
  progress_begin(" Searching ");
  EXPECT_EQ(scan.next(source, true), SEARCH_STOPPED);
  EXPECT_TRUE(screen_shows(" Searching ")) << "the progress window while the work runs";
  EXPECT_TRUE(screen_shows("Esc stops the search"));
  EXPECT_TRUE(screen_shows("\xB0\xB0\xB0")) << "the gage's track";
  EXPECT_LT(index.position, 100000) << "stopped long before the end";
  EXPECT_EQ(simpc_keys_left(), 0u) << "the Esc was taken";
  EXPECT_EQ(scan.next(source, false), SEARCH_STOPPED) << "a stopped search stays stopped";
  progress_end();
  EXPECT_FALSE(screen_shows("Esc stops the search")) << "the window goes with the work";
}

TEST_F(ScanProgress, OtherKeysWaitForTheResultList) {
  searching("Nothing alike", "ZZZ");
  simpc_keys_push(KEY_DOWN);
  progress_begin(" Searching ");
  EXPECT_EQ(scan.next(source, true), SEARCH_END) << "the whole run walked, not stopped";
  EXPECT_TRUE(screen_shows("\xDB\xDB\xDB")) << "the gage filled as the walk went";
  progress_end();
  EXPECT_EQ(index.position, HOSTILE_ENTRIES - 1);
  EXPECT_EQ(get_key(), KEY_DOWN) << "Down is left for the list";
  EXPECT_EQ(scan.matched(), 0);
}

TEST_F(ScanProgress, DenseSearchesNeverWaitForThePass) {
  searching("Match me", "MATCH");
  for (int i = 0; i < 1000; i++)
    ASSERT_EQ(scan.next(source, i == 0), 1);
  EXPECT_FALSE(scan.passed);
  EXPECT_EQ(scan.walk_reads, 1000) << "one read for each result";
}

TEST_F(ScanProgress, TypeAheadOverTheRunIsAHandfulOfReads) {
  searching("Anything", "A");
  index.pos_set(HOSTILE_ENTRIES - 1);
  long before = index.reads;
  Type_ahead prefix{};
  EXPECT_EQ(listing_type_ahead_add(prefix, index, 'a'), 0) << "the first entry of the run";
  EXPECT_EQ(listing_type_ahead_add(prefix, index, 'b'), -1) << "no key continues with B";
  EXPECT_EQ(index_first_from(index, "B"), HOSTILE_ENTRIES - 1);
  EXPECT_LE(index.reads - before, 3 * 26) << "about log2(count) reads for each find";
}

// Esc in the pass: the matches of the part passed, every one of them, in
// name order, and then the stop; with the pass's reads on the calling thread
// and spread over two workers (which run a bounded way ahead of the ticks,
// so the stop still comes before the end and leaves no gap).
TEST_F(ScanProgress, EscInThePassKeepsThePartPassedInNameOrder) {
  for (int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    esc_in_the_pass(threads);
    std::filesystem::remove_all(folder);
  }
}

void ScanProgress::esc_in_the_pass(int threads) {
  folder = test_folder();
  // Many reads of the pass (27 of the workers' when spread): the gage comes first.
  constexpr int32_t RECORDS = 200000;
  std::string data;
  std::vector<Index_entry> entries;
  for (int32_t n = 1; n <= RECORDS; n++) {
    Product_record made{};
    snprintf(made.name, sizeof made.name, n % 7 == 0 && n != RECORDS ? "match %d" : "other %d", n);
    data.append(reinterpret_cast<const char *>(&made), sizeof made);
    entries.push_back({RECORDS + 1 - n, "K"}); // name order: the file backwards
  }
  Product_files files;
  files.open(folder, data, index_bytes(4, entries));
  auto &[file, order, buffer, list] = files;
  list.add(buffer.name, "MATCH", false);
  Search_scan stopping;
  stopping.walk_reads_free = 0; // the pass right after the first record
  stopping.threads = threads;
  Scan_source searched = scan_source(order, file, list, READ_WARNING, progress_search_hooks());
  simpc_keys_push(KEY_ESC);
  progress_begin(" Searching ");
  std::vector<int32_t> listed;
  int32_t record = stopping.next(searched, true);
  for (; record >= 0; record = stopping.next(searched, false))
    listed.push_back(record);
  progress_end();
  EXPECT_EQ(record, SEARCH_STOPPED);
  EXPECT_FALSE(stopping.passed);
  EXPECT_EQ(stopping.matched(), -1) << "no count for a part";
  ASSERT_FALSE(listed.empty());
  int32_t passed_to = *std::max_element(listed.begin(), listed.end());
  EXPECT_LT(passed_to, RECORDS - 7) << "stopped before the end of the file";
  std::vector<int32_t> expected; // in name order: from the last record down
  for (int32_t n = RECORDS; n >= 1; n--)
    if (n % 7 == 0 && n != RECORDS && n <= passed_to)
      expected.push_back(n);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(stopping.next(searched, false), SEARCH_STOPPED) << "it stays stopped";
}

// ----------------------------------------------------------- ScanStopped

namespace {

std::vector<int32_t> scripted; // what the search function answers, in turn
size_t answered = 0;
int32_t scripted_function(void *, Directions) {
  return answered < scripted.size() ? scripted[answered++] : SEARCH_END;
}
const char *numbered(void *, int index) {
  static char text[16];
  snprintf(text, sizeof text, "result %d", index);
  return text;
}

class ScanStopped : public Dialog_screen {
protected:
  void SetUp() override { start(); }
  void run(std::vector<int32_t> answers, std::function<void()> on_list) {
    scripted = std::move(answers);
    answered = 0;
    Search search(" Test Search List ", scripted_function, numbered);
    ASSERT_EQ(error.status, 0);
    simpc_keys_push(KEY_ESC);
    Key_spy spy(on_list);
    EXPECT_EQ(search.loop(), -1);
  }
};

} // namespace

TEST_F(ScanStopped, BeforeAnyResultNothingIsShown) {
  bool asked = false;
  run({SEARCH_STOPPED}, [&] { asked = true; });
  EXPECT_FALSE(asked) << "no list, no message: the user asked to stop";
  EXPECT_EQ(simpc_keys_left(), 1u);
}

TEST_F(ScanStopped, ResultsFoundSoFarAreListedAndCounted) {
  bool listed = false;
  run({5, 9, SEARCH_STOPPED}, [&] {
    listed = true;
    EXPECT_TRUE(screen_shows("result 0"));
    EXPECT_TRUE(screen_shows("result 1"));
    EXPECT_FALSE(screen_shows("result 2"));
    EXPECT_TRUE(screen_shows(" Stopped: 2 listed "));
  });
  EXPECT_TRUE(listed);
}

TEST_F(ScanStopped, TheCountOfAFinishedSearch) {
  for (const auto &[answers, text] : std::vector<std::pair<std::vector<int32_t>, std::string>>{
           {{4}, " 1 record matches "}, {{4, 5, 6}, " 3 records match "}}) {
    run(answers, [&, text = text] { EXPECT_TRUE(screen_shows(text)) << text; });
  }
}

// --------------------------------------------------------- ScanBackground

namespace {

// A synthetic catalogue of n manufacturers, made once per test program.
// Each is megabytes, and every test of a ctest run is a program of its own:
// it goes when the program ends.
std::string synthetic_catalogue(long n) {
  static std::map<long, std::string> made;
  std::string &folder = made[n];
  if (!folder.empty())
    return folder;
  folder = testing::TempDir() + "zorvik_scan_" + std::to_string(n) + "_" +
           std::to_string(getpid()) + "/";
  Test_scratch::remove_at_exit(folder);
  Catalogue catalogue;
  Diagnostics diagnostics;
  EXPECT_EQ(synthetic_make(n, &catalogue), 0);
  EXPECT_EQ(catalogue_write(catalogue, folder, &diagnostics), 0);
  return folder;
}

// The manufacturers whose name holds text (capitals), read plainly.
long names_holding(const std::string &folder, const char *text) {
  Dfile manufs;
  EXPECT_EQ(manufs.open_path((folder + "manuf.dat").c_str(), MANUF_RECORD_SIZE), 0);
  long count = 0;
  Manuf_record record;
  for (int32_t n = 1; records_read(manufs, n, record) == 0; n++)
    count += strstr(search_upper(record.name), text) != nullptr;
  return count;
}

// The search menu, NAME contains text, no other criterion, Y.
Key_script name_search(const char *text) {
  return script({{KEY_ENTER, keys::of('s'), keys::of('m')},
                 keys::typed(text),
                 {KEY_ENTER, KEY_ESC, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, keys::of('y')}});
}

// The row of the highlighted list line (bar colours on a line that has the
// list's column rule), or -1.
int highlight_row(const Screen &screen) {
  for (size_t r = 0; r < screen.rows.size(); r++)
    for (size_t c = 2; c + 31 < 80; c++)
      if (screen.attribute(r, c) == 0x70 && screen.attribute(r, c + 31) == 0x70 &&
          screen.row(r)[c + 31] == '\xB3')
        return static_cast<int>(r);
  return -1;
}

std::string count_text(long count) { return " " + std::to_string(count) + " records match "; }

} // namespace

TEST(ScanBackground, TheCountComesWhileTheListWaits) {
  std::string folder = synthetic_catalogue(1000);
  long matches = names_holding(folder, "E");
  ASSERT_GT(matches, 100) << "dense: far more than a page";
  App_run run =
      run_app(folder, {},
              script({name_search("e"), {keys::Idle}, step("waited"), {KEY_ESC, keys::of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &waited = run.at("waited");
  EXPECT_TRUE(waited.shows(" Manufacturer Search List ")) << waited.dump();
  EXPECT_TRUE(waited.shows(count_text(matches))) << "no paging needed\n" << waited.dump();
}

// Mouse reports that stand for no key (the pointer moved over the list, a
// click on the backdrop) are taken as they come, and the count goes on
// through them; a wheel notch over the list moves it as its keys would.
TEST(ScanBackground, TheCountGoesOnThroughMouseReports) {
  std::string folder = synthetic_catalogue(1000);
  long matches = names_holding(folder, "E");
  const Pc_mouse moved = {10, 20, PC_MOUSE_OTHER, PC_MOUSE_DRAG, 0},
                 moved_on = {11, 21, PC_MOUSE_OTHER, PC_MOUSE_DRAG, 0},
                 backdrop_press = {1, 0, PC_MOUSE_LEFT, PC_MOUSE_PRESS, 0},
                 backdrop_release = {1, 0, PC_MOUSE_LEFT, PC_MOUSE_RELEASE, 0},
                 wheel = {8, 10, PC_MOUSE_WHEEL_DOWN, PC_MOUSE_PRESS, 0};
  App_run run =
      run_app(folder, {},
              script({name_search("e"),
                      step("list"),
                      {PC_EVENT_MOUSE, PC_EVENT_MOUSE, PC_EVENT_MOUSE, PC_EVENT_MOUSE, keys::Idle},
                      step("counted"),
                      {PC_EVENT_MOUSE, keys::Idle},
                      step("wheeled"),
                      {KEY_ESC, keys::of('q')}}),
              Simpc_config(), {moved, moved_on, backdrop_press, backdrop_release, wheel});
  EXPECT_EQ(run.status, 0);
  const Screen &counted = run.at("counted");
  EXPECT_TRUE(counted.shows(count_text(matches))) << "the count after four reports\n"
                                                  << counted.dump();
  int top = highlight_row(run.at("list"));
  ASSERT_GT(top, 0);
  EXPECT_EQ(highlight_row(counted), top) << "no report moved the list";
  EXPECT_EQ(highlight_row(run.at("wheeled")), top + 3) << run.at("wheeled").dump();
}

TEST(ScanBackground, KeysComeFirstAndTheListStaysWhereTheyLeftIt) {
  std::string folder = synthetic_catalogue(1000);
  long matches = names_holding(folder, "E");
  App_run run = run_app(folder, {},
                        script({name_search("e"),
                                step("list"),
                                {KEY_DOWN, KEY_DOWN},
                                step("two down"),
                                {KEY_DOWN, keys::Idle},
                                step("counted"),
                                {KEY_DOWN},
                                step("four down"),
                                {KEY_ESC},
                                step("left"),
                                {keys::of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &first = run.at("list");
  EXPECT_FALSE(first.shows(" records match ")) << "a key was waiting: it comes first";
  int top = highlight_row(first);
  ASSERT_GT(top, 0) << first.dump();
  const Screen &moved = run.at("two down");
  EXPECT_FALSE(moved.shows(" records match ")) << "keys waiting: none waits for the pass";
  EXPECT_EQ(highlight_row(moved), top + 2) << moved.dump();
  const Screen &counted = run.at("counted"); // after the third Down, and the wait
  EXPECT_TRUE(counted.shows(count_text(matches))) << counted.dump();
  EXPECT_EQ(highlight_row(counted), top + 3) << "the pass left the list where it was";
  EXPECT_EQ(highlight_row(run.at("four down")), top + 4) << "Down after the count moves on";
  EXPECT_TRUE(run.at("left").shows("Quit Program")) << "Esc leaves the list";
}

TEST(ScanBackground, AResizeDuringTheCountIsFollowedAndTheCountGoesOn) {
  std::string folder = synthetic_catalogue(1000);
  long matches = names_holding(folder, "E");
  App_run run = run_app(folder, {},
                        script({name_search("e"),
                                keys::resize(30, 90),
                                {keys::Idle},
                                step("counted"),
                                {KEY_ESC, keys::of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &counted = run.at("counted");
  EXPECT_EQ(counted.rows.size(), 30u) << counted.dump();
  EXPECT_TRUE(counted.shows(" Manufacturer Search List ")) << counted.dump();
  EXPECT_TRUE(counted.shows(count_text(matches))) << "the count after the resize\n"
                                                  << counted.dump();
}

TEST(ScanBackground, EnterKeepsThePassAndTheListComesBackCounted) {
  std::string folder = synthetic_catalogue(1000);
  long matches = names_holding(folder, "E");
  App_run run = run_app(folder, {},
                        script({name_search("e"),
                                {KEY_ENTER},
                                step("shown"),
                                {keys::of('x'), keys::Idle},
                                step("back"),
                                {KEY_ESC, keys::of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.at("shown").shows("Press any key to continue...")) << run.at("shown").dump();
  const Screen &back = run.at("back");
  EXPECT_TRUE(back.shows(" Manufacturer Search List ")) << back.dump();
  EXPECT_TRUE(back.shows(count_text(matches))) << back.dump();
}

TEST(ScanBackground, EscInThePassListsThePartPassed) {
  // Large enough that the workers of a spread pass, a few reads ahead of the
  // Esc, cannot have passed the whole file.
  std::string folder = synthetic_catalogue(200000);
  long matches = names_holding(folder, "QUINQUIN");
  ASSERT_GT(matches, 5);
  // Time goes with the bytes read, 100 ms a chunk of the pass and next to
  // nothing for the walk's records: the gage comes at the pass's third
  // chunk, with the Esc.
  App_run run = [&] {
    Slow_storage slow(0, SCAN_CHUNK_BYTES / 100);
    return run_app(
        folder, {},
        script({name_search("quinquin"), {KEY_ESC}, step("listed"), {KEY_ESC, keys::of('q')}}));
  }();
  EXPECT_EQ(run.status, 0);
  const Screen &listed = run.at("listed");
  EXPECT_TRUE(listed.shows(" Manufacturer Search List ")) << "Esc keeps what was found\n"
                                                          << listed.dump();
  int row = listed.row_of(" Stopped: ");
  ASSERT_GT(row, 0) << listed.dump();
  long count =
      strtol(listed.row(row).c_str() + listed.row(row).find(" Stopped: ") + 10, nullptr, 10);
  EXPECT_GT(count, 0);
  EXPECT_LT(count, matches) << "only the part of the file passed";
  EXPECT_TRUE(listed.shows(" Stopped: " + std::to_string(count) + " listed "));
  std::vector<std::string> names;
  for (int r = 0; r < static_cast<int>(listed.rows.size()); r++)
    if (listed.row(r).find("\xB3") != std::string::npos && r > 2 && r < row)
      names.push_back(listed.row(r));
  EXPECT_EQ(static_cast<long>(names.size()), std::min<long>(count, row - 3)) << listed.dump();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "in name order\n" << listed.dump();
}

// Paging on once the matches are kept (the user paused after the first
// page) shows, page after page to the end, the very screens paging from the
// bitmap shows (no pause: the keys keep the work from running).
TEST(ScanBackground, PagingFromTheKeptMatchesShowsTheSameScreens) {
  std::string folder = synthetic_catalogue(40000);
  long matches = names_holding(folder, "ELK");
  ASSERT_GT(matches, 17 * 5) << "sparse, and many pages of it";
  const size_t pages = static_cast<size_t>(matches / 17 + 2);
  auto page = [](size_t n) { return "page " + std::to_string(n); };
  Key_script paging;
  for (size_t n = 0; n < pages; n++)
    paging = script({paging, step(page(n)), {KEY_PGDN}});
  paging = script({paging, step(page(pages))});
  App_run kept = run_app(
      folder, {}, script({name_search("elk"), {keys::Idle}, paging, {KEY_ESC, keys::of('q')}}));
  App_run walked =
      run_app(folder, {}, script({name_search("elk"), paging, {KEY_ESC, keys::of('q')}}));
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(walked.status, 0);
  EXPECT_TRUE(kept.at(page(0)).shows(count_text(matches))) << kept.at(page(0)).dump();
  size_t counted = 0; // the first page on which the run without a pause has the count
  while (counted <= pages && !walked.at(page(counted)).shows(count_text(matches)))
    counted++;
  ASSERT_LE(counted, 3u) << "the pass came with the first pages";
  for (size_t n = counted; n <= pages; n++) {
    const Screen &a = kept.at(page(n)), &b = walked.at(page(n));
    EXPECT_EQ(a.rows, b.rows) << page(n) << "\n" << a.dump() << b.dump();
    EXPECT_EQ(a.attributes, b.attributes) << page(n);
  }
  EXPECT_TRUE(kept.at(page(pages)).shows(count_text(matches)));
}

// --------------------------------------------------------- ScanSlowStorage

namespace {

// When a search asked its progress hook, on the slow storage's clock: the
// longest stretch without an ask, in milliseconds and in reads.
struct Asks {
  uint64_t at_ms = 0, at_read = 0;
  uint64_t longest_ms = 0, longest_reads = 0;
  long count = 0;

  static bool record(void *context, int64_t, int64_t) {
    auto *asks = static_cast<Asks *>(context);
    asks->longest_ms = std::max(asks->longest_ms, Slow_storage::now - asks->at_ms);
    asks->longest_reads = std::max(asks->longest_reads, Slow_storage::reads - asks->at_read);
    asks->at_ms = Slow_storage::now;
    asks->at_read = Slow_storage::reads;
    asks->count++;
    return false;
  }
};

// A search that finds nothing in the catalogue of folder (it walks, passes
// the whole file and looks over the whole index) on storage whose reads take
// per_read ms, on threads: when it asked how far it was.
Asks slow_search_asks(const std::string &folder, uint64_t per_read, int threads) {
  Dfile file;
  Index index;
  EXPECT_EQ(file.open_path((folder + "manuf.dat").c_str(), MANUF_RECORD_SIZE), 0);
  EXPECT_EQ(index.open_path((folder + "manuf1.idx").c_str()), 0);
  Slow_storage slow(per_read, 0);
  Asks asks;
  Search_context search(manuf_search_table, index, file, {&asks, Asks::record, nullptr});
  search.scan.threads = threads;
  search.criterion_add(0, "NO SUCH NAME");
  EXPECT_EQ(search.next(true), SEARCH_END);
  EXPECT_GT(Slow_storage::reads, 2048u) << "the walk, then the pass and the index";
  asks.record(&asks, 0, 0); // the end of the work
  return asks;
}

} // namespace

// However slow each read, a search asks how far it is after every few of
// them (in the walk after each record, in the pass after each chunk, over
// the index after each stretch): never more than 100 ms of work between two
// asks while a read takes less than a third of that, and never more than
// three reads whatever each takes. On one thread: the storage's clock counts
// every read one after the other.
TEST(ScanSlowStorage, ProgressIsAskedAfterEveryFewReadsHoweverSlowTheyAre) {
  std::string folder = synthetic_catalogue(20000);
  for (uint64_t per_read : {uint64_t{1}, uint64_t{30}, uint64_t{200}}) {
    Asks asks = slow_search_asks(folder, per_read, 1);
    EXPECT_LE(asks.longest_reads, 3u) << per_read << " ms a read";
    if (per_read * 3 <= 100) {
      EXPECT_LE(asks.longest_ms, 100u) << per_read << " ms a read";
    }
  }
}

// The same search with its pass and its look over the index spread over
// four workers: the hook is asked after each read done, and no worker runs
// more than two reads ahead of the last ask, so at most eight reads (two a
// worker, read side by side) come between two asks however slow each is,
// and one more where the pass ends and the look over the index begins.
TEST(ScanSlowStorage, ASpreadPassAsksAfterEveryFewReadsOfEachWorker) {
  std::string folder = synthetic_catalogue(20000);
  constexpr int WORKERS = 4;
  for (uint64_t per_read : {uint64_t{1}, uint64_t{200}}) {
    Asks asks = slow_search_asks(folder, per_read, WORKERS);
    EXPECT_LE(asks.longest_reads, 2u * WORKERS + 1) << per_read << " ms a read";
    EXPECT_GT(asks.count, 2048) << "an ask for every read, or nearly";
  }
}

// With every read taking 30 ms, the gage comes while the walk still reads
// its first records, and an Esc typed after Y stops the search there: a
// handful of reads, where the walk alone is thousands.
TEST(ScanSlowStorage, ASlowSearchShowsItsProgressAndTakesEsc) {
  std::string folder = synthetic_catalogue(40000);
  Slow_storage slow(30, 0, true);
  App_run run = run_app(
      folder, {},
      script(
          {name_search("quinquin"), step("working"), {KEY_ESC}, step("stopped"), {keys::of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &working = run.at("working");
  EXPECT_TRUE(working.shows(" Searching ")) << working.dump();
  EXPECT_TRUE(working.shows("Esc stops the search"));
  EXPECT_TRUE(run.at("stopped").shows("Quit Program")) << run.at("stopped").dump();
  long reads = Slow_storage::reads_told(run.errors);
  ASSERT_GT(reads, 0) << run.errors;
  EXPECT_LT(reads, 100) << "stopped in the walk, whose free reads are 2048";
}
