/*
 * Runs the parts that the record screens share: the full list with type-ahead, the browsing key
 * loop, searches with their result lists, and copying a record out. Control stays in a loop that
 * reads a key, turns it into an action through a key table, and hands keys without an action to
 * the key set. Callbacks get one Browse_context pointer, and through it the files, typed prefix
 * and search state. The index position is shared by lists, type-ahead and searches, so the code
 * here saves it before such work and sets it again afterwards. A list must be built before it is
 * run, and removed when done.
 */
#include "app/browse/browse.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/dialog/entry.h"
#include "app/dialog/error.h"
#include "app/dialog/frame.h"
#include "app/dialog/help_bar.h"
#include "app/dialog/keyboard.h"
#include "app/dialog/layout.h"
#include "app/dialog/menu.h"
#include "app/dialog/progress.h"
#include "app/dialog/screen_keys.h"
#include "app/dialog/search.h"
#include "app/dialog/syscolor.h"
#include "app/dialog/twin.h"
#include "db/links.h"
#include "db/rows.h"
#include "lib/keys.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/pick.h"
#include "lib/wind.h"
#include "platform/pc.h"

namespace {

constexpr int LIST_COLUMNS = 74; // at 80 screen columns
constexpr int ITEM_GAP = 1;      // blank cells on each side of an item

} // namespace

Browse_context::Browse_context(const Search_table &table, Index &order, Dfile &records,
                               Pick_text text)
    : item_text(text), listing{}, prefix{}, search(table, order, records, progress_search_hooks()) {
  // The listing points at the same index and data file that the search refers to, so a move of the
  // index by either one is seen by the other. Both must outlive the context.
  listing.records = &records;
  listing.order = &order;
}

Keys *browse_keys_create() {
  Keys *keys = keys_create(wind_list);
  // A key set whose table fails to load is released here, so the caller gets either a complete set
  // or null and never has to clean up a partial one.
  if (keys != nullptr && keys_table_load(keys, pick_keys, PICK_KEY_ROWS) == -1) {
    keys_kill(keys);
    return nullptr;
  }
  return keys;
}

namespace {

// The cursor painter of the lists: the highlight, and the underline cursor
// just after the typed prefix of the list's context (hidden while nothing is
// typed). The pick list on the pane is the one painting.
int cursor_paint(Pane *pane, int, int line, int column, int width, int foreground, int background,
                 int, int) {
  // The cast holds only because this painter is given to list panes, whose registered object is
  // their pick list. The items pointer is in turn the Browse_context that browse_list_build put
  // into the plan.
  const Pick *pick = reinterpret_cast<const Pick *>(pane->registered);
  const auto *context = static_cast<const Browse_context *>(pick->items);
  pane_block_attribute(pane, line, column, 1, width, foreground, background, 2);
  if (context->prefix.length > 0) {
    pane_cursor_size(pane, 6, 6);
    // The item's text begins after its gap cell. With "IB" typed in an item at column 0, the
    // letters stand in columns 1 and 2, and the cursor goes to 0 + 1 + 2 = 3.
    pane_cursor_move(pane, line, column + ITEM_GAP + context->prefix.length);
  } else {
    pane_cursor_view(pane, 0);
  }
  return 0;
}

// Called when the screen changes size. Only the measurements are worked out again; title, items,
// count and painters come from the plan kept in the list, which is why the plan must stay valid as
// long as the list is watched.
void browse_list_fit(void *context) {
  auto *list = static_cast<Browse_list *>(context);
  list->plan.rows = layout_rows(LAYOUT_LIST_TAKEN);
  list->plan.columns = list->plan.item_width = layout_columns(LIST_COLUMNS);
  layout_list_remake(*list, list->plan);
}

} // namespace

void browse_list_build(Browse_list &list, const char *title, int32_t count,
                       Browse_context &context) {
  list.plan = {.title = title,
               .rows = layout_rows(LAYOUT_LIST_TAKEN),
               .columns = layout_columns(LIST_COLUMNS),
               .options = WIND_BORDER_2 | WIND_FRAME_1 | WIND_SHADOW_1,
               .item_width = layout_columns(LIST_COLUMNS),
               .items = &context,
               // Every entry of the index is listed (a pick list holds far
               // more items than an index file can have entries).
               .count = count,
               .text = context.item_text,
               .cursor = cursor_paint,
               .scroll_bar = true};
  // Only the base part is assigned, so the plan filled in above survives for later remakes.
  static_cast<Layout_list &>(list) = layout_list_make(list.plan);
  if (list.window != nullptr) {
    pane_cursor_size(list.pane, 0, 7);
    // The watch keeps the address of list, so the object must not move or go away before
    // browse_list_remove. A list whose window could not be made is not watched.
    layout_watch(browse_list_fit, &list);
  }
}

void browse_list_remove(Browse_list &list) {
  // The watch ends first, so that no change of size can remake a list whose window is going away.
  layout_unwatch(browse_list_fit, &list);
  if (list.window != nullptr)
    wind_remove(list.window); // the pane takes its pick list with it
  // With its pointers null again, the list is treated by browse_list_run like one that was never
  // built: the call returns at once. The plan is left as it was.
  static_cast<Layout_list &>(list) = {nullptr, nullptr, nullptr, {}};
}

namespace {

enum List_keys : int16_t { list_choose, list_cancel, list_back };

// Rows ending in 0 hold for both kinds of list. The last two rows exclude each other:
// browse_list_run passes one of the two bits, so the help names digits only where digits can be
// typed.
const Screen_keys_row list_rows[] = {
    {SCREEN_KEYS_OTHER,
     {},
     screen_keys_list_moves,
     "Up Down PgUp PgDn Home End",
     "move the highlight",
     0},
    {list_choose,
     {KEY_ENTER},
     "/H\x11\xC4\xD9/N to select",
     "Enter",
     "show the highlighted name on its screen",
     0},
    {list_cancel,
     {KEY_ESC},
     "/HESC/N Quit",
     "Esc",
     "close the list: the screen shows what it showed before",
     0},
    {list_back, {KEY_BACKSPACE}, nullptr, "Backspace", "take back the last character typed", 0},
    {SCREEN_KEYS_OTHER,
     {},
     nullptr,
     "A-Z Space",
     "type the beginning of a name",
     BROWSE_LIST_LETTERS},
    {SCREEN_KEYS_OTHER,
     {},
     nullptr,
     "A-Z 0-9 Space",
     "type the beginning of a name",
     BROWSE_LIST_DIGITS},
};

} // namespace

// This table and the next share their rows and differ only in the help text that says where Esc
// leads. A new key belongs in list_rows and then works in both.
const Screen_keys browse_list_keys = {
    list_rows, std::size(list_rows), "   ",
    "Type-ahead: each character typed moves the highlight to the first name that "
    "begins with everything typed so far, shown by the cursor after it. A character "
    "that no name continues with is refused and the highlight stays. Any other key "
    "starts the typing afresh.\n"
    "Esc goes back to the browse screen; from there Esc leads back to the main menu, where "
    "Quit Program ends Zorvik."};
const Screen_keys maker_list_keys = {
    list_rows, std::size(list_rows), "   ",
    "Type-ahead: each character typed moves the highlight to the first name that "
    "begins with everything typed so far, shown by the cursor after it. A character "
    "that no name continues with is refused and the highlight stays. Any other key "
    "starts the typing afresh.\n"
    "Esc goes back to the manufacturer screen; from there Esc leads back to the product "
    "screen, and Esc there to the main menu, where Quit Program ends Zorvik."};

void browse_list_run(Browse_list &list, const Screen_keys &table, Index &index, Type_ahead &prefix,
                     Keys *keys, bool digits) {
  if (list.pick == nullptr)
    return;
  // Saved before anything is drawn: type-ahead moves this index, and listing_record moves it too
  // when it fetches a line in index order. Without the saved position, Esc could not lead back to
  // the entry shown before.
  Index_position before = index.position;
  pick_goto(list.pick, before, listing_open_line(before, index.count));
  pick_show(list.pick);
  wind_show(list.window, nullptr, 2, 1, 0,
            WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP);
  // The movement keys in the key set act on the current pane's pick list, so this window must be
  // selected before keys_event is called.
  wind_select(list.window);
  unsigned shown = digits ? BROWSE_LIST_DIGITS : BROWSE_LIST_LETTERS;
  screen_keys_help_bar(table, 0, shown);
  listing_type_ahead_clear(prefix);
  pane_cursor_view(list.pane, 0);
  bool chosen = false;
  for (;;) {
    uint16_t key = screen_keys_read(table, shown);
    int16_t action = screen_keys_action(table, key, shown);
    if (action == list_choose) {
      chosen = true;
      break;
    }
    if (action == list_cancel)
      break;
    // Typed characters are tested before Backspace and the movement keys. A digit gives 0 unless
    // digits is set, and then falls through to the last branch like any other key.
    char typed = listing_type_ahead_character(key, digits);
    if (typed != 0) {
      Index_position position = listing_type_ahead_add(prefix, index, typed);
      // On -1 the character has already been taken off the prefix again, so highlight and cursor
      // stay. The index may have moved during the lookup, which does no harm because the loop
      // follows the pick list's own position.
      if (position != -1) {
        pick_goto(list.pick, position, -1);
        pane_cursor_view(list.pane, 1);
      }
    } else if (action == list_back) {
      // Going from "IB" to "I" moves the highlight to the first name with I. Taking back the last
      // remaining character gives -1 with an empty prefix: the highlight stays and only the cursor
      // goes.
      Index_position position = listing_type_ahead_back(prefix, index);
      if (position != -1)
        pick_goto(list.pick, position, -1);
      else
        pane_cursor_view(list.pane, 0);
    } else {
      // The prefix is cleared before the key is carried out, so the highlight is repainted at its
      // new place without a typed-text cursor.
      listing_type_ahead_clear(prefix);
      pane_cursor_view(list.pane, 0);
      keys_event(keys, key);
    }
  }
  // The pick list, not the index, knows the highlighted entry. Its current item is negative when
  // there is none, and then Enter leaves the index where it was, as Esc does.
  index.pos_set(chosen && list.pick->current >= 0 ? list.pick->current : before);
  listing_type_ahead_clear(prefix);
  pane_cursor_view(list.pane, 0);
  wind_hide(list.window);
}

int16_t browse_choose(const char *const *labels, const char *title, int16_t column,
                      const char *warning) {
  Menu menu(labels, horizontal_menu, title);
  if (error.status == -1) {
    error.warn(warning);
    // The error status is put back once reported; left at -1, it would make the next dialog built
    // look as if it had failed too.
    error.status = 0;
    return -1;
  }
  menu.display(0, column, WIND_ROW_BOTTOM | WIND_COLUMN_RIGHT);
  int16_t choice = menu.wait(0);
  menu.hide();
  return choice;
}

bool browse_ask(const char *prompt, int16_t width, const char *purpose, const char *warning,
                char *answer, size_t size, const char *notes) {
  Entry entry(prompt, width);
  if (error.status == -1) {
    error.warn(warning);
    error.status = 0;
    return false;
  }
  entry.purpose = purpose;
  entry.notes = notes;
  entry.display(0, 0, WIND_ROW_BOTTOM | WIND_COLUMN_CENTRE);
  const char *text = entry.wait(0);
  if (text == nullptr)
    return false;
  entry.hide();
  // The text is copied out before entry is destroyed at the return. An answer longer than size - 1
  // characters is cut and still ended.
  snprintf(answer, size, "%s", text);
  return true;
}

namespace {

// The criteria window with every group of the context's table asked, or
// null after a warning.
Window *criteria_ask(Browse_context &context) {
  const Search_table &table = context.search.table;
  Pane *pane = nullptr;
  Window *window = wind_add(wind_list, &pane, nullptr, 17, 60, color.form_fg, color.form_bg,
                            WIND_BORDER_2 | WIND_FRAME_1 | WIND_SHADOW_2);
  if (window == nullptr) {
    char warning[120];
    snprintf(warning, sizeof warning, "%s: Unable to create criteria window", table.caller);
    error.warn(warning);
    return nullptr;
  }
  frame_title_add(pane, table.form_title);
  wind_show(window, nullptr, 2, 1, 0, WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP);
  context.listing.mode = list_search_results;
  // Conditions left by an earlier search must go first, or the new criteria would be added to
  // them.
  context.search.conditions.empty();
  help_bar("Enter search criteria ...", 0);
  int16_t row = table.first_row;
  for (int16_t group = 0; group < table.group_count; group++) {
    char *fields[SEARCH_GROUP_FIELDS];
    // The pointers lead into the search's record buffer, not to copies. Each condition therefore
    // tests whichever record the scan has read there last. Places past the group's field count are
    // null.
    context.search.group_fields(group, fields);
    Condition::ask_for_data(pane, context.search.conditions, table.groups[group].prompt, row,
                            fields[0], fields[1], fields[2], fields[3], table.criteria_notes);
  }
  return window;
}

} // namespace

bool browse_proceed() {
  help_bar("Do you want to proceed with the search (/HY/Nes or /HN/No)?", 0);
  return Twin::yes_or_no();
}

namespace {

// The action a screen may lack, for one of those keys; null for the others.
const std::function<void()> *optional_action(const Browse_actions &actions, int16_t action) {
  switch (action) {
  case browse_enter: return &actions.enter;
  case browse_maker: return &actions.maker;
  case browse_copy: return &actions.copy;
  default: return nullptr;
  }
}

} // namespace

// The position in index is the only browsing state kept between keys, so an action that moves the
// index also decides where the next N or P starts from.
void browse_run(Index &index, Keys *keys, const Screen_keys &table, const Browse_actions &actions,
                unsigned shown) {
  for (;;) {
    if (actions.before_key)
      actions.before_key();
    uint16_t key = screen_keys_read(table, shown);
    int16_t action = screen_keys_action(table, key, shown);
    if (action == browse_quit)
      break;
    const std::function<void()> *optional = optional_action(actions, action);
    switch (action) {
    case browse_next:
    case browse_previous:
      // A step that fails at either end skips show, so the record on the screen is not drawn
      // again.
      if (index_step(index, action == browse_next ? INDEX_NEXT : INDEX_PREVIOUS))
        actions.show(index.get(INDEX_CURRENT, 1));
      break;
    case browse_list: browse_keeping_help(actions.list); break;
    case browse_find: browse_keeping_help(actions.find); break;
    case browse_phones: actions.phones(); break;
    default:
      // Two cases end in the key set: an action that is not optional and has no case above, and an
      // optional one whose function this screen left empty. Calling an empty function would throw.
      if (optional != nullptr && *optional)
        (*optional)();
      else
        keys_event(keys, key);
      break;
    }
  }
}

namespace {

// The search function of both screens: the next match of the screen's
// search context.
Record_number search_func(void *context, Directions direction) {
  // Only search_first starts again from the first entry; any other direction continues after the
  // last result.
  return static_cast<Browse_context *>(context)->search.next(direction == search_first);
}

int32_t search_total(void *context) {
  return static_cast<Browse_context *>(context)->search.matched();
}

bool search_background(void *context) {
  return static_cast<Browse_context *>(context)->search.count_some();
}

void search_copy(void *context, Record_number record) {
  browse_copy_record(*static_cast<Browse_context *>(context), record);
}

// A running search whose results the screen's Listing shows, or null
// after the screen's warning (error put back to 0 so the program goes on).
class Running_search {
public:
  Running_search(Browse_context &context, const Browse_search &search)
      : listing(context.listing),
        runner(std::make_unique<Search>(search.title, search_func, context.item_text, &context)) {
    if (error.status == -1) {
      error.warn(search.create_warning);
      error.status = 0;
      runner.reset();
      return;
    }
    listing.mode = list_search_results;
    // The listing only borrows the results, which belong to the runner. From here on, item numbers
    // in the list are places in these results and no longer index positions.
    listing.results = &runner->results;
    runner->total = search_total;
    runner->background = search_background;
    runner->copy = search_copy;
  }
  // This body runs before the runner member is destroyed, so the listing never points at results
  // that are gone. With null results, listing_record answers -1 for every item.
  ~Running_search() { listing.results = nullptr; }
  Running_search(const Running_search &) = delete;
  Running_search &operator=(const Running_search &) = delete;

  Listing &listing;
  std::unique_ptr<Search> runner; // null when it could not be built
};

} // namespace

void browse_search(Browse_context &context, const std::function<void(Record_number)> &show,
                   const std::function<void()> &hide) {
  Window *criteria = criteria_ask(context);
  if (criteria == nullptr)
    return;
  Search_conditions &conditions = context.search.conditions;
  if (conditions.count() > 0 && browse_proceed()) {
    char warning[120];
    snprintf(warning, sizeof warning, "%s: Unable to create search", context.search.table.caller);
    Running_search running(context, {context.search.table.list_title, warning});
    // Each turn gives one chosen record and then goes back to the same result list, until loop
    // answers -1. A runner that could not be built ends the loop before its first turn.
    for (Record_number record;
         running.runner != nullptr && (record = running.runner->loop()) != -1;) {
      if (criteria != nullptr) {
        wind_remove(criteria);
        // Null marks the window as removed, so neither a later turn nor the end of the function
        // removes it twice.
        criteria = nullptr;
      }
      show(record);
      browse_wait_key("Press any key to continue...");
      hide();
    }
  }
  conditions.empty();
  if (criteria != nullptr)
    wind_remove(criteria);
}

Record_number browse_search_once(Browse_context &context, const Browse_search &search,
                                 int16_t group, const char *text) {
  context.search.conditions.empty();
  context.search.criterion_add(group, text);
  Running_search running(context, search);
  // The result list is gone once this returns; only the record number is handed on. The criterion
  // stays in the conditions until the next search empties them.
  return running.runner != nullptr ? running.runner->loop() : -1;
}

namespace {

// The walk to a chosen record through a long run of equal names shows its
// progress and stops on Esc, as the search that found the record did.
const char LOCATE_TITLE[] = " Searching ";
bool locate_stopped(int64_t done, int64_t total) { return progress_tick(done, total); }

} // namespace

bool browse_locate(Index &index, const char *name, Record_number record, Index_position before,
                   const char *warning) {
  char key[INDEX_FIND_TEXT_MAX + 1];
  snprintf(key, sizeof key, "%s", name);
  progress_begin(LOCATE_TITLE);
  // Names that agree in the part a key holds share one key, so the record number decides which
  // entry is the right one.
  int16_t located = link_locate(index, index_key_cut(index, key), record, locate_stopped);
  // The progress display is closed before a warning can appear.
  progress_end();
  if (located == -1)
    error.warn(warning);
  // There are three outcomes: 0 is found, -1 failed and has been warned about, and any other value
  // means the user stopped the walk, which needs no message. Both unsuccessful ones put the index
  // back.
  if (located != 0)
    index.pos_set(before);
  return located == 0;
}

namespace {

const char COPIED[] = "Copied";
const char COPY_UNREADABLE[] = "Not copied: the record cannot be read";
const char COPY_REFUSED[] = "Not copied: this terminal takes no clipboard text";

} // namespace

Record_number browse_maker_read(const Listing &listing, const Product_record &product,
                                Manuf_record &maker) {
  Record_number number = listing.manuf3 != nullptr
                             ? link_product_manufacturer(*listing.manuf3, product.manuf_code)
                             : -1;
  // The tests must stay in this order, since a number of -1 must not be read. When the read fails,
  // the number is still returned with an empty maker, so callers cannot take a valid number as
  // proof of a name.
  if (number == -1 || records_read(*listing.manufacturers, number, maker) == -1)
    memset(&maker, 0, sizeof maker);
  return number;
}

void browse_copy_record(Browse_context &context, Record_number record) {
  const Column_table &table = *context.search.table.columns;
  std::vector<char> bytes(table.record_size);
  if (records_read(table, context.search.file, record, bytes.data()) == -1) {
    help_bar_notice(COPY_UNREADABLE);
    return;
  }
  // The kind is told by the address of the column table, so a product context must use
  // columns_product itself; an equal copy would be written without its manufacturer.
  bool products = &table == &columns_product;
  // Zeroed so that the name is an empty text for a manufacturer's own record, where nothing fills
  // it in.
  Manuf_record maker{};
  if (products) {
    Product_record product;
    memcpy(&product, bytes.data(), sizeof product);
    browse_maker_read(context.listing, product, maker);
  }
  Row_layout layout = rows_layout(row_tsv, table, products);
  std::string text;
  rows_header(layout, &text);
  rows_record(layout, bytes.data(), maker.name, &text);
  int written = pc_clipboard_write(reinterpret_cast<const uint8_t *>(text.data()), text.size());
  help_bar_notice(written == 0 ? COPIED : COPY_REFUSED);
}

void browse_form_fill(Form &form, const Column_table &table, const void *record) {
  const auto *bytes = static_cast<const char *>(record);
  for (size_t c = 0; c < table.column_count; c++) {
    const Column &column = table.columns[c];
    if (column.form_field == COLUMN_NONE)
      continue;
    if (column.kind == Column_kind::price) {
      Le_float32 price;
      // Copied byte by byte because the column's offset need not be aligned for a float. A price
      // of 49.5 then becomes "49.50" with five blanks before it, ten characters in all.
      memcpy(&price, bytes + column.offset, sizeof price);
      char text[PRICE_TEXT_MAX + 1];
      listing_price_text(price, FORM_PRICE_WIDTH, text, sizeof text);
      form.fill_field(column.form_field, text);
    } else {
      // The field is passed in place without a length, which is why the record must have its texts
      // terminated beforehand.
      form.fill_field(column.form_field, bytes + column.offset);
    }
  }
}

void browse_wait_key(const char *help) {
  // The current help must be saved before the new text replaces it, and each push needs its pop.
  help_bar_push();
  help_bar(help, 0);
  get_any_key();
  help_bar_pop();
}
