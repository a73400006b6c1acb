// The synthetic catalogues the catalogue and session benchmarks share:
// made once by `zorvik-mkdb synthetic N` into ZORVIK_BENCH_DATA/N (default:
// bench-data in the build folder) and reused; a stamp file marks a finished
// one, so an interrupted build is made again.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Manufacturer counts benchmarked: 999,999 is the most six-digit codes
// allow, our "one million".
inline constexpr long bench_sizes[] = {1000, 100000, 999999};

// Where the benchmarks keep their catalogues.
inline std::filesystem::path bench_data_root() {
  const char *root = getenv("ZORVIK_BENCH_DATA");
  return root != nullptr ? std::filesystem::path(root)
                         : std::filesystem::path(ZORVIK_BENCH_DATA_DIR);
}

// Runs `zorvik-mkdb arguments 'dir'` and stamps dir as finished; ends the
// program when the catalogue cannot be made.
inline void bench_catalogue_make(const std::filesystem::path &dir, const std::string &arguments) {
  std::string command = std::string(ZORVIK_BIN_DIR "/zorvik-mkdb ") + arguments + " '" +
                        dir.string() + "' >/dev/null";
  if (system(command.c_str()) != 0) {
    fprintf(stderr, "cannot make the catalogue in %s\n", dir.c_str());
    exit(1);
  }
  std::ofstream(dir / "complete") << arguments << "\n";
}

// The folder of the catalogue of n manufacturers, made when missing; ends
// the program when it cannot be made.
inline std::filesystem::path bench_catalogue_dir(long n) {
  std::filesystem::path dir = bench_data_root() / std::to_string(n);
  if (std::filesystem::exists(dir / "complete"))
    return dir;
  bench_catalogue_make(dir, "synthetic " + std::to_string(n));
  return dir;
}
