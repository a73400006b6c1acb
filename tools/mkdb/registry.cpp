// The registry readers: one pass over the lines of a list held in memory,
// each line matched against the shapes its format's own header describes.
#include "tools/mkdb/registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "db/cp437.h"
#include "db/dfile.h"
#include "tools/mkdb/csv.h"
#include "tools/text/text.h"

namespace {

// The largest list (oui.txt) is about 5 MB; anything far past that is not
// a registry, and is not taken into memory.
constexpr size_t REGISTRY_BYTES_MAX = 32u << 20;
constexpr size_t ADDRESS_LINES = 3;
constexpr size_t ADDRESS_WIDTH = sizeof(Manuf_record::address1) - 1;

// What separates the parts of a line in the lists' own shapes.
bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }
bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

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
std::string quoted(std::string_view line) {
  constexpr size_t SHOWN = 40;
  std::string text(line.substr(0, SHOWN));
  for (char &c : text)
    if (c == '\t')
      c = ' ';
  return "\"" + text + (line.size() > SHOWN ? "...\"" : "\"");
}

int fail(Diagnostics *d, const std::string &where, const std::string &message) {
  d->error(where + ": error: " + message);
  return -1;
}

// UTF-8 throughout and a line end after the last line: 0, or -1 after an
// error at the first place that is neither.
int check_text(const std::string &file, std::string_view bytes, Diagnostics *d) {
  long line = 1;
  int column = 1;
  for (size_t at = 0; at < bytes.size(); column++) {
    unsigned char b = static_cast<unsigned char>(bytes[at]);
    if (b == '\n') {
      line++;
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

  bool next(std::string_view *line) {
    if (at >= bytes.size())
      return false;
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
  return "no line of this list looks like " + quoted(line) + " (expected " + expected + ")";
}

Registry_source new_source(const std::string &file, std::string kind, std::string version = {}) {
  Registry_source source;
  source.file = file;
  source.kind = std::move(kind);
  source.version = std::move(version);
  return source;
}

// Adds what one list gave, its devices' company numbers moved past the
// companies already there.
void list_append(Registry_list *list, Registry registry, Registry_source source,
                 std::vector<Registry_company> *companies, std::vector<Registry_device> *devices,
                 size_t privates) {
  size_t base = list->companies.size();
  source.companies = companies->size();
  source.devices = devices->size();
  list->sources.push_back(std::move(source));
  list->read[static_cast<size_t>(registry)] += companies->size();
  list->private_left_out += privates;
  for (Registry_company &c : *companies)
    list->companies.push_back(std::move(c));
  for (Registry_device &dev : *devices) {
    dev.company += base;
    list->devices.push_back(std::move(dev));
  }
}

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

// The kind of a text list, as its header names it ("OUI-28/MA-M Range"),
// else as its first block is.
std::string ieee_kind(std::string_view header, const std::vector<Registry_company> &blocks) {
  for (const char *kind : {"IAB", "MA-S", "MA-M", "MA-L"})
    if (header.find(kind) != std::string_view::npos)
      return kind;
  if (blocks.empty())
    return "IEEE";
  std::string_view label = blocks[0].label;
  return label == "MAM" ? "MA-M" : label == "MAS" ? "MA-S" : label == "IAB" ? "IAB" : "MA-L";
}

int read_ieee_text(const std::string &file, std::string_view bytes, Registry_list *list,
                   Diagnostics *d) {
  Lines in{bytes};
  std::string_view line;
  std::string header;
  while (in.next(&line) && !line.empty())
    header += std::string(line) + "\n";
  bool iab = header.find("IAB") != std::string::npos;
  std::vector<Registry_company> found;
  std::vector<bool> privates;
  size_t open = SIZE_MAX, lines = 0;
  bool based = false;
  long opened = 0;
  auto close = [&]() {
    if (open != SIZE_MAX && !based)
      return fail(d, place(file, opened), "an assignment without its \"(base 16)\" line");
    open = SIZE_MAX;
    return 0;
  };
  std::string prefix, digits;
  std::string_view name;
  while (in.next(&line)) {
    std::string_view text = text_trim(line);
    bool address = open != SIZE_MAX && based && !line.empty() && is_space_or_tab(line[0]);
    if (address && lines < ADDRESS_LINES) {
      found[open].address[lines++] = text_fold_blanks(text); // blanks only: an empty line
    } else if (text.empty()) {
      if (close() < 0)
        return -1;
    } else if (!is_space_or_tab(line[0]) && ieee_hex_line(text, &prefix, &name)) {
      if (close() < 0)
        return -1;
      if (name.empty())
        return fail(d, place(file, in.number), "an assignment without an organisation name");
      found.push_back({Registry::ieee, "OUI", prefix, std::string(name), {}});
      privates.push_back(is_private(name));
      open = found.size() - 1;
      based = false;
      lines = 0;
      opened = in.number;
    } else if (open != SIZE_MAX && !based && ieee_base_line(text, &digits) == 0) {
      found[open].id += digits;
      found[open].label = digits.empty() ? "OUI" : digits.size() == 1 ? "MAM" : iab ? "IAB" : "MAS";
      based = true;
    } else {
      return fail(d, place(file, in.number),
                  unknown_shape(line, open == SIZE_MAX ? "\"XX-XX-XX (hex) NAME\""
                                                       : "an address line or an empty line"));
    }
  }
  if (close() < 0)
    return -1;
  std::vector<Registry_company> companies;
  for (size_t i = 0; i < found.size(); i++)
    if (!privates[i])
      companies.push_back(std::move(found[i]));
  std::vector<Registry_device> none;
  Registry_source source = new_source(file, ieee_kind(header, found));
  list_append(list, Registry::ieee, source, &companies, &none, found.size() - companies.size());
  return 0;
}

// ---------------------------------------------------------------- IEEE CSV

struct Csv_block {
  const char *registry;
  const char *label;
  size_t digits;
};

constexpr Csv_block csv_blocks[] = {
    {"MA-L", "OUI", 6}, {"MA-M", "MAM", 7}, {"MA-S", "MAS", 9}, {"IAB", "IAB", 9}};

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (text_is_blank(c)) {
      if (!word.empty())
        words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty())
    words.push_back(word);
  return words;
}

bool is_country(const std::string &word) {
  return word.size() == 2 && is_capital(word[0]) && is_capital(word[1]);
}

// The CSV lists write an address as one text, "STREET CITY REGION CC
// POSTCODE": the country is the last word of two capitals with at most two
// words (the postcode) after it. The words before it fill the first line
// as far as it goes, the rest of them and the postcode the second, the
// country the third.
void split_csv_address(std::string_view text, std::string address[3]) {
  std::vector<std::string> words = words_of(text);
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
  std::vector<Registry_company> companies;
  size_t privates = 0;
  Registry_source source = new_source(file, "IEEE");
  while (got == 1 && (got = csv.next(&row, &syntax)) == 1) {
    if (row.fields.size() != std::size(columns))
      return fail(d, place(file, row.line),
                  std::to_string(row.fields.size()) + " fields where the header names 4");
    const Csv_block *block = nullptr;
    for (const Csv_block &b : csv_blocks)
      if (row.fields[0].text == b.registry)
        block = &b;
    const std::string &id = row.fields[1].text;
    if (block == nullptr || id.size() != block->digits || !hex_run(id, id.size()))
      return fail(d, place(file, row.line),
                  "an assignment of no known kind: " + quoted(row.fields[0].text + "," + id) +
                      " (MA-L and 6 hex digits, MA-M and 7, MA-S or IAB and 9)");
    std::string_view name = text_trim(row.fields[2].text);
    if (name.empty())
      return fail(d, place(file, row.line), "an assignment without an organisation name");
    if (companies.empty() && privates == 0)
      source.kind = block->registry;
    else if (source.kind != block->registry)
      source.kind = "IEEE"; // a list of several kinds
    if (is_private(name)) {
      privates++;
      continue;
    }
    Registry_company company{Registry::ieee, block->label, text_upper(id), std::string(name), {}};
    split_csv_address(row.fields[3].text, company.address);
    companies.push_back(std::move(company));
  }
  if (got < 0)
    return fail(d, place(file, syntax.line) + ":" + std::to_string(syntax.column), syntax.message);
  std::vector<Registry_device> none;
  list_append(list, Registry::ieee, source, &companies, &none, privates);
  return 0;
}

// ---------------------------------------------------------------- USB, PCI

// "8086  Intel Corporation": digits hex digits, blanks, a name.
bool id_line(std::string_view text, size_t digits, std::string *id, std::string_view *name) {
  if (!hex_run(text, digits) || text.size() <= digits || !is_space_or_tab(text[digits]))
    return false;
  *id = text_lower(text.substr(0, digits));
  *name = text_trim(text.substr(digits));
  return !name->empty();
}

// "1028 1f0a  PowerEdge R6515" under a PCI device.
bool subsystem_line(std::string_view text) {
  std::string id;
  std::string_view name;
  return hex_run(text, 4) && text.size() > 5 && text[4] == ' ' &&
         id_line(text.substr(5), 4, &id, &name);
}

// The class sections after the vendors, each introduced by a word in
// capitals ("C 03  Human Interface Device", "HUT 01  Generic Desktop").
constexpr const char *usb_sections[] = {"C",   "AT",  "HID", "R",   "BIAS",
                                        "PHY", "HUT", "L",   "HCC", "VT"};
constexpr const char *pci_sections[] = {"C"};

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

} // namespace

int registry_read_ids(const std::string &file, std::string_view bytes, Registry registry,
                      Registry_list *list, Diagnostics *d) {
  if (check_text(file, bytes, d) < 0)
    return -1;
  bool usb = registry == Registry::usb;
  const char *label = usb ? "USB" : "PCI";
  std::vector<Registry_company> companies;
  std::vector<Registry_device> devices;
  std::vector<std::string> unknown_sections;
  size_t vendor = SIZE_MAX;
  bool device_open = false, in_section = false;
  Lines in{bytes};
  std::string_view line, name;
  std::string id, tag;
  std::string version;
  bool in_header = true;
  while (in.next(&line)) {
    std::string_view text = text_trim(line);
    if (in_header && text.starts_with("#") && version.empty())
      version = header_version(text);
    if (text.empty() || text[0] == '#')
      continue;
    in_header = false;
    if (!is_space_or_tab(line[0]) && id_line(text, 4, &id, &name)) {
      companies.push_back({registry, label, id, std::string(name), {}});
      vendor = companies.size() - 1;
      device_open = in_section = false;
    } else if (!is_space_or_tab(line[0]) && section_line(text, &tag)) {
      if (!known_section(registry, tag) &&
          std::find(unknown_sections.begin(), unknown_sections.end(), tag) ==
              unknown_sections.end()) {
        unknown_sections.push_back(tag);
        d->warning(place(file, in.number) + ": warning: a section \"" + tag +
                   "\" this reader does not know; its lines are skipped");
      }
      in_section = true;
      vendor = SIZE_MAX;
    } else if (in_section && is_space_or_tab(line[0])) {
      continue; // a class's subclasses and protocols
    } else if (line[0] == '\t' && !is_space_or_tab(line[1]) && vendor != SIZE_MAX &&
               id_line(text, 4, &id, &name)) {
      devices.push_back({label, vendor, id, std::string(name)});
      device_open = true;
    } else if (line.starts_with("\t\t") && !is_space_or_tab(line[2]) && device_open &&
               (usb ? id_line(text, 2, &id, &name) : subsystem_line(text))) {
      continue; // an interface or a subsystem of the device above
    } else {
      return fail(d, place(file, in.number),
                  unknown_shape(line, usb ? "a vendor, device, interface, class or comment line"
                                          : "a vendor, device, subsystem, class or comment line"));
    }
  }
  list_append(list, registry, new_source(file, label, version), &companies, &devices, 0);
  return 0;
}

int registry_read_pnp(const std::string &file, std::string_view bytes, Registry_list *list,
                      Diagnostics *d) {
  if (check_text(file, bytes, d) < 0)
    return -1;
  std::vector<Registry_company> companies;
  Lines in{bytes};
  std::string_view line;
  auto id_char = [](char c) {
    return is_capital(c) || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@';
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
    companies.push_back(
        {Registry::pnp, "PNP", text_upper(text.substr(0, 3)), std::string(name), {}});
  }
  std::vector<Registry_device> none;
  list_append(list, Registry::pnp, new_source(file, "PnP"), &companies, &none, 0);
  return 0;
}

int registry_read_ieee(const std::string &file, std::string_view bytes, Registry_list *list,
                       Diagnostics *d) {
  if (check_text(file, bytes, d) < 0)
    return -1;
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
  if (file == nullptr)
    return fail(d, path, std::string("cannot read it: ") + strerror(errno));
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
