/*
 * Keeps one process-wide warning function that is never null, so db_warn calls it unchecked, even
 * before anything is installed.
 */
#include "db/base.h"

#include <cstdio>

static void warn_on_stderr(const char *text) { fprintf(stderr, "Warning: %s\n", text); }

static Db_warn_function warn_function = warn_on_stderr;

Db_warn_function db_warn_install(Db_warn_function function) {
  Db_warn_function previous = warn_function;
  warn_function = function != nullptr ? function : warn_on_stderr;
  return previous;
}

void db_warn(const char *text) { warn_function(text); }
