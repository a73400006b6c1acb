// The three CSV sources, described once as column tables that both the
// reader and the writer walk, so a column cannot be read one way and
// written another.
#include "tools/mkdb/catalogue.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/mkdb/cp437.h"
#include "tools/mkdb/csv.h"

void Diagnostics::error(const std::string &message) {
  messages.push_back(message);
  errors++;
}

void Diagnostics::warning(const std::string &message) {
  messages.push_back(message);
  warnings++;
}

int32_t phone_manuf_code(const Phone_record &phone) {
  return key_number(reinterpret_cast<const unsigned char *>(phone.reserved1));
}

void phone_set_manuf_code(Phone_record &phone, int32_t code) {
  key_make_number(reinterpret_cast<unsigned char *>(phone.reserved1), 4, code);
}

namespace {

enum class Kind {
  code,        // the manufacturer's own code: unique, 1 to MANUF_CODE_MAX
  manuf_link,  // the code of a manufacturer listed before
  text,        // code page 437 text, up to size - 1 characters
  price,       // non-negative decimal number, stored as a float
};

struct Column {
  const char *name;
  Kind kind;
  size_t offset;
  size_t size;  // text: the whole field, terminator included
};

struct Table {
  const char *file;
  const Column *columns;
  size_t column_count;
  size_t record_size;
};

#define TEXT(record, field) \
  {#field, Kind::text, offsetof(record, field), sizeof(record::field)}

constexpr Column manuf_columns[] = {
    {"code", Kind::code, offsetof(Manuf_record, code), 4},
    TEXT(Manuf_record, name),
    TEXT(Manuf_record, address1),
    TEXT(Manuf_record, address2),
    TEXT(Manuf_record, address3),
    TEXT(Manuf_record, phone_800),
    TEXT(Manuf_record, phone_reg),
    TEXT(Manuf_record, phone_fax),
    TEXT(Manuf_record, phone_bbs),
    TEXT(Manuf_record, phone_sup),
    TEXT(Manuf_record, company_type),
    TEXT(Manuf_record, comments),
};

constexpr Column product_columns[] = {
    {"manuf_code", Kind::manuf_link, offsetof(Product_record, manuf_code), 4},
    TEXT(Product_record, name),
    TEXT(Product_record, platform),
    TEXT(Product_record, type),
    {"price", Kind::price, offsetof(Product_record, price), 4},
    TEXT(Product_record, notes),
};

constexpr Column phone_columns[] = {
    {"manuf_code", Kind::manuf_link, offsetof(Phone_record, reserved1), 4},
    TEXT(Phone_record, label),
    TEXT(Phone_record, number),
};

#undef TEXT

constexpr Table manuf_table = {"manufacturers.csv", manuf_columns,
                               std::size(manuf_columns), sizeof(Manuf_record)};
constexpr Table product_table = {"products.csv", product_columns,
                                 std::size(product_columns), sizeof(Product_record)};
constexpr Table phone_table = {"phones.csv", phone_columns, std::size(phone_columns),
                               sizeof(Phone_record)};

std::string trim(const std::string &text, const char *blanks = " \t\r\n") {
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos)
    return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string where(const std::string &path, int line) {
  return path + ":" + std::to_string(line);
}

std::string where(const std::string &path, const Csv_field &field) {
  return where(path, field.line) + ":" + std::to_string(field.column);
}

// State of reading one source file.
struct Reader {
  std::string path;
  const Table *table;
  bool strict;
  std::map<int32_t, int> *codes;  // manufacturer code -> its line
  Diagnostics *diagnostics;
  int unmapped = 0;               // characters that became '?'
  std::string first_unmapped;     // where the first of them stood

  void error(const std::string &place, const std::string &message) {
    diagnostics->error(place + ": error: " + message);
  }
};

// Whether text holds nothing but the digits 0 to 9 (true when empty).
bool digits_only(const std::string &text) {
  return text.find_first_not_of("0123456789") == std::string::npos;
}

// The text as a whole number, or -1 (after an error) when it is none.
int parse_code(Reader *in, const Csv_field &field, long *code) {
  std::string text = trim(field.text);
  std::string digits = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
  if (digits.empty() || !digits_only(digits)) {
    in->error(where(in->path, field.line),
              "manufacturer code \"" + text + "\" is not a number");
    return -1;
  }
  errno = 0;
  *code = strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE)
    *code = text[0] == '-' ? -1 : MANUF_CODE_MAX + 1;
  return 0;
}

int read_code(Reader *in, const Csv_field &field, int32_t *out) {
  long code;
  if (parse_code(in, field, &code) < 0)
    return -1;
  std::string place = where(in->path, field.line);
  if (code < 1 || code > MANUF_CODE_MAX) {
    in->error(place, "manufacturer code " + trim(field.text) +
                         " is outside 1 to " + std::to_string(MANUF_CODE_MAX));
    return -1;
  }
  auto [first, added] = in->codes->emplace(static_cast<int32_t>(code), field.line);
  if (!added) {
    in->error(place, "duplicate manufacturer code " + std::to_string(code) +
                         " (first on line " + std::to_string(first->second) + ")");
    return -1;
  }
  *out = static_cast<int32_t>(code);
  return 0;
}

int read_manuf_link(Reader *in, const Csv_field &field, int32_t *out) {
  long code;
  if (parse_code(in, field, &code) < 0)
    return -1;
  if (code < 1 || code > MANUF_CODE_MAX || !in->codes->count(static_cast<int32_t>(code))) {
    in->error(where(in->path, field.line), "unknown manufacturer " + trim(field.text));
    return -1;
  }
  *out = static_cast<int32_t>(code);
  return 0;
}

// A plain decimal: digits, a point, digits, either side may be empty but
// not both. No sign, exponent, blanks inside or thousands separators.
int read_price(Reader *in, const Csv_field &field, float *out) {
  std::string text = trim(field.text);
  size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string part = point == std::string::npos ? "" : text.substr(point + 1);
  bool well_formed = whole.size() + part.size() > 0 && digits_only(whole) && digits_only(part);
  float price = well_formed ? strtof(text.c_str(), nullptr) : 0;
  if (!well_formed || !std::isfinite(price)) {
    in->error(where(in->path, field.line), "unparsable price \"" + text + "\"");
    return -1;
  }
  *out = price;
  return 0;
}

void read_text(Reader *in, const Column &column, const Csv_field &field, char *out) {
  int unmapped = in->unmapped;
  std::string text = cp437_from_utf8(trim(field.text), &in->unmapped);
  if (unmapped == 0 && in->unmapped > 0)
    in->first_unmapped = where(in->path, field);
  size_t room = column.size - 1;
  if (text.size() > room) {
    std::string message = std::string(column.name) + " has " + std::to_string(text.size()) +
                          " characters, more than " + std::to_string(room);
    if (in->strict) {
      in->error(where(in->path, field), message);
      return;
    }
    in->diagnostics->warning(where(in->path, field) + ": warning: " + message + "; cut");
    text = trim(text.substr(0, room), " ");  // a cut may end in a blank
  }
  memcpy(out, text.data(), text.size());
}

// A field in error leaves its bytes zero; the error is in the diagnostics.
void read_field(Reader *in, const Column &column, const Csv_field &field,
                unsigned char *record) {
  unsigned char *at = record + column.offset;
  int32_t code = 0;
  float price = 0;
  switch (column.kind) {
  case Kind::code:
    if (read_code(in, field, &code) == 0)
      key_make_number(at, 4, code);
    break;
  case Kind::manuf_link:
    if (read_manuf_link(in, field, &code) == 0)
      key_make_number(at, 4, code);
    break;
  case Kind::price:
    if (read_price(in, field, &price) == 0)
      memcpy(at, &price, sizeof price);
    break;
  case Kind::text:
    read_text(in, column, field, reinterpret_cast<char *>(at));
    break;
  }
}

// For each column of the table, the position of its field in a row; -1
// after errors when the header lacks a column, repeats one or has others.
int read_header(Reader *in, const Csv_record &header, std::vector<size_t> *positions) {
  const Table &table = *in->table;
  positions->assign(table.column_count, SIZE_MAX);
  std::string place = where(in->path, header.line);
  int errors = in->diagnostics->errors;
  for (size_t f = 0; f < header.fields.size(); f++) {
    std::string name = trim(header.fields[f].text);
    size_t c = 0;
    while (c < table.column_count && name != table.columns[c].name)
      c++;
    if (c == table.column_count)
      in->error(place, "unknown column \"" + name + "\"");
    else if ((*positions)[c] != SIZE_MAX)
      in->error(place, "column \"" + name + "\" named twice");
    else
      (*positions)[c] = f;
  }
  for (size_t c = 0; c < table.column_count; c++)
    if ((*positions)[c] == SIZE_MAX)
      in->error(place, std::string("missing column \"") + table.columns[c].name + "\"");
  return in->diagnostics->errors == errors ? 0 : -1;
}

int read_file(const std::string &path, std::string *bytes, Diagnostics *diagnostics) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  if (!file) {
    diagnostics->error(path + ": error: cannot read it: " + strerror(errno));
    return -1;
  }
  *bytes = contents.str();
  return 0;
}

// Reads one source into records: 0, or -1 after at least one error (every
// row is still read, so one run reports every faulty row).
template <class Record>
int read_source(Reader *in, std::vector<Record> *records) {
  std::string bytes;
  std::vector<Csv_record> rows;
  Csv_error syntax;
  if (read_file(in->path, &bytes, in->diagnostics) < 0)
    return -1;
  if (csv_read(bytes, &rows, &syntax) < 0) {
    in->error(where(in->path, syntax.line) + ":" + std::to_string(syntax.column), syntax.message);
    return -1;
  }
  std::vector<size_t> positions;
  if (rows.empty()) {
    in->error(in->path + ":1", "no header row");
    return -1;
  }
  if (read_header(in, rows[0], &positions) < 0)
    return -1;
  int errors = in->diagnostics->errors;
  for (size_t r = 1; r < rows.size(); r++) {
    const Csv_record &row = rows[r];
    if (row.fields.size() != rows[0].fields.size()) {
      in->error(where(in->path, row.line),
                std::to_string(row.fields.size()) + " fields where the header names " +
                    std::to_string(rows[0].fields.size()));
      continue;
    }
    Record record{};
    for (size_t c = 0; c < in->table->column_count; c++)
      read_field(in, in->table->columns[c], row.fields[positions[c]],
                 reinterpret_cast<unsigned char *>(&record));
    records->push_back(record);
  }
  if (in->unmapped > 0)
    in->diagnostics->warning(in->path + ": warning: " + std::to_string(in->unmapped) +
                             " characters without a code page 437 form became '?'"
                             " (the first at " + in->first_unmapped + ")");
  return in->diagnostics->errors == errors ? 0 : -1;
}

// Two decimals, or as many more as it takes to read back as the same float:
// a plain decimal always, since the builder reads no exponent. 60 decimals
// reach the smallest float; the largest has 39 digits before the point.
std::string format_price(float price) {
  char text[128];
  for (int decimals = 2; decimals <= 60; decimals++) {
    snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(price));
    if (strtof(text, nullptr) == price)
      break;
  }
  return text;
}

std::string field_text(const Column &column, const unsigned char *record) {
  const unsigned char *at = record + column.offset;
  switch (column.kind) {
  case Kind::code:
  case Kind::manuf_link:
    return std::to_string(key_number(at));
  case Kind::price: {
    float price;
    memcpy(&price, at, sizeof price);
    return format_price(price);
  }
  case Kind::text:
    return cp437_to_utf8(std::string_view(reinterpret_cast<const char *>(at), column.size - 1));
  }
  return "";
}

template <class Record>
int write_source(const std::string &dir, const Table &table,
                 const std::vector<Record> &records, Diagnostics *diagnostics) {
  std::string path = dir + "/" + table.file;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  for (size_t c = 0; c < table.column_count; c++)
    file << (c ? "," : "") << table.columns[c].name;
  file << "\n";
  for (const Record &record : records) {
    for (size_t c = 0; c < table.column_count; c++)
      file << (c ? "," : "")
           << csv_quote(field_text(table.columns[c],
                                   reinterpret_cast<const unsigned char *>(&record)));
    file << "\n";
  }
  file.close();
  if (!file) {
    diagnostics->error(path + ": error: cannot write it: " + strerror(errno));
    return -1;
  }
  return 0;
}

} // namespace

int source_read(const std::string &dir, bool strict, Catalogue *catalogue,
                Diagnostics *diagnostics) {
  std::map<int32_t, int> codes;
  auto reader = [&](const Table &table) {
    return Reader{dir + "/" + table.file, &table, strict, &codes, diagnostics, 0, {}};
  };
  Reader manufs = reader(manuf_table);
  Reader products = reader(product_table);
  Reader phones = reader(phone_table);
  // Without every manufacturer, each product of a missing one would be
  // reported too, burying the real fault.
  if (read_source(&manufs, &catalogue->manufs) < 0)
    return -1;
  int result = read_source(&products, &catalogue->products);
  result |= read_source(&phones, &catalogue->phones);
  return result < 0 ? -1 : 0;
}

int source_write(const Catalogue &catalogue, const std::string &dir,
                 Diagnostics *diagnostics) {
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  int result = write_source(dir, manuf_table, catalogue.manufs, diagnostics);
  result |= write_source(dir, product_table, catalogue.products, diagnostics);
  result |= write_source(dir, phone_table, catalogue.phones, diagnostics);
  return result < 0 ? -1 : 0;
}
