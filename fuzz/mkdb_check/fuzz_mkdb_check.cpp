// The catalogue builder's check, load and dump on arbitrary catalogue files,
// held against the program's own readers.
//
// Input: the nine files (manuf.dat ... phone1.idx, in that order), each
// ended by a backslash and another character (libFuzzer's random-length
// string form: a literal backslash is doubled). check must answer without a
// fault, and dump agree with it: a whole dump for a catalogue check passes,
// none (partial files at most) for one it does not; a catalogue check
// passes must load, dump, and link for the program's readers exactly as its
// records say: every product finds its manufacturer through manuf3, every
// manufacturer its products through prod1 and its phones through phone1.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <vector>

#include "db/links.h"
#include "fuzz/check.h"
#include "tools/mkdb/catalogue.h"

namespace {

const char *const files[] = {"manuf.dat",  "products.dat", "phones.dat", "manuf1.idx", "manuf2.idx",
                             "manuf3.idx", "prod1.idx",    "prod2.idx",  "phone1.idx"};

void quiet(const char *) {}

// Record numbers (from 1) of the records whose code is code.
template <typename Record, typename Code>
std::vector<int32_t> records_of(const std::vector<Record> &records, int32_t code, Code code_of) {
  std::vector<int32_t> found;
  for (size_t r = 0; r < records.size(); r++)
    if (code_of(records[r]) == code)
      found.push_back(static_cast<int32_t>(r + 1));
  return found;
}

std::vector<int32_t> sorted(std::vector<int32_t> numbers) {
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

void check_links(const std::string &dir, const Catalogue &c) {
  FUZZ_CHECK(data_directory_set(dir.c_str()) == 0);
  Index manuf3, prod1, phone1;
  FUZZ_CHECK(manuf3.open("manuf3") == 0 && prod1.open("prod1") == 0 && phone1.open("phone1") == 0);
  for (const Product_record &product : c.products) {
    int32_t maker = link_product_manufacturer(manuf3, product.manuf_code);
    FUZZ_CHECK(maker >= 1 && static_cast<size_t>(maker) <= c.manufs.size());
    FUZZ_CHECK(c.manufs[static_cast<size_t>(maker) - 1].code == product.manuf_code);
  }
  for (const Manuf_record &manuf : c.manufs) {
    if (manuf.code == 0)
      continue;
    auto product_code = [](const Product_record &p) { return p.manuf_code; };
    FUZZ_CHECK(sorted(link_manufacturer_products(prod1, manuf.code)) ==
               records_of(c.products, manuf.code, product_code));
    auto phone_code = [](const Phone_record &p) { return phone_manuf_code(p); };
    FUZZ_CHECK(sorted(link_manufacturer_phones(phone1, manuf.code)) ==
               records_of(c.phones, manuf.code, phone_code));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  db_warn_install(quiet);
  FuzzedDataProvider input(data, size);
  std::string dir = fuzz_scratch_dir() + "/catalogue";
  std::filesystem::create_directories(dir);
  for (const char *file : files) {
    std::string bytes = input.ConsumeRandomLengthString(8192);
    fuzz_write_file(("catalogue/" + std::string(file)).c_str(),
                    reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  }
  Diagnostics diagnostics;
  std::string summary;
  int checked = catalogue_check(dir, 20, &summary, &diagnostics);
  FUZZ_CHECK(checked == 0 ? diagnostics.errors == 0 && !summary.empty() : diagnostics.errors > 0);
  std::string dumped = fuzz_scratch_dir() + "/dump";
  std::filesystem::remove_all(dumped);
  Diagnostics dump_told;
  int dump = catalogue_dump(dir, dumped, 20, &dump_told);
  FUZZ_CHECK((dump == 0) == (checked == 0));
  FUZZ_CHECK(std::filesystem::exists(dumped + "/manufacturers.csv") == (dump == 0));
  Catalogue loaded;
  int load = catalogue_load(dir, &loaded, &diagnostics);
  if (checked != 0)
    return 0;
  FUZZ_CHECK(load == 0);
  FUZZ_CHECK(source_write(loaded, fuzz_scratch_dir() + "/dumped", &diagnostics) == 0);
  check_links(dir, loaded);
  return 0;
}
