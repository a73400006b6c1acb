// What the manufacturer and product screens share: the list window with
// type-ahead, the key set of list movements, the search criteria window and
// its proceed question, and the small waits between them.
//
// Each screen keeps its own files and a Browse_context (Listing, prefix,
// search context); these functions take them as arguments, so one screen's
// list or search never reads the other's state. A screen's search differs
// from the other's only by its table (search/criteria.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/browse/listing.h"
#include "app/dialog/form.h"
#include "app/dialog/help_bar.h"
#include "app/dialog/layout.h"
#include "app/dialog/screen_keys.h"
#include "app/dialog/search.h"
#include "db/dfile.h"
#include "db/index.h"
#include "db/links.h"
#include "lib/pick.h"
#include "lib/wind.h"
#include "search/criteria.h"

struct Keys;
struct Pane;
struct Window;

// What a screen's list functions and its searches work on, handed to its
// pick lists as their items and to its searches as their context: each
// function finds the screen's files, list mode, typed prefix and search
// state through that one pointer. The screen owns it.
struct Browse_context {
  // item_text: the screen's list line of item i of listing; the search
  // runs with the screen's hooks (its progress window, Esc)
  Browse_context(const Search_table &table, Index &order, Dfile &records, Pick_text item_text);
  Browse_context(const Browse_context &) = delete;
  Browse_context &operator=(const Browse_context &) = delete;

  Pick_text item_text; // handed this context
  Listing listing;
  Type_ahead prefix;
  Search_context search; // over the same order and file as the listing
};

// The list of all records of a screen, built when its loop starts (its
// window hidden until the list is shown) and made again at the new size when
// the screen changes size.
struct Browse_list : Layout_list {
  Layout_list_plan plan; // what it is made of
};

// Where the manufacturer form (and a product that cannot be read) is shown:
// row 2, column 1, both absolute.
inline constexpr int16_t FORM_AT_TOP = WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE;

// Key sets and tables
// A key set with the eight list movements (arrows, PgUp, PgDn, Home, End) for
// the current pane's pick list, or null.
Keys *browse_keys_create();

// The rows of the lists' key table (browse_list_keys) that hold only for the
// list of one screen: what the typed characters are.
enum : unsigned {
  BROWSE_LIST_LETTERS = 1, // letters and the space bar
  BROWSE_LIST_DIGITS = 2,  // the main keyboard's digits too
};
extern const Screen_keys browse_list_keys;
// The same keys for the manufacturer list of a maker opened from its
// product: Esc leads back through the product screen.
extern const Screen_keys maker_list_keys;

// The list of all records
// Builds into list the list window titled title, 74 columns wide (more on a
// wider screen: layout_columns) and as tall as the screen leaves
// (LAYOUT_LIST_TAKEN), with a scroll bar and a pick list
// of count items of context drawn by its item_text, with the type-ahead
// cursor; all null when the window cannot be made. The list follows changes of the
// screen's size until removed.
void browse_list_build(Browse_list &list, const char *title, int32_t count,
                       Browse_context &context);
void browse_list_remove(Browse_list &list);
// Shows the list on index's current entry and runs it with the keys of
// table until Enter or Esc with type-ahead (digits too when digits is set);
// leaves index on the chosen entry, or where it was after Esc, and hides the
// list.
void browse_list_run(Browse_list &list, const Screen_keys &table, Index &index, Type_ahead &prefix,
                     Keys *keys, bool digits);

// Browsing keys
// The actions of a browse screen's key table (each screen has its own:
// the product screen has no Enter, the manufacturer screen no M).
enum Browse_keys : int16_t {
  browse_quit,     // Esc
  browse_next,     // N, n
  browse_previous, // P, p
  browse_list,     // L, l
  browse_find,     // F, f
  browse_phones,   // + on the main keyboard or the keypad
  browse_enter,    // Enter
  browse_maker,    // M, m: the product's manufacturer
  browse_copy,     // C, c: the record shown, to the clipboard
};
// What a screen does on its browsing keys: show puts a record on the screen
// as browsed; list (L) and find (F) run with the help text kept around them;
// phones (+), enter, maker and copy run as they are (a screen with no phones
// to show keeps the help untouched); a screen without enter, maker or copy
// passes their keys to the key set like any other key. before_key, when
// set, runs before each key is read.
struct Browse_actions {
  std::function<void(Record_number)> show; // in the browsed file
  std::function<void()> list;
  std::function<void()> find;
  std::function<void()> phones;
  std::function<void()> enter;      // may be empty
  std::function<void()> maker;      // may be empty
  std::function<void()> copy;       // may be empty
  std::function<void()> before_key; // may be empty
};
// Browses index from its current entry until Esc, by the keys of table (the
// rows that shown counts): N and P step one entry (nothing happens at
// either end) and show the record stepped to; L, F, +, Enter, M and C as
// actions says; every key the table does not name goes to keys.
void browse_run(Index &index, Keys *keys, const Screen_keys &table, const Browse_actions &actions,
                unsigned shown = SCREEN_KEYS_ALL);
// Runs action with the help text saved before it and given back after it.
template <typename Action> void browse_keeping_help(Action action) {
  help_bar_push();
  action();
  help_bar_pop();
}

// Finding
// A horizontal menu of labels with title as its prompt, on the bottom row
// column cells from the right edge: the choice, or -1 (Esc, or warning
// when the menu cannot be made).
int16_t browse_choose(const char *const *labels, const char *title, int16_t column,
                      const char *warning);
// An entry of width characters after prompt, centred on the bottom row
// (purpose says what to type in its F1 help, and notes, when not null, more
// of it below the keys): whether a text was typed, copied into answer (size
// bytes); false after Esc, a blank answer, or warning when the entry cannot
// be made.
bool browse_ask(const char *prompt, int16_t width, const char *purpose, const char *warning,
                char *answer, size_t size, const char *notes = nullptr);

// Searching
// Asks "Do you want to proceed ...": whether Y was answered (N and Esc say
// no; other keys are ignored).
bool browse_proceed();
// The search from the search menu: the criteria window of context's search
// table (17 x 60 at row 2, column 1) asks every group of it; then, unless no
// condition was given or the user declines, the result list runs until Esc,
// each record chosen shown with show and taken away with hide. The criteria
// window goes when the first record is shown, at the latest at the end; the
// conditions are emptied.
void browse_search(Browse_context &context, const std::function<void(Record_number)> &show,
                   const std::function<void()> &hide);
// A find's list: its title and the text of its failure.
struct Browse_search {
  const char *title;          // of the result list window
  const char *create_warning; // "...: Unable to create search"
};
// One list of the records whose fields of group contain text (the single
// criterion the conditions then hold): the record chosen, or -1 (Esc,
// nothing found, a failure after its warning).
Record_number browse_search_once(Browse_context &context, const Browse_search &search,
                                 int16_t group, const char *text);
// Stands index on record, found by its name (as much of it as a key holds):
// true; or back on before, false (after warning, unless the user stopped the
// walk): the name is searched from the first entry of that name on, so
// records sharing a name are all found.
bool browse_locate(Index &index, const char *name, Record_number record, Index_position before,
                   const char *warning);
// A browse_search_once list: the search's order stands on the record chosen
// (browse_locate by its name, with warning), or stays where it was.
template <typename Record>
void browse_find_once(Browse_context &context, const Browse_search &search, int16_t group,
                      const char *text, const char *warning) {
  Index &index = context.search.order;
  Index_position before = index.position;
  Record_number record = browse_search_once(context, search, group, text);
  if (record == -1) {
    index.pos_set(before);
    return;
  }
  Record found;
  records_read(context.search.file, record, found);
  browse_locate(index, found.name, record, before, warning);
}
// A product's manufacturer, as the product screen shows it: the record that
// manuf3 names for its code (-1 for none), read into maker (all zero bytes
// for none, or when it cannot be read). Listing names the files.
Record_number browse_maker_read(const Listing &listing, const Product_record &product,
                                Manuf_record &maker);

// Copying out
// Copies record of context's file (of its search's kind) to the clipboard
// as zorvik-find writes it in TSV: the header line and the record's line, a
// product with the name of its manufacturer (found as the product screen
// finds it; "" for none). Says so on the bottom row for a moment: "Copied",
// or why not (a record that cannot be read, a terminal without a clipboard).
void browse_copy_record(Browse_context &context, Record_number record);

// Forms
// Prices on the forms: "%10.2lf".
inline constexpr int FORM_PRICE_WIDTH = 10;
// Fills each field of form that a column of table shows (its form_field)
// from record (table's kind, terminated): texts as they stand, a price as
// its text.
void browse_form_fill(Form &form, const Column_table &table, const void *record);

// Shows help and waits for any key, the help bar restored afterwards.
void browse_wait_key(const char *help);
