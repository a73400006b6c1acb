// The manufacturer screen of the whole program on the simulated PC.
// Suites: ManufScreenBrowse (N and P at the ends, the product list, Enter on
// a product, code 0, scroll bars only when needed), ManufScreenList
// (type-ahead, refused letters, Backspace, arrows, Esc and Enter, a list
// longer than 16 bits count, the phone and address columns),
// ManufScreenPhones (+ with and without further phones, phones that phone1
// names but that cannot be read or found), ManufScreenFind (by name, by type,
// equal names), ManufScreenSearch (Or, address lines, phones without BBS, the
// proceed question, Esc, accented letters, a record that cannot be read),
// ManufScreenCopy (C on the screen and in a result list: what zorvik-find
// prints for the record, "Copied" on the bottom row; an unreadable record).
#include "app/browse/manuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/dialog/progress.h"
#include "db/links.h"
#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"
#include "tools/mkdb/catalogue.h"

using keys::of;
using keys::typed;

namespace {

// Close the about box, choose Manufacturers.
const std::vector<uint16_t> to_manufacturers = {KEY_ENTER, of('m')};

// The name on the manufacturer form ("Name: " then the name).
std::string form_name(const Screen &screen) {
  int row = screen.row_of(" Name: ");
  if (row < 0)
    return "";
  std::string line = screen.row(row);
  size_t at = line.find(" Name: ") + 7;
  size_t end = line.find("  ", at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The text of the highlighted line of the list window (list bar colours:
// black on light grey in both schemes).
std::string highlighted(const Screen &screen) {
  for (size_t r = 0; r < screen.rows.size(); r++)
    for (size_t c = 2; c + 30 < 80; c++)
      if (screen.attribute(r, c) == 0x70 && screen.attribute(r, c + 31) == 0x70 &&
          screen.row(r)[c + 31] == '\xB3')
        return screen.text(r, c + 1, 29);
  return "";
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

} // namespace

TEST(ManufScreenBrowse, NextAndPreviousStopAtTheEnds) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {},
                        script({to_manufacturers,
                                step("first"),
                                {of('p')},
                                step("after P"),
                                {of('n')},
                                step("second"),
                                std::vector<uint16_t>(7, of('n')),
                                step("last"),
                                {of('N')},
                                step("after N"),
                                {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(form_name(run.at("first")), "Abelard Tools");
  EXPECT_EQ(run.at("after P").rows, run.at("first").rows) << "P on the first";
  EXPECT_EQ(form_name(run.at("second")), "Achterberg Devices");
  EXPECT_EQ(form_name(run.at("last")), "Zephyr Cables");
  EXPECT_EQ(run.at("after N").rows, run.at("last").rows) << "N on the last";
}

TEST(ManufScreenBrowse, ProductListAndEnterOnAProduct) {
  std::string folder = fixture_catalogue();
  // Bramble Systems (the fifth) has two products; Enter shows the second.
  App_run run = run_app(folder, {},
                        script({to_manufacturers,
                                {of('n'), of('n'), of('n'), of('n')},
                                step("bramble"),
                                {KEY_DOWN, KEY_ENTER},
                                step("product shown"),
                                {of('x')},
                                step("product hidden"),
                                {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &bramble = run.at("bramble");
  EXPECT_EQ(form_name(bramble), "Bramble Systems");
  EXPECT_TRUE(bramble.shows(" Products List "));
  EXPECT_TRUE(bramble.shows("Bramble Draw" + std::string(31, ' ') +
                            "\xB3"
                            "123456.78\xB3"
                            "DOS  \xB3Graphics"))
      << bramble.dump();
  EXPECT_TRUE(bramble.shows("more phones..."));
  EXPECT_TRUE(bramble.shows("\xC9\xCD")) << "the browsed form is double-framed";
  const Screen &product = run.at("product shown");
  EXPECT_TRUE(product.shows(" Product Information "));
  int title = product.row_of(" Product Information ");
  EXPECT_NE(product.row(title).find("\xC4 Product Information \xC4"), std::string::npos)
      << "single frame";
  EXPECT_TRUE(product.shows("Name: Bramble Paint"));
  EXPECT_TRUE(product.shows("Manufacturer: Bramble Systems"));
  EXPECT_TRUE(product.shows("Press any key to continue ..."));
  EXPECT_FALSE(run.at("product hidden").shows(" Product Information ")) << "any key hides it";
  // A manufacturer without products says so, and Enter does nothing.
  App_run quill = run_app(folder, {},
                          script({to_manufacturers,
                                  {of('n'), of('n'), of('n'), of('n'), of('n')},
                                  step("quill"),
                                  {KEY_ENTER, KEY_ESC, of('q')}}));
  EXPECT_EQ(form_name(quill.at("quill")), "Quill Data");
  EXPECT_TRUE(quill.at("quill").shows("Quill Ledger"));
  App_run acton = run_app(folder, {},
                          script({to_manufacturers,
                                  {of('n'), of('n'), of('n')},
                                  step("acton"),
                                  {KEY_ENTER},
                                  step("after Enter"),
                                  {KEY_ESC, of('q')}}));
  EXPECT_TRUE(acton.at("acton").shows("No products for this manufacturer"))
      << acton.at("acton").dump();
  EXPECT_EQ(acton.at("after Enter").rows, acton.at("acton").rows);
}

TEST(ManufScreenBrowse, ALongProductRunIsReadRowByRowAndEndReachesItsLast) {
  std::string products = fixture_products;
  char line[64];
  for (int i = 1; i <= 4000; i++) {
    snprintf(line, sizeof line, "16,Acton Part %04d,DOS,Tools,%d.00,\n", i, i);
    products += line;
  }
  std::string folder = fixture_catalogue(fixture_manufacturers, products);
  App_run run = run_app(folder, {},
                        script({to_manufacturers,
                                {of('n'), of('n'), of('n')},
                                step("acton"),
                                {KEY_END},
                                step("end"),
                                {KEY_ENTER},
                                step("last shown"),
                                {of('x'), KEY_HOME},
                                step("home"),
                                {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &acton = run.at("acton");
  EXPECT_EQ(form_name(acton), "Acton Widgetry");
  int first = acton.row_of("Acton Part 0001");
  ASSERT_GT(first, 0) << acton.dump();
  EXPECT_EQ(acton.row_of("Acton Part 0002"), first + 1);
  EXPECT_NE(acton.row(first).find("\xB3"
                                  "    1.00\xB3"),
            std::string::npos)
      << acton.row(first);
  const Screen &end = run.at("end");
  EXPECT_TRUE(end.shows("Acton Part 4000")) << end.dump();
  EXPECT_TRUE(end.shows("Acton Part 3999"));
  EXPECT_FALSE(end.shows("Acton Part 0001"));
  EXPECT_TRUE(run.at("last shown").shows("Name: Acton Part 4000")) << run.at("last shown").dump();
  EXPECT_TRUE(run.at("home").shows("Acton Part 0001")) << "Home: back to the first";
  std::filesystem::remove_all(folder);
}

// The right frame line of the window titled title: whether any of its rows
// holds something else than the line (the scroll bar's cells).
static bool scroll_bar_shown(const Screen &screen, const std::string &title) {
  int top = screen.row_of(title);
  if (top < 0)
    return false;
  size_t left = screen.row(top).rfind('\xDA', screen.row(top).find(title));
  size_t right = screen.row(top).find('\xBF', left);
  bool bar = false;
  for (int r = top + 1; screen.row(r).size() > right && screen.row(r)[left] == '\xB3'; r++)
    bar = bar || screen.row(r)[right] != '\xB3';
  return bar;
}

TEST(ManufScreenBrowse, ScrollBarsOnlyForListsLongerThanTheirWindows) {
  // The product window has seven rows and the phone window nine: Acton
  // Widgetry gets exactly seven products and nine phones, Quill Data one
  // more of each.
  std::string products = fixture_products, phones = fixture_phones;
  for (int i = 1; i <= 10; i++) {
    std::string n = std::to_string(i),
                number = ",(617) 555-01" + std::string(i < 10 ? "0" : "") + n + "\n";
    if (i <= 7)
      products += "16,Acton Extra " + n + ",DOS,Tools,10.00,\n40,Quill Extra " + n +
                  ",DOS,Accounting,10.00,\n";
    if (i <= 9)
      phones += "16,Office " + n + number;
    phones += "40,Office " + n + number;
  }
  std::string folder = fixture_catalogue(fixture_manufacturers, products, phones);
  struct Case {
    int nexts;
    bool phones;
    const char *title;
    bool bar;
  };
  const Case cases[] = {
      {3, false, " Products List ", false},
      {5, false, " Products List ", true},
      {3, true, " Other Phones ", false},
      {5, true, " Other Phones ", true},
  };
  for (const Case &c : cases) {
    std::vector<uint16_t> nexts(c.nexts, of('n'));
    std::vector<uint16_t> plus =
        c.phones ? std::vector<uint16_t>{KEY_PLUS} : std::vector<uint16_t>{};
    App_run run = run_app(
        folder, {},
        script({to_manufacturers, nexts, plus, step("shown"), {KEY_ESC, KEY_ESC, of('q')}}));
    EXPECT_EQ(run.status, 0);
    const Screen &screen = run.at("shown");
    ASSERT_TRUE(screen.shows(c.title)) << screen.dump();
    EXPECT_EQ(scroll_bar_shown(screen, c.title), c.bar) << c.title << c.nexts << "\n"
                                                        << screen.dump();
  }
  std::filesystem::remove_all(folder);
}

TEST(ManufScreenList, TypeAheadBackspaceArrowsEscAndEnter) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(
      folder, {},
      script({to_manufacturers,    {of('n'), of('l')},
              step("opened"),      {of('a')},
              step("a"),           {of('c')},
              step("ac"),          {of('q')},
              step("acq"),         {of('x')},
              step("acqx"),        {KEY_BACKSPACE},
              step("Backspace"),   {KEY_DOWN},
              step("Down"),        {of('t')},
              step("t"),           {KEY_BACKSPACE},
              step("empty"),       {KEY_BACKSPACE},
              step("empty again"), {KEY_ESC},                              // back to Achterberg
              step("after Esc"),   {of('l'), of('t'), of('w'), KEY_ENTER}, // Twin Oaks (the first)
              step("after Enter"), {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  struct Step {
    const char *name;
    const char *highlight;
    bool cursor;
  };
  const Step steps[] = {
      {"opened", "Achterberg Devices", false}, // the list opens on the one shown
      {"a", "Abelard Tools", true},            // the typed prefix is the step's name
      {"ac", "Achterberg Devices", true},
      {"acq", "Acquila Labs", true},
      {"acqx", "Acquila Labs", true},            // x refused
      {"Backspace", "Achterberg Devices", true}, // ac
      {"Down", "Acquila Labs", false},           // Down clears the prefix
      {"t", "Twin Oaks Software", true},
      {"empty", "Twin Oaks Software", false},       // Backspace: empty
      {"empty again", "Twin Oaks Software", false}, // and again
  };
  for (const Step &s : steps) {
    const Screen &screen = run.at(s.name);
    EXPECT_EQ(trimmed(highlighted(screen)), s.highlight) << "at " << s.name << "\n"
                                                         << screen.dump();
    EXPECT_EQ(screen.cursor_shown(), s.cursor) << "at " << s.name;
  }
  // The underline cursor stands just after the prefix on the highlighted line.
  const Screen &ac = run.at("ac");
  int row = ac.row_of("Achterberg Devices");
  EXPECT_EQ(ac.cursor.row, row);
  EXPECT_EQ(ac.cursor.column, ac.row(row).find("Achterberg") + 2);
  EXPECT_TRUE(run.at("opened").shows("Use \x18\x20\x19 Home End PgUp PgDn to move"));
  EXPECT_EQ(form_name(run.at("after Esc")), "Achterberg Devices")
      << "Esc keeps the one shown before";
  EXPECT_FALSE(run.at("after Esc").shows(" Manufacturers List "));
  EXPECT_EQ(form_name(run.at("after Enter")), "Twin Oaks Software");
  EXPECT_TRUE(run.at("after Enter").shows("The elder twin"));
}

// An invented catalogue of 40,000 manufacturers, more than 16 bits count:
// End in the list reaches the last name of manuf1, and Enter shows it.
TEST(ManufScreenList, EndReachesTheLastOfMoreThan32767Manufacturers) {
  // Its own folder: other test runs (other builds) may make theirs at once.
  std::string folder = testing::TempDir() + "zorvik_manuf_40000_" + std::to_string(getpid()) + "/";
  Catalogue catalogue;
  Diagnostics diagnostics;
  ASSERT_EQ(synthetic_make(40000, &catalogue), 0);
  ASSERT_EQ(catalogue_write(catalogue, folder, &diagnostics), 0)
      << (diagnostics.messages.empty() ? "" : diagnostics.messages[0]);
  Index manuf1;
  Dfile manufs;
  ASSERT_EQ(manuf1.open_path((folder + "manuf1.idx").c_str()), 0);
  ASSERT_EQ(manufs.open_path((folder + "manuf.dat").c_str(), MANUF_RECORD_SIZE), 0);
  Manuf_record last;
  ASSERT_EQ(records_read(manufs, manuf1.get(INDEX_LAST, 1), last), 0);

  App_run run = run_app(folder, {},
                        script({to_manufacturers,
                                {of('l'), KEY_END},
                                step("end"),
                                {KEY_ENTER},
                                step("chosen"),
                                {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(trimmed(highlighted(run.at("end"))), std::string(last.name).substr(0, 29))
      << run.at("end").dump();
  EXPECT_EQ(form_name(run.at("chosen")), last.name);
  std::filesystem::remove_all(folder);
}

TEST(ManufScreenPhones, PlusListsFurtherPhones) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {},
                        script({to_manufacturers,
                                step("first"),
                                {KEY_PLUS},
                                step("after +"),
                                {of('n'), of('n'), of('n'), of('n'), KEY_PAD_PLUS},
                                step("phones"),
                                {KEY_DOWN, KEY_ESC},
                                step("phones closed"),
                                {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.at("after +").rows, run.at("first").rows) << "no further phones: nothing happens";
  const Screen &phones = run.at("phones");
  EXPECT_TRUE(phones.shows(" Other Phones ")) << phones.dump();
  int sales = phones.row_of("Sales        \xB3(206) 555-0141");
  EXPECT_GT(sales, 0);
  EXPECT_EQ(phones.row_of("Europe       \xB3+1 (206) 555-0142"), sales + 1);
  EXPECT_EQ(phones.row_of("Dealers      \xB3(206) 555-0143"), sales + 2);
  EXPECT_TRUE(phones.shows("Use \x18\x20\x19 Home End PgUp PgDn to move  ESC to continue"));
  EXPECT_FALSE(run.at("phones closed").shows(" Other Phones "));
  EXPECT_EQ(form_name(run.at("phones closed")), "Bramble Systems");
}

// Phones that phone1 names but that cannot be shown. Bramble Systems (code
// 20, the fifth) keeps "more phones..." on its form either way:
// - entries that point past the end of phones.dat: + lists one line for
//   each, each saying it cannot be read;
// - an unsorted phone1 where the code is found by the walk after halving but
//   its run, found by halving alone, is empty: + warns of phantom phones and
//   the form comes back without a phone list. Its five entries for three
//   phones are a damage the program warns of at start.
TEST(ManufScreenPhones, PhonesThatCannotBeReadOrFound) {
  struct Case {
    const char *what;
    std::vector<Index_entry> phone1;
    bool listed;
  };
  const Case cases[] = {
      {"unreadable", {{97, le32(20)}, {98, le32(20)}, {99, le32(20)}}, true},
      {"phantom", {{1, le32(7)}, {2, le32(7)}, {3, le32(7)}, {1, le32(20)}, {2, le32(7)}}, false},
  };
  for (const Case &c : cases) {
    std::string folder = fixture_catalogue();
    write_bytes(folder + "phone1.idx", index_bytes(4, c.phone1));
    bool damaged = c.phone1.size() != 3;
    App_run run = run_app(folder, {},
                          script({step("started"),
                                  damaged ? Key_script{KEY_ESC} : Key_script{},
                                  to_manufacturers,
                                  {of('n'), of('n'), of('n'), of('n')},
                                  step("bramble"),
                                  {KEY_PLUS},
                                  step("after +"),
                                  {KEY_ESC},
                                  step("closed"),
                                  {KEY_ESC, of('q')}}));
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.at("started").shows("Catalogue damaged:"), damaged) << c.what;
    const Screen &bramble = run.at("bramble");
    EXPECT_EQ(form_name(bramble), "Bramble Systems") << c.what;
    EXPECT_TRUE(bramble.shows("more phones...")) << c.what << "\n" << bramble.dump();
    const Screen &plus = run.at("after +");
    if (c.listed) {
      EXPECT_TRUE(plus.shows(" Other Phones ")) << c.what << "\n" << plus.dump();
      int first = plus.row_of("*** Deleted ***");
      EXPECT_GT(first, 0) << plus.dump();
      for (int i = 1; i < 3; i++)
        EXPECT_NE(plus.row(first + i).find("*** Deleted ***"), std::string::npos) << i;
      EXPECT_EQ(plus.row(first + 3).find("*** Deleted ***"), std::string::npos)
          << "one line for each entry\n"
          << plus.dump();
      EXPECT_FALSE(plus.shows("(206) 555-014"));
    } else {
      EXPECT_TRUE(plus.shows_wrapped("Warning: Manuf_screen::show_phones: phantom phones in file!"))
          << plus.dump();
      EXPECT_FALSE(plus.shows(" Other Phones "));
    }
    const Screen &closed = run.at("closed");
    EXPECT_FALSE(closed.shows(" Other Phones ")) << c.what;
    EXPECT_FALSE(closed.shows("phantom phones"));
    EXPECT_EQ(form_name(closed), "Bramble Systems") << c.what << "\n" << closed.dump();
    std::filesystem::remove_all(folder);
  }
}

TEST(ManufScreenFind, ByNameLandsOnTheNextNameWhenAbsent) {
  std::string folder = fixture_catalogue();
  struct Case {
    std::string text;
    const char *name;
  };
  const Case cases[] = {
      {"bz", "Quill Data"},
      {"Acton", "Acton Widgetry"},
      {"twin oaks software", "Twin Oaks Software"},
      {"zzz", "Zephyr Cables"},
  };
  for (const Case &c : cases) {
    App_run run = run_app(folder, {},
                          script({to_manufacturers,
                                  {of('f')},
                                  step("find menu"),
                                  {of('n')},
                                  step("name entry"),
                                  typed(c.text),
                                  {KEY_ENTER},
                                  step("found"),
                                  {KEY_ESC, of('q')}}));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.at("find menu").shows("Find by Company: ")) << run.at("find menu").dump();
    EXPECT_TRUE(run.at("name entry").shows(" Enter Company Name: "));
    const Screen &found = run.at("found");
    EXPECT_EQ(form_name(found), c.name) << c.text;
    if (c.text == "twin oaks software") {
      EXPECT_TRUE(found.shows("The elder twin")) << "the first of two equal names";
    }
  }
}

TEST(ManufScreenFind, ByTypeListsTypesContainingItAndFindsEqualNames) {
  std::string folder = fixture_catalogue();
  // SD is the first type; the third result is the Twin Oaks of type SD.
  App_run run = run_app(folder, {},
                        script({to_manufacturers,
                                {of('f'), of('t')},
                                step("type menu"),
                                {KEY_ENTER},
                                step("results"),
                                {KEY_DOWN, KEY_DOWN, KEY_ENTER},
                                step("chosen"),
                                {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.at("type menu").shows("Find by Type: "));
  const Screen &list = run.at("results");
  EXPECT_TRUE(list.shows(" Find Manufacturer Type List ")) << list.dump();
  int abelard = list.row_of("Abelard Tools");
  EXPECT_GT(abelard, 0);
  EXPECT_EQ(list.row_of("Bramble Systems"), abelard + 1) << "MSD contains SD";
  EXPECT_EQ(list.row_of("Twin Oaks Software"), abelard + 2);
  EXPECT_FALSE(list.shows("Achterberg")) << "MA";
  EXPECT_EQ(list.row(abelard + 3).find("Twin Oaks"), std::string::npos)
      << "the SV twin is not listed";
  EXPECT_EQ(form_name(run.at("chosen")), "Twin Oaks Software");
  EXPECT_TRUE(run.at("chosen").shows("The elder twin"));
  EXPECT_FALSE(run.at_end().shows("Unable to find"));
  // The S hotkey chooses SV, the last type with it: the younger twin, which
  // shares its name with the elder one and comes after it in manuf1.
  App_run sv = run_app(folder, {},
                       script({to_manufacturers,
                               {of('f'), of('t'), of('s'), KEY_ENTER},
                               step("chosen"),
                               {KEY_ESC, of('q')}}));
  EXPECT_EQ(sv.status, 0);
  const Screen &younger = sv.at("chosen");
  EXPECT_EQ(form_name(younger), "Twin Oaks Software") << younger.dump();
  EXPECT_TRUE(younger.shows("The younger twin"));
  for (const Screen &screen : sv.screens)
    EXPECT_FALSE(screen.shows("Unable to find manufacturer in the index"));
}

// Search: criteria typed into the prompts in order (NAME, ADDRESS, PHONE,
// CATEGORY, DESCRIPTION), each a first criterion, its And/Or answer and a
// second criterion; an empty text ends a prompt, and prompts not given are
// left empty.
struct Criterion {
  std::string first;
  std::string and_or = "";
  std::string second = "";
};

static Key_script criteria_keys(std::vector<Criterion> prompts) {
  prompts.resize(5, Criterion{""});
  Key_script all;
  for (const Criterion &c : prompts) {
    all = script({all, typed(c.first), {KEY_ENTER}});
    if (c.first.empty())
      continue;
    all = script({all, typed(c.and_or), {KEY_ENTER}, typed(c.second), {KEY_ENTER}});
  }
  return all;
}

TEST(ManufScreenSearch, CriteriaAndTheirMatches) {
  std::string folder = fixture_catalogue();
  struct Case {
    std::vector<Criterion> prompts;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {{{"bramble", "o", "quill"}, {""}}, {"Bramble Systems", "Quill Data"}},
      {{{""}, {"pellory", "a", ""}, {""}}, {"Abelard Tools", "Acquila Labs", "Acton Widgetry"}},
      {{{""}, {""}, {"0199", "a", ""}, {""}}, {}},
      {{{""}, {""}, {"0102", "a", ""}, {""}}, {"Abelard Tools"}},
      {{{"twin", "a", ""}, {""}, {""}, {"sv", "a", ""}, {""}}, {"Twin Oaks Software"}},
      {{{""}, {""}, {""}, {""}, {"line", "a", ""}}, {"Abelard Tools", "Zephyr Cables"}},
  };
  for (const Case &c : cases) {
    App_run run = run_app(folder, {},
                          script({{KEY_ENTER, of('s'), of('m')},
                                  step("criteria"),
                                  criteria_keys(c.prompts),
                                  step("question"),
                                  {of('y')},
                                  step("results"),
                                  {KEY_ESC, of('q')}}));
    EXPECT_EQ(run.status, 0);
    const Screen &criteria = run.at("criteria");
    EXPECT_TRUE(criteria.shows(" Manufacturers Search Screen ")) << criteria.dump();
    EXPECT_TRUE(criteria.shows("Search Manufacturers so NAME will match:"));
    const Screen &question = run.at("question");
    EXPECT_TRUE(question.shows("Do you want to proceed with the search (Yes or No)?"))
        << question.dump();
    const Screen &results = run.at("results");
    if (c.listed.empty()) {
      EXPECT_TRUE(results.shows("No items found with this criteria")) << results.dump();
      continue;
    }
    EXPECT_TRUE(results.shows(" Manufacturer Search List ")) << results.dump();
    int first = results.row_of(c.listed[0]);
    EXPECT_GT(first, 0) << results.dump();
    for (size_t i = 0; i < c.listed.size(); i++)
      EXPECT_EQ(results.row_of(c.listed[i]), first + static_cast<int>(i)) << c.listed[i];
    EXPECT_EQ(results.row(first + static_cast<int>(c.listed.size())).find("\xB3"),
              std::string::npos)
        << "nothing more listed\n"
        << results.dump();
    std::string count = c.listed.size() == 1
                            ? " 1 record matches "
                            : " " + std::to_string(c.listed.size()) + " records match ";
    EXPECT_TRUE(results.shows(count)) << "the count on the bottom line\n" << results.dump();
  }
}

TEST(ManufScreenSearch, ChosenRecordShownThenTheListComesBack) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {},
                        script({{KEY_ENTER, of('s'), of('m')},
                                criteria_keys({{"twin", "a", ""}, {""}, {""}, {""}, {""}}),
                                {of('y'), KEY_DOWN, KEY_ENTER},
                                step("shown"),
                                {of('x')},
                                step("back"),
                                {KEY_ESC},
                                step("menu"),
                                {of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &shown = run.at("shown");
  EXPECT_TRUE(shown.shows("The younger twin")) << shown.dump();
  EXPECT_TRUE(shown.shows("Press any key to continue..."));
  EXPECT_FALSE(shown.shows(" Manufacturers Search Screen "));
  const Screen &back = run.at("back");
  EXPECT_TRUE(back.shows(" Manufacturer Search List "));
  EXPECT_FALSE(back.shows("The younger twin"));
  EXPECT_TRUE(run.at("menu").shows("Quit Program"));
}

// A record the search cannot read (manuf1's third entry, Acquila Labs,
// points past the end of manuf.dat): the screen's warning shows and the
// search ends there, listing the matches found before it.
TEST(ManufScreenSearch, AnUnreadableRecordWarnsAndEndsTheSearch) {
  std::string folder = fixture_catalogue();
  Index manuf1;
  ASSERT_EQ(manuf1.open_path((folder + "manuf1.idx").c_str()), 0);
  patch_bytes(folder + "manuf1.idx", 4 + 2 * (manuf1.key_size + 4), le32(99));
  App_run run = run_app(folder, {},
                        script({{KEY_ENTER, of('s'), of('m')},
                                criteria_keys({{"a", "a", ""}, {""}, {""}, {""}, {""}}),
                                {of('y')},
                                step("warning"),
                                {KEY_ENTER},
                                step("results"),
                                {KEY_ESC},
                                step("menu"),
                                {of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &warning = run.at("warning");
  EXPECT_TRUE(warning.shows_wrapped("Warning: search_func: unable to the manufacturer"))
      << warning.dump();
  const Screen &results = run.at("results");
  EXPECT_TRUE(results.shows(" Manufacturer Search List ")) << results.dump();
  int first = results.row_of("Abelard Tools");
  EXPECT_GT(first, 0) << results.dump();
  EXPECT_EQ(results.row_of("Achterberg Devices"), first + 1);
  EXPECT_EQ(results.row(first + 2).find("\xB3"), std::string::npos)
      << "nothing listed past the unreadable record\n"
      << results.dump();
  EXPECT_FALSE(results.shows("Acton Widgetry")) << "the search ended at the warning";
  EXPECT_TRUE(results.shows(" 2 records match "));
  EXPECT_TRUE(run.at("menu").shows("Quit Program"));
}

TEST(ManufScreenSearch, NothingAskedOrDeclined) {
  std::string folder = fixture_catalogue();
  App_run empty = run_app(folder, {},
                          script({{KEY_ENTER, of('s'), of('m')},
                                  criteria_keys({{""}, {""}, {""}, {""}, {""}}),
                                  step("after"),
                                  {of('q')}}));
  EXPECT_EQ(empty.status, 0);
  const Screen &after = empty.at("after");
  EXPECT_FALSE(after.shows(" Manufacturers Search Screen ")) << after.dump();
  EXPECT_FALSE(after.shows("Do you want to proceed"));
  EXPECT_TRUE(after.shows("Quit Program"));
  Key_script asked = criteria_keys({{"twin", "a", ""}, {""}, {""}, {""}, {""}});
  for (uint16_t answer : {of('n'), of('N'), KEY_ESC}) {
    App_run run = run_app(folder, {},
                          script({{KEY_ENTER, of('s'), of('m')},
                                  asked,
                                  step("question"),
                                  {of('x'), KEY_ENTER},
                                  step("ignored"),
                                  {answer},
                                  step("answered"),
                                  {of('q')}}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.at("ignored").rows, run.at("question").rows) << "x and Enter are ignored";
    const Screen &after_answer = run.at("answered");
    EXPECT_FALSE(after_answer.shows(" Manufacturers Search Screen ")) << after_answer.dump();
    EXPECT_TRUE(after_answer.shows("Quit Program"));
  }
}

namespace {

uint64_t fake_now = 0;
uint64_t fake_clock() { return fake_now += 100; }

} // namespace

// A manuf1 of 20,000,000 entries all naming record 1 (Abelard Tools): a
// search whose name criterion it does not meet walks the whole index. Esc,
// typed while it runs, stops it once its progress shows (the gage window);
// the program goes back to the menu without a result list or "No items
// found".
TEST(ManufScreenSearch, EscStopsASearchOverAHostileIndex) {
  std::string folder = fixture_catalogue();
  fixture_hostile_manuf1(folder);
  progress_clock_set(fake_clock); // the program's child inherits it
  App_run run = run_app(folder, {},
                        script({{KEY_ESC, KEY_ENTER, of('s'), of('m')},
                                criteria_keys({{"zzz", "a", ""}, {""}, {""}, {""}, {""}}),
                                {of('y')},
                                step("working"),
                                {KEY_ESC},
                                step("after"),
                                {of('q')}}));
  progress_clock_set(nullptr);
  EXPECT_EQ(run.status, 0);
  // The progress poll takes the Esc with a key read: the screen then.
  const Screen &working = run.at("working");
  EXPECT_TRUE(working.shows(" Searching ")) << working.dump();
  EXPECT_TRUE(working.shows("Esc stops the search"));
  EXPECT_TRUE(working.shows("\xB0\xB0\xB0")) << "the gage";
  const Screen &after = run.at("after");
  EXPECT_TRUE(after.shows("Quit Program")) << "back at the menu, q is next\n" << after.dump();
  EXPECT_FALSE(after.shows(" Searching "));
  for (size_t i = 0; i < run.screens.size(); i++)
    EXPECT_FALSE(run.screens[i].shows("No items found with this criteria")) << i;
  EXPECT_FALSE(after.shows(" Manufacturer Search List "));
  std::filesystem::remove_all(folder);
}

// The list shows a 14-character number whole; the address column is one
// narrower, and the line as long as before.
TEST(ManufScreenList, PhoneColumnShowsWholeNumbers) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(
      folder, {}, script({to_manufacturers, {of('l')}, step("list"), {KEY_ESC, KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &list = run.at("list");
  int row = list.row_of("Abelard Tools");
  ASSERT_GT(row, 0) << list.dump();
  size_t name = list.row(row).find("Abelard Tools");
  EXPECT_EQ(list.text(row, name + 29, 43), " \xB3(800) 555-0101\xB3"
                                           "1 Pellory Road" +
                                               std::string(12, ' '))
      << list.dump();
}

// Accented letters of the code page match in either case, as a to z do; an
// accented letter is not its plain one.
TEST(ManufScreenSearch, AccentedLettersMatchInAnyCase) {
  std::string folder = fixture_catalogue(std::string(fixture_manufacturers) +
                                         "60,Müller Feinmechanik,1 Uhrgasse,,,,,,,,MA,\n"
                                         "61,ÅSTRÖM DATA,2 Fjordvägen,,,,,,,,SD,\n");
  struct Case {
    std::string typed;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"M\x9A"
       "LLER",
       {"M\x81ller Feinmechanik"}},            // capital U umlaut typed
      {"\x86str\x94m", {"\x8FSTR\x99M DATA"}}, // small a ring, o umlaut typed
      {"muller", {}},
  };
  for (const Case &c : cases) {
    App_run run = run_app(folder, {},
                          script({{KEY_ENTER, of('s'), of('m')},
                                  criteria_keys({{c.typed, "a", ""}, {""}, {""}, {""}, {""}}),
                                  {of('y')},
                                  step("results"),
                                  {KEY_ESC, of('q')}}));
    EXPECT_EQ(run.status, 0);
    const Screen &results = run.at("results");
    if (c.listed.empty()) {
      EXPECT_TRUE(results.shows("No items found with this criteria")) << results.dump();
      continue;
    }
    int first = results.row_of(c.listed[0]);
    EXPECT_GT(first, 0) << results.dump();
    EXPECT_EQ(results.row(first + 1).find("\xB3"), std::string::npos) << "only the one\n"
                                                                      << results.dump();
  }
}

// The longest address the list's column takes stops one cell before the
// scroll bar, which stands on the frame with a blank cell before it.
TEST(ManufScreenList, AddressKeepsABlankBeforeTheScrollBar) {
  std::string folder = fixture_many_catalogue();
  App_run run = run_app(
      folder, {}, script({to_manufacturers, {of('l')}, step("list"), {KEY_ESC, KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &list = run.at("list");
  int row = list.row_of("Maker 01");
  ASSERT_GT(row, 0) << list.dump();
  EXPECT_EQ(list.text(row, 50, 27), "2338 Fictional Boulevard   ") << list.dump();
  EXPECT_EQ(list.text(row + 1, 77, 1), "\xDB") << "the bar's column";
  std::filesystem::remove_all(folder);
}

TEST(ManufScreenCopy, CCopiesTheManufacturerShownAsZorvikFindWritesIt) {
  std::string folder = fixture_catalogue();
  struct Case {
    int steps;
    std::string find; // zorvik-find's arguments for the same manufacturer
  };
  const Case cases[] = {
      {0, "--name abelard"},
      {4, "--name bramble"},
      // The younger of the two Twin Oaks Software, told apart by its type.
      {7, "--name 'twin oaks' --category sv"},
  };
  for (const Case &c : cases) {
    std::string expected = find_tsv(folder, c.find);
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 2) << expected;
    expect_copied(
        folder,
        script({to_manufacturers, std::vector<uint16_t>(static_cast<size_t>(c.steps), of('n'))}),
        KEY_DOWN, expected);
  }
}

TEST(ManufScreenCopy, ARecordThatCannotBeReadIsNotCopied) {
  std::string folder = fixture_catalogue();
  // The third manuf1 entry (Acquila Labs) names record 99, past the file.
  Index manuf1;
  ASSERT_EQ(manuf1.open_path((folder + "manuf1.idx").c_str()), 0);
  patch_bytes(folder + "manuf1.idx", 4 + 2 * (manuf1.key_size + 4), le32(99));
  App_run run = run_app(folder, {},
                        script({to_manufacturers,
                                {of('n'), of('n')},
                                step("deleted"),
                                {of('C')},
                                step("not copied"),
                                {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(form_name(run.at("deleted")), "*** Deleted ***");
  EXPECT_TRUE(run.clipboard.empty());
  EXPECT_NE(run.at("not copied").row(24).find("Not copied: the record cannot be read"),
            std::string::npos)
      << run.at("not copied").dump();
}

TEST(ManufScreenCopy, CInAResultListCopiesTheHighlightedManufacturer) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {},
                        script({{KEY_ENTER, of('s'), of('m')},
                                criteria_keys({{"twin", "a", ""}, {""}, {""}, {""}, {""}}),
                                {of('y'), of('c')},
                                step("copied"),
                                {KEY_DOWN, of('c'), KEY_ENTER},
                                step("chosen"),
                                {of('x'), KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.at("copied").shows(" Manufacturer Search List "));
  EXPECT_NE(run.at("copied").row(24).find("Copied"), std::string::npos);
  EXPECT_EQ(run.clipboard,
            (std::vector<std::string>{find_tsv(folder, "--name twin --category sd"),
                                      find_tsv(folder, "--name twin --category sv")}));
  EXPECT_TRUE(run.at("chosen").shows("The younger twin")) << "the list goes on as before";
}
