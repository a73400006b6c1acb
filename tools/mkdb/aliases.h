// The alias table: names of one company that no rule of the merge key
// (names.h) joins, such as a rename ("Apple Computer" is Apple), an
// abbreviation ("AMD" is Advanced Micro Devices) or another spelling
// ("Gigabyte" is Giga-Byte). The importer reads the repository's own
// table (data/aliases.txt, built into the program) and then the user's
// (zorvik-mkdb import --aliases FILE), whose lines take the place of the
// repository's for the same alias.
//
// A table is UTF-8 text, one alias a line, three fields between "|":
//
//   ALIAS | NAME | REASON
//
// Every entry whose name has the key of ALIAS is taken as one with NAME
// (the maker of NAME's key); REASON says why, for the reader of the table.
// A line whose ALIAS and NAME have the same key says that the short name
// is one company wherever the lists place it, so the merge guard of
// import.h does not split it by country ("ABB | ABB | one group in many
// countries"). Blanks around the fields do not count; empty lines and
// lines beginning with "#" are skipped.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "tools/mkdb/catalogue.h"

struct Alias_table {
  std::unordered_map<std::string, std::string> joins; // alias key -> the key it joins
  std::unordered_set<std::string> one_company;        // keys the guard leaves whole
  std::unordered_map<std::string, std::string> where; // alias key -> "FILE:LINE"
};

// The repository's table, as data/aliases.txt holds it.
extern const char aliases_builtin[];
constexpr const char *ALIASES_BUILTIN_NAME = "data/aliases.txt";

// Adds the lines of one table (file names it in messages): 0, or -1 after
// errors naming FILE:LINE (a line of no three fields, a field empty, an
// alias whose key is empty, an alias given twice in one table, a NAME that
// is itself an alias), with table as it was.
int aliases_read(const std::string &file, std::string_view bytes, Alias_table *table,
                 Diagnostics *diagnostics);

// The key an entry of this key merges under.
const std::string &aliases_apply(const Alias_table &table, const std::string &key);
