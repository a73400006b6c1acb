// A new user's walk through the program: what each screen tells them, taken
// at its word and held against what the program then does.
//
//   WalkthroughHelp    - what the F1 window says of leaving and quitting is
//                        what Esc and Quit Program do on that screen; the
//                        type menu's letters, the search fields' Esc and
//                        the And/Or field's empty Enter do what it says
//   WalkthroughResults - a long result list paged down and then grown
//   WalkthroughStop    - Esc while Searching shows, with keys typed before it
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "search/scan.h"
#include "tests/app_harness.h"
#include "tests/catalogue_fixture.h"
#include "tests/slow_storage.h"

using keys::of;
using keys::typed;

// ----------------------------------------------------------- WalkthroughHelp

// On the main menu Esc does nothing, so its help cannot send the user back
// to the main menu with Esc: it says to choose Quit Program (or press Q).
TEST(WalkthroughHelp, MainMenuTellsHowToQuitFromItself) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {}, script({{KEY_ENTER, KEY_F1}}));
  const Screen &help = run.at_end();
  ASSERT_TRUE(help.shows_under_title(" Help ")) << help.dump();
  EXPECT_TRUE(help.shows("does nothing here")) << help.dump();
  EXPECT_FALSE(help.shows("go back to the main menu")) << help.dump();
  EXPECT_TRUE(help.shows("choose Quit Program")) << help.dump();

  // What it says holds: Q there ends the program.
  App_run quit = run_app(folder, {}, script({{KEY_ENTER, KEY_F1, KEY_ESC, of('q')}}));
  EXPECT_EQ(quit.status, 0);
}

// Menus that Esc closes keep telling the way back to the main menu.
TEST(WalkthroughHelp, SearchMenuStillSendsBackWithEsc) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {}, script({{KEY_ENTER, of('s'), KEY_F1}}));
  const Screen &help = run.at_end();
  ASSERT_TRUE(help.shows_under_title(" Help ")) << help.dump();
  EXPECT_TRUE(help.shows("go back to the main menu with Esc")) << help.dump();
}

// The result list's help says nothing the frame below it contradicts: once
// the bottom of the frame gives the number of matches, End still does
// nothing, but not because that number is open.
TEST(WalkthroughHelp, ResultListEndAgreesWithTheCount) {
  std::string folder = fixture_catalogue();
  std::vector<uint16_t> criteria = {KEY_ENTER, of('s'), of('m')};
  App_run run = run_app(folder, {}, script({criteria, name_criterion("o"), {of('y'), KEY_F1}}));
  const Screen &help = run.at_end();
  ASSERT_TRUE(help.shows_under_title(" Help ")) << help.dump();
  ASSERT_TRUE(help.shows(" records match ") || help.shows(" record matches ")) << help.dump();
  EXPECT_TRUE(help.shows(" End ")) << help.dump();
  EXPECT_FALSE(help.shows("how many records match is")) << help.dump();
}

namespace {

// What the help window on screen says, its lines joined by blanks: the cells
// between its side lines, from below its title down to its bottom line; ""
// when no help window shows.
std::string help_said(const Screen &screen) {
  for (size_t r = 1; r < screen.rows.size(); r++) {
    const std::string &top = screen.row(r);
    size_t title = top.find(" Help ");
    if (title == std::string::npos)
      continue;
    size_t left = top.rfind('\xDA', title), right = top.find('\xBF', title);
    if (left == std::string::npos || right == std::string::npos)
      continue;
    std::string said;
    for (size_t line = r + 1; line < screen.rows.size() && screen.row(line)[left] == '\xB3';
         line++) {
      std::string text = screen.text(line, left + 1, right - left - 1);
      size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
      if (first != std::string::npos)
        said += (said.empty() ? "" : " ") + text.substr(first, last - first + 1);
    }
    return said;
  }
  return "";
}

// The sentence of text that begins with start, up to its full stop; "" when
// there is none.
std::string sentence(const std::string &text, const std::string &start) {
  size_t at = text.find(start);
  if (at == std::string::npos)
    return "";
  size_t stop = text.find('.', at);
  return text.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
}

const std::vector<uint16_t> to_type_menu = {KEY_ENTER, of('m'), of('f'), of('t')};

// The screen after the type menu is answered with keys.
Screen type_chosen(const std::string &folder, const std::vector<uint16_t> &answer) {
  App_run run = run_app(folder, {}, script({to_type_menu, answer, step("chosen"), {KEY_ESC}}));
  return run.at("chosen");
}

std::vector<uint16_t> arrows_to(size_t item) {
  std::vector<uint16_t> keys(item, KEY_RIGHT);
  keys.push_back(KEY_ENTER);
  return keys;
}

} // namespace

// The type menu's help names the letter that chooses each type, and the
// items no letter of their own reaches; every claim is then tried: a letter
// shows what the arrows and Enter on its item show, and an item told to be
// reached with the arrows only is not what its letter chooses.
TEST(WalkthroughHelp, TypeMenuLettersChooseWhatItsHelpSays) {
  std::string folder = fixture_catalogue();
  App_run run = run_app(folder, {}, script({to_type_menu, step("menu"), {KEY_F1}, step("help")}));
  std::string said = help_said(run.at("help"));
  ASSERT_FALSE(said.empty()) << run.at("help").dump();
  EXPECT_EQ(said.find("S SD"), std::string::npos) << "S does not choose SD: " << said;
  // The items in the order the menu shows them, on the bottom row.
  std::string row = run.at("menu").row(24);
  size_t prompt = row.find("Find by Type:");
  ASSERT_NE(prompt, std::string::npos) << row;
  std::vector<std::string> items;
  for (size_t at = prompt + 13; (at = row.find_first_not_of(' ', at)) != std::string::npos;) {
    size_t end = row.find(' ', at);
    items.push_back(row.substr(at, end - at));
    at = end;
  }
  ASSERT_EQ(items.size(), 6u) << row;
  auto item_index = [&](const std::string &label) {
    return static_cast<size_t>(std::find(items.begin(), items.end(), label) - items.begin());
  };

  std::string lettered = sentence(said, "The items and their letters: ");
  ASSERT_FALSE(lettered.empty()) << said;
  size_t told = 0;
  for (size_t at = strlen("The items and their letters: "); at < lettered.size(); told++) {
    size_t end = std::min(lettered.find(", ", at), lettered.size());
    std::string pair = lettered.substr(at, end - at); // "S SV"
    at = end + 2;
    ASSERT_EQ(pair[1], ' ') << pair;
    size_t item = item_index(pair.substr(2));
    ASSERT_LT(item, items.size()) << pair;
    expect_same_screen(type_chosen(folder, {of(pair[0])}), type_chosen(folder, arrows_to(item)),
                       "the letter of " + pair);
  }
  for (size_t item = 0; item < items.size(); item++) {
    std::string arrows = sentence(said, items[item] + ": with the arrows and Enter");
    if (arrows.empty())
      continue;
    told++;
    // "SD: with the arrows and Enter (S chooses SV)"
    size_t chooses = arrows.find(" chooses ");
    ASSERT_NE(chooses, std::string::npos) << arrows;
    char letter = arrows[chooses - 1];
    std::string chosen = arrows.substr(chooses + 9, arrows.find(')') - chooses - 9);
    Screen by_letter = type_chosen(folder, {of(letter)});
    expect_same_screen(by_letter, type_chosen(folder, arrows_to(item_index(chosen))), arrows);
    EXPECT_NE(by_letter.rows, type_chosen(folder, arrows_to(item)).rows) << arrows;
  }
  EXPECT_EQ(told, items.size()) << "every item is told once: " << said;
}

// The help of a search field says that Esc goes on to the next field and
// that after the last one the main menu comes back (through the question
// when a criterion was typed), where Quit Program ends Zorvik: so it does.
TEST(WalkthroughHelp, SearchFieldsLeaveTheWayTheirHelpSays) {
  std::string folder = fixture_catalogue();
  const std::vector<uint16_t> to_criteria = {KEY_ENTER, of('s'), of('m')};
  App_run help = run_app(folder, {}, script({to_criteria, {KEY_F1}}));
  std::string said = help_said(help.at_end());
  EXPECT_NE(said.find("Enter with nothing typed (or Esc) asks no more for this field and goes "
                      "on to the next"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("After the last field Zorvik asks whether to search, when a criterion was "
                      "typed, and then goes back to the main menu, where Quit Program ends "
                      "Zorvik"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("go back to the main menu with Esc"), std::string::npos) << said;

  // Nothing typed: Esc field after field (the manufacturer form has five),
  // each moving on to the next, then the main menu and Q.
  const int fields = 5;
  Key_script walk = script({to_criteria});
  for (int field = 0; field < fields; field++)
    walk = script({walk, step("field " + std::to_string(field)), {KEY_ESC}});
  App_run run = run_app(folder, {}, script({walk, step("after"), {of('q')}}));
  EXPECT_EQ(run.status, 0) << "Quit Program from the main menu";
  for (int field = 1; field < fields; field++) {
    const Screen &before = run.at("field " + std::to_string(field - 1));
    const Screen &now = run.at("field " + std::to_string(field));
    EXPECT_TRUE(now.shows(" Manufacturers Search Screen ")) << field;
    EXPECT_GT(now.cursor.row, before.cursor.row) << "Esc went on to the next field: " << field;
  }
  EXPECT_FALSE(run.at("after").shows(" Manufacturers Search Screen ")) << run.at("after").dump();
  EXPECT_TRUE(run.at("after").shows("Quit Program")) << run.at("after").dump();

  // A criterion typed: the question comes after the last field; N there
  // goes back to the main menu.
  App_run asked = run_app(folder, {},
                          script({to_criteria,
                                  typed("o"),
                                  {KEY_ENTER, KEY_ESC},
                                  std::vector<uint16_t>(fields - 1, KEY_ESC),
                                  step("question"),
                                  {of('n')},
                                  step("after"),
                                  {of('q')}}));
  EXPECT_EQ(asked.status, 0);
  EXPECT_TRUE(asked.at("question").shows("Do you want to proceed with the search"))
      << asked.at("question").dump();
  EXPECT_TRUE(asked.at("after").shows("Quit Program")) << asked.at("after").dump();
}

// The And/Or field's help says that Enter with nothing typed, as Esc, keeps
// the first criterion alone and goes on to the next field: it does, and the
// search then finds what the first criterion alone finds.
TEST(WalkthroughHelp, AndOrEnterOnNothingKeepsTheFirstAlone) {
  std::string folder = fixture_catalogue();
  const std::vector<uint16_t> first = {KEY_ENTER, of('s'), of('m'), of('o'), KEY_ENTER};
  App_run help = run_app(folder, {}, script({first, {KEY_F1}}));
  std::string said = help_said(help.at_end());
  EXPECT_NE(said.find("Enter with nothing typed (or Esc) keeps the first criterion alone and "
                      "goes on to the next field"),
            std::string::npos)
      << said;

  for (uint16_t answer : {KEY_ENTER, KEY_ESC}) {
    std::string what = answer == KEY_ENTER ? "Enter" : "Esc";
    App_run run = run_app(folder, {},
                          script({first,
                                  step("and/or"),
                                  {answer},
                                  step("next field"),
                                  std::vector<uint16_t>(4, KEY_ENTER),
                                  {of('y')},
                                  step("results")}));
    const Screen &asked = run.at("and/or"), &next = run.at("next field");
    int row = asked.cursor.row;
    EXPECT_NE(asked.row(static_cast<size_t>(row)).find("And/Or:"), std::string::npos) << what;
    EXPECT_EQ(next.row(static_cast<size_t>(row)).find("And/Or:"), std::string::npos)
        << what << ": the field is gone\n"
        << next.dump();
    EXPECT_GT(next.cursor.row, row) << what << ": on to the next field";
    App_run alone = run_app(
        folder, {},
        script(
            {first, {KEY_ESC}, std::vector<uint16_t>(4, KEY_ENTER), {of('y')}, step("results")}));
    expect_same_screen(run.at("results"), alone.at("results"),
                       what + ": the first criterion alone");
  }
}

// ------------------------------------------------------- WalkthroughResults

namespace {

// One maker with 120 products named Hub 001 to Hub 120: more results than a
// few pages of the list hold.
std::string hundred_twenty_hubs() {
  std::string makers = "code,name,address1,address2,address3,phone_800,phone_reg,phone_fax,"
                       "phone_bbs,phone_sup,company_type,comments\n"
                       "1,Hubworks,1 Mill Road,,,,,,,,SD,\n";
  std::string products = "manuf_code,name,platform,type,price,notes\n";
  for (int i = 1; i <= 120; i++) {
    char line[64];
    snprintf(line, sizeof line, "1,Hub %03d,DOS,Network,10.00,\n", i);
    products += line;
  }
  return fixture_catalogue(makers, products, "manuf_code,label,number\n");
}

// How many rows of the screen show a result line.
int result_rows(const Screen &screen) {
  int shown = 0;
  for (const std::string &row : screen.rows)
    if (row.find("Hub ") != std::string::npos)
      shown++;
  return shown;
}

} // namespace

// Paged down past what the first pages fetched and then grown, the result
// list fetches what its new rows show: no blank rows while results remain,
// and near the end the rows fill from above; the highlight stays on its
// result.
TEST(WalkthroughResults, PagedDownThenGrownFillsItsRows) {
  std::string folder = hundred_twenty_hubs();
  struct Case {
    int pages;               // PgDn pressed at 80x25
    const char *highlighted; // the result then highlighted
    const char *last;        // the last result shown at 120x50
  };
  for (const Case &c : {Case{2, "Hub 039", "Hub 082"}, Case{5, "Hub 096", "Hub 120"}}) {
    Key_script paged = script({{KEY_ENTER, of('s'), of('p')},
                               typed("hub"),
                               {KEY_ENTER, KEY_ESC, KEY_ENTER, KEY_ENTER, KEY_ENTER, of('y')},
                               std::vector<uint16_t>(static_cast<size_t>(c.pages), KEY_PGDN)});
    App_run grown = run_app(folder, {}, script({paged, keys::resize(50, 120)}));
    const Screen &tall = grown.at_end();
    std::string what = std::to_string(c.pages) + " pages down, 120x50\n" + tall.dump();
    // The list's rows run from row 3 to the one above its bottom frame, the
    // lowest on the screen (the criteria window's is higher up).
    int frame = -1;
    for (size_t r = 0; r < tall.rows.size(); r++)
      if (tall.rows[r].find("\xC8\xCD") != std::string::npos)
        frame = static_cast<int>(r);
    ASSERT_GT(frame, 3) << what;
    EXPECT_EQ(result_rows(tall), frame - 3) << what;
    EXPECT_NE(tall.row(static_cast<size_t>(frame - 1)).find(c.last), std::string::npos) << what;
    int at = tall.row_of(c.highlighted);
    ASSERT_GT(at, 0) << what;
    size_t column = tall.row(static_cast<size_t>(at)).find(c.highlighted);
    EXPECT_NE(tall.attribute(static_cast<size_t>(at), column),
              tall.attribute(static_cast<size_t>(at + 1), column))
        << "the highlight stays: " << what;
  }
}

// ---------------------------------------------------------- WalkthroughStop

namespace {

// An invented catalogue of n manufacturers, made by the builder.
std::string synthetic_folder(long n) {
  std::string folder = test_folder();
  std::string command = std::string(ZORVIK_BIN_DIR) + "/zorvik-mkdb synthetic " +
                        std::to_string(n) + " '" + folder + "' >/dev/null 2>&1";
  EXPECT_EQ(system(command.c_str()), 0) << command;
  return folder;
}

bool some_screen_shows(const App_run &run, const std::string &text) {
  for (const Screen &screen : run.screens)
    if (screen.shows(text))
      return true;
  return false;
}

} // namespace

// The user pages down while the search is still running, then presses Esc:
// the Esc behind the PgDn stops the search, which lists what it found (it
// used to run on to the end, and the Esc then closed the finished list).
TEST(WalkthroughStop, EscBehindAnotherKeyStopsTheSearch) {
  std::string folder = synthetic_folder(40000);
  Key_script search =
      script({{KEY_ENTER, of('s'), of('m')},
              typed("quinquin"),
              {KEY_ENTER, KEY_ESC, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, of('y')}});
  // Time goes with the bytes read (the program's child inherits the
  // clock), 100 ms a chunk of the pass: the gage comes in the pass.
  Slow_storage slow(0, SCAN_CHUNK_BYTES / 100);
  App_run run = run_app(folder, {}, script({search, {KEY_PGDN, KEY_ESC, KEY_ESC, of('q')}}));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(some_screen_shows(run, " Stopped: ")) << run.at_end().dump();
}

// A result shown from a paged-down list, the terminal resized while it is
// shown: any key brings the list back where it was (it came back at its
// first result), and at a taller size with every row filled.
TEST(WalkthroughResults, ListComesBackWhereItWasAfterAResize) {
  std::string folder = hundred_twenty_hubs();
  Key_script paged = script({{KEY_ENTER, of('s'), of('p')},
                             typed("hub"),
                             {KEY_ENTER, KEY_ESC, KEY_ENTER, KEY_ENTER, KEY_ENTER, of('y'),
                              KEY_PGDN, KEY_PGDN, KEY_DOWN}});
  App_run plain = run_app(folder, {}, paged);
  ASSERT_TRUE(plain.at_end().shows("Hub 040")) << plain.at_end().dump();

  App_run cycled =
      run_app(folder, {},
              script({paged, {KEY_ENTER}, keys::resize(50, 120), keys::resize(25, 80), {of('x')}}));
  expect_same_screen(cycled.at_end(), plain.at_end(), "shown, 120x50, 80x25, a key");

  App_run tall =
      run_app(folder, {}, script({paged, {KEY_ENTER}, keys::resize(50, 120), {of('x')}}));
  const Screen &back = tall.at_end();
  EXPECT_TRUE(back.shows("Hub 040")) << back.dump();
  EXPECT_EQ(result_rows(back), 44) << "every row of the list at 120x50\n" << back.dump();
}
