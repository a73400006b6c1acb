// The builder's half of the switch protocol of db/switch.h: the hidden
// folders a build writes into, held locked while their builder runs, and
// the moves that finish a switch, whoever makes them (the writer that
// commits, or a later zorvik-mkdb that finds the switch cut off: mend).
#pragma once

#include <filesystem>
#include <string>

#include "tools/mkdb/catalogue.h"

// The folder, locked (flock) so that a later build can tell a folder left
// by a builder that was killed: its descriptor, or -1 (errno EWOULDBLOCK
// when another holds it).
int switch_folder_lock(const std::filesystem::path &folder);
// What is wrong when the switch folder's name in out is taken by something
// that is no folder, and what to do.
std::string switch_taken_problem(const std::filesystem::path &out);
// Removes the nine files (all of them, or what is left after a switch) and
// then the folder itself: 0, or -1 when something else is in it.
int switch_remove_catalogue_folder(const std::filesystem::path &folder);
// Removes the hidden folders of builds that were killed (beside the
// catalogue folder while their nine files were made, or inside it when it
// also holds other files): those in where whose name begins with prefix,
// each with a note.
void switch_remove_abandoned(const std::filesystem::path &where, const std::string &prefix,
                             Diagnostics *diagnostics);
// The hidden folder's name prefix beside out, and inside it (when out also
// holds other files).
std::string switch_staging_prefix(const std::filesystem::path &out);
inline constexpr const char SWITCH_IN_FOLDER_PREFIX[] = ".zorvik-mkdb-";
// The switch folder of catalogue folder out.
std::filesystem::path switch_folder(const std::filesystem::path &out);
// Moves the files still in the switch folder from over their names in out,
// in the order of db/switch.h, then removes it: the switch is then whole.
// 0, or -1.
int switch_finish(const std::filesystem::path &out, const std::filesystem::path &from);
// Whether folder is the root of a file system (no rename can exchange it).
bool switch_is_mount_point(const std::filesystem::path &folder);
