// The command line: option reading and the search for the program's own
// directory on arbitrary arguments and search paths.
//
// Input: NUL-separated strings: argv[0], further arguments, and the last
// one doubles as a PATH-style search path; the final byte is the size of
// the buffer the directory is found into. The options are checked against
// the rule read the other way round, argument by argument: -h, --help and
// --version end the reading; --catalogue takes the next argument and
// --catalogue= the rest of its own, neither empty; anything else must be '/'
// and one of B, C, M, S. A name found is absolute and fits its buffer; a
// directory found ends with '/'.
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/main.h"
#include "db/folder.h"
#include "fuzz/check.h"

namespace {

bool well_formed(const std::string &argument) {
  return argument.size() >= 2 && argument[0] == '/' && strchr("BCMSbcms", argument[1]) != nullptr &&
         argument[1] != '\0';
}

// What options_read must make of the arguments.
struct Expected {
  int result = 0;
  Option_actions action = option_run;
  const char *catalogue = nullptr;
  const char *refused = nullptr; // the argument that made result -1
};

Expected expected_of(std::vector<std::string> &arguments) {
  Expected expected;
  const std::string prefix = "--catalogue=";
  for (size_t i = 1; i < arguments.size(); i++) {
    const std::string &argument = arguments[i];
    if (argument == "-h" || argument == "--help" || argument == "--version") {
      expected.action = argument == "--version" ? option_version : option_help;
      return expected;
    }
    bool spaced = argument == "--catalogue";
    if (spaced && (i + 1 == arguments.size() || arguments[i + 1].empty()))
      return {-1, option_run, nullptr, argument.c_str()};
    if (spaced)
      expected.catalogue = arguments[++i].c_str();
    else if (argument.compare(0, prefix.size(), prefix) == 0 && argument.size() > prefix.size())
      expected.catalogue = argument.c_str() + prefix.size();
    else if (!well_formed(argument))
      return {-1, option_run, nullptr, argument.c_str()};
  }
  return expected;
}

void check_found(int result, const char *text, size_t size, bool directory) {
  if (result != 0)
    return;
  size_t length = strnlen(text, size);
  FUZZ_CHECK(length > 0 && length < size && text[0] == '/');
  if (directory)
    FUZZ_CHECK(text[length - 1] == '/');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  size_t buffer_size = data[size - 1] == 0 ? PATH_MAX : data[size - 1];
  std::vector<std::string> arguments = fuzz_strings(data, size - 1);

  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  Options options;
  Expected expected = expected_of(arguments);
  FUZZ_CHECK(options_read(static_cast<int>(arguments.size()), argv.data(), &options) ==
             expected.result);
  if (expected.result == 0) {
    FUZZ_CHECK(options.action == expected.action);
    // The catalogue is the very argument text, not a copy.
    FUZZ_CHECK(options.catalogue == expected.catalogue);
  }
  FUZZ_CHECK(options.refused == expected.refused);

  std::vector<char> found(buffer_size, '\xEE');
  const char *search_path = arguments.back().c_str();
  check_found(program_path_search(argv[0], search_path, found.data(), found.size()), found.data(),
              found.size(), false);
  check_found(program_directory_find(argv[0], found.data(), found.size()), found.data(),
              found.size(), true);
  return 0;
}
