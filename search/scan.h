// How a search finds its records: a walk in name order for the first
// results, then one pass over the data file in file order.
//
// A search lists the matching records in the order of an alphabetic index
// (manuf1, prod2). Walking that index and reading each record where it lies
// costs one small read at a random place per record. The pass reads the
// data file front to back in SCAN_CHUNK_BYTES reads and marks each matching
// record in a bitmap, one bit per record; the walk then goes on over the
// index alone and stops on the marked entries. Dense searches never wait
// for the pass: the scan walks first and makes the pass only once the walk
// has read more than SCAN_WALK_READS + SCAN_READS_PER_RESULT x (results so
// far) records.
//
// Both ways give the same results in the same order, with the same warning
// and the same end at the first entry whose record cannot be read; the
// index is left standing on the entry of the last result (or on the last
// entry), as a walk leaves it. The pass tests the records where they lie in
// its read buffer (search/match.h). A pass made at once spreads its reads
// after the first over a few threads (db/parallel.h), each worker with its
// own buffer, matcher and marks, and so does the first search's look at
// every index entry; the progress hook is called on the caller's thread
// after each piece. Conditions every record holds (the empty text) mark the
// file's records without reading them. Once a result list shows its first
// page, the rest of the pass can run in slices between keys (pass_some), so
// the count comes without paging and the pages after it come from the
// bitmap. The emit keeps the index entries it read last and stands the
// index on a result from them, so paging on reads each stretch of the
// index once. Once the pass is whole, the slices go on over the index: one
// walk keeps the positions and entries of the matches in name order (and
// of the entries naming no record, where the walk would warn), up to
// SCAN_KEPT_BYTES; from then on each result is a look-up in them and reads
// nothing, whatever lies between two matches. A pass that marks nothing
// leaves the emit only the entries naming no record to look for: once one
// look at every entry has found none (the index notes it), later searches
// of the unchanged file need not read the index at all.
//
// A whole listing (zorvik-find without a limit) makes the pass before its
// first result: its mode, scan_pass_first, spends no reads on the walk.
//
// Long work tells the source's hooks how far it is (search/condition.h)
// after every read it makes, a record, a stretch of entries or a chunk of
// the pass, however long the storage takes for one: the hooks' own clock
// decides when to draw and to look for Esc.
// A stop during the walk or the emit (the screens stop on Esc) stops the
// scan, which then answers SEARCH_STOPPED; a stop during the pass keeps what
// it marked so far: the matches in the part of the file passed come next,
// in name order, and then SEARCH_STOPPED. None of this needs a screen:
// without a progress hook the work runs to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "db/dfile.h"
#include "db/index.h"
#include "db/records.h"
#include "search/condition.h"
#include "search/match.h"

inline constexpr int64_t SCAN_WALK_READS = 2048;
inline constexpr int64_t SCAN_READS_PER_RESULT = 8;
inline constexpr size_t SCAN_CHUNK_BYTES = 1 << 18;
// A read of a pass spread over the workers: larger, since each read done is
// a word between a worker and the caller's thread.
inline constexpr size_t SCAN_SPREAD_BYTES = 1 << 20;
// The most the kept matches may take (4 bytes and an index entry each):
// past it the results come from the bitmap.
inline constexpr size_t SCAN_KEPT_BYTES = size_t{16} << 20;

// What one search reads: the index of its order and the data file, the
// conditions and the record buffer they test (every record the walk reads
// goes there, read as the conditions' column table says), the warning for a
// record that cannot be read and the hooks of whoever runs the search.
struct Scan_source {
  Index *order;
  Dfile *file;
  Search_conditions *conditions;
  const char *read_warning;
  Search_hooks hooks;
};

inline Scan_source scan_source(Index &order, Dfile &file, Search_conditions &conditions,
                               const char *read_warning, const Search_hooks &hooks = {}) {
  return {&order, &file, &conditions, read_warning, hooks};
}

// How the scan comes to the pass.
enum Scan_modes : int16_t {
  scan_walk_first, // the walk while it pays (walk_reads_free), then the pass
  scan_pass_first, // the pass before the first result: a listing of them all
};

class Search_scan {
public:
  Scan_modes mode = scan_walk_first;
  // Reads the walk may make before the pass, besides SCAN_READS_PER_RESULT
  // for each result (tests set 0 to pass after one read, or a huge one
  // never to).
  int64_t walk_reads_free = SCAN_WALK_READS;
  int64_t walk_reads = 0; // records the walk has read in this search
  // Threads a pass or a look at every entry may spread its reads over
  // (db/parallel.h): 0 as many as the machine has, 1 none but the caller's.
  int threads = 0;
  bool passed = false; // the pass has marked the whole file

  // The search function: from the first entry (first set) or after the
  // current one, the next matching record's number; SEARCH_END at the end,
  // for a bad condition list, or after the read warning; SEARCH_STOPPED
  // from an Esc on (after the matches of the part passed, for an Esc in
  // the pass).
  Record_number next(const Scan_source &source, bool first);
  // Records of the file that match, once the pass has counted them; -1
  // before.
  int32_t matched() const;
  // One slice of the work after the first page of the search under way
  // (one read of at most SCAN_CHUNK_BYTES, of the data file for the pass,
  // then of the index to keep the matches): whether more remains, false
  // once both are done or cannot be made.
  bool pass_some(const Scan_source &source);
  // The matches are kept: results from here on read nothing.
  bool kept() const { return kept_whole; }

private:
  std::vector<uint64_t> marks; // bit n: record n matches
  int32_t readable = 0;        // records 1 to readable have been passed
  int32_t results = 0;
  bool started = false;      // next has been asked for a first result
  bool stopped = false;      // no more results: the user stopped the search
  bool partial = false;      // stopped in the pass: marks cover 1 to readable
  bool pass_refused = false; // no memory for the pass: the walk goes on
  int64_t pass_next = 0;     // the record the pass reads next; 0: not begun
  int64_t pass_records = 0;  // records of the file the pass tests
  int64_t file_records = 0;  // records of the file when the search began
  std::vector<char> buffer;  // the pass's reads
  // The workers' reads when the pass or a look is spread, one a worker.
  std::vector<std::unique_ptr<char[]>> spread_buffers;
  Scan_matcher matcher;
  bool matcher_ready = false;       // else each record is copied and tested plainly
  std::vector<unsigned char> batch; // entries batch_first on, as read
  int32_t batch_first = 0, batch_count = 0;
  int32_t match_count = -1; // once passed
  // The entries of the matches, and of those naming no record, in name
  // order: kept_positions[i] is where kept_entries' entry i stands.
  std::vector<int32_t> kept_positions;
  std::vector<unsigned char> kept_entries;
  int32_t kept_to = 0;       // entries 0 to kept_to - 1 have been looked at
  bool kept_whole = false;   // the whole index has been looked at
  bool kept_refused = false; // too many, or an index shorter than its count
  bool named_looked = false; // this search has looked at every entry's number

  Record_number walk(const Scan_source &source);
  Record_number emit(const Scan_source &source);
  Record_number emit_here(const Scan_source &source);
  bool keep_some(const Scan_source &source);
  void keep_refuse();
  Record_number kept_next(const Scan_source &source);
  int16_t all_named(const Scan_source &source);
  int16_t numbers_look(const Scan_source &source);
  bool pass(const Scan_source &source);
  bool pass_begin(const Scan_source &source);
  void pass_chunk(const Scan_source &source);
  bool pass_spread(const Scan_source &source, int workers);
  char *spread_buffer(int worker);
  void pass_whole();
  bool batch_load(Index &index, int32_t first, int32_t count);
  bool marked(int32_t n) const;
  // Names no record passed: one unsigned comparison for n < 1 || n > readable.
  bool outside(int32_t n) const {
    return static_cast<uint32_t>(n) - 1u >= static_cast<uint32_t>(readable);
  }
  bool pass_due() const;
  Record_number stop();
  int64_t progress_total(const Scan_source &source) const;
};
