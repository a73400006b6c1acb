// The data file reader on arbitrary files, record sizes and record numbers.
//
// Input: the data file, then a script, then one byte giving the script's
// length. The script picks the record size the file is opened with (the
// three catalogue sizes, any size in range, or one out of range) and then
// the records to read. A read must give exactly the bytes the file holds for
// that record, or fail when the record is not whole in the file.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <vector>

#include "db/links.h"
#include "fuzz/check.h"

namespace {

constexpr int32_t catalogue_sizes[] = {MANUF_RECORD_SIZE, PRODUCT_RECORD_SIZE, PHONE_RECORD_SIZE};

int32_t choose_record_size(FuzzedDataProvider &script) {
  switch (script.ConsumeIntegralInRange(0, 2)) {
  case 0: return script.PickValueInArray(catalogue_sizes);
  case 1: return script.ConsumeIntegralInRange<int32_t>(1, 600);
  default: return script.ConsumeIntegral<int32_t>();
  }
}

int32_t choose_record(FuzzedDataProvider &script, int64_t whole_records) {
  if (script.ConsumeBool())
    return script.ConsumeIntegral<int32_t>();
  int64_t n = script.ConsumeIntegralInRange<int64_t>(-1, whole_records + 1);
  return static_cast<int32_t>(n);
}

// records_read of the record kind of the file's size: the record's bytes,
// every text field terminated, or -1 and all zero bytes.
template <typename Record> void check_record_read(Dfile &file, int32_t n, const uint8_t *expected) {
  Record record;
  memset(&record, 0xAA, sizeof record);
  int16_t result = records_read(file, n, record);
  std::vector<uint8_t> bytes(sizeof record);
  memcpy(bytes.data(), &record, sizeof record);
  if (expected == nullptr || file.record_size != static_cast<int32_t>(sizeof record)) {
    FUZZ_CHECK(result == -1);
    FUZZ_CHECK(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
    return;
  }
  FUZZ_CHECK(result == 0);
  Record terminated;
  memcpy(&terminated, expected, sizeof terminated);
  records_terminate(terminated);
  FUZZ_CHECK(memcmp(&terminated, &record, sizeof record) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  size_t script_size = std::min<size_t>(data[size - 1], size - 1);
  size_t file_size = size - 1 - script_size;
  FuzzedDataProvider script(data + file_size, script_size);
  std::string path = fuzz_write_file("data.dat", data, file_size);

  Dfile file;
  int32_t record_size = choose_record_size(script);
  bool valid_size = record_size >= 1 && record_size <= DFILE_RECORD_SIZE_MAX;
  FUZZ_CHECK((file.open_path(path.c_str(), record_size) == 0) == valid_size);
  if (!valid_size) {
    FUZZ_CHECK(file.stream == nullptr && file.read(1, nullptr) == -1);
    return 0;
  }
  int64_t whole_records = static_cast<int64_t>(file_size) / record_size;
  std::vector<uint8_t> buffer(static_cast<size_t>(record_size));
  while (script.remaining_bytes() > 0) {
    int32_t n = choose_record(script, whole_records);
    bool readable = n >= 1 && n <= whole_records;
    const uint8_t *expected =
        readable ? data + static_cast<size_t>(n - 1) * static_cast<size_t>(record_size) : nullptr;
    FUZZ_CHECK((file.read(n, buffer.data()) == 0) == readable);
    if (readable)
      FUZZ_CHECK(memcmp(buffer.data(), expected, buffer.size()) == 0);
    check_record_read<Manuf_record>(file, n, expected);
    check_record_read<Product_record>(file, n, expected);
    check_record_read<Phone_record>(file, n, expected);
  }
  return 0;
}
