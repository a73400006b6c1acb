// Invariant checks: each module that keeps an invariant worth checking has a
// module_check function (list_check, pane_list_check, pick_check,
// wind_check) that answers 0 when its records hold it and -1 when not. The
// functions are in every build, for the tests; LIB_CHECK(call) runs one at
// the end of a mutating operation and stops the program at the first broken
// invariant, in the builds compiled with ZORVIK_CHECKS (the debug, sanitizer
// and fuzz builds) and nowhere else, so a release build pays nothing.
#pragma once

#ifdef ZORVIK_CHECKS
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void lib_check_failed(const char *call, const char *file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, call);
  std::abort();
}

#define LIB_CHECK(call) ((call) == 0 ? (void)0 : lib_check_failed(#call, __FILE__, __LINE__))
#else
#define LIB_CHECK(call) ((void)0)
#endif
