// Merging the registries into makers, and the records made of them.
#include "tools/mkdb/import.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unordered_map>

#include "db/cp437.h"
#include "db/records.h"
#include "tools/text/text.h"

namespace {

// Words that say what kind of company it is, not which one. Only dropped at
// the end of a name, so "Co Design Systems" keeps its "CO".
constexpr const char *legal_forms[] = {
    "INC",     "INCORPORATED", "CORP", "CORPORATION", "CORPORATE", "CO", "COMPANY", "LTD",
    "LIMITED", "LLC",          "LLP",  "PLC",         "GMBH",      "AG", "KG",      "SA",
    "SAS",     "SARL",         "SRL",  "SPA",         "BV",        "NV", "OY",      "OYJ",
    "AB",      "AS",           "ASA",  "PTY",         "KK"};

bool is_legal_form(std::string_view word) {
  return std::any_of(std::begin(legal_forms), std::end(legal_forms),
                     [&](const char *form) { return word == form; });
}

bool is_ascii_alnum(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<std::string> key_words(std::string_view name) {
  std::vector<std::string> words(1);
  for (size_t at = 0; at < name.size();) {
    size_t start = at;
    int32_t c = utf8_next(name, &at);
    std::string_view plain = c >= 0x80 ? cp437_unaccented(static_cast<char32_t>(c)) : "";
    bool letter = !plain.empty()
                      ? is_ascii_alnum(static_cast<unsigned char>(plain[0]))
                      : c >= 0x80 || (c >= 0 && is_ascii_alnum(static_cast<char32_t>(c)));
    if (!plain.empty() && letter)
      words.back() += text_upper(plain);
    else if (letter && c >= 0x80)
      words.back() += name.substr(start, at - start); // a letter of another script
    else if (letter)
      words.back() += text_upper(name.substr(start, 1));
    else if (c != '.' && c != '\'' && !words.back().empty())
      words.emplace_back();
  }
  if (words.back().empty())
    words.pop_back();
  return words;
}

// ---------------------------------------------------------------- makers

struct Maker {
  std::string key;
  std::vector<size_t> companies; // in list order
  std::string name;              // as the record holds it
};

// Makers in the order of their names as the name index sorts them (a to z
// in capitals), then of their keys.
bool name_order(const Maker &a, const Maker &b) {
  size_t n = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; i++) {
    unsigned char ca = static_cast<unsigned char>(records_key_upper(a.name[i]));
    unsigned char cb = static_cast<unsigned char>(records_key_upper(b.name[i]));
    if (ca != cb)
      return ca < cb;
  }
  if (a.name.size() != b.name.size())
    return a.name.size() < b.name.size();
  return a.key < b.key;
}

// The index of the most frequent text, the first of them on a tie.
template <class Text_of> size_t most_frequent(const std::vector<size_t> &items, Text_of text_of) {
  std::unordered_map<std::string, size_t> counts;
  size_t best = 0, best_count = 0;
  for (size_t i = 0; i < items.size(); i++) {
    size_t count = ++counts[text_of(items[i])];
    if (count > best_count) {
      best = i;
      best_count = count;
    }
  }
  return best;
}

// UTF-8 text as a record field of width characters: blanks collapsed, code
// page 437, cut (and counted) when it is longer.
std::string field(std::string_view utf8, size_t width, size_t *cuts, int *unmapped) {
  std::string text = cp437_from_utf8(text_fold_blanks(utf8), unmapped);
  if (text.size() > width) {
    ++*cuts;
    text.resize(width);
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
  }
  return text;
}

template <size_t N> void put(char (&at)[N], const std::string &text) {
  memcpy(at, text.data(), std::min(text.size(), N - 1));
}

const Registry_company &company(const Registry_list &list, size_t i) { return list.companies[i]; }

void set_name(Maker *m, const Registry_list &list, Import_summary *s) {
  for (size_t r = 0; r < REGISTRY_COUNT; r++) {
    std::vector<size_t> named;
    for (size_t c : m->companies)
      if (static_cast<size_t>(company(list, c).registry) == r)
        named.push_back(c);
    if (named.empty())
      continue;
    auto name_of = [&](size_t c) { return text_fold_blanks(company(list, c).name); };
    m->name = field(company(list, named[most_frequent(named, name_of)]).name,
                    sizeof Manuf_record::name - 1, &s->names_cut, &s->unmapped);
    return;
  }
}

// The address most of its IEEE assignments give (the first of them on a
// tie); assignments listed without one do not count.
void set_address(Manuf_record *record, const Maker &maker, const Registry_list &list,
                 Import_summary *s) {
  std::vector<size_t> addressed;
  for (size_t c : maker.companies) {
    const Registry_company &rc = company(list, c);
    if (rc.registry == Registry::ieee &&
        !(rc.address[0].empty() && rc.address[1].empty() && rc.address[2].empty()))
      addressed.push_back(c);
  }
  if (addressed.empty())
    return;
  auto address_of = [&](size_t c) {
    const Registry_company &rc = company(list, c);
    return text_fold_blanks(rc.address[0]) + "\n" + text_fold_blanks(rc.address[1]) + "\n" +
           text_fold_blanks(rc.address[2]);
  };
  const Registry_company &chosen = company(list, addressed[most_frequent(addressed, address_of)]);
  char *lines[] = {record->address1, record->address2, record->address3};
  for (size_t l = 0; l < 3; l++) {
    std::string text =
        field(chosen.address[l], sizeof record->address1 - 1, &s->address_lines_cut, &s->unmapped);
    memcpy(lines[l], text.data(), text.size());
  }
}

// "USB 8086 USB 8087 PCI 8086 PNP INT OUI 001B21 +57": the few ids of the
// ID lists first, then the many IEEE blocks, and how many did not fit.
constexpr const char *id_order[] = {"USB", "PCI", "PNP", "OUI", "MAM", "MAS", "IAB"};

size_t label_rank(const char *label) {
  for (size_t i = 0; i < std::size(id_order); i++)
    if (strcmp(id_order[i], label) == 0)
      return i;
  return std::size(id_order);
}

void set_comments(Manuf_record *record, const Maker &maker, const Registry_list &list,
                  Import_summary *s) {
  std::vector<std::pair<size_t, std::string>> ids;
  for (size_t c : maker.companies)
    ids.emplace_back(label_rank(company(list, c).label),
                     std::string(company(list, c).label) + " " + company(list, c).id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  constexpr size_t WIDTH = sizeof record->comments - 1;
  std::string text;
  size_t taken = 0;
  for (; taken < ids.size(); taken++) {
    std::string longer = text + (taken ? " " : "") + ids[taken].second;
    size_t left = ids.size() - taken - 1;
    std::string more = left ? " +" + std::to_string(left) : "";
    if (longer.size() + more.size() > WIDTH)
      break;
    text = longer;
  }
  if (taken < ids.size()) {
    text += (taken ? " +" : "+") + std::to_string(ids.size() - taken);
    s->comments_cut++;
  }
  put(record->comments, text);
}

std::vector<Maker> merge(const Registry_list &list, std::vector<size_t> *maker_of) {
  std::vector<Maker> makers;
  std::unordered_map<std::string, size_t> by_key;
  maker_of->resize(list.companies.size());
  for (size_t c = 0; c < list.companies.size(); c++) {
    std::string key = import_name_key(list.companies[c].name);
    auto [at, added] = by_key.try_emplace(key, makers.size());
    if (added)
      makers.push_back({key, {}, {}});
    makers[at->second].companies.push_back(c);
    (*maker_of)[c] = at->second;
  }
  return makers;
}

Product_record product(const Registry_device &device, const Registry_company &vendor, int32_t code,
                       Import_summary *s) {
  Product_record p{};
  p.manuf_code = code;
  size_t cuts = 0;
  std::string name = field(device.name, sizeof p.name - 1, &cuts, &s->unmapped);
  s->product_names_cut += cuts;
  put(p.name, name);
  put(p.platform, device.platform);
  // "PCI 8086:1533", then what the name had no room for
  std::string notes = std::string(device.platform) + " " + vendor.id + ":" + device.device_id;
  if (cuts > 0) {
    std::string whole = cp437_from_utf8(text_fold_blanks(device.name), nullptr);
    notes += " .." + whole.substr(name.size());
  }
  put(p.notes, notes);
  return p;
}

bool installed(const std::string &path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

} // namespace

std::string import_name_key(std::string_view name) {
  std::vector<std::string> words = key_words(name);
  while (words.size() > 1 && is_legal_form(words.back()))
    words.pop_back();
  std::string key;
  for (const std::string &word : words)
    key += (key.empty() ? "" : " ") + word;
  return key;
}

Import_sources import_installed_sources(const Import_sources &named,
                                        std::vector<std::string> *notes) {
  Import_sources sources = named;
  auto left_out = [&](const std::string &path, const char *package) {
    notes->push_back(path + ": not installed (package " + std::string(package) + "); left out");
  };
  for (const char *list : {"oui", "mam", "oui36", "iab"}) {
    std::string path = std::string("/usr/share/ieee-data/") + list + ".txt";
    if (!named.ieee.empty())
      break;
    if (installed(path))
      sources.ieee.push_back(path);
    else
      left_out(path, "ieee-data");
  }
  auto ids = [&](std::string *source, const char *file, const char *package) {
    for (const char *dir : {"/usr/share/hwdata/", "/usr/share/misc/"})
      if (source->empty() && installed(dir + std::string(file)))
        *source = dir + std::string(file);
    if (source->empty())
      left_out(std::string("/usr/share/hwdata/") + file, package);
  };
  ids(&sources.pci, "pci.ids", "hwdata or pci.ids");
  ids(&sources.usb, "usb.ids", "hwdata or usb.ids");
  ids(&sources.pnp, "pnp.ids", "hwdata");
  return sources;
}

int import_read(const Import_sources &sources, Registry_list *list, Diagnostics *diagnostics) {
  int result = 0;
  std::string bytes;
  auto read = [&](const std::string &path, auto reader) {
    if (path.empty())
      return;
    if (registry_load(path, &bytes, diagnostics) < 0 || reader(path, bytes) < 0)
      result = -1;
  };
  for (const std::string &path : sources.ieee)
    read(path, [&](const std::string &p, std::string_view b) {
      return registry_read_ieee(p, b, list, diagnostics);
    });
  read(sources.pci, [&](const std::string &p, std::string_view b) {
    return registry_read_ids(p, b, Registry::pci, list, diagnostics);
  });
  read(sources.usb, [&](const std::string &p, std::string_view b) {
    return registry_read_ids(p, b, Registry::usb, list, diagnostics);
  });
  read(sources.pnp, [&](const std::string &p, std::string_view b) {
    return registry_read_pnp(p, b, list, diagnostics);
  });
  return result;
}

int import_list(const Registry_list &list, Record_sink *sink, Import_summary *summary,
                Diagnostics *diagnostics) {
  Import_summary &s = *summary;
  std::copy(std::begin(list.read), std::end(list.read), std::begin(s.read));
  s.private_left_out = list.private_left_out;
  std::vector<size_t> maker_of;
  std::vector<Maker> makers = merge(list, &maker_of);
  if (makers.size() > static_cast<size_t>(MANUF_CODE_MAX)) {
    diagnostics->error("zorvik-mkdb: error: " + std::to_string(makers.size()) +
                       " makers, more than the " + std::to_string(MANUF_CODE_MAX) +
                       " codes a catalogue can number");
    return -1;
  }
  for (Maker &m : makers)
    set_name(&m, list, &s);
  std::vector<size_t> order(makers.size());
  for (size_t i = 0; i < order.size(); i++)
    order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return name_order(makers[a], makers[b]); });
  std::vector<int32_t> code_of(makers.size());
  for (size_t rank = 0; rank < order.size(); rank++) {
    const Maker &m = makers[order[rank]];
    Manuf_record record{};
    record.code = static_cast<int32_t>(rank + 1);
    code_of[order[rank]] = record.code;
    put(record.name, m.name);
    set_address(&record, m, list, &s);
    set_comments(&record, m, list, &s);
    if (sink->add(record) < 0)
      return -1;
  }
  for (const Registry_device &device : list.devices) {
    const Registry_company &vendor = list.companies[device.company];
    if (sink->add(product(device, vendor, code_of[maker_of[device.company]], &s)) < 0)
      return -1;
    (strcmp(device.platform, "USB") == 0 ? s.usb_products : s.pci_products)++;
  }
  s.makers = makers.size();
  s.merged = list.companies.size() - makers.size();
  return 0;
}

std::vector<std::string> import_summary_lines(const Import_summary &s) {
  auto n = [](size_t count) { return std::to_string(count); };
  return {
      "read: IEEE " + n(s.read[0]) + " assignments (" + n(s.private_left_out) +
          " \"Private\" left out), PCI " + n(s.read[1]) + " vendors, USB " + n(s.read[2]) +
          " vendors, PnP " + n(s.read[3]) + " vendors",
      "made: " + n(s.makers) + " makers (" + n(s.merged) + " names merged into another), " +
          n(s.usb_products + s.pci_products) + " products (USB " + n(s.usb_products) + ", PCI " +
          n(s.pci_products) + ")",
      "cut to fit: " + n(s.names_cut) + " names, " + n(s.address_lines_cut) + " address lines, " +
          n(s.comments_cut) + " comments, " + n(s.product_names_cut) + " product names; " +
          std::to_string(s.unmapped) + " characters without a code page 437 form became '?'",
  };
}
