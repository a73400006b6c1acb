// The alias table of names of one company (tools/mkdb/aliases).
//
// Suites:
//   AliasesRead    - lines of a table: what they join, each kind of fault
//   AliasesBuiltin - the repository's own table
#include <gtest/gtest.h>

#include "tests/diagnostics_text.h"
#include "tools/mkdb/aliases.h"
#include "tools/mkdb/names.h"

namespace {

// aliases_apply is handed a key, not a spelling, so the name goes through names_key first; the
// results compared below are therefore keys in capitals, such as "APPLE".
std::string joined_key(const Alias_table &table, const char *name) {
  return aliases_apply(table, names_key(name).key);
}

} // namespace

TEST(AliasesRead, NamesAreComparedByTheirKeys) {
  Alias_table table;
  Diagnostics d;
  // One text mixes the layouts the reader has to accept: a comment, an empty line, spaces around
  // the line and its bars, bars without spaces, and a CRLF ending.
  ASSERT_EQ(aliases_read("a.txt",
                         "# comment\n\n  AMD | Advanced Micro Devices | abbreviation  \n"
                         "Apple Computer, Inc.|Apple|rename\r\nABB | A.B.B. AG | one group\n",
                         &table, &d),
            0)
      << all_messages(d);
  // Neither this spelling nor "A.M.D." stands in the table; both are found because their keys
  // equal that of the alias "AMD".
  EXPECT_EQ(joined_key(table, "AMD Inc."), "ADVANCED MICRO DEVICES");
  EXPECT_EQ(joined_key(table, "A.M.D."), "ADVANCED MICRO DEVICES");
  EXPECT_EQ(joined_key(table, "APPLE COMPUTER INC"), "APPLE");
  EXPECT_EQ(joined_key(table, "Advanced Micro Devices"), "ADVANCED MICRO DEVICES");
  EXPECT_EQ(joined_key(table, "Intel"), "INTEL") << "a name of no line stays";
  // a line whose names have one key keeps a short name whole
  EXPECT_EQ(table.one_company.count("ABB"), 1u);
  EXPECT_EQ(joined_key(table, "ABB Oy"), "ABB");
}

TEST(AliasesRead, ALaterTableTakesThePlaceOfAnEarlierOne) {
  Alias_table table;
  Diagnostics d;
  ASSERT_EQ(aliases_read("one", "Foo | Bar | spelling\nBaz | Baz | one company\n", &table, &d), 0);
  // The same table goes into both calls, so the second reading works on top of the first one's
  // entries.
  ASSERT_EQ(aliases_read("two", "Foo | Qux | rename\nBaz | Quux | rename\n", &table, &d), 0)
      << all_messages(d);
  EXPECT_EQ(joined_key(table, "Foo"), "QUX");
  EXPECT_EQ(joined_key(table, "Baz"), "QUUX");
  // BAZ was first a name kept whole, its two names sharing a key; the later join to QUUX has to
  // remove that entry too.
  EXPECT_EQ(table.one_company.count("BAZ"), 0u);
}

TEST(AliasesRead, EachFaultNamesItsLineAndTheTableStaysAsItWas) {
  struct Case {
    std::string bytes;
    const char *message;
  };
  // The number after "t:" is the faulty line, empty lines counted, hence t:3 for the text that
  // starts with two line ends.
  const Case cases[] = {
      {"AMD, Advanced Micro Devices, abbreviation\n", "t:1: error: expected ALIAS | NAME | REASON"},
      {"AMD | Advanced Micro Devices\n", "t:1: error: expected ALIAS | NAME | REASON"},
      {"A | B | c | d\n", "t:1: error: expected ALIAS | NAME | REASON"},
      {"\n\nAMD | Advanced Micro Devices | \n", "t:3: error: an alias, the name it joins and the"},
      {" | Advanced Micro Devices | x\n", "t:1: error: an alias, the name it joins and the"},
      {"??? | Advanced Micro Devices | x\n", "t:1: error: a name of no letter or digit"},
      {"AMD | A | x\nA.M.D. Inc | B | y\n",
       "t:2: error: the alias \"A.M.D. Inc\" again (first at t:1)"},
      {"AMD | Advanced Micro Devices | x\nAdvanced Micro Devices | AMD Inc | y\n",
       "t:1: error: it joins an alias (t:2)"},
      {"Caf\xe9 | Cafe | spelling\n", "t:1: error: not UTF-8"},
  };
  for (const Case &c : cases) {
    Alias_table table;
    Diagnostics first;
    // The table starts with one good join, so a failed reading that dropped or added entries would
    // show.
    ASSERT_EQ(aliases_read("base", "Keep | Kept | x\n", &table, &first), 0);
    Diagnostics d;
    EXPECT_EQ(aliases_read("t", c.bytes, &table, &d), -1) << c.bytes;
    // Position 0 means the messages must begin with the expected text, which may therefore be cut
    // short.
    EXPECT_EQ(all_messages(d).find(c.message), 0u) << c.bytes << "\n" << all_messages(d);
    // Some cases open with a valid line, such as "AMD | A | x"; the count of 1 proves that it was
    // not kept either.
    EXPECT_EQ(table.joins.size(), 1u) << c.bytes;
    EXPECT_EQ(joined_key(table, "Keep"), "KEPT") << c.bytes;
  }
}

TEST(AliasesBuiltin, ReadsCleanAndEveryLineJoinsOrKeepsWhole) {
  Alias_table table;
  Diagnostics d;
  ASSERT_EQ(aliases_read(ALIASES_BUILTIN_NAME, aliases_builtin, &table, &d), 0) << all_messages(d);
  EXPECT_EQ(d.warnings, 0);
  EXPECT_GE(table.joins.size(), 10u);
  // Only a change of key is asked for, so the table may reword the joined name without breaking
  // this test.
  for (const char *name : {"AMD", "Apple Computer Inc", "Dell Computer Corp.", "Epson", "MSI"})
    EXPECT_NE(joined_key(table, name), names_key(name).key) << name;
  for (const char *name : {"ABB", "ZTE"})
    EXPECT_EQ(table.one_company.count(names_key(name).key), 1u) << name;
}
