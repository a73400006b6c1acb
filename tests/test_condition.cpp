// The search core's conditions, without a screen: the letter case searches
// compare in, conditions put on the fields of a record kind, their
// evaluation and where its warnings go.
//
// Suites:
//   ConditionCase   - every byte's capital (the code page's letter pairs),
//                     search_upper in place
//   ConditionFields - a condition takes its field's offset and size from the
//                     column table, by column or by its place in the record
//                     buffer; a place where no text field begins (a number,
//                     mid-field, elsewhere) is no field and never holds; a
//                     criterion's fields form an Or chain
//   ConditionWords  - a condition of whole words holds where its text stands
//                     between non-word characters or the text's ends, in
//                     the plain test and in the pass's matcher alike
//   ConditionHooks  - warnings go to the hooks with their context, else to
//                     db_warn; the progress hook stops work, none never does
#include "search/condition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/base.h"
#include "db/records.h"
#include "search/match.h"

namespace {

// The letters of code page 437 that have both a small and a capital form.
struct Letter_pair {
  unsigned char small, capital;
  const char *name;
};
const Letter_pair cp437_pairs[] = {
    {0x87, 0x80, "c cedilla"},   {0x81, 0x9A, "u diaeresis"}, {0x82, 0x90, "e acute"},
    {0x84, 0x8E, "a diaeresis"}, {0x86, 0x8F, "a ring"},      {0x91, 0x92, "ae"},
    {0xA4, 0xA5, "n tilde"},     {0x94, 0x99, "o diaeresis"},
};

} // namespace

// ------------------------------------------------------------ ConditionWords

TEST(ConditionWords, TheTextMustStandAsAWholeWord) {
  struct Case {
    const char *field; // code page 437
    const char *value;
    bool anywhere, words;
  } cases[] = {
      {"FIfth Ave", "FI", true, false},
      {"Espoo FI-02150", "FI", true, true},
      {"FI", "fi", true, true},      // the whole text
      {"Oulu,FI", "FI", true, true}, // a comma bounds a word
      {"FIFI FI", "FI", true, true}, // a later place is a word
      {"MAFIA", "FI", true, false},  // inside a word
      {"FI_1", "FI", true, false},   // '_' is a word's
      {"FI7", "FI", true, false},    // so are digits
      {""
       "FI",
       "FI", true, false}, // and accented letters
      {"á"
       "FI",
       "FI", true, false}, // Greek too (sharp s)
      {"³"
       "FI³",
       "FI", true, true}, // frame lines are none
      {"caf bar", "CAF", true, true},
      {"cafs", "CAF", true, false},
      {"A B C", "B C", true, true}, // a text of several words
      {"AB C", "B C", true, false},
      {"x-y", "-", true, false}, // as grep -w: letters either side
      {"x - y", "-", true, true},
      {"abc", "", true, true}, // the empty text holds in every field
      {"", "A", false, false},
  };
  for (const Case &c : cases) {
    for (Search_match match : {match_anywhere, match_words}) {
      Product_record record{};
      snprintf(record.notes, sizeof record.notes, "%s", c.field);
      Search_conditions conditions(record);
      conditions.add(record.notes, c.value, false, match);
      bool wanted = match == match_words ? c.words : c.anywhere;
      Scan_matcher matcher;
      ASSERT_TRUE(matcher.compile(conditions, sizeof record));
      uint64_t marks = 0;
      matcher.mark(reinterpret_cast<const char *>(&record), 1, &marks, 0);
      EXPECT_EQ(marks == 1, wanted) << c.field << " / " << c.value << " (matcher)";
      EXPECT_EQ(conditions.hold({}), wanted ? 1 : 0) << c.field << " / " << c.value;
    }
  }
}

// A word that ends at the field's last byte ends the text there, even
// where the file holds no terminator: the matcher reads records as they lie.
TEST(ConditionWords, TheFieldsLastByteEndsTheWord) {
  Product_record record{};
  memset(&record, 'Z', sizeof record);
  memcpy(record.platform, "ab WIN", sizeof record.platform); // no terminator: 6 bytes
  Search_conditions conditions(record);
  conditions.add(record.platform, "ab w", false, match_words);
  Scan_matcher matcher;
  ASSERT_TRUE(matcher.compile(conditions, sizeof record));
  uint64_t marks = 0;
  matcher.mark(reinterpret_cast<const char *>(&record), 1, &marks, 0);
  EXPECT_EQ(marks, 0u) << "ab WI is the text: W is followed by I";
  Search_conditions last(record);
  last.add(record.platform, "ab wi", false, match_words);
  ASSERT_TRUE(matcher.compile(last, sizeof record));
  marks = 0;
  matcher.mark(reinterpret_cast<const char *>(&record), 1, &marks, 0);
  EXPECT_EQ(marks, 1u) << "the last byte is the terminator, not the N the file holds";
  records_terminate(record);
  EXPECT_EQ(last.hold({}), 1);
}

// ------------------------------------------------------------- ConditionCase

TEST(ConditionCase, EveryByteHasItsCapital) {
  unsigned char expected[256];
  for (int c = 0; c < 256; c++)
    expected[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const Letter_pair &pair : cp437_pairs)
    expected[pair.small] = pair.capital;
  // Accented small letters without a capital in the code page (a circumflex,
  // e grave, y diaeresis, a acute) and the Greek letters stay as they are.
  for (unsigned char alone : {0x83, 0x8A, 0x98, 0xA0, 0xE0, 0xE5})
    EXPECT_EQ(expected[alone], alone);
  for (int c = 0; c < 256; c++)
    EXPECT_EQ(static_cast<unsigned char>(search_capital(static_cast<char>(c))), expected[c])
        << "byte " << c;
}

TEST(ConditionCase, UpperRaisesThePairsInPlace) {
  for (const Letter_pair &pair : cp437_pairs) {
    char text[] = {'x', static_cast<char>(pair.small), static_cast<char>(pair.capital), '\0'};
    EXPECT_EQ(search_upper(text), text);
    std::string raised =
        std::string("X") + static_cast<char>(pair.capital) + static_cast<char>(pair.capital);
    EXPECT_EQ(std::string(text), raised) << pair.name;
  }
  char plain[] = "Acme 4you \x83";
  EXPECT_EQ(std::string(search_upper(plain)), "ACME 4YOU \x83");
}

// ----------------------------------------------------------- ConditionFields

TEST(ConditionFields, OffsetAndSizeComeFromTheColumnTable) {
  Manuf_record record{};
  struct Case {
    const char *what;
    const char *place;
    size_t offset, size; // size 0: on no field
  } cases[] = {
      {"name", record.name, offsetof(Manuf_record, name), sizeof record.name},
      {"fax, before reg in the record", record.phone_fax, 164, 16},
      {"reg", record.phone_reg, 180, 16},
      {"company type (a type column)", record.company_type, 244, 11},
      {"the code: a number, no text", reinterpret_cast<const char *>(&record), 0, 0},
      {"mid-field", record.name + 1, 0, 0},
      {"the bytes no column names", record.reserved, 0, 0},
      {"null", nullptr, 0, 0},
  };
  for (const Case &c : cases) {
    Search_conditions conditions(record);
    Search_condition &made = conditions.add(c.place, "abc", false);
    EXPECT_EQ(made.size, c.size) << c.what;
    if (c.size > 0) {
      EXPECT_EQ(made.offset, c.offset) << c.what;
    }
    EXPECT_EQ(made.value, "ABC") << c.what;
  }
  Search_conditions by_column(record);
  EXPECT_EQ(by_column.add(columns_manuf.columns[0], "1", false).size, 0u) << "the code column";
  EXPECT_EQ(by_column.add(columns_manuf.columns[1], "x", false).offset, 4u);
}

TEST(ConditionFields, TheFieldIsBoundedByItsSizeEvenWithoutATerminator) {
  Product_record record{};
  memset(record.platform, 'w', sizeof record.platform); // no NUL of its own
  memcpy(record.type, "in", 3); // "win" if the platform ran on into the type
  Search_conditions conditions(record);
  conditions.add(record.platform, "WIN", false);
  EXPECT_EQ(conditions.hold({}), 0);
  Search_conditions within(record);
  within.add(record.platform, "WWWWWW", false);
  EXPECT_EQ(within.hold({}), 1) << "all six bytes of the field are its text";
  EXPECT_EQ(record.type[0], 'i') << "nothing past the field was raised";
}

TEST(ConditionFields, ACriterionOnSeveralFieldsIsAnOrChain) {
  Manuf_record record{};
  snprintf(record.address2, sizeof record.address2, "Miami Beach");
  Search_conditions conditions(record);
  const char *const places[] = {record.address1, record.address2, nullptr, record.address3};
  Search_condition &last = search_criterion_add(conditions, places, "miami");
  EXPECT_EQ(&last, &conditions.last());
  ASSERT_EQ(conditions.count(), 3u);
  std::vector<bool> joins;
  for (const Search_condition &c : conditions.all())
    joins.push_back(c.or_next);
  EXPECT_EQ(joins, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(conditions.hold({}), 1);
  conditions.empty();
  EXPECT_EQ(conditions.count(), 0u);
}

// ------------------------------------------------------------ ConditionHooks

namespace {

struct Told {
  std::vector<std::string> warnings;
};

std::vector<std::string> &db_warnings() {
  static std::vector<std::string> list;
  return list;
}

} // namespace

TEST(ConditionHooks, WarningsGoToTheHooksWithTheirContextElseToDbWarn) {
  Manuf_record record{};
  Search_conditions none(record), open_or(record);
  open_or.add(record.name, "a", true);
  Told told;
  Search_hooks hooks;
  hooks.context = &told;
  hooks.warn = [](void *context, const char *text) {
    static_cast<Told *>(context)->warnings.push_back(text);
  };
  EXPECT_EQ(none.hold(hooks), -1);
  EXPECT_EQ(open_or.hold(hooks), -1);
  EXPECT_EQ(told.warnings, (std::vector<std::string>{"search_func: Invalid first search criteria",
                                                     "search_func: OR condition missing"}));
  db_warnings().clear();
  Db_warn_function before =
      db_warn_install([](const char *text) { db_warnings().push_back(text); });
  EXPECT_EQ(none.hold({}), -1);
  db_warn_install(before);
  EXPECT_EQ(db_warnings(),
            (std::vector<std::string>{"search_func: Invalid first search criteria"}));
}

TEST(ConditionHooks, OnlyAProgressHookStopsWork) {
  EXPECT_FALSE(search_progress({}, 5, 10)) << "without a hook the work runs to its end";
  struct Seen {
    int64_t done = -1, total = -1;
  } seen;
  Search_hooks hooks;
  hooks.context = &seen;
  hooks.progress = [](void *context, int64_t done, int64_t total) {
    auto *s = static_cast<Seen *>(context);
    s->done = done;
    s->total = total;
    return done * 2 >= total;
  };
  EXPECT_FALSE(search_progress(hooks, 4, 10));
  EXPECT_TRUE(search_progress(hooks, 5, 10));
  EXPECT_EQ(seen.done, 5);
  EXPECT_EQ(seen.total, 10);
}
