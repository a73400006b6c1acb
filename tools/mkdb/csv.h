// Comma-separated files as RFC 4180 writes them, for the catalogue builder.
//
// A record is one line of fields separated by commas. A field in double
// quotes may hold commas, line breaks and doubled quotes (""), which stand
// for one quote. Lines end with CR LF, LF or CR; a completely empty line is
// no record; a UTF-8 byte order mark at the very start is skipped. Every
// field remembers where it started (line and column, both from 1, the
// column counted in UTF-8 characters) so messages can point at it.
//
// The reader takes the whole file as bytes and trusts none of them: it
// never reads outside the view, and anything malformed is an error with
// its position, never a guess.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Csv_field {
  std::string text;  // the field's bytes, quotes removed, "" made "
  int line;          // where its first byte (or opening quote) stands
  int column;
};

struct Csv_record {
  int line;                       // line of its first field
  std::vector<Csv_field> fields;  // at least one
};

struct Csv_error {
  int line;
  int column;
  std::string message;  // "unterminated quoted field", ...
};

// Reading
// 0 with *records filled in file order, or -1 with *error describing the
// first malformed place (records then holds what came before it).
int csv_read(std::string_view data, std::vector<Csv_record> *records,
             Csv_error *error);

// Writing
// text as one field: in quotes, with quotes doubled, when it holds a comma,
// a quote or a line break; as it is otherwise.
std::string csv_quote(std::string_view text);
