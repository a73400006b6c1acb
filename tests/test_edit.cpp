// Edit fields on the simulated PC.
// Suite: EditField -
//   typing: overwrite and insert mode against the limit with and without the
//     fill option, replace on the first key;
//   moving: Right past the text, sideways scrolling with Home back, the back
//     step, the cursor shapes;
//   deleting: Backspace, Del, cut to the end, at and past the ends;
//   opening and closing: trailing blanks and TAB, the close options, delayed
//     output kept, a small output buffer;
//   marking: toggled and word marks and their colours;
//   consistency: random commands keep the field's bounds and the screen in
//     step with its cells;
//   invalid records, commands, options; a field of size 1.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "lib/edit.h"
#include "lib/pane_output.h"
#include "tests/pane_screen.h"

namespace {

constexpr uint8_t kMarked = 0x2E; // pair 1: yellow on green

class EditField : public Pane_screen {
protected:
  Edit *field = nullptr;

  // The assertion leaves only this helper when it fails, not the test that called it. The pair 1
  // colours are passed as separate halves of kMarked: foreground 14 and background 2.
  void make(int size, int pane_width = 20) {
    window_open(1, pane_width);
    field = edit_create(pane, size);
    ASSERT_NE(field, nullptr);
    edit_attribute(field, EDIT_PAIR_MARKED, kMarked & 0x0F, kMarked >> 4);
  }
  void TearDown() override {
    // The field was created on the window's pane, so it goes before the base class takes the
    // screen down. A test that kills the field itself must set the pointer to null, or it would be
    // killed twice here.
    if (field != nullptr)
      edit_kill(field);
    Pane_screen::TearDown();
  }

  // The cast keeps characters above 0x7F from reaching the command as negative numbers. A key that
  // the field ignores or refuses must still return 0, or this helper fails.
  void type(const std::string &characters) {
    for (char c : characters)
      ASSERT_EQ(edit_command(field, EDIT_TYPE, static_cast<uint8_t>(c)), 0);
  }
  void repeat(int command, int times) {
    for (int i = 0; i < times; ++i)
      ASSERT_EQ(edit_command(field, command, 0), 0);
  }

  // A cell is two bytes, the character and then its attribute. All cells up to size are read, so
  // the blanks after the text are part of the expected strings.
  std::string cells_text() const {
    std::string text;
    for (int i = 0; i < field->size; ++i)
      text += static_cast<char>(field->cells[2 * i]);
    return text;
  }
  std::string closed_text() {
    // The largest field in these tests has 40 cells, so 64 bytes hold its text and the terminator.
    // A larger field would come back cut.
    char out[64];
    EXPECT_EQ(edit_close(field, out, sizeof out), 0);
    return out;
  }
};

// EditTyping

TEST_F(EditField, TypingAgainstTheLimit) {
  struct Case {
    bool fill;
    const char *typed;
    const char *cells;
    int cursor, length;
  };
  // With fill, all ten positions can be used and the cursor stops on position 9, so the k replaces
  // the j. Without fill, the text ends at nine characters and later keys are dropped, the cursor
  // waiting on the free position 9.
  const Case cases[] = {
      {true, "abcdefghij", "abcdefghij", 9, 10},
      {true, "abcdefghijk", "abcdefghik", 9, 10}, // the eleventh overwrites position 9
      {false, "abcdefghij", "abcdefghi ", 9, 9},  // the last position stays free
      {false, "abcdefghijkl", "abcdefghi ", 9, 9},
  };
  make(10);
  for (const Case &c : cases) {
    edit_option_set(field, EDIT_OPTION_INSERT, 0);
    edit_option_set(field, EDIT_OPTION_FILL, c.fill);
    edit_option_set(field, EDIT_OPTION_CURSOR, 1);
    ASSERT_EQ(edit_open(field, 0, 0, ""), 0);
    type(c.typed);
    EXPECT_EQ(cells_text(), c.cells) << c.typed;
    EXPECT_EQ(field->cursor, c.cursor) << c.typed;
    EXPECT_EQ(field->length, c.length) << c.typed;
    EXPECT_EQ(text(0, 0, 10), c.cells) << c.typed;
    // Closing with option 1 blanks the cells and resets length and cursor, so no row starts with
    // leftovers from the one before.
    edit_option_set(field, EDIT_OPTION_CLOSE, 1);
    closed_text();
  }
}

TEST_F(EditField, InsertShiftsTheTextAndRefusesAFullField) {
  make(10);
  ASSERT_EQ(edit_open(field, 0, 0, "abcde"), 0);
  EXPECT_EQ(field->cursor, 0);
  // Insert mode is the default here. From cursor 2, XY pushes cde right and gives length 7 and
  // cursor 4; 123 then fills the field to length 10 with the cursor on 7.
  repeat(EDIT_RIGHT, 2);
  type("XY");
  EXPECT_EQ(cells_text(), "abXYcde   ");
  EXPECT_EQ(field->cursor, 4);
  EXPECT_EQ(field->length, 7);
  type("123");
  EXPECT_EQ(field->length, 10);
  type("Z"); // length = limit: refused
  EXPECT_EQ(cells_text(), "abXY123cde");
  EXPECT_EQ(field->cursor, 7);
  EXPECT_EQ(text(0, 0, 10), "abXY123cde");
}

TEST_F(EditField, ControlCharactersAreIgnored) {
  make(10);
  edit_open(field, 0, 0, "ab");
  type("\x01\x1b");
  EXPECT_EQ(cells_text(), "ab        ");
  EXPECT_EQ(field->cursor, 0);
}

TEST_F(EditField, ReplaceOnFirstKeyBlanksTheOpeningText) {
  make(10);
  edit_option_set(field, EDIT_OPTION_REPLACE, 1);
  ASSERT_EQ(edit_open(field, 0, 0, "old text"), 0);
  EXPECT_EQ(attribute(0, 0), kMarked); // shown marked until the first key
  EXPECT_EQ(attribute(0, 7), kMarked);
  // The opening text is only painted in the mark colours. No mark is recorded, so mark_start stays
  // at -1 while the replace is pending.
  EXPECT_EQ(field->mark_start, -1);
  type("n");
  EXPECT_EQ(cells_text(), "n         ");
  EXPECT_EQ(text(0, 0, 10), "n         ");
  EXPECT_EQ(attribute(0, 0), kPaneAttribute);
  EXPECT_EQ(closed_text(), "n");

  // The replace option is still set from above, so this text too opens painted as marked.
  edit_open(field, 0, 0, "keep"); // a movement key clears the mark and keeps the text
  edit_command(field, EDIT_END, 0);
  EXPECT_EQ(attribute(0, 0), kPaneAttribute);
  EXPECT_EQ(closed_text(), "keep");
}

// An open decides afresh whether the first key replaces the text: a pending
// replace from an earlier open that saw no key does not carry over.
TEST_F(EditField, ReplaceIsDecidedByEachOpen) {
  struct Case {
    bool replace_first;  // option 3 for the first open
    const char *first;   // text of the first open, closed again before any key
    bool replace_second; // option 3 for the second open
    const char *second;
    const char *typed;
    const char *closed;
  };
  const Case cases[] = {
      {true, "old", false, "xyz", "Q", "Qxyz"}, // option cleared in between
      {true, "old", true, "", "Q", "Q"},        // empty text: nothing to replace
      {true, "old", true, "xyz", "Q", "Q"},      {false, "old", true, "xyz", "Q", "Q"},
      {false, "old", false, "xyz", "Q", "Qxyz"},
  };
  make(10);
  // Starting at position 0 makes the two outcomes easy to tell apart: a plain insert gives Qxyz, a
  // replace gives Q.
  edit_option_set(field, EDIT_OPTION_CURSOR, 1);
  for (const Case &c : cases) {
    edit_option_set(field, EDIT_OPTION_REPLACE, c.replace_first);
    ASSERT_EQ(edit_open(field, 0, 0, c.first), 0);
    closed_text();
    edit_option_set(field, EDIT_OPTION_REPLACE, c.replace_second);
    ASSERT_EQ(edit_open(field, 0, 0, c.second), 0);
    type(c.typed);
    EXPECT_EQ(closed_text(), c.closed) << c.first << " then " << c.second;
  }
}

// EditMoving

TEST_F(EditField, RightPassesTheEndOfTheText) {
  make(10);
  ASSERT_EQ(edit_open(field, 0, 0, "ab"), 0);
  // Moving past the text adds nothing to it: length stays 2, End returns to 2, and closing yields
  // no trailing blanks.
  repeat(EDIT_RIGHT, 5);
  EXPECT_EQ(field->cursor, 5);
  EXPECT_EQ(pane->cursor_column, 5);
  repeat(EDIT_RIGHT, 10);
  EXPECT_EQ(field->cursor, 9); // limit - 1
  edit_command(field, EDIT_END, 0);
  EXPECT_EQ(field->cursor, 2);
  EXPECT_EQ(closed_text(), "ab");
}

TEST_F(EditField, NarrowWidthScrollsSideways) {
  make(20);
  ASSERT_EQ(edit_field_set(field, 5, 20, 1), 0);
  EXPECT_EQ(field->width, 5);
  ASSERT_EQ(edit_open(field, 0, 2, "abcdefghij"), 0);
  EXPECT_EQ(text(0, 2, 6), "abcde "); // five cells at column 2, nothing after
  repeat(EDIT_RIGHT, 4);
  EXPECT_EQ(field->offset, 0);
  // The view holds positions 0 to 4. The fifth step puts the cursor on 5, so the offset becomes 1
  // and the cursor stays in the last of the five columns.
  repeat(EDIT_RIGHT, 1);
  EXPECT_EQ(field->offset, 1);
  EXPECT_EQ(text(0, 2, 5), "bcdef");
  EXPECT_EQ(pane->cursor_column, 2 + 4);
  edit_command(field, EDIT_HOME, 0);
  EXPECT_EQ(field->offset, 0);
  EXPECT_EQ(text(0, 2, 5), "abcde");
}

TEST_F(EditField, BackStepScrollsBackAtTheEndOfTheText) {
  make(20);
  edit_field_set(field, 5, 20, 3);
  edit_open(field, 0, 0, "abcdefgh");
  edit_command(field, EDIT_END, 0);
  // The cursor is on 8, just after the text, and the view of five must include it: 8 - 5 + 1 = 4.
  EXPECT_EQ(field->offset, 4);
  repeat(EDIT_BACKSPACE, 4); // cursor 4 = offset 4 = length 4
  // When the cursor reaches the left edge at the end of the text, the view moves back by the step
  // of 3, from 4 to 1. Without this the text still left would be out of sight.
  EXPECT_EQ(field->offset, 1);
  EXPECT_EQ(text(0, 0, 5), "bcd  ");
}

TEST_F(EditField, CursorShapeFollowsModeAndPosition) {
  make(10);
  edit_open(field, 0, 0, "ab");
  struct Case {
    int command;
    int start, end;
  };
  // The rows run on one open field, so each starts from the cursor and mode the previous one left.
  // The numbers are scan lines: 7 to 7 is a thin line, 0 to 7 a full block. Reordering the rows
  // changes the results.
  const Case cases[] = {
      {EDIT_HOME, 7, 7},          // insert, within the text
      {EDIT_END, 7, 7},           // at the end: not past it
      {EDIT_RIGHT, 4, 7},         // insert, past the text
      {EDIT_INSERT_TOGGLE, 0, 3}, // overwrite, past the text
      {EDIT_HOME, 0, 7},          // overwrite, within
  };
  for (const Case &c : cases) {
    edit_command(field, c.command, 0);
    EXPECT_EQ(pane->cursor_start, c.start) << c.command;
    EXPECT_EQ(pane->cursor_end, c.end) << c.command;
  }
}

TEST_F(EditField, EndBeforeClosingPutsTheCursorAtTheEndOnReopening) {
  make(10);
  edit_open(field, 0, 0, "abc");
  edit_command(field, EDIT_END, 0);
  closed_text();
  // The second text is longer than the first, so cursor 4 shows that the field remembers "at the
  // end" and not the old position 3. Cursor option 1 overrides that memory.
  edit_open(field, 0, 0, "wxyz");
  EXPECT_EQ(field->cursor, 4);
  edit_option_set(field, EDIT_OPTION_CURSOR, 1);
  edit_open(field, 0, 0, "wxyz");
  EXPECT_EQ(field->cursor, 0);
}

// EditDeleting

TEST_F(EditField, DeletingAtAndPastTheEnds) {
  make(10);
  edit_open(field, 0, 0, "abc");
  edit_command(field, EDIT_BACKSPACE, 0);
  EXPECT_EQ(cells_text(), "abc       ");
  EXPECT_EQ(field->cursor, 0);
  edit_command(field, EDIT_DELETE, 0);
  EXPECT_EQ(cells_text(), "bc        ");
  // From cursor 0 this goes to 5, three positions beyond the two characters left, where Del has
  // nothing to remove.
  repeat(EDIT_RIGHT, 5);
  edit_command(field, EDIT_DELETE, 0); // past the text
  EXPECT_EQ(cells_text(), "bc        ");
  EXPECT_EQ(field->length, 2);
  edit_command(field, EDIT_END, 0);
  edit_command(field, EDIT_BACKSPACE, 0);
  EXPECT_EQ(cells_text(), "b         ");
  EXPECT_EQ(text(0, 0, 3), "b  ");
}

TEST_F(EditField, CutToEndOfHello) {
  make(10);
  edit_open(field, 0, 0, "hello");
  repeat(EDIT_RIGHT, 2);
  ASSERT_EQ(edit_command(field, EDIT_CUT_TO_END, 0), 0);
  EXPECT_EQ(field->length, 2);
  EXPECT_STREQ(field->cut_buffer, "llo");
  EXPECT_EQ(text(0, 0, 5), "he   ");
  // The cursor is now on 5 and the text ends at 2. An empty cut must leave the earlier cut text in
  // the buffer instead of replacing it with nothing.
  repeat(EDIT_RIGHT, 3);
  edit_command(field, EDIT_CUT_TO_END, 0); // past the text: nothing to cut
  EXPECT_STREQ(field->cut_buffer, "llo");
  EXPECT_EQ(field->length, 2);
  EXPECT_EQ(closed_text(), "he");
}

// EditOpenClose

TEST_F(EditField, OpeningTextsTrailingBlanksAndTab) {
  make(10);
  struct Case {
    const char *opened;
    const char *cells;
    int length;
    const char *closed;
  };
  // Blanks are dropped only at the end; inner and leading ones count towards the length. A TAB
  // ends the text, so cd is lost. Text beyond ten characters is cut, and null opens an empty
  // field.
  const Case cases[] = {
      {"a b  ", "a b       ", 3, "a b"},     {"ab\tcd", "ab        ", 2, "ab"},
      {"  lead", "  lead    ", 6, "  lead"}, {"abcdefghijklmno", "abcdefghij", 10, "abcdefghij"},
      {nullptr, "          ", 0, ""},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(edit_open(field, 0, 0, c.opened), 0);
    EXPECT_EQ(cells_text(), c.cells) << c.cells;
    EXPECT_EQ(field->length, c.length) << c.cells;
    EXPECT_EQ(closed_text(), c.closed) << c.cells;
  }
}

TEST_F(EditField, CloseOptionsTreatTheBuffer) {
  make(10);
  // Foreground 0 on background 7 gives the attribute 0x70 expected below for closed fields.
  edit_attribute(field, EDIT_PAIR_CLOSED, 0, 7);
  edit_open(field, 0, 0, "text");
  closed_text(); // option 0 keeps everything
  EXPECT_EQ(cells_text(), "text      ");
  EXPECT_EQ(attribute(0, 0), kPaneAttribute);

  edit_option_set(field, EDIT_OPTION_CLOSE, 2);
  edit_open(field, 0, 0, "text");
  closed_text();
  EXPECT_EQ(text(0, 0, 4), "text");
  EXPECT_EQ(attribute(0, 0), 0x70);           // shown in pair 2
  EXPECT_EQ(field->cells[1], kPaneAttribute); // kept for the next open in pair 0

  edit_option_set(field, EDIT_OPTION_CLOSE, 1);
  edit_open(field, 0, 0, "text");
  closed_text();
  EXPECT_EQ(cells_text(), std::string(10, ' '));
  EXPECT_EQ(text(0, 0, 4), "    ");
  EXPECT_EQ(attribute(0, 0), 0x70);
  EXPECT_EQ(field->length, 0);
  EXPECT_EQ(field->cursor, 0);
}

TEST_F(EditField, ScrollOptionChoosesWhatOpeningDraws) {
  make(10);
  struct Case {
    int option;
    const char *shown;
  };
  const Case cases[] = {
      {1, "ab        xx"}, // the whole width
      {2, "abxxxxxxxxxx"}, // a short text: only its cells
      {0, "xxxxxxxxxxxx"}, // nothing asked: the cursor did not move the view
  };
  for (const Case &c : cases) {
    pane_block_fill(pane, 0, 0, 1, 12, 'x', -1, -1);
    edit_option_set(field, EDIT_OPTION_SCROLL, c.option);
    // The cursor is held at 0 because a cursor that moves the view causes drawing of its own,
    // which would hide what the scroll option does. The field covers ten of the twelve columns, so
    // the last two keep their x in every row.
    edit_option_set(field, EDIT_OPTION_CURSOR, 1);
    ASSERT_EQ(edit_open(field, 0, 0, "ab"), 0);
    EXPECT_EQ(text(0, 0, 12), c.shown) << c.option;
    closed_text();
  }
}

TEST_F(EditField, CloseCutsTheTextToTheBuffer) {
  make(10);
  edit_open(field, 0, 0, "abcdef");
  // Four bytes leave room for three characters and the terminator, so abcdef comes back as abc.
  char out[4] = "zzz";
  ASSERT_EQ(edit_close(field, out, sizeof out), 0);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(edit_close(field, nullptr, 0), 0);
}

TEST_F(EditField, DelayedPaneIsLeftWhileOpenAndRestoredOnClose) {
  make(10);
  pane_delayed(pane, 1);
  edit_open(field, 0, 0, "now");
  // Opening clears the pane's delayed flag so that keys show at once. The close has to set it
  // again, or the owner of the pane would find its output mode changed.
  EXPECT_EQ(pane->flags & PANE_DELAYED, 0);
  EXPECT_EQ(text(0, 0, 3), "now"); // editing shows at once
  closed_text();
  EXPECT_NE(pane->flags & PANE_DELAYED, 0);
}

// EditMarking

TEST_F(EditField, ToggledMarkFollowsTheCursor) {
  make(10);
  edit_open(field, 0, 0, "abcdef");
  edit_command(field, EDIT_RIGHT, 0);
  // The toggle fixes one end of the mark at the cursor, on 1, and the two steps right carry the
  // other end to 3. Both ends are inclusive, so three columns are coloured.
  edit_command(field, EDIT_MARK_TOGGLE, 0);
  repeat(EDIT_RIGHT, 2);
  EXPECT_EQ(field->mark_start, 1);
  EXPECT_EQ(field->mark_end, 3);
  EXPECT_EQ(attribute(0, 0), kPaneAttribute);
  for (int column = 1; column <= 3; ++column)
    EXPECT_EQ(attribute(0, column), kMarked);
  EXPECT_EQ(attribute(0, 4), kPaneAttribute);
  edit_command(field, EDIT_MARK_TOGGLE, 0);
  EXPECT_EQ(field->mark_start, -1);
  EXPECT_EQ(attribute(0, 2), kPaneAttribute);
}

TEST_F(EditField, WordMark) {
  make(40, 40);
  struct Case {
    const char *opened;
    int cursor;
    int mark_start, new_cursor;
  };
  const std::string long_word(33, 'w');
  // In the first row the word covers positions 4 to 10, with the underscore and the digit counted
  // as part of it. A word of 33 characters, one over the limit, is left unmarked and the cursor
  // stays. The rows keep a pointer into long_word, so it must outlive them.
  const Case cases[] = {
      {"say hello_2 now", 6, 4, 10}, // the whole word, cursor on its end
      {"say hello now", 3, -1, 3},   // on a blank: nothing
      {"pay 42abc now", 5, -1, 5},   // a word starting with a digit
      {long_word.c_str(), 2, -1, 2}, // longer than 32 characters
  };
  for (const Case &c : cases) {
    edit_open(field, 0, 0, c.opened);
    edit_command(field, EDIT_HOME, 0);
    repeat(EDIT_RIGHT, c.cursor);
    edit_command(field, EDIT_MARK_WORD, 0);
    EXPECT_EQ(field->mark_start, c.mark_start) << c.opened;
    EXPECT_EQ(field->cursor, c.new_cursor) << c.opened;
    // Marking mode is on even when no word was found and mark_start is -1. Clearing the buffer
    // ends it, so the next row starts without it.
    EXPECT_NE(field->state & EDIT_MARKING, 0);
    edit_buffer_clear(field, 1, 7, 1);
    EXPECT_EQ(field->state & EDIT_MARKING, 0);
  }
}

// EditConsistency

TEST_F(EditField, RandomCommandsKeepTheFieldAndTheScreenInStep) {
  struct Layout {
    int size, width, limit;
    bool fill;
  };
  // The layouts cover a view narrower than the field, a limit below the size, a single cell with
  // and without fill, and a field wider than its view.
  const Layout layouts[] = {{20, 5, 20, true}, {20, 5, 12, false}, {1, 1, 1, true},
                            {1, 1, 1, false},  {12, 12, 12, true}, {40, 20, 40, false}};
  const char alphabet[] = "ab_9 Z\t\x01";
  // A fixed seed repeats the same commands on each run with the same library, so a reported step
  // number can be reached again.
  std::mt19937 random(1222);
  // The window is opened once for all layouts, so the fields are created here directly; make would
  // open another window for each.
  window_open(1, 20);
  for (const Layout &layout : layouts) {
    field = edit_create(pane, layout.size);
    ASSERT_NE(field, nullptr);
    edit_attribute(field, EDIT_PAIR_MARKED, kMarked & 0x0F, kMarked >> 4);
    edit_field_set(field, layout.width, layout.limit, 2);
    edit_option_set(field, EDIT_OPTION_FILL, layout.fill);
    ASSERT_EQ(edit_open(field, 0, 0, "seed text"), 0);
    for (int step = 0; step < 600; ++step) {
      const int command = std::uniform_int_distribution<int>(EDIT_TYPE, EDIT_INSERT_TOGGLE)(random);
      // The array has eight characters and a terminator, nine bytes in all, so the highest index
      // drawn is 7 and the terminator is never typed.
      const int pick = std::uniform_int_distribution<int>(0, sizeof alphabet - 2)(random);
      ASSERT_EQ(edit_command(field, command, static_cast<uint8_t>(alphabet[pick])), 0);
      const std::string where = "size " + std::to_string(layout.size) + " step " +
                                std::to_string(step) + " command " + std::to_string(command);
      ASSERT_LE(field->length, field->limit) << where;
      ASSERT_GE(field->cursor, 0) << where;
      // The cursor may equal the limit: End on a full field puts it just after the last character.
      ASSERT_LE(field->cursor, field->limit) << where;
      ASSERT_GE(field->offset, 0) << where;
      ASSERT_LE(field->offset, field->cursor) << where;
      ASSERT_LT(field->cursor - field->offset, field->width + 1) << where;
      // Cells after the text must be blank, because later typing and moving past the end rely on
      // finding no old characters there.
      for (int i = field->length; i < field->size; ++i)
        ASSERT_EQ(field->cells[2 * i], ' ') << where << " cell " << i;
      // The view can reach past the last cell. With size 20, width 5 and the cursor on 20, the
      // offset is 16 and only four cells are left to compare.
      const int shown = std::min<int>(field->width, field->size - field->offset);
      for (int i = 0; i < shown; ++i) {
        const uint8_t *cell = field->cells + 2 * (field->offset + i);
        ASSERT_EQ(text(0, i, 1)[0], static_cast<char>(cell[0])) << where << " column " << i;
        ASSERT_EQ(attribute(0, i), cell[1]) << where << " column " << i;
      }
    }
    closed_text();
    edit_kill(field);
    // The field is already gone, so TearDown must not see the old pointer.
    field = nullptr;
  }
}

// EditInvalid

TEST_F(EditField, InvalidRecordsCommandsAndOptions) {
  make(10);
  edit_open(field, 0, 0, "abc");
  // 11 is one past the last command and -1 one before the first. A refused command must leave the
  // text alone, which the cell check below confirms.
  EXPECT_EQ(edit_command(field, 11, 0), -1);
  EXPECT_EQ(edit_command(field, -1, 0), -1);
  EXPECT_EQ(edit_option_set(field, 6, 1), -1);
  EXPECT_EQ(edit_attribute(field, 3, 1, 1), 0);
  EXPECT_EQ(cells_text(), "abc       ");

  // A zeroed record carries no signature, and every call taking a field has to notice that before
  // using its null pointers.
  Edit forged{};
  EXPECT_EQ(edit_validate(&forged), -1);
  EXPECT_EQ(edit_kill(&forged), -1);
  EXPECT_EQ(edit_open(&forged, 0, 0, "x"), -1);
  EXPECT_EQ(edit_close(&forged, nullptr, 0), -1);
  EXPECT_EQ(edit_command(&forged, EDIT_HOME, 0), -1);
  EXPECT_EQ(edit_option_set(&forged, 0, 0), -1);
  EXPECT_EQ(edit_buffer_clear(&forged, 1, 0, 0), -1);
  EXPECT_EQ(edit_attribute(&forged, 0, 0, 0), -1);
  EXPECT_EQ(edit_field_set(&forged, 1, 1, 1), -1);

  EXPECT_EQ(edit_create(nullptr, 10), nullptr);
  EXPECT_EQ(edit_create(pane, 0), nullptr);
}

TEST_F(EditField, FieldSetClampsWidthLimitAndBackStep) {
  make(30, 20);
  struct Case {
    int width, limit, back_step;
    int expected_width, expected_limit, expected_back_step;
  };
  // The limit is held between 1 and the field's size of 30. The width is then held to the limit
  // and to the pane's 20 columns. The back step lies between 1 and width - 1, so 8 becomes 7 at
  // width 8; at width 1 there is no room and it is 0.
  const Case cases[] = {
      {5, 30, 1, 5, 30, 1}, {50, 30, 2, 20, 30, 2}, {15, 10, 3, 10, 10, 3},
      {0, 0, 0, 1, 1, 0},   {8, 99, 8, 8, 30, 7},   {8, 12, 0, 8, 12, 1},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(edit_field_set(field, c.width, c.limit, c.back_step), 0);
    EXPECT_EQ(field->width, c.expected_width) << c.width << " " << c.limit;
    EXPECT_EQ(field->limit, c.expected_limit) << c.width << " " << c.limit;
    EXPECT_EQ(field->back_step, c.expected_back_step) << c.width << " " << c.limit;
  }
}

TEST_F(EditField, FieldOfSizeOne) {
  make(1);
  edit_open(field, 0, 0, "xyz");
  EXPECT_EQ(cells_text(), "x");
  // The cursor stops at limit - 1, which is 0 here, so it cannot leave the only cell.
  repeat(EDIT_RIGHT, 3);
  EXPECT_EQ(field->cursor, 0);
  edit_command(field, EDIT_DELETE, 0);
  type("q");
  EXPECT_EQ(cells_text(), "q");
  EXPECT_EQ(field->cursor, 0);
  EXPECT_EQ(field->length, 1);
  edit_command(field, EDIT_CUT_TO_END, 0);
  EXPECT_STREQ(field->cut_buffer, "q");
  // Without fill the last position stays free, and in a field of one cell that leaves room for no
  // characters.
  edit_option_set(field, EDIT_OPTION_FILL, 0);
  type("r"); // nothing fits without the fill option
  EXPECT_EQ(closed_text(), "");
}

} // namespace
