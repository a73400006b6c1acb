#include "db/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

int parallel_threads(int threads) {
  if (threads <= 0)
    threads = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(threads, 1, PARALLEL_THREADS_MAX);
}

namespace {

// Pieces each worker may run ahead of the last tick: enough to keep every
// worker busy while the calling thread ticks, few enough that a stop comes
// soon after it is asked for.
constexpr int64_t PARALLEL_AHEAD = 2;

// What the workers share: the next piece to hand out, which are done, and
// from which piece on none may be begun.
struct Shared {
  std::atomic<int64_t> next{0};
  std::mutex lock;
  std::condition_variable progressed; // the calling thread waits on it
  std::condition_variable let_on;     // workers wait on it for allowed
  std::vector<char> done;             // under lock
  int64_t done_from = 0;              // under lock: pieces 0 to done_from - 1 are done
  int64_t last = -1;                  // under lock: the first piece that answered false, or -1
  int running = 0;                    // under lock: workers not yet ended
  int64_t allowed = 0;                // under lock: pieces below it may be begun now
  int64_t begin_below = 0;            // under lock: pieces from it on are never begun
  int64_t completed = 0;              // under lock: pieces done, in any order
};

void worker_run(Shared &shared, int worker, const std::function<bool(int64_t, int)> &piece) {
  for (;;) {
    int64_t p = shared.next.fetch_add(1);
    {
      std::unique_lock<std::mutex> held(shared.lock);
      shared.let_on.wait(held, [&] { return p < shared.allowed || p >= shared.begin_below; });
      if (p >= shared.begin_below)
        break;
    }
    bool more = piece(p, worker);
    std::lock_guard<std::mutex> held(shared.lock);
    shared.done[static_cast<size_t>(p)] = 1;
    shared.completed++;
    while (shared.done_from < static_cast<int64_t>(shared.done.size()) &&
           shared.done[static_cast<size_t>(shared.done_from)])
      shared.done_from++;
    if (!more && (shared.last == -1 || p < shared.last)) {
      shared.last = p;
      shared.begin_below = std::min(shared.begin_below, p + 1);
      shared.let_on.notify_all();
    }
    shared.progressed.notify_one();
  }
  std::lock_guard<std::mutex> held(shared.lock);
  shared.running--;
  shared.progressed.notify_one();
}

// Pieces done from the first without a gap, ending with the one that
// answered false.
int64_t done_through(const Shared &shared) {
  return shared.last == -1 ? shared.done_from : std::min(shared.done_from, shared.last + 1);
}

} // namespace

int64_t parallel_pieces(int64_t count, int threads,
                        const std::function<bool(int64_t piece, int worker)> &piece,
                        const std::function<bool(int64_t done)> &tick) {
  threads = static_cast<int>(std::min<int64_t>(parallel_threads(threads), count));
  if (threads <= 1) {
    for (int64_t p = 0; p < count; p++)
      if (!piece(p, 0) || (p + 1 < count && tick(p + 1)))
        return p + 1;
    return count;
  }
  Shared shared;
  shared.done.assign(static_cast<size_t>(count), 0);
  shared.running = threads;
  shared.allowed = PARALLEL_AHEAD * threads;
  shared.begin_below = count;
  std::vector<std::thread> workers;
  for (int w = 0; w < threads; w++)
    workers.emplace_back(worker_run, std::ref(shared), w, std::cref(piece));
  int64_t seen = 0; // pieces done when the caller last ticked
  std::unique_lock<std::mutex> held(shared.lock);
  while (shared.running > 0) {
    shared.progressed.wait(held, [&] { return shared.running == 0 || shared.completed > seen; });
    bool fresh = shared.completed > seen;
    seen = shared.completed;
    // After every piece done (those done together, one tick), the last too,
    // unless the work was stopped or came to its end early.
    if (fresh && shared.begin_below == count) {
      int64_t done = done_through(shared);
      held.unlock();
      bool stop = tick(done);
      held.lock();
      if (stop)
        shared.begin_below = 0; // the pieces under way end; no other begins
    }
    shared.allowed = done_through(shared) + PARALLEL_AHEAD * threads;
    shared.let_on.notify_all();
  }
  held.unlock();
  for (std::thread &w : workers)
    w.join();
  return done_through(shared);
}
