// zorvik-find: its command line read in-process, and the built tool run on
// small catalogues of our own.
//
// Suites:
//   FindOptions  - a table of argument lists: what is read from the good
//                  ones, the message of the first fault of the bad ones
//   FindTool     - the tool as a user runs it: exit statuses, messages on
//                  standard error, --help, --version, --count, --limit,
//                  where the catalogue is taken from, an unreadable record
//   FindRegistry - the manual page's examples on a registry catalogue
//   FindFormats  - tsv escaping, JSON Lines a parser accepts, and CSV that
//                  zorvik-mkdb builds into the same catalogue again
//   FindIds      - --id on the catalogue imported from the registry fixture:
//                  every status, rows in input order, notes, standard input
//   FindMakers   - --code lists a maker's products as its screen does
//   FindWords    - --word: whole words, as grep -w takes them
//   FindScreen   - the differential test: seeded random condition lists
//                  (And, Or, several groups, accented letters, damaged
//                  catalogues) typed into the search screen's criteria form
//                  on the simulated PC and given to zorvik-find list the
//                  same records in the same order
#include <gtest/gtest.h>

#include <functional>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/dialog/search.h"
#include "app/dialog/strfunc.h"
#include "db/columns.h"
#include "db/cp437.h"
#include "db/dfile.h"
#include "db/index.h"
#include "db/links.h"
#include "db/records.h"
#include "db/rows.h"
#include "search/criteria.h"
#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"
#include "tests/dialog_screen.h"
#include "tests/helpers.h"
#include "tools/find/find.h"

namespace {

// ----------------------------------------------------------------- running it

struct Tool_run {
  int status = -1;
  std::string output, errors;
};

std::string shell_quoted(const std::string &text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string file_text(const std::string &path) { return app_harness::read_all(path); }

// The built tool with arguments, after the shell assignments in environment,
// its standard input input when there is one.
Tool_run run_find(const std::vector<std::string> &arguments, const std::string &environment = "",
                  const std::optional<std::string> &input = std::nullopt) {
  static int runs = 0;
  std::string files =
      testing::TempDir() + "zorvik_find_" + std::to_string(getpid()) + "_" + std::to_string(++runs);
  std::string command =
      "env -u ZORVIK_CATALOGUE " + environment + " " ZORVIK_BIN_DIR "/zorvik-find";
  for (const std::string &argument : arguments)
    command += " " + shell_quoted(argument);
  if (input) {
    write_bytes(files + ".in", *input);
    command += " <" + files + ".in";
  }
  command += " >" + files + ".out 2>" + files + ".err";
  int status = system(command.c_str());
  Tool_run run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = file_text(files + ".out");
  run.errors = file_text(files + ".err");
  remove((files + ".out").c_str());
  remove((files + ".err").c_str());
  remove((files + ".in").c_str());
  return run;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The field of a tsv line in column c.
std::string tsv_field(const std::string &line, size_t c) {
  size_t at = 0;
  for (size_t i = 0; i < c && at != std::string::npos; i++)
    at = line.find('\t', at) + 1;
  return line.substr(at, line.find('\t', at) - at);
}

// The lines of output, each parsed as one JSON object o by python3 (the
// file path holds them), and what printing items of o gave for each; ""
// after a failure to parse.
std::string json_lines_printed(const std::string &output, const std::string &path,
                               const std::string &items) {
  write_bytes(path, output);
  std::string check = "PYTHONIOENCODING=utf-8 python3 -c '\n"
                      "import json, sys\n"
                      "for line in open(sys.argv[1], encoding=\"utf-8\"):\n"
                      "    o = json.loads(line)\n"
                      "    print(" +
                      items + ")\n' " + path + " > " + path + ".checked";
  EXPECT_EQ(system(check.c_str()), 0) << output;
  return file_text(path + ".checked");
}

// --------------------------------------------------------------- FindOptions

struct Options_case {
  std::vector<std::string> arguments;
  int result;
  std::string message; // for a bad list: what the message holds
};

int options_of(const std::vector<std::string> &arguments, Find_options *options,
               std::string *message) {
  static std::vector<std::string> kept;
  kept = arguments;
  kept.insert(kept.begin(), "zorvik-find");
  std::vector<char *> argv;
  for (std::string &argument : kept)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  return find_options_read(static_cast<int>(kept.size()), argv.data(), options, message);
}

TEST(FindOptions, BadListsAreRefusedWithTheFirstFaultNamed) {
  const Options_case cases[] = {
      {{"--bogus"}, -1, "unknown option '--bogus'"},
      {{"-x"}, -1, "unknown option '-x'"},
      {{"--n\n--x\x1b"}, -1, "unknown option '--n\\n--x\\x1b'"}, // shown on one line
      {{"hub"}, -1, "unexpected argument 'hub'"},
      {{"--", "--name", "x"}, -1, "unexpected argument '--name'"}, // no options after --
      {{"--name"}, -1, "--name needs a text"},
      {{"--name", "a", "--name", "b"}, -1, "--name given twice"},
      {{"--name", "a", "--or", "b", "--or", "c"}, -1, "--name has two texts already"},
      {{"--name", "a", "--and", "b", "--or", "c"}, -1, "--name has two texts already"},
      {{"--or", "x"}, -1, "--or must follow the text of a condition"},
      {{"--products", "--and", "x"}, -1, "--and must follow"},
      {{"--name", "a", "--count", "--and", "b"}, -1, "--and must follow"},
      {{"--platform", "dos"}, -1, "--platform is a condition on products: add --products"},
      {{"--type", "cad", "--name", "x"}, -1, "--type is a condition on products"},
      {{"--products", "--address", "x"}, -1, "--address is a condition on manufacturers"},
      {{"--category", "SD", "--products"}, -1, "--category is a condition on manufacturers"},
      {{"--name", "   "}, -1, "--name needs a text that is not blank"},
      {{"--name="}, -1, "--name needs a text that is not blank"},
      {{"--name", "a", "--or", "\t"}, -1, "--or needs a text that is not blank"},
      {{"--name", "\xff"}, -1, "not UTF-8"},
      {{"--name", "\xe4\xb8\xad"}, -1, "code page 437"},
      {{"--format", "xml"}, -1, "--format needs tsv, csv or json, not 'xml'"},
      {{"--format"}, -1, "--format needs tsv, csv or json"},
      {{"--limit", "-1"}, -1, "--limit needs a whole number of 0 or more, not '-1'"},
      {{"--limit", "x"}, -1, "--limit needs a whole number"},
      {{"--limit", ""}, -1, "--limit needs a whole number"},
      {{"--limit", "+3"}, -1, "--limit needs a whole number"},
      {{"--limit", "3 "}, -1, "--limit needs a whole number"},
      {{"--limit", "99999999999999999999"}, -1, "--limit needs a whole number"},
      {{"--count=yes"}, -1, "--count takes no value"},
      {{"--products=1"}, -1, "--products takes no value"},
      {{"--catalogue", ""}, -1, "--catalogue needs a folder"},
      {{"--catalogue"}, -1, "--catalogue needs a folder"},
      {{"--id"}, -1, "--id needs an id"},
      {{"--id", "-", "--id", "-"}, -1, "--id - given twice"},
      {{"--id", "-", "x", "-"}, -1, "--id - given twice"},
      {{"--id", "x", "--name", "y"}, -1, "--name does not go with --id"},
      {{"--products", "--id", "x"}, -1, "--products does not go with --id"},
      {{"--id", "x", "--count"}, -1, "--count does not go with --id"},
      {{"--limit", "3", "--id", "x"}, -1, "--limit does not go with --id"},
      {{"00:1b:21", "--id", "x"}, -1, "unexpected argument '00:1b:21' (a text follows"},
      {{"--id", "x", "--word"}, -1, "--word does not go with --id"},
      {{"--code", "3", "--id", "x"}, -1, "--code does not go with --id"},
      {{"--id", "x", "--maker", "y"}, -1, "--maker does not go with --id"},
      {{"--maker", "twin"}, -1, "--maker is a condition on the products' manufacturers: add"},
      {{"--products", "--maker", "a", "--maker", "b"}, -1, "--maker given twice"},
      {{"--code", "0"}, -1, "--code needs a manufacturer's code (a whole number from 1), not '0'"},
      {{"--code", "-3"}, -1, "--code needs a manufacturer's code"},
      {{"--code", "x"}, -1, "--code needs a manufacturer's code"},
      {{"--code", "99999999999"}, -1, "--code needs a manufacturer's code"},
      {{"--code", "3", "--code", "4"}, -1, "--code given twice"},
      {{"--word=1"}, -1, "--word takes no value"},
  };
  for (const Options_case &c : cases) {
    Find_options options;
    std::string message;
    EXPECT_EQ(options_of(c.arguments, &options, &message), -1) << c.arguments[0];
    EXPECT_NE(message.find(c.message), std::string::npos)
        << c.arguments[0] << ": " << message << " (wanted " << c.message << ")";
  }
}

TEST(FindOptions, GoodListsGiveTheirConditionsInTheFormsOrder) {
  struct Condition_read {
    int16_t group;
    std::string first;
    Find_joins join;
    std::string second;
  };
  struct Case {
    std::vector<std::string> arguments;
    std::vector<Condition_read> conditions;
  } cases[] = {
      {{}, {}},
      {{"--name", "hub"}, {{manuf_group_name, "hub", find_alone, ""}}},
      {{"--name", "  hub usb \t"}, {{manuf_group_name, "hub usb", find_alone, ""}}},
      {{"--name=hub", "--or", "usb"}, {{manuf_group_name, "hub", find_or, "usb"}}},
      {{"--name", "hub", "--and=usb"}, {{manuf_group_name, "hub", find_and, "usb"}}},
      {{"--name", "--or"}, {{manuf_group_name, "--or", find_alone, ""}}}, // a value is a value
      {{"--description", "x", "--phone", "555", "--name", "y"},
       {{manuf_group_name, "y", find_alone, ""},
        {manuf_group_phone, "555", find_alone, ""},
        {manuf_group_description, "x", find_alone, ""}}},
      {{"--platform", "dos", "--or", "win", "--products", "--type", "cad"},
       {{product_group_platform, "dos", find_or, "win"},
        {product_group_type, "cad", find_alone, ""}}},
      {{"--products", "--description", "kit", "--name", "zeph"},
       {{product_group_name, "zeph", find_alone, ""},
        {product_group_description, "kit", find_alone, ""}}},
      {{"--name", "caf\xc3\xa9"}, {{manuf_group_name, "caf\x82", find_alone, ""}}},
  };
  for (const Case &c : cases) {
    Find_options options;
    std::string message;
    ASSERT_EQ(options_of(c.arguments, &options, &message), 0) << message;
    ASSERT_EQ(options.conditions.size(), c.conditions.size());
    for (size_t i = 0; i < c.conditions.size(); i++) {
      EXPECT_EQ(options.conditions[i].group, c.conditions[i].group) << i;
      EXPECT_EQ(options.conditions[i].first, c.conditions[i].first) << i;
      EXPECT_EQ(options.conditions[i].join, c.conditions[i].join) << i;
      EXPECT_EQ(options.conditions[i].second, c.conditions[i].second) << i;
    }
  }
}

TEST(FindOptions, IdsOfTheOptionAndTheOperandsAfterItInOrder) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> ids;
  } cases[] = {
      {{"--id", "00:1b:21"}, {"00:1b:21"}},
      {{"--id=-"}, {"-"}},
      {{"--id", "a", "b", "--id", "c", "d"}, {"a", "b", "c", "d"}},
      {{"--id", "a", "-", "b"}, {"a", "-", "b"}},
      {{"--format", "json", "--id", "--name"}, {"--name"}}, // a value is a value
      {{"--id", "a", "--", "-x"}, {"a", "-x"}},
  };
  for (const Case &c : cases) {
    Find_options options;
    std::string message;
    ASSERT_EQ(options_of(c.arguments, &options, &message), 0) << c.arguments[1] << message;
    EXPECT_EQ(options.action, find_ids);
    EXPECT_EQ(std::vector<std::string>(options.ids.begin(), options.ids.end()), c.ids);
  }
}

TEST(FindOptions, FormatsLimitsCountAndTheCatalogue) {
  Find_options options;
  std::string message;
  ASSERT_EQ(
      options_of({"--format", "json", "--limit", "0", "--count", "--catalogue", "/x", "--products"},
                 &options, &message),
      0);
  EXPECT_EQ(options.format, row_json);
  EXPECT_EQ(options.limit, 0);
  EXPECT_TRUE(options.count);
  EXPECT_TRUE(options.products);
  EXPECT_STREQ(options.catalogue, "/x");
  ASSERT_EQ(options_of({"--format=csv", "--limit=12", "--catalogue=/a", "--catalogue", "/b"},
                       &options, &message),
            0);
  EXPECT_EQ(options.format, row_csv);
  EXPECT_EQ(options.limit, 12);
  EXPECT_STREQ(options.catalogue, "/b"); // a later one wins
  ASSERT_EQ(options_of({}, &options, &message), 0);
  EXPECT_EQ(options.format, row_tsv);
  EXPECT_EQ(options.limit, -1);
  EXPECT_FALSE(options.count);
  // --help and --version end the reading, whatever follows
  ASSERT_EQ(options_of({"--name", "x", "--help", "--bogus"}, &options, &message), 0);
  EXPECT_EQ(options.action, find_help);
  ASSERT_EQ(options_of({"--version", "hub"}, &options, &message), 0);
  EXPECT_EQ(options.action, find_version);
  EXPECT_EQ(options_of({"--bogus", "--help"}, &options, &message), -1);
}

// ------------------------------------------------------------------- FindTool

class FindTool : public testing::Test {
protected:
  void SetUp() override { folder = fixture_catalogue(); }
  std::string folder;
};

TEST_F(FindTool, ExitStatusesAndMessagesAsGrepHasThem) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    size_t lines;     // of standard output
    std::string said; // on standard error, or "" for nothing
  } cases[] = {
      {{"--name", "twin"}, 0, 3, ""},
      {{"--name", "nobody-has-this"}, 1, 1, ""},
      {{"--products", "--platform", "os/2"}, 0, 2, ""},
      {{"--name", "ac", "--and", "ton"}, 0, 2, ""},
      {{"--name", "abel", "--or", "zeph"}, 0, 3, ""},
      {{"--limit", "0"}, 1, 1, ""},
      {{"--bogus"}, 2, 0, "zorvik-find: unknown option '--bogus'\nusage: zorvik-find"},
      {{"--name"}, 2, 0, "zorvik-find: --name needs a text\n"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> arguments = {"--catalogue", folder};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Tool_run run = run_find(arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments[0] << run.errors;
    EXPECT_EQ(lines_of(run.output).size(), c.lines) << c.arguments[0] << run.output;
    if (c.said.empty())
      EXPECT_EQ(run.errors, "") << c.arguments[0];
    else
      EXPECT_EQ(run.errors.find(c.said), 0u) << c.arguments[0] << ": " << run.errors;
  }
}

TEST_F(FindTool, HelpAndVersionOnStandardOutput) {
  Tool_run help = run_find({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.find("usage: zorvik-find [--catalogue DIR]"), 0u) << help.output;
  EXPECT_NE(help.output.find("--or TEXT"), std::string::npos);
  EXPECT_EQ(help.errors, "");
  Tool_run version = run_find({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "zorvik-find 2.00\n");
  // where they cannot be written (a full disk), the tool fails and says so
  if (access("/dev/full", W_OK) != 0)
    GTEST_SKIP() << "no /dev/full to write to";
  for (const char *asked : {"--help", "--version"}) {
    std::string told = testing::TempDir() + "zorvik_find_full_" + std::to_string(getpid());
    int status = system(
        (ZORVIK_BIN_DIR "/zorvik-find " + std::string(asked) + " >/dev/full 2>" + told).c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << asked;
    EXPECT_EQ(file_text(told),
              "zorvik-find: cannot write to the standard output: No space left on device\n")
        << asked;
    remove(told.c_str());
  }
}

TEST_F(FindTool, ACatalogueThatCannotBeOpenedIsNamedWithTheReason) {
  std::string missing = folder + "nowhere";
  Tool_run run = run_find({"--catalogue", missing, "--name", "x"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            "zorvik-find: cannot open " + missing + "/manuf.dat: No such file or directory\n");
  // A name that is no text is written out, never sent to the terminal.
  run = run_find({"--catalogue", folder + "gone\xff\x1b[2J", "--name", "x"});
  EXPECT_EQ(run.errors, "zorvik-find: cannot open " + folder +
                            "gone\\xff\\x1b[2J/manuf.dat: No such file or directory\n");
  // An index that is no index: its own warning is the reason.
  write_bytes(folder + "prod2.idx", std::string(4, '\0'));
  run = run_find({"--catalogue", folder, "--products"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "zorvik-find: cannot open " + folder + "prod2.idx: Index::open: illegal " +
                            "key size\n");
}

TEST_F(FindTool, TheCatalogueComesFromTheOptionTheEnvironmentOrBesideTheTool) {
  Tool_run named = run_find({"--count"}, "ZORVIK_CATALOGUE=" + shell_quoted(folder));
  EXPECT_EQ(named.status, 0) << named.errors;
  EXPECT_EQ(named.output, "9\n");
  Tool_run elsewhere = run_find({"--count", "--catalogue", folder},
                                "ZORVIK_CATALOGUE=" + shell_quoted(folder + "nowhere"));
  EXPECT_EQ(elsewhere.output, "9\n") << "--catalogue before the environment";
  // Beside the tool: a link to it in another folder still finds the
  // catalogue beside its real file (the build folder's sample), not the
  // link's.
  std::string links = test_folder();
  ASSERT_EQ(symlink(ZORVIK_BIN_DIR "/zorvik-find", (links + "zorvik-find").c_str()), 0);
  std::string command =
      "cd / && env -u ZORVIK_CATALOGUE " + links + "zorvik-find --count >" + links + "out 2>&1";
  EXPECT_EQ(system(command.c_str()), 0) << file_text(links + "out");
  Tool_run beside = run_find({"--count", "--catalogue", ZORVIK_BIN_DIR});
  EXPECT_EQ(file_text(links + "out"), beside.output);
}

TEST_F(FindTool, CountAndLimit) {
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    int status;
  } cases[] = {
      {{"--count"}, "9\n", 0},
      {{"--count", "--name", "ac"}, "3\n", 0},
      {{"--count", "--name", "nobody"}, "0\n", 1},
      {{"--count", "--limit", "2"}, "2\n", 0},
      {{"--count", "--limit", "0"}, "0\n", 1},
      {{"--products", "--count", "--platform", "dos", "--or", "win"}, "6\n", 0},
      {{"--products", "--count", "--platform", "dos", "--and", "win"}, "0\n", 1},
  };
  for (const Case &c : cases) {
    std::vector<std::string> arguments = {"--catalogue", folder};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Tool_run run = run_find(arguments);
    EXPECT_EQ(run.output, c.output) << c.arguments.back();
    EXPECT_EQ(run.status, c.status) << c.arguments.back();
  }
  // The first two in name order, after the header.
  Tool_run run = run_find({"--catalogue", folder, "--limit", "2", "--name", "a"});
  std::vector<std::string> lines = lines_of(run.output);
  ASSERT_EQ(lines.size(), 3u) << run.output;
  EXPECT_EQ(tsv_field(lines[1], 1), "Abelard Tools");
  EXPECT_EQ(tsv_field(lines[2], 1), "Achterberg Devices");
}

// --maker: the products of the manufacturers whose names hold a text (two
// makers share "Twin Oaks Software"; no maker's name holds "ledger", many
// products' do); --code: one manufacturer, or its products.
TEST_F(FindTool, ProductsOfTheMakersNamedOrOfOneCode) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> rows; // "name code" of each record listed
  } cases[] = {
      {{"--products", "--maker", "twin"}, 0, {"Twin Ledger 30", "Twin Ledger 31"}},
      {{"--products", "--maker", "twin", "--platform", "win"}, 0, {"Twin Ledger 31"}},
      {{"--products", "--maker", "bramble"}, 0, {"Bramble Draw 20", "Bramble Paint 20"}},
      {{"--products", "--maker", "ZEPHYR", "--or", "quill"},
       0,
       {"Quill Ledger 40", "Zephyr Cable Kit 50"}},
      {{"--products", "--maker", "oaks", "--and", "elder"}, 1, {}}, // comments are no name
      {{"--products", "--maker", "ledger"}, 1, {}},
      {{"--products", "--maker", "nobody"}, 1, {}},
      {{"--products", "--code", "31"}, 0, {"Twin Ledger 31"}},
      {{"--products", "--code", "20"}, 0, {"Bramble Draw 20", "Bramble Paint 20"}},
      {{"--products", "--code", "20", "--name", "paint"}, 0, {"Bramble Paint 20"}},
      {{"--products", "--code", "30", "--maker", "twin"}, 0, {"Twin Ledger 30"}},
      {{"--products", "--code", "40", "--maker", "twin"}, 1, {}},
      {{"--products", "--code", "99"}, 1, {}},
      {{"--code", "30"}, 0, {"Twin Oaks Software 30"}},
      {{"--code", "31", "--description", "younger"}, 0, {"Twin Oaks Software 31"}},
      {{"--code", "30", "--name", "quill"}, 1, {}},
      {{"--code", "99"}, 1, {}},
  };
  for (const Case &c : cases) {
    std::vector<std::string> arguments = {"--catalogue", folder};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Tool_run run = run_find(arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments[1] << " " << c.arguments[2] << run.errors;
    std::vector<std::string> lines = lines_of(run.output), rows;
    bool products = c.arguments[0] == "--products";
    for (size_t l = 1; l < lines.size(); l++)
      rows.push_back(tsv_field(lines[l], 1) + " " + tsv_field(lines[l], 0));
    EXPECT_EQ(rows, c.rows) << c.arguments[1] << " " << c.arguments[2]
                            << (products ? " (products)" : "");
  }
  Tool_run counted = run_find({"--catalogue", folder, "--products", "--count", "--code", "20"});
  EXPECT_EQ(counted.output, "2\n");
}

// --word: every text of the command line as a whole word, as grep -w takes
// it; FI is a country on two of these addresses and part of a street on
// the others.
TEST(FindWords, EveryTextMatchesWholeWordsOnly) {
  std::string makers =
      "code,name,address1,address2,address3,phone_800,phone_reg,phone_fax,phone_bbs,"
      "phone_sup,company_type,comments\n"
      "1,Fifthway Tools,12 FIfth Ave,New York NY,US,,,,,,SD,\n"
      "2,Kylma Oy,Teknologiantie 2,Oulu 90590,FI,,,,,,MA,\n"
      "3,Espoo Devices,Keilaranta 19,Espoo FI-02150,,,,,,,MA,\n"
      "4,Mafia Games,1 FIrst St,Palermo,IT,,,,,,SD,Games and more games\n"
      "5,Caf\xc3\xa9 Soft,2 Rue,Paris,FR,,,,,,SD,Caf\xc3\xa9s and bars\n";
  std::string products = "manuf_code,name,platform,type,price,notes\n"
                         "1,Game Kit,DOS,Games,1.00,\n"
                         "4,Gamer Pad,DOS,Pads,2.00,\n"
                         "5,Cafe Menu,WIN,Menus,3.00,Caf\xc3\xa9 menus\n";
  std::string folder = fixture_catalogue(makers, products, "manuf_code,label,number\n");
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> names;
  } cases[] = {
      {{"--address", "FI"}, {"Espoo Devices", "Fifthway Tools", "Kylma Oy", "Mafia Games"}},
      {{"--word", "--address", "FI"}, {"Espoo Devices", "Kylma Oy"}},
      {{"-w", "--address", "fi", "--or", "it"}, {"Espoo Devices", "Kylma Oy", "Mafia Games"}},
      {{"-w", "--description", "game"}, {}},
      {{"-w", "--description", "games"}, {"Mafia Games"}},
      {{"-w", "--description", "caf\xc3\xa9"}, {}}, // "Cafés": the s is a word's
      {{"-w", "--name", "caf\xc3\xa9"}, {"Caf\xc3\xa9 Soft"}},
      {{"-w", "--products", "--name", "game"}, {"Game Kit"}},
      {{"-w", "--products", "--maker", "games"}, {"Gamer Pad"}},
      {{"-w", "--products", "--maker", "game"}, {}},
  };
  for (const Case &c : cases) {
    std::vector<std::string> arguments = {"--catalogue", folder};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Tool_run run = run_find(arguments);
    EXPECT_EQ(run.status, c.names.empty() ? 1 : 0) << c.arguments.back() << run.errors;
    std::vector<std::string> names;
    std::vector<std::string> lines = lines_of(run.output);
    for (size_t l = 1; l < lines.size(); l++)
      names.push_back(tsv_field(lines[l], 1));
    EXPECT_EQ(names, c.names) << c.arguments[0] << " " << c.arguments.back();
  }
}

// A maker's products listed as its screen's product list has them: the run
// of prod1, same names in the same order.
TEST(FindMakers, TheProductsOfACodeAreThoseOfItsScreensList) {
  std::string products = std::string(fixture_products) + "30,Twin Ledger,OS/2,Accounting,1.00,\n" +
                         "30,Aardvark,DOS,Tools,2.00,\n" + "30,Twin Ledger,MAC,Accounting,3.00,\n";
  std::string folder = fixture_catalogue(fixture_manufacturers, products, fixture_phones);
  Tool_run run = run_find({"--catalogue", folder, "--products", "--code", "30"});
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<std::string> listed;
  for (const std::string &line : lines_of(run.output))
    listed.push_back(tsv_field(line, 1) + " " + tsv_field(line, 2));
  Index prod1;
  Dfile file;
  ASSERT_EQ(prod1.open_path((folder + "prod1.idx").c_str()), 0);
  ASSERT_EQ(file.open_path((folder + "products.dat").c_str(), PRODUCT_RECORD_SIZE), 0);
  std::vector<std::string> screen = {"name platform"};
  for (Record_number r : link_manufacturer_products(prod1, 30)) {
    Product_record product;
    ASSERT_EQ(records_read(file, r, product), 0);
    screen.push_back(std::string(product.name) + " " + product.platform);
  }
  EXPECT_EQ(listed, screen);
  EXPECT_EQ(listed.size(), 5u);
}

// A record the index names but the file cannot give: the screen's warning,
// the record skipped, the rest listed, status 2. The file cut short is a
// damage told first.
TEST_F(FindTool, AnUnreadableRecordIsToldSkippedAndMakesTheStatusTwo) {
  // Zephyr Cables is record 9, the last in the file and the last by name;
  // Acquila Labs (record 3) is the third by name.
  std::string manufs = folder + "manuf.dat";
  ASSERT_EQ(truncate(manufs.c_str(), 8 * MANUF_RECORD_SIZE + 100), 0);
  Index manuf1;
  ASSERT_EQ(manuf1.open_path((folder + "manuf1.idx").c_str()), 0);
  long third = 4 + 2L * (manuf1.key_size + 4);
  manuf1.close();
  patch_bytes(folder + "manuf1.idx", third, std::string("\x63\0\0\0", 4)); // record 99
  Tool_run run = run_find({"--catalogue", folder, "--description", "e"});
  EXPECT_EQ(run.status, 2);
  std::vector<std::string> names;
  for (const std::string &line : lines_of(run.output))
    names.push_back(tsv_field(line, 1));
  std::vector<std::string> listed = {
      "name",       "Abelard Tools",      "Achterberg Devices", "Bramble Systems",
      "Quill Data", "Twin Oaks Software", "Twin Oaks Software"};
  EXPECT_EQ(names, listed) << run.output;
  EXPECT_EQ(run.errors, "zorvik-find: Warning: " + folder + "manuf1.idx has 9 entries for the 8 " +
                            "records of " + folder +
                            "manuf.dat: the catalogue is damaged; zorvik-mkdb check " + folder +
                            " tells more, a new build mends it\n"
                            "zorvik-find: Warning: search_func: unable to the manufacturer\n"
                            "zorvik-find: " +
                            folder +
                            "manuf.dat: record 99 (entry 2 of the name index) cannot "
                            "be read; skipped\n"
                            "zorvik-find: Warning: search_func: unable to the manufacturer\n"
                            "zorvik-find: " +
                            folder +
                            "manuf.dat: record 9 (entry 8 of the name index) cannot "
                            "be read; skipped\n");
  // A limited list walks in name order first: the same records, the same
  // warnings.
  Tool_run walked = run_find({"--catalogue", folder, "--description", "e", "--limit", "100"});
  EXPECT_EQ(walked.output, run.output);
  EXPECT_EQ(walked.errors, run.errors);
  EXPECT_EQ(walked.status, 2);
  Tool_run counted = run_find({"--catalogue", folder, "--count"});
  EXPECT_EQ(counted.output, "7\n");
  EXPECT_EQ(counted.status, 2);
}

// A product whose manufacturer cannot be found (no maker has its code, or
// the maker's record is past a manuf.dat one byte short) is told on
// standard error and left out, and the status is 2; the other products are
// listed as before. A whole listing (its makers' names read at once) and a
// limited one (each maker found in manuf3 and read) agree.
TEST_F(FindTool, AProductWhoseMakerCannotBeFoundIsToldAndLeftOut) {
  Tool_run sound = run_find({"--catalogue", folder, "--products"});
  ASSERT_EQ(sound.status, 0) << sound.errors;
  const std::vector<std::string> lines = lines_of(sound.output);
  Dfile manufs;
  ASSERT_EQ(manufs.open_path((folder + "manuf.dat").c_str(), MANUF_RECORD_SIZE), 0);
  Manuf_record last{};
  ASSERT_EQ(records_read(manufs, 9, last), 0) << "the fixture's last maker is record 9";
  Product_record first{};
  Dfile products;
  ASSERT_EQ(products.open_path((folder + "products.dat").c_str(), PRODUCT_RECORD_SIZE), 0);
  ASSERT_EQ(records_read(products, 1, first), 0);
  struct Case {
    const char *damage;
    std::function<void()> make;
    std::function<bool(const std::string &line)> left_out;
    int32_t code;       // the code told
    const char *opened; // in the one warning of the catalogue's opening, or null for none
  } cases[] = {
      {"a product names a code no maker has",
       [&] {
         Le_int32 nobody;
         nobody = 999998;
         patch_bytes(folder + "products.dat", 0,
                     std::string(reinterpret_cast<const char *>(nobody.bytes), 4));
       },
       [&](const std::string &line) { return tsv_field(line, 1) == first.name; }, 999998, nullptr},
      {"manuf.dat one byte short",
       [&] { ASSERT_EQ(truncate((folder + "manuf.dat").c_str(), 9 * MANUF_RECORD_SIZE - 1), 0); },
       [&](const std::string &line) { return tsv_field(line, 6) == last.name; }, last.code,
       "manuf1.idx has 9 entries for the 8 records"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.damage);
    folder = fixture_catalogue();
    c.make();
    Index prod2;
    ASSERT_EQ(prod2.open_path((folder + "prod2.idx").c_str()), 0);
    std::string expected, told;
    for (size_t i = 0; i < lines.size(); i++) {
      if (i == 0 || !c.left_out(lines[i])) {
        expected += lines[i] + "\n";
        continue;
      }
      auto position = static_cast<Index_position>(i - 1);
      told += "zorvik-find: " + folder + "products.dat: record " +
              std::to_string(prod2.pos_set(position)) + " (entry " + std::to_string(position) +
              " of the name index): its manufacturer (code " + std::to_string(c.code) +
              ") cannot be found in manuf.dat; skipped\n";
    }
    ASSERT_FALSE(told.empty()) << "some product is left out";
    Tool_run whole = run_find({"--catalogue", folder, "--products"});
    EXPECT_EQ(whole.status, 2);
    EXPECT_EQ(whole.output, expected);
    ASSERT_GE(whole.errors.size(), told.size()) << whole.errors;
    std::string opening = whole.errors.substr(0, whole.errors.size() - told.size());
    EXPECT_EQ(whole.errors.substr(opening.size()), told);
    if (c.opened == nullptr) {
      EXPECT_EQ(opening, "");
    } else {
      EXPECT_EQ(lines_of(opening).size(), 1u) << opening;
      EXPECT_NE(opening.find(c.opened), std::string::npos) << opening;
    }
    Tool_run limited = run_find({"--catalogue", folder, "--products", "--limit", "1000"});
    EXPECT_EQ(limited.status, 2);
    EXPECT_EQ(limited.output, expected);
    EXPECT_EQ(limited.errors, whole.errors);
  }
}

// A manuf3 out of order gives no table of makers' names: a whole listing
// finds each maker as a limited one does, with the same lines and words.
TEST_F(FindTool, AManuf3OutOfOrderListsAsTheFindsFindThem) {
  Index manuf3;
  ASSERT_EQ(manuf3.open_path((folder + "manuf3.idx").c_str()), 0);
  const auto size = static_cast<size_t>(manuf3.entry_size);
  std::vector<unsigned char> entries(2 * size);
  ASSERT_EQ(index_entries(manuf3, 0, 2, entries.data()), 2);
  manuf3.close();
  std::string swapped(reinterpret_cast<const char *>(entries.data()) + size, size);
  swapped.append(reinterpret_cast<const char *>(entries.data()), size);
  patch_bytes(folder + "manuf3.idx", 4, swapped); // the first two codes swapped
  Tool_run whole = run_find({"--catalogue", folder, "--products"});
  Tool_run limited = run_find({"--catalogue", folder, "--products", "--limit", "1000"});
  EXPECT_EQ(whole.output, limited.output);
  EXPECT_EQ(whole.errors, limited.errors);
  EXPECT_EQ(whole.status, limited.status);
  EXPECT_GT(lines_of(whole.output).size(), 2u);
}

// An index whose count is not its data file's: one warning naming both
// before anything is listed, the search made as the screens make it, and
// status 2 whatever it found. One case per kind of damage.
TEST_F(FindTool, ADamagedCatalogueIsToldAndMakesTheStatusTwo) {
  struct Case {
    const char *what;
    std::vector<std::string> arguments;
    void (*apply)(const std::string &folder);
    const char *index, *data;
    int entries, records;
  };
  const Case cases[] = {
      {"manuf.dat one byte short",
       {"--name", "a"},
       [](const std::string &f) {
         ASSERT_EQ(truncate((f + "manuf.dat").c_str(), 9 * MANUF_RECORD_SIZE - 1), 0);
       },
       "manuf1.idx",
       "manuf.dat",
       9,
       8},
      {"manuf1.idx and prod2.idx swapped",
       {"--products"},
       [](const std::string &f) {
         std::string manuf1 = f + "manuf1.idx", prod2 = f + "prod2.idx";
         ASSERT_EQ(rename(manuf1.c_str(), (f + "swap").c_str()), 0);
         ASSERT_EQ(rename(prod2.c_str(), manuf1.c_str()), 0);
         ASSERT_EQ(rename((f + "swap").c_str(), prod2.c_str()), 0);
       },
       "manuf1.idx",
       "manuf.dat",
       7,
       9},
      {"phones.dat emptied",
       {"--name", "bramble"},
       [](const std::string &f) { write_bytes(f + "phones.dat", ""); },
       "phone1.idx",
       "phones.dat",
       3,
       0},
  };
  for (const Case &c : cases) {
    std::string damaged = fixture_catalogue();
    c.apply(damaged);
    std::vector<std::string> arguments = {"--catalogue", damaged};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Tool_run run = run_find(arguments);
    EXPECT_EQ(run.status, 2) << c.what;
    std::string told = "zorvik-find: Warning: " + damaged + c.index + " has " +
                       std::to_string(c.entries) + " entries for the " + std::to_string(c.records) +
                       " records of " + damaged + c.data + ": the catalogue is damaged";
    EXPECT_EQ(run.errors.find(told), 0u) << c.what << "\n" << run.errors;
    EXPECT_FALSE(run.output.empty()) << "the header, and what the search found";
  }
}

// zorvik-find(1)'s examples on the registry catalogue, imported from the
// invented registries of the import tests: a USB device by its id, and the
// count of a platform's products.
TEST(FindRegistry, TheManualPagesExamplesWork) {
  std::string folder = test_folder();
  std::string registries = ZORVIK_SOURCE_DIR "/tests/registry/";
  std::string command = ZORVIK_BIN_DIR "/zorvik-mkdb import --only --usb " + registries +
                        "usb.ids --pci " + registries + "pci.ids '" + folder +
                        "registry' >/dev/null 2>&1";
  ASSERT_EQ(system(command.c_str()), 0);
  Tool_run device = run_find(
      {"--catalogue", folder + "registry", "--products", "--description", "USB 1a2b:0002"});
  EXPECT_EQ(device.status, 0) << device.errors;
  std::vector<std::string> lines = lines_of(device.output);
  ASSERT_EQ(lines.size(), 2u) << device.output;
  EXPECT_EQ(tsv_field(lines[1], 1), "Q-Link Hub");
  EXPECT_EQ(tsv_field(lines[1], 2), "USB");
  EXPECT_EQ(tsv_field(lines[1], 6), "Quorvane Systems Corporation"); // as PCI spells it
  Tool_run counted = run_find({"--catalogue", folder + "registry", "--products", "--platform",
                               "USB", "--type", ":", "--count"});
  EXPECT_EQ(counted.output, "6\n") << counted.errors;
}

// zorvik-find(1)'s three questions on the registries installed here
// (skipped without them): whose MAC address, USB or PCI device, PnP id.
TEST(FindRegistry, TheManualPagesIdsOnTheInstalledRegistries) {
  if (access("/usr/share/ieee-data/oui.txt", R_OK) != 0 ||
      access("/usr/share/hwdata/pnp.ids", R_OK) != 0)
    GTEST_SKIP() << "the registries are not installed (ieee-data, hwdata)";
  std::string folder = test_folder() + "registry";
  std::string command = ZORVIK_BIN_DIR "/zorvik-mkdb import '" + folder + "' >/dev/null 2>&1";
  ASSERT_EQ(system(command.c_str()), 0);
  Tool_run run = run_find(
      {"--catalogue", folder, "--id", "00:1b:21:3a:4f:10", "046d:c52b", "pci:8086:1533", "DEL"});
  EXPECT_EQ(run.status, 0) << run.errors;
  std::vector<std::string> lines = lines_of(run.output);
  ASSERT_EQ(lines.size(), 5u) << run.output;
  const char *makers[] = {"Intel", "Logitech", "Intel", "Dell"};
  const char *products[] = {"MAC block MA-L 00-1B-21", "Unifying Receiver", "", "PnP vendor DEL"};
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(tsv_field(lines[i + 1], 1), "registered") << lines[i + 1];
    EXPECT_NE(tsv_field(lines[i + 1], 5).find(makers[i]), std::string::npos) << lines[i + 1];
    if (products[i][0] != '\0') {
      EXPECT_EQ(tsv_field(lines[i + 1], 6), products[i]) << lines[i + 1];
    }
  }
}

// ---------------------------------------------------------------- FindFormats

// Quotes, commas, a backslash and accented letters where every format must
// escape or convert them.
const char awkward_manufacturers[] =
    "code,name,address1,address2,address3,phone_800,phone_reg,phone_fax,phone_bbs,"
    "phone_sup,company_type,comments\n"
    "1,\"Quote \"\"Co\"\", Ltd\",C:\\DOS\\BIN,,,,,,,,SD,\"Backslash \\ and, comma\"\n"
    "2,Caf\xc3\xa9 \xc3\x89lectronique,\"Z\xc3\xbcrich, CH\",,,,,,,,MA,\xc3\x91"
    "and\xc3\xba ok\n";
const char awkward_products[] = "manuf_code,name,platform,type,price,notes\n"
                                "1,Slash\\Kit,DOS,Tools,0.10,\"say \"\"hi\"\"\"\n"
                                "2,Cr\xc3\xa8me,WIN,Food,123456.78,\n";
const char awkward_phones[] = "manuf_code,label,number\n";

TEST(FindFormats, TsvEscapesBackslashesAndKeepsUtf8) {
  std::string folder = fixture_catalogue(awkward_manufacturers, awkward_products, awkward_phones);
  Tool_run run = run_find({"--catalogue", folder});
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<std::string> lines = lines_of(run.output);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "code\tname\taddress1\taddress2\taddress3\tphone_800\tphone_reg\tphone_fax\t"
                      "phone_bbs\tphone_sup\tcompany_type\tcomments");
  EXPECT_EQ(lines[1], "2\tCaf\xc3\xa9 \xc3\x89lectronique\tZ\xc3\xbcrich, CH\t\t\t\t\t\t\t\tMA\t"
                      "\xc3\x91"
                      "and\xc3\xba ok");
  EXPECT_EQ(lines[2], "1\tQuote \"Co\", Ltd\tC:\\\\DOS\\\\BIN\t\t\t\t\t\t\t\tSD\t"
                      "Backslash \\\\ and, comma");
  run = run_find({"--catalogue", folder, "--products"});
  lines = lines_of(run.output);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "manuf_code\tname\tplatform\ttype\tprice\tnotes\tmanufacturer");
  EXPECT_EQ(lines[1], "2\tCr\xc3\xa8me\tWIN\tFood\t123456.78\t\tCaf\xc3\xa9 \xc3\x89lectronique");
  EXPECT_EQ(lines[2], "1\tSlash\\\\Kit\tDOS\tTools\t0.10\tsay \"hi\"\tQuote \"Co\", Ltd");
}

// Bytes below 0x20 leave as the glyphs the screen shows (a face, a circle),
// never as control characters; an empty record is all empty fields.
TEST(FindFormats, EmptyFieldsControlBytesAndADamagedPrice) {
  Product_record product{};
  strcpy(product.name, "x");
  Row_layout tsv = rows_layout(row_tsv, columns_product, true);
  Row_layout json = rows_layout(row_json, columns_product, true);
  const Manuf_record no_maker{}; // an empty name, as a record's field holds it
  std::string line;
  rows_record(tsv, &product, no_maker.name, &line);
  EXPECT_EQ(line, "0\tx\t\t\t0.00\t\t\n");
  line.clear();
  rows_record(json, &product, no_maker.name, &line);
  EXPECT_EQ(line, "{\"manuf_code\":0,\"name\":\"x\",\"platform\":\"\",\"type\":\"\",\"price\":0.00,"
                  "\"notes\":\"\",\"manufacturer\":\"\"}\n");
  // A damaged price is no JSON number.
  product.price = std::numeric_limits<float>::quiet_NaN();
  line.clear();
  rows_record(json, &product, no_maker.name, &line);
  EXPECT_NE(line.find("\"price\":null,"), std::string::npos) << line;
  strcpy(product.notes, "\x01\x09\x0a");
  line.clear();
  rows_record(tsv, &product, no_maker.name, &line);
  EXPECT_NE(line.find("\t\xe2\x98\xba\xe2\x97\x8b\xe2\x97\x99\t"), std::string::npos) << line;
}

TEST(FindFormats, JsonLinesAParserReads) {
  if (system("python3 -c 'import json' 2>/dev/null") != 0)
    GTEST_SKIP() << "no python3 to parse the output with";
  std::string folder = fixture_catalogue(awkward_manufacturers, awkward_products, awkward_phones);
  for (const char *kind : {"--name", "--products"}) {
    std::vector<std::string> arguments = {"--catalogue", folder, "--format", "json"};
    if (std::string(kind) == "--products")
      arguments.push_back(kind);
    Tool_run run = run_find(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    // Each line one object, its keys the CSV header's (and manufacturer),
    // codes and prices numbers; printed back as one canonical line each.
    std::string checked = json_lines_printed(
        run.output, folder + "lines.json",
        "\",\".join(o), type(o.get(\"code\", o.get(\"price\"))).__name__, o[\"name\"]");
    if (std::string(kind) == "--products")
      EXPECT_EQ(checked,
                "manuf_code,name,platform,type,price,notes,manufacturer float Cr\xc3\xa8me\n"
                "manuf_code,name,platform,type,price,notes,manufacturer float "
                "Slash\\Kit\n");
    else
      EXPECT_EQ(checked, "code,name,address1,address2,address3,phone_800,phone_reg,phone_fax,"
                         "phone_bbs,phone_sup,company_type,comments int Caf\xc3\xa9 "
                         "\xc3\x89lectronique\n"
                         "code,name,address1,address2,address3,phone_800,phone_reg,phone_fax,"
                         "phone_bbs,phone_sup,company_type,comments int Quote \"Co\", Ltd\n");
  }
}

// Every manufacturer and product exported as CSV builds a catalogue that
// lists the same records, field for field.
TEST(FindFormats, CsvBuildsTheSameCatalogueAgain) {
  std::string awkward_rows = awkward_manufacturers;
  awkward_rows.erase(0, awkward_rows.find('\n') + 1); // the header
  std::string folder =
      fixture_catalogue(fixture_manufacturers + awkward_rows, awkward_products, fixture_phones);
  std::string sources = folder + "sources/";
  ASSERT_EQ(mkdir(sources.c_str(), 0755), 0);
  Tool_run manufs = run_find({"--catalogue", folder, "--format", "csv"});
  Tool_run products = run_find({"--catalogue", folder, "--format", "csv", "--products"});
  ASSERT_EQ(manufs.status, 0) << manufs.errors;
  ASSERT_EQ(products.status, 0) << products.errors;
  EXPECT_EQ(manufs.output.find("code,name,address1,address2,address3,phone_800,phone_reg,"
                               "phone_fax,phone_bbs,phone_sup,company_type,comments\r\n"),
            0u);
  EXPECT_EQ(products.output.find("manuf_code,name,platform,type,price,notes\r\n"), 0u);
  EXPECT_NE(manufs.output.find("\r\n1,\"Quote \"\"Co\"\", Ltd\",C:\\DOS\\BIN,"), std::string::npos);
  write_bytes(sources + "manufacturers.csv", manufs.output);
  write_bytes(sources + "products.csv", products.output);
  write_bytes(sources + "phones.csv", fixture_phones);
  std::string rebuilt = folder + "rebuilt";
  std::string command =
      ZORVIK_BIN_DIR "/zorvik-mkdb build '" + sources + "' '" + rebuilt + "' >/dev/null";
  ASSERT_EQ(system(command.c_str()), 0);
  for (const char *kind : {"", "--products"}) {
    std::vector<std::string> arguments = {"--format", "json"};
    if (kind[0] != '\0')
      arguments.push_back(kind);
    std::vector<std::string> before = arguments, after = arguments;
    before.insert(before.end(), {"--catalogue", folder});
    after.insert(after.end(), {"--catalogue", rebuilt});
    EXPECT_EQ(run_find(after).output, run_find(before).output) << kind;
  }
}

// ------------------------------------------------------------------ FindIds

// The catalogue zorvik-mkdb imports of tests/registry/blocks (nested
// blocks, a private one, one of two holders, an OUI with the local bit set)
// and the fixture's ID lists: made once for the suite.
class FindIds : public testing::Test {
protected:
  static void SetUpTestSuite() {
    folder = new std::string(testing::TempDir() + "zorvik_FindIds_" + std::to_string(getpid()));
    std::string registries = ZORVIK_SOURCE_DIR "/tests/registry/";
    std::string blocks = registries + "blocks/";
    std::string command = ZORVIK_BIN_DIR "/zorvik-mkdb import --only --oui " + blocks +
                          "oui.txt --oui " + blocks + "mam.txt --oui " + blocks +
                          "oui36.txt --oui " + blocks + "iab.txt --usb " + registries +
                          "usb.ids --pci " + registries + "pci.ids --pnp " + registries +
                          "pnp.ids '" + *folder + "' >/dev/null 2>&1";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(system(("rm -rf '" + *folder + "'").c_str()), 0);
    delete folder;
  }
  static std::string *folder;

  Tool_run ids(std::vector<std::string> arguments,
               const std::optional<std::string> &input = std::nullopt) {
    arguments.insert(arguments.begin(), {"--catalogue", *folder});
    return run_find(arguments, "", input);
  }
};
std::string *FindIds::folder = nullptr;

// The rows of a tsv answer, each as "input | status | kind | id |
// manufacturer | product", its header checked.
std::vector<std::string> answer_rows(const Tool_run &run) {
  std::vector<std::string> lines = lines_of(run.output), rows;
  EXPECT_FALSE(lines.empty());
  if (lines.empty())
    return rows;
  EXPECT_EQ(lines[0], "input\tstatus\tkind\tid\tmanuf_code\tmanufacturer\tproduct\taddress1\t"
                      "address2\taddress3\tnote");
  for (size_t l = 1; l < lines.size(); l++) {
    std::string row;
    for (size_t c : {0, 1, 2, 3, 5, 6})
      row += (row.empty() ? "" : " | ") + tsv_field(lines[l], c);
    rows.push_back(row);
  }
  return rows;
}

TEST_F(FindIds, EachInputItsRowsInOrderAndTheExitStatus) {
  const std::string kirrin = "Kirrin Sensors GmbH | MAC block MA-S A0-B0-C0-5D-E";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> rows;
  } cases[] = {
      {{"--id", "a0:b0:c0:5d:e1:23"},
       0,
       {"a0:b0:c0:5d:e1:23 | registered | MAC | A0:B0:C0:5D:E1:23 | " + kirrin}},
      {{"--id", "a0b0.c05f.0000", "A0-B0-C0-12-34-56", "A0B0C1000001"},
       0,
       {"a0b0.c05f.0000 | registered | MAC | A0:B0:C0:5F:00:00 | Tamsin Controls Ltd | MAC "
        "block MA-M A0-B0-C0-5",
        "A0-B0-C0-12-34-56 | registered | MAC | A0:B0:C0:12:34:56 | IEEE Registration "
        "Authority | MAC block MA-L A0-B0-C0",
        "A0B0C1000001 | private | MAC | A0:B0:C1:00:00:01 | Private: holders withheld by the "
        "IEEE | MAC block MA-L A0-B0-C1"}},
      {{"--id", "B4:B4:B4:00:00:01"}, // two holders
       0,
       {"B4:B4:B4:00:00:01 | registered | MAC | B4:B4:B4:00:00:01 | Orlesk Networks | MAC "
        "block MA-L B4-B4-B4",
        "B4:B4:B4:00:00:01 | registered | MAC | B4:B4:B4:00:00:01 | Fenwick Radio AG | MAC "
        "block MA-L B4-B4-B4"}},
      {{"--id", "10de", "--id", "pci:10de"}, // both lists, then one
       0,
       {"10de | registered | USB | 10de | Pellucid Devices | USB vendor 10de",
        "10de | registered | PCI | 10de | Marrowfield Graphics Corporation | PCI vendor 10de",
        "pci:10de | registered | PCI | 10de | Marrowfield Graphics Corporation | PCI vendor "
        "10de"}},
      {{"--id", "0x1A2B:0x0002", "TSL"},
       0,
       {"0x1A2B:0x0002 | registered | USB | 1a2b:0002 | Quorvane Systems Corporation | Q-Link "
        "Hub",
        "TSL | registered | PnP | TSL | Tessaline Displays | PnP vendor TSL"}},
      {{"--id", "0A:B0:C0:00:00:01"},
       1,
       {"0A:B0:C0:00:00:01 | local | MAC | 0A:B0:C0:00:00:01 |  | "}},
      {{"--id", "A1:B0:C0:5D:E1:23"},
       1,
       {"A1:B0:C0:5D:E1:23 | multicast | MAC | A1:B0:C0:5D:E1:23 | " + kirrin}},
      {{"--id", "A0B0C0", "C0FFEE000000", "--id", "10de:9999"},
       1,
       {"A0B0C0 | registered | MAC | A0:B0:C0 | IEEE Registration Authority | MAC block MA-L "
        "A0-B0-C0",
        "C0FFEE000000 | unregistered | MAC | C0:FF:EE:00:00:00 |  | ",
        "10de:9999 | unregistered | USB | 10de:9999 | Pellucid Devices | ",
        "10de:9999 | unregistered | PCI | 10de:9999 | Marrowfield Graphics Corporation | "}},
      {{"--id", "TSL", "00:1b:21:3a:4f:1g", "C0FFEE000000"},
       2,
       {"TSL | registered | PnP | TSL | Tessaline Displays | PnP vendor TSL",
        "00:1b:21:3a:4f:1g | invalid |  |  |  | ",
        "C0FFEE000000 | unregistered | MAC | C0:FF:EE:00:00:00 |  | "}},
  };
  for (const Case &c : cases) {
    Tool_run run = ids(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments[1] << run.errors;
    EXPECT_EQ(run.errors, "") << c.arguments[1];
    EXPECT_EQ(answer_rows(run), c.rows) << c.arguments[1];
  }
}

// The note says what the status means: the bits, the vendor of an unknown
// device, the blocks inside a prefix, why an input is none.
TEST_F(FindIds, TheNoteSaysWhatTheStatusMeans) {
  struct Case {
    const char *id;
    const char *says;
  } cases[] = {
      {"0A:B0:C0:00:00:01", "the local bit (02 in the first byte) is set: a randomised or "
                            "locally assigned address, which has no maker, though its first bits "
                            "match MAC block MA-L 0A-B0-C0 of Quillmarsh Instruments"},
      {"A1:B0:C0:5D:E1:23", "the group bit (01 in the first byte) is set: a multicast address, "
                            "given out by the holder of its block with that bit clear"},
      {"FF:FF:FF:FF:FF:FF", "the broadcast address: every device of the link"},
      {"A0B0C0", "2 longer blocks lie inside it: more digits name one"},
      {"A0B0C1000001", "the IEEE does not publish who holds this block"},
      {"10de:0001", ""},
      {"pci:10de:0001", "the PCI list has vendor 10de but not this device"},
      {"ffff:0001", "in neither ID list"},
      {"usb:ffff", "not in the USB list"},
      {"ZZZ", "not in the PnP list"},
      {"C0FFEE000000", "in no registered block"},
      {"001b.213a.4f1",
       "with dots, a MAC address is three groups of four hex digits (an EUI-64 four)"},
  };
  for (const Case &c : cases) {
    Tool_run run = ids({"--id", c.id});
    std::vector<std::string> lines = lines_of(run.output);
    ASSERT_GE(lines.size(), 2u) << c.id;
    EXPECT_EQ(tsv_field(lines[1], 10), c.says) << c.id;
  }
}

// A catalogue built from CSV files (the sample, the one installed beside the
// tool) holds no ids: it cannot say an id is unregistered, and says so.
TEST_F(FindIds, ACatalogueWithoutIdsSaysItCannotAnswer) {
  Tool_run run =
      run_find({"--catalogue", ZORVIK_BIN_DIR, "--id", "00:1b:21:3a:4f:10", "046d:c52b", "DEL"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("products.dat holds no MAC block, USB, PCI or PnP id, so no id can be "
                            "answered: name a catalogue made by zorvik-mkdb import"),
            std::string::npos)
      << run.errors;
  std::vector<std::string> lines = lines_of(run.output);
  ASSERT_EQ(lines.size(), 4u) << run.output;
  for (size_t l = 1; l < lines.size(); l++)
    EXPECT_EQ(tsv_field(lines[l], 10),
              "the catalogue holds no ids: zorvik-mkdb import makes one of the registries")
        << lines[l];
  // invalid input is told as invalid still
  Tool_run invalid = run_find({"--catalogue", ZORVIK_BIN_DIR, "--id", "zz"});
  EXPECT_EQ(tsv_field(lines_of(invalid.output).at(1), 1), "invalid");
}

// One id a line, as it comes: CR LF, blanks, blank lines and a last line
// without its end are inputs each; a line longer than any id is read to its
// end and shown cut; the ids of the command line keep their places.
TEST_F(FindIds, StandardInputOneIdALine) {
  std::string endless(1 << 20, 'a');
  Tool_run run = ids({"--id", "TSL", "-", "ZZZ"},
                     "A0B0C0\r\n\n  usb:10de  \n\x1b[2J\n" + endless + "\nC0FFEE000000");
  EXPECT_EQ(run.status, 2) << run.errors;
  std::vector<std::string> lines = lines_of(run.output);
  ASSERT_EQ(lines.size(), 9u) << run.output.substr(0, 2000);
  std::vector<std::string> inputs, statuses;
  for (size_t l = 1; l < lines.size(); l++) {
    inputs.push_back(tsv_field(lines[l], 0));
    statuses.push_back(tsv_field(lines[l], 1));
  }
  std::vector<std::string> wanted_inputs = {
      "TSL",          "A0B0C0", "", "usb:10de", "\\\\x1b[2J", std::string(68, 'a') + "...",
      "C0FFEE000000", "ZZZ"};
  EXPECT_EQ(inputs, wanted_inputs);
  std::vector<std::string> wanted_statuses = {"registered",   "registered",  "invalid",
                                              "registered",   "invalid",     "invalid",
                                              "unregistered", "unregistered"};
  EXPECT_EQ(statuses, wanted_statuses);
  // nothing on standard input at all: the ids of the command line only
  Tool_run none = ids({"--id", "-", "TSL"}, "");
  EXPECT_EQ(none.status, 0) << none.errors;
  EXPECT_EQ(lines_of(none.output).size(), 2u);
}

// The tool on two pipes, as a script drives it that sends an id and waits
// for its answer before it sends the next: for each input, the lines that
// came back before the next was sent (the header first). A line that does
// not come within the hang guard's bound is "": the tool held it back.
std::vector<std::string> answers_one_by_one(const std::string &catalogue,
                                            const std::vector<std::string> &inputs) {
  int to_tool[2], from_tool[2];
  if (pipe(to_tool) != 0 || pipe(from_tool) != 0)
    return {};
  pid_t child = fork();
  if (child == 0) {
    dup2(to_tool[0], STDIN_FILENO);
    dup2(from_tool[1], STDOUT_FILENO);
    for (int fd : {to_tool[0], to_tool[1], from_tool[0], from_tool[1]})
      close(fd);
    execl(ZORVIK_BIN_DIR "/zorvik-find", "zorvik-find", "--catalogue", catalogue.c_str(), "--id",
          "-", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(to_tool[0]);
  close(from_tool[1]);
  std::vector<std::string> lines;
  std::string pending;
  bool held_back = false; // once a line did not come, none is waited for
  auto line_read = [&]() {
    constexpr int HANG_GUARD_MS = 20000;
    pollfd ready{from_tool[0], POLLIN, 0};
    while (!held_back && pending.find('\n') == std::string::npos) {
      held_back = poll(&ready, 1, HANG_GUARD_MS) != 1;
      char buffer[4096];
      ssize_t got = held_back ? 0 : read(from_tool[0], buffer, sizeof buffer);
      if (got <= 0)
        break;
      pending.append(buffer, static_cast<size_t>(got));
    }
    size_t end = pending.find('\n');
    lines.push_back(end == std::string::npos ? "" : pending.substr(0, end));
    pending.erase(0, end == std::string::npos ? pending.size() : end + 1);
  };
  for (const std::string &input : inputs) {
    std::string line = input + "\n";
    EXPECT_EQ(write(to_tool[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    if (lines.empty())
      line_read(); // the header
    line_read();
  }
  close(to_tool[1]);
  close(from_tool[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return lines;
}

// Each id read from standard input is answered before the next comes, on a
// pipe as on a terminal: neither the input nor the answers wait to fill a
// buffer.
TEST_F(FindIds, StandardInputIsAnsweredLineByLine) {
  std::vector<std::string> lines = answers_one_by_one(*folder, {"TSL", "ZZZ", "A0B0C0"});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(tsv_field(lines[0], 0), "input");
  const char *const wanted[][2] = {
      {"TSL", "registered"}, {"ZZZ", "unregistered"}, {"A0B0C0", "registered"}};
  for (size_t i = 0; i < std::size(wanted); i++) {
    EXPECT_EQ(tsv_field(lines[i + 1], 0), wanted[i][0]) << i;
    EXPECT_EQ(tsv_field(lines[i + 1], 1), wanted[i][1]) << i;
  }
}

TEST_F(FindIds, CsvAndJsonRowsHaveTheColumnsOfTsv) {
  Tool_run csv = ids({"--format", "csv", "--id", "B4B4B4"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.output,
            "input,status,kind,id,manuf_code,manufacturer,product,address1,address2,address3,"
            "note\r\n"
            "B4B4B4,registered,MAC,B4:B4:B4,8,Orlesk Networks,MAC block MA-L B4-B4-B4,3 Quay "
            "Street,Dunmore Waterford X91 E2P4,IE,\r\n"
            "B4B4B4,registered,MAC,B4:B4:B4,2,Fenwick Radio AG,MAC block MA-L B4-B4-B4,Seestrasse "
            "12,Thun 3600,CH,\r\n");
  if (system("python3 -c 'import json' 2>/dev/null") != 0)
    GTEST_SKIP() << "no python3 to parse the output with";
  Tool_run json = ids({"--format", "json", "--id", "a\"b\\", "10de"});
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(json_lines_printed(json.output, *folder + "/answers.json",
                               "o[\"input\"], o[\"status\"], o[\"manuf_code\"] + 0, len(o)"),
            "a\"b\\ invalid 0 11\n10de registered 9 11\n10de registered 7 11\n");
}

// --------------------------------------------------------------- FindScreen

// Accented names in capitals and small letters, two makers sharing a name,
// words on several fields.
const char accented_manufacturers[] =
    "code,name,address1,address2,address3,phone_800,phone_reg,phone_fax,phone_bbs,"
    "phone_sup,company_type,comments\n"
    "1,Caf\xc3\xa9 \xc3\x89lectronique,12 Rue M\xc3\xbcller,,\"Z\xc3\xbcrich, CH\",(800) "
    "555-0101,,,"
    "(206) 555-0199,,SD,\xc3\x91"
    "and\xc3\xba drivers\n"
    "2,M\xc3\xbcller Systems,5 Ring Road,Unit 3,Bern,,(031) 555-0102,,,,MA,Boards and cables\n"
    "3,\xc3\x9c"
    "BERDATA,1 Oak Lane,,,,,(617) 555-0103,,,SV,Data caf\xc3\xa9 services\n"
    "4,Ni\xc3\xb1o Software,9 Calle Ma\xc3\xb1"
    "ana,,,,(800) 555-0104,,,(800) 555-0105,SD,Games\n"
    "5,Acme Cables,2 Oak Avenue,,,,,,,(617) 555-0106,CA,Cables and more\n"
    "6,Acme Cables,3 Oak Avenue,,,,,,,,DI,The other Acme\n"
    "7,\xc3\x85ngstr\xc3\xb6m Labs,Box 7,Uppsala,,,,(018) 555-0107,,,LA,Optics\n"
    "8,Bramble Data,40 Hedge Way,,,(800) 555-0108,,,,,MSD,Software and data\n"
    "9,Zephyr \xc3\x87"
    "ables,10 Wind Street,,,,,,,,MA,Last caf\xc3\xa9\n";
const char accented_products[] = "manuf_code,name,platform,type,price,notes\n"
                                 "1,Caf\xc3\xa9 Driver,DOS,Driver,19.95,For \xc3\x91"
                                 "and\xc3\xba\n"
                                 "2,M\xc3\xbcller Board,PC,Board,99.00,Eight slots\n"
                                 "3,\xc3\x9c"
                                 "ber Ledger,WIN,Accounting,149.00,Data entry\n"
                                 "4,Ni\xc3\xb1o Quest,DOS,Game,29.50,A caf\xc3\xa9 adventure\n"
                                 "5,Acme Cable Kit,DOS,Cables,12.00,Ten feet\n"
                                 "6,Acme Cable Kit,OS/2,Cables,14.00,Twelve feet\n"
                                 "7,Lens Designer,WIN,CAD,250.00,Optics \xc3\xa9tude\n"
                                 "8,Bramble Draw,WIN,Graphics,59.50,\n"
                                 "9,Zephyr Kit,DOS,Cables,9.99,Last one\n";

// One group's criteria as typed into the form: none, one (And/Or answered
// with Esc), or two joined by O or A.
struct Typed_group {
  int16_t group;
  std::string first, second; // code page 437
  char join;                 // 0 alone, 'O', 'A'
};

// The records of one kind of a catalogue, whole, for the words of criteria.
std::vector<std::vector<char>> records_of(const std::string &folder, bool products) {
  const Search_table &table = products ? product_search_table : manuf_search_table;
  Dfile file;
  EXPECT_EQ(file.open_path((folder + (products ? "products.dat" : "manuf.dat")).c_str(),
                           static_cast<int32_t>(table.record_size)),
            0);
  std::vector<std::vector<char>> records;
  std::vector<char> record(table.record_size);
  for (Record_number n = 1; table.read(file, n, record.data()) == 0; n++)
    records.push_back(record);
  return records;
}

char case_flipped(char c, std::mt19937 &random) {
  if (random() % 2 == 0)
    return c;
  if (c >= 'a' && c <= 'z')
    return static_cast<char>(c - 32);
  return search_capital(c); // an accented small letter's capital, where it has one
}

// A criterion for group: mostly a piece of one of its fields in some record
// (accented letters too), its letters' case flipped at random; sometimes a
// word that is nowhere.
std::string word(std::mt19937 &random, const Search_table &table, int16_t group,
                 const std::vector<std::vector<char>> &records) {
  const Search_group &fields = table.groups[group];
  const char *field = records[random() % records.size()].data() +
                      fields.fields[random() % static_cast<unsigned>(fields.field_count)];
  std::string text = field;
  if (random() % 5 == 0 || text.empty())
    text = "qxq";
  size_t length = 1 + random() % 4;
  text = text.substr(random() % text.size(), length);
  for (char &c : text)
    c = case_flipped(c, random);
  if (*strltrim(strrtrim(text.data())) == '\0')
    text = "e";
  return text.c_str();
}

std::vector<Typed_group> random_groups(std::mt19937 &random, const Search_table &table,
                                       const std::vector<std::vector<char>> &records) {
  std::vector<Typed_group> groups;
  for (int16_t group = 0; group < table.group_count; group++) {
    if (random() % 3 != 0)
      continue; // this group left empty
    Typed_group typed{group, word(random, table, group, records), "", 0};
    unsigned kind = random() % 3;
    if (kind > 0) {
      typed.join = kind == 1 ? 'O' : 'A';
      typed.second = word(random, table, group, records);
    }
    groups.push_back(typed);
  }
  return groups;
}

// The keys of the criteria form for the groups: every group of the table
// asked in order, an empty one left with Enter.
void keys_push(const std::vector<Typed_group> &groups, int16_t group_count) {
  auto type = [](const std::string &text) {
    for (char c : text)
      simpc_keys_push(static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(c)));
    simpc_keys_push(KEY_ENTER);
  };
  size_t next = 0;
  for (int16_t group = 0; group < group_count; group++) {
    if (next == groups.size() || groups[next].group != group) {
      simpc_keys_push(KEY_ENTER);
      continue;
    }
    const Typed_group &typed = groups[next++];
    type(typed.first);
    if (typed.join == 0) {
      simpc_keys_push(KEY_ESC); // the And/Or question: criterion 1 alone
      continue;
    }
    type(std::string(1, static_cast<char>(typed.join == 'O' ? 'o' : 'a')));
    type(typed.second);
  }
}

// The same groups as zorvik-find's arguments.
std::vector<std::string> arguments_of(const std::vector<Typed_group> &groups, bool products) {
  static const char *const manuf_options[] = {"--name", "--address", "--phone", "--category",
                                              "--description"};
  static const char *const product_options[] = {"--name", "--platform", "--type", "--description"};
  std::vector<std::string> arguments;
  if (products)
    arguments.push_back("--products");
  for (const Typed_group &typed : groups) {
    arguments.push_back((products ? product_options : manuf_options)[typed.group]);
    arguments.push_back(cp437_to_utf8(typed.first));
    if (typed.join != 0) {
      arguments.push_back(typed.join == 'O' ? "--or" : "--and");
      arguments.push_back(cp437_to_utf8(typed.second));
    }
  }
  return arguments;
}

// How one damages a catalogue's folder, and the record each damage makes
// unreadable (9 records of each kind).
enum Damages { undamaged, file_cut, entry_past_the_end };

Record_number damage(const std::string &folder, Damages kind, bool products) {
  std::string data = folder + (products ? "products.dat" : "manuf.dat");
  std::string index = folder + (products ? "prod2.idx" : "manuf1.idx");
  int32_t size = products ? PRODUCT_RECORD_SIZE : MANUF_RECORD_SIZE;
  if (kind == file_cut) { // the last record of the file loses its end
    EXPECT_EQ(truncate(data.c_str(), 9L * size - size / 2), 0);
    return 9;
  }
  if (kind != entry_past_the_end)
    return -1;
  // The fifth entry names record 4000 instead of its own.
  Index order;
  EXPECT_EQ(order.open_path(index.c_str()), 0);
  Record_number lost = order.pos_set(4);
  long fifth = 4 + 4L * (order.key_size + 4);
  order.close();
  patch_bytes(index, fifth, std::string("\xa0\x0f\0\0", 4));
  return lost;
}

// A record a search listed, as a tsv line of zorvik-find's layout.
struct Listed {
  Record_number record;
  std::string line;
  bool operator==(const Listed &other) const = default;
};

std::vector<std::string> lines_listed(const std::vector<Listed> &listed, Record_number without) {
  std::vector<std::string> lines;
  for (const Listed &one : listed)
    if (one.record != without)
      lines.push_back(one.line);
  return lines;
}

class FindScreen : public Dialog_screen {
protected:
  void SetUp() override { start(); }

  // The records the screen's search lists for groups typed into its
  // criteria form; warned tells whether it ended on a record it could not
  // read.
  std::vector<Listed> screen_lists(const std::string &folder, bool products,
                                   const std::vector<Typed_group> &groups, bool *warned) {
    const Search_table &table = products ? product_search_table : manuf_search_table;
    Dfile file, makers;
    Index order, manuf3;
    EXPECT_EQ(file.open_path((folder + (products ? "products.dat" : "manuf.dat")).c_str(),
                             products ? PRODUCT_RECORD_SIZE : MANUF_RECORD_SIZE),
              0);
    EXPECT_EQ(order.open_path((folder + (products ? "prod2.idx" : "manuf1.idx")).c_str()), 0);
    EXPECT_EQ(makers.open_path((folder + "manuf.dat").c_str(), MANUF_RECORD_SIZE), 0);
    EXPECT_EQ(manuf3.open_path((folder + "manuf3.idx").c_str()), 0);
    Pane *pane = nullptr;
    Window *window =
        wind_add(wind_list, &pane, nullptr, 17, 60, color.form_fg, color.form_bg, 0x12);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(wind_show(window, nullptr, 2, 1, 0, 0x122), 0);
    Search_context search(table, order, file);
    keys_push(groups, table.group_count);
    int16_t row = table.first_row;
    for (int16_t group = 0; group < table.group_count; group++) {
      char *fields[SEARCH_GROUP_FIELDS];
      search.group_fields(group, fields);
      Condition::ask_for_data(pane, search.conditions, table.groups[group].prompt, row, fields[0],
                              fields[1], fields[2], fields[3]);
    }
    EXPECT_EQ(simpc_keys_left(), 0u);
    wind_remove(window);
    Report_capture capture;
    std::vector<Listed> listed;
    Row_layout layout = rows_layout(row_tsv, products ? columns_product : columns_manuf, products);
    std::vector<char> record(table.record_size);
    for (Record_number n = search.next(true); n >= 0; n = search.next(false)) {
      EXPECT_EQ(table.read(file, n, record.data()), 0);
      Manuf_record maker{};
      if (products) {
        Record_number m = link_product_manufacturer(
            manuf3, reinterpret_cast<Product_record *>(record.data())->manuf_code);
        if (m == -1 || records_read(makers, m, maker) == -1)
          maker = Manuf_record{};
      }
      std::string line;
      rows_record(layout, record.data(), maker.name, &line);
      listed.push_back({n, line.substr(0, line.size() - 1)});
    }
    *warned = !Report_capture::reports().empty();
    return listed;
  }
};

TEST_F(FindScreen, RandomConditionsListTheSameRecordsOnTheScreenAndFromTheTool) {
  std::mt19937 random(20261225);
  int compared = 0, nonempty = 0, cut_short = 0;
  for (Damages kind : {undamaged, file_cut, entry_past_the_end}) {
    for (bool products : {false, true}) {
      // test_folder() is one folder per test: the damaged copy goes beside it.
      std::string clean =
          fixture_catalogue(accented_manufacturers, accented_products, awkward_phones);
      std::string folder = clean.substr(0, clean.size() - 1) + "_damaged/";
      ASSERT_EQ(
          system(("rm -rf '" + folder + "' && cp -r '" + clean + "' '" + folder + "'").c_str()), 0);
      Record_number lost = damage(folder, kind, products);
      const Search_table &table = products ? product_search_table : manuf_search_table;
      std::vector<std::vector<char>> records = records_of(clean, products);
      for (int round = 0; round < 12; round++) {
        std::vector<Typed_group> groups = random_groups(random, table, records);
        if (groups.empty())
          continue; // the form needs one criterion; no condition is the tool's own case
        bool warned = false, clean_warned = false;
        std::vector<Listed> screen = screen_lists(folder, products, groups, &warned);
        std::vector<Listed> whole = screen_lists(clean, products, groups, &clean_warned);
        ASSERT_FALSE(clean_warned);
        std::vector<std::string> arguments = arguments_of(groups, products);
        std::string shown;
        for (const std::string &argument : arguments)
          shown += argument + " ";
        arguments.insert(arguments.begin(), {"--catalogue", folder});
        Tool_run run = run_find(arguments);
        std::vector<std::string> tool = lines_of(run.output);
        ASSERT_FALSE(tool.empty()) << shown << run.errors;
        tool.erase(tool.begin()); // the header
        // The tool lists what the undamaged screen lists, but the lost record.
        EXPECT_EQ(tool, lines_listed(whole, lost)) << shown;
        if (!warned) {
          // The screen saw every entry: the same list, and no warning either.
          EXPECT_EQ(tool, lines_listed(screen, -1)) << shown;
          EXPECT_EQ(run.status, screen.empty() ? 1 : 0) << shown << run.errors;
          EXPECT_EQ(run.errors, "") << shown;
        } else {
          // The screen's list ends at the record it could not read; the
          // tool lists the same and goes on after it, with the warning.
          std::vector<std::string> shown_lines = lines_listed(screen, -1);
          ASSERT_GE(tool.size(), shown_lines.size()) << shown;
          EXPECT_EQ(std::vector<std::string>(tool.begin(), tool.begin() + shown_lines.size()),
                    shown_lines)
              << shown;
          EXPECT_EQ(run.status, 2) << shown;
          EXPECT_NE(run.errors.find(products ? "Warning: search_func: unable to the product"
                                             : "Warning: search_func: unable to the manufacturer"),
                    std::string::npos)
              << shown << run.errors;
          cut_short++;
        }
        compared++;
        nonempty += screen.empty() ? 0 : 1;
      }
    }
  }
  EXPECT_GE(compared, 30);
  EXPECT_GE(nonempty, 10) << "the cases must find something often enough to compare";
  EXPECT_GE(cut_short, 5) << "damaged catalogues must cut some screen lists short";
}

} // namespace
