// The registry import, zorvik-mkdb import, over the invented registries of
// tests/registry (a dozen companies in every list form).
//
// Suites:
//   ImportNameKey      - which names are one maker and which stay apart
//   ImportFixtureLists - the fixture lists made into makers and products:
//                        names, addresses, ids, cuts, what is skipped, the
//                        summary
//   ImportListShapes   - the shapes of each list format: CSV addresses,
//                        unknown sections, many blocks of one company
//   ImportBadInput     - each damaged list is an error naming FILE:LINE, and
//                        the command then writes nothing
//   ImportCommand      - the command line: defaults, --only, exit statuses,
//                        the same lists giving the same nine files
//   ImportInTheProgram - the whole program on an imported catalogue, whose
//                        phones.dat is empty
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app_harness.h"
#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/import.h"
#include "tools/mkdb/registry.h"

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

std::string messages(const Diagnostics &d) {
  std::string all;
  for (const std::string &m : d.messages)
    all += m + "\n";
  return all;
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

// The second step runs only on lists that were read without error. After a failed read, result
// holds that failure and the catalogue and summary stay empty.
void import_into(const Import_sources &sources, Imported *out) {
  Registry_list list;
  out->result = import_read(sources, &list, &out->diagnostics);
  if (out->result == 0)
    out->result = import_list(list, &out->catalogue, &out->summary, &out->diagnostics);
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
  // The process id keeps test programs that run at the same time from sharing the file. Within one
  // process each run overwrites the last.
  std::string file = testing::TempDir() + "zorvik_import_output_" + std::to_string(getpid());
  int status = std::system((command + " >'" + file + "' 2>&1").c_str());
  if (output != nullptr)
    *output = read_file(file);
  // A command that did not exit normally gives -1, which is none of the statuses the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fixture_options() {
  // --only keeps the lists installed on the machine out, so the counts are the same everywhere.
  // The folder to write to is left off, and callers append it.
  return "import --only --oui " + fixtures + "oui.txt --oui " + fixtures + "mam.txt --oui " +
         fixtures + "ieee.csv --pci " + fixtures + "pci.ids --usb " + fixtures + "usb.ids --pnp " +
         fixtures + "pnp.ids";
}

} // namespace

// ---------------------------------------------------------- ImportNameKey

TEST(ImportNameKey, LegalFormsCaseAccentsAndPunctuationDoNotCount) {
  struct Case {
    const char *a, *b;
    bool same;
  };
  // Legal forms are dropped from the end of a name only, which is why the leading "Ab" of "Ab
  // Initio Oy" stays while "Oy" goes. A hyphen separates words, so "Hewlett-Packard" equals
  // "Hewlett Packard", but an apostrophe vanishes, so "Fry's" equals "Frys". A name that is
  // nothing but a legal form keeps it, or "Inc" and "Ltd" would share an empty key and become one
  // maker.
  const Case cases[] = {
      {"Intel Corporation", "Intel Corp.", true},
      {"Intel Corporate", "INTEL CORP", true},
      {"Samsung Electronics Co.,Ltd", "Samsung Electronics Co., Ltd.", true},
      {"Hewlett-Packard Company", "Hewlett Packard", true},
      {"Siemens AG", "SIEMENS", true},
      {"Ab Initio Oy", "AB INITIO", true},
      {"Algodue Elettronica S.p.A.", "Algodue Elettronica", true},
      {"  Odd   spacing\tInc ", "odd spacing", true},
      {"\u0141\u00f3d\u017a Elektronika", "Lodz Elektronika", true},
      {"Fry's Electronics", "Frys Electronics", true},
      {"Intel Corporation", "Intel Mobile Communications", false},     // only a word shared
      {"Co Design Systems", "Design Systems", false},                  // not at the end
      {"Inc", "Ltd", false},                                           // never the whole name
      {"\u5317\u4eac\u6f84\u660e", "\u6df1\u5733\u661f\u6cb3", false}, // other scripts kept
      {"NVIDIA Corporation", "Authenex, Inc.", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(import_name_key(c.a) == import_name_key(c.b), c.same)
        << c.a << " / " << c.b << ": " << import_name_key(c.a) << " / " << import_name_key(c.b);
  // The pairs above would pass with any consistent key. This one pins its form: upper case,
  // without the legal form.
  EXPECT_EQ(import_name_key("Intel Corp."), "INTEL");
}

// ---------------------------------------------------- ImportFixtureLists

TEST(ImportFixtureLists, MakersAreMergedByNameNotByNumber) {
  // Vendor numbers are given out by each registry on its own, so an equal number in two of them
  // says nothing about the company. Only the name key may join records.
  Imported in;
  import_into(fixture_sources(), &in);
  ASSERT_EQ(in.result, 0) << messages(in.diagnostics);
  const Manuf_record *quorvane = in.maker("Quorvane Systems Corporation");
  ASSERT_NE(quorvane, nullptr);
  // IEEE names it; two USB vendors, a PCI vendor, a PnP id and six blocks
  EXPECT_STREQ(quorvane->comments, "USB 1a2b USB 1a2c PCI 1a2b PNP QRV OUI A1B2C3 +4");
  // USB 10de and PCI 10de are different companies
  const Manuf_record *pellucid = in.maker("Pellucid Devices");
  // The PCI vendor and the IEEE block have the name in common and become one maker, while the USB
  // holder of the same number stays outside.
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
  EXPECT_EQ(in.summary.makers, 13u);
  // The records read are 13 IEEE, 3 PCI, 6 USB and 4 PnP, 26 in all. They end as 13 makers, so 13
  // names went into another.
  EXPECT_EQ(in.summary.merged, 26u - 13u);
  for (const Manuf_record &m : in.catalogue.manufs) {
    // "Private" stands in for a withheld name. As a maker it would join blocks of unrelated
    // companies.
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
  ASSERT_EQ(in.result, 0) << messages(in.diagnostics);
  for (size_t i = 0; i < in.catalogue.manufs.size(); i++) {
    // Codes are given after sorting, so a code is the index plus 1. Products point to their maker
    // by this code, and adding a company to a list can therefore renumber those after it.
    EXPECT_EQ(in.catalogue.manufs[i].code, static_cast<int32_t>(i + 1));
    if (i > 0) {
      // Equal neighbours are allowed, because two makers of this catalogue are both stored as ten
      // question marks.
      EXPECT_LE(strcasecmp(in.catalogue.manufs[i - 1].name, in.catalogue.manufs[i].name), 0);
    }
  }
}

TEST(ImportFixtureLists, AddressIsTheMostFrequentOfTheIeeeBlocks) {
  Imported in;
  import_into(fixture_sources(), &in);
  ASSERT_EQ(in.result, 0) << messages(in.diagnostics);
  // three blocks at Fennick Road (one with odd spacing, one in mam.txt)
  // against one in Ostrava; the CSV block's address is split otherwise
  const Manuf_record *quorvane = in.maker("Quorvane Systems Corporation");
  ASSERT_NE(quorvane, nullptr);
  // Spacing is evened out before addresses are counted, otherwise the oddly spaced block would
  // count as an address of its own. An address is compared as its three lines, so the CSV block
  // with its other split adds no vote here.
  EXPECT_STREQ(quorvane->address1, "12 Fennick Road");
  EXPECT_STREQ(quorvane->address2, "Tallow Bay CA 95001");
  EXPECT_STREQ(quorvane->address3, "US");
  // a line of blanks is an empty address line
  const Manuf_record *vellacourt = in.maker("Vellacourt Audio AB");
  ASSERT_NE(vellacourt, nullptr);
  EXPECT_STREQ(vellacourt->address1, "Kvarngatan 2");
  // The empty line keeps its place, so the country stays in the third line instead of moving up.
  EXPECT_STREQ(vellacourt->address2, "");
  EXPECT_STREQ(vellacourt->address3, "SE");
  // companies IEEE does not know have none
  EXPECT_STREQ(in.maker("Pellucid Devices")->address1, "");
}

TEST(ImportFixtureLists, TextsGoToCodePage437AndAreCutToTheirFields) {
  Imported in;
  import_into(fixture_sources(), &in);
  ASSERT_EQ(in.result, 0) << messages(in.diagnostics);
  // a word with a letter code page 437 lacks loses all its accents
  const Manuf_record *lodz = in.maker("Lodz Elektronika Sp. z o.o.");
  // The lookup uses the plain spelling, because that is what the record stores. Code page 437 does
  // have the second letter of the Polish word with its accent, but keeping it alone would give a
  // half-accented word.
  ASSERT_NE(lodz, nullptr);
  EXPECT_STREQ(lodz->comments, "PNP LDZ OUI B1B1B1") << "merged with the PnP spelling";
  EXPECT_STREQ(lodz->address2, "Lodz 90-001");
  // other scripts become '?': two makers all the same, kept apart
  EXPECT_EQ(
      std::count_if(in.catalogue.manufs.begin(), in.catalogue.manufs.end(),
                    [](const Manuf_record &m) { return std::string(m.name) == "??????????"; }),
      2);
  EXPECT_EQ(in.summary.unmapped, 26);
  // The text given here is exactly 50 characters, the name as cut, since maker() would not find
  // the full one.
  const Manuf_record *amberline = in.maker("Amberline Precision Instrument Manufacturing Compa");
  ASSERT_NE(amberline, nullptr) << "cut to 50";
  // Address lines hold 30 characters, and the cut may fall inside a word.
  EXPECT_STREQ(amberline->address1, "4000 Extraordinarily Long Indu");
  // Each counter stands at 1 because the fixtures hold one case of each: this name, this address
  // line, the ids of Quorvane ending in +4, and the long product name of the serial cable.
  EXPECT_EQ(in.summary.names_cut, 1u);
  EXPECT_EQ(in.summary.address_lines_cut, 1u);
  EXPECT_EQ(in.summary.comments_cut, 1u);
  EXPECT_EQ(in.summary.product_names_cut, 1u);
}

TEST(ImportFixtureLists, ProductsAreTheDeviceLinesUnderTheirVendorsMaker) {
  Imported in;
  import_into(fixture_sources(), &in);
  ASSERT_EQ(in.result, 0) << messages(in.diagnostics);
  struct Expected {
    const char *name, *platform, *notes;
  };
  // A product name is cut at 45 characters and the rest goes on in the notes after two dots: "Rea"
  // here and "ch Connectors" there. Both USB vendor ids, 1a2b and 1a2c, lead to the one maker, and
  // the PCI products come before the USB ones.
  const Expected expected[] = {
      {"Q210 Gigabit Network Connection", "PCI", "PCI 1a2b:1533"},
      {"Q-Link USB Adapter", "USB", "USB 1a2b:0001"},
      {"Q-Link Hub", "USB", "USB 1a2b:0002"},
      {"Q-Link Serial Console Cable with Extended Rea", "USB",
       "USB 1a2c:beef ..ch Connectors and Strain Relief"},
  };
  auto products = in.products_of(in.maker("Quorvane Systems Corporation")->code);
  ASSERT_EQ(products.size(), std::size(expected));
  for (size_t i = 0; i < products.size(); i++) {
    EXPECT_STREQ(products[i]->name, expected[i].name);
    EXPECT_STREQ(products[i]->platform, expected[i].platform);
    EXPECT_STREQ(products[i]->notes, expected[i].notes);
    EXPECT_STREQ(products[i]->type, "");
    EXPECT_EQ(products[i]->price, 0.0f);
  }
  // A vendor without device lines is still a maker, just one without products.
  EXPECT_TRUE(in.products_of(in.maker("Stillwater Peripherals")->code).empty());
  auto spaced = in.products_of(in.maker("Brackenridge Instruments")->code);
  ASSERT_EQ(spaced.size(), 1u);
  EXPECT_STREQ(spaced[0]->name, "Multi space name");
  // interfaces, subsystems and class sections are no products
  EXPECT_EQ(in.catalogue.products.size(), 9u);
  EXPECT_EQ(in.summary.usb_products, 6u);
  EXPECT_EQ(in.summary.pci_products, 3u);
  // A class heading has much the same form as a vendor line, so taking it for one would make its
  // title a maker.
  for (const Manuf_record &m : in.catalogue.manufs)
    EXPECT_STRNE(m.name, "Network controller");
}

TEST(ImportFixtureLists, SummaryLines) {
  Imported in;
  import_into(fixture_sources(), &in);
  ASSERT_EQ(in.result, 0) << messages(in.diagnostics);
  // Neighbouring literals join, so this makes three strings. A comma added inside one of the
  // wrapped lines would turn it into two.
  std::vector<std::string> expected = {
      "read: IEEE 13 assignments (2 \"Private\" left out), PCI 3 vendors, USB 6 vendors, PnP 4 "
      "vendors",
      "made: 13 makers (13 names merged into another), 9 products (USB 6, PCI 3)",
      "cut to fit: 1 names, 1 address lines, 1 comments, 1 product names; 26 characters without "
      "a code page 437 form became '?'"};
  EXPECT_EQ(import_summary_lines(in.summary), expected);
}

// ----------------------------------------------------- ImportListShapes

TEST(ImportListShapes, CsvAddressesAreSplitAtTheirCountry) {
  struct Case {
    const char *address;
    const char *lines[3];
  };
  // The two-letter country goes to the third line and the postcode after it to the second. What
  // precedes the country fills the first line by whole words up to 30 characters: "2181 Buchanan
  // Loop Ferndale WA" is exactly 30 and fits, but "80 West Tasman Drive San Jose" is 29 and has no
  // room for " CA", so the state moves down in front of the postcode. Without a country the text
  // stays in one piece.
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
    // The address has to be quoted, since it may hold commas itself, as the "Polbina st., 3/1"
    // case does.
    std::string csv = std::string("Registry,Assignment,Organization Name,Organization Address\n") +
                      "MA-L,A0A0A0,Somebody,\"" + c.address + "\"\n";
    Registry_list list;
    Diagnostics d;
    ASSERT_EQ(registry_read_ieee("x.csv", csv, &list, &d), 0) << messages(d);
    ASSERT_EQ(list.companies.size(), 1u);
    for (int l = 0; l < 3; l++)
      EXPECT_EQ(list.companies[0].address[l], c.lines[l]) << c.address << " line " << l;
  }
}

TEST(ImportListShapes, UnknownClassSectionIsAWarningAndSkipped) {
  const std::string usb = "1234  Someone\n\t0001  Thing\nC 03  HID\n\t01  Boot\nZZ 01  New kind\n"
                          "\t01  sub\nZZ 02  Again\n";
  Registry_list list;
  Diagnostics d;
  ASSERT_EQ(registry_read_ids("usb.ids", usb, Registry::usb, &list, &d), 0) << messages(d);
  EXPECT_EQ(d.warnings, 1) << messages(d);
  EXPECT_NE(messages(d).find("usb.ids:5: warning: a section \"ZZ\""), std::string::npos)
      << messages(d);
  EXPECT_EQ(list.companies.size(), 1u);
  EXPECT_EQ(list.devices.size(), 1u);
}

TEST(ImportListShapes, ManyBlocksOfOneCompanyEndWithTheirCount) {
  std::string oui = "OUI/MA-L  Organization\n\n";
  for (int i = 0; i < 30; i++) {
    // Each block is written as in the text list, with the prefix in dashed form on the (hex) line
    // and in plain form on the (base 16) line. The 30 blocks run from 0A0B00 to 0A0B1D.
    char prefix[16], plain[8];
    snprintf(plain, sizeof plain, "0A0B%02X", i);
    snprintf(prefix, sizeof prefix, "0A-0B-%02X", i);
    oui += std::string(prefix) + "   (hex)\t\tManyblock Networks\n" + plain +
           "     (base 16)\t\tManyblock Networks\n\t\t\t\tOne Road\n\n";
  }
  Registry_list list;
  Diagnostics d;
  ASSERT_EQ(registry_read_ieee("oui.txt", oui, &list, &d), 0) << messages(d);
  Catalogue c;
  Import_summary s;
  ASSERT_EQ(import_list(list, &c, &s, &d), 0);
  ASSERT_EQ(c.manufs.size(), 1u);
  // Four of the 30 ids fit and the other 26 are only counted. Ids are left out whole, so the field
  // never ends in half a number.
  EXPECT_STREQ(c.manufs[0].comments, "OUI 0A0B00 OUI 0A0B01 OUI 0A0B02 OUI 0A0B03 +26");
  EXPECT_EQ(s.comments_cut, 1u);
}

TEST(ImportListShapes, RealRangesGiveTheirBlockIds) {
  // A block id is the dashed prefix followed by the digits that both ends of the range share:
  // 741AE0 and the 9 of 900000-9FFFFF give 741AE09. The other two ranges share three digits, so
  // F2F000-F2FFFF adds F2F and 7D5000-7D5FFF adds 7D5. Those two are of equal size, so the size of
  // a range does not by itself decide between the labels MAS and IAB.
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
    ASSERT_EQ(registry_read_ieee("list.txt", *text, &list, &d), 0) << messages(d);
  // The readers add to the list they are given, so the three texts leave their companies in
  // reading order.
  ASSERT_EQ(list.companies.size(), 3u);
  EXPECT_EQ(std::string(list.companies[0].label) + " " + list.companies[0].id, "MAM 741AE09");
  EXPECT_EQ(std::string(list.companies[1].label) + " " + list.companies[1].id, "MAS 70B3D5F2F");
  EXPECT_EQ(std::string(list.companies[2].label) + " " + list.companies[2].id, "IAB 0050C27D5");
  EXPECT_EQ(list.companies[2].address[0], "Street 1");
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
    // Position 0 requires the expected error to be the first message, not just one among others.
    EXPECT_EQ(messages(d).find(c.message), 0u) << c.bytes << "\n" << messages(d);
    // Many cases begin with a valid vendor line. It must not reach the list either: a reader hands
    // over a whole file or nothing.
    EXPECT_TRUE(list.companies.empty() && list.devices.empty()) << c.bytes;
  }
}

TEST(ImportBadInput, NamedListsMissingOrNotFilesAreErrors) {
  std::string folder = test_folder();
  Import_sources sources;
  sources.usb = folder + "missing.ids";
  // A folder exists and may even open, so the failure can come as late as the reading. Both bad
  // paths must be reported by one call, which means that reading goes on to the next list after a
  // failure.
  sources.pci = folder; // a folder
  Registry_list list;
  Diagnostics d;
  EXPECT_EQ(import_read(sources, &list, &d), -1);
  EXPECT_NE(messages(d).find(folder + "missing.ids: error: cannot read it: No such file"),
            std::string::npos)
      << messages(d);
  EXPECT_NE(messages(d).find(folder + ": error: cannot read it: Is a directory"), std::string::npos)
      << messages(d);
}

TEST(ImportBadInput, NothingIsWrittenAndTheOldCatalogueStays) {
  std::string folder = test_folder();
  std::string out = folder + "catalogue";
  // A good import comes first, so that there is a catalogue for the failing run to damage.
  ASSERT_EQ(run(mkdb(fixture_options() + " '" + out + "'")), 0);
  std::string before = read_file(out + "/manuf.dat");
  write_bytes(folder + "bad.ids", "1234  Someone\n\tnonsense\n");
  std::string output;
  EXPECT_EQ(run(mkdb(fixture_options() + " --usb '" + folder + "bad.ids' '" + out + "'"), &output),
            1);
  EXPECT_NE(output.find(folder + "bad.ids:2: error: no line"), std::string::npos) << output;
  EXPECT_NE(output.find("zorvik-mkdb: nothing written to " + out), std::string::npos) << output;
  EXPECT_EQ(read_file(out + "/manuf.dat"), before);
  // The same failure with no earlier catalogue: not even the folder may be created, so the lists
  // have to be read before any output is prepared.
  EXPECT_EQ(run(mkdb("import --only --usb '" + folder + "bad.ids' '" + folder + "new'")), 1);
  EXPECT_FALSE(fs::exists(folder + "new"));
}

// ---------------------------------------------------------- ImportCommand

TEST(ImportCommand, TheSameListsGiveTheSameNineFiles) {
  std::string folder = test_folder();
  std::string output;
  ASSERT_EQ(run(mkdb(fixture_options() + " " + folder + "one"), &output), 0) << output;
  EXPECT_NE(output.find("read: IEEE 13 assignments"), std::string::npos) << output;
  EXPECT_NE(output.find(folder + "one: 13 manufacturers, 9 products, 0 phones (0 warnings)"),
            std::string::npos)
      << output;
  // The second run gets a folder of its own, so its files come from a full import and not from
  // anything the first one left.
  ASSERT_EQ(run(mkdb(fixture_options() + " " + folder + "two")), 0);
  for (const char *file : {"manuf.dat", "products.dat", "phones.dat", "manuf1.idx", "manuf2.idx",
                           "manuf3.idx", "prod1.idx", "prod2.idx", "phone1.idx"}) {
    std::string one = read_file(folder + "one/" + file);
    EXPECT_EQ(one, read_file(folder + "two/" + file)) << file;
    // Two missing files would compare equal as empty strings. This line rules that out for all but
    // phones.dat, which has no records because the registries give no phone numbers.
    EXPECT_EQ(one.empty(), std::string(file) == "phones.dat") << file;
  }
  // Equal files could still be equally wrong, so the command's own check has to accept the result
  // too.
  EXPECT_EQ(run(mkdb("check " + folder + "one")), 0);
}

TEST(ImportCommand, ExitStatuses) {
  std::string folder = test_folder();
  // 2 stands for a command line that makes no sense, 1 for an import that was understood but
  // failed, 0 for success. With --only and no list named, the command line is valid but there is
  // nothing to read, hence 1. A single list of one kind is enough.
  EXPECT_EQ(run(mkdb("import")), 2);
  EXPECT_EQ(run(mkdb("import --usb")), 2) << "a FILE missing";
  EXPECT_EQ(run(mkdb("import a b")), 2);
  EXPECT_EQ(run(mkdb("--usb x build a b")), 2) << "import options elsewhere";
  EXPECT_EQ(run(mkdb("import --only " + folder + "out")), 1) << "nothing to import";
  EXPECT_EQ(run(mkdb("import --only --pnp " + fixtures + "pnp.ids " + folder + "out")), 0);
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
  // These keys pass through the list and the further-phones command before the name is typed, so
  // an empty phones file meets them first. The screens are compared only after the search.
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
  EXPECT_TRUE(found.shows("Q-Link Hub")) << found.dump();
  EXPECT_FALSE(found.shows("more phones...")) << found.dump();
  // Comparing all rows shows that + neither opened a window nor left a message behind.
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
  // The result list shows less of a name than the record holds, so the expected text stops early.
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
  // The product holds only its maker's code, so the name on this screen shows that the imported
  // codes join the two files.
  EXPECT_TRUE(shown.shows("Quorvane Systems Corporation")) << shown.dump();
}
