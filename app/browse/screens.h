// The form tables of the two browse screens: label lines and value fields of
// the manufacturer form and the product form, with the size and title each
// form is created with. Field indexes are the order of the record fields the
// screens fill in (the enums below).
//
// Each browse screen (app/browse/manuf.h, app/browse/product.h) creates its Form
// (app/dialog/form.h) from its table once, when the screen is built; the labels are
// drawn as they stand, and the fields are filled by these indexes for every
// record shown.
#pragma once

#include <cstdint>

#include "app/dialog/form.h"

// Manufacturer form: 9 rows of 52 columns.
inline constexpr int16_t MANUF_FORM_ROWS = 9;
inline constexpr int16_t MANUF_FORM_COLUMNS = 52;
extern const char MANUF_FORM_TITLE[];
extern const char *const manuf_form_labels[];
extern const Field manuf_form_fields[];

enum Manuf_form_field : int16_t {
  manuf_field_name = 0,
  manuf_field_address1,
  manuf_field_address2,
  manuf_field_address3,
  manuf_field_phone_800,
  manuf_field_phone_reg,
  manuf_field_phone_fax,
  manuf_field_phone_bbs,
  manuf_field_phone_sup,
  manuf_field_company_type,
  manuf_field_comments,
  manuf_field_count,
};

// Product form: 6 rows of 60 columns.
inline constexpr int16_t PRODUCT_FORM_ROWS = 6;
inline constexpr int16_t PRODUCT_FORM_COLUMNS = 60;
extern const char PRODUCT_FORM_TITLE[];
extern const char *const product_form_labels[];
extern const Field product_form_fields[];

enum Product_form_field : int16_t {
  product_field_name = 0,
  product_field_manufacturer,
  product_field_type,
  product_field_platform,
  product_field_price,
  product_field_notes,
  product_field_count,
};
