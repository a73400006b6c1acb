// Installation into a temporary prefix.
//
// Suites:
//   InstallPrefix    - the program and its catalogue in lib/zorvik, a relative
//                      link in bin, the tools and manual pages (each naming
//                      the prefix), README, licence and the sample's CSV files
//                      in share/doc/zorvik; the installed catalogue checks;
//                      started through the link in a terminal, the program
//                      shows its catalogue, and without it stops with the
//                      fatal error; --catalogue reads a catalogue of the
//                      user's own, and a folder without one is named on stderr
//                      after the screen is back
//   InstallLink      - a program started through a link (by path, through
//                      PATH, from another directory) finds the directory of
//                      its real file
//   InstallLeanBuild - a build configured as on a machine without the test
//                      tools says what it leaves out, and `make run`'s target
//                      alone is enough for a whole install; the program's
//                      folder given whole outside the prefix is linked whole
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/harness.h"

namespace fs = std::filesystem;

namespace {

// Runs a shell command: its standard output, and its exit status in *status.
std::string run(const std::string &command, int *status) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return output;
  }
  std::array<char, 4096> buffer;
  size_t got;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), got);
  int result = pclose(pipe);
  *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

std::string quoted(const fs::path &path) { return "'" + path.string() + "'"; }

class Temporary_folder : public ::testing::Test {
protected:
  fs::path root;

  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "test_install-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    root = fs::canonical(name);
  }
  void TearDown() override { fs::remove_all(root); }
};

// Installs the build into root/prefix.
class InstallPrefix : public Temporary_folder {
protected:
  fs::path prefix;

  void SetUp() override {
    Temporary_folder::SetUp();
    prefix = root / "prefix";
    int status;
    std::string said =
        run(ZORVIK_CMAKE " --install " ZORVIK_BUILD_DIR " --prefix " + quoted(prefix) + " 2>&1",
            &status);
    ASSERT_EQ(status, 0) << said;
  }
};
using InstallLink = Temporary_folder;
using InstallLeanBuild = Temporary_folder;

const char *const installed_files[] = {
    "bin/zorvik-mkdb",
    "bin/zorvik-keys",
    "share/man/man1/zorvik.1",
    "share/man/man1/zorvik-mkdb.1",
    "share/man/man1/zorvik-keys.1",
    "share/man/man1/zorvik-find.1",
    "share/doc/zorvik/README.md",
    "share/doc/zorvik/LICENSE",
    "share/doc/zorvik/examples/manufacturers.csv",
    "share/doc/zorvik/examples/products.csv",
    "share/doc/zorvik/examples/phones.csv",
};

const char *const catalogue_files[] = {"manuf.dat",  "products.dat", "phones.dat",
                                       "manuf1.idx", "manuf2.idx",   "manuf3.idx",
                                       "prod1.idx",  "prod2.idx",    "phone1.idx"};

TEST_F(InstallPrefix, PutsTheProgramBesideItsCatalogueAndLinksItFromBin) {
  fs::path program = prefix / "lib/zorvik/zorvik";
  fs::path link = prefix / "bin/zorvik";
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::read_symlink(link).is_relative()) << fs::read_symlink(link);
  EXPECT_EQ(fs::canonical(link), fs::canonical(program));
  for (const char *file : catalogue_files)
    EXPECT_TRUE(fs::is_regular_file(program.parent_path() / file)) << file;
  for (const char *file : installed_files)
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;

  int status;
  std::string summary =
      run(quoted(prefix / "bin/zorvik-mkdb") + " check " + quoted(program.parent_path()) + " 2>&1",
          &status);
  EXPECT_EQ(status, 0) << summary;
  // The installed program runs through its link (a bad option: the usage).
  std::string usage = run(quoted(link) + " /X", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(usage.find("Usage:"), std::string::npos) << usage;
}

// zorvik-find lives beside the program and finds the same catalogue through
// its own link, started from any folder.
TEST_F(InstallPrefix, PutsTheFinderBesideTheProgramAndLinksItFromBin) {
  fs::path finder = prefix / "lib/zorvik/zorvik-find";
  fs::path link = prefix / "bin/zorvik-find";
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::read_symlink(link).is_relative()) << fs::read_symlink(link);
  EXPECT_EQ(fs::canonical(link), fs::canonical(finder));
  int status;
  std::string count =
      run("cd / && env -u ZORVIK_CATALOGUE " + quoted(link) + " --count 2>&1", &status);
  EXPECT_EQ(status, 0) << count;
  EXPECT_GT(atol(count.c_str()), 0) << count;
}

std::string file_text(const fs::path &path) {
  int status;
  return run("cat " + quoted(path), &status);
}

// Every manual page names folders of this install, with every placeholder
// filled, and the version its program prints; the tools' pages name the
// prefix too.
void expect_pages_name(const fs::path &prefix) {
  for (const char *program : {"zorvik", "zorvik-mkdb", "zorvik-keys", "zorvik-find"}) {
    std::string text = file_text(prefix / "share/man/man1" / (std::string(program) + ".1"));
    EXPECT_EQ(text.find('@'), std::string::npos) << program << ": every placeholder filled";
    EXPECT_NE(text.find(prefix.string() + "/"), std::string::npos) << program;
    EXPECT_EQ(text.find("/usr/local"), std::string::npos) << program;
    int status;
    std::string version = run(quoted(prefix / "bin" / program) + " --version", &status);
    EXPECT_EQ(status, 0) << program;
    ASSERT_FALSE(version.empty()) << program;
    version.pop_back(); // its line end
    EXPECT_NE(text.find(version), std::string::npos) << program << " says " << version;
  }
  std::string mkdb = file_text(prefix / "share/man/man1/zorvik-mkdb.1");
  EXPECT_NE(mkdb.find((prefix / "lib/zorvik").string()), std::string::npos);
  EXPECT_NE(mkdb.find((prefix / "share/doc/zorvik/examples").string()), std::string::npos);
}

// The sample's CSV files installed as examples build a catalogue with the
// installed builder, as zorvik-mkdb(1) shows.
void expect_examples_build(const fs::path &prefix, const fs::path &out) {
  int status;
  std::string said =
      run(quoted(prefix / "bin/zorvik-mkdb") + " --strict build " +
              quoted(prefix / "share/doc/zorvik/examples") + " " + quoted(out) + " 2>&1",
          &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_TRUE(fs::is_regular_file(out / "manuf.dat"));
}

// The manual page names the folders of this install, whatever the prefix,
// and says what the environment changes.
TEST_F(InstallPrefix, TheManualPageNamesTheInstalledFolders) {
  std::string page = file_text(prefix / "share/man/man1/zorvik.1");
  EXPECT_NE(page.find(".IR " + (prefix / "lib/zorvik").string() + "/ ,"), std::string::npos)
      << page;
  EXPECT_NE(page.find(".I " + (prefix / "bin/zorvik").string() + "\n"), std::string::npos) << page;
  for (const char *named :
       {"NO_COLOR", "ZORVIK_CATALOGUE", "LC_CTYPE", "\\-\\-catalogue", "zorvik-keys (1)"})
    EXPECT_NE(page.find(named), std::string::npos) << named;
  expect_pages_name(prefix);
  expect_examples_build(prefix, root / "examples");
  EXPECT_NE(file_text(prefix / "share/doc/zorvik/LICENSE").find("the Zorvik authors"),
            std::string::npos);
}

// The whole screen of the terminal, one row a line.
std::string screen_text(const E2e_terminal &term) {
  std::string text;
  for (int row = 0; row < 25; row++)
    text += term.row_text(row) + "\n";
  return text;
}

// Closes the about box, shows the first manufacturer of the catalogue, goes
// back and quits with status 0: the catalogue was found and read.
void first_manufacturer_then_quit(E2e_terminal &term) {
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.wait_idle());
  term.send_key(VTERM_KEY_ENTER); // closes the about box
  ASSERT_TRUE(term.wait_idle());
  std::string screen = screen_text(term);
  EXPECT_NE(screen.find("Manufacturers"), std::string::npos) << screen;
  term.send_character('m'); // the first manufacturer of the sample
  ASSERT_TRUE(term.wait_idle());
  screen = screen_text(term);
  EXPECT_NE(screen.find("Manufacturer Information"), std::string::npos) << screen;
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_idle());
  term.send_character('q');
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

TEST_F(InstallPrefix, TheLinkedProgramReadsTheCatalogueBesideItsRealFile) {
  fs::path link = prefix / "bin/zorvik";
  {
    E2e_terminal term({link.string()}); // started in this test's folder: no catalogue here
    first_manufacturer_then_quit(term);
  }
  fs::remove(prefix / "lib/zorvik/prod2.idx");
  E2e_terminal term({link.string()});
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.wait_idle());
  std::string screen = screen_text(term);
  EXPECT_NE(screen.find("Problem openinig index file"), std::string::npos) << screen;
}

// Runs f with folder as the current one, where the installed program is
// started from.
template <typename F> void from_folder(const fs::path &folder, F f) {
  fs::path saved = fs::current_path();
  fs::current_path(folder);
  f();
  fs::current_path(saved);
}

TEST_F(InstallPrefix, ACatalogueOfTheUsersOwnIsReadFromTheFolderNamed) {
  fs::path link = prefix / "bin/zorvik";
  fs::create_directory(root / "mine");
  for (const char *file : catalogue_files)
    fs::copy_file(prefix / "lib/zorvik" / file, root / "mine" / file);
  fs::remove(prefix / "lib/zorvik/manuf.dat"); // the installed one cannot be read
  from_folder(root, [&] {
    E2e_terminal term({link.string(), "--catalogue", "mine"});
    first_manufacturer_then_quit(term);
  });
}

TEST_F(InstallPrefix, AFolderWithoutACatalogueIsNamedOnStderrAfterTheScreen) {
  fs::path link = prefix / "bin/zorvik";
  from_folder(root, [&] {
    E2e_terminal term({link.string(), "--catalogue=nowhere"});
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.wait_idle());
    std::string screen = screen_text(term);
    EXPECT_NE(screen.find("Warning: Zorvik::open_files: Problem openinig"), std::string::npos)
        << screen;
    term.send_key(VTERM_KEY_ENTER); // the warning
    ASSERT_TRUE(term.wait_idle());
    term.send_key(VTERM_KEY_ENTER); // the fatal error
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.exit_status(), 1);
    EXPECT_FALSE(term.alternate_screen());
    const std::string line = "zorvik: cannot open " + (root / "nowhere/manuf.dat").string() +
                             ": No such file or directory\r\n";
    const std::string &output = term.output();
    size_t said = output.find(line);
    ASSERT_NE(said, std::string::npos) << output;
    EXPECT_GT(said, output.rfind("\x1b[?1049l")) << "after the screen is given back";
    EXPECT_TRUE(output.ends_with(line));
  });
}

TEST_F(InstallLink, AProgramStartedThroughALinkFindsItsRealDirectory) {
  fs::path real = root / "lib/zorvik";
  fs::create_directories(real);
  fs::copy_file(ZORVIK_BIN_DIR "/print_program_directory", real / "print_program_directory");
  fs::create_directories(root / "bin");
  fs::create_symlink("../lib/zorvik/print_program_directory", root / "bin/relative");
  fs::create_symlink(real / "print_program_directory", root / "bin/absolute");
  fs::create_symlink("relative", root / "bin/chained");
  const std::string expected = real.string() + "/\n";
  struct Case {
    std::string command; // run from /, where no catalogue is
  };
  const Case cases[] = {
      {quoted(root / "bin/relative")},
      {quoted(root / "bin/absolute")},
      {quoted(root / "bin/chained")},
      {"PATH=" + quoted(root / "bin") + ":/usr/bin:/bin relative"},
  };
  for (const Case &c : cases) {
    int status;
    std::string output = run("cd / && " + c.command, &status);
    EXPECT_EQ(status, 0) << c.command;
    EXPECT_EQ(output, expected) << c.command;
  }
}

// Configured as on a machine that has only what the program needs (no
// GoogleTest, no Google Benchmark), the build says in one line each what it
// leaves out, and the target `make run` builds is all that `cmake --install`
// needs: the install is whole, its pages name its prefix, and its catalogue
// checks.
TEST_F(InstallLeanBuild, InstallsWholeAfterItsProgramsAlone) {
  fs::path build = root / "build", prefix = root / "prefix";
  int status;
  std::string configured = run(ZORVIK_CMAKE " -S " ZORVIK_SOURCE_DIR " -B " + quoted(build) +
                                   " -DCMAKE_BUILD_TYPE=Debug -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
                                   " -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON 2>&1",
                               &status);
  ASSERT_EQ(status, 0) << configured;
  for (const char *line :
       {"-- GoogleTest not found: the unit, application and end-to-end tests left out\n",
        "-- Google Benchmark not found: the benchmarks left out\n"})
    EXPECT_NE(configured.find(line), std::string::npos) << line << configured;
  // A packager's compiler may warn of something new: that must not stop the
  // build, so a plain configure turns no warning into an error.
  int flag_files = 0;
  for (const fs::directory_entry &entry : fs::recursive_directory_iterator(build))
    if (entry.path().filename() == "flags.make") {
      flag_files++;
      EXPECT_EQ(file_text(entry.path()).find("-Werror"), std::string::npos) << entry.path();
    }
  EXPECT_GT(flag_files, 0) << "the compile flags were looked at";
  std::string built =
      run(ZORVIK_CMAKE " --build " + quoted(build) + " -j4 --target programs 2>&1", &status);
  ASSERT_EQ(status, 0) << built;
  EXPECT_FALSE(fs::exists(build / "bin/test_main")) << "no test was built";
  std::string installed =
      run(ZORVIK_CMAKE " --install " + quoted(build) + " --prefix " + quoted(prefix) + " 2>&1",
          &status);
  ASSERT_EQ(status, 0) << installed;
  for (const char *file : installed_files)
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
  EXPECT_TRUE(fs::is_symlink(prefix / "bin/zorvik"));
  expect_pages_name(prefix);
  std::string summary =
      run(quoted(prefix / "bin/zorvik-mkdb") + " check " + quoted(prefix / "lib/zorvik") + " 2>&1",
          &status);
  EXPECT_EQ(status, 0) << summary;

  // The program's folder given whole, outside the prefix (as /opt/zorvik):
  // the links in bin lead to it, and the programs find their catalogue.
  fs::path whole = root / "opt/zorvik", other = root / "other";
  std::string reconfigured =
      run(ZORVIK_CMAKE " " + quoted(build) + " -DZORVIK_INSTALL_DIR=" + quoted(whole) + " 2>&1",
          &status);
  ASSERT_EQ(status, 0) << reconfigured;
  installed = run(
      ZORVIK_CMAKE " --install " + quoted(build) + " --prefix " + quoted(other) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << installed;
  for (const char *program : {"zorvik", "zorvik-find"}) {
    fs::path link = other / "bin" / program;
    ASSERT_TRUE(fs::exists(link)) << program << " -> " << fs::read_symlink(link);
    EXPECT_EQ(fs::canonical(link), fs::canonical(whole / program)) << program;
  }
  std::string count =
      run("cd / && env -u ZORVIK_CATALOGUE " + quoted(other / "bin/zorvik-find") + " --count 2>&1",
          &status);
  EXPECT_EQ(status, 0) << count;
  EXPECT_GT(atol(count.c_str()), 0) << count;
}

} // namespace
