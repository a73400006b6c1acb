// Fitting by words: the abbreviation tables, then the words left out.
#include "tools/mkdb/fit.h"

#include <algorithm>
#include <vector>

#include "tools/text/text.h"

namespace {

struct Abbreviation {
  const char *word, *as;
};

// A company name's words, the legal forms first (the end of a name says
// least), then the words that say what it does.
constexpr Abbreviation name_abbreviations[] = {
    {"Corporation", "Corp."},
    {"Incorporated", "Inc."},
    {"Company", "Co."},
    {"Limited", "Ltd"},
    {"and", "&"},
    {"International", "Intl"},
    {"Technologies", "Tech."},
    {"Technology", "Tech."},
    {"Manufacturing", "Mfg."},
    {"Industrial", "Ind."},
    {"Industries", "Ind."},
    {"Industry", "Ind."},
    {"Electronics", "Elec."},
    {"Electronic", "Elec."},
    {"Engineering", "Eng."},
    {"Communications", "Comm."},
    {"Communication", "Comm."},
    {"Laboratories", "Labs"},
    {"Laboratory", "Lab."},
    {"Systems", "Sys."},
    {"Equipment", "Equip."},
    {"Instruments", "Instr."},
    {"Instrument", "Instr."},
    {"Development", "Dev."},
    {"Information", "Info."},
    {"Association", "Assn."},
    {"Semiconductor", "Semicond."},
    {"Products", "Prods."},
    {"Scientific", "Sci."},
    {"Science", "Sci."},
    {"Services", "Svcs."},
    {"Solutions", "Solns."},
    {"Automation", "Autom."},
    {"Networks", "Netw."},
    {"Network", "Netw."},
};

// The postal abbreviations, the words of a street first.
constexpr Abbreviation postal_abbreviations[] = {
    {"Street", "St"},       {"Road", "Rd"},
    {"Avenue", "Ave"},      {"Boulevard", "Blvd"},
    {"Building", "Bldg"},   {"Floor", "Fl"},
    {"Drive", "Dr"},        {"Suite", "Ste"},
    {"Room", "Rm"},         {"Lane", "Ln"},
    {"Highway", "Hwy"},     {"Parkway", "Pkwy"},
    {"Expressway", "Expy"}, {"Place", "Pl"},
    {"Square", "Sq"},       {"Court", "Ct"},
    {"Center", "Ctr"},      {"Centre", "Ctr"},
    {"Tower", "Twr"},       {"Plaza", "Plz"},
    {"Apartment", "Apt"},   {"Number", "No"},
    {"Section", "Sec"},     {"Terrace", "Ter"},
    {"Crescent", "Cres"},   {"Circle", "Cir"},
    {"Industrial", "Ind"},  {"Industry", "Ind"},
    {"District", "Dist"},   {"Estate", "Est"},
    {"Gardens", "Gdns"},    {"Garden", "Gdn"},
    {"Park", "Pk"},         {"Science", "Sci"},
    {"Technology", "Tech"}, {"Development", "Dev"},
    {"Economic", "Econ"},   {"International", "Intl"},
    {"Business", "Bus"},    {"Community", "Comm"},
    {"Village", "Vil"},     {"Township", "Twp"},
    {"County", "Co"},       {"Province", "Prov"},
    {"Mountain", "Mtn"},    {"Headquarters", "HQ"},
    {"Middle", "Mid"},
};

// Compass words, abbreviated in a street ("S 2nd Rd") but not in a place,
// whose name they are part of ("New South Wales").
constexpr Abbreviation compass_abbreviations[] = {
    {"North", "N"}, {"South", "S"}, {"East", "E"}, {"West", "W"}};

// Street names that end in these ("Hauptstrasse", "Joseph-von-Fraunhofer-
// stra\341e" in code page 437, "Schoebroekstraat") end in "str." instead.
constexpr const char *street_endings[] = {"strasse", "stra\341e", "straat"};

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool has_digit(std::string_view word) {
  for (char c : word)
    if (is_digit(c))
      return true;
  return false;
}

bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && text_upper(a) == text_upper(b);
}

// A word of a text: what lies between blanks, and also what follows a
// comma typed without a blank ("Block A,JinFengBuilding"), which is glued
// to the word before it.
struct Word {
  std::string text;
  bool glued = false; // no blank before it
  int group = 0;      // the part of a place line it came from
};
using Words = std::vector<Word>;

Words words_of(std::string_view text, int group = 0) {
  Words words;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(' ', at);
    end = end == std::string_view::npos ? text.size() : end;
    bool glued = false;
    for (size_t start = at; start < end;) {
      size_t comma = text.find(',', start);
      size_t stop = comma == std::string_view::npos || comma + 1 >= end ? end : comma + 1;
      words.push_back({std::string(text.substr(start, stop - start)), glued, group});
      glued = true;
      start = stop;
    }
    at = end + 1;
  }
  return words;
}

std::string joined(const Words &words) {
  std::string out;
  for (const Word &w : words)
    out += (out.empty() || w.glued ? "" : " ") + w.text;
  return out;
}

size_t length(const Words &words) { return joined(words).size(); }

// The abbreviation in the letter case of the word it replaces: all
// capitals, all small letters, or as the table writes it.
std::string in_case_of(std::string_view word, std::string_view as) {
  Text_case letters = text_case_of(word);
  if (letters.capital && !letters.small)
    return text_upper(as);
  if (letters.small && !letters.capital)
    return text_lower(as);
  return std::string(as);
}

// The letters of a word between the punctuation around it.
struct Core {
  size_t start, end;
};
Core core_of(std::string_view word) {
  size_t start = 0, end = word.size();
  while (start < end && !is_letter(word[start]))
    start++;
  while (end > start && !is_letter(word[end - 1]))
    end--;
  return {start, end};
}

std::string_view letters_of(const Word &word, Core core) {
  return std::string_view(word.text).substr(core.start, core.end - core.start);
}

void replace_core(Word *word, Core core, const std::string &as) {
  std::string after = word->text.substr(core.end);
  if (!as.empty() && as.back() == '.' && !after.empty() && after[0] == '.')
    after.erase(0, 1); // "Inc.." would read as damage
  word->text = word->text.substr(0, core.start) + as + after;
}

// Each abbreviation in turn, every word it matches, until the words fit:
// true when they do.
bool abbreviate(Words *words, const Abbreviation *begin, const Abbreviation *end, size_t width) {
  for (const Abbreviation *a = begin; a != end && length(*words) > width; a++)
    for (Word &word : *words) {
      Core core = core_of(word.text);
      std::string_view letters = letters_of(word, core);
      if (same_letters(letters, a->word))
        replace_core(&word, core, in_case_of(letters, a->as));
    }
  return length(*words) <= width;
}

bool shorten_street_endings(Words *words, size_t width) {
  for (Word &word : *words) {
    Core core = core_of(word.text);
    std::string_view letters = letters_of(word, core);
    for (std::string_view ending : street_endings) {
      if (letters.size() < ending.size() ||
          !same_letters(letters.substr(letters.size() - ending.size()), ending))
        continue;
      std::string kept(letters.substr(0, letters.size() - ending.size()));
      bool alone_in_capital = kept.empty() && letters[0] >= 'A' && letters[0] <= 'Z';
      replace_core(&word, core, kept + (alone_in_capital ? "Str." : "str."));
      break;
    }
  }
  return length(*words) <= width;
}

bool postal_abbreviations_fit(Words *words, size_t width) {
  return shorten_street_endings(words, width) ||
         abbreviate(words, std::begin(postal_abbreviations), std::end(postal_abbreviations), width);
}

bool street_abbreviations_fit(Words *words, size_t width) {
  return postal_abbreviations_fit(words, width) ||
         abbreviate(words, std::begin(compass_abbreviations), std::end(compass_abbreviations),
                    width);
}

// Words a kept part must not end in: joining words and lone punctuation.
bool dangles(std::string_view word) {
  for (std::string_view joining : {"and", "of", "the", "for", "de", "&", "-", "/", ",", "+"})
    if (same_letters(word, joining))
      return true;
  return false;
}

// A word that names the number after it ("No 3", "Suite 200"): a street
// line whose later words were left out must not end in one, or it reads as
// if the number had been cut off.
bool names_a_number(std::string_view word) {
  for (std::string_view label :
       {"No",  "No.",  "Nr",  "Nr.", "#",    "Number",   "Suite", "Ste", "Unit",  "Room", "Rm",
        "Apt", "Flat", "Box", "Lot", "Bldg", "Building", "Block", "Blk", "Floor", "Fl",   "Km"})
    if (same_letters(word, label))
      return true;
  return false;
}

// What may not end a text that lost its later words: joining words, and in
// a street line the words that name a number too.
enum class Line_kind { name, street };

// Without what would dangle at the end: a joining word, a comma.
void trim_end(Words *words, Line_kind kind = Line_kind::name) {
  while (!words->empty()) {
    std::string &last = words->back().text;
    while (!last.empty() && std::string_view(",;:-/&(").find(last.back()) != std::string::npos)
      last.pop_back();
    if (!last.empty() && !dangles(last) && !(kind == Line_kind::street && names_a_number(last)))
      return;
    words->pop_back();
  }
}

// The first words while they fit, without what would dangle at their end
// or a bracket left open.
Words first_words(const Words &words, size_t width, Line_kind kind) {
  Words kept;
  for (const Word &w : words) {
    kept.push_back(w);
    if (length(kept) > width) {
      kept.pop_back();
      break;
    }
  }
  trim_end(&kept, kind);
  std::string text = joined(kept);
  size_t open = text.rfind('(');
  if (open != std::string::npos && text.find(')', open) == std::string::npos) {
    Words before = kept;
    while (!before.empty() && length(before) > open)
      before.pop_back();
    trim_end(&before, kind);
    if (!before.empty()) // else the bracket opens inside the first word: it stays
      kept = before;
  }
  return kept;
}

// The first width characters, or fewer so as not to end inside a number;
// a number longer than the whole field is the only one ever cut.
Fitted cut(std::string_view text, size_t width) {
  size_t end = std::min(width, text.size());
  auto inside_number = [&](size_t at) {
    return at > 0 && at < text.size() && is_digit(text[at - 1]) && is_digit(text[at]);
  };
  size_t before = end;
  while (inside_number(before))
    before--;
  if (before > 0)
    end = before;
  while (end > 0 && text[end - 1] == ' ')
    end--;
  return {std::string(text.substr(0, end)), Fit_how::cut, inside_number(end)};
}

// What is left when no abbreviation is enough: the first words, or a cut
// of a first word that alone is too long.
Fitted leave_words_out(const Words &words, size_t width, Line_kind kind) {
  Words kept = first_words(words, width, kind);
  if (kept.empty())
    return cut(joined(words), width);
  return {joined(kept), Fit_how::words_left_out, false};
}

// A place without the words before its postcode that it can spare: the
// parts before the postcode other than the first (the region before the
// city), each whole, the last first; then the first part's words from its
// end but its first word; then that word too, leaving the postcode alone.
Fitted drop_before_postcode(Words words, size_t postcode, size_t width) {
  auto drop = [&](size_t from, size_t to) {
    words.erase(words.begin() + static_cast<long>(from), words.begin() + static_cast<long>(to));
    postcode -= to - from;
    if (from == 0 && !words.empty())
      words[0].glued = false;
  };
  while (postcode > 0 && words[postcode - 1].group != words[0].group && length(words) > width) {
    size_t from = postcode - 1;
    while (from > 0 && words[from - 1].group == words[postcode - 1].group)
      from--;
    drop(from, postcode);
  }
  while (postcode > 1 && length(words) > width)
    drop(postcode - 1, postcode);
  if (postcode == 1 && length(words) > width)
    drop(0, 1);
  Words place(words.begin(), words.begin() + static_cast<long>(postcode));
  trim_end(&place);
  place.insert(place.end(), words.begin() + static_cast<long>(postcode), words.end());
  if (!place.empty())
    place[0].glued = false;
  if (length(place) > width)
    return cut(joined(place), width);
  return {joined(place), Fit_how::words_left_out, false};
}

} // namespace

Fitted fit_name(std::string_view text, size_t width) {
  if (text.size() <= width)
    return {std::string(text)};
  Words words = words_of(text);
  if (abbreviate(&words, std::begin(name_abbreviations), std::end(name_abbreviations), width))
    return {joined(words), Fit_how::abbreviated};
  return leave_words_out(words, width, Line_kind::name);
}

Fitted fit_street(std::string_view text, size_t width) {
  if (text.size() <= width)
    return {std::string(text)};
  Words words = words_of(text);
  if (street_abbreviations_fit(&words, width))
    return {joined(words), Fit_how::abbreviated};
  return leave_words_out(words, width, Line_kind::street);
}

Fitted fit_place(const std::vector<std::string> &parts, size_t width) {
  Words words;
  for (size_t p = 0; p < parts.size(); p++) {
    Words part = words_of(parts[p], static_cast<int>(p));
    words.insert(words.end(), part.begin(), part.end());
  }
  if (length(words) <= width)
    return {joined(words)};
  if (postal_abbreviations_fit(&words, width))
    return {joined(words), Fit_how::abbreviated};
  size_t postcode = words.size();
  while (postcode > 0 && has_digit(words[postcode - 1].text))
    postcode--;
  if (postcode == words.size())
    return leave_words_out(words, width, Line_kind::street);
  return drop_before_postcode(words, postcode, width);
}

Split fit_split(std::string_view text, size_t width) {
  if (text.size() <= width)
    return {std::string(text), ""};
  size_t space = text.rfind(' ', width);
  if (space == std::string_view::npos || space == 0)
    return {std::string(text.substr(0, width)), std::string(text.substr(width))};
  return {std::string(text_trim(text.substr(0, space))),
          std::string(text_trim(text.substr(space)))};
}
