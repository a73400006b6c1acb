#include "app/browse/screens.h"

const char MANUF_FORM_TITLE[] = " Manufacturer Information ";

const char *const manuf_form_labels[] = {
    " Name:",
    " Address:                      Phones",
    "                                800:",
    "                                Reg:",
    "                                Fax:",
    " Company Type:                  BBS:",
    "                                Sup:",
    " Comments:",
    nullptr,
};

// The comments field is 53 wide in a 52-column pane from column 1: the pane
// clips its last two columns.
const Field manuf_form_fields[] = {
    {0, 7, 44},  // name
    {2, 1, 30},  // address1
    {3, 1, 30},  // address2
    {4, 1, 30},  // address3
    {2, 37, 15}, // phone_800
    {3, 37, 15}, // phone_reg
    {4, 37, 15}, // phone_fax
    {5, 37, 15}, // phone_bbs
    {6, 37, 15}, // phone_sup
    {6, 1, 13},  // company_type
    {8, 1, 53},  // comments
    {-1, -1, 0},
};

const char PRODUCT_FORM_TITLE[] = " Product Information ";

const char *const product_form_labels[] = {
    " Name:", " Manufacturer:", " Product Type:    Platform:   Retail Price:", "", " Notes:",
    "",       nullptr,
};

const Field product_form_fields[] = {
    {0, 7, 50},  // name
    {1, 15, 44}, // the manufacturer's name
    {3, 1, 15},  // type
    {3, 18, 15}, // platform
    {3, 30, 11}, // price as text
    {5, 1, 50},  // notes
    {-1, -1, 0},
};
