// Prints the directory the program would read its catalogue from, found as
// the program finds it: the install test runs this through symbolic links.
#include <climits>
#include <cstdio>

#include "db/folder.h"

int main(int argc, char **argv) {
  char directory[PATH_MAX];
  if (program_directory_find(argc > 0 ? argv[0] : nullptr, directory, sizeof directory) == -1)
    return 1;
  printf("%s\n", directory);
  return 0;
}
