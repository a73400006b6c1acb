#include "db/columns.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/cp437.h"

// Two decimals, or as many more as it takes to read back as the same float:
// a plain decimal always, since the builder reads no exponent. 60 decimals
// reach the smallest float; the largest has 39 digits before the point.
// What is no number has no decimals to look for, and one spelling whatever
// its sign or payload.
std::string columns_price_text(float price) {
  if (std::isnan(price))
    return "nan";
  if (std::isinf(price))
    return price > 0 ? "inf" : "-inf";
  char text[128];
  for (int decimals = 2; decimals <= 60; decimals++) {
    snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(price));
    if (strtof(text, nullptr) == price)
      break;
  }
  return text;
}

void columns_field_append(const Column &column, const void *record, std::string *out) {
  const unsigned char *at = static_cast<const unsigned char *>(record) + column.offset;
  switch (column.kind) {
  case Column_kind::code:
  case Column_kind::manuf_link: {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, records_key_number(at)).ptr;
    // to_chars writes no terminator, so the length comes from the end pointer.
    out->append(digits, static_cast<size_t>(end - digits));
    return;
  }
  case Column_kind::price: {
    float price;
    // Copied bytewise, since a record is plain bytes and the offset need not be aligned for a
    // float.
    memcpy(&price, at, sizeof price);
    *out += columns_price_text(price);
    return;
  }
  case Column_kind::text:
  case Column_kind::type:
    // Leaving out the last byte bounds the read even when a damaged field has no terminator; an
    // earlier NUL ends the text sooner.
    cp437_append_utf8(std::string_view(reinterpret_cast<const char *>(at), column.size - 1), out);
    return;
  }
}

std::string columns_field_text(const Column &column, const void *record) {
  std::string text;
  columns_field_append(column, record, &text);
  return text;
}

namespace {

bool csv_needs_quotes(std::string_view text) {
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

void csv_quote_append(std::string_view text, std::string *out) {
  *out += '"';
  for (char c : text) {
    *out += c;
    // The second quote makes 5" disk come out as "5"" disk".
    if (c == '"')
      *out += '"';
  }
  *out += '"';
}

} // namespace

std::string columns_csv_quote(std::string_view text) {
  if (!csv_needs_quotes(text))
    return std::string(text);
  std::string out;
  csv_quote_append(text, &out);
  return out;
}

std::string columns_csv_header(const Column_table &table) {
  std::string line;
  for (size_t c = 0; c < table.column_count; c++)
    line += std::string(c ? "," : "") + table.columns[c].name;
  return line;
}

void columns_csv_append(const Column_table &table, const void *record, std::string *out) {
  std::string field;
  for (size_t c = 0; c < table.column_count; c++) {
    if (c > 0)
      *out += ',';
    // Without this, each column would repeat the text of those before it; clearing one string also
    // lets its storage be reused.
    field.clear();
    columns_field_append(table.columns[c], record, &field);
    if (csv_needs_quotes(field))
      csv_quote_append(field, out);
    else
      *out += field;
  }
}

std::string columns_csv_row(const Column_table &table, const void *record) {
  std::string line;
  columns_csv_append(table, record, &line);
  return line;
}
