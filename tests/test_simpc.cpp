// The simulated PC that the other tests stand on.
// Suite: SimpcMachine (test names begin with their topic) - SimpcBios (which
// adapter answers which service, mode set, fonts, service 09h), SimpcPorts
// (status ports per adapter), SimpcMachine (keys, tones, open and close, the
// clipboard, the start-up screen).
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/pc_keyboard.h"
#include "platform/simpc.h"

namespace {

// Builds AX as the video services expect it: the service number in AH, its argument in AL.
uint16_t video_ax(uint8_t service, uint8_t al) { return pc_word(service, al); }

// Makes one video call and returns the registers as the service left them, since the answers come
// back in the same registers that carried the request.
Pc_registers call_video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Pc_registers regs{ax, bx, cx, dx};
  pc_video(&regs);
  return regs;
}

class SimpcMachine : public ::testing::Test {
protected:
  // The simulated machine is shared by the whole program, so it is removed after each test; a test
  // installs the one it needs.
  void TearDown() override { simpc_reset(); }
};

TEST_F(SimpcMachine, SimpcBiosServicesPerAdapter) {
  struct Case {
    Simpc_adapter adapter;
    bool combination; // service 1Ah answers
    bool ega_info;    // service 12h BL=10h answers
  };
  const Case cases[] = {
      {SIMPC_MDA, false, false}, {SIMPC_HERCULES, false, false}, {SIMPC_CGA, false, false},
      {SIMPC_EGA, false, true},  {SIMPC_MCGA, true, false},      {SIMPC_VGA, true, true},
  };
  for (const Case &c : cases) {
    Simpc_config config;
    config.adapter = c.adapter;
    // Set for every adapter, also for those that must not answer, so that a value leaking through
    // the wrong service would show.
    config.combination = 7;
    config.ega_switches = 4;
    simpc_install(config);
    // Service 1Ah shows that it exists by returning 1Ah in AL; an adapter without it leaves AL at
    // 0.
    Pc_registers r = call_video(video_ax(0x1A, 0));
    EXPECT_EQ(pc_low(r.ax) == 0x1A, c.combination) << int(c.adapter);
    if (c.combination) {
      EXPECT_EQ(pc_low(r.bx), 7);
    }
    // BL goes in as 10h and comes back changed where the service exists. Neither probe is enough
    // alone: the EGA answers just this one, the MCGA just 1Ah.
    r = call_video(video_ax(0x12, 0), 0x0010);
    EXPECT_EQ(pc_low(r.bx) != 0x10, c.ega_info) << int(c.adapter);
    if (c.ega_info) {
      EXPECT_EQ(pc_low(r.cx), 4);
    }
  }
}

TEST_F(SimpcMachine, SimpcBiosFontLoadSetsRows) {
  struct Case {
    uint8_t scan_lines_al;
    uint8_t font_al;
    unsigned rows;
    unsigned height;
  };
  // The rows are the scan lines divided by the character height, rounded down. AL 0, 1 and 2
  // select 200, 350 and 400 lines: 200 / 16 gives 12, 350 / 8 gives 43, 400 / 14 gives 28.
  const Case cases[] = {{0, 0x14, 12, 16}, {0, 0x11, 14, 14}, {1, 0x14, 21, 16}, {2, 0x14, 25, 16},
                        {2, 0x11, 28, 14}, {1, 0x12, 43, 8},  {2, 0x12, 50, 8}};
  for (const Case &c : cases) {
    simpc_install();
    // The order matters: the scan lines chosen here take effect at the next mode set, and the font
    // is loaded after that, because a mode set brings back the mode's own font.
    call_video(video_ax(0x12, c.scan_lines_al), 0x0030);
    call_video(video_ax(0x00, 3));
    call_video(video_ax(0x11, c.font_al));
    EXPECT_EQ(simpc_rows(), c.rows);
    EXPECT_EQ(pc_peek_byte(PC_SEGMENT_BDA, PC_BDA_ROWS_MINUS_ONE), c.rows - 1);
    EXPECT_EQ(pc_peek_word(PC_SEGMENT_BDA, PC_BDA_CHAR_HEIGHT), c.height);
  }
}

TEST_F(SimpcMachine, SimpcBiosModeSetAndRead) {
  Simpc_config config;
  config.rows = 50;
  config.columns = 132;
  simpc_install(config);
  simpc_cell_set(0, 0, 'X', 0x1F);
  // Bit 7 of the mode number asks for the memory to be kept, so the X survives although the screen
  // goes from 50 x 132 to 25 x 40.
  call_video(video_ax(0x00, 0x81)); // mode 1, memory kept
  EXPECT_EQ(simpc_mode(), 1);
  EXPECT_EQ(simpc_rows(), 25u);
  EXPECT_EQ(simpc_columns(), 40u);
  Pc_registers r = call_video(video_ax(0x0F, 0));
  EXPECT_EQ(pc_low(r.ax), 0x81); // the no-clear bit shows in AL
  EXPECT_EQ(pc_high(r.ax), 40);
  EXPECT_EQ(simpc_cell(0, 0).character, 'X');
  // Without bit 7 the mode set blanks the screen. Mode 7 is monochrome, so the CRT controller's
  // port becomes 3B4h.
  call_video(video_ax(0x00, 7));
  EXPECT_EQ(simpc_cell(0, 0).character, ' ');
  EXPECT_EQ(pc_peek_word(PC_SEGMENT_BDA, PC_BDA_CRT_PORT), 0x3B4);
}

TEST_F(SimpcMachine, SimpcBiosWriteCellsAtCursor) {
  simpc_install();
  call_video(video_ax(0x02, 0), 0, 0, pc_word(3, 78));
  // Three cells from column 78: columns 78 and 79 of row 3, then column 0 of row 4.
  call_video(video_ax(0x09, 'A'), 0x0070, 3);
  EXPECT_EQ(simpc_cell(3, 78).character, 'A');
  EXPECT_EQ(simpc_cell(3, 79).attribute, 0x70);
  EXPECT_EQ(simpc_cell(4, 0).character, 'A'); // runs on into the next row
  EXPECT_EQ(simpc_cell(4, 1).character, ' ');
  EXPECT_EQ(simpc_cursor().row, 3); // the service leaves the cursor alone
  call_video(video_ax(0x02, 0), 0, 0, pc_word(24, 79));
  call_video(video_ax(0x09, 'B'), 0x0007, 500); // stops at the page's end
  EXPECT_EQ(simpc_cell(24, 79).character, 'B');
  EXPECT_EQ(simpc_calls_of(0x09).size(), 2u);
  // Five characters are asked for from column 77, but just three columns are left.
  EXPECT_EQ(simpc_text(3, 77, 5), " AA"); // cut at the row's end
  unsigned row = 0, column = 0;
  ASSERT_EQ(simpc_find("AAA", &row, &column), -1); // rows do not run on
  ASSERT_EQ(simpc_find("AA", &row, &column), 0);
  EXPECT_EQ(row, 3u);
  EXPECT_EQ(column, 78u);
}

TEST_F(SimpcMachine, SimpcPortsPerAdapter) {
  struct Case {
    Simpc_adapter adapter;
    bool mono_bit7_moves;
    uint8_t mono_id; // bits 4-6 of 3BAh
    bool cga_bit0_moves;
  };
  // Bit 7 tells a Hercules card from an MDA, and bits 4-6 tell the Hercules models apart. Where
  // there is no Hercules card those bits read 70h.
  const Case cases[] = {
      {SIMPC_MDA, false, 0x70, false},          {SIMPC_HERCULES, true, 0x00, false},
      {SIMPC_HERCULES_PLUS, true, 0x10, false}, {SIMPC_HERCULES_INCOLOR, true, 0x50, false},
      {SIMPC_CGA, false, 0x70, true},           {SIMPC_VGA, false, 0x70, true},
  };
  for (const Case &c : cases) {
    Simpc_config config;
    config.adapter = c.adapter;
    simpc_install(config);
    uint8_t first = pc_port_in(PC_PORT_MONO_STATUS);
    bool moved = false;
    // Compared with the first reading over many reads, because the bit need not change from one
    // read to the next. With that first one they make the 101 reads counted below.
    for (int i = 0; i < 100; ++i)
      moved |= ((pc_port_in(PC_PORT_MONO_STATUS) ^ first) & 0x80) != 0;
    EXPECT_EQ(moved, c.mono_bit7_moves) << int(c.adapter);
    EXPECT_EQ(first & 0x70, c.mono_id) << int(c.adapter);
    uint8_t a = pc_port_in(PC_PORT_CGA_STATUS);
    uint8_t b = pc_port_in(PC_PORT_CGA_STATUS);
    EXPECT_EQ(((a ^ b) & 1) != 0, c.cga_bit0_moves) << int(c.adapter);
    EXPECT_EQ(simpc_port_reads(PC_PORT_MONO_STATUS), 101u);
  }
}

TEST_F(SimpcMachine, SimpcMachineKeysToneOpen) {
  simpc_install();
  simpc_keys_push({KEY_N, KEY_ESC});
  uint16_t code = 0;
  ASSERT_EQ(pc_key_read(&code), 0);
  EXPECT_EQ(code, KEY_N);
  ASSERT_EQ(pc_key_read(&code), 0);
  EXPECT_EQ(code, KEY_ESC);
  // An exhausted script gives -1 instead of waiting, so a test that reads too many keys fails
  // rather than hangs.
  EXPECT_EQ(pc_key_read(&code), -1);
  pc_tone(1000, 50);
  ASSERT_EQ(simpc_tones().size(), 1u);
  EXPECT_EQ(simpc_tones()[0].hertz, 1000u);
  EXPECT_EQ(pc_open(), 0);
  EXPECT_TRUE(simpc_is_open());
  pc_close();
  EXPECT_FALSE(simpc_is_open());

  Simpc_config refusing;
  refusing.open_fails = true;
  simpc_install(refusing);
  EXPECT_EQ(pc_open(), -1);
  EXPECT_FALSE(simpc_is_open());
}

// The clipboard keeps every text put on it, in order, bytes as they came;
// a text longer than any clipboard takes is refused before it, and with no
// machine there is no clipboard.
TEST_F(SimpcMachine, SimpcMachineClipboard) {
  simpc_install();
  // The explicit length of 3 keeps the zero byte inside the text, which shows that the clipboard
  // goes by the length and not by a terminator. The empty text counts as an entry too.
  const std::string texts[] = {"name\tcode\n", std::string("a\0b", 3), "M\xc3\xbcller", ""};
  for (const std::string &text : texts)
    EXPECT_EQ(pc_clipboard_write(reinterpret_cast<const uint8_t *>(text.data()), text.size()), 0);
  EXPECT_EQ(simpc_clipboard(), std::vector<std::string>(std::begin(texts), std::end(texts)));
  std::string huge(PC_CLIPBOARD_MAX + 1, 'x');
  EXPECT_EQ(pc_clipboard_write(reinterpret_cast<const uint8_t *>(huge.data()), huge.size()), -1);
  // Still the four texts: a refused write leaves no entry behind.
  EXPECT_EQ(simpc_clipboard().size(), std::size(texts));
  simpc_reset();
  EXPECT_EQ(pc_clipboard_write(reinterpret_cast<const uint8_t *>("x"), 1), -1);
  EXPECT_TRUE(simpc_clipboard().empty());
}

TEST_F(SimpcMachine, SimpcMachineStartScreen) {
  Simpc_config config;
  config.adapter = SIMPC_CGA;
  config.page = 2;
  config.cursor_row = 5;
  config.cursor_column = 9;
  simpc_install(config);
  EXPECT_EQ(pc_peek_byte(PC_SEGMENT_BDA, PC_BDA_ROWS_MINUS_ONE), 0); // old BIOS
  EXPECT_EQ(pc_peek_word(PC_SEGMENT_BDA, PC_BDA_PAGE_LENGTH), 4096);
  // Page 2 begins two page lengths into colour memory, at byte 8192. A page takes 4096 bytes, of
  // which 80 x 25 cells of two bytes fill 4000.
  EXPECT_EQ(simpc_video(), pc_memory(PC_SEGMENT_COLOR, 2 * 4096, 4000));
  // BH names the page whose cursor is wanted, here 2; the answer has the row in DH and the column
  // in DL.
  Pc_registers r = call_video(video_ax(0x03, 0), 0x0200);
  EXPECT_EQ(r.dx, pc_word(5, 9));
  // FFFF:0010 is FFFF0h + 10h = 100000h, the first byte beyond the range.
  EXPECT_EQ(pc_memory(0xFFFF, 0x10, 1), nullptr); // past 1 MiB
  simpc_reset();
  EXPECT_EQ(pc_open(), -1);
}

} // namespace

namespace {

// A resize arrives in two steps: the key read delivers PC_EVENT_RESIZE in its turn among the keys,
// and the new size holds from the next call of service 0Fh. Code that gets the event must
// therefore ask for the mode before it relies on the rows and columns.
TEST_F(SimpcMachine, SimpcMachineScriptedResize) {
  simpc_install();
  simpc_cell_set(0, 0, 'a', 0x1E);
  simpc_cell_set(24, 79, 'z', 0x1E);
  simpc_cell_set(3, 10, 'k', 0x2F);
  simpc_keys_push_resize(30, 100);
  simpc_keys_push(KEY_ESC);
  uint16_t code = 0;
  ASSERT_EQ(pc_key_read(&code), 0);
  EXPECT_EQ(code, PC_EVENT_RESIZE);
  EXPECT_EQ(simpc_rows(), 25u) << "the size changes at the next service 0Fh";
  Pc_registers mode = call_video(video_ax(0x0F, 0));
  EXPECT_EQ(pc_high(mode.ax), 100);
  EXPECT_EQ(simpc_rows(), 30u);
  EXPECT_EQ(pc_peek_byte(PC_SEGMENT_BDA, PC_BDA_ROWS_MINUS_ONE), 29);
  EXPECT_EQ(simpc_cell(0, 0).character, 'a') << "cells that fit stay where they were";
  EXPECT_EQ(simpc_cell(3, 10).character, 'k');
  EXPECT_EQ(simpc_cell(24, 79).character, 'z');
  EXPECT_EQ(simpc_cell(29, 99).character, ' ') << "new cells blank";
  ASSERT_EQ(pc_key_read(&code), 0);
  EXPECT_EQ(code, KEY_ESC);
  // Called directly, the resize takes effect at once, with no event or mode query. Row 3, column
  // 10 still lies within 10 x 20; column 25 does not and reads as character 0, unlike a blank
  // cell, which holds a space.
  simpc_resize(10, 20);
  EXPECT_EQ(simpc_columns(), 20u);
  EXPECT_EQ(simpc_cell(3, 10).character, 'k');
  EXPECT_EQ(simpc_cell(3, 25).character, 0) << "outside the screen";
}

} // namespace
