// Every manufacturer's name by its code, read at once: the products' lists
// (the product list of the screens, zorvik-find's listings) show a maker's
// name on every line, and finding each in manuf3 and reading its record
// costs two reads at random places a line.
//
// The table is read from manuf3 (every code and the record it names) and
// from manuf.dat front to back (the names of those records), each in large
// reads spread over a few threads (db/parallel.h). It answers exactly what a
// find by code in manuf3 and a read of the record it names would answer, so
// it is made only when each code of manuf3 names one entry, in ascending
// order, every entry read, no record named twice and no code outside 0 to
// MAKER_CODE_MAX (a sound catalogue); for anything else the caller finds
// each maker as before.
//
// Memory: 4 bytes for each code up to the highest (4 MB at most), and each
// name once with its NUL (about 20 MB for 999,999 manufacturers, 16 MB with
// names cut to 15 characters); while it is read, 4 bytes more for each
// record and code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/dfile.h"
#include "db/index.h"

// The highest code a table is made for: six digits, the most a catalogue
// holds.
inline constexpr int32_t MAKER_CODE_MAX = 999999;
// A name kept whole: the 50 characters of its field.
inline constexpr size_t MAKER_NAME_WHOLE = 50;

struct Maker_names {
  // For each code: its name's place in pool plus 1; 0 for a code no entry
  // of manuf3 has, MAKER_UNREADABLE for one whose record cannot be read.
  std::vector<uint32_t> at;
  std::string pool; // the names in code page 437, each ended by a NUL
};
inline constexpr uint32_t MAKER_UNREADABLE = UINT32_MAX;

// Reads every manufacturer's name into names (each cut to name_limit
// characters: a list that shows 15 keeps no more), from manuf3 and the
// manufacturers' data file: 0, or -1 when manuf3 does not allow the table
// (names is then empty).
int maker_names_read(Index &manuf3, Dfile &manufacturers, Maker_names *names,
                     size_t name_limit = MAKER_NAME_WHOLE);
// The name of the manufacturer with code (a NUL-ended text, with room for a
// whole name field after it), or null when none can be found or read.
const char *maker_names_find(const Maker_names &names, int32_t code);
