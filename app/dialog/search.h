// Searches on the screen: asking for the criteria, and listing the results
// in a scrolling window that fetches more while the user moves down.
//
// A condition tests that one record field contains a text; the conditions,
// their list and its evaluation are the search core's (search/condition.h).
// The browse screens ask for conditions group by group
// (Condition::ask_for_data), which appends them to a search's list in the
// order asked. Search runs a screen's search function, collects the record
// numbers it returns and lets the user pick one.
//
// The result window is as tall as the screen leaves a list, as much wider
// than 74 columns as the screen is wider than 80 (layout.h), and is made
// again at the new size when the screen changes size.
//
// A search that runs long shows its progress and stops on Esc, keeping the
// results found so far, all of them listed at once (none, when it had found
// none: the list is then not shown). Once the number of matches is known,
// the bottom frame line of the result window says it. While the list waits
// for a key, the search's background work (counting the rest, then making
// the later pages cheap) runs in slices, each short enough for a key not
// to wait on it, and the count appears as soon as it is known; without
// such work the wait is the plain key read.
//
// The results belong to the Search and grow as they come, so a search lists
// every match: up to SEARCH_MAX_RESULTS (the most a pick list holds, far
// beyond any catalogue) while memory lasts. Should either run out, the user
// is told once and the matches found so far are listed. The results hold
// exactly the record numbers found: there is no slot past them to read.
#pragma once

#include <cstdint>
#include <vector>

#include "app/dialog/layout.h"
#include "db/dfile.h"
#include "lib/pick.h"
#include "search/condition.h"

struct Pane;
struct Pick;
struct Rail;
struct Window;

// Where a search function starts: the Index::get modes first and next.
enum Directions : int16_t {
  search_first = 0,
  search_next = 2,
};

// Each function of a search is handed the context the Search was given:
// whatever holds the screen's conditions, record buffer, scan and list.
//
// The search function: the record number of the next record that satisfies
// the condition list, or SEARCH_END when there is none or after a warning,
// or SEARCH_STOPPED when the user stopped it (Esc while its progress showed).
typedef Record_number (*Search_function)(void *context, Directions direction);
// How many records the running search matches, or -1 while that is not
// known yet.
typedef int32_t (*Search_total)(void *context);
// One slice of the work that finds the count (and readies later pages)
// while the list waits for a key: whether more remains.
typedef bool (*Search_background)(void *context);
// The item function: the text of result `item` (the array of record
// numbers found is handed over in place of a null context); valid until
// the next call.
typedef const char *(*Search_item)(void *context, int item);
// C on the result list: copies result record out (to the clipboard).
typedef void (*Search_copy)(void *context, Record_number record);

inline constexpr int32_t SEARCH_MAX_RESULTS = PICK_COUNT_MAX;

// The dialog of a condition: the screens ask for a group's criteria with it.
class Condition {
public:
  // Writes prompt at (row, 5) of the criteria pane and asks for up to two
  // criteria on field1 (required) and field2..field4 (each may be null),
  // places in the record buffer of conditions, joined by the And/Or answer;
  // appends the conditions (the fields of one criterion OR-ed) and advances
  // row past the rows used. The last condition appended closes its group.
  // notes, when not null, are what the F1 help of the criteria says besides
  // (the search's kind of record: how its ids are written).
  static void ask_for_data(Pane *pane, Search_conditions &conditions, const char *prompt,
                           int16_t &row, char *field1, char *field2, char *field3, char *field4,
                           const char *notes = nullptr);
};

class Search {
public:
  Window *window; // or null
  Pane *pane;
  Pick *pick; // or null
  Search_function function;
  Search_item item_function;
  void *context;                      // handed to the functions, or null
  std::vector<Record_number> results; // the record numbers found, in order
  int16_t finished;                   // the search function has said there are no more
  int16_t capped;                     // more matched than could be held (told once)
  int32_t most;                       // the results it may hold: SEARCH_MAX_RESULTS, fewer in tests
  int16_t stopped;                    // the user stopped the search: results so far
  int16_t stopping;                   // stopped, and what was found comes now, all of it
  Search_total total;                 // or null: the count is known when finished
  Search_background background;       // or null: none runs between keys
  Search_copy copy;                   // or null: C does nothing
  Rail *count_title;                  // on the bottom frame line once the count is known

  // Builds the result window (hidden) and its pick list; failure through
  // error.status (-1) after a warning.
  Search(const char *title, Search_function function, Search_item item_function,
         void *context = nullptr);
  ~Search(); // pick list and window
  Search(const Search &) = delete;
  Search &operator=(const Search &) = delete;

  // How many results have been found.
  int32_t found() const { return static_cast<int32_t>(results.size()); }
  // Fetches up to count further results.
  void look_ahead(int16_t count);
  // Lets the user choose: the record number chosen, or -1 when nothing was
  // found or on Esc. May be called again: results and position stay.
  Record_number loop();

private:
  Layout_list_plan plan; // what the result window is made of
  Layout_line kept;      // its line across changes of size
  static void fit(void *context);
  bool rows_fetch();
  // The record of the highlighted result, or -1 on the spare line past them.
  Record_number highlighted() const;
  bool room_for_one_more();
  Record_number fetch(Directions direction);
  void count_title_show();
  void item_count_set(int32_t count);
  uint16_t key_wait();
};
