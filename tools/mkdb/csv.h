// Comma-separated files as RFC 4180 writes them, for the catalogue builder.
//
// A record is one line of fields separated by commas. A field in double
// quotes may hold commas, line breaks and doubled quotes (""), which stand
// for one quote. Lines end with CR LF, LF or CR; a completely empty line is
// no record; a UTF-8 byte order mark at the very start is skipped. Every
// field remembers where it started (line and column, both from 1, the
// column counted in UTF-8 characters) so messages can point at it.
//
// A Csv_reader hands out one record at a time from a stream read in blocks
// (or from bytes in memory), so a source of any length costs a bounded
// amount of memory: a field longer than CSV_FIELD_BYTES_MAX, a record
// longer than CSV_RECORD_BYTES_MAX or with more than CSV_FIELDS_MAX fields
// is an error at its place, never a larger buffer. It trusts none of the
// bytes: anything malformed is an error with its position, never a guess.
// On the way it notes the first byte that is not well-formed UTF-8.
//
// A field's ordinary bytes are found as one run up to the next comma, quote
// or line end and copied at once; a run of ASCII needs no UTF-8 check. Each
// record handed out reuses the fields of the one before and their storage,
// so reading costs no allocation per field.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// No catalogue field holds more than 60 characters, 240 bytes of UTF-8:
// a field past this bound is a wrong file or a runaway quote, not a text.
constexpr size_t CSV_FIELD_BYTES_MAX = 1024;
constexpr size_t CSV_RECORD_BYTES_MAX = 65536;
// The widest source has 12 columns.
constexpr size_t CSV_FIELDS_MAX = 64;

struct Csv_field {
  std::string text; // the field's bytes, quotes removed, "" made "
  long line;        // where its first byte (or opening quote) stands
  int column;
};

struct Csv_record {
  long line;                     // line of its first field
  std::vector<Csv_field> fields; // at least one
};

struct Csv_error {
  long line;
  int column;
  std::string message; // "unterminated quoted field", ...
};

// The first byte of a source that is not part of well-formed UTF-8
struct Csv_bad_byte {
  long line = 0; // 0 while every byte so far was well-formed
  int column = 0;
  unsigned char byte = 0;
};

// Empty lines skipped before a record
struct Csv_blank_lines {
  long first = 0; // line of the first of them
  long count = 0;
};

class Csv_reader {
public:
  explicit Csv_reader(FILE *stream);           // read in blocks; not closed here
  explicit Csv_reader(std::string_view bytes); // a copy of bytes

  // The next record: 1 with *record filled, 0 at the end of the input, -1
  // with *error at the first malformed place (every later call gives -1).
  int next(Csv_record *record, Csv_error *error);
  // Whether reading the stream failed (errno then says why).
  bool read_failed() const { return read_failed_; }
  const Csv_bad_byte &first_bad_utf8() const { return bad_utf8_; }
  // The empty lines that came just before the record next gave last.
  const Csv_blank_lines &blank_lines_before() const { return blank_lines_; }

private:
  bool fill();
  // The byte ahead bytes after the read position, or -1 past the end.
  int peek(size_t ahead = 0) {
    return at_ + ahead < buffer_.size() ? static_cast<unsigned char>(buffer_[at_ + ahead])
                                        : peek_further(ahead);
  }
  int peek_further(size_t ahead);
  void step();
  void step_over(size_t count, bool ascii);
  void step_line_end(std::string *text);
  bool at_line_end() { return peek() == '\n' || peek() == '\r'; }
  void check_utf8(unsigned char byte);
  void mark_bad_utf8(long line, int column, unsigned char byte);
  int fail(long line, int column, const std::string &message, Csv_error *error);
  int grow(Csv_field *field, size_t adding, Csv_error *error);
  int append(Csv_field *field, char c, Csv_error *error);
  int take_run(Csv_field *field, const bool *stops, bool step_refused, Csv_error *error);
  int read_quoted(Csv_field *field, Csv_error *error);
  int read_plain(Csv_field *field, Csv_error *error);
  int read_record(Csv_record *record, Csv_error *error);

  FILE *stream_;
  std::string buffer_;
  size_t at_ = 0;
  bool failed_ = false;
  Csv_error error_;
  bool read_failed_ = false;
  long line_ = 1;
  int column_ = 1;
  size_t record_bytes_ = 0; // of the record being read, separators included
  long record_line_ = 1;
  // UTF-8: continuation bytes still due, their allowed range, and where
  // the character they continue began
  int utf8_due_ = 0;
  unsigned char utf8_low_ = 0x80, utf8_high_ = 0xBF;
  Csv_bad_byte utf8_lead_;
  Csv_bad_byte bad_utf8_;
  Csv_blank_lines blank_lines_;
};

// Reading a whole text
// 0 with *records filled in file order, or -1 with *error describing the
// first malformed place (records then holds what came before it).
int csv_read(std::string_view data, std::vector<Csv_record> *records, Csv_error *error);
