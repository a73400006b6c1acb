#include "search/criteria.h"

#include <cstddef>
#include <iterator>

namespace {

template <typename Record> int16_t read_record(Dfile &file, Record_number n, void *record) {
  return records_read(file, n, *static_cast<Record *>(record));
}

// The group of columns of table: prompt and option, and the offsets of the
// columns whose group it is, in the order of the record (refused at compile
// time for a group of no field or of more than a criterion tests).
constexpr Search_group group_of(const Column_table &table, int16_t group, const char *prompt,
                                const char *option) {
  Search_group made{prompt, option, 0, {}};
  for (size_t c = 0; c < table.column_count; c++) {
    if (table.columns[c].group != group)
      continue;
    if (made.field_count == SEARCH_GROUP_FIELDS)
      throw "a search group of more fields than a criterion tests";
    int16_t at = made.field_count++;
    for (; at > 0 && made.fields[at - 1] > table.columns[c].offset; at--)
      made.fields[at] = made.fields[at - 1];
    made.fields[at] = table.columns[c].offset;
  }
  if (made.field_count == 0)
    throw "a search group of no field";
  return made;
}

// In the order of Manuf_search_groups and Product_search_groups.
constexpr Search_group manuf_groups[] = {
    group_of(columns_manuf, manuf_group_name, "Search Manufacturers so NAME will match:", "--name"),
    group_of(columns_manuf, manuf_group_address,
             "Search Manufacturers so ADDRESS will match:", "--address"),
    group_of(columns_manuf, manuf_group_phone,
             "Search Manufacturers so PHONE will match:", "--phone"),
    group_of(columns_manuf, manuf_group_category,
             "Search Manufacturers so CATEGORY will match:", "--category"),
    group_of(columns_manuf, manuf_group_description,
             "Search Manufacturers so DESCRIPTION will match:", "--description"),
};

constexpr Search_group product_groups[] = {
    group_of(columns_product, product_group_name, "Search Products so NAME will match:", "--name"),
    group_of(columns_product, product_group_platform,
             "Search Products so PLATFORM will match:", "--platform"),
    group_of(columns_product, product_group_type, "Search Products so TYPE will match:", "--type"),
    group_of(columns_product, product_group_description,
             "Search Products so DESCRIPTION will match:", "--description"),
};

} // namespace

// Every id of the industry's registries is a product of its maker (the
// import writes them so: search/ids.h): how a user finds one by the three
// questions asked first.
constexpr char PRODUCT_IDS_HELP[] =
    "Ids: whose MAC address is 00:1B:21:3A:4F:10? Its block's TYPE is its first 9, 7 or 6 hex "
    "digits in pairs with hyphens (70-B3-D5-1D-7, 60-95-CE-A, 00-1B-21), the longest listed; "
    "DESCRIPTION takes 00:1B:21 and 001B21 too. A USB or PCI id: TYPE 046d:c52b, a vendor "
    "alone 046d (PLATFORM USB or PCI). A PnP id: TYPE DEL. zorvik-find --id answers any of "
    "them at once.";

// The read warnings ("unable to the manufacturer") are kept as the catalogue
// program has always printed them: users' scripts and notes quote them.
const Search_table manuf_search_table = {
    .columns = &columns_manuf,
    .record_size = columns_manuf.record_size,
    .read = read_record<Manuf_record>,
    .read_warning = "search_func: unable to the manufacturer",
    .groups = manuf_groups,
    .group_count = static_cast<int16_t>(std::size(manuf_groups)),
    .caller = "Manuf_screen::search",
    .form_title = " Manufacturers Search Screen ",
    .first_row = 1,
    .list_title = " Manufacturer Search List ",
    .criteria_notes = nullptr,
};

const Search_table product_search_table = {
    .columns = &columns_product,
    .record_size = columns_product.record_size,
    .read = read_record<Product_record>,
    .read_warning = "search_func: unable to the product",
    .groups = product_groups,
    .group_count = static_cast<int16_t>(std::size(product_groups)),
    .caller = "Product_screen::search",
    .form_title = " Product Search Screen ",
    .first_row = 0,
    .list_title = " Product Search List ",
    .criteria_notes = PRODUCT_IDS_HELP,
};

Search_context::Search_context(const Search_table &search_table, Index &index, Dfile &data,
                               const Search_hooks &search_hooks)
    : record(std::make_unique<char[]>(search_table.record_size)), table(search_table), order(index),
      file(data), hooks(search_hooks), conditions(*search_table.columns, record.get()) {}

void Search_context::group_fields(int16_t group, char *fields[SEARCH_GROUP_FIELDS]) {
  bool known = group >= 0 && group < table.group_count;
  for (int i = 0; i < SEARCH_GROUP_FIELDS; i++) {
    bool used = known && i < table.groups[group].field_count;
    fields[i] = used ? record.get() + table.groups[group].fields[i] : nullptr;
  }
}

void Search_context::criterion_add(int16_t group, const char *text, bool or_next,
                                   Search_match match) {
  char *fields[SEARCH_GROUP_FIELDS];
  group_fields(group, fields);
  search_criterion_add(conditions, fields, text, match).or_next = or_next;
}

Scan_source Search_context::source() {
  return scan_source(order, file, conditions, table.read_warning, hooks);
}

Record_number Search_context::next(bool first) { return scan.next(source(), first); }

bool Search_context::count_some() { return scan.pass_some(source()); }
