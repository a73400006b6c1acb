/*
 * Runs the product screen around one shared position, the current entry of prod2. loop stands
 * prod2 on its first entry, draws it and hands the keys to browse_run, whose callbacks lead back
 * into the methods here. The list and the finds work on prod2 and then redraw from whatever entry
 * it stands on, so the form follows the index. form_update also stores the record of the maker it
 * looked up in manufacturer, which the phones and maker keys read later, so a product has to be
 * drawn before those keys can act on it.
 */
#include "app/browse/product.h"

#include <cstdlib>
#include <cstring>

#include "app/browse/browse.h"
#include "app/browse/listing.h"
#include "app/browse/screens.h"
#include "app/dialog/error.h"
#include "app/dialog/help_bar.h"
#include "app/dialog/keyboard.h"
#include "app/dialog/screen_keys.h"
#include "app/dialog/search.h"
#include "app/dialog/syscolor.h"
#include "db/links.h"
#include "lib/keys.h"
#include "lib/pane.h"
#include "lib/pane_output.h"
#include "lib/wind.h"

namespace {

// The product screen's keys: its dispatch, its help bar and its F1 help.
const Screen_keys_row browse_rows[] = {
    {browse_next, {KEY_N, KEY_LOWER_N}, "/HN/Next", "N", "the next product, in name order", 0},
    {browse_previous, {KEY_P, KEY_LOWER_P}, "/HP/Nrevious", "P", "the previous product", 0},
    {browse_list,
     {KEY_L, KEY_LOWER_L},
     "/HL/Nist",
     "L",
     "the list of all products, with type-ahead",
     0},
    {browse_find,
     {KEY_F, KEY_LOWER_F},
     "/HF/Nind",
     "F",
     "find a product by name, or list those of one type or platform",
     0},
    {browse_phones,
     {KEY_PLUS, KEY_PAD_PLUS},
     "/H+/NPhones",
     "+",
     "the further phone numbers of the product's manufacturer",
     0},
    {browse_maker,
     {KEY_M, KEY_LOWER_M},
     "/HM/Naker",
     "M",
     "the product's manufacturer on the manufacturer screen, with this product highlighted in "
     "its product list; Esc there comes back here",
     0},
    {browse_copy,
     {KEY_C, KEY_LOWER_C},
     nullptr,
     "C",
     "copy this product to the clipboard, as zorvik-find --format tsv writes it",
     0},
    {browse_quit, {KEY_ESC}, "/HESC/N Quit", "Esc", "back to the main menu", 0},
};
// The row count comes from the array itself, so a key added to browse_rows needs no second change
// here.
const Screen_keys browse_keys = {browse_rows, std::size(browse_rows), "  ",
                                 "Esc goes back to the main menu, where Quit Program ends Zorvik."};

// The order matters: find compares the choice with 0, 1 and 2 for these labels, so a label moved
// or inserted needs the branches there changed too.
const char *find_labels[] = {" Name ", " Type ", "Plform", nullptr};
const char name_purpose[] = "A product name, or its beginning: the screen shows the first product "
                            "from there on in name order.";
const char type_purpose[] = "A product type, or part of one: the products whose type contains it "
                            "are listed, in any letter case.";
// Ids are products whose type is the id (search/ids.h).
const char type_ids[] = "Ids: a MAC block's type is the first 6, 7 or 9 hex digits of its "
                        "addresses in pairs with hyphens (00-1B-21, 60-95-CE-A, 70-B3-D5-1D-7); "
                        "a USB or PCI device's is vendor:device (046d:c52b), a vendor's its id "
                        "alone (046d); a PnP id's its three letters (DEL). Part of one is "
                        "enough: 046d: lists every device of vendor 046d.";
const char platform_purpose[] = "A platform, or part of one: the products whose platform "
                                "contains it are listed, in any letter case.";

// The constructor hands this to lists as its row text function. The context must point to a
// Browse_context, since the cast is unchecked.
const char *item_text(void *context, int item) {
  return listing_product_item(static_cast<Browse_context *>(context)->listing, item);
}

const Browse_search specific_list = {" Product Search List ",
                                     "Product_screen::specific_search: Unable to create search"};

} // namespace

// manufacturer starts at -1, the value for no maker, so the phones and maker actions do nothing
// until form_update has looked one up.
Product_screen::Product_screen(Dfile &products, Index &prod2, Dfile &manufacturers, Index &manuf3,
                               Manuf_view &manuf_view)
    : manuf_view(manuf_view), keys(nullptr), products(products), prod2(prod2),
      manufacturers(manufacturers), manuf3(manuf3), list{},
      lists(product_search_table, prod2, products, item_text), manufacturer(-1) {
  form.create(PRODUCT_FORM_ROWS, PRODUCT_FORM_COLUMNS, PRODUCT_FORM_TITLE, product_form_labels,
              product_form_fields);
  keys = browse_keys_create();
  // This return comes before the listing gets its manufacturer file and index, so a caller has to
  // look at error.status before it runs the screen.
  if (keys == nullptr) {
    error.warn("Product_screen::Product_screen: problem creating keys");
    error.status = -1;
    return;
  }
  // form_update passes this listing to browse_maker_read to find a product's maker, so both
  // pointers must be set before the first product is drawn.
  lists.listing.manufacturers = &manufacturers;
  lists.listing.manuf3 = &manuf3;
}

Product_screen::~Product_screen() { keys_kill(keys); }

int16_t Product_screen::loop() {
  // The count is tested first, so an empty index is never asked for its first entry. Nothing has
  // been built or shown yet, so this exit has nothing to undo.
  if (prod2.count == 0 || prod2.get(INDEX_FIRST, 1) == -1) {
    error.warn("Product_screen::loop: Unable to get first record");
    return -1;
  }
  // show_list runs this list, so it has to exist for as long as browse_run handles keys; it is
  // removed only after that returns.
  browse_list_build(list, " Products List ", prod2.count, lists);
  screen_keys_help_bar(browse_keys);
  // Drawing before the first key also sets manufacturer, which the phones and maker callbacks
  // test.
  form_update(prod2.get(INDEX_CURRENT, 1), 1);
  // The copy callback asks prod2 for its current entry at the moment of the key, while phones and
  // maker use the record saved by the last form_update. An action that moves prod2 must therefore
  // redraw, or the two would refer to different products.
  browse_run(prod2, keys, browse_keys,
             {.show = [this](Record_number record) { form_update(record, 1); },
              .list = [this] { show_list(); },
              .find = [this] { find(); },
              // The phones of the manufacturer shown: none for a product
              // without one (manuf3 then stands on a neighbour).
              .phones =
                  [this] {
                    if (manufacturer != -1)
                      browse_keeping_help([this] { manuf_view.phones_show(manufacturer); });
                  },
              .enter = nullptr,
              .maker = [this] { maker_browse(); },
              .copy = [this] { browse_copy_record(lists, prod2.get(INDEX_CURRENT, 1)); },
              .before_key = nullptr});
  browse_list_remove(list);
  form.hide();
  manuf_view.manufacturer_hide();
  return 0;
}

void Product_screen::form_update(Record_number record, int16_t flag) {
  Product_record shown;
  if (records_read(products, record, shown) == -1) {
    pane_scroll(form.pane, 0, 0, 0);
    form.fill_field(product_field_name, "*** Deleted ***");
    form.display(2, 1, FORM_AT_TOP, double_frame);
    return;
  }
  browse_form_fill(form, columns_product, &shown);
  Manuf_record maker;
  // This is stored whatever the flag, so a product drawn for the manufacturer screen replaces the
  // value too.
  manufacturer = browse_maker_read(lists.listing, shown, maker);
  // The maker's name comes from the manufacturer record, not from the product record that filled
  // the other fields, so it is put in separately.
  form.fill_field(product_field_manufacturer, maker.name);
  form.display(-2, 1, WIND_ROW_BOTTOM | WIND_COLUMN_ABSOLUTE,
               flag != 0 ? double_frame : single_frame);
  // With flag 0 the manufacturer screen is the caller and has its own form up, so its view is left
  // alone.
  if (flag == 0)
    return;
  // manufacturer can be -1 here, so manufacturer_show has to accept a product without a maker.
  manuf_view.manufacturer_show(manufacturer);
}

// Its manufacturer's screen, and back on this product; nothing for a product
// without one (manuf3 then stands on a neighbour).
void Product_screen::maker_browse() {
  if (manufacturer == -1)
    return;
  // The record is taken before the other screen runs, both to have it highlighted there and to
  // come back to it afterwards.
  Record_number product = prod2.get(INDEX_CURRENT, 1);
  form.hide();
  manuf_view.manufacturer_hide();
  manuf_view.maker_browse(manufacturer, product);
  // Redrawing does more than put both forms back: products shown from the manufacturer screen pass
  // through form_update with flag 0 and overwrite manufacturer, and this call sets it again for
  // the product returned to.
  form_update(product, 1);
}

void Product_screen::show_list() {
  // The searches share this listing and its mode, so index order is set each time before the full
  // list opens.
  lists.listing.mode = list_index_order;
  help_bar("Working, please wait...", 0);
  browse_list_run(list, browse_list_keys, prod2, lists.prefix, keys, true);
  form_update(prod2.get(INDEX_CURRENT, 1), 1);
}

// Finding and searching

// The warnings' "Unalbe" and the prompt's "Plataform" are kept as the
// catalogue program has always printed them: users' scripts and notes quote
// them.
void Product_screen::find() {
  help_bar("  ", 0);
  int16_t choice = browse_choose(find_labels, "Find by Product: ", -1,
                                 "Product_screen::find: Unalbe to create menu");
  // Room for the longest answer, a name of 30 characters, and its terminator; the type and
  // platform prompts ask for 15.
  char text[31];
  const char *entry_warning = "Product_screen::find: Unalbe to create entry";
  // The choice is tested before browse_ask in each branch, so only the prompt that belongs to it
  // opens. When no branch is taken, or a prompt returns false, prod2 and the form stay as they
  // were.
  if (choice == 0 &&
      browse_ask(" Enter Product Name: ", 30, name_purpose, entry_warning, text, sizeof text)) {
    // The result is not examined: the form shows whichever entry the find leaves prod2 on.
    index_find_first(prod2, text);
    form_update(prod2.get(INDEX_CURRENT, 1), 1);
  } else if (choice == 1 && browse_ask(" Enter Type: ", 15, type_purpose, entry_warning, text,
                                       sizeof text, type_ids)) {
    specific_search(text, by_type);
  } else if (choice == 2 && browse_ask(" Enter Plataform: ", 15, platform_purpose, entry_warning,
                                       text, sizeof text)) {
    specific_search(text, by_platform);
  }
}

// text must be a writable buffer, because it is folded to capitals where it lies; find passes its
// own local one.
void Product_screen::specific_search(char *text, Specific_search_modes mode) {
  // Any mode other than by_type searches the platform, so a third mode would need its own case
  // here.
  browse_find_once<Product_record>(
      lists, specific_list, mode == by_type ? product_group_type : product_group_platform, text,
      "Product_screen::specific_search: Unable to find product in the index");
  // Redrawn whatever the outcome, from the entry prod2 now stands on.
  form_update(prod2.get(INDEX_CURRENT, 1), 1);
}

void Product_screen::search() {
  // The first callback draws a record as the screen browsed, which puts up two forms, so the
  // second has to take down both.
  browse_search(
      lists, [this](Record_number record) { form_update(record, 1); },
      [this] {
        manuf_view.manufacturer_hide();
        form.hide();
      });
}
