// What a search of the catalogue looks for, and the state one search runs
// on: the same conditions, record buffer and scan whether a browse screen
// asks for the criteria or a program gives them without any window.
//
// A Search_table describes one kind of record as it is searched: how a
// record is read, the groups of fields a criterion may be put on (each with
// the prompt the criteria form shows for it) and the texts the screen's
// search shows. There is one for the manufacturers (searched in manuf1
// order) and one for the products (prod2 order).
//
// A Search_context joins a table to the index and data file it walks and
// owns the condition list, the record buffer every condition points into
// and the scan that reads each record into that buffer: criterion_add (or
// the criteria form, through group_fields) puts conditions on the buffer,
// next fills it record by record and answers the matching record numbers
// in name order.
//
//   Search_context search(manuf_search_table, manuf1, manufacturers);
//   search.criterion_add(manuf_group_name, "ibm", true); // Or:
//   search.criterion_add(manuf_group_name, "apple");
//   search.criterion_add(manuf_group_address, "miami"); // And
//   for (Record_number r = search.next(true); r >= 0; r = search.next(false))
//     ...; // SEARCH_END after the last, SEARCH_STOPPED after Esc
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/browse/scan.h"
#include "app/dialog/olist.h"
#include "app/dialog/search.h"
#include "db/dfile.h"
#include "db/index.h"
#include "db/records.h"

inline constexpr int SEARCH_GROUP_FIELDS = 4; // fields one criterion may test

// One group of the criteria form: its prompt and the fields (byte offsets
// in the record) a criterion on it tests, OR-ed; the first is required.
struct Search_group {
  const char *prompt;
  int16_t field_count; // 1 to SEARCH_GROUP_FIELDS
  size_t fields[SEARCH_GROUP_FIELDS];
};

struct Search_table {
  // The record kind
  size_t record_size;
  int16_t (*read)(Dfile &file, Record_number n, void *record); // whole, or -1
  void (*terminate)(void *record);                             // a record copied in
  const char *read_warning;                                    // for a record that cannot be read
  const Search_group *groups;
  int16_t group_count;
  // The screen's search
  const char *caller;     // "Manuf_screen::search": names its warnings
  const char *form_title; // of the criteria window
  int16_t first_row;      // the pane row of the first prompt
  const char *list_title; // of the result list
};

// The groups of each table, in the order the criteria form asks them.
enum Manuf_search_groups : int16_t {
  manuf_group_name,
  manuf_group_address,
  manuf_group_phone, // 800, Fax, Reg and Sup; not BBS
  manuf_group_category,
  manuf_group_description,
};
enum Product_search_groups : int16_t {
  product_group_name,
  product_group_platform,
  product_group_type,
  product_group_description,
};

extern const Search_table manuf_search_table;   // manufacturers, over manuf1
extern const Search_table product_search_table; // products, over prod2

class Search_context {
public:
  const Search_table &table;
  Index &order; // the alphabetic index the results come in
  Dfile &file;  // its data file
  Olist conditions;
  Search_scan scan;

  Search_context(const Search_table &table, Index &order, Dfile &file);
  Search_context(const Search_context &) = delete;
  Search_context &operator=(const Search_context &) = delete;

  // The places in the record buffer of group's fields, null past its count
  // (all null for a group the table does not have).
  void group_fields(int16_t group, char *fields[SEARCH_GROUP_FIELDS]);
  // Appends one criterion as the criteria form does: text on each field of
  // group, OR-ed; or_next joins it by Or to the criterion appended next,
  // else it closes its group (groups are AND-ed).
  void criterion_add(int16_t group, const char *text, bool or_next = false);
  // The next matching record from the first entry (first set) or after
  // the last result: its number, SEARCH_END or SEARCH_STOPPED (scan.h).
  // A SEARCH_END after the warning for a record that cannot be read leaves
  // the order on that record's entry: next(false) goes on after it.
  Record_number next(bool first);
  // How many records match, once the scan has counted them; -1 before.
  int32_t matched() const { return scan.matched(); }
  // One slice of the count, then of keeping the matches for the pages after
  // it (Search_scan::pass_some): whether more remains.
  bool count_some();

private:
  std::unique_ptr<char[]> record; // table.record_size bytes

  Scan_source source();
};
