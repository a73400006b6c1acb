/*
 * Fills the shared colour record by walking a table that pairs each field with its two values, and
 * separately settles which colour mode to ask for from the option and the environment.
 */
#include "app/dialog/syscolor.h"

#include <cstdlib>

#include "app/dialog/error.h"

// Zero-initialised as a static object, so until setup runs every colour is 0, black on black,
// while mode already equals monochrome_scheme.
Sys_color color;

namespace {

// The two columns of the scheme, field by field in the record's order after
// `mode`.
struct Scheme_row {
  int16_t Sys_color::*field;
  int16_t monochrome;
  int16_t colour;
};

// A field added to Sys_color needs a row here, or setup leaves it unchanged.
constexpr Scheme_row scheme_table[] = {
    {&Sys_color::backdrop_char, 0xC5, 0xB1}, // box-drawing cross / medium shade
    {&Sys_color::backdrop_fg, 7, 0},
    {&Sys_color::backdrop_bg, 0, 7},
    {&Sys_color::help_fg, 0, 0},
    {&Sys_color::help_bg, 7, 7},
    {&Sys_color::highlight, 15, 4},
    {&Sys_color::menu_fg, 15, 0},
    {&Sys_color::menu_bg, 0, 7},
    {&Sys_color::menu_bar_fg, 0, 0},
    {&Sys_color::menu_bar_bg, 7, 2},
    {&Sys_color::error_fg, 15, 4},
    {&Sys_color::error_bg, 0, 7},
    {&Sys_color::dialog_fg, 15, 1},
    {&Sys_color::dialog_bg, 0, 7},
    {&Sys_color::title_fg, 0, 0},
    {&Sys_color::title_bg, 7, 3},
    {&Sys_color::message_fg, 15, 1},
    {&Sys_color::message_bg, 0, 7},
    {&Sys_color::list_fg, 15, 14},
    {&Sys_color::list_bg, 0, 1},
    {&Sys_color::list_bar_fg, 0, 0},
    {&Sys_color::list_bar_bg, 7, 7},
    {&Sys_color::form_fg, 15, 14},
    {&Sys_color::form_bg, 0, 1},
    {&Sys_color::value_fg, 0, 0},
    {&Sys_color::value_bg, 7, 7},
};

} // namespace

int16_t Sys_color::setup(int16_t scheme) {
  mode = scheme;
  if (scheme != monochrome_scheme && scheme != color_scheme) {
    error.warn("Sys_colors::Sys_colors: Unkonw mode");
    return -1;
  }
  // For highlight, this stores 4 under color_scheme and 15 under monochrome_scheme.
  for (const Scheme_row &row : scheme_table)
    this->*row.field = scheme == color_scheme ? row.colour : row.monochrome;
  return 0;
}

Color_modes color_mode_wanted(Color_modes asked) {
  const char *no_color = getenv("NO_COLOR");
  // Only an automatic request yields to NO_COLOR: an explicit choice of colour stands even with
  // NO_COLOR=1.
  if (asked == color_automatic && no_color != nullptr && no_color[0] != '\0')
    return color_monochrome;
  return asked;
}
