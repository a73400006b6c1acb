// The registry catalogue end to end: zorvik-mkdb imports the registries
// installed on this machine (ieee-data, hwdata), and the real program in a
// pseudo-terminal finds Intel's I210 network controller by its PCI id through
// the product search's DESCRIPTION prompt. Skipped where the registries are not
// installed.
// Suite: E2eRegistry.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/harness.h"

namespace {

bool installed(const char *path) {
  struct stat status;
  return stat(path, &status) == 0;
}

bool registries_installed() {
  return installed("/usr/share/ieee-data/oui.txt") &&
         (installed("/usr/share/hwdata/pci.ids") || installed("/usr/share/misc/pci.ids")) &&
         (installed("/usr/share/hwdata/usb.ids") || installed("/usr/share/misc/usb.ids"));
}

int row_of(const E2e_terminal &term, const std::string &text) {
  for (int row = 0; row < 25; row++)
    if (term.row_text(row).find(text) != std::string::npos)
      return row;
  return -1;
}

void send(E2e_terminal &term, const std::string &keys) {
  for (char c : keys) {
    term.send(std::string(1, c));
    ASSERT_TRUE(term.wait_idle()) << c;
  }
}

} // namespace

TEST(E2eRegistry, ImportedCatalogueFindsADeviceByItsPciId) {
  if (!registries_installed())
    GTEST_SKIP() << "ieee-data and hwdata (or pci.ids and usb.ids) are not installed";
  std::string folder = testing::TempDir() + "zorvik_registry_" + std::to_string(getpid());
  std::string command =
      std::string(ZORVIK_BIN_DIR "/zorvik-mkdb import '") + folder + "' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

  E2e_terminal term({ZORVIK_BIN_DIR "/zorvik", "--catalogue", folder});
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.wait_idle());
  send(term, "\r"); // the about box
  send(term, "sp");
  EXPECT_GE(row_of(term, " Product Search Screen "), 0);
  EXPECT_GE(row_of(term, "Search Products so NAME will match:"), 0);
  send(term, "\r\r\r"); // no NAME, PLATFORM or TYPE
  EXPECT_GE(row_of(term, "Search Products so DESCRIPTION will match:"), 0);
  send(term, "8086:1533\r\r");
  EXPECT_GE(row_of(term, "Do you want to proceed with the search (Yes or No)?"), 0);
  send(term, "y");
  EXPECT_GE(row_of(term, " Product Search List "), 0);
  EXPECT_GE(row_of(term, "I210 Gigabit Network Connectio"), 0);
  EXPECT_GE(row_of(term, " 1 record matches "), 0);
  send(term, "\r");
  EXPECT_GE(row_of(term, "I210 Gigabit Network Connection"), 0) << "the product form";
  EXPECT_GE(row_of(term, "PCI 8086:1533"), 0);
  EXPECT_GE(row_of(term, "Intel"), 0) << "its maker";
  send(term, "x");
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_idle());
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
  std::system(("rm -rf '" + folder + "'").c_str());
}
