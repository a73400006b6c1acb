// The program's entry and the small services of the start-up module: the
// usage text, the command-line options, the directory that holds the program
// (and so the catalogue) and the about box.
//
// app_main is the whole program; app/shell/program.cpp only installs the
// terminal and calls it, so tests can run it in-process. The program ends
// through program_exit (app/dialog/keyboard.h) on every path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/dialog/keyboard.h"
#include "app/dialog/modes.h"

// Entry
// Records the program's directory (the catalogue's, unless --catalogue names
// another), then app_run: the exit status.
int app_main(int argc, char **argv);
// The program once its directory is recorded: reads the options (the usage
// text and exit status 1 for a bad one; --help and --version end it with 0),
// starts up, runs the main menu until Quit and tears down; the exit status.
// Tests run it with a catalogue of their own. When the catalogue cannot be
// opened, the screen's messages are followed, once the screen is given back,
// by one line on the standard error stream naming the file and the reason.
int app_run(int argc, char **argv);

// The about box: three pages (PgDn turns them), closed by any other key.
void about_program();

// Options
// What the program does with its command line.
enum Option_actions : int16_t {
  option_run,     // the catalogue on the screen
  option_help,    // -h, --help: the usage text and the long options
  option_version, // --version
};
struct Options {
  Color_modes color_mode;     // /M monochrome, /C colour
  Special_modes special_mode; // /S snow-free CGA, /B BIOS output
  const char *catalogue;      // --catalogue DIR: an argument of argv, or null
  Option_actions action;
  const char *refused; // the first bad argument (an argument of argv), or null
};
// Reads argv[1] ... argv[argc - 1]. A slash option is '/' and one of B, C,
// M, S (either case; the rest of the argument is ignored; later options of
// a group win). The long options: --catalogue DIR or --catalogue=DIR (DIR
// not empty; a later one wins), and -h, --help and --version, which end the
// reading. 0, or -1 for the first bad argument, kept in refused.
int options_read(int argc, char **argv, Options *options);
// The line on the standard error stream that names what was wrong with a
// refused argument: "zorvik: unknown option '-x'", or for --catalogue
// without a folder, that it needs one.
void refused_option_report(const char *argument);
// An argument as a message may show it: control characters written as \n,
// \t, \r or \xNN, so that a refused argument can neither break the
// message's line nor send the terminal a control sequence.
std::string argument_printable(std::string_view argument);
// The catalogue folder when no --catalogue names one: ZORVIK_CATALOGUE set
// and not empty, else null (the folder that holds the program).
const char *catalogue_from_environment();
// The options app_run read, for the screen manager it creates.
extern Options program_options;
// Writes the usage text on standard output and ends with status 1.
[[noreturn]] void show_usage();
// The usage text and the long options on standard output; status 0.
[[noreturn]] void show_help();
// "Zorvik 2.00" on standard output; status 0.
[[noreturn]] void show_version();
// Makes directory (taken from the current folder when it is relative) the
// folder the catalogue is read from: 0, or -1 for an empty one.
int catalogue_directory_set(const char *directory);

// The program's directory
// The directory of the running program, ending with '/', into directory
// (size bytes): from /proc/self/exe, else argv0 resolved against the current
// directory or PATH. 0, or -1 when it cannot be found or does not fit.
int program_directory_find(const char *argv0, char *directory, size_t size);
// The fallback alone: the full name of the program argv0 into path (size
// bytes), resolved against the current directory when it holds a '/', else
// looked up in search_path (PATH syntax; an empty element is the current
// directory). 0, or -1.
int program_path_search(const char *argv0, const char *search_path, char *path, size_t size);
