// Letter case and blanks, one byte at a time.
#include "tools/text/text.h"

#include "db/records.h"

std::string text_upper(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    c = records_key_upper(c);
  return out;
}

std::string text_lower(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool text_is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view text_trim(std::string_view text) {
  while (!text.empty() && text_is_blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && text_is_blank(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string text_fold_blanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text_trim(text)) {
    bool blank = text_is_blank(c);
    if (blank && !out.empty() && out.back() == ' ')
      continue;
    out += blank ? ' ' : c;
  }
  return out;
}
