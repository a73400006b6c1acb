#include "db/switch.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void (*catalogue_open_step)(size_t opened) = nullptr;

Switch_look switch_look_at(int folder) {
  int kept = errno;
  struct stat status;
  Switch_look look = fstatat(folder, CATALOGUE_SWITCH_FOLDER, &status, AT_SYMLINK_NOFOLLOW) != 0
                         ? switch_none
                     : S_ISDIR(status.st_mode) ? switch_under_way
                                               : switch_not_folder;
  errno = kept;
  return look;
}

Switch_look switch_look(const std::string &folder) {
  int kept = errno;
  int fd = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  Switch_look look = fd >= 0 ? switch_look_at(fd) : switch_none;
  if (fd >= 0)
    close(fd);
  errno = kept;
  return look;
}

namespace {

// A folder as a reader holds it against itself: which it is, and when a
// name in it last changed.
struct Folder_state {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec changed = {};
};

Folder_state folder_state(int folder) {
  Folder_state state;
  struct stat status;
  if (fstat(folder, &status) == 0)
    state = {status.st_dev, status.st_ino, status.st_mtim};
  return state;
}

bool same_time(const struct timespec &a, const struct timespec &b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether path still names the folder of state.
bool still_named(const char *path, const Folder_state &state) {
  int kept = errno;
  struct stat status;
  bool named =
      stat(path, &status) == 0 && status.st_dev == state.device && status.st_ino == state.inode;
  errno = kept;
  return named;
}

Catalogue_opening refusal(Switch_look look) {
  return look == switch_under_way ? catalogue_half_replaced : catalogue_switch_taken;
}

} // namespace

// One try: the folder and the reader's files in it; catalogue_changing
// when they may be of two catalogues.
static Catalogue_opening open_once(const char *path, const Catalogue_reader &reader) {
  int folder = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    return catalogue_folder_failed;
  Switch_look look = switch_look_at(folder);
  Folder_state before = folder_state(folder);
  bool whole = true;
  for (size_t i = 0; look == switch_none && i < reader.count; i++) {
    if (i > 0 && catalogue_open_step != nullptr)
      catalogue_open_step(i);
    int opened = reader.open_file(reader.context, folder, i);
    whole = whole && opened == 0;
    if (opened < 0)
      break;
  }
  Switch_look after = switch_look_at(folder);
  Folder_state state = folder_state(folder);
  int kept = errno;
  close(folder);
  errno = kept;
  // A switch folder found first is one a build left or is working in; one
  // that came meanwhile, like any name that changed, is a switch that ran
  // while the files were opened. A file that failed may be one a swap took
  // away: it is looked for again when the name leads elsewhere by now.
  if (look != switch_none)
    return refusal(look);
  if (after != switch_none || !same_time(before.changed, state.changed) ||
      (!whole && !still_named(path, state)))
    return catalogue_changing;
  return whole ? catalogue_whole : catalogue_file_failed;
}

Catalogue_opening catalogue_open(const char *path, const Catalogue_reader &reader) {
  for (int attempt = 1;; attempt++) {
    Catalogue_opening opening = open_once(path, reader);
    if (opening == catalogue_whole || opening == catalogue_file_failed ||
        opening == catalogue_folder_failed)
      return opening;
    reader.close_files(reader.context);
    if (opening != catalogue_changing || attempt == CATALOGUE_OPEN_TRIES)
      return opening;
  }
}
