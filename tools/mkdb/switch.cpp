/*
 * Completes the replacement of a catalogue that was cut off, and clears away folders that stopped
 * builds left behind. An exclusive flock on a folder shows that a build still uses it, so both
 * jobs take that lock first. catalogue_mend() looks for the switch folder, waits for its lock and
 * lets switch_finish() move the files that remain. The switch folder is removed last, so its
 * absence means the switch is done.
 */
#include "tools/mkdb/switch.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/dfile.h"
#include "db/switch.h"
#include "tools/mkdb/files.h"
#include "tools/mkdb/out_file.h"

namespace fs = std::filesystem;

// In milliseconds; at 0 the lock is still tried once.
int catalogue_mend_wait_ms = 5000;

// Returns a descriptor that holds the lock until it is closed, or -1 with errno set. It does not
// wait: a lock held elsewhere gives EWOULDBLOCK. O_NOFOLLOW refuses a folder that is itself a
// symbolic link.
int switch_folder_lock(const fs::path &folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close() may change errno, which switch_lock_waiting() needs to tell a held lock from other
    // failures.
    int saved = errno;
    close(fd);
    fd = -1;
    errno = saved;
  }
  return fd;
}

std::string switch_taken_problem(const fs::path &out) {
  fs::path taken = switch_folder(out);
  const char *kind = file_kind_at(AT_FDCWD, taken.c_str(), false);
  return taken.string() + ": error: not a switch folder (" + (kind != nullptr ? kind : "gone") +
         "), which no build makes: its name is taken; remove it";
}

// Deletes only the names files_name() gives and ignores those that are missing. If anything else
// is in the folder, rmdir() fails, the folder stays and the result is -1.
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
    int lock = switch_folder_lock(entry.path());
    if (lock < 0)
      continue; // its builder is still at work
    // The lock is kept until the folder is gone, so no one else can take it halfway through the
    // removal.
    if (switch_remove_catalogue_folder(entry.path()) == 0)
      diagnostics->note(entry.path().string() + ": removed, left by a build that was stopped");
    close(lock);
  }
}

std::string switch_staging_prefix(const fs::path &out) {
  // An out of /data/cat gives ".cat.mkdb-".
  return "." + out.filename().string() + ".mkdb-";
}

fs::path switch_folder(const fs::path &out) { return out / CATALOGUE_SWITCH_FOLDER; }

// Can be repeated after a failed or interrupted rename: files moved earlier are no longer in from
// and are skipped, the others are still there. The caller should hold the lock on from, as
// catalogue_mend() does.
int switch_finish(const fs::path &out, const fs::path &from) {
  for (size_t i = 0; i < FILE_COUNT; i++) {
    fs::path file = from / files_name(i);
    if (access(file.c_str(), F_OK) != 0)
      continue; // moved before
    if (rename(file.c_str(), (out / files_name(i)).c_str()) != 0)
      return -1;
    files_step_done("renamed");
  }
  // The renames are synced before from is removed, so that a crash cannot leave the folder gone
  // with moves still unwritten. The second sync makes the removal itself durable.
  if (folder_sync(out.string()) != 0 || rmdir(from.c_str()) != 0)
    return -1;
  return folder_sync(out.string());
}

bool switch_is_mount_point(const fs::path &folder) {
  struct statx status;
  // The mask tells whether the attribute is reported here at all; if not, a device number
  // differing from the parent's decides. The root folder is its own parent and counts as a mount
  // point.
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

namespace {

int64_t monotonic_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // 2 s and 345678901 ns give 2345.
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// Looks again for the lock this often while a build holds it, and says
// that it waits once it has waited this long.
constexpr int LOCK_POLL_MS = 20, LOCK_WAIT_TOLD_MS = 200;

// The switch folder from of out, locked: a builder still switching holds
// the lock for the few renames it needs, and is waited for up to
// catalogue_mend_wait_ms, with one note once the wait is long enough to
// notice. The descriptor, or -1 (errno ENOENT: the folder is gone, its
// build done; EWOULDBLOCK: a build, running or stopped, still holds it).
int switch_lock_waiting(const fs::path &out, const fs::path &from, Diagnostics *diagnostics) {
  int64_t start = monotonic_ms();
  bool told = false;
  for (;;) {
    int lock = switch_folder_lock(from);
    int64_t waited = monotonic_ms() - start;
    // errno is still that of the failed attempt, so at the deadline the caller sees EWOULDBLOCK.
    if (lock >= 0 || errno != EWOULDBLOCK || waited >= catalogue_mend_wait_ms)
      return lock;
    if (!told && waited >= LOCK_WAIT_TOLD_MS) {
      char seconds[32];
      snprintf(seconds, sizeof seconds, "%g", catalogue_mend_wait_ms / 1000.0);
      diagnostics->note(out.string() + ": waiting (" + seconds +
                        " s at most) for the build that is putting its catalogue in place");
      told = true;
    }
    // A signal may end the pause early, which only brings the next attempt forward.
    struct timespec pause = {0, LOCK_POLL_MS * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

} // namespace

// Returns 1 when there is nothing to mend, 0 when the switch is finished, here or by its own
// build, and -1 after an error.
int catalogue_mend(const std::string &dir, Diagnostics *diagnostics) {
  fs::path out = files_folder_path(dir), from = switch_folder(out);
  Switch_look look = switch_look(out.string());
  if (look == switch_none)
    return 1;
  if (look == switch_not_folder) {
    diagnostics->error(switch_taken_problem(out));
    return -1;
  }
  int lock = switch_lock_waiting(out, from, diagnostics);
  if (lock < 0 && errno == ENOENT) {
    diagnostics->note(out.string() + ": the build that was putting its catalogue in place has "
                                     "finished it");
    return 0;
  }
  if (lock < 0 && errno == EWOULDBLOCK) {
    diagnostics->error(out.string() + ": error: a build holds the replacement in " +
                       CATALOGUE_SWITCH_FOLDER +
                       " (it is running, or stopped with Ctrl-Z): let it finish (fg, if it "
                       "is stopped) or end it, then run zorvik-mkdb mend " +
                       out.string());
    return -1;
  }
  signals_hold();
  struct stat status;
  // The lock belongs to the opened folder, not to its name: the build may have removed the folder
  // between the open and the flock. Hence the second look by path, now that the lock is held.
  bool there = lock >= 0 && lstat(from.c_str(), &status) == 0;
  int result = there ? switch_finish(out, from) : 0;
  // Saved for the message below, since the calls that follow may change errno.
  int saved = errno;
  signals_release();
  if (lock >= 0)
    close(lock);
  if (lock < 0 || result < 0) {
    errno = lock < 0 ? errno : saved;
    diagnostics->error(files_failure(from, "finish the replacement it holds"));
    return -1;
  }
  // Gone while the lock was waited for: its build finished it.
  diagnostics->note(out.string() + (there ? ": finished the replacement of its catalogue that "
                                            "was cut off"
                                          : ": the build that was putting its catalogue in "
                                            "place has finished it"));
  return 0;
}
