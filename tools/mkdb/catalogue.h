// The catalogue builder's model: the three record lists between the CSV
// sources a maintainer edits and the nine files the program reads.
//
//   manufacturers.csv  --source_read-->  Record_sink: Catalogue (in memory)
//   products.csv                         or Catalogue_writer --> manuf.dat ...
//   phones.csv         <--source_write--  Catalogue  <--catalogue_load--  phone1.idx
//
// A build streams: source_read hands each record to a Catalogue_writer as
// it is read, which appends it to its data file and keeps only what the
// indexes need (a key prefix, the rest of a long key, the record number),
// so a build holds far less than it writes.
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
#include <cstdio>
#include <string>
#include <vector>

#include "db/records.h"

// Codes go into prod1 keys printed "%6ld": more digits would not fit, and a
// seven-digit code cut to its first six would read as another manufacturer.
constexpr long MANUF_CODE_MAX = 999999;

struct Diagnostics {
  std::vector<std::string> messages; // in the order they arose
  int errors = 0;
  int warnings = 0;
  // When set, each message is written there as it arises instead of being
  // kept, so a source with millions of faulty rows costs no memory.
  FILE *echo = nullptr;

  void error(const std::string &message);
  void warning(const std::string &message);
  // What was done on the way (a folder left by a killed build removed),
  // counted as neither.
  void note(const std::string &message);
};

// Where records go as they are read or made, in catalogue order: each add
// is 0, or -1 after an error in the diagnostics (the sink is then spent).
class Record_sink {
public:
  virtual ~Record_sink() = default;
  virtual int add(const Manuf_record &record) = 0;
  virtual int add(const Product_record &record) = 0;
  virtual int add(const Phone_record &record) = 0;
};

struct Catalogue : Record_sink {
  std::vector<Manuf_record> manufs;
  std::vector<Product_record> products;
  std::vector<Phone_record> phones; // code of the manufacturer in bytes 0-3

  int add(const Manuf_record &record) override;
  int add(const Product_record &record) override;
  int add(const Phone_record &record) override;
};

// The nine files written as the records come, into a hidden folder beside
// the catalogue folder (inside it when it also holds other files, or is
// the current folder), and put in place by commit: one folder swap, or a
// switch folder that makes the nine renames finishable by the next run
// whatever stops them (db/switch.h, writer.cpp).
// Destroyed without a commit, it removes everything it made; begin removes
// the hidden folders of builds that were killed.
class Catalogue_writer : public Record_sink {
public:
  Catalogue_writer(const std::string &dir, Diagnostics *diagnostics);
  ~Catalogue_writer() override;
  Catalogue_writer(const Catalogue_writer &) = delete;
  Catalogue_writer &operator=(const Catalogue_writer &) = delete;

  // Makes the hidden folder (and any missing parents of dir): 0 or -1.
  int begin();
  int add(const Manuf_record &record) override;
  int add(const Product_record &record) override;
  int add(const Phone_record &record) override;
  // Writes the indexes, syncs everything and replaces dir's catalogue: 0,
  // or -1 with dir as it was.
  int commit();

  size_t manufs() const;
  size_t products() const;
  size_t phones() const;

  struct State;

private:
  State *state_;
};

// The phone's manufacturer code as the catalogue keeps it in memory.
int32_t phone_manuf_code(const Phone_record &phone);
void phone_set_manuf_code(Phone_record &phone, int32_t code);

// CSV sources (source.cpp)
// Reads manufacturers.csv, products.csv and phones.csv of dir into sink,
// each record as it is read while no error has been found. 0, or -1 when
// any error was reported; with strict, a text cut to its field or an
// unknown company type is an error.
int source_read(const std::string &dir, bool strict, Record_sink *sink, Diagnostics *diagnostics);
// Where the records of a CSV dump come from: all manufacturers, then all
// products, then all phones, each call the next in catalogue order or null
// after the last.
class Record_feed {
public:
  virtual ~Record_feed() = default;
  virtual const Manuf_record *next_manuf() = 0;
  virtual const Product_record *next_product() = 0;
  virtual const Phone_record *next_phone() = 0; // its manufacturer's code in bytes 0-3
  // A record could not be read after all: what was written is not whole.
  virtual bool failed() const { return false; }
  // What was handed out is not the whole catalogue (failed), or holds a
  // record that would not build again: the files written are partial.
  virtual bool partial() const { return failed(); }
};
// Writes the three CSV files (UTF-8, LF line ends) into dir, each through a
// new file beside it renamed over it once all three are written and
// synced. 0, or -1 with dir's files as they were. partial, or a feed that
// turns out partial, names them manufacturers.partial.csv and so on: what
// could be read of a damaged catalogue, which no build takes for the whole
// by mistake, and which never replaces a whole dump.
int source_write(Record_feed *feed, const std::string &dir, bool partial, Diagnostics *diagnostics);
int source_write(const Catalogue &catalogue, const std::string &dir, Diagnostics *diagnostics);

// The nine catalogue files (writer.cpp, switch.cpp, reading.cpp, dump.cpp,
// check.cpp)
// Called, when set, at each step of a commit: "written" (all nine synced in
// the hidden folder), "swapped" (the folders exchanged) or, where the
// folder holds other files too, "journal" (the switch folder in it and
// synced) and "renamed" after each of the nine renames (a mend calls that
// too), then "done". Tests raise signals there.
extern void (*catalogue_commit_step)(const char *step);
// All nine through a Catalogue_writer. 0, or -1 with dir as it was.
int catalogue_write(const Catalogue &catalogue, const std::string &dir, Diagnostics *diagnostics);
// Whether dir holds the switch folder of a replacement that is under way
// or was cut off: its files may then be a mix of two catalogues.
bool catalogue_switch_cut(const std::string &dir);
// Finishes such a replacement, or waits for a builder still at it (a few
// seconds at most, with a note): 1 when there was none, 0 once dir's nine
// files are whole (a note says who finished them), -1 after an error (a
// build that holds the folder, running or stopped, or the switch folder's
// name taken by something else, each said with what to do).
int catalogue_mend(const std::string &dir, Diagnostics *diagnostics);
// How long mend waits for a build that holds the switch folder before it
// says so, in milliseconds; tests make it short.
extern int catalogue_mend_wait_ms;
// Streams the three data files of dir into CSV files in out, each phone's
// code from phone1, holding a few megabytes at any size. The catalogue is
// checked first, as check checks it (its first max_problems problems
// reported, then their count); records that the indexes list but the data
// files lack (or records past all that the indexes list) are errors that
// say how many were lost. Any problem, a file missing, or a record that
// would not build again, and the CSV files of what could be read are
// written as partial ones. 0, or -1 (nothing at all is written for a
// catalogue half replaced).
int catalogue_dump(const std::string &dir, const std::string &out, int max_problems,
                   Diagnostics *diagnostics);
// Reads the three data files of dir, each phone's code from phone1. 0 or -1.
int catalogue_load(const std::string &dir, Catalogue *catalogue, Diagnostics *diagnostics);
// Verifies sizes, key sizes, order, record numbers and links of the nine
// files of dir. 0 with a one-line summary, or -1 with the problems reported
// (the first max_problems of them, then their count).
int catalogue_check(const std::string &dir, int max_problems, std::string *summary,
                    Diagnostics *diagnostics);
// Records check reads and holds at once when it looks at an index record
// by record; 0 (the program's) sizes the window by a fixed memory budget.
// Tests make it small to cross windows.
extern size_t catalogue_check_window;
// The bytes the last check read of the nine files: their sizes together
// for a sound catalogue, each read once.
extern uint64_t catalogue_check_bytes_read;

// Synthetic catalogues (synthetic.cpp)
// A fake catalogue of count manufacturers (0 to MANUF_CODE_MAX, codes 1 to
// count), about 5 products and 1 further phone each, the same for the same
// count on every machine. 0, or -1 when count is out of range.
int synthetic_make(long count, Record_sink *sink);
