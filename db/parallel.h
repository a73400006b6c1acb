// Work over a file in pieces, spread over a few threads: the pass of a
// search over a data file, the look at every entry of an index, the records
// of a listing.
//
// Copying a large file out of the page cache is work for the processor, and
// one thread copies at the speed of one core. parallel_pieces hands pieces
// 0, 1, 2 ... in increasing order to up to PARALLEL_THREADS_MAX workers (no
// more than the machine has), each piece to one worker, while the calling
// thread only waits and, after each piece done (pieces done together: one
// tick; the last piece too), calls the caller's tick with how many pieces
// from the first on are done without a gap. No worker runs more than two
// pieces a worker ahead of the gap-free part, so at most two pieces a
// worker are done between two ticks, and a tick that answers true stops the
// work soon: no piece is begun after it, the pieces begun are finished. A
// piece that answers false is the last: none after it is begun either.
//
// Workers run only the piece function: it must touch nothing another piece
// touches (its own buffer, its own part of the results, or results merged
// with atomic operations), read files only through File::read_shared or
// File_readers (db/dfile.h) and report nothing; the tick runs on the calling thread,
// which may draw and read keys there. With one thread (a machine of one
// core, or threads 1) the pieces run on the calling thread, in order, the
// tick after each but the last: the same outcome.
#pragma once

#include <cstdint>
#include <functional>

inline constexpr int PARALLEL_THREADS_MAX = 8;

// The threads parallel_pieces uses when asked for threads (0: as many as
// the machine has, up to PARALLEL_THREADS_MAX).
int parallel_threads(int threads);

// Runs piece(p, worker) for p from 0 to count - 1 (worker: 0 to threads - 1,
// the worker's own slot for buffers), tick(done) after each piece done.
// Returns how many pieces from the first are done without a gap: count, or
// fewer after a stop or a piece that answered false (that one included).
int64_t parallel_pieces(int64_t count, int threads,
                        const std::function<bool(int64_t piece, int worker)> &piece,
                        const std::function<bool(int64_t done)> &tick);
