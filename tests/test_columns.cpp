// Fields as text (db/columns.h, db/cp437.h): the fast paths a long listing
// takes against the plain forms they stand for.
//
// Suites:
//   ColumnsText - code page 437 to UTF-8 with its eight-byte runs of
//                 printable ASCII against a byte-by-byte conversion, for
//                 every byte at every place of texts of many lengths and
//                 with and without a NUL; prices against "%.*f" and
//                 strtof, for random floats, boundaries and damaged ones;
//                 a character's UTF-8 form at each length's bounds, read
//                 back by utf8_next
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "db/columns.h"
#include "db/cp437.h"
#include "platform/term_cp437.h"

namespace {

// Byte by byte, up to the first NUL, each byte its glyph's UTF-8 form.
std::string plain_utf8(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\0')
      break;
    char32_t u = term_cp437[static_cast<unsigned char>(c)].unicode;
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Whatever "%.*f" and strtof made of a price: the plain form; what is no
// number spelt one way whatever its sign.
std::string plain_price(float price) {
  if (std::isnan(price))
    return "nan";
  char text[128];
  for (int decimals = 2; decimals <= 60; decimals++) {
    snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(price));
    if (strtof(text, nullptr) == price)
      break;
  }
  return text;
}

} // namespace

TEST(ColumnsText, AsciiRunsConvertAsByteByByte) {
  for (size_t length = 0; length <= 40; length++)
    for (int byte = 0; byte < 256; byte++)
      for (size_t at = 0; at < std::max<size_t>(length, 1); at += 3) {
        std::string text(length, 'a');
        for (size_t i = 0; i < length; i++)
          text[i] = static_cast<char>(0x20 + (i * 13) % 95); // printable ASCII
        if (at < length)
          text[at] = static_cast<char>(byte);
        ASSERT_EQ(cp437_to_utf8(text), plain_utf8(text))
            << "length " << length << ", byte " << byte << " at " << at;
      }
  std::mt19937 random(437);
  for (int round = 0; round < 20000; round++) {
    std::string text(random() % 64, ' ');
    for (char &c : text)
      c = static_cast<char>(random() % 4 == 0 ? random() % 256 : 0x20 + random() % 95);
    std::string appended = "kept:";
    cp437_append_utf8(text, &appended);
    ASSERT_EQ(appended, "kept:" + plain_utf8(text)) << round;
  }
}

TEST(ColumnsText, Utf8AppendWritesEachLengthAndReadsBack) {
  const struct Case {
    char32_t c;
    const char *bytes;
  } cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case &c : cases) {
    std::string out = "x";
    utf8_append(c.c, &out);
    EXPECT_EQ(out, std::string("x") + c.bytes) << std::hex << static_cast<uint32_t>(c.c);
    size_t at = 1;
    EXPECT_EQ(utf8_next(out, &at), static_cast<int32_t>(c.c))
        << std::hex << static_cast<uint32_t>(c.c);
    EXPECT_EQ(at, out.size());
  }
}

TEST(ColumnsText, PricesAsPrintfAndStrtofGiveThem) {
  const float cases[] = {0.0f,
                         -0.0f,
                         0.01f,
                         0.1f,
                         19.99f,
                         99999999.99f,
                         1e-7f,
                         1e30f,
                         std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::denorm_min(),
                         -12.5f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(),
                         -std::numeric_limits<float>::quiet_NaN()};
  for (float price : cases)
    EXPECT_EQ(columns_price_text(price), plain_price(price)) << plain_price(price);
  std::mt19937 random(72);
  for (int round = 0; round < 20000; round++) {
    float price;
    if (round % 2 == 0) {
      uint32_t bits = static_cast<uint32_t>(random());
      memcpy(&price, &bits, sizeof price); // any float, damaged ones too
    } else {
      price = static_cast<float>(random() % 10000000) / 100.0f; // as a catalogue holds them
    }
    ASSERT_EQ(columns_price_text(price), plain_price(price)) << round;
  }
}
