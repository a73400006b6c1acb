// The form tables of the two browse screens: label lines and value fields of
// the manufacturer form and the product form, with the size and title each
// form is created with. Field indexes are those of db/records.h's form field
// enums, which the record kinds' column rows name for each field shown.
//
// Each browse screen (app/browse/manuf.h, app/browse/product.h) creates its Form
// (app/dialog/form.h) from its table once, when the screen is built; the labels are
// drawn as they stand, and the fields are filled by these indexes for every
// record shown.
#pragma once

#include <cstdint>

#include "app/dialog/form.h"
#include "db/records.h"

// Manufacturer form: 9 rows of 52 columns.
inline constexpr int16_t MANUF_FORM_ROWS = 9;
inline constexpr int16_t MANUF_FORM_COLUMNS = 52;
extern const char MANUF_FORM_TITLE[];
extern const char *const manuf_form_labels[];
extern const Field manuf_form_fields[];

// Product form: 6 rows of 60 columns.
inline constexpr int16_t PRODUCT_FORM_ROWS = 6;
inline constexpr int16_t PRODUCT_FORM_COLUMNS = 60;
extern const char PRODUCT_FORM_TITLE[];
extern const char *const product_form_labels[];
extern const Field product_form_fields[];
