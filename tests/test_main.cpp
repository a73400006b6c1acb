// Start-up services.
// Groups: Options (the option table, overrides, bad arguments), Usage (the
// five lines and exit status 1, in-process and from the built program),
// Directory (the program's own directory and the argv[0] fallback), GetKey.
#include "app/shell/main.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "db/dfile.h"
#include "platform/simpc.h"
#include "tests/helpers.h"

static int read_options(std::vector<std::string> arguments, Options *options) {
  arguments.insert(arguments.begin(), "zorvik");
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  return options_read(static_cast<int>(arguments.size()), argv.data(), options);
}

TEST(Options, Table) {
  struct Case { std::vector<std::string> arguments; int result; Color_modes color; Special_modes special; };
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
      {{"/x"}, -1, {}, {}}, {{"/"}, -1, {}, {}}, {{"M"}, -1, {}, {}}, {{""}, -1, {}, {}},
      {{"/M", "-C"}, -1, {}, {}}, {{"//M"}, -1, {}, {}},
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
    }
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
  std::string command =
      "setsid -w " + std::string(ZORVIK_BIN_DIR) + "/zorvik " + arguments + " </dev/null 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[256];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, got);
  int status = pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(Usage, BuiltProgram) {
  struct Case { std::string arguments; std::string output; int status; };
  const Case cases[] = {
      {"/x", usage_text, 1}, {"/", usage_text, 1}, {"M", usage_text, 1},
      // Good options get past the usage text to the terminal, which is missing.
      {"/m /B", "", 1}, {"/C /s", "", 1},
  };
  for (const Case &c : cases) {
    auto [output, status] = run_program(c.arguments);
    EXPECT_EQ(output, c.output) << c.arguments;
    EXPECT_EQ(status, c.status) << c.arguments;
  }
}

// Without a controlling terminal the screen cannot be taken over: the
// platform says why, the screen manager warns, and the fatal report ends it.
TEST(Usage, BuiltProgramWithoutATerminalReportsItsFailedStart) {
  std::string command = "setsid -w " + std::string(ZORVIK_BIN_DIR) + "/zorvik /M </dev/null 2>&1 >/dev/null";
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
            std::string::npos) << errors;
  EXPECT_TRUE(errors.ends_with("Fatal: Unable to create window manager\n")) << errors;
}

TEST(Usage, InProcessEndsWithStatusOne) {
  EXPECT_EXIT(show_usage(), testing::ExitedWithCode(1), "");
  char program[] = "zorvik", bad[] = "/q";
  char *argv[] = {program, bad, nullptr};
  EXPECT_EXIT(app_main(2, argv), testing::ExitedWithCode(1), "");
}

TEST(Directory, TheFolderThatHoldsTheProgram) {
  char expected[PATH_MAX];
  ASSERT_NE(realpath(ZORVIK_BIN_DIR, expected), nullptr);
  char directory[PATH_MAX];
  ASSERT_EQ(program_directory_find("anything", directory, sizeof directory), 0);
  EXPECT_EQ(std::string(directory), std::string(expected) + "/");
  EXPECT_EQ(program_directory_find("anything", directory, 4), -1);
}

TEST(Directory, AppMainBuildsNamesBesideTheProgram) {
  std::string folder = test_folder();
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  char program[] = "zorvik", option[] = "/M";
  char *argv[] = {program, option, nullptr};
  simpc_install();
  simpc_keys_push({0x1C0D, 0x1071});  // close the about box, Q: Quit
  EXPECT_EQ(app_main(2, argv), 0);
  EXPECT_EQ(program_options.color_mode, color_monochrome);
  ASSERT_EQ(chdir(saved), 0);
  char expected[PATH_MAX];
  ASSERT_NE(realpath(ZORVIK_BIN_DIR, expected), nullptr);
  EXPECT_STREQ(program_drive, "");
  EXPECT_EQ(std::string(data_path_build("manuf", ".dat")), std::string(expected) + "/manuf.dat");
}

TEST(Directory, FallbackSearch) {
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

  struct Case { std::string argv0; std::string search_path; int result; };
  const Case cases[] = {
      {"tool", "/nonexistent:" + folder, 0},
      {"tool", "/nonexistent::/usr", 0},        // empty element: current directory
      {"tool", ":", 0},
      {"./tool", "", 0},                        // a slash: against the current directory
      {folder + "tool", "", 0},
      {"tool", "/nonexistent", -1},
      {"plain", folder, -1},                    // not executable
      {"missing", folder, -1},
      {"", folder, -1},
  };
  for (const Case &c : cases) {
    char path[PATH_MAX] = "";
    EXPECT_EQ(program_path_search(c.argv0.c_str(), c.search_path.c_str(), path, sizeof path), c.result)
        << c.argv0 << " in " << c.search_path;
    if (c.result == 0) {
      EXPECT_EQ(std::string(path), expected) << c.argv0 << " in " << c.search_path;
    }
  }
  char small[8];
  EXPECT_EQ(program_path_search("tool", ":", small, sizeof small), -1);
  ASSERT_EQ(chdir(saved), 0);
}

TEST(GetKey, ReturnsTheBackendsCode) {
  const Pc_backend *previous = pc_backend_install(enter_keyboard());
  EXPECT_EQ(get_key(), 0x1C0D);
  pc_backend_install(previous);
}

TEST(GetKey, NoKeyCanEverComeEndsWithStatusOne) {
  EXPECT_EXIT(
      {
        pc_backend_install(nullptr);
        get_key();
      },
      testing::ExitedWithCode(1), "");
}
