// The catalogue builder, zorvik-mkdb.
//
// Suites:
//   MkdbCp437     - every byte survives CP437 -> UTF-8 -> CP437; accents dropped
//                   where it lacks a letter; what becomes '?'; the examples
//                   README and the manual page give
//   MkdbCsvRead   - quoting, line ends, positions and malformed input
//   MkdbCatalogue - build: build -> dump -> build round trip, keys and their
//                   order, columns in any order, cut texts, --strict; bad
//                   input: each faulty source gives its error and leaves the
//                   old catalogue (and nothing else) in the output folder;
//                   check: a good catalogue passes; damaged copies give
//                   their problem, in any window of records; codes outside 1
//                   to 999999 fail; manuf2 of another key layout passes with
//                   a note; synthetic: invented catalogues: consistent,
//                   counted, the same every time, varied, and capped at the
//                   largest six-digit code; not a file: FIFOs, folders,
//                   devices, sockets and bad links in place of a source or a
//                   catalogue file are refused, never read or waited on;
//                   bounded: endless and oversized sources and catalogues
//                   cost bounded memory; check and dump under a capped
//                   address space; dump: a damaged catalogue's dump says
//                   what was lost and writes partial files; dump then build
//                   gives the same files at 20,000; faults: a disk that
//                   fills at any byte, INT/TERM at each step of the swap,
//                   and SIGKILL at each step of either replacement leave the
//                   old catalogue or the new one whole, or one half replaced
//                   that is refused and mended; the next build removes what
//                   a killed one left; mount points, odd links and deep
//                   parents as OUT_DIR; dump never writes through a link;
//                   identity: a mid-size synthetic catalogue is byte for
//                   byte what it was
//   MkdbSample    - the bundled sample builds strictly and shows every feature;
//                   the program's own readers find every link in it
//   MkdbCommand   - exit statuses of the program itself
#include <gtest/gtest.h>

#include <atomic>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "db/columns.h"
#include "db/cp437.h"
#include "db/links.h"
#include "db/switch.h"
#include "tests/diagnostics_text.h"
#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/csv.h"
#include "tools/mkdb/out_file.h"

namespace fs = std::filesystem;

// Every unlink the test program makes, by path: a file the builder made and
// removed again shows here.
static std::vector<std::string> unlinks_seen;

extern "C" int unlink(const char *path) {
  unlinks_seen.emplace_back(path);
  static auto real = reinterpret_cast<int (*)(const char *)>(dlsym(RTLD_NEXT, "unlink"));
  return real(path);
}

namespace {

// The nine files of a catalogue: three of records and six indexes over them. catalogue_bytes reads
// all nine, so comparing two of its maps compares two whole catalogues; a file missing from this
// list would go uncompared in every test that does so.
const char *const catalogue_files[] = {"manuf.dat",  "products.dat", "phones.dat",
                                       "manuf1.idx", "manuf2.idx",   "manuf3.idx",
                                       "prod1.idx",  "prod2.idx",    "phone1.idx"};

// Reads in binary, so CR, NUL and high bytes come back as they are. A file that cannot be opened
// gives an empty string, the same as an empty file, so tests to which the difference matters ask
// fs::exists as well.
std::string read_all(const fs::path &path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// An existing file is emptied first and a missing one is made. The stream closes when the function
// returns, so the bytes can be read back straight after. Opening follows a symbolic link, so a
// link at path has its target written.
void write_all(const fs::path &path, const std::string &bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

// Counts the direct entries, hidden ones too, without going into subfolders. The directory
// iterator leaves out only "." and "..", so a working folder left under a hidden name raises the
// count.
size_t entries_in(const fs::path &dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// ------------------------------------------------------------ MkdbCp437

TEST(MkdbCp437, EveryByteRoundTrips) {
  // Starts at 1 because byte 0 ends the text for cp437_to_utf8, as ToUtf8StopsAtTheTerminator
  // shows. The control codes below 32 come through because they become glyphs: byte 1 turns into
  // U+263A and back into 1, where a plain U+0001 in the input would become '?'.
  for (int b = 1; b < 256; b++) {
    std::string byte(1, static_cast<char>(b));
    int unmapped = 0;
    EXPECT_EQ(cp437_from_utf8(cp437_to_utf8(byte), &unmapped), byte) << "byte " << b;
    EXPECT_EQ(unmapped, 0) << "byte " << b;
  }
}

TEST(MkdbCp437, ConvertsFromUtf8) {
  struct Case {
    const char *utf8;
    const char *cp437;
    int unmapped;
  };
  // Some literals are split in two because a hex escape takes every hex digit after it: "\xff"
  // followed directly by b would be read as one longer escape.
  const Case cases[] = {
      {"plain ASCII", "plain ASCII", 0},
      {"Caf\u00e9 M\u00fcller", "Caf\x82 M\x81ller", 0},
      {"\u2502\u2500\u253c", "\xb3\xc4\xc5", 0}, // frame lines
      {"\u263a\u25d9\u00a0", "\x01\x0a\xff", 0}, // glyphs of low bytes, NBSP
      {"5\u20ac price", "5? price", 1},          // euro sign: no form
      // a word with a letter code page 437 lacks loses all its accents; the
      // words beside it keep theirs
      {"\u0141\u00f3d\u017a", "Lodz", 0},
      {"M\u00fcller \u0141\u00f3d\u017a caf\u00e9", "M\x81ller Lodz caf\x82", 0},
      {"\u00e9-\u0141\u00f3", "\x82-Lo", 0}, // a hyphen ends a word
      {"\u0152uvre \u00c5s \u1ec7 \u0133", "OEuvre \x8fs e ij", 0},
      {"\u201cQ\u201d \u2013 \u00ae\u2122", "\"Q\" - (R)(TM)", 0},
      {"\u4e2d\u0416", "??", 2}, // other scripts
      {"\U0001F600!", "?!", 1},  // four-byte form
      {"a\xff"
       "b",
       "a?b", 1},                 // not UTF-8 at all
      {"\xc3", "?", 1},           // truncated sequence
      {"\xc0\xaf", "??", 2},      // overlong '/'
      {"\xed\xa0\x80", "???", 3}, // surrogate
      {"one\r\ntwo\nthree\rfour\tfive", "one two three four five", 0},
      {"nul\x01"
       "x",
       "nul?x", 1}, // control character
  };
  for (const Case &c : cases) {
    int unmapped = 0;
    EXPECT_EQ(cp437_from_utf8(c.utf8, &unmapped), c.cp437) << c.utf8;
    EXPECT_EQ(unmapped, c.unmapped) << c.utf8;
  }
}

// A text of a manual page with its \[uXXXX] escapes (all below U+0800
// here) written as the UTF-8 characters they stand for.
std::string groff_unescaped(const std::string &text) {
  std::string plain;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, 3, "\\[u") != 0 || text.size() < at + 8 || text[at + 7] != ']') {
      plain += text[at++];
      continue;
    }
    unsigned long c = std::stoul(text.substr(at + 3, 4), nullptr, 16);
    if (c < 0x80) {
      plain += static_cast<char>(c);
    } else {
      plain += static_cast<char>(0xC0 | c >> 6);
      plain += static_cast<char>(0x80 | (c & 0x3F));
    }
    at += 8;
  }
  return plain;
}

// The README's and the manual page's examples of a text as it is stored
// ("X" becomes "Y") are what the conversion makes of X.
TEST(MkdbCp437, TheDocumentedExamplesHold) {
  size_t examples = 0;
  for (const char *file : {"README.md", "man/zorvik-mkdb.1.in"}) {
    std::string text = groff_unescaped(read_all(fs::path(ZORVIK_SOURCE_DIR) / file));
    const std::string said = "\" becomes \"";
    for (size_t at = text.find(said); at != std::string::npos; at = text.find(said, at + 1)) {
      size_t from = text.rfind('"', at - 1) + 1, to = text.find('"', at + said.size());
      std::string typed = text.substr(from, at - from);
      std::string stored = text.substr(at + said.size(), to - at - said.size());
      int unmapped = 0;
      EXPECT_EQ(cp437_to_utf8(cp437_from_utf8(typed, &unmapped)), stored) << file << ": " << typed;
      examples++;
    }
  }
  EXPECT_GE(examples, 3u);
}

TEST(MkdbCp437, ToUtf8StopsAtTheTerminator) {
  // The length 8 is passed because a string_view made from the pointer alone would itself end at
  // the NUL, and the conversion's own stop would go untested. The bytes are 82, t, E9, NUL and
  // "junk"; the first three become é, t and Θ.
  EXPECT_EQ(cp437_to_utf8(std::string_view("\x82t\xe9\0junk", 8)), "\u00e9t\u0398");
}

// ------------------------------------------------------------ MkdbCsvRead

using Rows = std::vector<std::vector<std::string>>;

// Keeps the field texts and drops the line and column of each, so that whole files can be compared
// with a nested literal. The positions have their own test.
Rows texts(const std::vector<Csv_record> &records) {
  Rows rows;
  for (const Csv_record &r : records) {
    rows.emplace_back();
    for (const Csv_field &f : r.fields)
      rows.back().push_back(f.text);
  }
  return rows;
}

TEST(MkdbCsvRead, ReadsWellFormedFiles) {
  struct Case {
    const char *input;
    Rows rows;
  };
  // An empty line gives no record, but a line holding just a pair of quotes gives one record with
  // one empty field, and ",," gives three. Line breaks inside quotes are kept byte for byte, CR
  // included, while CR, LF and CRLF outside quotes each end a record.
  const Case cases[] = {
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}}, // no final line end
      {"a\rb\r", {{"a"}, {"b"}}},             // CR alone
      {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},
      {"\"two\r\nlines\",z\n", {{"two\r\nlines", "z"}}},
      {",,\n", {{"", "", ""}}},
      {"\"\"\n", {{""}}},
      {"a\n\n\r\nb\n", {{"a"}, {"b"}}},        // empty lines skipped
      {"\xEF\xBB\xBFh1,h2\n", {{"h1", "h2"}}}, // byte order mark
      {"", {}},
  };
  for (const Case &c : cases) {
    std::vector<Csv_record> records;
    Csv_error error{};
    ASSERT_EQ(csv_read(c.input, &records, &error), 0) << c.input << ": " << error.message;
    EXPECT_EQ(texts(records), c.rows) << c.input;
  }
}

TEST(MkdbCsvRead, RemembersWhereEachFieldStarts) {
  std::vector<Csv_record> records;
  Csv_error error{};
  ASSERT_EQ(csv_read("h\n\"multi\nline\",\u00e9\u00e9,x\nlast", &records, &error), 0);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].line, 2);
  const std::vector<Csv_field> &f = records[1].fields;
  EXPECT_EQ(f[0].line, 2);
  EXPECT_EQ(f[0].column, 1);
  EXPECT_EQ(f[1].line, 3); // after the quoted line break
  EXPECT_EQ(f[1].column, 7);
  EXPECT_EQ(f[2].column, 10); // two-byte characters count once
  EXPECT_EQ(records[2].line, 4);
}

TEST(MkdbCsvRead, ReportsMalformedInput) {
  struct Case {
    const char *input;
    int line;
    int column;
    const char *message;
  };
  const Case cases[] = {
      {"a\n\"open,b\nc\n", 2, 1, "unterminated quoted field"},
      {"a,\"q\"x\n", 1, 6, "text after the closing quote"},
      {"a\nb,c\"d\n", 2, 4, "quote inside an unquoted field"},
      {"\"", 1, 1, "unterminated quoted field"},
  };
  for (const Case &c : cases) {
    std::vector<Csv_record> records;
    Csv_error error{};
    ASSERT_EQ(csv_read(c.input, &records, &error), -1) << c.input;
    EXPECT_EQ(error.line, c.line) << c.input;
    EXPECT_EQ(error.column, c.column) << c.input;
    EXPECT_EQ(error.message, c.message) << c.input;
  }
}

// One case for each of the bounds on a field, on the number of fields and on a whole record. Every
// input is built so that it breaks a single bound and the message can come from nowhere else.
TEST(MkdbCsvRead, RefusesFieldsAndRecordsPastTheirBounds) {
  struct Case {
    std::string input;
    long line;
    int column;
    const char *message;
  };
  const std::string wide(CSV_FIELD_BYTES_MAX, 'x');
  std::string many_fields, long_record;
  // Counts to CSV_FIELDS_MAX inclusive, so 65 fields are written and the comma after the last
  // opens one more. Each takes two columns, so the 65th, the first past the bound of 64, starts at
  // 2 * 64 + 1 = 129, the column the case expects.
  for (size_t f = 0; f <= CSV_FIELDS_MAX; f++)
    many_fields += "a,";
  // Every field is exactly at its bound and there are just as many as allowed, so neither of those
  // checks can fire. The texts alone make 64 * 1024 = 65536 bytes, and the 63 commas push the
  // record past its bound.
  for (size_t f = 0; f < CSV_FIELDS_MAX; f++)
    long_record += (f ? "," : "") + wide;
  const Case cases[] = {
      {"h\n" + wide + "x\n", 2, 1, "field longer than 1024 bytes"},
      {"h\nok,\"" + std::string(600, 'q') + "\n" + std::string(600, 'q') + "\"\n", 2, 4,
       "field longer than 1024 bytes"},
      {many_fields + "\n", 1, 129, "more than 64 fields"},
      {"h\n" + long_record + "\n", 2, 1, "record longer than 65536 bytes"},
  };
  for (const Case &c : cases) {
    std::vector<Csv_record> records;
    Csv_error error{};
    ASSERT_EQ(csv_read(c.input, &records, &error), -1) << c.message;
    EXPECT_EQ(error.line, c.line) << c.message;
    EXPECT_EQ(error.column, c.column) << c.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
  }
  std::vector<Csv_record> records;
  Csv_error error{};
  // A field of exactly 1024 bytes must be read. Without this check, a reader that refused one byte
  // too early would still satisfy all the cases above.
  EXPECT_EQ(csv_read("h\n" + wide + "\n", &records, &error), 0) << "the bound itself is allowed";
}

// Malformed UTF-8 does not stop the reader; it remembers the first such byte and goes on giving
// records. Hence the test drains the input before asking, and a line of 0 means that nothing was
// found.
TEST(MkdbCsvRead, NotesTheFirstByteThatIsNotUtf8) {
  struct Case {
    const char *input;
    long line;
    int column;
    unsigned char byte;
  };
  // Columns count characters up to the bad byte: in "Caf" followed by E9 it is the fourth. For a
  // sequence cut short by the end of the file the lead byte is named, so E2 at column 4 rather
  // than the place where the input stops.
  const Case cases[] = {
      {"name\nCaf\xe9 M\xfcller\n", 2, 4, 0xE9}, // Latin-1
      {"a,b\n\u00e9,\xc0\xaf\n", 2, 3, 0xC0},    // overlong form
      {"a\n\xed\xa0\x80\n", 2, 1, 0xED},         // surrogate
      {"a\nok\x80\n", 2, 3, 0x80},               // stray continuation byte
      {"a\nend\xe2\x82", 2, 4, 0xE2},            // cut at the end of the file
      {"\u00e9\u20ac\U0001F600\n", 0, 0, 0},     // all well-formed
  };
  for (const Case &c : cases) {
    Csv_reader reader{std::string_view(c.input)};
    Csv_record record;
    Csv_error error{};
    // The loop has no body because the records do not matter here, just the position the reader
    // has noted by the time next stops returning 1.
    while (reader.next(&record, &error) == 1) {}
    EXPECT_EQ(reader.first_bad_utf8().line, c.line) << c.input;
    EXPECT_EQ(reader.first_bad_utf8().column, c.column) << c.input;
    EXPECT_EQ(reader.first_bad_utf8().byte, c.byte) << c.input;
  }
}

// Records that cross the blocks a stream is read in come out whole.
TEST(MkdbCsvRead, StreamsALargeFileInBlocks) {
  FILE *file = tmpfile();
  ASSERT_NE(file, nullptr);
  const int rows = 50000;
  // Each row has a line break inside its second field and a last field of 0 to 36 letters. The
  // changing length moves the rows against the block boundaries, so the cuts fall in different
  // parts of a record: in a number, inside quotes, or between CR and LF.
  for (int r = 0; r < rows; r++)
    fprintf(file, "%d,\"row\n%d\",%s\r\n", r, r, std::string(r % 37, 'z').c_str());
  rewind(file);
  Csv_reader reader(file);
  Csv_record record;
  Csv_error error{};
  int r = 0;
  for (; reader.next(&record, &error) == 1; r++) {
    ASSERT_EQ(record.fields.size(), 3u) << r;
    ASSERT_EQ(record.fields[0].text, std::to_string(r));
    ASSERT_EQ(record.fields[1].text, "row\n" + std::to_string(r));
    ASSERT_EQ(record.fields[2].text.size(), static_cast<size_t>(r % 37));
    ASSERT_EQ(record.line, 1 + 2L * r);
  }
  EXPECT_EQ(r, rows);
  // The loop ends on anything other than 1, which a read error would also cause. The count of rows
  // and this flag together show that the end of the file was what ended it.
  EXPECT_FALSE(reader.read_failed());
  fclose(file);
}

TEST(MkdbCsvRead, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const char *text;
    const char *field;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"x\"", "\"say \"\"x\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(columns_csv_quote(c.text), c.field);
    std::vector<Csv_record> records;
    Csv_error error{};
    // The empty text is left out of the reading back: it is written as nothing at all, and an
    // empty input gives no record, so the at(0) below would throw.
    if (*c.text) {
      ASSERT_EQ(csv_read(columns_csv_quote(c.text), &records, &error), 0);
      EXPECT_EQ(records.at(0).fields.at(0).text, c.text);
    }
  }
}

// ---------------------------------------------------------------- fixtures

const char manuf_header[] =
    "code,name,address1,address2,address3,phone_800,phone_reg,phone_fax,phone_bbs,"
    "phone_sup,company_type,comments\n";
const char product_header[] = "manuf_code,name,platform,type,price,notes\n";
const char phone_header[] = "manuf_code,label,number\n";

// A small valid source: three manufacturers (codes 7, 17 and 3, listed out of
// order), products of 7 and 17 whose names sort differently from their rows.
struct Source {
  // The rows fix the record numbers the tests rely on, counted from 1 in file order: Zeta Works is
  // 1 with code 17, alpha soft 2 with code 7, Mid Co 3 with code 3. Mid Co has neither products
  // nor phones.
  std::string manufs = std::string(manuf_header) +
                       "17,Zeta Works,1 Road,,\"Town, ST\",(800) 555-0101,,,,,MA,\n"
                       "7,alpha soft,2 Lane,Suite 5,,,(503) 555-0102,(503) 555-0103,,,SD,"
                       "\"Says \"\"hi\"\"\"\n"
                       "3,Mid Co,3 Way,,,,,,,,SV,No products\n";
  // Records 1 to 4 are Widget, Writer 2, Calc and 3D Thing. Both manufacturers have their products
  // out of name order, and one name starts with a digit, so a wrong sort shows in both product
  // indexes.
  std::string products = std::string(product_header) +
                         "17,Widget,PC,Hardware,100000.00,\n"
                         "7,Writer 2,DOS,Word Processor,99.95,\"Two, notes\"\n"
                         "7,Calc,WIN,Spreadsheet,5,\n"
                         "17,3D Thing,MAC,Graphics,12.50,\n";
  // Two phones of manufacturer 7 stand on either side of one of 17. In phone1 they have to come
  // together as records 1 and 3, still in that order, before record 2.
  std::string phones = std::string(phone_header) + "7,Sales,(503) 555-0110\n"
                                                   "17,Europe,(206) 555-0111\n"
                                                   "7,Support,(503) 555-0112\n";
};

// Gives each test a folder of its own with src for the CSV files and out for the catalogue. SetUp
// makes src but not out, so root has one entry before the first build and two after it; the tests
// for leftovers count on exactly that.
class MkdbCatalogue : public ::testing::Test {
protected:
  fs::path root;
  fs::path src;
  fs::path out;

  void SetUp() override {
    // mkdtemp writes the unique name over the six X's in place, so it needs a writable buffer, and
    // name holds the real path afterwards.
    std::string name = (fs::temp_directory_path() / "test_mkdb-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    root = name;
    src = root / "src";
    out = root / "out";
    fs::create_directories(src);
  }
  void TearDown() override { fs::remove_all(root); }

  // Also makes the folder, so the same call can prepare other sources than src. Files already
  // there are overwritten, and no other file in the folder is touched.
  void write_source(const Source &s, const fs::path &dir) {
    fs::create_directories(dir);
    write_all(dir / "manufacturers.csv", s.manufs);
    write_all(dir / "products.csv", s.products);
    write_all(dir / "phones.csv", s.phones);
  }

  // Runs both halves of a build as the tests need it: CSV files into a Catalogue, then the
  // Catalogue into out. A source that cannot be read returns before the writer is called. Messages
  // are added to d, so a Diagnostics shared by several builds holds them all.
  int build(const Source &s, Diagnostics *d, bool strict = false) {
    write_source(s, src);
    Catalogue c;
    if (source_read(src.string(), strict, &c, d) < 0)
      return -1;
    return catalogue_write(c, out.string(), d);
  }

  // A missing file is entered as an empty string. Since the map is keyed by file name, a
  // difference in a failed comparison can be put down to one file.
  std::map<std::string, std::string> catalogue_bytes(const fs::path &dir) {
    std::map<std::string, std::string> bytes;
    for (const char *file : catalogue_files)
      bytes[file] = read_all(dir / file);
    return bytes;
  }

  // Entries of an index file of out: (record number, key) in file order.
  std::vector<std::pair<int32_t, std::string>> entries(const char *file) {
    // An index starts with its key size in 4 bytes; entries of a 4-byte record number and the key
    // follow. With keys of 50 bytes the entries are 54 apart, at 4, 58, 112 and so on. The loop
    // stops before a partial entry, and the keys come back with their NUL padding.
    std::string bytes = read_all(out / file);
    auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    int32_t size = records_key_number(data);
    std::vector<std::pair<int32_t, std::string>> list;
    for (size_t at = 4; at + size + 4 <= bytes.size(); at += size + 4)
      list.emplace_back(records_key_number(data + at), bytes.substr(at + 4, size));
    return list;
  }
};

// Cuts a padded key at its first NUL. A key that fills its whole width has none, and find then
// gives npos, which makes substr return the key unchanged.
std::string text_key(const std::string &key) { return key.substr(0, key.find('\0')); }

// ---------------------------------------------------------------- build

TEST_F(MkdbCatalogue, BuildDumpBuildGivesTheSameFiles) {
  Diagnostics d;
  // One Diagnostics goes through all four steps, so the final count of 0 warnings covers the first
  // build, the load, the dump and the build from the dump together.
  ASSERT_EQ(build(Source{}, &d), 0) << all_messages(d);
  Catalogue loaded;
  ASSERT_EQ(catalogue_load(out.string(), &loaded, &d), 0) << all_messages(d);
  ASSERT_EQ(source_write(loaded, (root / "dump").string(), &d), 0) << all_messages(d);

  Catalogue again;
  ASSERT_EQ(source_read((root / "dump").string(), false, &again, &d), 0) << all_messages(d);
  ASSERT_EQ(catalogue_write(again, (root / "out2").string(), &d), 0) << all_messages(d);
  EXPECT_EQ(catalogue_bytes(out), catalogue_bytes(root / "out2"));
  EXPECT_EQ(d.warnings, 0) << all_messages(d);
  // The comment in this row holds quotes, so the dump has to double them again. The comparison of
  // the catalogues shows that the value survives; this shows the form it has in the CSV file.
  EXPECT_NE(read_all(root / "dump" / "manufacturers.csv").find("\"Says \"\"hi\"\"\""),
            std::string::npos);
}

TEST_F(MkdbCatalogue, KeysAreSortedAsTheProgramCompares) {
  Diagnostics d;
  ASSERT_EQ(build(Source{}, &d), 0) << all_messages(d);
  struct Case {
    const char *file;
    std::vector<std::pair<int32_t, std::string>> expected; // record, key text
  };
  // Name keys are in capitals. A prod1 key is the manufacturer's code set right in six columns and
  // then the name, so "     7" sorts before "    17" because a blank is below '1'; written without
  // the padding, 17 would come before 7.
  const Case cases[] = {
      {"manuf1.idx", {{2, "ALPHA SOFT"}, {3, "MID CO"}, {1, "ZETA WORKS"}}},
      {"manuf2.idx", {{1, "MA"}, {2, "SD"}, {3, "SV"}}},
      {"prod1.idx",
       {{3, "     7CALC"}, {2, "     7WRITER 2"}, {4, "    173D THING"}, {1, "    17WIDGET"}}},
      {"prod2.idx", {{4, "3D THING"}, {3, "CALC"}, {1, "WIDGET"}, {2, "WRITER 2"}}},
  };
  for (const Case &c : cases) {
    std::vector<std::pair<int32_t, std::string>> got;
    for (auto &[record, key] : entries(c.file))
      got.emplace_back(record, text_key(key));
    EXPECT_EQ(got, c.expected) << c.file;
  }
  // Number keys: manuf3 by code, phone1 by code with the CSV order kept.
  std::vector<std::pair<int32_t, int32_t>> manuf3, phone1;
  // These keys are binary numbers, so text_key would cut them at their first zero byte; they are
  // decoded with records_key_number instead.
  for (auto &[record, key] : entries("manuf3.idx"))
    manuf3.emplace_back(record,
                        records_key_number(reinterpret_cast<const unsigned char *>(key.data())));
  for (auto &[record, key] : entries("phone1.idx"))
    phone1.emplace_back(record,
                        records_key_number(reinterpret_cast<const unsigned char *>(key.data())));
  EXPECT_EQ(manuf3, (std::vector<std::pair<int32_t, int32_t>>{{3, 3}, {2, 7}, {1, 17}}));
  // Records 1 and 3 share the key 7 and must stay in the order of the CSV file, since nothing else
  // in the key decides between them.
  EXPECT_EQ(phone1, (std::vector<std::pair<int32_t, int32_t>>{{1, 7}, {3, 7}, {2, 17}}));
}

// Keys are compared as unsigned bytes. É is 0x90, or 144, and Z is 90, so Zed comes first;
// compared as signed chars É would be -112 and lead the list, and a search by the other rule would
// miss entries.
TEST_F(MkdbCatalogue, HighBytesSortAfterLetters) {
  Source s;
  s.manufs = std::string(manuf_header) + "1,\u00c9clair Soft,,,,,,,,,SD,\n2,Zed,,,,,,,,,SD,\n";
  s.products = product_header;
  s.phones = phone_header;
  Diagnostics d;
  ASSERT_EQ(build(s, &d), 0) << all_messages(d);
  std::vector<std::pair<int32_t, std::string>> list = entries("manuf1.idx");
  ASSERT_EQ(list.size(), 2u);
  // Both keys are compared as stored, in code page 437. The second literal is split because the C
  // of CLAIR is a hex digit and would otherwise become part of the escape.
  EXPECT_EQ(text_key(list[0].second), "ZED");
  EXPECT_EQ(text_key(list[1].second), "\x90"
                                      "CLAIR SOFT"); // É is 0x90, above 'Z'
}

TEST_F(MkdbCatalogue, RecordsHoldTheFieldsWhereTheProgramReadsThem) {
  Diagnostics d;
  ASSERT_EQ(build(Source{}, &d), 0) << all_messages(d);
  std::string manufs = read_all(out / "manuf.dat");
  ASSERT_EQ(manufs.size(), 3 * sizeof(Manuf_record));
  Manuf_record m;
  // Skips the first record and copies the second, alpha soft, into a Manuf_record. Reading the
  // fields through the struct holds the builder to the layout the rest of the program uses.
  memcpy(&m, manufs.data() + sizeof m, sizeof m);
  EXPECT_EQ(int32_t{m.code}, 7); // copies: packed fields are not aligned
  EXPECT_STREQ(m.name, "alpha soft");
  EXPECT_STREQ(m.address2, "Suite 5");
  EXPECT_STREQ(m.phone_reg, "(503) 555-0102");
  EXPECT_STREQ(m.phone_fax, "(503) 555-0103");
  EXPECT_STREQ(m.company_type, "SD");
  EXPECT_STREQ(m.comments, "Says \"hi\"");
  Product_record p;
  // The string read_all returns lives until the end of this statement, which is long enough for
  // the copy; a pointer kept from it would not be valid on the next line.
  memcpy(&p, read_all(out / "products.dat").data(), sizeof p);
  EXPECT_EQ(int32_t{p.manuf_code}, 17);
  EXPECT_EQ(float{p.price}, 100000.0f);
  EXPECT_STREQ(p.platform, "PC");
}

TEST_F(MkdbCatalogue, ReadsPlainDecimalPrices) {
  struct Case {
    const char *text;
    float price;
  };
  // The floats are compared exactly, so each text has to give the same value as the compiler's
  // literal. A point at either end, blanks around the number and leading zeros are all accepted.
  const Case cases[] = {{"129", 129.0f},         {"5.", 5.0f}, {".5", 0.5f},
                        {" 1299.95 ", 1299.95f}, {"0", 0.0f},  {"0099.90", 99.9f}};
  Source s;
  s.products = product_header;
  // The price text is also part of the name, which keeps the names apart. Records are written in
  // source order, so record i of products.dat belongs to case i.
  for (const Case &c : cases)
    s.products += std::string("7,P") + c.text + ",DOS,Game," + c.text + ",\n";
  Diagnostics d;
  ASSERT_EQ(build(s, &d), 0) << all_messages(d);
  std::string bytes = read_all(out / "products.dat");
  ASSERT_EQ(bytes.size(), std::size(cases) * sizeof(Product_record));
  for (size_t i = 0; i < std::size(cases); i++) {
    Product_record p;
    memcpy(&p, bytes.data() + i * sizeof p, sizeof p);
    EXPECT_EQ(float{p.price}, cases[i].price) << cases[i].text;
  }
}

// A record holds a price in single precision (about seven digits): one
// that would show other cents than were typed is a warning naming what is
// stored, and an error with --strict; any price it holds to the cent is
// taken without a word.
TEST_F(MkdbCatalogue, APriceARecordCannotHoldToTheCentIsTold) {
  const struct Case {
    const char *text;
    const char *stored; // "" when it is held as typed
  } cases[] = {
      {"99999999.99", "100000000.00"},
      {"16777217", "16777216.00"},
      {"262144.01", "262144.00"},
      {"262144.03", ""},
      {"123456.78", ""},
      {"99999.99", ""},
      {"0.125", ""},
      {"1.005", ""},
      {"12.345", ""},
      {"16777216", ""},
  };
  for (const Case &c : cases) {
    Source s;
    s.products = std::string(product_header) + "7,P,DOS,Game," + c.text + ",\n";
    bool told = c.stored[0] != '\0';
    for (bool strict : {false, true}) {
      Diagnostics d;
      EXPECT_EQ(build(s, &d, strict), told && strict ? -1 : 0) << c.text << all_messages(d);
      std::string messages = all_messages(d);
      if (!told) {
        EXPECT_EQ(messages.find("price"), std::string::npos) << c.text << ":\n" << messages;
        continue;
      }
      EXPECT_NE(messages.find(std::string("products.csv:2: ") + (strict ? "error" : "warning") +
                              ": price " + c.text +
                              " has more digits than a record holds (about seven); stored as " +
                              c.stored),
                std::string::npos)
          << c.text << ":\n"
          << messages;
    }
  }
}

// The builder reads plain decimals only, so a dump must never write an
// exponent, whatever the price.
TEST_F(MkdbCatalogue, DumpsEveryPriceAsAPlainDecimalThatReadsBack) {
  // The range runs from a tiny fraction to a very large whole number. A general-purpose float
  // format would turn to an exponent at both ends, and 1.005 has more decimals than a price
  // usually shows.
  const char *const prices[] = {"105.50", "1.005", "0.00001",
                                "0.000000000000000000000000000000000000000000001",
                                "340000000000000000000000000000000000000"};
  Source s;
  s.products = product_header;
  // The length of the text so far serves as a number for the name. It grows with every row, so no
  // two products are called the same.
  for (const char *price : prices)
    s.products +=
        std::string("7,P") + std::to_string(s.products.size()) + ",DOS,Game," + price + ",\n";
  Diagnostics d;
  ASSERT_EQ(build(s, &d), 0) << all_messages(d);
  Catalogue loaded, again;
  ASSERT_EQ(catalogue_load(out.string(), &loaded, &d), 0) << all_messages(d);
  ASSERT_EQ(source_write(loaded, (root / "dump").string(), &d), 0) << all_messages(d);
  ASSERT_EQ(source_read((root / "dump").string(), true, &again, &d), 0) << all_messages(d);
  // The prices read back are compared with those loaded from the catalogue, not with the texts
  // above: the dump has to preserve the stored float, which may already differ from the decimal it
  // came from.
  ASSERT_EQ(again.products.size(), std::size(prices));
  for (size_t i = 0; i < std::size(prices); i++)
    EXPECT_EQ(float{again.products[i].price}, float{loaded.products[i].price}) << prices[i];
}

TEST_F(MkdbCatalogue, ReadsColumnsInAnyOrder) {
  Source s;
  // All three columns are out of their usual places, and the lines end in CRLF. Fields must be
  // matched by the header's names; matched by position, the phone number would be taken for the
  // manufacturer's code.
  s.phones = "number,manuf_code,label\r\n(503) 555-0199,7,Fax-back\r\n";
  Diagnostics d;
  ASSERT_EQ(build(s, &d), 0) << all_messages(d);
  Phone_record phone;
  memcpy(&phone, read_all(out / "phones.dat").data(), sizeof phone);
  EXPECT_STREQ(phone.label, "Fax-back");
  EXPECT_STREQ(phone.number, "(503) 555-0199");
}

TEST_F(MkdbCatalogue, CutsLongTextsWithAWarningOrFailsWhenStrict) {
  Source s;
  // In "7,Calc,PLATFORM" the field starts at character 8, which is the position the message gives.
  // A platform holds 5 characters, so PLATF is what remains of it.
  s.products = std::string(product_header) + "7,Calc,PLATFORM,Spreadsheet,5,\n";
  Diagnostics d;
  ASSERT_EQ(build(s, &d), 0) << all_messages(d);
  EXPECT_EQ(d.warnings, 1);
  EXPECT_NE(all_messages(d).find("products.csv:2:8: warning: platform has 8 characters, "
                                 "more than 5"),
            std::string::npos)
      << all_messages(d);
  Product_record p;
  memcpy(&p, read_all(out / "products.dat").data(), sizeof p);
  EXPECT_STREQ(p.platform, "PLATF");

  // Takes away the catalogue just built, so that the missing products.dat at the end proves that
  // the strict build wrote nothing.
  fs::remove_all(out);
  Diagnostics strict;
  EXPECT_EQ(build(s, &strict, true), -1);
  EXPECT_NE(all_messages(strict).find("products.csv:2:8: error: platform"), std::string::npos)
      << all_messages(strict);
  EXPECT_FALSE(fs::exists(out / "products.dat"));
}

TEST_F(MkdbCatalogue, CountsCharactersWithoutACodePage437Form) {
  Source s;
  // One euro sign in the name and two snowmen in the notes make the 3 of the message. They are
  // reported together, once for the file, and the position is that of the field holding the first
  // of them, column 3, not of the character.
  s.products = std::string(product_header) + "7,Calc \u20ac,WIN,Spreadsheet,5,\u2603\u2603\n";
  Diagnostics d;
  ASSERT_EQ(build(s, &d), 0) << all_messages(d);
  EXPECT_NE(all_messages(d).find("products.csv: warning: 3 characters without a code page 437 "
                                 "form became '?' (the first at "),
            std::string::npos)
      << all_messages(d);
  EXPECT_NE(all_messages(d).find("products.csv:2:3)"), std::string::npos) << all_messages(d);
}

TEST_F(MkdbCatalogue, UnknownCompanyTypesAreWarningsOrErrorsWhenStrict) {
  Source s;
  // The four rows are a known type, one in small letters, an unknown one and an empty one. An
  // empty type draws no message, which leaves 2 warnings.
  s.manufs = std::string(manuf_header) + "7,A,,,,,,,,,SD,\n8,B,,,,,,,,,sd,\n9,C,,,,,,,,,XY,\n"
                                         "10,D,,,,,,,,,,\n";
  s.products = product_header;
  s.phones = phone_header;
  Diagnostics d;
  ASSERT_EQ(build(s, &d), 0) << all_messages(d);
  EXPECT_EQ(d.warnings, 2) << all_messages(d);
  EXPECT_NE(all_messages(d).find("manufacturers.csv:3: warning: company type \"sd\" is none of "
                                 "SD, MA, SV, DI, LA, CA (they are written in capitals)"),
            std::string::npos)
      << all_messages(d);
  EXPECT_NE(all_messages(d).find("manufacturers.csv:4: warning: company type \"XY\""),
            std::string::npos)
      << all_messages(d);
  fs::remove_all(out);
  Diagnostics strict;
  EXPECT_EQ(build(s, &strict, true), -1);
  // Both rows are reported, so reading goes on after the first error and a maintainer of the
  // source sees all its problems in one run.
  EXPECT_EQ(strict.errors, 2) << all_messages(strict);
  EXPECT_NE(all_messages(strict).find("manufacturers.csv:3: error: company type \"sd\""),
            std::string::npos)
      << all_messages(strict);
}

// Each message names its problem once, in the words a maintainer needs, and
// adds nothing that only repeats it.
TEST_F(MkdbCatalogue, MessagesNameTheProblemAndNothingMore) {
  struct Case {
    const char *what;
    // A pointer to a member of Source says which of the three texts the case replaces; the other
    // two stay valid. Contents meant to build must still have the codes 7 and 17, since the
    // standard products and phones refer to them.
    std::string Source::*file;
    std::string content;
    std::vector<std::string> messages; // all of them, in order
    long records;                      // written from that file; -1: the build fails
  };
  const std::string m = manuf_header, p = product_header, ph = phone_header;
  const std::string price_form = "\" (expected a number such as 129 or 1299.95: a point before "
                                 "the decimals, no thousands separator)";
  // The cut company type gives two warnings, and the second quotes the whole word "Manufacturer",
  // so the type is judged before the text is cut to 10 characters. A run of empty rows gives one
  // message with its range of lines, and empty lines at the end of the file give none.
  const Case cases[] = {
      {"decimal comma",
       &Source::products,
       p + "7,A,DOS,Game,\"19,90\",\n",
       {"products.csv:2: error: unparsable price \"19,90" + price_form},
       -1},
      {"thousands separator",
       &Source::products,
       p + "7,A,DOS,Game,\"1,299.95\",\n",
       {"products.csv:2: error: unparsable price \"1,299.95" + price_form},
       -1},
      {"company type cut",
       &Source::manufs,
       m + "7,A,,,,,,,,,Manufacturer,\n17,B,,,,,,,,,MA,\n",
       {"manufacturers.csv:2:13: warning: company_type has 12 characters, more than 10; cut",
        "manufacturers.csv:2: warning: company type \"Manufacturer\" is none of SD, MA, SV, DI, "
        "LA, CA"},
       2},
      {"semicolons",
       &Source::phones,
       "manuf_code;label;number\n7;Sales;1\n",
       {"phones.csv:1: error: unknown column \"manuf_code;label;number\" (expected "
        "comma-separated columns)"},
       -1},
      {"a tab after a comma",
       &Source::phones,
       "manuf_code,label\tnumber\n",
       {"phones.csv:1: error: unknown column \"label\tnumber\" (expected comma-separated "
        "columns)"},
       -1},
      {"row of empty fields",
       &Source::products,
       p + "7,Calc,WIN,Spreadsheet,5,\n, , ,,,\n17,Widget,PC,Hardware,1,\n",
       {"products.csv:3: warning: empty row skipped"},
       2},
      {"row of blanks",
       &Source::phones,
       ph + "7,Sales,1\n   \n17,Europe,2\n",
       {"phones.csv:3: warning: empty row skipped"},
       2},
      {"empty line",
       &Source::phones,
       ph + "7,Sales,1\n\n17,Europe,2\n",
       {"phones.csv:3: warning: empty row skipped"},
       2},
      {"empty lines",
       &Source::phones,
       ph + "7,Sales,1\r\n\r\n\r\n17,Europe,2\r\n",
       {"phones.csv:3: warning: 2 empty rows skipped (lines 3 to 4)"},
       2},
      {"empty line before the header",
       &Source::phones,
       "\n" + ph + "7,Sales,1\n",
       {"phones.csv:1: warning: empty row skipped"},
       1},
      {"empty lines at the end", &Source::phones, ph + "7,Sales,1\n\n\n", {}, 1},
  };
  // Pairs each source text with the data file made from it and the size of one record, so the
  // number of records written can be told from the file's size alone.
  const std::pair<std::string Source::*, std::pair<const char *, size_t>> data_files[] = {
      {&Source::manufs, {"manuf.dat", sizeof(Manuf_record)}},
      {&Source::products, {"products.dat", sizeof(Product_record)}},
      {&Source::phones, {"phones.dat", sizeof(Phone_record)}},
  };
  for (const Case &c : cases) {
    Source s;
    s.*c.file = c.content;
    Diagnostics d;
    int result = build(s, &d);
    std::vector<std::string> messages;
    // Cuts off everything up to "src/", because the temporary folder has a different name in each
    // run.
    for (std::string message : d.messages)
      messages.push_back(message.substr(message.find("src/") + 4));
    EXPECT_EQ(messages, c.messages) << c.what;
    EXPECT_EQ(result, c.records < 0 ? -1 : 0) << c.what;
    for (const auto &[file, data] : data_files) {
      if (file == c.file && c.records >= 0) {
        EXPECT_EQ(fs::file_size(out / data.first), c.records * data.second) << c.what;
      }
    }
    // Each case starts without a catalogue, so a size found in out comes from the build of that
    // case.
    fs::remove_all(out);
  }
  // Nothing is lost by skipping an empty row: --strict leaves it a warning.
  Source s;
  // The row ",," has the right number of fields, all of them empty, and counts as an empty row
  // just as a blank line does.
  s.phones = ph + "7,Sales,1\n,,\n";
  Diagnostics strict;
  EXPECT_EQ(build(s, &strict, true), 0) << all_messages(strict);
  EXPECT_EQ(strict.warnings, 1) << all_messages(strict);
}

// --------------------------------------------------------------- bad input

TEST_F(MkdbCatalogue, EachFaultySourceGivesItsErrorAndLeavesTheOldCatalogue) {
  struct Case {
    const char *what;
    std::string Source::*file;
    std::string content;
    const char *message;
  };
  const std::string m = manuf_header, p = product_header, ph = phone_header;
  // The NULs are added as std::string(1, '\0') because a literal converted to a string would end
  // at the first one. Positions follow from the rows: in "7,A,DOS,Game,1," the runaway notes start
  // at character 16, and in a header of nothing but commas the 65th field starts at column 65.
  const Case cases[] = {
      {"duplicate code", &Source::manufs, m + "7,A,,,,,,,,,SD,\n7,B,,,,,,,,,SD,\n",
       "manufacturers.csv:3: error: duplicate manufacturer code 7 (first on line 2)"},
      {"zero code", &Source::manufs, m + "0,A,,,,,,,,,SD,\n",
       "manufacturers.csv:2: error: manufacturer code 0 is outside 1 to 999999"},
      {"negative code", &Source::manufs, m + "-4,A,,,,,,,,,SD,\n",
       "manufacturers.csv:2: error: manufacturer code -4 is outside"},
      {"code too wide", &Source::manufs, m + "1000000,A,,,,,,,,,SD,\n",
       "manufacturers.csv:2: error: manufacturer code 1000000 is outside"},
      {"non-numeric code", &Source::manufs, m + "7a,A,,,,,,,,,SD,\n",
       "manufacturers.csv:2: error: manufacturer code \"7a\" is not a number"},
      {"empty code", &Source::manufs, m + ",A,,,,,,,,,SD,\n",
       "manufacturers.csv:2: error: manufacturer code \"\" is not a number"},
      {"unknown manufacturer", &Source::products, p + "7,A,DOS,Game,1,\n99,B,DOS,Game,1,\n",
       "products.csv:3: error: unknown manufacturer 99"},
      {"phone of unknown", &Source::phones, ph + "\n\n8,Sales,(503) 555-0100\n",
       "phones.csv:4: error: unknown manufacturer 8"},
      {"unparsable price", &Source::products, p + "7,A,DOS,Game,12.5.0,\n",
       "products.csv:2: error: unparsable price \"12.5.0\""},
      {"negative price", &Source::products, p + "7,A,DOS,Game,-3,\n",
       "products.csv:2: error: unparsable price \"-3\""},
      {"price with a NUL", &Source::products, p + "7,A,DOS,Game,1" + std::string(1, '\0') + "5,\n",
       "products.csv:2: error: unparsable price"},
      {"code with a NUL", &Source::manufs, m + "7" + std::string(1, '\0') + "x,A,,,,,,,,,SD,\n",
       "manufacturers.csv:2: error: manufacturer code"},
      {"lone minus", &Source::manufs, m + "-,A,,,,,,,,,SD,\n",
       "manufacturers.csv:2: error: manufacturer code \"-\" is not a number"},
      {"empty price", &Source::products, p + "7,A,DOS,Game,,\n",
       "products.csv:2: error: unparsable price \"\""},
      {"price overflows", &Source::products, p + "7,A,DOS,Game," + std::string(50, '9') + ",\n",
       "products.csv:2: error: unparsable price"},
      {"too few columns", &Source::products, p + "7,A,DOS,Game,1\n",
       "products.csv:2: error: 5 fields where the header names 6"},
      {"too many columns", &Source::phones, ph + "7,Sales,(503) 555-0100,x\n",
       "phones.csv:2: error: 4 fields where the header names 3"},
      {"missing column", &Source::phones, "manuf_code,number\n",
       "phones.csv:1: error: missing column \"label\""},
      {"unknown column", &Source::phones, "manuf_code,label,number,extension\n",
       "phones.csv:1: error: unknown column \"extension\""},
      {"repeated column", &Source::phones, "manuf_code,label,label,number\n",
       "phones.csv:1: error: column \"label\" named twice"},
      {"empty file", &Source::phones, "", "phones.csv:1: error: no header row"},
      {"bad quoting", &Source::products, p + "7,\"A\"B,DOS,Game,1,\n",
       "products.csv:2:6: error: text after the closing quote"},
      {"Latin-1 file", &Source::manufs, m + "7,Caf\xe9 Soft,,,,,,,,,SD,\n",
       "manufacturers.csv:2:6: error: not UTF-8: byte 0xE9"},
      {"semicolons", &Source::phones, "manuf_code;label;number\n7;Sales;1\n",
       "phones.csv:1: error: unknown column \"manuf_code;label;number\" (expected "
       "comma-separated columns)"},
      {"tabs", &Source::phones, "manuf_code\tlabel\tnumber\n",
       "(expected comma-separated columns)"},
      {"runaway field", &Source::products, p + "7,A,DOS,Game,1," + std::string(5000, 'n') + "\n",
       "products.csv:2:16: error: field longer than 1024 bytes"},
      {"header of many columns", &Source::phones, std::string(300000, ',') + "\n",
       "phones.csv:1:65: error: more than 64 fields"},
  };
  Diagnostics first;
  ASSERT_EQ(build(Source{}, &first), 0) << all_messages(first);
  // One good catalogue serves for all the cases. Every build must fail and leave these bytes in
  // place, so each case starts from the same state without building it again.
  std::map<std::string, std::string> before = catalogue_bytes(out);
  for (const Case &c : cases) {
    Source s;
    s.*c.file = c.content;
    Diagnostics d;
    EXPECT_EQ(build(s, &d), -1) << c.what;
    EXPECT_NE(all_messages(d).find(c.message), std::string::npos) << c.what << ":\n"
                                                                  << all_messages(d);
    // Compared after every case, so the first source that disturbs the catalogue is the one named.
    // The count below looks beside it: just src and out may be there.
    EXPECT_EQ(catalogue_bytes(out), before) << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2)
        << c.what << ": something was left beside the catalogue";
  }
}

TEST_F(MkdbCatalogue, AFailedFirstBuildWritesNothing) {
  Source s;
  // No manufacturer has the code 5, so the source is refused with no earlier catalogue to fall
  // back on.
  s.products = std::string(product_header) + "5,A,DOS,Game,1,\n";
  Diagnostics d;
  EXPECT_EQ(build(s, &d), -1);
  for (const char *file : catalogue_files)
    EXPECT_FALSE(fs::exists(out / file)) << file;
}

TEST_F(MkdbCatalogue, AMissingSourceIsAnError) {
  write_source(Source{}, src);
  fs::remove(src / "phones.csv");
  Catalogue c;
  Diagnostics d;
  // The folder and the other two files are good, so the error can only come from the file removed
  // above.
  EXPECT_EQ(source_read(src.string(), false, &c, &d), -1);
  EXPECT_NE(all_messages(d).find("phones.csv: error: cannot read it"), std::string::npos)
      << all_messages(d);
}

// ---------------------------------------------------------------- check

// Damage done to one file of a good catalogue.
struct Damage {
  const char *what;
  const char *file;
  // Changes the bytes of the file in memory; null means that the file itself is removed.
  void (*apply)(std::string &bytes);
  const char *problem;
};

void put_int32(std::string &bytes, size_t at, int32_t value) {
  // Writes 4 bytes in the form the program gives its number keys. The tests use it for record
  // numbers and key sizes in the indexes, for codes in the data files and, with the bits of a
  // float, for prices.
  records_key_make_number(reinterpret_cast<unsigned char *>(&bytes[at]), 4, value);
}

// Swaps entries 0 and 1 of an index with key size k.
template <int k> void swap_first_entries(std::string &bytes) {
  // Entry 0 starts after the 4-byte header and each entry has k + 4 bytes. Both pieces are of
  // equal size, so the file keeps its length and the remaining entries keep their places; just the
  // order is wrong.
  std::string first = bytes.substr(4, k + 4);
  bytes.replace(4, k + 4, bytes.substr(4 + k + 4, k + 4));
  bytes.replace(4 + k + 4, k + 4, first);
}

TEST_F(MkdbCatalogue, CheckPassesAGoodCatalogue) {
  Diagnostics d;
  ASSERT_EQ(build(Source{}, &d), 0);
  std::string summary;
  // The 10 is how many problems are shown before the rest are counted.
  // CheckShowsTheFirstProblemsAndCountsTheRest covers that limit.
  ASSERT_EQ(catalogue_check(out.string(), 10, &summary, &d), 0) << all_messages(d);
  EXPECT_NE(summary.find("3 manufacturers, 4 products, 3 phones"), std::string::npos) << summary;
}

TEST_F(MkdbCatalogue, ChecksAndLoadsACatalogueWithoutProductsOrPhones) {
  Source s;
  s.products = product_header;
  s.phones = phone_header;
  Diagnostics d;
  ASSERT_EQ(build(s, &d), 0) << all_messages(d);
  // Without products the data file is there but empty. Neither check nor load may take that for a
  // file that cannot be read.
  EXPECT_EQ(read_all(out / "products.dat"), "");
  std::string summary;
  EXPECT_EQ(catalogue_check(out.string(), 10, &summary, &d), 0) << all_messages(d);
  Catalogue loaded;
  ASSERT_EQ(catalogue_load(out.string(), &loaded, &d), 0) << all_messages(d);
  EXPECT_EQ(loaded.manufs.size(), 3u);
  EXPECT_TRUE(loaded.products.empty() && loaded.phones.empty());
}

// One of each kind of damage check finds, and its problem's words.
const std::vector<Damage> &check_damages() {
  static const std::vector<Damage> damages = {
      {"unsorted index", "manuf1.idx", swap_first_entries<50>,
       "manuf1.idx: entry 1 sorts before the entry ahead of it"},
      {"unsorted number index", "manuf3.idx", swap_first_entries<4>,
       "manuf3.idx: entry 1 sorts before"},
      {"record past the end", "prod2.idx", [](std::string &b) { put_int32(b, 4 + 49, 5); },
       "prod2.idx: entry 1: record number 5 is outside 1 to 4"},
      {"record number 0", "phone1.idx", [](std::string &b) { put_int32(b, 4, 0); },
       "phone1.idx: entry 0: record number 0 is outside 1 to 3"},
      {"record listed twice", "prod1.idx",
       [](std::string &b) {
         put_int32(b, 4 + 55, records_key_number(reinterpret_cast<unsigned char *>(&b[4])));
       },
       "prod1.idx: entry 1: record 3 is listed twice"},
      {"key size too large", "prod2.idx", [](std::string &b) { put_int32(b, 0, 201); },
       "prod2.idx: key size 201 is outside 1 to 200"},
      {"number key too small", "phone1.idx", [](std::string &b) { put_int32(b, 0, 3); },
       "phone1.idx: key size 3 is outside 4 to 200"},
      {"no header", "manuf2.idx", [](std::string &b) { b.resize(2); },
       "manuf2.idx: shorter than its 4-byte header"},
      {"partial entry", "manuf1.idx", [](std::string &b) { b.resize(b.size() - 3); },
       "manuf1.idx: 51 bytes of a partial entry at the end"},
      {"missing entry", "prod2.idx", [](std::string &b) { b.resize(b.size() - 49); },
       "prod2.idx: 3 entries for 4 records"},
      {"partial record", "products.dat", [](std::string &b) { b += "xyz"; },
       "products.dat: 3 bytes of a partial record at the end"},
      {"product of nobody", "products.dat", [](std::string &b) { put_int32(b, 0, 8); },
       "products.dat: record 1 names the unknown manufacturer 8"},
      {"wrong prod1 prefix", "prod1.idx", [](std::string &b) { b[8 + 5] = '8'; },
       "prod1.idx: entry 0: key does not match record 3"},
      {"renamed manufacturer", "manuf.dat", [](std::string &b) { b[4] = 'Y'; },
       "manuf1.idx: entry 2: key does not match record 1"},
      {"phone of nobody", "phone1.idx", [](std::string &b) { put_int32(b, 8, 9); },
       "phones.dat: record 1 belongs to the unknown manufacturer 9"},
      {"shared code", "manuf.dat",
       [](std::string &b) { put_int32(b, sizeof(Manuf_record) * 2, 7); },
       "manuf.dat: records 2 and 3 share the code 7"},
      {"missing file", "prod1.idx", nullptr, "prod1.idx: error: cannot read it"},
      {"NaN price", "products.dat", [](std::string &b) { put_int32(b, 72, 0x7FC00000); },
       "products.dat: record 1: price nan is not a number"},
      {"infinite price", "products.dat",
       [](std::string &b) { put_int32(b, 137 + 72, static_cast<int32_t>(0xFF800000)); },
       "products.dat: record 2: price -inf is infinite"},
      {"negative price", "products.dat",
       [](std::string &b) { put_int32(b, 72, static_cast<int32_t>(0xC0A00000)); },
       "products.dat: record 1: price -5.000000 is negative"},
      {"manuf2 record past the end", "manuf2.idx", [](std::string &b) { put_int32(b, 4, 4); },
       "manuf2.idx: entry 0: record number 4 is outside 1 to 3"},
      {"manuf2 unsorted", "manuf2.idx", swap_first_entries<10>,
       "manuf2.idx: entry 1 sorts before the entry ahead of it"},
      {"a record of zeros", "products.dat",
       [](std::string &b) { b.replace(137, 137, std::string(137, '\0')); },
       "products.dat: record 2 names the unknown manufacturer 0"},
      {"a flipped bit in a code", "manuf.dat", [](std::string &b) { b[0] ^= 1; },
       "products.dat: record 1 names the unknown manufacturer 17"},
  };
  return damages;
}

// A copy of the catalogue in from, made at to, with the damage done to it
// (a file removed for a damage that changes no bytes): to.
fs::path damaged_copy(const fs::path &from, const fs::path &to, const Damage &damage) {
  fs::remove_all(to);
  fs::copy(from, to);
  if (damage.apply) {
    std::string bytes = read_all(to / damage.file);
    damage.apply(bytes);
    write_all(to / damage.file, bytes);
  } else {
    fs::remove(to / damage.file);
  }
  return to;
}

TEST_F(MkdbCatalogue, CheckFindsEachKindOfDamage) {
  Diagnostics built;
  ASSERT_EQ(build(Source{}, &built), 0);
  // Each window of records and each pass over the indexes finds the same:
  // a window of 2 splits every file of the fixture.
  for (size_t window : {size_t{0}, size_t{2}})
    for (const Damage &damage : check_damages()) {
      catalogue_check_window = window;
      fs::path copy = damaged_copy(out, root / "damaged", damage);
      Diagnostics d;
      std::string summary;
      EXPECT_EQ(catalogue_check(copy.string(), 10, &summary, &d), -1) << damage.what;
      EXPECT_NE(all_messages(d).find(damage.problem), std::string::npos)
          << damage.what << " in windows of " << window << ":\n"
          << all_messages(d);
      catalogue_check_window = 0;
    }
}

// The builder takes codes 1 to 999999 only; one changed in every file alike
// still makes a catalogue the program cannot use (code 0 has no products).
TEST_F(MkdbCatalogue, CheckRefusesCodesOutsideTheBuildersRange) {
  // Zero, a negative number and the first code with seven digits: one value below, one far below
  // and one just above the range.
  for (int32_t code : {0, -5, 1000000}) {
    Source s;
    Catalogue c;
    Diagnostics d;
    write_source(s, src);
    ASSERT_EQ(source_read(src.string(), false, &c, &d), 0);
    // The code is changed after reading, because source_read would refuse it in the CSV file,
    // while catalogue_write takes it. The products and phones are changed with it, so every link
    // still agrees and the range is all that check can object to.
    c.manufs[1].code = code; // alpha soft, 7, with products and phones
    for (Product_record &p : c.products)
      if (p.manuf_code == 7)
        p.manuf_code = code;
    for (Phone_record &p : c.phones)
      if (phone_manuf_code(p) == 7)
        phone_set_manuf_code(p, code);
    fs::remove_all(out);
    ASSERT_EQ(catalogue_write(c, out.string(), &d), 0) << all_messages(d);
    std::string summary;
    EXPECT_EQ(catalogue_check(out.string(), 10, &summary, &d), -1) << code;
    EXPECT_NE(all_messages(d).find("manuf.dat: record 2: code " + std::to_string(code) +
                                   " is outside 1 to 999999"),
              std::string::npos)
        << all_messages(d);
  }
}

// No operation reads manuf2, so another key layout is allowed: its count,
// order and record numbers are checked, its keys only noted.
TEST_F(MkdbCatalogue, CheckTakesManuf2OfAnotherKeyLayout) {
  Diagnostics built;
  ASSERT_EQ(build(Source{}, &built), 0);
  // manuf1 has 50-byte keys where manuf2 has 10, but the same three records in a sorted order. So
  // the entry count, the order and the record numbers all pass, and the keys are the one
  // difference.
  fs::copy_file(out / "manuf1.idx", out / "manuf2.idx", fs::copy_options::overwrite_existing);
  Diagnostics d;
  std::string summary;
  EXPECT_EQ(catalogue_check(out.string(), 10, &summary, &d), 0) << all_messages(d);
  EXPECT_EQ(d.errors, 0);
  EXPECT_NE(all_messages(d).find("manuf2.idx: note: keys of another layout"), std::string::npos)
      << all_messages(d);
}

TEST_F(MkdbCatalogue, CheckShowsTheFirstProblemsAndCountsTheRest) {
  Source s;
  s.products = product_header;
  for (int i = 0; i < 20; i++)
    s.products += "7,P" + std::to_string(i) + ",DOS,Game,1,\n";
  Diagnostics built;
  ASSERT_EQ(build(s, &built), 0);
  std::string bytes = read_all(out / "products.dat");
  for (size_t r = 0; r < 20; r++)
    put_int32(bytes, r * sizeof(Product_record), 99);
  write_all(out / "products.dat", bytes);
  Diagnostics d;
  std::string summary;
  EXPECT_EQ(catalogue_check(out.string(), 5, &summary, &d), -1);
  ASSERT_EQ(d.messages.size(), 6u) << all_messages(d);
  EXPECT_NE(d.messages[5].find("... and "), std::string::npos) << d.messages[5];
  // dump counts them the same way before it tells what it could write
  Diagnostics dumped;
  EXPECT_EQ(catalogue_dump(out.string(), (root / "dump").string(), 5, &dumped), -1);
  ASSERT_GT(dumped.messages.size(), 6u) << all_messages(dumped);
  EXPECT_EQ(dumped.messages[5], d.messages[5]) << all_messages(dumped);
}

// ------------------------------------------------------------ MkdbSample

TEST(MkdbSample, BuildsStrictlyAndShowsEveryFeature) {
  Catalogue c;
  Diagnostics d;
  // The folder name is a string literal from the build settings, joined to the path by the
  // compiler. Reading strictly turns cut texts and unknown company types into errors.
  ASSERT_EQ(source_read(ZORVIK_SOURCE_DIR "/data/sample", true, &c, &d), 0) << all_messages(d);
  EXPECT_EQ(d.warnings, 0) << all_messages(d);
  EXPECT_GE(c.manufs.size(), 45u);
  EXPECT_GE(c.products.size(), 250u);
  EXPECT_GE(c.phones.size(), 40u);

  std::map<int32_t, int> products_of, phones_of;
  std::set<std::string> types, platforms;
  size_t longest_manuf = 0, longest_product = 0;
  float dearest = 0;
  bool digit_first = false;
  for (const Manuf_record &m : c.manufs) {
    longest_manuf = std::max(longest_manuf, strlen(m.name));
    types.insert(m.company_type);
  }
  for (const Product_record &p : c.products) {
    products_of[int32_t{p.manuf_code}]++;
    longest_product = std::max(longest_product, strlen(p.name));
    dearest = std::max(dearest, float{p.price});
    digit_first |= p.name[0] >= '0' && p.name[0] <= '9';
    platforms.insert(p.platform);
  }
  for (const Phone_record &p : c.phones)
    phones_of[phone_manuf_code(p)]++;
  // Fifty and 45 are the full widths of the name fields. The sample must hold a name of each
  // length, so that screens and keys are tried with fields that have no room left.
  EXPECT_EQ(longest_manuf, 50u);
  EXPECT_EQ(longest_product, 45u);
  EXPECT_GE(dearest, 100000.0f);
  EXPECT_TRUE(digit_first);
  EXPECT_EQ(types, (std::set<std::string>{"CA", "DI", "LA", "MA", "SD", "SV"}));
  for (const char *platform : {"DOS", "WIN", "OS/2", "MAC", "UNIX"})
    EXPECT_TRUE(platforms.count(platform)) << platform;
  // Looks for a manufacturer whose code no product uses, so the empty product list is also part of
  // the sample.
  EXPECT_TRUE(std::any_of(c.manufs.begin(), c.manufs.end(), [&](const Manuf_record &m) {
    return !products_of.count(int32_t{m.code});
  }));
  EXPECT_TRUE(std::any_of(products_of.begin(), products_of.end(),
                          [](auto &entry) { return entry.second > 7; }));
  EXPECT_TRUE(std::any_of(phones_of.begin(), phones_of.end(),
                          [](auto &entry) { return entry.second >= 3; }));

  // Type-ahead needs names that go on alike for a long way.
  std::vector<std::string> names;
  for (const Manuf_record &m : c.manufs)
    names.push_back(m.name);
  std::sort(names.begin(), names.end());
  size_t shared = 0;
  // In a sorted list the longest start shared by any two names is found between some pair of
  // neighbours, so comparing each name with the one before it is enough. The four-iterator form of
  // mismatch stops at the end of the shorter name.
  for (size_t i = 1; i < names.size(); i++)
    shared =
        std::max(shared, static_cast<size_t>(std::mismatch(names[i - 1].begin(), names[i - 1].end(),
                                                           names[i].begin(), names[i].end())
                                                 .first -
                                             names[i - 1].begin()));
  // Two names must agree in at least their first 15 characters, so that type-ahead has to go that
  // far to tell them apart.
  EXPECT_GE(shared, 15u);
}

// Walks catalogue c, already written to out, with the program's readers:
// every link the screens follow lands where the records say it should.
void expect_readers_find_every_link(const Catalogue &c, const fs::path &out) {
  Index manuf1, manuf3, prod1, prod2, phone1;
  // Opens five of the six indexes; manuf2 is left out, as no link goes through it. A failed ASSERT
  // leaves this helper but not the test that called it.
  for (auto [index, file] : {std::pair{&manuf1, "manuf1.idx"},
                             {&manuf3, "manuf3.idx"},
                             {&prod1, "prod1.idx"},
                             {&prod2, "prod2.idx"},
                             {&phone1, "phone1.idx"}})
    ASSERT_EQ(index->open_path((out / file).c_str()), 0) << file;

  // Builds the expected links from the records alone, without using the indexes. Record numbers
  // start at 1, so the element at r is record r + 1.
  std::map<int32_t, std::vector<int32_t>> products_of, phones_of;
  for (size_t r = 0; r < c.products.size(); r++)
    products_of[int32_t{c.products[r].manuf_code}].push_back(static_cast<int32_t>(r + 1));
  for (size_t r = 0; r < c.phones.size(); r++)
    phones_of[phone_manuf_code(c.phones[r])].push_back(static_cast<int32_t>(r + 1));

  for (size_t r = 0; r < c.manufs.size(); r++) {
    const Manuf_record &m = c.manufs[r];
    int32_t record = static_cast<int32_t>(r + 1), code = m.code;
    EXPECT_EQ(link_locate(manuf1, m.name, record), 0) << m.name;
    EXPECT_EQ(link_product_manufacturer(manuf3, code), record) << m.name;
    std::vector<int32_t> products = link_manufacturer_products(prod1, code);
    // prod1 lists a manufacturer's products by name, while the expected list is in record order,
    // so this one is sorted first. The phones below are compared as they come, because phone1
    // keeps the order of the source.
    std::sort(products.begin(), products.end());
    // For a manufacturer without products the map's operator[] makes an empty list, so the reader
    // is also held to finding none.
    EXPECT_EQ(products, products_of[code]) << m.name;
    EXPECT_EQ(link_manufacturer_phones(phone1, code), phones_of[code]) << m.name;
  }
  for (size_t r = 0; r < c.products.size(); r++)
    EXPECT_EQ(link_locate(prod2, c.products[r].name, static_cast<int32_t>(r + 1)), 0)
        << c.products[r].name;
}

TEST_F(MkdbCatalogue, TheProgramsReadersFindEveryLinkOfTheSample) {
  Catalogue c;
  Diagnostics d;
  ASSERT_EQ(source_read(ZORVIK_SOURCE_DIR "/data/sample", true, &c, &d), 0) << all_messages(d);
  ASSERT_EQ(catalogue_write(c, out.string(), &d), 0) << all_messages(d);
  expect_readers_find_every_link(c, out);
}

// ---------------------------------------------------------------- synthetic

TEST_F(MkdbCatalogue, SyntheticCataloguesPassCheckWithTheirCounts) {
  // Zero gives a catalogue of empty data files, which must still pass check; 1 is the smallest
  // with content, and 1000 is enough for the averages to settle.
  for (long n : {0L, 1L, 1000L}) {
    Catalogue c;
    Diagnostics d;
    ASSERT_EQ(synthetic_make(n, &c), 0) << n;
    fs::path dir = root / std::to_string(n);
    ASSERT_EQ(catalogue_write(c, dir.string(), &d), 0) << all_messages(d);
    std::string summary;
    EXPECT_EQ(catalogue_check(dir.string(), 10, &summary, &d), 0) << all_messages(d);
    ASSERT_EQ(c.manufs.size(), static_cast<size_t>(n));
    // Codes run from 1 without a gap, the same as the record numbers. That is why the number of
    // manufacturers is bounded by the largest code.
    for (size_t r = 0; r < c.manufs.size(); r++)
      EXPECT_EQ(int32_t{c.manufs[r].code}, static_cast<int32_t>(r + 1));
    if (n == 1000) { // about 5 products and 1 phone each
      EXPECT_GT(c.products.size(), 4500u);
      EXPECT_LT(c.products.size(), 5500u);
      EXPECT_GT(c.phones.size(), 900u);
      EXPECT_LT(c.phones.size(), 1100u);
    }
  }
}

TEST_F(MkdbCatalogue, SyntheticCataloguesAreTheSameEveryTimeAndGrowByAppending) {
  Catalogue a, b, bigger;
  ASSERT_EQ(synthetic_make(300, &a), 0);
  ASSERT_EQ(synthetic_make(300, &b), 0);
  ASSERT_EQ(synthetic_make(400, &bigger), 0);
  Diagnostics d;
  ASSERT_EQ(catalogue_write(a, (root / "a").string(), &d), 0) << all_messages(d);
  ASSERT_EQ(catalogue_write(b, (root / "b").string(), &d), 0) << all_messages(d);
  EXPECT_EQ(catalogue_bytes(root / "a"), catalogue_bytes(root / "b"));
  // The first 300 manufacturers of a larger catalogue are these 300.
  ASSERT_GE(bigger.products.size(), a.products.size());
  // Compares the raw records, so the bytes after the end of each text must match too, not just the
  // texts. The products can be compared as one block because those of the first 300 manufacturers
  // come before all others.
  EXPECT_EQ(memcmp(a.manufs.data(), bigger.manufs.data(), a.manufs.size() * sizeof(Manuf_record)),
            0);
  EXPECT_EQ(
      memcmp(a.products.data(), bigger.products.data(), a.products.size() * sizeof(Product_record)),
      0);
}

TEST_F(MkdbCatalogue, SyntheticNamesAndTypesVary) {
  Catalogue c;
  ASSERT_EQ(synthetic_make(1000, &c), 0);
  std::set<std::string> types;
  std::set<char> initials;
  size_t shortest = 50, longest = 0;
  for (const Manuf_record &m : c.manufs) {
    types.insert(m.company_type);
    // The cast to unsigned char is needed: toupper is undefined for negative values, which a
    // letter from the upper half of the code page would give where char is signed.
    initials.insert(static_cast<char>(toupper(static_cast<unsigned char>(m.name[0]))));
    shortest = std::min(shortest, strlen(m.name));
    longest = std::max(longest, strlen(m.name));
  }
  EXPECT_EQ(types, (std::set<std::string>{"CA", "DI", "LA", "MA", "SD", "SV"}));
  EXPECT_GE(initials.size(), 20u);
  EXPECT_LE(shortest, 5u);
  EXPECT_EQ(longest, 50u); // a name cut to the whole field
}

TEST_F(MkdbCatalogue, TheProgramsReadersFindEveryLinkOfASyntheticCatalogue) {
  Catalogue c;
  Diagnostics d;
  ASSERT_EQ(synthetic_make(400, &c), 0);
  ASSERT_EQ(catalogue_write(c, out.string(), &d), 0) << all_messages(d);
  expect_readers_find_every_link(c, out);
}

TEST_F(MkdbCatalogue, SyntheticStopsAtTheLargestSixDigitCode) {
  Catalogue c;
  // The first count past the largest code and a negative count are both refused by the return
  // value, with no Diagnostics involved.
  EXPECT_EQ(synthetic_make(MANUF_CODE_MAX + 1, &c), -1);
  EXPECT_EQ(synthetic_make(-1, &c), -1);
}

// ------------------------------------------------------------ MkdbCommand

int run_status(const std::string &command) {
  // system returns a wait status, not an exit status, so it has to be unpacked. Both outputs are
  // thrown away, since the callers judge by the number alone; -1 stands for a shell that did not
  // exit normally.
  int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run(const std::string &arguments) {
  // Uses the built program, not the functions linked into this test, so reading the arguments and
  // choosing the exit status are covered as well.
  return run_status(std::string(ZORVIK_BIN_DIR "/zorvik-mkdb ") + arguments);
}

TEST_F(MkdbCatalogue, CommandLineExitStatuses) {
  write_source(Source{}, src);
  Source bad;
  bad.products = std::string(product_header) + "5,A,DOS,Game,1,\n";
  write_source(bad, root / "bad");
  struct Case {
    std::string arguments;
    int status;
  };
  const std::string s = src.string(), o = out.string();
  const Case cases[] = {
      {"--help", 0},
      {"--version", 0},
      {"", 2},
      {"frobnicate", 2},
      {"build " + s, 2},
      {"check", 2},
      {"dump " + o, 2},
      {"--verbose check " + o, 2},
      {"--strict check " + o, 2},
      {"build " + (root / "bad").string() + " " + o, 1},
      {"check " + o, 1}, // nothing built yet
      {"--strict build " + s + " " + o, 0},
      {"check " + o, 0},
      {"check -- " + o, 0},          // -- ends the options: the rest are words
      {"-- --strict check " + o, 2}, // "--strict" is then no option but a command
      {"--only=x import " + o, 2},   // --only takes no value
      {"dump " + o + " " + (root / "dump").string(), 0},
      {"check " ZORVIK_BIN_DIR, 0}, // the sample catalogue the build made
      {"synthetic 1000000 " + o, 2},
      {"synthetic 12x " + o, 2},
      {"synthetic 20", 2},
      {"synthetic 20 " + o, 0},
      {"check " + o, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(run(c.arguments), c.status) << c.arguments;
}

// A build into the folder the user stands in ("build SRC ." typed there)
// leaves that folder in place with the new catalogue in it, so the shell
// still sees it, and the next build or check there works.
TEST_F(MkdbCatalogue, ABuildIntoTheCurrentFolderLeavesItWhereItIs) {
  write_source(Source{}, src);
  fs::create_directories(out);
  struct stat before, after;
  ASSERT_EQ(stat(out.c_str(), &before), 0);
  const std::string mkdb = ZORVIK_BIN_DIR "/zorvik-mkdb ";
  EXPECT_EQ(run_status("cd '" + out.string() + "' && " + mkdb + "build '" + src.string() +
                       "' . && " + mkdb + "build '" + src.string() + "' ./ && " + mkdb + "check ."),
            0);
  ASSERT_EQ(stat(out.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same folder, not one put in its place";
  for (const char *file : catalogue_files)
    EXPECT_TRUE(fs::is_regular_file(out / file)) << file;
  EXPECT_EQ(run("check " + out.string()), 0);
}

// From a current folder that no longer exists, a folder named relative to
// it is told as such, whatever the command: never a crash.
TEST_F(MkdbCatalogue, ACurrentFolderThatWasRemovedIsTold) {
  write_source(Source{}, src);
  const fs::path gone = root / "gone";
  const std::string errors = (root / "errors").string();
  for (const std::string arguments : {"check .", "build ../src .", "synthetic 3 x", "dump x y"}) {
    fs::create_directories(gone);
    std::string command = "cd '" + gone.string() +
                          "' && rmdir ../gone && " ZORVIK_BIN_DIR "/zorvik-mkdb " + arguments +
                          " 2>'" + errors + "'";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << arguments;
    EXPECT_NE(read_all(errors).find("zorvik-mkdb: error: the current folder no longer exists"),
              std::string::npos)
        << arguments << ": " << read_all(errors);
  }
  // a folder named whole is found as ever
  fs::create_directories(gone);
  EXPECT_EQ(run_status("cd '" + gone.string() +
                       "' && rmdir ../gone && " ZORVIK_BIN_DIR
                       "/zorvik-mkdb check " ZORVIK_BIN_DIR),
            0);
}

// What the user typed is written out in a message where it is no text:
// bytes that are no UTF-8 and control characters as \xNN, never sent to
// the terminal as they are.
TEST(MkdbCommand, ArgumentsThatAreNoTextAreWrittenOut) {
  struct Case {
    const char *arguments; // a printf(1) format: \377 and \033 are bytes
    const char *told;
  };
  const Case cases[] = {
      {"\\377\\033[2J", "zorvik-mkdb: unknown command '\\xff\\x1b[2J'"},
      {"synthetic \\377 /tmp/x", "not '\\xff'"},
      {"check /nowhere/\\377", "/nowhere/\\xff: error: cannot read it"},
  };
  for (const Case &c : cases) {
    std::string command =
        ZORVIK_BIN_DIR "/zorvik-mkdb $(printf '" + std::string(c.arguments) + "') 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string told;
    char block[4096];
    for (size_t got; (got = fread(block, 1, sizeof block, pipe)) > 0;)
      told.append(block, got);
    EXPECT_NE(pclose(pipe), 0);
    EXPECT_NE(told.find(c.told), std::string::npos) << c.arguments << ":\n" << told;
    EXPECT_EQ(told.find_first_of("\xff\x1b"), std::string::npos) << c.arguments;
  }
}

// What a command prints is its answer: when standard output cannot take it
// (a full disk), the command fails and says so.
TEST(MkdbCommand, OutputThatCannotBeWrittenFails) {
  if (access("/dev/full", W_OK) != 0)
    GTEST_SKIP() << "no /dev/full to write to";
  std::string scratch = testing::TempDir() + "zorvik_mkdb_full_" + std::to_string(getpid());
  const struct Case {
    std::string arguments;
    int status;
    bool told; // that the output could not be written
  } cases[] = {
      {"check " ZORVIK_BIN_DIR, 1, true},  {"--help", 1, true},      {"--version", 1, true},
      {"synthetic 3 " + scratch, 1, true}, {"frobnicate", 2, false}, // the usage goes to standard error
  };
  for (const Case &c : cases) {
    std::string errors = scratch + ".err";
    int status = std::system(
        (ZORVIK_BIN_DIR "/zorvik-mkdb " + c.arguments + " >/dev/full 2>" + errors + " </dev/null")
            .c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << c.arguments;
    EXPECT_EQ(read_all(errors).find("zorvik-mkdb: cannot write to the standard output: No space "
                                    "left on device") != std::string::npos,
              c.told)
        << c.arguments << ":\n"
        << read_all(errors);
    fs::remove(errors);
  }
  fs::remove_all(scratch);
}

TEST(MkdbCommand, VersionIsPrintedAlone) {
  FILE *pipe = popen(ZORVIK_BIN_DIR "/zorvik-mkdb --version", "r");
  ASSERT_NE(pipe, nullptr);
  char text[64] = {};
  // Reads the output to its end, since the buffer is larger than the line expected. The comparison
  // is of the whole output, so a second line or a missing line feed would fail.
  size_t got = fread(text, 1, sizeof text - 1, pipe);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(std::string(text, got), "zorvik-mkdb 2.00\n");
}

// -------------------------------------------------------------- not a file

// Puts a file of the named kind that is no regular file at path.
void make_not_a_file(const std::string &kind, const fs::path &path) {
  // Stays -1 when kind matches none of the names below, so a misspelt kind fails the assertion at
  // the end and is not passed over.
  int result = -1;
  if (kind == "FIFO")
    result = mkfifo(path.c_str(), 0600);
  else if (kind == "folder")
    result = mkdir(path.c_str(), 0700);
  else if (kind == "device")
    result = symlink("/dev/zero", path.c_str());
  else if (kind == "dangling link")
    result = symlink((path.string() + ".nowhere").c_str(), path.c_str());
  else if (kind == "looping link")
    result = symlink(path.c_str(), path.c_str());
  else if (kind == "socket") {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array, so the length is checked before the copy. The comparison is
    // strict because the closing NUL needs a place too.
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    strcpy(address.sun_path, path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding is what makes the name in the folder. It stays there after the descriptor is closed,
    // which leaves a socket file with no process behind it.
    result = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    close(fd);
  }
  ASSERT_EQ(result, 0) << kind << " " << path;
}

const char *const not_a_file_kinds[] = {"FIFO",          "folder",       "device",
                                        "dangling link", "looping link", "socket"};

// What a message says of each kind, after "error: ": a file of another
// kind is named for what it is; a link that leads to none, by the reason.
std::string not_a_file_told(const std::string &kind) {
  if (kind == "dangling link")
    return "cannot read it: No such file or directory";
  if (kind == "looping link")
    return "cannot read it: Too many levels of symbolic links";
  return "not a regular file (" +
         std::string(kind == "folder"   ? "a folder"
                     : kind == "device" ? "a character device"
                                        : "a " + kind) +
         ")";
}

// The command itself, under a time limit: a FIFO once held it forever.
int run_limited(const std::string &arguments) {
  // timeout ends the command after 20 seconds and then exits with 124, so a command that hangs
  // shows up as a wrong status and does not stop the whole test run.
  return run_status("timeout 20 " ZORVIK_BIN_DIR "/zorvik-mkdb " + arguments);
}

TEST_F(MkdbCatalogue, SourcesThatAreNoFilesAreRefused) {
  for (const char *kind : not_a_file_kinds) {
    write_source(Source{}, src);
    fs::remove(src / "phones.csv");
    make_not_a_file(kind, src / "phones.csv");
    Catalogue c;
    Diagnostics d;
    EXPECT_EQ(source_read(src.string(), false, &c, &d), -1) << kind;
    EXPECT_NE(all_messages(d).find("phones.csv: error: " + not_a_file_told(kind)),
              std::string::npos)
        << kind << ":\n"
        << all_messages(d);
    EXPECT_EQ(all_messages(d).find("Invalid argument"), std::string::npos) << all_messages(d);
    EXPECT_EQ(run_limited("build " + src.string() + " " + out.string()), 1) << kind;
    EXPECT_FALSE(fs::exists(out)) << kind;
    fs::remove_all(src);
  }
}

TEST_F(MkdbCatalogue, CatalogueFilesThatAreNoFilesAreRefused) {
  Diagnostics built;
  ASSERT_EQ(build(Source{}, &built), 0);
  for (const char *file : {"products.dat", "prod1.idx"}) {
    for (const char *kind : not_a_file_kinds) {
      fs::path copy = root / "damaged";
      fs::remove_all(copy);
      fs::copy(out, copy);
      fs::remove(copy / file);
      make_not_a_file(kind, copy / file);
      Diagnostics d;
      std::string summary;
      EXPECT_EQ(catalogue_check(copy.string(), 10, &summary, &d), -1) << kind << " " << file;
      EXPECT_NE(all_messages(d).find(std::string(file) + ": error: " + not_a_file_told(kind)),
                std::string::npos)
          << kind << " " << file << ":\n"
          << all_messages(d);
      EXPECT_EQ(all_messages(d).find("Invalid argument"), std::string::npos) << all_messages(d);
      EXPECT_EQ(run_limited("check " + copy.string()), 1) << kind << " " << file;
      if (std::string(file) == "products.dat") { // dump reads no index but phone1
        EXPECT_EQ(run_limited("dump " + copy.string() + " " + (root / "dump").string()), 1)
            << kind << " " << file;
      }
    }
  }
}

// ---------------------------------------------------------------- bounded

// Peak memory of the command in KB, its exit status in *status. GNU time
// measures it: a child forked from this test would count the test's own
// pages. Under the address sanitizer the freed blocks it keeps back are
// held small, so the peak is the program's own.
long peak_kb(const std::string &arguments, const fs::path &report, int *status) {
  // The sanitizer option is added after any that are already set, with a colon between them only
  // if there are some. time writes its figure to the report file, so it does not mix with the
  // command's own output.
  std::string command = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16\" "
                        "/usr/bin/time -f %M -o '" +
                        report.string() + "' " ZORVIK_BIN_DIR "/zorvik-mkdb " + arguments +
                        " >/dev/null 2>&1";
  int wait_status = std::system(command.c_str());
  *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  std::string text = read_all(report); // "Command exited with ...", then the figure
  // The report can start with a line naming the exit status, which has a digit of its own, so the
  // last run of digits is taken. From "status 1" and then "20480" on the next line, last is at the
  // final 0, first at the line feed, and the piece between is 20480. With no digit at all the
  // result is -1.
  size_t last = text.find_last_of("0123456789");
  size_t first = text.find_last_not_of("0123456789", last);
  return last == std::string::npos ? -1 : std::stol(text.substr(first + 1, last - first));
}

// The memory bound is far below the input: whatever the file claims, a
// build or check never holds much more than a block of it.
TEST_F(MkdbCatalogue, EndlessAndOversizedInputCostsBoundedMemory) {
  // The bound is 256 MiB and the input 1 GiB, so a program that held the whole file would exceed
  // it four times over. The bound is in KB because that is the unit of the measurement.
  constexpr long BOUND_KB = 256 * 1024;
  constexpr off_t HUGE_SIZE = 1L << 30;
  struct Case {
    const char *what;
    const char *file;
    std::string start; // then zero bytes (a sparse file) up to HUGE_SIZE
  };
  const Case cases[] = {
      {"one endless field", "phones.csv", phone_header},
      {"endless header", "products.csv", std::string(100, ',')},
      {"endless blank lines", "phones.csv", std::string(phone_header) + "\n\n\n"},
  };
  for (const Case &c : cases) {
    write_source(Source{}, src);
    write_all(src / c.file, c.start);
    // Lengthening a file with truncate adds a hole that reads as zero bytes and takes hardly any
    // disk space.
    ASSERT_EQ(truncate((src / c.file).c_str(), HUGE_SIZE), 0);
    int status = 0;
    long peak = peak_kb("build " + src.string() + " " + out.string(), root / "peak", &status);
    // A measurement that failed gives -1, which would pass as a small peak without this line.
    EXPECT_GT(peak, 0) << c.what;
    EXPECT_LT(peak, BOUND_KB) << c.what;
    EXPECT_EQ(status, 1) << c.what;
  }
  // A field of NUL bytes is one endless field; blank lines go by, and the
  // line of zeros after them is one too.
  Diagnostics built;
  ASSERT_EQ(build(Source{}, &built), 0);
  // A manufacturer record has 306 bytes, so this is exactly a million records with no partial one
  // at the end. The indexes still list three, and check has to report that without holding the
  // million.
  ASSERT_EQ(truncate((out / "manuf.dat").c_str(), 306L * 1000000), 0);
  int status = 0;
  long peak = peak_kb("check " + out.string(), root / "peak", &status);
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, BOUND_KB);
  EXPECT_EQ(status, 1);
}

// The command in a child with its address space capped, as `ulimit -v`
// does: its exit status (-1 when a signal ended it) and peak memory.
int capped_run(const std::vector<std::string> &arguments, rlim_t cap, long *peak_kb) {
  pid_t child = fork();
  if (child == 0) {
    // The limit is set in the child, where it cannot affect the test, and it stays in force across
    // execv. Soft and hard limit are equal, so the program could not raise it again without
    // privileges.
    rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    std::vector<char *> argv{const_cast<char *>("zorvik-mkdb")};
    for (const std::string &a : arguments)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZORVIK_BIN_DIR "/zorvik-mkdb", argv.data());
    // Reached only when execv fails. The status 127 differs from the 0 and 1 the callers expect,
    // and _exit skips the exit handlers and buffers copied from the test process.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, where getrusage would give the largest of all
  // children so far. On Linux ru_maxrss is in KB.
  wait4(child, &status, 0, &usage);
  *peak_kb = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A sound catalogue is read once, file by file, whatever its size; an
// index that holds a wrong entry is looked at again to tell which.
TEST_F(MkdbCatalogue, CheckReadsASoundCatalogueOnce) {
  ASSERT_EQ(run("synthetic 20000 " + out.string()), 0);
  uint64_t sizes = 0;
  for (const char *file : catalogue_files)
    sizes += fs::file_size(out / file);
  std::string summary;
  Diagnostics d;
  for (size_t window : {size_t{0}, size_t{1000}}) {
    catalogue_check_window = window;
    ASSERT_EQ(catalogue_check(out.string(), 10, &summary, &d), 0) << all_messages(d);
    EXPECT_EQ(catalogue_check_bytes_read, sizes) << "windows of " << window;
  }
  catalogue_check_window = 0;
  std::string prod2 = read_all(out / "prod2.idx");
  prod2[4 + 4] ^= 0x20; // the first key, one letter in the other case
  write_all(out / "prod2.idx", prod2);
  EXPECT_EQ(catalogue_check(out.string(), 10, &summary, &d), -1);
  EXPECT_NE(all_messages(d).find("prod2.idx: entry 0: key does not match"), std::string::npos)
      << all_messages(d);
  EXPECT_GT(catalogue_check_bytes_read, sizes);
}

// check opens the catalogue as the program does (db/switch.h): the folder
// exchanged, or built again among other files, between any two of its
// opens, and it checks the old catalogue whole or the new one whole.
TEST_F(MkdbCatalogue, CheckOfAFolderReplacedWhileItOpensSeesOneCatalogue) {
  static Catalogue bigger;
  ASSERT_EQ(synthetic_make(60, &bigger), 0);
  static fs::path folder, other;
  folder = out;
  other = root / "other";
  static bool among_others = false;
  for (bool others : {false, true}) {
    among_others = others;
    for (size_t step = 1; step < CATALOGUE_FILE_COUNT; step++) {
      fs::remove_all(out);
      fs::remove_all(other);
      Catalogue small;
      ASSERT_EQ(synthetic_make(5, &small), 0);
      Diagnostics d;
      ASSERT_EQ(catalogue_write(small, out.string(), &d), 0);
      ASSERT_EQ(catalogue_write(bigger, other.string(), &d), 0);
      if (others)
        write_all(out / "zorvik", "the program");
      // Long before the change, so that the reader sees it on a clock of
      // any grain.
      const struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, out.c_str(), times, 0), 0);
      static size_t at;
      at = step; // once: the next try meets a folder at rest
      catalogue_open_step = [](size_t opened) {
        if (opened != at)
          return;
        at = 0;
        Diagnostics quiet;
        if (among_others)
          catalogue_write(bigger, folder.string(), &quiet);
        else
          renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
      };
      std::string summary;
      Diagnostics checked;
      int result = catalogue_check(out.string(), 10, &summary, &checked);
      catalogue_open_step = nullptr;
      std::string what = (others ? "rebuilt, after " : "exchanged, after ") + std::to_string(step);
      EXPECT_EQ(result, 0) << what << all_messages(checked);
      bool old_whole = summary.find(": 5 manufacturers") != std::string::npos,
           new_whole = summary.find(": 60 manufacturers") != std::string::npos;
      EXPECT_EQ(old_whole, !others) << what << ": " << summary;
      EXPECT_EQ(new_whole, others) << what << ": " << summary;
    }
  }
}

// check and dump hold a few megabytes whatever the files claim: data
// files of 100 GB (sparse) end in exit status 1, not in an abort.
TEST_F(MkdbCatalogue, CheckAndDumpStayWithin64MiBOnAnyInput) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the cap";
#endif
  // Address space is capped at 256 MiB and the peak must stay below 64 MiB. The cap is the looser
  // of the two because it also counts memory that is mapped but not used, such as libraries.
  constexpr rlim_t CAP = 256u << 20;
  constexpr long BOUND_KB = 64 * 1024;
  ASSERT_EQ(run("synthetic 20000 " + out.string()), 0);
  const std::vector<std::string> commands[] = {{"check", out.string()},
                                               {"dump", out.string(), (root / "dump").string()}};
  // First an intact catalogue of 20000 manufacturers: both commands must succeed under the cap.
  // That shows the failures further down come from the files and not from the limit itself.
  for (const std::vector<std::string> &command : commands) {
    long peak = 0;
    EXPECT_EQ(capped_run(command, CAP, &peak), 0) << command[0];
    EXPECT_LT(peak, BOUND_KB) << command[0];
  }
  // Both files grow by a hole to 100 GB, far beyond the address space allowed, so a program that
  // mapped them or sized a buffer by them would fail in another way than with status 1.
  for (const char *file : {"manuf.dat", "products.dat"})
    ASSERT_EQ(truncate((out / file).c_str(), 100LL << 30), 0);
  for (const std::vector<std::string> &command : commands) {
    long peak = 0;
    EXPECT_EQ(capped_run(command, CAP, &peak), 1) << command[0] << " of 100 GB files";
    EXPECT_LT(peak, BOUND_KB) << command[0];
  }
}

// ---------------------------------------------------------------- dump

// What dump cannot read of what the indexes list is an error naming the
// file and the count; what it could read goes into *.partial.csv files,
// never under the names a build reads.
TEST_F(MkdbCatalogue, DumpOfADamagedCatalogueSaysWhatWasLostAndWritesPartialFiles) {
  struct Case {
    const char *what;
    const char *file;
    void (*apply)(const fs::path &path);
    const char *message;
  };
  const Case cases[] = {
      {"cut products", "products.dat",
       [](const fs::path &p) { fs::resize_file(p, 2 * sizeof(Product_record) + 50); },
       "products.dat: error: 2 of the 4 products its indexes list are lost (the file holds 2)"},
      {"records no index lists", "manuf.dat",
       [](const fs::path &p) { fs::resize_file(p, 103 * sizeof(Manuf_record)); },
       "manuf.dat: error: 100 manufacturers past the 3 its indexes list are left out"},
      {"missing index", "manuf2.idx", [](const fs::path &p) { fs::remove(p); },
       "manuf2.idx: error: cannot read it"},
  };
  Diagnostics built;
  ASSERT_EQ(build(Source{}, &built), 0);
  fs::path dump = root / "dump";
  for (const Case &c : cases) {
    fs::path copy = root / "damaged";
    fs::remove_all(copy);
    fs::remove_all(dump);
    fs::copy(out, copy);
    c.apply(copy / c.file);
    fs::create_directories(dump);
    write_all(dump / "products.csv", "an earlier dump");
    Diagnostics d;
    EXPECT_EQ(catalogue_dump(copy.string(), dump.string(), 10, &d), -1) << c.what;
    EXPECT_NE(all_messages(d).find(c.message), std::string::npos) << c.what << all_messages(d);
    EXPECT_NE(all_messages(d).find("*.partial.csv"), std::string::npos) << all_messages(d);
    EXPECT_EQ(read_all(dump / "products.csv"), "an earlier dump") << c.what;
    EXPECT_FALSE(fs::exists(dump / "manufacturers.csv")) << c.what;
    std::string manufs = read_all(dump / "manufacturers.partial.csv");
    EXPECT_NE(manufs.find("Zeta Works"), std::string::npos) << c.what;
    EXPECT_EQ(std::count(manufs.begin(), manufs.end(), '\n'), 4) << "the header and 3 listed";
    EXPECT_EQ(entries_in(dump), 4u) << c.what;
    EXPECT_EQ(run("dump " + copy.string() + " " + dump.string()), 1) << c.what;
  }
}

// Whatever check finds, dump finds too: it writes what it read as partial
// files, says so, ends with status 1, and leaves an earlier whole dump in
// the same folder as it was.
TEST_F(MkdbCatalogue, DumpOfAnythingCheckFindsWritesOnlyPartialFiles) {
  Diagnostics built;
  ASSERT_EQ(build(Source{}, &built), 0);
  fs::path dump = root / "dump";
  const char *const whole[] = {"manufacturers.csv", "products.csv", "phones.csv"};
  for (const Damage &damage : check_damages()) {
    fs::path copy = damaged_copy(out, root / "damaged", damage);
    fs::remove_all(dump);
    fs::create_directories(dump);
    for (const char *file : whole)
      write_all(dump / file, "an earlier dump");
    Diagnostics d;
    EXPECT_EQ(catalogue_dump(copy.string(), dump.string(), 10, &d), -1) << damage.what;
    EXPECT_NE(all_messages(d).find(damage.problem), std::string::npos) << damage.what << ":\n"
                                                                       << all_messages(d);
    EXPECT_NE(all_messages(d).find("no whole dump was written"), std::string::npos) << damage.what;
    for (const char *file : whole)
      EXPECT_EQ(read_all(dump / file), "an earlier dump") << damage.what << " " << file;
    for (const char *file :
         {"manufacturers.partial.csv", "products.partial.csv", "phones.partial.csv"})
      EXPECT_TRUE(fs::exists(dump / file)) << damage.what << " " << file;
  }
}

// A data file or an index missing: the files of what could be read are
// written all the same, partial; without phone1 each phone's code is the
// one the builder keeps in the record's first bytes.
TEST_F(MkdbCatalogue, DumpWithAFileMissingWritesWhatItCouldRead) {
  struct Case {
    const char *missing;
    size_t manufs, products, phones; // rows written, without the header
  };
  const Case cases[] = {
      {"manuf.dat", 0, 4, 3},  {"products.dat", 3, 0, 3}, {"phones.dat", 3, 4, 0},
      {"phone1.idx", 3, 4, 3}, {"prod2.idx", 3, 4, 3},
  };
  Diagnostics built;
  ASSERT_EQ(build(Source{}, &built), 0);
  fs::path dump = root / "dump";
  for (const Case &c : cases) {
    fs::path copy = damaged_copy(out, root / "damaged", {c.missing, c.missing, nullptr, ""});
    fs::remove_all(dump);
    Diagnostics d;
    EXPECT_EQ(catalogue_dump(copy.string(), dump.string(), 10, &d), -1) << c.missing;
    EXPECT_NE(all_messages(d).find(std::string(c.missing) + ": error: cannot read it"),
              std::string::npos)
        << all_messages(d);
    auto rows = [&](const char *file) {
      std::string text = read_all(dump / file);
      return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) - 1;
    };
    EXPECT_EQ(rows("manufacturers.partial.csv"), c.manufs) << c.missing;
    EXPECT_EQ(rows("products.partial.csv"), c.products) << c.missing;
    EXPECT_EQ(rows("phones.partial.csv"), c.phones) << c.missing;
    if (std::string(c.missing) == "phone1.idx") {
      EXPECT_EQ(read_all(dump / "phones.partial.csv"), std::string(phone_header) +
                                                           "7,Sales,(503) 555-0110\n"
                                                           "17,Europe,(206) 555-0111\n"
                                                           "7,Support,(503) 555-0112\n");
    }
  }
}

// A dump of `synthetic 20000` builds into the same nine files; it holds
// one record of each kind at a time, and the phones' codes in windows.
TEST_F(MkdbCatalogue, DumpThenBuildOfASyntheticCatalogueGivesTheSameFiles) {
  ASSERT_EQ(run("synthetic 20000 " + out.string()), 0);
  ASSERT_EQ(run("dump " + out.string() + " " + (root / "dump").string()), 0);
  ASSERT_EQ(run("build " + (root / "dump").string() + " " + (root / "again").string()), 0);
  // Compared inside EXPECT_TRUE so that a failure prints one line; EXPECT_EQ would print both
  // catalogues, which are many megabytes.
  EXPECT_TRUE(catalogue_bytes(out) == catalogue_bytes(root / "again"));
  Catalogue loaded;
  Diagnostics d;
  // The dump command works record by record, while this way loads everything first and then
  // writes. Both must give the same text, or a dump would depend on which way was taken.
  ASSERT_EQ(catalogue_load(out.string(), &loaded, &d), 0);
  ASSERT_EQ(source_write(loaded, (root / "loaded").string(), &d), 0);
  for (const char *file : {"manufacturers.csv", "products.csv", "phones.csv"})
    EXPECT_TRUE(read_all(root / "dump" / file) == read_all(root / "loaded" / file)) << file;
}

// ---------------------------------------------------------------- faults

// Fails every write once limit bytes have gone through, as a full disk.
size_t bytes_allowed = 0;
// Near the limit it takes a part of what is offered and says so, and only the next call fails, as
// a real disk does. With 1000 bytes left, a write of 4096 returns 1000 and the following one gives
// ENOSPC, so the callers' handling of short writes is tried too.
ssize_t write_until_full(int fd, const void *bytes, size_t size) {
  if (bytes_allowed == 0) {
    errno = ENOSPC;
    return -1;
  }
  size_t part = std::min(size, bytes_allowed);
  bytes_allowed -= part;
  return ::write(fd, bytes, part);
}

// Replaces the write function for as long as the object lives and puts the real one back on every
// way out, including a failed ASSERT. The count is a global because a plain function pointer can
// carry no state.
struct Full_disk {
  explicit Full_disk(size_t limit) {
    bytes_allowed = limit;
    out_write_function = write_until_full;
  }
  ~Full_disk() { out_write_function = ::write; }
};

TEST_F(MkdbCatalogue, AFullDiskAtAnyByteLeavesTheCatalogueAsItWas) {
  Catalogue small, bigger;
  ASSERT_EQ(synthetic_make(5, &small), 0);
  ASSERT_EQ(synthetic_make(300, &bigger), 0);
  Diagnostics first;
  ASSERT_EQ(catalogue_write(small, out.string(), &first), 0);
  std::map<std::string, std::string> before = catalogue_bytes(out);
  // In manuf.dat, products.dat, an index, and the last byte.
  for (size_t limit : {size_t{0}, size_t{1000}, size_t{200000}, size_t{400000}}) {
    Diagnostics d;
    {
      // The braces end the full disk before the messages are read and the next limit is set.
      Full_disk full(limit);
      EXPECT_EQ(catalogue_write(bigger, out.string(), &d), -1) << limit;
    }
    EXPECT_NE(all_messages(d).find("error: cannot write it: No space left on device"),
              std::string::npos)
        << limit << ":\n"
        << all_messages(d);
    EXPECT_EQ(catalogue_bytes(out), before) << limit;
    EXPECT_EQ(entries_in(root), 2u) << limit << ": something was left beside the catalogue";
  }
  // Into a folder that is not there yet: no folder, not even its parents.
  Diagnostics d;
  Full_disk full(100);
  // Neither "new" nor "deeper" exists, so the build has to make both before it can write and must
  // take both away again after failing.
  EXPECT_EQ(catalogue_write(bigger, (root / "new" / "deeper").string(), &d), -1);
  EXPECT_FALSE(fs::exists(root / "new"));
  EXPECT_EQ(entries_in(root), 2u);
}

TEST_F(MkdbCatalogue, ABuildReplacesACatalogueInAFolderOfOtherFilesToo) {
  Diagnostics d;
  ASSERT_EQ(build(Source{}, &d), 0);
  // A tenth file that belongs to no catalogue. Swapping in a new folder would lose it, so the nine
  // files have to be replaced around it.
  write_all(out / "zorvik", "the program");
  Catalogue bigger;
  ASSERT_EQ(synthetic_make(50, &bigger), 0);
  ASSERT_EQ(catalogue_write(bigger, out.string(), &d), 0) << all_messages(d);
  EXPECT_EQ(read_all(out / "zorvik"), "the program");
  EXPECT_EQ(read_all(out / "manuf.dat").size(), 50 * sizeof(Manuf_record));
  EXPECT_EQ(entries_in(out), 10u);
  EXPECT_EQ(entries_in(root), 2u);
}

// A child process builds with INT or TERM raised at one step of the
// commit; what it leaves is one whole catalogue and nothing else.
const char *signal_step = nullptr;
int signal_number = 0;
// Called at each step of a commit with the step's name. The empty name used for the first case
// matches no step, so there the signal comes from the write function alone.
void raise_at_step(const char *step) {
  if (strcmp(step, signal_step) == 0)
    raise(signal_number);
}

TEST_F(MkdbCatalogue, ASignalAtEachStepOfTheSwapLeavesOneWholeCatalogue) {
  Catalogue small, bigger;
  ASSERT_EQ(synthetic_make(5, &small), 0);
  ASSERT_EQ(synthetic_make(60, &bigger), 0);
  struct Case {
    const char *step; // "" : during the writing of the files
    int signal;
    bool new_in_place;
  };
  const Case cases[] = {
      {"", SIGTERM, false},       {"written", SIGINT, false}, {"written", SIGHUP, false},
      {"swapped", SIGTERM, true}, {"done", SIGTERM, true},
  };
  // Each step is tried with a catalogue in place and with no folder at all, because a build that
  // is stopped has to restore a different state in each.
  for (bool exists : {true, false}) {
    for (const Case &c : cases) {
      fs::remove_all(out);
      Diagnostics d;
      if (exists) {
        ASSERT_EQ(catalogue_write(small, out.string(), &d), 0);
      }
      pid_t child = fork();
      if (child == 0) {
        // Set up in the child alone, so the test process keeps its own handling of signals.
        cleanup_on_signals();
        signal_step = c.step;
        signal_number = c.signal;
        catalogue_commit_step = raise_at_step;
        if (*c.step == '\0') {
          bytes_allowed = 30000;
          // Raises the signal in the middle of the files, when the next write would pass 30000
          // bytes. The lambda captures nothing, which is what lets it become a plain function
          // pointer; it uses the globals for its state.
          out_write_function = [](int fd, const void *bytes, size_t size) -> ssize_t {
            if (bytes_allowed < size)
              raise(signal_number);
            bytes_allowed -= std::min(size, bytes_allowed);
            return ::write(fd, bytes, size);
          };
        }
        Diagnostics quiet;
        catalogue_write(bigger, out.string(), &quiet);
        // Reached only if no signal came; the parent then sees a normal exit and fails the case.
        // _exit keeps the child from running the rest of the test program.
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      std::string what = std::string(c.step) + (exists ? " over a catalogue" : " into nothing");
      // The child must die of the signal itself and not exit with some status after cleaning up,
      // so that a shell that started it can tell it was interrupted.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << what;
      // The number of manufacturers tells which catalogue is in place: 60 for the new one, 5 for
      // the old one, 0 for none. From "swapped" on the new one counts, even though the build was
      // stopped.
      size_t expected = c.new_in_place ? 60 : exists ? 5 : 0;
      if (expected == 0) {
        EXPECT_FALSE(fs::exists(out)) << what;
      } else {
        EXPECT_EQ(read_all(out / "manuf.dat").size(), expected * sizeof(Manuf_record)) << what;
        std::string summary;
        EXPECT_EQ(catalogue_check(out.string(), 10, &summary, &d), 0) << what << all_messages(d);
      }
      // One entry is src alone, two are src and out. A hidden working folder that was not removed
      // would add one more.
      EXPECT_EQ(entries_in(root), expected == 0 ? 1u : 2u) << what << ": left behind";
    }
  }
}

// SIGKILL at the n-th step of a commit (1 is "written"), or, for 0, in the
// middle of writing the files: what a crash or a power cut leaves.
int kill_at_step = 0, steps_seen = 0;
// Counts the calls and takes no notice of the step's name. SIGKILL cannot be caught, so no handler
// or destructor gets to clean up, unlike with the signals in the test above.
void kill_at_nth_step(const char *) {
  if (++steps_seen == kill_at_step)
    kill(getpid(), SIGKILL);
}

// Runs work in a child killed at step n, or left alone when n is past
// the last step; true when it was killed.
template <class Work> bool killed_at(int n, Work work) {
  pid_t child = fork();
  if (child == 0) {
    kill_at_step = n;
    steps_seen = 0;
    catalogue_commit_step = kill_at_nth_step;
    // For n = 0 the step hook cannot fire, since the first step already counts as 1. The kill
    // comes from the write function instead, once more than 30000 bytes would have gone through.
    if (n == 0) {
      bytes_allowed = 30000;
      out_write_function = [](int fd, const void *bytes, size_t size) -> ssize_t {
        if (bytes_allowed < size)
          kill(getpid(), SIGKILL);
        bytes_allowed -= size;
        return ::write(fd, bytes, size);
      };
    }
    work();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// What a folder holds after a kill: the whole old catalogue, the whole new
// one, or one half replaced that everything refuses until it is mended.
enum class Left { old_whole, new_whole, half_replaced, broken };

Left what_is_left(const fs::path &out, size_t old_count, size_t new_count) {
  // A cut switch is acceptable only if the check command refuses the folder with status 1. One
  // that passes as good while half its files are new counts as broken.
  if (catalogue_switch_cut(out.string()))
    return run("check " + out.string()) == 1 ? Left::half_replaced : Left::broken;
  Diagnostics d;
  std::string summary;
  // With no cut switch the folder must pass a full check before it is counted as old or new, so
  // files of two catalogues mixed together cannot be taken for either.
  if (catalogue_check(out.string(), 10, &summary, &d) != 0)
    return Left::broken;
  size_t count = fs::file_size(out / "manuf.dat") / sizeof(Manuf_record);
  return count == old_count ? Left::old_whole : count == new_count ? Left::new_whole : Left::broken;
}

// Where the folder also holds the program, the nine files are renamed in
// one by one: killed at any step, the folder is whole (old or new) or half
// replaced and refused; mend (itself killed at any of its steps) and the
// next build finish it, and that build removes what the killed one left.
TEST_F(MkdbCatalogue, AKillAtAnyStepOfAReplacementInAFolderOfOtherFilesIsMended) {
  Catalogue small, bigger;
  ASSERT_EQ(synthetic_make(5, &small), 0);
  ASSERT_EQ(synthetic_make(60, &bigger), 0);
  // Indexed by the step of the kill. Steps 3 to 11 are the nine files, one rename each. From step
  // 2 on the new catalogue is decided: what follows can be finished but is not taken back.
  const Left expected[] = {
      Left::old_whole,     // 0: writing
      Left::old_whole,     // 1: written
      Left::half_replaced, // 2: switch folder in place
      Left::half_replaced, Left::half_replaced, Left::half_replaced, Left::half_replaced,
      Left::half_replaced, Left::half_replaced, Left::half_replaced, Left::half_replaced,
      Left::half_replaced, // 3-11: after each rename
      Left::new_whole,     // 12: done
      Left::new_whole,     // 13: not killed
  };
  for (int n = 0; n < static_cast<int>(std::size(expected)); n++) {
    fs::remove_all(out);
    fs::create_directories(out);
    // This file is what sends the build along the way tested here; in a folder with nothing but
    // the catalogue the whole folder is swapped.
    write_all(out / "zorvik", "the program");
    Diagnostics d;
    ASSERT_EQ(catalogue_write(small, out.string(), &d), 0) << all_messages(d);
    Diagnostics quiet;
    EXPECT_EQ(killed_at(n, [&] { catalogue_write(bigger, out.string(), &quiet); }), n < 13) << n;
    Left left = what_is_left(out, 5, 60);
    EXPECT_EQ(left, expected[n]) << "killed at step " << n;
    if (left == Left::half_replaced) {
      // Each mend here is killed after its first rename: the folder stays
      // half replaced until the last has done its work.
      for (int k = 0; catalogue_switch_cut(out.string()) && k < 12; k++) {
        Diagnostics q;
        killed_at(1, [&] { catalogue_mend(out.string(), &q); });
        Left now = what_is_left(out, 5, 60);
        EXPECT_TRUE(now == Left::half_replaced || now == Left::new_whole) << n << " mend " << k;
      }
      EXPECT_EQ(what_is_left(out, 5, 60), Left::new_whole) << n;
    }
    Diagnostics next;
    // An ordinary build of the small catalogue must succeed whatever the kill left behind, and the
    // counts below show that nothing of the earlier attempt remains in the folder or beside it.
    ASSERT_EQ(catalogue_write(small, out.string(), &next), 0) << n << all_messages(next);
    EXPECT_EQ(what_is_left(out, 5, 60), Left::old_whole) << n;
    EXPECT_EQ(read_all(out / "zorvik"), "the program") << n;
    EXPECT_EQ(entries_in(out), 10u) << n << ": left behind in the folder";
    EXPECT_EQ(entries_in(root), 2u) << n << ": left behind beside it";
    // At steps 0 and 1 the old catalogue is untouched and the stopped build's own files are all
    // that is left over, so the next build has something to remove and must say so.
    if (n <= 1) {
      EXPECT_NE(all_messages(next).find("removed, left by a build that was stopped"),
                std::string::npos)
          << n << all_messages(next);
    }
  }
}

// The folder swap: killed at any step the catalogue is whole, old or new;
// the next build removes the hidden folder the killed one left and says so.
TEST_F(MkdbCatalogue, AKillAtAnyStepOfTheSwapLeavesOneWholeCatalogueAndTheNextBuildTidies) {
  Catalogue small, bigger;
  ASSERT_EQ(synthetic_make(5, &small), 0);
  ASSERT_EQ(synthetic_make(60, &bigger), 0);
  // Step 2 is the swap itself: before it the old catalogue is in place, after it the new one.
  // There are three steps, so n = 4 is the run without a kill.
  const Left expected[] = {Left::old_whole, Left::old_whole, Left::new_whole, Left::new_whole,
                           Left::new_whole};
  for (int n = 0; n < static_cast<int>(std::size(expected)); n++) {
    fs::remove_all(out);
    Diagnostics d;
    ASSERT_EQ(catalogue_write(small, out.string(), &d), 0);
    Diagnostics quiet;
    EXPECT_EQ(killed_at(n, [&] { catalogue_write(bigger, out.string(), &quiet); }), n < 4) << n;
    EXPECT_EQ(what_is_left(out, 5, 60), expected[n]) << "killed at step " << n;
    // Besides src and out there may be the hidden folder. Until the swap it holds the new files,
    // just after it the old ones; by step 3 it has been removed, which is why n < 3 is expected.
    bool left_behind = entries_in(root) > 2;
    EXPECT_EQ(left_behind, n < 3) << n;
    Diagnostics next;
    ASSERT_EQ(catalogue_write(small, out.string(), &next), 0) << all_messages(next);
    EXPECT_EQ(entries_in(root), 2u) << n;
    EXPECT_EQ(all_messages(next).find("removed, left by a build that was stopped") !=
                  std::string::npos,
              left_behind)
        << n << all_messages(next);
  }
}

// A build still at work keeps its hidden folder: only a dead builder's goes.
TEST_F(MkdbCatalogue, ABuildLeavesTheFolderOfABuilderStillAtWork) {
  Catalogue small;
  ASSERT_EQ(synthetic_make(5, &small), 0);
  Diagnostics d;
  ASSERT_EQ(catalogue_write(small, out.string(), &d), 0);
  Catalogue_writer working(out.string(), &d);
  // Makes the hidden folder and stops there, so root has three entries. The builder is this very
  // process and still alive, which is what the second build has to notice before it removes
  // anything.
  ASSERT_EQ(working.begin(), 0) << all_messages(d);
  ASSERT_EQ(entries_in(root), 3u);
  Diagnostics other;
  ASSERT_EQ(catalogue_write(small, out.string(), &other), 0) << all_messages(other);
  EXPECT_EQ(entries_in(root), 3u);
  EXPECT_EQ(all_messages(other).find("removed"), std::string::npos) << all_messages(other);
}

// A builder in a folder of other files, stopped (as Ctrl-Z stops it) once
// its switch folder is in place, holding its lock: its process, or -1.
pid_t stopped_builder(const Catalogue &catalogue, const fs::path &out) {
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    catalogue_commit_step = [](const char *step) {
      if (strcmp(step, "journal") == 0)
        raise(SIGSTOP);
    };
    Diagnostics quiet;
    _exit(catalogue_write(catalogue, out.string(), &quiet) == 0 ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status))
    return -1;
  return child;
}

// Continues the stopped builder and waits for its end: whether it ended
// well.
bool builder_continued(pid_t child) {
  kill(child, SIGCONT);
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// mend, and every build (which mends first), waits for a build that holds
// the switch folder a bounded time only, saying that it waits, then names
// it as running or stopped and says what to do; once that build goes on
// and finishes, there is nothing to mend. A build that goes on while mend
// waits is seen to have finished, never taken for a switch mend finished.
TEST_F(MkdbCatalogue, MendWaitsABoundedTimeForABuildThatHoldsTheFolder) {
  Catalogue small, bigger;
  ASSERT_EQ(synthetic_make(5, &small), 0);
  ASSERT_EQ(synthetic_make(60, &bigger), 0);
  fs::create_directories(out);
  write_all(out / "zorvik", "the program");
  Diagnostics d;
  ASSERT_EQ(catalogue_write(small, out.string(), &d), 0) << all_messages(d);
  catalogue_mend_wait_ms = 400;
  pid_t builder = stopped_builder(bigger, out);
  ASSERT_GT(builder, 0);
  ASSERT_TRUE(catalogue_switch_cut(out.string()));
  Diagnostics mended;
  EXPECT_EQ(catalogue_mend(out.string(), &mended), -1);
  std::string told = all_messages(mended);
  EXPECT_NE(told.find(": waiting (0.4 s at most) for the build that is putting its catalogue in "
                      "place"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find(": error: a build holds the replacement in .zorvik-switch (it is running, "
                      "or stopped with Ctrl-Z): let it finish (fg, if it is stopped) or end it, "
                      "then run zorvik-mkdb mend " +
                      out.string()),
            std::string::npos)
      << told;
  Diagnostics built;
  EXPECT_EQ(catalogue_write(small, out.string(), &built), -1);
  EXPECT_NE(all_messages(built).find("a build holds the replacement"), std::string::npos)
      << all_messages(built);
  EXPECT_TRUE(builder_continued(builder));
  Diagnostics after;
  EXPECT_EQ(catalogue_mend(out.string(), &after), 1) << all_messages(after);
  EXPECT_EQ(what_is_left(out, 5, 60), Left::new_whole);

  // Going on while mend waits for it.
  catalogue_mend_wait_ms = 60000;
  builder = stopped_builder(small, out);
  ASSERT_GT(builder, 0);
  std::thread go_on([builder] {
    usleep(100000);
    kill(builder, SIGCONT);
  });
  Diagnostics waited;
  EXPECT_EQ(catalogue_mend(out.string(), &waited), 0) << all_messages(waited);
  go_on.join();
  EXPECT_NE(all_messages(waited).find("the build that was putting its catalogue in place has "
                                      "finished it"),
            std::string::npos)
      << all_messages(waited);
  EXPECT_EQ(all_messages(waited).find("finished the replacement of its catalogue that was cut "
                                      "off"),
            std::string::npos);
  int status = 0;
  EXPECT_EQ(waitpid(builder, &status, 0), builder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(what_is_left(out, 5, 60), Left::old_whole);
  catalogue_mend_wait_ms = 5000;
}

// Two builds into a folder of other files: the one that comes to put its
// files in place while the other's switch folder is there waits for it as
// mend waits; it goes in after it once that one is done, or, while that one
// stays stopped, says that another build is at it and writes nothing.
TEST_F(MkdbCatalogue, ABuildThatMeetsAnothersSwitchWaitsForItOrSaysSo) {
  static Catalogue small, bigger;
  ASSERT_EQ(synthetic_make(5, &small), 0);
  ASSERT_EQ(synthetic_make(60, &bigger), 0);
  static fs::path folder;
  folder = out;
  static std::atomic<pid_t> other = -1; // set on this thread, waited for on the other
  for (bool other_goes_on : {false, true}) {
    fs::remove_all(out);
    fs::create_directories(out);
    write_all(out / "zorvik", "the program");
    Diagnostics d;
    ASSERT_EQ(catalogue_write(small, out.string(), &d), 0) << all_messages(d);
    catalogue_mend_wait_ms = other_goes_on ? 60000 : 300;
    other = -1;
    // Once this build's nine files are written, another one (of the small
    // catalogue) has come to its switch and been stopped there.
    catalogue_commit_step = [](const char *step) {
      if (strcmp(step, "written") == 0 && other == -1)
        other = stopped_builder(small, folder);
    };
    std::thread go_on;
    if (other_goes_on) {
      go_on = std::thread([] {
        while (other == -1)
          usleep(1000);
        usleep(100000);
        kill(other, SIGCONT);
      });
    }
    Diagnostics built;
    int result = catalogue_write(bigger, out.string(), &built);
    catalogue_commit_step = nullptr;
    if (go_on.joinable())
      go_on.join();
    ASSERT_GT(other, 0);
    if (other_goes_on) {
      EXPECT_EQ(result, 0) << all_messages(built);
      int status = 0;
      EXPECT_EQ(waitpid(other, &status, 0), other);
      EXPECT_EQ(what_is_left(out, 5, 60), Left::new_whole) << "this build's, in after the other";
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_NE(all_messages(built).find("another build is putting its catalogue in place: this "
                                         "one is not"),
                std::string::npos)
          << all_messages(built);
      EXPECT_EQ(all_messages(built).find("File exists"), std::string::npos) << all_messages(built);
      EXPECT_TRUE(builder_continued(other));
      EXPECT_EQ(what_is_left(out, 5, 60), Left::old_whole) << "the other build's";
    }
    EXPECT_EQ(read_all(out / "zorvik"), "the program");
  }
  catalogue_mend_wait_ms = 5000;
}

// A file (or anything but a folder) under the switch folder's name is none
// a build made: check, dump, mend and a build each say so and what to do,
// and touch nothing.
TEST_F(MkdbCatalogue, ASwitchFolderNameTakenIsToldToBeRemoved) {
  Diagnostics built;
  ASSERT_EQ(build(Source{}, &built), 0);
  for (const char *kind : {"file", "link"}) {
    fs::path taken = out / ".zorvik-switch";
    if (std::string(kind) == "file")
      write_all(taken, "");
    else
      fs::create_directory_symlink(root, taken);
    std::string told = taken.string() + ": error: not a switch folder (" +
                       (std::string(kind) == "file" ? "a regular file" : "a symbolic link") +
                       "), which no build makes: its name is taken; remove it";
    std::map<std::string, std::string> before = catalogue_bytes(out);
    Diagnostics checked, dumped, mended, again;
    std::string summary;
    EXPECT_EQ(catalogue_check(out.string(), 10, &summary, &checked), -1) << kind;
    EXPECT_EQ(catalogue_dump(out.string(), (root / "dump").string(), 10, &dumped), -1) << kind;
    EXPECT_EQ(catalogue_mend(out.string(), &mended), -1) << kind;
    Catalogue c;
    ASSERT_EQ(source_read(src.string(), false, &c, &again), 0);
    EXPECT_EQ(catalogue_write(c, out.string(), &again), -1) << kind;
    for (const Diagnostics *d : {&checked, &dumped, &mended, &again})
      EXPECT_NE(all_messages(*d).find(told), std::string::npos) << kind << all_messages(*d);
    EXPECT_FALSE(fs::exists(root / "dump")) << kind;
    EXPECT_TRUE(catalogue_bytes(out) == before) << kind;
    fs::remove(taken);
    EXPECT_EQ(catalogue_check(out.string(), 10, &summary, &checked), 0) << all_messages(checked);
  }
}

// A folder that is a mount point cannot be swapped: its files are
// replaced inside it.
TEST_F(MkdbCatalogue, ACatalogueFolderThatIsAMountPointIsReplaced) {
  fs::create_directories(out);
  // Mounting needs privileges that a test run often lacks, so the test is skipped without them and
  // does not fail.
  if (system(("mount -t tmpfs zorvik-test '" + out.string() + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a file system here";
  Catalogue small, bigger;
  ASSERT_EQ(synthetic_make(5, &small), 0);
  ASSERT_EQ(synthetic_make(60, &bigger), 0);
  Diagnostics d;
  EXPECT_EQ(catalogue_write(small, out.string(), &d), 0) << all_messages(d);
  EXPECT_EQ(catalogue_write(bigger, out.string(), &d), 0) << all_messages(d);
  EXPECT_EQ(what_is_left(out, 5, 60), Left::new_whole);
  // The new files must be prepared inside the mounted folder, as a rename cannot cross file
  // systems. Nine entries show that nothing of that preparation is left.
  EXPECT_EQ(entries_in(out), 9u);
  // Must succeed before TearDown, since a folder that is still a mount point cannot be removed.
  EXPECT_EQ(system(("umount '" + out.string() + "'").c_str()), 0);
}

TEST_F(MkdbCatalogue, AnOutputFolderThatIsAnOddLinkIsRefusedForWhatItIs) {
  struct Case {
    const char *what;
    const char *target; // "" for a link to itself
    const char *message;
  };
  const Case cases[] = {
      {"loop", "", "cannot write a catalogue into it: it is a symbolic link that loops"},
      {"nowhere", "nowhere", "cannot write a catalogue into it: it is a symbolic link to nothing"},
  };
  Catalogue small;
  ASSERT_EQ(synthetic_make(5, &small), 0);
  for (const Case &c : cases) {
    fs::remove(out);
    // A link to itself can never be resolved, and "nowhere" does not exist. Removing out above
    // takes away the link of the round before, not what it points to.
    fs::create_symlink(*c.target ? root / c.target : out, out);
    Diagnostics d;
    EXPECT_EQ(catalogue_write(small, out.string(), &d), -1) << c.what;
    EXPECT_NE(all_messages(d).find(c.message), std::string::npos) << all_messages(d);
    // Just src and the link: the refusal comes without making the link's target or leaving a
    // working folder.
    EXPECT_EQ(entries_in(root), 2u) << c.what;
  }
}

// Every missing parent is made, and removed again when the build fails:
// no fixed number of them.
TEST_F(MkdbCatalogue, ABuildMakesAnyNumberOfMissingParents) {
  Catalogue small;
  ASSERT_EQ(synthetic_make(5, &small), 0);
  // Sixty more levels follow, so 61 folders are missing above out, far more than a small fixed
  // list would hold.
  fs::path deep = root / "p";
  for (int i = 0; i < 60; i++)
    deep /= "p";
  {
    Diagnostics d;
    // Ends with the block, so the second build below has a working disk. Both builds get the same
    // path, and the first must have removed all 61 folders for the second to start from the same
    // state.
    Full_disk full(100);
    EXPECT_EQ(catalogue_write(small, (deep / "out").string(), &d), -1);
    EXPECT_NE(all_messages(d).find("No space left on device"), std::string::npos)
        << all_messages(d);
    EXPECT_FALSE(fs::exists(root / "p"));
  }
  Diagnostics d;
  EXPECT_EQ(catalogue_write(small, (deep / "out").string(), &d), 0) << all_messages(d);
  EXPECT_EQ(what_is_left(deep / "out", 5, 60), Left::old_whole);
}

TEST_F(MkdbCatalogue, DumpReplacesItsFilesWholeAndNeverThroughALink) {
  Diagnostics d;
  ASSERT_EQ(build(Source{}, &d), 0);
  Catalogue loaded;
  ASSERT_EQ(catalogue_load(out.string(), &loaded, &d), 0);
  ASSERT_EQ(source_write(loaded, (root / "whole").string(), &d), 0);
  // The size of all three files together, measured on a good dump. It places the failures below
  // exactly, the last of them on the final byte.
  size_t whole = 0;
  for (const char *file : {"manufacturers.csv", "products.csv", "phones.csv"})
    whole += read_all(root / "whole" / file).size();
  fs::path dump = root / "dump";
  fs::create_directories(dump);
  write_all(root / "victim", "not to be touched");
  // A link to a file outside the dump under a name the dump will write. Opening that name for
  // writing would overwrite the victim.
  fs::create_symlink(root / "victim", dump / "manufacturers.csv");
  write_all(dump / "products.csv", "old products");
  write_all(dump / "phones.csv", "old phones");
  // With a limit of whole - 1 everything but one byte has been written, and still none of the
  // three names may have changed. So all the files have to be complete before the first is put in
  // place.
  for (size_t limit : {size_t{0}, whole / 2, whole - 1}) {
    Diagnostics failed;
    Full_disk full(limit);
    EXPECT_EQ(source_write(loaded, dump.string(), &failed), -1) << limit;
    EXPECT_TRUE(fs::is_symlink(dump / "manufacturers.csv")) << limit;
    EXPECT_EQ(read_all(dump / "products.csv"), "old products") << limit;
    EXPECT_EQ(read_all(dump / "phones.csv"), "old phones") << limit;
    EXPECT_EQ(entries_in(dump), 3u) << limit;
  }
  {
    Diagnostics failed;
    Full_disk full(whole / 2);
    EXPECT_EQ(source_write(loaded, (root / "new").string(), &failed), -1);
    EXPECT_FALSE(fs::exists(root / "new")) << "a failed dump into a new folder leaves none";
  }
  ASSERT_EQ(source_write(loaded, dump.string(), &d), 0) << all_messages(d);
  // The finished dump takes the place of the link itself, so the name now holds a regular file and
  // the victim keeps its text.
  EXPECT_EQ(read_all(root / "victim"), "not to be touched");
  EXPECT_FALSE(fs::is_symlink(dump / "manufacturers.csv"));
  EXPECT_NE(read_all(dump / "manufacturers.csv").find("Zeta Works"), std::string::npos);
  EXPECT_EQ(entries_in(dump), 3u);
}

// ---------------------------------------------------------------- identity

// FNV-1a, 64 bits: enough to tell any change of a file.
uint64_t digest(const std::string &bytes) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (unsigned char b : bytes)
    hash = (hash ^ b) * 0x100000001B3ull;
  return hash;
}

// The file made beside its target is the one first made under its name:
// never removed and made again (another program could take the name in
// between), and it gets the mode a new file gets under the process's mask.
TEST_F(MkdbCatalogue, AFileBesideItsTargetIsMadeOnceWithTheModeOfANewFile) {
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    mode_t before = umask(mask);
    unlinks_seen.clear();
    fs::path target = root / "products.csv";
    Out_file file;
    ASSERT_EQ(file.create_beside(target.string()), 0) << strerror(errno);
    struct stat status;
    ASSERT_EQ(stat(file.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
    EXPECT_EQ(file.path().find((root / ".products.csv.mkdb-").string()), 0u) << file.path();
    EXPECT_EQ(file.write("x\n", 2), 0);
    EXPECT_EQ(file.finish(), 0);
    EXPECT_EQ(out_files_replace(&file, 1), 0);
    umask(before);
    EXPECT_TRUE(unlinks_seen.empty()) << unlinks_seen.front();
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
    EXPECT_EQ(read_all(target), "x\n");
  }
}

// Digests of the nine files of `synthetic 20000` as the builder wrote
// them before it streamed (names cut at 50 now end without the blank the
// cut left, as a build from CSV keeps them: manuf.dat and manuf1.idx
// changed then): a faster build must write the same bytes.
TEST_F(MkdbCatalogue, ASyntheticCatalogueOf20000IsByteForByteWhatItWas) {
  struct Expected {
    const char *file;
    uint64_t digest;
    size_t size;
  };
  // The sizes follow from the layouts: 20000 * 306 = 6120000 for manuf.dat, and 4 + 20000 * (4 +
  // 50) = 1080004 for manuf1. The 20194 phones take 46 bytes each and 8 in phone1. A change to the
  // generator, a record layout or a key therefore alters these figures on purpose or by mistake,
  // and they must be renewed only for the former.
  const Expected expected[] = {
      {"manuf.dat", 0xd114c35bdb871db8ull, 6120000},
      {"products.dat", 0x687eb011468f3ac3ull, 13751923},
      {"phones.dat", 0x9a82b62ae0b9cf47ull, 928924},
      {"manuf1.idx", 0xa29b0a3b49578390ull, 1080004},
      {"manuf2.idx", 0xbc2be0d3ed8ba263ull, 280004},
      {"manuf3.idx", 0x80837cc61c5f8e91ull, 160004},
      {"prod1.idx", 0x21f1231804f3402aull, 5520849},
      {"prod2.idx", 0xe3c8b9e3eb485739ull, 4918575},
      {"phone1.idx", 0x2fbba77f1ed50521ull, 161556},
  };
  ASSERT_EQ(
      run_status(ZORVIK_BIN_DIR "/zorvik-mkdb synthetic 20000 " + out.string() + " >/dev/null"), 0);
  for (const Expected &e : expected) {
    std::string bytes = read_all(out / e.file);
    // The size is compared as well as the digest because it says more when it fails: a difference
    // that is a multiple of the record size points to records gained or lost.
    EXPECT_EQ(bytes.size(), e.size) << e.file;
    EXPECT_EQ(digest(bytes), e.digest) << e.file;
  }
}

} // namespace
