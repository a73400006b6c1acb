/*
 * Walks a command line once from left to right, matches each option against a table and hands it
 * or an operand to a callback, whose answer continues, stops or fails the walk. The reader for
 * tools with just help and version is built on that walk: its callback stores the request through
 * the context pointer, and the front end turns it into output and an exit status. Refusal messages
 * pass the offending argument through a UTF-8 decoder that escapes control characters and
 * malformed bytes.
 */
#include "cli/options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "cli/version.h"

namespace {

const Cli_option *option_named(std::string_view name, const Cli_option *table, size_t count) {
  // The null test must come first: comparing name with a null short_name would build a string_view
  // from a null pointer.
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
    // An empty argument does not start with "-", so it is an operand too.
    if (options_ended || !argument.starts_with("-") || argument == "-") {
      taken = take(context, nullptr, argv[i], message);
    } else if (argument == "--") {
      options_ended = true;
      continue;
    } else {
      // --name=value, or the value in the next argument
      size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
      // Without '=' equals is npos, and substr then yields the whole argument. Only "--" forms are
      // split, so "-h=x" is looked up entire and found unknown.
      const Cli_option *option = option_named(argument.substr(0, equals), table, count);
      if (option == nullptr) {
        *message = "unknown option " + argument_quoted(argument);
        return -1;
      }
      // "--name=" gives a pointer to an empty string, not null, so it counts as a value: "--help="
      // is refused.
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
  // Stays as it is when there are no arguments, since plain_take is then not called.
  Cli_plain asked = cli_plain_run;
  if (cli_read(argc, argv, plain_options, std::size(plain_options), plain_take, &asked, message) ==
      -1)
    return cli_plain_refused;
  return asked;
}

namespace {

// The exit status once what was asked for is printed: 0, or 1 when it could
// not be written (told on standard error).
int written(const char *tool) {
  // The flush makes a failed write of buffered text show here; ferror also catches one that failed
  // earlier.
  if (fflush(stdout) == 0 && ferror(stdout) == 0)
    return 0;
  fprintf(stderr, "%s: cannot write to the standard output: %s\n", tool, strerror(errno));
  return 1;
}

} // namespace

int cli_plain_front(int argc, char **argv, const char *tool, const char *usage, const char *about) {
  std::string refused;
  switch (cli_read_plain(argc, argv, &refused)) {
  case cli_plain_refused: fprintf(stderr, "%s%s: %s\n", usage, tool, refused.c_str()); return 1;
  case cli_plain_help: printf("%s%s", usage, about); return written(tool);
  case cli_plain_version: printf("%s " ZORVIK_VERSION "\n", tool); return written(tool);
  case cli_plain_run: break;
  }
  return -1;
}

namespace {

// The code point of the well-formed UTF-8 character at text[at], its
// length in *length; -1 for a byte that starts none (a stray continuation,
// a truncated or overlong form, a surrogate, past U+10FFFF).
int32_t utf8_at(std::string_view text, size_t at, size_t *length) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  unsigned char lead = byte(0);
  size_t extra = lead < 0x80 ? 0 : lead < 0xC2 ? 4 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  if (lead >= 0xF5 || extra == 4 || at + extra >= text.size())
    return -1;
  // The mask may keep the lead's zero marker bit, which adds nothing. C3 A9: 0xC3 & 0x3F is 3,
  // then 3 << 6 | 0x29 gives 0xE9.
  int32_t c = lead & (0x7F >> extra);
  for (size_t i = 1; i <= extra; i++) {
    if ((byte(i) & 0xC0) != 0x80)
      return -1;
    c = c << 6 | (byte(i) & 0x3F);
  }
  // Indexed by extra, this rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
  static constexpr int32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  if (c < smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return -1;
  *length = extra + 1;
  return c;
}

} // namespace

std::string argument_printable(std::string_view argument) {
  static const char hex[] = "0123456789abcdef";
  auto hex_byte = [](std::string *out, unsigned char byte) {
    *out += std::string("\\x") + hex[byte >> 4] + hex[byte & 0xF];
  };
  std::string shown;
  for (size_t at = 0; at < argument.size();) {
    // utf8_at sets length only on success, so after a malformed byte it is still 1: that byte
    // alone is escaped and decoding resumes at the next.
    size_t length = 1;
    int32_t c = utf8_at(argument, at, &length);
    if (c == '\n')
      shown += "\\n";
    else if (c == '\t')
      shown += "\\t";
    else if (c == '\r')
      shown += "\\r";
    else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) // no character, or a control one
      for (size_t i = 0; i < length; i++)
        hex_byte(&shown, static_cast<unsigned char>(argument[at + i]));
    else
      shown.append(argument.substr(at, length));
    at += length;
  }
  return shown;
}

std::string argument_quoted(std::string_view argument) {
  return "'" + argument_printable(argument) + "'";
}
