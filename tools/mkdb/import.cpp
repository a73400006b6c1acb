// Merging the registries into makers, and the records made of them.
#include "tools/mkdb/import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unordered_map>

#include "db/cp437.h"
#include "db/records.h"
#include "tools/mkdb/fit.h"
#include "tools/mkdb/names.h"
#include "tools/text/text.h"

namespace {

// ---------------------------------------------------------------- makers

struct Maker {
  std::string key;               // the merge key (see merge)
  std::vector<size_t> companies; // in list order
  std::string name;              // as the record holds it
  bool withheld = false;         // the one maker of the IEEE's "Private" blocks
};

// What the maker of the "Private" blocks says in place of ids.
constexpr const char *PRIVATE_COMMENTS = "The IEEE does not publish who holds these blocks";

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

template <size_t N> void put(char (&at)[N], const std::string &text) {
  memcpy(at, text.data(), std::min(text.size(), N - 1));
}

void count_fit(const Fitted &fitted, Import_fits *fits) {
  fits->abbreviated += fitted.how == Fit_how::abbreviated;
  fits->words_left_out += fitted.how == Fit_how::words_left_out;
  fits->cut += fitted.how == Fit_how::cut;
  fits->cut_in_number += fitted.cut_in_number;
}

// ------------------------------------------------------------ the guard

// A key this short is a name that many companies share.
constexpr size_t GUARDED_KEY_LETTERS = 4;

bool guarded(const std::string &key, const Alias_table &aliases) {
  size_t letters = 0;
  for (size_t at = 0; at < key.size(); at++)
    letters += key[at] != ' ' && (static_cast<unsigned char>(key[at]) & 0xC0) != 0x80;
  return letters <= GUARDED_KEY_LETTERS && aliases.one_company.count(key) == 0;
}

// Where a company is, as far as its entry tells: its IEEE country, else
// the countries of its legal form; empty when nothing tells.
Countries country_of(const Registry_list &list, const Registry_company &company) {
  Countries ieee = names_country(list.text(company.address[2]));
  return ieee.any() ? ieee : names_key(list.text(company.name)).countries;
}

// The companies of one guarded key in groups that nothing tells apart:
// each joins the first group whose countries allow its own.
std::vector<std::vector<size_t>> guard(const Registry_list &list,
                                       const std::vector<size_t> &companies) {
  std::vector<std::vector<size_t>> groups;
  std::vector<Countries> where;
  for (size_t c : companies) {
    Countries own = country_of(list, list.companies[c]);
    size_t g = 0;
    while (g < groups.size() && own.any() && where[g].any() && (where[g] & own).none())
      g++;
    if (g == groups.size()) {
      groups.emplace_back();
      where.emplace_back();
    }
    groups[g].push_back(c);
    if (own.any())
      where[g] = where[g].any() ? where[g] & own : own;
  }
  return groups;
}

// The makers of the list, each company in one, in the order of their
// first companies; *maker_of gives the maker of each company. A maker the
// guard splits off, one of a name with the empty key, and the one of the
// "Private" blocks have a key of their own after a '#', which no name's
// key holds.
std::vector<Maker> merge(const Registry_list &list, const Alias_table &aliases,
                         std::vector<size_t> *maker_of, Import_summary *s) {
  std::vector<std::string> keys(list.companies.size());
  std::unordered_map<std::string, std::vector<size_t>> by_key;
  std::vector<size_t> firsts, withheld;
  for (size_t c = 0; c < list.companies.size(); c++) {
    if (list.companies[c].withheld) {
      withheld.push_back(c);
      continue;
    }
    std::string own = names_key(list.text(list.companies[c].name)).key;
    keys[c] = aliases_apply(aliases, own);
    s->aliases_joined += keys[c] != own;
    std::vector<size_t> *group = keys[c].empty() ? nullptr : &by_key[keys[c]];
    if (group == nullptr || group->empty())
      firsts.push_back(c);
    if (group != nullptr)
      group->push_back(c);
  }
  std::vector<Maker> makers;
  maker_of->assign(list.companies.size(), 0);
  auto add = [&](const std::string &key, std::vector<size_t> companies) {
    for (size_t c : companies)
      (*maker_of)[c] = makers.size();
    makers.push_back({key, std::move(companies), {}});
  };
  for (size_t c : firsts) {
    const std::string &key = keys[c];
    if (key.empty()) {
      add("#" + std::to_string(c), {c});
    } else if (!guarded(key, aliases)) {
      add(key, std::move(by_key[key]));
    } else {
      std::vector<std::vector<size_t>> groups = guard(list, by_key[key]);
      s->kept_apart += groups.size() - 1;
      for (size_t g = 0; g < groups.size(); g++)
        add(g == 0 ? key : key + "#" + std::to_string(g), std::move(groups[g]));
    }
  }
  if (!withheld.empty()) {
    add("#private", std::move(withheld));
    makers.back().withheld = true;
    makers.back().name = IDS_PRIVATE_MAKER;
  }
  return makers;
}

// ------------------------------------------------------------ the record

bool is_mixed_case(std::string_view name) {
  Text_case letters = text_case_of(name);
  return letters.small && letters.capital;
}

bool marked_wrong(std::string_view name) {
  return text_upper(name).find("(WRONG ID)") != std::string::npos;
}

// The spellings in the order a maker's name is taken from them: the ID
// lists' spelling in mixed case, as users know the name ("Intel
// Corporation", "Realtek Semiconductor Co., Ltd."), then the IEEE's in
// mixed case, then the PnP list's, then the others (all capitals or all
// small letters) in the order IEEE, PCI, USB, PnP, and last the names the
// ID lists mark "(wrong ID)". Within a rank the registries go in that
// order, and a registry's most frequent spelling wins.
int spelling_rank(const Registry_list &list, const Registry_company &c) {
  std::string_view name = list.text(c.name);
  if (marked_wrong(name))
    return 4;
  if (!is_mixed_case(name))
    return 3;
  return c.registry == Registry::ieee ? 1 : c.registry == Registry::pnp ? 2 : 0;
}

void set_name(Maker *m, const Registry_list &list, Import_summary *s) {
  int best_rank = 5;
  Registry best_registry = Registry::pnp;
  for (size_t c : m->companies) {
    const Registry_company &company = list.companies[c];
    int rank = spelling_rank(list, company);
    if (rank < best_rank || (rank == best_rank && company.registry < best_registry)) {
      best_rank = rank;
      best_registry = company.registry;
    }
  }
  std::vector<size_t> named;
  for (size_t c : m->companies)
    if (spelling_rank(list, list.companies[c]) == best_rank &&
        list.companies[c].registry == best_registry)
      named.push_back(c);
  auto name_of = [&](size_t c) { return text_fold_blanks(list.text(list.companies[c].name)); };
  size_t chosen = named[most_frequent(named, name_of)];
  std::string text = import_text(list.text(list.companies[chosen].name), &s->unmapped);
  Fitted fitted = fit_name(text, sizeof Manuf_record::name - 1);
  count_fit(fitted, &s->names);
  m->name = fitted.text;
}

// The parts of an address line that the list wrote apart by more than one
// blank or by a tab ("Tallow Bay  CA  95001"), each as the record stores
// text.
std::vector<std::string> place_parts(std::string_view utf8, int *unmapped) {
  std::string text = text_fold_unicode(utf8);
  std::vector<std::string> parts;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] != '\t' &&
           !(text[end] == ' ' && end + 1 < text.size() && text_is_blank(text[end + 1])))
      end++;
    std::string part = cp437_from_utf8(text_fold_blanks(text.substr(at, end - at)), unmapped);
    if (!part.empty())
      parts.push_back(part);
    for (at = end; at < text.size() && text_is_blank(text[at]);)
      at++;
  }
  return parts;
}

// The address most of its IEEE assignments give (the first of them on a
// tie); assignments listed without one do not count.
void set_address(Manuf_record *record, const Maker &maker, const Registry_list &list,
                 Import_summary *s) {
  std::vector<size_t> addressed;
  for (size_t c : maker.companies) {
    const Registry_company &rc = list.companies[c];
    if (rc.registry == Registry::ieee &&
        rc.address[0].length + rc.address[1].length + rc.address[2].length > 0)
      addressed.push_back(c);
  }
  if (addressed.empty())
    return;
  auto address_of = [&](size_t c) {
    const Registry_company &rc = list.companies[c];
    return text_fold_blanks(list.text(rc.address[0])) + "\n" +
           text_fold_blanks(list.text(rc.address[1])) + "\n" +
           text_fold_blanks(list.text(rc.address[2]));
  };
  const Registry_company &chosen = list.companies[addressed[most_frequent(addressed, address_of)]];
  char *lines[] = {record->address1, record->address2, record->address3};
  constexpr size_t WIDTH = sizeof record->address1 - 1;
  for (size_t l = 0; l < 3; l++) {
    std::string_view line = list.text(chosen.address[l]);
    Fitted fitted = l == 0 ? fit_street(import_text(line, &s->unmapped), WIDTH)
                           : fit_place(place_parts(line, &s->unmapped), WIDTH);
    count_fit(fitted, &s->address_lines);
    memcpy(lines[l], fitted.text.data(), fitted.text.size());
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
  if (maker.withheld)
    return put(record->comments, PRIVATE_COMMENTS);
  std::vector<std::pair<size_t, std::string>> ids;
  for (size_t c : maker.companies) {
    const Registry_company &company = list.companies[c];
    ids.emplace_back(label_rank(company.label), std::string(company.label) + " " + company.id);
  }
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

// "8086:1533": a vendor's id and a device's, as the lists write them.
std::string device_id(const Registry_company &vendor, const Registry_device &device) {
  char id[16];
  snprintf(id, sizeof id, "%s:%04x", vendor.id, device.id);
  return id;
}

// The hex digits of a block in pairs joined by sep: "00-1B-21",
// "60-95-CE-A", "70:B3:D5:1D:7".
std::string in_pairs(std::string_view hex, char sep) {
  std::string out;
  for (size_t i = 0; i < hex.size(); i++)
    out += (i > 0 && i % 2 == 0 ? std::string(1, sep) : "") + hex[i];
  return out;
}

Product_record record_of(int32_t code, const std::string &name, const char *platform,
                         const std::string &type, const std::string &notes) {
  Product_record p{};
  p.manuf_code = code;
  put(p.name, name);
  put(p.platform, std::string(platform));
  put(p.type, type);
  put(p.notes, notes);
  return p;
}

// Notes cut at a word when they must be, and counted.
std::string fitted_notes(const std::string &notes, Import_summary *s) {
  Split split = fit_split(notes, sizeof Product_record::notes - 1);
  s->notes_cut += !split.rest.empty();
  return split.head;
}

// An IEEE assignment: "MAC block MA-L 00-1B-21", type "00-1B-21", notes
// in the three forms a user may type the prefix in.
Product_record block_product(const Registry_company &block, int32_t code) {
  std::string hyphens = in_pairs(block.id, '-');
  const char *kind = registry_block_kind(block.label);
  std::string name =
      std::string(IDS_MAC_BLOCK) + (kind != nullptr ? kind : IDS_MAC_KINDS[0]) + " " + hyphens;
  return record_of(code, name, IDS_MAC_PLATFORM, hyphens,
                   hyphens + " " + in_pairs(block.id, ':') + " " + block.id);
}

// A USB, PCI or PnP vendor id: "USB vendor 046d", with the list's own name
// of it in its notes.
Product_record vendor_product(const Registry_list &list, const Registry_company &vendor,
                              int32_t code, Import_summary *s) {
  size_t names = vendor.registry == Registry::usb ? 0 : vendor.registry == Registry::pci ? 1 : 2;
  std::string notes = std::string(vendor.label) + " " + vendor.id + " " +
                      import_text(list.text(vendor.name), &s->unmapped);
  return record_of(code, IDS_VENDOR_NAMES[names] + std::string(vendor.id), vendor.label, vendor.id,
                   fitted_notes(notes, s));
}

// A device: its name to a word boundary, its id pair as the type, and in
// the notes "PCI 8086:1533" and what the name had no room for.
Product_record device_product(const Registry_list &list, const Registry_device &device,
                              int32_t code, Import_summary *s) {
  const Registry_company &vendor = list.companies[device.company];
  Split name =
      fit_split(import_text(list.text(device.name), &s->unmapped), sizeof Product_record::name - 1);
  std::string id = device_id(vendor, device);
  std::string notes = std::string(vendor.label) + " " + id;
  if (!name.rest.empty()) {
    s->product_names_split++;
    notes = fitted_notes(notes + " ..." + name.rest, s);
  }
  return record_of(code, name.head, vendor.label, id, notes);
}

// Every company's product (a block or a vendor id), each vendor's devices
// after it: in list order.
int add_products(const Registry_list &list, const std::vector<int32_t> &code_of_company,
                 Record_sink *sink, Import_summary *s) {
  size_t next_device = 0;
  for (size_t c = 0; c < list.companies.size(); c++) {
    const Registry_company &company = list.companies[c];
    int32_t code = code_of_company[c];
    size_t r = static_cast<size_t>(company.registry);
    if (company.registry == Registry::ieee) {
      s->blocks++;
      s->private_blocks += company.withheld;
      if (sink->add(block_product(company, code)) < 0)
        return -1;
    } else {
      s->vendors[r]++;
      if (sink->add(vendor_product(list, company, code, s)) < 0)
        return -1;
    }
    for (; next_device < list.devices.size() && list.devices[next_device].company == c;
         next_device++) {
      s->devices[r]++;
      if (sink->add(device_product(list, list.devices[next_device], code, s)) < 0)
        return -1;
    }
  }
  return 0;
}

bool installed(const std::string &path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

// Each kind of IEEE list is read once: a second MA-L list would list its
// blocks twice. A list of several kinds (a CSV list written so) is not
// held against the others. 0, or -1 after the error.
int ieee_kind_once(const Registry_list &list, Diagnostics *diagnostics) {
  const Registry_source &last = list.sources.back();
  for (size_t i = 0; i + 1 < list.sources.size(); i++)
    if (last.kind != "IEEE" && list.sources[i].kind == last.kind) {
      diagnostics->error(last.file + ": error: a second " + last.kind + " list (the first is " +
                         list.sources[i].file + "); each list is read once");
      return -1;
    }
  return 0;
}

} // namespace

std::string import_text(std::string_view utf8, int *unmapped) {
  return cp437_from_utf8(text_fold_blanks(text_fold_unicode(utf8)), unmapped);
}

Import_sources import_installed_sources(const Import_sources &named,
                                        std::vector<std::string> *notes) {
  Import_sources sources = named;
  auto left_out = [&](const std::string &path, const char *package) {
    notes->push_back(path + ": not installed (package " + std::string(package) + "); left out");
  };
  if (named.ieee.empty()) // else the lists named stand for all four
    for (const char *list : {"oui", "mam", "oui36", "iab"}) {
      std::string path = std::string("/usr/share/ieee-data/") + list + ".txt";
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

int import_read(const Import_sources &sources, Registry_list *list, Alias_table *aliases,
                Diagnostics *diagnostics) {
  int result = aliases_read(ALIASES_BUILTIN_NAME, aliases_builtin, aliases, diagnostics);
  std::string bytes, dated;
  auto read = [&](const std::string &path, auto reader) {
    if (path.empty())
      return;
    size_t sources_before = list->sources.size();
    if (registry_load(path, &bytes, &dated, diagnostics) < 0 || reader(path, bytes) < 0)
      result = -1;
    else if (list->sources.size() > sources_before)
      list->sources.back().dated = dated;
  };
  read(sources.aliases, [&](const std::string &p, std::string_view b) {
    return aliases_read(p, b, aliases, diagnostics);
  });
  for (const std::string &path : sources.ieee)
    read(path, [&](const std::string &p, std::string_view b) {
      if (registry_read_ieee(p, b, list, diagnostics) < 0)
        return -1;
      return ieee_kind_once(*list, diagnostics);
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

int import_list(const Registry_list &list, const Alias_table &aliases, Record_sink *sink,
                Import_summary *summary, Diagnostics *diagnostics,
                std::vector<int32_t> *company_codes) {
  Import_summary &s = *summary;
  s = Import_summary();
  s.sources = list.sources;
  std::copy(std::begin(list.read), std::end(list.read), std::begin(s.read));
  std::vector<size_t> maker_of;
  std::vector<Maker> makers = merge(list, aliases, &maker_of, &s);
  if (makers.size() > static_cast<size_t>(MANUF_CODE_MAX)) {
    diagnostics->error("zorvik-mkdb: error: " + std::to_string(makers.size()) +
                       " makers, more than the " + std::to_string(MANUF_CODE_MAX) +
                       " codes a catalogue can number");
    return -1;
  }
  for (Maker &m : makers)
    if (!m.withheld)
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
    if (!m.withheld)
      set_address(&record, m, list, &s);
    set_comments(&record, m, list, &s);
    if (sink->add(record) < 0)
      return -1;
  }
  std::vector<int32_t> codes(list.companies.size());
  for (size_t c = 0; c < list.companies.size(); c++)
    codes[c] = code_of[maker_of[c]];
  if (add_products(list, codes, sink, &s) < 0)
    return -1;
  s.makers = makers.size();
  s.merged = list.companies.size() - makers.size();
  if (company_codes != nullptr)
    *company_codes = std::move(codes);
  return 0;
}

size_t Import_summary::products() const {
  size_t n = blocks;
  for (size_t r = 0; r < REGISTRY_COUNT; r++)
    n += vendors[r] + devices[r];
  return n;
}

std::vector<std::string> import_summary_lines(const Import_summary &s) {
  auto n = [](size_t count) { return std::to_string(count); };
  auto of = [&](size_t count, const char *thing) {
    return n(count) + " " + thing + (count == 1 ? "" : "s");
  };
  std::vector<std::string> lines;
  for (const Registry_source &source : s.sources) {
    std::string fresh = !source.version.empty() ? "version " + source.version
                        : !source.dated.empty() ? "file of " + source.dated
                                                : "of no stated date";
    std::string what = source.kind == "PCI" || source.kind == "USB"
                           ? of(source.companies, "vendor") + ", " + of(source.devices, "device")
                       : source.kind == "PnP" ? of(source.companies, "vendor")
                                              : of(source.companies, "assignment");
    lines.push_back("read: " + source.file + " (" + source.kind + ", " + fresh + "): " + what);
  }
  auto fits = [&](const Import_fits &f) {
    return n(f.abbreviated) + " abbreviated, " + n(f.words_left_out) + " with words left out, " +
           n(f.cut) + " cut (" + n(f.cut_in_number) + " inside a number)";
  };
  lines.push_back("made: " + of(s.makers, "maker") + " (" + n(s.merged) +
                  " names merged into another, " + n(s.aliases_joined) + " of them by an alias; " +
                  n(s.kept_apart) + " kept apart by country), " + of(s.products(), "product"));
  lines.push_back("products: " + of(s.blocks, "MAC block") + " (" + n(s.private_blocks) +
                  " \"Private\"), PCI " + of(s.vendors[1], "vendor") + " and " +
                  of(s.devices[1], "device") + ", USB " + of(s.vendors[2], "vendor") + " and " +
                  of(s.devices[2], "device") + ", PnP " + of(s.vendors[3], "vendor"));
  lines.push_back("names fitted: " + fits(s.names));
  lines.push_back("address lines fitted: " + fits(s.address_lines));
  lines.push_back("cut to fit: " + n(s.comments_cut) + " comments; " + n(s.product_names_split) +
                  " device names went on in their notes, " + n(s.notes_cut) +
                  " notes cut at a word; " + std::to_string(s.unmapped) +
                  " characters without a code page 437 form became '?'");
  return lines;
}
