// The nine catalogue files: written as the records come and put in place so
// that no crash can leave a mix of two catalogues, streamed back out, and
// checked against everything the program relies on, within a fixed memory
// bound at any size.
//
// Our key widths are the field widths (a name key holds a whole name), so
// no two different names ever share a key. An index is sorted on a 16-byte
// big-endian key prefix with the record number, and only when two prefixes
// are equal on the key's remaining bytes, kept apart for the few long keys:
// equal keys stay in record order, as the program's finds expect.
#include "tools/mkdb/catalogue.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/dfile.h"
#include "db/switch.h"
#include "tools/mkdb/out_file.h"

namespace fs = std::filesystem;

void (*catalogue_commit_step)(const char *step) = nullptr;

namespace {

enum class Order { text, number };
enum Data { MANUFS, PRODUCTS, PHONES, DATA_COUNT };

struct Data_layout {
  const char *file;
  int32_t record_size;
  const char *noun; // for the summary
};

constexpr Data_layout data_layouts[] = {
    {"manuf.dat", MANUF_RECORD_SIZE, "manufacturers"},
    {"products.dat", PRODUCT_RECORD_SIZE, "products"},
    {"phones.dat", PHONE_RECORD_SIZE, "phones"},
};

// Fills all size bytes of key from a record of the index's data file.
using Key_maker = void (*)(const unsigned char *record, unsigned char *key, int32_t size);

struct Index_layout {
  const char *file;
  Data data;
  Order order;
  int32_t key_size;     // what we write
  int32_t key_size_min; // what the program needs to read its keys
  int32_t key_checked;  // leading key bytes check compares with the record
  Key_maker make_key;
  bool key_ours_only = false; // a key of another layout is a note, not a problem
};

template <class Record> const Record &as(const unsigned char *record) {
  return *reinterpret_cast<const Record *>(record);
}

void manuf1_key(const unsigned char *r, unsigned char *key, int32_t size) {
  records_key_make_text(key, size, as<Manuf_record>(r).name);
}
void manuf2_key(const unsigned char *r, unsigned char *key, int32_t size) {
  records_key_make_text(key, size, as<Manuf_record>(r).company_type);
}
void manuf3_key(const unsigned char *r, unsigned char *key, int32_t size) {
  records_key_make_number(key, size, as<Manuf_record>(r).code);
}
// "%6ld" of the code, written out here for the codes a catalogue holds.
void prod1_key(const unsigned char *r, unsigned char *key, int32_t size) {
  const Product_record &p = as<Product_record>(r);
  int32_t code = p.manuf_code;
  if (code < 0 || code > MANUF_CODE_MAX || size < PROD1_CODE_COLUMNS) {
    if (records_key_make_prod1(key, size, code, p.name) < 0)
      memset(key, 0, static_cast<size_t>(size));
    return;
  }
  int at = PROD1_CODE_COLUMNS;
  do {
    key[--at] = static_cast<unsigned char>('0' + code % 10);
    code /= 10;
  } while (code > 0);
  memset(key, ' ', static_cast<size_t>(at));
  records_key_make_text(key + PROD1_CODE_COLUMNS, size - PROD1_CODE_COLUMNS, p.name);
}
void prod2_key(const unsigned char *r, unsigned char *key, int32_t size) {
  records_key_make_text(key, size, as<Product_record>(r).name);
}
void phone1_key(const unsigned char *r, unsigned char *key, int32_t size) {
  records_key_make_number(key, size, phone_manuf_code(as<Phone_record>(r)));
}

constexpr int32_t NAME_WIDTH = sizeof(Manuf_record::name) - 1;
constexpr int32_t TYPE_WIDTH = sizeof(Manuf_record::company_type) - 1;
constexpr int32_t PRODUCT_WIDTH = sizeof(Product_record::name) - 1;
constexpr int32_t ALL = INDEX_KEY_SIZE_MAX;

// phone1's key is where a phone's code comes from, so it matches by itself.
constexpr Index_layout index_layouts[] = {
    {"manuf1.idx", MANUFS, Order::text, NAME_WIDTH, 1, ALL, manuf1_key},
    {"manuf2.idx", MANUFS, Order::text, TYPE_WIDTH, 1, ALL, manuf2_key, true},
    {"manuf3.idx", MANUFS, Order::number, 4, 4, ALL, manuf3_key},
    {"prod1.idx", PRODUCTS, Order::text, PROD1_CODE_COLUMNS + PRODUCT_WIDTH, PROD1_CODE_COLUMNS,
     PROD1_CODE_COLUMNS, prod1_key},
    {"prod2.idx", PRODUCTS, Order::text, PRODUCT_WIDTH, 1, ALL, prod2_key},
    {"phone1.idx", PHONES, Order::number, 4, 4, 0, phone1_key},
};
constexpr size_t INDEX_COUNT = std::size(index_layouts);
constexpr size_t PHONE1 = 5;
constexpr size_t FILE_COUNT = DATA_COUNT + INDEX_COUNT;

const char *file_name(size_t i) {
  return i < DATA_COUNT ? data_layouts[i].file : index_layouts[i - DATA_COUNT].file;
}

bool is_catalogue_file(const std::string &name) {
  for (size_t i = 0; i < FILE_COUNT; i++)
    if (name == file_name(i))
      return true;
  return false;
}

void put_int32(unsigned char *at, int32_t value) { records_key_make_number(at, 4, value); }

int compare_key_bytes(Order order, const unsigned char *ka, const unsigned char *kb, int32_t size) {
  if (order == Order::text)
    return records_key_compare_text(ka, kb, size);
  int32_t na = records_key_number(ka), nb = records_key_number(kb);
  return na < nb ? -1 : na > nb;
}

// ---------------------------------------------------------------- sort keys

constexpr int32_t PREFIX = 16;

uint64_t big_endian(const unsigned char *bytes) {
  uint64_t value;
  memcpy(&value, bytes, sizeof value);
  return std::endian::native == std::endian::little ? __builtin_bswap64(value) : value;
}

void put_big_endian(unsigned char *bytes, uint64_t value) {
  if (std::endian::native == std::endian::little)
    value = __builtin_bswap64(value);
  memcpy(bytes, &value, sizeof value);
}

// A text key as it is sorted: its first 16 bytes as two numbers that
// compare as the bytes do, where the rest of it is kept, and its record.
struct Text_entry {
  uint64_t high, low;
  uint64_t rest; // offset into Index_keys::rest << 8 | length
  uint32_t record;
};

// What one index needs of every record: text keys as Text_entry, number
// keys as (key + 2^31) << 32 | record, which sort as the keys then records.
struct Index_keys {
  const Index_layout *layout;
  std::vector<Text_entry> text;
  std::string rest;
  std::vector<uint64_t> numbers;
  unsigned char key[INDEX_KEY_SIZE_MAX + PREFIX] = {}; // bytes past the key stay 0

  void add(const unsigned char *record, uint32_t number) {
    layout->make_key(record, key, layout->key_size);
    if (layout->order == Order::number) {
      uint64_t biased =
          static_cast<uint64_t>(static_cast<int64_t>(records_key_number(key)) + INT32_MAX + 1);
      numbers.push_back(biased << 32 | number);
      return;
    }
    // Bytes after a key's first NUL are NUL too, so the rest ends there.
    size_t length = layout->key_size > PREFIX
                        ? strnlen(reinterpret_cast<char *>(key) + PREFIX,
                                  static_cast<size_t>(layout->key_size - PREFIX))
                        : 0;
    text.push_back({big_endian(key), big_endian(key + 8), rest.size() << 8 | length, number});
    rest.append(reinterpret_cast<char *>(key) + PREFIX, length);
  }

  int compare_rest(const Text_entry &a, const Text_entry &b) const {
    size_t la = a.rest & 0xFF, lb = b.rest & 0xFF;
    int c = memcmp(rest.data() + (a.rest >> 8), rest.data() + (b.rest >> 8), std::min(la, lb));
    return c != 0 ? c : (la > lb) - (la < lb);
  }

  void sort() {
    if (layout->order == Order::number) {
      std::sort(numbers.begin(), numbers.end());
      return;
    }
    std::sort(text.begin(), text.end(), [this](const Text_entry &a, const Text_entry &b) {
      if (a.high != b.high)
        return a.high < b.high;
      if (a.low != b.low)
        return a.low < b.low;
      int c = (a.rest & 0xFF) == 0 && (b.rest & 0xFF) == 0 ? 0 : compare_rest(a, b);
      return c != 0 ? c < 0 : a.record < b.record;
    });
  }

  size_t count() const { return layout->order == Order::number ? numbers.size() : text.size(); }

  // Entry i of the sorted index into entry (record number, key_size bytes).
  void entry_bytes(size_t i, unsigned char *entry) const {
    size_t size = static_cast<size_t>(layout->key_size);
    unsigned char *k = entry + 4;
    if (layout->order == Order::number) {
      put_int32(entry, static_cast<int32_t>(numbers[i] & 0xFFFFFFFF));
      put_int32(k, static_cast<int32_t>(static_cast<int64_t>(numbers[i] >> 32) - INT32_MAX - 1));
      memset(k + 4, 0, size - 4);
      return;
    }
    const Text_entry &e = text[i];
    unsigned char prefix[PREFIX];
    put_big_endian(prefix, e.high);
    put_big_endian(prefix + 8, e.low);
    put_int32(entry, static_cast<int32_t>(e.record));
    size_t head = std::min(size, static_cast<size_t>(PREFIX)), length = e.rest & 0xFF;
    memcpy(k, prefix, head);
    memcpy(k + head, rest.data() + (e.rest >> 8), length);
    memset(k + head + length, 0, size - head - length);
  }

  void release() {
    text = {};
    rest = {};
    numbers = {};
  }
};

int write_index(Index_keys *keys, Out_file *file) {
  unsigned char entry[4 + INDEX_KEY_SIZE_MAX];
  put_int32(entry, keys->layout->key_size);
  int result = file->write(entry, 4);
  size_t entry_size = static_cast<size_t>(keys->layout->key_size) + 4;
  for (size_t i = 0; i < keys->count() && result == 0; i++) {
    keys->entry_bytes(i, entry);
    result = file->write(entry, entry_size);
  }
  return result;
}

std::string failure(const fs::path &path, const char *what) {
  return path.string() + ": error: cannot " + what + ": " + strerror(errno);
}

// The folder itself, whatever separators or dots its name ends with, at
// its real place when it is reached through a link.
fs::path folder_path(const std::string &dir) {
  fs::path path = fs::absolute(fs::path(dir)).lexically_normal();
  path = path.has_filename() ? path : path.parent_path();
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  return error ? path : real;
}

void step_done(const char *step) {
  if (catalogue_commit_step != nullptr)
    catalogue_commit_step(step);
}

} // namespace

// ---------------------------------------------------------------- writer

// ---------------------------------------------------------------- switch

namespace {

// A folder made by a build is held locked (flock) while its builder runs,
// so a later build can tell a folder left by a builder that was killed.
int folder_lock(const fs::path &folder, bool wait) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    close(fd);
    fd = -1;
  }
  return fd;
}

// The nine files (all of them, or what is left after a switch) and then
// the folder itself: 0, or -1 when something else is in it.
int remove_catalogue_folder(const fs::path &folder) {
  for (size_t i = 0; i < FILE_COUNT; i++) {
    unlink((folder / file_name(i)).c_str());
    cleanup_forget((folder / file_name(i)).string());
  }
  cleanup_forget(folder.string());
  return rmdir(folder.c_str());
}

// Hidden folders of builds that were killed: beside out while its nine
// files were made, or inside it when it also holds other files.
void remove_abandoned(const fs::path &where, const std::string &prefix, Diagnostics *diagnostics) {
  std::error_code error;
  for (const fs::directory_entry &entry : fs::directory_iterator(where, error)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || !entry.is_directory(error) || entry.is_symlink(error))
      continue;
    int lock = folder_lock(entry.path(), false);
    if (lock < 0)
      continue; // its builder is still at work
    if (remove_catalogue_folder(entry.path()) == 0)
      diagnostics->note(entry.path().string() + ": removed, left by a build that was stopped");
    close(lock);
  }
}

std::string staging_prefix(const fs::path &out) { return "." + out.filename().string() + ".mkdb-"; }
constexpr const char IN_FOLDER_PREFIX[] = ".zorvik-mkdb-";

fs::path switch_folder(const fs::path &out) { return out / CATALOGUE_SWITCH_FOLDER; }

// Moves the files still in the switch folder over their names in out, in
// file order, then removes it: the switch is then whole.
int switch_finish(const fs::path &out, const fs::path &from) {
  for (size_t i = 0; i < FILE_COUNT; i++) {
    fs::path file = from / file_name(i);
    if (access(file.c_str(), F_OK) != 0)
      continue; // moved before
    if (rename(file.c_str(), (out / file_name(i)).c_str()) != 0)
      return -1;
    step_done("renamed");
  }
  if (folder_sync(out.string()) != 0 || rmdir(from.c_str()) != 0)
    return -1;
  return folder_sync(out.string());
}

bool is_mount_point(const fs::path &folder) {
  struct statx status;
  if (statx(AT_FDCWD, folder.c_str(), 0, STATX_BASIC_STATS, &status) == 0 &&
      (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
    return (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  struct stat inside, above;
  return folder == folder.parent_path() ||
         (stat(folder.c_str(), &inside) == 0 && stat(folder.parent_path().c_str(), &above) == 0 &&
          inside.st_dev != above.st_dev);
}

} // namespace

bool catalogue_switch_cut(const std::string &dir) {
  struct stat status;
  return lstat(switch_folder(folder_path(dir)).c_str(), &status) == 0;
}

int catalogue_mend(const std::string &dir, Diagnostics *diagnostics) {
  fs::path out = folder_path(dir), from = switch_folder(out);
  struct stat status;
  if (lstat(from.c_str(), &status) != 0)
    return 0;
  // A builder still switching holds the lock for the few renames it needs.
  int lock = folder_lock(from, true);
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
    diagnostics->error(failure(from, "finish the replacement it holds"));
    return -1;
  }
  diagnostics->note(out.string() + ": finished the replacement of its catalogue that was cut off");
  return 0;
}

// ---------------------------------------------------------------- writer

struct Catalogue_writer::State {
  fs::path out;
  fs::path staging;           // the hidden folder, beside out or inside it
  bool in_folder = false;     // out holds other files: the nine are renamed one by one
  int lock = -1;              // staging's, held until the writer is gone
  std::vector<fs::path> made; // missing parents of out we made, outermost first
  Out_file files[FILE_COUNT]; // the data files first, as file_name numbers them
  Out_file *data = files;
  Index_keys keys[INDEX_COUNT];
  size_t counts[DATA_COUNT] = {};
  bool failed = false;
  Diagnostics *diagnostics;

  int error(const std::string &message) {
    diagnostics->error(message);
    failed = true;
    return -1;
  }

  int add(Data data, const void *record, size_t size) {
    if (failed)
      return -1;
    if (counts[data] >= static_cast<size_t>(INT32_MAX))
      return error(data_layouts[data].file + std::string(": error: more records than an index "
                                                         "can number"));
    uint32_t number = static_cast<uint32_t>(++counts[data]);
    if (this->data[data].write(record, size) < 0)
      return error(this->data[data].failure("write it"));
    for (Index_keys &k : keys)
      if (k.layout->data == data)
        k.add(static_cast<const unsigned char *>(record), number);
    return 0;
  }

  void remove_made_folders() {
    std::error_code ignored;
    for (auto p = made.rbegin(); p != made.rend(); ++p) {
      fs::remove(*p, ignored);
      cleanup_forget(p->string());
    }
    made.clear();
  }

  int make_parents() {
    std::vector<fs::path> missing;
    std::error_code ignored;
    for (fs::path p = out.parent_path(); !p.empty() && !fs::exists(p, ignored);
         p = p.parent_path()) {
      missing.push_back(p);
      if (p == p.parent_path())
        break;
    }
    for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
      signals_hold();
      bool made_it = mkdir(p->c_str(), 0777) == 0;
      if (made_it) {
        made.push_back(*p);
        made_it = cleanup_add(p->string(), true) == 0;
      }
      signals_release();
      if (!made_it)
        return error(failure(*p, "make the folder"));
    }
    return 0;
  }

  // out is a folder, or nothing yet: never a file, a link that loops or
  // one that leads nowhere.
  int refuse_odd_out() {
    struct stat status;
    if (lstat(out.c_str(), &status) != 0)
      return 0;
    if (S_ISLNK(status.st_mode) && stat(out.c_str(), &status) != 0)
      return error(out.string() + ": error: cannot write a catalogue into it: it is a symbolic " +
                   (errno == ELOOP ? "link that loops" : "link to nothing"));
    if (S_ISDIR(status.st_mode))
      return 0;
    errno = ENOTDIR;
    return error(failure(out, "write a catalogue into it"));
  }

  // Whether out holds anything but catalogue files: then only those can
  // be replaced, since the folder also holds the program or other work.
  bool out_holds_other_files() {
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(out, error))
      if (!is_catalogue_file(entry.path().filename().string()))
        return true;
    return static_cast<bool>(error);
  }

  int make_staging() {
    std::string name = (in_folder ? out / (IN_FOLDER_PREFIX + std::string("XXXXXX"))
                                  : out.parent_path() / (staging_prefix(out) + "XXXXXX"))
                           .string();
    signals_hold();
    bool made_it = mkdtemp(name.data()) != nullptr;
    if (made_it) {
      staging = name;
      cleanup_add(name, true);
    }
    signals_release();
    if (!made_it)
      return error(failure(fs::path(name).parent_path(), "make a folder in it"));
    lock = folder_lock(staging, false);
    return lock < 0 ? error(failure(staging, "lock it")) : 0;
  }

  int begin() {
    if (refuse_odd_out() < 0 || make_parents() < 0)
      return -1;
    std::error_code ignored;
    bool out_exists = fs::is_directory(out, ignored);
    if (out_exists && catalogue_mend(out.string(), diagnostics) < 0)
      return error(out.string() + ": error: the replacement cut off before must be finished "
                                  "first");
    remove_abandoned(out.parent_path(), staging_prefix(out), diagnostics);
    if (out_exists)
      remove_abandoned(out, IN_FOLDER_PREFIX, diagnostics);
    in_folder = out_exists && (out_holds_other_files() || is_mount_point(out));
    if (make_staging() < 0)
      return -1;
    for (int d = 0; d < DATA_COUNT; d++)
      if (data[d].create((staging / data_layouts[d].file).string()) < 0)
        return error(data[d].failure("make it"));
    return 0;
  }

  // Each file's writing back to the disk starts as soon as it is whole, so
  // the disk works while the next index is sorted; the syncs come last.
  int write_files() {
    for (int d = 0; d < DATA_COUNT; d++)
      if (data[d].start_writeback() < 0)
        return error(data[d].failure("write it"));
    for (size_t i = 0; i < INDEX_COUNT; i++) {
      Index_keys &k = keys[i];
      Out_file &file = files[DATA_COUNT + i];
      k.sort();
      if (file.create((staging / k.layout->file).string()) < 0 || write_index(&k, &file) < 0 ||
          file.start_writeback() < 0)
        return error(file.failure("write it"));
      k.release();
    }
    for (Out_file &file : files)
      if (file.finish() < 0)
        return error(file.failure("write it"));
    return 0;
  }

  void forget_staging() {
    for (size_t i = 0; i < FILE_COUNT; i++)
      cleanup_forget((staging / file_name(i)).string());
    cleanup_forget(staging.string());
    for (const fs::path &p : made)
      cleanup_forget(p.string());
    made.clear();
  }

  // One rename swaps the folders; a new out is the hidden folder renamed.
  int swap_folders(bool out_exists) {
    struct stat status;
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode =
        out_exists && stat(out.c_str(), &status) == 0 ? status.st_mode & 07777 : 0777 & ~mask;
    if (chmod(staging.c_str(), mode) != 0)
      return -1;
    signals_hold();
    int result = renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, out.c_str(),
                           out_exists ? RENAME_EXCHANGE : RENAME_NOREPLACE);
    if (result == 0 && !out_exists)
      forget_staging(); // the hidden folder is the catalogue now
    signals_release();
    return result;
  }

  // Where the folder holds more than the catalogue, the nine files go in
  // one by one. First the hidden folder, whole and synced, becomes the
  // switch folder inside out, synced too: from then on the new catalogue
  // is committed, the program and check refuse the folder, and whatever
  // stops the renames, the next zorvik-mkdb finishes them.
  int switch_files() {
    fs::path to = switch_folder(out);
    signals_hold();
    int result = renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result == 0) {
      forget_staging();
      staging.clear();
      result = folder_sync(out.string());
    }
    if (result == 0) {
      step_done("journal");
      result = switch_finish(out, to);
    }
    int saved = errno;
    signals_release();
    errno = saved;
    return result < 0 ? error(failure(out, "put the files in place")) : 0;
  }

  int swap() {
    if (in_folder)
      return switch_files();
    std::error_code error;
    bool out_exists = fs::exists(out, error);
    if (swap_folders(out_exists) < 0) {
      // A file system without the exchange, or a folder that became a
      // mount point: the staging folder is on out's file system, so the
      // switch inside out still works.
      if (out_exists && (errno == EINVAL || errno == ENOSYS || errno == EBUSY))
        return switch_files();
      return this->error(failure(out, "put the catalogue in place"));
    }
    step_done("swapped");
    if (out_exists)
      remove_catalogue_folder(staging);
    staging.clear();
    return folder_sync(out.parent_path().string()) < 0 ? this->error(failure(out, "sync it")) : 0;
  }

  int commit() {
    if (failed)
      return -1;
    if (write_files() < 0)
      return -1;
    if (folder_sync(staging.string()) < 0)
      return error(failure(staging, "sync it"));
    step_done("written");
    if (swap() < 0)
      return -1;
    for (Out_file &file : files)
      file.keep(); // in place, or gone with the old catalogue
    step_done("done");
    return 0;
  }

  ~State() {
    if (!staging.empty())
      remove_catalogue_folder(staging);
    remove_made_folders();
    if (lock >= 0)
      close(lock);
  }
};

Catalogue_writer::Catalogue_writer(const std::string &dir, Diagnostics *diagnostics)
    : state_(new State) {
  state_->out = folder_path(dir);
  state_->diagnostics = diagnostics;
  for (size_t i = 0; i < INDEX_COUNT; i++)
    state_->keys[i].layout = &index_layouts[i];
}

Catalogue_writer::~Catalogue_writer() { delete state_; }

int Catalogue_writer::begin() { return state_->begin(); }
int Catalogue_writer::commit() { return state_->commit(); }

int Catalogue_writer::add(const Manuf_record &record) {
  return state_->add(MANUFS, &record, sizeof record);
}
int Catalogue_writer::add(const Product_record &record) {
  return state_->add(PRODUCTS, &record, sizeof record);
}
int Catalogue_writer::add(const Phone_record &record) {
  return state_->add(PHONES, &record, sizeof record);
}

size_t Catalogue_writer::manufs() const { return state_->counts[MANUFS]; }
size_t Catalogue_writer::products() const { return state_->counts[PRODUCTS]; }
size_t Catalogue_writer::phones() const { return state_->counts[PHONES]; }

int catalogue_write(const Catalogue &catalogue, const std::string &dir, Diagnostics *diagnostics) {
  Catalogue_writer writer(dir, diagnostics);
  if (writer.begin() < 0)
    return -1;
  for (const Manuf_record &m : catalogue.manufs)
    if (writer.add(m) < 0)
      return -1;
  for (const Product_record &p : catalogue.products)
    if (writer.add(p) < 0)
      return -1;
  for (const Phone_record &p : catalogue.phones)
    if (writer.add(p) < 0)
      return -1;
  return writer.commit();
}

// ---------------------------------------------------------------- reading

namespace {

// Problems found by check: the first few are reported, the rest counted.
struct Problems {
  int max;
  int count = 0;
  Diagnostics *diagnostics;

  void add(const std::string &message) {
    if (count++ < max)
      diagnostics->error(message);
  }
};

// One catalogue file opened for reading (a regular file only, never
// waiting on a FIFO or reading a device), with its length.
struct In_file {
  FILE *stream = nullptr;
  int64_t size = 0;

  ~In_file() {
    if (stream != nullptr)
      fclose(stream);
  }

  int open(const fs::path &path, Problems *problems) {
    stream = file_open_regular(path.c_str());
    struct stat status;
    if (stream == nullptr || fstat(fileno(stream), &status) != 0) {
      problems->add(failure(path, "read it"));
      return -1;
    }
    size = status.st_size;
    return 0;
  }
};

// Hands out the whole units (records or entries) of a file in order,
// reading large blocks; a trailing partial unit is never handed out.
class Unit_reader {
public:
  Unit_reader(FILE *stream, size_t unit, int64_t from) : stream_(stream), unit_(unit) {
    buffer_.resize(std::max<size_t>(unit, 1 << 20) / unit * unit);
    if (stream_ == nullptr || fseeko(stream_, from, SEEK_SET) != 0)
      stream_ = nullptr;
  }

  const unsigned char *next() {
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

private:
  FILE *stream_;
  size_t unit_;
  std::vector<unsigned char> buffer_;
  size_t at_ = 0, have_ = 0;
};

// An index file's header, checked before any entry is read.
struct Index_file {
  In_file file;
  int32_t key_size = 0; // 0 when its entries cannot be read
  size_t entries = 0;
};

int open_index(const fs::path &dir, const Index_layout &layout, Index_file *index,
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

// The most entries any readable index of data file d lists, or -1 when none
// of its indexes can be read.
int64_t most_listed(const Index_file (&indexes)[INDEX_COUNT], int d) {
  int64_t listed = -1;
  for (size_t i = 0; i < INDEX_COUNT; i++)
    if (index_layouts[i].data == d && indexes[i].key_size > 0)
      listed = std::max(listed, static_cast<int64_t>(indexes[i].entries));
  return listed;
}

// A data file: its whole records, the partial one at the end a problem.
int open_data(const fs::path &dir, Data d, In_file *file, size_t *records, Problems *problems) {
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

template <class Record>
int read_records(In_file *file, std::vector<Record> *records, size_t count) {
  records->clear();
  records->reserve(count);
  Unit_reader reader(file->stream, sizeof(Record), 0);
  while (const unsigned char *bytes = reader.next()) {
    Record record;
    memcpy(&record, bytes, sizeof record);
    records_terminate(record);
    records->push_back(record);
  }
  return records->size() == count ? 0 : -1;
}

} // namespace

int catalogue_load(const std::string &dir, Catalogue *catalogue, Diagnostics *diagnostics) {
  Problems problems{INT32_MAX, 0, diagnostics};
  fs::path path = folder_path(dir);
  In_file files[DATA_COUNT];
  size_t counts[DATA_COUNT];
  Index_file phone1;
  for (int d = 0; d < DATA_COUNT; d++)
    if (open_data(path, static_cast<Data>(d), &files[d], &counts[d], &problems) < 0)
      return -1;
  if (open_index(path, index_layouts[PHONE1], &phone1, &problems) < 0)
    return -1;
  int result = read_records(&files[MANUFS], &catalogue->manufs, counts[MANUFS]);
  result |= read_records(&files[PRODUCTS], &catalogue->products, counts[PRODUCTS]);
  result |= read_records(&files[PHONES], &catalogue->phones, counts[PHONES]);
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

// ---------------------------------------------------------------- dump

namespace {

// Phones whose codes dump takes from phone1 in one pass over it (16 MiB).
constexpr size_t DUMP_PHONE_WINDOW = 4u << 20;

// The records of a catalogue's data files, read in order as they are
// written out; each phone's code comes from its phone1 entry.
class Dump_feed : public Record_feed {
public:
  In_file data[DATA_COUNT];
  size_t counts[DATA_COUNT] = {}; // records to hand out
  const Index_file *phone1 = nullptr;

  const Manuf_record *next_manuf() override { return next(MANUFS, &manuf_); }
  const Product_record *next_product() override { return next(PRODUCTS, &product_); }
  const Phone_record *next_phone() override {
    size_t r = done_[PHONES];
    if (next(PHONES, &phone_) == nullptr)
      return nullptr;
    if (r >= codes_first_ + codes_.size())
      load_codes(r);
    int32_t code = codes_[r - codes_first_];
    if (code != NO_CODE)
      phone_set_manuf_code(phone_, code);
    return &phone_;
  }
  bool failed() const override { return cut_; }

private:
  static constexpr int32_t NO_CODE = INT32_MIN; // no phone1 entry: the record's own bytes

  template <class Record> const Record *next(Data d, Record *record) {
    if (done_[d] >= counts[d])
      return nullptr;
    if (reader_ == nullptr || reading_ != d) {
      reader_ = std::make_unique<Unit_reader>(data[d].stream, sizeof(Record), 0);
      reading_ = d;
    }
    const unsigned char *bytes = reader_->next();
    if (bytes == nullptr) {
      cut_ = true; // the file grew shorter since it was measured
      return nullptr;
    }
    done_[d]++;
    memcpy(record, bytes, sizeof *record);
    records_terminate(*record);
    return record;
  }

  void load_codes(size_t from) {
    codes_first_ = from;
    codes_.assign(std::min(DUMP_PHONE_WINDOW, counts[PHONES] - from), NO_CODE);
    Unit_reader entries(phone1->file.stream, static_cast<size_t>(phone1->key_size) + 4, 4);
    while (const unsigned char *entry = entries.next()) {
      int64_t r = static_cast<int64_t>(records_key_number(entry)) - 1;
      if (r >= static_cast<int64_t>(from) && static_cast<size_t>(r) - from < codes_.size())
        codes_[static_cast<size_t>(r) - from] = records_key_number(entry + 4);
    }
  }

  Manuf_record manuf_{};
  Product_record product_{};
  Phone_record phone_{};
  std::unique_ptr<Unit_reader> reader_;
  Data reading_ = MANUFS;
  size_t done_[DATA_COUNT] = {};
  std::vector<int32_t> codes_;
  size_t codes_first_ = 0;
  bool cut_ = false;
};

// Compares what each data file holds with what its readable indexes list,
// reporting every difference as records lost: the count to hand out is
// what both have.
void dump_counts(const fs::path &dir, const Index_file (&indexes)[INDEX_COUNT], Dump_feed *feed,
                 Problems *problems) {
  for (int d = 0; d < DATA_COUNT; d++) {
    int64_t most = most_listed(indexes, d);
    bool any = most >= 0;
    size_t records = feed->counts[d], listed = any ? static_cast<size_t>(most) : 0;
    std::string file = (dir / data_layouts[d].file).string();
    if (any && listed > records)
      problems->add(file + ": error: " + std::to_string(listed - records) + " of the " +
                    std::to_string(listed) + " " + data_layouts[d].noun +
                    " its indexes list are lost (the file holds " + std::to_string(records) + ")");
    if (any && records > listed) {
      problems->add(file + ": error: " + std::to_string(records - listed) + " " +
                    data_layouts[d].noun + " past the " + std::to_string(listed) +
                    " its indexes list are left out");
      feed->counts[d] = listed;
    }
  }
}

} // namespace

int catalogue_dump(const std::string &dir, const std::string &out, Diagnostics *diagnostics) {
  Problems problems{INT32_MAX, 0, diagnostics};
  fs::path path = folder_path(dir);
  Dump_feed feed;
  Index_file indexes[INDEX_COUNT];
  for (int d = 0; d < DATA_COUNT; d++)
    if (open_data(path, static_cast<Data>(d), &feed.data[d], &feed.counts[d], &problems) < 0)
      return -1;
  for (size_t i = 0; i < INDEX_COUNT; i++)
    if (open_index(path, index_layouts[i], &indexes[i], &problems) < 0 && i == PHONE1)
      return -1; // no phone could say whose it is
  dump_counts(path, indexes, &feed, &problems);
  feed.phone1 = &indexes[PHONE1];
  bool partial = problems.count > 0;
  if (source_write(&feed, out, partial, diagnostics) < 0) {
    if (feed.failed())
      diagnostics->error(path.string() + ": error: a data file changed while it was read");
    return -1;
  }
  if (partial)
    diagnostics->error("zorvik-mkdb: what could be read is in " + out +
                       "/*.partial.csv; no whole dump was written");
  return partial ? -1 : 0;
}

// ---------------------------------------------------------------- check

size_t catalogue_check_window = 0;

namespace {

uint64_t key_hash(const unsigned char *key, size_t size) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < size; i++)
    hash = (hash ^ key[i]) * 0x100000001B3ull;
  return hash;
}

// What check keeps of a window of records is a hash of the key each should
// have in each index; this much of it at most, whatever the catalogue's size.
constexpr size_t CHECK_WINDOW_BYTES = 32u << 20;

// Check reads the records in windows and each index once per window of
// its data file, so it holds the same few megabytes at any size: a key
// hash for each record of the window and index, a bit for each record
// listed, the first record of each manufacturer code. Only as many
// records and entries are read as the other files can account for, so a
// file that claims far too much costs no more than one of the right size.
struct Checker {
  fs::path dir;
  Problems *problems;
  In_file data[DATA_COUNT];
  size_t records[DATA_COUNT] = {}; // whole records in each file
  size_t checked[DATA_COUNT] = {}; // of them, the ones read
  Index_file indexes[INDEX_COUNT];
  std::vector<uint32_t> code_record; // code -> first record with it, 0 for none
  bool other_key_layout[INDEX_COUNT] = {};

  // The window of records being checked
  size_t first = 0, last = 0;
  std::vector<uint64_t> key_hashes[INDEX_COUNT]; // of record first + n
  std::vector<bool> seen;                        // by each index in turn

  std::string place(Data d) const { return (dir / data_layouts[d].file).string(); }

  size_t checked_bytes(size_t i) const {
    return static_cast<size_t>(std::min(index_layouts[i].key_checked, indexes[i].key_size));
  }

  bool hashed(size_t i, Data d) const {
    return index_layouts[i].data == d && indexes[i].key_size > 0 && checked_bytes(i) > 0;
  }

  bool known_code(int32_t code) const {
    return code >= 1 && code <= MANUF_CODE_MAX && code_record[static_cast<size_t>(code)] != 0;
  }

  void check_code(uint32_t r, int32_t code) {
    if (code < 1 || code > MANUF_CODE_MAX) {
      problems->add(place(MANUFS) + ": record " + std::to_string(r) + ": code " +
                    std::to_string(code) + " is outside 1 to " + std::to_string(MANUF_CODE_MAX));
      return;
    }
    uint32_t &before = code_record[static_cast<size_t>(code)];
    if (before != 0)
      problems->add(place(MANUFS) + ": records " + std::to_string(before) + " and " +
                    std::to_string(r) + " share the code " + std::to_string(code));
    else
      before = r;
  }

  // The builder reads plain decimals only: never a sign, an infinity or NaN.
  void check_price(uint32_t r, float price) {
    const char *fault = std::isnan(price)     ? "is not a number"
                        : std::isinf(price)   ? "is infinite"
                        : std::signbit(price) ? "is negative"
                                              : nullptr;
    if (fault != nullptr)
      problems->add(place(PRODUCTS) + ": record " + std::to_string(r) + ": price " +
                    std::to_string(price) + " " + fault);
  }

  void check_record(Data d, uint32_t r, const unsigned char *record) {
    if (d == MANUFS)
      check_code(r, as<Manuf_record>(record).code);
    if (d != PRODUCTS)
      return;
    const Product_record &p = as<Product_record>(record);
    if (!known_code(p.manuf_code))
      problems->add(place(PRODUCTS) + ": record " + std::to_string(r) +
                    " names the unknown manufacturer " + std::to_string(p.manuf_code));
    check_price(r, p.price);
  }

  // Reads records first to last - 1 (from 0), checking each and hashing its keys.
  void read_window(Data d) {
    unsigned char key[INDEX_KEY_SIZE_MAX];
    for (size_t i = 0; i < INDEX_COUNT; i++) {
      if (!hashed(i, d)) {
        std::vector<uint64_t>().swap(key_hashes[i]); // another file's: its memory goes back
        continue;
      }
      key_hashes[i].clear();
      key_hashes[i].reserve(last - first);
    }
    size_t size = static_cast<size_t>(data_layouts[d].record_size);
    Unit_reader reader(data[d].stream, size, static_cast<int64_t>(first * size));
    size_t r = first;
    for (const unsigned char *record; r < last && (record = reader.next()) != nullptr; r++) {
      check_record(d, static_cast<uint32_t>(r + 1), record);
      for (size_t i = 0; i < INDEX_COUNT; i++) {
        if (!hashed(i, d))
          continue;
        index_layouts[i].make_key(record, key, indexes[i].key_size);
        key_hashes[i].push_back(key_hash(key, checked_bytes(i)));
      }
    }
    last = r; // a file cut while it is read
  }

  void key_mismatch(size_t i, const std::string &where, int32_t record) {
    if (index_layouts[i].key_ours_only)
      other_key_layout[i] = true;
    else
      problems->add(where + ": key does not match record " + std::to_string(record));
  }

  // One pass over index i: order and record numbers in the first window,
  // and for the records of this window that each is listed once, with its
  // key.
  void check_entries(size_t i, bool first_window) {
    const Index_layout &layout = index_layouts[i];
    Index_file &index = indexes[i];
    std::string path = (dir / layout.file).string();
    size_t count = checked[layout.data];
    seen.assign(last - first, false);
    size_t entry_size = static_cast<size_t>(index.key_size) + 4, bytes = checked_bytes(i);
    std::vector<unsigned char> previous(entry_size);
    Unit_reader reader(index.file.stream, entry_size, 4);
    size_t limit = std::min(index.entries, count), e = 0;
    for (const unsigned char *entry; e < limit && (entry = reader.next()) != nullptr; e++) {
      std::string where = path + ": entry " + std::to_string(e);
      if (first_window && e > 0 &&
          compare_key_bytes(layout.order, previous.data() + 4, entry + 4, index.key_size) > 0)
        problems->add(where + " sorts before the entry ahead of it");
      memcpy(previous.data(), entry, entry_size);
      int32_t record = records_key_number(entry);
      if (record < 1 || static_cast<size_t>(record) > count) {
        if (first_window)
          problems->add(where + ": record number " + std::to_string(record) + " is outside 1 to " +
                        std::to_string(count));
        continue;
      }
      size_t r = static_cast<size_t>(record) - 1;
      if (r < first || r >= last)
        continue;
      if (seen[r - first])
        problems->add(where + ": record " + std::to_string(record) + " is listed twice");
      seen[r - first] = true;
      if (i == PHONE1 && !known_code(records_key_number(entry + 4)))
        problems->add(place(PHONES) + ": record " + std::to_string(record) +
                      " belongs to the unknown manufacturer " +
                      std::to_string(records_key_number(entry + 4)));
      if (bytes > 0 && key_hash(entry + 4, bytes) != key_hashes[i][r - first])
        key_mismatch(i, where, record);
    }
  }

  size_t window_records(Data d) const {
    if (catalogue_check_window > 0)
      return catalogue_check_window;
    size_t hashes = 0;
    for (size_t i = 0; i < INDEX_COUNT; i++)
      hashes += hashed(i, d);
    return CHECK_WINDOW_BYTES / (sizeof(uint64_t) * std::max<size_t>(hashes, 1));
  }

  void check_data(Data d) {
    size_t window = window_records(d);
    for (first = 0;; first = last) {
      size_t end = std::min(checked[d], first + window);
      last = end;
      read_window(d);
      for (size_t i = 0; i < INDEX_COUNT; i++)
        if (index_layouts[i].data == d && indexes[i].key_size > 0)
          check_entries(i, first == 0);
      if (last < end || last >= checked[d])
        break; // the end, or a file cut while it was read
    }
  }

  // Records past what every readable index of the file lists are not
  // read: the entry counts already tell the problem.
  void limit_records() {
    for (int d = 0; d < DATA_COUNT; d++) {
      int64_t listed = most_listed(indexes, d);
      checked[d] = listed >= 0 ? std::min(records[d], static_cast<size_t>(listed)) : records[d];
    }
    for (size_t i = 0; i < INDEX_COUNT; i++) {
      size_t count = records[index_layouts[i].data];
      if (indexes[i].key_size > 0 && indexes[i].entries != count)
        problems->add((dir / index_layouts[i].file).string() + ": " +
                      std::to_string(indexes[i].entries) + " entries for " + std::to_string(count) +
                      " records");
    }
  }

  void run() {
    // Sizes first: a file too short or too long for what it claims is a
    // problem before a byte of it is read.
    for (int d = 0; d < DATA_COUNT; d++)
      open_data(dir, static_cast<Data>(d), &data[d], &records[d], problems);
    for (size_t i = 0; i < INDEX_COUNT; i++)
      open_index(dir, index_layouts[i], &indexes[i], problems);
    limit_records();
    code_record.assign(static_cast<size_t>(MANUF_CODE_MAX) + 1, 0);
    for (int d = 0; d < DATA_COUNT; d++)
      check_data(static_cast<Data>(d));
  }
};

} // namespace

int catalogue_check(const std::string &dir, int max_problems, std::string *summary,
                    Diagnostics *diagnostics) {
  Problems problems{max_problems, 0, diagnostics};
  Checker checker;
  checker.dir = folder_path(dir);
  checker.problems = &problems;
  checker.run();
  if (problems.count > problems.max)
    diagnostics->error("... and " + std::to_string(problems.count - problems.max) +
                       " more problems");
  if (problems.count > 0)
    return -1;
  for (size_t i = 0; i < INDEX_COUNT; i++)
    if (checker.other_key_layout[i])
      diagnostics->note((checker.dir / index_layouts[i].file).string() +
                        ": note: keys of another layout than this builder writes (the "
                        "program does not read them)");
  *summary = checker.dir.string() + ": " + std::to_string(checker.records[MANUFS]) + " " +
             data_layouts[MANUFS].noun + ", " + std::to_string(checker.records[PRODUCTS]) + " " +
             data_layouts[PRODUCTS].noun + ", " + std::to_string(checker.records[PHONES]) + " " +
             data_layouts[PHONES].noun + "; all nine files are consistent";
  return 0;
}
