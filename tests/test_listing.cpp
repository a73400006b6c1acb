// List lines, item texts and type-ahead of the browse screens.
// Suites: ListingPrice (widths, overflow), ListingLines (the four line kinds,
// their widths), ListingWide (the lines at 80 columns and below as their
// formats always wrote them, at 81, 132 and 200 columns, bars aligned and
// fields whole at every width), ListingItemText (both list modes, bad mode, unreadable and
// orphan records), ListingTypeAhead (keys, prefixes accepted and refused,
// Backspace, limit), ListingOpenLine.
#include "app/browse/listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "db/links.h"
#include "tests/catalogue_fixture.h"

// The width is a minimum, not a limit: 123456.78 takes nine characters at width 8 and pushes on.
// Somewhere above 99,999,999 and by 100,000,000 the digits give way to eight asterisks, which are
// right-aligned like a number, so width 10 puts two blanks before them.
TEST(ListingPrice, WidthsAndOverflow) {
  struct Case {
    double price;
    int width;
    const char *text;
  };
  const Case cases[] = {
      {19.95, 8, "   19.95"},
      {0, 8, "    0.00"},
      {-5, 8, "   -5.00"},
      {123456.78, 8, "123456.78"},
      {99999999.0, 8, "99999999.00"},
      {100000000.0, 8, "********"},
      {1e38, 8, "********"},
      {1e38, 10, "  ********"},
      {NAN, 8, "     nan"},
      {249.5, 10, "    249.50"},
  };
  for (const Case &c : cases) {
    // PRICE_TEXT_MAX counts the characters without the NUL, hence the extra byte.
    char text[PRICE_TEXT_MAX + 1];
    listing_price_text(c.price, c.width, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.price;
  }
}

// Copies text into a record field, as many bytes as fit (no NUL needed).
template <size_t N> void put(char (&field)[N], const char *text) {
  // Bytes past the text keep what they held, so the record must be zeroed beforehand for a short
  // text to end in a NUL. A text that fills the field leaves it without one.
  memcpy(field, text, std::min(N, strlen(text)));
}

// Zeroing the record first makes an empty argument an empty field. The bytes are copied, so
// callers may pass c_str() of a temporary string.
static Manuf_record manufacturer(const char *name, const char *a1, const char *a2, const char *a3,
                                 const char *p800, const char *reg) {
  Manuf_record record{};
  put(record.name, name);
  put(record.address1, a1);
  put(record.address2, a2);
  put(record.address3, a3);
  put(record.phone_800, p800);
  put(record.phone_reg, reg);
  return record;
}

static Product_record product(const char *name, const char *platform, const char *type,
                              float price) {
  Product_record record{};
  put(record.name, name);
  put(record.platform, platform);
  put(record.type, type);
  record.price = price;
  return record;
}

// The phone shown is the 800 number unless it is blank, then the regular one. The address is the
// last line that is not blank, looked for from 3 down to 1. The columns are 30, 14 and 26 wide,
// which with two bars makes 72.
TEST(ListingLines, ManufacturerList) {
  struct Case {
    Manuf_record record;
    std::string line;
  };
  // Literals are split after \xB3 wherever the next character is a hex digit, as in "800-1", "1
  // Road" or "a2", because a hex escape takes in every hex digit that follows it. In the second
  // case the 800 number is empty and address 3 is two blanks, so "reg-2" and "a2" are shown.
  const Case cases[] = {
      {manufacturer("  Abelard Tools ", "1 Road", "", "", " 800-1 ", "reg"),
       "Abelard Tools                 \xB3"
       "800-1         \xB3"
       "1 Road                    "},
      {manufacturer("N", "a1", "a2", "  ", "", " reg-2"),
       "N                             \xB3reg-2         \xB3"
       "a2                        "},
      {manufacturer(std::string(50, 'x').c_str(), "", "", std::string(30, 'y').c_str(),
                    "123456789012345", ""),
       std::string(29, 'x') +
           " \xB3"
           "12345678901234\xB3" +
           std::string(25, 'y') + " "},
      // The longest address the column takes leaves the line's last cell
      // blank, the one before the scroll bar.
      {manufacturer("Pellory Works", "", "", "2338 Fictional Boulevard West", "", "(503) 555-0102"),
       "Pellory Works                 \xB3(503) 555-0102\xB3"
       "2338 Fictional Boulevard  "},
      // A whole 14-character number; the line keeps its 72 columns.
      {manufacturer("Abelard Tools", "1 Road", "", "", "(800) 555-0123", ""),
       "Abelard Tools                 \xB3(800) 555-0123\xB3"
       "1 Road                    "},
  };
  for (const Case &c : cases) {
    char line[LIST_LINE_SIZE];
    listing_manuf_line(c.record, 80, line);
    EXPECT_EQ(std::string(line), c.line);
  }
  // A name area of 51 bytes without a NUL still shows only what fits.
  Manuf_record full;
  // Overwriting the whole record leaves no NUL in any field, so a reader that relied on one would
  // run from the name into the fields after it.
  memset(&full, 'z', sizeof full);
  char line[LIST_LINE_SIZE];
  listing_manuf_line(full, 80, line);
  EXPECT_EQ(std::string(line).substr(0, 30), std::string(29, 'z') + " ");
}

// Here the price stands second, after a 43-column name. The line is 43 + 8 + 5 + 15 columns and
// three bars, 74 in all, and a nine-character price such as 123456.78 makes it 75.
TEST(ListingLines, ManufacturerProducts) {
  struct Case {
    Product_record record;
    std::string line;
  };
  const Case cases[] = {
      {product("Twin Ledger", "DOS", "Accounting", 99),
       "Twin Ledger                                \xB3   99.00\xB3"
       "DOS  \xB3"
       "Accounting     "},
      // Names of 44 and 45 characters are cut to the column, so the bars of
      // every line stand one above the other.
      {product(std::string(45, 'n').c_str(), "WIN", std::string(15, 't').c_str(), 12.5f),
       std::string(43, 'n') +
           "\xB3"
           "   12.50\xB3WIN  \xB3" +
           std::string(15, 't')},
      {product((std::string(43, 'n') + "ab").c_str(), "DOS", "Hub", 1),
       std::string(43, 'n') + "\xB3    1.00\xB3"
                              "DOS  \xB3Hub            "},
      // Only a price past the column's eight characters still pushes on.
      {product(std::string(45, 'n').c_str(), "WIN", "", 123456.78f), std::string(43, 'n') +
                                                                         "\xB3"
                                                                         "123456.78\xB3WIN  \xB3" +
                                                                         std::string(15, ' ')},
      {product("Huge", "OS/2", "", 1e30f),
       "Huge                                       \xB3********\xB3OS/2 \xB3               "},
  };
  for (const Case &c : cases) {
    char line[LIST_LINE_SIZE];
    listing_manuf_product_line(c.record, 80, line);
    EXPECT_EQ(std::string(line), c.line);
    // The first bar comes before the price, so even a price that pushes on leaves it at 43.
    EXPECT_EQ(std::string(line).find('\xB3'), 43u) << line;
  }
}

// The columns are 30, 5, 15, 10 and 8 wide, 68 with four bars making 72. The price comes last, so
// a long one moves no bar. The maker's name is passed in as text, which is how the error text can
// take its place.
TEST(ListingLines, ProductListAndPhones) {
  char line[LIST_LINE_SIZE];
  listing_product_line(product(std::string(45, 'n').c_str(), "DOS", "Word Processor", 105.5f),
                       "Quillfeather Software", 80, line);
  EXPECT_EQ(std::string(line), std::string(30, 'n') +
                                   "\xB3"
                                   "DOS  \xB3Quillfeather So\xB3Word Proce\xB3  105.50");
  EXPECT_EQ(strlen(line), 72u);
  listing_product_line(product("P", "WIN", "CAD", 3e20f), " *** Error ***", 80, line);
  EXPECT_EQ(std::string(line), "P                             \xB3WIN  \xB3 *** Error *** \xB3"
                               "CAD       \xB3********");

  Phone_record phone;
  memset(&phone, '9', sizeof phone);
  // Six bytes include the NUL, so the label ends after "Sales" and is padded to its 13 columns.
  // The number keeps its nines with no NUL of its own, and 25 of them are shown.
  memcpy(phone.label, "Sales", 6);
  char phone_line[PHONE_LINE_SIZE];
  listing_phone_line(phone, phone_line);
  EXPECT_EQ(std::string(phone_line), "Sales        \xB3" + std::string(25, '9'));
}

// Wide screens. The lines as the list formats have always printed them, the
// oracle at 80 columns and below: the manufacturer list's texts trimmed, the
// phone the first filled of 800 and Reg, the address of lines 3, 2 and 1.
namespace {

std::string field_text(const char *field, size_t size, bool trim) {
  // The last byte of a field is left out even when it is not a NUL: a name area of 51 bytes filled
  // with 'z' gives 50 characters.
  std::string text(field, strnlen(field, size - 1));
  if (trim) {
    const char *blanks = " \t\n\v\f\r";
    // For a text of blanks alone the search returns npos. The min turns that into the size, so
    // everything is erased; on the next line npos + 1 wraps to 0, which is a valid place to erase
    // from in an empty string.
    text.erase(0, std::min(text.find_first_not_of(blanks), text.size()));
    text.erase(text.find_last_not_of(blanks) + 1);
  }
  return text;
}

// N is taken from the array type, so this works on a record's own field and not on a pointer to
// one.
template <size_t N> std::string trimmed(const char (&field)[N]) {
  return field_text(field, N, true);
}
// The product lines keep the blanks around their texts: " Padded " is printed with its leading
// blank.
template <size_t N> std::string as_is(const char (&field)[N]) {
  return field_text(field, N, false);
}

// Blank means empty here, so the texts must be trimmed before they are passed. The caller's order
// is the order of preference, and with nothing filled the column stays blank.
std::string first_filled(std::initializer_list<std::string> texts) {
  for (const std::string &text : texts)
    if (!text.empty())
      return text;
  return "";
}

// The text comes from listing_price_text itself, so the expected lines built with it check where
// the price stands; its digits are checked by ListingPrice.
std::string price8(float price) {
  char text[PRICE_TEXT_MAX + 1];
  listing_price_text(price, 8, text, sizeof text);
  return text;
}

// The attribute has the compiler check the arguments against the format. The result is cut at 511
// characters and copied into the returned string before the local buffer goes.
__attribute__((format(printf, 1, 2))) std::string formatted(const char *format, ...) {
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  return line;
}

// A precision one below the width, as in %-30.29s, cuts the text to 29 and pads to 30, so a blank
// stays before the bar. The phone has no such blank: %-14.14s may fill its column up to the bar.
std::string manuf_line_at_80(const Manuf_record &r) {
  return formatted(
      "%-30.29s\xB3%-14.14s\xB3%-26.25s", trimmed(r.name).c_str(),
      first_filled({trimmed(r.phone_800), trimmed(r.phone_reg)}).c_str(),
      first_filled({trimmed(r.address3), trimmed(r.address2), trimmed(r.address1)}).c_str());
}

// The price goes in with a plain %s because price8 has already padded it to eight. The maker is
// taken as given, untrimmed, so the blanks around the error text survive.
std::string product_line_at_80(const Product_record &r, const std::string &maker) {
  return formatted("%-30.30s\xB3%-5.5s\xB3%-15.15s\xB3%-10.10s\xB3%s", as_is(r.name).c_str(),
                   as_is(r.platform).c_str(), maker.c_str(), as_is(r.type).c_str(),
                   price8(r.price).c_str());
}

// The price has no precision to cut it, so one longer than eight characters moves the two bars
// after it to the right.
std::string maker_product_line_at_80(const Product_record &r) {
  return formatted("%-43.43s\xB3%s\xB3%-5.5s\xB3%-15.15s", as_is(r.name).c_str(),
                   price8(r.price).c_str(), as_is(r.platform).c_str(), as_is(r.type).c_str());
}

// Records of every shape a line must take: empty, short, each field at its
// widest and past its column, blanks around texts, fields without a NUL,
// prices that fit, push on and overflow.
std::vector<Manuf_record> wide_manufacturers() {
  std::vector<Manuf_record> records = {
      manufacturer("", "", "", "", "", ""),
      manufacturer("Abelard Tools", "1 Pellory Road", "", "", "(800) 555-0101", "(503) 555-0102"),
      manufacturer("  Padded  ", " a1 ", "  ", "\t", "   ", " reg "),
      manufacturer(std::string(29, 'a').c_str(), "", "Unit 4", "", "", "12345678901234"),
      manufacturer(std::string(30, 'b').c_str(), "", "", std::string(25, 'c').c_str(), "", ""),
      manufacturer(std::string(50, 'd').c_str(), std::string(30, 'e').c_str(),
                   std::string(30, 'f').c_str(), std::string(30, 'g').c_str(),
                   std::string(15, 'h').c_str(), std::string(15, 'i').c_str()),
  };
  // This record has to stay last, because the test over every width drops it with pop_back.
  Manuf_record full;
  memset(&full, 'z', sizeof full);
  records.push_back(full);
  return records;
}

std::vector<Product_record> wide_products() {
  // The order matters: the test over every width keeps the first five records, whose prices fit in
  // eight characters, and erases from the 123456.78 one on.
  std::vector<Product_record> records = {
      product("", "", "", 0),
      product("3D Planner", "DOS", "CAD", 250),
      product(" Padded ", " W ", " T ", -5),
      product(std::string(30, 'n').c_str(), "WIN", std::string(10, 't').c_str(), 99999.99f),
      product(std::string(43, 'n').c_str(), "OS/2", std::string(11, 't').c_str(), 0.5f),
      product(std::string(45, 'n').c_str(), "UNIXX", std::string(15, 't').c_str(), 123456.78f),
      product("Huge", "DOS", "", 1e30f),
      product("Not a number", "DOS", "", NAN),
  };
  Product_record full;
  memset(&full, 'p', sizeof full);
  // The memset has filled the price with 'p' bytes as well, so it is set again afterwards.
  full.price = 1.25f;
  records.push_back(full);
  return records;
}

} // namespace

// Below 80 columns the lines do not shrink: 79, 40 and even 1 column give the same text as 80. The
// longest maker has 50 characters, so its cut to 15 is covered too.
TEST(ListingWide, At80ColumnsAndBelowAsTheFormatsAlwaysWrote) {
  const std::string makers[] = {"", "Abelard Tools", " *** Error *** ", std::string(50, 'm')};
  for (int columns : {80, 79, 40, 1}) {
    char line[LIST_LINE_SIZE];
    for (const Manuf_record &record : wide_manufacturers()) {
      listing_manuf_line(record, columns, line);
      EXPECT_EQ(std::string(line), manuf_line_at_80(record)) << columns;
    }
    for (const Product_record &record : wide_products()) {
      listing_manuf_product_line(record, columns, line);
      EXPECT_EQ(std::string(line), maker_product_line_at_80(record)) << columns;
      for (const std::string &maker : makers) {
        listing_product_line(record, maker.c_str(), columns, line);
        EXPECT_EQ(std::string(line), product_line_at_80(record, maker)) << columns;
      }
    }
  }
}

// Where each line becomes whole follows from what its columns lack at 80. Manufacturers: name 30
// to 51, phone 14 to 15, address 26 to 31, 27 in all, so 107. Products: 15 + 35 + 5 and three for
// the price, 58, so 138. The product window: two for the name and three for the price, so 85.
TEST(ListingWide, LinesAt132And200Columns) {
  Manuf_record maker = manufacturer(std::string(50, 'N').c_str(), "", "",
                                    std::string(30, 'A').c_str(), std::string(15, '8').c_str(), "");
  // The price prints as 12345678.00, eleven characters, and a float holds 12345678 exactly. It
  // overruns an eight-column price, so the bars after it shift in the product window's line.
  Product_record item =
      product(std::string(45, 'n').c_str(), "WIN", std::string(15, 't').c_str(), 12345678.0f);
  const std::string name50(50, 'N'), phone15(15, '8'), address30(30, 'A');
  const std::string name45(45, 'n'), type15(15, 't'), maker50(50, 'm');
  struct Case {
    int columns;
    std::string manufacturer, product, maker_product;
  };
  // The manufacturer list is whole from 107 columns on (a blank still
  // follows the name and the address); the product list gives its 52
  // columns at 132 to the name (15), the maker (35) and two to the type,
  // and is whole from 138 on; the product window's line from 85 on.
  const Case cases[] = {
      {81,
       name50.substr(0, 30) + " \xB3" + phone15.substr(0, 14) + "\xB3" + address30.substr(0, 25) +
           " ",
       name45.substr(0, 31) + "\xB3WIN  \xB3" + maker50.substr(0, 15) + "\xB3" +
           type15.substr(0, 10) + "\xB3" + "12345678.00",
       name45.substr(0, 44) + "\xB3" + "12345678.00\xB3WIN  \xB3" + type15},
      {132, name50 + " \xB3" + phone15 + "\xB3" + address30 + " ",
       name45 + "\xB3WIN  \xB3" + maker50 + "\xB3" + type15.substr(0, 12) + "\xB3" + "12345678.00",
       name45 + "\xB3" + "12345678.00\xB3WIN  \xB3" + type15},
      {200, name50 + " \xB3" + phone15 + "\xB3" + address30 + " ",
       name45 + "\xB3WIN  \xB3" + maker50 + "\xB3" + type15 + "\xB3" + "12345678.00",
       name45 + "\xB3" + "12345678.00\xB3WIN  \xB3" + type15},
  };
  for (const Case &c : cases) {
    char line[LIST_LINE_SIZE];
    listing_manuf_line(maker, c.columns, line);
    EXPECT_EQ(std::string(line), c.manufacturer) << c.columns;
    listing_product_line(item, maker50.c_str(), c.columns, line);
    EXPECT_EQ(std::string(line), c.product) << c.columns;
    listing_manuf_product_line(item, c.columns, line);
    EXPECT_EQ(std::string(line), c.maker_product) << c.columns;
  }
  char line[LIST_LINE_SIZE];
  // The columns stop growing at the full width of their fields: 45, 5, 50, 15 and 11 with four
  // bars make 130 characters, although 200 columns would allow 72 + 120.
  listing_product_line(product("P", "DOS", "CAD", 2.5f), "Acme", 200, line);
  EXPECT_EQ(std::string(line), "P" + std::string(44, ' ') + "\xB3" + "DOS  \xB3" + "Acme" +
                                   std::string(46, ' ') + "\xB3" + "CAD" + std::string(12, ' ') +
                                   "\xB3" + "       2.50")
      << "a wide price column keeps small prices right-aligned";
}

// The bars of a line and where they stand.
static std::vector<size_t> bars(const std::string &line) {
  // Positions are byte offsets, which are also screen columns because each character of a line is
  // one byte.
  std::vector<size_t> at;
  for (size_t i = 0; i < line.size(); i++)
    if (line[i] == '\xB3')
      at.push_back(i);
  return at;
}

TEST(ListingWide, AtEveryWidthBarsAlignLinesFitAndWideScreensShowFieldsWhole) {
  // Fields without the bar's byte and prices within eight characters: the
  // shapes whose bars must line up at every width.
  std::vector<Manuf_record> makers = wide_manufacturers();
  makers.pop_back();
  std::vector<Product_record> items = wide_products();
  // Index 5 is the first price of nine characters. In the product window's line it would shift the
  // bars that have to match between records.
  items.erase(items.begin() + 5, items.end());
  std::vector<size_t> previous_manuf, previous_product;
  for (int columns = 1; columns <= 255; columns++) {
    // Every bound below is the length allowed at 80 columns plus this, so at 80 and below it stays
    // the same: 72 at 40 columns, 124 at 132.
    int extra = std::max(columns - 80, 0);
    char line[LIST_LINE_SIZE];
    std::vector<size_t> manuf_bars, product_bars, maker_bars;
    for (const Manuf_record &record : makers) {
      listing_manuf_line(record, columns, line);
      EXPECT_LE(strlen(line), static_cast<size_t>(72 + extra)) << "a blank before the scroll bar";
      // The first record, whose fields are all empty, sets the places that the others must match
      // at this width.
      if (manuf_bars.empty())
        manuf_bars = bars(line);
      EXPECT_EQ(bars(line), manuf_bars) << columns << " " << line;
      if (columns >= 107) {
        for (const std::string &field : {trimmed(record.name), trimmed(record.address3)})
          EXPECT_NE(std::string(line).find(field), std::string::npos) << columns << " " << field;
      }
    }
    // The maker's name has 41 characters, so its last words show only once the maker column has
    // grown well past its 15.
    for (const Product_record &record : items) {
      listing_product_line(record, "Twin Oaks Software of the Fictional Coast", columns, line);
      EXPECT_LE(strlen(line), static_cast<size_t>(72 + extra));
      if (product_bars.empty())
        product_bars = bars(line);
      EXPECT_EQ(bars(line), product_bars) << columns << " " << line;
      if (columns >= 138) {
        EXPECT_NE(std::string(line).find(as_is(record.name) + " "), std::string::npos) << line;
        EXPECT_NE(std::string(line).find("Fictional Coast"), std::string::npos) << line;
      }
      listing_manuf_product_line(record, columns, line);
      EXPECT_LE(strlen(line), static_cast<size_t>(77 + extra)) << "within its item width";
      if (maker_bars.empty())
        maker_bars = bars(line);
      EXPECT_EQ(bars(line), maker_bars) << columns << " " << line;
    }
    // A wider screen never moves a bar to the left.
    for (size_t b = 0; b < previous_manuf.size(); b++)
      EXPECT_GE(manuf_bars[b], previous_manuf[b]) << columns;
    for (size_t b = 0; b < previous_product.size(); b++)
      EXPECT_GE(product_bars[b], previous_product[b]) << columns;
    // Both are empty before the first pass, so the comparisons above do nothing at one column.
    // From then on each width is held against the one before, which covers the whole range up to
    // 255.
    previous_manuf = manuf_bars;
    previous_product = product_bars;
  }
}

class ListingItemText : public testing::Test {
protected:
  Dfile manufacturers, products;
  Index manuf1, manuf3, prod2;
  std::string folder;
  // Holds pointers to the files, indexes and area of this fixture, so they must stay in place
  // while it is in use.
  Listing listing{};
  std::vector<Record_number> area; // as a search holds its results

  void SetUp() override {
    folder = fixture_catalogue();
    // Product 1 (Zephyr Cable Kit) names a manufacturer that manuf3 lacks.
    patch_bytes(folder + "products.dat", 0, le32(99));
    ASSERT_EQ(manufacturers.open_path((folder + "manuf.dat").c_str(), 306), 0);
    ASSERT_EQ(products.open_path((folder + "products.dat").c_str(), 137), 0);
    ASSERT_EQ(manuf1.open_path((folder + "manuf1.idx").c_str()), 0);
    ASSERT_EQ(manuf3.open_path((folder + "manuf3.idx").c_str()), 0);
    ASSERT_EQ(prod2.open_path((folder + "prod2.idx").c_str()), 0);
  }
  void manufacturer_listing(int16_t mode, int32_t *results, int32_t count) {
    // Starting from a new Listing also empties its cache of manufacturer names, so no name carries
    // over from an earlier case.
    listing = Listing{};
    listing.records = &manufacturers;
    listing.order = &manuf1;
    listing.mode = mode;
    area.assign(results, results + count);
    listing.results = &area;
  }
  void product_listing(int16_t mode, int32_t *results, int32_t count) {
    // Must come first, because it replaces the whole listing; the product file and order are then
    // set over the manufacturers' ones.
    manufacturer_listing(mode, results, count);
    listing.records = &products;
    listing.order = &prod2;
    listing.manufacturers = &manufacturers;
    listing.manuf3 = &manuf3;
  }
};

// In index order the index is a place counted from 0; in search results it picks a record number
// counted from 1. Result 0 is record 9, the last manufacturer. Records 0 and 77 cannot be read,
// and index 3 lies past the three results, so all of them show an error row.
TEST_F(ListingItemText, Manufacturers) {
  int32_t results[] = {9, 0, 77};
  struct Case {
    int16_t mode;
    int index;
    std::string begins;
  };
  const Case cases[] = {
      {list_index_order, 0, "Abelard Tools "},
      {list_index_order, 8, "Zephyr Cables "},
      {list_index_order, 6, "Twin Oaks Software"},
      {list_search_results, 0, "Zephyr Cables "},
      {list_search_results, 1, "Error"},
      {list_search_results, 2, "Error"},
      {list_search_results, 3, "Error"},
      {2, 0, "Unonwn list mode"},
      {-1, 0, "Unonwn list mode"},
  };
  for (const Case &c : cases) {
    manufacturer_listing(c.mode, results, 3);
    std::string text = listing_manuf_item(listing, c.index);
    EXPECT_EQ(text.substr(0, c.begins.size()), c.begins) << c.mode << " " << c.index;
  }
}

// Two failures look different. When the manufacturer is not found, as for product 1 with code 99,
// the row stays and the error text fills the maker column. When the product itself cannot be read,
// as for record 50, the error text is the whole row.
TEST_F(ListingItemText, Products) {
  int32_t results[] = {2, 1, 50};
  struct Case {
    int16_t mode;
    int index;
    std::string text;
  };
  const Case cases[] = {
      {list_index_order, 0,
       "3D Planner                    \xB3"
       "DOS  \xB3"
       "Abelard Tools  \xB3"
       "CAD       \xB3  250.00"},
      {list_search_results, 0,
       "Twin Ledger                   \xB3"
       "DOS  \xB3Twin Oaks Softw\xB3"
       "Accounting\xB3   99.00"},
      {list_search_results, 1,
       "Zephyr Cable Kit              \xB3"
       "DOS  \xB3 *** Error *** \xB3"
       "Cables    \xB3   19.95"},
      {list_search_results, 2, " *** Error ***"},
      {5, 0, "Unonwn list mode"},
  };
  for (const Case &c : cases) {
    product_listing(c.mode, results, 3);
    EXPECT_EQ(std::string(listing_product_item(listing, c.index)), c.text) << c.index;
  }
}

TEST_F(ListingItemText, ManufacturerNamesComeFromTheCacheOnceRead) {
  product_listing(list_index_order, nullptr, 0);
  std::vector<std::string> first;
  for (int i = 0; i < 7; i++)
    first.push_back(listing_product_item(listing, i));
  long manufacturer_reads = manufacturers.reads + manuf3.reads;
  long product_reads = products.reads;
  for (int i = 0; i < 7; i++)
    EXPECT_EQ(listing_product_item(listing, i), first[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(manufacturers.reads + manuf3.reads, manufacturer_reads) << "a page drawn again";
  // Product records are read again at each drawing; the cache saves the manufacturer reads alone.
  EXPECT_EQ(products.reads - product_reads, 7) << "one read per row";
  // Codes that share a slot each get the right name.
  for (int32_t code : {7, 7 + MAKER_CACHE_SLOTS, 50})
    listing.makers[static_cast<uint32_t>(code) % MAKER_CACHE_SLOTS] = {code + 1, true, "Wrong"};
  // The maker starts at 37, after 30 and 5 columns and two bars. Each entry planted above holds a
  // code one higher than the code that chose its slot, so a lookup of that code must compare codes
  // to pass it over.
  EXPECT_EQ(std::string(listing_product_item(listing, 0)).substr(37, 13), "Abelard Tools");
}

// The index still finds code 50, but eight whole records and 100 bytes are left of the file, so
// reading record 9 fails. This is the step after the one that fails for code 99, and it gives the
// same text.
TEST_F(ListingItemText, ManufacturerRecordUnreadable) {
  // Manufacturer 9 (Zephyr, code 50) is cut off the end of manuf.dat.
  ASSERT_EQ(truncate((folder + "manuf.dat").c_str(), 8 * 306 + 100), 0);
  Dfile cut;
  ASSERT_EQ(cut.open_path((folder + "manuf.dat").c_str(), 306), 0);
  int32_t results[] = {1};
  product_listing(list_search_results, results, 1);
  patch_bytes(folder + "products.dat", 0, le32(50));
  // Set after product_listing, which would put the fixture's own file back.
  listing.manufacturers = &cut;
  std::string text = listing_product_item(listing, 0);
  // From 31 on come the platform's 5 columns, a bar and the maker's 15, 21 in all.
  EXPECT_EQ(text.substr(31, 21), "DOS  \xB3 *** Error *** ");
}

// The high byte is the scan code and the low byte the character, and the two must agree: 0x3041 is
// an 'A' with another key's scan code and gives nothing. Small letters come back as capitals.
// Digits count only when asked for, and only from the top row: 0x4F31 is a '1' from the keypad and
// is refused.
TEST(ListingTypeAhead, Keys) {
  struct Case {
    uint16_t key;
    bool digits;
    char typed;
  };
  const Case cases[] = {
      {0x1E41, false, 'A'}, {0x1E61, false, 'A'}, {0x2C7A, false, 'Z'}, {0x1071, false, 'Q'},
      {0x3920, false, ' '}, {0x3920, true, ' '},  {0x1E01, false, 0},   {0x1E00, false, 0},
      {0x3041, false, 0},   {0x0231, false, 0},   {0x0231, true, '1'},  {0x0A39, true, '9'},
      {0x0B30, true, '0'},  {0x4F31, true, 0},    {0x0E08, true, 0},    {0x1C0D, false, 0},
      {0x4800, false, 0},   {0x3245, false, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(listing_type_ahead_character(c.key, c.digits), c.typed) << std::hex << c.key;
}

TEST(ListingTypeAhead, PrefixesAcceptedRefusedAndShortened) {
  std::string folder = fixture_catalogue();
  Index manuf1;
  ASSERT_EQ(manuf1.open_path((folder + "manuf1.idx").c_str()), 0);
  Type_ahead prefix{};
  // Each step: a character typed (0 for Backspace), the position shown or -1.
  struct Step {
    char typed;
    int32_t position;
    const char *prefix;
  };
  // A refused character returns -1 and leaves the prefix as it was: 'X' after "ACQ". Backspace
  // searches again for the shorter prefix, so from "ACT" at 3 it goes back to 1, the first "AC".
  // It also returns -1 once the prefix is empty. Letters are stored as capitals, so 't' gives "T".
  const Step steps[] = {
      {'A', 0, "A"},   {'C', 1, "AC"},  {'Q', 2, "ACQ"},  {'X', -1, "ACQ"}, {0, 1, "AC"},
      {'T', 3, "ACT"}, {0, 1, "AC"},    {0, 0, "A"},      {0, -1, ""},      {'t', 6, "T"},
      {'W', 6, "TW"},  {'I', 6, "TWI"}, {'z', -1, "TWI"}, {0, 6, "TW"},     {0, 6, "T"},
      {0, -1, ""},     {'Y', -1, ""},   {'z', 8, "Z"},    {'E', 8, "ZE"},   {' ', -1, "ZE"},
  };
  for (const Step &s : steps) {
    int32_t position = s.typed != 0 ? listing_type_ahead_add(prefix, manuf1, s.typed)
                                    : listing_type_ahead_back(prefix, manuf1);
    EXPECT_EQ(position, s.position) << s.prefix;
    EXPECT_STREQ(prefix.text, s.prefix);
    EXPECT_EQ(prefix.length, static_cast<int16_t>(strlen(s.prefix)));
  }
}

// The space is part of the prefix and must be matched by a real one: "AC" at 0 ends before it, so
// the position moves to "AC B" at 1. A second 'B' makes "AC BB", which no key begins with.
TEST(ListingTypeAhead, SpaceAfterAShorterName) {
  Index index;
  ASSERT_EQ(index.open_path(hand_index(10, {"AC", "AC B", "ACE"}).c_str()), 0);
  Type_ahead prefix{};
  EXPECT_EQ(listing_type_ahead_add(prefix, index, 'A'), 0);
  EXPECT_EQ(listing_type_ahead_add(prefix, index, 'C'), 0);
  EXPECT_EQ(listing_type_ahead_add(prefix, index, ' '), 1);
  EXPECT_EQ(listing_type_ahead_add(prefix, index, 'B'), 1);
  EXPECT_EQ(listing_type_ahead_add(prefix, index, 'B'), -1);
}

TEST(ListingTypeAhead, KeysWithoutNulAndTheLimit) {
  Index tiny; // key size 3, every byte used
  ASSERT_EQ(tiny.open_path(hand_index(3, {"ABC", "ABD", "XYZ"}).c_str()), 0);
  Type_ahead prefix{};
  for (char c : std::string("ABD"))
    EXPECT_NE(listing_type_ahead_add(prefix, tiny, c), -1);
  // An accepted character also moves the index itself: 'A' and 'B' stay on "ABC" at 0, and 'D'
  // goes on to "ABD" at 1.
  EXPECT_EQ(tiny.position, 1);
  EXPECT_EQ(listing_type_ahead_add(prefix, tiny, 'A'), -1); // longer than any key

  Index wide;
  ASSERT_EQ(wide.open_path(hand_index(100, {std::string(100, 'A')}).c_str()), 0);
  // The prefix still holds "ABD" from the other index, and the characters typed next would be
  // added to it.
  listing_type_ahead_clear(prefix);
  for (int i = 0; i < TYPE_AHEAD_MAX; i++)
    ASSERT_EQ(listing_type_ahead_add(prefix, wide, 'a'), 0) << i;
  // The loop has used up TYPE_AHEAD_MAX characters, so one more is refused and the length stays at
  // the limit.
  EXPECT_EQ(listing_type_ahead_add(prefix, wide, 'a'), -1);
  EXPECT_EQ(prefix.length, TYPE_AHEAD_MAX);
}

TEST(ListingOpenLine, TopBottomOrKept) {
  struct Case {
    int32_t position, count;
    int line;
  };
  const Case cases[] = {{0, 300, 0},    {29, 300, 0},   {30, 300, -1}, {270, 300, -1},
                        {271, 300, 30}, {299, 300, 30}, {20, 40, 0},   {35, 40, 30}};
  for (const Case &c : cases)
    EXPECT_EQ(listing_open_line(c.position, c.count), c.line) << c.position;
}
