/*
 * Builds a list of text conditions and tests one record buffer against it. Values are raised to
 * capitals when a condition is added and fields when it is evaluated, so the comparison itself is
 * a plain byte search. A criterion spreads one value over several fields by chaining or_next, and
 * evaluation later walks those chains, changing the buffer's text as it goes.
 */
#include "search/condition.h"

#include <cstring>
#include <string_view>

#include "db/base.h"

// Hooks

bool search_progress(const Search_hooks &hooks, int64_t done, int64_t total) {
  return hooks.progress != nullptr && hooks.progress(hooks.context, done, total);
}

void search_warn(const Search_hooks &hooks, const char *text) {
  if (hooks.warn != nullptr)
    hooks.warn(hooks.context, text);
  else
    db_warn(text);
}

// Letter case

char *search_upper(char *s) {
  for (char *p = s; *p != '\0'; p++)
    *p = search_capital(*p);
  return s;
}

// Conditions

Search_conditions::Search_conditions(const Column_table &column_table, char *record_buffer)
    : table(column_table), record(record_buffer) {}

Search_condition &Search_conditions::add(const Column &column, const char *value, bool or_next,
                                         Search_match match) {
  // Other kinds get size 0, so the condition still counts in its group but cannot make it true.
  bool text = column.kind == Column_kind::text || column.kind == Column_kind::type;
  Search_condition condition{column.offset, text ? column.size : 0, value, or_next, match};
  search_upper(condition.value.data());
  conditions.push_back(std::move(condition));
  return conditions.back();
}

Search_condition &Search_conditions::add(const char *place, const char *value, bool or_next,
                                         Search_match match) {
  static constexpr Column no_field = {"", Column_kind::code, 0, 0};
  const Column *field = &no_field;
  for (size_t c = 0; c < table.column_count; c++)
    if (place != nullptr && place == record + table.columns[c].offset)
      field = &table.columns[c];
  return add(*field, value, or_next, match);
}

namespace {

// Raises the field's text to capitals in place (up to its first NUL, and
// never past the field) and looks for the value in it (as a whole word
// where the condition asks: each place it occurs, until one is).
bool condition_holds(const Search_condition &condition, char *record) {
  if (condition.size == 0)
    return false;
  char *field = record + condition.offset;
  size_t length = strnlen(field, condition.size);
  for (size_t i = 0; i < length; i++)
    field[i] = search_capital(field[i]);
  std::string_view text(field, length), value = condition.value;
  // An empty value is found at position 0 even in an empty field, so it holds in either match
  // mode.
  if (condition.match == match_anywhere || value.empty())
    return text.find(value) != std::string_view::npos;
  // Restarting one byte on reaches later occurrences: for CAT in CONCAT CAT, position 3 fails
  // because N precedes it, and position 7 holds.
  for (size_t at = text.find(value); at != std::string_view::npos; at = text.find(value, at + 1))
    if (search_whole_word(text, at, value.size()))
      return true;
  return false;
}

} // namespace

int16_t Search_conditions::hold(const Search_hooks &hooks) {
  if (conditions.empty()) {
    search_warn(hooks, "search_func: Invalid first search criteria");
    return -1;
  }
  bool result = true;
  for (size_t i = 0; i < conditions.size(); i++) {
    bool group = condition_holds(conditions[i], record);
    while (conditions[i].or_next) {
      if (++i == conditions.size()) {
        search_warn(hooks, "search_func: OR condition missing");
        return -1;
      }
      // The call stands before || so that it runs even when the group already holds; otherwise
      // this field would miss its capitals.
      group = condition_holds(conditions[i], record) || group;
    }
    result = result && group;
  }
  return result ? 1 : 0;
}

Search_condition &search_criterion_add(Search_conditions &conditions,
                                       const char *const places[SEARCH_GROUP_FIELDS],
                                       const char *value, Search_match match) {
  Search_condition *last = nullptr;
  for (int i = 0; i < SEARCH_GROUP_FIELDS; i++) {
    // Slot 0 is added even when null, as a condition on no field, so last is set before the
    // return.
    if (places[i] == nullptr && i > 0)
      continue;
    // Linked before the next add, because that append may reallocate the vector and leave last
    // dangling.
    if (last != nullptr)
      last->or_next = true;
    last = &conditions.add(places[i], value, false, match);
  }
  return *last;
}
