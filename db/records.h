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
// Manuf_record, 306 bytes (manuf.dat)
//   OFFSET SIZE CONTENT
//        0    4 code, signed 32-bit manufacturer code (0: never looked up)
//        4   51 name, up to 50 characters
//       55   31 address1, up to 30 characters
//       86   31 address2
//      117   31 address3
//      148   16 phone_800, up to 15 characters
//      164   16 phone_fax   (the file holds Fax before Reg;
//      180   16 phone_reg    the form shows Reg first)
//      196   16 phone_bbs
//      212   16 phone_sup
//      228   16 reserved, read by nothing
//      244   11 company_type, up to 10 characters
//      255   51 comments, up to 50 characters
//
// Product_record, 137 bytes (products.dat)
//   OFFSET SIZE CONTENT
//        0    4 manuf_code, signed 32-bit code of the manufacturer
//        4   46 name, up to 45 characters
//       50    6 platform, up to 5 characters
//       56   16 type, up to 15 characters
//       72    4 price, IEEE-754 single precision
//       76   61 notes, up to 60 characters
//
// Phone_record, 46 bytes (phones.dat)
//   OFFSET SIZE CONTENT
//        0    4 reserved (the manufacturer comes from the phone1 key)
//        4   14 label, up to 13 characters
//       18    2 reserved
//       20   26 number, up to 25 characters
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
  char reserved1[4]; // the phone1 key names the manufacturer
  char label[14];    // what the number is for
  char reserved2[2];
  char number[26];
};

static_assert(sizeof(Manuf_record) == MANUF_RECORD_SIZE && alignof(Manuf_record) == 1);
static_assert(offsetof(Manuf_record, code) == 0);
static_assert(offsetof(Manuf_record, name) == 4);
static_assert(offsetof(Manuf_record, address1) == 55);
static_assert(offsetof(Manuf_record, address2) == 86);
static_assert(offsetof(Manuf_record, address3) == 117);
static_assert(offsetof(Manuf_record, phone_800) == 148);
static_assert(offsetof(Manuf_record, phone_fax) == 164);
static_assert(offsetof(Manuf_record, phone_reg) == 180);
static_assert(offsetof(Manuf_record, phone_bbs) == 196);
static_assert(offsetof(Manuf_record, phone_sup) == 212);
static_assert(offsetof(Manuf_record, reserved) == 228);
static_assert(offsetof(Manuf_record, company_type) == 244);
static_assert(offsetof(Manuf_record, comments) == 255);

static_assert(sizeof(Product_record) == PRODUCT_RECORD_SIZE && alignof(Product_record) == 1);
static_assert(offsetof(Product_record, manuf_code) == 0);
static_assert(offsetof(Product_record, name) == 4);
static_assert(offsetof(Product_record, platform) == 50);
static_assert(offsetof(Product_record, type) == 56);
static_assert(offsetof(Product_record, price) == 72);
static_assert(offsetof(Product_record, notes) == 76);

static_assert(sizeof(Phone_record) == PHONE_RECORD_SIZE && alignof(Phone_record) == 1);
static_assert(offsetof(Phone_record, reserved1) == 0);
static_assert(offsetof(Phone_record, label) == 4);
static_assert(offsetof(Phone_record, reserved2) == 18);
static_assert(offsetof(Phone_record, number) == 20);

// Terminators: puts a NUL into the last byte of every text field, so no
// field shows more than its width allows whatever the file held.
void records_terminate(Manuf_record &record);
void records_terminate(Product_record &record);
void records_terminate(Phone_record &record);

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
// Record n of file into record, cleared first and its terminators forced:
// 0, or -1 when it is unreadable or the file's record size is not the
// record's (record is then all zero bytes).
template <typename Record> int16_t records_read(Dfile &file, Record_number n, Record &record) {
  memset(&record, 0, sizeof record);
  if (file.record_size != static_cast<int32_t>(sizeof record) || file.read(n, &record) == -1) {
    memset(&record, 0, sizeof record);
    return -1;
  }
  records_terminate(record);
  return 0;
}
