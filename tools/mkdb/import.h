// The registry catalogue: the industry's public registries (registry.h)
// made into manufacturers and products.
//
//   Import_sources --import_read--> Registry_list, Alias_table
//                  --import_list--> Record_sink, Import_summary
//
// A maker is every registry company whose name has the same merge key
// (names.h), or a key the alias table (aliases.h) joins to it: a shared
// number does not merge two companies, nor a shared word. A key of four
// letters or fewer is a name many small companies share ("FAST", "ISA"),
// so the merge guard joins its companies only when nothing says they
// differ: their IEEE countries agree where both are known, and where a
// company's country is not known its legal form must allow the other's
// ("FAST Inc" of the US and "FAST Corporation" of Japan stay two, so do
// "Apex NV" and "Apex, Inc."). The alias table can say that such a short
// name is one company wherever it is registered.
//
// A maker's record takes the name users know (the rule is at set_name in
// import.cpp: the ID lists' mixed-case spelling first), fitted to 50
// characters by abbreviations and whole words (fit.h); the most frequent
// IEEE address, each line fitted to 30 without cutting a number; and its
// registry ids as comments, the USB, PCI and PnP ids first. Makers are
// numbered 1, 2, ... in the order of their names, and given in that order,
// then the products in list order: the same lists always give the same
// records.
//
// Every id the registries assign is a product of its maker, so that the
// catalogue alone answers "whose id is this?" (the products' fields are
// 45, 5, 15 and 60 characters: name, platform, type, notes):
//
//   what             name                           platform type           notes
//   IEEE block       "MAC block MA-L 00-1B-21"      MAC      "00-1B-21"     "00-1B-21 00:1B:21 001B21"
//                    "MAC block MA-M 60-95-CE-A"    MAC      "60-95-CE-A"   the same three forms
//                    "MAC block MA-S 70-B3-D5-1D-7" MAC      "70-B3-D5-1D-7"
//                    "MAC block IAB 00-50-C2-7D-5"  MAC      "00-50-C2-7D-5"
//   USB, PCI vendor  "USB vendor 046d"              USB, PCI "046d"         "USB 046d " + the list's name
//   USB, PCI device  its name, to a word boundary   USB, PCI "046d:c52b"    "USB 046d:c52b", then
//                                                                           "..." and the name's rest
//   PnP vendor       "PnP vendor DEL"               PNP      "DEL"          "PNP DEL " + the list's name
//
// So a MAC block is recognised by platform MAC and a name beginning
// IDS_MAC_BLOCK; the kind that follows (MA-L 24 bits, MA-M 28, MA-S and
// IAB 36) and its type, the block's hex digits in pairs joined by hyphens
// (6, 7 or 9 digits: the longest block holding an address wins), say which
// addresses it holds. A block the IEEE lists as "Private" belongs to the
// one maker named IDS_PRIVATE_MAKER; a few blocks the IEEE assigns to
// more than one organisation are a product of each. A vendor id is a
// product of platform USB, PCI or PNP whose type holds no ':' (four small
// hex digits, or a PnP id of three capitals), one per id and list, even
// for a vendor of no devices; a device is platform USB or PCI and type
// "vvvv:dddd", one per id pair. USB and PCI numbers are separate spaces:
// USB 10de and PCI 10de are different makers. The names and kinds are
// search/ids.h's, which reads them back to answer an id.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/ids.h"
#include "tools/mkdb/aliases.h"
#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/registry.h"

struct Import_sources {
  std::vector<std::string> ieee; // text or CSV lists, in this order
  std::string pci, usb, pnp;     // empty: left out
  std::string aliases;           // the user's alias table; empty: none
};

// The lists named, and for each registry not named, its lists at their
// Debian places (ieee-data, hwdata or usb.ids and pci.ids); each one not
// installed is left out with a note in notes.
Import_sources import_installed_sources(const Import_sources &named,
                                        std::vector<std::string> *notes);

// Reads every source into list, and the repository's alias table and the
// user's into aliases: 0, or -1 after errors naming FILE:LINE (every
// source is read, so one run reports each faulty one).
int import_read(const Import_sources &sources, Registry_list *list, Alias_table *aliases,
                Diagnostics *diagnostics);

// How the texts of the records were fitted into their fields.
struct Import_fits {
  size_t abbreviated = 0, words_left_out = 0, cut = 0;
  size_t cut_in_number = 0; // of the cut ones, between two digits
};

struct Import_summary {
  std::vector<Registry_source> sources;
  size_t read[REGISTRY_COUNT] = {};
  size_t makers = 0;
  size_t merged = 0;         // companies that joined a maker made by another
  size_t kept_apart = 0;     // makers the merge guard made of one key beyond its first
  size_t aliases_joined = 0; // companies whose key an alias changed
  // products
  size_t blocks = 0, private_blocks = 0; // IEEE assignments, and of them the "Private" ones
  size_t vendors[REGISTRY_COUNT] = {};   // USB, PCI and PnP vendor ids
  size_t devices[REGISTRY_COUNT] = {};   // USB and PCI devices
  Import_fits names, address_lines;
  size_t comments_cut = 0;
  size_t product_names_split = 0; // device names whose rest went into the notes
  size_t notes_cut = 0;           // of those, rests the notes could not hold whole
  int unmapped = 0;               // characters that became '?'

  size_t products() const;
};

// The makers, then the products, into sink: 0, or -1 when the sink failed
// or there are more makers than codes. company_codes (not null) is given
// the code of the maker of each company of list, in list order.
int import_list(const Registry_list &list, const Alias_table &aliases, Record_sink *sink,
                Import_summary *summary, Diagnostics *diagnostics,
                std::vector<int32_t> *company_codes = nullptr);

// UTF-8 registry text as the records store it: Unicode forms folded
// (text.h), blanks made one, code page 437. unmapped (not null) counts
// the characters that became '?'.
std::string import_text(std::string_view utf8, int *unmapped);

// The summary as printed, one line per subject.
std::vector<std::string> import_summary_lines(const Import_summary &summary);
