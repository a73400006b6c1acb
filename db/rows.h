// Records as lines of text: what zorvik-find writes, and what the screens
// copy to the clipboard (a header and the record's row in TSV, the same
// lines the tool prints for it). One a line, every field of the record in
// the order of the catalogue's CSV columns (db/records.h), in UTF-8.
//
//   tsv   a header line of the column names, then the fields separated by
//         tabs; a tab, line feed or backslash in a field is written \t, \n,
//         \\ so that every record is one line (texts converted from code
//         page 437 hold no tab or line feed: those bytes are glyphs there)
//   csv   RFC 4180: the header and the rows exactly as zorvik-mkdb dump
//         writes them (so the result can be built from again), CR LF ends
//   json  JSON Lines: one object a record, no header; the keys are the CSV
//         header's names, codes and prices numbers (a price that is no
//         number, in a damaged record, null), texts strings
//
// A product has one more column after its own: `manufacturer`, the name of
// its manufacturer (a product whose manufacturer cannot be found is not
// written: zorvik-find tells it instead). CSV leaves it out: the builder
// takes only the columns of its sources.
#pragma once

#include <cstdint>
#include <string>

#include "db/columns.h"

enum Row_formats : int16_t { row_tsv, row_csv, row_json };

// The format named name ("tsv", "csv", "json") into *format: 0, or -1.
int rows_format_named(const char *name, Row_formats *format);

// What one listing writes: the format, the record kind, and whether the
// products' manufacturer column is written.
struct Row_layout {
  Row_formats format;
  const Column_table *table;
  bool manufacturer; // the manufacturer column (never in CSV)
};
// The layout of a listing of table's records; manufacturer asks for the
// manufacturer column, which CSV does not get.
Row_layout rows_layout(Row_formats format, const Column_table &table, bool manufacturer);

// Appends the header line (with its line end; nothing for JSON) to out.
void rows_header(const Row_layout &layout, std::string *out);
// Appends the line of record (layout.table's record_size bytes, its texts
// terminated) to out; manufacturer is the maker's name in code page 437,
// used when the layout has its column: a Manuf_record's name field, or any
// text with a field's 51 bytes readable from its start (its conversion reads
// eight bytes at a time), taken up to its NUL.
void rows_record(const Row_layout &layout, const void *record, const char *manufacturer,
                 std::string *out);
