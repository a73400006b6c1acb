// The catalogue's columns as text: the fields of each record kind as they
// are written outside the program, in the CSV sources the builder reads and
// dump writes and in what zorvik-find prints.
//
// The column tables themselves (one per record kind, its columns in the
// order of its CSV file) are the record layouts of db/records.h. The
// builder reads a row through the same table that writes one, so a column
// cannot be written one way and read another, and a search's CSV output has
// exactly the columns and header of the files it can be built from again.
//
// Writing a field gives its text as the CSV files hold it: codes as decimal
// numbers, prices with two decimals or as many more as reading them back to
// the same float takes, texts in UTF-8 (db/cp437.h) up to their terminator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "db/records.h"

// Fields as text
// A price as the CSV files write it: a plain decimal (no exponent), or
// "nan", "inf", "-inf" for a damaged record.
std::string columns_price_text(float price);
// The text of column's field of record (table's record_size bytes), or
// appended to out.
std::string columns_field_text(const Column &column, const void *record);
void columns_field_append(const Column &column, const void *record, std::string *out);

// CSV
// text as one field: in quotes, with quotes doubled, when it holds a comma,
// a quote or a line break; as it is otherwise.
std::string columns_csv_quote(std::string_view text);
// The header row (the column names) and the row of one record, each without
// its line end.
std::string columns_csv_header(const Column_table &table);
std::string columns_csv_row(const Column_table &table, const void *record);
void columns_csv_append(const Column_table &table, const void *record, std::string *out);
