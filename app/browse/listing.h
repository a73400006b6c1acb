// What the lists of the browse screens show, and how a list follows the
// name being typed into it.
//
// Each pick list of a browse screen asks for the text of item i whenever it
// draws it: the manufacturer and product lists (in index order, or the record
// numbers a search found), a manufacturer's product lines and the lines of
// further phones. The item texts read their record through the screen's
// Listing, which names the files and says which of the two orders is shown.
// Every line is built in a caller's buffer of LIST_LINE_SIZE bytes (phone
// lines PHONE_LINE_SIZE) and never outgrows it.
//
// The lines of the three record lists are laid out by the list columns of
// the record rows (db/records.h): at 80 screen columns (and on a narrower
// screen, whose windows keep their width) each column takes its width there.
// Every screen column beyond 80 widens the lists' windows by one, and goes
// to the line's columns from the left: each takes what it still lacks of its
// whole field (the most characters its fields hold; a price its widest text)
// before the next gets any, so a wide enough screen shows every field whole,
// and all lines of one list at one width have their bars in the same places.
//
// Type-ahead keeps the typed prefix of a list: each accepted character moves
// the list to the first name that begins with the whole prefix; a character
// that no name continues with is refused and leaves everything as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "db/dfile.h"
#include "db/index.h"
#include "db/makers.h"
#include "db/records.h"

constexpr int LIST_LINE_SIZE = 256; // a list line: at most 255 characters, the widest screen
constexpr int PHONE_LINE_SIZE = 50; // a phone line
// Widest price shown (99999999.99); a wider one shows as PRICE_OVERFLOW
constexpr int PRICE_TEXT_MAX = 11;
constexpr const char *PRICE_OVERFLOW = "********";
constexpr int TYPE_AHEAD_MAX = 64; // longest typed prefix
// Manufacturer names the product list remembers, by code
constexpr int MAKER_CACHE_SLOTS = 256;
constexpr int MAKER_NAME_SIZE = sizeof(Manuf_record::name); // whole, for a wide screen

// At the screen width the windows are made for (LAYOUT_SCREEN_COLUMNS) the
// lines are as they always were: a narrower screen gets the same lines (cut
// by their windows), a wider one wider lines.
static_assert(records_list_width(records_list_columns(Record_list::manufacturers)) == 72 &&
                  records_list_width(records_list_columns(Record_list::products)) == 72 &&
                  records_list_width(records_list_columns(Record_list::maker_products)) == 74,
              "the lines at 80 columns are 72, 72 and 74 characters long");

// Lines
// A price with two decimals, right-aligned in width columns (printf's
// "%*.2lf"), into text (size bytes, at least PRICE_TEXT_MAX + 1).
void listing_price_text(double price, int width, char *text, size_t size);
// The cells each column of list takes, and the most characters it shows, on
// a screen screen_columns wide.
struct List_widths {
  int16_t width[LIST_COLUMNS_MAX];
  int16_t shown[LIST_COLUMNS_MAX];
};
List_widths listing_widths(const List_columns &list, int screen_columns);
// The manufacturer list: name, first phone of 800 and Reg, last address
// line, each trimmed at both ends.
void listing_manuf_line(const Manuf_record &record, int screen_columns, char *line);
// A product in the product window of the manufacturer screen: name, price,
// platform, type.
void listing_manuf_product_line(const Product_record &record, int screen_columns, char *line);
// The product list: name, platform, manufacturer's name, type, price.
void listing_product_line(const Product_record &record, const char *manufacturer,
                          int screen_columns, char *line);
// A further phone: label and number (PHONE_LINE_SIZE bytes).
void listing_phone_line(const Phone_record &record, char *line);

// Item texts
// Which records a list shows: a search's results, or an index's order.
enum List_modes : int16_t {
  list_search_results = 0,
  list_index_order = 1,
};

// A manufacturer's name as the product list shows it, remembered by code:
// a page of products costs about one read per row, not a find in manuf3
// and a read for each.
struct Maker_name {
  int32_t code;
  bool known;                 // the slot holds code's name
  char name[MAKER_NAME_SIZE]; // or " *** Error ***" for none
};

struct Listing {
  Dfile *records;       // the file whose records the list shows
  Index *order;         // manuf1 or prod2: the order in index mode
  Dfile *manufacturers; // products: where their manufacturer is read
  Index *manuf3;        // products: where it is looked up
  int16_t mode;         // List_modes; anything else is refused
  // The record numbers the running search has found (its own vector, which
  // grows as it finds more), or null
  const std::vector<Record_number> *results;
  Product_record product; // the product item's own buffers
  Manuf_record manufacturer;
  const Dfile *makers_from;             // the file the names come from
  Maker_names all_makers;               // every name, read at once (db/makers.h)
  bool all_makers_read;                 // else the slots, filled as names are asked:
  Maker_name makers[MAKER_CACHE_SLOTS]; // by code, one slot each
  Index_fence maker_fence;              // manuf3 sampled: a name missed costs a read
  char line[LIST_LINE_SIZE];            // the text returned, valid until the next call
};

// The record number of list item `item`: from the results, or of the entry
// at that position of the order; -1 when there is none.
Record_number listing_record(Listing &listing, int item);
// Text of item `item` of the manufacturer list: its line, "Error" for an
// unreadable record, "Unonwn list mode" for a bad mode.
const char *listing_manuf_item(Listing &listing, int item);
// Text of item `item` of the product list: its line, " *** Error ***" for
// an unreadable product (and in place of a manufacturer that is missing or
// unreadable), "Unonwn list mode" for a bad mode. Manufacturer names come
// from the table of them all, read when the first is asked (a row then
// costs its product's read alone); where manuf3 does not allow the table,
// from the listing's cache (slot code mod MAKER_CACHE_SLOTS, the last code
// asked wins), filled on a miss through a fence of manuf3 (one read for
// its entry, one for the manufacturer's record).
const char *listing_product_item(Listing &listing, int item);

// Where a list opens
// Within this many entries of either end a list opens at its top or bottom
// line, so the end is in sight; elsewhere on the line it kept.
constexpr int LIST_OPEN_NEAR = 30;
// The line asked of pick_goto near the end: past the last line of a list
// on 25 rows, which the pick list keeps inside its pane (its bottom line).
constexpr int LIST_OPEN_BOTTOM = 30;
// The pane line for pick_goto when the list opens on entry position of
// count: the top while near the start, LIST_OPEN_BOTTOM near the end, else
// -1 (the line is kept).
int listing_open_line(Index_position position, int32_t count);

// Type-ahead
struct Type_ahead {
  char text[TYPE_AHEAD_MAX + 1]; // the typed prefix, upper case
  int16_t length;
};

// The character a type-ahead key types (letters with their plain key codes,
// the space bar, and with digits set the main keyboard's digits), upper
// case, or 0 for any other key.
char listing_type_ahead_character(uint16_t key, bool digits);
// Appends typed and stands index on the first entry that begins with the
// prefix: its position, or -1 with the character refused (prefix as before;
// also when the prefix is full).
Index_position listing_type_ahead_add(Type_ahead &prefix, Index &index, char typed);
// Backspace: drops the last character and stands index on the first entry
// with what is left: its position, or -1 when the prefix is now empty.
Index_position listing_type_ahead_back(Type_ahead &prefix, Index &index);
void listing_type_ahead_clear(Type_ahead &prefix);
