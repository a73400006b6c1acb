#include "search/ids.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Why a text is no id
constexpr char FAULT_EMPTY[] = "nothing to look up";
constexpr char FAULT_LONG[] = "longer than any id";
constexpr char FAULT_NONE[] = "not a MAC, USB, PCI or PnP id";
constexpr char FAULT_MIXED[] = "two kinds of separator in one id";
constexpr char FAULT_HEX[] = "a character that is no hex digit";
constexpr char FAULT_MAC_DIGITS[] =
    "a MAC address has 12 hex digits, a block prefix 6 to 10, an EUI-64 16";
constexpr char FAULT_GROUPS[] = "a MAC address is six groups of two hex digits (a block prefix: "
                                "pairs, the last one digit or two)";
constexpr char FAULT_DOTS[] =
    "with dots, a MAC address is three groups of four hex digits (an EUI-64 four)";
constexpr char FAULT_LIST[] =
    "a USB or PCI id is a vendor and a device of 1 to 4 hex digits each, as 046d:c52b";
constexpr char FAULT_PNP[] = "a PnP id is three letters, as DEL";

constexpr char BLANKS[] = " \t\n\v\f\r";
constexpr char HEX_UPPER[] = "0123456789ABCDEF";
constexpr char HEX_LOWER[] = "0123456789abcdef";

// The key classes of the table: the top byte of a key.
constexpr uint64_t KEY_MAC = 0x10;                    // | the block's digits
constexpr uint64_t KEY_VENDOR[] = {0x20, 0x30, 0x40}; // USB, PCI, PnP: as IDS_VENDOR_NAMES
constexpr uint64_t KEY_DEVICE[] = {0x21, 0x31};       // USB, PCI
constexpr int LIST_USB = 0, LIST_PCI = 1, LIST_PNP = 2;

constexpr uint64_t key_of(uint64_t key_class, uint64_t number) { return key_class << 56 | number; }

// The key of the block of digits hex digits whose prefix is prefix.
constexpr uint64_t block_key_of(int digits, uint64_t prefix) {
  return key_of(KEY_MAC | static_cast<uint64_t>(digits), prefix);
}

// The key of list's vendor or device that id names.
uint64_t listed_key_of(int list, const Id &id) {
  return id.device >= 0
             ? key_of(KEY_DEVICE[list], id.value << 16 | static_cast<uint64_t>(id.device))
             : key_of(KEY_VENDOR[list], id.value);
}

// A PnP id's three characters as one number.
uint64_t pnp_number(const Id &id) {
  uint64_t number = 0;
  for (int i = 0; i < 3; i++)
    number = number << 8 | static_cast<unsigned char>(id.pnp[i]);
  return number;
}

// Each byte's value as a hex digit, -1 for none: one look-up a character,
// as a list of ids is read line by line.
constexpr std::array<int8_t, 256> hex_values = [] {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (int d = 0; d < 16; d++) {
    values[static_cast<unsigned char>(HEX_UPPER[d])] = static_cast<int8_t>(d);
    values[static_cast<unsigned char>(HEX_LOWER[d])] = static_cast<int8_t>(d);
  }
  return values;
}();

int hex_value(char c) { return hex_values[static_cast<unsigned char>(c)]; }

bool all_hex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return hex_value(c) >= 0; });
}

bool starts_folded(std::string_view text, std::string_view start) {
  if (text.size() < start.size())
    return false;
  for (size_t i = 0; i < start.size(); i++)
    if (records_key_upper(text[i]) != records_key_upper(start[i]))
      return false;
  return true;
}

int16_t refuse(Id *id, const char *fault) {
  *id = Id{};
  id->fault = fault;
  return -1;
}

// The groups of hex digits between separators of an address, read in one
// pass: at most GROUPS_MAX of at most four digits each.
constexpr size_t GROUPS_MAX = 8;
struct Groups {
  size_t count = 1;
  uint8_t size[GROUPS_MAX] = {}; // digits of each group
  char digits[4 * GROUPS_MAX];   // all of them, one group after the other
};

// text's groups into *groups: null, or why it is no address: FAULT_HEX for
// a character that is neither a hex digit nor separator, misshapen for too
// many groups or too long a group.
const char *groups_read(std::string_view text, char separator, const char *misshapen,
                        Groups *groups) {
  size_t length = 0;
  for (char c : text) {
    if (c == separator) {
      if (++groups->count > GROUPS_MAX)
        return misshapen;
    } else if (hex_value(c) < 0) {
      return FAULT_HEX;
    } else if (++groups->size[groups->count - 1] > 4) {
      return misshapen;
    } else {
      groups->digits[length++] = c;
    }
  }
  return nullptr;
}

// The digits of an address, a group's added at a time.
struct Digits {
  char at[4 * GROUPS_MAX];
  size_t length = 0;
  void add(const char *digits, size_t count) {
    memcpy(at + length, digits, count);
    length += count;
  }
  std::string_view view() const { return {at, length}; }
};

// A MAC or EUI-64 of these hex digits (6 to 10, 12 or 16). A prefix of 11
// would be written as six groups, which read as a whole address.
int16_t mac_take(std::string_view digits, Id *id) {
  if (!(digits.size() >= 6 && digits.size() <= 10) && digits.size() != 12 && digits.size() != 16)
    return refuse(id, FAULT_MAC_DIGITS);
  *id = Id{};
  id->kind = digits.size() == 16 ? id_eui64 : id_mac;
  id->digits = static_cast<int16_t>(digits.size());
  char *out = id->text;
  for (size_t i = 0; i < digits.size(); i++) {
    id->value = id->value << 4 | static_cast<uint64_t>(hex_value(digits[i]));
    if (i > 0 && i % 2 == 0)
      *out++ = ':';
    *out++ = HEX_UPPER[hex_value(digits[i])];
  }
  return 0;
}

// 00:1b:21:3a:4f:10 and its kin, with separator ':' or '-'.
int16_t grouped_read(std::string_view text, char separator, Id *id) {
  Groups groups;
  if (const char *fault = groups_read(text, separator, FAULT_GROUPS, &groups))
    return refuse(id, fault);
  size_t count = groups.count;
  bool whole = count == 6 || count == 8;
  if (!whole && (count < 3 || count > 5))
    return refuse(id, FAULT_GROUPS);
  Digits digits;
  const char *group = groups.digits;
  for (size_t g = 0; g < count; group += groups.size[g++]) {
    // A whole address may drop a leading zero; a prefix is pairs, but its
    // last group may be the odd digit of a 28- or 36-bit block.
    bool may_be_one = whole || g + 1 == count;
    if (groups.size[g] == 0 || groups.size[g] > 2 || (groups.size[g] == 1 && !may_be_one))
      return refuse(id, FAULT_GROUPS);
    if (whole && groups.size[g] == 1)
      digits.add("0", 1);
    digits.add(group, groups.size[g]);
  }
  return mac_take(digits.view(), id);
}

// 001b.213a.4f10, or an EUI-64 of four groups.
int16_t dotted_read(std::string_view text, Id *id) {
  Groups groups;
  if (const char *fault = groups_read(text, '.', FAULT_DOTS, &groups))
    return refuse(id, fault);
  if (groups.count != 3 && groups.count != 4)
    return refuse(id, FAULT_DOTS);
  for (size_t g = 0; g < groups.count; g++)
    if (groups.size[g] != 4)
      return refuse(id, FAULT_DOTS);
  return mac_take(std::string_view(groups.digits, 4 * groups.count), id);
}

// One number of a USB or PCI id: 0x if it likes, then 1 to 4 hex digits.
int32_t list_number(std::string_view text) {
  if (starts_folded(text, "0x"))
    text.remove_prefix(2);
  if (text.empty() || text.size() > 4 || !all_hex(text))
    return -1;
  int32_t number = 0;
  for (char c : text)
    number = number << 4 | hex_value(c);
  return number;
}

void list_text(int32_t number, char *out) {
  for (int shift = 12; shift >= 0; shift -= 4)
    *out++ = HEX_LOWER[(number >> shift) & 0xF];
}

// vendor, or vendor:device, of the lists kind names.
int16_t list_read(std::string_view text, Id_kinds kind, Id *id) {
  size_t colon = text.find(':');
  int32_t vendor = list_number(text.substr(0, colon));
  int32_t device = colon == std::string_view::npos ? -1 : list_number(text.substr(colon + 1));
  if (vendor < 0 || (colon != std::string_view::npos && device < 0))
    return refuse(id, FAULT_LIST);
  *id = Id{};
  id->kind = kind;
  id->value = static_cast<uint64_t>(vendor);
  id->device = device;
  list_text(vendor, id->text);
  if (device >= 0) {
    id->text[4] = ':';
    list_text(device, id->text + 5);
  }
  return 0;
}

bool pnp_character(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@'; }

int16_t pnp_read(std::string_view text, Id *id) {
  if (text.size() != 3 || !std::all_of(text.begin(), text.end(), pnp_character))
    return refuse(id, FAULT_PNP);
  *id = Id{};
  id->kind = id_pnp;
  for (size_t i = 0; i < 3; i++)
    id->pnp[i] = id->text[i] = records_key_upper(text[i]);
  return 0;
}

// An id without a list's prefix, by its form.
int16_t unprefixed_read(std::string_view text, Id *id) {
  size_t colons = std::count(text.begin(), text.end(), ':');
  size_t hyphens = std::count(text.begin(), text.end(), '-');
  size_t dots = std::count(text.begin(), text.end(), '.');
  if ((colons > 0) + (hyphens > 0) + (dots > 0) > 1)
    return refuse(id, FAULT_MIXED);
  if (text.size() == 3 && std::all_of(text.begin(), text.end(), pnp_character))
    return pnp_read(text, id);
  // A vendor and a device, a vendor in the lists' 0x form, or four digits:
  // too short for any MAC prefix.
  if (colons == 1 || starts_folded(text, "0x") || (text.size() == 4 && all_hex(text)))
    return list_read(text, id_usb_or_pci, id);
  if (dots > 0)
    return dotted_read(text, id);
  if (colons > 0 || hyphens > 0)
    return grouped_read(text, colons > 0 ? ':' : '-', id);
  if (!all_hex(text))
    return refuse(id, FAULT_NONE);
  return mac_take(text, id);
}

} // namespace

// Reading

std::string_view ids_trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(BLANKS);
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

int16_t ids_read(std::string_view text, Id *id) {
  text = ids_trimmed(text);
  if (text.empty())
    return refuse(id, FAULT_EMPTY);
  if (text.size() > IDS_TEXT_MAX)
    return refuse(id, FAULT_LONG);
  static constexpr struct {
    const char *prefix;
    Id_kinds kind;
  } prefixes[] = {{"usb:", id_usb}, {"pci:", id_pci}, {"pnp:", id_pnp}};
  for (const auto &list : prefixes)
    if (starts_folded(text, list.prefix)) {
      std::string_view rest = text.substr(strlen(list.prefix));
      return list.kind == id_pnp ? pnp_read(rest, id) : list_read(rest, list.kind, id);
    }
  return unprefixed_read(text, id);
}

unsigned ids_first_byte(const Id &id) {
  if (id.kind != id_mac && id.kind != id_eui64)
    return 0;
  return static_cast<unsigned>(id.value >> (4 * (id.digits - 2))) & 0xFF;
}

uint64_t ids_prefix(const Id &id, int digits) {
  return id.value >> (4 * (id.digits - std::min<int>(digits, id.digits)));
}

// Names

const char *ids_status_name(Id_status status) {
  static constexpr const char *names[] = {"registered", "private",      "local",
                                          "multicast",  "unregistered", "invalid"};
  return status >= 0 && status < static_cast<int16_t>(std::size(names)) ? names[status] : "";
}

const char *ids_kind_name(Id_kinds kind) {
  static constexpr const char *names[] = {"", "MAC", "EUI-64", "USB", "PCI", "USB or PCI", "PnP"};
  return kind >= 0 && kind < static_cast<int16_t>(std::size(names)) ? names[kind] : "";
}

// The table

namespace {

int16_t mac_kind_named(std::string_view word) {
  for (size_t k = 0; k < std::size(IDS_MAC_KINDS); k++)
    if (word == IDS_MAC_KINDS[k])
      return static_cast<int16_t>(k);
  return -1;
}

// The key of a MAC block product ("MAC block MA-L 00-1B-21", type
// "00-1B-21": as many digits as its kind's blocks have), or 0.
uint64_t block_key(const Product_record &product) {
  std::string_view name(product.name);
  if (strcmp(product.platform, IDS_MAC_PLATFORM) != 0 || !name.starts_with(IDS_MAC_BLOCK))
    return 0;
  name.remove_prefix(strlen(IDS_MAC_BLOCK));
  size_t blank = name.find(' ');
  int16_t kind = mac_kind_named(name.substr(0, blank));
  Id id;
  if (kind < 0 || blank == std::string_view::npos || name.substr(blank + 1) != product.type ||
      ids_read(product.type, &id) == -1 || id.kind != id_mac ||
      id.digits != IDS_MAC_KIND_DIGITS[kind])
    return 0;
  return block_key_of(id.digits, id.value);
}

// The key of a vendor or device product of the lists, or 0.
uint64_t listed_key(const Product_record &product) {
  for (int list = LIST_USB; list <= LIST_PNP; list++) {
    if (strcmp(product.platform, IDS_VENDOR_PLATFORMS[list]) != 0)
      continue;
    Id id;
    if (ids_read(product.type, &id) == -1)
      return 0;
    bool vendor_named = std::string_view(product.name).starts_with(IDS_VENDOR_NAMES[list]);
    if (list == LIST_PNP)
      return id.kind == id_pnp && vendor_named ? key_of(KEY_VENDOR[list], pnp_number(id)) : 0;
    if (id.kind != id_usb_or_pci)
      return 0;
    return id.device >= 0 || vendor_named ? listed_key_of(list, id) : 0;
  }
  return 0;
}

} // namespace

bool Id_table::add(const Product_record &product, Record_number n) {
  Id_entry entry{};
  entry.key = block_key(product);
  if (entry.key == 0)
    entry.key = listed_key(product);
  if (entry.key == 0)
    return false;
  entry.product = n;
  entry.maker = product.manuf_code;
  entry.name_at = static_cast<uint32_t>(names.size());
  names.insert(names.end(), product.name, product.name + strlen(product.name) + 1);
  entries.push_back(entry);
  return true;
}

namespace {

size_t slot_of(uint64_t key, size_t mask) {
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 32) & mask;
}

} // namespace

void Id_table::finish() {
  std::sort(entries.begin(), entries.end(), [](const Id_entry &a, const Id_entry &b) {
    return a.key != b.key ? a.key < b.key : a.product < b.product;
  });
  hosts.clear();
  for (const Id_entry &entry : entries) {
    auto digits = static_cast<int>((entry.key >> 56) - KEY_MAC);
    if (digits > 6 && digits <= IDS_BLOCK_DIGITS[0])
      hosts.push_back(
          static_cast<uint32_t>((entry.key & ((uint64_t{1} << 56) - 1)) >> (4 * (digits - 6))));
  }
  std::sort(hosts.begin(), hosts.end());
  hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
  size_t size = 16;
  while (size < 2 * entries.size())
    size *= 2;
  slots.assign(size, Slot{0, 0});
  for (size_t e = 0, last; e < entries.size(); e = last + 1) {
    last = e;
    while (last + 1 < entries.size() && entries[last + 1].key == entries[e].key)
      last++;
    size_t at = slot_of(entries[e].key, size - 1);
    while (slots[at].first != 0)
      at = (at + 1) & (size - 1);
    slots[at] = {static_cast<uint32_t>(e + 1), static_cast<uint32_t>(last - e + 1)};
  }
}

int16_t Id_table::load(Dfile &products) {
  // Whole records in reads of about 256 KiB.
  constexpr size_t PIECE = (size_t{1} << 18) / sizeof(Product_record);
  int64_t length = products.length();
  if (length < 0 || products.record_size != PRODUCT_RECORD_SIZE)
    return -1;
  auto count =
      static_cast<Record_number>(std::min<int64_t>(length / PRODUCT_RECORD_SIZE, INT32_MAX));
  std::vector<Product_record> piece(PIECE);
  // Room for every product (unused room is never touched, so costs no
  // memory): the vectors then never move while they fill.
  entries.reserve(entries.size() + static_cast<size_t>(count));
  names.reserve(names.size() + static_cast<size_t>(count) * sizeof(Product_record::name));
  int16_t result = 0;
  for (Record_number first = 1; first <= count;) {
    size_t wanted = std::min<size_t>(PIECE, static_cast<size_t>(count - first + 1));
    size_t got = products.read_at(static_cast<int64_t>(first - 1) * PRODUCT_RECORD_SIZE,
                                  piece.data(), wanted * sizeof(Product_record)) /
                 sizeof(Product_record);
    for (size_t i = 0; i < got; i++) {
      records_terminate(piece[i]);
      add(piece[i], first + static_cast<Record_number>(i));
    }
    if (got < wanted) {
      result = -1;
      break;
    }
    first += static_cast<Record_number>(got);
  }
  finish();
  return result;
}

void Id_table::private_maker_find(Index &manuf1, Dfile &manufacturers) {
  private_maker = 0;
  if (index_find_first(manuf1, IDS_PRIVATE_MAKER) < 0)
    return;
  // Names equal in capitals stand together: the one spelt so is among them.
  constexpr int LOOKS = 8;
  for (int look = 0; look < LOOKS; look++) {
    Manuf_record maker;
    if (records_read(manufacturers, manuf1.get(INDEX_CURRENT, 1), maker) == 0 &&
        strcmp(maker.name, IDS_PRIVATE_MAKER) == 0) {
      private_maker = maker.code;
      return;
    }
    if (!index_step(manuf1, INDEX_NEXT))
      return;
  }
}

Id_table::Range Id_table::range(uint64_t key) const {
  if (slots.empty())
    return {};
  size_t mask = slots.size() - 1;
  for (size_t at = slot_of(key, mask); slots[at].first != 0; at = (at + 1) & mask) {
    const Id_entry *first = entries.data() + slots[at].first - 1;
    if (first->key == key)
      return {first, first + slots[at].count};
  }
  return {};
}

Id_table::Range Id_table::block_holding(const Id &id, bool group_cleared) const {
  uint64_t group = group_cleared ? uint64_t{1} << (4 * (id.digits - 2)) : 0;
  auto first_24 = static_cast<uint32_t>((id.value & ~group) >> (4 * (id.digits - 6)));
  bool hosted = std::binary_search(hosts.begin(), hosts.end(), first_24);
  for (int digits : IDS_BLOCK_DIGITS) {
    if (digits > id.digits || (digits > 6 && !hosted))
      continue;
    uint64_t prefix = ids_prefix(id, digits);
    if (group_cleared)
      prefix &= ~(uint64_t{1} << (4 * (digits - 2)));
    Range found = range(block_key_of(digits, prefix));
    if (!found.empty())
      return found;
  }
  return {};
}

int32_t Id_table::blocks_inside(const Id &id) const {
  int32_t inside = 0;
  for (int digits : IDS_BLOCK_DIGITS) {
    if (digits <= id.digits)
      continue;
    int shift = 4 * (digits - id.digits);
    uint64_t low = block_key_of(digits, id.value << shift);
    uint64_t high = block_key_of(digits, (id.value + 1) << shift);
    auto below = [](const Id_entry &entry, uint64_t k) { return entry.key < k; };
    inside += static_cast<int32_t>(std::lower_bound(entries.begin(), entries.end(), high, below) -
                                   std::lower_bound(entries.begin(), entries.end(), low, below));
  }
  return inside;
}

void Id_table::mac_answer(const Id &id, std::vector<Id_answer> *answers) const {
  bool group = ids_group(id), local = ids_local(id);
  // A group address is given out by the holder of its block with the group
  // bit clear; a local one has no holder at all.
  Range holders = local ? Range{} : block_holding(id, group);
  Id_status held = group ? id_multicast : id_registered;
  int32_t longer = id.digits < IDS_BLOCK_DIGITS[0] ? blocks_inside(id) : 0;
  for (const Id_entry *entry = holders.first; entry != holders.last; entry++) {
    Id_status status = held == id_registered && entry->maker == private_maker && private_maker != 0
                           ? id_private
                           : held;
    answers->push_back({status, id.kind, entry, nullptr, longer});
  }
  if (!holders.empty())
    return;
  Range met = group || local ? block_holding(id, false) : Range{};
  Id_status status = group ? id_multicast : local ? id_local : id_unregistered;
  answers->push_back({status, id.kind, nullptr, met.empty() ? nullptr : met.first, longer});
}

void Id_table::list_answer(const Id &id, std::vector<Id_answer> *answers) const {
  if (id.kind == id_pnp) {
    Range found = range(key_of(KEY_VENDOR[LIST_PNP], pnp_number(id)));
    for (const Id_entry *entry = found.first; entry != found.last; entry++)
      answers->push_back({id_registered, id_pnp, entry, nullptr, 0});
    if (found.empty())
      answers->push_back({id_unregistered, id_pnp, nullptr, nullptr, 0});
    return;
  }
  struct List {
    int list;
    Id_kinds kind;
  };
  std::vector<List> lists;
  if (id.kind != id_pci)
    lists.push_back({LIST_USB, id_usb});
  if (id.kind != id_usb)
    lists.push_back({LIST_PCI, id_pci});
  size_t before = answers->size();
  for (const List &list : lists) {
    Range found = range(listed_key_of(list.list, id));
    for (const Id_entry *entry = found.first; entry != found.last; entry++)
      answers->push_back({id_registered, list.kind, entry, nullptr, 0});
  }
  if (answers->size() > before)
    return;
  // No list holds the device: each that knows its vendor says whose it is.
  for (const List &list : lists) {
    Range vendor = id.device >= 0 ? range(key_of(KEY_VENDOR[list.list], id.value)) : Range{};
    if (!vendor.empty())
      answers->push_back({id_unregistered, list.kind, nullptr, vendor.first, 0});
  }
  if (answers->size() == before)
    answers->push_back({id_unregistered, id.kind, nullptr, nullptr, 0});
}

void Id_table::answer(const Id &id, std::vector<Id_answer> *answers) const {
  switch (id.kind) {
  case id_none: answers->push_back({id_invalid, id_none, nullptr, nullptr, 0}); return;
  case id_mac:
  case id_eui64: mac_answer(id, answers); return;
  case id_usb:
  case id_pci:
  case id_usb_or_pci:
  case id_pnp: list_answer(id, answers); return;
  }
}
