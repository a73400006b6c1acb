// The product browse screen: one product at a time on the product form at
// the bottom of the screen with its manufacturer on the manufacturer form
// above, stepped through in name order; the list of all products with
// type-ahead (digits too), the finds by name, type and platform, the search
// over four fields, the further phones of the product's manufacturer, and
// that manufacturer on its own screen (M).
//
// The application object owns the one screen and wires it to products.dat in
// prod2 order and to the manufacturers through manuf3. The manufacturer
// screen shows one product of its own list with form_update (flag 0).
#pragma once

#include <cstdint>

#include "app/browse/browse.h"
#include "app/browse/views.h"
#include "app/dialog/form.h"
#include "db/dfile.h"
#include "db/index.h"

struct Keys;

enum Specific_search_modes : int16_t {
  by_type = 0,     // the condition is on the product type
  by_platform = 1, // on the platform
};

class Product_screen final : public Product_view {
public:
  Manuf_view &manuf_view; // shows the product's manufacturer
  Form form;              // the product form
  Keys *keys;             // list movement keys, or null
  Dfile &products;
  Index &prod2; // products by name: the browse order
  Dfile &manufacturers;
  Index &manuf3;    // manufacturers by code
  Browse_list list; // " Products List ", while loop runs
  // What the lists and the searches work on: the listing of prod2 order,
  // the typed prefix, the conditions and the scan
  Browse_context lists;
  // Record of the manufacturer shown with the product, -1 when it has none
  Record_number manufacturer;

  // Builds the form and the key set; a failure leaves -1 in error.status
  // after a warning.
  Product_screen(Dfile &products, Index &prod2, Dfile &manufacturers, Index &manuf3,
                 Manuf_view &manuf_view);
  ~Product_screen();
  Product_screen(const Product_screen &) = delete;
  Product_screen &operator=(const Product_screen &) = delete;

  // Browsing
  // Runs the screen from the first product until Esc: 0, or -1 when prod2
  // has no entry.
  int16_t loop();
  // Shows product record: with flag set as the screen browsed (double frame,
  // its manufacturer above), else for the manufacturer screen (single frame).
  void form_update(Record_number record, int16_t flag);
  // The product list with type-ahead; shows the product chosen (or the one
  // shown before, after Esc).
  void show_list();
  // M: the product's manufacturer on the manufacturer screen until Esc
  // there, then this screen again on the same product.
  void maker_browse();

  // Finding and searching
  void find();   // by name, type or platform
  void search(); // criteria on four fields
  // The products whose type (by_type) or platform (by_platform) contains
  // text, which is upper-cased in place; shows the one chosen.
  void specific_search(char *text, Specific_search_modes mode);

  // What the manufacturer screen shows of this one
  void product_show(Record_number record) override { form_update(record, 0); }
  void product_hide() override { form.hide(); }
};
