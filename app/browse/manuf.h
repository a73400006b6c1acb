// The manufacturer browse screen: one manufacturer at a time on its form,
// with the list of its products below, stepped through in name order; the
// list of all manufacturers with type-ahead, the finds by name and by company
// type, the search over five groups of fields, and the further phones.
//
// The application object owns the one screen and wires it to the files it
// reads: manuf.dat in manuf1 order, the products of a manufacturer through
// prod1, its further phones through phone1. The product screen (which shows
// a product of the list, and is shown the manufacturer of a product, or has
// it browsed here with M until Esc) is reached through a reference. The
// product window is made once and shown
// and hidden (and made again, in its place, when the screen changes size);
// the manufacturer list window lives only while loop runs.
//
// The list functions the pick lists call and the searches reach the screen's
// Listing (the files, the list mode and a search's results), typed prefix and
// search state through its Browse_context.
#pragma once

#include <cstdint>

#include "app/browse/browse.h"
#include "app/browse/views.h"
#include "app/dialog/form.h"
#include "db/dfile.h"
#include "db/index.h"
#include "db/links.h"

struct Keys;
struct List;
struct Pane;
struct Pick;
struct Window;

class Manuf_screen final : public Manuf_view {
public:
  Product_view &product_view; // shows a product of the list
  Form form;                  // the manufacturer form
  Keys *keys;                 // list movement keys, or null
  Dfile &manufacturers;
  Index &manuf1; // manufacturers by name: the browse order
  Dfile &products;
  Index &prod1; // products by manufacturer code
  Dfile &phones;
  Index &phone1; // further phones by manufacturer code
  // " Products List ", 72 x 7 on an 80 x 25 screen (larger on a larger one)
  Window *product_window;
  Pane *product_pane;
  Pick *product_pick;       // null while no product list is shown
  Layout_line product_kept; // its line across changes of size
  // Its prod1 entries: only the rows drawn are read
  Link_run product_run;
  char product_line[LIST_LINE_SIZE]; // the row drawn last
  Link_run phone_run;                // the further phones shown, read as drawn
  char phone_line[PHONE_LINE_SIZE];
  Browse_list list; // " Manufacturers List ", while loop runs
  // Opened with M from the product screen, where Esc then leads back: the
  // help of its list and phones says so
  bool opened_from_product = false;
  // What the lists and the searches work on: the listing of manuf1 order,
  // the typed prefix, the conditions and the scan
  Browse_context lists;

  // Builds the form, the product window and the key set; a failure leaves
  // -1 in error.status after a warning.
  Manuf_screen(Dfile &manufacturers, Index &manuf1, Dfile &products, Index &prod1, Dfile &phones,
               Index &phone1, Product_view &product_view);
  ~Manuf_screen();
  Manuf_screen(const Manuf_screen &) = delete;
  Manuf_screen &operator=(const Manuf_screen &) = delete;

  // Browsing
  // Runs the screen from the first manufacturer until Esc: 0, or -1 when
  // manuf1 has no entry.
  int16_t loop();
  // Shows manufacturer record on the form: with flag set as the screen
  // browsed (double frame, its product list rebuilt), else for a product
  // (single frame, the product list untouched).
  void form_update(Record_number record, int16_t flag);
  // The form with every field empty, single-framed: the manufacturer of a
  // product that has none.
  void form_empty();
  // Rebuilds and shows the product list of manufacturer code.
  void prod_list_display(int32_t code);
  // Drops the product list and hides the product window: wind_hide's result.
  int prod_list_hide();
  // The product list's rows, read as they are drawn: the text of row
  // (screen is the Manuf_screen), and the record of row or -1.
  static const char *product_line_text(void *screen, int row);
  Record_number product_record(int row);
  static const char *phone_line_text(void *screen, int row);
  // The manufacturer list with type-ahead; shows the one chosen (or the one
  // shown before, after Esc).
  void show_list();

  // Finding and searching
  void find();                        // by name, or by company type
  void type_search(const char *type); // the manufacturers whose type contains type
  void search();                      // criteria on five groups of fields
  // The further phones of manufacturer record, until Esc; nothing when it
  // has none.
  void show_phones(Record_number record);

  // What the product screen shows of this one
  void manufacturer_show(Record_number record) override;
  void manufacturer_hide() override;
  void phones_show(Record_number record) override { show_phones(record); }
  void maker_browse(Record_number manufacturer, Record_number product) override;

private:
  // Runs the screen from manuf1's current entry until Esc, opened from the
  // main menu or from the product screen, product (or -1) highlighted.
  void browse(bool from_product, Record_number product);
  void product_highlight(Record_number product);
  Window *product_window_make(Pane **pane);
  Pick *product_pick_make(Pane *pane, int lines);
  static void product_window_fit(void *context);
  void enter_product();
  void find_by_name();
  void find_by_type();
  void prod_list_drop();
};
