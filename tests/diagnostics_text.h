// The builder's messages as one text, a line each, for the tests of the
// builder and the importer to show beside a failed expectation.
#pragma once

#include <string>

#include "tools/mkdb/catalogue.h"

inline std::string all_messages(const Diagnostics &d) {
  std::string text;
  for (const std::string &m : d.messages)
    text += m + "\n";
  return text;
}
