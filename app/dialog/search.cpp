#include "app/dialog/search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "app/dialog/entry.h"
#include "app/dialog/error.h"
#include "app/dialog/frame.h"
#include "app/dialog/help_bar.h"
#include "app/dialog/keyboard.h"
#include "app/dialog/layout.h"
#include "app/dialog/menu.h"
#include "app/dialog/progress.h"
#include "app/dialog/screen_keys.h"
#include "app/dialog/syscolor.h"
#include "app/dialog/twin.h"
#include "lib/keys.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/pick.h"
#include "lib/wind.h"

namespace {

constexpr int16_t CRITERION_WIDTH = 30;
constexpr int16_t AND_OR_WIDTH = 2;
constexpr int16_t PROMPT_COLUMN = 5, CRITERION_COLUMN = 9, AND_OR_COLUMN = 45;
constexpr int16_t AND_OR_ENTRY_COLUMN = 53; // after "And/Or:" and a blank
// How the criteria lines are written: at their columns, in the pane's colours.
constexpr uint16_t CRITERIA_TEXT = PANE_OWN_COLOURS | PANE_CUT_AT_EDGE | PANE_AT_COLUMN;

// The result window's columns and line width at 80 screen columns (more on
// a wider screen: layout_columns).
constexpr int RESULT_COLUMNS = 74;
constexpr uint16_t RESULT_OPTIONS = WIND_FRAME_1 | WIND_BORDER_2;
constexpr int RESULT_FIRST_COUNT = 400;
constexpr uint16_t RESULT_PLACE = WIND_LEVEL_TOP | WIND_ROW_ABSOLUTE | WIND_COLUMN_CENTRE;
constexpr int32_t FIRST_CAPACITY = 512;

const char PROGRESS_TITLE[] = " Searching ";
const char COUNT_ONE[] = " 1 record matches ";
const char COUNT_MANY[] = " %ld records match ";
const char COUNT_STOPPED[] = " Stopped: %ld listed ";

const char WORKING_FIRST[] = "Working, please wait ... ";
const char WORKING_MORE[] = "Working, please wait ...";
// The result list's keys: End is held back, as the number of results is
// still open; Down and PgDn look for more before the key set moves.
enum Result_keys : int16_t { result_choose, result_quit, result_more, result_held, result_copy };
const Screen_keys_row result_rows[] = {
    {result_more,
     {KEY_DOWN, KEY_PGDN},
     screen_keys_list_moves,
     "Up Down PgUp PgDn Home",
     "move the highlight; moving down past the records found so far looks for more",
     0},
    {result_choose,
     {KEY_ENTER},
     "/H\x11\xC4\xD9/N to select",
     "Enter",
     "show the highlighted record; the list comes back after it",
     0},
    {result_quit, {KEY_ESC}, "/HESC/N Quit", "Esc", "close the list", 0},
    {result_held,
     {KEY_END},
     nullptr,
     "End",
     "does nothing here; Down and PgDn go on through the results",
     0},
    {result_copy,
     {KEY_C, KEY_LOWER_C},
     nullptr,
     "C",
     "copy the highlighted record to the clipboard, as zorvik-find --format tsv writes it",
     0},
};
const Screen_keys result_keys = {
    result_rows, std::size(result_rows), "   ",
    "A long search shows its progress; Esc then stops it and lists what it found so far. "
    "Once the number of matches is known, the bottom of the frame says it.\n"
    "To end Zorvik, go back to the main menu with Esc and choose Quit Program."};

const char CRITERION_PURPOSE[] =
    "A criterion: a text the field must contain, in any letter case. Enter with nothing "
    "typed (or Esc) asks no more for this field and goes on to the next.";
const char AND_OR_PURPOSE[] =
    "And/Or: type A and Enter for records that meet both criteria of this field, O and "
    "Enter for either; other answers are asked again. Enter with nothing typed (or Esc) "
    "keeps the first criterion alone and goes on to the next field.";
// Esc in the criteria goes on to the next field, not back.
const char CRITERIA_LEAVING[] =
    "After the last field Zorvik asks whether to search, when a criterion was typed, and then "
    "goes back to the main menu, where Quit Program ends Zorvik.";

// Shared by every search for the rest of the run; made again only for a new
// window list (a new screen manager).
Keys *result_key_set = nullptr;

// Slot 0 of the result list: the screen's text for results found so far,
// blank for the spare line past them.
const char *result_text(void *items, int index) {
  auto *search = static_cast<Search *>(items);
  if (index < 0 || index >= search->found() || search->item_function == nullptr)
    return "";
  return search->item_function(
      search->context != nullptr ? search->context : search->results.data(), index);
}

} // namespace

// Conditions

void Condition::ask_for_data(Pane *pane, Search_conditions &conditions, const char *prompt,
                             int16_t &row, char *field1, char *field2, char *field3, char *field4,
                             const char *notes) {
  if (pane_validate(pane) != 0)
    return;
  pane_message(pane, row, PROMPT_COLUMN, prompt, 0, -1, -1, CRITERIA_TEXT);
  row++;
  bool asked = false;
  const char *const fields[] = {field1, field2, field3, field4};
  for (int criterion = 0; criterion < 2; criterion++) {
    Entry entry("", CRITERION_WIDTH);
    entry.purpose = CRITERION_PURPOSE;
    entry.notes = notes;
    entry.leaving = CRITERIA_LEAVING;
    // Entries stand over the pane's own cells wherever its window is.
    entry.display_over(pane, row, CRITERION_COLUMN);
    char *text = entry.wait(0);
    if (text == nullptr)
      break;
    entry.hide();
    pane_message(pane, row, CRITERION_COLUMN, text, 0, color.value_fg, color.value_bg,
                 CRITERIA_TEXT);
    search_criterion_add(conditions, fields, text);
    asked = true;
    if (criterion == 0) {
      pane_message(pane, row, AND_OR_COLUMN, "And/Or:", 0, -1, -1, CRITERIA_TEXT);
      Entry and_or("", AND_OR_WIDTH);
      and_or.purpose = AND_OR_PURPOSE;
      and_or.leaving = CRITERIA_LEAVING;
      and_or.display_over(pane, row, AND_OR_ENTRY_COLUMN);
      char answer = 0;
      while (answer != 'A' && answer != 'O') {
        char *typed = and_or.wait(0);
        if (typed == nullptr) {
          pane_message(pane, row, AND_OR_COLUMN, "       ", 0, -1, -1, CRITERIA_TEXT);
          row++;
          return;
        }
        answer = search_capital(typed[0]);
      }
      if (answer == 'O')
        conditions.last().or_next = true;
      pane_message(pane, row, AND_OR_COLUMN, answer == 'O' ? "Or     " : "And    ", 0, -1, -1,
                   CRITERIA_TEXT);
    }
    row++;
  }
  if (asked)
    conditions.last().or_next = false;
}

// Search

Search::Search(const char *title, Search_function search_function, Search_item item,
               void *search_context)
    : window(nullptr), pane(nullptr), pick(nullptr), function(search_function), item_function(item),
      context(search_context), finished(0), capped(0), most(SEARCH_MAX_RESULTS), stopped(0),
      stopping(0), total(nullptr), background(nullptr), copy(nullptr),
      count_title(nullptr), kept{} {
  if (result_key_set != nullptr && result_key_set->windows != wind_list) {
    keys_kill(result_key_set);
    result_key_set = nullptr;
  }
  if (result_key_set == nullptr) {
    result_key_set = keys_create(wind_list);
    if (result_key_set == nullptr) {
      error.warn("Search::Search: problem creating keys");
      error.status = -1;
      return;
    }
    keys_table_load(result_key_set, pick_keys, PICK_KEY_ROWS);
  }
  bool room = true;
  try {
    results.reserve(FIRST_CAPACITY);
  } catch (const std::bad_alloc &) {
    room = false;
  }
  plan = {.title = title,
          .rows = layout_rows(LAYOUT_LIST_TAKEN),
          .columns = layout_columns(RESULT_COLUMNS),
          .options = RESULT_OPTIONS,
          .item_width = layout_columns(RESULT_COLUMNS),
          .items = this,
          .count = RESULT_FIRST_COUNT,
          .text = result_text,
          .cursor = nullptr,
          .scroll_bar = true};
  Layout_list list = layout_list_make(plan);
  window = list.window;
  pane = list.pane;
  pick = list.pick;
  if (window == nullptr) {
    error.warn("Search::Search: Unable to create base window");
    error.status = -1;
    return;
  }
  if (pick == nullptr || !room) {
    error.warn("Search::Search: Unable to create pick list");
    error.status = -1;
    return;
  }
  layout_watch(fit, this);
}

Search::~Search() {
  layout_unwatch(fit, this);
  if (window != nullptr)
    wind_remove(window); // the pane takes its pick list with it
}

// The list made again at the screen's new rows; a taller one shown fetches
// the results its new rows show.
void Search::fit(void *context) {
  auto *search = static_cast<Search *>(context);
  search->plan.rows = layout_rows(LAYOUT_LIST_TAKEN);
  search->plan.columns = search->plan.item_width = layout_columns(RESULT_COLUMNS);
  search->plan.count = search->pick->count;
  // The bar shows whenever results are hidden: some still to come, or more
  // than the new rows hold.
  search->plan.scroll_bar = search->finished == 0 || search->found() > search->plan.rows;
  Layout_list list = {search->window, search->pane, search->pick, search->kept};
  if (!layout_list_remake(list, search->plan))
    return;
  search->window = list.window;
  search->pane = list.pane;
  search->pick = list.pick;
  search->kept = list.kept;
  // The count went with the old window's frame: the new frame says it again.
  bool counted = search->count_title != nullptr;
  search->count_title = nullptr;
  if (counted)
    search->count_title_show();
  // A list hidden behind the record shown from it fetches when it is shown
  // again (Search::loop).
  if (search->window->body->owner != 0 && search->rows_fetch())
    pick_show(search->pick);
}

// Fetches down to the list's last row (its top line may be far past the
// first page); reaching the end with rows to spare, lays the list out again
// at the known count, so that its rows fill from above. Whether it fetched.
bool Search::rows_fetch() {
  int32_t last_shown = pick->row - pick->line + pane->height;
  if (found() == 0 || finished != 0 || last_shown <= found())
    return false;
  look_ahead(static_cast<int16_t>(last_shown - found()));
  if (finished != 0)
    fit(this);
  return true;
}

Record_number Search::highlighted() const {
  return pick->current >= 0 && pick->current < found() ? results[static_cast<size_t>(pick->current)]
                                                       : -1;
}

// Room for one more result: false at the cap, or when memory runs out.
bool Search::room_for_one_more() {
  if (found() >= most)
    return false;
  if (results.size() < results.capacity())
    return true;
  size_t wanted = std::min<size_t>(std::max<size_t>(results.capacity() * 2, FIRST_CAPACITY),
                                   static_cast<size_t>(most));
  try {
    results.reserve(wanted);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// One-column pick list: as many rows as items, all in its one full column.
void Search::item_count_set(int32_t count) {
  pick->count = count;
  pick->rows = count;
  pick->full_columns = 1;
  if (pick->current >= count) {
    pick->current = std::max(count - 1, 0);
    pick->row = pick->current;
  }
  pick->line = static_cast<uint16_t>(std::min<int>(pick->line, pick->row));
}

// One call of the search function, in the work whose progress shows; the
// end or a stop finishes the search.
Record_number Search::fetch(Directions direction) {
  progress_begin(PROGRESS_TITLE);
  Record_number record = function(context, direction);
  if (record >= 0 && progress_stopped())
    stopping = 1;
  progress_end();
  if (record < 0) {
    finished = 1;
    stopped = record == SEARCH_STOPPED;
  }
  return record;
}

void Search::count_title_show() {
  if (count_title != nullptr)
    return;
  long count = total != nullptr ? total(context) : -1;
  if (finished != 0 && (count < 0 || stopped != 0))
    count = found();
  if (count < 0)
    return;
  char text[64];
  if (stopped != 0)
    snprintf(text, sizeof text, COUNT_STOPPED, count);
  else if (count == 1)
    snprintf(text, sizeof text, "%s", COUNT_ONE);
  else
    snprintf(text, sizeof text, COUNT_MANY, count);
  count_title = frame_bottom_title_add(pane, text);
}

void Search::look_ahead(int16_t count) {
  if (finished != 0 || pick == nullptr)
    return;
  // One piece of work, however many results; its help only if it runs long
  // enough for its window to come up (most look-aheads take microseconds).
  progress_begin(PROGRESS_TITLE, WORKING_MORE);
  for (int32_t i = 0; i < count || stopping != 0; i++) {
    bool room = room_for_one_more();
    Record_number record = fetch(search_next);
    if (record < 0)
      break;
    if (!room) {
      // More match than the list can hold (or memory ran out): list those found.
      finished = 1;
      capped = 1;
      if (twin != nullptr)
        twin->message("More records match than one list can hold: only the first ones are listed",
                      0);
      break;
    }
    results.push_back(record); // room was made for it
  }
  if (finished != 0) {
    item_count_set(found());
    if (pane->height >= found())
      frame_scroll_bar_remove(pane);
  } else if (found() >= pick->count) {
    item_count_set(found() + 1);
  }
  progress_end();
  count_title_show();
}

// The next key; until one comes, slices of the background work, and the
// count once it is known.
uint16_t Search::key_wait() {
  while (background != nullptr && finished == 0 && !keyboard_key_waiting()) {
    bool more = background(context);
    count_title_show(); // as soon as it is known: the work may go on after it
    if (!more)
      background = nullptr;
  }
  return screen_keys_read(result_keys);
}

Record_number Search::loop() {
  if (pick == nullptr)
    return -1;
  help_bar_push();
  help_bar(WORKING_FIRST, 0);
  if (found() == 0) {
    progress_begin(PROGRESS_TITLE);
    Record_number record = fetch(search_first);
    if (record >= 0) {
      results.push_back(record); // the constructor made room for the first ones
      look_ahead(static_cast<int16_t>(pane->height));
    }
    progress_end();
    if (record < 0) {
      if (record != SEARCH_STOPPED)
        twin->message("No items found with this criteria", 0);
      help_bar_pop();
      return -1;
    }
  }
  rows_fetch();
  pick_show(pick);
  wind_show(window, nullptr, 2, 0, 0, RESULT_PLACE);
  wind_select(window);
  screen_keys_help_bar(result_keys);
  bool chosen = false;
  for (bool done = false; !done;) {
    uint16_t key = key_wait();
    int16_t action = screen_keys_action(result_keys, key);
    if (action == result_quit) {
      done = true;
    } else if (action == result_choose) {
      chosen = true;
      done = true;
    } else if (action == result_copy) {
      Record_number record = highlighted();
      if (copy != nullptr && record != -1)
        copy(context, record);
    } else if (action != result_held) {
      if (key == KEY_DOWN && pick->current + 1 >= found())
        look_ahead(1);
      else if (key == KEY_PGDN && pick->current + 2 * pane->height >= found())
        look_ahead(static_cast<int16_t>(pane->height));
      keys_event(result_key_set, key);
    }
  }
  help_bar_pop();
  wind_hide(window);
  return chosen ? highlighted() : -1;
}
