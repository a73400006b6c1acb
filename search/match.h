// A search's condition list compiled for the pass over a data file: it
// tests the records where they lie in the read buffer, without copying each
// into the search's record buffer and folding it there.
//
// Each condition holds its field's offset and size in the record; the
// field's last byte is its terminator, where a record read and terminated
// has its NUL whatever the file held. Each condition looks first for one
// byte of its value, the one rarest in a sample of the file, with memchr
// over the whole buffer (for a letter, both of the bytes whose capital it
// is), and only where that byte stands in the field does it compare the
// rest, byte by byte through the capitals table (search_capital). A text
// ends at the field's first NUL, as the plain test sees it. The outcome is
// exactly Search_conditions::hold's on the record copied and terminated: the
// same folding, the same fields, the same And of the Or groups
// (tests/test_match.cpp holds the two side by side). A condition of whole
// words takes a place only where the bytes around it are no word's
// (search_whole_word), the field's terminator and a NUL ending its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "search/condition.h"

class Scan_matcher {
public:
  // Compiles conditions on records of size bytes: false for a list that
  // Search_conditions::hold refuses, or a field outside the record, which
  // the plain test then takes.
  bool compile(const Search_conditions &conditions, size_t size);
  // Chooses each condition's first byte from count records of records.
  void sample(const char *records, int64_t count);
  // Sets bit (first + i) of marks for each record i of the count records of
  // records that matches; marks holds at least (first + count) / 64 + 1 words.
  void mark(const char *records, int64_t count, uint64_t *marks, int64_t first);

private:
  struct Test {
    int32_t offset;        // of the field in the record
    int32_t end;           // of the field: its terminator's offset (offset - 1: no field)
    std::string value;     // in capitals
    size_t anchor;         // the byte of value looked for first
    bool closes_group;     // or_next 0: the Or group ends here
    bool words;            // only as whole words
    unsigned char ways[2]; // the bytes whose capital is value[anchor]
    int way_count;
  };
  std::vector<Test> tests;
  size_t record_size = 0;
  std::vector<uint64_t> group, result; // one bit per record of a buffer

  void anchor_on(Test &test, size_t at);
  void hits(const Test &test, const char *records, int64_t count);
  bool holds_at(const Test &test, const char *record, int64_t start) const;
  bool word_at(const Test &test, const char *record, int64_t start) const;
};
