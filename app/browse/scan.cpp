#include "app/browse/scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "app/dialog/error.h"
#include "app/dialog/progress.h"
#include "app/dialog/search.h"

namespace {

constexpr int64_t TICK_ENTRIES = 4096; // entries between progress ticks
constexpr int32_t EMIT_BATCH = 16384;  // record numbers read at once

} // namespace

int32_t Search_scan::next(const Scan_source &source, bool first) {
  if (first) {
    marks.clear();
    readable = results = 0;
    walk_reads = 0;
    passed = stopped = pass_refused = false;
  }
  if (stopped)
    return SEARCH_STOPPED;
  Index &index = *source.order;
  if (index.count == 0)
    return SEARCH_END;
  if (first)
    index.get(INDEX_FIRST, 1);
  else if (!index_step(index, INDEX_NEXT))
    return SEARCH_END;
  int32_t record = passed ? emit(source) : walk(source);
  if (record >= 0)
    results++;
  return record;
}

int32_t Search_scan::matched() const {
  if (!passed)
    return -1;
  int64_t count = 0;
  for (uint64_t word : marks)
    count += std::popcount(word);
  return static_cast<int32_t>(count);
}

// In name order from the current entry, reading each record where it lies.
int32_t Search_scan::walk(const Scan_source &source) {
  Index &index = *source.order;
  for (int64_t visited = 1;; visited++) {
    if (walk_reads > walk_reads_free + SCAN_READS_PER_RESULT * results && !passed &&
        !pass_refused) {
      if (pass(source))
        return emit(source);
      if (stopped)
        return SEARCH_STOPPED;
    }
    int32_t number = index.get(INDEX_CURRENT, 1);
    walk_reads++;
    if (source.read(*source.file, number, source.record) == -1) {
      error.warn(source.read_warning);
      return SEARCH_END;
    }
    int16_t match = search_conditions_hold(*source.conditions);
    if (match == -1)
      return SEARCH_END;
    if (match == 1)
      return number;
    if (!index_step(index, INDEX_NEXT))
      return SEARCH_END;
    // Only a pass that could not get its memory leaves the walk this long.
    if (visited % TICK_ENTRIES == 0 && progress_tick(index.position, progress_total(source))) {
      stopped = true;
      return SEARCH_STOPPED;
    }
  }
}

// Marks the matching records of the whole file: false when the bitmap or
// the buffer cannot be had (the walk goes on instead) or the user stopped.
bool Search_scan::pass(const Scan_source &source) {
  Dfile &file = *source.file;
  int64_t size = file.record_size;
  int64_t length = file.length();
  // A file of records of another size has none the walk could read.
  bool kind = size == static_cast<int64_t>(source.record_size);
  int64_t records = kind && length > 0 ? std::min<int64_t>(length / size, INT32_MAX - 1) : 0;
  std::vector<char> buffer;
  try {
    marks.assign(static_cast<size_t>(records / 64 + 1), 0);
    buffer.resize(
        kind ? std::max<size_t>(SCAN_CHUNK_BYTES / source.record_size, 1) * source.record_size : 0);
  } catch (const std::bad_alloc &) {
    marks.clear();
    pass_refused = true; // no second try in this search
    return false;
  }
  int64_t chunk = kind ? static_cast<int64_t>(buffer.size()) / size : 1;
  void *record = source.record;
  readable = 0;
  for (int64_t n = 1; n <= records;) {
    int64_t wanted = std::min(chunk, records - n + 1);
    int64_t got = static_cast<int64_t>(file.read_at((n - 1) * size, buffer.data(),
                                                    static_cast<size_t>(wanted * size))) /
                  size;
    for (int64_t i = 0; i < got; i++) {
      memcpy(record, buffer.data() + i * size, static_cast<size_t>(size));
      source.terminate(record);
      if (search_conditions_hold(*source.conditions) == 1)
        marks[static_cast<size_t>((n + i) >> 6)] |= uint64_t{1} << ((n + i) & 63);
    }
    n += got;
    readable = static_cast<int32_t>(n - 1);
    if (got < wanted)
      break;
    if (progress_tick(n, progress_total(source))) {
      stopped = true;
      return false;
    }
  }
  passed = true;
  return true;
}

bool Search_scan::marked(int32_t n) const {
  return (marks[static_cast<size_t>(n) >> 6] >> (n & 63) & 1) != 0;
}

// Work in records of the file and then entries of the index.
int64_t Search_scan::progress_total(const Scan_source &source) const {
  int64_t size = source.file->record_size;
  int64_t length = source.file->length();
  return (size > 0 && length > 0 ? length / size : 0) + source.order->count;
}

// In name order from the current entry, over the index alone: record
// numbers come EMIT_BATCH entries to a read, and the index is stood on the
// entry where the walk stops, as a walk leaves it.
int32_t Search_scan::emit(const Scan_source &source) {
  Index &index = *source.order;
  int64_t done = progress_total(source) - index.count;
  std::vector<int32_t> batch(EMIT_BATCH);
  for (int32_t p = index.position; p < index.count;) {
    int32_t got = index_records(index, p, EMIT_BATCH, batch.data());
    if (got == 0)
      break; // the rest cannot be read in bulk: entry by entry below
    for (int32_t i = 0; i < got; i++, p++) {
      int32_t number = batch[static_cast<size_t>(i)];
      if (number < 1 || number > readable || marked(number)) {
        index.pos_set(p);
        return emit_here(source);
      }
    }
    index.pos_set(p - 1);
    if (progress_tick(done + p, done + index.count)) {
      stopped = true;
      return SEARCH_STOPPED;
    }
  }
  return emit_here(source);
}

// The entry the index stands on, and on entry by entry from there.
int32_t Search_scan::emit_here(const Scan_source &source) {
  Index &index = *source.order;
  int64_t done = progress_total(source) - index.count;
  for (int64_t visited = 1;; visited++) {
    int32_t number = index.get(INDEX_CURRENT, 1);
    if (number < 1 || number > readable) {
      error.warn(source.read_warning);
      return SEARCH_END;
    }
    if (marked(number))
      return number;
    if (!index_step(index, INDEX_NEXT))
      return SEARCH_END;
    if (visited % TICK_ENTRIES == 0 && progress_tick(done + index.position, done + index.count)) {
      stopped = true;
      return SEARCH_STOPPED;
    }
  }
}
