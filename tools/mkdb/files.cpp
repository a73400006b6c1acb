// The nine catalogue files: made from a Catalogue, written all or nothing,
// read back, and checked against everything the program relies on.
//
// Our key widths are the field widths (a name key holds a whole name), so
// no two different names ever share a key.
#include "tools/mkdb/catalogue.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

enum class Order { text, number };
enum class Data { manufs, products, phones };

struct Data_layout {
  const char *file;
  int32_t record_size;
  const char *noun;  // for the summary
};

constexpr Data_layout data_layouts[] = {
    {"manuf.dat", MANUF_RECORD_SIZE, "manufacturers"},
    {"products.dat", PRODUCT_RECORD_SIZE, "products"},
    {"phones.dat", PHONE_RECORD_SIZE, "phones"},
};

using Key_maker = void (*)(const Catalogue &, size_t, unsigned char *, int32_t);

struct Index_layout {
  const char *file;
  Data data;
  Order order;
  int32_t key_size;      // what we write
  int32_t key_size_min;  // what the program needs to read its keys
  int32_t key_checked;   // leading key bytes the program reads, checked
  Key_maker make_key;    // key of record r (from 0), all key_size bytes
};

void manuf1_key(const Catalogue &c, size_t r, unsigned char *key, int32_t size) {
  key_make_text(key, size, c.manufs[r].name);
}
void manuf2_key(const Catalogue &c, size_t r, unsigned char *key, int32_t size) {
  key_make_text(key, size, c.manufs[r].company_type);
}
void manuf3_key(const Catalogue &c, size_t r, unsigned char *key, int32_t size) {
  key_make_number(key, size, c.manufs[r].code);
}
void prod1_key(const Catalogue &c, size_t r, unsigned char *key, int32_t size) {
  if (key_make_prod1(key, size, c.products[r].manuf_code, c.products[r].name) < 0)
    memset(key, 0, static_cast<size_t>(size));
}
void prod2_key(const Catalogue &c, size_t r, unsigned char *key, int32_t size) {
  key_make_text(key, size, c.products[r].name);
}
void phone1_key(const Catalogue &c, size_t r, unsigned char *key, int32_t size) {
  key_make_number(key, size, phone_manuf_code(c.phones[r]));
}

constexpr int32_t NAME_WIDTH = sizeof(Manuf_record::name) - 1;
constexpr int32_t TYPE_WIDTH = sizeof(Manuf_record::company_type) - 1;
constexpr int32_t PRODUCT_WIDTH = sizeof(Product_record::name) - 1;
constexpr int32_t ALL = INDEX_KEY_SIZE_MAX;

// manuf2 is read by nothing; its keys are ours, so check leaves them alone.
constexpr Index_layout index_layouts[] = {
    {"manuf1.idx", Data::manufs, Order::text, NAME_WIDTH, 1, ALL, manuf1_key},
    {"manuf2.idx", Data::manufs, Order::text, TYPE_WIDTH, 1, 0, manuf2_key},
    {"manuf3.idx", Data::manufs, Order::number, 4, 4, ALL, manuf3_key},
    {"prod1.idx", Data::products, Order::text, PROD1_CODE_COLUMNS + PRODUCT_WIDTH,
     PROD1_CODE_COLUMNS, PROD1_CODE_COLUMNS, prod1_key},
    {"prod2.idx", Data::products, Order::text, PRODUCT_WIDTH, 1, ALL, prod2_key},
    {"phone1.idx", Data::phones, Order::number, 4, 4, 4, phone1_key},
};
constexpr size_t PHONE1 = 5;

size_t record_count(const Catalogue &c, Data data) {
  return data == Data::manufs ? c.manufs.size()
         : data == Data::products ? c.products.size()
                                  : c.phones.size();
}

void append_int32(std::string *bytes, int32_t value) {
  unsigned char le[4];
  key_make_number(le, 4, value);
  bytes->append(reinterpret_cast<char *>(le), 4);
}

int compare_key_bytes(Order order, const unsigned char *ka, const unsigned char *kb,
                      int32_t size) {
  if (order == Order::text)
    return key_compare_text(ka, kb, size);
  int32_t na = key_number(ka), nb = key_number(kb);
  return na < nb ? -1 : na > nb;
}

int compare_keys(Order order, const std::string &a, const std::string &b) {
  return compare_key_bytes(order, reinterpret_cast<const unsigned char *>(a.data()),
                           reinterpret_cast<const unsigned char *>(b.data()),
                           static_cast<int32_t>(std::min(a.size(), b.size())));
}

std::string make_key(const Catalogue &c, const Index_layout &layout, size_t r, int32_t size) {
  std::string key(static_cast<size_t>(size), '\0');
  layout.make_key(c, r, reinterpret_cast<unsigned char *>(key.data()), size);
  return key;
}

struct Entry {
  int32_t record;  // from 1
  std::string key;
};

// Sorted as the program compares keys; equal keys keep the record order.
// The keys are made once into one block and the record numbers sorted by
// them, so millions of products need no allocation per key.
std::string index_image(const Catalogue &c, const Index_layout &layout) {
  const size_t count = record_count(c, layout.data), size = static_cast<size_t>(layout.key_size);
  std::vector<unsigned char> keys(count * size);
  for (size_t r = 0; r < count; r++)
    layout.make_key(c, r, keys.data() + r * size, layout.key_size);
  std::vector<size_t> order(count);
  for (size_t r = 0; r < count; r++)
    order[r] = r;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return compare_key_bytes(layout.order, keys.data() + a * size, keys.data() + b * size,
                             layout.key_size) < 0;
  });
  std::string bytes;
  bytes.reserve(4 + count * (size + 4));
  append_int32(&bytes, layout.key_size);
  for (size_t r : order) {
    append_int32(&bytes, static_cast<int32_t>(r + 1));
    bytes.append(reinterpret_cast<const char *>(keys.data() + r * size), size);
  }
  return bytes;
}

template <class Record> std::string data_image(const std::vector<Record> &records) {
  return std::string(reinterpret_cast<const char *>(records.data()),
                     records.size() * sizeof(Record));
}

// The nine files, data files first: each is made just before it is written,
// so only one is held in memory at a time.
constexpr size_t FILE_COUNT = std::size(data_layouts) + std::size(index_layouts);

const char *file_name(size_t i) {
  return i < std::size(data_layouts) ? data_layouts[i].file
                                   : index_layouts[i - std::size(data_layouts)].file;
}

std::string file_bytes(const Catalogue &c, size_t i) {
  switch (i) {
  case 0: return data_image(c.manufs);
  case 1: return data_image(c.products);
  case 2: return data_image(c.phones);
  default: return index_image(c, index_layouts[i - std::size(data_layouts)]);
  }
}

int write_bytes(const fs::path &path, const std::string &bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return file ? 0 : -1;
}

int read_bytes(const fs::path &path, std::string *bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return -1;
  std::ostringstream contents;
  contents << file.rdbuf();
  *bytes = contents.str();
  return file.bad() ? -1 : 0;
}

// The folder itself, whatever separators or dots its name ends with.
fs::path folder_path(const std::string &dir) {
  fs::path path = fs::absolute(fs::path(dir)).lexically_normal();
  return path.has_filename() ? path : path.parent_path();
}

// A new empty folder in the same parent as out, so renames stay on one
// file system and are atomic; empty on failure.
fs::path make_staging_folder(const fs::path &out) {
  std::string name = (out.parent_path() / ("." + out.filename().string() + ".mkdb-XXXXXX")).string();
  if (!mkdtemp(name.data()))
    return {};
  return name;
}

std::string failure(const fs::path &path, const char *what) {
  return path.string() + ": error: cannot " + what + ": " + strerror(errno);
}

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

struct Index_file {
  int32_t key_size = 0;
  std::vector<Entry> entries;
};

// The entries of an index file, or -1 (after a problem) when its header
// leaves no way to read them. A trailing partial entry is a problem too.
int parse_index(const std::string &bytes, const Index_layout &layout, const std::string &path,
                Index_file *index, Problems *problems) {
  if (bytes.size() < 4) {
    problems->add(path + ": shorter than its 4-byte header");
    return -1;
  }
  int32_t size = key_number(reinterpret_cast<const unsigned char *>(bytes.data()));
  if (size < INDEX_KEY_SIZE_MIN || size > INDEX_KEY_SIZE_MAX || size < layout.key_size_min) {
    problems->add(path + ": key size " + std::to_string(size) + " is outside " +
                  std::to_string(std::max(INDEX_KEY_SIZE_MIN, layout.key_size_min)) + " to " +
                  std::to_string(INDEX_KEY_SIZE_MAX));
    return -1;
  }
  size_t entry_size = static_cast<size_t>(size) + 4;
  if ((bytes.size() - 4) % entry_size != 0)
    problems->add(path + ": " + std::to_string((bytes.size() - 4) % entry_size) +
                  " bytes of a partial entry at the end");
  index->key_size = size;
  for (size_t at = 4; at + entry_size <= bytes.size(); at += entry_size)
    index->entries.push_back(
        {key_number(reinterpret_cast<const unsigned char *>(bytes.data() + at)),
         bytes.substr(at + 4, static_cast<size_t>(size))});
  return 0;
}

template <class Record>
void parse_records(const std::string &bytes, std::vector<Record> *records) {
  records->resize(bytes.size() / sizeof(Record));
  if (records->empty())  // data() may then be null, which memcpy must not get
    return;
  memcpy(records->data(), bytes.data(), records->size() * sizeof(Record));
  for (Record &record : *records)
    record_terminate(record);
}

// Data files into records; 0, or -1 (after problems) when one is unreadable.
int load_data(const fs::path &dir, Catalogue *c, Problems *problems) {
  std::string bytes[3];
  int result = 0;
  for (int d = 0; d < 3; d++) {
    const Data_layout &layout = data_layouts[d];
    fs::path path = dir / layout.file;
    if (read_bytes(path, &bytes[d]) < 0) {
      problems->add(failure(path, "read it"));
      result = -1;
    } else if (bytes[d].size() % static_cast<size_t>(layout.record_size) != 0) {
      problems->add(path.string() + ": " +
                    std::to_string(bytes[d].size() % static_cast<size_t>(layout.record_size)) +
                    " bytes of a partial record at the end");
    }
  }
  parse_records(bytes[0], &c->manufs);
  parse_records(bytes[1], &c->products);
  parse_records(bytes[2], &c->phones);
  return result;
}

int load_index(const fs::path &dir, const Index_layout &layout, Index_file *index,
               Problems *problems) {
  fs::path path = dir / layout.file;
  std::string bytes;
  if (read_bytes(path, &bytes) < 0) {
    problems->add(failure(path, "read it"));
    return -1;
  }
  return parse_index(bytes, layout, path.string(), index, problems);
}

// Gives each phone the code of its phone1 entry (record numbers already
// known to be in range).
void take_phone_codes(const Index_file &phone1, Catalogue *c) {
  for (const Entry &entry : phone1.entries)
    if (entry.record >= 1 && static_cast<size_t>(entry.record) <= c->phones.size())
      phone_set_manuf_code(c->phones[static_cast<size_t>(entry.record) - 1],
                           key_number(reinterpret_cast<const unsigned char *>(entry.key.data())));
}

void check_entries(const Catalogue &c, const Index_layout &layout, const Index_file &index,
                   const std::string &path, Problems *problems) {
  size_t records = record_count(c, layout.data);
  if (index.entries.size() != records)
    problems->add(path + ": " + std::to_string(index.entries.size()) + " entries for " +
                  std::to_string(records) + " records");
  std::vector<bool> seen(records);
  size_t checked = static_cast<size_t>(std::min(layout.key_checked, index.key_size));
  for (size_t i = 0; i < index.entries.size(); i++) {
    const Entry &entry = index.entries[i];
    std::string place = path + ": entry " + std::to_string(i);
    if (i > 0 && compare_keys(layout.order, index.entries[i - 1].key, entry.key) > 0)
      problems->add(place + " sorts before the entry ahead of it");
    if (entry.record < 1 || static_cast<size_t>(entry.record) > records) {
      problems->add(place + ": record number " + std::to_string(entry.record) +
                    " is outside 1 to " + std::to_string(records));
      continue;
    }
    size_t r = static_cast<size_t>(entry.record) - 1;
    if (seen[r])
      problems->add(place + ": record " + std::to_string(entry.record) + " is listed twice");
    seen[r] = true;
    if (make_key(c, layout, r, index.key_size).compare(0, checked, entry.key, 0, checked) != 0)
      problems->add(place + ": key does not match record " + std::to_string(entry.record));
  }
}

// Every product and every further phone names an existing manufacturer,
// and no two manufacturers share a code. (Codes are copied out of the packed
// records before they meet a reference: the fields are not aligned.)
void check_links(const Catalogue &c, const std::string &dir, bool phones_known,
                 Problems *problems) {
  std::map<int32_t, size_t> codes;
  for (size_t r = 0; r < c.manufs.size(); r++) {
    auto [first, added] = codes.emplace(int32_t{c.manufs[r].code}, r + 1);
    if (!added)
      problems->add(dir + "/manuf.dat: records " + std::to_string(first->second) + " and " +
                    std::to_string(r + 1) + " share the code " +
                    std::to_string(c.manufs[r].code));
  }
  for (size_t r = 0; r < c.products.size(); r++)
    if (!codes.count(int32_t{c.products[r].manuf_code}))
      problems->add(dir + "/products.dat: record " + std::to_string(r + 1) +
                    " names the unknown manufacturer " +
                    std::to_string(c.products[r].manuf_code));
  for (size_t r = 0; phones_known && r < c.phones.size(); r++)
    if (!codes.count(phone_manuf_code(c.phones[r])))
      problems->add(dir + "/phones.dat: record " + std::to_string(r + 1) +
                    " belongs to the unknown manufacturer " +
                    std::to_string(phone_manuf_code(c.phones[r])));
}

} // namespace

int catalogue_write(const Catalogue &catalogue, const std::string &dir,
                    Diagnostics *diagnostics) {
  fs::path out = folder_path(dir);
  std::error_code error;
  fs::create_directories(out, error);
  if (error) {
    diagnostics->error(out.string() + ": error: cannot make the folder: " + error.message());
    return -1;
  }
  fs::path staging = make_staging_folder(out);
  if (staging.empty()) {
    diagnostics->error(failure(out.parent_path(), "make a folder in it"));
    return -1;
  }
  for (size_t i = 0; i < FILE_COUNT; i++) {
    if (write_bytes(staging / file_name(i), file_bytes(catalogue, i)) < 0) {
      diagnostics->error(failure(staging / file_name(i), "write it"));
      fs::remove_all(staging, error);
      return -1;
    }
  }
  int result = 0;
  for (size_t i = 0; i < FILE_COUNT; i++) {
    if (rename((staging / file_name(i)).c_str(), (out / file_name(i)).c_str()) != 0) {
      diagnostics->error(failure(out / file_name(i), "put it in place"));
      result = -1;
    }
  }
  fs::remove_all(staging, error);
  return result;
}

int catalogue_load(const std::string &dir, Catalogue *catalogue, Diagnostics *diagnostics) {
  Problems problems{INT32_MAX, 0, diagnostics};
  Index_file phone1;
  fs::path path = folder_path(dir);
  if (load_data(path, catalogue, &problems) < 0 ||
      load_index(path, index_layouts[PHONE1], &phone1, &problems) < 0)
    return -1;
  take_phone_codes(phone1, catalogue);
  return 0;
}

int catalogue_check(const std::string &dir, int max_problems, std::string *summary,
                    Diagnostics *diagnostics) {
  Problems problems{max_problems, 0, diagnostics};
  Catalogue c;
  fs::path path = folder_path(dir);
  load_data(path, &c, &problems);
  Index_file indexes[std::size(index_layouts)];
  for (size_t i = 0; i < std::size(index_layouts); i++)
    load_index(path, index_layouts[i], &indexes[i], &problems);
  take_phone_codes(indexes[PHONE1], &c);
  for (size_t i = 0; i < std::size(index_layouts); i++)
    if (indexes[i].key_size > 0)
      check_entries(c, index_layouts[i], indexes[i], (path / index_layouts[i].file).string(),
                    &problems);
  check_links(c, path.string(), indexes[PHONE1].key_size > 0, &problems);
  if (problems.count > problems.max)
    diagnostics->error("... and " + std::to_string(problems.count - problems.max) +
                       " more problems");
  if (problems.count > 0)
    return -1;
  *summary = path.string() + ": " + std::to_string(c.manufs.size()) + " " +
             data_layouts[0].noun + ", " + std::to_string(c.products.size()) + " " +
             data_layouts[1].noun + ", " + std::to_string(c.phones.size()) + " " +
             data_layouts[2].noun + "; all nine files are consistent";
  return 0;
}
