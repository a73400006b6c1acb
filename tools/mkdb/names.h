// Company names as the importer compares them: the merge key, and the
// countries a name's legal form tells.
//
// Two registry entries are one company when their names have the same key
// (names_key). The key is the name in capitals, accents dropped, every
// space, punctuation mark and symbol of any script a separator; initials
// joined ("S.p.A." is SPA, "I.B.M." IBM) while a dot after a longer word
// separates ("IND.CO.,LTD" is IND CO LTD, "Co.Ltd" CO LTD); apostrophes
// dropped ("Fry's" is FRYS); bracketed notes ("[AMD]", "[SiS]") and
// "(wrong ID)" left out; a few words that lists write in several ways
// made one ("Intl" is INTERNATIONAL, "Labs" LABORATORIES, "Systems" and
// "System" SYSTEMS); then the legal forms at its end dropped, one after
// another, never its first word ("Intel Corp." is INTEL, "Foo GmbH & Co.
// KG" FOO). A name of no letter or digit has the empty key, which merges
// nothing. Letters of other scripts are kept as they are.
//
// The legal forms of some countries only (GmbH, S.r.l., K.K., Sp. z o.o.)
// tell where a company is registered; the English ones (Inc., Ltd,
// Corporation) mostly do not, except Inc., which is American.
#pragma once

#include <bitset>
#include <string>
#include <string_view>

// A set of countries by their ISO 3166 two-letter codes.
constexpr size_t COUNTRY_CODES = 26 * 26;
using Countries = std::bitset<COUNTRY_CODES>;

// The set holding the country of a two-capital code ("DE"), or the empty
// set for anything else.
Countries names_country(std::string_view code);

struct Name_key {
  std::string key;     // "INTEL"; empty for a name of no letter or digit
  Countries countries; // where its legal forms are used; empty: not told
};

Name_key names_key(std::string_view utf8_name);
