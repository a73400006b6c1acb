// Synthetic catalogues for benchmarks and limit tests: any number of
// invented manufacturers with their products and further phones.
//
// Every choice is drawn from a hash of the record's number rather than from
// a running random generator, so the same count always gives the same
// catalogue, byte for byte, on any machine, and a record can be made without
// making the ones before it. Names are built from syllables and stock words
// so they spread over the alphabet, share a few common prefixes (long runs
// of equal leading letters, as real directories have) and vary from a few
// characters to the full 50. Every phone number is a 555-01xx number.
#include "tools/mkdb/catalogue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Hashing
// splitmix64's finaliser: a well-mixed 64-bit value for each input.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A stream of draws for one record: what and which record select it, so the
// draws of a manufacturer do not shift when another field gains a draw.
class Draws {
public:
  Draws(uint64_t what, uint64_t record) : state_(mix(what * 0x100000001B3ull ^ mix(record))) {}

  uint64_t next() { return state_ = mix(state_); }
  // 0 to n - 1 (n small: the bias of the modulo is far below a percent)
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
  bool percent(unsigned p) { return below(100) < p; }
  template <size_t N> const char *pick(const char *const (&words)[N]) {
    return words[below(static_cast<unsigned>(N))];
  }

private:
  uint64_t state_;
};

enum Stream : uint64_t { MANUF = 1, PRODUCT, PHONE };

// Word stock
constexpr const char *syllables[] = {
    "ar",  "bel", "cor", "dun", "el",  "fen",  "gar",  "hol",  "ix",   "jor", "kel", "lun",
    "mor", "nix", "or",  "pel", "qua", "ran",  "sol",  "tor",  "ul",   "vex", "wen", "xan",
    "yor", "zel", "bri", "cra", "dra", "fli",  "gro",  "plo",  "sna",  "tre", "vo",  "wy",
    "ka",  "lo",  "mi",  "ne",  "bax", "thor", "quin", "stel", "ombr", "ev",
};
constexpr const char *name_prefixes[] = {
    "Micro", "Data", "Info", "Cyber", "Compu", "Digi", "Mega", "Tele", "Omni", "Byte",
};
constexpr const char *name_words[] = {
    "Systems",      "Software",    "Labs",         "Devices",      "Research",
    "Works",        "Data",        "Computing",    "Peripherals",  "Networks",
    "Graphics",     "Electronics", "Microsystems", "Technologies", "Supply",
    "Distribution", "Training",    "Services",     "Catalog",      "Publishing",
};
constexpr const char *name_suffixes[] = {
    "Inc.",  "Corp.",         "Ltd.",         "Co.",
    "Group", "International", "& Associates", "and Sons Limited Partnership of the Northern Valley",
};
constexpr const char *company_types[] = {"SD", "MA", "SV", "DI", "LA", "CA"};
constexpr const char *street_types[] = {"Road",  "Lane", "Street", "Avenue",  "Parkway",
                                        "Court", "Way",  "Row",    "Terrace", "Boulevard"};
constexpr const char *states[] = {"OR", "WA", "CA", "MA", "CO", "TX", "MN", "VA", "NY",
                                  "IL", "PA", "FL", "OH", "TN", "NC", "NJ", "AZ", "QC"};
constexpr const char *comments[] = {
    "Founded in a garage; still answers its own phones",
    "Dealer inquiries welcome",
    "Ships within two business days",
    "Site licences on request",
    "Annual users' conference in May",
    "Free catalogue on request",
    "Support hours 8-6 Eastern, Mon-Fri",
    "Educational discounts, 40%",
};
constexpr const char *product_words[] = {
    "Writer",  "Calc",     "Base",     "Paint", "Draw",  "Term",    "Link",
    "Backup",  "Compiler", "Debugger", "Modem", "Laser", "Monitor", "Mouse",
    "NetCard", "Tape",     "Scanner",  "Quest", "Tutor", "Planner", "Ledger",
};
constexpr const char *platforms[] = {"DOS", "WIN", "OS/2", "MAC", "UNIX", "ALL", "CP/M", "PC"};
constexpr const char *product_types[] = {
    "Word Processor", "Spreadsheet", "Database", "Utility",   "Compiler",   "Game",
    "Modem",          "Printer",     "Monitor",  "Mouse",     "Networking", "Graphics",
    "Communications", "Tape Backup", "Scanner",  "Education", "Accounting", "Personal Info",
};
constexpr const char *product_notes[] = {
    "Free trial edition on our BBS",
    "Price per seat, 10-seat minimum",
    "Upgrade from any earlier version at half price",
    "Requires 640K and a hard disk",
    "",
};
constexpr const char *phone_labels[] = {"Sales",    "Orders",   "Tech Support", "Europe",
                                        "Canada",   "Training", "Returns",      "Dealers",
                                        "Upgrades", "Warranty", "After hours"};

// Texts
// A capitalised word of 1 to 4 syllables.
std::string core_word(Draws &draws) {
  static constexpr unsigned lengths[] = {1, 2, 2, 2, 2, 3, 3, 3, 4, 4};
  std::string word;
  for (unsigned n = lengths[draws.below(10)]; n > 0; n--)
    word += draws.pick(syllables);
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

std::string company_name(Draws &draws, std::string *core) {
  *core = core_word(draws);
  std::string name = *core;
  if (draws.percent(25)) {
    name[0] = static_cast<char>(name[0] - 'A' + 'a');
    name = draws.pick(name_prefixes) + name;
  }
  if (draws.percent(60))
    name += std::string(" ") + draws.pick(name_words);
  if (draws.percent(35))
    name += std::string(" ") + draws.pick(name_suffixes);
  return name;
}

// text into a field as a build from CSV keeps it: cut to the field's width
// (its last byte stays NUL) without the blanks the cut left at its end, so
// a dump of it builds into the same bytes.
template <size_t N> void set_text(char (&field)[N], const std::string &text) {
  size_t length = std::min(text.size(), N - 1);
  while (length > 0 && text[length - 1] == ' ')
    length--;
  memcpy(field, text.data(), length);
  field[length] = '\0';
}

std::string phone_number(Draws &draws, unsigned area) {
  char number[32];
  snprintf(number, sizeof number, "(%03u) 555-01%02u", area, draws.below(100));
  return number;
}

void make_manufacturer(long r, Manuf_record *m, std::string *core) {
  Draws draws(MANUF, static_cast<uint64_t>(r));
  m->code = static_cast<int32_t>(r + 1);
  set_text(m->name, company_name(draws, core));
  // Each draw a statement of its own, in this order: the order in which a
  // call's arguments are worked out differs between compilers, and the
  // same count must give the same files whatever built the builder.
  const char *street_type = draws.pick(street_types);
  std::string street = core_word(draws);
  unsigned house = 1 + draws.below(9999);
  char line[64];
  snprintf(line, sizeof line, "%u %s %s", house, street.c_str(), street_type);
  set_text(m->address1, line);
  if (draws.percent(40))
    snprintf(line, sizeof line, "Suite %u", 100 + draws.below(900));
  else if (draws.percent(35))
    snprintf(line, sizeof line, "P.O. Box %u", 1000 + draws.below(9000));
  else
    line[0] = '\0';
  set_text(m->address2, line);
  unsigned zip = draws.below(100000);
  const char *state = draws.pick(states);
  std::string town = core_word(draws);
  snprintf(line, sizeof line, "%s, %s %05u", town.c_str(), state, zip);
  set_text(m->address3, line);
  unsigned area = 201 + draws.below(780);
  if (draws.percent(60))
    set_text(m->phone_800, phone_number(draws, 800));
  set_text(m->phone_reg, phone_number(draws, area));
  if (draws.percent(70))
    set_text(m->phone_fax, phone_number(draws, area));
  if (draws.percent(30))
    set_text(m->phone_bbs, phone_number(draws, area));
  if (draws.percent(50))
    set_text(m->phone_sup, phone_number(draws, area));
  set_text(m->company_type, draws.pick(company_types));
  if (draws.percent(50))
    set_text(m->comments, draws.pick(comments));
}

void make_product(long r, int32_t manuf_code, const std::string &manuf_core, Product_record *p) {
  Draws draws(PRODUCT, static_cast<uint64_t>(r));
  p->manuf_code = manuf_code;
  std::string name = draws.percent(50) ? manuf_core : core_word(draws);
  name += std::string(" ") + draws.pick(product_words);
  if (draws.percent(40)) {
    unsigned minor = draws.below(10); // first, as make_manufacturer draws: one a statement
    unsigned major = 1 + draws.below(9);
    name += " " + std::to_string(major) + "." + std::to_string(minor);
  }
  set_text(p->name, name);
  set_text(p->platform, draws.pick(platforms));
  set_text(p->type, draws.pick(product_types));
  p->price = static_cast<float>(draws.below(200000)) / 100.0f; // 0.00 to 1999.99
  set_text(p->notes, draws.pick(product_notes));
}

void make_phone(long r, int32_t manuf_code, Phone_record *phone) {
  Draws draws(PHONE, static_cast<uint64_t>(r));
  phone_set_manuf_code(*phone, manuf_code);
  set_text(phone->label, draws.pick(phone_labels));
  set_text(phone->number, phone_number(draws, 201 + draws.below(780)));
}

// How many products (0 to 10, 5 on average) and further phones (0 to 2, 1
// on average) manufacturer r has.
unsigned product_count(long r) { return Draws(MANUF + 16, static_cast<uint64_t>(r)).below(11); }
unsigned phone_count(long r) { return Draws(PHONE + 16, static_cast<uint64_t>(r)).below(3); }

} // namespace

int synthetic_make(long count, Record_sink *sink) {
  if (count < 0 || count > MANUF_CODE_MAX)
    return -1;
  // Manufacturers first, then products, then phones, as a build from CSV
  // hands them over: each pass makes its records again from the same draws.
  std::string core;
  for (long r = 0; r < count; r++) {
    Manuf_record m{};
    make_manufacturer(r, &m, &core);
    if (sink->add(m) < 0)
      return -1;
  }
  long products = 0;
  for (long r = 0; r < count; r++) {
    Draws draws(MANUF, static_cast<uint64_t>(r));
    core = core_word(draws); // the first draw of the company name
    for (unsigned n = product_count(r); n > 0; n--) {
      Product_record p{};
      make_product(products++, static_cast<int32_t>(r + 1), core, &p);
      if (sink->add(p) < 0)
        return -1;
    }
  }
  long phones = 0;
  for (long r = 0; r < count; r++) {
    for (unsigned n = phone_count(r); n > 0; n--) {
      Phone_record phone{};
      make_phone(phones++, static_cast<int32_t>(r + 1), &phone);
      if (sink->add(phone) < 0)
        return -1;
    }
  }
  return 0;
}
