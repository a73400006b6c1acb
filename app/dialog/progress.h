// Progress of long work: a small window whose bar fills as the work goes,
// shown only once the work has run longer than PROGRESS_DELAY_MS, and the
// Esc that stops it.
//
// The caller that starts work which may run long (the result list fetching
// its next results) brackets it with progress_begin and progress_end; the
// loops inside (a pass over a data file, a walk over a long index) call
// progress_tick after every read they make with how much is done: the
// search core through the hooks progress_search_hooks gives it. Outside a
// bracket a tick does nothing. While the window is up, the screen is
// brought up to date and the keyboard looked at every PROGRESS_POLL_MS,
// never more often.
#pragma once

#include <cstdint>

#include "search/condition.h"

inline constexpr uint64_t PROGRESS_DELAY_MS = 300;
inline constexpr uint64_t PROGRESS_POLL_MS = 50;

// Starts (or, already started, joins) a piece of work titled title; help,
// when given, is the help bar's text while the window is up (work that ends
// before it comes up never redraws the help bar).
void progress_begin(const char *title, const char *help = nullptr);
// Ends it: the window, if it came up, goes.
void progress_end();
// How far the work is (done of total, in any unit): true once the user has
// pressed Esc, and from then on until progress_end.
bool progress_tick(int64_t done, int64_t total);
// Whether the user has pressed Esc in the work under way.
bool progress_stopped();
// The hooks of a search run on the screen: its long work ticks the
// progress, and Esc stops it; its warnings go to db_warn, which the
// application's reporter has taken over.
Search_hooks progress_search_hooks();

// The clock in milliseconds; tests set their own (null: the steady clock).
using Progress_clock = uint64_t (*)();
void progress_clock_set(Progress_clock clock);
