// The video state on the simulated PC.
// Suite: ViewVideoState (test names begin with their topic) - ViewState (the
// packed cursor word, reading the BIOS state), ViewDetect (display
// combination and EGA switch tables, MDA against Hercules), ViewEnter and
// ViewExit (taking the screen over and giving it back, graphics-mode start,
// refusal), ViewFormat (the rows table), ViewOwners (the per-byte owner rule
// for every write, overwrite, read and assign), ViewScroll, ViewDriver (one
// call per changed rectangle, the two drivers), ViewBackdrop, ViewCursor (the
// scaling table, hiding under other windows), ViewBounds (rectangles that
// reach past the screen).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lib/cell.h"
#include "lib/view.h"
#include "platform/simpc.h"

namespace {

// The fields stand in the order of a driver's arguments, so a call can be stored and compared
// directly. The defaulted comparison is what EXPECT_EQ uses.
struct Rectangle {
  uint16_t row, column, height, width;
  bool operator==(const Rectangle &) const = default;
};

// A driver is a plain function without room for context, so its calls are collected in a global.
// enter() empties it, and tests clear it again after their own preparations.
std::vector<Rectangle> driver_calls;

// Notes the rectangle but copies nothing to the display. Under this driver a write is visible in
// the shadow screen alone, which lets the tests tell the two apart.
void recording_driver(View *, uint16_t row, uint16_t column, uint16_t height, uint16_t width) {
  driver_calls.push_back({row, column, height, width});
}

class ViewVideoState : public ::testing::Test {
protected:
  View *view = nullptr;

  // Clears the recorded BIOS and driver calls after view_enter, so that a test counts just the
  // calls of its own operations. The ASSERT leaves this helper but not the test that called it.
  void enter(const Simpc_config &config = Simpc_config()) {
    simpc_install(config);
    view = view_enter();
    ASSERT_NE(view, nullptr);
    simpc_calls_clear();
    driver_calls.clear();
  }
  void leave() {
    view_exit(view);
    // Cleared because TearDown() calls view_exit as well; it then gets a null pointer, which it
    // must accept.
    view = nullptr;
  }
  void TearDown() override {
    // Has to come before simpc_reset, since view_exit gives the screen back through the simulated
    // PC.
    view_exit(view);
    simpc_reset();
  }
  // Gives the character and attribute bytes of one cell to their owners.
  void own(uint16_t row, uint16_t column, uint8_t character_owner, uint8_t attribute_owner) {
    // The order matters: view_assign_cell gives both bytes of the cell to one owner, then
    // view_assign_attribute changes the attribute byte alone. The reverse order would lose
    // attribute_owner. Both are forced, so it makes no difference who held the cell.
    view_assign_cell(view, 0, character_owner, 1, row, column, 1, 1);
    view_assign_attribute(view, 0, attribute_owner, 1, row, column, 1, 1);
  }
  uint8_t character_owner(uint16_t row, uint16_t column) {
    // The map has one owner byte for each byte of the screen, character first and attribute after
    // it. On 80 columns cell (1, 1) has its owners at (80 + 1) * 2 = 162 and 163.
    return view->owners[(row * view->current.columns + column) * 2];
  }
  uint8_t attribute_owner(uint16_t row, uint16_t column) {
    return view->owners[(row * view->current.columns + column) * 2 + 1];
  }
  // A cell where the library writes: the display, or the shadow screen.
  Simpc_cell written(unsigned row, unsigned column) {
    // current.video is the address the library writes to. Under a driver this is the shadow, so
    // tests with recording_driver must read here and not through simpc_cell, which shows the
    // display.
    const uint8_t *cell = view->current.video + (row * view->current.columns + column) * 2;
    return {cell[0], cell[1]};
  }
  std::string written_text(unsigned row, unsigned column, unsigned width) {
    std::string text;
    for (unsigned x = column; x < column + width; ++x)
      text += static_cast<char>(written(row, x).character);
    return text;
  }
};

Simpc_config config_of(Simpc_adapter adapter) {
  Simpc_config config;
  config.adapter = adapter;
  return config;
}

// ViewState

TEST_F(ViewVideoState, ViewStatePackedCursorWord) {
  Screen_state state;
  // Clears the unused bits of the packed word too; otherwise the comparison of the whole word
  // would depend on what was in memory.
  std::memset(&state, 0, sizeof state);
  state.cursor_start = 0x21;
  state.cursor_end = 0x3F;
  state.cursor_visible = 1;
  state.cursor_emulation = 1;
  uint16_t word;
  // The packed word starts two bytes after cursor_column. From the low end it holds six bits of
  // start, six bits of end, the visible bit 12 and the emulation bit 13: 0x21 + 0xFC0 + 0x1000 +
  // 0x2000 = 0x3FE1. Copying the bytes avoids reading them through a pointer of the wrong type.
  std::memcpy(&word, reinterpret_cast<const uint8_t *>(&state.cursor_column) + 2, sizeof word);
  EXPECT_EQ(word, 0x21 | (0x3F << 6) | (1 << 12) | (1 << 13));
}

TEST_F(ViewVideoState, ViewStateReadsTheBios) {
  Simpc_config config;
  config.page = 1;
  config.rows = 43;
  config.columns = 132;
  // The last cell of a 43 x 132 screen, so a size or position cut short anywhere would be noticed.
  config.cursor_row = 42;
  config.cursor_column = 131;
  config.cursor_start = 0x20 | 5; // hidden
  config.cursor_end = 7;
  config.video_control = 1;
  simpc_install(config);
  Screen_state state{};
  view_state(&state);
  EXPECT_EQ(state.mode, 3);
  EXPECT_EQ(state.rows, 43);
  EXPECT_EQ(state.columns, 132);
  EXPECT_EQ(state.page, 1);
  EXPECT_EQ(state.cursor_row, 42);
  EXPECT_EQ(state.cursor_column, 131);
  // The start line is kept as the BIOS gives it, with the hide bit 0x20 still in it;
  // cursor_visible is worked out from that bit and is 0 here.
  EXPECT_EQ(state.cursor_start, 0x25);
  EXPECT_EQ(state.cursor_end, 7);
  EXPECT_EQ(state.cursor_visible, 0);
  EXPECT_EQ(state.cursor_emulation, 1);
  EXPECT_EQ(state.video, simpc_video());

  // Service 0 sets the mode. Bit 7 of the mode number (0x80) asks the BIOS not to clear the
  // memory, and view_state has to strip it to report 7.
  Pc_registers mode{pc_word(0, 0x87), 0, 0, 0}; // mode 7, memory kept
  pc_video(&mode);
  pc_poke_byte(PC_SEGMENT_BDA, PC_BDA_ROWS_MINUS_ONE, 0); // an old BIOS
  view_state(&state);
  EXPECT_EQ(state.mode, 7); // without the no-clear bit
  // A stored 0 would mean one row. It is taken as a BIOS that does not keep the value, and 25 is
  // assumed.
  EXPECT_EQ(state.rows, 25);
  EXPECT_EQ(state.video, pc_memory(PC_SEGMENT_MONO, 0, 4000));
  // 255 plus one would be 256 rows, which is held down to 255.
  pc_poke_byte(PC_SEGMENT_BDA, PC_BDA_ROWS_MINUS_ONE, 255);
  view_state(&state);
  EXPECT_EQ(state.rows, 255); // the cursor row is a byte
}

// ViewDetect

TEST_F(ViewVideoState, ViewDetectTables) {
  // A combination code from the BIOS settles the answer, so the VGA cases carry switch value 9
  // without effect. Where the code is 0, as on the EGA, the switches and the current mode decide:
  // switches 9 mean an EGA on a colour display, but in mode 7 the active screen must be the
  // monochrome adapter beside it, so 1 and 1 are expected.
  struct Case {
    const char *name;
    Simpc_adapter adapter;
    uint8_t combination;
    uint8_t switches;
    uint8_t mode;
    uint16_t expected_adapter, expected_display;
  };
  const Case cases[] = {
      {"VGA colour", SIMPC_VGA, 8, 9, 3, 6, 4},
      {"VGA mono", SIMPC_VGA, 7, 9, 7, 6, 3},
      {"MCGA colour", SIMPC_MCGA, 12, 0, 3, 4, 4},
      {"MCGA digital", SIMPC_MCGA, 10, 0, 3, 4, 2},
      {"combination PGA", SIMPC_VGA, 6, 9, 3, 5, 2},
      {"combination EGA mono", SIMPC_VGA, 5, 9, 7, 3, 1},
      {"combination 3 unused", SIMPC_VGA, 3, 9, 3, 0, 0},
      {"combination 13", SIMPC_VGA, 13, 9, 3, 0, 0},
      {"combination 200", SIMPC_VGA, 200, 9, 3, 0, 0},
      {"EGA colour", SIMPC_EGA, 0, 9, 3, 3, 2},
      {"EGA colour switch 0", SIMPC_EGA, 0, 0, 3, 3, 2},
      {"EGA mono", SIMPC_EGA, 0, 10, 7, 3, 1},
      {"EGA mono switch 4", SIMPC_EGA, 0, 4, 7, 3, 1},
      {"EGA colour, MDA active", SIMPC_EGA, 0, 9, 7, 1, 1},
      {"EGA mono, CGA active", SIMPC_EGA, 0, 5, 3, 2, 2},
      {"EGA switch 12", SIMPC_EGA, 0, 12, 3, 2, 2},
      {"CGA", SIMPC_CGA, 0, 0, 3, 2, 2},
      {"MDA", SIMPC_MDA, 0, 0, 7, 1, 1},
      {"Hercules", SIMPC_HERCULES, 0, 0, 7, 7, 1},
      {"Hercules Plus", SIMPC_HERCULES_PLUS, 0, 0, 7, 8, 1},
      {"Hercules InColor", SIMPC_HERCULES_INCOLOR, 0, 0, 7, 9, 1},
  };
  for (const Case &c : cases) {
    Simpc_config config;
    config.adapter = c.adapter;
    config.combination = c.combination;
    config.ega_switches = c.switches;
    config.mode = c.mode;
    simpc_install(config);
    // 99 is no valid answer, so a value that view_detect left alone would be seen.
    uint16_t adapter = 99, display = 99;
    // The call succeeds even for codes it has no meaning for; these show as adapter 0 and display
    // 0, not as -1.
    EXPECT_EQ(view_detect(&adapter, &display), 0) << c.name;
    EXPECT_EQ(adapter, c.expected_adapter) << c.name;
    EXPECT_EQ(display, c.expected_display) << c.name;
  }
}

TEST_F(ViewVideoState, ViewDetectUnknownPortAndMdaProbe) {
  simpc_install(config_of(SIMPC_CGA));
  // The port is a word with its low byte first, so this makes 0x0200. It is neither the monochrome
  // port 0x3B4 nor the colour port 0x3D4, and view_detect returns -1 with both results set to 0.
  pc_poke_byte(PC_SEGMENT_BDA, PC_BDA_CRT_PORT, 0x00);
  pc_poke_byte(PC_SEGMENT_BDA, PC_BDA_CRT_PORT + 1, 0x02);
  uint16_t adapter = 99, display = 99;
  EXPECT_EQ(view_detect(&adapter, &display), -1);
  EXPECT_EQ(adapter, 0);
  EXPECT_EQ(display, 0);

  Simpc_config mda = config_of(SIMPC_MDA);
  mda.mode = 7;
  simpc_install(mda);
  view_detect(&adapter, &display);
  EXPECT_EQ(adapter, 1);
  // A Hercules card is recognised by a status bit that changes while it is watched. On an MDA it
  // never changes, so the loop needs a limit: one first reading and 8000 more.
  EXPECT_EQ(simpc_port_reads(PC_PORT_MONO_STATUS), 8001u); // gave up after 8000 more
}

// ViewEnterExit

TEST_F(ViewVideoState, ViewEnterSavesAndExitRestores) {
  Simpc_config config;
  config.page = 1;
  config.cursor_row = 10;
  config.cursor_column = 20;
  config.cursor_start = 13;
  config.cursor_end = 14;
  simpc_install(config);
  simpc_fill('s', 0x1E);
  // A different last cell shows that the whole page is saved, up to byte offset (25 * 80 - 1) * 2
  // = 3998.
  simpc_cell_set(24, 79, 'z', 0x4F);
  view = view_enter();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(simpc_is_open());
  EXPECT_EQ(view_validate(view), 0);
  EXPECT_EQ(view->saved_screen[0], 's');
  EXPECT_EQ(view->saved_screen[(25 * 80 - 1) * 2], 'z');
  EXPECT_EQ(view->backdrop_character, -1);
  EXPECT_EQ(view->current.cursor_owner, 0);
  EXPECT_EQ(pc_peek_byte(PC_SEGMENT_BDA, PC_BDA_VIDEO_CONTROL) & 1, 1); // emulation off

  // The rest of the test runs under a driver, so view_exit also has to cope with a shadow screen
  // in use.
  ASSERT_EQ(view_driver_install(view, view_snowless_cga_driver), 0);
  // Destroys all that was on the screen, and the next lines move the cursor. Without this a
  // restore that did nothing would pass.
  view_write_character(view, 0, 1, 0, 0, 25, 80, 'w', 0x70);
  EXPECT_EQ(simpc_cell(24, 79).character, 'w');
  view_cursor_move(view, 0, 1, 3, 4);
  leave();
  EXPECT_FALSE(simpc_is_open());
  EXPECT_EQ(simpc_close_count(), 1u);
  EXPECT_EQ(simpc_page(), 1);
  EXPECT_EQ(simpc_cell(0, 0).character, 's');
  EXPECT_EQ(simpc_cell(0, 0).attribute, 0x1E);
  EXPECT_EQ(simpc_cell(24, 79).character, 'z');
  // Service 3 returns the position in DX (row high, column low) and the shape in CX. It is asked
  // for page 1, the page that was active at the start.
  Pc_registers cursor{pc_word(3, 0), pc_word(1, 0), 0, 0};
  pc_video(&cursor);
  EXPECT_EQ(cursor.dx, pc_word(10, 20));
  EXPECT_EQ(cursor.cx, pc_word(13, 14));
  // The bit was 0 before view_enter set it, so it must be 0 again. The next test starts with it
  // set and expects it to stay, so view_exit has to put back the old value and not simply clear
  // it.
  EXPECT_EQ(pc_peek_byte(PC_SEGMENT_BDA, PC_BDA_VIDEO_CONTROL) & 1, 0); // as it was
}

TEST_F(ViewVideoState, ViewExitKeepsEmulationBitThatWasSet) {
  Simpc_config config;
  config.video_control = 1;
  enter(config);
  leave();
  EXPECT_EQ(pc_peek_byte(PC_SEGMENT_BDA, PC_BDA_VIDEO_CONTROL) & 1, 1);
}

TEST_F(ViewVideoState, ViewEnterRefusedLeavesTheScreen) {
  Simpc_config config;
  config.open_fails = true;
  simpc_install(config);
  // The refusal must come before the first BIOS call: no call is recorded and the control byte is
  // unchanged, so there is nothing to undo.
  EXPECT_EQ(view_enter(), nullptr);
  EXPECT_TRUE(simpc_calls().empty());
  EXPECT_EQ(pc_peek_byte(PC_SEGMENT_BDA, PC_BDA_VIDEO_CONTROL), 0);
}

TEST_F(ViewVideoState, ViewEnterGraphicsStart) {
  // From a graphics mode view_enter switches to a text mode, 3 on the colour adapters and 7 on the
  // monochrome ones. The last two cases already start in text, 132 and 40 columns wide, and must
  // be left in it.
  struct Case {
    Simpc_adapter adapter;
    uint8_t start_mode;
    uint8_t text_mode; // 0: no switch, the start is a text mode
    uint8_t columns;
  };
  const Case cases[] = {
      {SIMPC_VGA, 0x12, 3, 80}, {SIMPC_CGA, 0x06, 3, 80},           {SIMPC_EGA, 0x10, 3, 80},
      {SIMPC_MDA, 0x06, 7, 80}, {SIMPC_HERCULES_PLUS, 0x05, 7, 80}, {SIMPC_VGA, 0x54, 0, 132},
      {SIMPC_VGA, 0x01, 0, 40},
  };
  for (const Case &c : cases) {
    Simpc_config config = config_of(c.adapter);
    config.mode = c.start_mode;
    config.columns = c.columns;
    simpc_install(config);
    view = view_enter();
    ASSERT_NE(view, nullptr);
    if (c.text_mode) {
      EXPECT_EQ(simpc_mode(), c.text_mode) << int(c.start_mode);
      EXPECT_EQ(view->current.mode, c.text_mode);
      // A graphics screen has no text cells to keep, so saved_screen stays null and code that uses
      // it must allow for that.
      EXPECT_EQ(view->saved_screen, nullptr);
      // -1 asks for the saved screen as backdrop. As there is none, blanks in the given colours
      // are used: foreground 7 on background 1 gives 0x17.
      view_backdrop_select(view, -1, 7, 1);
      EXPECT_EQ(view->backdrop_character, ' '); // nothing saved to show
      EXPECT_EQ(simpc_cell(5, 5).attribute, 0x17);
    } else {
      EXPECT_EQ(simpc_calls_of(0x00).size(), 0u) << int(c.start_mode);
      EXPECT_NE(view->saved_screen, nullptr);
    }
    leave();
    // The starting mode comes back in either case, whether or not it was changed.
    EXPECT_EQ(simpc_mode(), c.start_mode);
  }
}

// ViewFormat

TEST_F(ViewVideoState, ViewFormatRowsTable) {
  // The row count is scan lines divided by font height. Selector 0, 1 or 2 gives 200, 350 or 400
  // lines, and fonts 0x14, 0x11 and 0x12 are 16, 14 and 8 lines high. So 43 rows are 350 / 8 and
  // 28 rows are 400 / 14, rounded down.
  struct Case {
    uint16_t rows;
    uint8_t scan_lines_al;
    uint8_t font_al;
  };
  const Case cases[] = {{12, 0, 0x14}, {14, 0, 0x11}, {21, 1, 0x14}, {25, 2, 0x14},
                        {28, 2, 0x11}, {43, 1, 0x12}, {50, 2, 0x12}};
  for (const Case &c : cases) {
    enter();
    // Gives a cell away first, so that the later check can see view_format clear the owner map.
    own(0, 0, 4, 4);
    ASSERT_EQ(view_format(view, c.rows), 0) << c.rows;
    std::vector<Simpc_call> ega = simpc_calls_of(0x12);
    ASSERT_EQ(ega.size(), 1u);
    EXPECT_EQ(ega[0].in.bx & 0xFF, 0x30);
    EXPECT_EQ(ega[0].in.ax & 0xFF, c.scan_lines_al);
    std::vector<Simpc_call> font = simpc_calls_of(0x11);
    ASSERT_EQ(font.size(), 1u);
    EXPECT_EQ(font[0].in.ax & 0xFF, c.font_al);
    EXPECT_EQ(view->current.rows, c.rows);
    EXPECT_EQ(simpc_rows(), c.rows);
    EXPECT_EQ(character_owner(0, 0), 0); // everything is the backdrop's
    // Writes to the last cell as owner 0 without force. This works only if the map has grown to
    // the new row count and belongs to the backdrop throughout.
    view_write_character(view, 0, 0, c.rows - 1, 79, 1, 1, '#', 0x07);
    EXPECT_EQ(simpc_cell(c.rows - 1, 79).character, '#');

    simpc_calls_clear();
    leave();
    const std::vector<Simpc_call> &calls = simpc_calls();
    ASSERT_GE(calls.size(), 2u);
    // The scan line choice takes effect at the next mode set, so it has to come first. In the
    // other order the screen would return to mode 3 with the line count of the special format.
    EXPECT_EQ(calls[0].in.ax, pc_word(0x12, 2)); // 400 lines first
    EXPECT_EQ(calls[0].in.bx & 0xFF, 0x30);
    EXPECT_EQ(calls[1].in.ax, pc_word(0x00, 3)); // then the mode
    EXPECT_EQ(simpc_rows(), 25u);
  }
}

TEST_F(ViewVideoState, ViewFormatRefusals) {
  enter(config_of(SIMPC_EGA));
  // On an EGA even 25 rows are refused, though that is the size it has already.
  EXPECT_EQ(view_format(view, 25), -1);
  leave();
  enter();
  // 30 is not in the table of row counts. The refusal comes before any BIOS call, so the display
  // is unchanged and no format change is recorded in the flags.
  EXPECT_EQ(view_format(view, 30), -1);
  EXPECT_TRUE(simpc_calls().empty());
  EXPECT_EQ(view->flags & VIEW_FORMAT_CHANGED, 0);
}

TEST_F(ViewVideoState, ViewFormatUnderDriverGetsNewShadow) {
  enter();
  ASSERT_EQ(view_driver_install(view, recording_driver), 0);
  ASSERT_EQ(view_format(view, 50), 0);
  EXPECT_EQ(view->current.video, view->shadow);
  view_write_character(view, 0, 1, 49, 0, 1, 80, 'x', 0x07);
  // Byte 49 * 80 * 2 = 7840 lies well past the 4000 bytes of a 25-row shadow, so the old one could
  // not have been kept.
  EXPECT_EQ(view->shadow[(49 * 80) * 2], 'x');
  EXPECT_EQ(view->screen, simpc_video());
}

// ViewOwners

TEST_F(ViewVideoState, ViewOwnersPerByteForEveryWrite) {
  // Cell (1, 1) holds 'A' in 07h; its character belongs to window 3, its
  // attribute to window 5 (a shadow falling on window 3).
  static const uint8_t cell[2] = {'B', 0x4E};
  // Each operation is tried by each writer on the same cell. Foreground and background writes
  // change one digit of 07h: foreground 0x1E uses its low digit and gives 0x0E, background 0x04
  // gives 0x47.
  struct Case {
    const char *name;
    std::function<void(View *, uint8_t owner, uint8_t force)> write;
    bool writes_character;
    uint8_t attribute; // what the operation makes of attribute 07h
    bool gives_owner;  // written bytes go to owner 9
  };
  const Case cases[] = {
      {"buffer",
       [](View *v, uint8_t o, uint8_t f) { view_write_buffer(v, o, f, 1, 1, 1, 1, cell, 0); }, true,
       0x4E, false},
      {"string",
       [](View *v, uint8_t o, uint8_t f) { view_write_string(v, o, f, 1, 1, 1, 1, "B", 0x4E); },
       true, 0x4E, false},
      {"character",
       [](View *v, uint8_t o, uint8_t f) { view_write_character(v, o, f, 1, 1, 1, 1, 'B', 0x4E); },
       true, 0x4E, false},
      {"attribute",
       [](View *v, uint8_t o, uint8_t f) { view_write_attribute(v, o, f, 1, 1, 1, 1, 0x4E); },
       false, 0x4E, false},
      {"foreground",
       [](View *v, uint8_t o, uint8_t f) { view_write_foreground(v, o, f, 1, 1, 1, 1, 0x1E); },
       false, 0x0E, false},
      {"background",
       [](View *v, uint8_t o, uint8_t f) { view_write_background(v, o, f, 1, 1, 1, 1, 0x04); },
       false, 0x47, false},
      {"overwrite buffer",
       [](View *v, uint8_t o, uint8_t f) {
         view_overwrite_buffer(v, o, 9, f, 1, 1, 1, 1, cell, 0);
       },
       true, 0x4E, true},
      {"overwrite attribute",
       [](View *v, uint8_t o, uint8_t f) {
         view_overwrite_attribute(v, o, 9, f, 1, 1, 1, 1, 0x4E);
       },
       false, 0x4E, true},
  };
  struct Writer {
    uint8_t owner, force;
    bool character_owned, attribute_owned;
  };
  // Owner 5 holds the attribute, 3 the character and 0 neither byte. Owner 7 holds nothing either,
  // but force lets it write both.
  const Writer writers[] = {
      {5, 0, false, true}, {3, 0, true, false}, {0, 0, false, false}, {7, 1, true, true}};
  for (const Case &c : cases) {
    for (const Writer &w : writers) {
      enter();
      view_write_character(view, 0, 1, 1, 1, 1, 1, 'A', 0x07);
      own(1, 1, 3, 5);
      c.write(view, w.owner, w.force);
      // Two conditions must meet for the character to change: the operation writes characters at
      // all, and this writer may write that byte. The attribute needs the second alone, since all
      // the operations write it.
      bool character = c.writes_character && w.character_owned;
      bool attribute = w.attribute_owned;
      SCOPED_TRACE(std::string(c.name) + " as " + std::to_string(w.owner) +
                   (w.force ? " forced" : ""));
      EXPECT_EQ(simpc_cell(1, 1).character, character ? 'B' : 'A');
      EXPECT_EQ(simpc_cell(1, 1).attribute, attribute ? c.attribute : 0x07);
      EXPECT_EQ(simpc_cell(1, 2).character, ' '); // neighbours untouched
      EXPECT_EQ(simpc_cell(1, 0).attribute, 0x07);
      // Ownership passes byte by byte along with the write. A byte the writer could not change
      // also keeps its owner, so an overwrite can leave the two halves of a cell with different
      // windows.
      EXPECT_EQ(character_owner(1, 1), c.gives_owner && character ? 9 : 3);
      EXPECT_EQ(attribute_owner(1, 1), c.gives_owner && attribute ? 9 : 5);
      leave();
    }
  }
}

TEST_F(ViewVideoState, ViewOwnersReadLeavesUnownedBytes) {
  enter();
  view_write_string(view, 0, 1, 0, 0, 1, 3, "abc", 0x1F);
  own(0, 0, 2, 2);
  own(0, 1, 2, 6);
  own(0, 2, 6, 2);
  struct Case {
    uint8_t owner, force;
    const char *expected; // the three cells, character then attribute; '.' = left
  };
  // The strings are split because a hex escape takes all the hex digits that follow it: "\x1fb"
  // would be read as one character. Owner 2 gets both bytes of the first cell, the character of
  // the second and the attribute of the third.
  const Case cases[] = {
      {2, 0,
       "a\x1f"
       "b."
       ".\x1f"},
      {6, 0,
       ".."
       ".\x1f"
       "c."},
      {9, 0, "......"},
      {9, 1,
       "a\x1f"
       "b\x1f"
       "c\x1f"},
  };
  for (const Case &c : cases) {
    // Room for three cells and the one skipped after them. The dots show which bytes
    // view_read_buffer left alone.
    uint8_t buffer[2 * 4];
    std::memset(buffer, '.', sizeof buffer);
    view_read_buffer(view, c.owner, c.force, 0, 0, 1, 3, buffer, 1);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(buffer[i], static_cast<uint8_t>(c.expected[i])) << int(c.owner) << " byte " << i;
    EXPECT_EQ(buffer[6], '.'); // the skipped cell
  }
}

TEST_F(ViewVideoState, ViewOwnersLongRowsWithMixedOwners) {
  // 3 rows of 37 cells: long enough for the wide copy and a ragged tail;
  // byte n of the rectangle belongs to owner 2 when n % 3 == 0.
  enter();
  // A row is 74 bytes, which is no multiple of 16. Ownership repeats every 3 bytes, so it never
  // falls into step with blocks of 2, 4, 8 or 16 bytes and a mask applied at the wrong offset
  // shows up.
  const uint16_t height = 3, width = 37;
  for (uint16_t y = 0; y < height; ++y)
    for (uint16_t x = 0; x < width; ++x)
      own(4 + y, 7 + x, (x * 2) % 3 == 0 ? 2 : 1, (x * 2 + 1) % 3 == 0 ? 2 : 1);
  std::vector<uint8_t> cells(height * width * 2);
  // The values run from 0x80 to 0xE3, so none equals the '-', the 0x07 or the 0xEE used as
  // markers.
  for (size_t i = 0; i < cells.size(); ++i)
    cells[i] = static_cast<uint8_t>(0x80 + i % 100);
  view_write_character(view, 0, 1, 4, 7, height, width, '-', 0x07);
  view_write_buffer(view, 2, 0, 4, 7, height, width, cells.data(), 0);
  std::vector<uint8_t> back(cells.size(), 0xEE);
  // Reads as owner 1 after owner 2 has written. The bytes it receives must be the old ones, and
  // the bytes of owner 2 must stay 0xEE in the buffer.
  view_read_buffer(view, 1, 0, 4, 7, height, width, back.data(), 0);
  for (uint16_t y = 0; y < height; ++y)
    for (size_t n = 0; n < width * 2u; ++n) {
      size_t i = y * width * 2 + n;
      // The address of byte n in row y of the rectangle, whose top left cell is (4, 7) on an
      // 80-column screen.
      const uint8_t *screen = view->current.video + ((4 + y) * 80 + 7) * 2 + n;
      bool two = n % 3 == 0;
      uint8_t before = n % 2 ? 0x07 : '-';
      EXPECT_EQ(*screen, two ? cells[i] : before) << y << " " << n;
      EXPECT_EQ(back[i], two ? 0xEE : before) << y << " " << n;
    }
  // Columns 6 and 44 are the neighbours of the rectangle, which ends at 7 + 37 - 1 = 43. A wide
  // copy that ran past its row would spoil them.
  EXPECT_EQ(simpc_cell(4, 6).character, ' ');
  EXPECT_EQ(simpc_cell(4, 44).character, ' ');
}

TEST_F(ViewVideoState, ViewOwnersReadAndWriteWithSkip) {
  enter();
  // a 2x2 rectangle from a 3-cell-wide buffer: skip 1
  const uint8_t cells[] = {'a', 1, 'b', 2, 'x', 9, 'c', 3, 'd', 4, 'y', 9};
  // The skip counts cells, not bytes: a buffer row is (2 + 1) * 2 = 6 bytes long, so the second
  // row starts at byte 6 with 'c' and the 'x' and 'y' cells are passed over.
  view_write_buffer(view, 0, 0, 5, 5, 2, 2, cells, 1);
  EXPECT_EQ(simpc_text(5, 5, 3), "ab ");
  EXPECT_EQ(simpc_text(6, 5, 3), "cd ");
  uint8_t back[12] = {};
  view_read_buffer(view, 0, 1, 5, 5, 2, 2, back, 1);
  EXPECT_EQ(back[6], 'c');
  EXPECT_EQ(back[10], 0); // skipped
}

TEST_F(ViewVideoState, ViewOwnersAssignTouchesOnlyTheMap) {
  enter();
  // Installed so that an unwanted screen update would be recorded; changing owners must not draw.
  ASSERT_EQ(view_driver_install(view, recording_driver), 0);
  own(2, 2, 3, 5);
  // Without force just the bytes held by the old owner change hands. Owner 3 has the character, so
  // the attribute stays with 5 although a whole cell was named.
  view_assign_cell(view, 3, 8, 0, 2, 2, 1, 1);
  EXPECT_EQ(character_owner(2, 2), 8);
  EXPECT_EQ(attribute_owner(2, 2), 5);
  view_assign_attribute(view, 5, 8, 0, 2, 2, 1, 1);
  EXPECT_EQ(attribute_owner(2, 2), 8);
  view_assign_cell(view, 1, 0, 0, 2, 2, 1, 1); // owner 1 holds nothing there
  EXPECT_EQ(character_owner(2, 2), 8);
  // With force the old owner is not looked at, and both bytes go to the backdrop.
  view_assign_cell(view, 1, 0, 1, 2, 2, 1, 1);
  EXPECT_EQ(character_owner(2, 2), 0);
  EXPECT_EQ(attribute_owner(2, 2), 0);
  EXPECT_TRUE(driver_calls.empty());
}

// ViewScroll

TEST_F(ViewVideoState, ViewScrollDirectionsAndCounts) {
  struct Case {
    const char *name;
    void (*scroll)(View *, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint8_t);
    uint16_t count;
    const char *rows[3]; // the 3x3 rectangle afterwards
  };
  // A count of 0 clears the rectangle, and so does a count equal to its size. "right 2" moves the
  // first column two places, so "abc" becomes "  a".
  const Case cases[] = {
      {"up 1", view_scroll_up, 1, {"def", "ghi", "   "}},
      {"up 2", view_scroll_up, 2, {"ghi", "   ", "   "}},
      {"up 0", view_scroll_up, 0, {"   ", "   ", "   "}},
      {"up full", view_scroll_up, 3, {"   ", "   ", "   "}},
      {"down 1", view_scroll_down, 1, {"   ", "abc", "def"}},
      {"down 0", view_scroll_down, 0, {"   ", "   ", "   "}},
      {"down full", view_scroll_down, 3, {"   ", "   ", "   "}},
      {"left 1", view_scroll_left, 1, {"bc ", "ef ", "hi "}},
      {"left 0", view_scroll_left, 0, {"   ", "   ", "   "}},
      {"right 2", view_scroll_right, 2, {"  a", "  d", "  g"}},
      {"right 1", view_scroll_right, 1, {" ab", " de", " gh"}},
      {"right full", view_scroll_right, 3, {"   ", "   ", "   "}},
  };
  for (const Case &c : cases) {
    enter();
    ASSERT_EQ(view_driver_install(view, recording_driver), 0);
    view_write_character(view, 0, 1, 0, 0, 5, 5, '*', 0x07);
    // The string fills the rectangle row by row: "abc", "def", "ghi". It sits inside a 5 x 5 field
    // of asterisks that must survive on all sides.
    view_write_string(view, 0, 1, 1, 1, 3, 3, "abcdefghi", 0x1F);
    own(1, 1, 4, 4);
    driver_calls.clear();
    // The scroll functions take no owner: the caller has to know that the rectangle is its own to
    // move.
    c.scroll(view, 1, 1, 3, 3, c.count, 0x70);
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(written_text(1 + y, 1, 3), c.rows[y]) << c.name << " row " << y;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x)
        if (written(1 + y, 1 + x).character == ' ') {
          EXPECT_EQ(written(1 + y, 1 + x).attribute, 0x70) << c.name;
        }
    EXPECT_EQ(written_text(0, 0, 5), "*****") << c.name; // the frame stays
    EXPECT_EQ(written_text(4, 0, 5), "*****") << c.name;
    EXPECT_EQ(written(2, 0).character, '*') << c.name;
    EXPECT_EQ(written(2, 4).character, '*') << c.name;
    EXPECT_EQ(character_owner(1, 1), 4) << c.name; // owners do not move
    EXPECT_EQ(character_owner(2, 1), 0) << c.name;
    // One call covers the whole rectangle, moved and cleared cells together, so a driver never
    // draws a half-finished scroll.
    ASSERT_EQ(driver_calls.size(), 1u) << c.name;
    EXPECT_EQ(driver_calls[0], (Rectangle{1, 1, 3, 3})) << c.name;
    leave();
  }
}

// ViewDriver

TEST_F(ViewVideoState, ViewDriverOneCallPerChangedRectangle) {
  // Static, so that the lambdas can use it without capturing it. read_back is a local and has to
  // be captured by reference.
  static const uint8_t cells[2 * 6] = {};
  uint8_t read_back[2 * 6];
  struct Case {
    const char *name;
    std::function<void(View *)> operation;
    bool calls_driver;
  };
  const Case cases[] = {
      {"write buffer", [](View *v) { view_write_buffer(v, 0, 0, 2, 3, 2, 3, cells, 0); }, true},
      {"write buffer forced", [](View *v) { view_write_buffer(v, 1, 1, 2, 3, 2, 3, cells, 0); },
       true},
      {"write string", [](View *v) { view_write_string(v, 0, 0, 2, 3, 2, 3, "abcdef", 7); }, true},
      {"write character", [](View *v) { view_write_character(v, 0, 0, 2, 3, 2, 3, 'x', 7); }, true},
      {"write attribute", [](View *v) { view_write_attribute(v, 0, 0, 2, 3, 2, 3, 7); }, true},
      {"write foreground", [](View *v) { view_write_foreground(v, 0, 0, 2, 3, 2, 3, 7); }, true},
      {"write background", [](View *v) { view_write_background(v, 0, 0, 2, 3, 2, 3, 7); }, true},
      {"overwrite buffer", [](View *v) { view_overwrite_buffer(v, 0, 2, 0, 2, 3, 2, 3, cells, 0); },
       true},
      {"overwrite attribute", [](View *v) { view_overwrite_attribute(v, 0, 2, 0, 2, 3, 2, 3, 7); },
       true},
      {"write backdrop", [](View *v) { view_write_backdrop(v, 0, 2, 3, 2, 3); }, true},
      {"read buffer", [&](View *v) { view_read_buffer(v, 0, 0, 2, 3, 2, 3, read_back, 0); }, false},
      {"read buffer forced", [&](View *v) { view_read_buffer(v, 0, 1, 2, 3, 2, 3, read_back, 0); },
       false},
      {"assign cell", [](View *v) { view_assign_cell(v, 0, 2, 1, 2, 3, 2, 3); }, false},
      {"assign attribute", [](View *v) { view_assign_attribute(v, 0, 2, 1, 2, 3, 2, 3); }, false},
      {"cursor move", [](View *v) { view_cursor_move(v, 0, 0, 2, 3); }, false},
  };
  enter();
  ASSERT_EQ(view_driver_install(view, recording_driver), 0);
  for (const Case &c : cases) {
    driver_calls.clear();
    c.operation(view);
    if (c.calls_driver) {
      ASSERT_EQ(driver_calls.size(), 1u) << c.name;
      // The driver must get exactly the rectangle that was asked for: row 2, column 3, 2 rows high
      // and 3 columns wide.
      EXPECT_EQ(driver_calls[0], (Rectangle{2, 3, 2, 3})) << c.name;
    } else {
      EXPECT_TRUE(driver_calls.empty()) << c.name;
    }
    // All cases share one view, and the overwrite and assign cases hand cells to owner 2. Giving
    // the whole screen back to owner 0 lets the next unforced case find cells it may write.
    view_assign_cell(view, 0, 0, 1, 0, 0, 25, 80);
  }
}

TEST_F(ViewVideoState, ViewDriverWritesGoToTheShadow) {
  enter(config_of(SIMPC_CGA));
  // Changes the display after view_enter, so the 'r' in the shadow can come from nowhere but the
  // copy made when the driver is installed.
  simpc_fill('r', 0x07);
  ASSERT_EQ(view_driver_install(view, recording_driver), 0);
  EXPECT_EQ(view->current.video, view->shadow);
  EXPECT_EQ(view->shadow[0], 'r'); // a copy of the real screen
  view_write_character(view, 0, 0, 0, 0, 1, 1, 'x', 0x07);
  EXPECT_EQ(simpc_cell(0, 0).character, 'r'); // not on the display yet
  EXPECT_EQ(view->shadow[0], 'x');
  // A null driver goes back to direct writing: the shadow is given up and current.video points at
  // the display again. Pointers into the shadow must not be kept across this call.
  ASSERT_EQ(view_driver_install(view, nullptr), 0);
  EXPECT_EQ(view->shadow, nullptr);
  EXPECT_EQ(view->current.video, simpc_video());
  EXPECT_EQ(view->driver, nullptr);
}

TEST_F(ViewVideoState, ViewDriverSnowlessCopiesCellsBetweenRetraces) {
  enter(config_of(SIMPC_CGA));
  ASSERT_EQ(view_driver_install(view, view_snowless_cga_driver), 0);
  // The count so far is subtracted later, so reads made during the start do not help the check to
  // pass.
  unsigned long reads = simpc_port_reads(PC_PORT_CGA_STATUS);
  view_write_string(view, 0, 0, 3, 10, 2, 2, "wxyz", 0x2A);
  EXPECT_EQ(simpc_text(3, 10, 2), "wx");
  EXPECT_EQ(simpc_text(4, 10, 2), "yz");
  EXPECT_EQ(simpc_cell(4, 11).attribute, 0x2A);
  EXPECT_EQ(simpc_cell(3, 12).character, ' ');
  // CGA memory can be written without snow just while the beam is off the picture. The driver
  // waits for one retrace to end and the next to begin, at least two status reads for each of the
  // 4 cells.
  EXPECT_GE(simpc_port_reads(PC_PORT_CGA_STATUS) - reads, 4u * 2); // both edges per cell
}

TEST_F(ViewVideoState, ViewDriverBiosWritesEachCellThroughService9) {
  Simpc_config config;
  // A known place for the cursor: service 9 writes at the cursor, so the driver must move it from
  // cell to cell and bring it back afterwards.
  config.cursor_row = 7;
  config.cursor_column = 8;
  enter(config);
  ASSERT_EQ(view_driver_install(view, view_bios_driver), 0);
  view_write_string(view, 0, 0, 3, 10, 2, 2, "wxyz", 0x2A);
  EXPECT_EQ(simpc_text(3, 10, 2), "wx");
  EXPECT_EQ(simpc_text(4, 10, 2), "yz");
  std::vector<Simpc_call> writes = simpc_calls_of(0x09);
  ASSERT_EQ(writes.size(), 4u);
  for (const Simpc_call &w : writes) {
    EXPECT_EQ(w.in.cx, 1);
    EXPECT_EQ(pc_high(w.in.bx), 0); // page 0
    EXPECT_EQ(pc_low(w.in.bx), 0x2A);
  }
  const std::vector<Simpc_call> &calls = simpc_calls();
  // The order is part of the contract: service 3 reads the cursor before service 1 hides it. Read
  // afterwards, the hidden shape would be saved and put back.
  EXPECT_EQ(calls.front().in.ax >> 8, 0x03);
  EXPECT_EQ(calls[1].in.ax >> 8, 0x01);
  EXPECT_EQ(calls[1].in.cx, 0x3000); // hidden while writing
  EXPECT_EQ(simpc_cursor().row, 7);
  EXPECT_EQ(simpc_cursor().column, 8);
  EXPECT_EQ(simpc_cursor().start, 6);
  EXPECT_EQ(simpc_cursor().end, 7);
}

TEST_F(ViewVideoState, ViewDriverBiosAfterSnowlessTakesNewCopy) {
  enter(config_of(SIMPC_CGA));
  ASSERT_EQ(view_driver_install(view, view_snowless_cga_driver), 0);
  view->shadow[0] = 'q';           // only in the first shadow
  simpc_cell_set(0, 1, 'n', 0x07); // only on the display
  ASSERT_EQ(view_driver_install(view, view_bios_driver), 0);
  EXPECT_EQ(view->driver, view_bios_driver);
  EXPECT_EQ(view->current.video, view->shadow);
  // Changing drivers does not carry the old shadow over. The 'q' is lost and the 'n' at cell (0,
  // 1), byte 2, appears, so the new copy was taken from the display.
  EXPECT_EQ(view->shadow[0], ' ');
  EXPECT_EQ(view->shadow[2], 'n');
}

// ViewBackdrop

TEST_F(ViewVideoState, ViewBackdropCharacterPaintsOnlyOwnerZero) {
  enter();
  // Force writes the cells but does not change their owners, so the whole screen still belongs to
  // the backdrop.
  view_write_character(view, 0, 1, 0, 0, 25, 80, 'o', 0x07);
  own(3, 3, 2, 0); // character held by a window, attribute by the backdrop
  view_backdrop_select(view, 0xB1, 14, 1);
  EXPECT_EQ(simpc_cell(0, 0).character, 0xB1);
  EXPECT_EQ(simpc_cell(24, 79).attribute, 0x1E);
  EXPECT_EQ(simpc_cell(3, 3).character, 'o');
  // Painting also goes byte by byte: the window keeps its character while the attribute beneath it
  // takes the new backdrop colours.
  EXPECT_EQ(simpc_cell(3, 3).attribute, 0x1E);
}

// The backdrop starts out as the saved screen, here 40 x 25, while the view grows to 80 x 50.
// Cells beyond the saved part have no source and must become blanks.
TEST_F(ViewVideoState, ViewBackdropSavedScreenSmallerThanCurrent) {
  Simpc_config config;
  config.mode = 1;
  config.columns = 40;
  simpc_install(config);
  for (unsigned row = 0; row < 25; ++row)
    for (unsigned column = 0; column < 40; ++column)
      simpc_cell_set(row, column, static_cast<uint8_t>('A' + row), 0x30 + (column & 15));
  view = view_enter();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view_format(view, 50), 0); // 80 x 50 now
  EXPECT_EQ(simpc_text(0, 38, 4), "AA  ");
  // Column 39 is the last saved one, with attribute 0x30 + (39 & 15) = 0x37. Column 40 would give
  // 0x38 by that pattern, but is outside and takes the 0x30 of the saved top left cell.
  EXPECT_EQ(simpc_cell(0, 39).attribute, 0x37);
  EXPECT_EQ(simpc_cell(0, 40).attribute, 0x30); // the saved top-left colours
  EXPECT_EQ(simpc_text(24, 0, 1), "Y");
  EXPECT_EQ(simpc_text(25, 0, 80), std::string(80, ' '));
  EXPECT_EQ(simpc_cell(49, 79).attribute, 0x30);

  // a rectangle across both edges, unforced: the window's bytes stay
  view_write_character(view, 0, 1, 20, 30, 10, 20, '#', 0x07);
  own(22, 35, 6, 6);
  view_write_backdrop(view, 0, 20, 30, 10, 20);
  // Ten saved cells of row 20 ('A' + 20 = 'U') come first, then ten blanks from column 40 on.
  EXPECT_EQ(simpc_text(20, 30, 20), "UUUUUUUUUU          ");
  EXPECT_EQ(simpc_text(22, 34, 2), "W#");
  EXPECT_EQ(simpc_text(26, 30, 20), std::string(20, ' '));
}

// ViewCursor

TEST_F(ViewVideoState, ViewCursorScalingTable) {
  // The shape is given on a scale of 8 lines and fitted to the font. With 16 lines on a VGA, start
  // 6 becomes 6 * 16 / 8 = 12 and end 7 becomes 8 * 16 / 8 - 1 = 15. The EGA needs other end
  // values: 6 and 7 with 14 lines end at 0, not 13. Height 0 counts as 8 lines.
  struct Case {
    Simpc_adapter adapter;
    uint16_t char_height;
    int start, end;
    uint8_t expected_start, expected_end;
  };
  const Case cases[] = {
      {SIMPC_VGA, 16, 7, 7, 14, 15}, {SIMPC_VGA, 16, 6, 7, 12, 15}, {SIMPC_VGA, 16, 0, 7, 0, 15},
      {SIMPC_VGA, 14, 6, 7, 10, 13}, {SIMPC_EGA, 14, 6, 7, 10, 0},  {SIMPC_EGA, 14, 0, 7, 0, 14},
      {SIMPC_EGA, 14, 3, 4, 5, 9},   {SIMPC_VGA, 8, 6, 7, 6, 7},    {SIMPC_CGA, 0, 6, 7, 6, 7},
      {SIMPC_VGA, 8, 9, -2, 0, 7},   {SIMPC_VGA, 8, 5, 2, 2, 5},
  };
  for (const Case &c : cases) {
    Simpc_config config = config_of(c.adapter);
    config.char_height = c.char_height;
    enter(config);
    view_cursor_set(view, 0, 0, c.start, c.end, 1);
    std::vector<Simpc_call> shapes = simpc_calls_of(0x01);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(pc_high(shapes[0].in.cx), c.expected_start) << c.char_height << " " << c.start;
    EXPECT_EQ(pc_low(shapes[0].in.cx), c.expected_end) << c.char_height << " " << c.end;
    // The view keeps the shape on the 8-line scale, in order and within 0 to 7. From 9 and -2 come
    // first 7 and 0 and then, put in order, 0 and 7.
    EXPECT_LE(view->current.cursor_start, view->current.cursor_end);
    EXPECT_LE(view->current.cursor_end, 7);
    leave();
  }
}

TEST_F(ViewVideoState, ViewCursorHidesUnderOtherOwners) {
  enter();
  // Cell (5, 5) is the one place where owner 2 may show its cursor; the rest of the screen still
  // belongs to the backdrop.
  own(5, 5, 2, 2);
  view_cursor_set(view, 2, 0, 6, 7, 1);
  view_cursor_move(view, 2, 0, 5, 5);
  EXPECT_EQ(simpc_cursor().start, 12); // shown
  EXPECT_EQ(simpc_cursor().row, 5);
  view_cursor_move(view, 2, 0, 6, 6); // onto the backdrop
  EXPECT_EQ(simpc_cursor().start, 0x30);
  EXPECT_EQ(simpc_cursor().end, 0);
  // The view remembers that the cursor is wanted although the hardware cursor is hidden. That is
  // why moving back to an owned cell shows it again without another view_cursor_set.
  EXPECT_EQ(view->current.cursor_visible, 1);
  view_cursor_move(view, 2, 0, 5, 5);
  EXPECT_EQ(simpc_cursor().start, 12);
  // Force skips the owner test, so the cursor shows on a cell of the backdrop.
  view_cursor_move(view, 2, 1, 6, 6); // forced
  EXPECT_EQ(simpc_cursor().start, 12);

  // a window taking the cell over shows the cursor it owns at once
  static const uint8_t cell[2] = {'x', 7};
  view_overwrite_buffer(view, 0, 2, 0, 6, 6, 1, 1, cell, 0);
  view_cursor_move(view, 2, 0, 6, 6);
  EXPECT_EQ(simpc_cursor().start, 12);
  // Taking the cell away must hide the cursor at once, without a cursor call from the window that
  // owned it. Functions that change owners therefore have to check the cursor too.
  view_assign_cell(view, 2, 3, 0, 6, 6, 1, 1);
  EXPECT_EQ(simpc_cursor().start, 0x30);
  // Owner 3 now holds the cell, but ownership is not enough: the cursor must also be wanted.
  view_cursor_set(view, 3, 0, 6, 7, 0); // not visible
  EXPECT_EQ(simpc_cursor().start, 0x30);
}

// ViewBounds

TEST_F(ViewVideoState, ViewBoundsRectanglesAreCutToTheScreen) {
  Simpc_config config;
  // The largest size a view takes. The last cell begins at byte (254 * 255 + 254) * 2 = 130048,
  // which does not fit in 16 bits.
  config.rows = 255;
  config.columns = 255;
  enter(config);
  ASSERT_EQ(view->current.rows, 255);
  ASSERT_EQ(view_driver_install(view, recording_driver), 0);
  std::vector<uint8_t> cells(2 * 255 * 255, 'c');
  // From (250, 250) just 5 rows and 5 columns are left of the 255 asked for. The forced and the
  // unforced write are both tried, as each must cut the rectangle.
  view_write_buffer(view, 0, 1, 250, 250, 255, 255, cells.data(), 0);
  view_write_buffer(view, 0, 0, 250, 250, 255, 255, cells.data(), 0);
  view_overwrite_buffer(view, 0, 1, 0, 250, 250, 255, 255, cells.data(), 0);
  // Unforced as owner 1, which works because the overwrite before it gave that corner to owner 1.
  // Of the nine rows and columns one cell remains, and it takes the first character.
  view_write_string(view, 1, 0, 254, 254, 9, 9, "123456789", 7);
  EXPECT_EQ(written(254, 254).character, '1');
  view_read_buffer(view, 0, 0, 200, 200, 255, 255, cells.data(), 0);
  view_scroll_down(view, 240, 240, 100, 100, 3, 7);
  view_scroll_right(view, 240, 240, 100, 100, 3, 7);
  view_write_backdrop(view, 1, 254, 0, 300, 300);
  view_write_character(view, 0, 1, 255, 0, 1, 1, 'x', 7); // wholly off
  view_cursor_move(view, 0, 0, 300, 300);
  // Two buffer writes, the overwrite, the string, two scrolls and the backdrop make 7. The read,
  // the write wholly off the screen and the cursor move must not call the driver.
  ASSERT_EQ(driver_calls.size(), 7u);
  EXPECT_EQ(driver_calls[0], (Rectangle{250, 250, 5, 5}));
  EXPECT_EQ(driver_calls[3], (Rectangle{254, 254, 1, 1}));
  EXPECT_EQ(driver_calls[6], (Rectangle{254, 0, 1, 255}));
}

TEST_F(ViewVideoState, ViewBoundsDeadViewIsIgnored) {
  enter();
  // The copy shares its buffers with the living view, so a write that got through in spite of the
  // cleared signature would appear on the display.
  View copy = *view;
  std::memset(copy.signature, 0, sizeof copy.signature);
  view_write_character(&copy, 0, 1, 0, 0, 1, 1, 'x', 7);
  EXPECT_EQ(simpc_cell(0, 0).character, ' ');
  EXPECT_EQ(view_validate(&copy), -1);
  EXPECT_EQ(view_validate(nullptr), -1);
  EXPECT_EQ(view_driver_install(&copy, recording_driver), -1);
}

} // namespace

// ViewResize: the View takes the size the display has now.
TEST_F(ViewVideoState, ViewResizeTakesTheNewSize) {
  enter();
  view_write_character(view, 0, 1, 0, 0, 25, 80, 'x', 0x1E);
  // Gives all cells to a window and puts the cursor in the last one, so that both have to change
  // when the screen shrinks to 10 x 30.
  view_assign_cell(view, 0, 3, 1, 0, 0, 25, 80);
  view_cursor_move(view, 0, 1, 24, 79);
  simpc_resize(10, 30);
  EXPECT_EQ(view->current.rows, 25) << "nothing changes until asked";
  // view_resize reads the new size, clears the owner map and brings the cursor from (24, 79) to
  // (9, 29), the nearest cell still there. Windows must claim their cells again afterwards.
  ASSERT_EQ(view_resize(view), 0);
  EXPECT_EQ(view->current.rows, 10);
  EXPECT_EQ(view->current.columns, 30);
  EXPECT_EQ(view->current.video, simpc_video());
  for (int i = 0; i < 10 * 30 * 2; ++i)
    ASSERT_EQ(view->owners[i], 0) << "all backdrop: the window list rebuilds it";
  EXPECT_EQ(view->current.cursor_row, 9) << "the cursor kept on the screen";
  EXPECT_EQ(view->current.cursor_column, 29);
  // Unforced as owner 0 at the new last cell: it succeeds because the map was cleared, and the 5 x
  // 5 rectangle is cut to one cell by the new limits.
  view_write_character(view, 0, 0, 9, 29, 5, 5, 'y', 0x07);
  EXPECT_EQ(simpc_cell(9, 29).character, 'y');
  EXPECT_EQ(simpc_cell(9, 30).character, 0) << "nothing past the new size";
  EXPECT_EQ(view_resize(nullptr), -1);
}

TEST_F(ViewVideoState, ViewResizeUnderADriver) {
  enter();
  ASSERT_EQ(view_driver_install(view, recording_driver), 0);
  simpc_resize(40, 132);
  ASSERT_EQ(view_resize(view), 0);
  // The driver stays installed through a resize, so writes must keep going to a shadow;
  // view->screen is the pointer that follows the display.
  EXPECT_NE(view->current.video, simpc_video()) << "a shadow screen of the new size";
  EXPECT_EQ(view->screen, simpc_video());
  // Drops whatever the resize itself may have drawn, leaving just the write that follows to be
  // counted.
  driver_calls.clear();
  // Row 39 and column 131 are the last cell of 40 x 132 and lie outside the old 25 x 80, so the
  // write gets through only if both new limits are in force.
  view_write_character(view, 0, 1, 39, 131, 1, 1, 'z', 0x07);
  ASSERT_EQ(driver_calls.size(), 1u);
  EXPECT_EQ(driver_calls[0], (Rectangle{39, 131, 1, 1}));
}
