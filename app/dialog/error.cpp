#include "app/dialog/error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/dialog/keyboard.h"
#include "db/base.h"
#include "platform/pc.h"

Error error;

void (*Error::window)(const char *report) = nullptr;

static void warn_from_database(const char *text) { error.warn(text); }

Error::Error() : status(0), report{}, use_window(0) {
  errno = 0;
  db_warn_install(warn_from_database);
}

void Error::fill(const char *prefix, const char *text) {
  // A caller may pass report itself back in; format from a copy then.
  char copy[sizeof report];
  if (text >= report && text < report + sizeof report) {
    snprintf(copy, sizeof copy, "%s", text);
    text = copy;
  }
  snprintf(report, sizeof report, "%s%s", prefix, text);
}

void Error::note(const char *text) {
  fill("Note: ", text);
  log_error(0);
}

void Error::warn(const char *text) {
  fill("Warning: ", text);
  log_error(1);
}

void Error::fatal(const char *text) {
  fill("Fatal: ", text);
  log_error(1);
  program_exit(1);
}

void Error::log_error(int16_t with_system_error) {
  int system_error = errno;
  bool show_system_error = with_system_error != 0 && system_error != 0;
  if (use_window != 0 && window != nullptr) {
    if (show_system_error) {
      size_t length = strlen(report);
      snprintf(report + length, sizeof report - length, "\nDOS Error: %d", system_error);
    }
    window(report);
  } else {
    fprintf(stderr, "%s\n", report);
    if (show_system_error)
      fprintf(stderr, "DOS Error: %s\n", strerror(system_error));
    fflush(stderr);
    // Before the screen is taken over there may be no keyboard to wait on
    // (no terminal at all): the report then just stands and the caller goes
    // on, so a fatal report that follows still appears and ends the program.
    uint16_t key;
    pc_key_read(&key);
  }
  errno = 0;
}
