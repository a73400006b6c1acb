// Opening the catalogue's nine files.
// Suite: DatabaseOpenFiles - all present; each missing file stops the opening
// at its step with its warnings, the files before it staying open; a file of
// any other kind in its place is refused at once, never read or waited on; a
// half-replaced catalogue is refused.
#include "db/database.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "db/switch.h"
#include "tests/catalogue_fixture.h"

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

// A switch folder in the catalogue's folder is a replacement cut off (or
// under way): the nine files may be of two catalogues, so nothing opens,
// and the user is told the command that finishes it.
TEST(DatabaseOpenFiles, AHalfReplacedCatalogueIsRefused) {
  std::string folder = fixture_catalogue();
  std::string switching = folder + CATALOGUE_SWITCH_FOLDER;
  ASSERT_EQ(mkdir(switching.c_str(), 0700), 0);
  use_catalogue(folder);
  Report_capture capture;
  {
    Database database;
    EXPECT_EQ(database.open_files(), -1);
    EXPECT_EQ(database.manufacturers.stream, nullptr);
    ASSERT_EQ(Report_capture::reports().size(), 1u);
    EXPECT_NE(Report_capture::reports()[0].find("half replaced: run zorvik-mkdb mend"),
              std::string::npos)
        << Report_capture::reports()[0];
    EXPECT_NE(database.failure.find("zorvik-mkdb mend " + folder), std::string::npos)
        << database.failure;
  }
  ASSERT_EQ(rmdir(switching.c_str()), 0);
  Database database;
  EXPECT_EQ(database.open_files(), 0);
}
