// Files of the catalogue: where they are found, the open read-only file
// they have in common, and data files of fixed-size records.
//
// Every data and index file is taken from one directory: the one that holds
// the program, or the one the user named with --catalogue, never the current
// one by chance. main records it once (data_directory_set) and each opener
// builds its name in data_path. A data
// file is its records back to back, no header, record n at offset
// (n - 1) x record_size; a trailing partial record is never read.
//
// The files are untrusted: a reader asks for record n and gets it whole or
// not at all. Every read goes through File::read_at, which counts them, so
// tests and benchmarks can see what a walk through the data costs, and
// reads through file_read_function, a seam through which tests make the
// storage as slow as they want it.
//
// Data file (manuf.dat, products.dat, phones.dat)
//   OFFSET                   SIZE         CONTENT
//   (n - 1) x record_size    record_size  record n, n from 1
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/types.h>

#include "db/base.h"

// pread, unless a test puts a slower one in its place.
extern ssize_t (*file_read_function)(int fd, void *buffer, size_t size, off_t offset);

// Where the files are
// The program's drive (always empty on this system) and the directory the
// catalogue is read from, ending with '/'. Both names grow to any length: the
// folder may lie anywhere, and only the system decides what it can open.
extern char program_drive[3];
extern std::string program_directory;
// The last file name built, as the openers build it.
extern std::string data_path;
// Records directory (a '/' is added when missing): 0, or -1 for a null or
// empty one (program_directory is then unchanged).
int data_directory_set(const char *directory);
// program_drive + program_directory + name + extension into data_path: its
// text, valid until the next name is built.
const char *data_path_build(const char *name, const char *extension);

// Opens path read-only as a catalogue file: without blocking, so a FIFO or
// a device never holds the caller up, and only when it is a regular file.
// The stream, or null with errno set (EISDIR for a folder, EINVAL for any
// other kind that is not a regular file, else the open's own error).
FILE *file_open_regular(const char *path);
// The same for name in the folder open as folder (AT_FDCWD: the current
// folder, or name is a full path), whatever the folder is called by now.
FILE *file_open_regular_at(int folder, const char *name);
// Why such an open failed with error, for a message: "not a regular file
// (a FIFO)" (a folder, a character device, ...) for a file of another
// kind, else the system's text for error. errno is left as it was.
std::string file_open_failure(int folder, const char *name, int error);
// The kind of file name is in folder, as a message names it ("a regular
// file", "a FIFO", "a symbolic link" when links are not followed), or null
// when it cannot be looked at. errno is left as it was.
const char *file_kind_at(int folder, const char *name, bool follow_links);

class File : public Base_object {
public:
  FILE *stream;   // the open read-only binary stream, or null
  long reads;     // block reads made through read_at since construction
  int open_error; // errno of the last open that failed, kept for its report; 0

  File();
  ~File() override; // closes stream
  File(const File &) = delete;
  File &operator=(const File &) = delete;

  // Reading
  // size bytes from offset into buffer: the number of bytes read (0 when no
  // stream is open or the offset cannot be reached).
  size_t read_at(int64_t offset, void *buffer, size_t size);
  // Length of the open file in bytes, or -1.
  int64_t length();
  // When the open file was last written, in nanoseconds, or -1.
  int64_t changed() const;
};

// A record's number in its data file: 1 for the first record; -1 (and the
// search's SEARCH_END, SEARCH_STOPPED) for none. Index entries carry one.
typedef int32_t Record_number;

// Largest record size a data file may have
constexpr int32_t DFILE_RECORD_SIZE_MAX = 65535;

class Dfile : public File {
public:
  int32_t record_size; // bytes per record, 1 to DFILE_RECORD_SIZE_MAX

  Dfile();

  // Opening
  // name + ".dat" from the program's directory: 0, or -1 (stream null,
  // errno and open_error say why). Reports nothing; the caller does.
  int16_t open(const char *name, int32_t record_size);
  // The same for a full path name (tools and fuzz targets), and for the
  // file name in the folder open as folder (file_open_regular_at).
  int16_t open_path(const char *path, int32_t record_size);
  int16_t open_at(int folder, const char *name, int32_t record_size);
  // Closes the stream, if one is open.
  void close();

  // Reading
  // Record n (from 1), whole, into buffer (record_size bytes): 0, or -1 when
  // it is unreadable (no file, n <= 0, n past the last whole record).
  int16_t read(Record_number n, void *buffer);
};
