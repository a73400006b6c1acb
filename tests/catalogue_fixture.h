// A small catalogue for the application's tests, built by zorvik-mkdb from
// CSV text into a fresh folder, and helpers to damage or inspect its files.
//
// The names are chosen for the cases the browse screens must get right: three
// names beginning with AC, two manufacturers and two products sharing a name,
// a type that merely contains SD, a number only in a BBS field, one address
// word on three different address lines, a product name beginning with a
// digit, a six-figure price and a manufacturer with three further phones.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/dfile.h"
#include "tests/command_output.h"
#include "tests/helpers.h"

// Manufacturers in name order (record numbers in brackets):
//   Abelard Tools [1], Achterberg Devices [2], Acquila Labs [3],
//   Acton Widgetry [4], Bramble Systems [5], Quill Data [6],
//   Twin Oaks Software [7] (code 30), Twin Oaks Software [8] (code 31),
//   Zephyr Cables [9]
inline const char fixture_manufacturers[] =
    "code,name,address1,address2,address3,phone_800,phone_reg,phone_fax,phone_bbs,"
    "phone_sup,company_type,comments\n"
    "7,Abelard Tools,1 Pellory Road,,,(800) 555-0101,(503) 555-0102,(503) 555-0103,,,SD,First "
    "in line\n"
    "12,Achterberg Devices,22 Dune Street,Unit 4,\"Marrowdale, OR 97901\",,(503) 555-0122,,,"
    "(503) 555-0124,MA,Cables and boards\n"
    "15,Acquila Labs,3 Quarry Lane,Pellory Park,,,(206) 555-0131,,,,LA,Testing\n"
    "16,Acton Widgetry,9 Lark Row,,\"Pellory, CA 95991\",,,,,,MA,\n"
    "20,Bramble Systems,40 Hedge Way,,,(800) 555-0140,,,(206) 555-0199,,MSD,Has more phones\n"
    "40,Quill Data,5 Ink Court,,,,(617) 555-0150,,,,DI,Distributes everything\n"
    "30,Twin Oaks Software,7 Oak Avenue,,,,(617) 555-0160,,,,SD,The elder twin\n"
    "31,Twin Oaks Software,8 Oak Avenue,,,,(617) 555-0170,,,,SV,The younger twin\n"
    "50,Zephyr Cables,10 Wind Street,,,,(617) 555-0180,,,,CA,Last in line\n";

// Products in name order: 3D Planner [6], Bramble Draw [4], Bramble Paint
// [5], Quill Ledger [7], Twin Ledger [2] (maker 30), Twin Ledger [3] (maker
// 31), Zephyr Cable Kit [1]
inline const char fixture_products[] = "manuf_code,name,platform,type,price,notes\n"
                                       "50,Zephyr Cable Kit,DOS,Cables,19.95,Ten feet\n"
                                       "30,Twin Ledger,DOS,Accounting,99.00,The elder ledger\n"
                                       "31,Twin Ledger,WIN,Accounting,149.00,The younger ledger\n"
                                       "20,Bramble Draw,DOS,Graphics,123456.78,A six-figure price\n"
                                       "20,Bramble Paint,WIN,Graphics,59.50,\n"
                                       "7,3D Planner,DOS,CAD,250.00,Starts with a digit\n"
                                       "40,Quill Ledger,OS/2,Accounting,75.25,\n";

inline const char fixture_phones[] = "manuf_code,label,number\n"
                                     "20,Sales,(206) 555-0141\n"
                                     "20,Europe,+1 (206) 555-0142\n"
                                     "20,Dealers,(206) 555-0143\n";

// Builds the fixture catalogue into a new folder (ending with '/'), with
// manufacturers, products and phones replaced when given.
inline std::string fixture_catalogue(const std::string &manufacturers = fixture_manufacturers,
                                     const std::string &products = fixture_products,
                                     const std::string &phones = fixture_phones) {
  std::string folder = test_folder();
  std::string sources = folder + "csv/";
  EXPECT_EQ(system(("mkdir -p '" + sources + "'").c_str()), 0);
  write_bytes(sources + "manufacturers.csv", manufacturers);
  write_bytes(sources + "products.csv", products);
  write_bytes(sources + "phones.csv", phones);
  std::string command = std::string(ZORVIK_BIN_DIR) + "/zorvik-mkdb build '" + sources + "' '" +
                        folder + "' >/dev/null 2>&1";
  EXPECT_EQ(system(command.c_str()), 0) << command;
  return folder;
}

// Sixty manufacturers, so the lists hide names at every size up to 66 rows;
// the first with ten products (more than the product window's seven rows)
// and the longest address the list's column takes; 21 products named Hub.
inline std::string fixture_many_catalogue() {
  std::string makers = "code,name,address1,address2,address3,phone_800,phone_reg,phone_fax,"
                       "phone_bbs,phone_sup,company_type,comments\n";
  for (int i = 1; i <= 60; i++) {
    char line[200];
    snprintf(line, sizeof line, "%d,Maker %02d,%d Mill Road,,%s,,(503) 555-01%02d,,,,SD,\n", i, i,
             i, i == 1 ? "2338 Fictional Boulevard West" : "", i);
    makers += line;
  }
  std::string products = "manuf_code,name,platform,type,price,notes\n";
  for (int i = 1; i <= 21; i++)
    products += "" + std::to_string(i <= 10 ? 1 : 2) + ",Hub " + (i < 10 ? "0" : "") +
                std::to_string(i) + ",DOS,Network,10.00,\n";
  return fixture_catalogue(makers, products, "manuf_code,label,number\n");
}

// Replaces folder's manuf1.idx by one of 20,000,000 entries all naming
// record 1 under the key "A": a name criterion that record does not meet
// walks the whole index, long enough for the progress window to show. So
// many entries for nine manufacturers are a damage the program warns of at
// start: a run's first key closes that warning.
inline void fixture_hostile_manuf1(const std::string &folder) {
  FILE *index = fopen((folder + "manuf1.idx").c_str(), "wb");
  ASSERT_NE(index, nullptr);
  std::string block;
  for (int i = 0; i < 1 << 16; i++)
    block += le32(1) + "A";
  fwrite(le32(1).data(), 1, 4, index);
  for (int i = 0; i < 20000000 / (1 << 16) + 1; i++)
    fwrite(block.data(), 1, block.size(), index);
  fclose(index);
}

// Overwrites bytes of a file at offset.
inline void patch_bytes(const std::string &path, long offset, const std::string &bytes) {
  FILE *file = fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr) << path;
  fseek(file, offset, SEEK_SET);
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

// What zorvik-find prints for arguments (its options and conditions, each
// quoted for the shell) over the catalogue of folder, in TSV.
inline std::string find_tsv(const std::string &folder, const std::string &arguments) {
  return command_output(std::string(ZORVIK_BIN_DIR) + "/zorvik-find --catalogue '" + folder + "' " +
                        arguments);
}

// Makes folder the program's directory for the openers.
inline void use_catalogue(const std::string &folder) {
  ASSERT_EQ(data_directory_set(folder.c_str()), 0);
}
