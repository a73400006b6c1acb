// Data files.
// Suite: DfileFolder - the boundaries of a data file (empty, partial trailing
// record, record 0, negative and huge numbers), opening from the program's
// directory only, bad record sizes, names of any length, and record reads
// (clearing and terminator forcing, size mismatch).
#include "db/dfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

#include "db/links.h"
#include "tests/helpers.h"

// Records of record_size bytes, record n filled with the byte 'A' + n - 1,
// then tail extra bytes.
static std::string records(int n, int record_size, int tail) {
  std::string bytes;
  for (int i = 0; i < n; i++)
    bytes += std::string(record_size, static_cast<char>('A' + i));
  return bytes + std::string(tail, 'z');
}

struct DfileFolder : testing::Test {
  void SetUp() override {
    folder = test_folder();
    ASSERT_EQ(data_directory_set(folder.c_str()), 0);
  }
  std::string folder;
};

TEST_F(DfileFolder, RecordBoundaries) {
  write_bytes(folder + "manuf.dat", records(5, 306, 100));
  write_bytes(folder + "empty.dat", "");
  Dfile manuf, empty;
  ASSERT_EQ(manuf.open("manuf", 306), 0);
  ASSERT_EQ(empty.open("empty", 306), 0);
  struct Case {
    Dfile *file;
    int32_t n;
    int16_t result;
    char fill;
  };
  const Case cases[] = {
      {&manuf, 1, 0, 'A'},        {&manuf, 5, 0, 'E'}, {&manuf, 6, -1, 0},
      {&manuf, 0, -1, 0},         {&manuf, -1, -1, 0}, {&manuf, INT32_MIN, -1, 0},
      {&manuf, INT32_MAX, -1, 0}, {&manuf, 3, 0, 'C'}, {&empty, 1, -1, 0},
      {&empty, 0, -1, 0},
  };
  for (const Case &c : cases) {
    unsigned char buffer[306];
    EXPECT_EQ(c.file->read(c.n, buffer), c.result) << "record " << c.n;
    if (c.result == 0) {
      EXPECT_EQ(buffer[0], c.fill);
      EXPECT_EQ(buffer[305], c.fill);
    }
  }
}

TEST_F(DfileFolder, ClosedFileReadsNothing) {
  Dfile closed;
  unsigned char buffer[8];
  EXPECT_EQ(closed.read(1, buffer), -1);
  EXPECT_EQ(closed.reads, 0);
}

TEST_F(DfileFolder, OpensOnlyFromTheProgramsDirectory) {
  std::string elsewhere = test_folder() + "cwd/";
  ASSERT_EQ(system(("mkdir -p '" + elsewhere + "'").c_str()), 0);
  write_bytes(elsewhere + "phones.dat", records(1, 46, 0));
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(elsewhere.c_str()), 0);
  Dfile phones;
  errno = 0;
  EXPECT_EQ(phones.open("phones", 46), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(phones.stream, nullptr);
  EXPECT_EQ(std::string(data_path), folder + "phones.dat");
  ASSERT_EQ(chdir(saved), 0);
}

TEST_F(DfileFolder, BadRecordSizesAreRefused) {
  write_bytes(folder + "products.dat", records(2, 137, 0));
  for (int32_t size : {0, -1, 65536}) {
    Dfile file;
    EXPECT_EQ(file.open("products", size), -1) << size;
    unsigned char buffer[16];
    EXPECT_EQ(file.read(1, buffer), -1) << size;
  }
  Dfile largest;
  EXPECT_EQ(largest.open("products", 65535), 0);
}

TEST_F(DfileFolder, NamesOfAnyLength) {
  // A folder whose name is longer than any fixed buffer of old: each part
  // within the system's limit for one name, the whole far beyond 80.
  std::string deep = folder;
  for (int part = 0; part < 6; part++)
    deep += std::string(200, static_cast<char>('a' + part)) + "/";
  ASSERT_EQ(system(("mkdir -p '" + deep + "'").c_str()), 0);
  write_bytes(deep + "phones.dat", records(2, 46, 0));
  ASSERT_EQ(data_directory_set(deep.c_str()), 0);
  Dfile phones;
  EXPECT_EQ(phones.open("phones", 46), 0);
  unsigned char buffer[46];
  EXPECT_EQ(phones.read(2, buffer), 0);
  EXPECT_EQ(buffer[0], 'B');
  // Longer than the system takes: the name is built whole and the system
  // refuses it, with its own reason.
  std::string long_name(PATH_MAX, 'n');
  EXPECT_EQ(std::string(data_path_build(long_name.c_str(), ".dat")), deep + long_name + ".dat");
  Dfile file;
  errno = 0;
  EXPECT_EQ(file.open(long_name.c_str(), 46), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(file.stream, nullptr);
  std::string long_directory(2 * PATH_MAX, 'd');
  EXPECT_EQ(data_directory_set(long_directory.c_str()), 0);
  EXPECT_EQ(program_directory, long_directory + "/");
  // Nothing to read from: refused, the directory kept.
  EXPECT_EQ(data_directory_set(""), -1);
  EXPECT_EQ(data_directory_set(nullptr), -1);
  EXPECT_EQ(program_directory, long_directory + "/") << "a refused directory changes nothing";
  EXPECT_EQ(data_directory_set("/no/slash"), 0);
  EXPECT_EQ(program_directory, "/no/slash/");
}

TEST_F(DfileFolder, RecordReadForcesTerminators) {
  Manuf_record full;
  memset(&full, 'N', sizeof full);
  full.code = 7;
  write_bytes(folder + "manuf.dat", std::string(reinterpret_cast<char *>(&full), sizeof full));
  Dfile manuf;
  ASSERT_EQ(manuf.open("manuf", MANUF_RECORD_SIZE), 0);
  Manuf_record record;
  ASSERT_EQ(records_read(manuf, 1, record), 0);
  EXPECT_EQ(record.code, 7);
  EXPECT_EQ(strlen(record.name), 50u);
  EXPECT_EQ(strlen(record.comments), 50u);
  memset(&record, 'x', sizeof record);
  EXPECT_EQ(records_read(manuf, 2, record), -1);
  EXPECT_EQ(record.code, 0) << "an unreadable record is cleared";
  EXPECT_EQ(record.name[0], '\0');
  Product_record product;
  EXPECT_EQ(records_read(manuf, 1, product), -1) << "record size of another file";
}
