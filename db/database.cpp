#include "db/database.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include <fcntl.h>

#include "db/records.h"
#include "db/switch.h"

namespace {

// One opening step: the file, how it is opened, what the user is told when
// it cannot be.
struct Opening {
  Dfile Database::*data; // a data file, or null for an index
  int32_t record_size;
  Index Database::*index; // an index, or null for a data file
  const char *name;       // the file's name in the folder
  const char *warning;
};

// The warnings' words ("openinig", "manifacturers") are kept as the catalogue
// program has always printed them: users' scripts and notes quote them.
constexpr const char *manuf_index_warning =
    "Zorvik::open_files: Problem openinig manifacturers alpha index";

constexpr Opening openings[] = {
    {&Database::manufacturers, MANUF_RECORD_SIZE, nullptr, "manuf.dat",
     "Zorvik::open_files: Problem openinig manufacturers database"},
    {nullptr, 0, &Database::manuf1, "manuf1.idx", manuf_index_warning},
    {nullptr, 0, &Database::manuf2, "manuf2.idx", manuf_index_warning},
    {nullptr, 0, &Database::manuf3, "manuf3.idx", manuf_index_warning},
    {&Database::products, PRODUCT_RECORD_SIZE, nullptr, "products.dat",
     "Zorvik::open_files: Problem openinig product database"},
    {nullptr, 0, &Database::prod1, "prod1.idx",
     "Zorvik::open_files: Problem openinig product index 1"},
    {nullptr, 0, &Database::prod2, "prod2.idx",
     "Zorvik::open_files: Problem openinig product index 2"},
    {&Database::phones, PHONE_RECORD_SIZE, nullptr, "phones.dat",
     "Zorvik::open_files: Problem openinig phones database"},
    {nullptr, 0, &Database::phone1, "phone1.idx",
     "Zorvik::open_files: Problem openinig phones index"},
};

// Each index and the data file whose records its entries name.
struct Index_data {
  Index Database::*index;
  Dfile Database::*data;
  const char *index_name, *data_name;
};
constexpr Index_data index_data[] = {
    {&Database::manuf1, &Database::manufacturers, "manuf1.idx", "manuf.dat"},
    {&Database::manuf2, &Database::manufacturers, "manuf2.idx", "manuf.dat"},
    {&Database::manuf3, &Database::manufacturers, "manuf3.idx", "manuf.dat"},
    {&Database::prod1, &Database::products, "prod1.idx", "products.dat"},
    {&Database::prod2, &Database::products, "prod2.idx", "products.dat"},
    {&Database::phone1, &Database::phones, "phone1.idx", "phones.dat"},
};

// The message window breaks a line at 51 characters wherever it falls:
// the warnings below break their lines at blanks themselves.
constexpr const char *half_replaced_warning =
    "Zorvik::open_files: Catalogue half\nreplaced: run zorvik-mkdb mend";
constexpr const char *switch_taken_warning =
    "Zorvik::open_files: Catalogue folder holds\na .zorvik-switch that is no switch folder:\n"
    "remove it";
constexpr const char *changing_warning =
    "Zorvik::open_files: Catalogue replaced\nwhile it was opened: start again";

std::string folder_name() { return program_drive + program_directory; }

// The opening's files, as db/switch.h's reader: the steps in order, the
// first that fails ending it. Nothing is warned while the opening may
// still be tried again.
struct Attempt {
  Database *database;
  size_t failed; // the step that failed, or the count of steps
};

int open_step(void *context, int folder, size_t i) {
  auto *attempt = static_cast<Attempt *>(context);
  Database &database = *attempt->database;
  const Opening &step = openings[i];
  int16_t opened = step.data != nullptr
                       ? (database.*step.data).open_at(folder, step.name, step.record_size)
                       : (database.*step.index).open_at(folder, step.name);
  if (opened == 0)
    return 0;
  attempt->failed = i;
  return -1;
}

void close_steps(void *context) {
  Database &database = *static_cast<Attempt *>(context)->database;
  for (const Opening &step : openings) {
    if (step.data != nullptr)
      (database.*step.data).close();
    else
      (database.*step.index).close();
  }
}

void quiet(const char *) {}

// Gives text to the warning function with errno as the failure it tells of.
void warn_with(Db_warn_function warn, const char *text, int error) {
  errno = error;
  warn(text);
}

} // namespace

// The step that failed warns as it would have at once: an index first
// with its own warning and the system's error, then the step's warning.
static int16_t refuse_step(Database *database, size_t i, Db_warn_function warn) {
  const Opening &step = openings[i];
  const File &file = step.data != nullptr ? static_cast<const File &>(database->*step.data)
                                          : database->*step.index;
  int error = file.open_error;
  std::string path = folder_name() + step.name;
  // A file that opened but is no index has no system error: its own
  // warning says what is wrong with it.
  database->failure = "cannot open " + path + ": " +
                      (error != 0 ? file_open_failure(AT_FDCWD, path.c_str(), error)
                                  : (database->*step.index).open_warning);
  if (step.index != nullptr) {
    warn_with(warn, (database->*step.index).open_warning, error);
    error = 0;
  }
  warn_with(warn, step.warning, error);
  return -1;
}

static int16_t refuse(Database *database, const char *warning, const std::string &failure,
                      Db_warn_function warn) {
  database->failure = failure;
  warn_with(warn, warning, 0);
  return -1;
}

// Every index against its data file: the first that lists another number
// of records than the file holds, in damage, after a warning.
static void damage_look(Database *database, Db_warn_function warn) {
  for (const Index_data &listing : index_data) {
    const Index &index = database->*listing.index;
    Dfile &data = database->*listing.data;
    int64_t length = data.length();
    int64_t records = length > 0 ? length / data.record_size : 0;
    if (index.count == records)
      continue;
    std::string entries = std::to_string(index.count), held = std::to_string(records);
    database->damage = folder_name() + listing.index_name + " has " + entries +
                       " entries for the " + held + " records of " + folder_name() +
                       listing.data_name + ": the catalogue is damaged; zorvik-mkdb check " +
                       folder_name() + " tells more, a new build mends it";
    std::string warning = std::string("Zorvik::open_files: Catalogue damaged:\n") +
                          listing.index_name + ": " + entries + " entries\n" + listing.data_name +
                          ": " + held + " records\nzorvik-mkdb check tells more";
    warn_with(warn, warning.c_str(), 0);
    return;
  }
}

int16_t Database::open_files() {
  failure.clear();
  damage.clear();
  std::string folder = folder_name();
  Attempt attempt{this, std::size(openings)};
  Db_warn_function warn = db_warn_install(quiet);
  Catalogue_opening opening =
      catalogue_open(folder.c_str(), {&attempt, std::size(openings), open_step, close_steps});
  int error = errno;
  db_warn_install(warn);
  switch (opening) {
  case catalogue_whole: damage_look(this, warn); return 0;
  case catalogue_file_failed: return refuse_step(this, attempt.failed, warn);
  case catalogue_folder_failed: // what the first file's open would have met
    manufacturers.open_error = error;
    return refuse_step(this, 0, warn);
  case catalogue_half_replaced:
    return refuse(this, half_replaced_warning,
                  "the catalogue in " + folder + " is half replaced: zorvik-mkdb mend " + folder +
                      " finishes it",
                  warn);
  case catalogue_switch_taken:
    return refuse(this, switch_taken_warning,
                  folder + CATALOGUE_SWITCH_FOLDER +
                      " is no switch folder (no build makes one of that kind): remove it",
                  warn);
  case catalogue_changing:
    return refuse(this, changing_warning,
                  "the catalogue in " + folder +
                      " was replaced again at every try to open it: start again once the "
                      "build that replaces it is done",
                  warn);
  }
  return -1;
}
