// A search's condition list compiled for the pass over a data file: it
// tests the records where they lie in the read buffer, without copying each
// into the search's record buffer and folding it there.
//
// Each condition holds its field's offset and size in the record; the
// field's last byte is its terminator, where a record read and terminated
// has its NUL whatever the file held. A condition looks at the bytes of its
// own field only, 16 at a time (a vector of bytes compared at once), for its
// anchor: one byte of its value, or two neighbouring ones, chosen as the
// rarest in a sample of the file's fields; each compare takes both bytes
// whose capital the value's byte is, so one pass finds every letter case.
// Only where the anchor stands does it compare the whole value, byte by byte
// through the capitals table (search_capital), in one place (value_at),
// which also takes a condition of whole words only where the bytes around
// the value are no word's (search_whole_word: the field's terminator and a
// NUL ending its text count as none). A text ends at the field's first
// NUL, as the plain test sees it. The outcome is exactly
// Search_conditions::hold's on the record copied and terminated: the same
// folding, the same fields, the same And of the Or groups
// (tests/test_match.cpp holds the two side by side).
//
// The 16-byte loads may run up to 15 bytes past a field: within the buffer
// they read the next record's bytes (the lanes past the field are masked);
// a record too near the buffer's end is tested from a copy with room after
// it, so nothing is read outside the caller's buffer.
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
  // Chooses each condition's anchor from count records of records.
  void sample(const char *records, int64_t count);
  // Sets bit (first + i) of marks for each record i of the count records of
  // records that matches; marks holds at least (first + count) / 64 + 1 words.
  void mark(const char *records, int64_t count, uint64_t *marks, int64_t first);
  // Whether every record matches whatever its bytes (each group holds a
  // condition with the empty text on a field): a pass need not read them.
  bool holds_always() const;

private:
  // The bytes one place of a value stands for: those whose capital it is.
  struct Ways {
    unsigned char bytes[2];
    int count;
  };
  struct Test {
    int32_t offset;    // of the field in the record
    int32_t end;       // of the field: its terminator's offset (offset - 1: no field)
    std::string value; // in capitals
    size_t anchor;     // the place in value of the (first) anchor byte
    int width;         // anchor bytes: 1, or 2 (anchor and anchor + 1)
    bool closes_group; // or_next 0: the Or group ends here
    bool words;        // only as whole words
    Ways ways[2];      // of value[anchor], value[anchor + 1]
  };
  std::vector<Test> tests;
  size_t record_size = 0;
  std::vector<uint64_t> group, result; // one bit per record of a buffer
  std::vector<char> tail;              // a record near the buffer's end, with room after it

  void anchor_on(Test &test, size_t at, int width);
  void hits(const Test &test, const char *records, int64_t count);
};
