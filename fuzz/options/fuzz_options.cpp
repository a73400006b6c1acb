// The command line: option reading and the search for the program's own
// directory on arbitrary arguments and search paths.
//
// Input: NUL-separated strings: argv[0], further arguments, and the last
// one doubles as a PATH-style search path; the final byte is the size of
// the buffer the directory is found into. Options are accepted exactly when
// every argument is '/' and one of B, C, M, S; a name found is absolute and
// fits its buffer; a directory found ends with '/'.
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/main.h"
#include "fuzz/check.h"

namespace {

bool well_formed(const std::string &argument) {
  return argument.size() >= 2 && argument[0] == '/' &&
         strchr("BCMSbcms", argument[1]) != nullptr && argument[1] != '\0';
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
  std::vector<std::string> arguments;
  std::string current;
  for (size_t i = 0; i + 1 < size; i++) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  arguments.push_back(current);

  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  Options options;
  bool all_well_formed = true;
  for (size_t i = 1; i < arguments.size(); i++)
    all_well_formed = all_well_formed && well_formed(arguments[i]);
  FUZZ_CHECK((options_read(static_cast<int>(arguments.size()), argv.data(), &options) == 0) ==
             all_well_formed);

  std::vector<char> found(buffer_size, '\xEE');
  const char *search_path = arguments.back().c_str();
  check_found(program_path_search(argv[0], search_path, found.data(), found.size()),
              found.data(), found.size(), false);
  check_found(program_directory_find(argv[0], found.data(), found.size()), found.data(),
              found.size(), true);
  return 0;
}
