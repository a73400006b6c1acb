// e2e_view: the screen library's video state on the terminal backend, for
// the end-to-end tests. It enters the view, reports what the view detected
// on row 0, paints a shaded backdrop and a line through view writes, and
// shows a block cursor at row 4, column 6; q leaves through view_exit.
// An argument /B or /S installs the BIOS or the snow-free driver first.
#include <cstdio>
#include <cstring>

#include "lib/view.h"
#include "platform/pc.h"
#include "platform/term.h"

int main(int argc, char **argv) {
  pc_backend_install(term_backend());
  View *view = view_enter();
  if (!view)
    return 1;
  if (argc > 1 && strcmp(argv[1], "/B") == 0)
    view_driver_install(view, view_bios_driver);
  if (argc > 1 && strcmp(argv[1], "/S") == 0)
    view_driver_install(view, view_snowless_cga_driver);
  view_backdrop_select(view, 0xB1, 7, 1);
  char line[80];
  int length =
      snprintf(line, sizeof line, "adapter %u display %u mode %u %ux%u", view->adapter,
               view->display, view->current.mode, view->current.rows, view->current.columns);
  view_write_string(view, 0, 1, 0, 0, 1, static_cast<uint16_t>(length), line, 0x1F);
  const char text[] = "Through the view";
  view_write_string(view, 0, 1, 2, 0, 1, sizeof text - 1, text, 0x4E);
  view_cursor_move(view, 0, 1, 4, 6);
  view_cursor_set(view, 0, 1, 0, 7, 1);
  for (;;) {
    uint16_t code;
    if (pc_key_read(&code) != 0 || (code & 0xFF) == 'q')
      break;
  }
  view_exit(view);
  return 0;
}
