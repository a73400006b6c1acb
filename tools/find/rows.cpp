/*
 * Turns a raw record into one line of TSV, CSV or JSON, appended to the caller's string. The
 * Row_layout picks the format and points to a column table, whose entries say where each field
 * lies, so the same loops serve every record type that has a table. A caller makes the layout
 * once, appends the header, then appends each record. JSON output is one object a line with no
 * array around them.
 */
#include "tools/find/rows.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "db/cp437.h"

namespace {

constexpr char manufacturer_column[] = "manufacturer";

// A backslash is doubled so that a text holding the two characters \t stays distinct from an
// escaped tab.
void tsv_append(std::string_view text, std::string *out) {
  for (char c : text) {
    switch (c) {
    case '\t': *out += "\\t"; break;
    case '\n': *out += "\\n"; break;
    case '\\': *out += "\\\\"; break;
    default: *out += c; break;
    }
  }
}

// A JSON string: quotes and backslashes escaped, control characters as
// their short escapes or \u00XX; UTF-8 passes as it is.
void json_string_append(std::string_view text, std::string *out) {
  *out += '"';
  for (char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the test for
    // control characters; unsigned it is 195 and is copied.
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
    case '"': *out += "\\\""; break;
    case '\\': *out += "\\\\"; break;
    case '\b': *out += "\\b"; break;
    case '\f': *out += "\\f"; break;
    case '\n': *out += "\\n"; break;
    case '\r': *out += "\\r"; break;
    case '\t': *out += "\\t"; break;
    default:
      if (byte < 0x20) {
        char escape[8];
        snprintf(escape, sizeof escape, "\\u%04X", byte);
        *out += escape;
      } else {
        *out += c;
      }
      break;
    }
  }
  *out += '"';
}

// A field's JSON value: a number for codes and finite prices, null for a
// price that is none, else a string.
void json_value_append(const Column &column, const void *record, std::string *out) {
  if (column.kind == Column_kind::price) {
    float price;
    // Copied rather than read through a float pointer, since the offset need not be aligned for
    // one. JSON has no NaN or infinity, hence the null.
    memcpy(&price, static_cast<const char *>(record) + column.offset, sizeof price);
    *out += std::isfinite(price) ? columns_price_text(price) : "null";
  } else if (column.kind == Column_kind::code || column.kind == Column_kind::manuf_link) {
    *out += columns_field_text(column, record);
  } else {
    json_string_append(columns_field_text(column, record), out);
  }
}

void json_record(const Row_layout &layout, const void *record, const char *manufacturer,
                 std::string *out) {
  const Column_table &table = *layout.table;
  *out += '{';
  for (size_t c = 0; c < table.column_count; c++) {
    if (c > 0)
      *out += ',';
    json_string_append(table.columns[c].name, out);
    *out += ':';
    json_value_append(table.columns[c], record, out);
  }
  // The manufacturer pointer is read only under this flag, so a layout without it may be given
  // nullptr, as identify_one does.
  if (layout.manufacturer) {
    *out += ',';
    json_string_append(manufacturer_column, out);
    *out += ':';
    json_string_append(cp437_to_utf8(manufacturer), out);
  }
  *out += "}\n";
}

void tsv_record(const Row_layout &layout, const void *record, const char *manufacturer,
                std::string *out) {
  const Column_table &table = *layout.table;
  for (size_t c = 0; c < table.column_count; c++) {
    if (c > 0)
      *out += '\t';
    tsv_append(columns_field_text(table.columns[c], record), out);
  }
  if (layout.manufacturer) {
    *out += '\t';
    tsv_append(cp437_to_utf8(manufacturer), out);
  }
  *out += '\n';
}

} // namespace

// The match is exact, case included; for an unknown name *format is left untouched.
int rows_format_named(const char *name, Row_formats *format) {
  static constexpr struct {
    const char *name;
    Row_formats format;
  } names[] = {{"tsv", row_tsv}, {"csv", row_csv}, {"json", row_json}};
  for (const auto &known : names)
    if (strcmp(name, known.name) == 0) {
      *format = known.format;
      return 0;
    }
  return -1;
}

// CSV rows are built from the table alone, so the extra column is dropped there. The layout keeps
// the table's address: the table must outlive it.
Row_layout rows_layout(Row_formats format, const Column_table &table, bool manufacturer) {
  return {format, &table, manufacturer && format != row_csv};
}

void rows_header(const Row_layout &layout, std::string *out) {
  switch (layout.format) {
  case row_csv: *out += columns_csv_header(*layout.table) + "\r\n"; break;
  case row_tsv:
    for (size_t c = 0; c < layout.table->column_count; c++)
      *out += std::string(c > 0 ? "\t" : "") + layout.table->columns[c].name;
    if (layout.manufacturer)
      *out += std::string("\t") + manufacturer_column;
    *out += '\n';
    break;
  case row_json: break;
  }
}

// Nothing is cleared first: a caller reusing its string must empty it after writing, or earlier
// rows go out again.
void rows_record(const Row_layout &layout, const void *record, const char *manufacturer,
                 std::string *out) {
  switch (layout.format) {
  case row_csv: *out += columns_csv_row(*layout.table, record) + "\r\n"; break;
  case row_tsv: tsv_record(layout, record, manufacturer, out); break;
  case row_json: json_record(layout, record, manufacturer, out); break;
  }
}
