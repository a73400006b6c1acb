// One command run as a child of a benchmark: its wall time and its peak
// resident memory, taken from wait4's rusage so that the benchmark's own
// pages never count. Standard output goes to /dev/null, and standard error
// too when asked: the figures, not the command's words, are the result.
// Standard input is the file input when one is named.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

struct Bench_run {
  double seconds = 0;
  long peak_kb = 0;
  bool ok = false; // exited with status 0
  int status = -1; // the exit status; -1 when it did not exit
};

// argv[0] is looked up on PATH unless it holds a slash.
inline Bench_run bench_run_child(const std::vector<std::string> &argv, bool quiet_errors = false,
                                 const char *input = nullptr) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (!freopen("/dev/null", "w", stdout) ||
        (quiet_errors && !freopen("/dev/null", "w", stderr)) ||
        (input != nullptr && !freopen(input, "r", stdin)))
      _exit(126);
    std::vector<char *> args;
    for (const std::string &a : argv)
      args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  Bench_run run;
  if (child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  run.ok = run.status == 0;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_kb = usage.ru_maxrss;
  return run;
}
