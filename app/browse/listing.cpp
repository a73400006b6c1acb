#include "app/browse/listing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/dialog/layout.h"
#include "app/dialog/strfunc.h"
#include "db/links.h"
#include "lib/keycode.h"

namespace {

constexpr char BAR = '\xB3'; // the vertical frame line of code page 437

// The manufacturer list shows its texts trimmed at both ends (a padded
// field shows where its words are, and a blank one counts as empty, so the
// next field of the column is shown); the product lists show theirs as
// they stand.
constexpr bool list_trimmed(Record_list list) { return list == Record_list::manufacturers; }

// The most characters column can show: the longest of its fields.
int whole_width(const List_column &column) {
  int whole = 0;
  for (int16_t turn = 0; turn < column.field_count; turn++) {
    const Column &field = *column.fields[turn];
    whole = std::max(whole, field.kind == Column_kind::price ? PRICE_TEXT_MAX
                                                             : static_cast<int>(field.size) - 1);
  }
  return whole;
}

// A line being made, never past LIST_LINE_SIZE - 1 characters.
struct Line {
  char *text;
  size_t length;

  void append(const char *from, size_t count) {
    count = std::min(count, LIST_LINE_SIZE - 1 - length);
    memcpy(text + length, from, count);
    length += count;
  }
  void blanks(size_t count) {
    count = std::min(count, LIST_LINE_SIZE - 1 - length);
    memset(text + length, ' ', count);
    length += count;
  }
};

// At most most characters of from, ended, into to (most + 1 bytes): a
// record's field need not end within it.
void text_copy(char *to, const char *from, size_t most) {
  size_t length = strnlen(from, most);
  memcpy(to, from, length);
  to[length] = '\0';
}

// Puts the first filled field of column into text (LIST_LINE_SIZE bytes,
// more than any field holds), trimmed when the list trims; "" when none is.
void column_text(const List_column &column, const void *record, bool trimmed, char *text) {
  for (int16_t turn = 0; turn < column.field_count; turn++) {
    const Column &field = *column.fields[turn];
    text_copy(text, static_cast<const char *>(record) + field.offset, field.size - 1);
    if (trimmed)
      strrtrim(strltrim(text));
    if (text[0] != '\0')
      return;
  }
}

// The line of record (of list's own kind, the kind of its first column) in
// list at screen_columns; other is the text of a column of another kind.
void line_make(Record_list list, int screen_columns, const void *record, const char *other,
               char *text) {
  const List_columns &columns = records_list_columns(list);
  List_widths widths = listing_widths(columns, screen_columns);
  Line line = {text, 0};
  for (int16_t k = 0; k < columns.count; k++) {
    const List_column &column = columns.columns[k];
    if (k > 0)
      line.append(&BAR, 1);
    char field[LIST_LINE_SIZE];
    if (column.table != columns.columns[0].table) {
      text_copy(field, other, sizeof field - 1);
    } else if (column.fields[0]->kind == Column_kind::price) {
      Le_float32 price;
      memcpy(&price, static_cast<const char *>(record) + column.fields[0]->offset, sizeof price);
      // A price wider than its column pushes the rest of the line on.
      listing_price_text(price, widths.width[k], field, sizeof field);
      line.append(field, strlen(field));
      continue;
    } else {
      column_text(column, record, list_trimmed(list), field);
    }
    size_t length = std::min(strlen(field), static_cast<size_t>(widths.shown[k]));
    line.append(field, length);
    line.blanks(static_cast<size_t>(widths.width[k]) - length);
  }
  text[line.length] = '\0';
}

} // namespace

// "%.2lf" of a price below 1e15 in integers: the double is exactly
// mantissa x 2^exponent, so its value in cents is mantissa x 100 shifted
// right, rounded half to even as printf rounds the exact value. A page of
// the product list formats 17 prices; printf's stream and locale cost more
// than the line around them.
static int cents_text(double price, char *text) {
  int exponent = 0;
  double fraction = std::frexp(std::fabs(price), &exponent); // in [0.5, 1), or 0
  auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  int shift = 53 - exponent;                   // at least 4 below 1e15 (2^50)
  uint64_t scaled = mantissa * 100, cents = 0; // scaled below 2^60
  if (shift < 61) {
    cents = scaled >> shift;
    uint64_t rest = scaled & ((uint64_t{1} << shift) - 1), half = uint64_t{1} << (shift - 1);
    cents += rest > half || (rest == half && (cents & 1) != 0);
  }
  char *at = text;
  if (std::signbit(price))
    *at++ = '-';
  at = std::to_chars(at, at + 20, cents / 100).ptr;
  *at++ = '.';
  *at++ = static_cast<char>('0' + cents % 100 / 10);
  *at++ = static_cast<char>('0' + cents % 10);
  return static_cast<int>(at - text);
}

// The price as "%*.2lf" writes it (printf itself for one that is no number
// or too large for the column anyway).
static int price_form(double price, int width, char (&wide)[64]) {
  if (!std::isfinite(price) || std::fabs(price) >= 1e15)
    return snprintf(wide, sizeof wide, "%*.2lf", width, price);
  char digits[32];
  int length = cents_text(price, digits);
  int blanks = std::clamp(width - length, 0, static_cast<int>(sizeof wide) - 1 - length);
  memset(wide, ' ', static_cast<size_t>(blanks));
  memcpy(wide + blanks, digits, static_cast<size_t>(length));
  wide[blanks + length] = '\0';
  return blanks + length;
}

void listing_price_text(double price, int width, char *text, size_t size) {
  char wide[64];
  int length = price_form(price, width, wide);
  if (length < 0 || length > PRICE_TEXT_MAX) {
    snprintf(text, size, "%*s", width, PRICE_OVERFLOW);
    return;
  }
  // A copy the compiler can see is bounded by size (a "%s" of wide is not).
  size_t kept = std::min(static_cast<size_t>(length), size - 1);
  memcpy(text, wide, kept);
  text[kept] = '\0';
}

List_widths listing_widths(const List_columns &list, int screen_columns) {
  List_widths widths{};
  int spare = std::max(screen_columns - LAYOUT_SCREEN_COLUMNS, 0);
  for (int16_t k = 0; k < list.count; k++) {
    const List_column &column = list.columns[k];
    int grown = std::min(spare, std::max(whole_width(column) - column.shown, 0));
    spare -= grown;
    widths.width[k] = static_cast<int16_t>(column.width + grown);
    widths.shown[k] = static_cast<int16_t>(column.shown + grown);
  }
  return widths;
}

void listing_manuf_line(const Manuf_record &record, int screen_columns, char *line) {
  line_make(Record_list::manufacturers, screen_columns, &record, "", line);
}

void listing_manuf_product_line(const Product_record &record, int screen_columns, char *line) {
  line_make(Record_list::maker_products, screen_columns, &record, "", line);
}

void listing_product_line(const Product_record &record, const char *manufacturer,
                          int screen_columns, char *line) {
  line_make(Record_list::products, screen_columns, &record, manufacturer, line);
}

void listing_phone_line(const Phone_record &record, char *line) {
  Phone_record shown = record;
  records_terminate(shown);
  snprintf(line, PHONE_LINE_SIZE, "%-13s%c%-25s", shown.label, BAR, shown.number);
}

Record_number listing_record(Listing &listing, int item) {
  if (listing.mode == list_search_results)
    return listing.results != nullptr && item >= 0 &&
                   static_cast<size_t>(item) < listing.results->size()
               ? (*listing.results)[static_cast<size_t>(item)]
               : -1;
  return listing.order->pos_set(item);
}

// Kept as the catalogue program has always printed it: users' scripts and
// notes quote it.
constexpr const char unknown_mode_text[] = "Unonwn list mode";

const char *listing_manuf_item(Listing &listing, int item) {
  if (listing.mode != list_search_results && listing.mode != list_index_order)
    return unknown_mode_text;
  Manuf_record record;
  if (records_read(*listing.records, listing_record(listing, item), record) == -1)
    return "Error";
  listing_manuf_line(record, layout_screen_columns(), listing.line);
  return listing.line;
}

namespace {

// The product list's text for a product that cannot be read, and in place of
// a maker that cannot be found or read.
constexpr const char product_list_error[] = " *** Error ***";

const char *maker_name(Listing &listing, int32_t code) {
  if (listing.makers_from != listing.manufacturers) {
    for (Maker_name &slot : listing.makers)
      slot.known = false;
    listing.makers_from = listing.manufacturers;
    listing.all_makers_read = maker_names_read(*listing.manuf3, *listing.manufacturers,
                                               &listing.all_makers, MAKER_NAME_SIZE - 1) == 0;
  }
  if (listing.all_makers_read) {
    const char *name = maker_names_find(listing.all_makers, code);
    return name != nullptr ? name : product_list_error;
  }
  Maker_name &slot = listing.makers[static_cast<uint32_t>(code) % MAKER_CACHE_SLOTS];
  if (slot.known && slot.code == code)
    return slot.name;
  Record_number maker = index_fence_find(*listing.manuf3, listing.maker_fence, code);
  const char *name = product_list_error;
  if (maker != -1 && records_read(*listing.manufacturers, maker, listing.manufacturer) == 0)
    name = listing.manufacturer.name;
  slot.code = code;
  slot.known = true;
  text_copy(slot.name, name, sizeof slot.name - 1);
  return slot.name;
}

} // namespace

const char *listing_product_item(Listing &listing, int item) {
  if (listing.mode != list_search_results && listing.mode != list_index_order)
    return unknown_mode_text;
  if (records_read(*listing.records, listing_record(listing, item), listing.product) == -1)
    return product_list_error;
  listing_product_line(listing.product, maker_name(listing, listing.product.manuf_code),
                       layout_screen_columns(), listing.line);
  return listing.line;
}

int listing_open_line(Index_position position, int32_t count) {
  if (position < LIST_OPEN_NEAR)
    return 0;
  if (position > count - LIST_OPEN_NEAR)
    return LIST_OPEN_BOTTOM;
  return -1;
}

// Type-ahead

namespace {

// Stands index on the first entry not below the prefix: whether that entry
// begins with the prefix, in either letter case (as keys are raised).
bool locate_prefix(Index &index, const Type_ahead &prefix) {
  if (index_first_from(index, prefix.text) == -1)
    return false;
  for (int i = 0; i < prefix.length; i++)
    if (i >= index.key_size || records_key_upper(index.key[i]) != prefix.text[i])
      return false;
  return true;
}

} // namespace

char listing_type_ahead_character(uint16_t key, bool digits) {
  char character = static_cast<char>(key & 0xFF);
  if (key == KEY_SPACE)
    return ' ';
  // Only a key's own code counts: Alt or Ctrl combinations carry another
  // scan code (or none) with the same character.
  bool typed = key == key_character(character);
  char capital = records_key_upper(character);
  if (capital >= 'A' && capital <= 'Z')
    return typed ? capital : 0;
  if (digits && character >= '0' && character <= '9')
    return typed ? character : 0;
  return 0;
}

Index_position listing_type_ahead_add(Type_ahead &prefix, Index &index, char typed) {
  if (prefix.length >= TYPE_AHEAD_MAX)
    return -1;
  prefix.text[prefix.length++] = records_key_upper(typed);
  prefix.text[prefix.length] = '\0';
  if (locate_prefix(index, prefix))
    return index.position;
  prefix.text[--prefix.length] = '\0';
  return -1;
}

Index_position listing_type_ahead_back(Type_ahead &prefix, Index &index) {
  if (prefix.length > 1) {
    prefix.text[--prefix.length] = '\0';
    if (index_first_from(index, prefix.text) != -1)
      return index.position;
  }
  listing_type_ahead_clear(prefix);
  return -1;
}

void listing_type_ahead_clear(Type_ahead &prefix) {
  prefix.text[0] = '\0';
  prefix.length = 0;
}
