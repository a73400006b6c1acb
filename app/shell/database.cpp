#include "app/shell/database.h"

#include "app/dialog/error.h"
#include "db/records.h"

namespace {

// One opening step: the file, how it is opened, what the user is told when
// it cannot be.
struct Opening {
  Dfile Database::*data;   // a data file, or null for an index
  int32_t record_size;
  Index Database::*index;  // an index, or null for a data file
  const char *name;
  const char *warning;
};

constexpr const char *manuf_index_warning =
    "Zorvik::open_files: Problem openinig manifacturers alpha index";

constexpr Opening openings[] = {
    {&Database::manufacturers, MANUF_RECORD_SIZE, nullptr, "manuf",
     "Zorvik::open_files: Problem openinig manufacturers database"},
    {nullptr, 0, &Database::manuf1, "manuf1", manuf_index_warning},
    {nullptr, 0, &Database::manuf2, "manuf2", manuf_index_warning},
    {nullptr, 0, &Database::manuf3, "manuf3", manuf_index_warning},
    {&Database::products, PRODUCT_RECORD_SIZE, nullptr, "products",
     "Zorvik::open_files: Problem openinig product database"},
    {nullptr, 0, &Database::prod1, "prod1", "Zorvik::open_files: Problem openinig product index 1"},
    {nullptr, 0, &Database::prod2, "prod2", "Zorvik::open_files: Problem openinig product index 2"},
    {&Database::phones, PHONE_RECORD_SIZE, nullptr, "phones",
     "Zorvik::open_files: Problem openinig phones database"},
    {nullptr, 0, &Database::phone1, "phone1", "Zorvik::open_files: Problem openinig phones index"},
};

}  // namespace

int16_t Database::open_files() {
  for (const Opening &step : openings) {
    int16_t opened = step.data != nullptr ? (this->*step.data).open(step.name, step.record_size)
                                          : (this->*step.index).open(step.name);
    if (opened == -1) {
      error.warn(step.warning);
      return -1;
    }
  }
  return 0;
}
