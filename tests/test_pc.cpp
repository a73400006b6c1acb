// The PC services every backend shares: the keyboard buffer of INT 16h
// AH = 05h and the last mouse report, on the simulated PC.
// Suite: PcKeys - Buffer (keys written come before the backend's, in order;
// a full buffer refuses; a new backend starts empty), MouseLast (the report
// behind each PC_EVENT_MOUSE, none before the first).
#include <gtest/gtest.h>

#include "platform/pc.h"
#include "platform/pc_keyboard.h"
#include "platform/simpc.h"

TEST(PcKeys, Buffer) {
  simpc_install();
  simpc_keys_push({0x1E61, 0x3062});
  ASSERT_EQ(pc_key_write(KEY_DOWN), 0);
  ASSERT_EQ(pc_key_write(KEY_UP), 0);
  uint16_t code = 0;
  const uint16_t expected[] = {KEY_DOWN, KEY_UP, key_character('a'), key_character('b')};
  for (uint16_t want : expected) {
    ASSERT_EQ(pc_key_read(&code), 0);
    EXPECT_EQ(code, want);
  }
  EXPECT_EQ(pc_key_read(&code), -1) << "the script is used up";
  int written = 0;
  while (pc_key_write(KEY_DOWN) == 0 && written < 1000)
    written++;
  EXPECT_EQ(written, 256) << "room for a click's moves over the tallest list";
  simpc_install();
  EXPECT_EQ(pc_key_read(&code), -1) << "a new machine's buffer is empty";
  simpc_reset();
  EXPECT_EQ(pc_key_write(KEY_DOWN), -1) << "no backend, no buffer";
}

TEST(PcKeys, MouseLast) {
  simpc_install();
  Pc_mouse report;
  EXPECT_EQ(pc_mouse_last(&report), -1);
  simpc_keys_push(0x1E61);
  simpc_click(3, 7);
  simpc_wheel(4, 8, true);
  uint16_t code = 0;
  ASSERT_EQ(pc_key_read(&code), 0);
  EXPECT_EQ(code, 0x1E61);
  EXPECT_EQ(pc_mouse_last(&report), -1) << "a key is no report";
  const Pc_mouse expected[] = {{3, 7, PC_MOUSE_LEFT, PC_MOUSE_PRESS, 0},
                               {3, 7, PC_MOUSE_LEFT, PC_MOUSE_RELEASE, 0},
                               {4, 8, PC_MOUSE_WHEEL_DOWN, PC_MOUSE_PRESS, 0}};
  for (const Pc_mouse &want : expected) {
    ASSERT_EQ(pc_key_read(&code), 0);
    EXPECT_EQ(code, PC_EVENT_MOUSE);
    ASSERT_EQ(pc_mouse_last(&report), 0);
    EXPECT_EQ(report.row, want.row);
    EXPECT_EQ(report.column, want.column);
    EXPECT_EQ(report.button, want.button);
    EXPECT_EQ(report.action, want.action);
  }
  simpc_reset();
  EXPECT_EQ(pc_mouse_last(&report), -1);
}
