// Ids: what an identifier a user holds is, and whose. A MAC address (or the
// prefix of a block of them, or an EUI-64), a USB or PCI vendor or device
// id, or a PnP (EDID) id, read in the notations users meet, and answered
// from the catalogue, where every id the registries assign is a product of
// its maker (the import writes them so; the names and types below).
//
// Notations (any letter case; blanks around the text do not count):
//
//   MAC address   00:1b:21:3a:4f:10  00-1B-21-3A-4F-10  001b.213a.4f10  001B213A4F10
//                 (six groups of one or two digits: 0:1b:21:3a:4f:10 too)
//   block prefix  00-1B-21  00:1B:21  001B21 (MA-L, 6 digits), 60-95-CE-A (MA-M, 7),
//                 70-B3-D5-1D-7 (MA-S and IAB, 9): pairs, the last group
//                 one digit or two; any prefix of 6 to 10 digits
//   EUI-64        eight groups with ':' or '-', four of four digits with '.',
//                 or 16 digits: looked up by its first bits, as an address
//   USB, PCI      046d:c52b  0x046D:0xC52B  usb:046d:c52b  pci:8086:1533,
//                 a vendor alone: usb:046d  pci:10de  10de  (1 to 4 digits
//                 each); without usb: or pci: the id is of either list
//   PnP           DEL  del  pnp:DEL  (three letters; '@' as the lists have)
//
// An address (or prefix) is held by the longest registered block whose
// digits begin it: 9 digits (MA-S, IAB), then 7 (MA-M), then 6 (MA-L); a
// block the IEEE assigned to several organisations answers each of them.
// The two low bits of the first byte say more than any block: 01, the group
// bit, makes it a multicast address (it names a group, not a device);
// 02, the local bit, a locally administered one (randomised, or assigned by
// its network), which has no maker even when its first bits match a block.
//
// An Id_table holds the catalogue's id products, sorted by one key each
// (what kind of id, and its number) and found by a hash of it, built by one
// pass over products.dat: its size is bounded by the catalogue, and an
// answer takes a look-up or three. It answers with the entries that hold
// the id; the maker's record (name, address) is the caller's to read by the
// entry's maker code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "db/dfile.h"
#include "db/index.h"
#include "db/records.h"

// How the catalogue writes its ids (the importer's half of the contract)
inline constexpr char IDS_MAC_PLATFORM[] = "MAC";
inline constexpr char IDS_MAC_BLOCK[] = "MAC block "; // then the kind, a blank, the type
inline constexpr const char *IDS_MAC_KINDS[] = {"MA-L", "MA-M", "MA-S", "IAB"};
inline constexpr int IDS_MAC_KIND_DIGITS[] = {6, 7, 9, 9};
inline constexpr const char *IDS_VENDOR_NAMES[] = {"USB vendor ", "PCI vendor ", "PnP vendor "};
inline constexpr const char *IDS_VENDOR_PLATFORMS[] = {"USB", "PCI", "PNP"};
inline constexpr char IDS_PRIVATE_MAKER[] = "Private: holders withheld by the IEEE";

inline constexpr size_t IDS_TEXT_MAX = 64;           // longer is no id of any kind
inline constexpr int IDS_BLOCK_DIGITS[] = {9, 7, 6}; // block lengths, longest first

// What a text is read as
enum Id_kinds : int16_t {
  id_none,       // not an id
  id_mac,        // an EUI-48 address, or a prefix of one
  id_eui64,      // an EUI-64
  id_usb,        // a USB vendor or device id
  id_pci,        // a PCI one
  id_usb_or_pci, // a vendor or device id of either list
  id_pnp,        // a PnP (EDID) vendor id
};

struct Id {
  Id_kinds kind = id_none;
  int16_t digits = 0;          // MAC, EUI-64: the hex digits given (6 to 10, 12, 16)
  uint64_t value = 0;          // MAC, EUI-64: those digits as a number; USB, PCI: the vendor
  int32_t device = -1;         // USB, PCI: the device; -1 for a vendor alone
  char pnp[4] = {};            // PnP: the three characters, capitals
  char text[24] = {};          // normalised: 00:1B:21:3A:4F:10, 60:95:CE:A, 046d:c52b, DEL
  const char *fault = nullptr; // not an id: why, in a few words
};

// Reading
// text without the blanks around it, which no id counts.
std::string_view ids_trimmed(std::string_view text);
// text as an id into *id: 0, or -1 with id->kind id_none and id->fault set.
int16_t ids_read(std::string_view text, Id *id);
// MAC, EUI-64: the first byte of the address, and whether its group (01)
// or local (02) bit is set.
unsigned ids_first_byte(const Id &id);
inline bool ids_group(const Id &id) { return (ids_first_byte(id) & 1) != 0; }
inline bool ids_local(const Id &id) { return (ids_first_byte(id) & 2) != 0; }
// MAC, EUI-64: the first digits of the address as a number (digits at most
// id.digits).
uint64_t ids_prefix(const Id &id, int digits);

// The table
// What a lookup may answer
enum Id_status : int16_t {
  id_registered,   // a block, device or vendor of the lists holds it
  id_private,      // a block whose holder the IEEE withholds
  id_local,        // the local bit: no maker
  id_multicast,    // the group bit: an address of a group, not of a device
  id_unregistered, // well formed, in no block and no list
  id_invalid,      // not an id
};
const char *ids_status_name(Id_status status); // "registered", ...
const char *ids_kind_name(Id_kinds kind);      // "MAC", "EUI-64", "USB", ...

// One id product of the catalogue
struct Id_entry {
  uint64_t key;          // the kind of id in the top byte, its number below
  Record_number product; // in products.dat
  int32_t maker;         // the product's manuf_code
  uint32_t name_at;      // of its name in the table's names (Id_table::name)
};

struct Id_answer {
  Id_status status;
  Id_kinds kind;         // of the list answering (USB or PCI for an id of either)
  const Id_entry *entry; // the block, device or vendor holding the id, or null
  // Told of beside the status: the block a local or multicast address's
  // bits match, or the vendor of a device no list holds; or null.
  const Id_entry *met;
  int32_t longer; // a prefix: the longer blocks inside it
};

class Id_table {
public:
  int32_t private_maker = 0; // the code of IDS_PRIVATE_MAKER's maker; 0: none

  // Building
  // Takes product (record n, terminated) when it is an id product of the
  // catalogue: whether it was.
  bool add(const Product_record &product, Record_number n);
  // Sorts what was added; look-ups need it.
  void finish();
  // Every product of products, read in large pieces, then finish: 0, or -1
  // when the file could not be read to its end (what was read is kept).
  int16_t load(Dfile &products);
  // The code of the maker named IDS_PRIVATE_MAKER, found by name in manuf1,
  // into private_maker (0 when there is none).
  void private_maker_find(Index &manuf1, Dfile &manufacturers);
  size_t size() const { return entries.size(); }
  // The product's name of entry: "MAC block MA-L 00-1B-21", a device's.
  const char *name(const Id_entry &entry) const { return names.data() + entry.name_at; }

  // Answering
  // The answers to id in order, at least one: every holder of a MAC's
  // longest block; for USB or PCI each list holding it (USB first), else
  // each that knows its vendor; for an id that is none, id_invalid.
  void answer(const Id &id, std::vector<Id_answer> *answers) const;

private:
  std::vector<Id_entry> entries; // by key, then record number
  std::vector<char> names;       // the entries' names, each ending with a NUL
  // The first 24 bits of every block longer than them, in order: an address
  // whose first 24 bits are none of these is held by an MA-L or by nothing,
  // which one look-up answers.
  std::vector<uint32_t> hosts;
  // The first entry of each key and how many have it, placed by the key's
  // hash: a look-up reads about one slot and the entries it answers with,
  // whatever the size of the table.
  struct Slot {
    uint32_t first; // entry + 1; 0: empty
    uint32_t count;
  };
  std::vector<Slot> slots; // a power of two of them, at most half full

  struct Range {
    const Id_entry *first = nullptr, *last = nullptr;
    bool empty() const { return first == last; }
  };
  Range range(uint64_t key) const;
  // The longest block holding the address id, its first byte's group bit
  // cleared when group_cleared is set; empty for none.
  Range block_holding(const Id &id, bool group_cleared) const;
  // Blocks longer than the prefix id whose digits it begins.
  int32_t blocks_inside(const Id &id) const;
  void mac_answer(const Id &id, std::vector<Id_answer> *answers) const;
  void list_answer(const Id &id, std::vector<Id_answer> *answers) const;
};
