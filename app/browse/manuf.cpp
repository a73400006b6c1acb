/*
 * Runs the manufacturer screen: a form with one record above a window that lists its products,
 * walked in the order of manuf1. The current entry of manuf1 is the state the actions share: a
 * list or search moves it, and form_update then redraws the form from it and hands the record's
 * code to prod_list_display. Product and phone lines are not kept in memory; each list holds a run
 * of consecutive index positions, and a row's record is read when its text is asked for. When the
 * screen size changes, product_window_fit builds the product window anew from that same run.
 */
#include "app/browse/manuf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/browse/browse.h"
#include "app/browse/listing.h"
#include "app/browse/screens.h"
#include "app/dialog/error.h"
#include "app/dialog/frame.h"
#include "app/dialog/help_bar.h"
#include "app/dialog/keyboard.h"
#include "app/dialog/layout.h"
#include "app/dialog/screen_keys.h"
#include "app/dialog/search.h"
#include "app/dialog/syscolor.h"
#include "app/dialog/twin.h"
#include "db/links.h"
#include "lib/keys.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/pick.h"
#include "lib/wind.h"

namespace {

// Where the screen was opened from: the rows of its keys that hold there.
enum : unsigned { FROM_MENU = 1, FROM_PRODUCT = 2 };

// The manufacturer screen's keys: its dispatch, its help bar and its F1 help.
const Screen_keys_row browse_rows[] = {
    {browse_next, {KEY_N, KEY_LOWER_N}, "/HN/Next", "N", "the next manufacturer, in name order", 0},
    {browse_previous, {KEY_P, KEY_LOWER_P}, "/HP/Nrevious", "P", "the previous manufacturer", 0},
    {browse_list,
     {KEY_L, KEY_LOWER_L},
     "/HL/Nist",
     "L",
     "the list of all manufacturers, with type-ahead",
     0},
    {browse_find,
     {KEY_F, KEY_LOWER_F},
     "/HF/Nind",
     "F",
     "find a manufacturer by company name, or list those of one company type",
     0},
    {browse_phones,
     {KEY_PLUS, KEY_PAD_PLUS},
     "/H+/NPhones",
     "+",
     "the further phone numbers of this manufacturer",
     0},
    {browse_enter,
     {KEY_ENTER},
     "/H\x11\xC4\xD9/N Product",
     "Enter",
     "the highlighted product of the list below, on its own form",
     0},
    {browse_copy,
     {KEY_C, KEY_LOWER_C},
     nullptr,
     "C",
     "copy this manufacturer to the clipboard, as zorvik-find --format tsv writes it",
     0},
    {browse_quit, {KEY_ESC}, "/HESC/N Quit", "Esc", "back to the main menu", FROM_MENU},
    {browse_quit,
     {KEY_ESC},
     "/HESC/N Quit",
     "Esc",
     "back to the product screen, on its product",
     FROM_PRODUCT},
    {SCREEN_KEYS_OTHER,
     {},
     nullptr,
     "Up Down PgUp PgDn Home End",
     "move through the product list",
     0},
};
// The screen opened from the main menu, and with M from the product screen.
const Screen_keys browse_keys = {browse_rows, std::size(browse_rows), "  ",
                                 "Esc goes back to the main menu, where Quit Program ends Zorvik."};
// Uses the same rows as browse_keys; only the closing help sentence differs. Which of the two Esc
// rows holds is decided by the FROM_ mask that browse passes along with the table.
const Screen_keys maker_keys = {
    browse_rows, std::size(browse_rows), "  ",
    "Esc goes back to the product screen, and Esc there to the main menu, where Quit Program "
    "ends Zorvik."};

// The phone list has one action of its own, closing; the loop in show_phones passes other keys on
// to the list.
enum Phone_keys : int16_t { phone_close };
const Screen_keys_row phone_rows[] = {
    {SCREEN_KEYS_OTHER,
     {},
     screen_keys_list_moves,
     "Up Down PgUp PgDn Home End",
     "move through the phone numbers",
     0},
    {phone_close, {KEY_ESC}, "/HESC/N to continue", "Esc", "close the phone list", 0},
};
const Screen_keys phone_keys = {
    phone_rows, std::size(phone_rows), "  ",
    "Esc goes back to the browse screen; from there Esc leads back to the main menu, where "
    "Quit Program ends Zorvik."};
// show_phones takes this table instead of phone_keys when opened_from_product is set, so the help
// names the way back that really applies.
const Screen_keys maker_phone_keys = {
    phone_rows, std::size(phone_rows), "  ",
    "Esc goes back to the manufacturer screen; from there Esc leads back to the product "
    "screen, and Esc there to the main menu, where Quit Program ends Zorvik."};

// Shared by prod_list_display and product_window_fit, so the note reads the same after the window
// is rebuilt.
const char NO_PRODUCTS[] = "No products for this manufacturer";

// The order is tied to find(), which takes choice 0 as the name search and choice 1 as the type
// search. The null ends the list.
const char *find_labels[] = {"Name", "Type", nullptr};
// The chosen label is itself the text searched for, so its spelling must match what the records
// hold. The closing null counts in std::size, which is why find_by_type subtracts one.
const char *type_labels[] = {"SD", "MA", "SV", "DI", "LA", "CA", nullptr};

// The context here is the Browse_context handed to the list, not the screen as in
// product_line_text and phone_line_text; a wrong pointer type would not be caught by the compiler.
// The text lives in the listing's buffer until the next call.
const char *item_text(void *context, int item) {
  return listing_manuf_item(static_cast<Browse_context *>(context)->listing, item);
}

const Browse_search type_list = {" Find Manufacturer Type List ",
                                 "Manuf_screen::type_search: Unable to create search"};

// The product window: 72 columns on 80 screen columns (more on a wider
// screen: layout_columns), and the rows between the manufacturer form (rows
// 2 to 13 with its shadow) and the help bar, less its own frame rows and
// shadow row: 7 rows on 25 screen rows.
constexpr int PRODUCT_COLUMNS = 72, PRODUCT_TAKEN = 18;
// At 80 screen columns the pane shows 71 of a line's 74 characters: the
// window cuts the end of the type.
constexpr int PRODUCT_ITEM_WIDTH = 77;
// These flags say how PRODUCT_ROW and PRODUCT_COLUMN are read: the row from the bottom of the
// screen, the column as an absolute one. Change them together.
constexpr uint16_t PRODUCT_PLACE = WIND_ROW_BOTTOM | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP;
constexpr int PRODUCT_ROW = -1, PRODUCT_COLUMN = 1; // one row above the bottom
constexpr int PHONE_ROWS = 9, PHONE_COLUMNS = 41;

} // namespace

// Builds the form, the product window and the key handler, but shows nothing yet. A failure warns,
// sets error.status to -1 and returns early, leaving the later pointers null, so the caller has to
// look at the status before using the screen.
Manuf_screen::Manuf_screen(Dfile &manufacturers, Index &manuf1, Dfile &products, Index &prod1,
                           Dfile &phones, Index &phone1, Product_view &product_view)
    : product_view(product_view), keys(nullptr), manufacturers(manufacturers), manuf1(manuf1),
      products(products), prod1(prod1), phones(phones), phone1(phone1), product_window(nullptr),
      product_pane(nullptr),
      product_pick(nullptr), product_kept{}, product_run{0, 0}, phone_run{0, 0}, list{},
      lists(manuf_search_table, manuf1, manufacturers, item_text) {
  form.create(MANUF_FORM_ROWS, MANUF_FORM_COLUMNS, MANUF_FORM_TITLE, manuf_form_labels,
              manuf_form_fields);
  product_window = product_window_make(&product_pane);
  if (product_window == nullptr) {
    error.warn("Manuf_screen::Manuf_screen: problem creating window");
    error.status = -1;
    return;
  }
  // Registered only once the window exists, because product_window_fit reads product_window
  // without a null check.
  layout_watch(product_window_fit, this);
  keys = browse_keys_create();
  if (keys == nullptr) {
    error.warn("Manuf_screen::Manuf_screen: problem creating keys");
    error.status = -1;
    return;
  }
}

// The layout watch ends first, so no change of screen size can call back into a screen being taken
// apart. The product list is dropped while its pane still exists, and only then is the window
// removed.
Manuf_screen::~Manuf_screen() {
  layout_unwatch(product_window_fit, this);
  form.hide();
  if (product_window != nullptr)
    prod_list_hide();
  keys_kill(keys);
  if (product_window != nullptr)
    wind_remove(product_window);
}

int16_t Manuf_screen::loop() {
  // Besides testing that there is a record, this get stands the index on its first entry, which
  // browse then shows as the current one.
  if (manuf1.count == 0 || manuf1.get(INDEX_FIRST, 1) == -1) {
    error.warn("do_manuf: Unable to get first record");
    return -1;
  }
  // No product is asked for, so -1 leaves the highlight where the new list puts it.
  browse(false, -1);
  return 0;
}

// Shows the current entry of manuf1 and runs the keys until the user quits, so the caller must
// position the index first. The old opened_from_product is saved and put back at the end, so a run
// started within another leaves the outer one's key tables right.
void Manuf_screen::browse(bool from_product, Record_number product) {
  bool opened_before = opened_from_product;
  opened_from_product = from_product;
  const Screen_keys &table = from_product ? maker_keys : browse_keys;
  unsigned shown = from_product ? FROM_PRODUCT : FROM_MENU;
  browse_list_build(list, " Manufacturers List ", manuf1.count, lists);
  screen_keys_help_bar(table, 0, shown);
  // Has to come before product_highlight, since it is form_update that builds the product list to
  // search.
  form_update(manuf1.get(INDEX_CURRENT, 1), 1);
  product_highlight(product);
  // The callbacks tie the shared key loop to this screen. The product window is selected again
  // before each key, so that the movement keys reach the product list even after another window
  // was in front. There is no maker action, as this already is the manufacturer's screen.
  browse_run(
      manuf1, keys, table,
      {.show = [this](Record_number record) { form_update(record, 1); },
       .list = [this] { show_list(); },
       .find = [this] { find(); },
       .phones =
           [this] { browse_keeping_help([this] { show_phones(manuf1.get(INDEX_CURRENT, 1)); }); },
       .enter = [this] { enter_product(); },
       .maker = nullptr,
       .copy = [this] { browse_copy_record(lists, manuf1.get(INDEX_CURRENT, 1)); },
       .before_key = [this] { wind_select(product_window); }},
      shown);
  browse_list_remove(list);
  form.hide();
  prod_list_hide();
  opened_from_product = opened_before;
}

// Opens the screen on a given manufacturer with one of its products highlighted. The index is
// searched by name, so the record is read first to get it; the record number goes along to pick
// out the right entry. If either step fails the screen does not open.
void Manuf_screen::maker_browse(Record_number manufacturer, Record_number product) {
  Manuf_record maker;
  if (records_read(manufacturers, manufacturer, maker) == -1) {
    error.warn("Manuf_screen::maker_browse: Unable to get the manufacturer");
    return;
  }
  if (browse_locate(manuf1, maker.name, manufacturer, manuf1.position,
                    "Manuf_screen::maker_browse: Unable to find manufacturer in the index"))
    browse_keeping_help([this, product] { browse(true, product); });
}

// The product list on product, as high in the window as leaves no row
// empty below the last product; nothing when the list does not hold it.
void Manuf_screen::product_highlight(Record_number product) {
  if (product_pick == nullptr || product == -1)
    return;
  int count = product_pick->count, rows = product_pane->height;
  for (int row = 0; row < count; row++)
    if (product_record(row) == product) {
      pick_goto(product_pick, row, std::clamp(rows - (count - row), 0, row));
      return;
    }
}

// Shows the highlighted product's form until a key is pressed, then takes it away again. Without a
// product list there is nothing to enter.
void Manuf_screen::enter_product() {
  if (product_pick == nullptr)
    return;
  product_view.product_show(product_record(product_pick->current));
  browse_wait_key("Press any key to continue ...");
  product_view.product_hide();
}

// Shows the form alone, without the product list: flag 0 makes form_update stop before the list
// and draw a single frame. Record -1 shows the form with empty fields.
void Manuf_screen::manufacturer_show(Record_number record) {
  if (record == -1)
    form_empty();
  else
    form_update(record, 0);
}

void Manuf_screen::manufacturer_hide() {
  form.hide();
  prod_list_hide();
}

// Draws a record on the form. A nonzero flag means the full screen, with a double frame and the
// product list below; 0 means the form only. A record that cannot be read is shown as deleted, and
// its code is then not used for any lookup.
void Manuf_screen::form_update(Record_number record, int16_t flag) {
  Manuf_record shown;
  if (records_read(manufacturers, record, shown) == -1) {
    pane_scroll(form.pane, 0, 0, 0);
    form.fill_field(manuf_field_name, "*** Deleted ***");
    form.display(2, 1, FORM_AT_TOP, double_frame);
    pane_update(product_pane);
    return;
  }
  browse_form_fill(form, columns_manuf, &shown);
  form.display(2, 1, FORM_AT_TOP, flag != 0 ? double_frame : single_frame);
  int32_t code = shown.code;
  // The hint is not a form field: it is written into the pane after form.display has drawn the
  // fields, and so needs its own pane_update.
  if (link_has_phones(phone1, code)) {
    pane_message(form.pane, 7, 37, "more phones...", 0, -1, -1, 0);
    pane_update(form.pane);
  }
  if (flag == 0)
    return;
  // Code 0 is never looked up; the list of the manufacturer shown before
  // must not stay under this one.
  if (code != 0)
    prod_list_display(code);
  else
    prod_list_hide();
}

void Manuf_screen::form_empty() {
  for (int16_t i = 0; i < manuf_field_count; i++)
    form.fill_field(i, "");
  form.display(2, 1, FORM_AT_TOP, single_frame);
}

// Replaces the product list with that of the given code and shows the window, holding either the
// list or a note that there are no products.
void Manuf_screen::prod_list_display(int32_t code) {
  // Output to the pane is held back while the list is swapped, so the steps between are not seen.
  // Each way out of this method must switch it off again, as the early return does.
  pane_delayed(product_pane, 1);
  prod_list_drop();
  pane_scroll(product_pane, 0, 0, 0);
  if (prod1.count == 0) {
    pane_delayed(product_pane, 0);
    error.warn("Manuf_screen::prod_list_display: Unable to find current product");
    return;
  }
  // The products of one code stand together in prod1, so a first position and a count describe the
  // whole list.
  product_run = link_products_run(prod1, code);
  if (product_run.count == 0) {
    pane_message(product_pane, 0, 0, NO_PRODUCTS, 0, -1, -1, PANE_MIDDLE | PANE_CENTRE);
  } else {
    // The pick list takes at most PICK_COUNT_MAX lines; products beyond that are not listed,
    // though product_run.count still counts them.
    product_pick =
        product_pick_make(product_pane, std::min<int32_t>(product_run.count, PICK_COUNT_MAX));
    if (product_pick != nullptr)
      pick_show(product_pick);
  }
  pane_delayed(product_pane, 0);
  wind_show(product_window, nullptr, PRODUCT_ROW, PRODUCT_COLUMN, 0, PRODUCT_PLACE);
}

// Creates the window without showing it and hands its pane back through the parameter. The
// constructor and product_window_fit both use it, so the two windows follow the same size rules.
// Returns null on failure.
Window *Manuf_screen::product_window_make(Pane **pane) {
  Window *window =
      wind_add(wind_list, pane, nullptr, layout_rows(PRODUCT_TAKEN),
               layout_columns(PRODUCT_COLUMNS), color.list_fg, color.list_bg, FRAME_BOXED);
  if (window != nullptr)
    frame_title_add(*pane, " Products List ");
  return window;
}

// A pick list of the product lines on pane, with a scroll bar when they do
// not all fit; or null.
Pick *Manuf_screen::product_pick_make(Pane *pane, int lines) {
  // With a pane of 7 rows, 7 products need no bar and 8 do.
  if (pane->height < lines)
    frame_scroll_bar_add(pane);
  // The screen itself is given as the context, which is what product_line_text casts back.
  Pick *pick = pick_create(this, layout_columns(PRODUCT_ITEM_WIDTH), lines, 1, 1, 1, 0);
  if (pick != nullptr) {
    pick_attribute(pick, PICK_PAIR_CURSOR, color.list_bar_fg, color.list_bar_bg);
    pick_function_set(pick, product_line_text, PICK_SLOT_TEXT);
    pick_register(pick, pane);
  }
  return pick;
}

// The product window made again at the screen's new rows, in its place, with
// what it showed: the product list on the same line as far as the rows
// allow, or the note that there are no products.
void Manuf_screen::product_window_fit(void *context) {
  // A static function because layout_watch takes a plain callback; the context is the pointer
  // registered in the constructor and must be the same one given to layout_unwatch.
  auto *screen = static_cast<Manuf_screen *>(context);
  Pane *pane = nullptr;
  Window *made = screen->product_window_make(&pane);
  if (made == nullptr)
    return;
  // Remembered because an empty run alone does not call for the note: a hidden window has an empty
  // run too, and gets its content from prod_list_display when next shown.
  bool shown = screen->product_window->body->owner != 0;
  Pick *old = screen->product_pick;
  Pick *pick = nullptr;
  if (old != nullptr && screen->product_run.count > 0) {
    // Uses the old list's count, which is already capped, rather than that of the run.
    pick = screen->product_pick_make(pane, old->count);
    if (pick != nullptr) {
      layout_line_follow(screen->product_kept, old, pick);
      pick_show(pick);
    }
  } else if (shown && screen->product_run.count == 0) {
    pane_message(pane, 0, 0, NO_PRODUCTS, 0, -1, -1, PANE_MIDDLE | PANE_CENTRE);
  }
  // The members change only after the replacement has worked. If it fails, the new window is
  // removed and the screen goes on with the old window, pane and list.
  if (wind_replace(screen->product_window, made) != 0) {
    wind_remove(made);
    return;
  }
  screen->product_window = made;
  screen->product_pane = pane;
  screen->product_pick = pick;
}

// Called for a row when it is drawn, so it reads the record afresh. The text is in the screen's
// one product_line buffer, and the next call overwrites it. A row outside the run becomes record
// -1 and shows as deleted.
const char *Manuf_screen::product_line_text(void *screen, int row) {
  auto *shown = static_cast<Manuf_screen *>(screen);
  Product_record product;
  if (records_read(shown->products, shown->product_record(row), product) == -1)
    return "*** Deleted ***";
  listing_manuf_product_line(product, layout_screen_columns(), shown->product_line);
  return shown->product_line;
}

// Turns a row of the list into a record number through its position in prod1. For a run with first
// 120 and count 5, row 2 is looked up at position 122, while row 5 or -1 gives -1.
Record_number Manuf_screen::product_record(int row) {
  return row >= 0 && row < product_run.count ? prod1.pos_set(product_run.first + row) : -1;
}

// Ends the list but leaves the window as it is. Emptying the run makes product_record return -1
// for any row until prod_list_display sets a new one.
void Manuf_screen::prod_list_drop() {
  if (product_pick != nullptr) {
    pick_kill(product_pick);
    product_pick = nullptr;
    frame_scroll_bar_remove(product_pane);
  }
  product_run = {0, 0};
}

// The list is dropped as well as hidden, so showing the window again takes a new
// prod_list_display. Returns what wind_hide returns.
int Manuf_screen::prod_list_hide() {
  prod_list_drop();
  return wind_hide(product_window);
}

void Manuf_screen::show_list() {
  // The same listing serves the searches, which can show results instead, so the mode is set each
  // time before the full list opens.
  lists.listing.mode = list_index_order;
  browse_list_run(list, opened_from_product ? maker_list_keys : browse_list_keys, manuf1,
                  lists.prefix, keys, false);
  // The form is drawn again from wherever the list left manuf1.
  form_update(manuf1.get(INDEX_CURRENT, 1), 1);
}

// Finding and searching

void Manuf_screen::find() {
  help_bar("  ", 0);
  // A result other than 0 or 1, such as when nothing is chosen, leaves the screen as it is.
  int16_t choice = browse_choose(find_labels, "Find by Company: ", -3,
                                 "Manuf_screen::find: Unable to create menu");
  if (choice == 0)
    find_by_name();
  else if (choice == 1)
    find_by_type();
}

void Manuf_screen::find_by_name() {
  // Room for the 30 characters that may be typed and the terminating null.
  char name[31];
  if (!browse_ask(" Enter Company Name: ", 30,
                  "A company name, or its beginning: the screen shows the first manufacturer "
                  "from there on in name order.",
                  "Manuf_screen::find: Unable to create entry", name, sizeof name))
    return;
  index_find_first(manuf1, name);
  form_update(manuf1.get(INDEX_CURRENT, 1), 1);
}

void Manuf_screen::find_by_type() {
  int16_t choice =
      browse_choose(type_labels, "Find by Type: ", -3, "Manuf_screen::find: Unable to create menu");
  // There are seven entries with the null, so choices 0 to 5 are valid. Choice 2, for example,
  // searches for "SV"; a negative one does nothing.
  if (choice >= 0 && choice < static_cast<int16_t>(std::size(type_labels)) - 1)
    type_search(type_labels[choice]);
}

// Searches the manufacturers by the category group through the shared lists, then redraws the form
// from the current entry of manuf1, whatever the search came to.
void Manuf_screen::type_search(const char *type) {
  browse_find_once<Manuf_record>(
      lists, type_list, manuf_group_category, type,
      "Manuf_screen::type_search: Unable to find manufacturer in the index");
  form_update(manuf1.get(INDEX_CURRENT, 1), 1);
}

// Hands the shared search two callbacks: one shows a record with its product list, the other
// clears both from the screen.
void Manuf_screen::search() {
  browse_search(
      lists, [this](Record_number record) { form_update(record, 1); },
      [this] {
        form.hide();
        prod_list_hide();
      });
}

// Opens the further phones over the screen and keeps the keys until Esc. A manufacturer without
// any returns silently, so the key then does nothing.
void Manuf_screen::show_phones(Record_number record) {
  Manuf_record shown;
  if (records_read(manufacturers, record, shown) == -1) {
    error.warn("Manuf_screen::show_phones: Unable to get current manufacturer");
    return;
  }
  int32_t code = shown.code;
  if (!link_has_phones(phone1, code))
    return;
  // Kept in a member rather than a local, since phone_line_text reads it for each row drawn. It
  // must be set before the list is made.
  phone_run = link_phones_run(phone1, code);
  int count = std::min<int32_t>(phone_run.count, PICK_COUNT_MAX);
  // Reached only when link_has_phones said yes but the run is empty, so the two lookups disagree;
  // it warns instead of opening an empty list.
  if (count == 0) {
    error.warn("Manuf_screen::show_phones: phantom phones in file!");
    return;
  }
  Layout_list phones_list = layout_list_make({.title = " Other Phones ",
                                              .rows = PHONE_ROWS,
                                              .columns = PHONE_COLUMNS,
                                              .options = FRAME_BOXED,
                                              .item_width = PHONE_COLUMNS,
                                              .items = this,
                                              .count = count,
                                              .text = phone_line_text,
                                              .cursor = nullptr,
                                              .scroll_bar = false});
  Window *window = phones_list.window;
  if (window == nullptr) {
    error.warn("Manuf_screen::show_phones: Unable to open phone window");
    return;
  }
  if (phones_list.pick != nullptr) {
    // The list was made without a scroll bar, so one is added here when the phones outnumber the
    // pane's rows.
    if (phones_list.pane->height < count)
      frame_scroll_bar_add(phones_list.pane);
    pick_show(phones_list.pick);
  }
  wind_show(window, nullptr, 3, -1, 0, WIND_ROW_ABSOLUTE | WIND_COLUMN_RIGHT | WIND_LEVEL_TOP);
  const Screen_keys &table = opened_from_product ? maker_phone_keys : phone_keys;
  screen_keys_help_bar(table);
  // Must come before the key loop, so that the movement keys go to the phone list and not to the
  // product list behind it.
  wind_select(window);
  // The key is read inside the condition: Esc maps to phone_close and ends the loop, while any
  // other key is passed to the key handler, which moves the list.
  for (uint16_t key; screen_keys_action(table, key = screen_keys_read(table)) != phone_close;)
    keys_event(keys, key);
  wind_remove(window);
}

// Works as product_line_text does, with phone_run, phone1 and a buffer of its own. A row outside
// the run becomes record -1, which cannot be read and so shows as deleted.
const char *Manuf_screen::phone_line_text(void *screen, int row) {
  auto *shown = static_cast<Manuf_screen *>(screen);
  Phone_record phone;
  Record_number record = row >= 0 && row < shown->phone_run.count
                             ? shown->phone1.pos_set(shown->phone_run.first + row)
                             : -1;
  if (records_read(shown->phones, record, phone) == -1)
    return "*** Deleted ***";
  listing_phone_line(phone, shown->phone_line);
  return shown->phone_line;
}
