// The record layouts, the index keys and the list lines on arbitrary record
// bytes: text fields without terminators, any price (huge, negative, NaN,
// infinite), any manufacturer name.
//
// Input: record bytes (used as a manufacturer, a product and a phone record
// in turn, and as the data and index files of a product list), then a
// script, then one byte giving the script's length. Every field must end
// inside its width once terminated, every line inside its buffer (at any
// screen width, the manufacturer line with its bars where its column widths
// put them), and every key in its key size.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/browse/listing.h"
#include "db/links.h"
#include "fuzz/check.h"

namespace {

void quiet(const char *) {}

// The first sizeof(Record) bytes of data, the rest zero.
template <typename Record> Record record_from(const uint8_t *data, size_t size) {
  Record record;
  memset(&record, 0, sizeof record);
  memcpy(&record, data, std::min(size, sizeof record));
  return record;
}

template <size_t N> void check_field(const char (&field)[N]) { FUZZ_CHECK(strnlen(field, N) < N); }

void check_line(const char *line, size_t size) { FUZZ_CHECK(strnlen(line, size) < size); }

void check_terminated(Manuf_record record) {
  records_terminate(record);
  for (const auto *field : {&record.address1, &record.address2, &record.address3})
    check_field(*field);
  check_field(record.name);
  check_field(record.comments);
  check_field(record.company_type);
  for (const auto *field : {&record.phone_800, &record.phone_fax, &record.phone_reg,
                            &record.phone_bbs, &record.phone_sup})
    check_field(*field);
}

// The manufacturer line has no column that can outgrow its width: it is as
// long as its columns and bars, with each bar where the widths put it,
// whatever the fields hold (even the bar's own byte).
void check_manuf_line(const char *line, int screen_columns) {
  const List_columns &columns = records_list_columns(Record_list::manufacturers);
  List_widths widths = listing_widths(columns, screen_columns);
  size_t at = 0;
  for (int16_t k = 0; k < columns.count; k++) {
    FUZZ_CHECK(widths.shown[k] <= widths.width[k] && widths.width[k] >= columns.columns[k].width);
    at += static_cast<size_t>(widths.width[k]);
    if (k + 1 < columns.count) {
      FUZZ_CHECK(line[at] == '\xB3');
      at++;
    }
  }
  FUZZ_CHECK(strlen(line) == at);
}

void check_lines(const uint8_t *data, size_t size, FuzzedDataProvider &script) {
  char line[LIST_LINE_SIZE];
  int screen_columns = script.ConsumeIntegralInRange(1, 255);
  Manuf_record manuf = record_from<Manuf_record>(data, size);
  check_terminated(manuf);
  listing_manuf_line(manuf, screen_columns, line);
  check_line(line, sizeof line);
  check_manuf_line(line, screen_columns);

  Product_record product = record_from<Product_record>(data, size);
  if (script.ConsumeBool()) {
    const float specials[] = {NAN,          INFINITY,     -INFINITY,    3.4e38f, -3.4e38f,
                              99999999.99f, 100000000.0f, -9999999.99f, 1e-45f,  -0.0f};
    product.price = script.PickValueInArray(specials);
  }
  listing_manuf_product_line(product, screen_columns, line);
  check_line(line, sizeof line);
  std::string maker = script.ConsumeRandomLengthString(300);
  listing_product_line(product, maker.c_str(), screen_columns, line);
  check_line(line, sizeof line);

  char phone_line[PHONE_LINE_SIZE];
  listing_phone_line(record_from<Phone_record>(data, size), phone_line);
  check_line(phone_line, sizeof phone_line);

  char price[PRICE_TEXT_MAX + 1];
  int width = script.ConsumeIntegralInRange(0, PRICE_TEXT_MAX);
  listing_price_text(script.ConsumeFloatingPoint<double>(), width, price, sizeof price);
  check_line(price, sizeof price);
}

void check_keys(const uint8_t *data, size_t size, FuzzedDataProvider &script) {
  std::string key(data, data + std::min<size_t>(size, INDEX_KEY_SIZE_MAX));
  key.resize(INDEX_KEY_SIZE_MAX + 1, '\0');
  long code;
  if (records_key_prod1_code(key.c_str(), &code) == 0)
    FUZZ_CHECK(code >= -99999 && code <= 999999); // what 6 columns can hold

  int32_t key_size = script.ConsumeIntegralInRange(INDEX_KEY_SIZE_MIN, INDEX_KEY_SIZE_MAX);
  std::vector<unsigned char> made(static_cast<size_t>(key_size) + 1, 0xEE);
  std::string text = script.ConsumeRandomLengthString(300);
  records_key_make_text(made.data(), key_size, text.c_str());
  FUZZ_CHECK(made[key_size] == 0xEE);
  int32_t number = script.ConsumeIntegral<int32_t>();
  if (records_key_make_number(made.data(), key_size, number) == 0)
    FUZZ_CHECK(records_key_number(made.data()) == number);
  FUZZ_CHECK(made[key_size] == 0xEE);
  if (records_key_make_prod1(made.data(), key_size, number, text.c_str()) == 0) {
    std::string prefix(made.begin(), made.begin() + PROD1_CODE_COLUMNS);
    FUZZ_CHECK(records_key_prod1_code(prefix.c_str(), &code) == 0 && code == number);
  }
  FUZZ_CHECK(made[key_size] == 0xEE);
  FUZZ_CHECK(records_key_compare_text(made.data(), made.data(), key_size) == 0);
}

// The product list over the bytes as products.dat, manuf.dat and manuf3.idx
// at once, showing record numbers from the script.
void check_product_items(const uint8_t *data, size_t size, FuzzedDataProvider &script) {
  std::vector<uint8_t> bytes(data, data + size);
  Dfile products, manufacturers;
  Index manuf3;
  products.record_size = PRODUCT_RECORD_SIZE;
  manufacturers.record_size = MANUF_RECORD_SIZE;
  products.stream = fmemopen(bytes.data(), bytes.size(), "rb");
  manufacturers.stream = fmemopen(bytes.data(), bytes.size(), "rb");
  FUZZ_CHECK(products.stream != nullptr && manufacturers.stream != nullptr);
  manuf3.open_stream(fmemopen(bytes.data(), bytes.size(), "rb"));
  std::vector<Record_number> results(8);
  for (Record_number &result : results)
    result = script.ConsumeIntegralInRange(-1, 40);
  Listing listing{};
  listing.records = &products;
  listing.order = &manuf3;
  listing.manufacturers = &manufacturers;
  listing.manuf3 = &manuf3;
  listing.mode = script.ConsumeIntegralInRange<int16_t>(-1, 2);
  const auto count = static_cast<int32_t>(results.size());
  listing.results = &results;
  for (int i = -1; i <= count; i++) {
    check_line(listing_product_item(listing, i), LIST_LINE_SIZE);
    listing.records = &manufacturers;
    check_line(listing_manuf_item(listing, i), LIST_LINE_SIZE);
    listing.records = &products;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  db_warn_install(quiet);
  size_t script_size = std::min<size_t>(data[size - 1], size - 1);
  size_t record_size = size - 1 - script_size;
  FuzzedDataProvider script(data + record_size, script_size);
  check_lines(data, record_size, script);
  check_keys(data, record_size, script);
  if (record_size > 0)
    check_product_items(data, record_size, script);
  return 0;
}
