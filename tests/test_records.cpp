// Record layouts and index keys.
// Suites: RecordsTerminate (no text field shows past its width),
// RecordsKeyText (upper-casing, cutting, NUL fill, comparison),
// RecordsKeyNumber (little-endian codes), RecordsKeyProd1 (the 6-column code
// prefix keeps manufacturers 7 and 17 apart), RecordsNumbers (little-endian
// numbers read at any address).
#include "db/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(RecordsTerminate, NoTextFieldShowsPastItsWidth) {
  Manuf_record manuf;
  Product_record product;
  Phone_record phone;
  // Filling each whole record with a nonzero byte leaves no NUL anywhere, so the only terminators
  // strlen can meet are those records_terminate writes.
  memset(&manuf, 'X', sizeof manuf);
  memset(&product, 'P', sizeof product);
  memset(&phone, 'T', sizeof phone);
  records_terminate(manuf);
  records_terminate(product);
  records_terminate(phone);
  struct Case {
    const char *field;
    size_t length;
  };
  // Each length is the index at which the field's NUL must stand. If manuf.name lacked its NUL at
  // index 50, strlen would run on into the bytes after it and report more than 50.
  const Case cases[] = {
      {manuf.name, 50},      {manuf.address1, 30},     {manuf.address2, 30},  {manuf.address3, 30},
      {manuf.phone_800, 15}, {manuf.phone_fax, 15},    {manuf.phone_reg, 15}, {manuf.phone_bbs, 15},
      {manuf.phone_sup, 15}, {manuf.company_type, 10}, {manuf.comments, 50},  {product.name, 45},
      {product.platform, 5}, {product.type, 15},       {product.notes, 60},   {phone.label, 13},
      {phone.number, 25},
  };
  for (const Case &c : cases)
    EXPECT_EQ(strlen(c.field), c.length) << c.field;
  EXPECT_EQ(manuf.reserved[15], 'X') << "bytes no operation reads stay as read";
}

TEST(RecordsKeyText, UpperCasesAsciiOnlyAndFillsWithNul) {
  struct Case {
    const char *text;
    int32_t size;
    std::string expected;
  };
  // "Acme soft" has 9 characters, so a 12-byte key ends in three NULs, while "abcdef" cut to 3 has
  // no terminator at all. Expected strings holding NULs need an explicit length, since
  // construction from a plain literal stops at the first one. The "\x81" literals are split
  // because a hex escape would otherwise swallow the following b and e as digits.
  const Case cases[] = {
      {"Acme soft", 12, std::string("ACME SOFT\0\0\0", 12)},
      {"abcdef", 3, "ABC"},
      {"\x81"
       "ber",
       5,
       std::string("\x81"
                   "BER\0",
                   5)},
      {"", 2, std::string("\0\0", 2)},
  };
  for (const Case &c : cases) {
    unsigned char key[16];
    // The 0x55 fill makes key[c.size] a guard byte: the largest size here is 12, so it always lies
    // inside the 16-byte buffer.
    memset(key, 0x55, sizeof key);
    records_key_make_text(key, c.size, c.text);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(key), c.size), c.expected) << c.text;
    EXPECT_EQ(key[c.size], 0x55) << "wrote past the key";
  }
}

TEST(RecordsKeyText, ComparesUnsignedUpToNulOrKeySize) {
  struct Case {
    const char *a;
    const char *b;
    int32_t size;
    int sign;
  };
  // "\x80" must sort above "Z", which fails if bytes are compared as signed char (-128 against
  // 90). "ABCX" and "ABCY" differ only at index 3, outside a 3-byte key, so they count as equal.
  const Case cases[] = {
      {"ABC", "ABD", 4, -1}, {"ABC", "ABC", 4, 0},   {"AB", "ABC", 4, -1},
      {"\x80", "Z", 2, 1},   {"ABCX", "ABCY", 3, 0},
  };
  for (const Case &c : cases) {
    int result = records_key_compare_text(reinterpret_cast<const unsigned char *>(c.a),
                                          reinterpret_cast<const unsigned char *>(c.b), c.size);
    // Only the sign of the result is checked, reduced to -1, 0 or 1, so the comparison may return
    // any magnitude.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(RecordsKeyNumber, LittleEndianSignedRoundTrip) {
  for (int32_t number : {0, 1, 7, 258, -1, INT32_MIN, INT32_MAX}) {
    unsigned char key[8];
    ASSERT_EQ(records_key_make_number(key, 8, number), 0);
    EXPECT_EQ(records_key_number(key), number);
    // In an 8-byte key the number takes the first four bytes, and the rest must be zeroed.
    EXPECT_EQ(key[4] | key[5] | key[6] | key[7], 0);
  }
  unsigned char key[4] = {0x02, 0x01, 0, 0};
  EXPECT_EQ(records_key_number(key), 258);
  // Three bytes cannot hold a 32-bit number, so the call must refuse with -1.
  EXPECT_EQ(records_key_make_number(key, 3, 5), -1);
}

TEST(RecordsKeyProd1, CodePrefixRightAlignedInSixColumns) {
  struct Case {
    int32_t code;
    const char *name;
    int32_t size;
    int result;
    std::string key;
  };
  // Code 7 becomes five spaces and a digit, and the name starts at index 6. 999999 just fills the
  // prefix; 1000000 needs seven columns and is refused, as is a key of 5 bytes.
  const Case cases[] = {
      {7, "Word pro", 14, 0, "     7WORD PRO"},
      {17, "x", 8, 0, std::string("    17X\0", 8)},
      {999999, "", 6, 0, "999999"},
      {1000000, "", 10, -1, ""},
      {7, "", 5, -1, ""},
  };
  for (const Case &c : cases) {
    unsigned char key[32] = {};
    EXPECT_EQ(records_key_make_prod1(key, c.size, c.code, c.name), c.result) << c.code;
    if (c.result == 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char *>(key), c.size), c.key);
    }
  }
}

TEST(RecordsKeyProd1, PrefixReadsBackAsItsCode) {
  struct Case {
    const char *key;
    int result;
    long code;
  };
  // In "      99" the digits begin after column six, so the prefix is blank and gives no code. "
  // 1" is shorter than six columns and still reads as 1.
  const Case cases[] = {
      {"     7WORD", 0, 7}, {"    17", 0, 17}, {"    1", 0, 1}, {"   -12ABC", 0, -12},
      {"      99", -1, 0},  {"ABCDEF", -1, 0}, {"", -1, 0},
  };
  for (const Case &c : cases) {
    long code = 0;
    EXPECT_EQ(records_key_prod1_code(c.key, &code), c.result) << c.key;
    if (c.result == 0) {
      EXPECT_EQ(code, c.code) << c.key;
    }
  }
}

TEST(RecordsNumbers, LittleEndianAtAnyAddress) {
  // Records of 137 and 306 bytes sit at odd addresses in an array; their
  // numbers must still read and write (the sanitizer build checks alignment).
  std::vector<Product_record> products(3);
  // Element 1 is used because it starts 137 or 306 bytes into its array, and neither is a multiple
  // of 4.
  std::vector<Manuf_record> manufs(3);
  products[1].price = 100000.5f;
  products[1].manuf_code = -258;
  manufs[1].code = 258;
  EXPECT_EQ(static_cast<float>(products[1].price), 100000.5f);
  EXPECT_EQ(static_cast<int32_t>(products[1].manuf_code), -258);
  EXPECT_EQ(std::to_string(manufs[1].code), "258");
  // 258 is 1 * 256 + 2, so the low byte 0x02 comes first.
  const unsigned char *bytes = manufs[1].code.bytes;
  EXPECT_EQ(bytes[0], 0x02);
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ(bytes[2] | bytes[3], 0);
  const unsigned char *price = products[1].price.bits.bytes;
  float expected = 100000.5f;
  unsigned char native[4];
  // The native bytes match the stored order only on a little-endian host, which this comparison
  // relies on.
  memcpy(native, &expected, 4);
  EXPECT_EQ(memcmp(price, native, 4), 0) << "IEEE-754 single, little-endian";
}
