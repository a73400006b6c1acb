/*
 * Takes over the screen, publishes the video state and window list as globals, and runs the
 * message and question windows on them. The constructor has to succeed before either dialog is
 * used, because both create their windows on wind_list in the colours it set up. Each dialog
 * measures its text with calc_win_size, creates a window of that size, writes the text with
 * put_in_pane, shows it, waits for a key and removes it. Error reports can arrive here too,
 * through the hook the constructor installs.
 */
#include "app/dialog/twin.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/dialog/error.h"
#include "app/dialog/frame.h"
#include "app/dialog/help_bar.h"
#include "app/dialog/keyboard.h"
#include "app/dialog/screen_keys.h"
#include "app/dialog/syscolor.h"
#include "lib/keycode.h"
#include "lib/line.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/view.h"
#include "lib/wind.h"
#include "platform/pc.h"

Twin *twin = nullptr;
View *view = nullptr;
List *wind_list = nullptr;

namespace {

// Both calc_win_size and put_in_pane take their line limit from here; were the two to differ, a
// text could outgrow its window.
constexpr int MESSAGE_LINE_MAX = 51;
constexpr uint16_t MESSAGE_OPTIONS = FRAME_BOXED;
constexpr uint16_t CENTRED_ON_TOP = WIND_LEVEL_TOP | WIND_ROW_CENTRE | WIND_COLUMN_CENTRE;
constexpr uint16_t CENTRED_IN_PANE = PANE_OWN_COLOURS | PANE_CENTRE;
constexpr unsigned BEEP_HERTZ = 1000;
constexpr unsigned BEEP_MILLISECONDS = 50;

// sizeof counts the terminator, so dialog_text has room for 800 characters, these 11 and the final
// zero: 812 bytes.
const char YES_OR_NO[] = "\nYes or No?";

// The question and its last line; room for the longest question allowed.
char dialog_text[TWIN_DIALOG_QUESTION_MAX + sizeof YES_OR_NO];

void report_in_window(const char *report) {
  if (twin != nullptr)
    twin->message(report, 1);
  else
    fprintf(stderr, "%s\n", report);
}

} // namespace

Twin::Twin(Color_modes color_mode, Special_modes special_mode) {
  if (error.status == -1)
    return;
  twin = this;
  view = view_enter();
  if (view != nullptr)
    wind_list = wind_list_create(view);
  if (view == nullptr || wind_list == nullptr) {
    error.warn("Twin::Twin: Unable to initialize screewn manager");
    error.status = -1;
    return;
  }
  help_bar_attach(wind_list);
  screen_keys_attach(wind_list);
  // Hooked in only once view and wind_list exist, since message creates its window on that list.
  Error::window = report_in_window;
  // The snow-free driver goes in for a CGA adapter only; on another adapter the request is passed
  // over and no driver is installed here.
  if (special_mode == special_snowless && view->adapter == VIEW_ADAPTER_CGA)
    view_driver_install(view, view_snowless_cga_driver);
  else if (special_mode == special_bios)
    view_driver_install(view, view_bios_driver);
  switch (color_mode) {
  case color_automatic:
    if (view->display == VIEW_DISPLAY_MONOCHROME ||
        view->display == VIEW_DISPLAY_ANALOG_MONOCHROME) {
      color.setup(monochrome_scheme);
    } else if (view->display == VIEW_DISPLAY_COLOR || view->display == VIEW_DISPLAY_ANALOG_COLOR) {
      color.setup(color_scheme);
    } else {
      // A display of neither kind leaves no scheme to pick, so start-up fails; the two forced
      // modes below never look at the display.
      error.warn("Twin::Twin: Problem figuring out monitor type");
      error.status = -1;
    }
    break;
  case color_monochrome: color.setup(monochrome_scheme); break;
  case color_forced: color.setup(color_scheme); break;
  default: error.warn("Twin::Twin: Unkonw monitor mode"); error.status = -1;
  }
}

int16_t dialog_window_show(Window *window, int16_t row, int16_t col, int16_t placement) {
  return static_cast<int16_t>(
      wind_show(window, nullptr, row, col, 0, static_cast<uint16_t>(placement) | WIND_LEVEL_TOP));
}

void Twin::raise_frame(Pane *pane) {
  if (pane_validate(pane) != 0)
    return;
  line_attribute(pane->top_line, 15, -1);
  line_attribute(pane->left_line, 15, -1);
  line_attribute(pane->bottom_line, 8, -1);
  line_attribute(pane->right_line, 8, -1);
  pane_frame_paint(pane, 0, 15);
}

Twin::~Twin() {
  if (twin != this)
    return;
  // The windows go while the view their list was created on still exists; view_exit comes after.
  if (wind_list != nullptr)
    wind_list_kill(wind_list);
  help_bar_attach(nullptr);
  screen_keys_attach(nullptr);
  if (view != nullptr)
    view_exit(view);
  wind_list = nullptr;
  view = nullptr;
  twin = nullptr;
  Error::window = nullptr;
}

int16_t Twin::calc_win_size(const char *text, int16_t &rows, int16_t &columns) {
  int row_count = 1, width = 0, widest = 0;
  for (const char *c = text; *c != '\0'; c++) {
    // The limit is tested before the character is counted, so the 52nd opens a new row: 60
    // characters without a line feed give 2 rows and 51 columns. A line feed is counted in the row
    // it opens, so "ab", a line feed and "cd" measure 2 rows by 3 columns.
    if (*c == '\n' || width > MESSAGE_LINE_MAX - 1) {
      row_count++;
      width = 0;
    }
    width++;
    if (width > widest)
      widest = width;
  }
  // Only the row count can outgrow int16_t; widest stays at 51 or less.
  rows = static_cast<int16_t>(row_count > INT16_MAX ? INT16_MAX : row_count);
  columns = static_cast<int16_t>(widest);
  return 0;
}

int16_t Twin::put_in_pane(const char *text, Pane *pane) {
  pane_scroll(pane, 0, 0, 0);
  char line[MESSAGE_LINE_MAX + 1];
  int length = 0, row = 0;
  // The loop takes in the terminator so that the last line is written too. A full line is written
  // when the next character arrives, which then starts the following row.
  for (const char *c = text;; c++) {
    if (*c == '\n' || *c == '\0' || length == MESSAGE_LINE_MAX) {
      line[length] = '\0';
      pane_message(pane, row, 0, line, 0, -1, -1, CENTRED_IN_PANE);
      row++;
      length = 0;
    }
    if (*c == '\0')
      break;
    if (*c != '\n')
      line[length++] = *c;
  }
  return 0;
}

int16_t Twin::message(const char *text, int16_t kind) {
  int16_t rows = 0, columns = 0;
  calc_win_size(text, rows, columns);
  bool program_error = kind == 1;
  Pane *pane = nullptr;
  Window *window = wind_add(wind_list, &pane, nullptr, rows, columns,
                            program_error ? color.error_fg : color.message_fg,
                            program_error ? color.error_bg : color.message_bg, MESSAGE_OPTIONS);
  if (window == nullptr) {
    // Never through the reporter: its message window cannot be opened either.
    fprintf(stderr, "Warning: Twin::message: Unable to open message window\n%s\n", text);
    fflush(stderr);
    return -1;
  }
  frame_title_add(pane, program_error ? " Program Error " : " Message ");
  if (color.mode == color_scheme)
    raise_frame(pane);
  put_in_pane(text, pane);
  wind_show(window, nullptr, 0, 0, 0, CENTRED_ON_TOP);
  pc_tone(BEEP_HERTZ, BEEP_MILLISECONDS);
  help_bar_push();
  help_bar("Press any key to continue...", 0);
  get_any_key();
  help_bar_pop();
  return static_cast<int16_t>(wind_remove(window));
}

int16_t Twin::dialog(const char *text) {
  snprintf(dialog_text, sizeof dialog_text, "%.*s%s", TWIN_DIALOG_QUESTION_MAX, text, YES_OR_NO);
  int16_t rows = 0, columns = 0;
  calc_win_size(dialog_text, rows, columns);
  Pane *pane = nullptr;
  Window *window = wind_add(wind_list, &pane, nullptr, rows, columns, color.dialog_fg,
                            color.dialog_bg, MESSAGE_OPTIONS);
  if (window == nullptr) {
    error.warn("Twin::dialog: Problem creating window");
    program_exit(1);
  }
  frame_title_add(pane, " Dialog ");
  put_in_pane(dialog_text, pane);
  wind_show(window, nullptr, 0, 0, 0, CENTRED_ON_TOP);
  int16_t answer = yes_or_no() ? 1 : 0;
  wind_remove(window);
  return answer;
}

namespace {

// answer_yes is 0, so an answer has to be compared with it, not used as a truth value.
enum Answer_keys : int16_t { answer_yes, answer_no };
const Screen_keys_row answer_rows[] = {
    {answer_yes, {KEY_Y, KEY_LOWER_Y}, nullptr, "Y", "yes", 0},
    {answer_no, {KEY_N, KEY_LOWER_N, KEY_ESC}, nullptr, "N Esc", "no", 0},
};
const Screen_keys answer_keys = {answer_rows, std::size(answer_rows), "",
                                 "Every other key is ignored until the question is answered."};

} // namespace

// screen_keys_action turns the key read into its row's answer, or into SCREEN_KEYS_OTHER, which
// sends the loop round again. Esc sits in the "no" row, so backing out counts as a refusal.
bool Twin::yes_or_no() {
  for (;;) {
    int16_t answer = screen_keys_action(answer_keys, screen_keys_read(answer_keys));
    if (answer != SCREEN_KEYS_OTHER)
      return answer == answer_yes;
  }
}
