// The catalogue builder's CSV reader and its whole path from sources to the
// nine files and back.
//
// Input: manufacturers.csv, products.csv and phones.csv, each ended by a
// backslash and another character (libFuzzer's random-length string form:
// a literal backslash is doubled), then one byte choosing strict reading.
// Each text must read without a fault, and anything written back must read
// into the same fields. Sources the builder accepts must make nine files
// that pass its own check, load back into the same records, and dump into
// sources that read back into the same records again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <filesystem>

#include "db/columns.h"
#include "fuzz/check.h"
#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/csv.h"

namespace {

// The same text read from a stream, in the reader's blocks, gives the same
// records and the same outcome as from memory.
void check_stream(const std::string &text, const std::vector<Csv_record> &records, int result) {
  FILE *stream = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
  if (stream == nullptr) // an empty text
    return;
  Csv_reader reader(stream);
  Csv_record record;
  Csv_error error;
  size_t r = 0;
  int got;
  while ((got = reader.next(&record, &error)) == 1) {
    FUZZ_CHECK(r < records.size() && record.fields.size() == records[r].fields.size());
    for (size_t f = 0; f < record.fields.size(); f++)
      FUZZ_CHECK(record.fields[f].text == records[r].fields[f].text &&
                 record.fields[f].text.size() <= CSV_FIELD_BYTES_MAX);
    r++;
  }
  FUZZ_CHECK(got == result && r == records.size());
  fclose(stream);
}

// Reading a text, then writing its records back and reading those.
void check_csv(const std::string &text) {
  std::vector<Csv_record> records;
  Csv_error error;
  int result = csv_read(text, &records, &error);
  check_stream(text, records, result);
  if (result == -1) {
    FUZZ_CHECK(error.line >= 1 && error.column >= 1 && !error.message.empty());
    return;
  }
  // Written after an empty line: a first field that itself begins with a
  // byte order mark would otherwise lose it as the file's own mark (the
  // builder's writer never starts a file with such a field).
  std::string written = "\n";
  size_t kept = 0;
  for (const Csv_record &record : records) {
    FUZZ_CHECK(!record.fields.empty());
    // One empty field writes an empty line, which is no record.
    if (record.fields.size() == 1 && record.fields[0].text.empty())
      continue;
    for (size_t f = 0; f < record.fields.size(); f++)
      written += (f > 0 ? "," : "") + columns_csv_quote(record.fields[f].text);
    written += "\n";
    kept++;
  }
  std::vector<Csv_record> again;
  FUZZ_CHECK(csv_read(written, &again, &error) == 0);
  FUZZ_CHECK(again.size() == kept);
  size_t r = 0;
  for (const Csv_record &record : records) {
    if (record.fields.size() == 1 && record.fields[0].text.empty())
      continue;
    FUZZ_CHECK(again[r].fields.size() == record.fields.size());
    for (size_t f = 0; f < record.fields.size(); f++)
      FUZZ_CHECK(again[r].fields[f].text == record.fields[f].text);
    r++;
  }
}

template <typename Record>
bool same_records(const std::vector<Record> &a, const std::vector<Record> &b) {
  return a.size() == b.size() &&
         (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof(Record)) == 0);
}

bool same_catalogue(const Catalogue &a, const Catalogue &b) {
  return same_records(a.manufs, b.manufs) && same_records(a.products, b.products) &&
         same_records(a.phones, b.phones);
}

void print(const Diagnostics &diagnostics) {
  for (const std::string &message : diagnostics.messages)
    fprintf(stderr, "%s\n", message.c_str());
}

void check_build(const std::string &sources, bool strict) {
  Catalogue catalogue;
  Diagnostics diagnostics;
  if (source_read(sources, strict, &catalogue, &diagnostics) == -1) {
    FUZZ_CHECK(diagnostics.errors > 0);
    return;
  }
  std::string files = fuzz_scratch_dir() + "/files";
  std::string summary;
  FUZZ_CHECK(catalogue_write(catalogue, files, &diagnostics) == 0);
  if (catalogue_check(files, 20, &summary, &diagnostics) != 0) {
    print(diagnostics);
    FUZZ_CHECK(!"the built files fail their check");
  }
  Catalogue loaded;
  FUZZ_CHECK(catalogue_load(files, &loaded, &diagnostics) == 0);
  FUZZ_CHECK(same_catalogue(catalogue, loaded));

  std::string dumped = fuzz_scratch_dir() + "/dumped";
  FUZZ_CHECK(source_write(loaded, dumped, &diagnostics) == 0);
  Catalogue again;
  Diagnostics reread;
  if (source_read(dumped, strict, &again, &reread) != 0) {
    print(reread);
    FUZZ_CHECK(!"the dumped sources do not read back");
  }
  FUZZ_CHECK(same_catalogue(catalogue, again));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider input(data, size);
  const char *names[] = {"manufacturers.csv", "products.csv", "phones.csv"};
  std::string sources = fuzz_scratch_dir() + "/sources";
  std::filesystem::create_directories(sources);
  for (const char *name : names) {
    std::string text = input.ConsumeRandomLengthString(4096);
    check_csv(text);
    std::string path = sources + "/" + name;
    FILE *file = fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(text.empty() || fwrite(text.data(), 1, text.size(), file) == text.size());
    FUZZ_CHECK(fclose(file) == 0);
  }
  check_build(sources, input.ConsumeBool());
  return 0;
}
