// Shared by the dialog-layer tests: a simulated PC with the screen manager
// on it, a spy that runs a check while a dialog waits for a key, and small
// readers of the screen and the window list.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dialog/error.h"
#include "app/dialog/help_bar.h"
#include "app/dialog/syscolor.h"
#include "app/dialog/twin.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/wind.h"
#include "platform/pc.h"
#include "platform/simpc.h"

// Runs `on_key` (once per key read, before the key is taken) while it lives.
class Key_spy {
public:
  explicit Key_spy(std::function<void()> on_key) {
    hook() = std::move(on_key);
    original() = pc_backend();
    spied() = *original();
    spied().key_read = [](uint16_t *code) {
      if (hook())
        hook()();
      return original()->key_read(code);
    };
    pc_backend_install(&spied());
  }
  ~Key_spy() {
    pc_backend_install(original());
    hook() = nullptr;
  }
  Key_spy(const Key_spy &) = delete;
  Key_spy &operator=(const Key_spy &) = delete;

private:
  static std::function<void()> &hook() {
    static std::function<void()> f;
    return f;
  }
  static const Pc_backend *&original() {
    static const Pc_backend *b;
    return b;
  }
  static Pc_backend &spied() {
    static Pc_backend b;
    return b;
  }
};

// A VGA (or the machine asked for) with the screen manager in the scheme asked
// for; reports go to message windows as in the running program.
class Dialog_screen : public ::testing::Test {
protected:
  void start(Color_modes mode = color_forced, const Simpc_config &config = Simpc_config(),
             Special_modes special = special_none) {
    simpc_install(config);
    error.status = 0;
    manager = new Twin(mode, special);
    error.use_window = 1;
  }
  void TearDown() override {
    delete manager;
    manager = nullptr;
    error.use_window = 0;
    error.status = 0;
    simpc_reset();
  }

  static Wind_header *header() { return static_cast<Wind_header *>(list_extra(wind_list)); }
  static Window *top_window() { return header() != nullptr ? header()->top : nullptr; }
  // The first pane of the top window.
  static Pane *top_pane() {
    Window *window = top_window();
    return window != nullptr ? static_cast<Pane *>(list_head(window->panes)) : nullptr;
  }
  static unsigned pane_screen_row(const Pane *pane) { return pane->body->row + pane->row; }
  static unsigned pane_screen_column(const Pane *pane) { return pane->body->column + pane->column; }
  // Characters of a pane row as the screen shows them.
  static std::string pane_text(const Pane *pane, unsigned row, unsigned column, unsigned width) {
    return simpc_text(pane_screen_row(pane) + row, pane_screen_column(pane) + column, width);
  }
  static std::string row_text(unsigned row) {
    std::string text = simpc_text(row, 0, simpc_columns());
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
  }
  static uint8_t attribute(unsigned row, unsigned column) {
    return simpc_cell(row, column).attribute;
  }
  static uint8_t attr(int foreground, int background) {
    return static_cast<uint8_t>(background << 4 | foreground);
  }

  Twin *manager = nullptr;
};
