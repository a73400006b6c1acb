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
// company of its vendor line. Texts stay UTF-8 as the lists write them.
// Each list read adds a Registry_source: its kind, and the version its
// header states (the ID lists' "Version:" line).
//
// The lists are untrusted: a file that is not UTF-8, ends in the middle of
// a line or holds a line of no shape its format knows is an error naming
// FILE:LINE, and the list then adds nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mkdb/catalogue.h"

// In the order a maker's name is taken from them.
enum class Registry { ieee, pci, usb, pnp };
constexpr size_t REGISTRY_COUNT = 4;

struct Registry_company {
  Registry registry;
  const char *label;      // "OUI", "MAM", "MAS", "IAB", "PCI", "USB", "PNP"
  std::string id;         // "001B21", "8086" (lower case), "INT"
  std::string name;       // as listed, blanks around it dropped
  std::string address[3]; // IEEE only: street; city, region, postcode; country
};

struct Registry_device {
  const char *platform; // "USB" or "PCI"
  size_t company;       // index into Registry_list::companies
  std::string device_id;
  std::string name;
};

// One list as read: what it holds and how fresh it is.
struct Registry_source {
  std::string file;
  std::string kind;    // "MA-L", "MA-M", "MA-S", "IAB", "PCI", "USB", "PnP"
  std::string version; // as the list's header states it ("2023.04.10"); empty: none
  std::string dated;   // the file's date ("2022-08-27"), set by whoever loaded it
  size_t companies = 0, devices = 0;
};

struct Registry_list {
  std::vector<Registry_source> sources; // in the order read
  std::vector<Registry_company> companies;
  std::vector<Registry_device> devices;
  size_t read[REGISTRY_COUNT] = {}; // companies read from each registry
  size_t private_left_out = 0;      // IEEE assignments listed as "Private"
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
