// The replay entry point of every fuzz target: built without libFuzzer
// (ZORVIK_FUZZ_REPLAY), a target runs the input files named on its command
// line through LLVMFuzzerTestOneInput, so that an input found elsewhere can
// be re-run under gdb or the sanitizers. Include it last, after the target's
// LLVMFuzzerTestOneInput.
#pragma once

#ifdef ZORVIK_FUZZ_REPLAY
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    FILE *file = fopen(argv[i], "rb");
    if (file == nullptr) {
      perror(argv[i]);
      return 1;
    }
    std::vector<uint8_t> bytes;
    for (int c; (c = fgetc(file)) != EOF;)
      bytes.push_back(static_cast<uint8_t>(c));
    fclose(file);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    printf("%s: ok\n", argv[i]);
  }
  return 0;
}
#endif
