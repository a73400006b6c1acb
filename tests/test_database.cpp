// Opening the catalogue's nine files.
// Suites: DatabaseOpenFiles - all present; each missing file stops the
// opening at its step with its warnings, the files before it staying open; a
// file of any other kind in its place is refused at once, never read or
// waited on; a half-replaced catalogue, or a switch folder's name taken by
// something else, is refused with what to do, in lines that break at blanks;
// no errno is left behind. DatabaseOneCatalogue - the folder exchanged or
// rebuilt between any two opens gives the old catalogue or the new one whole,
// never a mix. DatabaseDamage - an index with another count than its data
// file's records opens with one warning that names both, each kind of damage.
#include "db/database.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/switch.h"
#include "tests/catalogue_fixture.h"
#include "tools/mkdb/catalogue.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

TEST(DatabaseOpenFiles, AllPresent) {
  std::string folder = fixture_catalogue();
  use_catalogue(folder);
  Report_capture capture;
  Database database;
  EXPECT_EQ(database.open_files(), 0);
  EXPECT_TRUE(Report_capture::reports().empty());
  EXPECT_EQ(database.manuf1.count, 9);
  EXPECT_EQ(database.prod2.count, 7);
  EXPECT_EQ(database.phone1.count, 3);
  EXPECT_EQ(database.manufacturers.record_size, 306);
}

TEST(DatabaseOpenFiles, EachMissingFileStopsAtItsStep) {
  const std::string index_warning =
      "Warning: Index::open: Problem openinig index file\nDOS Error: 2";
  struct Case {
    const char *file;
    std::vector<std::string> reports;
    int opened_before;
  };
  const Case cases[] = {
      {"manuf.dat",
       {"Warning: Zorvik::open_files: Problem openinig manufacturers database\nDOS Error: 2"},
       0},
      {"manuf1.idx",
       {index_warning, "Warning: Zorvik::open_files: Problem openinig manifacturers alpha index"},
       1},
      {"manuf2.idx",
       {index_warning, "Warning: Zorvik::open_files: Problem openinig manifacturers alpha index"},
       2},
      {"manuf3.idx",
       {index_warning, "Warning: Zorvik::open_files: Problem openinig manifacturers alpha index"},
       3},
      {"products.dat",
       {"Warning: Zorvik::open_files: Problem openinig product database\nDOS Error: 2"},
       4},
      {"prod1.idx",
       {index_warning, "Warning: Zorvik::open_files: Problem openinig product index 1"},
       5},
      {"prod2.idx",
       {index_warning, "Warning: Zorvik::open_files: Problem openinig product index 2"},
       6},
      {"phones.dat",
       {"Warning: Zorvik::open_files: Problem openinig phones database\nDOS Error: 2"},
       7},
      {"phone1.idx",
       {index_warning, "Warning: Zorvik::open_files: Problem openinig phones index"},
       8},
  };
  std::string folder = fixture_catalogue();
  for (const Case &c : cases) {
    std::string missing = folder + c.file;
    ASSERT_EQ(rename(missing.c_str(), (missing + ".away").c_str()), 0);
    use_catalogue(folder);
    Report_capture capture;
    {
      Database database;
      EXPECT_EQ(database.open_files(), -1) << c.file;
      EXPECT_EQ(Report_capture::reports(), c.reports) << c.file;
      const File *files[] = {&database.manufacturers, &database.manuf1,   &database.manuf2,
                             &database.manuf3,        &database.products, &database.prod1,
                             &database.prod2,         &database.phones,   &database.phone1};
      for (int i = 0; i < 9; i++)
        EXPECT_EQ(files[i]->stream != nullptr, i < c.opened_before) << c.file << " file " << i;
    }
    ASSERT_EQ(rename((missing + ".away").c_str(), missing.c_str()), 0);
  }
}

// Puts a file of some kind other than a regular file at path: 0 or -1.
static int make_not_a_file(const std::string &kind, const std::string &path) {
  if (kind == "FIFO")
    return mkfifo(path.c_str(), 0600);
  if (kind == "directory")
    return mkdir(path.c_str(), 0700);
  if (kind == "device")
    return symlink("/dev/null", path.c_str());
  if (kind == "dangling link")
    return symlink((path + ".nowhere").c_str(), path.c_str());
  if (kind == "looping link")
    return symlink(path.c_str(), path.c_str());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path)
    return -1;
  strcpy(address.sun_path, path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  int result = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
  close(fd);
  return result;
}

// A FIFO would hold a plain open forever and a device would be read as a
// catalogue; each kind stops the opening at its step with the usual warnings
// and the reason as the DOS Error line.
TEST(DatabaseOpenFiles, EveryKindOfFileThatIsNoFileIsRefusedAtItsStep) {
  struct Kind {
    const char *name;
    int error;
  };
  const Kind kinds[] = {{"FIFO", EINVAL},  {"directory", EISDIR},     {"device", EINVAL},
                        {"socket", ENXIO}, {"dangling link", ENOENT}, {"looping link", ELOOP}};
  const char *const files[] = {"manuf.dat", "manuf1.idx", "products.dat", "phone1.idx"};
  std::string folder = fixture_catalogue();
  for (const Kind &kind : kinds) {
    for (const char *file : files) {
      std::string path = folder + file;
      ASSERT_EQ(rename(path.c_str(), (path + ".away").c_str()), 0);
      ASSERT_EQ(make_not_a_file(kind.name, path), 0) << kind.name << " " << file;
      use_catalogue(folder);
      Report_capture capture;
      {
        Database database;
        EXPECT_EQ(database.open_files(), -1) << kind.name << " " << file;
        std::vector<std::string> reports = Report_capture::reports();
        std::string dos_error = "\nDOS Error: " + std::to_string(kind.error);
        ASSERT_FALSE(reports.empty()) << kind.name << " " << file;
        EXPECT_NE(reports[0].find("Problem openinig"), std::string::npos) << reports[0];
        EXPECT_TRUE(reports[0].ends_with(dos_error))
            << kind.name << " " << file << ": " << reports[0];
      }
      std::string command = "rm -rf '" + path + "'";
      ASSERT_EQ(system(command.c_str()), 0);
      ASSERT_EQ(rename((path + ".away").c_str(), path.c_str()), 0);
    }
  }
}

// The lines of a report, each of which a message window shows whole.
static std::vector<std::string> report_lines(const std::string &report) {
  std::vector<std::string> lines;
  for (size_t at = 0;;) {
    size_t end = report.find('\n', at);
    lines.push_back(report.substr(at, end - at));
    if (end == std::string::npos)
      return lines;
    at = end + 1;
  }
}

constexpr size_t MESSAGE_LINE = 51; // what a message window's line holds

// A switch folder in the catalogue's folder is a replacement cut off (or
// under way): the nine files may be of two catalogues, so nothing opens,
// and the user is told the command that finishes it. Anything else under
// that name is none a build made: it is to be removed.
TEST(DatabaseOpenFiles, ACatalogueBeingReplacedOrItsSwitchNameTakenIsRefused) {
  struct Case {
    const char *what;
    int (*make)(const std::string &path);
    const char *report;  // in the message window, lines broken at blanks
    std::string failure; // after the folder's name
  };
  const Case cases[] = {
      {"switch folder", [](const std::string &path) { return mkdir(path.c_str(), 0700); },
       "Warning: Zorvik::open_files: Catalogue half\nreplaced: run zorvik-mkdb mend",
       " is half replaced: zorvik-mkdb mend "},
      {"plain file",
       [](const std::string &path) {
         write_bytes(path, "");
         return 0;
       },
       "Warning: Zorvik::open_files: Catalogue folder holds\na .zorvik-switch that is no switch "
       "folder:\nremove it",
       ".zorvik-switch is no switch folder (no build makes one of that kind): remove it"},
      {"link to a folder", [](const std::string &path) { return symlink("/tmp", path.c_str()); },
       "Warning: Zorvik::open_files: Catalogue folder holds\na .zorvik-switch that is no switch "
       "folder:\nremove it",
       ".zorvik-switch is no switch folder"},
  };
  std::string folder = fixture_catalogue();
  std::string switching = folder + CATALOGUE_SWITCH_FOLDER;
  for (const Case &c : cases) {
    ASSERT_EQ(c.make(switching), 0) << c.what;
    use_catalogue(folder);
    Report_capture capture;
    {
      Database database;
      EXPECT_EQ(database.open_files(), -1) << c.what;
      EXPECT_EQ(database.manufacturers.stream, nullptr) << c.what;
      ASSERT_EQ(Report_capture::reports().size(), 1u) << c.what;
      const std::string &report = Report_capture::reports()[0];
      EXPECT_EQ(report, c.report) << c.what;
      for (const std::string &line : report_lines(report))
        EXPECT_LE(line.size(), MESSAGE_LINE) << line;
      EXPECT_NE(database.failure.find(c.failure), std::string::npos) << database.failure;
      EXPECT_NE(database.failure.find(folder), std::string::npos) << database.failure;
    }
    ASSERT_EQ(system(("rm -r '" + switching + "'").c_str()), 0);
  }
  Database database;
  EXPECT_EQ(database.open_files(), 0);
}

// Looking for a switch folder that is not there fails, as it should: no
// warning after a good opening may show that failure as its cause.
TEST(DatabaseOpenFiles, AGoodOpeningLeavesNoErrno) {
  use_catalogue(fixture_catalogue());
  errno = 0;
  Database database;
  ASSERT_EQ(database.open_files(), 0);
  EXPECT_EQ(errno, 0) << strerror(errno);
}

// ------------------------------------------------------ DatabaseOneCatalogue

namespace {

std::string read_file(const std::string &path) {
  std::string bytes;
  FILE *file = fopen(path.c_str(), "rb");
  char block[4096];
  for (size_t got; file != nullptr && (got = fread(block, 1, sizeof block, file)) > 0;)
    bytes.append(block, got);
  if (file != nullptr)
    fclose(file);
  return bytes;
}

// Each of the nine files as one opening holds it, read through its own
// stream.
std::vector<std::string> opened_bytes(Database &database) {
  const File *files[] = {&database.manufacturers, &database.products, &database.phones,
                         &database.manuf1,        &database.manuf2,   &database.manuf3,
                         &database.prod1,         &database.prod2,    &database.phone1};
  std::vector<std::string> all;
  for (const File *file : files) {
    std::string bytes;
    char block[4096];
    int fd = file->stream != nullptr ? fileno(file->stream) : -1;
    for (ssize_t got; fd >= 0 && (got = pread(fd, block, sizeof block, bytes.size())) > 0;)
      bytes.append(block, static_cast<size_t>(got));
    all.push_back(bytes);
  }
  return all;
}

// The nine files of a folder, in the order of opened_bytes.
std::vector<std::string> folder_bytes(const std::string &folder) {
  std::vector<std::string> all;
  for (const char *name : catalogue_files)
    all.push_back(read_file(folder + name));
  return all;
}

// What the seam does when the opening has opened `replace_after` files.
size_t replace_after = 0;
std::function<void()> replace;

void replace_at_step(size_t opened) {
  if (opened == replace_after && replace) {
    replace();
    replace = nullptr; // once: the next try must see a folder at rest
  }
}

// Gives the folder the time of last change second n of 1970: what a
// reader holds against it differs from whatever time a change gives it
// next, on a clock of any grain.
void set_folder_time(const std::string &folder, int n) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {n, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

std::string manufacturers_csv(int count) {
  std::string csv = "code,name,address1,address2,address3,phone_800,phone_reg,phone_fax,"
                    "phone_bbs,phone_sup,company_type,comments\n";
  for (int i = 1; i <= count; i++)
    csv += std::to_string(i) + ",New Maker " + std::to_string(i) + ",,,,,,,,,SD,\n";
  return csv;
}

} // namespace

// Between any two of the nine opens the folder is replaced: exchanged with
// another by one rename, or built again by zorvik-mkdb (which exchanges the
// folders and removes the old files; where the folder also holds other
// files, it renames the nine in one by one). The opening gets the old
// catalogue whole or the new one whole, every time.
TEST(DatabaseOneCatalogue, AFolderReplacedBetweenAnyTwoOpensGivesOneCatalogueWhole) {
  namespace fs = std::filesystem;
  // The old catalogue (the fixture's nine files alone) and the new one (of
  // four manufacturers), each made once and copied for every case.
  std::string built = fixture_catalogue(manufacturers_csv(4),
                                        "manuf_code,name,platform,type,price,notes\n"
                                        "4,Kit,DOS,Cables,1.00,\n",
                                        "manuf_code,label,number\n");
  std::string base = built.substr(0, built.size() - 1);
  Catalogue newer;
  Diagnostics read;
  ASSERT_EQ(source_read(built + "csv", false, &newer, &read), 0);
  fs::remove_all(base + "_new");
  fs::rename(base, base + "_new");
  fs::remove_all(base + "_new/csv");
  std::string pristine = fixture_catalogue();
  fs::remove_all(pristine + "csv");
  fs::remove_all(base + "_old");
  fs::rename(base, base + "_old");
  std::vector<std::string> before = folder_bytes(base + "_old/"),
                           after = folder_bytes(base + "_new/");
  ASSERT_NE(before, after);
  std::string folder = base + "/", other = base + "_other";
  enum Way { exchanged, rebuilt, rebuilt_among_others };
  for (Way way : {exchanged, rebuilt, rebuilt_among_others}) {
    for (size_t step = 1; step < CATALOGUE_FILE_COUNT; step++) {
      std::string what = "way " + std::to_string(way) + ", after " + std::to_string(step);
      for (const std::string &copy : {base, other})
        fs::remove_all(copy);
      fs::copy(base + "_old", base);
      fs::copy(base + "_new", other);
      if (way == rebuilt_among_others)
        write_bytes(folder + "zorvik", "the program");
      set_folder_time(folder, 0); // long before the change, however coarse the clock
      replace_after = step;
      replace = [&] {
        if (way == exchanged) {
          ASSERT_EQ(renameat2(AT_FDCWD, base.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE), 0);
          return;
        }
        Diagnostics written;
        ASSERT_EQ(catalogue_write(newer, base, &written), 0);
      };
      catalogue_open_step = replace_at_step;
      use_catalogue(folder);
      Report_capture capture;
      Database database;
      EXPECT_EQ(database.open_files(), 0) << what << ": " << database.failure;
      catalogue_open_step = nullptr;
      EXPECT_TRUE(Report_capture::reports().empty())
          << what << ": " << Report_capture::reports()[0];
      std::vector<std::string> opened = opened_bytes(database);
      bool old_whole = opened == before, new_whole = opened == after;
      EXPECT_TRUE(old_whole || new_whole) << what;
      // An exchange leaves the files opened first where they were: the old
      // catalogue; a rebuild removes them, and the opening starts again.
      EXPECT_EQ(old_whole, way == exchanged) << what;
    }
  }
}

// A folder of other files whose nine files are replaced again at every try
// (a name in it changes while they are opened): after the last try the
// opening gives up and says so, in lines that break at blanks.
TEST(DatabaseOneCatalogue, AFolderChangedAtEveryTryIsRefused) {
  static std::string folder;
  folder = fixture_catalogue(); // its sources' folder in it: other files
  static int changes;
  changes = 0;
  catalogue_open_step = [](size_t opened) {
    if (opened != 4)
      return;
    changes++;
    write_bytes(folder + "another " + std::to_string(changes), ""); // a name added
    set_folder_time(folder, changes); // each change its own time, however coarse the clock
  };
  use_catalogue(folder);
  Report_capture capture;
  Database database;
  EXPECT_EQ(database.open_files(), -1);
  catalogue_open_step = nullptr;
  EXPECT_EQ(changes, CATALOGUE_OPEN_TRIES);
  ASSERT_EQ(Report_capture::reports().size(), 1u);
  const std::string &report = Report_capture::reports()[0];
  EXPECT_EQ(report, "Warning: Zorvik::open_files: Catalogue replaced\nwhile it was opened: start "
                    "again");
  for (const std::string &line : report_lines(report))
    EXPECT_LE(line.size(), MESSAGE_LINE) << line;
  EXPECT_NE(database.failure.find("was replaced again at every try"), std::string::npos)
      << database.failure;
  EXPECT_EQ(database.manufacturers.stream, nullptr) << "nothing is left open";
  Database again;
  EXPECT_EQ(again.open_files(), 0) << "a folder at rest opens";
}

// ------------------------------------------------------------ DatabaseDamage

// One case per kind of damage, each made from the fixture's files: the
// catalogue opens, with one warning (no system error: none failed) that
// names the first index whose count is not its data file's, in lines a
// message window shows whole, and the same in damage for zorvik-find.
TEST(DatabaseDamage, AnIndexThatListsAnotherCountThanItsDataFileIsTold) {
  struct Case {
    const char *what;
    void (*apply)(const std::string &folder);
    const char *index, *data;
    int entries;
    long records;
  };
  const Case cases[] = {
      {"manuf.dat one byte short",
       [](const std::string &f) {
         ASSERT_EQ(truncate((f + "manuf.dat").c_str(), 9 * MANUF_RECORD_SIZE - 1), 0);
       },
       "manuf1.idx", "manuf.dat", 9, 8},
      {"manuf1.idx and prod2.idx swapped",
       [](const std::string &f) {
         ASSERT_EQ(renameat2(AT_FDCWD, (f + "manuf1.idx").c_str(), AT_FDCWD,
                             (f + "prod2.idx").c_str(), RENAME_EXCHANGE),
                   0);
       },
       "manuf1.idx", "manuf.dat", 7, 9},
      {"products.dat cut to three",
       [](const std::string &f) {
         ASSERT_EQ(truncate((f + "products.dat").c_str(), 3 * PRODUCT_RECORD_SIZE), 0);
       },
       "prod1.idx", "products.dat", 7, 3},
      {"phone1.idx with an entry more",
       [](const std::string &f) {
         std::string bytes = read_file(f + "phone1.idx");
         write_bytes(f + "phone1.idx", bytes + le32(1) + le32(20));
       },
       "phone1.idx", "phones.dat", 4, 3},
      {"manuf2.idx of no entries",
       [](const std::string &f) { write_bytes(f + "manuf2.idx", le32(10)); }, "manuf2.idx",
       "manuf.dat", 0, 9},
  };
  for (const Case &c : cases) {
    std::string folder = fixture_catalogue();
    c.apply(folder);
    use_catalogue(folder);
    Report_capture capture;
    Database database;
    errno = 0;
    EXPECT_EQ(database.open_files(), 0) << c.what;
    std::string counts = std::string(c.index) + ": " + std::to_string(c.entries) + " entries\n" +
                         c.data + ": " + std::to_string(c.records) + " records\n";
    ASSERT_EQ(Report_capture::reports().size(), 1u) << c.what;
    const std::string &report = Report_capture::reports()[0];
    EXPECT_EQ(report, "Warning: Zorvik::open_files: Catalogue damaged:\n" + counts +
                          "zorvik-mkdb check tells more")
        << c.what;
    for (const std::string &line : report_lines(report))
      EXPECT_LE(line.size(), MESSAGE_LINE) << line;
    EXPECT_EQ(database.damage, folder + c.index + " has " + std::to_string(c.entries) +
                                   " entries for the " + std::to_string(c.records) +
                                   " records of " + folder + c.data +
                                   ": the catalogue is damaged; zorvik-mkdb check " + folder +
                                   " tells more, a new build mends it")
        << c.what;
  }
  use_catalogue(fixture_catalogue());
  Report_capture capture;
  Database sound;
  EXPECT_EQ(sound.open_files(), 0);
  EXPECT_TRUE(sound.damage.empty()) << sound.damage;
  EXPECT_TRUE(Report_capture::reports().empty());
}
