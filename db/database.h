// The catalogue: the three data files and six indexes, opened together and
// held until their owner ends.
//
// The application object owns one Database and hands references to its
// members to the two browse screens (manufacturers read manuf1, prod1 and
// phone1; products read prod2 and manuf3); zorvik-find opens one to search.
// Members are declared in opening order, so they are destroyed the other
// way round: the indexes from phone1 back to manuf1, then the phone,
// product and manufacturer files. Warnings go through db_warn (db/base.h),
// which the application's reporter takes over.
//
// The nine are opened as one catalogue (db/switch.h): the folder once, each
// file relative to it, so a catalogue replaced meanwhile gives the old one
// or the new one whole, never a mix. Each index is then held against its
// data file: a builder writes one entry for every record, so another count
// means a damaged catalogue, which the user is told of.
#pragma once

#include <cstdint>
#include <string>

#include "db/base.h"
#include "db/dfile.h"
#include "db/index.h"

class Database : public Base_object {
public:
  Dfile manufacturers; // manuf.dat, 306-byte records
  Dfile products;      // products.dat, 137-byte records
  Dfile phones;        // phones.dat, 46-byte records
  Index manuf1;        // manufacturers by name
  Index manuf2;        // opened only: no operation reads it
  Index manuf3;        // manufacturers by code
  Index prod1;         // products by manufacturer code
  Index prod2;         // products by name
  Index phone1;        // further phones by manufacturer code

  // What the user is told on the standard error stream when open_files
  // failed ("cannot open DIR/manuf.dat: No such file or directory"), or ""
  std::string failure;
  // When the files opened but an index has another number of entries than
  // its data file has records: which, and what to do ("DIR/prod2.idx has 9
  // entries for the 7 records of DIR/products.dat: ..."), else "".
  std::string damage;

  // Opening
  // The nine files in a fixed order from the catalogue's directory, as one
  // catalogue, stopping at the first that fails: 0, or -1 after a warning
  // naming it (what was opened before stays open, failure says which file
  // and why). A folder whose catalogue is being replaced (db/switch.h) is
  // refused. A damaged catalogue opens (0) after a warning that says so.
  int16_t open_files();
};
