// The terminal key decoder on arbitrary byte streams and arrival times.
//
// Input: the bytes the terminal sends, then a script, then one byte giving
// the script's length. The script says whether the locale is Latin-1,
// whether mouse reports are expected and the escape delay, and for each byte
// how long after the previous one it arrives, whether the reader pops codes
// before it and whether its read ends with it and nothing more ready.
// Whatever arrives, the decoder keeps its bounds, hands out only keys it
// can name (or mouse events with a report in range) and never more codes
// than bytes, takes a lone Esc at once when its read ends quiet, and always
// settles once its deadline has passed.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "fuzz/check.h"
#include "platform/term_keys.h"

namespace {

void check_bounds(const Term_keys &keys) {
  FUZZ_CHECK(keys.pending_length < TERM_KEYS_PENDING_MAX);
  FUZZ_CHECK(keys.queue_length <= TERM_KEYS_QUEUE_MAX);
  FUZZ_CHECK(keys.queue_head < TERM_KEYS_QUEUE_MAX);
  FUZZ_CHECK(keys.reports_length <= keys.queue_length && keys.reports_head < TERM_KEYS_QUEUE_MAX);
  FUZZ_CHECK((term_keys_deadline(&keys) == 0) == (keys.pending_length == 0));
}

// Pops every ready code: how many there were.
size_t pop_all(Term_keys &keys, uint64_t now_ms) {
  size_t popped = 0;
  uint16_t code;
  char name[32];
  while (term_keys_pop(&keys, now_ms, &code) == 0) {
    Pc_mouse report;
    if (code == PC_EVENT_MOUSE) {
      FUZZ_CHECK(keys.mouse && term_keys_mouse(&keys, &report) == 0);
      FUZZ_CHECK(report.button <= PC_MOUSE_OTHER && report.action <= PC_MOUSE_DRAG);
    } else {
      FUZZ_CHECK(term_keys_name(code, name, sizeof name) == 0);
    }
    // The queue, then what the pending bytes resolve into once it is empty.
    FUZZ_CHECK(++popped <= TERM_KEYS_QUEUE_MAX + TERM_KEYS_PENDING_MAX);
  }
  check_bounds(keys);
  return popped;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  size_t script_size = std::min<size_t>(data[size - 1], size - 1);
  size_t stream_size = size - 1 - script_size;
  FuzzedDataProvider script(data + stream_size, script_size);

  Term_keys keys;
  term_keys_init(&keys, script.ConsumeBool());
  keys.mouse = script.ConsumeBool();
  keys.esc_delay_ms = script.ConsumeIntegralInRange<unsigned>(0, 1000);
  uint64_t now = 1000;
  size_t codes = 0;
  for (size_t i = 0; i < stream_size; i++) {
    now += script.ConsumeIntegralInRange<uint16_t>(0, 700);
    if (script.ConsumeBool())
      codes += pop_all(keys, now);
    term_keys_push(&keys, data[i], now);
    check_bounds(keys);
    if (script.ConsumeBool()) { // the read ends here
      bool lone_esc = keys.pending_length == 1 && keys.pending[0] == 0x1B;
      size_t queued = keys.queue_length;
      term_keys_quiet(&keys);
      check_bounds(keys);
      FUZZ_CHECK(!lone_esc || keys.pending_length == 0);
      FUZZ_CHECK(lone_esc || keys.queue_length == queued);
    }
  }
  // Silence past the deadline settles whatever is pending.
  uint64_t deadline = term_keys_deadline(&keys);
  codes += pop_all(keys, std::max(now, deadline));
  FUZZ_CHECK(keys.pending_length == 0);
  FUZZ_CHECK(codes <= stream_size);
  // And the end of input settles it at once.
  term_keys_push(&keys, 0x1B, now);
  term_keys_flush(&keys);
  FUZZ_CHECK(keys.pending_length == 0);
  pop_all(keys, now);
  return 0;
}
