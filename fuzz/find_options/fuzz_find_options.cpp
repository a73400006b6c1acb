// zorvik-find's command line on arbitrary arguments.
//
// Input: NUL-separated arguments (argv[1] on). The reading must end with 0
// or -1 and a message; what a good list gives is checked against the
// arguments themselves: every condition's texts are blank-free at their
// ends, not empty, and among the arguments (converted to code page 437);
// its group is one the table searched has; the groups come in the criteria
// form's order, each once; a second text only with a join; a limit is -1 or
// a whole number some argument spells.
#include <algorithm>
#include <string>
#include <vector>

#include "db/cp437.h"
#include "fuzz/check.h"
#include "search/criteria.h"
#include "tools/find/find.h"

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether text is an argument (an option's value may itself look like an
// --option=value one), or the value of a --option=value one, converted and
// trimmed.
bool among(const std::string &text, const std::vector<std::string> &arguments) {
  for (const std::string &argument : arguments) {
    size_t equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
    std::string value = equals == std::string::npos ? argument : argument.substr(equals + 1);
    for (const std::string &candidate : {argument, value})
      if (cp437_from_utf8(candidate, nullptr).find(text) != std::string::npos)
        return true;
  }
  return false;
}

void check_text(const std::string &text, const std::vector<std::string> &arguments) {
  FUZZ_CHECK(!text.empty());
  FUZZ_CHECK(!blank(text.front()) && !blank(text.back()));
  FUZZ_CHECK(among(text, arguments));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> arguments = fuzz_strings(data, size);
  std::vector<std::string> argv_texts = arguments;
  argv_texts.insert(argv_texts.begin(), "zorvik-find");
  std::vector<char *> argv;
  for (std::string &argument : argv_texts)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  Find_options options;
  std::string message;
  int result =
      find_options_read(static_cast<int>(argv_texts.size()), argv.data(), &options, &message);
  FUZZ_CHECK(result == 0 || result == -1);
  if (result == -1) {
    FUZZ_CHECK(!message.empty() && message.find('\n') == std::string::npos);
    return 0;
  }
  if (options.action != find_search)
    return 0;
  const Search_table &table = options.products ? product_search_table : manuf_search_table;
  int16_t previous = -1;
  for (const Find_condition &condition : options.conditions) {
    FUZZ_CHECK(condition.group >= 0 && condition.group < table.group_count);
    FUZZ_CHECK(condition.group > previous); // in the form's order, once each
    previous = condition.group;
    check_text(condition.first, arguments);
    if (condition.join == find_alone)
      FUZZ_CHECK(condition.second.empty());
    else
      check_text(condition.second, arguments);
  }
  FUZZ_CHECK(options.limit >= -1);
  if (options.limit >= 0)
    FUZZ_CHECK(among(std::to_string(options.limit), arguments));
  if (options.catalogue != nullptr)
    FUZZ_CHECK(options.catalogue[0] != '\0');
  return 0;
}
