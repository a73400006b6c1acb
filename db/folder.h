// Which folder the catalogue is read from: the one named on the command
// line, else ZORVIK_CATALOGUE, else the folder that holds the program (its
// real file, once links are followed), never the current one by chance.
//
// The program and zorvik-find choose by the same rule, and record the
// folder with data_directory_set (db/dfile.h), from which every file name
// is built.
#pragma once

#include <cstddef>

// The catalogue folder when no option names one: ZORVIK_CATALOGUE set and
// not empty, else null (the folder that holds the program).
const char *catalogue_from_environment();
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
