// What each browse screen shows of the other: the manufacturer screen shows a
// product of its list on the product form, and the product screen shows the
// product's manufacturer, with its phones, on the manufacturer form.
//
// Each screen implements its view and holds a reference to the other's, set
// up by the application object that owns both, so neither screen needs the
// other's header.
#pragma once

#include <cstdint>

#include "db/dfile.h"

class Product_view {
public:
  // Product record on the single-framed product form (for the manufacturer
  // screen, which keeps its own form above it).
  virtual void product_show(Record_number record) = 0;
  virtual void product_hide() = 0;

protected:
  ~Product_view() = default;
};

class Manuf_view {
public:
  // Manufacturer record on the single-framed form, its product list left as
  // it is; -1 shows the form with every field empty (a product without a
  // manufacturer).
  virtual void manufacturer_show(Record_number record) = 0;
  // The form and the product window.
  virtual void manufacturer_hide() = 0;
  // The further phones of manufacturer record, until Esc.
  virtual void phones_show(Record_number record) = 0;
  // The manufacturer screen on manufacturer record, as it is browsed, with
  // product highlighted in its product list, until Esc; nothing but a
  // warning when the record cannot be read or is not in the name order.
  virtual void maker_browse(Record_number manufacturer, Record_number product) = 0;

protected:
  ~Manuf_view() = default;
};
