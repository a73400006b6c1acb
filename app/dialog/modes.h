// The two choices the command line makes for the screen manager: which
// colour scheme, and how output reaches the screen.
//
// The options record (app/shell/main.h) holds one of each, set by /M, /C, /S and
// /B; the screen manager (app/dialog/twin.h) takes both when it is built: the colour
// mode picks the scheme of app/dialog/syscolor.h, the output mode the driver through
// which the video state (lib/view.h) writes the screen. They live apart so
// that neither header needs the other.
#pragma once

#include <cstdint>

enum Color_modes : int16_t {
  color_automatic = 0,  // chosen from the monitor type
  color_monochrome = 1, // /M
  color_forced = 2,     // /C
};

enum Special_modes : int16_t {
  special_none = 0,     // direct writes to screen memory
  special_snowless = 1, // /S: snow-free CGA output
  special_bios = 2,     // /B: output through the BIOS
};
