// Ids (search/ids.h): every notation read, its malformed neighbours
// refused with their reason, and the answers of a table made from the
// catalogue the importer writes of tests/registry/blocks and the fixture's
// ID lists.
//
// Suites:
//   IdsRead   - a table of notations of each kind and what they read as,
//               and one of malformed neighbours and why they are none
//   IdsTable  - answers from the imported catalogue: nested blocks (the
//               longest wins), a private block, a block of two holders, a
//               registered OUI with the local bit set, group addresses,
//               EUI-64, one number in both ID lists, an unknown device of a
//               known vendor, PnP ids; and what the table leaves out
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/ids.h"
#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/import.h"

namespace {

// ------------------------------------------------------------------ IdsRead

TEST(IdsRead, EveryNotationOfEachKind) {
  struct Case {
    const char *text;
    Id_kinds kind;
    int16_t digits; // MAC, EUI-64
    const char *normal;
  };
  const Case cases[] = {
      // a whole address
      {"00:1b:21:3a:4f:10", id_mac, 12, "00:1B:21:3A:4F:10"},
      {"00-1B-21-3A-4F-10", id_mac, 12, "00:1B:21:3A:4F:10"},
      {"001b.213a.4f10", id_mac, 12, "00:1B:21:3A:4F:10"},
      {"001B213A4F10", id_mac, 12, "00:1B:21:3A:4F:10"},
      {"0:1b:21:3a:4f:10", id_mac, 12, "00:1B:21:3A:4F:10"}, // a leading zero left out
      {"0-1b-21-3-4f-0", id_mac, 12, "00:1B:21:03:4F:00"},
      {" \t00:1b:21:3a:4f:10\r\n", id_mac, 12, "00:1B:21:3A:4F:10"},
      // a block's prefix, in the IEEE's forms and bare
      {"00-1B-21", id_mac, 6, "00:1B:21"},
      {"00:1b:21", id_mac, 6, "00:1B:21"},
      {"001b21", id_mac, 6, "00:1B:21"},
      {"60-95-CE-A", id_mac, 7, "60:95:CE:A"},
      {"6095cea", id_mac, 7, "60:95:CE:A"},
      {"70-B3-D5-1D-7", id_mac, 9, "70:B3:D5:1D:7"},
      {"70:b3:d5:1d:7", id_mac, 9, "70:B3:D5:1D:7"},
      {"00:1b:21:3a", id_mac, 8, "00:1B:21:3A"},
      {"001B213A4F", id_mac, 10, "00:1B:21:3A:4F"},
      // EUI-64
      {"00-1B-21-FF-FE-3A-4F-10", id_eui64, 16, "00:1B:21:FF:FE:3A:4F:10"},
      {"001b.21ff.fe3a.4f10", id_eui64, 16, "00:1B:21:FF:FE:3A:4F:10"},
      {"001B21FFFE3A4F10", id_eui64, 16, "00:1B:21:FF:FE:3A:4F:10"},
      // USB and PCI
      {"046d:c52b", id_usb_or_pci, 0, "046d:c52b"},
      {"0x046D:0xC52B", id_usb_or_pci, 0, "046d:c52b"},
      {"usb:046d:c52b", id_usb, 0, "046d:c52b"},
      {"USB:46D:C52B", id_usb, 0, "046d:c52b"},
      {"usb:0x46d:0xc52b", id_usb, 0, "046d:c52b"},
      {"pci:8086:1533", id_pci, 0, "8086:1533"},
      {"usb:046d", id_usb, 0, "046d"},
      {"Pci:10DE", id_pci, 0, "10de"},
      {"10de", id_usb_or_pci, 0, "10de"},
      {"0x10DE", id_usb_or_pci, 0, "10de"},
      {"1:2", id_usb_or_pci, 0, "0001:0002"},
      {"00:1b", id_usb_or_pci, 0, "0000:001b"}, // two groups: no MAC is that short
      // PnP
      {"DEL", id_pnp, 0, "DEL"},
      {"del", id_pnp, 0, "DEL"},
      {"pnp:DEL", id_pnp, 0, "DEL"},
      {"PNP:dEl", id_pnp, 0, "DEL"},
      {"VQ@", id_pnp, 0, "VQ@"},
      {"abc", id_pnp, 0, "ABC"}, // three letters, though hex digits too
  };
  for (const Case &c : cases) {
    Id id;
    ASSERT_EQ(ids_read(c.text, &id), 0) << c.text << ": " << (id.fault ? id.fault : "");
    EXPECT_EQ(id.kind, c.kind) << c.text;
    EXPECT_STREQ(id.text, c.normal) << c.text;
    if (c.kind == id_mac || c.kind == id_eui64) {
      EXPECT_EQ(id.digits, c.digits) << c.text;
      // the normal form reads back as the same address
      Id again;
      ASSERT_EQ(ids_read(id.text, &again), 0) << c.text;
      EXPECT_EQ(again.value, id.value) << c.text;
      EXPECT_EQ(again.digits, id.digits) << c.text;
    }
  }
  Id id;
  ASSERT_EQ(ids_read("0x046D:0xC52B", &id), 0);
  EXPECT_EQ(id.value, 0x046Du);
  EXPECT_EQ(id.device, 0xC52B);
  ASSERT_EQ(ids_read("pci:10de", &id), 0);
  EXPECT_EQ(id.device, -1) << "a vendor alone";
  ASSERT_EQ(ids_read("A3:b0:c0:00:00:01", &id), 0);
  EXPECT_EQ(ids_first_byte(id), 0xA3u);
  EXPECT_TRUE(ids_group(id));
  EXPECT_TRUE(ids_local(id));
  EXPECT_EQ(ids_prefix(id, 7), 0xA3B0C00u);
}

TEST(IdsRead, MalformedNeighboursAreRefusedWithTheirReason) {
  struct Case {
    std::string text;
    const char *reason; // what the fault says
  };
  const Case cases[] = {
      {"", "nothing to look up"},
      {" \t ", "nothing to look up"},
      {std::string(65, 'a'), "longer than any id"},
      {"00:1b:21:3a:4f:1g", "no hex digit"},
      {"00:1b:21:3a:4f:10 eth0", "no hex digit"},
      {"00:1b:21:3a:4f:10:11", "six groups"},
      {"00:1b:21:3a:4f:100", "six groups"},
      {"00::1b:21:3a:4f", "six groups"},
      {":00:1b:21:3a:4f", "six groups"},
      {"fe80::1", "six groups"},
      {"00:1:21", "six groups"}, // a prefix is pairs but for its last group
      {"00-1B", "six groups"},
      {"046d-c52b", "six groups"},
      {"046d:c52b:1", "six groups"},
      {"00:1b-21:3a:4f:10", "two kinds of separator"},
      {"001b.213a:4f10", "two kinds of separator"},
      {"00:1b:2", "12 hex digits"},
      {"001B213A4F1", "12 hex digits"}, // six groups: an address
      {"12345", "12 hex digits"},
      {"001B213A4F10A", "12 hex digits"},
      {"001B21FFFE3A4F1", "12 hex digits"},
      {"001b.213a.4f1", "three groups of four"},
      {"001b.213a", "three groups of four"},
      {"001b21.3a4f10", "three groups of four"},
      {"046d:", "USB or PCI id"},
      {":c52b", "USB or PCI id"},
      {"usb:046d:c52b:1", "USB or PCI id"},
      {"usb:12345", "USB or PCI id"},
      {"usb:", "USB or PCI id"},
      {"pci:xyz1", "USB or PCI id"},
      {"0x", "USB or PCI id"},
      {"0x12345", "USB or PCI id"},
      {"pnp:DE", "three letters"},
      {"pnp:DEL1", "three letters"},
      {"pnp:D3L", "three letters"},
      {"DELL", "not a MAC, USB, PCI or PnP id"},
      {"D3L", "not a MAC, USB, PCI or PnP id"},
      {"caf\xc3\xa9", "not a MAC, USB, PCI or PnP id"},
  };
  for (const Case &c : cases) {
    Id id;
    EXPECT_EQ(ids_read(c.text, &id), -1) << c.text;
    EXPECT_EQ(id.kind, id_none) << c.text;
    ASSERT_NE(id.fault, nullptr) << c.text;
    EXPECT_NE(std::string(id.fault).find(c.reason), std::string::npos)
        << c.text << ": " << id.fault << " (wanted " << c.reason << ")";
  }
}

// ----------------------------------------------------------------- IdsTable

const std::string fixtures = ZORVIK_SOURCE_DIR "/tests/registry/";

// The catalogue the importer makes of the nested blocks and the fixture's ID
// lists, and the id table of its products.
struct Imported_ids {
  Catalogue catalogue;
  Id_table table;

  Imported_ids() {
    Import_sources sources;
    std::string blocks = fixtures + "blocks/";
    sources.ieee = {blocks + "oui.txt", blocks + "mam.txt", blocks + "oui36.txt",
                    blocks + "iab.txt"};
    sources.pci = fixtures + "pci.ids";
    sources.usb = fixtures + "usb.ids";
    sources.pnp = fixtures + "pnp.ids";
    Registry_list list;
    Alias_table aliases;
    Diagnostics diagnostics;
    Import_summary summary;
    EXPECT_EQ(import_read(sources, &list, &aliases, &diagnostics), 0);
    EXPECT_EQ(import_list(list, aliases, &catalogue, &summary, &diagnostics), 0);
    for (size_t p = 0; p < catalogue.products.size(); p++)
      table.add(catalogue.products[p], static_cast<Record_number>(p + 1));
    table.finish();
    for (const Manuf_record &maker : catalogue.manufs)
      if (std::string(maker.name) == IDS_PRIVATE_MAKER)
        table.private_maker = maker.code;
  }
  std::string maker_name(int32_t code) const {
    for (const Manuf_record &maker : catalogue.manufs)
      if (maker.code == code)
        return maker.name;
    return "";
  }
};

struct Expected {
  Id_status status;
  Id_kinds kind;
  const char *product; // the entry's name, or "" for none
  const char *maker;   // its maker's name
  const char *met;     // the entry told of beside, or ""
};

// "registered MAC MAC block MA-L A0-B0-C0 IEEE Registration Authority" for
// an answer: one line to compare and to show.
std::string line_of(const Imported_ids &in, Id_status status, Id_kinds kind, const Id_entry *entry,
                    const Id_entry *met) {
  std::string line = std::string(ids_status_name(status)) + " | " + ids_kind_name(kind) + " | ";
  if (entry != nullptr)
    line += std::string(in.table.name(*entry)) + " | " + in.maker_name(entry->maker);
  if (met != nullptr)
    line += std::string(" | met ") + in.table.name(*met);
  return line;
}

TEST(IdsTable, EachInputAnsweredByTheLongestBlockOrEveryListThatKnowsIt) {
  Imported_ids in;
  ASSERT_GT(in.table.size(), 0u);
  ASSERT_NE(in.table.private_maker, 0);
  const char *KIRRIN = "MAC block MA-S A0-B0-C0-5D-E";
  struct Case {
    const char *input;
    std::vector<Expected> answers;
  };
  const Case cases[] = {
      // an MA-S inside an MA-M inside an MA-L the IEEE holds itself
      {"A0:B0:C0:5D:E1:23", {{id_registered, id_mac, KIRRIN, "Kirrin Sensors GmbH", ""}}},
      {"a0b0.c05f.0000",
       {{id_registered, id_mac, "MAC block MA-M A0-B0-C0-5", "Tamsin Controls Ltd", ""}}},
      {"A0-B0-C0-12-34-56",
       {{id_registered, id_mac, "MAC block MA-L A0-B0-C0", "IEEE Registration Authority", ""}}},
      {"A0-B0-C0-5D-E1-23-45-67", {{id_registered, id_eui64, KIRRIN, "Kirrin Sensors GmbH", ""}}},
      {"A0B0C1000001", {{id_private, id_mac, "MAC block MA-L A0-B0-C1", IDS_PRIVATE_MAKER, ""}}},
      {"B4:B4:B4:00:00:01", // a block of two holders: both answer
       {{id_registered, id_mac, "MAC block MA-L B4-B4-B4", "Orlesk Networks", ""},
        {id_registered, id_mac, "MAC block MA-L B4-B4-B4", "Fenwick Radio AG", ""}}},
      {"00:50:C2:7D:51:00",
       {{id_registered, id_mac, "MAC block IAB 00-50-C2-7D-5", "Harlan Metering", ""}}},
      {"C0:FF:EE:00:00:00", {{id_unregistered, id_mac, "", "", ""}}},
      // the local bit: no maker, though the IEEE registered those 24 bits
      {"0A:B0:C0:00:00:01", {{id_local, id_mac, "", "", "MAC block MA-L 0A-B0-C0"}}},
      {"0e:00:00:00:00:01", {{id_local, id_mac, "", "", ""}}},
      // the group bit: the block with it clear gives the address out
      {"A1:B0:C0:5D:E1:23", {{id_multicast, id_mac, KIRRIN, "Kirrin Sensors GmbH", ""}}},
      {"FF:FF:FF:FF:FF:FF", {{id_multicast, id_mac, "", "", ""}}},
      {"0B:B0:C0:00:00:01", {{id_multicast, id_mac, "", "", ""}}}, // local and group
      // one number, two lists
      {"10de",
       {{id_registered, id_usb, "USB vendor 10de", "Pellucid Devices", ""},
        {id_registered, id_pci, "PCI vendor 10de", "Marrowfield Graphics Corporation", ""}}},
      {"usb:10de", {{id_registered, id_usb, "USB vendor 10de", "Pellucid Devices", ""}}},
      {"10de:0001", {{id_registered, id_usb, "Pellucid Pen Tablet", "Pellucid Devices", ""}}},
      {"0x10DE:0x0020",
       {{id_registered, id_pci, "Riva 1 Frame Buffer", "Marrowfield Graphics Corporation", ""}}},
      // a device no list holds, of a vendor each knows
      {"10de:9999",
       {{id_unregistered, id_usb, "", "", "USB vendor 10de"},
        {id_unregistered, id_pci, "", "", "PCI vendor 10de"}}},
      {"pci:10de:0001", {{id_unregistered, id_pci, "", "", "PCI vendor 10de"}}},
      {"usb:3c3c", {{id_registered, id_usb, "USB vendor 3c3c", "Stillwater Peripherals", ""}}},
      {"pci:3c3c", {{id_unregistered, id_pci, "", "", ""}}},
      {"ffff:0001", {{id_unregistered, id_usb_or_pci, "", "", ""}}},
      {"1a2c:beef",
       {{id_registered, id_usb, "Q-Link Serial Console Cable with Extended",
         "Quorvane Systems Corporation", ""}}},
      {"TSL", {{id_registered, id_pnp, "PnP vendor TSL", "Tessaline Displays", ""}}},
      {"pnp:vlc", {{id_registered, id_pnp, "PnP vendor VLC", "Vellacourt Audio", ""}}},
      {"ZZZ", {{id_unregistered, id_pnp, "", "", ""}}},
      {"nonsense", {{id_invalid, id_none, "", "", ""}}},
  };
  for (const Case &c : cases) {
    Id id;
    ids_read(c.input, &id);
    std::vector<Id_answer> answers;
    in.table.answer(id, &answers);
    std::vector<std::string> got, wanted;
    for (const Id_answer &a : answers)
      got.push_back(line_of(in, a.status, a.kind, a.entry, a.met));
    for (const Expected &e : c.answers) {
      std::string line = std::string(ids_status_name(e.status)) + " | " + ids_kind_name(e.kind) +
                         " | " + (e.product[0] != '\0' ? e.product + std::string(" | ") : "") +
                         e.maker + (e.met[0] != '\0' ? std::string(" | met ") + e.met : "");
      wanted.push_back(line);
    }
    EXPECT_EQ(got, wanted) << c.input;
  }
}

TEST(IdsTable, APrefixSaysHowManyLongerBlocksLieInsideIt) {
  Imported_ids in;
  struct Case {
    const char *input;
    int32_t longer;
  };
  const Case cases[] = {
      {"A0-B0-C0", 2},                                // the MA-M and the MA-S in it
      {"A0-B0-C0-5", 1},                              // the MA-S
      {"A0:B0:C0:5D:E", 0}, {"A0:B0:C0:5D:E1:23", 0}, // an address: its block is named
      {"C0-FF-EE", 0},
  };
  for (const Case &c : cases) {
    Id id;
    ASSERT_EQ(ids_read(c.input, &id), 0) << c.input;
    std::vector<Id_answer> answers;
    in.table.answer(id, &answers);
    ASSERT_EQ(answers.size(), 1u) << c.input;
    EXPECT_EQ(answers[0].longer, c.longer) << c.input;
  }
}

TEST(IdsTable, ProductsThatAreNoIdsAreLeftOut) {
  struct Case {
    const char *name, *platform, *type;
    bool taken;
  };
  const Case cases[] = {
      {"MAC block MA-L 00-1B-21", "MAC", "00-1B-21", true},
      {"MAC block MA-M 60-95-CE-A", "MAC", "60-95-CE-A", true},
      {"MAC block MA-L 00-1B-21", "MAC", "00-1B-2", false},  // digits not the kind's
      {"MAC block MA-S 00-1B-21", "MAC", "00-1B-21", false}, // the same
      {"MAC block MA-X 00-1B-21", "MAC", "00-1B-21", false}, // no such kind
      {"MAC block MA-L 00-1B-22", "MAC", "00-1B-21", false}, // name and type differ
      {"Macintosh Utilities", "MAC", "Utilities", false},    // a Macintosh product
      {"MAC block MA-L 00-1B-21", "DOS", "00-1B-21", false}, // not platform MAC
      {"USB vendor 046d", "USB", "046d", true},
      {"Receiver", "USB", "046d:c52b", true},
      {"Receiver", "USB", "046d", false}, // a vendor id is named as one
      {"PCI vendor 8086", "PCI", "8086", true},
      {"PCI vendor 8086", "PCI", "Network", false},
      {"PnP vendor DEL", "PNP", "DEL", true},
      {"PnP vendor DEL", "PNP", "046d", false},
      {"Display", "PNP", "DEL", false},
  };
  for (const Case &c : cases) {
    Product_record product{};
    snprintf(product.name, sizeof product.name, "%s", c.name);
    snprintf(product.platform, sizeof product.platform, "%s", c.platform);
    snprintf(product.type, sizeof product.type, "%s", c.type);
    Id_table table;
    EXPECT_EQ(table.add(product, 1), c.taken) << c.name << " / " << c.platform << " / " << c.type;
  }
}

} // namespace
