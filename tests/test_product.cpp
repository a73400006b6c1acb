// The product screen of the whole program on the simulated PC.
// Suites: ProductScreenBrowse (the first product with its manufacturer above,
// frames, N and P, a product without a manufacturer, + for the
// manufacturer's phones), ProductScreenList (type-ahead with digits, Esc),
// ProductScreenFind (by name, by platform with equal names, Esc in the result
// list), ProductScreenSearch (DESCRIPTION only).
#include "app/browse/product.h"

#include <gtest/gtest.h>

#include "app/dialog/error.h"
#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"

using keys::of;
using keys::typed;

namespace {

// Close the about box, choose Products.
const std::vector<uint16_t> to_products = {KEY_ENTER, of('p')};

// The text of a form field line: what follows label up to a double blank.
std::string after(const Screen &screen, const std::string &label) {
  // A label that is not on the screen gives the same empty string as a field left blank, so a test
  // that expects "" must check separately that the form is there at all.
  int row = screen.row_of(label);
  if (row < 0)
    return "";
  std::string line = screen.row(row);
  size_t at = line.find(label) + label.size();
  // Single blanks belong to the value and two in a row end it, so "Abelard Tools" comes back
  // whole. For an empty field the double blank starts right at the value's first column, and the
  // length becomes zero.
  size_t end = line.find("  ", at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The name on the product form (the row below its title).
std::string product_name(const Screen &screen) {
  // The name row is found relative to the title, so that a "Name: " label elsewhere on the screen
  // cannot be picked up instead.
  int title = screen.row_of(" Product Information ");
  std::string line = title < 0 ? "" : screen.row(title + 1);
  size_t at = line.find("Name: ");
  if (at == std::string::npos)
    return "";
  // Skips the six characters of "Name: " itself.
  at += 6;
  // If no double blank follows, find returns npos, and npos - at is still a huge count that substr
  // cuts to the end of the line. No separate case is needed here, unlike in after().
  return line.substr(at, line.find("  ", at) - at);
}

} // namespace

// Each step name in the script marks a snapshot that run.at() fetches afterwards, so the
// expectations are checked once the whole run is over. The closing Esc leaves the product screen
// and Q ends the program; without them the run would not finish with status 0.
TEST(ProductScreenBrowse, FirstProductWithItsManufacturerAbove) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {},
                        script({to_products,
                                step("first"),
                                {of('p')},
                                step("after P"),
                                {of('n')},
                                step("after N"),
                                {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &first = run.at("first");
  EXPECT_EQ(product_name(first), "3D Planner") << first.dump();
  EXPECT_EQ(after(first, "Manufacturer: "), "Abelard Tools");
  // The blanks are part of what is checked: they pin the column positions and the price standing
  // right in its field.
  EXPECT_TRUE(first.shows("CAD              DOS             250.00"));
  EXPECT_TRUE(first.shows("Starts with a digit"));
  // In the PC character set \xCD is the double horizontal line and \xC4 the single one. The
  // character on each side of a title therefore tells which of the two frames was drawn.
  EXPECT_NE(first.row(first.row_of(" Product Information ")).find("\xCD Product Information \xCD"),
            std::string::npos)
      << "browsed: double frame";
  EXPECT_NE(first.row(first.row_of(" Manufacturer Information "))
                .find("\xC4 Manufacturer Information \xC4"),
            std::string::npos)
      << "its manufacturer: single frame";
  EXPECT_FALSE(first.shows(" Products List ")) << "no product list of the manufacturer screen";
  EXPECT_TRUE(first.shows("Next  Previous  List  Find  +Phones  ESC Quit"));
  // Compares all rows of the two snapshots, so P on the first product may neither move nor leave a
  // message behind.
  EXPECT_EQ(run.at("after P").rows, first.rows) << "P on the first";
  // Digits sort before letters, which puts 3D Planner first; one N then leads to Bramble Draw.
  EXPECT_EQ(product_name(run.at("after N")), "Bramble Draw");
  EXPECT_TRUE(run.at("after N").shows("123456.78"));
  EXPECT_EQ(after(run.at("after N"), "Manufacturer: "), "Bramble Systems");
}

TEST(ProductScreenBrowse, ProductWithoutManufacturerShowsAnEmptyForm) {
  std::string folder = fixture_catalogue();
  // Zephyr Cable Kit (products.dat record 1, the last by name) names
  // manufacturer 99, which manuf3 lacks: its neighbour Zephyr Cables (50)
  // must not be shown.
  patch_bytes(folder + "products.dat", 0, le32(99));
  // Parentheses, not braces: this makes six presses of N, while braces would make a list of two
  // keys. Six presses lead from the first product to the last, so a new fixture product sorting
  // before Zephyr Cable Kit would need one more.
  std::vector<uint16_t> next(6, of('n'));
  App_run run = run_app(
      folder, {},
      script({to_products, next, step("orphan"), {KEY_PLUS}, step("after +"), {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &orphan = run.at("orphan");
  EXPECT_EQ(product_name(orphan), "Zephyr Cable Kit") << orphan.dump();
  // Also true if the label were missing altogether; the check for the form's title below shows
  // that the empty form is still drawn.
  EXPECT_EQ(after(orphan, "Manufacturer: "), "");
  EXPECT_FALSE(orphan.shows("Zephyr Cables"));
  EXPECT_FALSE(orphan.shows("Last in line"));
  EXPECT_TRUE(orphan.shows(" Manufacturer Information "));
  EXPECT_EQ(run.at("after +").rows, orphan.rows) << "+ shows no neighbour's phones";
}

// Tries both plus keys, the one of the main keyboard on a manufacturer without further phones and
// the one of the number pad on a manufacturer that has some. The first Esc closes only the phone
// list, so a second one is needed to leave the product screen.
TEST(ProductScreenBrowse, PlusShowsTheManufacturersPhones) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {},
                        script({to_products,
                                step("first"),
                                {KEY_PLUS},
                                step("after +"),
                                {of('n'), KEY_PAD_PLUS},
                                step("phones"),
                                {KEY_ESC},
                                step("phones closed"),
                                {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  // With nothing to list, + must leave every row as it was, without an empty box or a message.
  EXPECT_EQ(run.at("after +").rows, run.at("first").rows) << "Abelard Tools has no further phones";
  const Screen &phones = run.at("phones");
  EXPECT_TRUE(phones.shows(" Other Phones ")) << phones.dump();
  // \xB3 is the vertical line between the list's columns.
  EXPECT_TRUE(phones.shows("Dealers      \xB3(206) 555-0143"));
  EXPECT_FALSE(run.at("phones closed").shows(" Other Phones "));
}

TEST(ProductScreenList, TypeAheadTakesDigits) {
  std::string folder = fixture_catalogue();
  // N moves to Bramble Draw before the list is opened, so that choosing 3D Planner from it is a
  // visible change and not just the product shown at the start.
  App_run run = run_app(folder, {},
                        script({to_products,
                                {of('n'), of('l')},
                                step("list"),
                                {of('3'), of('d')},
                                step("3d typed"),
                                {KEY_ENTER},
                                step("chosen"),
                                {of('l'), of('t'), KEY_ESC},
                                step("list closed"),
                                {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &list = run.at("list");
  EXPECT_TRUE(list.shows(" Products List ")) << list.dump();
  // The literal is split after each \xB3 because a hex escape swallows all hex digits that follow
  // it: joined up, the D of DOS or the B of Bramble would be read as part of the character code.
  EXPECT_TRUE(list.shows("Bramble Draw                  \xB3"
                         "DOS  \xB3"
                         "Bramble Systems\xB3"
                         "Graphics  \xB3"
                         "123456.78"));
  EXPECT_TRUE(list.shows("Zephyr Cable Kit"));
  EXPECT_TRUE(run.at("3d typed")
                  .shows("3D Planner                    \xB3"
                         "DOS  \xB3"
                         "Abelard Tools  \xB3"
                         "CAD       \xB3  250.00"))
      << "3 moves to the name beginning with it";
  // The column where names begin is measured on the earlier snapshot instead of being written as a
  // number. Two typed characters put the cursor two columns further.
  EXPECT_EQ(run.at("3d typed").cursor.column,
            list.row(list.row_of("Bramble Draw")).find("Bramble Draw") + 2)
      << "just after the prefix 3D";
  EXPECT_EQ(product_name(run.at("chosen")), "3D Planner") << "chosen";
  EXPECT_FALSE(run.at("chosen").shows(" Products List "));
  // T was typed before Esc, so the list's highlight had been moved; a list that took over its
  // highlight on closing would fail here.
  EXPECT_EQ(product_name(run.at("list closed")), "3D Planner") << "Esc keeps the one shown";
}

// Makes three separate runs on one catalogue folder. Each starts the program afresh, so every
// script has to go through the about box and the main menu again.
TEST(ProductScreenFind, ByNameAndByPlatformWithEqualNames) {
  std::string folder = fixture_catalogue();
  App_run name = run_app(folder, {},
                         script({to_products,
                                 {of('f')},
                                 step("find menu"),
                                 {of('n')},
                                 step("name entry"),
                                 typed("quill"),
                                 {KEY_ENTER},
                                 step("found"),
                                 {KEY_ESC, of('q')}}));
  EXPECT_EQ(name.status, 0);
  EXPECT_TRUE(name.at("find menu").shows("Find by Product: "));
  EXPECT_TRUE(name.at("name entry").shows(" Enter Product Name: "));
  // "quill" finds Quill Ledger, so the beginning of a name is enough and upper and lower case are
  // not told apart.
  EXPECT_EQ(product_name(name.at("found")), "Quill Ledger");

  // Platform WIN: Bramble Paint and the second Twin Ledger; Down, Enter
  // chooses the Twin Ledger that shares its name with a DOS one.
  App_run platform = run_app(folder, {},
                             script({to_products,
                                     {of('f'), of('p')},
                                     step("platform entry"),
                                     typed("win"),
                                     {KEY_ENTER},
                                     step("results"),
                                     {KEY_DOWN, KEY_ENTER},
                                     step("chosen"),
                                     {KEY_ESC, of('q')}}));
  EXPECT_EQ(platform.status, 0);
  EXPECT_TRUE(platform.at("platform entry").shows(" Enter Plataform: "));
  const Screen &list = platform.at("results");
  EXPECT_TRUE(list.shows(" Product Search List ")) << list.dump();
  int paint = list.row_of("Bramble Paint");
  // row_of is negative for a text that is not found, so this makes sure that paint + 1 below
  // refers to a real row.
  EXPECT_GT(paint, 0);
  // Directly below, so no product of another platform stands between the two, the DOS ledger of
  // the same name included.
  EXPECT_EQ(list.row_of("Twin Ledger"), paint + 1);
  const Screen &chosen = platform.at("chosen");
  EXPECT_EQ(product_name(chosen), "Twin Ledger") << chosen.dump();
  // The name alone cannot tell the two Twin Ledgers apart; their notes can. The elder one has "The
  // elder ledger" here.
  EXPECT_TRUE(chosen.shows("The younger ledger"));
  EXPECT_EQ(after(chosen, "Manufacturer: "), "Twin Oaks Software");
  EXPECT_TRUE(chosen.shows("The younger twin"));
  // Looks through every snapshot, since a failed index lookup could be reported at any step and be
  // gone again by the last one.
  for (const Screen &screen : platform.screens)
    EXPECT_FALSE(screen.shows("Unable to find product in the index"));

  // Esc in the result list of a type find keeps the product shown before.
  App_run type = run_app(folder, {},
                         script({to_products,
                                 {of('n'), of('f'), of('t')},
                                 step("type entry"),
                                 typed("graphics"),
                                 {KEY_ENTER},
                                 step("results"),
                                 {KEY_ESC},
                                 step("results closed"),
                                 {KEY_ESC, of('q')}}));
  EXPECT_EQ(type.status, 0);
  EXPECT_TRUE(type.at("type entry").shows(" Enter Type: "));
  EXPECT_TRUE(type.at("results").shows(" Product Search List ")) << type.at("results").dump();
  // The script moved off the first product before the find, so a screen that fell back to 3D
  // Planner would be noticed.
  EXPECT_EQ(product_name(type.at("results closed")), "Bramble Draw");
}

// A find menu or entry that cannot be built (the state an earlier failure
// leaves, put there as the key that opens it is read) is reported in the
// screen's own words, and the product screen goes on.
TEST(ProductScreenFind, AMenuOrEntryThatCannotBeBuiltIsReported) {
  std::string folder = fixture_catalogue();
  struct Case {
    Key_script keys; // the key after the step "fails" opens what cannot be built
    const char *warning;
  };
  // The two cases differ only in where "fails" stands: before F the menu itself cannot be built,
  // while before N the menu is already open and its entry fails.
  const Case cases[] = {
      {script({to_products,
               step("fails"),
               {of('f')},
               step("reported"),
               {KEY_ENTER},
               step("after"),
               {KEY_ESC, of('q')}}),
       "Warning: Product_screen::find: Unalbe to create menu"},
      {script({to_products,
               {of('f')},
               step("fails"),
               {of('n')},
               step("reported"),
               {KEY_ENTER},
               step("after"),
               {KEY_ESC, of('q')}}),
       "Warning: Product_screen::find: Unalbe to create entry"},
  };
  for (const Case &c : cases) {
    // The hook is called with each step's name but acts on one only, so the about box and main
    // menu are still built normally. It needs no capture, as error is a global.
    app_harness::at_step = [](const std::string &name) {
      if (name == "fails")
        error.status = -1; // what a dialog that failed to build leaves
    };
    App_run run = run_app(folder, {}, c.keys);
    // The hook is global and would otherwise stay set for the runs of later tests.
    app_harness::at_step = nullptr;
    EXPECT_EQ(run.status, 0) << c.warning;
    const Screen &reported = run.at("reported");
    // The warning may be broken over several rows of its box, so a search within single rows could
    // miss it.
    EXPECT_TRUE(reported.shows_wrapped(c.warning)) << reported.dump();
    EXPECT_FALSE(reported.shows(" Enter Product Name: "));
    // From here to the end of the loop body this name hides the helper after(), which therefore
    // cannot be called below.
    const Screen &after = run.at("after");
    EXPECT_EQ(product_name(after), "3D Planner") << after.dump();
    EXPECT_FALSE(after.shows("Unalbe"));
    // In the second case the menu was open when the entry failed, so it must have been closed
    // along with the warning.
    EXPECT_FALSE(after.shows("Find by Product: "));
  }
}

// Takes its own way through the main menu, S and then P, instead of to_products. The three Enters
// before the typed word pass over the criteria that stay empty.
TEST(ProductScreenSearch, DescriptionOnly) {
  std::string folder = fixture_catalogue();
  // NAME, PLATFORM, TYPE empty; DESCRIPTION "ledger" (notes only: the
  // names hold LEDGER too).
  App_run run = run_app(folder, {},
                        script({{KEY_ENTER, of('s'), of('p')},
                                step("criteria"),
                                {KEY_ENTER, KEY_ENTER, KEY_ENTER},
                                typed("ledger"),
                                {KEY_ENTER, KEY_ENTER, KEY_ENTER, of('y')},
                                step("results"),
                                {KEY_ENTER},
                                step("chosen"),
                                {of('x'), KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.at("criteria").shows(" Product Search Screen "));
  EXPECT_TRUE(run.at("criteria").shows("Search Products so NAME will match:"));
  const Screen &results = run.at("results");
  EXPECT_TRUE(results.shows(" Product Search List ")) << results.dump();
  int first = results.row_of("Twin Ledger");
  EXPECT_GT(first, 0);
  EXPECT_NE(results.row(first + 1).find("Twin Ledger"), std::string::npos)
      << "the second of the equal names";
  // This name contains the word searched for, so its absence shows that names were not searched.
  EXPECT_FALSE(results.shows("Quill Ledger")) << "its notes are empty";
  const Screen &shown = run.at("chosen");
  EXPECT_EQ(product_name(shown), "Twin Ledger");
  // Enter without moving takes the first of the equal names, which is the elder one.
  EXPECT_TRUE(shown.shows("The elder ledger"));
  // A product chosen from a search waits for a key; the X in the script is that key, and only then
  // do Esc and Q reach the menus.
  EXPECT_TRUE(shown.shows("Press any key to continue..."));
}
