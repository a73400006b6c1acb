/*
 * Fits the two record kinds of the catalogue to one common search. Each table gives a record's
 * size, its read and terminate functions and its searchable fields as byte offsets, so
 * Search_context needs no knowledge of the record type. group_fields turns offsets into places in
 * one buffer, criterion_add puts conditions on those places, and next and count_some hand buffer
 * and conditions to the scan.
 */
#include "app/browse/criteria.h"

#include <cstddef>
#include <iterator>

namespace {

// The cast relies on the buffer being at least sizeof(Record) bytes, so a table's record_size,
// read and terminate must name the same type.
template <typename Record> int16_t read_record(Dfile &file, Record_number n, void *record) {
  return records_read(file, n, *static_cast<Record *>(record));
}

template <typename Record> void terminate_record(void *record) {
  records_terminate(*static_cast<Record *>(record));
}

// The order must match Manuf_search_groups, whose values index this array. Offsets not listed are
// 0, which is also a valid place in a record, so only field_count tells which ones are used.
const Search_group manuf_groups[] = {
    {"Search Manufacturers so NAME will match:", 1, {offsetof(Manuf_record, name)}},
    {"Search Manufacturers so ADDRESS will match:",
     3,
     {offsetof(Manuf_record, address1), offsetof(Manuf_record, address2),
      offsetof(Manuf_record, address3)}},
    {"Search Manufacturers so PHONE will match:",
     4,
     {offsetof(Manuf_record, phone_800), offsetof(Manuf_record, phone_fax),
      offsetof(Manuf_record, phone_reg), offsetof(Manuf_record, phone_sup)}},
    {"Search Manufacturers so CATEGORY will match:", 1, {offsetof(Manuf_record, company_type)}},
    {"Search Manufacturers so DESCRIPTION will match:", 1, {offsetof(Manuf_record, comments)}},
};

const Search_group product_groups[] = {
    {"Search Products so NAME will match:", 1, {offsetof(Product_record, name)}},
    {"Search Products so PLATFORM will match:", 1, {offsetof(Product_record, platform)}},
    {"Search Products so TYPE will match:", 1, {offsetof(Product_record, type)}},
    {"Search Products so DESCRIPTION will match:", 1, {offsetof(Product_record, notes)}},
};

} // namespace

// The read warnings ("unable to the manufacturer") are kept as the catalogue
// program has always printed them: users' scripts and notes quote them.
const Search_table manuf_search_table = {
    .record_size = sizeof(Manuf_record),
    .read = read_record<Manuf_record>,
    .terminate = terminate_record<Manuf_record>,
    .read_warning = "search_func: unable to the manufacturer",
    .groups = manuf_groups,
    .group_count = static_cast<int16_t>(std::size(manuf_groups)),
    .caller = "Manuf_screen::search",
    .form_title = " Manufacturers Search Screen ",
    .first_row = 1,
    .list_title = " Manufacturer Search List ",
};

const Search_table product_search_table = {
    .record_size = sizeof(Product_record),
    .read = read_record<Product_record>,
    .terminate = terminate_record<Product_record>,
    .read_warning = "search_func: unable to the product",
    .groups = product_groups,
    .group_count = static_cast<int16_t>(std::size(product_groups)),
    .caller = "Product_screen::search",
    .form_title = " Product Search Screen ",
    .first_row = 0,
    .list_title = " Product Search List ",
};

// The buffer starts zeroed and is never reallocated, so the places handed out by group_fields stay
// good as long as the context lives.
Search_context::Search_context(const Search_table &search_table, Index &index, Dfile &data)
    : table(search_table), order(index), file(data),
      record(std::make_unique<char[]>(search_table.record_size)) {}

// For manuf_group_address this gives three places and a null. The known test comes first so that a
// bad group never indexes the table.
void Search_context::group_fields(int16_t group, char *fields[SEARCH_GROUP_FIELDS]) {
  bool known = group >= 0 && group < table.group_count;
  for (int i = 0; i < SEARCH_GROUP_FIELDS; i++) {
    bool used = known && i < table.groups[group].field_count;
    fields[i] = used ? record.get() + table.groups[group].fields[i] : nullptr;
  }
}

// Only the last condition added carries the link to the next criterion: "ibm" with or_next, then
// "apple", matches either name. A null answer leaves nothing to mark.
void Search_context::criterion_add(int16_t group, const char *text, bool or_next) {
  char *fields[SEARCH_GROUP_FIELDS];
  group_fields(group, fields);
  Condition *last = search_criterion_add(conditions, fields, text);
  if (last != nullptr)
    last->or_next = or_next ? 1 : 0;
}

// Made afresh for each call and owns nothing; progress is kept in scan, so next and count_some
// work on the same state.
Scan_source Search_context::source() {
  return {.order = &order,
          .file = &file,
          .record = record.get(),
          .record_size = table.record_size,
          .read = table.read,
          .terminate = table.terminate,
          .conditions = &conditions,
          .read_warning = table.read_warning};
}

Record_number Search_context::next(bool first) { return scan.next(source(), first); }

bool Search_context::count_some() { return scan.pass_some(source()); }
