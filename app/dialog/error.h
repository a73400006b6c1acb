// The application's one reporter, and the way a constructor tells its
// caller that it failed.
//
// There is one instance, the global `error`, built before main runs. Every
// report is a severity prefix and a text naming class and operation
// ("Warning: Index::open: illegal key size"). Until the screen manager exists
// reports go to the standard error stream and wait for a key; once main has
// set use_window they go to the message window that the dialog layer
// installs in Error::window. Warnings and fatal errors add the system's
// error number (errno, printed as the "DOS Error" line) when the last library
// call left one; every report clears errno so the next one does not repeat it.
//
// Invariant: status is only ever 0 or -1, and nothing clears it but the
// caller that decided to carry on.
#pragma once

#include <cstdint>

class Error {
public:
  int16_t status;     // 0, or -1 after a failed construction
  char report[800];   // text of the last report, at most 799 characters
  int16_t use_window; // 0: standard error stream; else the message window

  // Shows a report in a message window and waits for a key; installed by the
  // dialog layer. While it is null, reports stay on the standard error
  // stream even with use_window set.
  static void (*window)(const char *report);

  Error(); // status 0, errno 0, use_window 0

  // Reports
  void note(const char *text);               // "Note: text", never the errno line
  void warn(const char *text);               // "Warning: text"; status unchanged
  [[noreturn]] void fatal(const char *text); // "Fatal: text", then exit(1)
  // Shows report (with the errno line when asked and errno is set), waits
  // for a key, clears errno.
  void log_error(int16_t with_system_error);

private:
  void fill(const char *prefix, const char *text);
};

extern Error error;
