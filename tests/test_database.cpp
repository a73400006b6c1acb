// Opening the catalogue's nine files.
// Groups: OpenFiles (all present; each missing file stops the opening at
// its step with its warnings, the files before it staying open).
#include "app/shell/database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/catalogue_fixture.h"

TEST(OpenFiles, AllPresent) {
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

TEST(OpenFiles, EachMissingFileStopsAtItsStep) {
  const std::string index_warning = "Warning: Index::open: Problem openinig index file\nDOS Error: 2";
  struct Case { const char *file; std::vector<std::string> reports; int opened_before; };
  const Case cases[] = {
      {"manuf.dat", {"Warning: Zorvik::open_files: Problem openinig manufacturers database\nDOS Error: 2"}, 0},
      {"manuf1.idx", {index_warning, "Warning: Zorvik::open_files: Problem openinig manifacturers alpha index"}, 1},
      {"manuf2.idx", {index_warning, "Warning: Zorvik::open_files: Problem openinig manifacturers alpha index"}, 2},
      {"manuf3.idx", {index_warning, "Warning: Zorvik::open_files: Problem openinig manifacturers alpha index"}, 3},
      {"products.dat", {"Warning: Zorvik::open_files: Problem openinig product database\nDOS Error: 2"}, 4},
      {"prod1.idx", {index_warning, "Warning: Zorvik::open_files: Problem openinig product index 1"}, 5},
      {"prod2.idx", {index_warning, "Warning: Zorvik::open_files: Problem openinig product index 2"}, 6},
      {"phones.dat", {"Warning: Zorvik::open_files: Problem openinig phones database\nDOS Error: 2"}, 7},
      {"phone1.idx", {index_warning, "Warning: Zorvik::open_files: Problem openinig phones index"}, 8},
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
      const File *files[] = {&database.manufacturers, &database.manuf1, &database.manuf2,
                             &database.manuf3, &database.products, &database.prod1,
                             &database.prod2, &database.phones, &database.phone1};
      for (int i = 0; i < 9; i++)
        EXPECT_EQ(files[i]->stream != nullptr, i < c.opened_before) << c.file << " file " << i;
    }
    ASSERT_EQ(rename((missing + ".away").c_str(), missing.c_str()), 0);
  }
}
