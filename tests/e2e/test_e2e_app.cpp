// The real program end to end in a pseudo-terminal, on the sample catalogue
// built beside it.
// Suite: E2eApp - Session (title bar and its colours, about box, main menu,
// browsing, the list with type-ahead, a search with results, Q, the terminal
// given back), Monochrome... and Colour... (no colour codes for /M and
// NO_COLOR, hot keys still told apart; colour otherwise), ABadArgument... (the
// usage, and the argument named on stderr), Directory (started from another
// directory), EscStops (a long search stopped from the keyboard while its gage
// shows), Help (F1 and ? through the terminal: the help window over the
// browse screen, the screen and cursor back after Esc or ?), CopyOut (C: the
// record as zorvik-find writes it through OSC 52, none on the console),
// CtrlZAndFg... and ResizeDuring... (a long search stopped and continued, or
// resized, while it works), TheCountGoesOnThroughMouseReports (the count of a
// long search shows while mouse motion and backdrop clicks come).
#include <gtest/gtest.h>

#include <csignal>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/command_output.h"
#include "tests/e2e/harness.h"
#include "tests/scratch.h"

namespace {

const char *const PROGRAM = ZORVIK_BIN_DIR "/zorvik";

// The first row from `from` on that holds text, or -1.
int row_of(const E2e_terminal &term, const std::string &text, int from = 0) {
  for (int row = from; row < 25; row++)
    if (term.row_text(row).find(text) != std::string::npos)
      return row;
  return -1;
}

// Sends text as typed keys, waiting for the screen after each.
void type(E2e_terminal &term, const std::string &text) {
  for (char c : text) {
    term.send(std::string(1, c));
    ASSERT_TRUE(term.wait_idle()) << c;
  }
}

void key(E2e_terminal &term, VTermKey which) {
  term.send_key(which);
  ASSERT_TRUE(term.wait_idle());
}

} // namespace

TEST(E2eApp, SessionBrowseListSearchQuit) {
  E2e_terminal term({PROGRAM});
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(0), e2e_title_row());
  EXPECT_EQ(term.cell(0, 1).foreground, 0);
  EXPECT_EQ(term.cell(0, 1).background, 6) << "black on cyan (the terminal numbers it 6)";
  EXPECT_EQ(term.cell(0, 70).background, 6) << "the bar spans the row";
  EXPECT_EQ(term.cell(1, 0).text, "▒");
  EXPECT_GE(row_of(term, "Version 2.00"), 0);
  EXPECT_GE(row_of(term, "PgDn for more ..."), 0);
  key(term, VTERM_KEY_PAGEDOWN);
  EXPECT_GE(row_of(term, "Hollowmere Reference Works"), 0);
  key(term, VTERM_KEY_ENTER);
  EXPECT_LT(row_of(term, "Version 2.00"), 0);
  EXPECT_GE(row_of(term, "Manufacturers"), 0);
  EXPECT_GE(row_of(term, "Quit Program"), 0);

  type(term, "m");
  EXPECT_GE(row_of(term, " Manufacturer Information "), 0);
  EXPECT_GE(row_of(term, "Name: Applewhistle Utilities"), 0);
  EXPECT_GE(row_of(term, " Products List "), 0);
  type(term, "n");
  EXPECT_GE(row_of(term, "Name: Bellfounder Test Labs"), 0);

  type(term, "l");
  EXPECT_GE(row_of(term, " Manufacturers List "), 0);
  type(term, "tu");
  int row = row_of(term, "Tumbleburr Trading Post");
  ASSERT_GE(row, 0);
  EXPECT_EQ(term.cell(row, 5).background, 7) << "highlighted";
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), row);
  key(term, VTERM_KEY_ENTER);
  EXPECT_LT(row_of(term, " Manufacturers List "), 0);
  EXPECT_GE(row_of(term, "Name: Tumbleburr Trading Post"), 0);
  key(term, VTERM_KEY_ESCAPE);
  EXPECT_GE(row_of(term, "Quit Program"), 0);

  type(term, "sm");
  EXPECT_GE(row_of(term, " Manufacturers Search Screen "), 0);
  type(term, "brindlewood");
  key(term, VTERM_KEY_ENTER); // the criterion
  for (int prompt = 0; prompt < 5; prompt++)
    key(term, VTERM_KEY_ENTER); // no And/Or, then the four other prompts
  EXPECT_GE(row_of(term, "Do you want to proceed with the search (Yes or No)?"), 0);
  type(term, "y");
  int first = row_of(term, "Brindlewood Data Sciences");
  EXPECT_GE(row_of(term, " Manufacturer Search List "), 0);
  ASSERT_GE(first, 0);
  EXPECT_EQ(row_of(term, "Brindlewood Data Services"), first + 1);
  EXPECT_EQ(row_of(term, "Brindlewood Data Systems"), first + 3);
  key(term, VTERM_KEY_DOWN);
  key(term, VTERM_KEY_ENTER);
  EXPECT_GE(row_of(term, "Name: Brindlewood Data Services"), 0);
  EXPECT_GE(row_of(term, "Press any key to continue..."), 0);
  type(term, "x");
  key(term, VTERM_KEY_ESCAPE);
  EXPECT_GE(row_of(term, "Quit Program"), 0);

  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
  EXPECT_FALSE(term.alternate_screen());
  struct termios modes;
  ASSERT_TRUE(term.modes(&modes));
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ECHO);
}

// The colour parameters of every SGR sequence in output (30-38, 40-48,
// 90-97, 100-107), as text: empty when none was sent.
static std::string colour_codes(const std::string &output) {
  std::string found;
  for (size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 2)) {
    size_t end = output.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || output[end] != 'm')
      continue;
    std::string parameters = output.substr(at + 2, end - at - 2) + ";";
    for (size_t from = 0, semicolon; (semicolon = parameters.find(';', from)) != std::string::npos;
         from = semicolon + 1) {
      int code = semicolon > from ? std::stoi(parameters.substr(from, semicolon - from)) : 0;
      if ((code >= 30 && code <= 38) || (code >= 40 && code <= 48) || (code >= 90 && code <= 97) ||
          (code >= 100 && code <= 107))
        found += std::to_string(code) + " ";
    }
  }
  return found;
}

// The monochrome scheme on a terminal with colours (/M, or NO_COLOR) is
// driven as on a monochrome terminal: no colour codes at all, the scheme's
// attributes in bold and reverse, so that the help bar's hot keys (white on
// grey in the scheme) stand out from its text (black on grey).
TEST(E2eApp, MonochromeSendsNoColourAndKeepsHotKeysVisible) {
  struct Case {
    std::vector<std::string> argv;
    std::string term;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {{PROGRAM, "/M"}, "xterm-256color", {}},
      {{PROGRAM}, "xterm-256color", {"NO_COLOR=1"}},
      {{PROGRAM}, "xterm", {"NO_COLOR=yes"}},
      {{PROGRAM}, "xterm-mono", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.term + (c.argv.size() > 1 ? " " + c.argv[1] : "") +
                 (c.environment.empty() ? "" : " " + c.environment[0]));
    E2e_options options;
    options.term = c.term;
    options.environment = c.environment;
    E2e_terminal term(c.argv, options);
    ASSERT_TRUE(term.wait_idle());
    EXPECT_EQ(term.row_text(0), e2e_title_row());
    EXPECT_TRUE(term.cell(0, 1).reverse) << "the title bar: black on grey";
    EXPECT_EQ(term.cell(1, 0).text, "┼") << "the monochrome backdrop";
    key(term, VTERM_KEY_ENTER);
    type(term, "m");
    const int help = 24;
    size_t next = term.row_text(help).find("Next  Previous");
    ASSERT_NE(next, std::string::npos) << term.row_text(help);
    int column = static_cast<int>(next);
    E2e_cell hot = term.cell(help, column), text = term.cell(help, column + 1);
    EXPECT_TRUE(hot.reverse && text.reverse);
    EXPECT_TRUE(hot.bold) << "the hot key N";
    EXPECT_FALSE(text.bold) << "the rest of the word Next";
    for (const E2e_cell &cell : {hot, text}) {
      EXPECT_EQ(cell.foreground, -1) << "the terminal's own colours";
      EXPECT_EQ(cell.background, -1);
    }
    key(term, VTERM_KEY_ESCAPE);
    term.send("q");
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.exit_status(), 0);
    EXPECT_EQ(colour_codes(term.output()), "");
  }
}

// Colour terminals keep their colours without NO_COLOR, and /C keeps them
// under it.
TEST(E2eApp, ColourStaysWithoutNoColorAndWithSlashC) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {{PROGRAM}, {}},
      {{PROGRAM}, {"NO_COLOR="}},
      {{PROGRAM, "/C"}, {"NO_COLOR=1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.environment.empty() ? c.argv.back() : c.environment[0]);
    E2e_options options;
    options.environment = c.environment;
    E2e_terminal term(c.argv, options);
    ASSERT_TRUE(term.wait_idle());
    EXPECT_EQ(term.cell(0, 1).background, 6) << "black on cyan";
    EXPECT_NE(colour_codes(term.output()), "");
    term.send("\r");
    ASSERT_TRUE(term.wait_idle());
    term.send("q");
    ASSERT_TRUE(term.wait_exit());
  }
}

// A bad argument: the five usage lines on standard output, exit status 1,
// and one line on standard error naming the argument. The pty joins the two
// streams, so the line is looked for after the usage.
TEST(E2eApp, ABadArgumentIsNamedAfterTheUsage) {
  struct Case {
    std::string argument, line;
  };
  const Case cases[] = {
      {"/x", "zorvik: unknown option '/x'\r\n"},
      {"-x", "zorvik: unknown option '-x'\r\n"},
      {"--catalogue=", "zorvik: option '--catalogue' needs a folder\r\n"},
  };
  for (const Case &c : cases) {
    E2e_terminal bad({PROGRAM, c.argument});
    ASSERT_TRUE(bad.wait_exit());
    EXPECT_EQ(bad.exit_status(), 1);
    const std::string &output = bad.output();
    EXPECT_NE(output.find("Usage:  ZORVIK /M /C /S /B\r\n"), std::string::npos) << output;
    EXPECT_NE(output.find("/B   use BIOS screen I/O\r\n"), std::string::npos) << output;
    EXPECT_NE(output.find(c.line), std::string::npos) << output;
  }
}

TEST(E2eApp, StartedFromAnotherDirectory) {
  E2e_terminal term({"/bin/sh", "-c", std::string("cd / && exec ") + PROGRAM});
  ASSERT_TRUE(term.wait_idle());
  EXPECT_EQ(term.row_text(0), e2e_title_row());
  EXPECT_LT(row_of(term, "Program Error"), 0);
  term.send("\r");
  ASSERT_TRUE(term.wait_idle());
  type(term, "p");
  EXPECT_GE(row_of(term, " Product Information "), 0);
  key(term, VTERM_KEY_ESCAPE);
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

namespace {

// A copy of the program beside the sample catalogue, with manuf.dat grown
// to 3 GB of zeros (a sparse file: no disk) and a manuf1 of 20,000,001
// entries: 20,000,000 naming record 2, then one naming record 1. A search
// for record 1's name reads past its free reads into a pass over the 3 GB;
// one that record 2 matches lists it at once, and its count is that pass.
std::filesystem::path long_search_folder(long long manuf_bytes = 3LL << 30) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(testing::TempDir()) / ("zorvik_e2e_long_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  Test_scratch::remove_at_exit(folder); // 3 GB, were a test to stop before its own removal
  for (const fs::directory_entry &entry : fs::directory_iterator(ZORVIK_BIN_DIR)) {
    std::string name = entry.path().filename().string();
    if (name == "zorvik" || name.ends_with(".dat") || name.ends_with(".idx"))
      fs::copy_file(entry.path(), folder / name);
  }
  EXPECT_EQ(truncate((folder / "manuf.dat").c_str(), manuf_bytes), 0);
  FILE *index = fopen((folder / "manuf1.idx").c_str(), "wb");
  EXPECT_NE(index, nullptr);
  if (index == nullptr)
    return folder;
  const char header[4] = {1, 0, 0, 0}; // key size 1
  const char second[5] = {2, 0, 0, 0, 'A'}, first[5] = {1, 0, 0, 0, 'A'};
  fwrite(header, 1, 4, index);
  std::string block;
  for (int i = 0; i < 1 << 16; i++)
    block.append(second, 5);
  for (int written = 0; written < 20000000; written += 1 << 16)
    fwrite(block.data(), 5, std::min(1 << 16, 20000000 - written), index);
  fwrite(first, 1, 5, index);
  fclose(index);
  return folder;
}

// Starts the long search for names holding text and waits until the
// screen shows `shows`: by default record 1's name, and the gage drawn
// while working. Its 20,000,001 entries for the records of a 3 GB manuf.dat
// are a damage the program warns of first.
void long_search_start(E2e_terminal &term, const std::string &text = "applewhistle",
                       const std::string &shows = "Esc stops the search") {
  ASSERT_TRUE(term.wait_idle());
  ASSERT_GE(row_of(term, "Catalogue damaged:"), 0);
  key(term, VTERM_KEY_ESCAPE);
  key(term, VTERM_KEY_ENTER);
  type(term, "sm");
  type(term, text);
  for (int prompt = 0; prompt < 6; prompt++)
    key(term, VTERM_KEY_ENTER);
  ASSERT_GE(row_of(term, "Do you want to proceed with the search (Yes or No)?"), 0);
  size_t from = term.output().size();
  term.send("y");
  ASSERT_TRUE(term.wait_output(shows, from, 20000)) << "drawn while working";
}

} // namespace

// The long search: the gage comes up through the terminal's key check while
// no key is read, and Esc, typed then, stops the search and brings the menu
// back.
TEST(E2eApp, EscStopsALongSearchWhileItsGageShows) {
  namespace fs = std::filesystem;
  fs::path folder = long_search_folder();
  E2e_terminal term({(folder / "zorvik").string()});
  long_search_start(term);
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_idle(20000));
  EXPECT_GE(row_of(term, "Quit Program"), 0);
  EXPECT_LT(row_of(term, " Searching "), 0) << "the gage went with the search";
  EXPECT_LT(row_of(term, " Manufacturer Search List "), 0);
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
  fs::remove_all(folder);
}

TEST(E2eApp, HelpOverTheBrowseScreenAndBack) {
  E2e_terminal term({PROGRAM});
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.wait_idle());
  key(term, VTERM_KEY_ENTER);
  type(term, "m");
  type(term, "l");
  type(term, "tu");
  std::vector<std::string> before;
  for (int row = 0; row < 25; row++)
    before.push_back(term.row_text(row));
  int cursor_row = term.cursor_row(), cursor_column = term.cursor_column();
  ASSERT_TRUE(term.cursor_visible()) << "the type-ahead cursor";

  key(term, static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
  EXPECT_GE(row_of(term, " Help ", 1), 1) << "the window's title, below the title row's F1 Help";
  EXPECT_GE(row_of(term, "Type-ahead"), 0);
  EXPECT_GE(row_of(term, "F1 or Esc closes this help."), 0);
  EXPECT_FALSE(term.cursor_visible());

  key(term, VTERM_KEY_ESCAPE);
  for (int row = 0; row < 25; row++)
    EXPECT_EQ(term.row_text(row), before[row]) << "row " << row;
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_row(), cursor_row);
  EXPECT_EQ(term.cursor_column(), cursor_column);
  EXPECT_GE(row_of(term, " Manufacturers List "), 0) << "Esc closed the help, not the list";

  // ? is F1 where nothing is typed, for terminals that keep F1 to themselves.
  type(term, "?");
  EXPECT_GE(row_of(term, " Help ", 1), 1);
  EXPECT_GE(row_of(term, "Type-ahead"), 0);
  type(term, "?");
  for (int row = 0; row < 25; row++)
    EXPECT_EQ(term.row_text(row), before[row]) << "row " << row << " after ? twice";

  key(term, VTERM_KEY_ESCAPE);
  key(term, VTERM_KEY_ESCAPE);
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
}

// C sends the record as zorvik-find writes it, through OSC 52 ahead of the
// screen that says "Copied"; the bar comes back a moment later. On the
// Linux console, which has no such clipboard, nothing is sent and the bar
// says so.
TEST(E2eApp, CopyOutThroughTheTerminalsClipboard) {
  // zorvik-find reads the catalogue beside it, the program's own.
  std::string expected =
      command_output(std::string(ZORVIK_BIN_DIR) + "/zorvik-find --name Logiciels");
  ASSERT_NE(expected.find("\tLogiciels Bérénice\t"), std::string::npos) << expected;
  struct Case {
    std::string term;
    std::vector<std::string> writes;
    std::string said;
  };
  const Case cases[] = {
      {"xterm-256color", {expected}, "Copied"},
      {"linux", {}, "Not copied: this terminal takes no clipboard text"},
  };
  for (const Case &c : cases) {
    E2e_options options;
    options.term = c.term;
    E2e_terminal term({PROGRAM}, options);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.wait_idle());
    key(term, VTERM_KEY_ENTER);
    type(term, "m");
    type(term, "llog");
    key(term, VTERM_KEY_ENTER);
    ASSERT_GE(row_of(term, "Name: Logiciels B"), 0) << c.term;
    std::string bar = term.row_text(24);
    size_t before = term.output().size();
    term.send("c");
    ASSERT_TRUE(term.wait_output(c.said, before)) << c.term;
    ASSERT_TRUE(term.wait_idle()) << "the bar back after a moment";
    EXPECT_EQ(e2e_clipboard_writes(term.output(), before), c.writes) << c.term;
    EXPECT_EQ(term.row_text(24), bar) << c.term;
    key(term, VTERM_KEY_ESCAPE);
    term.send("q");
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.exit_status(), 0);
  }
}

// Ctrl-Z while the long search runs gives the terminal back; fg (SIGCONT)
// takes it again in the middle of the pass: raw, the alternate screen and
// the mouse modes sent again, the gage drawn on the program's screen, and
// Esc still stops the search.
TEST(E2eApp, CtrlZAndFgDuringALongSearch) {
  namespace fs = std::filesystem;
  fs::path folder = long_search_folder();
  E2e_options options;
  options.job_control = true;
  E2e_terminal term({(folder / "zorvik").string()}, options);
  long_search_start(term);
  size_t before = term.output().size();
  term.send("\x1a");
  ASSERT_TRUE(term.wait_output("\x1b[?1049l", before));
  ASSERT_TRUE(term.wait_state('T')) << "stopped";
  EXPECT_FALSE(term.alternate_screen());
  size_t stopped = term.output().size();
  term.send_signal(SIGCONT);
  ASSERT_TRUE(term.wait_output("Esc stops the search", stopped, 20000)) << "the gage again";
  EXPECT_NE(term.output().find("\x1b[?1049h", stopped), std::string::npos) << "alternate screen";
  EXPECT_NE(term.output().find("\x1b[?1000h", stopped), std::string::npos) << "the mouse again";
  EXPECT_TRUE(term.alternate_screen());
  EXPECT_GE(row_of(term, " Searching "), 0);
  struct termios modes;
  ASSERT_TRUE(term.modes(&modes));
  EXPECT_FALSE(modes.c_lflag & ICANON) << "raw again";
  EXPECT_FALSE(modes.c_lflag & ECHO);
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_idle(20000));
  EXPECT_GE(row_of(term, "Quit Program"), 0);
  EXPECT_LT(row_of(term, " Searching "), 0);
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
  fs::remove_all(folder);
}

// A resize while the long search runs is drawn at once, not when the pass
// ends: the gage centred on the new screen, the help bar on its bottom row;
// Esc then stops the search and the menu comes back at the new size.
TEST(E2eApp, ResizeDuringALongSearch) {
  namespace fs = std::filesystem;
  fs::path folder = long_search_folder();
  E2e_terminal term({(folder / "zorvik").string()});
  long_search_start(term);
  size_t before = term.output().size();
  term.resize(20, 60);
  ASSERT_TRUE(term.wait_output("Esc stops the search", before, 20000)) << "drawn again";
  int gage = row_of(term, " Searching ");
  EXPECT_GE(gage, 7);
  EXPECT_LE(gage, 9);
  EXPECT_NE(term.row_text(19).find("Working"), std::string::npos) << term.row_text(19);
  term.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(term.wait_idle(20000));
  EXPECT_EQ(row_of(term, "Quit Program"), 7);
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
  fs::remove_all(folder);
}

// The count of a long search goes on while the mouse moves over the list
// and clicks the backdrop: the list comes up at once, the reports come while
// the count passes over manuf.dat, and the count shows in the frame with no
// key pressed. No report moves the list.
TEST(E2eApp, TheCountGoesOnThroughMouseReports) {
  namespace fs = std::filesystem;
  fs::path folder = long_search_folder(1LL << 30);
  E2e_terminal term({(folder / "zorvik").string()});
  size_t from = term.output().size();
  long_search_start(term, "o", " Manufacturer Search List ");
  int first = row_of(term, "Brambleworks Systems");
  ASSERT_GT(first, 0);
  ASSERT_EQ(term.cell(first, 5).background, 7) << "the first row highlighted";
  const std::string reports = "\x1b[<35;20;10M"            // moved, no button held
                              "\x1b[<35;21;11M"            // and on
                              "\x1b[<32;22;12M"            // dragged with the left button
                              "\x1b[<0;1;24M\x1b[<0;1;24m" // a click on the backdrop
                              "\x1b[<35;23;13M";
  term.send(reports);
  ASSERT_TRUE(term.wait_output(" 46 records match ", from, 30000))
      << "the count, with no key pressed";
  ASSERT_TRUE(term.wait_idle(30000));
  EXPECT_GE(row_of(term, " 46 records match "), 0);
  EXPECT_EQ(term.cell(first, 5).background, 7) << "the highlight stayed";
  EXPECT_NE(term.cell(first + 1, 5).background, 7);
  EXPECT_GE(row_of(term, " Manufacturer Search List "), 0) << "the list still waits";
  key(term, VTERM_KEY_ESCAPE);
  EXPECT_GE(row_of(term, "Quit Program"), 0);
  term.send("q");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_status(), 0);
  fs::remove_all(folder);
}
