/*
 * Works out folder paths and passes the chosen one to data_directory_set, which later file names
 * are built from. The two program searches share no state and write to the caller's buffer only on
 * success; program_directory_find falls back on program_path_search when /proc/self/exe cannot be
 * read.
 */
#include "db/folder.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "db/dfile.h"

const char *catalogue_from_environment() {
  const char *folder = getenv("ZORVIK_CATALOGUE");
  return folder != nullptr && folder[0] != '\0' ? folder : nullptr;
}

int catalogue_directory_set(const char *directory) {
  if (directory == nullptr || directory[0] == '\0')
    return -1;
  // Made whole once, so that what the user is told names the folder itself.
  std::error_code failed;
  std::filesystem::path whole = std::filesystem::absolute(directory, failed);
  // When no absolute form can be made, the name is used as given.
  return data_directory_set(failed ? directory : whole.c_str());
}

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
      int length = end == element ? snprintf(candidate, sizeof candidate, "./%s", argv0)
                                  : snprintf(candidate, sizeof candidate, "%.*s/%s",
                                             static_cast<int>(end - element), element, argv0);
      // A candidate cut short by snprintf is skipped, since it would name another file.
      found = length > 0 && static_cast<size_t>(length) < sizeof candidate &&
              access(candidate, X_OK) == 0 && realpath(candidate, resolved) != nullptr;
      if (*end == '\0')
        break;
      // The loop's increment then steps over the ':', so a trailing one ("/bin:") still yields a
      // last, empty element.
      element = end;
    }
  }
  if (!found || strlen(resolved) >= size)
    return -1;
  strcpy(path, resolved);
  return 0;
}

int program_directory_find(const char *argv0, char *directory, size_t size) {
  char path[PATH_MAX];
  // readlink adds no terminator, so one byte is kept for it.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    path[length] = '\0';
  } else if (program_path_search(argv0, getenv("PATH"), path, sizeof path) == -1) {
    return -1;
  }
  char *slash = strrchr(path, '/');
  if (slash == nullptr)
    return -1;
  // Counts the slash: "/opt/z/prog" keeps 7 bytes, "/opt/z/", and needs a size of at least 8.
  size_t kept = static_cast<size_t>(slash - path) + 1;
  if (kept >= size)
    return -1;
  memcpy(directory, path, kept);
  directory[kept] = '\0';
  return 0;
}
