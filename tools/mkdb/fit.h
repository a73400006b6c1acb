// Registry texts fitted into the catalogue's fixed fields (a name of 50
// characters, address lines of 30, a product name of 45) without cutting
// a word, a house number or a postcode.
//
// Texts are code page 437 here, one byte a character, blanks folded. A
// text longer than its field is first abbreviated, word by word in the
// order of a table (a company name by its legal forms and common words,
// "Corporation" Corp., "International" Intl; an address by the postal
// abbreviations, "Street" St, "Building" Bldg, "-strasse" -str.), each
// word in the letter case it had; then whole words are left out: the last
// words of a name or a street line, the words of a place just before its
// postcode (the region before the city). Only a single word longer than
// the whole field is ever cut, and that is counted as a cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class Fit_how {
  whole,          // it fitted as it was
  abbreviated,    // it fits with abbreviations
  words_left_out, // abbreviated, and whole words left out
  cut,            // a word longer than the field, cut
};

struct Fitted {
  std::string text;
  Fit_how how = Fit_how::whole;
  bool cut_in_number = false; // the cut fell between two digits
};

// A company name.
Fitted fit_name(std::string_view text, size_t width);
// The street line of an address.
Fitted fit_street(std::string_view text, size_t width);
// A city, region and postcode line, in the parts the list wrote apart
// (the IEEE text lists put two blanks between city, region and postcode;
// a line of one part is fitted by its words alone). The postcode is the
// run of words with a digit at its end ("Tokyo 104-0031", "London SW1A
// 1AA"); a line without one is fitted as a street line is.
Fitted fit_place(const std::vector<std::string> &parts, size_t width);

// text as the first width characters that end a word, and the rest: a
// product name whose rest goes into its notes. rest is empty when text
// fits; a first word longer than width is cut.
struct Split {
  std::string head, rest;
};
Split fit_split(std::string_view text, size_t width);
