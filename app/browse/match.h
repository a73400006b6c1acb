// A search's condition list compiled for the pass over a data file: it
// tests the records where they lie in the read buffer, without copying each
// into the screen's record buffer and folding it there.
//
// A Condition points into the screen's record buffer; its place there gives
// the field's offset in every record of the file, and the buffer's
// terminators (the last byte of each text field) give where the field ends.
// Each condition looks first for one byte of its value, the one rarest in a
// sample of the file, with memchr over the whole buffer (for a letter, both
// of the bytes whose capital it is), and only where that byte stands in the
// field does it compare the rest, byte by byte through the capitals table
// (strcapital). A text ends at the field's first NUL, as the plain test sees
// it. The outcome is exactly search_conditions_hold's on the record copied
// and terminated: the same folding, the same fields, the same And of the Or
// groups (tests/test_match.cpp holds the two side by side).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog/olist.h"

class Scan_matcher {
public:
  // Compiles conditions whose fields lie in record (size bytes; terminate
  // forces its terminators): false for a list search_conditions_hold would
  // refuse, or a field outside the record, which the plain test then takes.
  bool compile(Olist &conditions, const void *record, size_t size, void (*terminate)(void *record));
  // Chooses each condition's first byte from count records of records.
  void sample(const char *records, int64_t count);
  // Sets bit (first + i) of marks for each record i of the count records of
  // records that matches; marks holds at least (first + count) / 64 + 1 words.
  void mark(const char *records, int64_t count, uint64_t *marks, int64_t first);

private:
  struct Test {
    int32_t offset;        // of the field in the record
    int32_t end;           // of the field: its terminator's offset
    std::string value;     // in capitals
    size_t anchor;         // the byte of value looked for first
    bool closes_group;     // or_next 0: the Or group ends here
    unsigned char ways[2]; // the bytes whose capital is value[anchor]
    int way_count;
  };
  std::vector<Test> tests;
  size_t record_size = 0;
  std::vector<uint64_t> group, result; // one bit per record of a buffer

  void anchor_on(Test &test, size_t at);
  void hits(const Test &test, const char *records, int64_t count);
  bool holds_at(const Test &test, const char *record, int64_t start) const;
};
