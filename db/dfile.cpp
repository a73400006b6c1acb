#include "db/dfile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ssize_t (*file_read_function)(int fd, void *buffer, size_t size, off_t offset) = ::pread;

char program_drive[3] = "";
std::string program_directory;
std::string data_path;

int data_directory_set(const char *directory) {
  if (directory == nullptr || directory[0] == '\0')
    return -1;
  program_directory = directory;
  if (program_directory.back() != '/')
    program_directory += '/';
  return 0;
}

const char *data_path_build(const char *name, const char *extension) {
  data_path = program_drive;
  data_path += program_directory;
  data_path += name;
  data_path += extension;
  return data_path.c_str();
}

FILE *file_open_regular(const char *path) { return file_open_regular_at(AT_FDCWD, path); }

FILE *file_open_regular_at(int folder, const char *name) {
  int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  struct stat status;
  int refused = fstat(fd, &status) != 0    ? errno
                : S_ISDIR(status.st_mode)  ? EISDIR
                : !S_ISREG(status.st_mode) ? EINVAL
                                           : 0;
  FILE *stream = nullptr;
  if (refused == 0 && fcntl(fd, F_SETFL, 0) == 0)
    stream = fdopen(fd, "rb");
  if (stream == nullptr) {
    refused = refused != 0 ? refused : errno;
    ::close(fd);
    errno = refused;
  }
  return stream;
}

const char *file_kind_at(int folder, const char *name, bool follow_links) {
  int kept = errno;
  struct stat status;
  int looked = fstatat(folder, name, &status, follow_links ? 0 : AT_SYMLINK_NOFOLLOW);
  errno = kept;
  if (looked != 0)
    return nullptr;
  mode_t mode = status.st_mode;
  return S_ISREG(mode)    ? "a regular file"
         : S_ISDIR(mode)  ? "a folder"
         : S_ISFIFO(mode) ? "a FIFO"
         : S_ISCHR(mode)  ? "a character device"
         : S_ISBLK(mode)  ? "a block device"
         : S_ISSOCK(mode) ? "a socket"
         : S_ISLNK(mode)  ? "a symbolic link"
                          : "a file of no known kind";
}

std::string file_open_failure(int folder, const char *name, int error) {
  const char *kind = file_kind_at(folder, name, true);
  if (kind != nullptr && strcmp(kind, "a regular file") != 0)
    return std::string("not a regular file (") + kind + ")";
  return strerror(error);
}

File::File() : stream(nullptr), reads(0), open_error(0) {}

File::~File() {
  if (stream != nullptr)
    fclose(stream);
}

// Reads at offset straight from the file, as much as it holds up to size
// (a signal or a short read only makes it try again).
static size_t read_file_at(int fd, int64_t offset, char *buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got =
        file_read_function(fd, buffer + done, size - done, static_cast<off_t>(offset) + done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// Readers jump about (a search visits records in name order, a find probes
// the index by halves), so a read through the stream's buffer would fill
// 4 KB for every record. Reading at the offset through the stream's own
// descriptor costs one system call and copies only the bytes asked for; a
// stream without one (in memory, for tests) is read through stdio.
size_t File::read_at(int64_t offset, void *buffer, size_t size) {
  if (stream == nullptr || offset < 0)
    return 0;
  int fd = fileno(stream);
  if (fd >= 0) {
    reads++;
    return read_file_at(fd, offset, static_cast<char *>(buffer), size);
  }
  if (fseeko(stream, offset, SEEK_SET) != 0)
    return 0;
  reads++;
  return fread(buffer, 1, size, stream);
}

int64_t File::length() {
  if (stream == nullptr || fseeko(stream, 0, SEEK_END) != 0)
    return -1;
  return ftello(stream);
}

int64_t File::changed() const {
  struct stat status;
  if (stream == nullptr || fstat(fileno(stream), &status) != 0)
    return -1;
  return int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
}

Dfile::Dfile() : record_size(0) {}

int16_t Dfile::open(const char *name, int32_t record_size) {
  // data_path is overwritten by the next name built: open from a copy.
  std::string own_path = data_path_build(name, ".dat");
  return open_path(own_path.c_str(), record_size);
}

int16_t Dfile::open_path(const char *path, int32_t record_size) {
  return open_at(AT_FDCWD, path, record_size);
}

void Dfile::close() {
  if (stream != nullptr)
    fclose(stream);
  stream = nullptr;
}

int16_t Dfile::open_at(int folder, const char *name, int32_t record_size) {
  close();
  this->record_size = record_size;
  if (record_size < 1 || record_size > DFILE_RECORD_SIZE_MAX)
    errno = EINVAL;
  else
    stream = file_open_regular_at(folder, name);
  open_error = stream != nullptr ? 0 : errno;
  return stream != nullptr ? 0 : -1;
}

int16_t Dfile::read(Record_number n, void *buffer) {
  if (n <= 0 || record_size < 1)
    return -1;
  int64_t offset = (static_cast<int64_t>(n) - 1) * record_size;
  size_t size = static_cast<size_t>(record_size);
  return read_at(offset, buffer, size) == size ? 0 : -1;
}
