// Work spread over threads (db/parallel.h) and the readers the workers use.
//
// Suites:
//   ParallelPieces - every piece runs once, whatever the threads; the count
//                    done is the gap-free part, ending at a piece that
//                    answered false; a stop from the tick begins no piece
//                    after it, on the calling thread and with workers
//                    (where the gap-free part may end before the pieces run)
//   FileReaders    - each worker's descriptor reads what the shared one
//                    reads, past the end too
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "db/dfile.h"
#include "db/parallel.h"
#include "tests/helpers.h"

TEST(ParallelPieces, EveryPieceOnceAndTheGapFreePartCounted) {
  struct Case {
    int64_t count;
    int threads;
    int64_t short_piece; // answers false; -1: none
    int64_t done;
  } cases[] = {
      {0, 4, -1, 0},     {1, 4, -1, 1},    {100, 1, -1, 100}, {100, 3, -1, 100},
      {100, 8, -1, 100}, {100, 1, 40, 41}, {100, 4, 40, 41},  {100, 8, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " pieces, " + std::to_string(c.threads) + " threads");
    std::vector<std::atomic<int>> runs(static_cast<size_t>(c.count));
    std::atomic<int> bad_worker{0};
    const int threads = parallel_threads(c.threads);
    int64_t done = parallel_pieces(
        c.count, c.threads,
        [&](int64_t p, int worker) {
          runs[static_cast<size_t>(p)]++;
          bad_worker += worker < 0 || worker >= threads;
          return p != c.short_piece;
        },
        [&](int64_t) { return false; });
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(bad_worker, 0);
    for (int64_t p = 0; p < c.count; p++) {
      int ran = runs[static_cast<size_t>(p)];
      if (p < c.done) {
        EXPECT_EQ(ran, 1) << "piece " << p;
      } else {
        EXPECT_LE(ran, 1) << "piece " << p << " after the last";
      }
    }
  }
}

TEST(ParallelPieces, AStopBeginsNoPieceAfterIt) {
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    constexpr int64_t COUNT = 10000;
    std::atomic<int64_t> begun{0};
    int ticks = 0;
    int64_t done = parallel_pieces(
        COUNT, threads,
        [&](int64_t, int) {
          begun++;
          return true;
        },
        [&](int64_t) { return ++ticks == 3; });
    EXPECT_LT(done, COUNT);
    // Each tick follows a piece done, so three have run by the third. With
    // workers they may end out of order, and a piece handed out but not yet
    // begun when the stop comes is never run: the part done without a gap
    // may then be shorter than the pieces run.
    EXPECT_GE(begun.load(), 3) << "the third tick came after three pieces at least";
    if (threads == 1) {
      EXPECT_EQ(done, 3) << "on the calling thread the pieces run in order";
    }
    // The workers run at most two pieces each ahead of the last tick.
    EXPECT_LE(begun.load(), done + 2 * parallel_threads(threads) + 2);
  }
}

TEST(ParallelPieces, ThreadsAsAsked) {
  EXPECT_EQ(parallel_threads(1), 1);
  EXPECT_EQ(parallel_threads(3), 3);
  EXPECT_EQ(parallel_threads(1000), PARALLEL_THREADS_MAX);
  EXPECT_GE(parallel_threads(0), 1);
  EXPECT_LE(parallel_threads(0), PARALLEL_THREADS_MAX);
}

TEST(FileReaders, EachReadsWhatTheSharedDescriptorReads) {
  std::string folder = test_folder();
  std::string path = folder + "data.bin";
  std::string bytes;
  for (int i = 0; i < 5000; i++)
    bytes += static_cast<char>(i * 7 % 251);
  FILE *made = fopen(path.c_str(), "wb");
  ASSERT_NE(made, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), made);
  fclose(made);
  Dfile file;
  ASSERT_EQ(file.open_path(path.c_str(), 10), 0);
  File_readers readers(file, 3);
  struct Case {
    int64_t offset;
    size_t size, got;
  } cases[] = {{0, 10, 10}, {4990, 10, 10}, {4995, 10, 5}, {5000, 10, 0}, {-1, 10, 0}};
  for (const Case &c : cases)
    for (int w = 0; w < 3; w++) {
      char buffer[16] = {};
      ASSERT_EQ(readers.read(w, c.offset, buffer, c.size), c.got) << c.offset;
      if (c.got > 0) {
        EXPECT_EQ(std::string(buffer, c.got), bytes.substr(static_cast<size_t>(c.offset), c.got));
      }
      EXPECT_EQ(file.read_shared(c.offset, buffer, c.size), c.got);
    }
  EXPECT_EQ(file.reads, 0) << "neither counts";
  Dfile closed;
  File_readers none(closed, 2);
  char buffer[4];
  EXPECT_EQ(none.read(1, 0, buffer, 4), 0u) << "no file: nothing read";
}
