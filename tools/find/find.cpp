#include "tools/find/find.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cli/options.h"
#include "cli/version.h"
#include "db/columns.h"
#include "db/cp437.h"
#include "db/database.h"
#include "db/dfile.h"
#include "db/folder.h"
#include "db/index.h"
#include "db/links.h"
#include "db/records.h"
#include "search/criteria.h"
#include "tools/find/batches.h"
#include "tools/find/identify.h"

namespace {

// The options

enum Option_kinds : int16_t {
  option_help,
  option_version,
  option_catalogue,
  option_products,
  option_format,
  option_count,
  option_limit,
  option_condition, // a group of the criteria form: the group of its name
  option_or,
  option_and,
  option_id,
  option_maker, // a condition on the products' manufacturers' names
  option_code,
  option_word,
};

constexpr Cli_option fixed_options[] = {
    {"--help", option_help, nullptr, "-h"},
    {"--version", option_version, nullptr, nullptr},
    {"--catalogue", option_catalogue, "a folder", nullptr},
    {"--products", option_products, nullptr, nullptr},
    {"--format", option_format, "tsv, csv or json", nullptr},
    {"--count", option_count, nullptr, nullptr},
    {"--limit", option_limit, "a whole number of 0 or more", nullptr},
    {"--or", option_or, "a text", nullptr},
    {"--and", option_and, "a text", nullptr},
    {"--id", option_id, "an id", nullptr},
    {"--maker", option_maker, "a text", nullptr},
    {"--code", option_code, "a manufacturer's code (a whole number from 1)", nullptr},
    {"--word", option_word, nullptr, "-w"},
};

// The fixed options and a condition option for each group of the two search
// tables, named as the tables name it (--name serves both).
const std::vector<Cli_option> &option_table() {
  static const std::vector<Cli_option> table = [] {
    std::vector<Cli_option> options(std::begin(fixed_options), std::end(fixed_options));
    for (const Search_table *searched : {&manuf_search_table, &product_search_table})
      for (int16_t g = 0; g < searched->group_count; g++) {
        const char *name = searched->groups[g].option;
        auto known = [name](const Cli_option &option) { return strcmp(option.name, name) == 0; };
        if (std::none_of(options.begin(), options.end(), known))
          options.push_back({name, option_condition, "a text", nullptr});
      }
    return options;
  }();
  return table;
}

// The group of table that option names, or -1.
int16_t group_named(const Search_table &table, const char *option) {
  for (int16_t g = 0; g < table.group_count; g++)
    if (strcmp(table.groups[g].option, option) == 0)
      return g;
  return -1;
}

// A criterion's text as the criteria form takes it: in code page 437, the
// blanks around it removed, not empty. 0, or -1 with message.
int criterion_text(const char *option, const char *argument, std::string *text,
                   std::string *message) {
  int unmapped = 0;
  *text = cp437_from_utf8(argument, &unmapped);
  if (unmapped > 0) {
    *message = std::string(option) + " " + argument_quoted(argument) +
               ": not UTF-8, or a character the catalogue cannot hold (code page 437)";
    return -1;
  }
  // The six blanks the entry of the criteria form trims.
  static constexpr char blanks[] = " \t\n\v\f\r";
  size_t first = text->find_first_not_of(blanks);
  *text = first == std::string::npos
              ? ""
              : text->substr(first, text->find_last_not_of(blanks) - first + 1);
  if (text->empty()) {
    *message = std::string(option) + " needs a text that is not blank";
    return -1;
  }
  return 0;
}

// A whole number of digits alone (no sign, no blank) that fits: 0, or -1.
template <typename Number> int whole_number_read(const char *text, Number *number) {
  const char *end = text + strlen(text);
  auto [stop, failure] = std::from_chars(text, end, *number);
  return text[0] >= '0' && text[0] <= '9' && failure == std::errc() && stop == end ? 0 : -1;
}

// The conditions in the order the criteria form asks its groups, each with
// its group in the table searched: 0, or -1 with message for a group the
// table does not have.
int conditions_resolve(Find_options *options, std::string *message) {
  const Search_table &table = options->products ? product_search_table : manuf_search_table;
  // --maker is the manufacturers' name group, on the products' makers.
  auto maker =
      std::find_if(options->conditions.begin(), options->conditions.end(),
                   [](const Find_condition &c) { return strcmp(c.option, "--maker") == 0; });
  if (maker != options->conditions.end()) {
    if (!options->products) {
      *message = "--maker is a condition on the products' manufacturers: add --products (for "
                 "the manufacturers themselves, --name)";
      return -1;
    }
    maker->group = manuf_group_name;
    options->makers.push_back(*maker);
    options->conditions.erase(maker);
  }
  for (Find_condition &condition : options->conditions) {
    condition.group = group_named(table, condition.option);
    if (condition.group == -1) {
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

// An answer to ids is whole: nothing that chooses or counts records goes
// with it. 0, or -1 with message naming what does not.
int ids_resolve(Find_options *options, std::string *message) {
  const char *other = !options->conditions.empty() ? options->conditions[0].option
                      : options->products          ? "--products"
                      : options->count             ? "--count"
                      : options->limit >= 0        ? "--limit"
                      : options->words             ? "--word"
                      : options->code != 0         ? "--code"
                                                   : nullptr;
  if (other != nullptr) {
    *message = std::string(other) + " does not go with --id: every id is answered";
    return -1;
  }
  options->action = find_ids;
  return 0;
}

// What the reading keeps between two arguments: the options so far, and
// the condition whose text the previous argument gave, or null.
struct Reading {
  Find_options *options;
  size_t last; // index in options->conditions + 1; 0: none
};

// An id of --id or an operand after it; "-" once only: standard input is
// read to its end.
Cli_takes id_take(Find_options *options, const char *id, std::string *message) {
  auto is_input = [](const char *given) { return strcmp(given, "-") == 0; };
  if (is_input(id) && std::any_of(options->ids.begin(), options->ids.end(), is_input)) {
    *message = "--id - given twice: the standard input is read once";
    return cli_refused;
  }
  options->ids.push_back(id);
  return cli_go_on;
}

// One option and its value (null when it takes none), or an operand.
Cli_takes option_take(void *context, const Cli_option *given, const char *value,
                      std::string *message) {
  auto &reading = *static_cast<Reading *>(context);
  Find_options *options = reading.options;
  if (given == nullptr && options->ids.empty()) {
    *message = "unexpected argument " + argument_quoted(value) +
               " (a text follows its condition, as in --name " + argument_quoted(value) +
               "; ids follow --id)";
    return cli_refused;
  }
  if (given == nullptr || given->code == option_id)
    return id_take(options, value, message);
  Find_condition *previous = reading.last > 0 ? &options->conditions[reading.last - 1] : nullptr;
  reading.last = 0;
  switch (static_cast<Option_kinds>(given->code)) {
  case option_help: options->action = find_help; return cli_stop;
  case option_version: options->action = find_version; return cli_stop;
  case option_catalogue:
    if (value[0] == '\0') {
      *message = "--catalogue needs a folder";
      return cli_refused;
    }
    options->catalogue = value;
    return cli_go_on;
  case option_products: options->products = true; return cli_go_on;
  case option_count: options->count = true; return cli_go_on;
  case option_format:
    if (rows_format_named(value, &options->format) == -1) {
      *message = "--format needs tsv, csv or json, not " + argument_quoted(value);
      return cli_refused;
    }
    return cli_go_on;
  case option_limit:
    if (whole_number_read(value, &options->limit) == -1) {
      *message = "--limit needs a whole number of 0 or more, not " + argument_quoted(value);
      return cli_refused;
    }
    return cli_go_on;
  case option_word: options->words = true; return cli_go_on;
  case option_code:
    if (options->code != 0) {
      *message = "--code given twice: a listing is of one manufacturer's code";
      return cli_refused;
    }
    if (whole_number_read(value, &options->code) == -1 || options->code == 0) {
      *message = "--code needs a manufacturer's code (a whole number from 1), not " +
                 argument_quoted(value);
      return cli_refused;
    }
    return cli_go_on;
  case option_maker:
  case option_condition: {
    for (const Find_condition &condition : options->conditions)
      if (strcmp(condition.option, given->name) == 0) {
        *message = std::string(given->name) + " given twice: join its two texts with --or or --and";
        return cli_refused;
      }
    Find_condition condition{given->name, -1, "", find_alone, ""};
    if (criterion_text(given->name, value, &condition.first, message) == -1)
      return cli_refused;
    options->conditions.push_back(condition);
    reading.last = options->conditions.size();
    return cli_go_on;
  }
  case option_id: return cli_go_on; // taken above
  case option_or:
  case option_and:
    if (previous == nullptr) {
      *message = std::string(given->name) + " must follow the text of a condition, as in --name " +
                 "hub " + given->name + " usb";
      return cli_refused;
    }
    if (previous->join != find_alone) {
      *message = std::string(previous->option) + " has two texts already: a condition takes two " +
                 "at most";
      return cli_refused;
    }
    if (criterion_text(given->name, value, &previous->second, message) == -1)
      return cli_refused;
    previous->join = given->code == option_or ? find_or : find_and;
    reading.last = static_cast<size_t>(previous - options->conditions.data()) + 1;
    return cli_go_on;
  }
  return cli_go_on;
}

} // namespace

int find_options_read(int argc, char **argv, Find_options *options, std::string *message) {
  *options = Find_options{};
  Reading reading{options, 0};
  const std::vector<Cli_option> &table = option_table();
  if (cli_read(argc, argv, table.data(), table.size(), option_take, &reading, message) == -1)
    return -1;
  if (options->action != find_search)
    return 0;
  if (!options->ids.empty())
    return ids_resolve(options, message);
  return conditions_resolve(options, message);
}

namespace {

// Reports

const char usage_text[] =
    "usage: zorvik-find [--catalogue DIR] [--products] [--format tsv|csv|json]\n"
    "                   [--count] [--limit N] [--word] [--code N] CONDITION...\n"
    "       zorvik-find [--catalogue DIR] [--format tsv|csv|json] --id ID...\n";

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
    "No condition at all lists every record. With --products, --maker TEXT is a\n"
    "condition on each product's manufacturer: its name must hold TEXT.\n"
    "\n"
    "With --id the tool answers whose each ID is: a MAC address or block prefix\n"
    "(00:1b:21:3a:4f:10, 001b.213a.4f10, 70-B3-D5-1D-7), an EUI-64, a USB or PCI\n"
    "id (046d:c52b, usb:046d, pci:8086:1533) or a PnP id (DEL); - reads one id a\n"
    "line from standard input. Every input gets a row (more for an id of two\n"
    "holders, or of both ID lists) with its status: registered, private, local,\n"
    "multicast, unregistered or invalid:\n"
    "  zorvik-find --id 00:1b:21:3a:4f:10 046d:c52b DEL\n"
    "  ip -br link | awk '{print $3}' | zorvik-find --id -\n"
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
    "  -w, --word       every text matches whole words only (as grep -w)\n"
    "  --code N         the manufacturer of code N, or with --products its products\n"
    "  --id ID          answer ID (repeatable; the operands after it are IDs too)\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 something matched, 1 nothing did, 2 a bad command line, a\n"
    "catalogue that cannot be opened or is damaged, or a record that could not be\n"
    "read. With --id: 0 every id registered or private, 1 some other, 2 some\n"
    "invalid, or a catalogue that could not be read or holds no ids (one made\n"
    "from CSV files, as the sample: the registries' is made by zorvik-mkdb import).\n";

// Every warning of the search and of the catalogue's files comes here
// (db_warn, which takes no context: the tool has this one reporter): one
// line on the standard error stream, counted, unless the catalogue is being
// opened, whose failure is told in a line of its own. Nothing waits.
int reports = 0;
bool reports_kept_quiet = false;

void report_warning(const char *text) {
  reports++;
  errno = 0; // the next report must not show this one's system error
  if (reports_kept_quiet)
    return;
  const char *end = strchrnul(text, '\n');
  fprintf(stderr, "zorvik-find: Warning: %s\n",
          argument_printable(std::string_view(text, static_cast<size_t>(end - text))).c_str());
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

// Which records of the file searched a listing may show: all, or those of
// the manufacturers --code and --maker leave.
struct Record_filter {
  bool all = true;
  std::vector<bool> allowed; // by record number

  bool holds(Record_number n) const {
    return all ||
           (n > 0 && static_cast<size_t>(n) < allowed.size() && allowed[static_cast<size_t>(n)]);
  }
  void allow(Record_number n) {
    if (n > 0 && static_cast<size_t>(n) < allowed.size())
      allowed[static_cast<size_t>(n)] = true;
  }
};

// What one search writes, and the files it reads.
struct Find_run {
  const Find_options &options;
  Database &database;
  Search_context &search;
  Row_layout layout;
  std::vector<char> record; // of the kind searched
  std::string line;
  int64_t found = 0;
  int64_t skipped = 0;                   // products left out: their manufacturer cannot be found
  Index_fence maker_fence;               // of manuf3, for the products' manufacturers
  const Record_filter *filter = nullptr; // the records --code and --maker leave, or null: all
};

// The manufacturer of product, found by its code in manuf3 as the product
// screen finds it, through a fence of manuf3 as its product list does (one
// read a look-up): 0, or -1 when none can be found or read.
int manufacturer_read(Find_run &run, const Product_record &product, Manuf_record *maker) {
  Database &database = run.database;
  Record_number number = index_fence_find(database.manuf3, run.maker_fence, product.manuf_code);
  return number == -1 || records_read(database.manufacturers, number, *maker) == -1 ? -1 : 0;
}

// After the screen's warning for the record of entry position of the name
// index (of the products, or of the manufacturers), which record it was.
void unreadable_tell(bool products, Record_number number, Index_position position) {
  fprintf(stderr,
          "zorvik-find: %s%s.dat: record %ld (entry %ld of the name index) cannot be "
          "read; skipped\n",
          argument_printable(program_directory).c_str(), products ? "products" : "manuf",
          static_cast<long>(number), static_cast<long>(position));
}

// The same for the record the name index order stands on.
void unreadable_tell(Index &order, bool products) {
  unreadable_tell(products, order.count > 0 ? order.get(INDEX_CURRENT, 1) : -1, order.position);
}

// A product left out because its manufacturer cannot be found: listed with
// no name it would read as a product of no one.
void maker_missing_tell(Find_run &run, Record_number number, Index_position position,
                        int32_t code) {
  run.skipped++;
  fprintf(stderr,
          "zorvik-find: %sproducts.dat: record %ld (entry %ld of the name index): its "
          "manufacturer (code %ld) cannot be found in manuf.dat; skipped\n",
          argument_printable(program_directory).c_str(), static_cast<long>(number),
          static_cast<long>(position), static_cast<long>(code));
}

// Writes record number (of entry position): 0; 1 for a product left out
// (told here); -1 after the screen's warning when it cannot be read.
int record_write(Find_run &run, Record_number number, Index_position position) {
  const Search_table &table = run.search.table;
  if (table.read(run.search.file, number, run.record.data()) == -1) {
    db_warn(table.read_warning);
    return -1;
  }
  Manuf_record maker{};
  if (run.options.products) {
    const auto &product = *reinterpret_cast<const Product_record *>(run.record.data());
    if (manufacturer_read(run, product, &maker) == -1) {
      maker_missing_tell(run, number, position, product.manuf_code);
      return 1;
    }
  }
  run.line.clear();
  rows_record(run.layout, run.record.data(), maker.name, &run.line);
  fwrite(run.line.data(), 1, run.line.size(), stdout);
  return 0;
}

// The search's next result into *number, or -1 there for a record the
// scan could not read (told by its warning; the scan goes on after it):
// false once the search has ended.
bool result_next(Search_context &search, bool first, Record_number *number) {
  int before = reports;
  *number = search.next(first);
  return *number != SEARCH_STOPPED && (*number >= 0 || reports != before);
}

// The results one by one (from the first, or after those written):
// each record read where it lies as it is found.
void results_write(Find_run &run, bool first = true) {
  const Find_options &options = run.options;
  for (; options.limit < 0 || run.found < options.limit; first = false) {
    Record_number number;
    if (!result_next(run.search, first, &number))
      break;
    if (number >= 0 && run.filter != nullptr && !run.filter->holds(number))
      continue;
    int written =
        number < 0 || options.count ? 0 : record_write(run, number, run.search.order.position);
    if (number < 0 || written == -1) {
      unreadable_tell(run.search.order, run.options.products); // the scan goes on after it
      continue;
    }
    run.found += written == 0;
    if (ferror(stdout))
      break; // the output is lost: no use searching on
  }
}

// The next results of the search, up to BATCH_RESULTS, into results: false
// once the search has ended (results may hold its last ones).
bool batch_collect(Find_run &run, bool first, std::vector<Batch_result> &results) {
  results.clear();
  while (results.size() < BATCH_RESULTS) {
    Record_number number;
    if (!result_next(run.search, first, &number))
      return false;
    first = false;
    if (number >= 0 && run.filter != nullptr && !run.filter->holds(number))
      continue;
    if (number < 0)
      unreadable_tell(run.search.order, run.options.products); // the scan goes on after it
    else
      results.push_back({number, run.search.order.position, batch_written});
  }
  return true;
}

// Writes a batch made (batch_make): its texts in order, each piece's
// results told and counted after its lines.
void batch_write(Find_run &run, const std::vector<Batch_result> &results,
                 const std::vector<std::string> &texts) {
  for (size_t p = 0; p < texts.size(); p++) {
    fwrite(texts[p].data(), 1, texts[p].size(), stdout);
    size_t end = std::min(results.size(), (p + 1) * BATCH_PIECE_RESULTS);
    for (size_t i = p * BATCH_PIECE_RESULTS; i < end; i++) {
      const Batch_result &result = results[i];
      if (result.outcome == batch_written) {
        run.found++;
      } else if (result.outcome == batch_unreadable) {
        db_warn(run.search.table.read_warning);
        unreadable_tell(run.options.products, result.number, result.position);
      } else {
        Product_record product;
        run.search.file.read(result.number, &product);
        maker_missing_tell(run, result.number, result.position, product.manuf_code);
      }
    }
  }
}

// A whole listing: the results in batches, each made by the workers
// (batches.h) on a thread of its own while this one writes the batch
// before it and collects the one after it.
// Products need every maker's name, read once the first results are in
// (a search that finds nothing reads none); when manuf3 does not allow the
// table, these results and the rest are written one by one.
void batches_write(Find_run &run) {
  struct Batch {
    std::vector<Batch_result> results;
    std::vector<std::string> texts;
  } batches[2];
  bool more = batch_collect(run, true, batches[0].results);
  Maker_names makers;
  if (run.options.products && !batches[0].results.empty() &&
      maker_names_read(run.database.manuf3, run.database.manufacturers, &makers) == -1) {
    for (const Batch_result &result : batches[0].results) {
      int written = record_write(run, result.number, result.position);
      if (written == -1)
        unreadable_tell(run.options.products, result.number, result.position);
      run.found += written == 0;
    }
    if (more)
      results_write(run, false);
    return;
  }
  const Batch_source source{&run.search.table, &run.search.file, run.layout,
                            run.options.products ? &makers : nullptr};
  auto make = [&source](Batch &batch) { batch_make(source, batch.results, batch.texts); };
  std::thread maker(make, std::ref(batches[0]));
  for (int i = 0;; i ^= 1) {
    Batch &made = batches[i], &next = batches[i ^ 1];
    next.results.clear();
    if (more && !ferror(stdout))
      more = batch_collect(run, false, next.results);
    maker.join();
    if (!next.results.empty())
      maker = std::thread(make, std::ref(next));
    batch_write(run, made.results, made.texts);
    if (next.results.empty())
      break;
  }
}

void criteria_add(Search_context &search, const std::vector<Find_condition> &conditions,
                  bool words) {
  Search_match match = words ? match_words : match_anywhere;
  for (const Find_condition &condition : conditions) {
    search.criterion_add(condition.group, condition.first.c_str(), condition.join == find_or,
                         match);
    if (condition.join != find_alone)
      search.criterion_add(condition.group, condition.second.c_str(), false, match);
  }
  // Every field holds the empty text: no condition lists every record.
  if (conditions.empty())
    search.criterion_add(0, "");
}

// The codes of the manufacturers whose names the --maker texts match, found
// as the manufacturer search finds them (a record that cannot be read is
// told and skipped).
std::vector<int32_t> makers_matching(const Find_options &options, Database &database) {
  Search_context search(manuf_search_table, database.manuf1, database.manufacturers);
  search.scan.mode = scan_pass_first;
  criteria_add(search, options.makers, options.words);
  std::vector<int32_t> codes;
  for (bool first = true;; first = false) {
    Record_number number;
    Manuf_record maker;
    if (!result_next(search, first, &number))
      break;
    if (number < 0 || records_read(database.manufacturers, number, maker) == -1)
      unreadable_tell(search.order, false);
    else
      codes.push_back(maker.code);
  }
  return codes;
}

// The records of the manufacturer of --code, or of the products of it and
// of those --maker names (each maker's prod1 run, as its screen lists its
// products).
Record_filter listing_filter(const Find_options &options, Database &database) {
  Record_filter filter;
  if (options.code == 0 && options.makers.empty())
    return filter;
  filter.all = false;
  Dfile &file = options.products ? database.products : database.manufacturers;
  filter.allowed.assign(
      static_cast<size_t>(std::max<int64_t>(file.length(), 0) / std::max(file.record_size, 1)) + 1,
      false);
  if (!options.products) {
    filter.allow(link_product_manufacturer(database.manuf3, options.code));
    return filter;
  }
  std::vector<int32_t> codes = {options.code};
  if (!options.makers.empty()) {
    codes = makers_matching(options, database);
    if (options.code != 0)
      codes.assign(std::count(codes.begin(), codes.end(), options.code) > 0 ? 1 : 0, options.code);
  }
  for (int32_t code : codes)
    for (Record_number product : link_manufacturer_products(database.prod1, code))
      filter.allow(product);
  return filter;
}

// The search and its output: the exit status.
int search_run(const Find_options &options, Database &database) {
  const Search_table &table = options.products ? product_search_table : manuf_search_table;
  Search_context search(table, options.products ? database.prod2 : database.manuf1,
                        options.products ? database.products : database.manufacturers);
  // A whole list is one pass over the file at once, then one read per
  // result; a limited one walks first, as the screen's first page does.
  if (options.limit < 0)
    search.scan.mode = scan_pass_first;
  criteria_add(search, options.conditions, options.words);
  Find_run run{options,
               database,
               search,
               rows_layout(options.format, options.products ? columns_product : columns_manuf,
                           options.products),
               std::vector<char>(table.record_size),
               "",
               0,
               0,
               {}};
  if (!options.count) {
    rows_header(run.layout, &run.line);
    fwrite(run.line.data(), 1, run.line.size(), stdout);
  }
  int warned = reports;
  Record_filter filter = listing_filter(options, database);
  run.filter = &filter;
  // A whole listing reads its records in batches, unless the file does not
  // allow it (a stream in memory).
  if (options.limit < 0 && !options.count && search.file.shared_readable())
    batches_write(run);
  else
    results_write(run);
  if (options.count)
    printf("%lld\n", static_cast<long long>(run.found));
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "zorvik-find: cannot write the results: %s\n", strerror(errno));
    return 2;
  }
  return reports != warned || run.skipped > 0 ? 2 : run.found > 0 ? 0 : 1;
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
  if (options.action == find_help || options.action == find_version) {
    fputs(options.action == find_help ? usage_text : "zorvik-find " ZORVIK_VERSION "\n", stdout);
    if (options.action == find_help)
      fputs(help_text, stdout);
    if (fflush(stdout) == 0 && ferror(stdout) == 0)
      return 0;
    fprintf(stderr, "zorvik-find: cannot write to the standard output: %s\n", strerror(errno));
    return 2;
  }
  if (catalogue_choose(options, argc > 0 ? argv[0] : nullptr) == -1)
    return 2;
  db_warn_install(report_warning);
  Database database;
  reports_kept_quiet = true;
  int16_t opened = database.open_files();
  reports_kept_quiet = false;
  if (opened == -1) {
    fprintf(stderr, "zorvik-find: %s\n", argument_printable(database.failure).c_str());
    return 2;
  }
  // A damaged catalogue is searched as it is, as the screens search it,
  // but what it lists may be wrong or short: told first, and the status
  // says so.
  bool damaged = !database.damage.empty();
  if (damaged)
    report_warning(database.damage.c_str());
  // Results leave in large writes; a terminal still sees each line at once.
  static char buffer[1 << 16];
  if (isatty(STDOUT_FILENO) == 0)
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  int status = options.action == find_ids ? identify_run(options.ids, options.format, database)
                                          : search_run(options, database);
  return damaged ? 2 : status;
}
