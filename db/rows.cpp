#include "db/rows.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "db/records.h"

namespace {

// The products' last column: the manufacturer's name, handed over as a
// record of its own.
constexpr Column manufacturer_column = {"manufacturer", Column_kind::text, 0,
                                        sizeof(Manuf_record::name)};

// The bytes each format escapes, one flag a byte. Texts converted from
// code page 437 hold none of the control characters (those bytes are
// glyphs there), and quotes and backslashes are rare: a text is appended
// first and escaped only when it holds one.
struct Special_bytes {
  bool is[256];
};

constexpr Special_bytes special_of(std::string_view bytes, bool controls) {
  Special_bytes special{};
  for (char c : bytes)
    special.is[static_cast<unsigned char>(c)] = true;
  for (int c = 0; controls && c < 0x20; c++)
    special.is[c] = true;
  return special;
}

constexpr Special_bytes tsv_special = special_of("\t\n\\", false);
constexpr Special_bytes json_special = special_of("\"\\", true);

void tsv_escape(char c, std::string *out) {
  switch (c) {
  case '\t': *out += "\\t"; break;
  case '\n': *out += "\\n"; break;
  case '\\': *out += "\\\\"; break;
  default: *out += c; break;
  }
}

// Quotes and backslashes escaped, control characters as their short
// escapes or \u00XX; UTF-8 passes as it is.
void json_escape(char c, std::string *out) {
  switch (c) {
  case '"': *out += "\\\""; break;
  case '\\': *out += "\\\\"; break;
  case '\b': *out += "\\b"; break;
  case '\f': *out += "\\f"; break;
  case '\n': *out += "\\n"; break;
  case '\r': *out += "\\r"; break;
  case '\t': *out += "\\t"; break;
  default:
    if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(c));
      *out += escape;
    } else {
      *out += c;
    }
    break;
  }
}

// Escapes the bytes of out from start on that are special.
void escape_from(std::string *out, size_t start, const Special_bytes &special,
                 void (*escape)(char c, std::string *out)) {
  size_t at = start;
  while (at < out->size() && !special.is[static_cast<unsigned char>((*out)[at])])
    at++;
  if (at == out->size())
    return;
  std::string text = out->substr(at);
  out->resize(at);
  for (char c : text)
    escape(c, out);
}

// Appends what append writes to out as a JSON string: quoted, its special
// bytes escaped.
template <typename Append> void json_quoted(std::string *out, Append append) {
  *out += '"';
  size_t start = out->size();
  append();
  escape_from(out, start, json_special, json_escape);
  *out += '"';
}

// A field as a JSON member: its column's name, then a number for codes and
// finite prices, null for a price that is none, else a string.
void json_member(const Column &column, const void *record, std::string *out) {
  json_quoted(out, [&] { *out += column.name; });
  *out += ':';
  if (column.kind == Column_kind::price) {
    float price;
    memcpy(&price, static_cast<const char *>(record) + column.offset, sizeof price);
    *out += std::isfinite(price) ? columns_price_text(price) : "null";
  } else if (column.kind == Column_kind::code || column.kind == Column_kind::manuf_link) {
    columns_field_append(column, record, out);
  } else {
    json_quoted(out, [&] { columns_field_append(column, record, out); });
  }
}

void tsv_field(const Column &column, const void *record, std::string *out) {
  size_t start = out->size();
  columns_field_append(column, record, out);
  escape_from(out, start, tsv_special, tsv_escape);
}

// A column's name, as a header line gives it.
void header_name(const Column &column, const void *, std::string *out) { *out += column.name; }

// Each field of a line written by field, separator between them: the
// record's columns, then the manufacturer's name when the layout has it.
template <typename Field>
void fields_append(const Row_layout &layout, const void *record, const char *manufacturer,
                   char separator, Field field, std::string *out) {
  const Column_table &table = *layout.table;
  for (size_t c = 0; c < table.column_count; c++) {
    if (c > 0)
      *out += separator;
    field(table.columns[c], record, out);
  }
  if (layout.manufacturer) {
    *out += separator;
    field(manufacturer_column, manufacturer, out);
  }
}

} // namespace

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

Row_layout rows_layout(Row_formats format, const Column_table &table, bool manufacturer) {
  return {format, &table, manufacturer && format != row_csv};
}

void rows_header(const Row_layout &layout, std::string *out) {
  switch (layout.format) {
  case row_csv: *out += columns_csv_header(*layout.table) + "\r\n"; break;
  case row_tsv:
    fields_append(layout, nullptr, nullptr, '\t', header_name, out);
    *out += '\n';
    break;
  case row_json: break;
  }
}

void rows_record(const Row_layout &layout, const void *record, const char *manufacturer,
                 std::string *out) {
  switch (layout.format) {
  case row_csv:
    columns_csv_append(*layout.table, record, out);
    *out += "\r\n";
    break;
  case row_tsv:
    fields_append(layout, record, manufacturer, '\t', tsv_field, out);
    *out += '\n';
    break;
  case row_json:
    *out += '{';
    fields_append(layout, record, manufacturer, ',', json_member, out);
    *out += "}\n";
    break;
  }
}
