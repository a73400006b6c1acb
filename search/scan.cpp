#include "search/scan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>

#include "db/parallel.h"

namespace {

// Record numbers read at once: a page of results needs only the first
// stretch; a long emit doubles its reads up to the largest.
constexpr int32_t EMIT_FIRST_BATCH = 1024, EMIT_BATCH = 4096;

} // namespace

Record_number Search_scan::next(const Scan_source &source, bool first) {
  if (first) {
    marks.clear();
    readable = results = 0;
    walk_reads = 0;
    passed = stopped = partial = pass_refused = false;
    pass_next = pass_records = 0;
    batch_count = 0;
    match_count = -1;
    kept_positions.clear();
    kept_entries.clear();
    kept_to = 0;
    kept_whole = kept_refused = false;
    named_looked = false;
    started = true;
    int64_t size = source.file->record_size;
    int64_t length = source.file->length();
    file_records = size > 0 && length > 0 ? length / size : 0;
  }
  if (stopped)
    return SEARCH_STOPPED;
  Index &index = *source.order;
  if (index.count == 0)
    return SEARCH_END;
  if (!first && kept_whole) {
    Record_number record = kept_next(source);
    results += record >= 0;
    return record;
  }
  if (first)
    index.get(INDEX_FIRST, 1);
  else if (!index_step(index, INDEX_NEXT))
    return partial ? stop() : SEARCH_END;
  Record_number record = passed || partial ? emit(source) : walk(source);
  if (record >= 0)
    results++;
  return record;
}

int32_t Search_scan::matched() const { return passed ? match_count : -1; }

// The walk has spent what it may read before the pass: at once for a whole
// listing, else once it has read more than its free reads and
// SCAN_READS_PER_RESULT for each result.
bool Search_scan::pass_due() const {
  return mode == scan_pass_first || walk_reads > walk_reads_free + SCAN_READS_PER_RESULT * results;
}

Record_number Search_scan::stop() {
  stopped = true;
  return SEARCH_STOPPED;
}

// In name order from the current entry, reading each record where it lies.
Record_number Search_scan::walk(const Scan_source &source) {
  Index &index = *source.order;
  for (;;) {
    if (pass_due() && !pass_refused) {
      if (pass(source) || partial)
        return emit(source);
    }
    Record_number number = index.get(INDEX_CURRENT, 1);
    walk_reads++;
    Search_conditions &conditions = *source.conditions;
    if (records_read(conditions.table, *source.file, number, conditions.record) == -1) {
      search_warn(source.hooks, source.read_warning);
      return SEARCH_END;
    }
    int16_t match = conditions.hold(source.hooks);
    if (match == -1)
      return SEARCH_END;
    if (match == 1)
      return number;
    if (!index_step(index, INDEX_NEXT))
      return SEARCH_END;
    if (search_progress(source.hooks, index.position, progress_total(source)))
      return stop();
  }
}

// The bitmap and the read buffer, and the conditions compiled: false when
// the memory cannot be had (the walk goes on instead, for this search).
bool Search_scan::pass_begin(const Scan_source &source) {
  Dfile &file = *source.file;
  int64_t size = file.record_size;
  int64_t length = file.length();
  // A file of records of another size has none the walk could read.
  const size_t record_size = source.conditions->table.record_size;
  bool kind = size == static_cast<int64_t>(record_size);
  pass_records = kind && length > 0 ? std::min<int64_t>(length / size, INT32_MAX - 1) : 0;
  try {
    marks.assign(static_cast<size_t>(pass_records / 64 + 1), 0);
    buffer.resize(kind ? std::max<size_t>(SCAN_CHUNK_BYTES / record_size, 1) * record_size : 0);
  } catch (const std::bad_alloc &) {
    marks.clear();
    pass_refused = true;
    return false;
  }
  matcher_ready = matcher.compile(*source.conditions, record_size);
  readable = 0;
  pass_next = 1;
  if (matcher_ready && matcher.holds_always() && pass_records > 0) {
    // Every record of the file's length matches: none need be read. One
    // that cannot be read when its turn comes is told then, as in the walk.
    std::fill(marks.begin(), marks.end(), ~uint64_t{0});
    if ((pass_records & 63) != 63) // the last word's bits up to pass_records
      marks.back() &= (uint64_t{1} << ((pass_records & 63) + 1)) - 1;
    marks[0] &= ~uint64_t{1}; // no record 0
    pass_next = pass_records + 1;
    readable = static_cast<int32_t>(pass_records);
    pass_whole();
  }
  return true;
}

// Reads the wanted records from record n into buffer and marks those that
// match into marks (bit first for record n): how many were read. Touches
// nothing else, so the workers of a spread pass each run it on their own.
static int64_t chunk_mark(const File_readers &readers, int worker, int64_t size,
                          Scan_matcher &matcher, char *buffer, int64_t n, int64_t wanted,
                          uint64_t *marks, int64_t first) {
  int64_t got = wanted <= 0
                    ? 0
                    : static_cast<int64_t>(readers.read(worker, (n - 1) * size, buffer,
                                                        static_cast<size_t>(wanted * size))) /
                          size;
  matcher.mark(buffer, got, marks, first);
  return got;
}

// The pass has come to its end at record pass_next: the count.
void Search_scan::pass_whole() {
  passed = true;
  int64_t count = 0;
  for (uint64_t word : marks)
    count += std::popcount(word);
  match_count = static_cast<int32_t>(count);
}

// One read of the pass and its tests; the pass is whole after the last
// record or at the first read that comes short.
void Search_scan::pass_chunk(const Scan_source &source) {
  Dfile &file = *source.file;
  int64_t size = file.record_size;
  int64_t n = pass_next;
  int64_t wanted = std::min(static_cast<int64_t>(buffer.size()) / size, pass_records - n + 1);
  int64_t got = wanted <= 0
                    ? 0
                    : static_cast<int64_t>(file.read_at((n - 1) * size, buffer.data(),
                                                        static_cast<size_t>(wanted * size))) /
                          size;
  if (matcher_ready) {
    if (n == 1)
      matcher.sample(buffer.data(), got);
    matcher.mark(buffer.data(), got, marks.data(), n);
  } else {
    for (int64_t i = 0; i < got; i++) {
      Search_conditions &conditions = *source.conditions;
      memcpy(conditions.record, buffer.data() + i * size, static_cast<size_t>(size));
      records_terminate(conditions.table, conditions.record);
      if (conditions.hold(source.hooks) == 1)
        marks[static_cast<size_t>((n + i) >> 6)] |= uint64_t{1} << ((n + i) & 63);
    }
  }
  pass_next = n + got;
  readable = static_cast<int32_t>(pass_next - 1);
  if (got < wanted || pass_next > pass_records)
    pass_whole();
}

// Worker w's buffer of SCAN_SPREAD_BYTES, made the first time it is needed
// (by that worker) and kept for the searches after: a fresh one is pages
// the system must first supply.
char *Search_scan::spread_buffer(int w) {
  std::unique_ptr<char[]> &slot = spread_buffers[static_cast<size_t>(w)];
  if (slot == nullptr)
    slot = std::make_unique_for_overwrite<char[]>(SCAN_SPREAD_BYTES);
  return slot.get();
}

// The rest of the pass from pass_next, its reads spread over the workers
// (db/parallel.h), one read a piece, each worker with its own buffer,
// matcher and marks, merged into the bitmap word by word: false when the
// user stopped (the marks then hold the part passed without a gap). The
// progress hook is asked after each read done, as the pass on one thread
// asks it, however slow the reads.
bool Search_scan::pass_spread(const Scan_source &source, int workers) {
  Dfile &file = *source.file;
  const int64_t size = file.record_size;
  const int64_t per = std::max<int64_t>(static_cast<int64_t>(SCAN_SPREAD_BYTES) / size, 1);
  const int64_t from = pass_next, left = pass_records - from + 1;
  const int64_t pieces = (left + per - 1) / per;
  const File_readers readers(file, workers);
  spread_buffers.resize(std::max(spread_buffers.size(), static_cast<size_t>(workers)));
  std::vector<Scan_matcher> matchers(static_cast<size_t>(workers), matcher);
  std::vector<std::vector<uint64_t>> own(static_cast<size_t>(workers));
  std::vector<int64_t> got(static_cast<size_t>(pieces), 0);
  auto wanted_of = [&](int64_t p) { return std::min(per, pass_records - (from + p * per) + 1); };
  auto piece = [&](int64_t p, int w) {
    const int64_t n = from + p * per, wanted = wanted_of(p);
    std::vector<uint64_t> &words = own[static_cast<size_t>(w)];
    words.assign(static_cast<size_t>(((n & 63) + wanted) / 64 + 1), 0);
    int64_t read = chunk_mark(readers, w, size, matchers[static_cast<size_t>(w)], spread_buffer(w),
                              n, wanted, words.data(), n & 63);
    for (size_t i = 0; i < words.size(); i++)
      if (words[i] != 0) // the first and last word may be another piece's too
        std::atomic_ref<uint64_t>(marks[static_cast<size_t>(n >> 6) + i]).fetch_or(words[i]);
    got[static_cast<size_t>(p)] = read;
    return read == wanted;
  };
  auto tick = [&](int64_t done) {
    return search_progress(source.hooks, from + done * per, progress_total(source));
  };
  int64_t done = parallel_pieces(pieces, workers, piece, tick);
  file.reads += done;
  bool short_read = false;
  for (int64_t p = 0; p < done && !short_read; p++) {
    pass_next += got[static_cast<size_t>(p)];
    short_read = got[static_cast<size_t>(p)] < wanted_of(p);
  }
  readable = static_cast<int32_t>(pass_next - 1);
  // Pieces finished past a stop or a short read mark nothing.
  auto word = static_cast<size_t>(pass_next >> 6);
  if (word < marks.size()) {
    marks[word] &= (uint64_t{1} << (pass_next & 63)) - 1;
    std::fill(marks.begin() + static_cast<ptrdiff_t>(word) + 1, marks.end(), 0);
  }
  if (short_read || pass_next > pass_records) {
    pass_whole();
    return true;
  }
  partial = true;
  return false;
}

// Marks the matching records of the whole file, going on from where the
// slices left it: false when the memory cannot be had or the user stopped
// (marks then hold the part passed). After its first read (which chooses
// the matcher's anchors) the pass is spread over the workers when the
// matcher tests the records where they lie and the file can be read from
// several threads.
bool Search_scan::pass(const Scan_source &source) {
  if (pass_next == 0 && !pass_begin(source))
    return false;
  const int workers = parallel_threads(threads);
  while (!passed) {
    if (pass_next > 1 && matcher_ready && workers > 1 && source.file->shared_readable())
      return pass_spread(source, workers);
    pass_chunk(source);
    if (!passed && search_progress(source.hooks, pass_next, progress_total(source))) {
      partial = true;
      return false;
    }
  }
  return true;
}

bool Search_scan::pass_some(const Scan_source &source) {
  if (!started || stopped || partial || pass_refused)
    return false;
  if (passed)
    return keep_some(source);
  if (pass_next == 0 && !pass_begin(source))
    return false;
  pass_chunk(source);
  return true; // whole or not, the keeping comes next
}

void Search_scan::keep_refuse() {
  kept_refused = true;
  std::vector<int32_t>().swap(kept_positions);
  std::vector<unsigned char>().swap(kept_entries);
}

// One read of the index into the pass's buffer, keeping the entries the
// emit would stop on: the marked ones and those naming no record.
bool Search_scan::keep_some(const Scan_source &source) {
  if (kept_whole || kept_refused)
    return false;
  Index &index = *source.order;
  const auto size = static_cast<size_t>(index.entry_size);
  const size_t each = size + sizeof(int32_t);
  if (size == 0 || buffer.size() < size ||
      static_cast<size_t>(match_count) > SCAN_KEPT_BYTES / each) {
    keep_refuse();
    return false;
  }
  auto *entries = reinterpret_cast<unsigned char *>(buffer.data());
  auto wanted =
      static_cast<int32_t>(std::min<int64_t>(buffer.size() / size, index.count - kept_to));
  int32_t got = index_entries(index, kept_to, wanted, entries);
  if (got < wanted) { // the entries past a short file go entry by entry
    keep_refuse();
    return false;
  }
  try {
    if (kept_to == 0) {
      kept_positions.reserve(static_cast<size_t>(match_count));
      kept_entries.reserve(static_cast<size_t>(match_count) * size);
    }
    for (int32_t i = 0; i < got; i++) {
      const unsigned char *entry = entries + static_cast<size_t>(i) * size;
      int32_t number = records_key_number(entry);
      if (!outside(number) && !marked(number))
        continue;
      if (kept_positions.size() >= SCAN_KEPT_BYTES / each) {
        keep_refuse();
        return false;
      }
      kept_positions.push_back(kept_to + i);
      kept_entries.insert(kept_entries.end(), entry, entry + size);
    }
  } catch (const std::bad_alloc &) {
    keep_refuse();
    return false;
  }
  kept_to += got;
  kept_whole = kept_to >= index.count;
  return !kept_whole;
}

// After the entry the index stands on, the next kept one: the result, the
// warning and the place the emit would come to, without a read.
Record_number Search_scan::kept_next(const Scan_source &source) {
  Index &index = *source.order;
  int32_t p = index.position + 1;
  if (p >= index.count)
    return SEARCH_END;
  auto at = std::lower_bound(kept_positions.begin(), kept_positions.end(), p);
  if (at == kept_positions.end()) {
    index.pos_set(index.count - 1);
    return SEARCH_END;
  }
  const auto size = static_cast<size_t>(index.entry_size);
  const unsigned char *entry =
      &kept_entries[static_cast<size_t>(at - kept_positions.begin()) * size];
  index.stand(*at, entry, 1);
  int32_t number = records_key_number(entry);
  if (outside(number)) {
    search_warn(source.hooks, source.read_warning);
    return SEARCH_END;
  }
  return number;
}

bool Search_scan::marked(int32_t n) const {
  return (marks[static_cast<size_t>(n) >> 6] >> (n & 63) & 1) != 0;
}

// Work in records of the file (as many as it had when the search began)
// and then entries of the index.
int64_t Search_scan::progress_total(const Scan_source &source) const {
  return file_records + source.order->count;
}

// With nothing marked, the emit can stop only on an entry naming no record.
// Whether none does: as the index noted it, or else from one look at every
// entry (once a search), noted for the searches after (-1: the user stopped
// the look).
int16_t Search_scan::all_named(const Scan_source &source) {
  Index &index = *source.order;
  if (!named_looked && !index.numbers_noted()) {
    named_looked = true; // an emit that goes on after a warning asks again
    const auto size = static_cast<size_t>(index.entry_size);
    if (size == 0 || buffer.size() < size)
      return 0;
    int16_t looked = numbers_look(source);
    if (looked != 1)
      return looked;
  }
  return index.numbers_within(readable) ? 1 : 0;
}

// One look at the record number of every entry, its reads spread over the
// workers when the index can be read from several threads, and the lowest
// and highest noted: 1, 0 when the index is shorter than its count, -1 when
// the user stopped the look.
int16_t Search_scan::numbers_look(const Scan_source &source) {
  Index &index = *source.order;
  const auto size = static_cast<size_t>(index.entry_size);
  const int workers = index.shared_readable() ? parallel_threads(threads) : 1;
  const auto per_read = static_cast<int32_t>(
      std::max<size_t>((workers > 1 ? SCAN_SPREAD_BYTES : buffer.size()) / size, 1));
  const int64_t pieces = (int64_t{index.count} + per_read - 1) / per_read;
  const File_readers readers(index, workers > 1 ? workers : 0);
  spread_buffers.resize(std::max(spread_buffers.size(), static_cast<size_t>(workers)));
  if (pieces == 0)
    return 0;
  std::vector<int32_t> lowest(static_cast<size_t>(pieces)), highest(static_cast<size_t>(pieces));
  std::vector<char> came_short(static_cast<size_t>(pieces), 0);
  auto piece = [&](int64_t p, int w) {
    auto first = static_cast<int32_t>(p * per_read);
    int32_t wanted = std::min(per_read, index.count - first);
    auto *entries = reinterpret_cast<unsigned char *>(
        workers > 1 ? spread_buffer(w) : buffer.data()); // alone: the pass's buffer
    size_t bytes = static_cast<size_t>(wanted) * size,
           offset = 4 + static_cast<size_t>(first) * size;
    size_t got = workers > 1 ? readers.read(w, static_cast<int64_t>(offset), entries, bytes)
                             : index.read_at(static_cast<int64_t>(offset), entries, bytes);
    int32_t low = INT32_MAX, high = INT32_MIN;
    for (size_t i = 0; i < got / size; i++) {
      int32_t number = records_key_number(entries + i * size);
      low = std::min(low, number);
      high = std::max(high, number);
    }
    lowest[static_cast<size_t>(p)] = low;
    highest[static_cast<size_t>(p)] = high;
    came_short[static_cast<size_t>(p)] = got < bytes;
    return got == bytes;
  };
  auto tick = [&](int64_t done) {
    return search_progress(source.hooks, file_records + done * per_read, progress_total(source));
  };
  int64_t done = parallel_pieces(pieces, workers, piece, tick);
  if (workers > 1)
    index.reads += done;
  if (done > 0 && came_short[static_cast<size_t>(done - 1)])
    return 0;
  if (done < pieces)
    return -1;
  int32_t low = *std::min_element(lowest.begin(), lowest.end());
  int32_t high = *std::max_element(highest.begin(), highest.end());
  index.numbers_note(low, high);
  return 1;
}

bool Search_scan::batch_load(Index &index, int32_t first, int32_t count) {
  size_t bytes = static_cast<size_t>(EMIT_BATCH) * static_cast<size_t>(index.entry_size);
  if (batch.size() < bytes)
    batch.resize(bytes);
  batch_first = first;
  batch_count = index_entries(index, first, count, batch.data());
  return batch_count > 0;
}

// In name order from the current entry, over the record numbers of the
// index alone, and the index stood on the entry where the walk stops, as a
// walk leaves it. After a stop in the pass, the entries of records not
// passed are passed over without a word, and the end says stopped.
Record_number Search_scan::emit(const Scan_source &source) {
  Index &index = *source.order;
  if (match_count == 0) {
    int16_t named = all_named(source);
    if (named == -1)
      return stop();
    if (named == 1) { // the emit would pass over every entry
      index.pos_set(index.count - 1);
      return SEARCH_END;
    }
  }
  int32_t wanted = EMIT_FIRST_BATCH;
  for (int32_t p = index.position; p < index.count;) {
    if (p < batch_first || p >= batch_first + batch_count) {
      if (!partial && p != index.position &&
          search_progress(source.hooks, file_records + p, progress_total(source))) {
        index.pos_set(p - 1);
        return stop();
      }
      if (!batch_load(index, p, wanted)) {
        // The rest cannot be read in bulk: entry by entry from the last
        // entry looked at.
        index.pos_set(std::max(p - 1, index.position));
        return emit_here(source);
      }
      wanted = std::min(wanted * 2, EMIT_BATCH);
    }
    const auto size = static_cast<size_t>(index.entry_size);
    const int32_t end = batch_first + batch_count;
    for (; p < end; p++) {
      const unsigned char *entry = &batch[static_cast<size_t>(p - batch_first) * size];
      int32_t number = records_key_number(entry);
      if (outside(number) ? !partial : marked(number)) {
        index.stand(p, entry, end - p); // the window from what was read
        return emit_here(source);
      }
    }
  }
  index.pos_set(index.count - 1);
  return partial ? stop() : SEARCH_END;
}

// The entry the index stands on, and on entry by entry from there.
Record_number Search_scan::emit_here(const Scan_source &source) {
  Index &index = *source.order;
  for (;;) {
    Record_number number = index.get(INDEX_CURRENT, 1);
    if (outside(number) && !partial) {
      search_warn(source.hooks, source.read_warning);
      return SEARCH_END;
    }
    if (!outside(number) && marked(number))
      return number;
    if (!index_step(index, INDEX_NEXT))
      return partial ? stop() : SEARCH_END;
    if (!partial &&
        search_progress(source.hooks, file_records + index.position, progress_total(source)))
      return stop();
  }
}
