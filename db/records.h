// The three record kinds of the catalogue and the keys of its six indexes.
//
// manuf.dat, products.dat and phones.dat hold these records back to back, in
// the byte layouts below (little-endian integers, code page 437 texts). The
// structs are the layouts themselves: every member is byte-aligned (numbers
// are Le_int32 / Le_float32, which convert to and from int32_t and float), so
// a record has no padding, is read straight from its file into the struct,
// and may sit at any address, e.g. in a vector of 137-byte products. Records of different kinds meet only
// through index keys: a product names its manufacturer by code (found through
// manuf3), a manufacturer's products are the prod1 run whose 6-column prefix
// reads as its code, its further phones the phone1 run keyed by its code.
//
// Invariant: a text field is shown only after records_terminate() has put a
// NUL into its last byte; the file's bytes are never trusted to end a text.
// records_read() gives a record whole and terminated, or not at all.
//
// The layouts are the column tables below: a row per field of each record
// kind, with its OFFSET and SIZE (checked against the structs when this
// header is compiled), its name as a column of the catalogue's CSV files
// (dump writes them, build reads them, zorvik-find prints them in CSV, TSV
// and JSON, in the rows' order), the search group whose criterion tests it,
// the browse form's field that shows it and the list columns it fills (the
// lines of the browse screens' lists are made from these, below). Bytes no
// row names are read by nothing: Manuf_record 228-243, Phone_record 18-19.
//
//   Manuf_record    306 bytes  manuf.dat     (the file holds Fax before
//                                             Reg; the form and the CSV
//                                             columns have Reg first)
//   Product_record  137 bytes  products.dat
//   Phone_record     46 bytes  phones.dat    (bytes 0-3: the manufacturer's
//                                             code as the builder wrote it;
//                                             the program takes it from the
//                                             phone1 key)
//
// Index keys (each index file states its own key size K, 1 to 200)
//   INDEX   DATA FILE     KEY
//   manuf1  manuf.dat     name, upper-cased (a-z only), NUL-filled
//   manuf2  manuf.dat     read by nothing; our catalogues store the
//                         company_type, upper-cased, for a future find by type
//   manuf3  manuf.dat     code, 4 bytes little-endian, rest NUL
//   prod1   products.dat  manuf_code printed "%6ld", then the upper-cased
//                         product name (orders a manufacturer's products)
//   prod2   products.dat  name, upper-cased, NUL-filled
//   phone1  phones.dat    manufacturer code, 4 bytes little-endian, rest NUL
// Text keys compare as unsigned bytes up to the first NUL (or all K bytes);
// number keys compare as signed 32-bit integers.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>

#include "db/dfile.h"

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "prices are stored as IEEE-754 single precision");

// A little-endian signed 32-bit integer as the files store it.
struct Le_int32 {
  unsigned char bytes[4];

  constexpr operator int32_t() const {
    return static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  }
  constexpr Le_int32 &operator=(int32_t value) {
    for (int i = 0; i < 4; i++)
      bytes[i] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i));
    return *this;
  }
};

// A little-endian IEEE-754 single-precision number as the files store it.
struct Le_float32 {
  Le_int32 bits;

  operator float() const { return std::bit_cast<float>(static_cast<int32_t>(bits)); }
  Le_float32 &operator=(float value) {
    bits = std::bit_cast<int32_t>(value);
    return *this;
  }
};

static_assert(sizeof(Le_int32) == 4 && alignof(Le_int32) == 1);
static_assert(sizeof(Le_float32) == 4 && alignof(Le_float32) == 1);

// Record sizes, as passed to Dfile::open
constexpr int32_t MANUF_RECORD_SIZE = 306;
constexpr int32_t PRODUCT_RECORD_SIZE = 137;
constexpr int32_t PHONE_RECORD_SIZE = 46;

// Key sizes an index header may state
constexpr int32_t INDEX_KEY_SIZE_MIN = 1;
constexpr int32_t INDEX_KEY_SIZE_MAX = 200;

// Columns of the manufacturer-code prefix of a prod1 key ("%6ld")
constexpr int PROD1_CODE_COLUMNS = 6;

struct Manuf_record {
  Le_int32 code;     // manufacturer code; 0 shows no product list
  char name[51];     // company name
  char address1[31]; // address lines
  char address2[31];
  char address3[31];
  char phone_800[16]; // toll-free number
  char phone_fax[16]; // fax before reg: the file order
  char phone_reg[16];
  char phone_bbs[16];
  char phone_sup[16];
  char reserved[16];     // read by nothing
  char company_type[11]; // type code (SD, MA, ...)
  char comments[51];
};

struct Product_record {
  Le_int32 manuf_code; // code of the manufacturer, looked up in manuf3
  char name[46];
  char platform[6]; // DOS, WIN, ...
  char type[16];    // product type
  Le_float32 price; // widened to double before it is formatted
  char notes[61];
};

struct Phone_record {
  char reserved1[4]; // the code as the builder wrote it: the program reads phone1's key
  char label[14];    // what the number is for
  char reserved2[2];
  char number[26];
};

static_assert(sizeof(Manuf_record) == MANUF_RECORD_SIZE && alignof(Manuf_record) == 1);
static_assert(sizeof(Product_record) == PRODUCT_RECORD_SIZE && alignof(Product_record) == 1);
static_assert(sizeof(Phone_record) == PHONE_RECORD_SIZE && alignof(Phone_record) == 1);
static_assert(offsetof(Manuf_record, reserved) == 228 && sizeof(Manuf_record::reserved) == 16);
static_assert(offsetof(Phone_record, reserved2) == 18 && sizeof(Phone_record::reserved2) == 2);

// The column tables

enum class Column_kind {
  code,       // the manufacturer's own code: unique, 1 to 999999
  manuf_link, // the code of a manufacturer listed before
  text,       // code page 437 text, up to size - 1 characters
  type,       // a text that should be one of the company types
  price,      // non-negative decimal number, stored as a float
};

inline constexpr int16_t COLUMN_NONE = -1; // no search group, or not on the form

// The groups of fields a search criterion is put on, in the order the
// criteria forms ask them (search/criteria.h).
enum Manuf_search_groups : int16_t {
  manuf_group_name,
  manuf_group_address,
  manuf_group_phone, // 800, Fax, Reg and Sup; not BBS
  manuf_group_category,
  manuf_group_description,
};
enum Product_search_groups : int16_t {
  product_group_name,
  product_group_platform,
  product_group_type,
  product_group_description,
};

// The fields of the browse forms, in the order of their form tables
// (app/browse/screens.h).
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
enum Product_form_field : int16_t {
  product_field_name = 0,
  product_field_manufacturer, // the name of the product's manufacturer
  product_field_type,
  product_field_platform,
  product_field_price, // as text, "%10.2lf"
  product_field_notes,
  product_field_count,
};

// The lists of the browse screens whose lines the rows lay out.
enum class Record_list : int16_t {
  none = -1,
  manufacturers,  // the manufacturer list: L, the searches, the type find
  products,       // the product list: L, the searches, the type and platform finds
  maker_products, // a manufacturer's products, in the window below its form
};
inline constexpr int RECORD_LISTS = 3;

// Where a list's line shows a field. A column may show the first filled of
// several fields (the manufacturer list's phone: 800, else Reg); each of
// them has a place in the column, with its turn. At 80 screen columns a
// column takes `width` cells and shows at most `shown` characters of its
// field (fewer than width where a blank always follows); a wider screen
// gives each column more, up to the whole field (app/browse/listing.h).
struct List_place {
  Record_list list = Record_list::none;
  int16_t column = 0; // in the line, from 0 at the left
  int16_t width = 0;  // cells at 80 screen columns
  int16_t shown = 0;  // characters at most, there
  int16_t turn = 0;   // among the fields the column shows the first filled of: 0 first
};
inline constexpr int COLUMN_LISTS = 2; // lists one field is shown in, at most

struct Column {
  const char *name; // in the CSV and TSV headers, and as the JSON key
  Column_kind kind;
  size_t offset;                    // in the record
  size_t size;                      // text: the whole field, terminator included
  int16_t group = COLUMN_NONE;      // the search group whose criterion tests it
  int16_t form_field = COLUMN_NONE; // the browse form's field that shows it
  List_place lists[COLUMN_LISTS] = {};
};

struct Column_table {
  const char *file; // the CSV source: "manufacturers.csv", ...
  const Column *columns;
  size_t column_count;
  size_t record_size;
};

// clang-format off
// The list columns (IN: list, column, width and characters shown at 80
// screen columns, turn) lay out the lines
//   manufacturers   name 30 | 800, else Reg 14 | address3, else 2, else 1 26
//   products        name 30 | platform 5 | maker's name 15 | type 10 | price 8
//   maker_products  name 43 | price 8 | platform 5 | type 15
// (72, 72 and 74 characters). The manufacturer list's phone column takes 14,
// so that a number such as (800) 555-0123 shows whole, and its address
// gives that column up; its name and address keep one blank after their
// text, the address's a cell before the list's scroll bar.
//  RECORD          MEMBER        COLUMN          OFFSET SIZE KIND        SEARCH GROUP             FORM FIELD                LIST COLUMNS
#define ZORVIK_MANUF_COLUMNS(ROW, IN) \
  ROW(Manuf_record,   code,         code,              0,   4, code,       COLUMN_NONE,             COLUMN_NONE)              \
  ROW(Manuf_record,   name,         name,              4,  51, text,       manuf_group_name,        manuf_field_name,         IN(manufacturers, 0, 30, 29, 0), IN(products, 2, 15, 15, 0)) \
  ROW(Manuf_record,   address1,     address1,         55,  31, text,       manuf_group_address,     manuf_field_address1,     IN(manufacturers, 2, 26, 25, 2)) \
  ROW(Manuf_record,   address2,     address2,         86,  31, text,       manuf_group_address,     manuf_field_address2,     IN(manufacturers, 2, 26, 25, 1)) \
  ROW(Manuf_record,   address3,     address3,        117,  31, text,       manuf_group_address,     manuf_field_address3,     IN(manufacturers, 2, 26, 25, 0)) \
  ROW(Manuf_record,   phone_800,    phone_800,       148,  16, text,       manuf_group_phone,       manuf_field_phone_800,    IN(manufacturers, 1, 14, 14, 0)) \
  ROW(Manuf_record,   phone_reg,    phone_reg,       180,  16, text,       manuf_group_phone,       manuf_field_phone_reg,    IN(manufacturers, 1, 14, 14, 1)) \
  ROW(Manuf_record,   phone_fax,    phone_fax,       164,  16, text,       manuf_group_phone,       manuf_field_phone_fax)    \
  ROW(Manuf_record,   phone_bbs,    phone_bbs,       196,  16, text,       COLUMN_NONE,             manuf_field_phone_bbs)    \
  ROW(Manuf_record,   phone_sup,    phone_sup,       212,  16, text,       manuf_group_phone,       manuf_field_phone_sup)    \
  ROW(Manuf_record,   company_type, company_type,    244,  11, type,       manuf_group_category,    manuf_field_company_type) \
  ROW(Manuf_record,   comments,     comments,        255,  51, text,       manuf_group_description, manuf_field_comments)
#define ZORVIK_PRODUCT_COLUMNS(ROW, IN) \
  ROW(Product_record, manuf_code,   manuf_code,        0,   4, manuf_link, COLUMN_NONE,               COLUMN_NONE)            \
  ROW(Product_record, name,         name,              4,  46, text,       product_group_name,        product_field_name,     IN(products, 0, 30, 30, 0), IN(maker_products, 0, 43, 43, 0)) \
  ROW(Product_record, platform,     platform,         50,   6, text,       product_group_platform,    product_field_platform, IN(products, 1, 5, 5, 0),   IN(maker_products, 2, 5, 5, 0))   \
  ROW(Product_record, type,         type,             56,  16, text,       product_group_type,        product_field_type,     IN(products, 3, 10, 10, 0), IN(maker_products, 3, 15, 15, 0)) \
  ROW(Product_record, price,        price,            72,   4, price,      COLUMN_NONE,               product_field_price,    IN(products, 4, 8, 8, 0),   IN(maker_products, 1, 8, 8, 0))   \
  ROW(Product_record, notes,        notes,            76,  61, text,       product_group_description, product_field_notes)
#define ZORVIK_PHONE_COLUMNS(ROW, IN) \
  ROW(Phone_record,   reserved1,    manuf_code,        0,   4, manuf_link, COLUMN_NONE,             COLUMN_NONE)              \
  ROW(Phone_record,   label,        label,             4,  14, text,       COLUMN_NONE,             COLUMN_NONE)              \
  ROW(Phone_record,   number,       number,           20,  26, text,       COLUMN_NONE,             COLUMN_NONE)
// clang-format on

#define ZORVIK_COLUMN_ROW(record, member, column, offset, size, kind, group, form, ...)            \
  Column{#column, Column_kind::kind, offset, size, group, form, {__VA_ARGS__}},
#define ZORVIK_COLUMN_IN(list, column, width, shown, turn)                                         \
  List_place { Record_list::list, column, width, shown, turn }
#define ZORVIK_COLUMN_CHECK(record, member, column, offset, size, ...)                             \
  static_assert(offsetof(record, member) == (offset) && sizeof(record::member) == (size),          \
                #record "::" #member " lies elsewhere than its column row says");

inline constexpr Column manuf_column_rows[] = {
    ZORVIK_MANUF_COLUMNS(ZORVIK_COLUMN_ROW, ZORVIK_COLUMN_IN)};
inline constexpr Column product_column_rows[] = {
    ZORVIK_PRODUCT_COLUMNS(ZORVIK_COLUMN_ROW, ZORVIK_COLUMN_IN)};
inline constexpr Column phone_column_rows[] = {
    ZORVIK_PHONE_COLUMNS(ZORVIK_COLUMN_ROW, ZORVIK_COLUMN_IN)};
ZORVIK_MANUF_COLUMNS(ZORVIK_COLUMN_CHECK, ZORVIK_COLUMN_IN)
ZORVIK_PRODUCT_COLUMNS(ZORVIK_COLUMN_CHECK, ZORVIK_COLUMN_IN)
ZORVIK_PHONE_COLUMNS(ZORVIK_COLUMN_CHECK, ZORVIK_COLUMN_IN)

#undef ZORVIK_COLUMN_CHECK
#undef ZORVIK_COLUMN_IN
#undef ZORVIK_COLUMN_ROW
#undef ZORVIK_PHONE_COLUMNS
#undef ZORVIK_PRODUCT_COLUMNS
#undef ZORVIK_MANUF_COLUMNS

inline constexpr Column_table columns_manuf = {"manufacturers.csv", manuf_column_rows,
                                               std::size(manuf_column_rows), sizeof(Manuf_record)};
inline constexpr Column_table columns_product = {
    "products.csv", product_column_rows, std::size(product_column_rows), sizeof(Product_record)};
inline constexpr Column_table columns_phone = {"phones.csv", phone_column_rows,
                                               std::size(phone_column_rows), sizeof(Phone_record)};

// List lines, as the rows lay them out
inline constexpr int LIST_COLUMNS_MAX = 5; // columns of one list's line, at most
inline constexpr int LIST_TURNS_MAX = 3;   // fields one column shows the first filled of, at most

struct List_column {
  const Column_table *table;            // the record kind whose fields it shows
  const Column *fields[LIST_TURNS_MAX]; // by their turn
  int16_t field_count;
  int16_t width, shown; // at 80 screen columns
};
// A list's line is of the record kind of its first column; a column of
// another kind (the product list's maker) is filled from that record's link.
struct List_columns {
  List_column columns[LIST_COLUMNS_MAX]; // left to right
  int16_t count;
};

// The columns of list, gathered from the rows of every record kind that
// place a field in it; sound when every column has its fields, one for each
// turn, of one record kind, and they agree on the column's width. (The
// checks keep to numbers: a compiler may not weigh pointers in a constant
// expression when it instruments them.)
constexpr List_columns records_list_gather(Record_list list, bool *sound) {
  const Column_table *tables[] = {&columns_manuf, &columns_product, &columns_phone};
  List_columns found{};
  int kind[LIST_COLUMNS_MAX] = {-1, -1, -1, -1, -1}; // the table that fills each column
  bool taken[LIST_COLUMNS_MAX][LIST_TURNS_MAX] = {};
  *sound = true;
  for (int t = 0; t < static_cast<int>(std::size(tables)); t++)
    for (size_t c = 0; c < tables[t]->column_count; c++)
      for (const List_place &place : tables[t]->columns[c].lists) {
        if (place.list != list)
          continue;
        if (place.column < 0 || place.column >= LIST_COLUMNS_MAX || place.turn < 0 ||
            place.turn >= LIST_TURNS_MAX) {
          *sound = false;
          continue;
        }
        List_column &column = found.columns[place.column];
        if (kind[place.column] != -1 &&
            (kind[place.column] != t || column.width != place.width || column.shown != place.shown))
          *sound = false;
        if (taken[place.column][place.turn] || place.shown > place.width)
          *sound = false;
        kind[place.column] = t;
        taken[place.column][place.turn] = true;
        column.table = tables[t];
        column.fields[place.turn] = &tables[t]->columns[c];
        column.field_count =
            std::max<int16_t>(column.field_count, static_cast<int16_t>(place.turn + 1));
        column.width = place.width;
        column.shown = place.shown;
        found.count = std::max<int16_t>(found.count, static_cast<int16_t>(place.column + 1));
      }
  for (int16_t k = 0; k < found.count; k++)
    for (int16_t turn = 0; turn < std::max<int16_t>(found.columns[k].field_count, 1); turn++)
      if (!taken[k][turn])
        *sound = false;
  return found;
}
constexpr List_columns records_list_columns_of(Record_list list) {
  bool sound = false;
  return records_list_gather(list, &sound);
}
constexpr bool records_list_sound(Record_list list) {
  bool sound = false;
  records_list_gather(list, &sound);
  return sound;
}
static_assert(records_list_sound(Record_list::manufacturers) &&
                  records_list_sound(Record_list::products) &&
                  records_list_sound(Record_list::maker_products),
              "a list column lacks a field, or its rows disagree on its place");
// The cells of list's line at 80 screen columns: its columns and the bars
// between them.
constexpr int records_list_width(const List_columns &list) {
  int width = list.count > 0 ? list.count - 1 : 0;
  for (int16_t k = 0; k < list.count; k++)
    width += list.columns[k].width;
  return width;
}
inline constexpr List_columns list_columns[RECORD_LISTS] = {
    records_list_columns_of(Record_list::manufacturers),
    records_list_columns_of(Record_list::products),
    records_list_columns_of(Record_list::maker_products)};
// The columns of list.
constexpr const List_columns &records_list_columns(Record_list list) {
  return list_columns[static_cast<int16_t>(list)];
}

// The column table of a record's kind.
constexpr const Column_table &records_columns(const Manuf_record &) { return columns_manuf; }
constexpr const Column_table &records_columns(const Product_record &) { return columns_product; }
constexpr const Column_table &records_columns(const Phone_record &) { return columns_phone; }

// Terminators: puts a NUL into the last byte of every text field of a
// record of table's kind (table.record_size bytes), so no field shows more
// than its width allows whatever the file held.
void records_terminate(const Column_table &table, void *record);
// The same for a record of its own type.
template <typename Record> void records_terminate(Record &record) {
  records_terminate(records_columns(record), &record);
}

// Key comparison, exactly as the indexes compare (builders sort with these)
// <0, 0, >0 like strcmp: unsigned bytes up to the first NUL or key_size bytes.
int records_key_compare_text(const unsigned char *a, const unsigned char *b, int32_t key_size);
// The first 4 key bytes as a little-endian signed 32-bit number (inline: a
// search's emit reads one per index entry).
inline int32_t records_key_number(const unsigned char *key) {
  Le_int32 number;
  memcpy(number.bytes, key, sizeof number.bytes);
  return number;
}

// The letter case of keys: a-z raised to A-Z, every other byte (code page
// 437 above 127 too) as it is. Text keys are stored so, and every find
// raises what it seeks so; the files' order depends on it.
constexpr char records_key_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Key formats: each fills all key_size bytes of key (NUL after the text)
// Upper-cases a-z only, as a find upper-cases what it seeks; bytes of code
// page 437 above 127 stay as they are. Cuts text longer than key_size.
void records_key_make_text(unsigned char *key, int32_t key_size, const char *text);
// manuf3 and phone1: 0, or -1 when key_size is below 4.
int records_key_make_number(unsigned char *key, int32_t key_size, int32_t number);
// prod1: "%6ld" of manuf_code, then the upper-cased product name. 0, or -1
// when key_size is below 6 or the code does not fit in 6 columns.
int records_key_make_prod1(unsigned char *key, int32_t key_size, int32_t manuf_code,
                           const char *name);
// The manufacturer code a prod1 key starts with (its first 6 characters read
// as "%ld" reads them); 0 / -1 when they hold no number.
int records_key_prod1_code(const char *key, long *code);

// Reading a record
// Record n of file into record (table.record_size bytes), cleared first and
// its terminators forced: 0, or -1 when it is unreadable or the file's
// record size is not the table's (record is then all zero bytes).
int16_t records_read(const Column_table &table, Dfile &file, Record_number n, void *record);
// The same for a record of its own type.
template <typename Record> int16_t records_read(Dfile &file, Record_number n, Record &record) {
  return records_read(records_columns(record), file, n, &record);
}
