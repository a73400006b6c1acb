// Letter case and blanks, one byte at a time; the Unicode folding, one
// character at a time, from the tables below.
#include "tools/text/text.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "db/cp437.h"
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

Text_case text_case_of(std::string_view text) {
  Text_case found;
  for (char c : text) {
    found.small = found.small || (c >= 'a' && c <= 'z');
    found.capital = found.capital || (c >= 'A' && c <= 'Z');
  }
  return found;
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

std::vector<std::string> text_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (!text_is_blank(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty())
    words.push_back(word);
  return words;
}

namespace {

struct Range {
  char32_t first, last;
};

bool in(const Range *begin, const Range *end, char32_t c) {
  return std::any_of(begin, end, [c](const Range &r) { return c >= r.first && c <= r.last; });
}

// Spaces of every width, the line and paragraph separators among them.
constexpr Range spaces[] = {{0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200A}, {0x2028, 0x2029},
                            {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};

// Controls and the characters that are not seen: C1 controls, soft
// hyphen, zero-width spaces and joiners, direction marks and embeddings,
// the byte order mark.
constexpr Range invisible[] = {{0x0080, 0x009F}, {0x00AD, 0x00AD}, {0x180E, 0x180E},
                               {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F},
                               {0xFEFF, 0xFEFF}};

// Combining marks of any script that join no letter here.
constexpr Range combining[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F}};

// A Latin letter followed by one of these marks is the letter of the same
// place in composed (bases and composed line up, one letter each).
struct Composition {
  char32_t mark;
  const char *bases;
  const char16_t *composed;
};

constexpr Composition compositions[] = {
    {0x0300, "AEINOUWYaeinouwy", u"ÀÈÌǸÒÙẀỲàèìǹòùẁỳ"},                                     // grave
    {0x0301, "ACEGIKLMNOPRSUWYZacegiklmnoprsuwyz", u"ÁĆÉǴÍḰĹḾŃÓṔŔŚÚẂÝŹáćéǵíḱĺḿńóṕŕśúẃýź"}, // acute
    {0x0302, "ACEGHIJOSUWYZaceghijosuwyz", u"ÂĈÊĜĤÎĴÔŜÛŴŶẐâĉêĝĥîĵôŝûŵŷẑ"}, // circumflex
    {0x0303, "AEINOUVYaeinouvy", u"ÃẼĨÑÕŨṼỸãẽĩñõũṽỹ"},                     // tilde
    {0x0304, "AEGIOUYaegiouy", u"ĀĒḠĪŌŪȲāēḡīōūȳ"},                         // macron
    {0x0306, "AEGIOUaegiou", u"ĂĔĞĬŎŬăĕğĭŏŭ"},                             // breve
    {0x0307, "ABCDEFGHIMNOPRSTWXYZabcdefghmnoprstwxyz",
     u"ȦḂĊḊĖḞĠḢİṀṄȮṖṘṠṪẆẊẎŻȧḃċḋėḟġḣṁṅȯṗṙṡṫẇẋẏż"},            // dot above
    {0x0308, "AEHIOUWXYaehiotuwxy", u"ÄËḦÏÖÜẄẌŸäëḧïöẗüẅẍÿ"}, // diaeresis
    {0x030A, "AUauwy", u"ÅŮåůẘẙ"},                           // ring above
    {0x030B, "OUou", u"ŐŰőű"},                               // double acute
    {0x030C, "ACDEGHIKLNORSTUZacdeghijklnorstuz", u"ǍČĎĚǦȞǏǨĽŇǑŘŠŤǓŽǎčďěǧȟǐǰǩľňǒřšťǔž"}, // caron
    {0x0327, "CDEGHKLNRSTcdeghklnrst", u"ÇḐȨĢḨĶĻŅŖŞŢçḑȩģḩķļņŗşţ"},                       // cedilla
    {0x0328, "AEIOUaeiou", u"ĄĘĮǪŲąęįǫų"},                                               // ogonek
};

// The characters that stand for plain ones (fullwidth forms are a range
// of their own, below).
struct Plain {
  char32_t c;
  const char *as;
};

constexpr Plain plains[] = {
    {0x00A8, "\""},     // diaeresis typed alone
    {0x00AF, "-"},      // macron typed alone
    {0x00B3, "3"},      // superscript three (code page 437 has two, not three)
    {0x00B4, "'"},      // acute accent typed alone
    {0x00B8, ","},      // cedilla typed alone
    {0x00B9, "1"},      // superscript one
    {0x00D7, "x"},      // multiplication sign, "960x540"
    {0x02BC, "'"},      // modifier letter apostrophe
    {0x02C6, "^"},      // circumflex typed alone
    {0x02DC, "~"},      // tilde typed alone
    {0x2010, "-"},      // hyphen
    {0x2011, "-"},      // non-breaking hyphen
    {0x2012, "-"},      // figure dash
    {0x2015, "-"},      // horizontal bar
    {0x2018, "'"},      // curly quotes
    {0x2019, "'"},      //
    {0x201A, ","},      // low single quote, often a comma typed wrong
    {0x201B, "'"},      //
    {0x201C, "\""},     //
    {0x201D, "\""},     //
    {0x201E, "\""},     //
    {0x201F, "\""},     //
    {0x2024, "."},      // one dot leader
    {0x2032, "'"},      // prime
    {0x2033, "\""},     // double prime
    {0x2044, "/"},      // fraction slash
    {0x2116, "No"},     // numero sign, "room No13"
    {0x2160, "I"},      // Roman numerals
    {0x2161, "II"},     //
    {0x2162, "III"},    //
    {0x2163, "IV"},     //
    {0x2164, "V"},      //
    {0x2165, "VI"},     //
    {0x2166, "VII"},    //
    {0x2167, "VIII"},   //
    {0x2168, "IX"},     //
    {0x2169, "X"},      //
    {0x3001, ","},      // ideographic comma
    {0x3002, "."},      // ideographic full stop
    {0x3008, "<"},      // CJK brackets
    {0x3009, ">"},      //
    {0x300A, "\""},     //
    {0x300B, "\""},     //
    {0x300C, "\""},     //
    {0x300D, "\""},     //
    {0x300E, "\""},     //
    {0x300F, "\""},     //
    {0x3010, "["},      //
    {0x3011, "]"},      //
    {0x3014, "("},      //
    {0x3015, ")"},      //
    {0x3016, "["},      //
    {0x3017, "]"},      //
    {0x301C, "~"},      // wave dash
    {0x30FB, "\u00b7"}, // katakana middle dot, the middle dot
    {0xFF5F, "("},      // fullwidth white parentheses
    {0xFF60, ")"},      //
    {0xFF61, "."},      // halfwidth ideographic full stop
    {0xFF62, "\""},     // halfwidth corner brackets
    {0xFF63, "\""},     //
    {0xFF64, ","},      // halfwidth ideographic comma
    {0xFF65, "\u00b7"}, // halfwidth katakana middle dot
    {0xFFE0, "\u00a2"}, // fullwidth cent, pound and yen signs
    {0xFFE1, "\u00a3"}, //
    {0xFFE5, "\u00a5"}, //
};

static_assert(std::is_sorted(std::begin(plains), std::end(plains),
                             [](const Plain &a, const Plain &b) { return a.c < b.c; }));

// Cyrillic letters in the Latin letters that spell them (U+0400 to
// U+045F: Russian, Ukrainian, Belarusian, Serbian and Macedonian; the hard
// and soft signs, which have no sound of their own, spell nothing).
constexpr char32_t CYRILLIC_FIRST = 0x0400, CYRILLIC_LAST = 0x045F;
constexpr const char *cyrillic[] = {
    "E", "E", "Dj", "Gj", "Ye", "Dz", "I",  "Yi", "J",  "Lj",   "Nj", "C", "Kj", "I", "U",  "Dz",
    "A", "B", "V",  "G",  "D",  "E",  "Zh", "Z",  "I",  "Y",    "K",  "L", "M",  "N", "O",  "P",
    "R", "S", "T",  "U",  "F",  "Kh", "Ts", "Ch", "Sh", "Shch", "",   "Y", "",   "E", "Yu", "Ya",
    "a", "b", "v",  "g",  "d",  "e",  "zh", "z",  "i",  "y",    "k",  "l", "m",  "n", "o",  "p",
    "r", "s", "t",  "u",  "f",  "kh", "ts", "ch", "sh", "shch", "",   "y", "",   "e", "yu", "ya",
    "e", "e", "dj", "gj", "ye", "dz", "i",  "yi", "j",  "lj",   "nj", "c", "kj", "i", "u",  "dz",
};
static_assert(std::size(cyrillic) == CYRILLIC_LAST - CYRILLIC_FIRST + 1);

constexpr char32_t FULLWIDTH_FIRST = 0xFF01, FULLWIDTH_LAST = 0xFF5E, FULLWIDTH_SHIFT = 0xFEE0;

// The letter that base and mark make, or 0.
char32_t composed(char base, char32_t mark) {
  for (const Composition &row : compositions) {
    if (row.mark != mark)
      continue;
    const char *at = std::char_traits<char>::find(row.bases, strlen(row.bases), base);
    return at != nullptr ? row.composed[at - row.bases] : 0;
  }
  return 0;
}

const char *plain_form(char32_t c) {
  auto at = std::lower_bound(std::begin(plains), std::end(plains), c,
                             [](const Plain &p, char32_t key) { return p.c < key; });
  return at != std::end(plains) && at->c == c ? at->as : nullptr;
}

} // namespace

std::string text_fold_unicode(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    size_t start = at;
    int32_t read = utf8_next(utf8, &at);
    if (read < 0) {
      out += utf8.substr(start, at - start);
      continue;
    }
    char32_t c = static_cast<char32_t>(read);
    bool control = c < 0x20 && c != '\t' && c != '\r' && c != '\n';
    if (control || c == 0x7F || in(std::begin(invisible), std::end(invisible), c))
      continue;
    if (in(std::begin(spaces), std::end(spaces), c)) {
      out += ' ';
    } else if (c >= FULLWIDTH_FIRST && c <= FULLWIDTH_LAST) {
      out += static_cast<char>(c - FULLWIDTH_SHIFT);
    } else if (in(std::begin(combining), std::end(combining), c)) {
      char32_t letter = out.empty() ? 0 : composed(out.back(), c);
      if (letter != 0) {
        out.pop_back();
        utf8_append(letter, &out);
      }
    } else if (const char *as = plain_form(c)) {
      out += as;
    } else if (c >= CYRILLIC_FIRST && c <= CYRILLIC_LAST) {
      out += cyrillic[c - CYRILLIC_FIRST];
    } else {
      out += utf8.substr(start, at - start);
    }
  }
  return out;
}

namespace {

// Punctuation and symbols above U+007F: Latin-1's signs (not its ordinal
// letters, micro sign, superscripts and fractions), the general
// punctuation up to the symbols of U+2BFF (not the super- and subscripts,
// letterlike symbols and number forms), the CJK and fullwidth marks, and
// the pictographs.
constexpr Range punctuation[] = {
    {0x00A1, 0x00A9}, {0x00AB, 0x00B1}, {0x00B4, 0x00B4}, {0x00B6, 0x00B8}, {0x00BB, 0x00BB},
    {0x00BF, 0x00BF}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x2010, 0x206F}, {0x20A0, 0x20CF},
    {0x2190, 0x2BFF}, {0x2E00, 0x2E7F}, {0x3000, 0x3004}, {0x3008, 0x3020}, {0x3030, 0x3030},
    {0x303D, 0x303D}, {0x30FB, 0x30FB}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F}, {0xFF01, 0xFF0F},
    {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65}, {0xFFE0, 0xFFEE}, {0x1F000, 0x1FAFF},
};

} // namespace

bool text_is_punctuation(char32_t c) {
  return in(std::begin(spaces), std::end(spaces), c) ||
         in(std::begin(punctuation), std::end(punctuation), c);
}
