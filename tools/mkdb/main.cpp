// zorvik-mkdb: makes the nine catalogue files from three CSV files or from
// the industry's public registries, checks a catalogue, dumps one back to
// CSV, and invents one of any size. Exit status
// 0 on success, 1 when the work found errors, 2 for a command line it cannot
// understand.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/version.h"
#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/import.h"
#include "tools/mkdb/out_file.h"

static const char usage_text[] =
    "usage: zorvik-mkdb [--strict] build SRC_DIR OUT_DIR\n"
    "       zorvik-mkdb import [--oui FILE]... [--pci FILE] [--usb FILE]\n"
    "                          [--pnp FILE] [--only] [--aliases FILE] OUT_DIR\n"
    "       zorvik-mkdb check DIR\n"
    "       zorvik-mkdb dump DIR OUT_DIR\n"
    "       zorvik-mkdb synthetic N OUT_DIR\n"
    "       zorvik-mkdb mend DIR\n"
    "       zorvik-mkdb --help | --version\n";

static const char help_text[] =
    "\n"
    "build  reads manufacturers.csv, products.csv and phones.csv of SRC_DIR\n"
    "       (UTF-8) and writes the nine catalogue files into OUT_DIR; texts too\n"
    "       long for their field, company types other than SD, MA, SV, DI, LA\n"
    "       and CA and prices a record cannot hold to the cent are warnings\n"
    "       (errors with --strict). On any error or interrupt OUT_DIR is left\n"
    "       as it was.\n"
    "import makes a catalogue of the computer industry's public registries:\n"
    "       the IEEE assignments (oui.txt, mam.txt, oui36.txt, iab.txt of\n"
    "       /usr/share/ieee-data), the PCI and USB ID lists and the PnP ids\n"
    "       (/usr/share/hwdata); --oui (text or CSV list, once per list),\n"
    "       --pci, --usb and --pnp read other copies instead; with --only,\n"
    "       just the lists named. A list not installed is left out with a note.\n"
    "       --aliases FILE adds the lines of FILE (ALIAS | NAME | REASON) to the\n"
    "       table of names of one company.\n"
    "check  verifies the nine files of DIR and prints a summary, or the\n"
    "       first problems.\n"
    "dump   writes the catalogue of DIR back as the three CSV files into\n"
    "       OUT_DIR (all three or none); building them gives the same catalogue.\n"
    "synthetic  writes an invented catalogue of N manufacturers into OUT_DIR,\n"
    "       about 5 products and 1 further phone each; the same N always gives\n"
    "       the same files. N is 0 to 999999: codes have at most six digits.\n"
    "mend   finishes a replacement of DIR's catalogue that was cut off (the\n"
    "       program and check refuse such a folder); every build into DIR does\n"
    "       it first.\n"
    "\n"
    "Options may stand anywhere; a FILE follows its option or its '='; -- ends\n"
    "the options, so that a folder whose name begins with - can be named.\n"
    "\n"
    "Exit status: 0 done, 1 errors in the sources or the catalogue, 2 a command\n"
    "line that is not understood.\n";

// First problems check prints before it only counts the rest.
static constexpr int CHECK_PROBLEMS_SHOWN = 10;

// why may hold an argument: it is written out as text.
static int usage_error(const char *why) {
  fprintf(stderr, "zorvik-mkdb: %s\n%s", argument_printable(why).c_str(), usage_text);
  return 2;
}

static int finish(int result, const Diagnostics &diagnostics) {
  for (const std::string &message : diagnostics.messages)
    fprintf(stderr, "%s\n", argument_printable(message).c_str());
  return result < 0 ? 1 : 0;
}

// Messages go out as they arise: a source may hold any number of faults.
static int build(const std::string &src, const std::string &out, bool strict) {
  Diagnostics diagnostics;
  diagnostics.echo = stderr;
  Catalogue_writer writer(out, &diagnostics);
  int result = writer.begin();
  if (result == 0)
    result = source_read(src, strict, &writer, &diagnostics);
  if (result == 0)
    result = writer.commit();
  if (result == 0)
    printf("%s: %zu manufacturers, %zu products, %zu phones (%d warnings)\n",
           argument_printable(out).c_str(), writer.manufs(), writer.products(), writer.phones(),
           diagnostics.warnings);
  else
    diagnostics.error("zorvik-mkdb: nothing written to " + out);
  return finish(result, diagnostics);
}

static int mend(const std::string &dir) {
  Diagnostics diagnostics;
  diagnostics.echo = stderr;
  int result = catalogue_mend(dir, &diagnostics);
  if (result == 1)
    printf("%s: no replacement to finish\n", argument_printable(dir).c_str());
  return finish(result, diagnostics);
}

// Why an import that read no company has nothing to import: no list at
// all (with --only, none named), or lists that hold none.
static std::string nothing_to_import(const Registry_list &list, bool only) {
  if (list.sources.empty() && only)
    return "zorvik-mkdb: error: no registry to import: --only reads the lists named alone, and "
           "none is (name them with --oui, --pci, --usb or --pnp)";
  if (list.sources.empty())
    return "zorvik-mkdb: error: no registry to import (install ieee-data and hwdata, or name the"
           " lists)";
  std::string files;
  for (const Registry_source &source : list.sources)
    files += (files.empty() ? "" : ", ") + source.file;
  return "zorvik-mkdb: error: nothing to import: " + files +
         (list.sources.size() == 1 ? " holds" : " hold") + " no company";
}

static int import(const Import_sources &sources, bool only, const std::string &out) {
  Diagnostics diagnostics;
  diagnostics.echo = stderr;
  Registry_list list;
  Alias_table aliases;
  int result = import_read(sources, &list, &aliases, &diagnostics);
  if (result == 0 && list.companies.empty())
    diagnostics.error(nothing_to_import(list, only));
  result = diagnostics.errors > 0 ? -1 : 0;
  Catalogue_writer writer(out, &diagnostics);
  Import_summary summary;
  if (result == 0)
    result = writer.begin();
  if (result == 0)
    result = import_list(list, aliases, &writer, &summary, &diagnostics);
  list = Registry_list(); // the writer's sorting needs the room
  if (result == 0)
    result = writer.commit();
  if (result == 0) {
    for (const std::string &line : import_summary_lines(summary))
      printf("%s\n", argument_printable(line).c_str());
    printf("%s: %zu manufacturers, %zu products, %zu phones (%d warnings)\n",
           argument_printable(out).c_str(), writer.manufs(), writer.products(), writer.phones(),
           diagnostics.warnings);
  } else {
    diagnostics.error("zorvik-mkdb: nothing written to " + out);
  }
  return finish(result, diagnostics);
}

// The lists named, and with --only nothing else; otherwise the installed
// lists of each registry not named (with a note for each one missing).
static Import_sources import_sources(const Import_sources &named, bool only) {
  if (only)
    return named;
  std::vector<std::string> notes;
  Import_sources sources = import_installed_sources(named, &notes);
  for (const std::string &note : notes)
    fprintf(stderr, "zorvik-mkdb: note: %s\n", argument_printable(note).c_str());
  return sources;
}

static int check(const std::string &dir) {
  Diagnostics diagnostics;
  std::string summary;
  int result = catalogue_check(dir, CHECK_PROBLEMS_SHOWN, &summary, &diagnostics);
  if (result == 0)
    printf("%s\n", argument_printable(summary).c_str());
  return finish(result, diagnostics);
}

static int synthetic(const std::string &count_text, const std::string &out) {
  long count = -1;
  if (!count_text.empty() && count_text.size() <= 7 &&
      count_text.find_first_not_of("0123456789") == std::string::npos)
    count = strtol(count_text.c_str(), nullptr, 10);
  if (count < 0 || count > MANUF_CODE_MAX)
    return usage_error(("N must be a whole number from 0 to " + std::to_string(MANUF_CODE_MAX) +
                        " (manufacturer codes have at most six digits), not " +
                        argument_quoted(count_text))
                           .c_str());
  Diagnostics diagnostics;
  diagnostics.echo = stderr;
  Catalogue_writer writer(out, &diagnostics);
  int result = writer.begin();
  if (result == 0)
    result = synthetic_make(count, &writer);
  if (result == 0)
    result = writer.commit();
  if (result == 0)
    printf("%s: %zu manufacturers, %zu products, %zu phones\n", argument_printable(out).c_str(),
           writer.manufs(), writer.products(), writer.phones());
  else
    diagnostics.error("zorvik-mkdb: nothing written to " + out);
  return finish(result, diagnostics);
}

static int dump(const std::string &dir, const std::string &out) {
  Diagnostics diagnostics;
  return finish(catalogue_dump(dir, out, CHECK_PROBLEMS_SHOWN, &diagnostics), diagnostics);
}

// The command line
enum Mkdb_options : int16_t {
  mkdb_help,
  mkdb_version,
  mkdb_strict,
  mkdb_only,
  mkdb_oui,
  mkdb_pci,
  mkdb_usb,
  mkdb_pnp,
  mkdb_aliases,
};

constexpr Cli_option mkdb_options[] = {
    {"--help", mkdb_help, nullptr, "-h"},           {"--version", mkdb_version, nullptr, nullptr},
    {"--strict", mkdb_strict, nullptr, nullptr},    {"--only", mkdb_only, nullptr, nullptr},
    {"--oui", mkdb_oui, "a FILE", nullptr},         {"--pci", mkdb_pci, "a FILE", nullptr},
    {"--usb", mkdb_usb, "a FILE", nullptr},         {"--pnp", mkdb_pnp, "a FILE", nullptr},
    {"--aliases", mkdb_aliases, "a FILE", nullptr},
};

// What the command line asks for: the command and its operands in words.
struct Command_line {
  int16_t action = -1; // mkdb_help or mkdb_version, which end the reading
  bool strict = false, only = false;
  bool import_options = false; // --oui, --pci, --usb, --pnp, --aliases or --only given
  Import_sources named;
  std::vector<std::string> words;
};

// A list named by an option, into *one (null: the IEEE lists, of which
// there are several). Each list is named once: a second --usb, or one
// --oui FILE twice, is refused, not taken in place of the first or twice.
static Cli_takes named_once(Command_line *line, const Cli_option *option, const char *value,
                            std::string *one, std::string *message) {
  std::vector<std::string> &ieee = line->named.ieee;
  bool again =
      one != nullptr ? !one->empty() : std::find(ieee.begin(), ieee.end(), value) != ieee.end();
  if (again) {
    *message = std::string(option->name) + " " + argument_printable(value) + ": " +
               (one != nullptr ? "a second " + std::string(option->name) : "named twice") +
               "; each list is named once";
    return cli_refused;
  }
  if (one != nullptr)
    *one = value;
  else
    ieee.emplace_back(value);
  line->import_options = true;
  return cli_go_on;
}

static Cli_takes command_take(void *context, const Cli_option *option, const char *value,
                              std::string *message) {
  auto &line = *static_cast<Command_line *>(context);
  if (option == nullptr) {
    line.words.emplace_back(value);
    return cli_go_on;
  }
  switch (static_cast<Mkdb_options>(option->code)) {
  case mkdb_help:
  case mkdb_version: line.action = option->code; return cli_stop;
  case mkdb_strict: line.strict = true; return cli_go_on;
  case mkdb_only: line.only = true; break;
  case mkdb_oui: return named_once(&line, option, value, nullptr, message);
  case mkdb_pci: return named_once(&line, option, value, &line.named.pci, message);
  case mkdb_usb: return named_once(&line, option, value, &line.named.usb, message);
  case mkdb_pnp: return named_once(&line, option, value, &line.named.pnp, message);
  case mkdb_aliases: return named_once(&line, option, value, &line.named.aliases, message);
  }
  line.import_options = true;
  return cli_go_on;
}

// The commands, their operands, and the first operand that names a folder.
struct Command {
  const char *name;
  size_t operands, first_folder;
};
constexpr Command commands[] = {
    {"import", 1, 0}, {"build", 2, 0},     {"check", 1, 0},
    {"dump", 2, 0},   {"synthetic", 2, 1}, {"mend", 1, 0},
};

// Whether a folder is named from a current folder that no longer exists
// (another build put a new catalogue folder in its place, say): such a name
// leads nowhere, and is told once, plainly.
static bool named_from_a_removed_folder(const std::vector<std::string> &folders) {
  std::error_code error;
  bool removed = std::filesystem::current_path(error).empty() || error;
  return removed && std::any_of(folders.begin(), folders.end(),
                                [](const std::string &folder) { return !folder.starts_with('/'); });
}

static int command_run(int argc, char **argv) {
  Command_line line;
  std::string message;
  if (cli_read(argc, argv, mkdb_options, std::size(mkdb_options), command_take, &line, &message) ==
      -1)
    return usage_error(message.c_str());
  if (line.action == mkdb_help) {
    printf("%s%s", usage_text, help_text);
    return 0;
  }
  if (line.action == mkdb_version) {
    printf("zorvik-mkdb " ZORVIK_VERSION "\n");
    return 0;
  }
  const std::vector<std::string> &words = line.words;
  if (words.empty())
    return usage_error("no command");
  const std::string &command = words[0];
  size_t operands = words.size() - 1;
  if (line.strict && command != "build")
    return usage_error("--strict goes with build only");
  if (line.import_options && command != "import")
    return usage_error("--oui, --pci, --usb, --pnp, --only and --aliases go with import only");
  const Command *known = std::find_if(std::begin(commands), std::end(commands),
                                      [&](const Command &c) { return command == c.name; });
  if (known == std::end(commands))
    return usage_error(("unknown command " + argument_quoted(command)).c_str());
  if (operands != known->operands)
    return usage_error(("wrong number of arguments for " + command).c_str());
  if (named_from_a_removed_folder({words.begin() + 1 + known->first_folder, words.end()})) {
    fprintf(stderr, "zorvik-mkdb: error: the current folder no longer exists (it was removed, or "
                    "a build put a new catalogue folder in its place): change to a folder that "
                    "exists, or name the folders whole\n");
    return 1;
  }
  if (command == "import")
    return import(import_sources(line.named, line.only), line.only, words[1]);
  if (command == "build")
    return build(words[1], words[2], line.strict);
  if (command == "check")
    return check(words[1]);
  if (command == "dump")
    return dump(words[1], words[2]);
  if (command == "synthetic")
    return synthetic(words[1], words[2]);
  return mend(words[1]);
}

// What a command prints is its answer (check's verdict, a build's summary,
// the usage asked for): output that cannot be written fails the command.
int main(int argc, char **argv) {
  cleanup_on_signals();
  int status = command_run(argc, argv);
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "zorvik-mkdb: cannot write to the standard output: %s\n", strerror(errno));
    return status == 0 ? 1 : status;
  }
  return status;
}
