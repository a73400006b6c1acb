// A long result list written in batches: the records of many results read
// at once, spread over a few threads, and their lines made there too.
//
// The scan answers the results one by one in name order, and reading each
// record where it lies is one small read at a random place of the data
// file: a listing of every record would be nothing but such reads. A batch
// takes the next BATCH_RESULTS results (record numbers and their entries in
// the name index), cuts them into pieces of BATCH_PIECE_RESULTS, and each
// worker (db/parallel.h) reads a piece's records in file order into its own
// buffer and makes their lines, in name order, into the piece's own text;
// the caller writes the texts in order. Memory is bounded by the batch,
// whatever the catalogue: a piece's records, one a worker, and the texts of
// two batches, one written while the next is made (about 9 MB each for
// manufacturers in TSV, 19 MB in JSON).
//
// A product's line carries its manufacturer's name, from the table of them
// all (db/makers.h) read once a listing; where manuf3 does not allow the
// table, the caller writes the products one by one, finding each maker as
// before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/makers.h"
#include "db/rows.h"
#include "search/criteria.h"

inline constexpr size_t BATCH_RESULTS = 1 << 16;
inline constexpr size_t BATCH_PIECE_RESULTS = 1024;

// One result of a batch: its record and its entry of the name index, and
// how it went once written.
enum Batch_outcomes : int16_t {
  batch_written,         // its line is in the piece's text
  batch_unreadable,      // the record cannot be read
  batch_maker_not_found, // a product whose manufacturer cannot be found
};
struct Batch_result {
  Record_number number;
  Index_position position;
  Batch_outcomes outcome;
};

// What every piece of a listing needs: the kind searched, its data file, the
// layout, and for products the manufacturers' names.
struct Batch_source {
  const Search_table *table;
  const Dfile *file;
  Row_layout layout;
  const Maker_names *makers; // products only
};

// Reads the records of results and makes their lines: texts[i] holds the
// lines of piece i (results BATCH_PIECE_RESULTS x i on) that were written,
// in order, and each result's outcome is set.
void batch_make(const Batch_source &source, std::vector<Batch_result> &results,
                std::vector<std::string> &texts);
