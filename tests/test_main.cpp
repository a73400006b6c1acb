// Start-up services.
// Suites: MainOptions (the option table, overrides, bad arguments, the long
// options), MainUsage (the five lines and exit status 1, in-process and from
// the built program; --help and --version), MainDirectory (the program's own
// directory and the argv[0] fallback), MainCatalogue (--catalogue and
// ZORVIK_CATALOGUE, the file that failed named on stderr), MainNoColor,
// MainGetKey.
#include "app/shell/main.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "db/dfile.h"
#include "db/folder.h"
#include "platform/simpc.h"
#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"
#include "tests/helpers.h"

static int read_options(std::vector<std::string> arguments, Options *options) {
  arguments.insert(arguments.begin(), "zorvik");
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  return options_read(static_cast<int>(arguments.size()), argv.data(), options);
}

TEST(MainOptions, Table) {
  struct Case {
    std::vector<std::string> arguments;
    int result;
    Color_modes color;
    Special_modes special;
  };
  const Case cases[] = {
      {{}, 0, color_automatic, special_none},
      {{"/M"}, 0, color_monochrome, special_none},
      {{"/m"}, 0, color_monochrome, special_none},
      {{"/c"}, 0, color_forced, special_none},
      {{"/S"}, 0, color_automatic, special_snowless},
      {{"/b"}, 0, color_automatic, special_bios},
      {{"/Mono"}, 0, color_monochrome, special_none},
      {{"/C", "/M"}, 0, color_monochrome, special_none},
      {{"/M", "/C"}, 0, color_forced, special_none},
      {{"/S", "/B"}, 0, color_automatic, special_bios},
      {{"/B", "/S", "/c"}, 0, color_forced, special_snowless},
      {{"/x"}, -1, {}, {}},
      {{"/"}, -1, {}, {}},
      {{"M"}, -1, {}, {}},
      {{""}, -1, {}, {}},
      {{"/M", "-C"}, -1, {}, {}},
      {{"//M"}, -1, {}, {}},
  };
  for (const Case &c : cases) {
    Options options;
    std::string shown;
    for (const std::string &argument : c.arguments)
      shown += "'" + argument + "' ";
    ASSERT_EQ(read_options(c.arguments, &options), c.result) << shown;
    if (c.result == 0) {
      EXPECT_EQ(options.color_mode, c.color) << shown;
      EXPECT_EQ(options.special_mode, c.special) << shown;
      EXPECT_EQ(options.catalogue, nullptr) << shown;
      EXPECT_EQ(options.action, option_run) << shown;
    }
  }
}

TEST(MainOptions, LongOptions) {
  struct Case {
    std::vector<std::string> arguments;
    int result;
    Option_actions action;
    const char *catalogue; // expected text, or null
    Color_modes color;
  };
  const Case cases[] = {
      {{"--help"}, 0, option_help, nullptr, color_automatic},
      {{"-h"}, 0, option_help, nullptr, color_automatic},
      {{"--version"}, 0, option_version, nullptr, color_automatic},
      {{"/M", "--help", "/x"}, 0, option_help, nullptr, color_monochrome}, // help ends the reading
      {{"/x", "--help"}, -1, {}, nullptr, {}},                             // a bad one before it
      {{"--catalogue", "mine"}, 0, option_run, "mine", color_automatic},
      {{"--catalogue=mine", "/m"}, 0, option_run, "mine", color_monochrome},
      {{"--catalogue=a=b"}, 0, option_run, "a=b", color_automatic},
      {{"--catalogue", "/M"}, 0, option_run, "/M", color_automatic}, // DIR is the next argument
      {{"--catalogue", "one", "--catalogue", "two"}, 0, option_run, "two", color_automatic},
      {{"--catalogue"}, -1, {}, nullptr, {}},
      {{"--catalogue", ""}, -1, {}, nullptr, {}},
      {{"--catalogue="}, -1, {}, nullptr, {}},
      {{"--catalog", "mine"}, -1, {}, nullptr, {}},
      {{"--cataloguemine"}, -1, {}, nullptr, {}},
      {{"--help=x"}, -1, {}, nullptr, {}},
      {{"-H"}, -1, {}, nullptr, {}},
      {{"-hx"}, -1, {}, nullptr, {}},
      {{"--"}, -1, {}, nullptr, {}},
      {{"--VERSION"}, -1, {}, nullptr, {}},
  };
  for (const Case &c : cases) {
    // The catalogue option points into argv: it stays while the test looks.
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), "zorvik");
    std::vector<char *> argv;
    std::string shown;
    for (std::string &argument : arguments) {
      argv.push_back(argument.data());
      shown += "'" + argument + "' ";
    }
    Options options;
    ASSERT_EQ(options_read(static_cast<int>(argv.size()), argv.data(), &options), c.result)
        << shown;
    if (c.result != 0)
      continue;
    EXPECT_EQ(options.action, c.action) << shown;
    EXPECT_EQ(options.color_mode, c.color) << shown;
    if (c.catalogue == nullptr)
      EXPECT_EQ(options.catalogue, nullptr) << shown;
    else
      EXPECT_STREQ(options.catalogue, c.catalogue) << shown;
  }
}

static const char usage_text[] = "Usage:  ZORVIK /M /C /S /B\n"
                                 "where   /M   force monochrome mode\n"
                                 "        /C   force color mode\n"
                                 "        /S   use CGA with snow-supression\n"
                                 "        /B   use BIOS screen I/O\n";

// Runs the built program with arguments, without a controlling terminal:
// its standard output and status.
static std::pair<std::string, int> run_program(const std::string &arguments) {
  std::string command = "setsid -w " + std::string(ZORVIK_BIN_DIR) + "/zorvik " + arguments +
                        " </dev/null 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[256];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, got);
  int status = pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(MainUsage, BuiltProgram) {
  struct Case {
    std::string arguments;
    std::string output;
    int status;
  };
  const Case cases[] = {
      {"/x", usage_text, 1},
      {"/", usage_text, 1},
      {"M", usage_text, 1},
      {"--colour", usage_text, 1},
      {"--catalogue", usage_text, 1},
      {"-x", usage_text, 1},
      {"--version", "Zorvik 2.00\n", 0},
      {"/M --version", "Zorvik 2.00\n", 0},
      // Good options get past the usage text to the terminal, which is missing.
      {"/m /B", "", 1},
      {"/C /s", "", 1},
      {"--catalogue /nowhere /M", "", 1},
  };
  for (const Case &c : cases) {
    auto [output, status] = run_program(c.arguments);
    EXPECT_EQ(output, c.output) << c.arguments;
    EXPECT_EQ(status, c.status) << c.arguments;
  }
}

// --help and -h: the five usage lines unchanged, then every long option
// and NO_COLOR; nothing else is needed to end with status 0.
TEST(MainUsage, HelpListsTheLongOptions) {
  auto [help, status] = run_program("--help");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(help.starts_with(usage_text)) << help;
  for (const char *named :
       {"--catalogue DIR", "ZORVIK_CATALOGUE=DIR", "-h, --help", "--version", "NO_COLOR"})
    EXPECT_NE(help.find(named, sizeof usage_text - 1), std::string::npos) << named << "\n" << help;
  size_t start = 0;
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  EXPECT_EQ(start, help.size()) << "every line ends";
  auto [short_help, short_status] = run_program("-h");
  EXPECT_EQ(short_help, help);
  EXPECT_EQ(short_status, 0);
}

// Without a controlling terminal the screen cannot be taken over: the
// platform says why, the screen manager warns, and the fatal report ends it.
TEST(MainUsage, BuiltProgramWithoutATerminalReportsItsFailedStart) {
  std::string command =
      "setsid -w " + std::string(ZORVIK_BIN_DIR) + "/zorvik /M </dev/null 2>&1 >/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string errors;
  char buffer[256];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    errors.append(buffer, got);
  int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(errors.find("no controlling terminal"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Warning: Twin::Twin: Unable to initialize screewn manager\n"),
            std::string::npos)
      << errors;
  EXPECT_TRUE(errors.ends_with("Fatal: Unable to create window manager\n")) << errors;
}

TEST(MainUsage, InProcessEndsWithStatusOne) {
  EXPECT_EXIT(show_usage(), testing::ExitedWithCode(1), "");
  char program[] = "zorvik", bad[] = "/q";
  char *argv[] = {program, bad, nullptr};
  EXPECT_EXIT(app_main(2, argv), testing::ExitedWithCode(1), "");
}

// Whole-program runs (in a child, from the globals as they stand) come
// before the Directory group, which runs the program in this process.

// A bad argument: exactly the usage text on standard output, status 1, and
// one line on standard error saying what was wrong with it.
TEST(MainUsage, TheBadArgumentIsNamedOnStderr) {
  std::string folder = fixture_catalogue();
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case cases[] = {
      {{"-x"}, "zorvik: unknown option '-x'\n"},
      {{"/M", "/q", "-y"}, "zorvik: unknown option '/q'\n"},
      {{"M"}, "zorvik: unknown option 'M'\n"},
      {{""}, "zorvik: unknown option ''\n"},
      {{"--colour"}, "zorvik: unknown option '--colour'\n"},
      // control characters are shown, not sent: one line, no escape sequence
      {{"-a\nb\tc\rd"}, "zorvik: unknown option '-a\\nb\\tc\\rd'\n"},
      {{"\x1b[2J\x7f\x01"}, "zorvik: unknown option '\\x1b[2J\\x7f\\x01'\n"},
      {{"-\xc3\xa9"}, "zorvik: unknown option '-\xc3\xa9'\n"}, // UTF-8 stays
      {{"--catalogue"}, "zorvik: option '--catalogue' needs a folder\n"},
      {{"--catalogue="}, "zorvik: option '--catalogue' needs a folder\n"},
  };
  for (const Case &c : cases) {
    App_run run = run_app(folder, c.arguments, {});
    EXPECT_EQ(run.status, 1) << c.line;
    EXPECT_EQ(run.output, usage_text) << c.line;
    EXPECT_EQ(run.errors, c.line);
  }
}

// Close the about box, show the first manufacturer, back, Quit.
static const Key_script first_manufacturer =
    script({{KEY_ENTER, keys::of('m')}, step("first manufacturer"), {KEY_ESC, keys::of('q')}});

// The catalogue of --catalogue, not the program's: named relative to the
// current folder, in both spellings, or whole.
TEST(MainCatalogue, ReadFromTheFolderNamed) {
  std::string folder = fixture_catalogue();
  std::filesystem::path parent = std::filesystem::path(folder).parent_path();
  std::string elsewhere = folder + "elsewhere/"; // the program's folder: no catalogue
  ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(parent.parent_path().c_str()), 0);
  std::string relative = parent.filename().string();
  const std::vector<std::vector<std::string>> cases = {
      {"--catalogue", relative}, {"--catalogue=" + relative + "/", "/M"}, {"--catalogue", folder}};
  for (const std::vector<std::string> &options : cases) {
    App_run run = run_app(elsewhere, options, first_manufacturer);
    EXPECT_EQ(run.status, 0) << options[0] << run.errors;
    EXPECT_TRUE(run.at("first manufacturer").shows("Abelard Tools"))
        << options[0] << "\n"
        << run.at("first manufacturer").dump();
    EXPECT_EQ(run.errors, "");
  }
  ASSERT_EQ(chdir(saved), 0);
}

// ZORVIK_CATALOGUE set and not empty names the catalogue's folder when
// --catalogue does not; empty, it is as if unset (the program's folder).
TEST(MainCatalogue, ZorvikCatalogueNamesTheFolderUnlessTheOptionDoes) {
  std::string folder = fixture_catalogue();
  std::string elsewhere = folder + "elsewhere/"; // the program's folder: no catalogue
  ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
  struct Case {
    const char *variable;
    std::vector<std::string> options;
    int status;
  };
  const Case cases[] = {
      {folder.c_str(), {}, 0},
      {"/nowhere", {"--catalogue", folder}, 0},
      {folder.c_str(), {"--catalogue", elsewhere}, 1},
      {"", {}, 1},
  };
  for (const Case &c : cases) {
    setenv("ZORVIK_CATALOGUE", c.variable, 1);
    App_run run = run_app(elsewhere, c.options, first_manufacturer);
    unsetenv("ZORVIK_CATALOGUE");
    EXPECT_EQ(run.status, c.status) << c.variable << " " << c.options.size();
    if (c.status == 0)
      EXPECT_TRUE(run.at("first manufacturer").shows("Abelard Tools"))
          << run.at("first manufacturer").dump();
    else
      EXPECT_EQ(run.errors,
                "zorvik: cannot open " + elsewhere + "manuf.dat: No such file or directory\n");
  }
}

// A catalogue that cannot be opened: the program's own warnings and fatal
// error as ever, then, once the screen is back, one line on stderr with the
// whole name of the file and the reason: a file of another kind named for
// what it is, a name that is no text (bytes that are no UTF-8, an escape)
// written out.
TEST(MainCatalogue, TheFileThatFailedIsNamedOnStderr) {
  std::string folder = fixture_catalogue();
  std::string empty = folder + "empty/";
  ASSERT_TRUE(std::filesystem::create_directory(empty));
  std::string broken = folder + "broken/";
  std::string damaged = folder + "damaged/";
  for (const std::string &copy : {broken, damaged}) {
    ASSERT_TRUE(std::filesystem::create_directory(copy));
    for (const char *file : {"manuf.dat", "products.dat", "phones.dat", "manuf1.idx", "manuf2.idx",
                             "manuf3.idx", "prod1.idx", "prod2.idx", "phone1.idx"})
      std::filesystem::copy_file(folder + file, copy + file);
  }
  std::filesystem::remove(broken + "prod1.idx");
  patch_bytes(damaged + "manuf1.idx", 0, std::string(4, '\0')); // key size 0
  std::string fifo = folder + "fifo/";
  ASSERT_TRUE(std::filesystem::create_directory(fifo));
  ASSERT_EQ(mkfifo((fifo + "manuf.dat").c_str(), 0600), 0);
  std::string named = folder + "gone\xff\x1b[2J/";
  struct Case {
    std::string folder;
    std::string warning; // the program's own, on the screen
    std::string line;    // on stderr
  };
  const Case cases[] = {
      {empty, "Zorvik::open_files: Problem openinig manufacturers database",
       "zorvik: cannot open " + empty + "manuf.dat: No such file or directory\n"},
      {broken, "Index::open: Problem openinig index file",
       "zorvik: cannot open " + broken + "prod1.idx: No such file or directory\n"},
      {damaged, "Index::open: illegal key size",
       "zorvik: cannot open " + damaged + "manuf1.idx: Index::open: illegal key size\n"},
      {fifo, "Zorvik::open_files: Problem openinig manufacturers database", // DOS Error: 22
       "zorvik: cannot open " + fifo + "manuf.dat: not a regular file (a FIFO)\n"},
      {named, "Zorvik::open_files: Problem openinig manufacturers database",
       "zorvik: cannot open " + folder +
           "gone\\xff\\x1b[2J/manuf.dat: No such file or directory\n"},
  };
  for (const Case &c : cases) {
    App_run run = run_app(folder, {"--catalogue", c.folder},
                          script({step("start"), {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER}}));
    EXPECT_EQ(run.status, 1);
    bool warned = false, fatal_shown = false;
    for (const Screen &screen : run.screens) {
      warned = warned || screen.shows_wrapped("Warning: " + c.warning);
      fatal_shown = fatal_shown || screen.shows("Fatal: main: Unable to open database files");
    }
    EXPECT_TRUE(warned) << c.warning << "\n" << run.at("start").dump();
    EXPECT_TRUE(fatal_shown);
    EXPECT_EQ(run.errors, c.line);
  }
}

// NO_COLOR set and not empty chooses the monochrome scheme, as /M; /C
// still gives colour. The title bar tells: black on grey in monochrome,
// black on cyan in colour.
TEST(MainNoColor, MonochromeUnlessColourIsAskedFor) {
  std::string folder = fixture_catalogue();
  struct Case {
    const char *no_color;
    std::vector<std::string> options;
    uint8_t title;
  };
  const Case cases[] = {
      {nullptr, {}, 0x30}, {"1", {}, 0x70},     {"", {}, 0x30},
      {"1", {"/C"}, 0x30}, {"1", {"/M"}, 0x70}, {nullptr, {"/M"}, 0x70},
  };
  for (const Case &c : cases) {
    if (c.no_color != nullptr)
      setenv("NO_COLOR", c.no_color, 1);
    else
      unsetenv("NO_COLOR");
    App_run run = run_app(folder, c.options, script({{KEY_ENTER}, step("menu"), {keys::of('q')}}));
    unsetenv("NO_COLOR");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.at("menu").attribute(0, 1), c.title)
        << (c.no_color ? c.no_color : "(unset)") << " " << c.options.size();
  }
}

TEST(MainDirectory, TheFolderThatHoldsTheProgram) {
  char expected[PATH_MAX];
  ASSERT_NE(realpath(ZORVIK_BIN_DIR, expected), nullptr);
  char directory[PATH_MAX];
  ASSERT_EQ(program_directory_find("anything", directory, sizeof directory), 0);
  EXPECT_EQ(std::string(directory), std::string(expected) + "/");
  EXPECT_EQ(program_directory_find("anything", directory, 4), -1);
}

TEST(MainDirectory, AppMainBuildsNamesBesideTheProgram) {
  std::string folder = test_folder();
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  char program[] = "zorvik", option[] = "/M";
  char *argv[] = {program, option, nullptr};
  simpc_install();
  simpc_keys_push({KEY_ENTER, key_character('q')}); // close the about box, Quit
  EXPECT_EQ(app_main(2, argv), 0);
  EXPECT_EQ(program_options.color_mode, color_monochrome);
  ASSERT_EQ(chdir(saved), 0);
  char expected[PATH_MAX];
  ASSERT_NE(realpath(ZORVIK_BIN_DIR, expected), nullptr);
  EXPECT_STREQ(program_drive, "");
  EXPECT_EQ(std::string(data_path_build("manuf", ".dat")), std::string(expected) + "/manuf.dat");
}

TEST(MainDirectory, FallbackSearch) {
  std::string folder = test_folder();
  std::string tool = folder + "tool";
  write_bytes(tool, "#!/bin/sh\n");
  ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
  write_bytes(folder + "plain", "not executable");
  char resolved_folder[PATH_MAX];
  ASSERT_NE(realpath(folder.c_str(), resolved_folder), nullptr);
  std::string expected = std::string(resolved_folder) + "/tool";
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);

  struct Case {
    std::string argv0;
    std::string search_path;
    int result;
  };
  const Case cases[] = {
      {"tool", "/nonexistent:" + folder, 0},
      {"tool", "/nonexistent::/usr", 0}, // empty element: current directory
      {"tool", ":", 0},
      {"./tool", "", 0}, // a slash: against the current directory
      {folder + "tool", "", 0},
      {"tool", "/nonexistent", -1},
      {"plain", folder, -1}, // not executable
      {"missing", folder, -1},
      {"", folder, -1},
  };
  for (const Case &c : cases) {
    char path[PATH_MAX] = "";
    EXPECT_EQ(program_path_search(c.argv0.c_str(), c.search_path.c_str(), path, sizeof path),
              c.result)
        << c.argv0 << " in " << c.search_path;
    if (c.result == 0) {
      EXPECT_EQ(std::string(path), expected) << c.argv0 << " in " << c.search_path;
    }
  }
  char small[8];
  EXPECT_EQ(program_path_search("tool", ":", small, sizeof small), -1);
  ASSERT_EQ(chdir(saved), 0);
}

TEST(MainGetKey, ReturnsTheBackendsCode) {
  const Pc_backend *previous = pc_backend_install(enter_keyboard());
  EXPECT_EQ(get_key(), KEY_ENTER);
  pc_backend_install(previous);
}

TEST(MainGetKey, NoKeyCanEverComeEndsWithStatusOne) {
  EXPECT_EXIT(
      {
        pc_backend_install(nullptr);
        get_key();
      },
      testing::ExitedWithCode(1), "");
}
