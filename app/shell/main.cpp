#include "app/shell/main.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "app/dialog/error.h"
#include "app/dialog/frame.h"
#include "app/dialog/help_bar.h"
#include "app/dialog/keyboard.h"
#include "app/dialog/layout.h"
#include "app/dialog/menu.h"
#include "app/dialog/mouse.h"
#include "app/dialog/syscolor.h"
#include "app/dialog/twin.h"
#include "app/shell/zorvik.h"
#include "cli/options.h"
#include "cli/version.h"
#include "db/dfile.h"
#include "db/folder.h"
#include "lib/keys.h"
#include "lib/pane.h"
#include "lib/pane_output.h"
#include "lib/wind.h"
#include "platform/pc.h"

Options program_options = {color_automatic, special_none, nullptr, option_run, nullptr};

namespace {

constexpr char catalogue_option[] = "--catalogue";

// A slash option: '/' and the letter that counts.
int slash_option_read(const char *argument, Options *options) {
  if (argument[0] != '/')
    return -1;
  // The rest of the word is not looked at, so "/bios" and "/bin" both act as /B.
  switch (argument[1]) {
  case 'B':
  case 'b': options->special_mode = special_bios; break;
  case 'C':
  case 'c': options->color_mode = color_forced; break;
  case 'M':
  case 'm': options->color_mode = color_monochrome; break;
  case 'S':
  case 's': options->special_mode = special_snowless; break;
  default: return -1;
  }
  return 0;
}

} // namespace

// Reads from left to right and stops at the first argument that decides the outcome. A refused one
// gives -1 with `refused` pointing at it; options stored before it stay set.
int options_read(int argc, char **argv, Options *options) {
  *options = {color_automatic, special_none, nullptr, option_run, nullptr};
  for (int i = 1; i < argc; i++) {
    const char *argument = argv[i];
    size_t option_length = sizeof catalogue_option - 1;
    if (strcmp(argument, "-h") == 0 || strcmp(argument, "--help") == 0) {
      // Later arguments are not read, so a wrong one after --help goes unnoticed, while a wrong
      // one before it has already been refused.
      options->action = option_help;
      return 0;
    }
    if (strcmp(argument, "--version") == 0) {
      options->action = option_version;
      return 0;
    }
    bool read = true;
    if (strcmp(argument, catalogue_option) == 0) {
      // The next argument is taken as the folder whatever it looks like: "--catalogue /C" names a
      // folder /C and forces no colours.
      read = i + 1 < argc && argv[i + 1][0] != '\0';
      if (read)
        options->catalogue = argv[++i];
    } else if (strncmp(argument, catalogue_option, option_length) == 0 &&
               argument[option_length] == '=') {
      // The '=' test keeps a longer word such as "--catalogues" out of this branch; the slash
      // reader then refuses it. The folder starts at character 12, after the 11 of the name and
      // the '='. The pointer leads into argv, no copy is made.
      read = argument[option_length + 1] != '\0';
      if (read)
        options->catalogue = argument + option_length + 1;
    } else {
      read = slash_option_read(argument, options) == 0;
    }
    if (!read) {
      options->refused = argument;
      return -1;
    }
  }
  return 0;
}

void refused_option_report(const char *argument) {
  size_t option_length = sizeof catalogue_option - 1;
  if (strncmp(argument, catalogue_option, option_length) == 0 &&
      (argument[option_length] == '\0' || argument[option_length] == '='))
    fprintf(stderr, "zorvik: option '%s' needs a folder\n", catalogue_option);
  else
    fprintf(stderr, "zorvik: unknown option %s\n", argument_quoted(argument).c_str());
}

namespace {

// "snow-supression" is kept as the program has always printed it: users'
// scripts and notes quote the usage text.
const char usage_text[] = "Usage:  ZORVIK /M /C /S /B\n"
                          "where   /M   force monochrome mode\n"
                          "        /C   force color mode\n"
                          "        /S   use CGA with snow-supression\n"
                          "        /B   use BIOS screen I/O\n";

const char long_options_text[] =
    "\n"
    "        --catalogue DIR  read the catalogue from DIR instead of the folder\n"
    "                         that holds the program (ZORVIK_CATALOGUE=DIR in\n"
    "                         the environment does the same)\n"
    "        -h, --help       show this text\n"
    "        --version        show the version\n"
    "\n"
    "NO_COLOR set and not empty: no colours, the monochrome scheme as with /M.\n";

// Ends the program after the text, so nothing after a call to the three functions below is
// reached.
[[noreturn]] void show_text(const char *first, const char *second, int status) {
  fputs(first, stdout);
  fputs(second, stdout);
  fflush(stdout);
  program_exit(status);
}

} // namespace

void show_usage() { show_text(usage_text, "", 1); }
void show_help() { show_text(usage_text, long_options_text, 0); }
void show_version() { show_text("Zorvik " ZORVIK_VERSION "\n", "", 0); }

int app_main(int argc, char **argv) {
  // Not found, it is needed only when no --catalogue names another folder.
  char directory[PATH_MAX];
  // Cleared so that an empty value tells app_run that no folder was found, even when app_main is
  // called again in the same process.
  program_directory.clear();
  if (program_directory_find(argc > 0 ? argv[0] : nullptr, directory, sizeof directory) == 0)
    data_directory_set(directory);
  return app_run(argc, argv);
}

// The about box

namespace {

const char *about_page_1[] = {
    "Zorvik!",
    "Version " ZORVIK_VERSION,
    "",
    "The computer trade at your fingertips",
    "(c) Hollowmere Reference Works",
    "",
    "",
    "",
    "",
    "",
    "                     PgDn for more ...",
    nullptr,
};

const char *about_page_2[] = {
    "Zorvik!",
    "Version " ZORVIK_VERSION,
    "",
    "Hollowmere Reference Works",
    "418 Lanternwick Road, Suite 9",
    "Marrowdale, OR 97901",
    "Sales:  (800) 555-0184",
    "Voice:  (503) 555-0147",
    "BBS:    (503) 555-0199",
    "",
    "                     PgDn for more ...",
    nullptr,
};

const char *about_page_3[] = {
    "Zorvik!",
    "Version " ZORVIK_VERSION,
    "",
    "Written by Ada Fenwicke",
    "and Tobias Quarrender",
    "",
    "",
    "Windows, panes and pick lists",
    "by the Larkspur Screen Library",
    nullptr,
};

const char *const *about_pages[] = {about_page_1, about_page_2, about_page_3};

// The pane is cleared first because the pages differ in length: the third has 9 lines and would
// leave the "PgDn" line of the second standing.
void about_page_write(Pane *pane, const char *const *page) {
  pane_scroll(pane, 0, 0, 0);
  for (int row = 0; page[row] != nullptr; row++)
    pane_message(pane, row, 0, page[row], 0, -1, -1, PANE_CENTRE);
}

} // namespace

void about_program() {
  // Not restored here: app_run blanks it after the showing at start-up, and its help_bar_pop
  // follows the one from the menu.
  help_bar("Press any key to continue ... ", 0);
  Pane *pane = nullptr;
  Window *window =
      wind_add(wind_list, &pane, nullptr, 11, 40, color.message_fg, color.message_bg, FRAME_BOXED);
  if (window == nullptr) {
    error.warn("about_program: Unable to open message window");
    return;
  }
  if (color.mode == color_scheme)
    Twin::raise_frame(pane);
  about_page_write(pane, about_pages[0]);
  wind_show(window, nullptr, 0, 0, 0, WIND_LEVEL_TOP | WIND_ROW_CENTRE | WIND_COLUMN_CENTRE);
  // PgDn turns to the next page; on the last page any key closes the box,
  // on the others any other key does.
  size_t page = 0;
  // PgDn twice takes `page` from 0 to 2, where the first test fails before another key is read;
  // the wait below then holds the last page. Any other key on page 0 or 1 leaves the loop with
  // that page up, and the box closes at once.
  while (page + 1 < std::size(about_pages) && get_any_key() == KEY_PGDN)
    about_page_write(pane, about_pages[++page]);
  if (page + 1 == std::size(about_pages))
    get_any_key();
  wind_remove(window);
}

// Start-up, the main loop, teardown

namespace {

// The position of a label is the number Menu::wait gives for it, so the order must match
// Main_choices.
const char *main_menu_labels[] = {"Manufacturers", "  Products   ", " Search Menu ",
                                  "   About...  ", " Quit Program", nullptr};
const char *search_menu_labels[] = {"   Manufacturers File   ", "      Products File     ",
                                    " Return to Previous Menu", nullptr};

enum Main_choices : int16_t {
  choose_manufacturers,
  choose_products,
  choose_search,
  choose_about,
  choose_quit
};

// The exit routine: the application object takes the screen manager with
// it; without one, the screen manager alone gives the screen back. A file
// of the catalogue that could not be opened is named once the screen is
// back, where the line stays to be read and copied.
void exit_routine() {
  std::string failure;
  if (the_appl != nullptr) {
    Zorvik *application = the_appl;
    the_appl = nullptr;
    failure = application->database.failure;
    delete application;
  } else if (twin != nullptr) {
    Twin *manager = twin;
    twin = nullptr;
    delete manager;
  }
  if (!failure.empty())
    fprintf(stderr, "zorvik: %s\n", argument_printable(failure).c_str());
}

// The screen changed size, between two keys of whatever loop waits: the
// windows are placed again (lib/wind), then those as wide as the screen and
// the lists made again. A change that comes while this runs (a dialog it
// opens waits for a key) is taken up when it is done. While long work runs
// the lists, which read the catalogue the work is reading, wait for the
// call that comes before the next key.
void screen_resized(bool working) {
  static bool running = false, again = false;
  // A call from inside the loop below only leaves a note. The outer call then goes round once
  // more, so the work is not nested and the latest size is still taken up.
  if (running) {
    again = true;
    return;
  }
  running = true;
  do {
    again = false;
    // When the windows cannot be placed again the rest is skipped, but `running` is still cleared,
    // so that the next change is handled.
    if (wind_list_resize(wind_list) != 0)
      break;
    if (the_appl != nullptr)
      the_appl->title_fit();
    help_bar_fit();
    if (!working)
      layout_changed();
  } while (again);
  running = false;
}

void search_menu_run(Menu &main_menu, Menu &search_menu) {
  search_menu.display(5, -13, WIND_ROW_ABSOLUTE | WIND_COLUMN_RIGHT);
  int16_t choice = search_menu.wait(0);
  // Any result other than the two files counts as a return: the main menu stays up. For a search
  // both menus are hidden first, and app_run displays the main one again afterwards.
  if (choice == 0 || choice == 1) {
    search_menu.hide();
    main_menu.hide();
    if (choice == 0)
      the_appl->manuf_screen.search();
    else
      the_appl->product_screen.search();
  } else {
    search_menu.hide();
  }
}

} // namespace

int app_run(int argc, char **argv) {
  // show_usage does not return, so a refused command line gets no further and the screen is still
  // untouched.
  if (options_read(argc, argv, &program_options) == -1) {
    refused_option_report(program_options.refused);
    show_usage();
  }
  if (program_options.action == option_help)
    show_help();
  if (program_options.action == option_version)
    show_version();
  // The option wins over the environment, and the program's own folder is used when neither names
  // one. Only in that last case is a missing program folder fatal.
  if (program_options.catalogue == nullptr)
    program_options.catalogue = catalogue_from_environment();
  if (program_options.catalogue != nullptr)
    catalogue_directory_set(program_options.catalogue);
  else if (program_directory.empty())
    error.fatal("main: Unable to find the program's directory");
  program_options.color_mode = color_mode_wanted(program_options.color_mode);
  // The constructor has already set `twin` itself, since reports made during set-up need it.
  twin = new Twin(program_options.color_mode, program_options.special_mode);
  // Registered after the screen was taken over, so it runs before whatever
  // the platform registered there to give the terminal back.
  static bool exit_routine_set = false;
  // The static flag keeps repeated calls in one process from registering the routine twice; a
  // failed registration is tried again by the next call.
  if (!exit_routine_set && atexit(exit_routine) == 0)
    exit_routine_set = true;
  if (error.status == -1)
    error.fatal("Unable to create window manager");
  // No resize handler yet: the lists it would make again read files that are not open at this
  // point.
  keyboard_handlers_set(nullptr, mouse_event);
  keyboard_wait_hook_set(mouse_key_wait);
  // From here on reports appear in windows, which need the window list made above.
  error.use_window = 1;
  the_appl = new Zorvik;
  if (error.status == -1)
    error.fatal("main: Unable to create application");
  if (the_appl->open_files() == -1)
    error.fatal("main: Unable to open database files");
  keyboard_handlers_set(screen_resized, mouse_event);
  // Both menus are built once and then shown and hidden as needed. Failure shows in error.status,
  // as a constructor returns nothing.
  Menu main_menu(main_menu_labels, vertical_menu, nullptr);
  if (error.status == -1)
    error.fatal("main: Unable to create main menu");
  Menu search_menu(search_menu_labels, vertical_menu, nullptr);
  if (error.status == -1)
    error.fatal("main: Unable to create search menu");
  about_program();
  help_bar("                   ", 0);

  for (bool quit = false; !quit;) {
    // Displayed anew in each round, because the screens chosen below hide it first.
    main_menu.display(2, -1, WIND_ROW_ABSOLUTE | WIND_COLUMN_RIGHT);
    // Paired with the pop at the end of the round. Quitting sets a flag instead of leaving the
    // loop directly, so the pair stays balanced.
    help_bar_push();
    switch (main_menu.wait(1)) {
    case choose_manufacturers:
      main_menu.hide();
      the_appl->manuf_screen.loop();
      break;
    case choose_products:
      main_menu.hide();
      the_appl->product_screen.loop();
      break;
    case choose_search: search_menu_run(main_menu, search_menu); break;
    case choose_about: about_program(); break;
    // Takes in choose_quit and any result that is none of the choices.
    default: quit = true; break;
    }
    help_bar_pop();
  }
  // The menus are destroyed on return, while the window list still exists; the exit routine runs
  // later, when the caller ends the program.
  return 0;
}
