// The command-line reader the tools share.
//
// Suites:
//   OptionsRead      - a table of command lines: what the tool's take is
//                      handed, in order (options with their values, given
//                      in the next argument or after '=', operands, what
//                      follows --), where a take stops the reading, and the
//                      message naming the first argument refused
//   OptionsPrintable - refused arguments stay one line and send no control
//                      character
//   OptionsPlain     - the tools that know only --help and --version; what
//                      they print, when it cannot be written, fails them
#include "cli/options.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

enum Test_options : int16_t { test_help, test_format, test_count, test_refuse };

constexpr Cli_option table[] = {
    {"--help", test_help, nullptr, "-h"},
    {"--format", test_format, "tsv or csv", nullptr},
    {"--count", test_count, nullptr, "-c"},
    {"--refuse", test_refuse, "anything", nullptr},
};

// What take was handed, one text each: "--format=csv", "--count", "[x]"
// for an operand.
struct Taken {
  std::vector<std::string> calls;
};

Cli_takes take(void *context, const Cli_option *option, const char *value, std::string *message) {
  auto &taken = *static_cast<Taken *>(context);
  if (option == nullptr) {
    taken.calls.push_back("[" + std::string(value) + "]");
    return cli_go_on;
  }
  taken.calls.push_back(std::string(option->name) +
                        (value != nullptr ? "=" + std::string(value) : ""));
  if (option->code == test_refuse) {
    *message = "refused " + argument_quoted(value);
    return cli_refused;
  }
  return option->code == test_help ? cli_stop : cli_go_on;
}

struct Read {
  int result;
  std::vector<std::string> calls;
  std::string message;
};

Read read(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "tool");
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  Taken taken;
  std::string message;
  int result = cli_read(static_cast<int>(arguments.size()), argv.data(), table, std::size(table),
                        take, &taken, &message);
  return {result, taken.calls, message};
}

} // namespace

// --------------------------------------------------------------- OptionsRead

TEST(OptionsRead, WhatTheToolIsHandedInOrder) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> calls;
  } cases[] = {
      {{}, {}},
      {{"--format", "csv", "x"}, {"--format=csv", "[x]"}},
      {{"--format=csv"}, {"--format=csv"}},
      {{"--format="}, {"--format="}},                  // an empty value is the tool's to judge
      {{"--format", "--count"}, {"--format=--count"}}, // a value is a value
      {{"--format", "--"}, {"--format=--"}},           // even the end of the options
      {{"--format", "a=b"}, {"--format=a=b"}},
      {{"--format=a=b"}, {"--format=a=b"}},
      {{"a", "-c", "b", "--count"}, {"[a]", "--count", "[b]", "--count"}}, // options anywhere
      {{"-", "x"}, {"[-]", "[x]"}}, // "-" alone is an operand
      {{"--", "--count", "-x", "--"}, {"[--count]", "[-x]", "[--]"}},
      {{"-c", "--", "--format"}, {"--count", "[--format]"}},
      {{"--count", "-h", "--bogus"}, {"--count", "--help"}}, // a stop: the rest is not read
  };
  for (const Case &c : cases) {
    Read got = read(c.arguments);
    EXPECT_EQ(got.result, 0) << got.message;
    EXPECT_EQ(got.calls, c.calls) << (c.arguments.empty() ? "(none)" : c.arguments[0]);
  }
}

TEST(OptionsRead, TheFirstArgumentRefusedIsNamed) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
    size_t taken; // calls made before the refusal, the refusing one included
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'", 0},
      {{"--count", "-x", "--bogus"}, "unknown option '-x'", 1},
      {{"--bogus=1"}, "unknown option '--bogus=1'", 0},
      {{"--Count"}, "unknown option '--Count'", 0},
      {{"--form"}, "unknown option '--form'", 0}, // no abbreviations
      {{"--format"}, "--format needs tsv or csv", 0},
      {{"x", "--format"}, "--format needs tsv or csv", 1},
      {{"--count=yes"}, "--count takes no value", 0},
      {{"--help=x"}, "--help takes no value", 0},
      {{"-c=1"}, "unknown option '-c=1'", 0}, // a short name takes no '='
      {{"--refuse", "it\n"}, "refused 'it\\n'", 1},
      {{"--e\x1b[2J"}, "unknown option '--e\\x1b[2J'", 0},
  };
  for (const Case &c : cases) {
    Read got = read(c.arguments);
    EXPECT_EQ(got.result, -1) << c.message;
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.calls.size(), c.taken) << c.message;
  }
}

// ---------------------------------------------------------- OptionsPrintable

TEST(OptionsPrintable, ControlCharactersAndBytesThatAreNoUtf8AreWrittenOut) {
  struct Case {
    std::string argument, shown;
  } cases[] = {
      {"plain", "plain"},
      {"a\nb", "a\\nb"},
      {"\t\r", "\\t\\r"},
      {std::string("\x01\x1f\x7f", 3), "\\x01\\x1f\\x7f"},
      {"caf\xc3\xa9", "caf\xc3\xa9"}, // UTF-8 stays as it is
      {"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80"},
      {"", ""},
      // Bytes that are no UTF-8: Latin-1, a stray continuation, a form cut
      // short at the end or by another lead, overlong, a surrogate, past
      // U+10FFFF, a lead no form has.
      {"caf\xe9", "caf\\xe9"},
      {"a\x80z", "a\\x80z"},
      {"\xc3", "\\xc3"},
      {"\xe2\x82", "\\xe2\\x82"},
      {"\xe2\xc3\xa9", "\\xe2\xc3\xa9"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"\xff\xfe", "\\xff\\xfe"},
      // The C1 controls, an escape a terminal obeys.
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b"
       "2J"},
      {"\xc2\xa0", "\xc2\xa0"}, // the next character, a space
  };
  for (const Case &c : cases) {
    EXPECT_EQ(argument_printable(c.argument), c.shown);
    EXPECT_EQ(argument_quoted(c.argument), "'" + c.shown + "'");
  }
}

// -------------------------------------------------------------- OptionsPlain

TEST(OptionsPlain, HelpVersionOrNothing) {
  struct Case {
    std::vector<std::string> arguments;
    Cli_plain asked;
    std::string message;
  } cases[] = {
      {{}, cli_plain_run, ""},
      {{"--help"}, cli_plain_help, ""},
      {{"-h", "--bogus"}, cli_plain_help, ""},
      {{"--version"}, cli_plain_version, ""},
      {{"--"}, cli_plain_run, ""},
      {{"-x"}, cli_plain_refused, "unknown option '-x'"},
      {{"file"}, cli_plain_refused, "unexpected argument 'file'"},
      {{"--", "--help"}, cli_plain_refused, "unexpected argument '--help'"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), "tool");
    std::vector<char *> argv;
    for (std::string &argument : arguments)
      argv.push_back(argument.data());
    std::string message;
    EXPECT_EQ(cli_read_plain(static_cast<int>(argv.size()), argv.data(), &message), c.asked)
        << c.message;
    EXPECT_EQ(message, c.message);
  }
}

// The usage or the version asked for, printed where it cannot be written (a
// full disk): status 1, and the tool says so; with room, status 0.
TEST(OptionsPlain, WhatCannotBeWrittenFails) {
  if (access("/dev/full", W_OK) != 0)
    GTEST_SKIP() << "no /dev/full to write to";
  for (const char *output : {"/dev/full", "/dev/null"})
    for (const char *asked : {"--help", "--version"}) {
      pid_t child = fork();
      if (child == 0) {
        dup2(open(output, O_WRONLY), STDOUT_FILENO);
        dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
        std::string tool = "tool", option = asked;
        char *argv[] = {tool.data(), option.data(), nullptr};
        _exit(cli_plain_front(2, argv, "tool", "usage: tool\n", "about\n"));
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                std::string(output) == "/dev/full" ? 1 : 0)
          << asked << " > " << output;
    }
}
