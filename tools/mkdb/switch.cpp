#include "tools/mkdb/switch.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/switch.h"
#include "tools/mkdb/files.h"
#include "tools/mkdb/out_file.h"

namespace fs = std::filesystem;

int switch_folder_lock(const fs::path &folder, bool wait) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    close(fd);
    fd = -1;
  }
  return fd;
}

int switch_remove_catalogue_folder(const fs::path &folder) {
  for (size_t i = 0; i < FILE_COUNT; i++) {
    unlink((folder / files_name(i)).c_str());
    cleanup_forget((folder / files_name(i)).string());
  }
  cleanup_forget(folder.string());
  return rmdir(folder.c_str());
}

void switch_remove_abandoned(const fs::path &where, const std::string &prefix,
                             Diagnostics *diagnostics) {
  std::error_code error;
  for (const fs::directory_entry &entry : fs::directory_iterator(where, error)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || !entry.is_directory(error) || entry.is_symlink(error))
      continue;
    int lock = switch_folder_lock(entry.path(), false);
    if (lock < 0)
      continue; // its builder is still at work
    if (switch_remove_catalogue_folder(entry.path()) == 0)
      diagnostics->note(entry.path().string() + ": removed, left by a build that was stopped");
    close(lock);
  }
}

std::string switch_staging_prefix(const fs::path &out) {
  return "." + out.filename().string() + ".mkdb-";
}

fs::path switch_folder(const fs::path &out) { return out / CATALOGUE_SWITCH_FOLDER; }

int switch_finish(const fs::path &out, const fs::path &from) {
  for (size_t i = 0; i < FILE_COUNT; i++) {
    fs::path file = from / files_name(i);
    if (access(file.c_str(), F_OK) != 0)
      continue; // moved before
    if (rename(file.c_str(), (out / files_name(i)).c_str()) != 0)
      return -1;
    files_step_done("renamed");
  }
  if (folder_sync(out.string()) != 0 || rmdir(from.c_str()) != 0)
    return -1;
  return folder_sync(out.string());
}

bool switch_is_mount_point(const fs::path &folder) {
  struct statx status;
  if (statx(AT_FDCWD, folder.c_str(), 0, STATX_BASIC_STATS, &status) == 0 &&
      (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
    return (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  struct stat inside, above;
  return folder == folder.parent_path() ||
         (stat(folder.c_str(), &inside) == 0 && stat(folder.parent_path().c_str(), &above) == 0 &&
          inside.st_dev != above.st_dev);
}

bool catalogue_switch_cut(const std::string &dir) {
  return switch_look(files_folder_path(dir).string()) == switch_under_way;
}

int catalogue_mend(const std::string &dir, Diagnostics *diagnostics) {
  fs::path out = files_folder_path(dir), from = switch_folder(out);
  struct stat status;
  if (lstat(from.c_str(), &status) != 0)
    return 0;
  // A builder still switching holds the lock for the few renames it needs.
  int lock = switch_folder_lock(from, true);
  if (lock < 0 && errno == ENOENT)
    return 0;
  signals_hold();
  int result = lock >= 0 && lstat(from.c_str(), &status) == 0 ? switch_finish(out, from) : 0;
  int saved = errno;
  signals_release();
  if (lock >= 0)
    close(lock);
  if (lock < 0 || result < 0) {
    errno = lock < 0 ? errno : saved;
    diagnostics->error(files_failure(from, "finish the replacement it holds"));
    return -1;
  }
  diagnostics->note(out.string() + ": finished the replacement of its catalogue that was cut off");
  return 0;
}
