// What a search of the catalogue looks for, and the state one search runs
// on: the same conditions, record buffer and scan whether a browse screen
// asks for the criteria or a program gives them without any window.
//
// A Search_table describes one kind of record as it is searched: its column
// table (db/records.h), whose rows name the group of each field a criterion
// may be put on; how a record is read; each group's prompt on the criteria
// form and its option of zorvik-find; and the texts the screens' search
// shows, plain texts the core only carries, so that everything about one
// kind's search is one table. There is one for the manufacturers (searched
// in manuf1 order) and one for the products (prod2 order).
//
// A Search_context joins a table to the index and data file it walks and
// owns the record buffer, the condition list on it and the scan that reads
// each record into that buffer: criterion_add (or the criteria form,
// through the places group_fields gives) puts conditions on the group's
// fields, next fills the buffer record by record and answers the matching
// record numbers in name order. The hooks it is given say how far long work
// is and may stop it, and take its warnings (search/condition.h).
//
//   Search_context search(manuf_search_table, manuf1, manufacturers);
//   search.criterion_add(manuf_group_name, "ibm", true); // Or:
//   search.criterion_add(manuf_group_name, "apple");
//   search.criterion_add(manuf_group_address, "miami"); // And
//   for (Record_number r = search.next(true); r >= 0; r = search.next(false))
//     ...; // SEARCH_END after the last, SEARCH_STOPPED once a hook stopped it
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "db/dfile.h"
#include "db/index.h"
#include "db/records.h"
#include "search/condition.h"
#include "search/scan.h"

// One group of the criteria form, and the fields (byte offsets in the
// record) a criterion on it tests, OR-ed: the columns whose group it is, in
// the order of the record, taken from the column table when the table is
// compiled.
struct Search_group {
  const char *prompt;  // on the criteria form
  const char *option;  // of zorvik-find: "--name"
  int16_t field_count; // 1 to SEARCH_GROUP_FIELDS
  size_t fields[SEARCH_GROUP_FIELDS];
};

struct Search_table {
  // The record kind
  const Column_table *columns;
  size_t record_size;                                          // columns->record_size
  int16_t (*read)(Dfile &file, Record_number n, void *record); // whole, or -1
  const char *read_warning;                                    // for a record that cannot be read
  const Search_group *groups;
  int16_t group_count;
  // The screens' search
  const char *caller;     // "Manuf_screen::search": names its warnings
  const char *form_title; // of the criteria window
  int16_t first_row;      // the pane row of the first prompt
  const char *list_title; // of the result list
  // What the F1 help of the criteria says of this kind's fields (how the
  // ids among them are written), or null
  const char *criteria_notes;
};

// The groups of each table are those of db/records.h, in the order the
// criteria form asks them.
extern const Search_table manuf_search_table;   // manufacturers, over manuf1
extern const Search_table product_search_table; // products, over prod2

class Search_context {
  std::unique_ptr<char[]> record; // table.record_size bytes, which the conditions test

public:
  const Search_table &table;
  Index &order; // the alphabetic index the results come in
  Dfile &file;  // its data file
  Search_hooks hooks;
  Search_conditions conditions;
  Search_scan scan;

  Search_context(const Search_table &table, Index &order, Dfile &file,
                 const Search_hooks &hooks = {});
  Search_context(const Search_context &) = delete;
  Search_context &operator=(const Search_context &) = delete;

  // The places in the record buffer of group's fields, null past its count
  // (all null for a group the table does not have).
  void group_fields(int16_t group, char *fields[SEARCH_GROUP_FIELDS]);
  // Appends one criterion as the criteria form does: text on each field of
  // group, OR-ed; or_next joins it by Or to the criterion appended next,
  // else it closes its group (groups are AND-ed). A group the table does
  // not have tests no field. match_words asks for text as whole words.
  void criterion_add(int16_t group, const char *text, bool or_next = false,
                     Search_match match = match_anywhere);
  // The next matching record from the first entry (first set) or after
  // the last result: its number, SEARCH_END or SEARCH_STOPPED.
  // A SEARCH_END after the warning for a record that cannot be read leaves
  // the order on that record's entry: next(false) goes on after it.
  Record_number next(bool first);
  // How many records match, once the scan has counted them; -1 before.
  int32_t matched() const { return scan.matched(); }
  // One slice of the count, then of keeping the matches for the pages after
  // it (Search_scan::pass_some): whether more remains.
  bool count_some();

private:
  Scan_source source();
};
