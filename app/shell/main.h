// The program's entry and the small services of the start-up module: the
// usage text, the command-line options and the about box. Which folder the
// catalogue is read from is chosen by db/folder.h's rule.
//
// app_main is the whole program; app/shell/program.cpp only installs the
// terminal and calls it, so tests can run it in-process. The program ends
// through program_exit (app/dialog/keyboard.h) on every path.
#pragma once

#include <cstdint>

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
// The options app_run read, for the screen manager it creates.
extern Options program_options;
// Writes the usage text on standard output and ends with status 1.
[[noreturn]] void show_usage();
// The usage text and the long options on standard output; status 0.
[[noreturn]] void show_help();
// "Zorvik " and the version on standard output; status 0.
[[noreturn]] void show_version();
