// Entries on the simulated PC with scripted keys.
//
// Suite: EntryDialog - answers (trimming, blank and Esc give null,
// no_escape, editing keys), layout (prompt pane, field colours, width limit,
// placement), and nothing built after an earlier failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog/entry.h"
#include "lib/edit.h"
#include "lib/keycode.h"
#include "tests/dialog_screen.h"

namespace {

// Space becomes 0x3920 and 'a' becomes 0x1E61: the character sits in the low byte, and all
// characters but the space share one high byte. The cast to uint8_t keeps a negative char from
// spreading its sign bits over that high byte.
std::vector<uint16_t> typed(const std::string &text) {
  std::vector<uint16_t> keys;
  for (char c : text)
    keys.push_back(static_cast<uint16_t>((c == ' ' ? 0x3900 : 0x1E00) | static_cast<uint8_t>(c)));
  return keys;
}

void push(const std::vector<uint16_t> &keys) {
  for (uint16_t key : keys)
    simpc_keys_push(key);
}

class EntryDialog : public Dialog_screen {};

// ------------------------------------------------------------------- answers

TEST_F(EntryDialog, AnswersAreTrimmedAndBlankIsNull) {
  start();
  struct Case {
    std::vector<uint16_t> keys;
    const char *answer; // null: no answer
  } cases[] = {
      {typed("  acme  "), "acme"},
      {typed("Blue Heron Labs"), "Blue Heron Labs"},
      {typed("    "), nullptr},
      {{}, nullptr},
      {typed("abc"), nullptr}, // then Esc instead of Enter
      {[] {
         // Backspace takes the d off "abcd", Home goes back to the start and Delete removes the a
         // there, which leaves "bc".
         auto keys = typed("abcd");
         keys.insert(keys.end(), {KEY_BACKSPACE, KEY_HOME, KEY_DELETE});
         return keys;
       }(),
       "bc"},
      {[] {
         // Left steps back onto the z. Insert must come before the y is typed, so that it goes in
         // between and z is kept.
         auto keys = typed("xz");
         keys.insert(keys.end(), {KEY_LEFT, KEY_INSERT});
         auto more = typed("y");
         keys.insert(keys.end(), more.begin(), more.end());
         return keys;
       }(),
       "xyz"},
  };
  // Picks the one case that ends with Esc and labels failures. A case put in before "abc" moves it
  // away from index 4, so the test for Esc below has to move too.
  int index = 0;
  for (const Case &c : cases) {
    Entry entry(" Enter Company Name: ", 30);
    ASSERT_EQ(error.status, 0);
    entry.display(0, 0, 0x43);
    push(c.keys);
    simpc_keys_push(index == 4 ? KEY_ESC : KEY_ENTER);
    char *answer = entry.wait(0);
    if (c.answer == nullptr)
      EXPECT_EQ(answer, nullptr) << index;
    else
      EXPECT_STREQ(answer, c.answer) << index;
    // A key left over here would be read by the next case as its first one.
    EXPECT_EQ(simpc_keys_left(), 0u);
    index++;
  }
}

TEST_F(EntryDialog, NoEscapeWaitsForEnter) {
  start();
  Entry entry("", 30);
  entry.display(5, 10, 0x22);
  push(typed("ab"));
  // Both Escs have to be swallowed without ending the wait or losing "ab", since the c typed after
  // them completes the answer.
  simpc_keys_push({KEY_ESC, KEY_ESC});
  push(typed("c"));
  simpc_keys_push(KEY_ENTER);
  EXPECT_STREQ(entry.wait(1), "abc");
  simpc_keys_push(KEY_ENTER); // waited on again: a fresh, empty field
  EXPECT_EQ(entry.wait(1), nullptr);
}

// -------------------------------------------------------------------- layout

TEST_F(EntryDialog, FieldTakesAtMostItsWidth) {
  start();
  Entry entry(" Enter Type: ", 15);
  entry.display(0, 0, 0x43);
  // Twenty letters for 15 places: A to N take the first 14, then O to T each land on the
  // fifteenth, where T remains.
  push(typed("ABCDEFGHIJKLMNOPQRST"));
  simpc_keys_push(KEY_ENTER);
  char *answer = entry.wait(0);
  ASSERT_NE(answer, nullptr);
  // 15 characters; typing on at the last position overwrites it
  EXPECT_STREQ(answer, "ABCDEFGHIJKLMNT");
}

TEST_F(EntryDialog, PromptAtLeftAndFieldInTheBarColours) {
  start(color_forced);
  Entry entry(" Enter Plataform: ", 15);
  entry.display(0, 0, 0x43);
  EXPECT_EQ(entry.window->body->height, 1);
  // The prompt is 18 characters with its outer blanks, so prompt and field make 33.
  EXPECT_EQ(entry.window->body->width, 18 + 15);
  unsigned row = entry.window->body->row, column = entry.window->body->column;
  EXPECT_EQ(row, 24u);
  // Whole-number division gives 40 - 16 = 24, and the field then starts at column 24 + 18 = 42.
  EXPECT_EQ(column, 80u / 2 - 33 / 2);
  EXPECT_EQ(entry.pane->width, 15);
  EXPECT_EQ(pane_screen_column(entry.pane), column + 18);
  std::string line;
  uint8_t prompt_colour = 0, field_colour = 0;
  push(typed("DOS"));
  simpc_keys_push(KEY_ENTER);
  {
    // The screen is read while wait() is running, and each reading replaces the one before, so the
    // values checked below are those of the last reading, with DOS already typed.
    Key_spy spy([&] {
      line = simpc_text(row, column, 33);
      prompt_colour = attribute(row, column + 1);
      field_colour = attribute(row, column + 18);
    });
    EXPECT_STREQ(entry.wait(0), "DOS");
  }
  EXPECT_EQ(line, " Enter Plataform: DOS            ");
  EXPECT_EQ(prompt_colour, attr(color.menu_fg, color.menu_bg));
  EXPECT_EQ(field_colour, attr(color.menu_bar_fg, color.menu_bar_bg));
}

// ------------------------------------------------------------------ failures

TEST_F(EntryDialog, NothingIsBuiltAfterAFailure) {
  start();
  // Set before the constructor runs, which then leaves window null. The other methods must cope
  // with that and return their failure values.
  error.status = -1;
  Entry entry(" Enter Type: ", 15);
  EXPECT_EQ(entry.window, nullptr);
  EXPECT_EQ(entry.display(0, 0, 0x43), -1);
  EXPECT_EQ(entry.wait(0), nullptr);
  EXPECT_EQ(entry.hide(), -1);
}

TEST_F(EntryDialog, WindowThatCannotBeMadeIsReported) {
  start();
  // Taking the window list away makes the window impossible to create. The pointer is put back
  // before any check.
  List *list = wind_list;
  wind_list = nullptr;
  // The constructor's report waits for a key, so one has to be queued beforehand.
  simpc_keys_push(KEY_SPACE);
  testing::internal::CaptureStderr();
  Entry entry("", 2);
  std::string said = testing::internal::GetCapturedStderr();
  wind_list = list;
  EXPECT_EQ(error.status, -1);
  EXPECT_NE(said.find("Entry::Entry: Unable to create window"), std::string::npos);
  EXPECT_EQ(entry.wait(0), nullptr);
}

} // namespace
