// Scratch files and folders of a test program: each is named when it is
// made and removed when the process that made it ends, so a test run leaves
// nothing behind in the temporary folder, however many runs a machine
// makes. A forked child that ends (a whole-program run) leaves them to the
// process that named them.
#pragma once

#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

class Test_scratch {
public:
  // path, a file or a folder with all it holds, goes when this process ends.
  static void remove_at_exit(const std::filesystem::path &path) { named().paths.push_back(path); }

private:
  std::vector<std::filesystem::path> paths;
  pid_t maker = getpid();

  static Test_scratch &named() {
    static Test_scratch scratch;
    return scratch;
  }
  ~Test_scratch() {
    std::error_code ignored;
    if (getpid() == maker)
      for (const std::filesystem::path &path : paths)
        std::filesystem::remove_all(path, ignored);
  }
};
