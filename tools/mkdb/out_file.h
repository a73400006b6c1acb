// Files the catalogue builder writes, and what it removes when it is
// interrupted.
//
// An Out_file is a new file (never one that was there, never through a
// symbolic link) written through a large buffer and synced to the disk
// before it counts as written; until it is kept, destroying it removes it.
// Every write goes through out_write_function, a seam through which tests
// make the disk run full at any byte.
//
// Temporary files and folders are entered in a cleanup list; once
// cleanup_on_signals has run, an INT, TERM or HUP removes everything on the
// list and then ends the program by that signal. Steps that must not be
// split (a folder swap, three renames) run with those signals held off.
#pragma once

#include <sys/types.h>

#include <string>

extern ssize_t (*out_write_function)(int fd, const void *bytes, size_t size);

class Out_file {
public:
  Out_file() = default;
  ~Out_file(); // closes; removes the file unless it was kept
  Out_file(const Out_file &) = delete;
  Out_file &operator=(const Out_file &) = delete;

  // Making the file
  // path, which must not exist yet: 0, or -1 (errno says why).
  int create(const std::string &path);
  // A new hidden file in target's folder that replace() can later rename
  // over target: 0 or -1.
  int create_beside(const std::string &target);

  // Writing
  // 0, or -1 once any write has failed (later writes do nothing).
  int write(const void *bytes, size_t size);
  // Writes what is buffered and has the system start writing it to the
  // disk without waiting: 0 or -1.
  int start_writeback();
  // Writes what is buffered, syncs and closes: 0 or -1.
  int finish();

  bool failed() const { return error_ != 0; }
  // "PATH: error: cannot WHAT: reason" for the first failure.
  std::string failure(const char *what) const;
  const std::string &path() const { return path_; }
  const std::string &target() const { return target_; }
  // The name replace() renames the file to, in the folder it was made in.
  void retarget(const std::string &target) { target_ = target; }
  // The file has been moved into place: neither remove nor list it.
  void keep();

private:
  int adopt(int fd);
  int fail();
  int flush();

  int fd_ = -1;
  std::string path_;
  std::string target_;
  std::string buffer_;
  int error_ = 0;
  bool listed_ = false;
};

// Renames each file over its target, all with the signals held off, then
// syncs their folder: 0, or -1 (errno says why) with the targets as before
// when the first rename failed.
int out_files_replace(Out_file *files, size_t count);

// The mask the process makes new files and folders with.
mode_t process_umask();

// Syncs a folder's entries to the disk: 0 or -1.
int folder_sync(const std::string &folder);

// The cleanup list
// Installs the INT, TERM and HUP handlers (the program, not tests).
void cleanup_on_signals();
// Enters a file or an empty folder to remove when a signal comes: 0, or
// -1 when no memory is left for it.
int cleanup_add(const std::string &path, bool folder);
void cleanup_forget(const std::string &path);
// Holds the signals off (until the matching release): the list and the
// files change together.
void signals_hold();
void signals_release();
