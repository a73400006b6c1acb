// Reading alias tables: one line at a time, each field through the merge
// key.
#include "tools/mkdb/aliases.h"

#include <algorithm>
#include <vector>

#include "db/cp437.h"
#include "tools/mkdb/names.h"
#include "tools/text/text.h"

namespace {

struct Entry {
  std::string alias, name; // keys
  std::string where;
};

// An empty line passes; otherwise utf8_next moves at past each character, and one negative result
// rejects the whole line.
bool is_utf8(std::string_view line) {
  for (size_t at = 0; at < line.size();)
    if (utf8_next(line, &at) < 0)
      return false;
  return true;
}

// The three fields of a line, or false.
bool fields_of(std::string_view line, std::string_view field[3]) {
  for (int f = 0; f < 3; f++) {
    // The third field runs to the end of the line, so "a|b|c|d" leaves "c|d" in it, which the
    // return below refuses.
    size_t bar = f < 2 ? line.find('|') : line.size();
    if (bar == std::string_view::npos)
      return false;
    field[f] = text_trim(line.substr(0, bar));
    // The last field has no bar after it, and bar + 1 would then step past the end of the view.
    line.remove_prefix(bar < line.size() ? bar + 1 : bar);
  }
  return field[2].find('|') == std::string_view::npos;
}

} // namespace

int aliases_read(const std::string &file, std::string_view bytes, Alias_table *table,
                 Diagnostics *d) {
  // The diagnostics may already hold errors from elsewhere, so only a rise above this count fails
  // the table.
  int errors = d->errors;
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::string> seen; // alias key -> where, in this table
  long number = 0;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    end = end == std::string_view::npos ? bytes.size() : end;
    std::string_view line = text_trim(bytes.substr(at, end - at));
    at = end + 1;
    // Counted before the skip below, so blank and comment lines keep the numbers in step with the
    // file.
    std::string where = file + ":" + std::to_string(++number);
    if (line.empty() || line[0] == '#')
      continue;
    std::string_view field[3];
    if (!is_utf8(line)) {
      d->error(where + ": error: not UTF-8");
    } else if (!fields_of(line, field)) {
      d->error(where + ": error: expected ALIAS | NAME | REASON");
    } else if (field[0].empty() || field[1].empty() || field[2].empty()) {
      d->error(where + ": error: an alias, the name it joins and the reason, none of them empty");
    } else {
      Entry entry{names_key(field[0]).key, names_key(field[1]).key, where};
      // try_emplace leaves an earlier line's place untouched, which lets the message name the
      // first use.
      auto [first, added] = seen.try_emplace(entry.alias, where);
      if (entry.alias.empty() || entry.name.empty())
        d->error(where + ": error: a name of no letter or digit joins nothing");
      else if (!added)
        d->error(where + ": error: the alias \"" + std::string(field[0]) + "\" again (first at " +
                 first->second + ")");
      else
        entries.push_back(std::move(entry));
    }
  }
  if (d->errors > errors)
    return -1;
  // The work is done on a copy, so a chain found below leaves the caller's table as it was.
  Alias_table merged = *table;
  for (const Entry &e : entries) {
    // Both kinds of entry go first: a later table may turn a join into a one-company line or back,
    // and an alias must not stay in both.
    merged.joins.erase(e.alias);
    merged.one_company.erase(e.alias);
    if (e.alias == e.name)
      merged.one_company.insert(e.alias);
    else
      merged.joins[e.alias] = e.name;
    merged.where[e.alias] = e.where;
  }
  std::vector<std::string> chained; // in the order of the lines, not of the hash
  // The merged table is searched, since a new line can make an alias of a name that an earlier
  // table joins to: A to B, then B to C.
  for (const auto &[alias, name] : merged.joins)
    if (merged.joins.count(name) > 0)
      chained.push_back(merged.where[alias] + ": error: it joins an alias (" + merged.where[name] +
                        "); name the company that one joins");
  std::sort(chained.begin(), chained.end());
  for (const std::string &message : chained)
    d->error(message);
  if (d->errors > errors)
    return -1;
  *table = std::move(merged);
  return 0;
}

// One lookup is enough because aliases_read refuses chains. The result refers to key itself or
// into the table, so it must not outlive either.
const std::string &aliases_apply(const Alias_table &table, const std::string &key) {
  auto at = table.joins.find(key);
  return at == table.joins.end() ? key : at->second;
}
