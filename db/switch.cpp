#include "db/switch.h"

#include <sys/stat.h>

bool switch_under_way(const std::string &folder) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/')
    path += '/';
  path += CATALOGUE_SWITCH_FOLDER;
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}
