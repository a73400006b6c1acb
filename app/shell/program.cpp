// The process entry: everything else is app_main, which tests call directly.
// Users run on the terminal; tests install the simulated PC instead.
#include "app/dialog/syscolor.h"
#include "app/shell/main.h"
#include "platform/term.h"

namespace {

// The terminal is driven as the colour mode the program will choose: the
// monochrome scheme (/M, or NO_COLOR) on a terminal without colours, so
// that it is shown with bold, reverse and underline as on a monochrome
// terminal, never in colours; /C in colour even under NO_COLOR.
uint8_t terminal_colours(int argc, char **argv) {
  Options options;
  if (options_read(argc, argv, &options) == -1)
    return TERM_COLOURS_DEFAULT;
  switch (color_mode_wanted(options.color_mode)) {
  case color_monochrome: return TERM_COLOURS_NONE;
  case color_forced: return TERM_COLOURS_TERMINAL;
  default: return TERM_COLOURS_DEFAULT;
  }
}

} // namespace

int main(int argc, char **argv) {
  pc_backend_install(term_backend());
  term_colours_set(terminal_colours(argc, argv));
  program_exit(app_main(argc, argv));
}
