// The registry import, zorvik-mkdb import, over the invented registries of
// tests/registry (a dozen companies in every list form).
//
// Suites:
//   ImportFixtureLists - the fixture lists made into makers and products:
//                        names, addresses, ids, cuts, what is skipped, the
//                        summary
//   ImportMerge        - the merge fixture (tests/registry/merge): each way
//                        names of one company differ, the guard on short
//                        names, the aliases, names and addresses fitted
//   ImportIds          - the catalogue alone answers whose id it is, by the
//                        products of import.h: nested blocks (the longest
//                        wins), a private block, a block of two holders,
//                        one number in the USB and the PCI list, a PnP id
//   ImportListShapes   - the shapes of each list format: CSV addresses,
//                        unknown sections, many blocks of one company
//   ImportBadInput     - each damaged list is an error naming FILE:LINE, and
//                        the command then writes nothing
//   ImportCommand      - the command line: defaults, --only, exit statuses,
//                        the same lists giving the same nine files
//   ImportInTheProgram - the whole program on an imported catalogue, whose
//                        phones.dat is empty
//   ImportInstalled    - the registries installed here (skipped without
//                        them): the companies the merge must get right,
//                        with the figures in the test's output
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/types.h>

#include "db/cp437.h"
#include "tests/app_harness.h"
#include "tests/diagnostics_text.h"
#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/import.h"
#include "tools/mkdb/registry.h"
#include "tools/text/text.h"

namespace fs = std::filesystem;
using keys::of;
using keys::typed;

namespace {

// Checks the import at three levels: the list readers on text held in memory, import_read followed
// by import_list on the fixture files, and the built command run through a shell. Data goes from
// Import_sources into a Registry_list of companies and devices, and from there into a Catalogue of
// makers and products with an Import_summary, while Diagnostics gathers the messages on the way.
// The expected counts depend on the fixture files as a set, so a changed line in one of them can
// shift numbers in several tests. The last test runs the program itself on an imported catalogue.
const std::string fixtures = ZORVIK_SOURCE_DIR "/tests/registry/";

// The IEEE files are one set: blocks of a company spread over them are merged, and its address is
// chosen from all of them together.
Import_sources fixture_sources() {
  Import_sources s;
  s.ieee = {fixtures + "oui.txt", fixtures + "mam.txt", fixtures + "ieee.csv"};
  s.pci = fixtures + "pci.ids";
  s.usb = fixtures + "usb.ids";
  s.pnp = fixtures + "pnp.ids";
  return s;
}

struct Imported {
  Catalogue catalogue;
  Import_summary summary;
  Diagnostics diagnostics;
  // Stays -1 until a step has run, so an import that was never started does not look like a
  // success.
  int result = -1;

  // Compares with the name as stored, after any cut and code page conversion, and case counts. The
  // pointer leads into the catalogue, so it is good only while this object lives and its list of
  // makers is unchanged; an unknown name gives null.
  const Manuf_record *maker(const std::string &name) const {
    for (const Manuf_record &m : catalogue.manufs)
      if (name == m.name)
        return &m;
    return nullptr;
  }
  // Keeps the catalogue's order, which the product test relies on when it compares entry by entry.
  std::vector<const Product_record *> products_of(int32_t code) const {
    std::vector<const Product_record *> found;
    for (const Product_record &p : catalogue.products)
      if (p.manuf_code == code)
        found.push_back(&p);
    return found;
  }
};

void import_into(const Import_sources &sources, Imported *out) {
  Registry_list list;
  Alias_table aliases;
  out->result = import_read(sources, &list, &aliases, &out->diagnostics);
  if (out->result == 0)
    out->result = import_list(list, aliases, &out->catalogue, &out->summary, &out->diagnostics);
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// compares two files must also check that they hold something.
std::string read_file(const fs::path &path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The result is handed to a shell as it stands, so a path that may hold spaces has to come with
// its own quotes.
std::string mkdb(const std::string &arguments) {
  return ZORVIK_BIN_DIR "/zorvik-mkdb " + arguments;
}

// Exit status of a command, its standard output and error in *output.
int run(const std::string &command, std::string *output = nullptr) {
  std::string file = testing::TempDir() + "zorvik_import_output_" + std::to_string(getpid());
  int status = std::system((command + " >'" + file + "' 2>&1").c_str());
  if (output != nullptr)
    *output = read_file(file);
  std::remove(file.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The fixture lists as options, usb.ids or another USB list.
std::string fixture_options(const std::string &usb = fixtures + "usb.ids") {
  return "import --only --oui " + fixtures + "oui.txt --oui " + fixtures + "mam.txt --oui " +
         fixtures + "ieee.csv --pci " + fixtures + "pci.ids --usb " + usb + " --pnp " + fixtures +
         "pnp.ids";
}

} // namespace

// ---------------------------------------------------- ImportFixtureLists

TEST(ImportFixtureLists, MakersAreMergedByNameNotByNumber) {
  Imported in;
  import_into(fixture_sources(), &in);
  ASSERT_EQ(in.result, 0) << all_messages(in.diagnostics);
  const Manuf_record *quorvane = in.maker("Quorvane Systems Corporation");
  ASSERT_NE(quorvane, nullptr);
  // IEEE names it; two USB vendors, a PCI vendor, a PnP id and six blocks
  EXPECT_STREQ(quorvane->comments, "USB 1a2b USB 1a2c PCI 1a2b PNP QRV OUI A1B2C3 +4");
  // USB 10de and PCI 10de are different companies
  const Manuf_record *pellucid = in.maker("Pellucid Devices");
  const Manuf_record *marrowfield = in.maker("Marrowfield Graphics Corporation");
  ASSERT_NE(pellucid, nullptr);
  ASSERT_NE(marrowfield, nullptr);
  EXPECT_STREQ(pellucid->comments, "USB 10de");
  EXPECT_STREQ(marrowfield->comments, "PCI 10de OUI F2F2F2");
  // a name that shares only a word is a maker of its own
  ASSERT_NE(in.maker("Quorvane Optics Ltd"), nullptr);
  EXPECT_STREQ(in.maker("Quorvane Optics Ltd")->comments, "USB 2b00");
  // the name comes from the first registry in the order IEEE, PCI, USB, PnP
  ASSERT_NE(in.maker("Tessaline Displays"), nullptr) << "USB spaces collapsed, before PnP";
  EXPECT_STREQ(in.maker("Tessaline Displays")->comments, "USB 4d4d PNP TSL");
  EXPECT_EQ(in.summary.makers, 14u) << "13 and the maker of the \"Private\" blocks";
  EXPECT_EQ(in.summary.merged, 28u - 14u);
  for (const Manuf_record &m : in.catalogue.manufs) {
    EXPECT_STRNE(m.name, "Private");
    EXPECT_STREQ(m.company_type, "") << m.name;
    EXPECT_STREQ(m.phone_800, "");
    EXPECT_STREQ(m.phone_reg, "");
  }
  EXPECT_TRUE(in.catalogue.phones.empty());
}

TEST(ImportFixtureLists, CodesFollowTheNamesAndEveryRecordIsOrdered) {
  Imported in;
  import_into(fixture_sources(), &in);
  ASSERT_EQ(in.result, 0) << all_messages(in.diagnostics);
  for (size_t i = 0; i < in.catalogue.manufs.size(); i++) {
    EXPECT_EQ(in.catalogue.manufs[i].code, static_cast<int32_t>(i + 1));
    if (i > 0) {
      EXPECT_LE(strcasecmp(in.catalogue.manufs[i - 1].name, in.catalogue.manufs[i].name), 0);
    }
  }
}

TEST(ImportFixtureLists, AddressIsTheMostFrequentOfTheIeeeBlocks) {
  Imported in;
  import_into(fixture_sources(), &in);
  ASSERT_EQ(in.result, 0) << all_messages(in.diagnostics);
  // three blocks at Fennick Road (one with odd spacing, one in mam.txt)
  // against one in Ostrava; the CSV block's address is split otherwise
  const Manuf_record *quorvane = in.maker("Quorvane Systems Corporation");
  ASSERT_NE(quorvane, nullptr);
  EXPECT_STREQ(quorvane->address1, "12 Fennick Road");
  EXPECT_STREQ(quorvane->address2, "Tallow Bay CA 95001");
  EXPECT_STREQ(quorvane->address3, "US");
  // a line of blanks is an empty address line
  const Manuf_record *vellacourt = in.maker("Vellacourt Audio AB");
  ASSERT_NE(vellacourt, nullptr);
  EXPECT_STREQ(vellacourt->address1, "Kvarngatan 2");
  EXPECT_STREQ(vellacourt->address2, "");
  EXPECT_STREQ(vellacourt->address3, "SE");
  // companies IEEE does not know have none
  EXPECT_STREQ(in.maker("Pellucid Devices")->address1, "");
}

TEST(ImportFixtureLists, TextsGoToCodePage437AndAreCutToTheirFields) {
  Imported in;
  import_into(fixture_sources(), &in);
  ASSERT_EQ(in.result, 0) << all_messages(in.diagnostics);
  // a word with a letter code page 437 lacks loses all its accents
  const Manuf_record *lodz = in.maker("Lodz Elektronika Sp. z o.o.");
  ASSERT_NE(lodz, nullptr);
  EXPECT_STREQ(lodz->comments, "PNP LDZ OUI B1B1B1") << "merged with the PnP spelling";
  EXPECT_STREQ(lodz->address2, "Lodz 90-001");
  // other scripts become '?': two makers all the same, kept apart
  EXPECT_EQ(
      std::count_if(in.catalogue.manufs.begin(), in.catalogue.manufs.end(),
                    [](const Manuf_record &m) { return std::string(m.name) == "??????????"; }),
      2);
  EXPECT_EQ(in.summary.unmapped, 26);
  // abbreviated, then whole words left out
  const Manuf_record *amberline = in.maker("Amberline Precision Instr. Mfg. Co. of Greater");
  ASSERT_NE(amberline, nullptr) << "fitted to 50";
  EXPECT_STREQ(amberline->address1, "4000 Extraordinarily Long Ind");
  EXPECT_EQ(in.summary.names.words_left_out, 1u);
  EXPECT_EQ(in.summary.address_lines.words_left_out, 1u);
  EXPECT_EQ(in.summary.names.cut + in.summary.address_lines.cut, 0u);
  EXPECT_EQ(in.summary.comments_cut, 1u);
}

// Every id the lists assign is a product of its maker, in list order:
// each IEEE block, each vendor id, each device.
TEST(ImportFixtureLists, EveryIdIsAProductOfItsMaker) {
  Imported in;
  import_into(fixture_sources(), &in);
  ASSERT_EQ(in.result, 0) << all_messages(in.diagnostics);
  struct Expected {
    const char *name, *platform, *type, *notes;
  };
  const Expected expected[] = {
      {"MAC block MA-L A1-B2-C3", "MAC", "A1-B2-C3", "A1-B2-C3 A1:B2:C3 A1B2C3"},
      {"MAC block MA-L A1-B2-C4", "MAC", "A1-B2-C4", "A1-B2-C4 A1:B2:C4 A1B2C4"},
      {"MAC block MA-L A1-B2-C5", "MAC", "A1-B2-C5", "A1-B2-C5 A1:B2:C5 A1B2C5"},
      {"MAC block MA-M A1-B2-C6-5", "MAC", "A1-B2-C6-5", "A1-B2-C6-5 A1:B2:C6:5 A1B2C65"},
      {"MAC block MA-S A1-B2-C7-AB-C", "MAC", "A1-B2-C7-AB-C",
       "A1-B2-C7-AB-C A1:B2:C7:AB:C A1B2C7ABC"},
      {"PCI vendor 1a2b", "PCI", "1a2b", "PCI 1a2b Quorvane Systems Corporation"},
      {"Q210 Gigabit Network Connection", "PCI", "1a2b:1533", "PCI 1a2b:1533"},
      {"USB vendor 1a2b", "USB", "1a2b", "USB 1a2b Quorvane Systems Corp."},
      {"Q-Link USB Adapter", "USB", "1a2b:0001", "USB 1a2b:0001"},
      {"Q-Link Hub", "USB", "1a2b:0002", "USB 1a2b:0002"},
      {"USB vendor 1a2c", "USB", "1a2c", "USB 1a2c QUORVANE SYSTEMS, INC."},
      // a long name cut at a word, its rest in the notes as words
      {"Q-Link Serial Console Cable with Extended", "USB", "1a2c:beef",
       "USB 1a2c:beef ...Reach Connectors and Strain Relief"},
      {"PnP vendor QRV", "PNP", "QRV", "PNP QRV Quorvane Systems"},
  };
  auto products = in.products_of(in.maker("Quorvane Systems Corporation")->code);
  ASSERT_EQ(products.size(), std::size(expected));
  for (size_t i = 0; i < products.size(); i++) {
    EXPECT_STREQ(products[i]->name, expected[i].name) << i;
    EXPECT_STREQ(products[i]->platform, expected[i].platform) << i;
    EXPECT_STREQ(products[i]->type, expected[i].type) << i;
    EXPECT_STREQ(products[i]->notes, expected[i].notes) << i;
    EXPECT_EQ(products[i]->price, 0.0f);
  }
  // a vendor of no devices is there too, by its id
  auto stillwater = in.products_of(in.maker("Stillwater Peripherals")->code);
  ASSERT_EQ(stillwater.size(), 1u);
  EXPECT_STREQ(stillwater[0]->name, "USB vendor 3c3c");
  auto spaced = in.products_of(in.maker("Brackenridge Instruments")->code);
  ASSERT_EQ(spaced.size(), 2u);
  EXPECT_STREQ(spaced[1]->name, "Multi space name");
  // interfaces, subsystems and class sections are no products
  EXPECT_EQ(in.catalogue.products.size(), 28u + 9u);
  EXPECT_EQ(in.summary.products(), in.catalogue.products.size());
  EXPECT_EQ(in.summary.devices[static_cast<size_t>(Registry::usb)], 6u);
  EXPECT_EQ(in.summary.devices[static_cast<size_t>(Registry::pci)], 3u);
  EXPECT_EQ(in.summary.product_names_split, 1u);
  for (const Manuf_record &m : in.catalogue.manufs)
    EXPECT_STRNE(m.name, "Network controller");
}

// The "Private" blocks are products of one maker that says the IEEE keeps
// their holders to itself.
TEST(ImportFixtureLists, PrivateBlocksUnderOneMaker) {
  Imported in;
  import_into(fixture_sources(), &in);
  ASSERT_EQ(in.result, 0) << all_messages(in.diagnostics);
  const Manuf_record *withheld = in.maker(IDS_PRIVATE_MAKER);
  ASSERT_NE(withheld, nullptr);
  EXPECT_STREQ(withheld->comments, "The IEEE does not publish who holds these blocks");
  EXPECT_STREQ(withheld->address1, "");
  auto blocks = in.products_of(withheld->code);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_STREQ(blocks[0]->name, "MAC block MA-L D0-D0-D0");
  EXPECT_STREQ(blocks[1]->name, "MAC block MA-M D0-D0-D0-1");
  EXPECT_EQ(in.summary.private_blocks, 2u);
  for (const Manuf_record &m : in.catalogue.manufs)
    EXPECT_STRNE(m.name, "Private");
}

// Each list with its kind and how fresh it is: the version its header
// states, else its file's date.
TEST(ImportFixtureLists, SummaryLines) {
  std::string folder = test_folder();
  Import_sources sources = fixture_sources();
  for (std::string *path : {&sources.ieee[0], &sources.ieee[1], &sources.ieee[2], &sources.pci,
                            &sources.usb, &sources.pnp}) {
    std::string copy = folder + fs::path(*path).filename().string();
    fs::copy_file(*path, copy);
    struct timespec times[2] = {{951782400, 0}, {951782400, 0}}; // 2000-02-29 00:00 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
    *path = copy;
  }
  write_bytes(sources.pci, "#\tVersion: 2031.02.03\n" + read_file(sources.pci));
  Imported in;
  import_into(sources, &in);
  ASSERT_EQ(in.result, 0) << all_messages(in.diagnostics);
  std::vector<std::string> expected = {
      "read: " + folder + "oui.txt (MA-L, file of 2000-02-29): 10 assignments",
      "read: " + folder + "mam.txt (MA-M, file of 2000-02-29): 1 assignment",
      "read: " + folder + "ieee.csv (IEEE, file of 2000-02-29): 4 assignments",
      "read: " + folder + "pci.ids (PCI, version 2031.02.03): 3 vendors, 3 devices",
      "read: " + folder + "usb.ids (USB, file of 2000-02-29): 6 vendors, 6 devices",
      "read: " + folder + "pnp.ids (PnP, file of 2000-02-29): 4 vendors",
      "made: 14 makers (14 names merged into another, 0 of them by an alias; 0 kept apart by "
      "country), 37 products",
      "products: 15 MAC blocks (2 \"Private\"), PCI 3 vendors and 3 devices, USB 6 vendors and 6 "
      "devices, PnP 4 vendors",
      "names fitted: 0 abbreviated, 1 with words left out, 0 cut (0 inside a number)",
      "address lines fitted: 0 abbreviated, 1 with words left out, 0 cut (0 inside a number)",
      "cut to fit: 1 comments; 1 device names went on in their notes, 0 notes cut at a word; 26 "
      "characters without a code page 437 form became '?'"};
  EXPECT_EQ(import_summary_lines(in.summary), expected);
}

// ------------------------------------------------------------ ImportMerge

namespace {

const std::string merge_fixtures = fixtures + "merge/";

Import_sources merge_sources() {
  Import_sources s;
  s.ieee = {merge_fixtures + "oui.txt"};
  s.pci = merge_fixtures + "pci.ids";
  s.usb = merge_fixtures + "usb.ids";
  s.pnp = merge_fixtures + "pnp.ids";
  s.aliases = merge_fixtures + "aliases.txt";
  return s;
}

// The maker whose comments hold id ("PCI 1f01", "OUI 0A0001").
const Manuf_record *maker_with(const Imported &in, const std::string &id) {
  for (const Manuf_record &m : in.catalogue.manufs) {
    std::string comments = std::string(" ") + m.comments + " ";
    if (comments.find(" " + id + " ") != std::string::npos)
      return &m;
  }
  return nullptr;
}

} // namespace

TEST(ImportMerge, EachWayOneCompanyIsWrittenIsOneMaker) {
  Imported in;
  import_into(merge_sources(), &in);
  ASSERT_EQ(in.result, 0) << all_messages(in.diagnostics);
  struct Case {
    const char *why;
    std::vector<const char *> ids; // one maker
    const char *name;              // as shown
  };
  const Case cases[] = {
      {"bracketed note and (Wrong ID) leave the key; the ID list's mixed case is shown",
       {"OUI 0A0001", "PCI 1f01", "PCI 1f02"},
       "Vantorel Microsystems, Inc. [VMS]"},
      {"a dot glues no legal form to a word",
       {"OUI 0A0002", "USB 2f01"},
       "Kestriva Precision Industry Co., Ltd."},
      {"no-break spaces are blanks, also in the shown name",
       {"OUI 0A0003", "OUI 0A0004"},
       "Sorvale Link Technology Co., Ltd."},
      {"fullwidth brackets are brackets", {"OUI 0A0005"}, "Ondrith (Shanghai)Limited Corp."},
      {"a combining accent joins its letter",
       {"OUI 0A0006", "PNP WCH"},
       "W\204chter Messtechnik GmbH"},
      {"ideographic spaces are blanks", {"PNP THN"}, "Tohan Engineering Corporation"},
      {"the user's alias", {"OUI 0A0009", "USB 2f03"}, "Zentrix"},
      {"a short name the user's table keeps whole", {"OUI 0A000A", "OUI 0A000B"}, "VOLO Inc."},
      {"a short name of no country joins the first",
       {"OUI 0A0007", "PCI 1f03"},
       "Qira Corporation"},
  };
  for (const Case &c : cases) {
    const Manuf_record *first = maker_with(in, c.ids[0]);
    ASSERT_NE(first, nullptr) << c.why;
    EXPECT_STREQ(first->name, c.name) << c.why;
    for (const char *id : c.ids)
      EXPECT_EQ(maker_with(in, id), first) << c.why << ": " << id;
  }
  for (const Manuf_record &m : in.catalogue.manufs)
    EXPECT_EQ(strchr(m.name, '\xff'), nullptr) << m.name << ": a no-break space stored";
}

TEST(ImportMerge, ShortNamesApartWhereTheySayTheyDiffer) {
  Imported in;
  import_into(merge_sources(), &in);
  ASSERT_EQ(in.result, 0) << all_messages(in.diagnostics);
  struct Case {
    const char *why, *a, *b;
  };
  const Case cases[] = {
      {"IEEE countries US and JP", "OUI 0A0007", "OUI 0A0008"},
      {"legal forms of Germany and Italy", "PCI 1f04", "USB 2f02"},
      {"names of no letter or digit merge nothing", "OUI 0A000E", "PCI 1f05"},
      {"names of no letter or digit merge nothing", "PCI 1f05", "USB 2f04"},
  };
  for (const Case &c : cases) {
    ASSERT_NE(maker_with(in, c.a), nullptr) << c.a;
    ASSERT_NE(maker_with(in, c.b), nullptr) << c.b;
    EXPECT_NE(maker_with(in, c.a), maker_with(in, c.b)) << c.why;
  }
  EXPECT_EQ(in.summary.kept_apart, 2u) << "QIRA, BREL";
  EXPECT_EQ(in.summary.aliases_joined, 1u) << "Zentrix";
}

TEST(ImportMerge, NamesAndAddressesFittedNotCut) {
  Imported in;
  import_into(merge_sources(), &in);
  ASSERT_EQ(in.result, 0) << all_messages(in.diagnostics);
  struct Case {
    const char *id, *name, *address1, *address2;
  };
  const Case cases[] = {
      // abbreviated; a street name's ending shortened so its number stays
      {"OUI 0A000C", "Marlowe Harbour Instrument Mfg. Corp. Intl", "Rua das Palmeiras, 180",
       "Sao Jose dos Campos 12247-016"},
      {"OUI 0A0001", nullptr, "1200 Marrow Creek Blvd North", "Fennick VT 05601"},
      {"OUI 0A0006", nullptr, "88 Joseph-von-Fraunhofer-str.", "Metzingen 72555"},
      // whole words left out; the region goes before the postcode is cut
      {"OUI 0A000D", "Greater Tallow Bay Regional Transit Authority", "1 Depot Road",
       "Tallow Bay CA 95001"},
      {"OUI 0A0009", nullptr, "5 Mill Lane", "Kessington Upon Wyre PR3 6TX"},
      // fullwidth commas and an ideographic space in an address
      {"OUI 0A0003", nullptr, "Room 5,Floor 2,No.8 Keji Road", "Chengdu Sichuan 610000"},
      {"OUI 0A0005", nullptr, "Part J1 Floor 3", "Shanghai 200000"},
  };
  for (const Case &c : cases) {
    const Manuf_record *m = maker_with(in, c.id);
    ASSERT_NE(m, nullptr) << c.id;
    if (c.name != nullptr) {
      EXPECT_STREQ(m->name, c.name) << c.id;
    }
    EXPECT_STREQ(m->address1, c.address1) << c.id;
    EXPECT_STREQ(m->address2, c.address2) << c.id;
  }
  EXPECT_EQ(in.summary.names.abbreviated, 1u);
  EXPECT_EQ(in.summary.names.words_left_out, 1u);
  EXPECT_EQ(in.summary.address_lines.cut, 0u);
  EXPECT_EQ(in.summary.unmapped, 0);
}

TEST(ImportMerge, AnAliasTableWithAFaultIsAnError) {
  std::string folder = test_folder();
  write_bytes(folder + "aliases.txt", "Zentrix | Zentrix Peripheral Systems\n");
  Import_sources sources = merge_sources();
  sources.aliases = folder + "aliases.txt";
  Imported in;
  import_into(sources, &in);
  EXPECT_EQ(in.result, -1);
  EXPECT_NE(all_messages(in.diagnostics).find(folder + "aliases.txt:1: error: expected ALIAS"),
            std::string::npos)
      << all_messages(in.diagnostics);
}

// --------------------------------------------------------------- ImportIds

namespace {

// The fixture's ID lists with tests/registry/blocks's IEEE lists: a block
// of the IEEE's own with an MA-M in it and an MA-S in that, a private
// block, a block of two holders, an IAB.
Import_sources block_sources() {
  Import_sources s = fixture_sources();
  std::string blocks = fixtures + "blocks/";
  s.ieee = {blocks + "oui.txt", blocks + "mam.txt", blocks + "oui36.txt", blocks + "iab.txt"};
  return s;
}

std::string hex_of(std::string_view text) {
  std::string hex;
  for (char c : text)
    if (isxdigit(static_cast<unsigned char>(c)))
      hex += static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return hex;
}

// Who holds an address, from the catalogue's products alone as import.h
// describes them: the MAC blocks whose digits begin the address, the
// longest of them; every holder of it, by name.
std::vector<std::string> holders_of(const Imported &in, const std::string &address) {
  std::string hex = hex_of(address);
  std::vector<std::string> found;
  size_t longest = 0;
  for (const Product_record &p : in.catalogue.products) {
    std::string digits = hex_of(p.type);
    if (std::string(p.platform) != IDS_MAC_PLATFORM ||
        !std::string(p.name).starts_with(IDS_MAC_BLOCK) || !hex.starts_with(digits) ||
        digits.size() < longest)
      continue;
    if (digits.size() > longest)
      found.clear();
    longest = digits.size();
    found.push_back(in.catalogue.manufs[static_cast<size_t>(p.manuf_code) - 1].name);
  }
  return found;
}

// The maker of a vendor id of one list ("USB", "10de"), by the product of
// that platform and type.
std::string vendor_of(const Imported &in, const std::string &platform, const std::string &id) {
  for (const Product_record &p : in.catalogue.products)
    if (platform == p.platform && id == p.type)
      return in.catalogue.manufs[static_cast<size_t>(p.manuf_code) - 1].name;
  return "";
}

} // namespace

TEST(ImportIds, TheLongestBlockHoldingAnAddressNamesItsMaker) {
  Imported in;
  import_into(block_sources(), &in);
  ASSERT_EQ(in.result, 0) << all_messages(in.diagnostics);
  struct Case {
    const char *address;
    std::vector<std::string> holders;
  };
  const Case cases[] = {
      // an MA-S inside an MA-M inside an MA-L the IEEE holds itself
      {"A0:B0:C0:5D:E1:23", {"Kirrin Sensors GmbH"}},
      {"a0b0.c05f.0000", {"Tamsin Controls Ltd"}}, // in the MA-M, not the MA-S
      {"A0-B0-C0-12-34-56", {"IEEE Registration Authority"}},
      {"A0B0C1000001", {IDS_PRIVATE_MAKER}},
      {"B4:B4:B4:00:00:01", {"Orlesk Networks", "Fenwick Radio AG"}}, // both holders
      {"00:50:C2:7D:51:00", {"Harlan Metering"}},
      {"C0:FF:EE:00:00:00", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(holders_of(in, c.address), c.holders) << c.address;
  // each block as a product, named and typed by its kind and hyphen form
  struct Block {
    const char *name, *type, *notes;
  };
  const Block blocks[] = {
      {"MAC block MA-L A0-B0-C0", "A0-B0-C0", "A0-B0-C0 A0:B0:C0 A0B0C0"},
      {"MAC block MA-M A0-B0-C0-5", "A0-B0-C0-5", "A0-B0-C0-5 A0:B0:C0:5 A0B0C05"},
      {"MAC block MA-S A0-B0-C0-5D-E", "A0-B0-C0-5D-E", "A0-B0-C0-5D-E A0:B0:C0:5D:E A0B0C05DE"},
      {"MAC block IAB 00-50-C2-7D-5", "00-50-C2-7D-5", "00-50-C2-7D-5 00:50:C2:7D:5 0050C27D5"},
  };
  for (const Block &b : blocks) {
    auto at = std::find_if(in.catalogue.products.begin(), in.catalogue.products.end(),
                           [&](const Product_record &p) { return std::string(p.name) == b.name; });
    ASSERT_NE(at, in.catalogue.products.end()) << b.name;
    EXPECT_STREQ(at->platform, "MAC") << b.name;
    EXPECT_STREQ(at->type, b.type) << b.name;
    EXPECT_STREQ(at->notes, b.notes) << b.name;
  }
}

TEST(ImportIds, VendorIdsOfEachListAndPnpIds) {
  Imported in;
  import_into(block_sources(), &in);
  ASSERT_EQ(in.result, 0) << all_messages(in.diagnostics);
  struct Case {
    const char *platform, *id, *maker;
  };
  const Case cases[] = {
      {"USB", "10de", "Pellucid Devices"}, // one number, two lists, two makers
      {"PCI", "10de", "Marrowfield Graphics Corporation"},
      {"USB", "3c3c", "Stillwater Peripherals"}, // a vendor of no devices
      {"USB", "1a2c:beef", "Quorvane Systems Corporation"},
      {"PNP", "TSL", "Tessaline Displays"},
      {"PNP", "VLC", "Vellacourt Audio"}, // listed in small letters
      {"PCI", "3c3c", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(vendor_of(in, c.platform, c.id), c.maker) << c.platform << " " << c.id;
  // one product for each id of each list
  for (const char *platform : {"USB", "PCI", "PNP"}) {
    std::vector<std::string> types;
    for (const Product_record &p : in.catalogue.products)
      if (platform == std::string(p.platform))
        types.emplace_back(p.type);
    std::sort(types.begin(), types.end());
    EXPECT_EQ(std::adjacent_find(types.begin(), types.end()), types.end()) << platform;
  }
}

// ----------------------------------------------------- ImportListShapes

TEST(ImportListShapes, CsvAddressesAreSplitAtTheirCountry) {
  struct Case {
    const char *address;
    const char *lines[3];
  };
  const Case cases[] = {
      {"2181 Buchanan Loop Ferndale WA US 98248 ",
       {"2181 Buchanan Loop Ferndale WA", "98248", "US"}},
      {"80 West Tasman Drive San Jose CA US 94568",
       {"80 West Tasman Drive San Jose", "CA 94568", "US"}},
      {"1 High Street London  GB SW1A 1AA ", {"1 High Street London", "SW1A 1AA", "GB"}},
      {"Polbina st., 3/1 Moscow  RU 109388 ", {"Polbina st., 3/1 Moscow", "109388", "RU"}},
      {"no country here at all", {"no country here at all", "", ""}},
      {"", {"", "", ""}},
  };
  for (const Case &c : cases) {
    std::string csv = std::string("Registry,Assignment,Organization Name,Organization Address\n") +
                      "MA-L,A0A0A0,Somebody,\"" + c.address + "\"\n";
    Registry_list list;
    Diagnostics d;
    ASSERT_EQ(registry_read_ieee("x.csv", csv, &list, &d), 0) << all_messages(d);
    ASSERT_EQ(list.companies.size(), 1u);
    for (int l = 0; l < 3; l++)
      EXPECT_EQ(list.text(list.companies[0].address[l]), c.lines[l]) << c.address << " line " << l;
  }
}

TEST(ImportListShapes, UnknownClassSectionIsAWarningAndSkipped) {
  const std::string usb = "1234  Someone\n\t0001  Thing\nC 03  HID\n\t01  Boot\nZZ 01  New kind\n"
                          "\t01  sub\nZZ 02  Again\n";
  Registry_list list;
  Diagnostics d;
  ASSERT_EQ(registry_read_ids("usb.ids", usb, Registry::usb, &list, &d), 0) << all_messages(d);
  EXPECT_EQ(d.warnings, 1) << all_messages(d);
  EXPECT_NE(all_messages(d).find("usb.ids:5: warning: a section \"ZZ\""), std::string::npos)
      << all_messages(d);
  EXPECT_EQ(list.companies.size(), 1u);
  EXPECT_EQ(list.devices.size(), 1u);
}

TEST(ImportListShapes, ManyBlocksOfOneCompanyEndWithTheirCount) {
  std::string oui = "OUI/MA-L  Organization\n\n";
  for (int i = 0; i < 30; i++) {
    char prefix[16], plain[8];
    snprintf(plain, sizeof plain, "0A0B%02X", i);
    snprintf(prefix, sizeof prefix, "0A-0B-%02X", i);
    oui += std::string(prefix) + "   (hex)\t\tManyblock Networks\n" + plain +
           "     (base 16)\t\tManyblock Networks\n\t\t\t\tOne Road\n\n";
  }
  Registry_list list;
  Diagnostics d;
  ASSERT_EQ(registry_read_ieee("oui.txt", oui, &list, &d), 0) << all_messages(d);
  Catalogue c;
  Import_summary s;
  ASSERT_EQ(import_list(list, {}, &c, &s, &d), 0);
  ASSERT_EQ(c.manufs.size(), 1u);
  EXPECT_STREQ(c.manufs[0].comments, "OUI 0A0B00 OUI 0A0B01 OUI 0A0B02 OUI 0A0B03 +26");
  EXPECT_EQ(s.comments_cut, 1u);
}

TEST(ImportListShapes, RealRangesGiveTheirBlockIds) {
  const std::string mam = "OUI\nOUI-28/MA-M Range  Organization\n\n"
                          "74-1A-E0   (hex)\t\tSomeone\n900000-9FFFFF     (base 16)\t\tSomeone\n\n";
  const std::string mas = "OUI\nOUI-36/MA-S Range  Organization\n\n"
                          "70-B3-D5   (hex)\t\tSomeone\nF2F000-F2FFFF     (base 16)\t\tSomeone\n\n";
  const std::string iab =
      "OUI\nIAB Range  Organization\n\n"
      "00-50-C2     (hex)     Someone   \n7D5000-7D5FFF     (base 16)    Someone\n"
      "        Street 1     \n\n";
  Registry_list list;
  Diagnostics d;
  for (const std::string *text : {&mam, &mas, &iab})
    ASSERT_EQ(registry_read_ieee("list.txt", *text, &list, &d), 0) << all_messages(d);
  ASSERT_EQ(list.companies.size(), 3u);
  EXPECT_EQ(std::string(list.companies[0].label) + " " + list.companies[0].id, "MAM 741AE09");
  EXPECT_EQ(std::string(list.companies[1].label) + " " + list.companies[1].id, "MAS 70B3D5F2F");
  EXPECT_EQ(std::string(list.companies[2].label) + " " + list.companies[2].id, "IAB 0050C27D5");
  EXPECT_EQ(list.text(list.companies[2].address[0]), "Street 1");
}

// ---------------------------------------------------------- ImportBadInput

TEST(ImportBadInput, DamagedListsNameTheirLine) {
  enum Kind { ieee, usb, pci, pnp };
  struct Case {
    Kind kind;
    std::string bytes;
    const char *message;
  };
  const std::string vendor = "1234  Someone\n";
  const Case cases[] = {
      {usb, vendor + "\t0001  Caf\xe9\n", "list:2:11: error: not UTF-8: byte 0xE9"},
      {usb, vendor + "\t0001  Thing", "list:2: error: the file ends in the middle of this line"},
      {usb, vendor + "\t0001  Thing\n12345  Too long an id\n", "list:3: error: no line"},
      {usb, "\t0001  Device before any vendor\n", "list:1: error: no line"},
      {usb, vendor + "\t\t01  Interface before any device\n", "list:2: error: no line"},
      {usb, vendor + "\t0001\n", "list:2: error: no line"}, // no name
      {pci, vendor + "\t0001  Thing\n\t\t01  Not a subsystem\n", "list:3: error: no line"},
      {pci, vendor + "lowercase words\n", "list:2: error: no line"},
      {pnp, "ABC\tGood\nABCD\tToo long\n", "list:2: error: no line"},
      {pnp, "AB\n", "list:1: error: no line"},
      {ieee, "Something else\n", "list:1: error: not an IEEE assignment list"},
      {ieee, "OUI\n\n00-11-22   (hex)\t\tName\n\n", "list:3: error: an assignment without its"},
      {ieee, "OUI\n\n00-11-22   (hex)\t\tName\n001122  (base 16)  Name\n\t1\n\t2\n\t3\n\t4\n",
       "list:8: error: no line"},
      {ieee, "OUI\n\n00-11-22   (hex)\t\tName\n000000-00FFFF  (base 16)  Name\n",
       "list:4: error: no line"}, // a range of no known size
      {ieee, "OUI\n\n00-11-22   (hex)\n", "list:3: error: an assignment without an organisation"},
      {ieee, "Registry,Assignment,Organization Name\n", "list:1: error: expected the columns"},
      {ieee,
       "Registry,Assignment,Organization Name,Organization Address\nMA-Q,001122,Name,Street\n",
       "list:2: error: an assignment of no known kind"},
      {ieee, "Registry,Assignment,Organization Name,Organization Address\nMA-L,00112,Name,Street\n",
       "list:2: error: an assignment of no known kind"},
      {ieee,
       "Registry,Assignment,Organization Name,Organization Address\nMA-L,001122,\"Name,Street\n",
       "list:2:13: error: unterminated quoted field"},
  };
  for (const Case &c : cases) {
    Registry_list list;
    Diagnostics d;
    int result = c.kind == ieee ? registry_read_ieee("list", c.bytes, &list, &d)
                 : c.kind == pnp
                     ? registry_read_pnp("list", c.bytes, &list, &d)
                     : registry_read_ids("list", c.bytes,
                                         c.kind == usb ? Registry::usb : Registry::pci, &list, &d);
    EXPECT_EQ(result, -1) << c.bytes;
    EXPECT_EQ(all_messages(d).find(c.message), 0u) << c.bytes << "\n" << all_messages(d);
    EXPECT_TRUE(list.companies.empty() && list.devices.empty()) << c.bytes;
  }
}

// A list that is no regular file is refused for what it is, never read or
// waited on (a FIFO would block, /dev/zero never end).
TEST(ImportBadInput, NamedListsMissingOrNotFilesAreErrors) {
  std::string folder = test_folder();
  ASSERT_EQ(mkfifo((folder + "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path, message;
  };
  const Case cases[] = {
      {folder + "missing.ids", "missing.ids: error: cannot read it: No such file"},
      {folder, ": error: not a regular file (a folder); lists are read from regular files"},
      {folder + "fifo", "fifo: error: not a regular file (a FIFO)"},
      {"/dev/zero", "/dev/zero: error: not a regular file (a character device)"},
  };
  for (const Case &c : cases) {
    Import_sources sources;
    sources.usb = c.path;
    Registry_list list;
    Alias_table aliases;
    Diagnostics d;
    EXPECT_EQ(import_read(sources, &list, &aliases, &d), -1) << c.path;
    EXPECT_NE(all_messages(d).find(c.message), std::string::npos) << all_messages(d);
    EXPECT_EQ(all_messages(d).find("Invalid argument"), std::string::npos) << all_messages(d);
  }
}

TEST(ImportBadInput, NothingIsWrittenAndTheOldCatalogueStays) {
  std::string folder = test_folder();
  std::string out = folder + "catalogue";
  ASSERT_EQ(run(mkdb(fixture_options() + " '" + out + "'")), 0);
  std::string before = read_file(out + "/manuf.dat");
  write_bytes(folder + "bad.ids", "1234  Someone\n\tnonsense\n");
  std::string output;
  EXPECT_EQ(run(mkdb(fixture_options("'" + folder + "bad.ids'") + " '" + out + "'"), &output), 1);
  EXPECT_NE(output.find(folder + "bad.ids:2: error: no line"), std::string::npos) << output;
  EXPECT_NE(output.find("zorvik-mkdb: nothing written to " + out), std::string::npos) << output;
  EXPECT_EQ(read_file(out + "/manuf.dat"), before);
  EXPECT_EQ(run(mkdb("import --only --usb '" + folder + "bad.ids' '" + folder + "new'")), 1);
  EXPECT_FALSE(fs::exists(folder + "new"));
}

// A line of a known shape the list's header does not allow: one warning,
// read as the warning says.
TEST(ImportBadInput, UnusualLinesWarnOnceEach) {
  enum Kind { usb, pci, pnp };
  struct Case {
    Kind kind;
    std::string bytes;
    const char *warning;
    std::vector<std::string> companies; // "LABEL ID NAME"
    size_t devices;
  };
  const std::string vendor = "1234  Someone\n";
  const Case cases[] = {
      {usb,
       "1234 Someone\n\t0001  Thing\n",
       "list:1: warning: a vendor line, but its id and name",
       {"USB 1234 Someone"},
       1},
      {usb,
       vendor + "\t0001\tThing\n",
       "list:2: warning: a device line, but its id and name",
       {"USB 1234 Someone"},
       1},
      {pci,
       "12AB  Someone\n",
       "list:1: warning: a vendor line, but its id is in capitals",
       {"PCI 12ab Someone"},
       0},
      {usb,
       vendor + "\t0001  Thing\n1234  Another\n\t0002  Other\n\t\t01  Interface\n",
       "list:3: warning: the vendor 1234 again (first at line 1); it and its devices are left out",
       {"USB 1234 Someone"},
       1},
      {usb,
       vendor + "\t0001  Thing\n\t0001  Again\n\t0002  Other\n",
       "list:3: warning: the device 0001 again under its vendor; left out",
       {"USB 1234 Someone"},
       2},
      {pnp,
       "inu\tInovatec S.p.A.\n",
       "list:1: warning: the id inu in small letters",
       {"PNP INU Inovatec S.p.A."},
       0},
      {pnp,
       "VQ@\tVision Quest\n",
       "list:1: warning: the id VQ@ has a character other than",
       {"PNP VQ@ Vision Quest"},
       0},
      {pnp,
       "ABC\tOne\nABC\tTwo\n",
       "list:2: warning: the id ABC again (first at line 1)",
       {"PNP ABC One"},
       0},
      {pnp,
       "ABC  Spaced\n",
       "list:1: warning: its id and name are apart by other than the one tab",
       {"PNP ABC Spaced"},
       0},
  };
  for (const Case &c : cases) {
    Registry_list list;
    Diagnostics d;
    int result = c.kind == pnp
                     ? registry_read_pnp("list", c.bytes, &list, &d)
                     : registry_read_ids("list", c.bytes,
                                         c.kind == usb ? Registry::usb : Registry::pci, &list, &d);
    ASSERT_EQ(result, 0) << c.bytes << all_messages(d);
    EXPECT_EQ(d.warnings, 1) << c.bytes << all_messages(d);
    EXPECT_EQ(all_messages(d).find(c.warning), 0u) << c.bytes << "\n" << all_messages(d);
    std::vector<std::string> companies;
    for (const Registry_company &company : list.companies)
      companies.push_back(std::string(company.label) + " " + company.id + " " +
                          std::string(list.text(company.name)));
    EXPECT_EQ(companies, c.companies) << c.bytes;
    EXPECT_EQ(list.devices.size(), c.devices) << c.bytes;
  }
}

// Past the bound a list of unusual lines is no list of its form: an error,
// and the list adds nothing.
TEST(ImportBadInput, TooManyUnusualLinesAreAnError) {
  std::string usb;
  for (size_t i = 0; i <= REGISTRY_UNUSUAL_MAX; i++) {
    char line[32];
    snprintf(line, sizeof line, "%04zx Vendor\n", i);
    usb += line;
  }
  Registry_list list;
  Diagnostics d;
  EXPECT_EQ(registry_read_ids("usb.ids", usb, Registry::usb, &list, &d), -1);
  EXPECT_EQ(d.warnings, static_cast<int>(REGISTRY_UNUSUAL_MAX));
  EXPECT_EQ(d.errors, 1);
  EXPECT_NE(all_messages(d).find("usb.ids:" + std::to_string(REGISTRY_UNUSUAL_MAX + 1) +
                                 ": error: more than " + std::to_string(REGISTRY_UNUSUAL_MAX)),
            std::string::npos)
      << all_messages(d);
  EXPECT_TRUE(list.companies.empty() && list.texts.empty() && list.sources.empty());
  // one fewer is read, every line with its warning
  usb.erase(usb.rfind("00"));
  Diagnostics fewer;
  EXPECT_EQ(registry_read_ids("usb.ids", usb, Registry::usb, &list, &fewer), 0);
  EXPECT_EQ(list.companies.size(), REGISTRY_UNUSUAL_MAX);
}

// ---------------------------------------------------------- ImportCommand

TEST(ImportCommand, TheSameListsGiveTheSameNineFiles) {
  std::string folder = test_folder();
  std::string output;
  ASSERT_EQ(run(mkdb(fixture_options() + " " + folder + "one"), &output), 0) << output;
  EXPECT_NE(output.find("oui.txt (MA-L, file of "), std::string::npos) << output;
  EXPECT_NE(output.find("made: 14 makers"), std::string::npos) << output;
  // the fixture's odd spacing and its PnP id in small letters
  EXPECT_NE(output.find(folder + "one: 14 manufacturers, 37 products, 0 phones (3 warnings)"),
            std::string::npos)
      << output;
  ASSERT_EQ(run(mkdb(fixture_options() + " " + folder + "two")), 0);
  for (const char *file : {"manuf.dat", "products.dat", "phones.dat", "manuf1.idx", "manuf2.idx",
                           "manuf3.idx", "prod1.idx", "prod2.idx", "phone1.idx"}) {
    std::string one = read_file(folder + "one/" + file);
    EXPECT_EQ(one, read_file(folder + "two/" + file)) << file;
    EXPECT_EQ(one.empty(), std::string(file) == "phones.dat") << file;
  }
  EXPECT_EQ(run(mkdb("check " + folder + "one")), 0);
}

namespace {

// What import writes, check finds sound, and dump then build gives back
// byte for byte (a dump is a source a maintainer can edit).
void expect_check_dump_build(const std::string &catalogue, const std::string &folder) {
  std::string output;
  EXPECT_EQ(run(mkdb("check '" + catalogue + "'"), &output), 0) << output;
  ASSERT_EQ(run(mkdb("dump '" + catalogue + "' '" + folder + "csv'"), &output), 0) << output;
  ASSERT_EQ(run(mkdb("--strict build '" + folder + "csv' '" + folder + "rebuilt'"), &output), 0)
      << output;
  for (const char *file : {"manuf.dat", "products.dat", "phones.dat", "manuf1.idx", "manuf2.idx",
                           "manuf3.idx", "prod1.idx", "prod2.idx", "phone1.idx"})
    EXPECT_TRUE(read_file(catalogue + "/" + file) == read_file(folder + "rebuilt/" + file)) << file;
}

} // namespace

TEST(ImportCommand, TheCatalogueChecksCleanAndRoundTrips) {
  std::string folder = test_folder();
  std::string output;
  ASSERT_EQ(run(mkdb(fixture_options() + " " + folder + "catalogue"), &output), 0) << output;
  expect_check_dump_build(folder + "catalogue", folder);
}

TEST(ImportCommand, ExitStatuses) {
  std::string folder = test_folder();
  EXPECT_EQ(run(mkdb("import")), 2);
  EXPECT_EQ(run(mkdb("import --usb")), 2) << "a FILE missing";
  EXPECT_EQ(run(mkdb("import a b")), 2);
  EXPECT_EQ(run(mkdb("--usb x build a b")), 2) << "import options elsewhere";
  EXPECT_EQ(run(mkdb("check --aliases x a")), 2) << "import options elsewhere";
  EXPECT_EQ(run(mkdb("import --aliases")), 2) << "a FILE missing";
  EXPECT_EQ(run(mkdb("import --only --pnp " + fixtures + "pnp.ids --aliases " + folder +
                     "missing.txt " + folder + "out")),
            1)
      << "an alias table that cannot be read";
  EXPECT_EQ(run(mkdb("import --only " + folder + "out")), 1) << "nothing to import";
  EXPECT_EQ(run(mkdb("import --only --pnp " + fixtures + "pnp.ids " + folder + "out")), 0);
}

// Each list is named once and read once: a second --usb, the same --oui
// twice or two IEEE lists of one kind are errors, not lists taken twice or
// one of them silently.
TEST(ImportCommand, EachListIsNamedOnce) {
  std::string folder = test_folder();
  std::string out = " '" + folder + "out'";
  struct Case {
    std::string options;
    int status;
    const char *message;
  };
  const Case cases[] = {
      {"--usb " + fixtures + "usb.ids --usb " + fixtures + "pci.ids", 2,
       "pci.ids: a second --usb; each list is named once"},
      {"--pnp a --pnp b", 2, "--pnp b: a second --pnp"},
      {"--aliases a --aliases b", 2, "--aliases b: a second --aliases"},
      {"--oui " + fixtures + "oui.txt --oui " + fixtures + "oui.txt", 2,
       "oui.txt: named twice; each list is named once"},
      {"--oui " + fixtures + "oui.txt --oui " + merge_fixtures + "oui.txt", 1,
       "merge/oui.txt: error: a second MA-L list (the first is "},
  };
  for (const Case &c : cases) {
    std::string output;
    EXPECT_EQ(run(mkdb("import --only " + c.options + out), &output), c.status) << c.options;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.options << "\n" << output;
  }
  EXPECT_FALSE(fs::exists(folder + "out"));
}

// Lists named that hold no company say so, not that packages are missing;
// --only with no list named says to name them.
TEST(ImportCommand, NamedListsThatHoldNothingSaySo) {
  std::string folder = test_folder();
  write_bytes(folder + "empty.ids", "");
  write_bytes(folder + "comments.ids", "# only a comment\n");
  struct Case {
    std::string options, message;
  };
  const Case cases[] = {
      {"--usb " + folder + "empty.ids",
       "zorvik-mkdb: error: nothing to import: " + folder + "empty.ids holds no company"},
      {"--usb " + folder + "empty.ids --pci " + folder + "comments.ids",
       "nothing to import: " + folder + "comments.ids, " + folder + "empty.ids hold no company"},
      {"", "no registry to import: --only reads the lists named alone, and none is (name them "
           "with --oui, --pci, --usb or --pnp)"},
  };
  for (const Case &c : cases) {
    std::string output;
    EXPECT_EQ(run(mkdb("import --only " + c.options + " " + folder + "out"), &output), 1);
    EXPECT_NE(output.find(c.message), std::string::npos) << c.options << "\n" << output;
    EXPECT_EQ(output.find("install"), std::string::npos) << output;
  }
}

// The installed lists when they are there; a note for each one that is not.
TEST(ImportCommand, InstalledListsAreTheDefault) {
  std::vector<std::string> notes;
  Import_sources sources = import_installed_sources({}, &notes);
  // Which lists are installed differs between machines, so the test cannot expect particular ones.
  // Each candidate is either found or noted, and that sum is always 7.
  size_t found =
      sources.ieee.size() + !sources.pci.empty() + !sources.usb.empty() + !sources.pnp.empty();
  EXPECT_EQ(found + notes.size(), 7u);
  Import_sources named;
  named.usb = "/elsewhere/usb.ids";
  named.ieee = {"/elsewhere/oui.csv"};
  // Lists named by the caller must survive: the installed ones fill only the kinds left open. The
  // paths need not exist, since only the returned names are compared.
  sources = import_installed_sources(named, &notes);
  EXPECT_EQ(sources.usb, named.usb);
  EXPECT_EQ(sources.ieee, named.ieee);
}

// ------------------------------------------------------ ImportInTheProgram

// Every screen on a catalogue without further phones: browse, list, find,
// + (nothing to show), the product screen and both searches by id.
TEST(ImportInTheProgram, EveryScreenWorksWithAnEmptyPhonesFile) {
  std::string folder = test_folder();
  ASSERT_EQ(run(mkdb(fixture_options() + " " + folder)), 0);
  ASSERT_EQ(fs::file_size(folder + "phones.dat"), 0u);
  std::vector<uint16_t> manufacturers = {KEY_ENTER, of('m'), of('n'), KEY_PLUS,
                                         of('l'),   KEY_ESC, of('f'), of('n')};
  App_run browse = run_app(folder, {},
                           script({manufacturers,
                                   typed("quorvane s"),
                                   {KEY_ENTER},
                                   step("found"),
                                   {KEY_PLUS},
                                   step("after +"),
                                   {KEY_ESC, of('q')}}));
  EXPECT_EQ(browse.status, 0) << browse.errors;
  const Screen &found = browse.at("found");
  EXPECT_TRUE(found.shows("Quorvane Systems Corporation")) << found.dump();
  EXPECT_TRUE(found.shows("MAC block MA-L A1-B2-C3")) << found.dump();
  EXPECT_TRUE(found.shows("PnP vendor QRV")) << found.dump();
  EXPECT_FALSE(found.shows("more phones...")) << found.dump();
  EXPECT_EQ(browse.at("after +").rows, found.rows) << "+ shows nothing";

  // DESCRIPTION is the last of five manufacturer prompts, of four product ones
  std::vector<uint16_t> maker_search = {KEY_ENTER, of('s'),   of('m'),  KEY_ENTER,
                                        KEY_ENTER, KEY_ENTER, KEY_ENTER};
  App_run makers = run_app(folder, {},
                           script({maker_search,
                                   typed("pci 10de"),
                                   {KEY_ENTER, KEY_ENTER, KEY_ENTER, of('y')},
                                   step("results"),
                                   {KEY_ESC, KEY_ESC, of('q')}}));
  const Screen &maker_results = makers.at("results");
  EXPECT_TRUE(maker_results.shows("Marrowfield Graphics Corporat")) << maker_results.dump();
  EXPECT_TRUE(maker_results.shows(" 1 record matches ")) << maker_results.dump();

  std::vector<uint16_t> product_search = {KEY_ENTER, of('s'),   of('p'),
                                          KEY_ENTER, KEY_ENTER, KEY_ENTER};
  App_run products = run_app(folder, {},
                             script({product_search,
                                     typed("1a2b:1533"),
                                     {KEY_ENTER, KEY_ENTER, KEY_ENTER, of('y')},
                                     step("results"),
                                     {KEY_ENTER},
                                     step("shown"),
                                     {KEY_ESC, KEY_ESC, of('q')}}));
  const Screen &product_results = products.at("results");
  EXPECT_TRUE(product_results.shows("Q210 Gigabit Network Connectio")) << product_results.dump();
  EXPECT_TRUE(product_results.shows(" 1 record matches ")) << product_results.dump();
  const Screen &shown = products.at("shown");
  EXPECT_TRUE(shown.shows("PCI 1a2b:1533")) << shown.dump();
  EXPECT_TRUE(shown.shows("Quorvane Systems Corporation")) << shown.dump();
}

// The product search's DESCRIPTION group finds a MAC block by the colon
// form of its prefix, as `ip link` shows an address, in small letters.
TEST(ImportInTheProgram, AMacBlockIsFoundByItsColonForm) {
  std::string folder = test_folder();
  ASSERT_EQ(run(mkdb(fixture_options() + " " + folder)), 0);
  std::vector<uint16_t> product_search = {KEY_ENTER, of('s'),   of('p'),
                                          KEY_ENTER, KEY_ENTER, KEY_ENTER};
  App_run run = run_app(folder, {},
                        script({product_search,
                                typed("a1:b2:c6:5"),
                                {KEY_ENTER, KEY_ENTER, KEY_ENTER, of('y')},
                                step("results"),
                                {KEY_ENTER},
                                step("shown"),
                                {KEY_ESC, KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0) << run.errors;
  const Screen &results = run.at("results");
  EXPECT_TRUE(results.shows("MAC block MA-M A1-B2-C6-5")) << results.dump();
  EXPECT_TRUE(results.shows(" 1 record matches ")) << results.dump();
  const Screen &shown = run.at("shown");
  EXPECT_TRUE(shown.shows("A1-B2-C6-5 A1:B2:C6:5 A1B2C65")) << shown.dump();
  EXPECT_TRUE(shown.shows("Quorvane Systems Corporation")) << shown.dump();
}

// ------------------------------------------------------ ImportInstalled

namespace {

struct Installed_import {
  Registry_list list;
  Alias_table aliases;
  Imported in;
  std::vector<int32_t> codes; // of each company's maker
};

// The registries installed here, imported once; null when one is missing.
const Installed_import *installed_import() {
  static const Installed_import *done = [] {
    std::vector<std::string> notes;
    Import_sources sources = import_installed_sources({}, &notes);
    if (!notes.empty())
      return static_cast<Installed_import *>(nullptr);
    auto *run = new Installed_import;
    run->in.result = import_read(sources, &run->list, &run->aliases, &run->in.diagnostics);
    if (run->in.result == 0)
      run->in.result = import_list(run->list, run->aliases, &run->in.catalogue, &run->in.summary,
                                   &run->in.diagnostics, &run->codes);
    return run;
  }();
  return done;
}

// The code of the maker of the company "LABEL ID" ("PCI 1002"), or 0 when
// the lists installed here do not hold it.
int32_t code_of(const Installed_import &run, const std::string &id) {
  for (size_t c = 0; c < run.list.companies.size(); c++) {
    const Registry_company &company = run.list.companies[c];
    if (id == std::string(company.label) + " " + company.id)
      return run.codes[c];
  }
  return 0;
}

#define SKIP_UNLESS_INSTALLED(run)                                                                 \
  if (run == nullptr)                                                                              \
  GTEST_SKIP() << "the registries are not installed (ieee-data, hwdata)"

} // namespace

// The companies whose ids were found scattered over several makers, and
// 15 more of the largest: each must be one maker. Prints the figure.
TEST(ImportInstalled, LargeCompaniesAreOneMakerEach) {
  const Installed_import *run = installed_import();
  SKIP_UNLESS_INSTALLED(run);
  ASSERT_EQ(run->in.result, 0) << all_messages(run->in.diagnostics);
  struct Company {
    const char *name;
    std::vector<const char *> ids;
  };
  const Company companies[] = {
      {"AMD", {"PCI 1002", "PCI 1022", "USB 0438", "PNP ADV", "OUI 00001A", "OUI 000C87"}},
      {"Broadcom",
       {"PCI 1000", "PCI 1166", "PCI 14e4", "PCI 166d", "USB 0a5c", "PNP BCM", "OUI BC97E1",
        "OUI 001BE9"}},
      {"Samsung Electronics", {"PCI 144d", "USB 04e8", "PNP SEM", "OUI 7C8956", "OUI D0D003"}},
      {"Apple", {"PCI 106b", "USB 05ac", "PNP APP", "OUI 608B0E"}},
      {"Dell",
       {"PCI 1028", "PCI 0128", "PCI 0497", "USB 413c", "PNP DEL", "PNP DLL", "OUI 00065B"}},
      {"MSI", {"PCI 1462", "USB 1770", "PNP CND", "OUI 0019DB", "OUI D8CB8A"}},
      {"Hon Hai", {"USB 0489", "PNP FOX", "OUI 9C305B"}},
      {"Marvell", {"PCI 11ab", "PCI 1b4b", "USB 1286", "OUI 005043", "OUI F4C7AA"}},
      {"Gigabyte", {"PCI 1458", "USB 0414", "PNP GBT", "OUI 408D5C"}},
      {"Western Digital", {"PCI 101c", "USB 1058", "PNP WDC", "OUI 0000C0"}},
      {"Qualcomm Atheros", {"PCI 168c", "USB 0cf3", "USB 168c", "OUI 00B052", "OUI 00037F"}},
      {"D-Link Systems", {"PCI 1186", "USB 07d1", "PNP DLK", "OUI 00055D"}},
      {"Lenovo", {"PCI 17aa", "USB 17ef", "PNP LEN", "PNP LNV", "OUI 10C595"}},
      {"Epson", {"PCI 103a", "PCI 1008", "USB 04b8", "PNP SEC", "OUI 50579C"}},
      {"Silicon Labs", {"PCI 1543", "USB 10c4", "USB 10ce", "PNP SIL", "OUI 14B457"}},
      {"Realtek", {"PCI 10ec", "USB 0bda", "PNP RTL", "OUI 00E04C"}},
      {"Intel", {"PCI 8086", "USB 8086", "USB 8087", "OUI 001B21"}},
      {"NVIDIA", {"PCI 10de", "USB 0955", "PNP NVD", "OUI 48B02D", "OUI 00044B"}},
      {"Cisco", {"PCI 1137", "USB 05a6", "PNP CIS", "OUI F4BD9E"}},
      {"Microsoft", {"PCI 1414", "USB 045e", "OUI 70BC10"}},
      {"Logitech", {"USB 046d", "PNP LGI", "OUI C0288D"}},
      {"IBM", {"PCI 1014", "USB 04b3", "OUI FCCF62", "OUI 749975"}},
      {"Sony", {"PCI 104d", "USB 054c", "OUI 001A80"}},
      {"Toshiba", {"PCI 1179", "USB 0930", "OUI 0015B7"}},
      {"Texas Instruments", {"PCI 104c", "USB 0451", "OUI 1442FC"}},
      {"Huawei", {"PCI 19e5", "USB 12d1", "OUI 30FBB8"}},
      {"Google", {"PCI 1ae0", "USB 18d1", "OUI 58CB52"}},
      {"Hewlett-Packard", {"PCI 103c", "PNP HPC", "PNP HWP", "OUI 9C7BEF"}},
      {"Canon", {"USB 04a9", "OUI 84BA3B"}},
      {"ASUS", {"PCI 1043", "USB 0b05", "OUI 049226"}},
      {"NEC", {"PCI 1033", "USB 0409", "PNP NEC", "OUI D49234"}},
  };
  size_t split = 0, checked = 0;
  std::string report;
  for (const Company &company : companies) {
    std::vector<int32_t> makers;
    for (const char *id : company.ids) {
      int32_t code = code_of(*run, id);
      if (code == 0)
        report += std::string("  ") + company.name + ": " + id + " not in the lists here\n";
      else if (std::find(makers.begin(), makers.end(), code) == makers.end())
        makers.push_back(code);
    }
    checked++;
    split += makers.size() > 1;
    EXPECT_LE(makers.size(), 1u) << company.name << " is " << makers.size() << " makers";
  }
  std::cout << "companies split: " << split << " of " << checked << "\n" << report;
}

// Short names that companies of different countries share stay apart;
// the longer ones are one maker whatever their countries (the guard's
// bound), which the figures show.
TEST(ImportInstalled, ShortNamesInTwoCountriesStayApart) {
  const Installed_import *run = installed_import();
  SKIP_UNLESS_INSTALLED(run);
  ASSERT_EQ(run->in.result, 0) << all_messages(run->in.diagnostics);
  struct Pair {
    const char *name, *a, *b;
    bool guarded;
  };
  const Pair pairs[] = {
      {"FAST (Stratford CT, Tokyo)", "OUI 0016DE", "OUI 000540", true},
      {"Apex (Beringen, Redmond)", "IAB 0050C2D39", "OUI 000299", true},
      {"ISA (Taino, Tokyo)", "IAB 0050C2BFF", "OUI 00A066", true},
      {"DEP (Moscow, Tokyo)", "OUI 88D7BC", "OUI 64E161", true},
      {"NST (Seoul, Hamamatsu)", "OUI 30525A", "OUI 000FC4", true},
      {"LOGIC (Cassina de' Pecchi, Tokyo)", "OUI B8A8AF", "OUI 004023", false},
      {"Positron (Campinas, Montreal)", "OUI 001F38", "OUI 00E09A", false},
  };
  size_t merged = 0;
  for (const Pair &p : pairs) {
    int32_t a = code_of(*run, p.a), b = code_of(*run, p.b);
    ASSERT_NE(a, 0) << p.a;
    ASSERT_NE(b, 0) << p.b;
    merged += a == b;
    if (p.guarded) {
      EXPECT_NE(a, b) << p.name;
    }
    std::cout << p.name << ": " << (a == b ? "one maker" : "apart") << "\n";
  }
  std::cout << "merged wrongly: " << merged << " of " << std::size(pairs) << "; "
            << run->in.summary.kept_apart << " makers kept apart by country in all\n";
}

// The import of the registries installed here checks clean and round-trips
// through dump and build, its blocks, vendors and devices as products.
TEST(ImportInstalled, TheCatalogueChecksCleanAndRoundTrips) {
  const Installed_import *run_once = installed_import();
  SKIP_UNLESS_INSTALLED(run_once);
  std::string folder = test_folder();
  std::string output;
  ASSERT_EQ(run(mkdb("import '" + folder + "catalogue'"), &output), 0) << output;
  expect_check_dump_build(folder + "catalogue", folder);
}

// No name or address line is cut inside a number; the figures of what
// was fitted how.
TEST(ImportInstalled, NoTextIsCutInsideANumber) {
  const Installed_import *run = installed_import();
  SKIP_UNLESS_INSTALLED(run);
  ASSERT_EQ(run->in.result, 0) << all_messages(run->in.diagnostics);
  const Import_summary &s = run->in.summary;
  EXPECT_EQ(s.names.cut_in_number, 0u);
  EXPECT_EQ(s.address_lines.cut_in_number, 0u);
  for (const std::string &line : import_summary_lines(s))
    std::cout << line << "\n";
}

// A '?' stands only for a character of a script with no Latin form (CJK,
// Arabic, Thai) or a sign that has none: never for a Latin or Cyrillic
// letter, a space or a punctuation mark with an ASCII form.
TEST(ImportInstalled, QuestionMarksOnlyWhereNoLatinFormIs) {
  const Installed_import *run = installed_import();
  SKIP_UNLESS_INSTALLED(run);
  std::map<std::string, size_t> kinds;
  std::string latin;
  auto look_at = [&](std::string_view utf8) {
    std::string folded = text_fold_unicode(utf8);
    for (size_t at = 0; at < folded.size();) {
      size_t start = at;
      int32_t c = utf8_next(folded, &at);
      if (c < 0x80 || cp437_from_utf8(folded.substr(start, at - start), nullptr) != "?")
        continue;
      bool latin_letter =
          (c >= 0xC0 && c < 0x250) || (c >= 0x1E00 && c < 0x1F00) || (c >= 0x400 && c < 0x460);
      bool plain = text_is_punctuation(static_cast<char32_t>(c)) && !(c >= 0xA0 && c < 0xC0);
      if (latin_letter || plain)
        latin += folded.substr(start, at - start) + " ";
      kinds[c < 0x250    ? "Latin-1 signs"
            : c < 0x530  ? "Greek and Cyrillic"
            : c < 0x2E80 ? "other"
                         : "CJK"]++;
    }
  };
  for (const Registry_company &c : run->list.companies) {
    look_at(run->list.text(c.name));
    for (const Registry_text &line : c.address)
      look_at(run->list.text(line));
  }
  for (const Registry_device &d : run->list.devices)
    look_at(run->list.text(d.name));
  EXPECT_EQ(latin, "") << "characters with a Latin or ASCII form became '?'";
  for (const auto &[kind, count] : kinds)
    std::cout << "'?' for " << kind << ": " << count << "\n";
}
