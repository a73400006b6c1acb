// Key index files: sorted entries of a key and a record number, stepped
// through in key order and searched by key text or by number.
//
// Every browse order and every find of the catalogue goes through one of six
// indexes (db/records.h says which keys they hold). An Index keeps a window
// of INDEX_CACHE_ENTRIES consecutive entries in memory: after a move forward
// the next 49 steps forward, and after a move back the next 49 steps back,
// are served without reading the file. The current entry is copied into
// `entry`, whose extra trailing zero bytes let `key` be read as a text and
// its first 4 bytes as a number whatever the key size.
//
// Index file (manuf1.idx ... phone1.idx), little-endian
//   OFFSET           SIZE  CONTENT
//   0                4     key size K, signed 32-bit, 1 to 200
//   4 + i x (K + 4)  4     entry i: record number (from 1), signed 32-bit
//   8 + i x (K + 4)  K     entry i: key bytes
// Entries are in ascending key order; a trailing partial entry is ignored.
// Text keys compare as unsigned bytes up to the first NUL (or all K bytes),
// number keys as the first 4 key bytes, signed.
//
// The file is untrusted: any header, length or order gives a warning, a -1
// or a wrong-but-bounded answer, never a read outside the buffers or a loop
// that does not end (every walk moves one way over at most count entries).
#pragma once

#include <cstdint>
#include <vector>

#include "db/dfile.h"

// The number of an entry in its index: 0 for the first, in key order. Not a
// record number (db/dfile.h): entry p carries the number of some record.
typedef int32_t Index_position;

constexpr int32_t INDEX_CACHE_ENTRIES = 50;
constexpr int32_t INDEX_FIND_TEXT_MAX = 79; // a sought text is cut to this

// Get modes
enum : int32_t {
  INDEX_FIRST = 0,
  INDEX_LAST = 1,
  INDEX_NEXT = 2,
  INDEX_PREVIOUS = 3,
  INDEX_CURRENT = 4,
};

class Index : public File {
public:
  int32_t count;                // number of entries
  Index_position position;      // the current entry (the last read)
  int32_t key_size;             // K, from the file header
  char *key;                    // the key of the current entry, inside entry
  char *entry;                  // the current entry, then at least 4 zero bytes
  int32_t entry_size;           // K + 4
  Index_position cache_first;   // first entry of the window, -1 when empty
  Index_position cache_last;    // last entry the window covers, -1 when empty
  char *cache;                  // INDEX_CACHE_ENTRIES x entry_size bytes
  int32_t last_number;          // number key on which the last number find ended
  Index_position last_position; // its position, -1 while no number find ended
  int32_t cache_entries;        // whole entries the last window read brought in
  // The lowest and highest record number the entries name, as a look at
  // every one found them (numbers_note), and the file's length and time of
  // writing then; numbers_length -1 while none was noted.
  int32_t numbers_lowest, numbers_highest;
  int64_t numbers_length, numbers_changed;
  const char *open_warning; // the warning of the last open that failed, or null

  Index();           // closed: no stream, count 0, window empty
  ~Index() override; // close

  // Opening and closing
  // name + ".idx" from the program's directory: 0, or -1 after a warning
  // (open_warning is its text; open_error the system's error, or 0 for a
  // file that opened but is no index).
  int16_t open(const char *name);
  // The same for a full path name, for the file name in the folder open as
  // folder (file_open_regular_at), or for a stream opened by the caller
  // (fuzz targets read from memory); the index owns the stream either way.
  int16_t open_path(const char *path);
  int16_t open_at(int folder, const char *name);
  int16_t open_stream(FILE *stream);
  // Closes the stream, frees the buffers, count 0, window empty.
  void close();

  // Stepping
  // The entry selected by mode (INDEX_FIRST ... INDEX_CURRENT) becomes
  // current, through the window when use_cache is non-zero: its record
  // number, or -1 (no such entry, empty index, unreadable; a warning for a
  // bad mode). A failed get changes nothing.
  Record_number get(int32_t mode, int16_t use_cache);
  // Entry p becomes current: its record number, or -1 (after a warning when
  // p is outside 0 to count - 1).
  Record_number pos_set(Index_position p);
  // The same from entries already read (index_entries): entries holds
  // entry p and the available - 1 after it; the window is filled from them
  // without a read.
  Record_number stand(Index_position p, const unsigned char *entries, int32_t available);

  // What the entries name
  // Notes lowest and highest as the record numbers of all the entries, for
  // the file as it is now.
  void numbers_note(int32_t lowest, int32_t highest);
  // Whether a note holds for the file as it still is: false when nothing
  // was noted, or the file was written or changed its length since.
  bool numbers_noted();
  // Whether every entry names a record from 1 to highest, as noted for the
  // file as it still is: false when no note holds.
  bool numbers_within(int32_t highest);

  // Finding
  // Stands on the first entry whose key is not below text (cut to 79
  // characters, trailing blanks removed, a-z upper-cased), or on the last
  // entry; among equal keys on any one of them. Its record number, or -1
  // (empty index, or a warning when a probe could not be read).
  Record_number find(const char *text);
  // Stands on an entry whose number key equals number when there is one:
  // 0 then, else -1. Asked again for the number it stands on, answers at
  // once without reading.
  int32_t find(int32_t number);

private:
  bool load(Index_position p, bool use_cache);
  bool load_window(Index_position p);
  template <typename Compare> bool halve(Compare compare);
  int compare_text(const unsigned char *sought) const;
  Record_number record_number() const;
  void forget_window();
  int16_t fail_open(const char *warning);
};

// Walks over an index
// Moves index one entry by mode (INDEX_NEXT or INDEX_PREVIOUS): whether it
// moved.
bool index_step(Index &index, int32_t mode);
// Stands index on the first entry that is not below text (taken as it is:
// upper case, trailing blanks count), even inside a run of equal keys; on
// the last entry when all are below. Its position, or -1 for an empty index.
// Halves over positions, so a run of any length costs about log2(count)
// reads.
Index_position index_first_from(Index &index, const char *text);
// The position of the first entry whose key does not begin with text and
// is above it (count when there is none); the index stands where the
// halving ended.
Index_position index_first_above(Index &index, const char *text);
// A find by what the user typed: text as a find takes it (cut to 79
// characters and to the key size, trailing blanks dropped, a-z
// upper-cased), then index_first_from.
Index_position index_find_first(Index &index, const char *text);
// Cuts text to the key size of index: a key holds no more of a name, so a
// longer name would be sought past its own entries. Returns text.
char *index_key_cut(const Index &index, char *text);

// Up to count whole entries from entry first (entry_size bytes each, as the
// file holds them) into entries, in one read and without moving the index:
// how many could be read (fewer at the end of the index or of a file
// shorter than its count).
int32_t index_entries(Index &index, Index_position first, int32_t count, unsigned char *entries);

// Fences: finds by number in about one read
// The number key of every INDEX_CACHE_ENTRIES-th entry of a number index
// (manuf3, phone1), held in memory, so that a find looks up the span of its
// number and reads only that span: one read instead of a halving's probes.
// Built by one sequential read of the index. Bounded: an index that would
// need more than INDEX_FENCE_MAX samples gets none, and its finds halve.
constexpr size_t INDEX_FENCE_MAX = 65536;

struct Index_fence {
  const Index *of = nullptr;    // the index sampled, or null: none built yet
  std::vector<int32_t> numbers; // the number keys of entries 0, 50, 100, ...
};

// Samples index into fence (once per index): whether it holds a sample.
bool index_fence_build(Index &index, Index_fence &fence);
// The record number of an entry whose number key is number, or -1: through
// the fence when index has one (the index does not move then), else by
// Index::find (the index stands where the find ended).
Record_number index_fence_find(Index &index, Index_fence &fence, int32_t number);
