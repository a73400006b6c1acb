#include "tools/find/find.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "app/browse/criteria.h"
#include "app/dialog/error.h"
#include "app/dialog/strfunc.h"
#include "app/shell/database.h"
#include "app/shell/main.h"
#include "db/columns.h"
#include "db/cp437.h"
#include "db/dfile.h"
#include "db/index.h"
#include "db/records.h"

namespace {

// The options

enum Option_kinds : int16_t {
  option_catalogue,
  option_products,
  option_format,
  option_count,
  option_limit,
  option_condition, // a group of the criteria form
  option_or,
  option_and,
};

constexpr int16_t NO_GROUP = -1;

struct Option {
  const char *name;
  Option_kinds kind;
  const char *value;                // what its value is, for messages; null: it takes none
  int16_t manuf_group = NO_GROUP;   // the group it names for manufacturers
  int16_t product_group = NO_GROUP; // and for products
};

constexpr Option options_known[] = {
    {"--catalogue", option_catalogue, "a folder"},
    {"--products", option_products, nullptr},
    {"--format", option_format, "tsv, csv or json"},
    {"--count", option_count, nullptr},
    {"--limit", option_limit, "a whole number of 0 or more"},
    {"--name", option_condition, "a text", manuf_group_name, product_group_name},
    {"--address", option_condition, "a text", manuf_group_address},
    {"--phone", option_condition, "a text", manuf_group_phone},
    {"--category", option_condition, "a text", manuf_group_category},
    {"--platform", option_condition, "a text", NO_GROUP, product_group_platform},
    {"--type", option_condition, "a text", NO_GROUP, product_group_type},
    {"--description", option_condition, "a text", manuf_group_description,
     product_group_description},
    {"--or", option_or, "a text"},
    {"--and", option_and, "a text"},
};

const Option *option_named(std::string_view name) {
  for (const Option &option : options_known)
    if (name == option.name)
      return &option;
  return nullptr;
}

std::string quoted(std::string_view text) { return "'" + argument_printable(text) + "'"; }

// A criterion's text as the criteria form takes it: in code page 437, the
// blanks around it removed, not empty. 0, or -1 with message.
int criterion_text(const char *option, const char *argument, std::string *text,
                   std::string *message) {
  int unmapped = 0;
  *text = cp437_from_utf8(argument, &unmapped);
  if (unmapped > 0) {
    *message = std::string(option) + " " + quoted(argument) +
               ": not UTF-8, or a character the catalogue cannot hold (code page 437)";
    return -1;
  }
  text->resize(strlen(strltrim(strrtrim(text->data()))));
  if (text->empty()) {
    *message = std::string(option) + " needs a text that is not blank";
    return -1;
  }
  return 0;
}

int limit_read(const char *text, int64_t *limit) {
  const char *end = text + strlen(text);
  auto [stop, failure] = std::from_chars(text, end, *limit);
  return text[0] >= '0' && text[0] <= '9' && failure == std::errc() && stop == end ? 0 : -1;
}

// The conditions in the order the criteria form asks its groups, each with
// its group in the table searched: 0, or -1 with message for a group the
// table does not have.
int conditions_resolve(Find_options *options, std::string *message) {
  for (Find_condition &condition : options->conditions) {
    const Option &option = *option_named(condition.option);
    condition.group = options->products ? option.product_group : option.manuf_group;
    if (condition.group == NO_GROUP) {
      *message = std::string(condition.option) +
                 (options->products ? " is a condition on manufacturers, not on --products"
                                    : " is a condition on products: add --products");
      return -1;
    }
  }
  std::stable_sort(
      options->conditions.begin(), options->conditions.end(),
      [](const Find_condition &a, const Find_condition &b) { return a.group < b.group; });
  return 0;
}

// One option and its value (null when it takes none): 0, or -1 with message.
// last is the condition whose text the previous argument gave, or null.
int option_take(const Option &option, const char *value, Find_options *options,
                Find_condition *&last, std::string *message) {
  Find_condition *previous = last;
  last = nullptr;
  switch (option.kind) {
  case option_catalogue:
    if (value[0] == '\0') {
      *message = "--catalogue needs a folder";
      return -1;
    }
    options->catalogue = value;
    return 0;
  case option_products: options->products = true; return 0;
  case option_count: options->count = true; return 0;
  case option_format:
    if (rows_format_named(value, &options->format) == -1) {
      *message = "--format needs tsv, csv or json, not " + quoted(value);
      return -1;
    }
    return 0;
  case option_limit:
    if (limit_read(value, &options->limit) == -1) {
      *message = "--limit needs a whole number of 0 or more, not " + quoted(value);
      return -1;
    }
    return 0;
  case option_condition: {
    for (const Find_condition &given : options->conditions)
      if (strcmp(given.option, option.name) == 0) {
        *message = std::string(option.name) + " given twice: join its two texts with --or or --and";
        return -1;
      }
    Find_condition condition{option.name, NO_GROUP, "", find_alone, ""};
    if (criterion_text(option.name, value, &condition.first, message) == -1)
      return -1;
    options->conditions.push_back(condition);
    last = &options->conditions.back();
    return 0;
  }
  case option_or:
  case option_and:
    if (previous == nullptr) {
      *message = std::string(option.name) + " must follow the text of a condition, as in --name " +
                 "hub " + option.name + " usb";
      return -1;
    }
    if (previous->join != find_alone) {
      *message = std::string(previous->option) + " has two texts already: a condition takes two " +
                 "at most";
      return -1;
    }
    if (criterion_text(option.name, value, &previous->second, message) == -1)
      return -1;
    previous->join = option.kind == option_or ? find_or : find_and;
    last = previous;
    return 0;
  }
  return 0;
}

} // namespace

int find_options_read(int argc, char **argv, Find_options *options, std::string *message) {
  *options = Find_options{};
  Find_condition *last = nullptr;
  for (int i = 1; i < argc; i++) {
    std::string_view argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      options->action = find_help;
      return 0;
    }
    if (argument == "--version") {
      options->action = find_version;
      return 0;
    }
    // --option=value, or the value in the next argument
    size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
    const char *attached = equals != std::string_view::npos ? argv[i] + equals + 1 : nullptr;
    const Option *option = option_named(argument.substr(0, equals));
    if (option == nullptr) {
      *message = argument.starts_with("-")
                     ? "unknown option " + quoted(argument)
                     : "unexpected argument " + quoted(argument) +
                           " (a text follows its condition, as in --name " + quoted(argument) + ")";
      return -1;
    }
    const char *value = attached;
    if (option->value != nullptr && value == nullptr) {
      if (i + 1 == argc) {
        *message = std::string(option->name) + " needs " + option->value;
        return -1;
      }
      value = argv[++i];
    } else if (option->value == nullptr && value != nullptr) {
      *message = std::string(option->name) + " takes no value";
      return -1;
    }
    if (option_take(*option, value, options, last, message) == -1)
      return -1;
    // The vector may have moved: last points into it again.
    if (last != nullptr)
      last = &options->conditions.back();
  }
  return conditions_resolve(options, message);
}

namespace {

// Reports

const char usage_text[] =
    "usage: zorvik-find [--catalogue DIR] [--products] [--format tsv|csv|json]\n"
    "                   [--count] [--limit N] CONDITION...\n";

const char help_text[] =
    "\n"
    "Lists the manufacturers (or with --products the products) of a Zorvik\n"
    "catalogue that match every CONDITION, in name order, as the search\n"
    "screens list them. A condition is a group of fields and a text that must\n"
    "occur in one of them, in any letter case:\n"
    "  manufacturers  --name, --address (any of the three lines), --phone (800,\n"
    "                 Reg, Fax and Sup, not BBS), --category, --description\n"
    "  --products     --name, --platform, --type, --description (the notes)\n"
    "A condition's text may be followed by --or TEXT (either text) or --and TEXT\n"
    "(both texts), as the screen's And/Or question joins its two criteria:\n"
    "  zorvik-find --name hub --or usb --category MA\n"
    "No condition at all lists every record.\n"
    "\n"
    "  --catalogue DIR  the catalogue's folder; without it ZORVIK_CATALOGUE, else\n"
    "                   the folder that holds zorvik-find\n"
    "  --products       search the products (each with its manufacturer's name)\n"
    "  --format FORMAT  tsv (the default: a header line, then a record a line,\n"
    "                   tabs between fields, \\t \\n \\\\ in them), csv (the\n"
    "                   columns of zorvik-mkdb dump, which build reads back) or\n"
    "                   json (JSON Lines: one object a record)\n"
    "  --count          print only the number of matching records\n"
    "  --limit N        stop after N records\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 something matched, 1 nothing did, 2 a bad command line, a\n"
    "catalogue that cannot be opened or a record that could not be read.\n";

// Every report of the search (error.use_window set) comes here: one line on
// the standard error stream, counted, unless the catalogue is being opened,
// whose failure is told in a line of its own.
int reports = 0;
bool reports_kept_quiet = false;

void report_line(const char *report) {
  reports++;
  if (reports_kept_quiet)
    return;
  const char *end = strchrnul(report, '\n');
  fprintf(stderr, "zorvik-find: %.*s\n", static_cast<int>(end - report), report);
}

// The folder by zorvik's rule: --catalogue, else ZORVIK_CATALOGUE, else the
// folder that holds the program once links are followed. 0, or -1.
int catalogue_choose(const Find_options &options, const char *argv0) {
  const char *folder =
      options.catalogue != nullptr ? options.catalogue : catalogue_from_environment();
  if (folder != nullptr)
    return catalogue_directory_set(folder);
  char directory[PATH_MAX];
  if (program_directory_find(argv0, directory, sizeof directory) == -1) {
    fprintf(stderr, "zorvik-find: cannot find the folder that holds zorvik-find: name the "
                    "catalogue with --catalogue\n");
    return -1;
  }
  return data_directory_set(directory);
}

// What one search writes, and the files it reads.
struct Listing {
  const Find_options &options;
  Database &database;
  Search_context &search;
  Row_layout layout;
  std::vector<char> record; // of the kind searched
  std::string line;
  int64_t found = 0;
  Index_fence maker_fence; // of manuf3, for the products' manufacturers
};

// The manufacturer of product, found by its code in manuf3 as the product
// screen finds it, through a fence of manuf3 as its product list does (one
// read a look-up); all zero (an empty name) for none.
void manufacturer_read(Listing &listing, const Product_record &product, Manuf_record *maker) {
  Database &database = listing.database;
  Record_number number = index_fence_find(database.manuf3, listing.maker_fence, product.manuf_code);
  if (number == -1 || records_read(database.manufacturers, number, *maker) == -1)
    memset(maker, 0, sizeof *maker);
}

// After the screen's warning for the record the index stands on, which
// record it was.
void unreadable_tell(Listing &listing) {
  Index &order = listing.search.order;
  Record_number number = order.count > 0 ? order.get(INDEX_CURRENT, 1) : -1;
  fprintf(stderr,
          "zorvik-find: %s%s.dat: record %ld (entry %ld of the name index) cannot be "
          "read; skipped\n",
          program_directory.c_str(), listing.options.products ? "products" : "manuf",
          static_cast<long>(number), static_cast<long>(order.position));
}

// Writes record number: 0, or -1 after the screen's warning when it cannot
// be read.
int record_write(Listing &listing, Record_number number) {
  const Search_table &table = listing.search.table;
  if (table.read(listing.search.file, number, listing.record.data()) == -1) {
    error.warn(table.read_warning);
    return -1;
  }
  Manuf_record maker{};
  if (listing.options.products)
    manufacturer_read(listing, *reinterpret_cast<const Product_record *>(listing.record.data()),
                      &maker);
  listing.line.clear();
  rows_record(listing.layout, listing.record.data(), maker.name, &listing.line);
  fwrite(listing.line.data(), 1, listing.line.size(), stdout);
  return 0;
}

void criteria_add(Search_context &search, const std::vector<Find_condition> &conditions) {
  for (const Find_condition &condition : conditions) {
    search.criterion_add(condition.group, condition.first.c_str(), condition.join == find_or);
    if (condition.join != find_alone)
      search.criterion_add(condition.group, condition.second.c_str());
  }
  // Every field holds the empty text: no condition lists every record.
  if (conditions.empty())
    search.criterion_add(0, "");
}

// The search and its output: the exit status.
int listing_run(const Find_options &options, Database &database) {
  const Search_table &table = options.products ? product_search_table : manuf_search_table;
  Search_context search(table, options.products ? database.prod2 : database.manuf1,
                        options.products ? database.products : database.manufacturers);
  // A whole list is one pass over the file at once (no free reads, and a
  // debt no count of results pays off), then one read per result; a
  // limited one walks first, as the screen's first page does.
  if (options.limit < 0)
    search.scan.walk_reads_free = -SCAN_READS_PER_RESULT * (int64_t{INT32_MAX} + 1);
  criteria_add(search, options.conditions);
  Listing listing{options,
                  database,
                  search,
                  rows_layout(options.format, options.products ? columns_product : columns_manuf,
                              options.products),
                  std::vector<char>(table.record_size),
                  "",
                  0,
                  {}};
  if (!options.count) {
    rows_header(listing.layout, &listing.line);
    fwrite(listing.line.data(), 1, listing.line.size(), stdout);
  }
  int warned = reports;
  for (bool first = true; options.limit < 0 || listing.found < options.limit; first = false) {
    int before = reports;
    Record_number number = search.next(first);
    if (number == SEARCH_STOPPED || (number < 0 && reports == before))
      break;
    if (number < 0 || (!options.count && record_write(listing, number) == -1)) {
      unreadable_tell(listing); // the scan goes on after it
      continue;
    }
    listing.found++;
    if (ferror(stdout))
      break; // the output is lost: no use searching on
  }
  if (options.count)
    printf("%lld\n", static_cast<long long>(listing.found));
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "zorvik-find: cannot write the results: %s\n", strerror(errno));
    return 2;
  }
  return reports != warned ? 2 : listing.found > 0 ? 0 : 1;
}

} // namespace

int find_main(int argc, char **argv) {
  Find_options options;
  std::string message;
  if (find_options_read(argc, argv, &options, &message) == -1) {
    fprintf(stderr, "zorvik-find: %s\n%sTry 'zorvik-find --help' for more.\n", message.c_str(),
            usage_text);
    return 2;
  }
  if (options.action != find_search) {
    fputs(options.action == find_help ? usage_text : "zorvik-find 2.00\n", stdout);
    if (options.action == find_help)
      fputs(help_text, stdout);
    return fflush(stdout) == 0 ? 0 : 2;
  }
  if (catalogue_choose(options, argc > 0 ? argv[0] : nullptr) == -1)
    return 2;
  Error::window = report_line;
  error.use_window = 1;
  Database database;
  reports_kept_quiet = true;
  int16_t opened = database.open_files();
  reports_kept_quiet = false;
  if (opened == -1) {
    fprintf(stderr, "zorvik-find: %s\n", database.failure.c_str());
    return 2;
  }
  // Results leave in large writes; a terminal still sees each line at once.
  static char buffer[1 << 16];
  if (isatty(STDOUT_FILENO) == 0)
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  return listing_run(options, database);
}
