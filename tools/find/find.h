// zorvik-find: the search screens' searches from the command line, for
// scripts and pipes, and the answer to "whose id is this?".
//
//   zorvik-find [--catalogue DIR] [--products] [--format tsv|csv|json]
//               [--count] [--limit N] [--word] [--code N] CONDITION...
//   zorvik-find [--catalogue DIR] [--format tsv|csv|json] --id ID...
//
// A condition is one group of the criteria form (--name, --address, --phone,
// --category, --description for manufacturers; --name, --platform, --type,
// --description with --products) with its text, and may be followed by
// --or TEXT or --and TEXT: the form's two criteria joined by its And/Or
// answer. Groups must all hold; no condition at all lists every record.
// With --products, --maker TEXT is a condition on the products'
// manufacturers: their names must hold it, as the name group matches.
// --code N lists the manufacturer of that code, or with --products its
// products (the prod1 run the manufacturer screen lists); --word makes
// every text match whole words only.
// The search is the screens' own (search/criteria.h): the same
// conditions on the same fields, the same scan, the results in name order.
// With --id the tool answers ids instead (MAC addresses and blocks, USB,
// PCI and PnP ids: tools/find/identify.h); the ids may also follow --id as
// operands. The tool links the catalogue and the search core alone (and the
// shared option reader): nothing that draws, reads keys or waits for one.
//
// The options are read whole before anything is opened, so a bad command
// line is told without touching the catalogue. A whole listing writes its
// records in batches (tools/find/batches.h), a limited one each as it is
// found (db/rows.h), through a buffered standard output: what the search
// holds is bounded by the scan and a batch, never by the number of results.
//
// Exit status, as grep's: 0 something matched, 1 nothing did, 2 a bad
// command line, a catalogue that cannot be opened or is damaged (an index
// with another count than its data file), a record that could not
// be read (skipped after its warning) or output that could not be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/rows.h"

enum Find_actions : int16_t {
  find_search,  // search and write what matches
  find_ids,     // --id: answer each id (tools/find/identify.h)
  find_help,    // -h, --help
  find_version, // --version
};

// One group's condition: its first text, and a second one joined by Or or
// And, or none. The groups' options are those the search tables name.
enum Find_joins : int16_t { find_alone, find_or, find_and };
struct Find_condition {
  const char *option; // as given: "--name", ...
  int16_t group;      // of the table searched (db/records.h's search groups)
  std::string first;  // code page 437, blanks around it removed
  Find_joins join;
  std::string second; // with join find_or or find_and
};

struct Find_options {
  Find_actions action = find_search;
  const char *catalogue = nullptr; // --catalogue DIR, an argument of argv
  bool products = false;
  Row_formats format = row_tsv;
  bool count = false;
  int64_t limit = -1;                     // --limit N; -1 none
  bool words = false;                     // -w, --word: texts match whole words
  int32_t code = 0;                       // --code N; 0 none
  std::vector<Find_condition> conditions; // in the order the criteria form asks
  std::vector<Find_condition> makers;     // --maker: on the manufacturers' names
  std::vector<const char *> ids;          // --id and the operands after it, in order; "-": stdin
};

// Reading the command line
// Reads argv[1] ... argv[argc - 1] into options (-h, --help and --version
// end the reading): 0, or -1 with one line in message saying what is wrong
// with the first faulty argument.
int find_options_read(int argc, char **argv, Find_options *options, std::string *message);

// The tool: the exit status.
int find_main(int argc, char **argv);
