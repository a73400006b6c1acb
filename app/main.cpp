/*
 * Covers start-up and the program's end. app_main finds the folder that holds the program and
 * makes it the data folder, then app_run reads the slash options into program_options. Both
 * program_exit and get_key depend on one flag that says the program is already ending.
 */
#include "app/main.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "app/error.h"
#include "db/dfile.h"
#include "platform/pc.h"

Options program_options = {color_automatic, special_none};

static bool program_ending = false;

// The flag goes up first because exit runs the registered exit routines, and one of those may
// still ask for a key.
void program_exit(int status) {
  program_ending = true;
  exit(status);
}

constexpr uint16_t KEY_ESC = 0x011B;

uint16_t get_key() {
  uint16_t code = 0;
  if (pc_key_read(&code) == 0)
    return code;
  // The first failed read ends the program. During the ending, exit must not be called a second
  // time, so the caller gets Esc instead.
  if (!program_ending)
    program_exit(1);
  return KEY_ESC;
}

// Just the letter after the slash counts, and a later option overrides an earlier one of its kind:
// "/C /M" leaves monochrome. A bare "/" is refused.
int options_read(int argc, char **argv, Options *options) {
  options->color_mode = color_automatic;
  options->special_mode = special_none;
  for (int i = 1; i < argc; i++) {
    const char *argument = argv[i];
    if (argument[0] != '/')
      return -1;
    switch (argument[1]) {
    case 'B': case 'b': options->special_mode = special_bios; break;
    case 'C': case 'c': options->color_mode = color_forced; break;
    case 'M': case 'm': options->color_mode = color_monochrome; break;
    case 'S': case 's': options->special_mode = special_snowless; break;
    default: return -1;
    }
  }
  return 0;
}

void show_usage() {
  fputs("Usage:  ZORVIK /M /C /S /B\n"
        "where   /M   force monochrome mode\n"
        "        /C   force color mode\n"
        "        /S   use CGA with snow-supression\n"
        "        /B   use BIOS screen I/O\n",
        stdout);
  fflush(stdout);
  program_exit(1);
}

// A name with a slash is resolved as it stands; otherwise the elements of search_path are tried in
// order until one holds an executable of that name.
int program_path_search(const char *argv0, const char *search_path, char *path, size_t size) {
  if (argv0 == nullptr || argv0[0] == '\0')
    return -1;
  char resolved[PATH_MAX];
  bool found = false;
  if (strchr(argv0, '/') != nullptr) {
    found = realpath(argv0, resolved) != nullptr;
  } else if (search_path != nullptr) {
    for (const char *element = search_path; !found; element++) {
      const char *end = strchrnul(element, ':');
      char candidate[PATH_MAX];
      // An empty element means the current folder: "/usr/bin::/opt" tries /usr/bin, then ".", then
      // /opt.
      int length = end == element
                       ? snprintf(candidate, sizeof candidate, "./%s", argv0)
                       : snprintf(candidate, sizeof candidate, "%.*s/%s",
                                  static_cast<int>(end - element), element, argv0);
      found = length > 0 && static_cast<size_t>(length) < sizeof candidate &&
              access(candidate, X_OK) == 0 && realpath(candidate, resolved) != nullptr;
      if (*end == '\0')
        break;
      element = end;
    }
  }
  // `resolved` has contents only when something was found, so `found` is tested first.
  if (!found || strlen(resolved) >= size)
    return -1;
  strcpy(path, resolved);
  return 0;
}

int program_directory_find(const char *argv0, char *directory, size_t size) {
  char path[PATH_MAX];
  // readlink writes no final null, hence the byte held back for it.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    path[length] = '\0';
  } else if (program_path_search(argv0, getenv("PATH"), path, sizeof path) == -1) {
    return -1;
  }
  char *slash = strrchr(path, '/');
  if (slash == nullptr)
    return -1;
  // Keeps the last slash: "/opt/zorvik/zorvik" gives the 12 characters "/opt/zorvik/".
  size_t kept = static_cast<size_t>(slash - path) + 1;
  if (kept >= size)
    return -1;
  memcpy(directory, path, kept);
  directory[kept] = '\0';
  return 0;
}

int app_main(int argc, char **argv) {
  char directory[PATH_MAX];
  if (program_directory_find(argc > 0 ? argv[0] : nullptr, directory, sizeof directory) == -1 ||
      data_directory_set(directory) == -1)
    error.fatal("main: Unable to find the program's directory");
  return app_run(argc, argv);
}

int app_run(int argc, char **argv) {
  if (options_read(argc, argv, &program_options) == -1)
    show_usage();
  return 0;
}
