// The registry readers: one pass over the lines of a list held in memory,
// each line matched against the shapes its format's own header describes.
// A reader adds straight into the list, and takes back all it added when
// the list turns out to be faulty (Staging).
#include "tools/mkdb/registry.h"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <unordered_map>

#include "db/cp437.h"
#include "db/dfile.h"
#include "tools/mkdb/csv.h"
#include "tools/mkdb/files.h"
#include "tools/text/text.h"

namespace {

// The largest list (oui.txt) is about 5 MB; anything far past that is not
// a registry, and is not taken into memory.
constexpr size_t REGISTRY_BYTES_MAX = 32u << 20;
constexpr size_t ADDRESS_LINES = 3;
constexpr size_t ADDRESS_WIDTH = sizeof(Manuf_record::address1) - 1;
// USB and PCI vendor and device ids have four hex digits.
constexpr size_t ID_VALUES = 1u << 16;

// What separates the parts of a line in the lists' own shapes.
bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }
bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
bool is_small(char c) { return c >= 'a' && c <= 'z'; }

// Tests the first digits characters and says nothing of what follows them; callers that need an
// exact length check the size themselves.
bool hex_run(std::string_view text, size_t digits) {
  if (text.size() < digits)
    return false;
  for (size_t i = 0; i < digits; i++)
    if (!is_hex(text[i]))
      return false;
  return true;
}

std::string place(const std::string &file, long line) { return file + ":" + std::to_string(line); }

// The start of a line as a message quotes it.
std::string quoted_text(std::string_view line) {
  constexpr size_t SHOWN = 40;
  std::string text(line.substr(0, SHOWN));
  for (char &c : text)
    if (c == '\t')
      c = ' ';
  return "\"" + text + (line.size() > SHOWN ? "...\"" : "\"");
}

// Returns -1 so that a reader can record the error and leave in one statement.
int fail(Diagnostics *d, const std::string &where, const std::string &message) {
  d->error(where + ": error: " + message);
  return -1;
}

// UTF-8 throughout and a line end after the last line: 0, or -1 after an
// error at the first place that is neither.
int check_text(const std::string &file, std::string_view bytes, Diagnostics *d) {
  // Columns count characters and not bytes: a two-byte letter moves column by one, because
  // utf8_next steps over the whole character while the loop adds 1.
  long line = 1;
  int column = 1;
  for (size_t at = 0; at < bytes.size(); column++) {
    unsigned char b = static_cast<unsigned char>(bytes[at]);
    if (b == '\n') {
      line++;
      // The loop adds 1 before the next character, which makes the first one on the new line
      // column 1.
      column = 0;
      at++;
    } else if (b < 0x80) {
      at++;
    } else if (utf8_next(bytes, &at) < 0) {
      char hex[8];
      snprintf(hex, sizeof hex, "0x%02X", b);
      return fail(d, place(file, line) + ":" + std::to_string(column),
                  std::string("not UTF-8: byte ") + hex + " is no UTF-8 character");
    }
  }
  // Besides catching a list cut short, this gives every line its LF, which Lines::next relies on.
  // An empty text passes.
  if (!bytes.empty() && bytes.back() != '\n')
    return fail(d, place(file, line),
                "the file ends in the middle of this line (cut short? a list ends with a line"
                " end)");
  return 0;
}

// The lines of a checked text, without their LF or CR LF.
struct Lines {
  std::string_view bytes;
  size_t at = 0;
  long number = 0;

  // Gives a view into bytes and counts the line, so number is that of the line just returned:
  // "a\r\nb\n" gives "a" as 1, "b" as 2, then false.
  bool next(std::string_view *line) {
    if (at >= bytes.size())
      return false;
    // The LF is found each time, because check_text has refused a text whose last line lacks one.
    size_t end = bytes.find('\n', at);
    *line = bytes.substr(at, end - at);
    if (!line->empty() && line->back() == '\r')
      line->remove_suffix(1);
    at = end + 1;
    number++;
    return true;
  }
};

std::string unknown_shape(std::string_view line, const char *expected) {
  return "no line of this list looks like " + quoted_text(line) + " (expected " + expected + ")";
}

// What one list adds to the list being read: given back, whole, unless
// keep() is called.
class Staging {
public:
  Staging(Registry_list *list, const std::string &file, Registry registry, std::string kind)
      : list_(list), registry_(registry), companies_(list->companies.size()),
        devices_(list->devices.size()), texts_(list->texts.size()) {
    source_.file = file;
    source_.kind = std::move(kind);
  }
  ~Staging() {
    if (kept_)
      return;
    list_->companies.resize(companies_);
    list_->devices.resize(devices_);
    list_->texts.resize(texts_);
  }
  Staging(const Staging &) = delete;
  Staging &operator=(const Staging &) = delete;

  Registry_source &source() { return source_; }
  Registry_text text(std::string_view utf8) {
    Registry_text t{static_cast<uint32_t>(list_->texts.size()), static_cast<uint32_t>(utf8.size())};
    list_->texts.append(utf8);
    return t;
  }
  Registry_company &add_company(const char *label, std::string_view id, std::string_view name) {
    Registry_company &c = list_->companies.emplace_back();
    c.registry = registry_;
    c.label = label;
    memcpy(c.id, id.data(), std::min(id.size(), sizeof c.id - 1));
    c.name = text(name);
    return c;
  }
  size_t companies() const { return list_->companies.size() - companies_; }
  int keep() {
    kept_ = true;
    source_.companies = companies();
    source_.devices = list_->devices.size() - devices_;
    list_->read[static_cast<size_t>(registry_)] += source_.companies;
    list_->sources.push_back(std::move(source_));
    return 0;
  }

private:
  Registry_list *list_;
  Registry registry_;
  size_t companies_, devices_, texts_;
  Registry_source source_;
  bool kept_ = false;
};

// The unusual lines of one list: a warning each, and an error past the
// bound.
struct Unusual {
  const std::string &file;
  Diagnostics *d;
  size_t count = 0;

  // 0, or -1 after the error for one too many.
  int warn(long line, const std::string &what) {
    if (++count > REGISTRY_UNUSUAL_MAX)
      return fail(d, place(file, line),
                  "more than " + std::to_string(REGISTRY_UNUSUAL_MAX) +
                      " lines of shapes the list's header does not give, this the last: not a"
                      " list of this form");
    d->warning(place(file, line) + ": warning: " + what);
    return 0;
  }
};

bool is_private(std::string_view name) { return text_upper(name) == "PRIVATE"; }

// ---------------------------------------------------------------- IEEE text

// "00-1B-21   (hex)		Intel Corporate": the prefix without its dashes
// and the name, or false.
bool ieee_hex_line(std::string_view text, std::string *prefix, std::string_view *name) {
  if (text.size() < 8)
    return false;
  for (size_t i = 0; i < 8; i++)
    if (i % 3 == 2 ? text[i] != '-' : !is_hex(text[i]))
      return false;
  std::string_view rest = text_trim(text.substr(8));
  if (!rest.starts_with("(hex)"))
    return false;
  *prefix = text_upper(std::string(text.substr(0, 2)) + std::string(text.substr(3, 2)) +
                       std::string(text.substr(6, 2)));
  *name = text_trim(rest.substr(5));
  return true;
}

// "001B21     (base 16)		..." for a whole MA-L block, or the range of a
// smaller block, "900000-9FFFFF" (MA-M: one more digit) or "F2F000-F2FFFF"
// (MA-S and IAB: three more): the digits the block adds to the prefix, or
// -1 when the line is none of these.
int ieee_base_line(std::string_view text, std::string *digits) {
  size_t end = 0;
  while (end < text.size() && !is_space_or_tab(text[end]))
    end++;
  std::string_view range = text.substr(0, end);
  if (!text_trim(text.substr(end)).starts_with("(base 16)"))
    return -1;
  digits->clear();
  if (range.size() == 6 && hex_run(range, 6))
    return 0;
  if (range.size() != 13 || range[6] != '-' || !hex_run(range, 6) || !hex_run(range.substr(7), 6))
    return -1;
  std::string first = text_upper(range.substr(0, 6)), last = text_upper(range.substr(7));
  size_t same = 0;
  while (same < 6 && first[same] == last[same])
    same++;
  if (first.find_first_not_of('0', same) != std::string::npos ||
      last.find_first_not_of('F', same) != std::string::npos || (same != 1 && same != 3))
    return -1;
  *digits = first.substr(0, same);
  return 0;
}

const char *block_label(size_t digits, bool iab) {
  return digits == 0 ? "OUI" : digits == 1 ? "MAM" : iab ? "IAB" : "MAS";
}

// The kind of a text list, as its header names it ("OUI-28/MA-M Range"),
// the smaller blocks' kinds sought first, else as its first block is.
std::string ieee_kind(std::string_view header, const char *first_label) {
  for (size_t k = std::size(IDS_MAC_KINDS); k-- > 0;)
    if (header.find(IDS_MAC_KINDS[k]) != std::string_view::npos)
      return IDS_MAC_KINDS[k];
  const char *kind = registry_block_kind(first_label != nullptr ? first_label : "");
  return kind != nullptr ? kind : "IEEE";
}

int read_ieee_text(const std::string &file, std::string_view bytes, Registry_list *list,
                   Diagnostics *d) {
  Lines in{bytes};
  std::string_view line;
  std::string header;
  while (in.next(&line) && !line.empty())
    header += std::string(line) + "\n";
  bool iab = header.find("IAB") != std::string::npos;
  Staging staging(list, file, Registry::ieee, "");
  size_t open = SIZE_MAX, lines = 0;
  bool based = false;
  long opened = 0;
  auto close = [&]() {
    if (open != SIZE_MAX && !based)
      return fail(d, place(file, opened), "an assignment without its \"(base 16)\" line");
    open = SIZE_MAX;
    return 0;
  };
  const char *first_label = nullptr;
  std::string prefix, digits;
  std::string_view name;
  while (in.next(&line)) {
    std::string_view text = text_trim(line);
    bool address = open != SIZE_MAX && based && !line.empty() && is_space_or_tab(line[0]);
    if (address && lines < ADDRESS_LINES) {
      list->companies[open].address[lines++] = staging.text(text); // blanks only: empty
    } else if (text.empty()) {
      if (close() < 0)
        return -1;
    } else if (!is_space_or_tab(line[0]) && ieee_hex_line(text, &prefix, &name)) {
      if (close() < 0)
        return -1;
      if (name.empty())
        return fail(d, place(file, in.number), "an assignment without an organisation name");
      Registry_company &block = staging.add_company("OUI", prefix, name);
      block.withheld = is_private(name);
      open = list->companies.size() - 1;
      based = false;
      lines = 0;
      opened = in.number;
    } else if (open != SIZE_MAX && !based && ieee_base_line(text, &digits) == 0) {
      Registry_company &block = list->companies[open];
      memcpy(block.id + strlen(block.id), digits.data(), digits.size());
      block.label = block_label(digits.size(), iab);
      first_label = first_label != nullptr ? first_label : block.label;
      based = true;
    } else {
      return fail(d, place(file, in.number),
                  unknown_shape(line, open == SIZE_MAX ? "\"XX-XX-XX (hex) NAME\""
                                                       : "an address line or an empty line"));
    }
  }
  if (close() < 0)
    return -1;
  staging.source().kind = ieee_kind(header, first_label);
  return staging.keep();
}

// ---------------------------------------------------------------- IEEE CSV

bool is_country(const std::string &word) {
  return word.size() == 2 && is_capital(word[0]) && is_capital(word[1]);
}

// The CSV lists write an address as one text, "STREET CITY REGION CC
// POSTCODE": the country is the last word of two capitals with at most two
// words (the postcode) after it. The words before it fill the first line
// as far as it goes, the rest of them and the postcode the second, the
// country the third.
void split_csv_address(std::string_view text, std::string address[3]) {
  std::vector<std::string> words = text_words(text);
  size_t country = words.size();
  for (size_t i = words.size(); i-- > 0 && words.size() - i <= 3;)
    if (is_country(words[i])) {
      country = i;
      break;
    }
  size_t w = 0;
  for (; w < country && address[0].size() + (w ? 1 : 0) + words[w].size() <= ADDRESS_WIDTH; w++)
    address[0] += (w ? " " : "") + words[w];
  for (; w < words.size(); w++)
    if (w != country)
      address[1] += (address[1].empty() ? "" : " ") + words[w];
  if (country < words.size())
    address[2] = words[country];
}

int read_ieee_csv(const std::string &file, std::string_view bytes, Registry_list *list,
                  Diagnostics *d) {
  Csv_reader csv(bytes);
  Csv_record row;
  Csv_error syntax;
  static const char *const columns[] = {"Registry", "Assignment", "Organization Name",
                                        "Organization Address"};
  int got = csv.next(&row, &syntax);
  bool header = got == 1 && row.fields.size() == std::size(columns);
  for (size_t c = 0; header && c < std::size(columns); c++)
    header = row.fields[c].text == columns[c];
  if (got >= 0 && !header)
    return fail(d, place(file, 1),
                "expected the columns Registry,Assignment,Organization Name,Organization Address");
  Staging staging(list, file, Registry::ieee, "IEEE");
  while (got == 1 && (got = csv.next(&row, &syntax)) == 1) {
    if (row.fields.size() != std::size(columns))
      return fail(d, place(file, row.line),
                  std::to_string(row.fields.size()) + " fields where the header names 4");
    size_t block = 0; // the kind the Registry column names
    while (block < std::size(IDS_MAC_KINDS) && row.fields[0].text != IDS_MAC_KINDS[block])
      block++;
    const std::string &id = row.fields[1].text;
    if (block == std::size(IDS_MAC_KINDS) ||
        id.size() != static_cast<size_t>(IDS_MAC_KIND_DIGITS[block]) || !hex_run(id, id.size()))
      return fail(d, place(file, row.line),
                  "an assignment of no known kind: " + quoted_text(row.fields[0].text + "," + id) +
                      " (MA-L and 6 hex digits, MA-M and 7, MA-S or IAB and 9)");
    std::string_view name = text_trim(row.fields[2].text);
    if (name.empty())
      return fail(d, place(file, row.line), "an assignment without an organisation name");
    std::string &kind = staging.source().kind;
    if (staging.companies() == 0)
      kind = IDS_MAC_KINDS[block];
    else if (kind != IDS_MAC_KINDS[block])
      kind = "IEEE"; // a list of several kinds
    Registry_company &company =
        staging.add_company(REGISTRY_BLOCK_LABELS[block], text_upper(id), name);
    company.withheld = is_private(name);
    std::string address[3];
    split_csv_address(row.fields[3].text, address);
    for (size_t l = 0; l < 3; l++)
      list->companies.back().address[l] = staging.text(address[l]);
  }
  if (got < 0)
    return fail(d, place(file, syntax.line) + ":" + std::to_string(syntax.column), syntax.message);
  return staging.keep();
}

// ---------------------------------------------------------------- USB, PCI

// An id and its name as the lists write them, "8086  Intel Corporation":
// digits hex digits, blanks, a name. *unusual says what the line's header
// would not allow, empty for a line as the header gives it: two spaces
// between, the hex digits small.
bool id_line(std::string_view text, size_t digits, std::string *id, std::string_view *name,
             std::string *unusual = nullptr) {
  if (!hex_run(text, digits) || text.size() <= digits || !is_space_or_tab(text[digits]))
    return false;
  *id = text_lower(text.substr(0, digits));
  *name = text_trim(text.substr(digits));
  if (unusual != nullptr) {
    size_t name_at = text.find(*name, digits);
    if (text.substr(digits, name_at - digits) != "  ")
      *unusual = "its id and name are apart by other than the two spaces the list's syntax gives";
    else if (*id != text.substr(0, digits))
      *unusual = "its id is in capitals where the list writes small letters; read in small ones";
  }
  return !name->empty();
}

// "1028 1f0a  PowerEdge R6515" under a PCI device.
bool subsystem_line(std::string_view text) {
  std::string id;
  std::string_view name;
  // The id and name are thrown away: the line is checked for its shape, and subsystems are not
  // kept.
  return hex_run(text, 4) && text.size() > 5 && text[4] == ' ' &&
         id_line(text.substr(5), 4, &id, &name);
}

// The class sections after the vendors, each introduced by a word in
// capitals ("C 03  Human Interface Device", "HUT 01  Generic Desktop").
constexpr const char *usb_sections[] = {"C",   "AT",  "HID", "R",   "BIAS",
                                        "PHY", "HUT", "L",   "HCC", "VT"};
constexpr const char *pci_sections[] = {"C"};

// Matches any run of capitals followed by a space, known or not, so that a new kind of section can
// be skipped with a warning instead of stopping the import.
bool section_line(std::string_view text, std::string *tag) {
  size_t end = 0;
  while (end < text.size() && is_capital(text[end]))
    end++;
  if (end == 0 || end >= text.size() || text[end] != ' ')
    return false;
  *tag = text.substr(0, end);
  return true;
}

bool known_section(Registry registry, const std::string &tag) {
  if (registry == Registry::usb)
    return std::find(std::begin(usb_sections), std::end(usb_sections), tag) !=
           std::end(usb_sections);
  return std::find(std::begin(pci_sections), std::end(pci_sections), tag) != std::end(pci_sections);
}

// "#\tVersion: 2023.04.10" in the comments that open an ID list: the
// version as it is written, else empty.
std::string header_version(std::string_view comment) {
  comment = text_trim(comment.substr(1));
  constexpr std::string_view tag = "Version:";
  return comment.starts_with(tag) ? std::string(text_trim(comment.substr(tag.size()))) : "";
}

uint16_t id_value(const std::string &id) { return static_cast<uint16_t>(stoul(id, nullptr, 16)); }

// The ids seen under one vendor: a bit each, cleared for the next vendor
// by the ids it holds, not the whole set.
struct Seen_ids {
  std::bitset<ID_VALUES> bits;
  std::vector<uint16_t> set;

  bool add(uint16_t id) {
    if (bits[id])
      return false;
    bits[id] = true;
    set.push_back(id);
    return true;
  }
  void clear() {
    for (uint16_t id : set)
      bits[id] = false;
    set.clear();
  }
};

} // namespace

int registry_read_ids(const std::string &file, std::string_view bytes, Registry registry,
                      Registry_list *list, Diagnostics *d) {
  if (check_text(file, bytes, d) < 0)
    return -1;
  bool usb = registry == Registry::usb;
  const char *label = usb ? "USB" : "PCI";
  Staging staging(list, file, registry, label);
  // a device a line at most: reserved at once, so no growth doubles it
  list->devices.reserve(list->devices.size() +
                        static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')));
  std::vector<std::string> unknown_sections;
  auto vendor_lines = std::make_unique<long[]>(ID_VALUES); // first line of each vendor id, or 0
  auto devices_seen = std::make_unique<Seen_ids>();
  Unusual unusual{file, d};
  size_t vendor = SIZE_MAX;
  bool device_open = false, in_section = false, skipping = false, in_header = true;
  Lines in{bytes};
  std::string_view line, name;
  std::string id, tag, odd;
  while (in.next(&line)) {
    std::string_view text = text_trim(line);
    if (in_header && text.starts_with("#") && staging.source().version.empty())
      staging.source().version = header_version(text);
    if (text.empty() || text[0] == '#')
      continue;
    in_header = false;
    odd.clear();
    if (!is_space_or_tab(line[0]) && id_line(text, 4, &id, &name, &odd)) {
      long &first = vendor_lines[id_value(id)];
      device_open = in_section = false;
      skipping = first != 0;
      if (skipping && unusual.warn(in.number, "the vendor " + id + " again (first at line " +
                                                  std::to_string(first) +
                                                  "); it and its devices are left out") < 0)
        return -1;
      if (!skipping && !odd.empty() && unusual.warn(in.number, "a vendor line, but " + odd) < 0)
        return -1;
      if (skipping)
        continue;
      first = in.number;
      staging.add_company(label, id, name);
      vendor = list->companies.size() - 1;
      devices_seen->clear();
    } else if (!is_space_or_tab(line[0]) && section_line(text, &tag)) {
      if (!known_section(registry, tag) &&
          std::find(unknown_sections.begin(), unknown_sections.end(), tag) ==
              unknown_sections.end()) {
        unknown_sections.push_back(tag);
        d->warning(place(file, in.number) + ": warning: a section \"" + tag +
                   "\" this reader does not know; its lines are skipped");
      }
      in_section = true;
      skipping = false;
      vendor = SIZE_MAX;
    } else if ((in_section || skipping) && is_space_or_tab(line[0])) {
      continue; // a class's subclasses and protocols, or a vendor left out
    } else if (line[0] == '\t' && !is_space_or_tab(line[1]) && vendor != SIZE_MAX &&
               id_line(text, 4, &id, &name, &odd)) {
      device_open = true;
      if (!devices_seen->add(id_value(id))) {
        if (unusual.warn(in.number, "the device " + id + " again under its vendor; left out") < 0)
          return -1;
        continue;
      }
      if (!odd.empty() && unusual.warn(in.number, "a device line, but " + odd) < 0)
        return -1;
      list->devices.push_back({static_cast<uint32_t>(vendor), id_value(id), staging.text(name)});
    } else if (line.starts_with("\t\t") && !is_space_or_tab(line[2]) && device_open &&
               (usb ? id_line(text, 2, &id, &name) : subsystem_line(text))) {
      continue; // an interface or a subsystem of the device above
    } else {
      return fail(d, place(file, in.number),
                  unknown_shape(line, usb ? "a vendor, device, interface, class or comment line"
                                          : "a vendor, device, subsystem, class or comment line"));
    }
  }
  return staging.keep();
}

int registry_read_pnp(const std::string &file, std::string_view bytes, Registry_list *list,
                      Diagnostics *d) {
  if (check_text(file, bytes, d) < 0)
    return -1;
  Staging staging(list, file, Registry::pnp, "PnP");
  Unusual unusual{file, d};
  std::unordered_map<std::string, long> first_lines;
  Lines in{bytes};
  std::string_view line;
  auto id_char = [](char c) {
    return is_capital(c) || is_small(c) || (c >= '0' && c <= '9') || c == '@';
  };
  while (in.next(&line)) {
    std::string_view text = text_trim(line);
    if (text.empty() || text[0] == '#')
      continue;
    std::string_view name = text.size() > 4 ? text_trim(text.substr(3)) : "";
    if (is_space_or_tab(line[0]) || text.size() < 5 || !id_char(text[0]) || !id_char(text[1]) ||
        !id_char(text[2]) || !is_space_or_tab(text[3]) || name.empty())
      return fail(d, place(file, in.number),
                  unknown_shape(line, "a three-letter id, a tab and a name"));
    std::string_view typed = text.substr(0, 3);
    std::string id = text_upper(typed);
    auto [first, added] = first_lines.try_emplace(id, in.number);
    std::string odd = !added ? "the id " + id + " again (first at line " +
                                   std::to_string(first->second) + "); left out"
                      : id != typed
                          ? "the id " + std::string(typed) +
                                " in small letters, which a display cannot send; read as " + id
                      : !std::all_of(id.begin(), id.end(), is_capital)
                          ? "the id " + id + " has a character other than the letters A to Z"
                      : text.substr(3, name.data() - text.data() - 3) != "\t"
                          ? std::string("its id and name are apart by other than the one tab the"
                                        " list writes")
                          : "";
    if (!odd.empty() && unusual.warn(in.number, odd) < 0)
      return -1;
    if (added)
      staging.add_company("PNP", id, name);
  }
  return staging.keep();
}

const char *registry_block_kind(std::string_view label) {
  for (size_t k = 0; k < std::size(REGISTRY_BLOCK_LABELS); k++)
    if (label == REGISTRY_BLOCK_LABELS[k])
      return IDS_MAC_KINDS[k];
  return nullptr;
}

int registry_read_ieee(const std::string &file, std::string_view bytes, Registry_list *list,
                       Diagnostics *d) {
  // Comes before the choice of format, since both readers expect valid UTF-8 and the text reader
  // also needs the final line end.
  if (check_text(file, bytes, d) < 0)
    return -1;
  // The opening bytes decide and not the file name, so a list may be called anything.
  if (bytes.starts_with("Registry,"))
    return read_ieee_csv(file, bytes, list, d);
  if (bytes.starts_with("OUI"))
    return read_ieee_text(file, bytes, list, d);
  return fail(d, place(file, 1),
              "not an IEEE assignment list (the text lists begin \"OUI\", the CSV lists"
              " \"Registry,\")");
}

int registry_load(const std::string &path, std::string *bytes, std::string *dated, Diagnostics *d) {
  FILE *file = file_open_regular(path.c_str());
  if (file == nullptr) {
    d->error(files_open_problem(path, errno, "lists"));
    return -1;
  }
  struct stat status;
  char day[16] = "";
  struct tm utc;
  if (fstat(fileno(file), &status) == 0 && gmtime_r(&status.st_mtime, &utc) != nullptr)
    strftime(day, sizeof day, "%Y-%m-%d", &utc);
  *dated = day;
  bytes->clear();
  char block[1 << 16];
  size_t got;
  while (bytes->size() <= REGISTRY_BYTES_MAX && (got = fread(block, 1, sizeof block, file)) > 0)
    bytes->append(block, got);
  bool failed = ferror(file) != 0;
  int saved = errno;
  fclose(file);
  if (failed)
    return fail(d, path, std::string("cannot read it: ") + strerror(saved));
  if (bytes->size() > REGISTRY_BYTES_MAX)
    return fail(d, path, "more than 32 MiB: no registry is this large");
  return 0;
}
