// The registry catalogue: the industry's public registries (registry.h)
// made into manufacturers and products.
//
//   Import_sources --import_read--> Registry_list --import_list--> Record_sink
//                                                       \--> Import_summary
//
// A maker is every registry company whose name has the same key
// (import_name_key): letter case, accents, punctuation and blanks, and the
// legal-form words at its end, do not count; a shared number does not
// merge two companies, nor a shared word. Its record takes the name of the
// first registry that knows it (IEEE, PCI, USB, PnP), its most frequent
// spelling there; the most frequent IEEE address; and its registry ids as
// comments. Each USB or PCI device line is a product of its vendor's maker.
// Makers are numbered 1, 2, ... in the order of their names, and given in
// that order, then the products in list order: the same lists always give
// the same records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/registry.h"

struct Import_sources {
  std::vector<std::string> ieee; // text or CSV lists, in this order
  std::string pci, usb, pnp;     // empty: left out
};

// The lists named, and for each registry not named, its lists at their
// Debian places (ieee-data, hwdata or usb.ids and pci.ids); each one not
// installed is left out with a note in notes.
Import_sources import_installed_sources(const Import_sources &named,
                                        std::vector<std::string> *notes);

// Reads every source into list: 0, or -1 after errors naming FILE:LINE
// (every source is read, so one run reports each faulty one).
int import_read(const Import_sources &sources, Registry_list *list, Diagnostics *diagnostics);

struct Import_summary {
  size_t read[REGISTRY_COUNT] = {};
  size_t private_left_out = 0;
  size_t makers = 0;
  size_t merged = 0; // companies that joined a maker made by another
  size_t usb_products = 0, pci_products = 0;
  size_t names_cut = 0, address_lines_cut = 0, comments_cut = 0, product_names_cut = 0;
  int unmapped = 0; // characters that became '?'
};

// The makers, then the products, into sink: 0, or -1 when the sink failed
// or there are more makers than codes.
int import_list(const Registry_list &list, Record_sink *sink, Import_summary *summary,
                Diagnostics *diagnostics);

// The merge key of a name: upper case, accents dropped, dots and
// apostrophes dropped ("S.p.A." is "SPA"), other punctuation and blanks one
// space, then the legal-form words at its end dropped, never its first
// word: "INTEL" for "Intel Corp.", "Intel Corporation" and "INTEL CORP".
std::string import_name_key(std::string_view name);

// The summary as printed, one line per subject.
std::vector<std::string> import_summary_lines(const Import_summary &summary);
