// Text helpers the tools share: ASCII letter case, blanks, and the Unicode
// forms that stand for plain characters, one set of each, so the builder,
// the importer and the readers of the registries agree on what a capital,
// a blank and a punctuation mark are.
//
// Letter case follows the index keys (records_key_upper): a-z and A-Z
// only, every other byte as it is, so a text upper-cased here sorts as
// the catalogue's indexes sort it. A blank is a space, a tab, a carriage
// return or a line feed: the characters a line of a list or a field of a
// CSV file may hold between words.
//
// The registries are typed on every keyboard of the world: a name may
// hold a no-break or ideographic space, fullwidth commas and brackets, an
// accent typed as a letter followed by a combining mark, or an invisible
// zero-width space, or be written in Cyrillic. text_fold_unicode writes
// each of these as the plain character it stands for, so that a typed
// blank finds what the list's no-break space separates, a word keeps one
// spelling, and a screen of code page 437 shows a name it can spell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Letter case
std::string text_upper(std::string_view text); // a-z raised, other bytes kept
std::string text_lower(std::string_view text); // A-Z lowered, other bytes kept
// Which ASCII letters a text holds: "Intel" both, "INTEL" capitals only.
struct Text_case {
  bool small = false, capital = false;
};
Text_case text_case_of(std::string_view text);

// Blanks
bool text_is_blank(char c);
// text without the blanks around it.
std::string_view text_trim(std::string_view text);
// Each run of blanks one space, none around the text.
std::string text_fold_blanks(std::string_view text);
// The words of text: what lies between runs of blanks.
std::vector<std::string> text_words(std::string_view text);

// Unicode
// UTF-8 text with every space a space, fullwidth forms, CJK and
// typographic punctuation and spacing accents as their ASCII characters, a
// letter and the combining accents after it as one letter (an accent with
// no letter to join is dropped), Cyrillic letters spelled in Latin ones
// ("Moskva"), and controls and invisible format characters (zero-width
// spaces, soft hyphens, direction marks) dropped. Bytes that are not UTF-8
// are kept as they are.
std::string text_fold_unicode(std::string_view utf8);
// Whether a character above U+007F is a space, a punctuation mark or a
// symbol (a separator between words), not a letter or digit of any script.
bool text_is_punctuation(char32_t c);
