// The product screen of the whole program on the simulated PC.
// Suites: ProductScreenBrowse (the first product with its manufacturer above,
// frames, N and P, a product without a manufacturer, + for the
// manufacturer's phones), ProductScreenList (type-ahead with digits, Esc),
// ProductScreenFind (by name, by platform with equal names, Esc in the result
// list), ProductScreenSearch (DESCRIPTION only), ProductScreenMaker (M: the
// manufacturer screen on the product, its keys, Esc back as it was; a long
// product list; no manufacturer, or an unreadable one), ProductScreenCopy
// (C on the screen and in a result list: what zorvik-find prints, "Copied"
// for a moment).
#include "app/browse/product.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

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
  EXPECT_TRUE(first.shows("CAD              DOS             250.00"));
  EXPECT_TRUE(first.shows("Starts with a digit"));
  EXPECT_NE(first.row(first.row_of(" Product Information ")).find("\xCD Product Information \xCD"),
            std::string::npos)
      << "browsed: double frame";
  EXPECT_NE(first.row(first.row_of(" Manufacturer Information "))
                .find("\xC4 Manufacturer Information \xC4"),
            std::string::npos)
      << "its manufacturer: single frame";
  EXPECT_FALSE(first.shows(" Products List ")) << "no product list of the manufacturer screen";
  EXPECT_TRUE(first.shows("Next  Previous  List  Find  +Phones  Maker  ESC Quit"));
  EXPECT_EQ(run.at("after P").rows, first.rows) << "P on the first";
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

namespace {

// The highlighted line of the manufacturer screen's product list (list bar
// colours, below the manufacturer form), its trailing blanks dropped.
std::string highlighted_product(const Screen &screen) {
  for (size_t r = 14; r < screen.rows.size(); r++)
    if (screen.attribute(r, 4) == 0x70) {
      std::string text = screen.text(r, 4, 43);
      return text.substr(0, text.find_last_not_of(' ') + 1);
    }
  return "";
}

// The name on the manufacturer form.
std::string maker_name(const Screen &screen) { return after(screen, " Name: "); }

} // namespace

TEST(ProductScreenMaker, MShowsTheManufacturerOnThisProductAndEscComesBack) {
  std::string folder = fixture_catalogue();
  struct Case {
    int steps;            // N pressed from the first product
    std::string product;  // the product M is pressed on
    std::string maker;    // the manufacturer screen shows
    std::string comments; // of that manufacturer, which tells equal names apart
  };
  const Case cases[] = {
      {2, "Bramble Paint", "Bramble Systems", "Has more phones"},
      {1, "Bramble Draw", "Bramble Systems", "Has more phones"},
      {5, "Twin Ledger", "Twin Oaks Software", "The younger twin"},
      {0, "3D Planner", "Abelard Tools", "First in line"},
  };
  for (const Case &c : cases) {
    App_run run = run_app(folder, {},
                          script({to_products,
                                  std::vector<uint16_t>(static_cast<size_t>(c.steps), of('n')),
                                  step("product"),
                                  {of('m')},
                                  step("maker"),
                                  {KEY_ESC},
                                  step("back"),
                                  {KEY_ESC},
                                  step("menu"),
                                  {of('q')}}));
    EXPECT_EQ(run.status, 0);
    const Screen &product = run.at("product"), &maker = run.at("maker");
    ASSERT_EQ(product_name(product), c.product) << product.dump();
    EXPECT_EQ(maker_name(maker), c.maker) << maker.dump();
    EXPECT_TRUE(maker.shows(c.comments)) << maker.dump();
    EXPECT_TRUE(maker.shows("\xC9\xCD")) << "browsed: the double frame";
    EXPECT_FALSE(maker.shows(" Product Information "));
    EXPECT_EQ(highlighted_product(maker), c.product) << maker.dump();
    EXPECT_TRUE(maker.shows("Next  Previous  List  Find  +Phones  \x11\xC4\xD9 Product  ESC Quit"));
    expect_same_screen(run.at("back"), product, c.product + ": Esc comes back as it was");
    EXPECT_TRUE(run.at("menu").shows("Quit Program")) << "and Esc there to the main menu";
  }
}

TEST(ProductScreenMaker, TheManufacturerScreenWorksAsEverAndEscStillComesBack) {
  std::string folder = fixture_catalogue();
  App_run run =
      run_app(folder, {}, script({to_products,         {of('n'), of('n')},
                                  step("product"),     {of('M')},
                                  step("maker"),       {KEY_F1},
                                  step("help"),        {KEY_ESC, KEY_PLUS},
                                  step("phones"),      {KEY_F1},
                                  step("phones help"), {KEY_ESC, KEY_ESC, of('L')},
                                  step("list"),        {KEY_F1},
                                  step("list help"),   {KEY_ESC, KEY_ESC, KEY_UP, KEY_ENTER},
                                  step("a product"),   {of('x'), of('n')},
                                  step("next maker"),  {KEY_ESC},
                                  step("back"),        {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &help = run.at("help");
  EXPECT_TRUE(help.shows("back to the product screen")) << help.dump();
  EXPECT_FALSE(help.shows("back to the main menu")) << help.dump();
  EXPECT_TRUE(run.at("phones").shows(" Other Phones ")) << run.at("phones").dump();
  EXPECT_TRUE(run.at("list").shows(" Manufacturers List ")) << run.at("list").dump();
  // The list's and the phones' help tell the way back through the product
  // screen, not straight to the main menu.
  for (const char *name : {"phones help", "list help"}) {
    const Screen &shown = run.at(name);
    EXPECT_TRUE(shown.shows("Esc goes back to the manufacturer screen; from there Esc leads"))
        << name << shown.dump();
    EXPECT_TRUE(shown.shows("back to the product screen, and Esc there")) << name << shown.dump();
    EXPECT_FALSE(shown.shows("Esc goes back to the browse screen")) << name << shown.dump();
  }
  // Up from Bramble Paint in the list, and Enter: its other product.
  EXPECT_EQ(product_name(run.at("a product")), "Bramble Draw") << run.at("a product").dump();
  EXPECT_EQ(maker_name(run.at("next maker")), "Quill Data");
  expect_same_screen(run.at("back"), run.at("product"), "back on Bramble Paint");
}

TEST(ProductScreenMaker, ALongProductListOpensOnTheProductWithItsWindowFilled) {
  std::string folder = fixture_many_catalogue();
  // Hub 01 to Hub 10 belong to Maker 01: seven rows show, and Hub 09 stands
  // on the sixth with Hub 04 above and Hub 10 below it.
  struct Case {
    int steps;
    std::string first, highlighted, last;
  };
  const Case cases[] = {
      {8, "Hub 04", "Hub 09", "Hub 10"},
      {9, "Hub 04", "Hub 10", "Hub 10"},
      {2, "Hub 03", "Hub 03", "Hub 09"},
      {0, "Hub 01", "Hub 01", "Hub 07"},
  };
  for (const Case &c : cases) {
    App_run run = run_app(folder, {},
                          script({to_products,
                                  std::vector<uint16_t>(static_cast<size_t>(c.steps), of('n')),
                                  {of('m')},
                                  step("maker"),
                                  {KEY_ESC, KEY_ESC, of('q')}}));
    const Screen &maker = run.at("maker");
    EXPECT_EQ(highlighted_product(maker), c.highlighted) << maker.dump();
    int title = maker.row_of(" Products List ");
    ASSERT_GT(title, 0) << maker.dump();
    EXPECT_EQ(maker.text(static_cast<size_t>(title + 1), 4, 6), c.first) << maker.dump();
    EXPECT_EQ(maker.text(static_cast<size_t>(title + 7), 4, 6), c.last) << maker.dump();
  }
}

TEST(ProductScreenMaker, NoManufacturerOrOneThatCannotBeRead) {
  // Zephyr Cable Kit (the last product) names manufacturer 99, which manuf3
  // lacks: M does nothing.
  std::string orphan = fixture_catalogue();
  patch_bytes(orphan + "products.dat", 0, le32(99));
  std::vector<uint16_t> to_last(6, of('n'));
  App_run none = run_app(
      orphan, {},
      script(
          {to_products, to_last, step("orphan"), {of('m')}, step("after M"), {KEY_ESC, of('q')}}));
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(product_name(none.at("orphan")), "Zephyr Cable Kit");
  expect_same_screen(none.at("after M"), none.at("orphan"), "M without a manufacturer");
  // Its manufacturer, Zephyr Cables (manuf.dat record 9), cut off the file
  // (a damage the program warns of at start): M says so and the product
  // screen stays.
  std::string cut = fixture_catalogue();
  ASSERT_EQ(truncate((cut + "manuf.dat").c_str(), 8 * 306 + 100), 0);
  App_run unread = run_app(cut, {},
                           script({step("started"),
                                   {KEY_ESC},
                                   to_products,
                                   to_last,
                                   step("product"),
                                   {of('m')},
                                   step("warning"),
                                   {KEY_ENTER},
                                   step("back"),
                                   {KEY_ESC, of('q')}}));
  EXPECT_EQ(unread.status, 0);
  EXPECT_TRUE(unread.at("started").shows("Catalogue damaged:")) << unread.at("started").dump();
  EXPECT_TRUE(unread.at("warning").shows_wrapped(
      "Warning: Manuf_screen::maker_browse: Unable to get the manufacturer"))
      << unread.at("warning").dump();
  expect_same_screen(unread.at("back"), unread.at("product"), "after the warning");
}

TEST(ProductScreenCopy, CCopiesTheProductAsZorvikFindWritesItAndSaysSo) {
  std::string folder = fixture_catalogue();
  struct Case {
    int steps;
    std::string find; // zorvik-find's arguments for the same product
  };
  const Case cases[] = {
      {0, "--products --name '3D Planner'"},
      {2, "--products --name 'Bramble Paint'"},
      // Twin Ledger of the younger twin: its notes tell it from the other.
      {5, "--products --name 'Twin Ledger' --description younger"},
  };
  for (const Case &c : cases) {
    std::string expected = find_tsv(folder, c.find);
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 2) << expected;
    expect_copied(
        folder, script({to_products, std::vector<uint16_t>(static_cast<size_t>(c.steps), of('n'))}),
        of('n'), expected);
  }
}

TEST(ProductScreenCopy, TheBarComesBackAfterAMomentWithoutAKey) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {},
                        script({to_products,
                                step("product"),
                                {of('C'), keys::Idle},
                                step("a moment later"),
                                {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.clipboard.size(), 1u);
  expect_same_screen(run.at("a moment later"), run.at("product"), "the bar back");
}

TEST(ProductScreenCopy, CInAResultListCopiesTheHighlightedProduct) {
  std::string folder = fixture_catalogue();
  // Products on DOS: 3D Planner, Bramble Draw, Twin Ledger, Zephyr Cable Kit.
  App_run run = run_app(folder, {},
                        script({to_products,
                                {of('f'), of('p')},
                                typed("dos"),
                                {KEY_ENTER, KEY_DOWN, KEY_DOWN, of('c')},
                                step("copied"),
                                {KEY_DOWN, of('c'), KEY_ESC, KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.at("copied").shows(" Product Search List "));
  EXPECT_NE(run.at("copied").row(24).find("Copied"), std::string::npos);
  EXPECT_EQ(run.clipboard,
            (std::vector<std::string>{
                find_tsv(folder, "--products --name 'Twin Ledger' --description elder"),
                find_tsv(folder, "--products --name 'Zephyr Cable Kit'")}));
}
