/*
 * Keeps a framed window of fixed labels and changeable values. create makes the window and turns
 * the table into a list of Ifield objects, fill_field only stores text in them, and display paints
 * labels, frame and values before it shows the window. A new value is therefore not seen until the
 * next display. create has to succeed before the form can be used.
 */
#include "app/dialog/form.h"

#include <cstring>

#include "app/dialog/error.h"
#include "app/dialog/frame.h"
#include "app/dialog/syscolor.h"
#include "app/dialog/twin.h"
#include "lib/line.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/wind.h"

namespace {

constexpr uint16_t FORM_OPTIONS = WIND_START_DELAYED | WIND_SHADOW_2 | WIND_FRAME_1 | WIND_BORDER_2;

void line_style_set(Line *line, int style) {
  // Only the style bits are replaced; the line's other flags stay as they were.
  if (line_validate(line) == 0)
    line->flags = static_cast<uint8_t>((line->flags & ~LINE_STYLE) | (style & LINE_STYLE));
}

} // namespace

Form::Ifield::Ifield(const Field &entry)
    : row(entry.row), col(entry.col), width(entry.width), text(new char[entry.width + 1]) {
  memset(text, ' ', static_cast<size_t>(width - 1));
  text[width - 1] = '\0';
}

Form::Ifield::~Ifield() { delete[] text; }

Form::Form() : window(nullptr), pane(nullptr), labels(nullptr), fields(0) {}

Form::~Form() {
  if (window != nullptr)
    wind_remove(window);
}

int16_t Form::create(int16_t rows, int16_t width, const char *title, const char *const *label_lines,
                     const Field *table) {
  window =
      wind_add(wind_list, &pane, nullptr, rows, width, color.form_fg, color.form_bg, FORM_OPTIONS);
  if (window == nullptr) {
    error.warn("Form::create: Can;t create window");
    return -1;
  }
  frame_title_add(pane, title);
  labels = label_lines;
  // The entry of width 0 ends the loop and makes no field, so each Ifield has a width of at least
  // 1, which its constructor needs for width - 1.
  for (const Field *entry = table; entry->width > 0; entry++)
    fields.add(new Ifield(*entry));
  return 0;
}

int16_t Form::fill_field(int16_t index, const char *text) {
  if (index < 0 || index >= fields.count)
    return -1;
  auto *field = static_cast<Ifield *>(static_cast<Base_object *>(fields.get(index)));
  if (field == nullptr)
    return -1;
  // For a field of width 15, a text of 20 characters is cut to 15 and the terminator goes into
  // text[15], the last of its 16 bytes.
  size_t length = strnlen(text, static_cast<size_t>(field->width));
  memcpy(field->text, text, length);
  field->text[length] = '\0';
  return 0;
}

int16_t Form::display(int16_t row, int16_t col, int16_t placement, int16_t frame) {
  pane_scroll(pane, 0, 0, 0);
  for (int16_t i = 0; labels != nullptr && labels[i] != nullptr; i++)
    pane_message(pane, i, 0, labels[i], 0, -1, -1, 0);
  // The labels are already drawn here, so an unknown frame style leaves the pane repainted without
  // its values.
  if (frame != single_frame && frame != double_frame) {
    error.warn("Form::display: Unkonw frame type");
    return -1;
  }
  if (pane != nullptr) {
    line_style_set(pane->top_line, frame);
    line_style_set(pane->bottom_line, frame);
    line_style_set(pane->left_line, frame);
    line_style_set(pane->right_line, frame);
  }
  pane_frame_paint(pane, 0, 15);
  // The list is a ring closed by its sentinel. Values are painted after the labels and in table
  // order, so where texts overlap the later one stays visible.
  for (auto *item = fields.sentinel.next; item != &fields.sentinel; item = item->next) {
    auto *field = static_cast<Ifield *>(static_cast<Base_object *>(item->object));
    pane_message(pane, field->row, field->col, field->text, 0, color.value_fg, color.value_bg, 0);
  }
  dialog_window_show(window, row, col, placement);
  return 0;
}

int16_t Form::hide() {
  wind_hide(window);
  return 0;
}
