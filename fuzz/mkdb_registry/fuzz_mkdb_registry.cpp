// The registry readers and the import behind them.
//
// Input: one byte choosing the list's form (IEEE text or CSV, USB, PCI,
// PnP), then the list. A list is read or refused with an error naming its
// line, never half read; one that is read makes makers and products whose
// every text ends inside its field, whose codes run 1, 2, ... in name
// order, whose products all belong to a maker, one for every id the list
// assigns and each of the kinds of import.h (a MAC block notes its type
// first, a vendor or device its platform and type), and which come out the
// same when the same list is imported again.
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/import.h"
#include "tools/mkdb/registry.h"

namespace {

int read_list(unsigned char form, std::string_view bytes, Registry_list *list, Diagnostics *d) {
  switch (form % 4) {
  case 0: return registry_read_ieee("list", bytes, list, d);
  case 1: return registry_read_ids("list", bytes, Registry::usb, list, d);
  case 2: return registry_read_ids("list", bytes, Registry::pci, list, d);
  default: return registry_read_pnp("list", bytes, list, d);
  }
}

template <size_t N> bool ends_inside(const char (&field)[N]) {
  return memchr(field, 0, N) != nullptr;
}

void check_records(const Catalogue &c) {
  for (size_t i = 0; i < c.manufs.size(); i++) {
    const Manuf_record &m = c.manufs[i];
    FUZZ_CHECK(m.code == static_cast<int32_t>(i + 1));
    FUZZ_CHECK(ends_inside(m.name) && ends_inside(m.address1) && ends_inside(m.address2) &&
               ends_inside(m.address3) && ends_inside(m.comments));
    FUZZ_CHECK(m.company_type[0] == 0 && m.phone_800[0] == 0);
  }
  for (const Product_record &p : c.products) {
    FUZZ_CHECK(p.manuf_code >= 1 && static_cast<size_t>(p.manuf_code) <= c.manufs.size());
    FUZZ_CHECK(ends_inside(p.name) && ends_inside(p.platform) && ends_inside(p.type) &&
               ends_inside(p.notes));
    std::string platform = p.platform, type = p.type, notes = p.notes, name = p.name;
    FUZZ_CHECK(!type.empty());
    if (platform == IDS_MAC_PLATFORM)
      FUZZ_CHECK(name.starts_with(IDS_MAC_BLOCK) && name.ends_with(" " + type) &&
                 notes.starts_with(type + " "));
    else
      FUZZ_CHECK((platform == "USB" || platform == "PCI" || platform == "PNP") &&
                 notes.starts_with(platform + " " + type));
  }
  FUZZ_CHECK(c.phones.empty());
}

// The repository's alias table, read once.
const Alias_table &builtin_aliases() {
  static const Alias_table table = [] {
    Alias_table read;
    Diagnostics d;
    FUZZ_CHECK(aliases_read(ALIASES_BUILTIN_NAME, aliases_builtin, &read, &d) == 0);
    return read;
  }();
  return table;
}

template <class Record>
bool same_bytes(const std::vector<Record> &a, const std::vector<Record> &b) {
  return a.size() == b.size() &&
         (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof(Record)) == 0);
}

bool same_records(const Catalogue &a, const Catalogue &b) {
  return same_bytes(a.manufs, b.manufs) && same_bytes(a.products, b.products);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
  Registry_list list;
  Diagnostics d;
  if (read_list(data[0], bytes, &list, &d) < 0) {
    FUZZ_CHECK(d.errors == 1 && d.messages[0].starts_with("list"));
    FUZZ_CHECK(list.companies.empty() && list.devices.empty());
    return 0;
  }
  FUZZ_CHECK(d.errors == 0);
  Catalogue first, again;
  Import_summary summary;
  FUZZ_CHECK(import_list(list, builtin_aliases(), &first, &summary, &d) == 0);
  FUZZ_CHECK(summary.makers == first.manufs.size() && summary.products() == first.products.size() &&
             summary.products() == list.companies.size() + list.devices.size());
  FUZZ_CHECK(import_list(list, builtin_aliases(), &again, &summary, &d) == 0);
  FUZZ_CHECK(same_records(first, again));
  check_records(first);
  return 0;
}
