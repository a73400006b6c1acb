// Text helpers the tools share: ASCII letter case and blanks, one set of
// each, so the builder, the importer and the readers of the registries
// agree on what a capital and a blank are.
//
// Letter case follows the index keys (records_key_upper): a-z and A-Z
// only, every other byte as it is, so a text upper-cased here sorts as
// the catalogue's indexes sort it. A blank is a space, a tab, a carriage
// return or a line feed: the characters a line of a list or a field of a
// CSV file may hold between words.
#pragma once

#include <string>
#include <string_view>

// Letter case
std::string text_upper(std::string_view text); // a-z raised, other bytes kept
std::string text_lower(std::string_view text); // A-Z lowered, other bytes kept

// Blanks
bool text_is_blank(char c);
// text without the blanks around it.
std::string_view text_trim(std::string_view text);
// Each run of blanks one space, none around the text.
std::string text_fold_blanks(std::string_view text);
