// The catalogue builder's model: the three record lists between the CSV
// sources a maintainer edits and the nine files the program reads.
//
//   manufacturers.csv  --source_read-->  Catalogue  --catalogue_write-->  manuf.dat ...
//   products.csv       <--source_write--            <--catalogue_load---  phone1.idx
//   phones.csv
//
// Records keep the CSV order, so data record n is the n-th CSV row and a
// dump rebuilds into the same bytes. A phone's manufacturer code is kept in
// its first four (otherwise unread) bytes while the catalogue is in memory;
// the program itself takes it from the phone1 key, and so does the loader.
//
// Every message goes into Diagnostics, worded "FILE:LINE[:COLUMN]: error: ..."
// for problems in a source and "FILE: ..." for problems of a whole file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/records.h"

// Codes go into prod1 keys printed "%6ld": more digits would not fit, and a
// seven-digit code cut to its first six would read as another manufacturer.
constexpr long MANUF_CODE_MAX = 999999;

struct Diagnostics {
  std::vector<std::string> messages;  // in the order they arose
  int errors = 0;
  int warnings = 0;

  void error(const std::string &message);
  void warning(const std::string &message);
};

struct Catalogue {
  std::vector<Manuf_record> manufs;
  std::vector<Product_record> products;
  std::vector<Phone_record> phones;  // code of the manufacturer in bytes 0-3
};

// The phone's manufacturer code as the catalogue keeps it in memory.
int32_t phone_manuf_code(const Phone_record &phone);
void phone_set_manuf_code(Phone_record &phone, int32_t code);

// CSV sources (source.cpp)
// Reads manufacturers.csv, products.csv and phones.csv of dir. 0, or -1 when
// any error was reported; with strict, a text cut to its field is an error.
int source_read(const std::string &dir, bool strict, Catalogue *catalogue,
                Diagnostics *diagnostics);
// Writes the three CSV files (UTF-8, LF line ends) into dir. 0 or -1.
int source_write(const Catalogue &catalogue, const std::string &dir,
                 Diagnostics *diagnostics);

// The nine catalogue files (files.cpp)
// Writes all nine into a new folder beside dir, then renames them into dir
// (made when missing). 0, or -1 with dir's old files untouched.
int catalogue_write(const Catalogue &catalogue, const std::string &dir,
                    Diagnostics *diagnostics);
// Reads the three data files of dir, each phone's code from phone1. 0 or -1.
int catalogue_load(const std::string &dir, Catalogue *catalogue,
                   Diagnostics *diagnostics);
// Verifies sizes, key sizes, order, record numbers and links of the nine
// files of dir. 0 with a one-line summary, or -1 with the problems reported
// (the first max_problems of them, then their count).
int catalogue_check(const std::string &dir, int max_problems,
                    std::string *summary, Diagnostics *diagnostics);

// Synthetic catalogues (synthetic.cpp)
// A fake catalogue of count manufacturers (0 to MANUF_CODE_MAX, codes 1 to
// count), about 5 products and 1 further phone each, the same for the same
// count on every machine. 0, or -1 when count is out of range.
int synthetic_make(long count, Catalogue *catalogue);
