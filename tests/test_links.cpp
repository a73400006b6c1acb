// Links between records.
// Suites: LinksRecords (manufacturer of a product, products and phones of a
// manufacturer, further phones, locating a found record in its browse
// order), on a small catalogue whose indexes are built with the key formats
// of db/records.h and sorted the way the index compares; LinksLongRunOfNames
// (the start of a run found by halving, the walk through it stopped).
#include "db/links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/helpers.h"

// Entries sorted exactly as the reader compares keys of key_size bytes.
static std::string sorted_index(int32_t key_size, std::vector<Index_entry> entries) {
  std::stable_sort(entries.begin(), entries.end(), [&](const Index_entry &a, const Index_entry &b) {
    std::string ka = a.key, kb = b.key;
    ka.resize(key_size, '\0');
    kb.resize(key_size, '\0');
    return records_key_compare_text(reinterpret_cast<const unsigned char *>(ka.data()),
                                    reinterpret_cast<const unsigned char *>(kb.data()),
                                    key_size) < 0;
  });
  return index_bytes(key_size, entries);
}

static std::string prod1_key(int32_t code, const char *name) {
  unsigned char key[20];
  EXPECT_EQ(records_key_make_prod1(key, sizeof key, code, name), 0);
  return std::string(reinterpret_cast<char *>(key), sizeof key);
}

static std::string text_key(const char *name) {
  unsigned char key[20];
  records_key_make_text(key, sizeof key, name);
  return std::string(reinterpret_cast<char *>(key), sizeof key);
}

struct LinksRecords : testing::Test {
  void SetUp() override {
    folder = test_folder();
    ASSERT_EQ(data_directory_set(folder.c_str()), 0);
    // Manufacturers by code: record 1 is code 17, 2 is 7, 3 is 70.
    write_bytes(folder + "manuf3.idx",
                index_bytes(4, {{2, le32(7)}, {1, le32(17)}, {3, le32(70)}}));
    write_bytes(folder + "prod1.idx", sorted_index(20, {{1, prod1_key(17, "Zeta")},
                                                        {2, prod1_key(7, "Beta")},
                                                        {3, prod1_key(17, "Alpha")},
                                                        {4, prod1_key(70, "Only")},
                                                        {5, prod1_key(7, "Alpha")},
                                                        {6, prod1_key(17, "Mid")},
                                                        {7, prod1_key(999999, "Last")}}));
    // Phones of 7: records 2, 3, 4, 5, 6 (a run long enough that a find
    // lands inside it); of 70: record 7.
    write_bytes(folder + "phone1.idx", index_bytes(4, {{1, le32(1)},
                                                       {2, le32(7)},
                                                       {3, le32(7)},
                                                       {4, le32(7)},
                                                       {5, le32(7)},
                                                       {6, le32(7)},
                                                       {7, le32(70)}}));
    write_bytes(folder + "manuf1.idx", sorted_index(20, {{4, text_key("Acme")},
                                                         {9, text_key("Acme")},
                                                         {2, text_key("Acme")},
                                                         {1, text_key("Bolt")},
                                                         {5, text_key("Able")}}));
    for (auto [index, name] : {std::pair{&manuf3, "manuf3"},
                               {&prod1, "prod1"},
                               {&phone1, "phone1"},
                               {&manuf1, "manuf1"}})
      ASSERT_EQ(index->open(name), 0) << name;
  }
  std::string folder;
  Index manuf3, prod1, phone1, manuf1;
  Report_capture capture;
};

TEST_F(LinksRecords, ManufacturerOfAProduct) {
  struct Case {
    int32_t code;
    int32_t record;
  };
  const Case cases[] = {{17, 1}, {7, 2}, {70, 3}, {5, -1}, {0, -1}, {-7, -1}, {71, -1}};
  for (const Case &c : cases)
    EXPECT_EQ(link_product_manufacturer(manuf3, c.code), c.record) << c.code;
}

TEST_F(LinksRecords, ProductsOfAManufacturer) {
  struct Case {
    int32_t code;
    std::vector<int32_t> records;
  };
  const Case cases[] = {
      {7, {5, 2}},                    // in name order: Alpha, Beta
      {17, {3, 6, 1}},                // not mixed with the products of 7
      {70, {4}},       {999999, {7}}, // the last entries of the index
      {1, {}},         {0, {}},       {8, {}}, {1000000, {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(link_manufacturer_products(prod1, c.code), c.records) << c.code;
}

TEST_F(LinksRecords, ProductsUnderKeysOfTheCodeAlone) {
  // Another builder's prod1: six-character keys, a manufacturer's products
  // in no particular order, a run long enough that a find lands inside it.
  std::vector<Index_entry> entries = {{9, "     1"}};
  for (int32_t record = 20; record > 10; record--)
    entries.push_back({record, "     7"});
  entries.push_back({30, "    70"});
  write_bytes(folder + "short.idx", index_bytes(6, entries));
  Index short_keys;
  ASSERT_EQ(short_keys.open("short"), 0);
  std::vector<int32_t> seven;
  for (int32_t record = 20; record > 10; record--)
    seven.push_back(record);
  EXPECT_EQ(link_manufacturer_products(short_keys, 7), seven);
  EXPECT_EQ(link_manufacturer_products(short_keys, 1), std::vector<int32_t>{9});
  EXPECT_EQ(link_manufacturer_products(short_keys, 70), std::vector<int32_t>{30});
}

TEST_F(LinksRecords, PhonesOfAManufacturer) {
  struct Case {
    int32_t code;
    std::vector<int32_t> records;
    bool has;
  };
  const Case cases[] = {
      {7, {2, 3, 4, 5, 6}, true}, {70, {7}, true}, {1, {1}, true}, {5, {}, false}, {71, {}, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(link_has_phones(phone1, c.code), c.has) << c.code;
    EXPECT_EQ(link_manufacturer_phones(phone1, c.code), c.records) << c.code;
  }
}

TEST_F(LinksRecords, LocateAFoundRecord) {
  struct Case {
    const char *name;
    int32_t record;
    int16_t result;
  };
  const Case cases[] = {
      {"Acme", 9, 0},   {"acme", 2, 0}, {"Acme", 4, 0},
      {"Bolt", 1, 0},   {"Able", 5, 0}, {"Acme", 5, -1}, // only later names follow: not found
      {"Acme", 77, -1},
  };
  for (const Case &c : cases) {
    manuf1.pos_set(1);
    int16_t result = link_locate(manuf1, c.name, c.record);
    EXPECT_EQ(result, c.result) << c.name << " " << c.record;
    if (result == 0) {
      EXPECT_EQ(records_key_number(reinterpret_cast<unsigned char *>(manuf1.entry)), c.record);
    } else {
      EXPECT_EQ(manuf1.position, 1) << "put back where it was";
    }
  }
}

TEST_F(LinksRecords, EmptyIndexesLinkNothing) {
  write_bytes(folder + "empty.idx", le32(20));
  Index empty;
  ASSERT_EQ(empty.open("empty"), 0);
  EXPECT_EQ(link_product_manufacturer(empty, 7), -1);
  EXPECT_TRUE(link_manufacturer_products(empty, 7).empty());
  EXPECT_TRUE(link_manufacturer_phones(empty, 7).empty());
  EXPECT_FALSE(link_has_phones(empty, 7));
  EXPECT_EQ(link_locate(empty, "Acme", 1), -1);
  EXPECT_TRUE(Report_capture::reports().empty());
}

TEST_F(LinksRecords, RunsOfAnyLengthCostTwoHalvings) {
  // 200,000 phones of manufacturer 7 between one of 5 and one of 9.
  std::vector<int32_t> codes = {5};
  codes.insert(codes.end(), 200000, 7);
  codes.push_back(9);
  write_bytes(folder + "long.idx", index_bytes(4, number_entries(codes)));
  Index long_run;
  ASSERT_EQ(long_run.open("long"), 0);
  long reads = long_run.reads;
  Link_run run = link_phones_run(long_run, 7);
  EXPECT_EQ(run.first, 1);
  EXPECT_EQ(run.count, 200000);
  EXPECT_LE(long_run.reads - reads, 2 * 18) << "two halvings of log2(200,002) probes";
  EXPECT_EQ(link_phones_run(long_run, 8).count, 0);
  EXPECT_EQ(link_phones_run(long_run, 9).first, 200001);
  EXPECT_EQ(link_phones_run(long_run, 10).count, 0);
}

// A run of 100,000 equal names between "Able" and "Bolt", naming records 1 to
// 100,000 in order: finding the start of the run halves, the walk through it
// is asked whether to go on every LINK_POLL_STEPS entries.
struct LinksLongRunOfNames : LinksRecords {
  void SetUp() override {
    LinksRecords::SetUp();
    std::vector<Index_entry> entries = {{100001, text_key("Able")}};
    for (int32_t record = 1; record <= 100000; record++)
      entries.push_back({record, text_key("Same")});
    entries.push_back({100002, text_key("Bolt")});
    write_bytes(folder + "same.idx", index_bytes(20, entries));
    ASSERT_EQ(names.open("same"), 0);
  }
  Index names;
  static inline int polls = 0;
  static inline int64_t last_done = 0;
};

TEST_F(LinksLongRunOfNames, TheRunStartCostsAHalving) {
  names.pos_set(0);
  long reads = names.reads;
  ASSERT_EQ(link_locate(names, "Same", 1), 0);
  EXPECT_EQ(names.position, 1);
  EXPECT_LE(names.reads - reads, 2 * 18) << "a find and a halving, not a walk back";
}

TEST_F(LinksLongRunOfNames, TheWalkAsksAndStops) {
  polls = 0;
  auto going = [](int64_t done, int64_t) {
    polls++;
    last_done = done;
    return false;
  };
  names.pos_set(0);
  ASSERT_EQ(link_locate(names, "Same", 100000, going), 0);
  EXPECT_EQ(names.position, 100000);
  EXPECT_EQ(polls, 99999 / LINK_POLL_STEPS);
  EXPECT_GT(last_done, 0);

  polls = 0;
  auto stopping = [](int64_t, int64_t) { return ++polls == 2; };
  names.pos_set(100001);
  EXPECT_EQ(link_locate(names, "Same", 100000, stopping), LINK_STOPPED);
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(names.position, 100001) << "put back where it was";
}
