#include "db/index.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>

#include "db/records.h"

// Positions stay well inside 32 bits even when the window reaches past them.
constexpr int64_t INDEX_COUNT_MAX = INT32_MAX - INDEX_CACHE_ENTRIES;

// Bytes kept zero after the current entry: one ends the key as a text, and
// three more let a key shorter than 4 bytes be read as a number.
constexpr int32_t ENTRY_SLACK = 4;

Index::Index()
    : count(0), position(0), key_size(0), key(nullptr), entry(nullptr), entry_size(0),
      cache_first(-1), cache_last(-1), cache(nullptr), last_number(0), last_position(-1),
      cache_entries(0), numbers_lowest(0), numbers_highest(0), numbers_length(-1),
      numbers_changed(-1), open_warning(nullptr) {}

Index::~Index() { close(); }

void Index::forget_window() {
  cache_first = cache_last = -1;
  cache_entries = 0;
}

void Index::close() {
  if (stream != nullptr)
    fclose(stream);
  stream = nullptr;
  free(entry);
  free(cache);
  entry = cache = key = nullptr;
  count = position = key_size = entry_size = 0;
  last_position = -1;
  numbers_length = -1;
  forget_window();
}

int16_t Index::fail_open(const char *warning) {
  open_warning = warning;
  db_warn(warning);
  close();
  return -1;
}

int16_t Index::open(const char *name) {
  // data_path is overwritten by the next name built: open from a copy.
  std::string own_path = data_path_build(name, ".idx");
  return open_path(own_path.c_str());
}

int16_t Index::open_path(const char *path) { return open_at(AT_FDCWD, path); }

int16_t Index::open_at(int folder, const char *name) {
  close();
  FILE *opened = file_open_regular_at(folder, name);
  open_error = opened == nullptr ? errno : 0;
  // "openinig" is kept as the catalogue program has always printed it: users'
  // scripts and notes quote it.
  if (opened == nullptr)
    return fail_open("Index::open: Problem openinig index file");
  errno = 0; // a later warning must not show a stale system error
  return open_stream(opened);
}

int16_t Index::open_stream(FILE *opened) {
  close();
  open_warning = nullptr;
  stream = opened;
  unsigned char header[4];
  if (read_at(0, header, sizeof header) != sizeof header)
    return fail_open("Index::open: illegal key size");
  int32_t size = records_key_number(header);
  if (size < INDEX_KEY_SIZE_MIN || size > INDEX_KEY_SIZE_MAX)
    return fail_open("Index::open: illegal key size");
  key_size = size;
  entry_size = key_size + 4;
  entry = static_cast<char *>(calloc(static_cast<size_t>(entry_size + ENTRY_SLACK), 1));
  if (entry == nullptr)
    return fail_open("Index::open: unable to allocate entry buffer");
  key = entry + 4;
  int64_t entries = (length() - 4) / entry_size;
  cache = static_cast<char *>(malloc(static_cast<size_t>(INDEX_CACHE_ENTRIES * entry_size)));
  if (cache == nullptr)
    return fail_open("Index::open: unable to allocate cache buffer");
  count = static_cast<int32_t>(std::clamp<int64_t>(entries, 0, INDEX_COUNT_MAX));
  position = 0;
  return 0;
}

bool Index::load_window(Index_position p) {
  int64_t first, last;
  if (cache_last >= p) { // back: p ends the window
    first = std::max<int64_t>(p - (INDEX_CACHE_ENTRIES - 1), 0);
    last = std::min<int64_t>(first + INDEX_CACHE_ENTRIES - 1, count - 1);
  } else { // forward, or the first load: p starts it
    last = std::min<int64_t>(int64_t{p} + INDEX_CACHE_ENTRIES - 1, count - 1);
    first = std::max<int64_t>(last - (INDEX_CACHE_ENTRIES - 1), 0);
  }
  size_t got =
      read_at(4 + first * entry_size, cache, static_cast<size_t>(INDEX_CACHE_ENTRIES * entry_size));
  if (got == 0) {
    forget_window();
    return false;
  }
  cache_first = static_cast<int32_t>(first);
  cache_last = static_cast<int32_t>(last);
  cache_entries = static_cast<int32_t>(got / static_cast<size_t>(entry_size));
  return true;
}

// Entry p becomes current; false (nothing changed) when it cannot be read.
bool Index::load(Index_position p, bool use_cache) {
  if (p < 0 || p >= count)
    return false;
  size_t size = static_cast<size_t>(entry_size);
  if (use_cache) {
    bool in_window = cache_first <= p && p <= cache_last;
    if (!in_window && !load_window(p))
      return false;
    if (p - cache_first >= cache_entries) // the file is shorter than it was
      return false;
    memcpy(entry, cache + static_cast<size_t>(p - cache_first) * size, size);
  } else {
    unsigned char buffer[INDEX_KEY_SIZE_MAX + 4];
    if (read_at(4 + int64_t{p} * entry_size, buffer, size) != size)
      return false;
    memcpy(entry, buffer, size);
  }
  position = p;
  return true;
}

Record_number Index::record_number() const {
  return records_key_number(reinterpret_cast<const unsigned char *>(entry));
}

Record_number Index::get(int32_t mode, int16_t use_cache) {
  Index_position p;
  switch (mode) {
  case INDEX_FIRST: p = 0; break;
  case INDEX_LAST: p = count - 1; break;
  case INDEX_NEXT: p = position + 1; break;
  case INDEX_PREVIOUS: p = position - 1; break;
  case INDEX_CURRENT: p = position; break;
  default: db_warn("Index::get: Illegal mode"); return -1;
  }
  return load(p, use_cache != 0) ? record_number() : -1;
}

Record_number Index::pos_set(Index_position p) {
  if (p < 0 || p >= count) {
    db_warn("Index::pos_set: Illegal position requested");
    return -1;
  }
  return load(p, true) ? record_number() : -1;
}

Record_number Index::stand(Index_position p, const unsigned char *entries, int32_t available) {
  if (p < 0 || p >= count || available <= 0)
    return pos_set(p);
  int32_t held = std::min({available, INDEX_CACHE_ENTRIES, count - p});
  memcpy(cache, entries, static_cast<size_t>(held) * static_cast<size_t>(entry_size));
  cache_first = p;
  cache_last = p + held - 1;
  cache_entries = held;
  return load(p, true) ? record_number() : -1;
}

void Index::numbers_note(int32_t lowest, int32_t highest) {
  numbers_lowest = lowest;
  numbers_highest = highest;
  numbers_changed = changed();
  numbers_length = numbers_changed >= 0 ? length() : -1; // no time, no note
}

bool Index::numbers_noted() {
  return numbers_length >= 0 && numbers_length == length() && numbers_changed == changed();
}

bool Index::numbers_within(int32_t highest) {
  return numbers_lowest >= 1 && numbers_highest <= highest && numbers_noted();
}

int Index::compare_text(const unsigned char *sought) const {
  // key_size + 1: the zero after the key ends every comparison.
  return records_key_compare_text(sought, reinterpret_cast<const unsigned char *>(key),
                                  key_size + 1);
}

// The halving search shared by both finds: probes entries count/2,
// count/2 +- count/4, ... (all within 1 to count - 1) until compare()
// reports equality. With fewer than 2 entries nothing is probed and the
// current entry is read instead, so the corrections compare a real key.
// false after the warning when an entry could not be read.
template <typename Compare> bool Index::halve(Compare compare) {
  if (count < 2) {
    if (load(position, true))
      return true;
    db_warn("Index::find: Position out of bounds");
    return false;
  }
  int32_t step = count, p = 0, direction = 1;
  while (step > 1) {
    step /= 2;
    p += direction * step;
    if (pos_set(p) == -1) {
      db_warn("Index::find: Position out of bounds");
      return false;
    }
    int order = compare();
    if (order == 0)
      break;
    direction = order < 0 ? -1 : 1;
  }
  return true;
}

Record_number Index::find(const char *text) {
  if (count == 0)
    return -1;
  if (text == nullptr)
    text = "";
  char trimmed[INDEX_FIND_TEXT_MAX + 1];
  size_t length = strnlen(text, INDEX_FIND_TEXT_MAX);
  while (length > 0 && strchr(" \t\n\v\f\r", text[length - 1]) != nullptr)
    length--;
  memcpy(trimmed, text, length);
  trimmed[length] = '\0';
  unsigned char sought[INDEX_FIND_TEXT_MAX + 1];
  records_key_make_text(sought, sizeof sought, trimmed);

  if (!halve([&] { return compare_text(sought); }))
    return -1;
  while (compare_text(sought) < 0 && load(position - 1, true)) {}
  while (compare_text(sought) > 0 && load(position + 1, true)) {}
  return get(INDEX_CURRENT, 1);
}

int32_t Index::find(int32_t number) {
  if (count == 0)
    return -1;
  if (last_position == position && last_number == number)
    return 0;
  auto current_number = [&] {
    return records_key_number(reinterpret_cast<const unsigned char *>(key));
  };
  auto compare = [&] {
    last_number = current_number();
    return number < last_number ? -1 : number > last_number ? 1 : 0;
  };
  last_position = -1;
  if (!halve(compare))
    return -1;
  last_number = current_number();
  while (number < last_number && load(position - 1, true))
    last_number = current_number();
  while (number > last_number && load(position + 1, true))
    last_number = current_number();
  last_position = position;
  return number == last_number ? 0 : -1;
}

// Walks over an index

bool index_step(Index &index, int32_t mode) {
  Index_position before = index.position;
  index.get(mode, 1);
  return index.position != before;
}

// The current key of index compared with the first length bytes of text:
// <0, 0 (it begins with the text), >0; in the index's own byte order.
static int key_against(const Index &index, const char *text, int length) {
  for (int i = 0; i < length; i++) {
    unsigned char key = i < index.key_size ? static_cast<unsigned char>(index.key[i]) : 0;
    unsigned char wanted = static_cast<unsigned char>(text[i]);
    if (key != wanted)
      return key < wanted ? -1 : 1;
  }
  return 0;
}

// The first position whose key is above text (above set) or not below it,
// count when there is none. An entry that cannot be read counts as below,
// so the halving still ends, on an entry after it.
static Index_position halve_to(Index &index, const char *text, bool above) {
  int length = static_cast<int>(strlen(text));
  Index_position low = 0, high = index.count;
  while (low < high) {
    Index_position middle = low + (high - low) / 2;
    index.pos_set(middle);
    int order = index.position == middle ? key_against(index, text, length) : -1;
    if (order < 0 || (above && order == 0))
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

Index_position index_first_from(Index &index, const char *text) {
  if (index.count == 0)
    return -1;
  index.pos_set(std::min(halve_to(index, text, false), index.count - 1));
  return index.position;
}

Index_position index_first_above(Index &index, const char *text) {
  return index.count == 0 ? 0 : halve_to(index, text, true);
}

Index_position index_find_first(Index &index, const char *text) {
  char sought[INDEX_FIND_TEXT_MAX + 1];
  snprintf(sought, sizeof sought, "%s", text);
  index_key_cut(index, sought);
  size_t length = strlen(sought);
  while (length > 0 && strchr(" \t\n\v\f\r", sought[length - 1]) != nullptr)
    sought[--length] = '\0';
  for (char *c = sought; *c != '\0'; c++)
    *c = records_key_upper(*c);
  return index_first_from(index, sought);
}

char *index_key_cut(const Index &index, char *text) {
  if (index.key_size >= 0 && strlen(text) > static_cast<size_t>(index.key_size))
    text[index.key_size] = '\0';
  return text;
}

int32_t index_entries(Index &index, Index_position first, int32_t count, unsigned char *entries) {
  if (first < 0 || count <= 0 || first >= index.count)
    return 0;
  count = std::min(count, index.count - first);
  size_t size = static_cast<size_t>(index.entry_size);
  return static_cast<int32_t>(index.read_at(4 + int64_t{first} * index.entry_size, entries,
                                            static_cast<size_t>(count) * size) /
                              size);
}

// Fences

namespace {

constexpr size_t FENCE_READ_BYTES = 1 << 20;

int32_t entry_number(const unsigned char *entry) { return records_key_number(entry + 4); }

} // namespace

bool index_fence_build(Index &index, Index_fence &fence) {
  if (fence.of == &index)
    return !fence.numbers.empty();
  fence.of = &index;
  fence.numbers.clear();
  size_t samples =
      (static_cast<size_t>(index.count) + INDEX_CACHE_ENTRIES - 1) / INDEX_CACHE_ENTRIES;
  if (index.count == 0 || index.key_size < 4 || samples > INDEX_FENCE_MAX)
    return false;
  size_t size = static_cast<size_t>(index.entry_size);
  size_t per_read =
      std::max<size_t>(FENCE_READ_BYTES / size / INDEX_CACHE_ENTRIES, 1) * INDEX_CACHE_ENTRIES;
  std::vector<unsigned char> buffer(per_read * size);
  for (int64_t first = 0; first < index.count; first += static_cast<int64_t>(per_read)) {
    size_t wanted = std::min<size_t>(per_read, static_cast<size_t>(index.count - first));
    size_t got = index.read_at(4 + first * index.entry_size, buffer.data(), wanted * size) / size;
    for (size_t i = 0; i < got; i += INDEX_CACHE_ENTRIES)
      fence.numbers.push_back(entry_number(&buffer[i * size]));
    if (got < wanted) { // shorter than its count says: no fence
      fence.numbers.clear();
      return false;
    }
  }
  return true;
}

Record_number index_fence_find(Index &index, Index_fence &fence, int32_t number) {
  if (!index_fence_build(index, fence))
    return index.find(number) == 0 ? index.get(INDEX_CURRENT, 1) : -1;
  auto above = std::upper_bound(fence.numbers.begin(), fence.numbers.end(), number);
  if (above == fence.numbers.begin())
    return -1;
  int64_t first = (above - fence.numbers.begin() - 1) * int64_t{INDEX_CACHE_ENTRIES};
  size_t size = static_cast<size_t>(index.entry_size);
  size_t span = std::min<size_t>(INDEX_CACHE_ENTRIES, static_cast<size_t>(index.count - first));
  unsigned char buffer[INDEX_CACHE_ENTRIES * (INDEX_KEY_SIZE_MAX + 4)];
  size_t got = index.read_at(4 + first * index.entry_size, buffer, span * size) / size;
  for (size_t i = 0; i < got; i++) {
    int32_t key = entry_number(&buffer[i * size]);
    if (key == number)
      return records_key_number(&buffer[i * size]);
    if (key > number)
      break;
  }
  return -1;
}
