// zorvik-find's command line on arbitrary arguments.
//
// Input: NUL-separated arguments (argv[1] on). The reading must end with 0
// or -1 and a message; what a good list gives is checked against the
// arguments themselves: every condition's texts are blank-free at their
// ends, not empty, and among the arguments (converted to code page 437);
// its group is one the table searched has; the groups come in the criteria
// form's order, each once; a second text only with a join; a limit is -1 or
// a whole number some argument spells, and so is a --code of 1 or more; a
// --maker text only with --products, once.
//
// The ids of --id are arguments (or the value of an --id=), "-" once at
// most, with nothing that chooses records beside them. Each is read and
// answered from a table of known ids (nested blocks, a private one, one of
// two holders, one with the local bit, one number in both ID lists, a PnP
// id), and the answer is checked against what a walk over those ids, by
// their texts, says it must be: the longest block whose digits begin the
// address (with the group bit clear for a group address), none for a local
// one, every list whose type is the id; the normal form reads back as the
// same id and holds the input's digits.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "db/cp437.h"
#include "fuzz/check.h"
#include "search/criteria.h"
#include "search/ids.h"
#include "tools/find/find.h"

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether text is an argument (an option's value may itself look like an
// --option=value one), or the value of a --option=value one, converted and
// trimmed.
bool among(const std::string &text, const std::vector<std::string> &arguments) {
  for (const std::string &argument : arguments) {
    size_t equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
    std::string value = equals == std::string::npos ? argument : argument.substr(equals + 1);
    for (const std::string &candidate : {argument, value})
      if (cp437_from_utf8(candidate, nullptr).find(text) != std::string::npos)
        return true;
  }
  return false;
}

void check_text(const std::string &text, const std::vector<std::string> &arguments) {
  FUZZ_CHECK(!text.empty());
  FUZZ_CHECK(!blank(text.front()) && !blank(text.back()));
  FUZZ_CHECK(among(text, arguments));
}

// ------------------------------------------------------------------ ids

struct Known {
  const char *name, *platform, *type;
  int32_t maker;
};
constexpr int32_t PRIVATE_MAKER = 9;
constexpr Known known[] = {
    {"MAC block MA-L A0-B0-C0", "MAC", "A0-B0-C0", 1},
    {"MAC block MA-M A0-B0-C0-5", "MAC", "A0-B0-C0-5", 2},
    {"MAC block MA-S A0-B0-C0-5D-E", "MAC", "A0-B0-C0-5D-E", 3},
    {"MAC block MA-L A0-B0-C1", "MAC", "A0-B0-C1", PRIVATE_MAKER},
    {"MAC block MA-L B4-B4-B4", "MAC", "B4-B4-B4", 4},
    {"MAC block MA-L B4-B4-B4", "MAC", "B4-B4-B4", 5},
    {"MAC block MA-L 0A-B0-C0", "MAC", "0A-B0-C0", 6},
    {"MAC block IAB 00-50-C2-7D-5", "MAC", "00-50-C2-7D-5", 7},
    {"USB vendor 10de", "USB", "10de", 10},
    {"PCI vendor 10de", "PCI", "10de", 11},
    {"Pen Tablet", "USB", "10de:0001", 10},
    {"Frame Buffer", "PCI", "10de:0020", 11},
    {"PnP vendor TSL", "PNP", "TSL", 12},
};

const Id_table &known_table() {
  static const Id_table *table = [] {
    auto *made = new Id_table;
    for (size_t k = 0; k < std::size(known); k++) {
      Product_record product{};
      snprintf(product.name, sizeof product.name, "%s", known[k].name);
      snprintf(product.platform, sizeof product.platform, "%s", known[k].platform);
      snprintf(product.type, sizeof product.type, "%s", known[k].type);
      product.manuf_code = known[k].maker;
      FUZZ_CHECK(made->add(product, static_cast<Record_number>(k + 1)));
    }
    made->finish();
    made->private_maker = PRIVATE_MAKER;
    return made;
  }();
  return *table;
}

std::string hex_digits(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (isxdigit(static_cast<unsigned char>(c)))
      digits += static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return digits;
}

// Whether wanted is given with only some of its '0's left out.
bool zeros_left_out(const std::string &given, const std::string &wanted) {
  size_t g = 0;
  for (char c : wanted)
    if (g < given.size() && given[g] == c)
      g++;
    else if (c != '0')
      return false;
  return g == given.size();
}

struct Expected {
  Id_status status;
  const Known *entry; // null: none
};

// What a MAC must answer, by a walk over the known blocks' texts.
std::vector<Expected> mac_expected(const Id &id) {
  std::string digits = hex_digits(id.text);
  unsigned first = static_cast<unsigned>(std::stoul(digits.substr(0, 2), nullptr, 16));
  bool group = (first & 1) != 0, local = (first & 2) != 0;
  if (group)
    digits.replace(0, 2, 1, "0123456789ABCDEF"[(first & ~1u) >> 4]),
        digits.insert(1, 1, "0123456789ABCDEF"[first & 0xE]);
  std::vector<Expected> held;
  size_t longest = 0;
  for (const Known &k : known) {
    std::string block = hex_digits(k.type);
    if (std::string(k.platform) != "MAC" || !digits.starts_with(block) || block.size() < longest)
      continue;
    if (block.size() > longest)
      held.clear();
    longest = block.size();
    Id_status status = group ? id_multicast : k.maker == PRIVATE_MAKER ? id_private : id_registered;
    held.push_back({status, &k});
  }
  if (local || held.empty())
    return {{group ? id_multicast : local ? id_local : id_unregistered, nullptr}};
  return held;
}

// What a USB, PCI or PnP id must answer.
std::vector<Expected> listed_expected(const Id &id) {
  std::vector<const char *> platforms;
  if (id.kind == id_pnp)
    platforms = {"PNP"};
  if (id.kind == id_usb || id.kind == id_usb_or_pci)
    platforms.push_back("USB");
  if (id.kind == id_pci || id.kind == id_usb_or_pci)
    platforms.push_back("PCI");
  std::vector<Expected> found;
  for (const char *platform : platforms)
    for (const Known &k : known)
      if (std::string(k.platform) == platform && std::string(k.type) == id.text)
        found.push_back({id_registered, &k});
  if (found.empty())
    found.push_back({id_unregistered, nullptr});
  return found;
}

void check_id(const char *text) {
  Id id;
  int16_t read = ids_read(text, &id);
  FUZZ_CHECK((read == 0) == (id.kind != id_none));
  FUZZ_CHECK((read == -1) == (id.fault != nullptr));
  std::vector<Id_answer> answers;
  known_table().answer(id, &answers);
  FUZZ_CHECK(!answers.empty());
  if (read == -1) {
    FUZZ_CHECK(answers.size() == 1 && answers[0].status == id_invalid);
    return;
  }
  // The normal form holds no list's prefix: usb: and pci: read back as of either.
  Id again;
  FUZZ_CHECK(ids_read(id.text, &again) == 0);
  bool listed = id.kind == id_usb || id.kind == id_pci;
  FUZZ_CHECK(again.kind == (listed ? id_usb_or_pci : id.kind));
  FUZZ_CHECK(again.value == id.value && again.device == id.device);
  bool address = id.kind == id_mac || id.kind == id_eui64;
  if (address) {
    FUZZ_CHECK(again.digits == id.digits);
    FUZZ_CHECK(hex_digits(id.text).size() == static_cast<size_t>(id.digits));
    FUZZ_CHECK(zeros_left_out(hex_digits(text), hex_digits(id.text)));
  }
  std::vector<Expected> wanted = address ? mac_expected(id) : listed_expected(id);
  bool device_of_vendor = !address && wanted[0].entry == nullptr && id.device >= 0;
  if (device_of_vendor)
    return; // the vendor's list answers: the table's own rule, tested by name
  FUZZ_CHECK(answers.size() == wanted.size());
  const Id_table &table = known_table();
  for (size_t a = 0; a < answers.size(); a++) {
    FUZZ_CHECK(answers[a].status == wanted[a].status);
    FUZZ_CHECK((answers[a].entry == nullptr) == (wanted[a].entry == nullptr));
    if (wanted[a].entry != nullptr) {
      FUZZ_CHECK(answers[a].entry->maker == wanted[a].entry->maker);
      FUZZ_CHECK(strcmp(table.name(*answers[a].entry), wanted[a].entry->name) == 0);
    }
  }
}

void check_ids(const Find_options &options, const std::vector<std::string> &arguments) {
  FUZZ_CHECK(options.conditions.empty() && !options.products && !options.count &&
             options.limit == -1);
  size_t inputs = 0;
  for (const char *id : options.ids) {
    inputs += strcmp(id, "-") == 0;
    FUZZ_CHECK(std::any_of(arguments.begin(), arguments.end(), [id](const std::string &a) {
      return a == id || (a.starts_with("--id=") && a.substr(5) == id);
    }));
    check_id(id);
  }
  FUZZ_CHECK(inputs <= 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> arguments = fuzz_strings(data, size);
  std::vector<std::string> argv_texts = arguments;
  argv_texts.insert(argv_texts.begin(), "zorvik-find");
  std::vector<char *> argv;
  for (std::string &argument : argv_texts)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  Find_options options;
  std::string message;
  int result =
      find_options_read(static_cast<int>(argv_texts.size()), argv.data(), &options, &message);
  FUZZ_CHECK(result == 0 || result == -1);
  if (result == -1) {
    FUZZ_CHECK(!message.empty() && message.find('\n') == std::string::npos);
    return 0;
  }
  if (options.action == find_ids)
    check_ids(options, arguments);
  if (options.action != find_search)
    return 0;
  const Search_table &table = options.products ? product_search_table : manuf_search_table;
  int16_t previous = -1;
  for (const Find_condition &condition : options.conditions) {
    FUZZ_CHECK(condition.group >= 0 && condition.group < table.group_count);
    FUZZ_CHECK(condition.group > previous); // in the form's order, once each
    previous = condition.group;
    check_text(condition.first, arguments);
    if (condition.join == find_alone)
      FUZZ_CHECK(condition.second.empty());
    else
      check_text(condition.second, arguments);
  }
  // --maker: once, with --products, on the manufacturers' name group
  FUZZ_CHECK(options.makers.size() <= 1);
  for (const Find_condition &maker : options.makers) {
    FUZZ_CHECK(options.products && maker.group == manuf_group_name);
    check_text(maker.first, arguments);
    if (maker.join != find_alone)
      check_text(maker.second, arguments);
  }
  FUZZ_CHECK(options.limit >= -1);
  if (options.limit >= 0)
    FUZZ_CHECK(among(std::to_string(options.limit), arguments));
  FUZZ_CHECK(options.code >= 0);
  if (options.code > 0)
    FUZZ_CHECK(among(std::to_string(options.code), arguments));
  if (options.catalogue != nullptr)
    FUZZ_CHECK(options.catalogue[0] != '\0');
  return 0;
}
