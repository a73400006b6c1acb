// The whole program on the simulated PC: start-up, the application object,
// the main menu, the search menu, the about box and the ways it ends.
// Suites: ZorvikStartup (options, usage, the title bar and its F1 Help, colour schemes,
// missing files and their warnings, exit statuses), ZorvikMainMenu (choices,
// Esc, Quit), ZorvikSearchMenu (Return and Esc), ZorvikAboutBox (pages and
// closing keys), ZorvikAnyCatalogue (indexes another builder might write),
// ZorvikDamaged (unreadable records, random catalogues).
#include "app/shell/zorvik.h"

#include <gtest/gtest.h>

#include "db/index.h"
#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"

using keys::of;

// Compared with == against everything the program printed, so the spelling, the spacing and the
// last newline all have to match the program's own text.
static const char usage_text[] = "Usage:  ZORVIK /M /C /S /B\n"
                                 "where   /M   force monochrome mode\n"
                                 "        /C   force color mode\n"
                                 "        /S   use CGA with snow-supression\n"
                                 "        /B   use BIOS screen I/O\n";

// The keys that close the about box shown at start-up.
static const std::vector<uint16_t> past_about = {KEY_ENTER};

// Each bad option follows a valid /M, so an accepted option does not excuse the one after it. The
// four cases are an unknown letter, a slash alone, a letter without its slash and a dash in place
// of the slash.
TEST(ZorvikStartup, BadOptionsPrintTheUsage) {
  std::string folder = fixture_catalogue();
  for (const char *option : {"/x", "/", "M", "-m"}) {
    App_run run = run_app(folder, {"/M", option}, {});
    EXPECT_EQ(run.status, 1) << option;
    EXPECT_EQ(run.output, usage_text) << option;
    // The key script is empty, and the one screen recorded is the one left after exit. The
    // assertion stops the test here if the program waited for a key.
    ASSERT_EQ(run.screens.size(), 1u) << "no key was asked for";
    for (const std::string &row : run.after_exit().rows)
      EXPECT_EQ(row, std::string(80, ' ')) << option << ": nothing was shown";
  }
}

TEST(ZorvikStartup, TitleAboutMenuAndQuit) {
  std::string folder = fixture_catalogue();
  // The expected colours for one set of options: the attribute of the title row and the character
  // that fills the backdrop, read at the left end of row 1.
  struct Case {
    std::vector<std::string> options;
    uint8_t title;
    uint8_t backdrop;
  };
  // The case with both /C and /M expects the monochrome values, so the later option wins. The
  // lower-case /m counts as /M, and /B and /S leave the colours as they are with no option.
  const Case cases[] = {
      {{}, 0x30, 0xB1},           {{"/C"}, 0x30, 0xB1}, {{"/m"}, 0x70, 0xC5},
      {{"/C", "/M"}, 0x70, 0xC5}, {{"/B"}, 0x30, 0xB1}, {{"/S"}, 0x30, 0xB1},
  };
  // A step names the screen shown when the key after it is read. So "about" is taken before Enter
  // closes the box, and "menu" before q quits.
  for (const Case &c : cases) {
    App_run run =
        run_app(folder, c.options, script({step("about"), past_about, step("menu"), {of('q')}}));
    EXPECT_EQ(run.status, 0);
    const Screen &about = run.at("about");
    EXPECT_EQ(about.text(0, 0, 18), " Zorvik! Ver 2.00 ");
    EXPECT_EQ(about.attribute(0, 0), c.title);
    EXPECT_EQ(about.attribute(0, 79), c.title);
    // The cast matters where plain char is signed: 0xB1 would be read as -79 and never equal 177.
    EXPECT_EQ(static_cast<uint8_t>(about.row(1)[0]), c.backdrop);
    EXPECT_TRUE(about.shows("Zorvik!") && about.shows("Version 2.00") &&
                about.shows("PgDn for more ..."));
    EXPECT_TRUE(about.shows("Press any key to continue ..."));
    const Screen &menu = run.at("menu");
    // The version text stands only in the box, since the title bar says "Ver 2.00". Its absence
    // therefore shows that the box is closed.
    EXPECT_FALSE(menu.shows("Version 2.00"));
    for (const char *label :
         {"Manufacturers", "Products", "Search Menu", "About...", "Quit Program"})
      EXPECT_TRUE(menu.shows(label)) << label << "\n" << menu.dump();
    EXPECT_EQ(run.after_exit().row(0), std::string(80, ' ')) << "screen given back";
  }
}

// "F1 Help" ends one column before the right edge wherever it fits with a
// blank after the title, at any width the screen starts with or is resized
// to; F1 in the hot-key colour of the scheme.
TEST(ZorvikStartup, TitleNamesF1HelpWhereItFits) {
  std::string folder = fixture_catalogue();
  const std::string title = " Zorvik! Ver 2.00";
  // One width to try, either from start-up or after a resize, with the place and colours expected
  // in row 0.
  struct Case {
    unsigned columns;    // at start-up
    unsigned resized;    // then, or 0
    std::string options; // "" or "/M"
    int help;            // where F1 Help starts; -1: not shown
    uint8_t plain, hot;  // the title's attribute and F1's
  };
  // The help column is the width less 8: seven letters and one blank at the edge, as 80 - 8 = 72.
  // The title takes 17 columns, 0 to 16. At width 26 the help starts at 18, leaving column 17
  // blank. At width 25 it would start at 17 and touch the title, so it is left out.
  const Case cases[] = {
      {80, 0, "", 72, 0x30, 0x34},   {80, 0, "/M", 72, 0x70, 0x7F},  {132, 0, "", 124, 0x30, 0x34},
      {255, 0, "", 247, 0x30, 0x34}, {26, 0, "", 18, 0x30, 0x34},    {25, 0, "", -1, 0x30, 0x34},
      {80, 40, "", 32, 0x30, 0x34},  {40, 200, "", 192, 0x30, 0x34}, {80, 20, "", -1, 0x30, 0x34},
  };
  for (const Case &c : cases) {
    unsigned width = c.resized != 0 ? c.resized : c.columns;
    std::string what = std::to_string(c.columns) + " to " + std::to_string(width) + " " + c.options;
    std::vector<std::string> options;
    if (!c.options.empty())
      options.push_back(c.options);
    // The resize travels in the key script. It arrives after the about box closes and before the
    // "menu" screen is taken, so the main menu has to redraw its title at the new width.
    Key_script keys = c.resized != 0 ? Key_script(keys::resize(25, c.resized)) : Key_script();
    App_run run = run_app(folder, options, script({past_about, keys, step("menu"), {of('q')}}),
                          screen_sized(25, c.columns));
    const Screen &menu = run.at("menu");
    // An assertion, because the loop below reads an attribute at each column up to width and
    // relies on the row being that long.
    ASSERT_EQ(menu.row(0).size(), width) << what;
    // Builds the whole expected row: the title cut or padded to the width, then the help text laid
    // over the blanks. At width 26 that gives 17 title characters, a blank, "F1 Help" and a last
    // blank.
    std::string wanted = title.substr(0, width);
    wanted.resize(width, ' ');
    if (c.help >= 0)
      wanted.replace(static_cast<size_t>(c.help), 7, "F1 Help");
    EXPECT_EQ(menu.row(0), wanted) << what;
    for (size_t column = 0; column < width; column++) {
      // Just the two columns of "F1" take the hot colour, 72 and 73 at width 80. The blank and
      // "Help" after them keep the plain title attribute.
      bool key = c.help >= 0 && (column == static_cast<size_t>(c.help) ||
                                 column == static_cast<size_t>(c.help) + 1);
      EXPECT_EQ(menu.attribute(0, column), key ? c.hot : c.plain) << what << ", column " << column;
    }
  }
}

TEST(ZorvikStartup, MissingIndexStopsWithItsWarnings) {
  std::string folder = fixture_catalogue();
  // A file to take away and the texts its absence must bring up, listed in the order they appear.
  struct Case {
    const char *file;
    std::vector<std::string> windows;
  };
  const Case cases[] = {
      {"prod1.idx",
       {"Warning: Index::open: Problem openinig index file", "DOS Error: 2",
        "Warning: Zorvik::open_files: Problem openinig product index 1",
        "Fatal: main: Unable to open database files"}},
      {"manuf2.idx",
       {"Warning: Index::open: Problem openinig index file",
        "Warning: Zorvik::open_files: Problem openinig manifacturers alpha index",
        "Fatal: main: Unable to open database files"}},
      {"phones.dat",
       {"Warning: Zorvik::open_files: Problem openinig phones database", "DOS Error: 2",
        "Fatal: main: Unable to open database files"}},
  };
  for (const Case &c : cases) {
    // No separator is added between folder and file name, so the folder string has to bring its
    // own. The other tests join paths in the same way.
    std::string missing = folder + c.file;
    ASSERT_EQ(rename(missing.c_str(), (missing + ".away").c_str()), 0);
    App_run run =
        run_app(folder, {},
                script({step("start"), {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER}}));
    // The file goes back before the results are checked. The cases share one folder, and an
    // assertion that fails further down would otherwise leave it without this file.
    ASSERT_EQ(rename((missing + ".away").c_str(), missing.c_str()), 0);
    EXPECT_EQ(run.status, 1) << c.file;
    // Each report waits for a key in its own window, in this order.
    size_t screen = 0;
    for (const std::string &text : c.windows) {
      // The search goes forward from the last match and never back, which enforces the order. The
      // position is not moved on after a match, so two texts in one window, such as a warning and
      // its DOS error, can both be found on the same screen.
      while (screen < run.screens.size() && !run.screens[screen].shows_wrapped(text))
        screen++;
      ASSERT_LT(screen, run.screens.size()) << c.file << ": " << text;
      EXPECT_TRUE(run.screens[screen].shows(" Program Error ")) << text;
    }
    EXPECT_FALSE(run.at("start").shows("Version 2.00")) << "no about box";
    EXPECT_EQ(run.after_exit().row(0), std::string(80, ' ')) << c.file << ": screen given back";
  }
}

TEST(ZorvikStartup, RunningOutOfKeysEndsWithStatusOne) {
  std::string folder = fixture_catalogue();
  // Enter closes the about box and m opens the manufacturers, where the script ends. The program
  // must stop with status 1 when no key is left, and still restore the screen.
  App_run run = run_app(folder, {}, {KEY_ENTER, of('m')});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.at_end().shows("Abelard Tools"));
  EXPECT_EQ(run.after_exit().row(0), std::string(80, ' '));
}

TEST(ZorvikMainMenu, EscDoesNothingHotkeysAndEnterChoose) {
  std::string folder = fixture_catalogue();
  // Esc twice on the main menu, then Down x4 and Enter on Quit Program.
  App_run run = run_app(folder, {},
                        script({past_about,
                                step("menu"),
                                {KEY_ESC, KEY_ESC},
                                step("after Esc"),
                                {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER}}));
  // Status 0 also proves that the four Downs reached Quit Program, the fifth choice. Had Enter
  // picked another entry, the script would have run out inside it and the status would be 1.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.at("menu").rows, run.at("after Esc").rows) << "Esc left the menu as it was";
  // The hot key has to work in either case, with Enter closing the about box first.
  for (uint16_t quit : {of('Q'), of('q')}) {
    App_run quick = run_app(folder, {}, {KEY_ENTER, quit});
    EXPECT_EQ(quick.status, 0);
  }
}

TEST(ZorvikMainMenu, ScreensComeBackToTheMenu) {
  std::string folder = fixture_catalogue();
  // Goes into both browse screens and out again with Esc in a single run, so the second visit
  // starts from a menu that has already been hidden and restored once.
  App_run run = run_app(folder, {},
                        script({past_about,
                                {of('m')},
                                step("manufacturers"),
                                {KEY_ESC},
                                step("menu again"),
                                {of('p')},
                                step("products"),
                                {KEY_ESC},
                                step("menu at last"),
                                {of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.at("manufacturers").shows("Manufacturer Information"));
  EXPECT_FALSE(run.at("manufacturers").shows("Quit Program"))
      << "the menu is hidden while a screen runs";
  EXPECT_TRUE(run.at("menu again").shows("Quit Program"));
  EXPECT_FALSE(run.at("menu again").shows("Manufacturer Information"));
  EXPECT_TRUE(run.at("products").shows("Product Information"));
  EXPECT_TRUE(run.at("menu at last").shows("Quit Program"));
  EXPECT_FALSE(run.at("menu at last").shows("Product Information"));
}

TEST(ZorvikSearchMenu, ReturnAndEscBringTheMainMenuBack) {
  std::string folder = fixture_catalogue();
  // Opens the search menu twice because it has two ways out, its Return choice and Esc. Unlike on
  // the main menu, Esc closes this one.
  App_run run = run_app(folder, {},
                        script({past_about,
                                step("main menu"),
                                {of('s')},
                                step("search menu"),
                                {of('r')},
                                step("after Return"),
                                {of('s')},
                                step("search menu again"),
                                {KEY_ESC},
                                step("after Esc"),
                                {of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &main_menu = run.at("main menu"), &search_menu = run.at("search menu");
  EXPECT_TRUE(search_menu.shows("Manufacturers File") &&
              search_menu.shows("Return to Previous Menu"));
  EXPECT_EQ(search_menu.row(3), main_menu.row(3)) << "the main menu stays behind";
  // The whole screen is compared with the one taken before the search menu opened, so a leftover
  // piece of its window or a moved highlight that changes a character would show.
  EXPECT_EQ(run.at("after Return").rows, main_menu.rows) << "after Return";
  EXPECT_TRUE(run.at("search menu again").shows("Return to Previous Menu"));
  EXPECT_EQ(run.at("after Esc").rows, main_menu.rows) << "after Esc";
}

TEST(ZorvikAboutBox, PagesAndClosingKeys) {
  std::string folder = fixture_catalogue();
  // The keys to press and a text expected on each page. Both lists have the same length in each
  // case, because page i is the screen on which key i is pressed.
  struct Case {
    std::vector<uint16_t> keys;
    std::vector<const char *> pages;
  };
  // Each page is a step: "page 0" before the first key, and so on.
  auto paged = [](const std::vector<uint16_t> &keys) {
    // For PgDn then Esc this would give: step "page 0", PgDn, step "page 1", Esc, step "closed".
    // The last step comes after the final key, so that key must be the one that closes the box.
    Key_script all;
    for (size_t i = 0; i < keys.size(); i++)
      all = script({all, step("page " + std::to_string(i)), {keys[i]}});
    return script({all, step("closed")});
  };
  // From the main menu: A, then the keys; each page is checked before the
  // key that follows it.
  const Case cases[] = {
      {{KEY_PGDN, KEY_PGDN, of('x')}, {"PgDn for more", "Sales:", "Written by"}},
      {{KEY_PGDN, KEY_PGDN, KEY_PGDN}, {"PgDn for more", "Sales:", "Written by"}},
      {{KEY_PGDN, KEY_PGUP}, {"PgDn for more", "Sales:"}},
      {{KEY_ESC}, {"PgDn for more"}},
      {{KEY_PGDN, KEY_ENTER}, {"PgDn for more", "Sales:"}},
  };
  // Together the cases show that PgDn turns the page until the third and last one, where it closes
  // the box like another key. PgUp does not go back: pressed on the second page, it closes the box
  // too.
  for (const Case &c : cases) {
    App_run run = run_app(folder, {}, script({past_about, {of('a')}, paged(c.keys), {of('q')}}));
    EXPECT_EQ(run.status, 0);
    for (size_t i = 0; i < c.pages.size(); i++) {
      const Screen &page = run.at("page " + std::to_string(i));
      EXPECT_TRUE(page.shows(c.pages[i])) << i << "\n" << page.dump();
      EXPECT_TRUE(page.shows("Version 2.00"));
      EXPECT_TRUE(page.shows("Quit Program")) << "the main menu stays behind the box";
    }
    const Screen &closed = run.at("closed");
    EXPECT_FALSE(closed.shows("Version 2.00")) << closed.dump();
    EXPECT_TRUE(closed.shows("Quit Program"));
  }
}

// The fixture's data files with indexes written by hand the way another
// builder might: short keys that fill every byte, number keys with
// trailing bytes, a prod1 key of the code alone, equal keys in other than
// record order, and a manuf2 of arbitrary bytes (one entry for each
// manufacturer, as any builder writes, or the program warns of damage).
static std::string foreign_catalogue() {
  std::string folder = fixture_catalogue();
  // The number fills the first four bytes, low byte first, and "ZZZZ" makes up the 8-byte key. A
  // lookup that compared the whole key with a bare number would miss these entries.
  auto number_key = [](int32_t number) { return le32(number) + "ZZZZ"; };
  // Each entry is a record number and its key. "ACHTERBERG" fills all ten bytes, leaving no room
  // for a terminator. Records 8 and 7 share the key "TWIN OAKS ", with the higher record first.
  write_bytes(folder + "manuf1.idx", index_bytes(10, {{1, "ABELARD TO"},
                                                      {2, "ACHTERBERG"},
                                                      {3, "ACQUILA LA"},
                                                      {4, "ACTON WIDG"},
                                                      {5, "BRAMBLE SY"},
                                                      {6, "QUILL DATA"},
                                                      {8, "TWIN OAKS "},
                                                      {7, "TWIN OAKS "},
                                                      {9, "ZEPHYR CAB"}}));
  // These keys are in no sorted order, record 2 comes twice, and 77, 0 and -3 match no record
  // listed in manuf1. The number of entries must stay at nine, the same as in manuf1, or a damage
  // warning at start-up would take the first key of the script.
  write_bytes(folder + "manuf2.idx", index_bytes(3, {{9, "\xFF\x01\x7F"},
                                                     {1, "abc"},
                                                     {77, ""},
                                                     {0, "\x80\x80"},
                                                     {-3, "zz"},
                                                     {2, "\x01"},
                                                     {2, "\x01"},
                                                     {5, "ABC"},
                                                     {4, "\xFE"}}));
  // Ordered by manufacturer number and not by record, so record 6 with number 40 follows records 7
  // and 8. Record 5, Bramble Systems, has number 20, the number used in prod1 and phone1 below.
  write_bytes(folder + "manuf3.idx", index_bytes(8, {{1, number_key(7)},
                                                     {2, number_key(12)},
                                                     {3, number_key(15)},
                                                     {4, number_key(16)},
                                                     {5, number_key(20)},
                                                     {7, number_key(30)},
                                                     {8, number_key(31)},
                                                     {6, number_key(40)},
                                                     {9, number_key(50)}}));
  // The key is the manufacturer number alone, right-aligned in six characters. Two products share
  // "    20", with record 5 ahead of record 4.
  write_bytes(folder + "prod1.idx", index_bytes(6, {{6, "     7"},
                                                    {5, "    20"},
                                                    {4, "    20"},
                                                    {2, "    30"},
                                                    {3, "    31"},
                                                    {7, "    40"},
                                                    {1, "    50"}}));
  // "BRAMBLE DRAW" fills the twelve bytes exactly while "3D PLANNER" leaves two over. Both "TWIN
  // LEDGER" entries are equal, again with the higher record first.
  write_bytes(folder + "prod2.idx", index_bytes(12, {{6, "3D PLANNER"},
                                                     {4, "BRAMBLE DRAW"},
                                                     {5, "BRAMBLE PAIN"},
                                                     {7, "QUILL LEDGER"},
                                                     {3, "TWIN LEDGER"},
                                                     {2, "TWIN LEDGER"},
                                                     {1, "ZEPHYR CABLE"}}));
  // Three phones with the same key, in the reverse of their record order, so a list sorted by
  // record would differ from one that follows the index.
  write_bytes(folder + "phone1.idx", index_bytes(4, {{3, le32(20)}, {2, le32(20)}, {1, le32(20)}}));
  return folder;
}

TEST(ZorvikAnyCatalogue, ShortKeysTiesAndForeignBytes) {
  std::string folder = foreign_catalogue();
  // Four steps forward from the first manuf1 entry reach the fifth, Bramble Systems.
  std::vector<uint16_t> to_bramble(4, of('n'));
  App_run run = run_app(folder, {},
                        script({past_about,
                                {of('m')},
                                to_bramble,
                                step("bramble"),
                                {KEY_PLUS},
                                step("phones"), // in phone1 order
                                {KEY_ESC, of('l')},
                                keys::typed("achterberg"),
                                step("ten letters"),
                                {of('d')}, // the 11th letter: past the key
                                step("eleven letters"),
                                {KEY_ESC, of('f'), of('n')},
                                keys::typed("twin oaks software"),
                                {KEY_ENTER}, // the first TWIN OAKS entry
                                step("found"),
                                {of('f'), of('t'), KEY_ENTER, KEY_DOWN, KEY_DOWN,
                                 KEY_ENTER}, // SD: the elder twin, found
                                step("elder"),
                                {KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  const Screen &bramble = run.at("bramble");
  // Both products have the key "    20", and prod1 lists record 5 before record 4, so Paint has to
  // stand directly above Draw.
  int paint = bramble.row_of("Bramble Paint");
  EXPECT_GT(paint, 0) << bramble.dump();
  EXPECT_EQ(bramble.row_of("Bramble Draw"), paint + 1) << "prod1 order";
  const Screen &phones = run.at("phones");
  // The rows must follow the phone1 entries 3, 2, 1, one under the other with nothing between
  // them.
  int dealers = phones.row_of("Dealers");
  EXPECT_GT(dealers, 0) << phones.dump();
  EXPECT_EQ(phones.row_of("Europe"), dealers + 1);
  EXPECT_EQ(phones.row_of("Sales"), dealers + 2);
  const Screen &typed10 = run.at("ten letters"), &typed11 = run.at("eleven letters");
  // The cursor has to be visible here for the comparison of cursor columns below to mean anything.
  EXPECT_TRUE(typed10.cursor_shown());
  EXPECT_EQ(typed11.rows, typed10.rows) << "a letter past the key is refused";
  EXPECT_EQ(typed11.cursor.column, typed10.cursor.column);
  const Screen &found = run.at("found");
  // The name typed has 18 letters but the key holds 10, so only "TWIN OAKS " can be matched. Both
  // twins fit that, and the search stops at the entry that comes first, record 8.
  EXPECT_TRUE(found.shows("The younger twin")) << "manuf1 lists record 8 first\n" << found.dump();
  const Screen &elder = run.at("elder");
  EXPECT_TRUE(elder.shows("The elder twin")) << elder.dump();
  // Goes over each recorded screen, so a failed lookup by number or code anywhere along the way is
  // noticed, even between the named steps.
  for (const Screen &screen : run.screens)
    EXPECT_FALSE(screen.shows("Unable to find")) << screen.dump();
}

TEST(ZorvikDamaged, UnreadableRecordsShowTheirTexts) {
  std::string folder = fixture_catalogue();
  // Index entries pointing past the ends of the data files: manuf1's first
  // (Abelard Tools), prod2's first (3D Planner) and prod1's second (Bramble
  // Draw, the first product of Bramble Systems).
  patch_bytes(folder + "manuf1.idx", 4, le32(99));
  patch_bytes(folder + "prod2.idx", 4, le32(99));
  // Opened just to learn the key size, which places the second entry: past the 4-byte header and
  // one entry of key_size + 4 bytes. A key size of 8 would put it at 4 + 12 = 16.
  Index prod1;
  ASSERT_EQ(prod1.open_path((folder + "prod1.idx").c_str()), 0);
  patch_bytes(folder + "prod1.idx", 4 + (prod1.key_size + 4), le32(99));
  App_run run = run_app(folder, {},
                        script({past_about,
                                {of('m')},
                                step("first manufacturer"),
                                {of('l')},
                                step("manufacturer list"),
                                {KEY_ESC, of('n'), of('n'), of('n'), of('n')},
                                step("bramble"),
                                {KEY_ESC, of('p')},
                                step("first product"),
                                {of('l')},
                                step("product list"),
                                {KEY_ESC, KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.at("first manufacturer").shows("Name: *** Deleted ***"))
      << run.at("first manufacturer").dump();
  EXPECT_TRUE(run.at("manufacturer list").shows("Error ")) << "the manufacturer list\n"
                                                           << run.at("manufacturer list").dump();
  const Screen &bramble = run.at("bramble");
  EXPECT_TRUE(bramble.shows("Name: Bramble Systems")) << bramble.dump();
  // Draw's line is replaced by the deleted text while Paint is still listed, so one unreadable
  // record does not cut the list short.
  EXPECT_TRUE(bramble.shows("*** Deleted ***"));
  EXPECT_TRUE(bramble.shows("Bramble Paint"));
  EXPECT_TRUE(run.at("first product").shows("Name: *** Deleted ***"))
      << run.at("first product").dump();
  EXPECT_TRUE(run.at("product list").shows(" *** Error ***")) << "the product list\n"
                                                              << run.at("product list").dump();
}

// Catalogues of random bytes (index headers kept sane so the files open):
// every screen is walked through and nothing may crash or hang.
TEST(ZorvikDamaged, RandomCatalogueNeverCrashes) {
  std::string folder = fixture_catalogue();
  // A key size above 0 marks an index, made of a header and that many entries. With key size 0 the
  // file is plain data of data_bytes bytes.
  struct File {
    const char *name;
    int32_t key_size;
    int entries;
    long data_bytes;
  };
  const File files[] = {{"manuf1.idx", 12, 40, 0},     {"manuf2.idx", 3, 5, 0},
                        {"manuf3.idx", 4, 40, 0},      {"prod1.idx", 8, 40, 0},
                        {"prod2.idx", 12, 40, 0},      {"phone1.idx", 4, 40, 0},
                        {"manuf.dat", 0, 0, 306 * 12}, {"products.dat", 0, 0, 137 * 12},
                        {"phones.dat", 0, 0, 46 * 12}};
  // One fixed walk serves all the seeds. Random contents can bring up warnings that use up keys,
  // so the keys need not land on the screens they were chosen for. The script is finite, so a run
  // that strays ends when the keys run out.
  Key_script walk =
      script({past_about,
              {of('m'), of('n'), of('n'), of('p'), KEY_PLUS, KEY_ESC, KEY_ENTER, of('x'), of('l')},
              keys::typed("ab"),
              {KEY_BACKSPACE, KEY_END, KEY_ENTER, of('f'), of('n')},
              keys::typed("q"),
              {KEY_ENTER, of('f'), of('t'), KEY_ENTER, KEY_ENTER, KEY_ESC, KEY_ESC, of('p'),
               of('n'), of('l'), of('3'), KEY_ENTER, KEY_PLUS, KEY_ESC, of('f'), of('p')},
              keys::typed("d"),
              {KEY_ENTER, KEY_ENTER, KEY_ESC, KEY_ESC, of('s'), of('m')},
              keys::typed("a"),
              {KEY_ENTER, of('o'), KEY_ENTER},
              keys::typed("e"),
              {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, of('y'), KEY_END, KEY_PGDN,
               KEY_ENTER, of('x'), KEY_ESC, of('q')}});
  for (unsigned seed = 1; seed <= 20; seed++) {
    // Seeding for each round lets a failing seed, named in the messages, be run alone with the
    // same bytes on the same C library. The order of the files matters too, since they draw from
    // one sequence.
    srand(seed);
    for (const File &file : files) {
      std::string bytes = file.key_size > 0 ? le32(file.key_size) : "";
      // For manuf1.idx this is 40 * (12 + 4) = 640 random bytes after the 4-byte header. Record
      // numbers and keys are both random, so entries may point anywhere and stand in any order.
      long size = file.key_size > 0 ? file.entries * (file.key_size + 4) : file.data_bytes;
      // About one byte in four is drawn from 0 to 15 and the rest from the full range, so low
      // values turn up more often than in an even draw.
      for (long i = 0; i < size; i++)
        bytes += static_cast<char>(rand() % 4 == 0 ? rand() % 16 : rand() % 256);
      write_bytes(folder + file.name, bytes);
    }
    App_run run = run_app(folder, {}, walk);
    // Both endings are accepted: 0 when the walk reaches Quit Program, 1 when the program stops on
    // an error or the keys run out first.
    EXPECT_TRUE(run.status == 0 || run.status == 1) << "seed " << seed << ": " << run.status;
    EXPECT_EQ(run.after_exit().row(0), std::string(80, ' ')) << "seed " << seed;
  }
}

TEST(ZorvikStartup, NoScreenManagerStopsOnTheErrorStream) {
  std::string folder = fixture_catalogue();
  Simpc_config refusing;
  // With no screen to open a window on, the message has to come out on the error stream, which the
  // run captures apart from the normal output.
  refusing.open_fails = true;
  App_run run = run_app(folder, {}, {}, refusing);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("Fatal: Unable to create window manager"), std::string::npos)
      << run.errors;
  // A monitor the scheme cannot be chosen for stops too, unless /M or /C
  // chooses it.
  Simpc_config unknown_monitor;
  unknown_monitor.combination = 0;
  App_run automatic = run_app(folder, {}, {KEY_SPACE, KEY_SPACE}, unknown_monitor);
  EXPECT_EQ(automatic.status, 1);
  EXPECT_NE(automatic.errors.find("Warning: Twin::Twin: Problem figuring out monitor type"),
            std::string::npos)
      << automatic.errors;
  EXPECT_NE(automatic.errors.find("Fatal: Unable to create window manager"), std::string::npos)
      << automatic.errors;
  // Either option settles the colour scheme without asking the monitor, so the same configuration
  // now starts and quits normally.
  for (const char *option : {"/M", "/C"}) {
    App_run forced = run_app(folder, {option}, {KEY_ENTER, of('q')}, unknown_monitor);
    EXPECT_EQ(forced.status, 0) << option << forced.errors;
  }
}

TEST(ZorvikDamaged, EmptyBrowseIndexesWarnAndReturnToTheMenu) {
  struct Case {
    const char *index;
    uint16_t choice;
    const char *warning;
  };
  const Case cases[] = {
      {"manuf1.idx", of('m'), "Warning: do_manuf: Unable to get first record"},
      {"prod2.idx", of('p'), "Warning: Product_screen::loop: Unable to get first record"},
  };
  for (const Case &c : cases) {
    // Made inside the loop because each round overwrites one index, and a case should have just
    // its own index empty.
    std::string folder = fixture_catalogue();
    write_bytes(folder + c.index, le32(20)); // a header and no entries
    // The damage report at start-up comes before the about box, so this script needs one more key
    // than usual, the Esc, ahead of past_about.
    App_run run = run_app(folder, {},
                          script({step("started"),
                                  {KEY_ESC}, // the catalogue's damage, told at start
                                  past_about,
                                  {c.choice},
                                  step("warning"),
                                  {KEY_ENTER},
                                  step("menu"),
                                  {of('q')}}));
    // An empty index is only a warning: once Enter dismisses it the main menu is back and q ends
    // the program with status 0.
    EXPECT_EQ(run.status, 0) << c.index;
    EXPECT_TRUE(run.at("started").shows(std::string(c.index) + ": 0 entries"))
        << run.at("started").dump();
    EXPECT_TRUE(run.at("warning").shows_wrapped(c.warning)) << run.at("warning").dump();
    EXPECT_TRUE(run.at("menu").shows("Quit Program"));
    EXPECT_FALSE(run.at("menu").shows(" Information "));
  }
}
