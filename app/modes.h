// The two choices the command line makes for the screen manager: which
// colour scheme, and how output reaches the screen.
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
