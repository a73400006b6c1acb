// Feeds arbitrary bytes to the key decoder as terminal input. Byte FEh
// followed by n is not input but a pause of n x 4 ms, so the fuzzer also
// explores bytes arriving around the escape and sequence delays. Every code
// the decoder hands out must be a key it can name, and nothing may stay
// pending once the input has been flushed; a broken rule aborts.
#include <cstdint>
#include <cstdlib>

#include "platform/term_keys.h"

static void require(bool condition) {
  if (!condition)
    abort();
}

static void drain(Term_keys *keys, uint64_t now) {
  uint16_t code;
  char name[32];
  while (term_keys_pop(keys, now, &code) == 0)
    require(term_keys_name(code, name, sizeof name) == 0);
  require(keys->pending_length < TERM_KEYS_PENDING_MAX);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Term_keys keys;
  term_keys_init(&keys, size > 0 && data[0] == 0xA0); // Latin-1 now and then
  uint64_t now = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFE && i + 1 < size) {
      now += 4u * data[++i];
    } else {
      term_keys_push(&keys, data[i], now);
      ++now;
    }
    drain(&keys, now);
  }
  term_keys_flush(&keys);
  drain(&keys, now);
  require(term_keys_deadline(&keys) == 0);
  return 0;
}

#include "fuzz/replay.h"
