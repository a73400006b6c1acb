// Storage as slow as a test wants it, on the clock the progress window
// reads: every read of a catalogue file (db/dfile.h's seam) costs
// per_read_ms, and a millisecond more for every bytes_per_ms bytes it
// brings. The clock moves only with the reads, so what a test sees depends
// on the work done, never on the machine or its load. A child that run_app
// forks inherits it. With telling set, the process that reads tells at its
// exit, on the standard error stream, how many reads it made and how long
// they took ("slow storage: 12 reads, 360 ms"), for the test to read back
// from the child's errors.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/dialog/progress.h"
#include "db/dfile.h"

class Slow_storage {
public:
  Slow_storage(uint64_t per_read_ms, uint64_t bytes_per_ms, bool telling = false) {
    per_read = per_read_ms;
    bytes_per = bytes_per_ms;
    now = 0;
    reads = 0;
    told = !telling;
    file_read_function = slow_read;
    progress_clock_set(clock);
  }
  ~Slow_storage() {
    file_read_function = ::pread;
    progress_clock_set(nullptr);
  }
  Slow_storage(const Slow_storage &) = delete;
  Slow_storage &operator=(const Slow_storage &) = delete;

  static uint64_t clock() { return now; }
  // The reads a run told of in its errors, or -1.
  static long reads_told(const std::string &errors) {
    size_t at = errors.find("slow storage: ");
    return at == std::string::npos ? -1 : strtol(errors.c_str() + at + 14, nullptr, 10);
  }

  static inline uint64_t now = 0;   // the clock, in milliseconds
  static inline uint64_t reads = 0; // reads made

private:
  static ssize_t slow_read(int fd, void *buffer, size_t size, off_t offset) {
    if (!told) {
      told = true;
      atexit(tell);
    }
    ssize_t got = ::pread(fd, buffer, size, offset);
    reads++;
    now += per_read + (bytes_per > 0 && got > 0 ? static_cast<uint64_t>(got) / bytes_per : 0);
    return got;
  }
  static void tell() {
    fprintf(stderr, "slow storage: %llu reads, %llu ms\n", static_cast<unsigned long long>(reads),
            static_cast<unsigned long long>(now));
  }

  static inline uint64_t per_read = 0, bytes_per = 0;
  static inline bool told = false;
};
