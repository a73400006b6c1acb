#include "tools/mkdb/csv.h"

namespace {

// A read position that keeps line and column up to date as it moves.
struct Cursor {
  std::string_view data;
  size_t at = 0;
  int line = 1;
  int column = 1;

  bool done() const { return at >= data.size(); }
  char peek() const { return data[at]; }
  bool at_line_end() const { return !done() && (peek() == '\n' || peek() == '\r'); }

  void step() {
    // Only the first byte of a UTF-8 character moves the column.
    if ((static_cast<unsigned char>(data[at]) & 0xC0) != 0x80)
      column++;
    at++;
  }

  // Steps over CR LF, LF or CR, appending it to text when text is given.
  void step_line_end(std::string *text) {
    if (peek() == '\r' && at + 1 < data.size() && data[at + 1] == '\n') {
      if (text)
        *text += '\r';
      at++;
    }
    if (text)
      *text += peek();
    at++;
    line++;
    column = 1;
  }
};

int fail(int line, int column, const char *message, Csv_error *error) {
  *error = {line, column, message};
  return -1;
}

int read_quoted(Cursor *in, Csv_field *field, Csv_error *error) {
  in->step();
  for (;;) {
    if (in->done())
      return fail(field->line, field->column, "unterminated quoted field", error);
    if (in->at_line_end()) {
      in->step_line_end(&field->text);
      continue;
    }
    char c = in->peek();
    in->step();
    if (c != '"') {
      field->text += c;
    } else if (!in->done() && in->peek() == '"') {
      field->text += '"';
      in->step();
    } else {
      break;
    }
  }
  if (!in->done() && in->peek() != ',' && !in->at_line_end())
    return fail(in->line, in->column, "text after the closing quote", error);
  return 0;
}

int read_plain(Cursor *in, Csv_field *field, Csv_error *error) {
  while (!in->done() && in->peek() != ',' && !in->at_line_end()) {
    if (in->peek() == '"')
      return fail(in->line, in->column, "quote inside an unquoted field", error);
    field->text += in->peek();
    in->step();
  }
  return 0;
}

int read_record(Cursor *in, Csv_record *record, Csv_error *error) {
  record->line = in->line;
  for (;;) {
    Csv_field field{{}, in->line, in->column};
    int result = !in->done() && in->peek() == '"' ? read_quoted(in, &field, error)
                                                  : read_plain(in, &field, error);
    if (result < 0)
      return -1;
    record->fields.push_back(std::move(field));
    if (in->done())
      return 0;
    if (in->at_line_end()) {
      in->step_line_end(nullptr);
      return 0;
    }
    in->step();  // the comma
  }
}

} // namespace

int csv_read(std::string_view data, std::vector<Csv_record> *records,
             Csv_error *error) {
  Cursor in{data};
  if (data.substr(0, 3) == "\xEF\xBB\xBF")
    in.at = 3;
  while (!in.done()) {
    if (in.at_line_end()) {
      in.step_line_end(nullptr);
      continue;
    }
    Csv_record record;
    if (read_record(&in, &record, error) < 0)
      return -1;
    records->push_back(std::move(record));
  }
  return 0;
}

std::string csv_quote(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos)
    return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"')
      out += '"';
  }
  out += '"';
  return out;
}
