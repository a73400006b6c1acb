// The registry catalogue end to end: zorvik-mkdb imports the registries
// installed on this machine (ieee-data, hwdata), and the real program in a
// pseudo-terminal finds Intel's I210 network controller by its PCI id through
// the product search's DESCRIPTION prompt, and Intel's MAC block 00-1B-21 by
// the address as `ip link` writes it (and the IEEE's and bare spellings); M on
// that block's product screen shows its maker under the name users know.
// Skipped where the registries are not installed.
// Suite: E2eRegistry - ImportedCatalogueFindsADeviceByItsPciId,
// ImportedCatalogueFindsAMacBlockAndItsMaker.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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

// The installed registries imported into a fresh folder: its path, or ""
// when the import failed.
std::string imported_catalogue() {
  std::string folder = testing::TempDir() + "zorvik_registry_" + std::to_string(getpid());
  std::string command =
      std::string(ZORVIK_BIN_DIR "/zorvik-mkdb import '") + folder + "' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? folder : "";
}

void remove_catalogue(const std::string &folder) {
  std::system(("rm -rf '" + folder + "'").c_str());
}

// The rows holding text anywhere on the screen.
int rows_holding(const E2e_terminal &term, const std::string &text) {
  int rows = 0;
  for (int row = 0; row < 25; row++)
    rows += term.row_text(row).find(text) != std::string::npos;
  return rows;
}

// From the about box, the product search for text in the DESCRIPTION group
// alone, through to its answer.
void description_search(E2e_terminal &term, const std::string &text) {
  send(term, "\r"); // the about box
  send(term, "sp");
  EXPECT_GE(row_of(term, " Product Search Screen "), 0);
  EXPECT_GE(row_of(term, "Search Products so NAME will match:"), 0);
  send(term, "\r\r\r"); // no NAME, PLATFORM or TYPE
  EXPECT_GE(row_of(term, "Search Products so DESCRIPTION will match:"), 0);
  send(term, text + "\r\r"); // and no second text
  EXPECT_GE(row_of(term, "Do you want to proceed with the search (Yes or No)?"), 0);
  send(term, "y");
}

void quit(E2e_terminal &term) {
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_idle());
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

} // namespace

TEST(E2eRegistry, ImportedCatalogueFindsADeviceByItsPciId) {
  if (!registries_installed())
    GTEST_SKIP() << "ieee-data and hwdata (or pci.ids and usb.ids) are not installed";
  std::string folder = imported_catalogue();
  ASSERT_NE(folder, "");

  E2e_terminal term({ZORVIK_BIN_DIR "/zorvik", "--catalogue", folder});
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.wait_idle());
  description_search(term, "8086:1533");
  EXPECT_GE(row_of(term, " Product Search List "), 0);
  EXPECT_GE(row_of(term, "I210 Gigabit Network Connectio"), 0);
  EXPECT_GE(row_of(term, " 1 record matches "), 0);
  send(term, "\r");
  EXPECT_GE(row_of(term, "I210 Gigabit Network Connection"), 0) << "the product form";
  EXPECT_GE(row_of(term, "PCI 8086:1533"), 0);
  EXPECT_GE(row_of(term, "Intel"), 0) << "its maker";
  send(term, "x");
  quit(term);
  remove_catalogue(folder);
}

// Intel's 00-1B-21 as a user has it: the product search's DESCRIPTION group
// finds the one block, in each spelling of its prefix; the block's product
// names Intel as the PCI and USB lists write it, and so does the manufacturer
// screen that M opens, on the block in Intel's product list.
TEST(E2eRegistry, ImportedCatalogueFindsAMacBlockAndItsMaker) {
  if (!registries_installed())
    GTEST_SKIP() << "ieee-data and hwdata (or pci.ids and usb.ids) are not installed";
  std::string folder = imported_catalogue();
  ASSERT_NE(folder, "");
  const std::string block = "MAC block MA-L 00-1B-21", maker = "Intel Corporation";
  for (const char *spelling : {"00:1b:21", "00-1B-21", "001b21"}) {
    SCOPED_TRACE(spelling);
    E2e_terminal term({ZORVIK_BIN_DIR "/zorvik", "--catalogue", folder});
    ASSERT_TRUE(term.wait_idle());
    description_search(term, spelling);
    ASSERT_GE(row_of(term, " Product Search List "), 0);
    EXPECT_GE(row_of(term, " 1 record matches "), 0);
    int row = row_of(term, block);
    ASSERT_GE(row, 0);
    EXPECT_EQ(term.row_text(row),
              "▒ ║ MAC block MA-L 00-1B-21       │MAC  │Intel Corporati│00-1B-21  │    0.00 ║ ▒");
    send(term, "\r");
    EXPECT_GE(row_of(term, "Name: " + block), 0) << "the product form";
    EXPECT_GE(row_of(term, "Manufacturer: " + maker), 0);
    EXPECT_GE(row_of(term, "00-1B-21 00:1B:21 001B21"), 0) << "the notes: every spelling";
    send(term, "x");
    quit(term);
  }

  E2e_terminal term({ZORVIK_BIN_DIR "/zorvik", "--catalogue", folder});
  ASSERT_TRUE(term.wait_idle());
  send(term, "\r");
  send(term, "pfn"); // the product screen's find by name
  send(term, block + "\r");
  ASSERT_GE(row_of(term, "Name: " + block), 0);
  std::vector<std::string> product_screen;
  for (int r = 0; r < 25; r++)
    product_screen.push_back(term.row_text(r));
  send(term, "m");
  int information = row_of(term, " Manufacturer Information ");
  ASSERT_GE(information, 0);
  EXPECT_EQ(row_of(term, "Name: " + maker), information + 1);
  EXPECT_EQ(rows_holding(term, "INTEL"), 0) << "not the IEEE's capitals";
  EXPECT_EQ(rows_holding(term, "Intel Corporate"), 0) << "nor the IEEE's own spelling";
  int products = row_of(term, " Products List ");
  ASSERT_GT(products, information);
  EXPECT_TRUE(term.row_text(products + 1).starts_with("▒ │ " + block + " "))
      << term.row_text(products + 1);
  EXPECT_EQ(term.cell(products + 1, 5).background, 7) << "the block highlighted";
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_idle());
  for (int r = 0; r < 25; r++)
    EXPECT_EQ(term.row_text(r), product_screen[static_cast<size_t>(r)]) << "row " << r;
  quit(term);
  remove_catalogue(folder);
}
