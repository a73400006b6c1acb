#include "app/browse/listing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/dialog/strfunc.h"
#include "db/links.h"
#include "lib/keycode.h"

namespace {

constexpr char BAR = '\xB3'; // the vertical frame line of code page 437

void cut(char *text, size_t columns) {
  if (strlen(text) > columns)
    text[columns] = '\0';
}

// The first non-empty of texts (trimmed at both ends, in place), cut after
// columns characters.
const char *first_filled(std::initializer_list<char *> texts, size_t columns) {
  for (char *text : texts) {
    strrtrim(strltrim(text));
    if (text[0] != '\0') {
      cut(text, columns);
      return text;
    }
  }
  return "";
}

} // namespace

// A price of a sane size goes through to_chars, which gives what "%.2lf"
// gives without the locale and the stream of a printf (a page of the
// product list formats 17); any other through printf itself.
static int price_form(double price, int width, char (&wide)[64]) {
  if (!std::isfinite(price) || std::fabs(price) >= 1e15)
    return snprintf(wide, sizeof wide, "%*.2lf", width, price);
  char digits[32];
  auto end = std::to_chars(digits, digits + sizeof digits, price, std::chars_format::fixed, 2).ptr;
  auto length = static_cast<int>(end - digits);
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

void listing_manuf_line(const Manuf_record &record, char *line) {
  Manuf_record shown = record;
  records_terminate(shown);
  const char *name = first_filled({shown.name}, 29);
  // A telephone number such as "(800) 555-0123" is 14 characters: the
  // column shows it whole, and the address gives up the column it takes.
  // The address stops one short of its column, so the 72-column line keeps
  // a blank cell before the list's scroll bar.
  const char *phone = first_filled({shown.phone_800, shown.phone_reg}, 14);
  const char *address = first_filled({shown.address3, shown.address2, shown.address1}, 25);
  snprintf(line, LIST_LINE_SIZE, "%-30s%c%-14s%c%-26s", name, BAR, phone, BAR, address);
}

namespace {

// A line made in a wider buffer, cut to what a list line holds.
void line_copy(char *line, const char *wide) {
  size_t length = strnlen(wide, LIST_LINE_SIZE - 1);
  memcpy(line, wide, length);
  line[length] = '\0';
}

} // namespace

void listing_manuf_product_line(const Product_record &record, char *line) {
  Product_record shown = record;
  records_terminate(shown);
  char price[PRICE_TEXT_MAX + 1];
  listing_price_text(shown.price, 8, price, sizeof price);
  snprintf(line, LIST_LINE_SIZE, "%-43s%c%s%c%-5s%c%-15s", shown.name, BAR, price, BAR,
           shown.platform, BAR, shown.type);
}

void listing_product_line(const Product_record &record, const char *manufacturer, char *line) {
  Product_record shown = record;
  records_terminate(shown);
  char maker[16];
  snprintf(maker, sizeof maker, "%s", manufacturer);
  cut(shown.name, 30);
  cut(shown.type, 10);
  char price[PRICE_TEXT_MAX + 1];
  listing_price_text(shown.price, 8, price, sizeof price);
  char wide[2 * LIST_LINE_SIZE];
  snprintf(wide, sizeof wide, "%-30s%c%-5s%c%-15s%c%-10s%c%s", shown.name, BAR, shown.platform, BAR,
           maker, BAR, shown.type, BAR, price);
  line_copy(line, wide);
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
  listing_manuf_line(record, listing.line);
  return listing.line;
}

namespace {

constexpr const char maker_error_text[] = " *** Error ***";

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
    return name != nullptr ? name : maker_error_text;
  }
  Maker_name &slot = listing.makers[static_cast<uint32_t>(code) % MAKER_CACHE_SLOTS];
  if (slot.known && slot.code == code)
    return slot.name;
  Record_number maker = index_fence_find(*listing.manuf3, listing.maker_fence, code);
  const char *name = maker_error_text;
  if (maker != -1 && records_read(*listing.manufacturers, maker, listing.manufacturer) == 0)
    name = listing.manufacturer.name;
  slot.code = code;
  slot.known = true;
  size_t length = strnlen(name, sizeof slot.name - 1);
  memcpy(slot.name, name, length);
  slot.name[length] = '\0';
  return slot.name;
}

} // namespace

const char *listing_product_item(Listing &listing, int item) {
  if (listing.mode != list_search_results && listing.mode != list_index_order)
    return unknown_mode_text;
  if (records_read(*listing.records, listing_record(listing, item), listing.product) == -1)
    return " *** Error ***";
  listing_product_line(listing.product, maker_name(listing, listing.product.manuf_code),
                       listing.line);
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
