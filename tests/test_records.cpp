// Record layouts and index keys.
// Suites: RecordsTerminate (no text field shows past its width),
// RecordsKeyText (upper-casing, cutting, NUL fill, comparison),
// RecordsKeyNumber (little-endian codes), RecordsKeyProd1 (the 6-column code
// prefix keeps manufacturers 7 and 17 apart), RecordsNumbers (little-endian
// numbers read at any address), RecordsColumns (the column tables: fields
// apart and inside their record, names unique, every form field shown by
// one column, every search group with a field, a read by table as by type),
// RecordsPriceText (a price as the CSV files write it: a plain decimal that
// reads back as the same float, one spelling for what is no number).
#include "db/records.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "db/columns.h"

// Every byte of the records is filled first, so no NUL exists except those records_terminate
// writes. If one were missing, strlen would run on into the next field and give too large a
// length.
TEST(RecordsTerminate, NoTextFieldShowsPastItsWidth) {
  Manuf_record manuf;
  Product_record product;
  Phone_record phone;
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
  // The pointers lead into the records themselves. A length is the index of the field's NUL:
  // product.name shows 45 characters, so its terminator stands at index 45.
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
  // Expected keys with NULs are built with an explicit length, or std::string would stop at the
  // first one. "Acme soft" has 9 characters, so a key of 12 ends in 3 NULs; "abcdef" in 3 bytes is
  // cut to ABC with no NUL at all. The literal after \x81 is split because b and e are hex digits
  // and would join the escape.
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
    // The 0x55 fill makes a byte the call leaves unwritten differ from a NUL, and gives the byte
    // after the key a known value. Sizes in the table must stay below 16 for that check to lie
    // inside the array.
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
  // "AB" sorts before "ABC" because its NUL meets C. The comparison must end there, as the literal
  // has only 3 bytes though the size is 4. The byte 0x80 is above Z only when read unsigned, and
  // ABCX equals ABCY because the size of 3 hides the last letter.
  const Case cases[] = {
      {"ABC", "ABD", 4, -1}, {"ABC", "ABC", 4, 0},   {"AB", "ABC", 4, -1},
      {"\x80", "Z", 2, 1},   {"ABCX", "ABCY", 3, 0},
  };
  for (const Case &c : cases) {
    int result = records_key_compare_text(reinterpret_cast<const unsigned char *>(c.a),
                                          reinterpret_cast<const unsigned char *>(c.b), c.size);
    // The result is reduced to -1, 0 or 1, so a comparison may return a difference of any
    // magnitude.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(RecordsKeyNumber, LittleEndianSignedRoundTrip) {
  for (int32_t number : {0, 1, 7, 258, -1, INT32_MIN, INT32_MAX}) {
    unsigned char key[8];
    ASSERT_EQ(records_key_make_number(key, 8, number), 0);
    EXPECT_EQ(records_key_number(key), number);
    // The array is not initialised, so zeros here must come from the call: a key wider than the
    // four bytes of the number is padded with NULs.
    EXPECT_EQ(key[4] | key[5] | key[6] | key[7], 0);
  }
  // 258 is 0x0102, so the low byte 0x02 comes first.
  unsigned char key[4] = {0x02, 0x01, 0, 0};
  EXPECT_EQ(records_key_number(key), 258);
  // Three bytes cannot hold a 32-bit number, so the call reports -1.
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
  // A key is the six-column code, then the upper-cased name, then NULs: code 7 with "Word pro"
  // takes 6 + 8 = 14 bytes. The fixed width keeps code 1 with a name starting with 7 from looking
  // like code 17. 999999 is the largest code that fits; 1000000 needs a seventh column and a size
  // of 5 cannot hold the prefix, so both give -1.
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
  // Only the first six columns count. In "      99" they are all blank, so the digits after them
  // do not make a code and the result is -1. A key shorter than six columns is still accepted if
  // it holds a number, and so is a negative one.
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
  std::vector<Manuf_record> manufs(3);
  // Element 1 is used because it starts 137 or 306 bytes after the first, neither a multiple of
  // four, so its numbers are not aligned by the vector's allocation.
  products[1].price = 100000.5f;
  products[1].manuf_code = -258;
  manufs[1].code = 258;
  EXPECT_EQ(static_cast<float>(products[1].price), 100000.5f);
  EXPECT_EQ(static_cast<int32_t>(products[1].manuf_code), -258);
  EXPECT_EQ(std::to_string(manufs[1].code), "258");
  const unsigned char *bytes = manufs[1].code.bytes;
  EXPECT_EQ(bytes[0], 0x02);
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ(bytes[2] | bytes[3], 0);
  const unsigned char *price = products[1].price.bits.bytes;
  float expected = 100000.5f;
  unsigned char native[4];
  memcpy(native, &expected, 4);
  // Comparing with the bytes of a native float presumes that the tests run on a little-endian
  // machine.
  EXPECT_EQ(memcmp(price, native, 4), 0) << "IEEE-754 single, little-endian";
}

TEST(RecordsColumns, FieldsApartNamesUniqueFormsAndGroupsCovered) {
  struct Case {
    const Column_table *table;
    int16_t form_fields; // the form's fields the record fills: all but a
    int16_t not_filled;  // field shown from elsewhere, or COLUMN_NONE
    // The count is the last group's number plus one, so a group added after it needs a new bound
    // here. With 0, as for phones, any column that names a group fails the check below.
    int16_t groups;
  } cases[] = {
      {&columns_manuf, manuf_field_count, COLUMN_NONE, manuf_group_description + 1},
      {&columns_product, product_field_count, product_field_manufacturer,
       product_group_description + 1},
      {&columns_phone, 0, COLUMN_NONE, 0},
  };
  for (const Case &c : cases) {
    const Column_table &table = *c.table;
    // owner maps each record byte to the column that claims it, -1 for none. Bytes left at -1 are
    // not reported, so gaps between columns are allowed and overlaps are not.
    std::vector<int> owner(table.record_size, -1), shown(static_cast<size_t>(c.form_fields), 0),
        group_fields(static_cast<size_t>(c.groups), 0);
    for (size_t i = 0; i < table.column_count; i++) {
      const Column &column = table.columns[i];
      // This has to be an ASSERT: the loop below indexes owner with these offsets and would run
      // past its end. The bounds on form_field and group are asserted for the same reason.
      ASSERT_LE(column.offset + column.size, table.record_size) << table.file << " " << column.name;
      for (size_t b = column.offset; b < column.offset + column.size; b++) {
        EXPECT_EQ(owner[b], -1) << table.file << ": " << column.name << " overlaps";
        owner[b] = static_cast<int>(i);
      }
      for (size_t j = 0; j < i; j++)
        EXPECT_STRNE(column.name, table.columns[j].name) << table.file;
      if (column.form_field != COLUMN_NONE) {
        ASSERT_LT(column.form_field, c.form_fields) << column.name;
        shown[static_cast<size_t>(column.form_field)]++;
      }
      if (column.group != COLUMN_NONE) {
        ASSERT_LT(column.group, c.groups) << column.name;
        group_fields[static_cast<size_t>(column.group)]++;
        EXPECT_TRUE(column.kind == Column_kind::text || column.kind == Column_kind::type)
            << column.name << ": a search tests texts";
      }
    }
    // Two columns for one form field fail just as none does; a search group, in contrast, may
    // gather several columns.
    for (int16_t f = 0; f < c.form_fields; f++)
      EXPECT_EQ(shown[static_cast<size_t>(f)], f == c.not_filled ? 0 : 1)
          << table.file << " form field " << f;
    for (int16_t g = 0; g < c.groups; g++)
      EXPECT_GE(group_fields[static_cast<size_t>(g)], 1) << table.file << " group " << g;
  }
}

TEST(RecordsColumns, ReadByTableAsByType) {
  std::string folder = testing::TempDir();
  // The process id keeps test processes running at the same time from sharing the file.
  std::string path = folder + "zorvik_records_read_" + std::to_string(getpid()) + ".dat";
  Product_record written{};
  // No byte is NUL in the file, so the terminators found later were put there by the read.
  memset(&written, 'q', sizeof written);
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fwrite(&written, 1, sizeof written, file);
  fclose(file);
  Dfile products, wrong_size;
  ASSERT_EQ(products.open_path(path.c_str(), PRODUCT_RECORD_SIZE), 0);
  // The same file is opened with the manufacturers' record size, to give records_read a file that
  // does not match the table.
  ASSERT_EQ(wrong_size.open_path(path.c_str(), MANUF_RECORD_SIZE), 0);
  Product_record typed, by_table;
  ASSERT_EQ(records_read(products, 1, typed), 0);
  ASSERT_EQ(records_read(columns_product, products, 1, &by_table), 0);
  EXPECT_EQ(memcmp(&typed, &by_table, sizeof typed), 0);
  EXPECT_EQ(typed.name[sizeof typed.name - 1], '\0') << "terminated";
  EXPECT_EQ(typed.notes[sizeof typed.notes - 1], '\0');
  EXPECT_EQ(typed.notes[0], 'q');
  // Records count from 1, so 2 lies past the only one. by_table still holds the q bytes of the
  // good read, which is why finding it all zero below proves that a failed read clears it.
  EXPECT_EQ(records_read(columns_product, products, 2, &by_table), -1) << "past the end";
  EXPECT_EQ(records_read(columns_product, wrong_size, 1, &by_table), -1) << "another record size";
  Product_record zero{};
  EXPECT_EQ(memcmp(&by_table, &zero, sizeof zero), 0) << "all zero after a failure";
  remove(path.c_str());
}

TEST(RecordsPriceText, PlainDecimalsThatReadBackAndOneSpellingForNoNumber) {
  // Copying the bits builds NaNs with a chosen sign and payload, which the NAN macro cannot
  // express.
  auto from_bits = [](uint32_t bits) {
    float price;
    memcpy(&price, &bits, sizeof price);
    return price;
  };
  struct Case {
    float price;
    const char *text; // null: any plain decimal that reads back as the price
  };
  // Two decimals are the minimum, not a limit: 0 gives 0.00, but 1.005f cut to two decimals would
  // read back as a different float, so it needs more digits.
  const Case cases[] = {
      {19.95f, "19.95"},
      {0.0f, "0.00"},
      {100000.0f, "100000.00"},
      {1.005f, nullptr},
      {FLT_MAX, nullptr},
      {FLT_TRUE_MIN, nullptr}, // the smallest: far past two decimals
      {NAN, "nan"},
      {-NAN, "nan"},
      {from_bits(0x7FC00001), "nan"}, // a payload
      {from_bits(0xFFFFFFFF), "nan"}, // negative, every payload bit
      {from_bits(0x7F800001), "nan"}, // signalling
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
  };
  for (const Case &c : cases) {
    std::string text = columns_price_text(c.price);
    // NaN never equals itself, so those cases must be checked by their text and leave the loop
    // before the numeric comparison.
    if (c.text != nullptr) {
      EXPECT_EQ(text, c.text) << c.price;
      continue;
    }
    // Allowing only digits and the point rules out an exponent, so even FLT_MAX and FLT_TRUE_MIN
    // must be written out in full.
    EXPECT_EQ(text.find_first_not_of("0123456789."), std::string::npos) << text;
    EXPECT_EQ(strtof(text.c_str(), nullptr), c.price) << text;
  }
}
