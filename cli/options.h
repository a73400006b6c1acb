// The command line of every tool: one reader, driven by a table of the
// options a tool knows, and the way a refused argument is shown.
//
// A tool lists its options (Cli_option) and hands the reader a take
// function with a context pointer; the reader goes over argv once, in
// order, and gives take each option with its value and each operand:
//
//   --name VALUE, --name=VALUE  an option that takes a value (the next
//                               argument is the value whatever it looks
//                               like: --name --or looks for "--or")
//   --name, -n                  one that takes none (--name=... is refused)
//   --                          ends the options: every argument after it
//                               is an operand, even one that starts with -
//   anything else               an operand, unless it starts with - (and is
//                               more than "-"), which is an unknown option
//
// take may refuse what it is given (its message then says why) or end the
// reading (--help and --version do), so that what follows is not read. A
// message names the argument as the user typed it, with its control
// characters written out (argument_printable), so it stays on one line and
// sends the terminal nothing. The reader keeps nothing: the values it hands
// over are arguments of argv (or the rest of one after its '=').
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Cli_option {
  const char *name;       // "--format"
  int16_t code;           // the tool's own code for it
  const char *value;      // what its value is, as a message says it ("a folder"); null: none
  const char *short_name; // "-h", or null
};

// What take tells the reader to do.
enum Cli_takes : int16_t {
  cli_refused = -1, // message says why; the reading fails
  cli_go_on = 0,
  cli_stop = 1, // the rest of the arguments is not read
};

// option: the option read, with value its value (null when it takes none);
// or option null and value an operand.
typedef Cli_takes (*Cli_take)(void *context, const Cli_option *option, const char *value,
                              std::string *message);

// Reads argv[1] ... argv[argc - 1] against the count options of table: 0
// after the last argument or a take that stopped, or -1 with one line in
// message about the first argument refused.
int cli_read(int argc, char **argv, const Cli_option *table, size_t count, Cli_take take,
             void *context, std::string *message);

// For a tool whose only options are --help (-h) and --version, and which
// takes no operands: what its command line asks for, or cli_plain_refused
// with message about the first argument refused.
enum Cli_plain : int16_t {
  cli_plain_refused = -1,
  cli_plain_run,
  cli_plain_help,
  cli_plain_version,
};
Cli_plain cli_read_plain(int argc, char **argv, std::string *message);
// The whole command line of such a tool: for --help its usage and about
// (both ending with a line end) on standard output, for --version its name
// and the version, each with exit status 0 (1, told, when standard output
// cannot take them); for a refused argument the
// usage and then the refusal, named, on standard error (a user who mistyped
// sees first what to type), with status 1. -1 when the tool is to run.
int cli_plain_front(int argc, char **argv, const char *tool, const char *usage, const char *about);

// An argument as a message may show it: control characters written as \n,
// \t, \r or \xNN (the C1 ones as the \xNN of each of their bytes), and every
// byte that is not part of a well-formed UTF-8 character as \xNN, so that
// what is written is text and sends the terminal nothing.
std::string argument_printable(std::string_view argument);
// The same in single quotes: 'text'.
std::string argument_quoted(std::string_view argument);
