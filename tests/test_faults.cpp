// The whole program on the simulated PC with a catalogue it cannot trust,
// and the promise that it never writes one.
// Suites: FaultsFiles (each of the nine missing, empty, truncated mid-record,
// unreadable), FaultsKeys (key sizes 0, 201 and 200), FaultsEntries (record
// numbers past the end, 0 and negative; unsorted entries; phones of an
// unknown manufacturer; a products index whose prefix is no number),
// FaultsTyping (random keys through every screen and dialog), FaultsReadOnly
// (a catalogue of 0444 files in a 0555 folder; every open is read-only).
//
// Each damaged catalogue is browsed through both screens, their lists,
// finds and the phone list; the program must show its own texts for what it
// cannot read and end by Quit with the screen given back. Under the
// sanitizer build a report ends the child with status 1 and its text on
// the standard error stream, which every case checks.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <random>

#include "db/records.h"
#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"

using keys::of;

// ---------------------------------------------------------------- open tracing
// Every open the test program makes goes through these first: an open of a
// file in traced_folder for anything but reading is written to the standard
// error stream, which run_app hands back.
static std::string traced_folder;

static void trace_open(const char *path, bool writing, const char *how) {
  if (writing && path != nullptr && !traced_folder.empty() &&
      strncmp(path, traced_folder.c_str(), traced_folder.size()) == 0)
    fprintf(stderr, "opened for writing (%s): %s\n", how, path);
}

static bool mode_writes(const char *mode) {
  return mode != nullptr && strpbrk(mode, "wa+") != nullptr;
}

static bool flags_write(int flags) {
  return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
}

template <typename Function> static Function next_symbol(const char *name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

extern "C" {
FILE *fopen(const char *path, const char *mode) {
  trace_open(path, mode_writes(mode), mode);
  static auto real = next_symbol<FILE *(*)(const char *, const char *)>("fopen");
  return real(path, mode);
}
FILE *fopen64(const char *path, const char *mode) {
  trace_open(path, mode_writes(mode), mode);
  static auto real = next_symbol<FILE *(*)(const char *, const char *)>("fopen64");
  return real(path, mode);
}
int open(const char *path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  mode_t mode = (flags & O_CREAT) != 0 ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  trace_open(path, flags_write(flags), "open");
  static auto real = next_symbol<int (*)(const char *, int, ...)>("open");
  return real(path, flags, mode);
}
int open64(const char *path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  mode_t mode = (flags & O_CREAT) != 0 ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  trace_open(path, flags_write(flags), "open64");
  static auto real = next_symbol<int (*)(const char *, int, ...)>("open64");
  return real(path, flags, mode);
}
int openat(int dir, const char *path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  mode_t mode = (flags & O_CREAT) != 0 ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  trace_open(path, flags_write(flags), "openat");
  static auto real = next_symbol<int (*)(int, const char *, int, ...)>("openat");
  return real(dir, path, flags, mode);
}
}

namespace {

const char *const catalogue_files[] = {"manuf.dat",  "products.dat", "phones.dat",
                                       "manuf1.idx", "manuf2.idx",   "manuf3.idx",
                                       "prod1.idx",  "prod2.idx",    "phone1.idx"};

// Both screens, every way they read: the manufacturer screen stepped to its
// end and back, its list, a find, the phones of Bramble Systems (the fifth)
// and its product list; the product screen the same; a search of each kind;
// then Quit. The Escs
// close whatever warning or window a damaged file brought up.
Key_script tour() {
  std::vector<uint16_t> keys = {KEY_PLUS, KEY_DOWN, KEY_ESC, KEY_DOWN, KEY_ENTER, KEY_ESC};
  for (int i = 0; i < 6; i++)
    keys.push_back(of('n'));
  keys.insert(keys.end(),
              {of('p'), of('l'), KEY_DOWN, KEY_DOWN, KEY_END, KEY_ESC, of('f'), of('n')});
  auto typed = keys::typed("twin");
  keys.insert(keys.end(), typed.begin(), typed.end());
  keys.insert(keys.end(), {KEY_ENTER, KEY_ESC, KEY_ESC, KEY_ESC, KEY_ESC, of('p')});
  for (int i = 0; i < 8; i++)
    keys.push_back(of('n'));
  keys.insert(keys.end(), {of('p'), of('l'), KEY_DOWN, KEY_PGDN, KEY_ESC, KEY_ENTER, KEY_ESC,
                           KEY_ESC, KEY_ESC, KEY_ESC, KEY_ESC, KEY_ESC});
  // A manufacturer search for names holding "a" (four empty prompts
  // after it), a product search for descriptions holding "e"; the second
  // result of each shown.
  keys.insert(keys.end(), {of('s'), of('m'), of('a'), KEY_ENTER, KEY_ENTER, KEY_ENTER});
  for (int prompt = 0; prompt < 4; prompt++)
    keys.push_back(KEY_ENTER);
  keys.insert(keys.end(), {of('y'), KEY_DOWN, KEY_ENTER, of('x'), KEY_ESC, KEY_ESC, KEY_ESC});
  keys.insert(keys.end(), {of('s'), of('p'), KEY_ENTER, KEY_ENTER, KEY_ENTER, of('e'), KEY_ENTER,
                           KEY_ENTER, KEY_ENTER, of('y'), KEY_DOWN, KEY_ENTER, of('x'), KEY_ESC,
                           KEY_ESC, KEY_ESC, KEY_ESC, of('q')});
  return script(
      {{KEY_ENTER, of('m'), of('n'), of('n'), of('n'), of('n')}, step("fifth manufacturer"), keys});
}

// Nothing from the sanitizers and the screen given back.
void expect_no_fault(const App_run &run, const std::string &what) {
  EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << what << "\n" << run.errors;
  EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << what << "\n" << run.errors;
  ASSERT_FALSE(run.screens.empty()) << what;
  EXPECT_EQ(run.after_exit().row(0), std::string(80, ' ')) << what << ": screen given back";
}

void expect_quit(const App_run &run, const std::string &what) {
  EXPECT_EQ(run.status, 0) << what << "\n" << run.errors << run.at_end().dump();
  expect_no_fault(run, what);
}

// Whether any screen of the run showed text.
bool ever_shows(const App_run &run, const std::string &text) {
  for (const Screen &screen : run.screens)
    if (screen.shows_wrapped(text))
      return true;
  return false;
}

// Ends with status 1 after the fatal report, having shown each text.
void expect_fatal(const App_run &run, const std::vector<std::string> &texts,
                  const std::string &what) {
  EXPECT_EQ(run.status, 1) << what;
  expect_no_fault(run, what);
  for (const std::string &text : texts)
    EXPECT_TRUE(ever_shows(run, text)) << what << ": " << text;
  EXPECT_TRUE(ever_shows(run, "Fatal: main: Unable to open database files")) << what;
}

const std::vector<uint16_t> enough_enters(12, KEY_ENTER);

// An index file: its key size and entries (record number, key bytes).
struct Index_image {
  int32_t key_size;
  std::vector<std::pair<int32_t, std::string>> entries;
};

Index_image index_read(const std::string &path) {
  std::string bytes = app_harness::read_all(path);
  auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
  Index_image image{records_key_number(data), {}};
  for (size_t at = 4; at + image.key_size + 4 <= bytes.size(); at += image.key_size + 4)
    image.entries.emplace_back(records_key_number(data + at), bytes.substr(at + 4, image.key_size));
  return image;
}

std::string bytes_le32(int32_t value) {
  unsigned char bytes[4];
  records_key_make_number(bytes, 4, value);
  return std::string(reinterpret_cast<char *>(bytes), 4);
}

// The image with each key cut or NUL-padded to its key size.
void index_write(const std::string &path, const Index_image &image) {
  std::string bytes = bytes_le32(image.key_size);
  for (const auto &[record, key] : image.entries) {
    std::string sized = key.substr(0, static_cast<size_t>(image.key_size));
    sized.resize(static_cast<size_t>(image.key_size), '\0');
    bytes += bytes_le32(record) + sized;
  }
  write_bytes(path, bytes);
}

void index_change(const std::string &path, const std::function<void(Index_image &)> &change) {
  Index_image image = index_read(path);
  change(image);
  index_write(path, image);
}

// The size of one record or entry of a catalogue file.
size_t unit_size(const std::string &folder, const std::string &file) {
  if (file == "manuf.dat")
    return MANUF_RECORD_SIZE;
  if (file == "products.dat")
    return PRODUCT_RECORD_SIZE;
  if (file == "phones.dat")
    return PHONE_RECORD_SIZE;
  return static_cast<size_t>(index_read(folder + file).key_size) + 4;
}

// Where each screen and list shows a record it cannot read, and the text it
// shows: a data file, the index that leads to its records there, the keys.
struct Unreadable_view {
  const char *data_file;
  const char *index_file;
  std::vector<uint16_t> keys;
  const char *shown;
};

const Unreadable_view unreadable_views[] = {
    {"manuf.dat", "manuf1.idx", {KEY_ENTER, of('m'), KEY_ESC, of('q')}, "Name: *** Deleted ***"},
    {"manuf.dat",
     "manuf1.idx",
     {KEY_ENTER, of('m'), of('l'), KEY_ESC, KEY_ESC, of('q')},
     "\xBA Error "},
    {"products.dat", "prod2.idx", {KEY_ENTER, of('p'), KEY_ESC, of('q')}, "Name: *** Deleted ***"},
    {"products.dat",
     "prod2.idx",
     {KEY_ENTER, of('p'), of('l'), KEY_ESC, KEY_ESC, of('q')},
     "\xBA  *** Error ***"},
    {"products.dat", "prod1.idx", {KEY_ENTER, of('m'), KEY_ESC, of('q')}, "*** Deleted ***"},
    {"phones.dat",
     "phone1.idx",
     {KEY_ENTER, of('m'), of('n'), of('n'), of('n'), of('n'), KEY_PLUS, KEY_ESC, KEY_ESC, of('q')},
     "*** Deleted ***"},
};

// The warning the program gives at start for an index with another number
// of entries than its data file has records, and the key that closes it.
const char damage_warning[] = "Warning: Zorvik::open_files: Catalogue damaged:";
Key_script after_damage_warning(const Key_script &keys) { return script({{KEY_ESC}, keys}); }

// Each view shows its text with its data file emptied (which the program
// warns of at start), or (by_index) with every record number of its index
// made 0.
void expect_unreadable_shown(const std::string &folder, bool by_index) {
  for (const Unreadable_view &view : unreadable_views) {
    std::string path = folder + (by_index ? view.index_file : view.data_file);
    std::string kept = app_harness::read_all(path);
    if (by_index)
      index_change(path, [](Index_image &image) {
        for (auto &entry : image.entries)
          entry.first = 0;
      });
    else
      write_bytes(path, "");
    App_run run = run_app(folder, {}, by_index ? view.keys : after_damage_warning(view.keys));
    write_bytes(path, kept);
    EXPECT_EQ(ever_shows(run, damage_warning), !by_index) << path;
    expect_quit(run, path);
    EXPECT_TRUE(ever_shows(run, view.shown)) << path << ": " << view.shown;
  }
}

} // namespace

// ---------------------------------------------------------- FaultsFiles

TEST(FaultsFiles, EachMissingFileStopsTheProgramWithItsWarning) {
  std::string folder = fixture_catalogue();
  for (const char *file : catalogue_files) {
    std::string path = folder + file;
    ASSERT_EQ(rename(path.c_str(), (path + ".away").c_str()), 0);
    App_run run = run_app(folder, {}, enough_enters);
    ASSERT_EQ(rename((path + ".away").c_str(), path.c_str()), 0);
    std::vector<std::string> texts = {"Problem openinig"};
    if (strstr(file, ".idx") != nullptr)
      texts = {"Index::open: Problem openinig index file", "DOS Error: 2"};
    expect_fatal(run, texts, file);
  }
}

TEST(FaultsFiles, AnEmptyIndexIsRefusedAnEmptyDataFileShowsDeletedRecords) {
  std::string folder = fixture_catalogue();
  for (const char *file : catalogue_files) {
    std::string path = folder + file;
    std::string kept = app_harness::read_all(path);
    write_bytes(path, "");
    bool index = strstr(file, ".idx") != nullptr;
    App_run run = run_app(folder, {}, index ? enough_enters : after_damage_warning(tour()));
    write_bytes(path, kept);
    if (index) {
      expect_fatal(run, {"Index::open: illegal key size"}, file);
    } else {
      expect_quit(run, file);
      EXPECT_TRUE(ever_shows(run, damage_warning)) << file;
    }
  }
  expect_unreadable_shown(folder, false);
}

TEST(FaultsFiles, EachFileTruncatedMidRecordIsBrowsedToItsEnd) {
  std::string folder = fixture_catalogue();
  for (const char *file : catalogue_files) {
    std::string path = folder + file;
    std::string kept = app_harness::read_all(path);
    size_t unit = unit_size(folder, file);
    size_t header = strstr(file, ".idx") != nullptr ? 4 : 0;
    size_t whole = (kept.size() - header) / unit;
    // Half the records or entries, then half of the next one: fewer than
    // the other files count, which the program warns of.
    write_bytes(path, kept.substr(0, header + whole / 2 * unit + unit / 2));
    App_run run = run_app(folder, {}, after_damage_warning(tour()));
    write_bytes(path, kept);
    expect_quit(run, file);
    EXPECT_TRUE(ever_shows(run, damage_warning)) << file;
  }
}

// Unreadable files: with permission bits where they count, and as a user
// they stop when the tests run as root (as CI does): the child then drops to
// the unprivileged user "nobody" (65534) before it starts the program.
TEST(FaultsFiles, EachUnreadableFileShowsDosError13) {
  std::string folder = fixture_catalogue();
  // The child's own temporary folder: files that run_app left in the shared
  // one under the same process number may belong to root.
  std::string own_temp = folder + "temp";
  ASSERT_EQ(mkdir(own_temp.c_str(), 0755), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(own_temp.c_str(), 65534, 65534), 0);
  }
  for (const char *file : catalogue_files) {
    std::string path = folder + file;
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        _exit(3);
      setenv("TEST_TMPDIR", own_temp.c_str(), 1);
      App_run run = run_app(folder, {}, enough_enters);
      bool shown = ever_shows(run, "DOS Error: 13") &&
                   ever_shows(run, "Fatal: main: Unable to open database files");
      bool clean = run.errors.find("Sanitizer") == std::string::npos &&
                   run.errors.find("runtime error") == std::string::npos;
      _exit(run.status == 1 && shown && clean ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(WIFEXITED(status)) << file;
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << file << ": no \"DOS Error: 13\" and fatal end";
  }
}

// Seeded random damage to any of the files: overwritten bytes, a cut, a
// tail of garbage. Whatever the program makes of it, it ends on its own
// (Quit, or a fatal report) with nothing from the sanitizers.
TEST(FaultsFiles, RandomDamageNeverFaults) {
  std::string folder = fixture_catalogue();
  std::vector<std::string> pristine;
  for (const char *file : catalogue_files)
    pristine.push_back(app_harness::read_all(folder + file));
  Key_script keys = tour();
  for (int i = 0; i < 3; i++)
    keys.codes.insert(keys.codes.end(),
                      {KEY_ESC, KEY_ESC, KEY_ESC, KEY_ESC, KEY_ESC, KEY_ESC, of('q')});
  std::mt19937 random(8);
  for (int round = 0; round < 60; round++) {
    std::vector<std::string> damaged = pristine;
    for (int patch = 0, patches = 1 + static_cast<int>(random() % 6); patch < patches; patch++) {
      std::string &bytes = damaged[random() % damaged.size()];
      size_t at = bytes.empty() ? 0 : random() % bytes.size();
      switch (random() % 4) {
      case 0: bytes.resize(at); break;
      case 1: bytes.append(1 + random() % 300, static_cast<char>(random())); break;
      default:
        for (size_t n = 1 + random() % 8; n > 0 && at < bytes.size(); n--, at++)
          bytes[at] = static_cast<char>(random());
      }
    }
    for (size_t f = 0; f < damaged.size(); f++)
      write_bytes(folder + catalogue_files[f], damaged[f]);
    App_run run = run_app(folder, {}, keys);
    std::string what = "round " + std::to_string(round);
    EXPECT_TRUE(run.status == 0 || run.status == 1) << what;
    expect_no_fault(run, what);
  }
}

// Every byte of every text field filled (no terminator anywhere), and
// prices no list column can hold: no field shows more than its record
// allows (names 50 and 45 characters, notes 60; the manufacturer form's
// name field holds 44), a price too wide shows as stars, NaN and the
// infinities as printf writes them.
TEST(FaultsFiles, RecordsWithoutTerminatorsAndWildPrices) {
  const float prices[] = {3.4e38f, -1e12f, NAN, INFINITY, -INFINITY, 1e-40f, 99999999.99f};
  for (float price : prices) {
    std::string folder = fixture_catalogue();
    // Abelard Tools (manufacturer 1, the first by name) and 3D Planner
    // (product 6, the first by name).
    patch_bytes(folder + "manuf.dat", 4, std::string(MANUF_RECORD_SIZE - 4, 'N'));
    std::string product(PRODUCT_RECORD_SIZE - 4, 'X');
    memcpy(&product[72 - 4], &price, sizeof price);
    patch_bytes(folder + "products.dat", 5 * PRODUCT_RECORD_SIZE + 4, product);
    App_run run = run_app(folder, {}, tour());
    std::string what = "price " + std::to_string(price);
    expect_quit(run, what);
    EXPECT_TRUE(ever_shows(run, "Name: " + std::string(44, 'N') + " ")) << what;
    EXPECT_FALSE(ever_shows(run, std::string(51, 'N'))) << what;
    EXPECT_TRUE(ever_shows(run, "Name: " + std::string(45, 'X') + " ")) << what;
    EXPECT_FALSE(ever_shows(run, std::string(61, 'X'))) << what;
    EXPECT_EQ(ever_shows(run, "********"), std::isfinite(price) && std::fabs(price) >= 1e8f)
        << what;
    EXPECT_EQ(ever_shows(run, "nan"), std::isnan(price)) << what;
    EXPECT_EQ(ever_shows(run, "inf"), std::isinf(price)) << what;
  }
}

// ---------------------------------------------------------- FaultsKeys

TEST(FaultsKeys, KeySizes0And201AreRefused200Works) {
  std::string folder = fixture_catalogue();
  for (const char *file : {"manuf1.idx", "prod2.idx", "phone1.idx"}) {
    std::string path = folder + file;
    std::string kept = app_harness::read_all(path);
    for (int32_t size : {0, 201, -1, INT32_MAX}) {
      patch_bytes(path, 0, bytes_le32(size));
      App_run run = run_app(folder, {}, enough_enters);
      expect_fatal(run, {"Index::open: illegal key size"},
                   std::string(file) + " " + std::to_string(size));
    }
    write_bytes(path, kept);
  }
  // Every index rewritten with 200-byte keys browses as the original does.
  App_run original = run_app(folder, {}, tour());
  expect_quit(original, "original");
  for (const char *file : catalogue_files)
    if (strstr(file, ".idx") != nullptr)
      index_change(folder + file, [](Index_image &image) { image.key_size = 200; });
  App_run wide = run_app(folder, {}, tour());
  expect_quit(wide, "key size 200");
  ASSERT_EQ(wide.screens.size(), original.screens.size());
  for (size_t i = 0; i < wide.screens.size(); i++)
    EXPECT_EQ(wide.screens[i].rows, original.screens[i].rows) << "screen " << i;
}

// ---------------------------------------------------------- FaultsEntries

TEST(FaultsEntries, RecordNumbersPastTheEndZeroAndNegative) {
  const int32_t bad[] = {0, -1, INT32_MIN, 10000, INT32_MAX};
  std::string folder = fixture_catalogue();
  for (const char *file : catalogue_files) {
    if (strstr(file, ".idx") == nullptr)
      continue;
    std::string path = folder + file;
    std::string kept = app_harness::read_all(path);
    index_change(path, [&](Index_image &image) {
      for (size_t i = 0; i < image.entries.size(); i++)
        if (i % 2 == 0)
          image.entries[i].first = bad[i / 2 % std::size(bad)];
    });
    App_run run = run_app(folder, {}, tour());
    write_bytes(path, kept);
    expect_quit(run, file);
  }
  expect_unreadable_shown(folder, true);
}

TEST(FaultsEntries, UnsortedEntriesGiveWrongButBoundedAnswers) {
  std::string folder = fixture_catalogue();
  for (const char *file : catalogue_files) {
    if (strstr(file, ".idx") == nullptr)
      continue;
    std::string path = folder + file;
    std::string kept = app_harness::read_all(path);
    index_change(path, [](Index_image &image) {
      std::reverse(image.entries.begin(), image.entries.end());
      if (image.entries.size() > 2)
        std::swap(image.entries[1], image.entries.back());
    });
    App_run run = run_app(folder, {}, tour());
    write_bytes(path, kept);
    expect_quit(run, file);
  }
}

TEST(FaultsEntries, PhonesOfAnUnknownManufacturerAreNeverShown) {
  std::string folder = fixture_catalogue();
  index_change(folder + "phone1.idx", [](Index_image &image) {
    for (auto &entry : image.entries)
      entry.second = bytes_le32(999);
  });
  App_run run = run_app(folder, {}, tour());
  expect_quit(run, "phone1 of manufacturer 999");
  EXPECT_FALSE(ever_shows(run, "more phones..."));
  EXPECT_FALSE(ever_shows(run, "(206) 555-0141"));
}

TEST(FaultsEntries, AProductsPrefixThatIsNoNumberEndsTheProductList) {
  std::string folder = fixture_catalogue();
  // Bramble Systems (code 20) is the fifth manufacturer; its products lose
  // their number.
  index_change(folder + "prod1.idx", [](Index_image &image) {
    for (auto &entry : image.entries)
      if (entry.second.compare(0, 6, "    20") == 0)
        entry.second.replace(0, 6, "  ab20");
  });
  App_run run = run_app(folder, {}, tour());
  expect_quit(run, "prod1 prefix");
  const Screen &bramble = run.at("fifth manufacturer");
  EXPECT_TRUE(bramble.shows("Bramble Systems")) << bramble.dump();
  EXPECT_TRUE(bramble.shows("No products for this manufacturer")) << bramble.dump();
  EXPECT_FALSE(bramble.shows("Bramble Draw"));
}

// ---------------------------------------------------------- FaultsTyping

// Seeded random keys, mostly the ones the screens and dialogs know, some of
// any code at all: the program ends by Quit or when the keys run out, with
// nothing from the sanitizers, whatever it was doing.
TEST(FaultsTyping, RandomKeysThroughEveryScreenAndDialog) {
  std::string folder = fixture_catalogue();
  const uint16_t known[] = {KEY_ENTER, KEY_ESC,      KEY_BACKSPACE,    KEY_SPACE,
                            KEY_UP,    KEY_DOWN,     KEY_LEFT,         KEY_RIGHT,
                            KEY_PGUP,  KEY_PGDN,     KEY_HOME,         KEY_END,
                            KEY_PLUS,  KEY_PAD_PLUS, 0x0F09 /* Tab */, 0x5300 /* Delete */,
                            0x5200 /* Insert */};
  const char letters[] = "mpsanlfyxtbqo1 0e";
  std::mt19937 random(80);
  for (int round = 0; round < 40; round++) {
    std::vector<uint16_t> keys = {KEY_ENTER};
    for (int i = 0; i < 200; i++) {
      switch (random() % 8) {
      case 0: keys.push_back(static_cast<uint16_t>(random())); break;
      case 1:
      case 2:
      case 3: keys.push_back(known[random() % std::size(known)]); break;
      default: keys.push_back(of(letters[random() % (sizeof letters - 1)]));
      }
      // 'q' quits from the main menu: keep most runs going.
      if (keys.back() == of('q') && random() % 4 != 0)
        keys.back() = of('n');
    }
    App_run run = run_app(folder, {}, keys);
    std::string what = "round " + std::to_string(round);
    EXPECT_TRUE(run.status == 0 || run.status == 1) << what;
    expect_no_fault(run, what);
  }
}

// ---------------------------------------------------------- FaultsReadOnly

TEST(FaultsReadOnly, ACatalogueOfReadOnlyFilesInAReadOnlyFolderWorks) {
  std::string folder = fixture_catalogue();
  std::vector<std::string> before;
  for (const char *file : catalogue_files) {
    before.push_back(app_harness::read_all(folder + file));
    ASSERT_EQ(chmod((folder + file).c_str(), 0444), 0);
  }
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  traced_folder = folder;
  App_run run = run_app(folder, {}, tour());
  traced_folder.clear();
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  expect_quit(run, "read-only catalogue");
  EXPECT_EQ(run.errors.find("opened for writing"), std::string::npos) << run.errors;
  EXPECT_TRUE(ever_shows(run, "Bramble Systems"));
  EXPECT_TRUE(ever_shows(run, "Zephyr Cable Kit"));
  for (size_t i = 0; i < std::size(catalogue_files); i++)
    EXPECT_EQ(app_harness::read_all(folder + catalogue_files[i]), before[i]) << catalogue_files[i];
}

// The tracing itself: an open for writing in the folder is seen.
TEST(FaultsReadOnly, TheTracingSeesAnOpenForWriting) {
  std::string folder = fixture_catalogue();
  traced_folder = folder;
  testing::internal::CaptureStderr();
  FILE *file = fopen((folder + "manuf.dat").c_str(), "r+b");
  int fd = open((folder + "scratch").c_str(), O_WRONLY | O_CREAT, 0644);
  std::string seen = testing::internal::GetCapturedStderr();
  traced_folder.clear();
  ASSERT_NE(file, nullptr);
  fclose(file);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_NE(seen.find("opened for writing (r+b): " + folder + "manuf.dat"), std::string::npos)
      << seen;
  EXPECT_NE(seen.find("opened for writing (open): " + folder + "scratch"), std::string::npos)
      << seen;
}
