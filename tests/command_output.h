// What a shell command prints, for the tests that compare the program with
// another of ours (zorvik-find) run as a user runs it. Header only: the
// end-to-end tests, which link no layer of the program, use it too.
#pragma once

#include <cstdio>
#include <string>

// What command writes on standard output ("" when it cannot be started).
inline std::string command_output(const std::string &command) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, got);
  pclose(pipe);
  return output;
}
