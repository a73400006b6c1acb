#include "tools/mkdb/csv.h"

#include <algorithm>

// Bytes asked of the stream at a time.
constexpr size_t READ_BLOCK = 1 << 16;

namespace {

// The bytes that end a run of a field's ordinary bytes, one flag per byte.
struct Stops {
  bool at[256];
};

constexpr Stops stops_of(std::string_view bytes) {
  Stops stops{};
  for (char c : bytes)
    stops.at[static_cast<unsigned char>(c)] = true;
  return stops;
}

constexpr Stops plain_stops = stops_of(",\"\r\n");
constexpr Stops quoted_stops = stops_of("\"\r\n");

// The number of bytes from at before the first stop byte (or end), and
// whether all of them are ASCII.
size_t run_length(const unsigned char *at, const unsigned char *end, const bool *stops,
                  bool *ascii) {
  const unsigned char *p = at;
  unsigned char any = 0;
  while (p < end && !stops[*p])
    any |= *p++;
  *ascii = any < 0x80;
  return static_cast<size_t>(p - at);
}

} // namespace

Csv_reader::Csv_reader(FILE *stream) : stream_(stream) {}

Csv_reader::Csv_reader(std::string_view bytes) : stream_(nullptr), buffer_(bytes) {}

// Reads the next block behind the bytes not yet read: false at the end.
bool Csv_reader::fill() {
  if (stream_ == nullptr)
    return false;
  buffer_.erase(0, at_);
  at_ = 0;
  size_t kept = buffer_.size();
  buffer_.resize(kept + READ_BLOCK);
  size_t got = fread(buffer_.data() + kept, 1, READ_BLOCK, stream_);
  buffer_.resize(kept + got);
  if (got == 0) {
    read_failed_ = ferror(stream_) != 0;
    stream_ = nullptr;
  }
  return got > 0;
}

int Csv_reader::peek_further(size_t ahead) {
  while (at_ + ahead >= buffer_.size() && fill()) {}
  return at_ + ahead < buffer_.size() ? static_cast<unsigned char>(buffer_[at_ + ahead]) : -1;
}

void Csv_reader::mark_bad_utf8(long line, int column, unsigned char byte) {
  if (bad_utf8_.line == 0)
    bad_utf8_ = {line, column, byte};
}

// Follows the bytes through the UTF-8 forms: a lead byte says how many
// continuation bytes follow and, for its first one, a narrower range that
// keeps out overlong forms, surrogates and values past U+10FFFF.
void Csv_reader::check_utf8(unsigned char byte) {
  if (utf8_due_ > 0) {
    bool continues = byte >= utf8_low_ && byte <= utf8_high_;
    utf8_low_ = 0x80;
    utf8_high_ = 0xBF;
    if (continues) {
      utf8_due_--;
      return;
    }
    mark_bad_utf8(utf8_lead_.line, utf8_lead_.column, utf8_lead_.byte);
    utf8_due_ = 0;
  }
  if (byte < 0x80)
    return;
  utf8_lead_ = {line_, column_, byte};
  if (byte >= 0xC2 && byte <= 0xDF)
    utf8_due_ = 1;
  else if (byte >= 0xE0 && byte <= 0xEF)
    utf8_due_ = 2;
  else if (byte >= 0xF0 && byte <= 0xF4)
    utf8_due_ = 3;
  else
    mark_bad_utf8(line_, column_, byte);
  if (byte == 0xE0)
    utf8_low_ = 0xA0;
  else if (byte == 0xED)
    utf8_high_ = 0x9F;
  else if (byte == 0xF0)
    utf8_low_ = 0x90;
  else if (byte == 0xF4)
    utf8_high_ = 0x8F;
}

void Csv_reader::step() {
  unsigned char byte = static_cast<unsigned char>(buffer_[at_]);
  check_utf8(byte);
  // Only the first byte of a UTF-8 character moves the column.
  if ((byte & 0xC0) != 0x80)
    column_++;
  at_++;
}

// Steps over count bytes that hold no line end.
void Csv_reader::step_over(size_t count, bool ascii) {
  if (ascii && utf8_due_ == 0) {
    column_ += static_cast<int>(count);
    at_ += count;
    return;
  }
  for (size_t i = 0; i < count; i++)
    step();
}

// Steps over CR LF, LF or CR, appending it to text when text is given.
void Csv_reader::step_line_end(std::string *text) {
  if (peek() == '\r' && peek(1) == '\n') {
    if (text)
      *text += '\r';
    check_utf8('\r');
    at_++;
  }
  if (text)
    *text += static_cast<char>(peek());
  check_utf8(static_cast<unsigned char>(peek()));
  at_++;
  line_++;
  column_ = 1;
}

int Csv_reader::fail(long line, int column, const std::string &message, Csv_error *error) {
  error_ = {line, column, message};
  *error = error_;
  failed_ = true;
  return -1;
}

// Counts adding more bytes into the field: 0, or -1 when that takes the
// field or its record past a bound.
int Csv_reader::grow(Csv_field *field, size_t adding, Csv_error *error) {
  if (field->text.size() + adding > CSV_FIELD_BYTES_MAX)
    return fail(field->line, field->column,
                "field longer than " + std::to_string(CSV_FIELD_BYTES_MAX) +
                    " bytes (no catalogue field holds more than 60 characters)",
                error);
  record_bytes_ += adding;
  if (record_bytes_ > CSV_RECORD_BYTES_MAX)
    return fail(record_line_, 1,
                "record longer than " + std::to_string(CSV_RECORD_BYTES_MAX) + " bytes", error);
  return 0;
}

int Csv_reader::append(Csv_field *field, char c, Csv_error *error) {
  if (grow(field, 1, error) < 0)
    return -1;
  field->text += c;
  return 0;
}

// Takes the bytes before the next stop byte into the field, stepping over
// each: 0, or -1 at the first byte that would take the field or its record
// past a bound (stepped over too when step_refused).
int Csv_reader::take_run(Csv_field *field, const bool *stops, bool step_refused, Csv_error *error) {
  for (;;) {
    const unsigned char *at = reinterpret_cast<const unsigned char *>(buffer_.data()) + at_;
    bool ascii;
    size_t length = run_length(at, at + (buffer_.size() - at_), stops, &ascii);
    size_t room =
        std::min(CSV_FIELD_BYTES_MAX - field->text.size(), CSV_RECORD_BYTES_MAX - record_bytes_);
    size_t taken = std::min(length, room);
    field->text.append(buffer_, at_, taken);
    record_bytes_ += taken;
    step_over(taken, ascii);
    if (taken < length) {
      if (step_refused)
        step();
      return grow(field, 1, error);
    }
    if (at_ < buffer_.size() || !fill())
      return 0;
  }
}

// Inside quotes a byte is stepped over before it is counted against the
// bounds, in a plain field only after; take_run keeps that order for the
// byte a bound refuses, so the bytes checked for UTF-8 before the error are
// those a reader going byte by byte would have checked.
int Csv_reader::read_quoted(Csv_field *field, Csv_error *error) {
  step();
  for (;;) {
    if (take_run(field, quoted_stops.at, true, error) < 0)
      return -1;
    int c = peek();
    if (c < 0)
      return fail(field->line, field->column, "unterminated quoted field", error);
    if (c == '"') {
      step();
      if (peek() != '"')
        break;
      step();
      if (append(field, '"', error) < 0)
        return -1;
    } else {
      if (grow(field, c == '\r' && peek(1) == '\n' ? 2 : 1, error) < 0)
        return -1;
      step_line_end(&field->text);
    }
  }
  if (peek() >= 0 && peek() != ',' && !at_line_end())
    return fail(line_, column_, "text after the closing quote", error);
  return 0;
}

int Csv_reader::read_plain(Csv_field *field, Csv_error *error) {
  if (take_run(field, plain_stops.at, false, error) < 0)
    return -1;
  if (peek() == '"')
    return fail(line_, column_, "quote inside an unquoted field", error);
  return 0;
}

int Csv_reader::read_record(Csv_record *record, Csv_error *error) {
  record->line = record_line_ = line_;
  record_bytes_ = 0;
  size_t count = 0;
  for (;;) {
    if (count == CSV_FIELDS_MAX)
      return fail(line_, column_, "more than " + std::to_string(CSV_FIELDS_MAX) + " fields", error);
    if (count == record->fields.size())
      record->fields.emplace_back();
    Csv_field &field = record->fields[count++];
    field.text.clear();
    field.line = line_;
    field.column = column_;
    int result = peek() == '"' ? read_quoted(&field, error) : read_plain(&field, error);
    if (result < 0)
      return -1;
    if (peek() < 0 || at_line_end()) {
      if (peek() >= 0)
        step_line_end(nullptr);
      record->fields.resize(count);
      return 0;
    }
    if (++record_bytes_ > CSV_RECORD_BYTES_MAX)
      return fail(record->line, 1,
                  "record longer than " + std::to_string(CSV_RECORD_BYTES_MAX) + " bytes", error);
    step(); // the comma
  }
}

int Csv_reader::next(Csv_record *record, Csv_error *error) {
  if (failed_) {
    *error = error_;
    return -1;
  }
  if (line_ == 1 && column_ == 1 && at_ == 0 && peek() == 0xEF && peek(1) == 0xBB &&
      peek(2) == 0xBF)
    at_ = 3;
  blank_lines_ = {line_, 0};
  while (peek() >= 0 && at_line_end()) {
    blank_lines_.count++;
    step_line_end(nullptr);
  }
  if (peek() < 0) {
    if (utf8_due_ > 0)
      mark_bad_utf8(utf8_lead_.line, utf8_lead_.column, utf8_lead_.byte);
    utf8_due_ = 0;
    return 0;
  }
  return read_record(record, error) < 0 ? -1 : 1;
}

int csv_read(std::string_view data, std::vector<Csv_record> *records, Csv_error *error) {
  Csv_reader reader(data);
  Csv_record record;
  int result;
  while ((result = reader.next(&record, error)) == 1)
    records->push_back(record);
  return result;
}
