// A search without a screen: the search context over the fixture catalogue.
//
// Suites:
//   CriteriaInCode - criteria given in code find the records the search
//                    screens list for the same criteria (test_manuf.cpp,
//                    test_product.cpp), in name order; faulty lists end with
//                    the screens' warnings; groups outside a table test nothing
//   CriteriaForm   - what is typed into the criteria form lands on the
//                    context's record buffer: the same records as the same
//                    criteria given in code
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog/error.h"
#include "app/dialog/search.h"
#include "db/dfile.h"
#include "db/index.h"
#include "db/records.h"
#include "lib/keycode.h"
#include "search/criteria.h"
#include "tests/catalogue_fixture.h"
#include "tests/dialog_screen.h"

namespace {

struct Criterion {
  int16_t group;
  const char *text;
  bool or_next;
};

// One record kind of the fixture catalogue, opened as the program opens it.
struct Kind {
  Dfile file;
  Index order;
  Kind(const std::string &folder, const char *data, int32_t size, const char *index) {
    EXPECT_EQ(file.open_path((folder + data).c_str(), size), 0);
    EXPECT_EQ(order.open_path((folder + index).c_str()), 0);
  }
};

// The names of every record the context finds, in the order found.
template <typename Record> std::vector<std::string> names_found(Search_context &search) {
  std::vector<std::string> names;
  for (Record_number n = search.next(true); n >= 0; n = search.next(false)) {
    Record record;
    EXPECT_EQ(records_read(search.file, n, record), 0);
    names.push_back(record.name);
  }
  return names;
}

template <typename Record>
std::vector<std::string> found(Kind &kind, const Search_table &table,
                               const std::vector<Criterion> &criteria) {
  Search_context search(table, kind.order, kind.file);
  for (const Criterion &c : criteria)
    search.criterion_add(c.group, c.text, c.or_next);
  return names_found<Record>(search);
}

class CriteriaInCode : public testing::Test {
protected:
  void SetUp() override { folder = fixture_catalogue(); }
  std::string folder;
};

// ------------------------------------------------------------ CriteriaInCode

TEST_F(CriteriaInCode, ManufacturersAsTheSearchScreenListsThem) {
  Kind manufs(folder, "manuf.dat", MANUF_RECORD_SIZE, "manuf1.idx");
  struct Case {
    std::vector<Criterion> criteria;
    std::vector<std::string> listed;
  } cases[] = {
      {{{manuf_group_name, "bramble", true}, {manuf_group_name, "quill", false}},
       {"Bramble Systems", "Quill Data"}},
      {{{manuf_group_address, "pellory", false}},
       {"Abelard Tools", "Acquila Labs", "Acton Widgetry"}},
      {{{manuf_group_phone, "0199", false}}, {}}, // only in a BBS field
      {{{manuf_group_phone, "0102", false}}, {"Abelard Tools"}},
      {{{manuf_group_name, "twin", false}, {manuf_group_category, "sv", false}},
       {"Twin Oaks Software"}},
      {{{manuf_group_description, "line", false}}, {"Abelard Tools", "Zephyr Cables"}},
      {{{manuf_group_category, "SD", false}}, // the type find: contains SD
       {"Abelard Tools", "Bramble Systems", "Twin Oaks Software"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(found<Manuf_record>(manufs, manuf_search_table, c.criteria), c.listed)
        << c.criteria[0].text;
}

TEST_F(CriteriaInCode, ProductsAsTheSearchScreenListsThem) {
  Kind products(folder, "products.dat", PRODUCT_RECORD_SIZE, "prod2.idx");
  struct Case {
    std::vector<Criterion> criteria;
    std::vector<std::string> listed;
  } cases[] = {
      // as the screen's find by platform and by type, and its search
      {{{product_group_platform, "win", false}}, {"Bramble Paint", "Twin Ledger"}},
      {{{product_group_type, "graphics", false}}, {"Bramble Draw", "Bramble Paint"}},
      {{{product_group_description, "ledger", false}}, {"Twin Ledger", "Twin Ledger"}},
      {{{product_group_platform, "dos", false}},
       {"3D Planner", "Bramble Draw", "Twin Ledger", "Zephyr Cable Kit"}},
      {{{product_group_name, "ledger", false}, {product_group_platform, "win", false}},
       {"Twin Ledger"}},
      {{{product_group_type, "graph", true}, {product_group_type, "cad", false}},
       {"3D Planner", "Bramble Draw", "Bramble Paint"}},
      {{{product_group_description, "dos", false}}, {}}, // notes only, not the platform
  };
  for (const Case &c : cases)
    EXPECT_EQ(found<Product_record>(products, product_search_table, c.criteria), c.listed)
        << c.criteria[0].text;
}

TEST_F(CriteriaInCode, FaultyListsEndWithTheScreensWarnings) {
  Kind manufs(folder, "manuf.dat", MANUF_RECORD_SIZE, "manuf1.idx");
  std::vector<std::string> reports;
  static std::vector<std::string> *seen;
  seen = &reports;
  void (*shown)(const char *) = Error::window;
  int16_t use_window = error.use_window;
  Error::window = [](const char *report) { seen->push_back(report); };
  error.use_window = 1;
  Search_context none(manuf_search_table, manufs.order, manufs.file);
  EXPECT_EQ(none.next(true), SEARCH_END);
  Search_context open_or(manuf_search_table, manufs.order, manufs.file);
  open_or.criterion_add(manuf_group_name, "twin", true);
  EXPECT_EQ(open_or.next(true), SEARCH_END);
  Error::window = shown;
  error.use_window = use_window;
  std::vector<std::string> expected = {"Warning: search_func: Invalid first search criteria",
                                       "Warning: search_func: OR condition missing"};
  EXPECT_EQ(reports, expected);
}

TEST_F(CriteriaInCode, GroupsOutsideTheTableHaveNoFields) {
  Kind manufs(folder, "manuf.dat", MANUF_RECORD_SIZE, "manuf1.idx");
  Search_context search(manuf_search_table, manufs.order, manufs.file);
  char *fields[SEARCH_GROUP_FIELDS];
  for (int16_t group : {int16_t{-1}, manuf_search_table.group_count}) {
    search.group_fields(group, fields);
    for (char *field : fields)
      EXPECT_EQ(field, nullptr) << group;
  }
  search.group_fields(manuf_group_phone, fields);
  EXPECT_NE(fields[3], nullptr); // four phones, BBS left out
  search.criterion_add(99, "twin");
  EXPECT_EQ(search.next(true), SEARCH_END); // a condition on no field never holds
}

// -------------------------------------------------------------- CriteriaForm

class CriteriaForm : public Dialog_screen {
protected:
  void SetUp() override { start(); }
  static void type(const std::string &text) {
    for (char c : text)
      simpc_keys_push(static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(c)));
    simpc_keys_push(KEY_ENTER);
  }
};

TEST_F(CriteriaForm, TypedCriteriaFindWhatTheSameCriteriaInCodeFind) {
  std::string folder = fixture_catalogue();
  Kind manufs(folder, "manuf.dat", MANUF_RECORD_SIZE, "manuf1.idx");
  Pane *pane = nullptr;
  Window *window = wind_add(wind_list, &pane, nullptr, 17, 60, color.form_fg, color.form_bg,
                            WIND_BORDER_2 | WIND_FRAME_1);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(wind_show(window, nullptr, 2, 1, 0,
                      WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
            0);
  Search_context typed(manuf_search_table, manufs.order, manufs.file);
  // NAME: twin Or acq; ADDRESS: oak (And)
  type("twin");
  type("o");
  type("acq");
  type("oak");
  simpc_keys_push(KEY_ESC);
  int16_t row = 0;
  for (int16_t group : {manuf_group_name, manuf_group_address}) {
    char *fields[SEARCH_GROUP_FIELDS];
    typed.group_fields(group, fields);
    Condition::ask_for_data(pane, typed.conditions, manuf_search_table.groups[group].prompt, row,
                            fields[0], fields[1], fields[2], fields[3]);
  }
  EXPECT_EQ(simpc_keys_left(), 0u);
  std::vector<std::string> listed = {"Twin Oaks Software", "Twin Oaks Software"};
  EXPECT_EQ(names_found<Manuf_record>(typed), listed);
  EXPECT_EQ(found<Manuf_record>(manufs, manuf_search_table,
                                {{manuf_group_name, "twin", true},
                                 {manuf_group_name, "acq", false},
                                 {manuf_group_address, "oak", false}}),
            listed);
  wind_remove(window);
}

} // namespace
