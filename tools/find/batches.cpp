/*
 * Makes output lines from record numbers in two passes over each piece. The first reads the
 * records sorted by number, each into the buffer slot of its place in the piece; the second walks
 * the slots in result order and appends the lines. Buffers and sort orders belong to a worker,
 * texts and results to a piece, so workers never write to the same element.
 */
#include "tools/find/batches.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "db/parallel.h"
#include "db/records.h"

void batch_make(const Batch_source &source, std::vector<Batch_result> &results,
                std::vector<std::string> &texts) {
  const size_t size = source.table->record_size;
  // Rounded up to count a short last piece: 1025 results make 2 pieces, the second of one result;
  // none make 0.
  const size_t pieces = (results.size() + BATCH_PIECE_RESULTS - 1) / BATCH_PIECE_RESULTS;
  // The caller reuses texts from batch to batch, and lines are appended, so old ones must go
  // first.
  texts.assign(pieces, std::string());
  const int threads = parallel_threads(0);
  const File_readers readers(*source.file, threads);
  std::vector<std::vector<char>> records(static_cast<size_t>(threads),
                                         std::vector<char>(BATCH_PIECE_RESULTS * size));
  std::vector<std::vector<uint32_t>> orders(static_cast<size_t>(threads));
  auto piece = [&](int64_t p, int w) {
    const size_t first = static_cast<size_t>(p) * BATCH_PIECE_RESULTS;
    const size_t count = std::min(BATCH_PIECE_RESULTS, results.size() - first);
    Batch_result *batch = &results[first];
    char *buffer = records[static_cast<size_t>(w)].data();
    // The records in file order: reads that follow one another.
    std::vector<uint32_t> &order = orders[static_cast<size_t>(w)];
    order.resize(count);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [batch](uint32_t a, uint32_t b) { return batch[a].number < batch[b].number; });
    for (uint32_t i : order) {
      char *record = buffer + i * size;
      // Numbers start at 1: record 3 lies at offset 2 * size. Widening first keeps the product in
      // 64 bits; a short read counts as unreadable.
      bool read = batch[i].number >= 1 &&
                  readers.read(w, (int64_t{batch[i].number} - 1) * static_cast<int64_t>(size),
                               record, size) == size;
      batch[i].outcome = read ? batch_written : batch_unreadable;
      if (read)
        records_terminate(*source.table->columns, record);
    }
    std::string &text = texts[static_cast<size_t>(p)];
    for (size_t i = 0; i < count; i++) {
      if (batch[i].outcome != batch_written)
        continue;
      const char *record = buffer + i * size;
      const char *maker = nullptr;
      // Only products come with makers, so the cast below relies on this test.
      if (source.makers != nullptr) {
        maker = maker_names_find(*source.makers,
                                 reinterpret_cast<const Product_record *>(record)->manuf_code);
        if (maker == nullptr) {
          batch[i].outcome = batch_maker_not_found;
          continue;
        }
      }
      rows_record(source.layout, record, maker, &text);
    }
    return true;
  };
  parallel_pieces(static_cast<int64_t>(pieces), threads, piece, [](int64_t) { return false; });
}
