#include "tools/mkdb/reading.h"

#include <algorithm>

#include <sys/stat.h>

#include "db/dfile.h"

namespace fs = std::filesystem;

int In_file::open(const fs::path &path, Problems *problems) {
  stream = file_open_regular(path.c_str());
  struct stat status;
  if (stream == nullptr || fstat(fileno(stream), &status) != 0) {
    problems->add(files_failure(path, "read it"));
    return -1;
  }
  size = status.st_size;
  return 0;
}

Unit_reader::Unit_reader(FILE *stream, size_t unit, int64_t from) : stream_(stream), unit_(unit) {
  buffer_.resize(std::max<size_t>(unit, 1 << 20) / unit * unit);
  if (stream_ == nullptr || fseeko(stream_, from, SEEK_SET) != 0)
    stream_ = nullptr;
}

const unsigned char *Unit_reader::next() {
  if (at_ + unit_ > have_) {
    if (stream_ == nullptr)
      return nullptr;
    size_t kept = have_ - at_;
    memmove(buffer_.data(), buffer_.data() + at_, kept);
    have_ = kept + fread(buffer_.data() + kept, 1, buffer_.size() - kept, stream_);
    at_ = 0;
    if (have_ < unit_)
      return nullptr;
  }
  const unsigned char *unit = buffer_.data() + at_;
  at_ += unit_;
  return unit;
}

int reading_open_index(const fs::path &dir, const Index_layout &layout, Index_file *index,
                       Problems *problems) {
  fs::path path = dir / layout.file;
  if (index->file.open(path, problems) < 0)
    return -1;
  unsigned char header[4];
  if (index->file.size < 4 || fread(header, 1, 4, index->file.stream) != 4) {
    problems->add(path.string() + ": shorter than its 4-byte header");
    return -1;
  }
  int32_t size = records_key_number(header);
  if (size < INDEX_KEY_SIZE_MIN || size > INDEX_KEY_SIZE_MAX || size < layout.key_size_min) {
    problems->add(path.string() + ": key size " + std::to_string(size) + " is outside " +
                  std::to_string(std::max(INDEX_KEY_SIZE_MIN, layout.key_size_min)) + " to " +
                  std::to_string(INDEX_KEY_SIZE_MAX));
    return -1;
  }
  uint64_t entry_size = static_cast<uint64_t>(size) + 4,
           body = static_cast<uint64_t>(index->file.size) - 4;
  if (body % entry_size != 0)
    problems->add(path.string() + ": " + std::to_string(body % entry_size) +
                  " bytes of a partial entry at the end");
  index->key_size = size;
  index->entries = static_cast<size_t>(body / entry_size);
  return 0;
}

int64_t reading_most_listed(const Index_file (&indexes)[INDEX_COUNT], int d) {
  int64_t listed = -1;
  for (size_t i = 0; i < INDEX_COUNT; i++)
    if (index_layouts[i].data == d && indexes[i].key_size > 0)
      listed = std::max(listed, static_cast<int64_t>(indexes[i].entries));
  return listed;
}

int reading_open_data(const fs::path &dir, Data d, In_file *file, size_t *records,
                      Problems *problems) {
  const Data_layout &layout = data_layouts[d];
  *records = 0;
  if (file->open(dir / layout.file, problems) < 0)
    return -1;
  uint64_t size = static_cast<uint64_t>(file->size),
           unit = static_cast<uint64_t>(layout.record_size);
  if (size % unit != 0)
    problems->add((dir / layout.file).string() + ": " + std::to_string(size % unit) +
                  " bytes of a partial record at the end");
  *records = static_cast<size_t>(size / unit);
  return 0;
}

int catalogue_load(const std::string &dir, Catalogue *catalogue, Diagnostics *diagnostics) {
  Problems problems{INT32_MAX, 0, diagnostics};
  fs::path path = files_folder_path(dir);
  In_file files[DATA_COUNT];
  size_t counts[DATA_COUNT];
  Index_file phone1;
  for (int d = 0; d < DATA_COUNT; d++)
    if (reading_open_data(path, static_cast<Data>(d), &files[d], &counts[d], &problems) < 0)
      return -1;
  if (reading_open_index(path, index_layouts[PHONE1], &phone1, &problems) < 0)
    return -1;
  int result = reading_records(&files[MANUFS], &catalogue->manufs, counts[MANUFS]);
  result |= reading_records(&files[PRODUCTS], &catalogue->products, counts[PRODUCTS]);
  result |= reading_records(&files[PHONES], &catalogue->phones, counts[PHONES]);
  if (result < 0) {
    problems.add(path.string() + ": error: a data file changed while it was read");
    return -1;
  }
  // Each phone takes the code of its phone1 entry.
  Unit_reader entries(phone1.file.stream, static_cast<size_t>(phone1.key_size) + 4, 4);
  while (const unsigned char *entry = entries.next()) {
    int32_t record = records_key_number(entry);
    if (record >= 1 && static_cast<size_t>(record) <= catalogue->phones.size())
      phone_set_manuf_code(catalogue->phones[static_cast<size_t>(record) - 1],
                           records_key_number(entry + 4));
  }
  return 0;
}
