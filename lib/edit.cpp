/*
 * Runs a one-line text entry field on a pane, with its text and colours held in a cell array of
 * its own. Opening loads the text, and each command then changes the cells, cursor or marks before
 * cursor_update scrolls the view, repaints what is needed and places the pane's cursor. Closing
 * copies the text out before the field may be cleared. Cursor, length and marks are positions in
 * the whole array, while offset is the position shown at the field's left edge. Text edits move
 * character bytes alone, because colours belong to positions and are worked out again from the
 * marks.
 */
#include "lib/edit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "lib/cell.h"
#include "lib/pane.h"
#include "lib/pane_output.h"

static const char signature[4] = {'E', 'D', 'I', 'T'};

// Cursor shapes on the 0-7 scale: start line in the low nibble, end line in
// the high one.
static constexpr uint8_t shape(int start, int end) {
  // shape(4, 7) gives 0x74, which cursor_update splits back into start 4 and end 7.
  return static_cast<uint8_t>(start | (end << 4));
}
static constexpr uint8_t default_shapes[4] = {
    shape(4, 7), // insert, past the text: half block
    shape(7, 7), // insert, within the text: underline
    shape(0, 3), // overwrite, past the text: upper half block
    shape(0, 7), // overwrite, within the text: full block
};

int edit_validate(const Edit *field) {
  if (field == nullptr || std::memcmp(field->signature, signature, 4) != 0)
    return -1;
  return 0;
}

// Cells

static uint8_t &character_at(Edit *field, int position) {
  return field->cells[position * CELL_BYTES + CELL_CHARACTER];
}

// Index 0 of a pair is the foreground and index 1 the background: 7 on 1 gives 0x17.
static uint8_t pair_attribute(const Edit *field, int pair) {
  return static_cast<uint8_t>(field->colours[pair][1] << 4 | field->colours[pair][0]);
}

static void cells_blank(Edit *field, int from, int to, uint8_t attribute) {
  for (int position = from; position < to; ++position) {
    field->cells[position * CELL_BYTES + CELL_CHARACTER] = ' ';
    field->cells[position * CELL_BYTES + CELL_ATTRIBUTE] = attribute;
  }
}

// Both ends are tested because edit_command moves mark_end by itself while marking is on, even if
// mark_start is still -1.
static bool has_range(const Edit *field) { return field->mark_start >= 0 && field->mark_end >= 0; }

// The cells keep their marked colours until marks_apply runs or their attributes are overwritten.
static void marks_clear(Edit *field) {
  field->mark_start = field->mark_end = -1;
  field->state &= static_cast<uint8_t>(~EDIT_MARKING);
}

// Pair 1 inside the marked range, pair 0 everywhere else.
static void marks_apply(Edit *field) {
  // The cursor may have moved left of where marking began, so the ends are sorted. Marks 7 and 3
  // colour positions 3 to 7, both included.
  const int first = std::min(field->mark_start, field->mark_end);
  const int last = std::max(field->mark_start, field->mark_end);
  const uint8_t text = pair_attribute(field, EDIT_PAIR_TEXT);
  const uint8_t marked = pair_attribute(field, EDIT_PAIR_MARKED);
  for (int position = 0; position < field->size; ++position)
    field->cells[position * CELL_BYTES + CELL_ATTRIBUTE] =
        has_range(field) && position >= first && position <= last ? marked : text;
}

// Drawing

// `count` cells from the offset at the field's place in the pane.
static void field_paint(Edit *field, int count) {
  // The marked range follows the cursor, so the colours are brought up to date before the cells go
  // to the pane.
  if (field->state & EDIT_MARKING)
    marks_apply(field);
  // Near the end fewer cells remain than the width: size 40 and offset 30 leave 10 to paint, even
  // for a width of 20.
  count = std::min(count, field->size - field->offset);
  if (count <= 0)
    return;
  pane_message(field->pane, field->row, field->column, field->cells + field->offset * CELL_BYTES,
               count, -1, -1, PANE_CELLS);
}

// Scrolls the offset to keep the cursor in view, redraws `redraw` cells (or
// the width when the view moved or a range is marked), and places and shapes
// the pane's cursor.
static void cursor_update(Edit *field, int redraw) {
  const int cursor = field->cursor;
  // With the cursor at the left edge and at the end of the text, no text would be in view, so the
  // view backs up: offset 12 with back_step 4 becomes 8.
  if (cursor == field->offset && cursor == field->length) {
    field->offset = static_cast<int16_t>(std::max(0, field->offset - field->back_step));
    redraw = field->width;
  } else if (cursor < field->offset) {
    field->offset = static_cast<int16_t>(cursor);
    redraw = field->width;
  } else if (cursor >= field->offset + field->width) {
    // Puts the cursor on the last visible cell: width 10 and cursor 10 give offset 1, showing
    // positions 1 to 10.
    field->offset = static_cast<int16_t>(cursor - field->width + 1);
    redraw = field->width;
  } else if (has_range(field)) {
    redraw = field->width;
  }
  if (redraw > 0)
    field_paint(field, redraw);
  Pane *pane = field->pane;
  pane_cursor_move(pane, field->row, field->column + field->cursor - field->offset);
  const bool past = field->cursor > field->length;
  const int which = field->insert_option
                        ? (past ? EDIT_SHAPE_INSERT_PAST : EDIT_SHAPE_INSERT_WITHIN)
                        : (past ? EDIT_SHAPE_OVERWRITE_PAST : EDIT_SHAPE_OVERWRITE_WITHIN);
  pane_cursor_size(pane, field->shapes[which] & 0x0F, field->shapes[which] >> 4);
}

// Life

Edit *edit_create(Pane *pane, int size) {
  // Positions and lengths are kept in 16-bit signed fields, hence the upper bound on size.
  if (pane_validate(pane) != 0 || size < 1 || size > INT16_MAX)
    return nullptr;
  auto *field = static_cast<Edit *>(std::calloc(1, sizeof(Edit)));
  if (field == nullptr)
    return nullptr;
  field->cells = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(size) * CELL_BYTES));
  // The extra byte leaves room for the terminator when the whole field is cut.
  field->cut_buffer = static_cast<char *>(std::calloc(static_cast<size_t>(size) + 1, 1));
  // One test covers both allocations, since free accepts a null pointer.
  if (field->cells == nullptr || field->cut_buffer == nullptr) {
    std::free(field->cells);
    std::free(field->cut_buffer);
    std::free(field);
    return nullptr;
  }
  std::memcpy(field->signature, signature, 4);
  field->pane = pane;
  field->size = field->limit = static_cast<int16_t>(size);
  field->mark_start = field->mark_end = -1;
  for (auto &pair : field->colours) {
    pair[0] = pane->foreground;
    pair[1] = pane->background;
  }
  field->width = static_cast<uint16_t>(std::min<int>(pane->width, size));
  field->back_step = 1;
  std::memcpy(field->shapes, default_shapes, sizeof field->shapes);
  field->scroll_option = 1;
  field->fill_option = 1;
  field->insert_option = 1;
  cells_blank(field, 0, size, pair_attribute(field, EDIT_PAIR_TEXT));
  return field;
}

// The pane is not freed. Close an open field first, because edit_close is what restores the pane's
// delayed mode and hides its cursor.
int edit_kill(Edit *field) {
  if (edit_validate(field) != 0)
    return -1;
  std::free(field->cells);
  std::free(field->cut_buffer);
  std::memset(field, 0, sizeof(Edit));
  std::free(field);
  return 0;
}

// Opening and closing

// The text into the cells in pair-0 colours, up to the limit or a TAB; the
// rest of the field becomes spaces. Length ends after the last non-blank.
static void text_load(Edit *field, const char *text) {
  // Trailing blanks are stored but not counted: "ab c  " gives length 4. The limit never exceeds
  // the size, so the loop stays inside the cells.
  const uint8_t attribute = pair_attribute(field, EDIT_PAIR_TEXT);
  int position = 0;
  field->length = 0;
  for (; position < field->limit && text[position] != '\0' && text[position] != '\t'; ++position) {
    character_at(field, position) = static_cast<uint8_t>(text[position]);
    field->cells[position * CELL_BYTES + CELL_ATTRIBUTE] = attribute;
    if (text[position] != ' ')
      field->length = static_cast<int16_t>(position + 1);
  }
  cells_blank(field, position, field->size, attribute);
}

// End of the text, or the last position when the text fills the field and
// may do so.
static int16_t text_end(const Edit *field) {
  // A full field has no free position after its text: with limit 10 and length 10 the cursor goes
  // to 9. With filling off, the result can be the limit itself.
  if (field->length == field->limit && field->fill_option)
    return field->limit - 1;
  return field->length;
}

int edit_open(Edit *field, int row, int column, const char *text) {
  if (edit_validate(field) != 0)
    return -1;
  Pane *pane = field->pane;
  // The delayed flag is sampled on the first opening alone. Opening again would find it already
  // switched off here, and edit_close would then fail to restore it.
  if (!(field->state & EDIT_OPEN)) {
    const bool delayed = pane_validate(pane) == 0 && (pane->flags & PANE_DELAYED);
    field->state = static_cast<uint8_t>(delayed ? field->state | EDIT_PANE_DELAYED
                                                : field->state & ~EDIT_PANE_DELAYED);
    if (delayed)
      pane_delayed(pane, 0);
  }
  field->row = static_cast<uint16_t>(std::max(row, 0));
  field->column = static_cast<uint16_t>(std::max(column, 0));
  if (text == nullptr)
    text = "";
  const bool replace = field->replace_option && text[0] != '\0';
  field->state = static_cast<uint8_t>(replace ? field->state | EDIT_REPLACE_PENDING
                                              : field->state & ~EDIT_REPLACE_PENDING);
  text_load(field, text);

  // With other options the cursor stays where the last use left it, unless the last command was
  // EDIT_END.
  if (field->cursor_option == 1)
    field->cursor = 0;
  else if (field->cursor_option == 2 || (field->state & EDIT_LAST_END))
    field->cursor = text_end(field);
  field->cursor = std::min(field->cursor, field->limit);

  if (replace) {
    field->mark_start = field->offset;
    // A text of nothing but spaces has length 0, so mark_end becomes -1 and no cell is marked.
    field->mark_end = static_cast<int16_t>(field->length - 1);
    field->state |= EDIT_MARKING;
    marks_apply(field);
  } else if (field->state & EDIT_MARKING) {
    // No recolouring is needed here, because field_paint does it while EDIT_MARKING is set.
    field->mark_end = field->cursor;
  } else if (has_range(field)) {
    marks_apply(field);
  }

  int redraw = 0;
  // Option 1 repaints the full width, while option 2 paints just the text if it is shorter: length
  // 5 in width 20 paints 5 cells. Other values keep the old offset.
  if (field->scroll_option == 1 || field->scroll_option == 2) {
    field->offset = 0;
    redraw =
        field->scroll_option == 1 || field->length >= field->width ? field->width : field->length;
  }
  cursor_update(field, redraw);
  pane_cursor_view(pane, 1);

  if (replace) {
    marks_clear(field);
    marks_apply(field); // the screen shows the text marked until the next redraw
  }
  field->state |= EDIT_OPEN;
  return 0;
}

// The first length characters without trailing spaces, cut to the buffer.
static void text_extract(const Edit *field, char *out, size_t out_size) {
  if (out == nullptr || out_size == 0)
    return;
  size_t length = static_cast<size_t>(field->length);
  while (length > 0 && field->cells[(length - 1) * CELL_BYTES + CELL_CHARACTER] == ' ')
    --length;
  length = std::min(length, out_size - 1);
  for (size_t i = 0; i < length; ++i)
    out[i] = static_cast<char>(field->cells[i * CELL_BYTES + CELL_CHARACTER]);
  out[length] = '\0';
}

int edit_close(Edit *field, char *out, size_t out_size) {
  if (edit_validate(field) != 0)
    return -1;
  if (field->state & EDIT_OPEN) {
    if (field->state & EDIT_PANE_DELAYED)
      pane_delayed(field->pane, 1);
    pane_cursor_view(field->pane, 0);
  }
  // The text must be taken out before the clear, which blanks the cells in mode 1.
  text_extract(field, out, out_size);
  // EDIT_OPEN is still set, so a non-zero close option also repaints the field in the closed
  // colours. The marks_apply below then returns the cells in memory to the normal pairs without
  // drawing.
  edit_buffer_clear(field, field->close_option, field->colours[EDIT_PAIR_CLOSED][0],
                    field->colours[EDIT_PAIR_CLOSED][1]);
  marks_apply(field);
  field->state &= static_cast<uint8_t>(~EDIT_OPEN);
  return 0;
}

// Commands

static bool printable(int character) { return character >= 0x20 && character <= 0xFF; }

// The last position a typed character may land on.
static int type_last(const Edit *field) {
  // With limit 10, typing may reach position 9 when filling is on but 8 when it is off, which
  // holds typed text to 9 characters.
  return field->fill_option ? field->limit - 1 : field->limit - 2;
}

// Returns whether the field must be redrawn.
static bool type(Edit *field, int character) {
  if (!printable(character))
    return false;
  // The first printable character discards the text that was opened. The flag stays set here, and
  // edit_command clears it after the command.
  if (field->state & EDIT_REPLACE_PENDING) {
    cells_blank(field, 0, field->length, pair_attribute(field, EDIT_PAIR_TEXT));
    field->length = 0;
  }
  const int last = type_last(field);
  if (field->cursor > last)
    return true;
  if (field->insert_option) {
    // Inserting into a full text is refused, so no character is pushed out at the end.
    if (field->length > last)
      return true;
    // Copying runs from right to left so that each character is read before it is overwritten. The
    // text ends before limit - 1 here, so the character dropped there is not part of it.
    for (int position = field->limit - 1; position > field->cursor; --position)
      character_at(field, position) = character_at(field, position - 1);
    ++field->length;
  }
  character_at(field, field->cursor) = static_cast<uint8_t>(character);
  // After the last position is typed the cursor stays on it. With limit 10 it goes from 9 to 10
  // and back to 9, so length is set to 10 directly; the maximum below would miss that character.
  if (++field->cursor == field->limit) {
    field->cursor = static_cast<int16_t>(field->limit - 1);
    field->length = field->limit;
  }
  // Typing beyond the text makes the blank gap part of it: length 3 and cursor 6 end with cursor
  // and length both 7.
  field->length = std::max(field->length, field->cursor);
  return true;
}

// Closes the gap from the left and blanks the position freed at the end: "abcd" with the cursor at
// 1 becomes "acd". At or past the end nothing changes and no redraw is asked for.
static bool erase(Edit *field) {
  if (field->cursor >= field->length)
    return false;
  for (int position = field->cursor; position < field->length - 1; ++position)
    character_at(field, position) = character_at(field, position + 1);
  --field->length;
  character_at(field, field->length) = ' ';
  return true;
}

// Cutting "hello" at position 2 saves "llo" and leaves length 2. With nothing to cut, the earlier
// cut text is kept.
static bool cut_to_end(Edit *field) {
  if (field->cursor >= field->length)
    return false;
  int i = 0;
  for (int position = field->cursor; position < field->length; ++position) {
    field->cut_buffer[i++] = static_cast<char>(character_at(field, position));
    character_at(field, position) = ' ';
  }
  field->cut_buffer[i] = '\0';
  field->length = field->cursor;
  return true;
}

// The unsigned parameter matters: isalnum is undefined for negative values other than EOF, which
// bytes above 0x7F could become as plain char.
static bool word_character(uint8_t character) {
  return std::isalnum(character) || character == '_';
}

// Marks the word under the cursor (up to EDIT_WORD_MAX characters, not
// starting with a digit) and puts the cursor on its last character.
static void word_mark(Edit *field) {
  field->state |= EDIT_MARKING;
  // The cursor can equal the size when a full text ends the field and filling is off, so the bound
  // is tested before the cell is read.
  if (field->cursor >= field->size || !word_character(character_at(field, field->cursor)))
    return;
  int start = field->cursor;
  while (start > 0 && word_character(character_at(field, start - 1)))
    --start;
  if (std::isdigit(character_at(field, start)))
    return;
  int end = start;
  while (end + 1 < field->size && word_character(character_at(field, end + 1)))
    ++end;
  if (end - start + 1 > EDIT_WORD_MAX)
    return;
  // The other end is not set here: edit_command copies the cursor, now on the word's last
  // character, into mark_end.
  field->mark_start = static_cast<int16_t>(start);
  field->cursor = static_cast<int16_t>(end);
}

// Returns whether the field must be redrawn.
static bool mark_toggle(Edit *field) {
  // A second toggle drops the range instead of freezing it, and the cells need marks_apply to lose
  // their marked colours.
  if (field->state & EDIT_MARKING) {
    marks_clear(field);
    marks_apply(field);
    return true;
  }
  field->mark_start = field->mark_end = field->cursor;
  field->state |= EDIT_MARKING;
  // No redraw is requested, yet cursor_update finds a range and repaints the width anyway.
  return false;
}

int edit_command(Edit *field, int command, int character) {
  // The range test relies on EDIT_TYPE and EDIT_INSERT_TOGGLE being the lowest and highest command
  // values.
  if (edit_validate(field) != 0 || command < EDIT_TYPE || command > EDIT_INSERT_TOGGLE)
    return -1;
  bool redraw = false;
  switch (command) {
  case EDIT_TYPE: redraw = type(field, character); break;
  case EDIT_HOME: field->cursor = 0; break;
  case EDIT_END: field->cursor = text_end(field); break;
  case EDIT_LEFT:
    if (field->cursor > 0)
      --field->cursor;
    break;
  case EDIT_RIGHT:
    // The bound is the limit, not the length, so the cursor may move past the text.
    if (field->cursor < field->limit - 1)
      ++field->cursor;
    break;
  case EDIT_BACKSPACE:
    if (field->cursor > 0) {
      // Stepping left first turns backspace into a delete at the new position. Past the text,
      // erase declines and the cursor simply moves.
      --field->cursor;
      redraw = erase(field);
    }
    break;
  case EDIT_DELETE: redraw = erase(field); break;
  case EDIT_CUT_TO_END: redraw = cut_to_end(field); break;
  case EDIT_MARK_WORD: word_mark(field); break;
  case EDIT_MARK_TOGGLE: redraw = mark_toggle(field); break;
  case EDIT_INSERT_TOGGLE: field->insert_option = !field->insert_option; break;
  }
  // Remembered so that the next edit_open can put the cursor at the end of the new text.
  if (command == EDIT_END)
    field->state |= EDIT_LAST_END;
  else
    field->state &= static_cast<uint8_t>(~EDIT_LAST_END);
  // Any command that moves the cursor thereby stretches or shrinks the range being marked.
  if (field->state & EDIT_MARKING)
    field->mark_end = field->cursor;
  // Any accepted command ends the pending replacement, and it must do so after type has seen the
  // flag. The redraw removes the marked colours that edit_open left on the screen.
  if (field->state & EDIT_REPLACE_PENDING) {
    field->state &= static_cast<uint8_t>(~EDIT_REPLACE_PENDING);
    redraw = true;
  }
  cursor_update(field, redraw ? field->width : 0);
  return 0;
}

// Settings

int edit_option_set(Edit *field, int option, int value) {
  if (edit_validate(field) != 0)
    return -1;
  // Keeps the low four bits: 17 is stored as 1. The on/off options below test the whole value
  // instead.
  const auto nibble = static_cast<uint8_t>(value & 0x0F);
  switch (option) {
  case EDIT_OPTION_SCROLL: field->scroll_option = nibble; break;
  case EDIT_OPTION_CLOSE: field->close_option = nibble; break;
  case EDIT_OPTION_CURSOR: field->cursor_option = nibble; break;
  case EDIT_OPTION_REPLACE: field->replace_option = value != 0; break;
  case EDIT_OPTION_FILL: field->fill_option = value != 0; break;
  case EDIT_OPTION_INSERT: field->insert_option = value != 0; break;
  default: return -1;
  }
  return 0;
}

// Mode 0 leaves everything alone, mode 1 blanks text and colours, and mode 2 recolours but keeps
// the text. Colours are masked, so -1 means 15 here rather than "keep".
int edit_buffer_clear(Edit *field, int mode, int foreground, int background) {
  if (edit_validate(field) != 0)
    return -1;
  if (mode == 0)
    return 0;
  // Marking must end first, or field_paint would recolour the cells from the pairs and undo the
  // attribute set below.
  marks_clear(field);
  const auto attribute = static_cast<uint8_t>((background & 0x0F) << 4 | (foreground & 0x0F));
  if (mode == 1) {
    cells_blank(field, 0, field->size, attribute);
    field->cursor = field->length = field->offset = 0;
  } else if (mode == 2) {
    cell_put_attribute(field->cells, attribute, static_cast<uint16_t>(field->size));
  }
  if (field->state & EDIT_OPEN)
    cursor_update(field, field->width);
  return 0;
}

int edit_attribute(Edit *field, int pair, int foreground, int background) {
  if (edit_validate(field) != 0)
    return -1;
  if (pair < EDIT_PAIR_TEXT || pair > EDIT_PAIR_CLOSED)
    return 0;
  const bool pane = pane_validate(field->pane) == 0;
  // A colour of -1 takes the pane's current colour, or keeps the stored one when the pane is not
  // valid.
  field->colours[pair][0] = static_cast<uint8_t>(
      foreground == -1 ? (pane ? field->pane->foreground : field->colours[pair][0])
                       : foreground & 0x0F);
  field->colours[pair][1] = static_cast<uint8_t>(
      background == -1 ? (pane ? field->pane->background : field->colours[pair][1])
                       : background & 0x0F);
  // This pair is used when the field closes, so no cell needs a new colour now.
  if (pair == EDIT_PAIR_CLOSED)
    return 0;
  marks_apply(field);
  if (field->state & EDIT_OPEN)
    field_paint(field, field->width);
  return 0;
}

int edit_field_set(Edit *field, int width, int limit, int back_step) {
  if (edit_validate(field) != 0)
    return -1;
  // The limit is settled first because the width is bounded by it. Width 50 with limit 30 and a
  // pane 25 wide becomes 25.
  field->limit = static_cast<int16_t>(std::clamp<int>(limit, 1, field->size));
  const int pane_width = pane_validate(field->pane) == 0 ? field->pane->width : field->width;
  if (width > field->limit || width > pane_width)
    width = std::min<int>(field->limit, pane_width);
  field->width = static_cast<uint16_t>(std::max(width, 1));
  if (back_step < 1)
    back_step = 1;
  // A step back stays below the width so that the cursor remains in view: width 10 turns 15 into
  // 9, and width 1 gives 0.
  field->back_step = static_cast<uint16_t>(back_step < field->width ? back_step : field->width - 1);
  field->cursor = std::min(field->cursor, field->limit);
  return 0;
}
