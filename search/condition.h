// What a search looks for: conditions, each a text one field of the record
// must contain, in lists whose Or groups are And-ed; the letter case a
// search compares in; and what a search asks of whoever runs it.
//
// A Search_conditions list belongs to one record kind (its column table,
// db/records.h) and one record buffer: the search reads each record into
// the buffer and evaluates the list against it. A condition holds its
// field's offset and size from the column table, never a pointer, so the
// same condition serves a record wherever it lies (the pass over a data
// file tests records in its read buffer, search/match.h). A run of
// conditions linked by or_next and ended by one without it is an Or group;
// consecutive groups are And-ed.
//
// A condition may ask for whole words (as grep -w does): its text then
// holds only where it stands between non-word characters or the ends of
// the field's text; the word characters are the letters (code page 437's
// accented and Greek ones too), the digits and '_'.
//
// Searches compare in capitals (search_capital): a-z raised, and the
// accented small letters that have a capital in code page 437 (c-cedilla,
// u-umlaut, e-acute, a-umlaut, a-ring, ae, n-tilde, o-umlaut) raised to it,
// so a search typed in small letters finds an accented name stored in
// capitals. Index keys and names keep the plain a-z rule of db/records.h:
// the files' order depends on it.
//
// Nothing here draws or reads keys. Long work reports how far it is through
// Search_hooks, whose progress function may stop it (the screens show a bar
// and stop on Esc); warnings go to the hooks too, or, left empty, to
// db_warn (db/base.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/dfile.h"
#include "db/records.h"

// What a search answers besides a record number: no more records (at the
// end, for a faulty list, or after a warning), or stopped by the user.
inline constexpr Record_number SEARCH_END = -1, SEARCH_STOPPED = -2;

// Hooks
struct Search_hooks {
  void *context = nullptr; // handed to both
  // Long work is done of total (in any unit): true stops it. Null: none stops.
  bool (*progress)(void *context, int64_t done, int64_t total) = nullptr;
  // A warning ("search_func: OR condition missing"). Null: db_warn.
  void (*warn)(void *context, const char *text) = nullptr;
};
// Through the hooks: whether to stop, and a warning.
bool search_progress(const Search_hooks &hooks, int64_t done, int64_t total);
void search_warn(const Search_hooks &hooks, const char *text);

// Letter case
// The accented small letters of code page 437 that have a capital in it.
struct Search_case_pair {
  unsigned char small, capital;
};
inline constexpr Search_case_pair search_accented_pairs[] = {
    {0x81, 0x9A}, // u with diaeresis
    {0x82, 0x90}, // e with acute
    {0x84, 0x8E}, // a with diaeresis
    {0x86, 0x8F}, // a with ring
    {0x87, 0x80}, // c with cedilla
    {0x91, 0x92}, // ae
    {0x94, 0x99}, // o with diaeresis
    {0xA4, 0xA5}, // n with tilde
};
// The capital of each byte: one look-up per character, as a search
// compares every byte of every field.
inline constexpr std::array<unsigned char, 256> search_capitals = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; c++)
    table[c] = static_cast<unsigned char>(records_key_upper(static_cast<char>(c)));
  for (const Search_case_pair &pair : search_accented_pairs)
    table[pair.small] = pair.capital;
  return table;
}();
// The capital of c: A-Z for a-z, the code page's capital for one of its
// accented small letters that has one, else c itself.
inline char search_capital(char c) {
  return static_cast<char>(search_capitals[static_cast<unsigned char>(c)]);
}
// Every letter with a capital raised (search_capital), in place.
char *search_upper(char *s);

// Words
// Whether c belongs to a word: A-Z, a-z, 0-9, '_' and the letters of code
// page 437 above 127 (its accented Latin letters, the ordinals, the Greek).
inline constexpr std::array<bool, 256> search_word_bytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; c++)
    table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || (c >= 0x80 && c <= 0x9A) || c == 0x9F || (c >= 0xA0 && c <= 0xA7) ||
               (c >= 0xE0 && c <= 0xEB) || c == 0xED || c == 0xEE;
  return table;
}();
inline bool search_word_byte(char c) { return search_word_bytes[static_cast<unsigned char>(c)]; }
// Whether the length bytes at start of text stand as a whole word in it.
inline bool search_whole_word(std::string_view text, size_t start, size_t length) {
  return (start == 0 || !search_word_byte(text[start - 1])) &&
         (start + length >= text.size() || !search_word_byte(text[start + length]));
}

// Conditions
// How a condition's text must occur in its field.
enum Search_match : int16_t {
  match_anywhere, // anywhere, as the screens' criteria
  match_words,    // as whole words only
};

struct Search_condition {
  size_t offset;      // of the field in the record
  size_t size;        // of the field, its terminator included; 0: no field, never holds
  std::string value;  // the text looked for, in capitals
  bool or_next;       // Or-ed with the next condition; false: closes its group
  Search_match match; // anywhere, or as whole words
};

class Search_conditions {
public:
  // Conditions on records of table's kind read into record (table.record_size
  // bytes, which the list does not own), or into a record of its own type.
  Search_conditions(const Column_table &table, char *record);
  template <typename Record>
  explicit Search_conditions(Record &record)
      : Search_conditions(records_columns(record), reinterpret_cast<char *>(&record)) {}

  const Column_table &table;
  char *const record;

  const std::vector<Search_condition> &all() const { return conditions; }
  size_t count() const { return conditions.size(); }
  void empty() { conditions.clear(); }
  // Appends value (raised to capitals) on column, a column of the table; a
  // column that is no text field of it gives a condition on no field.
  Search_condition &add(const Column &column, const char *value, bool or_next,
                        Search_match match = match_anywhere);
  // The same for the field that begins at place in the record buffer (null,
  // or a place where no text field begins: on no field).
  Search_condition &add(const char *place, const char *value, bool or_next,
                        Search_match match = match_anywhere);
  // The last condition appended: its or_next joins it to the next one.
  Search_condition &last() { return conditions.back(); }

  // Evaluates every condition against the record in the buffer, each field
  // raised to capitals in place first: 1 when the record matches, 0 when
  // not, -1 after a warning through hooks for a list without a first
  // condition or with an Or left open at its end.
  int16_t hold(const Search_hooks &hooks);

private:
  std::vector<Search_condition> conditions;
};

inline constexpr int SEARCH_GROUP_FIELDS = 4; // fields one criterion may test

// Appends one criterion: value on places[0] (required) and on each of the
// places after it that is not null, Or-ed in that order; the last one
// appended closes the chain (or_next false) and is returned.
Search_condition &search_criterion_add(Search_conditions &conditions,
                                       const char *const places[SEARCH_GROUP_FIELDS],
                                       const char *value, Search_match match = match_anywhere);
