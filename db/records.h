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
// and JSON, in the rows' order), the search group whose criterion tests it
// and the browse form's field that shows it. Bytes no row names are read by
// nothing: Manuf_record 228-243, Phone_record 18-19.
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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

struct Column {
  const char *name; // in the CSV and TSV headers, and as the JSON key
  Column_kind kind;
  size_t offset;                    // in the record
  size_t size;                      // text: the whole field, terminator included
  int16_t group = COLUMN_NONE;      // the search group whose criterion tests it
  int16_t form_field = COLUMN_NONE; // the browse form's field that shows it
};

struct Column_table {
  const char *file; // the CSV source: "manufacturers.csv", ...
  const Column *columns;
  size_t column_count;
  size_t record_size;
};

// clang-format off
//  RECORD          MEMBER        COLUMN          OFFSET SIZE KIND        SEARCH GROUP             FORM FIELD
#define ZORVIK_MANUF_COLUMNS(ROW) \
  ROW(Manuf_record,   code,         code,              0,   4, code,       COLUMN_NONE,             COLUMN_NONE)              \
  ROW(Manuf_record,   name,         name,              4,  51, text,       manuf_group_name,        manuf_field_name)         \
  ROW(Manuf_record,   address1,     address1,         55,  31, text,       manuf_group_address,     manuf_field_address1)     \
  ROW(Manuf_record,   address2,     address2,         86,  31, text,       manuf_group_address,     manuf_field_address2)     \
  ROW(Manuf_record,   address3,     address3,        117,  31, text,       manuf_group_address,     manuf_field_address3)     \
  ROW(Manuf_record,   phone_800,    phone_800,       148,  16, text,       manuf_group_phone,       manuf_field_phone_800)    \
  ROW(Manuf_record,   phone_reg,    phone_reg,       180,  16, text,       manuf_group_phone,       manuf_field_phone_reg)    \
  ROW(Manuf_record,   phone_fax,    phone_fax,       164,  16, text,       manuf_group_phone,       manuf_field_phone_fax)    \
  ROW(Manuf_record,   phone_bbs,    phone_bbs,       196,  16, text,       COLUMN_NONE,             manuf_field_phone_bbs)    \
  ROW(Manuf_record,   phone_sup,    phone_sup,       212,  16, text,       manuf_group_phone,       manuf_field_phone_sup)    \
  ROW(Manuf_record,   company_type, company_type,    244,  11, type,       manuf_group_category,    manuf_field_company_type) \
  ROW(Manuf_record,   comments,     comments,        255,  51, text,       manuf_group_description, manuf_field_comments)
#define ZORVIK_PRODUCT_COLUMNS(ROW) \
  ROW(Product_record, manuf_code,   manuf_code,        0,   4, manuf_link, COLUMN_NONE,               COLUMN_NONE)            \
  ROW(Product_record, name,         name,              4,  46, text,       product_group_name,        product_field_name)     \
  ROW(Product_record, platform,     platform,         50,   6, text,       product_group_platform,    product_field_platform) \
  ROW(Product_record, type,         type,             56,  16, text,       product_group_type,        product_field_type)     \
  ROW(Product_record, price,        price,            72,   4, price,      COLUMN_NONE,               product_field_price)    \
  ROW(Product_record, notes,        notes,            76,  61, text,       product_group_description, product_field_notes)
#define ZORVIK_PHONE_COLUMNS(ROW) \
  ROW(Phone_record,   reserved1,    manuf_code,        0,   4, manuf_link, COLUMN_NONE,             COLUMN_NONE)              \
  ROW(Phone_record,   label,        label,             4,  14, text,       COLUMN_NONE,             COLUMN_NONE)              \
  ROW(Phone_record,   number,       number,           20,  26, text,       COLUMN_NONE,             COLUMN_NONE)
// clang-format on

#define ZORVIK_COLUMN_ROW(record, member, column, offset, size, kind, group, form)                 \
  Column{#column, Column_kind::kind, offset, size, group, form},
#define ZORVIK_COLUMN_CHECK(record, member, column, offset, size, ...)                             \
  static_assert(offsetof(record, member) == (offset) && sizeof(record::member) == (size),          \
                #record "::" #member " lies elsewhere than its column row says");

inline constexpr Column manuf_column_rows[] = {ZORVIK_MANUF_COLUMNS(ZORVIK_COLUMN_ROW)};
inline constexpr Column product_column_rows[] = {ZORVIK_PRODUCT_COLUMNS(ZORVIK_COLUMN_ROW)};
inline constexpr Column phone_column_rows[] = {ZORVIK_PHONE_COLUMNS(ZORVIK_COLUMN_ROW)};
ZORVIK_MANUF_COLUMNS(ZORVIK_COLUMN_CHECK)
ZORVIK_PRODUCT_COLUMNS(ZORVIK_COLUMN_CHECK)
ZORVIK_PHONE_COLUMNS(ZORVIK_COLUMN_CHECK)

#undef ZORVIK_COLUMN_CHECK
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

// Terminators: puts a NUL into the last byte of every text field, so no
// field shows more than its width allows whatever the file held.
void records_terminate(Manuf_record &record);
void records_terminate(Product_record &record);
void records_terminate(Phone_record &record);
// The same for a record of table's kind (table.record_size bytes).
void records_terminate(const Column_table &table, void *record);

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

// The column table of a record's kind.
constexpr const Column_table &records_columns(const Manuf_record &) { return columns_manuf; }
constexpr const Column_table &records_columns(const Product_record &) { return columns_product; }
constexpr const Column_table &records_columns(const Phone_record &) { return columns_phone; }

// Reading a record
// Record n of file into record (table.record_size bytes), cleared first and
// its terminators forced: 0, or -1 when it is unreadable or the file's
// record size is not the table's (record is then all zero bytes).
int16_t records_read(const Column_table &table, Dfile &file, Record_number n, void *record);
// The same for a record of its own type.
template <typename Record> int16_t records_read(Dfile &file, Record_number n, Record &record) {
  return records_read(records_columns(record), file, n, &record);
}
