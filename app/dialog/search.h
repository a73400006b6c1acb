// Searches: a search visits every record of a data file in the order of an
// alphabetic index and keeps those that satisfy a list of conditions; the
// results are listed in a scrolling window that fetches more while the user
// moves down.
//
// A Condition tests that one record field contains a text. The browse
// screens ask for conditions group by group (Condition::ask_for_data), keep
// them in an Olist in the order asked, and evaluate a record against the
// whole list with search_conditions_hold: a run of conditions linked by
// or_next = 1 and ended by one with or_next = 0 is an OR group, and the
// groups are AND-ed. Search runs a screen's search function, collects the
// record numbers it returns and lets the user pick one.
//
// The result window is as tall as the screen leaves a list (layout.h) and
// is made again at the new rows when the screen changes size.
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
// The results area belongs to the Search and grows as results come, so a
// search lists every match: up to SEARCH_MAX_RESULTS (the most a pick list
// holds, far beyond any catalogue) while memory lasts. Should either run
// out, the user is told once and the matches found so far are listed.
#pragma once

#include <cstdint>

#include "app/dialog/layout.h"
#include "app/dialog/olist.h"
#include "db/dfile.h"
#include "lib/pick.h"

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
inline constexpr Record_number SEARCH_END = -1, SEARCH_STOPPED = -2;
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

inline constexpr int32_t SEARCH_MAX_RESULTS = PICK_COUNT_MAX;

class Condition : public Base_object {
public:
  char *field;     // the record field tested: a place in the screen's record buffer
  char *value;     // the text looked for, in capitals (strupper); owned
  int16_t or_next; // 1: OR-ed with the next condition; 0: closes its group

  Condition(char *field, const char *value, int16_t or_next);
  ~Condition() override;
  Condition(const Condition &) = delete;
  Condition &operator=(const Condition &) = delete;

  // Upper-cases the field's text in place (strupper: a-z and the accented
  // letters) and tells whether value occurs in it, in any letter case.
  bool holds() const;

  // Writes prompt at (row, 5) of the criteria pane and asks for up to two
  // criteria on field1 (required) and field2..field4 (each may be null),
  // joined by the And/Or answer; appends the conditions to `conditions` (the
  // fields of one criterion OR-ed) and advances row past the rows used. The
  // last condition appended closes its group.
  static void ask_for_data(Pane *pane, Olist &conditions, const char *prompt, int16_t &row,
                           char *field1, char *field2, char *field3, char *field4);
};

// Appends one criterion: a condition with text on fields[0] (required) and
// on each of fields[1] to fields[3] that is not null, OR-ed in that order;
// the last one appended closes the chain (or_next 0) and is returned.
Condition *search_criterion_add(Olist &conditions, char *const fields[4], const char *text);

// Evaluates every condition of the list against the record now in the
// fields: 1 when it matches, 0 when not, -1 after a warning for a list
// without a first condition or an OR left open at its end (the search ends).
int16_t search_conditions_hold(Olist &conditions);

class Search {
public:
  Window *window; // or null
  Pane *pane;
  Pick *pick; // or null
  Search_function function;
  Search_item item_function;
  void *context;                // handed to the functions, or null
  Record_number *results;       // record numbers found, then one spare slot; owned
  int32_t capacity;             // slots in results
  int32_t found;                // results held
  int16_t finished;             // the search function has said there are no more
  int16_t capped;               // more matched than could be held (told once)
  int32_t most;                 // the results it may hold: SEARCH_MAX_RESULTS, fewer in tests
  int16_t stopped;              // the user stopped the search: results so far
  int16_t stopping;             // stopped, and what was found comes now, all of it
  Search_total total;           // or null: the count is known when finished
  Search_background background; // or null: none runs between keys
  Rail *count_title;            // on the bottom frame line once the count is known

  // Builds the result window (hidden) and its pick list; failure through
  // error.status (-1) after a warning.
  Search(const char *title, Search_function function, Search_item item_function,
         void *context = nullptr);
  ~Search(); // pick list, window, results area
  Search(const Search &) = delete;
  Search &operator=(const Search &) = delete;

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
  bool room_for_one_more();
  Record_number fetch(Directions direction);
  void count_title_show();
  void item_count_set(int32_t count);
  uint16_t key_wait();
};
