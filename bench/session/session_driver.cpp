// Runs the whole program on the simulated PC with a script of keys and
// measures one stretch of it, for the session benchmarks.
//
//   session_driver FOLDER FROM TO KEYS_FILE
//
// FOLDER holds the catalogue; KEYS_FILE the keys, as key codes in hex
// separated by blanks (314E is N): a session may take tens of thousands. The
// stretch runs from the program's FROM-th request for a key to its TO-th
// (request 0 is the start of the program, so 0 1 measures start-up to the
// first frame). Under callgrind, collection is switched on and off at the
// two ends (start the tool with --collect-atstart=no unless FROM is 0), so
// its totals are the instructions of that stretch alone. At the TO-th
// request the driver prints "ns=<wall time> rss_kb=<peak memory>" and ends.
#include <sys/resource.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/shell/main.h"
#include "db/dfile.h"
#include "platform/simpc.h"

namespace {

using Clock = std::chrono::steady_clock;

long from_request, to_request, requests;
Clock::time_point stretch_start;
const Pc_backend *machine;

void stretch_end() {
  CALLGRIND_TOGGLE_COLLECT;
  long long ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - stretch_start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  printf("ns=%lld rss_kb=%ld\n", ns, usage.ru_maxrss);
  fflush(stdout);
  _exit(0);
}

int counting_key_read(uint16_t *code) {
  if (++requests == from_request) {
    stretch_start = Clock::now();
    CALLGRIND_TOGGLE_COLLECT;
  }
  if (requests == to_request)
    stretch_end();
  return machine->key_read(code);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: session_driver FOLDER FROM TO KEYS_FILE\n");
    return 2;
  }
  stretch_start = Clock::now();
  from_request = strtol(argv[2], nullptr, 10);
  to_request = strtol(argv[3], nullptr, 10);
  simpc_install(Simpc_config());
  FILE *keys = fopen(argv[4], "r");
  if (keys == nullptr)
    return 2;
  for (unsigned code; fscanf(keys, "%x", &code) == 1;)
    simpc_keys_push(static_cast<uint16_t>(code));
  fclose(keys);
  static Pc_backend counting;
  machine = pc_backend();
  counting = *machine;
  counting.key_read = counting_key_read;
  pc_backend_install(&counting);
  if (data_directory_set(argv[1]) == -1)
    return 2;
  char name[] = "zorvik";
  char *program_argv[] = {name, nullptr};
  program_exit(app_run(1, program_argv));
}
