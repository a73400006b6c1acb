// The computer industry's public registries, read for the catalogue import.
//
// Four kinds of list, each read whole from memory into one Registry_list:
//   - the IEEE registration authority's assignments (MA-L oui.txt, MA-M
//     mam.txt, MA-S oui36.txt, IAB iab.txt, or the same lists as CSV):
//     an organisation's name and postal address per assignment;
//   - the USB and PCI ID lists (usb.ids, pci.ids): vendors, each followed
//     by its devices (and their interfaces or subsystems, which we skip),
//     then class sections that list no company (skipped too);
//   - the PnP vendor list (pnp.ids): a three-letter id and a name per line.
// Each vendor, assignment or PnP id is one Registry_company (a company may
// have many); each device line is one Registry_device pointing at the
// company of its vendor line. Texts stay UTF-8 as the lists write them, in
// one store of the list (Registry_list::texts), so that a list of millions
// of short lines costs a few times its size: a device is 16 bytes and its
// name. Each list read adds a Registry_source: its kind, and the version
// its header states (the ID lists' "Version:" line).
//
// The lists are untrusted. A file that is not UTF-8, ends in the middle of
// a line or holds a line of no shape its format knows is an error naming
// FILE:LINE, and the list then adds nothing. A line of a known shape that
// the list's own header does not allow (one blank between an id and its
// name where the syntax gives two, an id in capitals where the list writes
// small letters, a vendor or device or PnP id listed again) is an unusual
// line: one warning, and it is read as the warning says; more than
// REGISTRY_UNUSUAL_MAX of them is an error, for such a file is no list of
// this form. The IEEE lists assign a few blocks to more than one
// organisation; those are kept, each with its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "search/ids.h"
#include "tools/mkdb/catalogue.h"

// In the order a maker's name is taken from them.
enum class Registry { ieee, pci, usb, pnp };
constexpr size_t REGISTRY_COUNT = 4;

// The label of each kind of IEEE block, in the order of search/ids.h's
// IDS_MAC_KINDS, whose names and digits the kinds have: an MA-L block is
// labelled "OUI".
inline constexpr const char *REGISTRY_BLOCK_LABELS[] = {"OUI", "MAM", "MAS", "IAB"};
static_assert(std::size(REGISTRY_BLOCK_LABELS) == std::size(IDS_MAC_KINDS));
// The kind of an IEEE block's label ("MA-M" for "MAM"), or null for a label
// of no block ("PCI", "").
const char *registry_block_kind(std::string_view label);

// Unusual lines one list may hold before it is taken for no list of its form.
constexpr size_t REGISTRY_UNUSUAL_MAX = 100;

// A text of a list: where it is in Registry_list::texts.
struct Registry_text {
  uint32_t offset = 0, length = 0;
};

struct Registry_company {
  Registry registry = Registry::ieee;
  bool withheld = false;    // an IEEE block whose holder is listed as "Private"
  const char *label = "";   // "OUI", "MAM", "MAS", "IAB", "PCI", "USB", "PNP"
  char id[10] = {};         // "001B21", "8086" (small letters), "INT"
  Registry_text name;       // as listed, blanks around it dropped
  Registry_text address[3]; // IEEE only: street; city, region, postcode; country
};

struct Registry_device {
  uint32_t company = 0; // index into Registry_list::companies
  uint16_t id = 0;      // the device id, 0xc52b for "c52b"
  Registry_text name;
};

// One list as read: what it holds and how fresh it is.
struct Registry_source {
  std::string file;
  std::string kind;    // "MA-L", "MA-M", "MA-S", "IAB", "IEEE" (several), "PCI", "USB", "PnP"
  std::string version; // as the list's header states it ("2023.04.10"); empty: none
  std::string dated;   // the file's date ("2022-08-27"), set by whoever loaded it
  size_t companies = 0, devices = 0;
};

struct Registry_list {
  std::vector<Registry_source> sources; // in the order read
  std::vector<Registry_company> companies;
  std::vector<Registry_device> devices;
  std::string texts;                // every text of every list, back to back
  size_t read[REGISTRY_COUNT] = {}; // companies read from each registry

  std::string_view text(Registry_text t) const { return {texts.data() + t.offset, t.length}; }
};

// Reads one list (file names the place for messages): 0, or -1 with the
// errors in diagnostics and list as it was. An IEEE list is told apart as
// text or CSV by its first line.
int registry_read_ieee(const std::string &file, std::string_view bytes, Registry_list *list,
                       Diagnostics *diagnostics);
// registry is Registry::usb or Registry::pci.
int registry_read_ids(const std::string &file, std::string_view bytes, Registry registry,
                      Registry_list *list, Diagnostics *diagnostics);
int registry_read_pnp(const std::string &file, std::string_view bytes, Registry_list *list,
                      Diagnostics *diagnostics);

// Reads the regular file at path whole into *bytes, and its date of last
// change ("2022-08-27", UTC) into *dated: 0, or -1 after an error naming it
// (missing, not a regular file, unreadable, larger than any registry).
int registry_load(const std::string &path, std::string *bytes, std::string *dated,
                  Diagnostics *diagnostics);
