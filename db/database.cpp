#include "db/database.h"

#include <cerrno>
#include <cstring>

#include "db/records.h"
#include "db/switch.h"

namespace {

// One opening step: the file, how it is opened, what the user is told when
// it cannot be.
struct Opening {
  Dfile Database::*data; // a data file, or null for an index
  int32_t record_size;
  Index Database::*index; // an index, or null for a data file
  const char *name;
  const char *warning;
};

// The warnings' words ("openinig", "manifacturers") are kept as the catalogue
// program has always printed them: users' scripts and notes quote them.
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

// An index that cannot be opened warns before it returns, and every warning
// clears errno: the reason is caught on its way to the first warning.
Db_warn_function warn_onward = nullptr;
int warned_errno = 0;
std::string warned_text;

// A switch folder before or after the nine opens means a replacement was
// under way or cut off: what opened may be a mix of two catalogues.
bool catalogue_switching() { return switch_under_way(program_drive + program_directory); }

int16_t refuse_half_replaced(std::string *failure) {
  *failure = "the catalogue in " + program_directory + " is half replaced: zorvik-mkdb mend " +
             program_directory + " finishes it";
  db_warn("Zorvik::open_files: Catalogue half replaced: run zorvik-mkdb mend");
  return -1;
}

void warn_keeping_reason(const char *text) {
  if (warned_text.empty()) {
    warned_errno = errno;
    warned_text = text;
  }
  warn_onward(text);
}

} // namespace

int16_t Database::open_files() {
  failure.clear();
  if (catalogue_switching())
    return refuse_half_replaced(&failure);
  warned_errno = 0;
  warned_text.clear();
  warn_onward = db_warn_install(warn_keeping_reason);
  int16_t result = 0;
  for (const Opening &step : openings) {
    errno = 0;
    int16_t opened = step.data != nullptr ? (this->*step.data).open(step.name, step.record_size)
                                          : (this->*step.index).open(step.name);
    if (opened == -1) {
      // A file that opened but is no index has no system reason: its own
      // warning says what is wrong with it.
      int reason = errno != 0 ? errno : warned_errno;
      failure = "cannot open " + data_path + ": " + (reason != 0 ? strerror(reason) : warned_text);
      warn_onward(step.warning);
      result = -1;
      break;
    }
  }
  db_warn_install(warn_onward);
  if (result == 0 && catalogue_switching())
    return refuse_half_replaced(&failure);
  return result;
}
