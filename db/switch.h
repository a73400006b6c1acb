// Replacing a catalogue: how a builder puts the nine files of a folder in
// place so that no reader ever takes a mix of two catalogues for one, and
// how a reader tells that a replacement is under way. Both sides use this
// module: zorvik-mkdb's writer and mend (tools/mkdb/switch.cpp) and the
// opening of the catalogue (db/database.cpp).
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
// A reader that finds the switch folder, before or after it opens the nine
// files, refuses the catalogue: what it opened may belong to either.
#pragma once

#include <cstddef>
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

// Whether folder (a catalogue's, with or without its trailing '/') holds the
// switch folder: a replacement under way or cut off.
bool switch_under_way(const std::string &folder);
