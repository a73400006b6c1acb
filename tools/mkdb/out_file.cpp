#include "tools/mkdb/out_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ssize_t (*out_write_function)(int fd, const void *bytes, size_t size) = ::write;

// Writes leave the buffer in blocks this large.
constexpr size_t OUT_BUFFER = 1 << 20;

// ---------------------------------------------------------------- cleanup list

namespace {

// A build into a folder under many missing ones lists each of them, so the
// list grows as it must; it changes only with the signals held off, and the
// handler reads it as it stands.
struct Cleanup_entry {
  // A strdup copy owned by the list and freed by cleanup_forget; a plain pointer that the handler
  // can read without allocating.
  char *path;
  bool folder;
};

Cleanup_entry *cleanup_list = nullptr;
size_t cleanup_used = 0, cleanup_capacity = 0;
// Holds may nest: only the outermost one saves the mask in held_before, and only its matching
// release restores it.
int hold_depth = 0;
sigset_t held_before;

const int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: unlink, rmdir, signal, raise.
void remove_listed_and_die(int signal_number) {
  // Last entry first: folders are listed before what is made in them, and rmdir fails on a folder
  // that is not empty.
  for (size_t i = cleanup_used; i-- > 0;) {
    if (cleanup_list[i].folder)
      rmdir(cleanup_list[i].path);
    else
      unlink(cleanup_list[i].path);
  }
  // With the default action restored, the raised signal ends the program, and its parent sees a
  // death by that signal and not an ordinary exit. The signal is blocked while its handler runs,
  // so it takes effect on return.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Call with the signals held: realloc may free the old array before cleanup_list points to the new
// one. On failure the old list stays valid and in use.
bool cleanup_grow() {
  size_t capacity = cleanup_capacity == 0 ? 32 : cleanup_capacity * 2;
  auto *list =
      static_cast<Cleanup_entry *>(realloc(cleanup_list, capacity * sizeof(Cleanup_entry)));
  if (list == nullptr)
    return false;
  cleanup_list = list;
  cleanup_capacity = capacity;
  return true;
}

} // namespace

void signals_hold() {
  if (hold_depth++ > 0)
    return;
  sigset_t set;
  sigemptyset(&set);
  for (int s : cleanup_signals)
    sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &held_before);
}

void signals_release() {
  if (--hold_depth == 0)
    sigprocmask(SIG_SETMASK, &held_before, nullptr);
}

void cleanup_on_signals() {
  struct sigaction action {};
  action.sa_handler = remove_listed_and_die;
  sigemptyset(&action.sa_mask);
  // All three are blocked during the handler, so a TERM that follows an INT cannot start a second
  // removal in the middle of the first.
  for (int s : cleanup_signals)
    sigaddset(&action.sa_mask, s);
  for (int s : cleanup_signals)
    sigaction(s, &action, nullptr);
}

int cleanup_add(const std::string &path, bool folder) {
  char *copy = strdup(path.c_str());
  if (copy == nullptr)
    return -1;
  signals_hold();
  // In the order of making, so the handler removes files before the
  // folders that hold them.
  bool room = cleanup_used < cleanup_capacity || cleanup_grow();
  if (room)
    cleanup_list[cleanup_used++] = {copy, folder};
  signals_release();
  if (!room)
    free(copy);
  return room ? 0 : -1;
}

void cleanup_forget(const std::string &path) {
  signals_hold();
  // Closes the gaps in place and keeps the order of the rest, on which the handler depends. A path
  // that is not listed changes nothing.
  size_t kept = 0;
  for (size_t i = 0; i < cleanup_used; i++) {
    if (path == cleanup_list[i].path)
      free(cleanup_list[i].path);
    else
      cleanup_list[kept++] = cleanup_list[i];
  }
  cleanup_used = kept;
  signals_release();
}

// ---------------------------------------------------------------- Out_file

Out_file::~Out_file() {
  if (fd_ >= 0)
    close(fd_);
  if (listed_) {
    unlink(path_.c_str());
    cleanup_forget(path_);
  }
}

int Out_file::fail() {
  // Keeps the first failure's errno; later ones do not overwrite it, so failure() names the
  // original cause.
  if (error_ == 0)
    error_ = errno != 0 ? errno : EIO;
  return -1;
}

// Takes fd (or the failure to make it, -1 with errno) as the file at path_
// and enters it in the cleanup list. The caller holds the signals off from
// before the making; they are let in again here, once the file is listed,
// so that no signal can leave it behind.
int Out_file::adopt(int fd) {
  int saved = errno;
  fd_ = fd;
  listed_ = fd_ >= 0;
  bool entered = listed_ && cleanup_add(path_, false) == 0;
  signals_release();
  errno = listed_ && !entered ? ENOMEM : saved;
  if (!entered)
    return fail();
  buffer_.reserve(OUT_BUFFER);
  return 0;
}

int Out_file::create(const std::string &path) {
  path_ = path;
  signals_hold();
  return adopt(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
}

int Out_file::create_beside(const std::string &target) {
  target_ = target;
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  path_ = folder + "." + target.substr(folder.size()) + ".mkdb-XXXXXX";
  signals_hold();
  if (adopt(mkostemp(path_.data(), O_CLOEXEC)) < 0)
    return -1;
  // The name mkostemp chose stays ours from the making on; the file only
  // takes the mode any new file gets, in place of the 0600 it was made with.
  return fchmod(fd_, 0666 & ~process_umask()) == 0 ? 0 : fail();
}

mode_t process_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

int Out_file::flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t wrote = out_write_function(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as a full disk rather than tried again
      // without end.
      if (wrote == 0)
        errno = ENOSPC;
      return fail();
    }
    done += static_cast<size_t>(wrote);
  }
  buffer_.clear();
  return 0;
}

int Out_file::write(const void *bytes, size_t size) {
  if (error_ != 0 || fd_ < 0)
    return -1;
  // Flushes before appending, so the buffer stays within 1 MiB unless a single write is larger
  // than that; such a write is buffered whole.
  if (buffer_.size() + size > OUT_BUFFER && flush() < 0)
    return -1;
  buffer_.append(static_cast<const char *>(bytes), size);
  return 0;
}

int Out_file::start_writeback() {
  if (error_ != 0 || fd_ < 0 || flush() < 0)
    return -1;
  sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE); // a hint: finish syncs anyway
  return 0;
}

int Out_file::finish() {
  if (error_ != 0 || fd_ < 0 || flush() < 0)
    return -1;
  if (fsync(fd_) != 0)
    return fail();
  // fd_ is cleared before close, so the destructor does not close the number a second time,
  // whether or not close succeeds.
  int fd = fd_;
  fd_ = -1;
  return close(fd) == 0 ? 0 : fail();
}

std::string Out_file::failure(const char *what) const {
  return path_ + ": error: cannot " + what + ": " + strerror(error_ != 0 ? error_ : EIO);
}

void Out_file::keep() {
  if (listed_)
    cleanup_forget(path_);
  listed_ = false;
}

// ---------------------------------------------------------------- renames

int out_files_replace(Out_file *files, size_t count) {
  signals_hold();
  int result = 0;
  for (size_t i = 0; i < count && result == 0; i++) {
    result = rename(files[i].path().c_str(), files[i].target().c_str());
    // Kept at once, still under the hold: the old path no longer exists, and a later failure must
    // not have it removed.
    if (result == 0)
      files[i].keep();
  }
  int saved = errno;
  signals_release();
  if (count > 0 && result == 0) {
    // Only the first target's folder is synced, so all the files of one call must belong in the
    // same folder.
    const std::string &target = files[0].target();
    size_t slash = target.rfind('/');
    result = folder_sync(slash == std::string::npos ? "." : target.substr(0, slash + 1));
    saved = errno;
  }
  errno = saved;
  return result;
}

int folder_sync(const std::string &folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return -1;
  int result = fsync(fd);
  // close may change errno, and callers report the one fsync left.
  int saved = errno;
  close(fd);
  errno = saved;
  return result;
}
