// The fuzz targets' entry point outside the fuzz build: runs the target once
// on each file named, and on each file of each folder named (a corpus), in
// name order. A broken invariant or a sanitizer report stops it like a
// crash; otherwise it exits 0 after listing how many inputs ran.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fs = std::filesystem;

static int run(const fs::path &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    fprintf(stderr, "%s: cannot read it\n", path.c_str());
    return -1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return 0;
}

int main(int argc, char **argv) {
  int inputs = 0;
  for (int i = 1; i < argc; i++) {
    std::vector<fs::path> paths;
    if (fs::is_directory(argv[i])) {
      for (const fs::directory_entry &entry : fs::directory_iterator(argv[i]))
        paths.push_back(entry.path());
      std::sort(paths.begin(), paths.end());
    } else {
      paths.push_back(argv[i]);
    }
    for (const fs::path &path : paths) {
      if (run(path) < 0)
        return 1;
      inputs++;
    }
  }
  printf("%d inputs ran\n", inputs);
  return inputs > 0 ? 0 : 1;
}
