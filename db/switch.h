// Replacing a catalogue: how a builder puts the nine files of a folder in
// place so that no reader ever takes a mix of two catalogues for one, and
// how a reader opens them as one catalogue. Both sides use this module:
// zorvik-mkdb's writer and mend (tools/mkdb/switch.cpp) and every reader of
// a catalogue (db/database.cpp for the program and zorvik-find,
// tools/mkdb/reading.cpp for check, dump and load).
//
// A builder writes the nine files into a hidden folder of its own. When the
// catalogue folder holds nothing else, one rename exchanges the two folders
// and the switch is over. When it also holds other files (the program that
// reads it, say), only the nine can be replaced, one rename each: the
// hidden folder, whole and synced, is first renamed into the catalogue
// folder as the switch folder. From then on the new catalogue is committed.
// The files are moved out of the switch folder over their names, in the
// order of catalogue_files, and the switch folder is removed last; whatever
// stops the builder on the way, the next zorvik-mkdb (or zorvik-mkdb mend)
// moves the files still in it and so finishes the switch.
//
// A reader opens the folder once and the files relative to it (openat), so
// a folder exchanged meanwhile leaves it every file of the old catalogue.
// For the one-by-one switch it looks for the switch folder before and after
// it opens the files, and holds the folder's time of last change (a file
// renamed into it, added or removed) against the one it had when it was
// opened: a switch under way refuses the catalogue, one that ran whole
// between the two looks has the files opened again. Nothing here reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

// The switch folder's name, in the catalogue folder.
constexpr const char CATALOGUE_SWITCH_FOLDER[] = ".zorvik-switch";

// The nine files, in the order a switch moves them: the data files, then the
// indexes.
inline constexpr const char *catalogue_files[] = {
    "manuf.dat",  "products.dat", "phones.dat", "manuf1.idx", "manuf2.idx",
    "manuf3.idx", "prod1.idx",    "prod2.idx",  "phone1.idx",
};
inline constexpr size_t CATALOGUE_FILE_COUNT = std::size(catalogue_files);

// What a catalogue folder holds under the switch folder's name.
enum Switch_look : int16_t {
  switch_none,       // nothing: no replacement under way
  switch_under_way,  // the switch folder: a replacement under way or cut off
  switch_not_folder, // something else, which no build makes: its name is taken
};
// What the folder open as folder holds, and the same for a folder by name
// (with or without its trailing '/'). errno is left as it was.
Switch_look switch_look_at(int folder);
Switch_look switch_look(const std::string &folder);

// Opening a catalogue as one
enum Catalogue_opening : int16_t {
  catalogue_whole,         // every file opened, all of one catalogue
  catalogue_file_failed,   // of one catalogue, but a file could not be opened
  catalogue_folder_failed, // the folder itself could not be opened (errno)
  catalogue_half_replaced, // a switch under way or cut off: nothing to trust
  catalogue_switch_taken,  // the switch folder's name taken by something else
  catalogue_changing,      // replaced again at every try
};
// Tries before a folder that keeps changing is given up.
inline constexpr int CATALOGUE_OPEN_TRIES = 3;

// The reader's files. open_file opens file i of count in the folder open
// as folder: 0, 1 when it failed and the rest are to be opened all the
// same, -1 when it failed and the rest are not. close_files closes all of
// them, before another try. Both take context.
struct Catalogue_reader {
  void *context;
  size_t count;
  int (*open_file)(void *context, int folder, size_t i);
  void (*close_files)(void *context);
};
// Opens the reader's files in the catalogue folder at path as one
// catalogue: what came of it. The files stay open after catalogue_whole
// and catalogue_file_failed (the reader knows which failed), closed after
// the rest.
Catalogue_opening catalogue_open(const char *path, const Catalogue_reader &reader);
// Called, when set, before each file of an opening after the first, with
// the number opened so far: tests replace the catalogue there.
extern void (*catalogue_open_step)(size_t opened);
