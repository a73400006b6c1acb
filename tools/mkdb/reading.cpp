/*
 * Opens a catalogue folder and reads its data and index files as runs of fixed-size units.
 * reading_open_catalogue comes first and fills a Catalogue_in; reading_open_data and
 * reading_open_index then turn file sizes into counts, and Unit_reader hands out units through
 * pread on the open descriptors. Trouble goes to a Problems sink as text, and the return value
 * says only whether the caller can go on. catalogue_load runs the whole path to fill the
 * manufacturers, products and phones in memory.
 */
#include "tools/mkdb/reading.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/dfile.h"
#include "db/switch.h"
#include "tools/mkdb/switch.h"

namespace fs = std::filesystem;

// Closes what was open first, so one In_file can be opened again and again.
int In_file::open(int folder, const char *name) {
  close();
  stream = file_open_regular_at(folder, name);
  struct stat status;
  if (stream == nullptr || fstat(fileno(stream), &status) != 0) {
    // Taken before close(), whose fclose may change errno. close() leaves error alone, so
    // open_problem can still give the reason afterwards.
    error = errno;
    close();
    return -1;
  }
  error = 0;
  size = status.st_size;
  return 0;
}

void In_file::close() {
  if (stream != nullptr)
    fclose(stream);
  stream = nullptr;
  size = 0;
}

namespace {

// Callback for catalogue_open: 1 means failure, and the reason stays in files[i].error.
int open_file(void *context, int folder, size_t i) {
  auto *in = static_cast<Catalogue_in *>(context);
  return in->files[i].open(folder, files_name(i)) == 0 ? 0 : 1;
}

void close_files(void *context) {
  for (In_file &file : static_cast<Catalogue_in *>(context)->files)
    file.close();
}

// What is wrong with file i that could not be opened: the system's reason,
// or the kind of file it is when it is no regular file.
std::string open_problem(const Catalogue_in &in, size_t i) {
  return files_open_problem(in.dir / files_name(i), in.files[i].error, "a catalogue's files");
}

} // namespace

int reading_open_catalogue(const std::string &dir, Catalogue_in *in, Problems *problems) {
  in->dir = files_folder_path(dir);
  std::string folder = in->dir.string();
  Catalogue_opening opening =
      catalogue_open(folder.c_str(), {in, FILE_COUNT, open_file, close_files});
  switch (opening) {
  case catalogue_whole:
  // One file that would not open still counts as success here: its stream stays null, and
  // reading_open_data or reading_open_index reports it when that file is asked for.
  case catalogue_file_failed: return 0;
  case catalogue_folder_failed: problems->add(files_failure(in->dir, "read it")); break;
  case catalogue_half_replaced:
    problems->add(folder +
                  ": error: the catalogue is half replaced (a build was cut off, or is "
                  "putting its files in place): zorvik-mkdb mend " +
                  folder + " finishes it");
    break;
  case catalogue_switch_taken: problems->add(switch_taken_problem(in->dir)); break;
  case catalogue_changing:
    problems->add(folder + ": error: the catalogue was replaced again at every try to read it: try "
                           "again once the build that replaces it is done");
    break;
  }
  return -1;
}

Unit_reader::Unit_reader(const In_file &file, size_t unit, int64_t from, uint64_t *bytes_read,
                         int64_t to)
    : fd_(file.stream != nullptr ? fileno(file.stream) : -1), unit_(unit), offset_(from), end_(to),
      bytes_read_(bytes_read) {
  // The part reads may fill is a whole number of units, at least one: units of 12 bytes give
  // 1048572, not 1048576. The slack comes on top and is never read into. unit must not be zero.
  buffer_.resize(std::max<size_t>(unit, 1 << 20) / unit * unit + UNIT_READER_SLACK);
}

// The pointer leads into buffer_ and holds only until the next call, which may move or overwrite
// the bytes. A partial unit at the end is never handed out.
const unsigned char *Unit_reader::next() {
  if (at_ + unit_ > have_) {
    if (fd_ < 0)
      return nullptr;
    // A read can stop inside a unit, so its start moves to the front and the next read goes in
    // behind it. With units of 12, have_ 20 and at_ 12, 8 bytes are kept; offset_ already points
    // at the byte that follows them.
    size_t kept = have_ - at_;
    memmove(buffer_.data(), buffer_.data() + at_, kept);
    have_ = kept;
    at_ = 0;
    // A signal or a short read only makes it read on; an end or an error
    // ends the units.
    while (have_ < unit_) {
      size_t room = buffer_.size() - UNIT_READER_SLACK - have_;
      // Never reads past end_; once offset_ reaches it, room is 0, which counts as the end of the
      // file.
      if (end_ - offset_ < static_cast<int64_t>(room))
        room = static_cast<size_t>(std::max<int64_t>(end_ - offset_, 0));
      ssize_t got = room > 0 ? pread(fd_, buffer_.data() + have_, room, offset_) : 0;
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0) {
        // Makes the end last: later calls return null without reading again. The descriptor
        // belongs to the In_file, so it is not closed here.
        fd_ = -1;
        break;
      }
      have_ += static_cast<size_t>(got);
      offset_ += got;
      *bytes_read_ += static_cast<uint64_t>(got);
    }
    if (have_ < unit_)
      return nullptr;
  }
  const unsigned char *unit = buffer_.data() + at_;
  at_ += unit_;
  return unit;
}

// i counts among the indexes, whose files follow the DATA_COUNT data files in in->files. key_size
// and entries are set only when every check that returns -1 has passed.
int reading_open_index(Catalogue_in *in, size_t i, Index_file *index, Problems *problems) {
  const Index_layout &layout = index_layouts[i];
  index->file = &in->files[DATA_COUNT + i];
  fs::path path = in->dir / layout.file;
  if (index->file->stream == nullptr) {
    problems->add(open_problem(*in, DATA_COUNT + i));
    return -1;
  }
  unsigned char header[4];
  if (index->file->size < 4 ||
      pread(fileno(index->file->stream), header, sizeof header, 0) != sizeof header) {
    problems->add(path.string() + ": shorter than its 4-byte header");
    return -1;
  }
  in->bytes_read += sizeof header;
  int32_t size = records_key_number(header);
  // Checked before the entry size is worked out, since that divides the body below.
  if (size < INDEX_KEY_SIZE_MIN || size > INDEX_KEY_SIZE_MAX || size < layout.key_size_min) {
    problems->add(path.string() + ": key size " + std::to_string(size) + " is outside " +
                  std::to_string(std::max(INDEX_KEY_SIZE_MIN, layout.key_size_min)) + " to " +
                  std::to_string(INDEX_KEY_SIZE_MAX));
    return -1;
  }
  uint64_t entry_size = static_cast<uint64_t>(size) + 4,
           body = static_cast<uint64_t>(index->file->size) - 4;
  // A partial entry is reported but does not fail the open; the division leaves it out. Key size 8
  // and a body of 30 bytes give 2 entries and 6 bytes left over.
  if (body % entry_size != 0)
    problems->add(path.string() + ": " + std::to_string(body % entry_size) +
                  " bytes of a partial entry at the end");
  index->key_size = size;
  index->entries = static_cast<size_t>(body / entry_size);
  return 0;
}

// The highest entry count among the opened indexes of data file d. -1 means none was opened, while
// 0 means those opened are empty.
int64_t reading_most_listed(const Index_file (&indexes)[INDEX_COUNT], int d) {
  int64_t listed = -1;
  for (size_t i = 0; i < INDEX_COUNT; i++)
    if (index_layouts[i].data == d && indexes[i].key_size > 0)
      listed = std::max(listed, static_cast<int64_t>(indexes[i].entries));
  return listed;
}

int reading_open_data(Catalogue_in *in, Data d, size_t *records, Problems *problems) {
  const Data_layout &layout = data_layouts[d];
  const In_file &file = in->files[d];
  *records = 0;
  if (file.stream == nullptr) {
    problems->add(open_problem(*in, static_cast<size_t>(d)));
    return -1;
  }
  uint64_t size = static_cast<uint64_t>(file.size),
           unit = static_cast<uint64_t>(layout.record_size);
  // As with an index, a partial record is reported and left out of the count, and the open
  // succeeds.
  if (size % unit != 0)
    problems->add((in->dir / layout.file).string() + ": " + std::to_string(size % unit) +
                  " bytes of a partial record at the end");
  *records = static_cast<size_t>(size / unit);
  return 0;
}

int catalogue_load(const std::string &dir, Catalogue *catalogue, Diagnostics *diagnostics) {
  Problems problems{INT32_MAX, 0, diagnostics};
  Catalogue_in in;
  if (reading_open_catalogue(dir, &in, &problems) < 0)
    return -1;
  size_t counts[DATA_COUNT];
  Index_file phone1;
  // Every data file must open, even those whose records are not loaded below.
  for (int d = 0; d < DATA_COUNT; d++)
    if (reading_open_data(&in, static_cast<Data>(d), &counts[d], &problems) < 0)
      return -1;
  if (reading_open_index(&in, PHONE1, &phone1, &problems) < 0)
    return -1;
  int result = reading_records(&in, MANUFS, &catalogue->manufs, counts[MANUFS]);
  // Or-ing keeps a negative result negative, so one test after the three reads catches a failure
  // in any of them.
  result |= reading_records(&in, PRODUCTS, &catalogue->products, counts[PRODUCTS]);
  result |= reading_records(&in, PHONES, &catalogue->phones, counts[PHONES]);
  if (result < 0) {
    problems.add(in.dir.string() + ": error: a data file changed while it was read");
    return -1;
  }
  // Each phone takes the code of its phone1 entry.
  Unit_reader entries(*phone1.file, static_cast<size_t>(phone1.key_size) + 4, 4, &in.bytes_read);
  // An entry is a 4-byte record number, then the key, which starts with the code. Record numbers
  // count from 1, so record 1 is phones[0]; numbers outside the table are skipped, which keeps the
  // subscript in range.
  while (const unsigned char *entry = entries.next()) {
    int32_t record = records_key_number(entry);
    if (record >= 1 && static_cast<size_t>(record) <= catalogue->phones.size())
      phone_set_manuf_code(catalogue->phones[static_cast<size_t>(record) - 1],
                           records_key_number(entry + 4));
  }
  return 0;
}
