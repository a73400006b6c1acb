#include "cli/options.h"

#include <cstdio>
#include <iterator>

#include "cli/version.h"

namespace {

const Cli_option *option_named(std::string_view name, const Cli_option *table, size_t count) {
  for (size_t i = 0; i < count; i++)
    if (name == table[i].name || (table[i].short_name != nullptr && name == table[i].short_name))
      return &table[i];
  return nullptr;
}

} // namespace

int cli_read(int argc, char **argv, const Cli_option *table, size_t count, Cli_take take,
             void *context, std::string *message) {
  bool options_ended = false;
  for (int i = 1; i < argc; i++) {
    std::string_view argument = argv[i];
    Cli_takes taken;
    if (options_ended || !argument.starts_with("-") || argument == "-") {
      taken = take(context, nullptr, argv[i], message);
    } else if (argument == "--") {
      options_ended = true;
      continue;
    } else {
      // --name=value, or the value in the next argument
      size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
      const Cli_option *option = option_named(argument.substr(0, equals), table, count);
      if (option == nullptr) {
        *message = "unknown option " + argument_quoted(argument);
        return -1;
      }
      const char *value = equals != std::string_view::npos ? argv[i] + equals + 1 : nullptr;
      if (option->value == nullptr && value != nullptr) {
        *message = std::string(option->name) + " takes no value";
        return -1;
      }
      if (option->value != nullptr && value == nullptr) {
        if (i + 1 == argc) {
          *message = std::string(option->name) + " needs " + option->value;
          return -1;
        }
        value = argv[++i];
      }
      taken = take(context, option, value, message);
    }
    if (taken == cli_refused)
      return -1;
    if (taken == cli_stop)
      return 0;
  }
  return 0;
}

namespace {

constexpr Cli_option plain_options[] = {
    {"--help", cli_plain_help, nullptr, "-h"},
    {"--version", cli_plain_version, nullptr, nullptr},
};

Cli_takes plain_take(void *context, const Cli_option *option, const char *value,
                     std::string *message) {
  if (option == nullptr) {
    *message = "unexpected argument " + argument_quoted(value);
    return cli_refused;
  }
  *static_cast<Cli_plain *>(context) = static_cast<Cli_plain>(option->code);
  return cli_stop;
}

} // namespace

Cli_plain cli_read_plain(int argc, char **argv, std::string *message) {
  Cli_plain asked = cli_plain_run;
  if (cli_read(argc, argv, plain_options, std::size(plain_options), plain_take, &asked, message) ==
      -1)
    return cli_plain_refused;
  return asked;
}

int cli_plain_front(int argc, char **argv, const char *tool, const char *usage, const char *about) {
  std::string refused;
  switch (cli_read_plain(argc, argv, &refused)) {
  case cli_plain_refused: fprintf(stderr, "%s%s: %s\n", usage, tool, refused.c_str()); return 1;
  case cli_plain_help: printf("%s%s", usage, about); return 0;
  case cli_plain_version: printf("%s " ZORVIK_VERSION "\n", tool); return 0;
  case cli_plain_run: break;
  }
  return -1;
}

std::string argument_printable(std::string_view argument) {
  static const char hex[] = "0123456789abcdef";
  std::string shown;
  for (char c : argument) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\n')
      shown += "\\n";
    else if (c == '\t')
      shown += "\\t";
    else if (c == '\r')
      shown += "\\r";
    else if (byte < 0x20 || byte == 0x7F)
      shown += std::string("\\x") + hex[byte >> 4] + hex[byte & 0xF];
    else
      shown += c;
  }
  return shown;
}

std::string argument_quoted(std::string_view argument) {
  return "'" + argument_printable(argument) + "'";
}
