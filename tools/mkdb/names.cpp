// The merge key: one pass over the characters into words, then the word
// tables below.
#include "tools/mkdb/names.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "db/cp437.h"
#include "tools/text/text.h"

namespace {

// Words that say what kind of company it is, not which one, and the
// countries where that kind is registered ("" for the forms used in many:
// Ltd, Corporation, LLC). Dropped only at the end of a name, the longest
// first, so "Co Design Systems" keeps its CO and "Pte. Ltd." goes whole.
struct Legal_form {
  const char *words;
  const char *countries;
};

constexpr Legal_form legal_forms[] = {
    {"S DE RL DE CV", "MX"},
    {"SAPI DE CV", "MX"},
    {"SA DE CV", "MX"},
    {"SPOL S RO", "CZ SK"},
    {"KABUSHIKI KAISHA", "JP"},
    {"LIMITED LIABILITY", ""},
    {"PRIVATE LIMITED", "IN PK LK BD NP"},
    {"PUBLIC COMPANY", "TH"},
    {"JOINT STOCK", ""},
    {"SP Z OO", "PL"},
    {"SDN BHD", "MY"},
    {"PVT LTD", "IN PK LK BD NP"},
    {"PTE LTD", "SG"},
    {"PTY LTD", "AU ZA NZ"},
    {"LTD STI", "TR"},
    {"AB PUBL", "SE"},
    {"S DE RL", "MX HN"},
    {"DE CV", "MX"},
    {"S RO", "CZ SK"},
    {"SP ZOO", "PL"},
    {"SP K", "PL"},
    {"SP J", "PL"},
    {"A S", "DK NO"},
    {"I S", "DK"},
    {"K S", "DK"},
    {"S A", "BR"},
    {"INC", "US CA"},
    {"INCORPORATED", "US CA"},
    {"CORP", ""},
    {"CORPORATION", ""},
    {"CORPORATE", ""}, // the IEEE lists Intel as "Intel Corporate"
    {"CO", ""},
    {"COMPANY", ""},
    {"LTD", ""},
    {"LIMITED", ""},
    {"LLC", ""},
    {"LLP", ""},
    {"LP", ""},
    {"PLC", ""},
    {"SE", ""},
    {"PLLC", "US"},
    {"ULC", "CA"},
    {"LTEE", "CA"},
    {"GMBH", "DE AT CH LI"},
    {"MBH", "DE AT CH LI"},
    {"AG", "DE AT CH LI"},
    {"KG", "DE AT"},
    {"KGAA", "DE AT"},
    {"OHG", "DE AT"},
    {"UG", "DE"},
    {"HAFTUNGSBESCHRANKT", "DE"},
    {"EK", "DE AT"},
    {"EV", "DE AT"},
    {"GBR", "DE"},
    {"SRL", "IT RO AR BE MD PE BO UY"},
    {"SPA", "IT CL"},
    {"SNC", "IT FR"},
    {"SAS", "FR IT CO"},
    {"SASU", "FR"},
    {"EURL", "FR"},
    {"SARL", "FR LU CH BE MA TN DZ LB"},
    {"SA", "ES FR PT BE LU CH PL GR RO AR BR MX CL CO PE UY VE EC GT CR PA DO PY BO MA TN SN CI"},
    {"SL", "ES"},
    {"SLU", "ES"},
    {"LTDA", "BR CO CL PT UY"},
    {"LDA", "PT AO MZ"},
    {"EIRELI", "BR"},
    {"BV", "NL BE"},
    {"NV", "NL BE"},
    {"BVBA", "BE"},
    {"CVBA", "BE"},
    {"SPRL", "BE"},
    {"AB", "SE FI"},
    {"AS", "NO DK EE CZ SK TR"},
    {"ASA", "NO"},
    {"APS", "DK"},
    {"AMBA", "DK"},
    {"OY", "FI"},
    {"OYJ", "FI"},
    {"OU", "EE"},
    {"SIA", "LV"},
    {"UAB", "LT"},
    {"HF", "IS"},
    {"EHF", "IS"},
    {"SRO", "CZ SK"},
    {"KFT", "HU"},
    {"ZRT", "HU"},
    {"NYRT", "HU"},
    {"DOO", "SI HR RS BA ME MK"},
    {"DD", "SI HR RS BA ME MK"},
    {"AD", "BG RS MK"},
    {"EAD", "BG"},
    {"EOOD", "BG"},
    {"OOD", "BG"},
    {"OOO", "RU"},
    {"ZAO", "RU"},
    {"OAO", "RU"},
    {"PAO", "RU"},
    {"JSC", "RU UA BY KZ AM AZ GE UZ KG VN"},
    {"CJSC", "RU UA BY KZ AM AZ GE UZ KG"},
    {"OJSC", "RU UA BY KZ AM AZ GE UZ KG"},
    {"PJSC", "RU UA BY KZ AM AZ GE UZ KG"},
    {"TOV", "UA"},
    {"KK", "JP"},
    {"PTE", "SG"},
    {"PVT", "IN PK LK BD NP"},
    {"PTY", "AU ZA NZ"},
    {"BHD", "MY"},
    {"TBK", "ID"},
    {"AE", "GR"},
    {"EPE", "GR"},
    {"IKE", "GR"},
    {"STI", "TR"},
    {"PCL", "TH"},
};

// Words the lists write in several ways, each as the one the key holds
// (an empty one leaves the word out: "and" counts as the "&" it stands
// for, which is a separator).
struct Variant {
  const char *word, *as;
};

constexpr Variant variants[] = {
    {"AND", ""},
    {"COMMUNICATION", "COMMUNICATIONS"},
    {"DEVICE", "DEVICES"},
    {"ELECTRONIC", "ELECTRONICS"},
    {"IND", "INDUSTRY"},
    {"INDUSTRIAL", "INDUSTRY"},
    {"INDUSTRIES", "INDUSTRY"},
    {"INSTRUMENT", "INSTRUMENTS"},
    {"INTL", "INTERNATIONAL"},
    {"LAB", "LABORATORIES"},
    {"LABORATORY", "LABORATORIES"},
    {"LABS", "LABORATORIES"},
    {"MFG", "MANUFACTURING"},
    {"NETWORK", "NETWORKS"},
    {"PRODUCT", "PRODUCTS"},
    {"SEMICONDUCTORS", "SEMICONDUCTOR"},
    {"SOLUTION", "SOLUTIONS"},
    {"SYSTEM", "SYSTEMS"},
    {"TECH", "TECHNOLOGY"},
    {"TECHNOLOGIES", "TECHNOLOGY"},
};

Countries countries_of(std::string_view codes) {
  Countries set;
  for (size_t at = 0; at + 2 <= codes.size(); at += 3)
    set |= names_country(codes.substr(at, 2));
  return set;
}

// The name without its notes: "[...]" anywhere (an unclosed "[" to the
// end) and "(wrong ID)" in any letter case.
std::string without_notes(std::string_view name) {
  std::string out;
  constexpr std::string_view wrong_id = "(WRONG ID)";
  for (size_t at = 0; at < name.size();) {
    if (name[at] == '[') {
      size_t close = name.find(']', at);
      at = close == std::string_view::npos ? name.size() : close + 1;
      out += ' ';
    } else if (text_upper(name.substr(at, wrong_id.size())) == wrong_id) {
      at += wrong_id.size();
      out += ' ';
    } else {
      out += name[at++];
    }
  }
  return out;
}

bool is_ascii_alnum(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The words of a name. A piece is what lies between separators; pieces
// joined by a dot make one word when both are one character long
// (initials: "S.p.A.", "I.B.M."), else two.
class Word_reader {
public:
  std::vector<std::string> words;

  void letters(std::string_view text) { piece_ += text; }
  void dot() {
    if (piece_.empty())
      return end_run();
    end_piece();
    dotted_ = true;
  }
  void separator() { end_run(); }
  void end() { end_run(); }

private:
  std::string piece_;
  size_t last_piece_ = 0; // characters of the piece before the dot
  bool dotted_ = false;   // the piece being read follows a dot

  void end_piece() {
    bool initials = dotted_ && last_piece_ == 1 && piece_.size() == 1;
    if (initials)
      words.back() += piece_;
    else if (!piece_.empty())
      words.push_back(piece_);
    last_piece_ = piece_.size();
    piece_.clear();
  }
  void end_run() {
    end_piece();
    dotted_ = false;
    last_piece_ = 0;
  }
};

std::vector<std::string> key_words(std::string_view name) {
  std::string text = without_notes(text_fold_unicode(name));
  Word_reader reader;
  for (size_t at = 0; at < text.size();) {
    size_t start = at;
    int32_t c = utf8_next(text, &at);
    if (c < 0x80) {
      if (c >= 0 && is_ascii_alnum(static_cast<char32_t>(c)))
        reader.letters(text_upper(text.substr(start, 1)));
      else if (c == '.')
        reader.dot();
      else if (c != '\'')
        reader.separator(); // an apostrophe joins: "Fry's" is FRYS
      continue;
    }
    std::string_view plain = cp437_unaccented(static_cast<char32_t>(c));
    if (!plain.empty() && is_ascii_alnum(static_cast<unsigned char>(plain[0])))
      reader.letters(text_upper(plain));
    else if (!plain.empty() || text_is_punctuation(static_cast<char32_t>(c)))
      reader.separator(); // "(TM)", "(R)", a dash, a fullwidth bracket
    else
      reader.letters(text.substr(start, at - start)); // a letter of another script
  }
  reader.end();
  for (std::string &word : reader.words)
    for (const Variant &v : variants)
      if (word == v.word)
        word = v.as;
  std::vector<std::string> &words = reader.words; // none empty but the variants left out
  words.erase(std::remove(words.begin(), words.end(), std::string()), words.end());
  return words;
}

struct Form_words {
  const Legal_form *form;
  std::vector<std::string> words;
};

// The table with each form's words apart, split once.
const std::vector<Form_words> &forms_split() {
  static const std::vector<Form_words> split = [] {
    std::vector<Form_words> out;
    for (const Legal_form &form : legal_forms)
      out.push_back({&form, text_words(form.words)});
    return out;
  }();
  return split;
}

// The longest legal form the words end in that leaves a word before it.
const Form_words *trailing_form(const std::vector<std::string> &words) {
  const Form_words *found = nullptr;
  for (const Form_words &form : forms_split()) {
    size_t n = form.words.size();
    if (n >= words.size() || (found != nullptr && n <= found->words.size()))
      continue;
    if (std::equal(form.words.begin(), form.words.end(), words.end() - static_cast<long>(n)))
      found = &form;
  }
  return found;
}

} // namespace

Countries names_country(std::string_view code) {
  Countries set;
  if (code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z')
    set.set(static_cast<size_t>(code[0] - 'A') * 26 + static_cast<size_t>(code[1] - 'A'));
  return set;
}

Name_key names_key(std::string_view utf8_name) {
  std::vector<std::string> words = key_words(utf8_name);
  Name_key out;
  while (const Form_words *form = trailing_form(words)) {
    words.resize(words.size() - form->words.size());
    Countries where = countries_of(form->form->countries);
    if (where.none())
      continue;
    Countries common = out.countries & where;
    // forms of no common country: the one nearer the name's words tells
    out.countries = out.countries.none() || common.none() ? where : common;
  }
  for (const std::string &word : words)
    out.key += (out.key.empty() ? "" : " ") + word;
  return out;
}
