// The three CSV sources, read and written through the column tables of
// db/records.h (as text by db/columns.h), so a column cannot be read one way
// and written another.
#include "tools/mkdb/catalogue.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli/options.h"
#include "db/columns.h"
#include "db/cp437.h"
#include "db/dfile.h"
#include "tools/mkdb/csv.h"
#include "tools/mkdb/files.h"
#include "tools/mkdb/out_file.h"
#include "tools/text/text.h"

static void keep_or_echo(Diagnostics *d, const std::string &message) {
  if (d->echo != nullptr)
    fprintf(d->echo, "%s\n", argument_printable(message).c_str());
  else
    d->messages.push_back(message);
}

void Diagnostics::error(const std::string &message) {
  keep_or_echo(this, message);
  errors++;
}

void Diagnostics::warning(const std::string &message) {
  keep_or_echo(this, message);
  warnings++;
}

void Diagnostics::note(const std::string &message) { keep_or_echo(this, message); }

int Catalogue::add(const Manuf_record &record) {
  manufs.push_back(record);
  return 0;
}

int Catalogue::add(const Product_record &record) {
  products.push_back(record);
  return 0;
}

int Catalogue::add(const Phone_record &record) {
  phones.push_back(record);
  return 0;
}

int32_t phone_manuf_code(const Phone_record &phone) {
  return records_key_number(reinterpret_cast<const unsigned char *>(phone.reserved1));
}

void phone_set_manuf_code(Phone_record &phone, int32_t code) {
  records_key_make_number(reinterpret_cast<unsigned char *>(phone.reserved1), 4, code);
}

namespace {

std::string where(const std::string &path, long line) { return path + ":" + std::to_string(line); }

std::string where(const std::string &path, const Csv_field &field) {
  return where(path, field.line) + ":" + std::to_string(field.column);
}

// State of reading one source file.
struct Reader {
  std::string path;
  const Column_table *table;
  bool strict;
  std::vector<long> *code_lines; // manufacturer code -> its line, 0 unused
  Diagnostics *diagnostics;
  int unmapped = 0;           // characters that became '?'
  std::string first_unmapped; // where the first of them stood

  void error(const std::string &place, const std::string &message) {
    diagnostics->error(place + ": error: " + message);
  }
};

// Whether text holds nothing but the digits 0 to 9 (true when empty).
bool digits_only(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text as a whole number, or -1 (after an error) when it is none.
int parse_code(Reader *in, const Csv_field &field, long *code) {
  std::string_view text = text_trim(field.text);
  std::string_view digits = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
  if (digits.empty() || !digits_only(digits)) {
    in->error(where(in->path, field.line),
              "manufacturer code \"" + std::string(text) + "\" is not a number");
    return -1;
  }
  if (std::from_chars(text.data(), text.data() + text.size(), *code).ec != std::errc())
    *code = text[0] == '-' ? -1 : MANUF_CODE_MAX + 1; // out of long's range
  return 0;
}

int read_code(Reader *in, const Csv_field &field, int32_t *out) {
  long code;
  if (parse_code(in, field, &code) < 0)
    return -1;
  std::string place = where(in->path, field.line);
  if (code < 1 || code > MANUF_CODE_MAX) {
    in->error(place, "manufacturer code " + std::string(text_trim(field.text)) +
                         " is outside 1 to " + std::to_string(MANUF_CODE_MAX));
    return -1;
  }
  long &first = (*in->code_lines)[static_cast<size_t>(code)];
  if (first != 0) {
    in->error(place, "duplicate manufacturer code " + std::to_string(code) + " (first on line " +
                         std::to_string(first) + ")");
    return -1;
  }
  first = field.line;
  *out = static_cast<int32_t>(code);
  return 0;
}

int read_manuf_link(Reader *in, const Csv_field &field, int32_t *out) {
  long code;
  if (parse_code(in, field, &code) < 0)
    return -1;
  if (code < 1 || code > MANUF_CODE_MAX || (*in->code_lines)[static_cast<size_t>(code)] == 0) {
    in->error(where(in->path, field.line),
              "unknown manufacturer " + std::string(text_trim(field.text)));
    return -1;
  }
  *out = static_cast<int32_t>(code);
  return 0;
}

// A plain decimal: digits, a point, digits, either side may be empty but
// not both. No sign, exponent, blanks inside or thousands separators.
int read_price(Reader *in, const Csv_field &field, float *out) {
  std::string text(text_trim(field.text));
  size_t point = text.find('.');
  std::string_view whole = std::string_view(text).substr(0, point);
  std::string_view part =
      point == std::string::npos ? "" : std::string_view(text).substr(point + 1);
  bool well_formed = whole.size() + part.size() > 0 && digits_only(whole) && digits_only(part);
  float price = well_formed ? strtof(text.c_str(), nullptr) : 0;
  if (!well_formed || !std::isfinite(price)) {
    in->error(where(in->path, field.line),
              "unparsable price \"" + text +
                  "\" (expected a number such as 129 or 1299.95: a point before the decimals,"
                  " no thousands separator)");
    return -1;
  }
  // The record holds a price in single precision, which keeps about seven
  // digits: a larger one would show other cents than were typed, with no
  // word (99999999.99 as 100000000.00). Off by less than half a cent is no
  // change a user can see, so a typed third decimal (12.345) is no warning.
  if (std::fabs(static_cast<double>(price) - strtod(text.c_str(), nullptr)) >= 0.005) {
    char stored[64];
    snprintf(stored, sizeof stored, "%.2f", static_cast<double>(price));
    std::string message =
        "price " + text + " has more digits than a record holds (about seven); stored as " + stored;
    if (in->strict)
      in->error(where(in->path, field.line), message);
    else
      in->diagnostics->warning(where(in->path, field.line) + ": warning: " + message);
  }
  *out = price;
  return 0;
}

// Whether every byte is a printable ASCII character, which code page 437
// shows as itself.
bool printable_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The text as stored (cut to the field, or left empty after an error); a
// text that needs converting is kept in *converted.
std::string_view read_text(Reader *in, const Column &column, const Csv_field &field,
                           std::string *converted) {
  std::string_view text = text_trim(field.text);
  if (!printable_ascii(text)) {
    int unmapped = in->unmapped;
    *converted = cp437_from_utf8(text, &in->unmapped);
    text = *converted;
    if (unmapped == 0 && in->unmapped > 0)
      in->first_unmapped = where(in->path, field);
  }
  size_t room = column.size - 1;
  if (text.size() > room) {
    std::string message = std::string(column.name) + " has " + std::to_string(text.size()) +
                          " characters, more than " + std::to_string(room);
    if (in->strict) {
      in->error(where(in->path, field), message);
      return {};
    }
    in->diagnostics->warning(where(in->path, field) + ": warning: " + message + "; cut");
    text = text_trim(text.substr(0, room)); // a cut may end in a blank
  }
  return text;
}

constexpr const char *company_types[] = {"SD", "MA", "SV", "DI", "LA", "CA"};

bool is_company_type(std::string_view type) {
  return std::any_of(std::begin(company_types), std::end(company_types),
                     [&](const char *known) { return type == known; });
}

// The program finds by type in capitals, so "sd" would never be found. An
// empty type is allowed: the type is not known. The stored type is judged,
// the message quotes the field as typed.
void check_company_type(Reader *in, const Csv_field &field, std::string_view type) {
  if (type.empty() || is_company_type(type))
    return;
  std::string typed(text_trim(field.text));
  std::string message = "company type \"" + typed + "\" is none of SD, MA, SV, DI, LA, CA";
  if (is_company_type(text_upper(typed)))
    message += " (they are written in capitals)";
  if (in->strict)
    in->error(where(in->path, field.line), message);
  else
    in->diagnostics->warning(where(in->path, field.line) + ": warning: " + message);
}

// A field in error leaves its bytes zero; the error is in the diagnostics.
void read_field(Reader *in, const Column &column, const Csv_field &field, unsigned char *record) {
  unsigned char *at = record + column.offset;
  int32_t code = 0;
  float price = 0;
  switch (column.kind) {
  case Column_kind::code:
    if (read_code(in, field, &code) == 0)
      records_key_make_number(at, 4, code);
    break;
  case Column_kind::manuf_link:
    if (read_manuf_link(in, field, &code) == 0)
      records_key_make_number(at, 4, code);
    break;
  case Column_kind::price:
    if (read_price(in, field, &price) == 0)
      memcpy(at, &price, sizeof price);
    break;
  case Column_kind::text:
  case Column_kind::type: {
    std::string converted;
    std::string_view text = read_text(in, column, field, &converted);
    if (column.kind == Column_kind::type)
      check_company_type(in, field, text);
    if (!text.empty()) // an empty view may hold no bytes at all
      memcpy(at, text.data(), text.size());
    break;
  }
  }
}

// For each column of the table, the position of its field in a row; -1
// after errors when the header lacks a column, repeats one or has others.
// A name holding the separator of another kind of file ends the errors:
// every column after it would only repeat that the file is not of commas.
int read_header(Reader *in, const Csv_record &header, std::vector<size_t> *positions) {
  const Column_table &table = *in->table;
  positions->assign(table.column_count, SIZE_MAX);
  std::string place = where(in->path, header.line);
  int errors = in->diagnostics->errors;
  for (size_t f = 0; f < header.fields.size(); f++) {
    std::string name(text_trim(header.fields[f].text));
    size_t c = 0;
    while (c < table.column_count && name != table.columns[c].name)
      c++;
    if (c == table.column_count && name.find_first_of(";\t") != std::string::npos) {
      in->error(place, "unknown column \"" + name + "\" (expected comma-separated columns)");
      return -1;
    }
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

std::string syntax_place(const Reader &in, const Csv_error &syntax) {
  return where(in.path, syntax.line) + ":" + std::to_string(syntax.column);
}

// What the reader found wrong with the whole file once it has been read:
// 0, or -1 after an error.
int read_finish(Reader *in, const Csv_reader &csv) {
  if (csv.read_failed()) {
    in->error(in->path, std::string("cannot read it: ") + strerror(errno));
    return -1;
  }
  const Csv_bad_byte &bad = csv.first_bad_utf8();
  if (bad.line > 0) {
    char byte[8];
    snprintf(byte, sizeof byte, "0x%02X", bad.byte);
    in->error(where(in->path, bad.line) + ":" + std::to_string(bad.column),
              std::string("not UTF-8: byte ") + byte +
                  " is no UTF-8 character (Latin-1 or another code page? save the file as"
                  " UTF-8)");
    return -1;
  }
  if (in->unmapped > 0)
    in->diagnostics->warning(in->path + ": warning: " + std::to_string(in->unmapped) +
                             " characters without a code page 437 form became '?'"
                             " (the first at " +
                             in->first_unmapped + ")");
  return 0;
}

// An empty row is most likely one deleted by hand: it is skipped, but told,
// in case it was not meant to be. Empty lines at the end of a file are no
// rows and pass unremarked.
void note_blank_lines(Reader *in, const Csv_reader &csv) {
  const Csv_blank_lines &blank = csv.blank_lines_before();
  if (blank.count == 1)
    in->diagnostics->warning(where(in->path, blank.first) + ": warning: empty row skipped");
  else if (blank.count > 1)
    in->diagnostics->warning(where(in->path, blank.first) +
                             ": warning: " + std::to_string(blank.count) +
                             " empty rows skipped (lines " + std::to_string(blank.first) + " to " +
                             std::to_string(blank.first + blank.count - 1) + ")");
}

bool all_blank(const Csv_record &row) {
  return std::all_of(row.fields.begin(), row.fields.end(),
                     [](const Csv_field &field) { return text_trim(field.text).empty(); });
}

// Reads the rows after the header, each into a record handed to the sink
// while no error has been found (every row is still read, so one run
// reports every faulty row): 0, or -1 after at least one error.
template <class Record>
int read_rows(Reader *in, Csv_reader *csv, const Csv_record &header,
              const std::vector<size_t> &positions, Record_sink *sink) {
  int errors = in->diagnostics->errors;
  Csv_record row;
  Csv_error syntax;
  int got;
  while ((got = csv->next(&row, &syntax)) == 1) {
    note_blank_lines(in, *csv);
    if (all_blank(row)) {
      in->diagnostics->warning(where(in->path, row.line) + ": warning: empty row skipped");
      continue;
    }
    if (row.fields.size() != header.fields.size()) {
      in->error(where(in->path, row.line), std::to_string(row.fields.size()) +
                                               " fields where the header names " +
                                               std::to_string(header.fields.size()));
      continue;
    }
    Record record{};
    for (size_t c = 0; c < in->table->column_count; c++)
      read_field(in, in->table->columns[c], row.fields[positions[c]],
                 reinterpret_cast<unsigned char *>(&record));
    if (in->diagnostics->errors == 0 && sink->add(record) < 0)
      return -1;
  }
  if (got < 0)
    in->error(syntax_place(*in, syntax), syntax.message);
  return in->diagnostics->errors == errors ? 0 : -1;
}

// Reads one source into the sink: 0, or -1 after at least one error.
template <class Record> int read_source(Reader *in, Record_sink *sink) {
  FILE *file = file_open_regular(in->path.c_str());
  if (file == nullptr) {
    int error = errno;
    in->diagnostics->error(files_open_problem(in->path, error, "sources"));
    return -1;
  }
  Csv_reader csv(file);
  Csv_record header;
  Csv_error syntax;
  std::vector<size_t> positions;
  int got = csv.next(&header, &syntax);
  int result = -1;
  if (got < 0)
    in->error(syntax_place(*in, syntax), syntax.message);
  else if (got == 0)
    in->error(in->path + ":1", "no header row");
  else {
    note_blank_lines(in, csv);
    if (read_header(in, header, &positions) == 0)
      result = read_rows<Record>(in, &csv, header, positions, sink);
    if (read_finish(in, csv) < 0)
      result = -1;
  }
  fclose(file);
  return result;
}

const Manuf_record *next_record(Record_feed *feed, const Manuf_record *) {
  return feed->next_manuf();
}
const Product_record *next_record(Record_feed *feed, const Product_record *) {
  return feed->next_product();
}
const Phone_record *next_record(Record_feed *feed, const Phone_record *) {
  return feed->next_phone();
}

template <class Record>
int write_source(Out_file *file, const Column_table &table, Record_feed *feed) {
  std::string line = columns_csv_header(table) + "\n";
  int result = file->write(line.data(), line.size());
  while (const Record *record = next_record(feed, static_cast<const Record *>(nullptr))) {
    line.clear();
    columns_csv_append(table, record, &line);
    line += "\n";
    result |= file->write(line.data(), line.size());
  }
  return result;
}

// A catalogue in memory handed out record by record.
class Catalogue_feed : public Record_feed {
public:
  explicit Catalogue_feed(const Catalogue &catalogue) : catalogue_(catalogue) {}
  const Manuf_record *next_manuf() override { return next(catalogue_.manufs, &manufs_); }
  const Product_record *next_product() override { return next(catalogue_.products, &products_); }
  const Phone_record *next_phone() override { return next(catalogue_.phones, &phones_); }

private:
  template <class Record> static const Record *next(const std::vector<Record> &all, size_t *at) {
    return *at < all.size() ? &all[(*at)++] : nullptr;
  }
  const Catalogue &catalogue_;
  size_t manufs_ = 0, products_ = 0, phones_ = 0;
};

} // namespace

int source_read(const std::string &dir, bool strict, Record_sink *sink, Diagnostics *diagnostics) {
  std::vector<long> code_lines(static_cast<size_t>(MANUF_CODE_MAX) + 1);
  auto reader = [&](const Column_table &table) {
    return Reader{dir + "/" + table.file, &table, strict, &code_lines, diagnostics, 0, {}};
  };
  Reader manufs = reader(columns_manuf);
  Reader products = reader(columns_product);
  Reader phones = reader(columns_phone);
  // Without every manufacturer, each product of a missing one would be
  // reported too, burying the real fault.
  if (read_source<Manuf_record>(&manufs, sink) < 0)
    return -1;
  int result = read_source<Product_record>(&products, sink);
  result |= read_source<Phone_record>(&phones, sink);
  return result < 0 ? -1 : 0;
}

// Each file is written whole into a new file in dir and synced before any
// of them replaces the file of its name; a rename replaces a link itself,
// never the file it points to. Which names they take is known once the
// feed is done: a feed that handed out less than the whole catalogue, or a
// record that would not build again, makes them partial.
static int write_sources(Record_feed *feed, const std::string &dir, bool partial,
                         Diagnostics *diagnostics) {
  Out_file files[3];
  const Column_table *tables[] = {&columns_manuf, &columns_product, &columns_phone};
  for (int f = 0; f < 3; f++) {
    if (files[f].create_beside(dir + "/" + tables[f]->file) < 0) {
      diagnostics->error(files[f].failure("make a file beside it"));
      return -1;
    }
  }
  int result = write_source<Manuf_record>(&files[0], columns_manuf, feed);
  result |= write_source<Product_record>(&files[1], columns_product, feed);
  result |= write_source<Phone_record>(&files[2], columns_phone, feed);
  for (int f = 0; result == 0 && f < 3; f++)
    result = files[f].finish();
  for (int f = 0; result != 0 && f < 3; f++)
    if (files[f].failed())
      diagnostics->error(files[f].failure("write it"));
  if (result != 0)
    return -1;
  for (int f = 0; (partial || feed->partial()) && f < 3; f++) {
    std::string name = tables[f]->file;
    name.insert(name.size() - strlen(".csv"), ".partial");
    files[f].retarget(dir + "/" + name);
  }
  if (out_files_replace(files, 3) < 0) {
    diagnostics->error(dir + ": error: cannot put the files in place: " + strerror(errno));
    return -1;
  }
  return 0;
}

int source_write(Record_feed *feed, const std::string &dir, bool partial,
                 Diagnostics *diagnostics) {
  std::error_code error;
  bool made = std::filesystem::create_directories(dir, error);
  int result = write_sources(feed, dir, partial, diagnostics);
  if (result < 0 && made)
    std::filesystem::remove(dir, error); // only when the failure left it empty
  return result;
}

int source_write(const Catalogue &catalogue, const std::string &dir, Diagnostics *diagnostics) {
  Catalogue_feed feed(catalogue);
  return source_write(&feed, dir, false, diagnostics);
}
