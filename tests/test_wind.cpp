// Window list tests on the simulated PC, asserting screen bytes and the
// owner map.
//
// Suites (the test names of WindScreen begin with their topic):
//   WindScreen       - WindAdd: sizes, borders, frames, hidden frames, the
//                      screen-size limit; WindPlace: placement modes,
//                      centring, clamping against the edges; WindOutput: the
//                      routing rule: top writes, delayed output,
//                      save/restore; WindCursor: the current window and its
//                      pane's cursor; WindBadInput: invalid records and
//                      arguments change nothing; WindRemove, WindResize,
//                      WindReplace
//   WindLayers       - covering, uncovering, moving, shadows over other
//                      windows; the invariant check catches each broken field
//   WindRandomLayers - random stacks: the screen follows the stacking
//   WindStack        - levels, owner numbers, restacking and the group 1
//                      commands
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "lib/cell.h"
#include "lib/list.h"
#include "lib/pane.h"
#include "lib/pane_geometry.h"
#include "lib/pane_output.h"
#include "lib/view.h"
#include "lib/wind.h"
#include "platform/simpc.h"
#include "tests/invariant_check.h"
#include "tests/window_fixture.h"

namespace {

class WindScreen : public Window_fixture {
protected:
  Window *add(int height, int width, uint16_t options, Pane **pane, int fg, int bg) {
    Window *window = wind_add(list, pane, nullptr, height, width, fg, bg, options);
    EXPECT_NE(window, nullptr);
    return window;
  }
  Window *show_at(Window *window, int row, int column) {
    EXPECT_EQ(wind_show(window, nullptr, row, column, 0,
                        WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
              0);
    return window;
  }

  uint8_t char_owner(int row, int column) {
    return view->owners[(row * view->current.columns + column) * 2];
  }
  uint8_t attr_owner(int row, int column) {
    return view->owners[(row * view->current.columns + column) * 2 + 1];
  }
  Wind_header *header() { return static_cast<Wind_header *>(list_extra(list)); }
  int level(const Window *window) { return header()->levels[window->body->owner]; }
};

// ---- WindAdd -----------------------------------------------------------------

TEST_F(WindScreen, WindAddSizesFromOptions) {
  struct Case {
    int height, width;
    uint16_t options;
    int outer_height, outer_width, pane_row, pane_column, pane_height, pane_width;
  };
  const Case cases[] = {
      {10, 20, 0, 10, 20, 0, 0, 10, 20},
      {10, 20, WIND_BORDER_1, 12, 22, 1, 1, 10, 20}, // border 1
      {10, 20, WIND_BORDER_2 | WIND_FRAME_0 | WIND_SHADOW_2, 12, 24, 1, 2, 10,
       20},                                          // border 2, frame 0, shadow
      {10, 20, WIND_BORDER_3, 14, 28, 2, 4, 10, 20}, // border 3
      {10, 20, WIND_BORDER_2 | WIND_FRAME_1 | WIND_FRAMES_HIDDEN, 12, 24, 0, 1, 12,
       22},                                        // hidden frames: pane covers them
      {0, 0, WIND_SHADOW_2, 24, 78, 0, 0, 24, 78}, // as large as the screen allows
      // larger than the screen: its own size (the screen cuts it while it lasts)
      {40, 100, WIND_SHADOW_1, 40, 100, 0, 0, 40, 100},
      {300, 300, WIND_SHADOW_2, 254, 253, 0, 0, 254, 253}, // at most the largest screen
  };
  for (const Case &c : cases) {
    Pane *pane = nullptr;
    Window *window = add(c.height, c.width, c.options, &pane, 7, 0);
    ASSERT_NE(pane, nullptr) << c.options;
    EXPECT_EQ(window->body->height, c.outer_height) << c.options;
    EXPECT_EQ(window->body->width, c.outer_width) << c.options;
    EXPECT_EQ(pane->row, c.pane_row) << c.options;
    EXPECT_EQ(pane->column, c.pane_column) << c.options;
    EXPECT_EQ(pane->height, c.pane_height) << c.options;
    EXPECT_EQ(pane->width, c.pane_width) << c.options;
    EXPECT_EQ(window->image_size, static_cast<uint32_t>(c.outer_height * c.outer_width * 2));
    EXPECT_EQ(wind_remove(window), 0);
  }
}

TEST_F(WindScreen, WindAddFrameDrawnOnTheBorder) {
  Pane *pane = nullptr;
  Window *window =
      add(3, 6, WIND_BORDER_2 | WIND_FRAME_1, &pane, 15, 1); // border 2 (1,1,2,2), double frame
  show_at(window, 2, 10);
  // Outer 5 x 10: frame lines on row 0, row 4, column 1 and column 8.
  EXPECT_EQ(ch(2, 10), ' ');
  EXPECT_EQ(ch(2, 11), 0xC9); // top-left corner
  EXPECT_EQ(ch(2, 12), 0xCD);
  EXPECT_EQ(ch(2, 18), 0xBB);
  EXPECT_EQ(ch(3, 11), 0xBA);
  EXPECT_EQ(ch(6, 11), 0xC8);
  EXPECT_EQ(ch(6, 18), 0xBC);
  EXPECT_EQ(ch(3, 19), ' '); // right border column
  EXPECT_EQ(attr(2, 11), 0x1F);
  EXPECT_EQ(char_owner(2, 11), window->body->owner);
}

TEST_F(WindScreen, WindAddHiddenFramesShowLater) {
  Pane *pane = nullptr;
  Window *window = add(3, 6, WIND_BORDER_2 | WIND_FRAME_1 | WIND_FRAMES_HIDDEN, &pane, 15, 1);
  show_at(window, 0, 0);
  EXPECT_EQ(ch(0, 1), ' '); // frames hidden: nothing drawn
  ASSERT_EQ(pane_frames_show(window->panes, 1), 0);
  EXPECT_EQ(pane->row, 1);
  EXPECT_EQ(pane->column, 2);
  EXPECT_EQ(pane->height, 3);
  EXPECT_EQ(pane->width, 6);
  EXPECT_EQ(ch(0, 1), 0xC9);
  EXPECT_EQ(ch(4, 8), 0xBC);
}

TEST_F(WindScreen, WindAddFrameWithoutBorderFails) {
  Pane *pane = nullptr;
  // A shown frame would lie outside the window.
  EXPECT_EQ(wind_add(list, &pane, nullptr, 5, 5, 7, 0, WIND_FRAME_1), nullptr);
  EXPECT_EQ(list->count, 0);
}

// ---- WindPlace -----------------------------------------------------------------

TEST_F(WindScreen, WindPlaceModes) {
  struct Case {
    uint16_t placement;
    int row, column, expected_row, expected_column;
  };
  // Window 10 x 20 with a two-column shadow: extent 11 x 22.
  const Case cases[] = {
      {WIND_ROW_CENTRE | WIND_COLUMN_CENTRE | WIND_LEVEL_TOP, 0, 0, 7,
       30}, // centred: 25/2 - 10/2, 80/2 - 20/2
      {WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP, 3, 70, 3,
       58}, // right edge: the shadow touches it
      {WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP, 30, -5, 14,
       0}, // bottom edge and negative column
      {WIND_ROW_BOTTOM | WIND_COLUMN_RIGHT | WIND_LEVEL_TOP, 0, 0, 14,
       58}, // bottom- and right-aligned
      {WIND_ROW_RELATIVE | WIND_COLUMN_RELATIVE | WIND_LEVEL_TOP, -4, -8, 10,
       50},                           // relative to the last position
      {WIND_LEVEL_TOP, 9, 9, 10, 50}, // kept
      {WIND_ROW_ABSOLUTE | WIND_COLUMN_CENTRE | WIND_LEVEL_TOP, 2, 5, 2,
       35}, // absolute row, centred column plus 5
  };
  Pane *pane = nullptr;
  Window *window = add(10, 20, WIND_SHADOW_2, &pane, 7, 0);
  for (const Case &c : cases) {
    ASSERT_EQ(wind_show(window, nullptr, c.row, c.column, 0, c.placement), 0);
    EXPECT_EQ(window->body->row, c.expected_row) << std::hex << c.placement;
    EXPECT_EQ(window->body->column, c.expected_column) << std::hex << c.placement;
  }
}

TEST_F(WindScreen, WindPlaceRelativeToOtherWindow) {
  Pane *pane = nullptr;
  Window *a = show_at(add(5, 10, 0, &pane, 7, 0), 4, 6);
  Window *b = add(3, 3, 0, &pane, 7, 0);
  ASSERT_EQ(wind_show(b, a, 2, 1, 0, WIND_ROW_OTHER | WIND_COLUMN_OTHER | WIND_LEVEL_TOP), 0);
  EXPECT_EQ(b->body->row, 6);
  EXPECT_EQ(b->body->column, 7);
}

TEST_F(WindScreen, WindPlaceCentredWithoutShadow) {
  Pane *pane = nullptr;
  Window *window = add(10, 20, 0, &pane, 0, 7);
  ASSERT_EQ(
      wind_show(window, nullptr, 0, 0, 0, WIND_ROW_CENTRE | WIND_COLUMN_CENTRE | WIND_LEVEL_TOP),
      0);
  EXPECT_EQ(window->body->row, 7);
  EXPECT_EQ(attr(7, 30), 0x70);
  EXPECT_EQ(char_owner(7, 30), 1);
  EXPECT_EQ(char_owner(6, 30), 0);
  EXPECT_EQ(ch(6, 30), BACKDROP);
  EXPECT_EQ(char_owner(16, 49), 1);
  EXPECT_EQ(char_owner(17, 49), 0);
}

TEST_F(WindScreen, WindPlaceShadowOnTheBackdrop) {
  Pane *pane = nullptr;
  Window *window = add(5, 20, WIND_SHADOW_2, &pane, 0, 7);
  show_at(window, 3, 70); // pulled back to column 58
  // Right part: rows 4..7, columns 78 and 79; not beside the first row.
  EXPECT_EQ(attr(3, 78), BACKDROP_ATTRIBUTE);
  for (int row = 4; row <= 7; ++row)
    for (int column = 78; column <= 79; ++column) {
      EXPECT_EQ(ch(row, column), BACKDROP);
      EXPECT_EQ(attr(row, column), 0x08);
      EXPECT_EQ(char_owner(row, column), 0);
      EXPECT_EQ(attr_owner(row, column), 1);
    }
  // Bottom part: row 8 from the window's third column to the right edge.
  EXPECT_EQ(attr(8, 59), BACKDROP_ATTRIBUTE);
  for (int column = 60; column <= 79; ++column)
    EXPECT_EQ(attr(8, column), 0x08);
  EXPECT_EQ(attr(9, 70), BACKDROP_ATTRIBUTE);
}

// ---- WindLayers ----------------------------------------------------------------

class WindLayers : public WindScreen {
protected:
  void SetUp() override {
    WindScreen::SetUp();
    a = show_at(add(14, 60, 0, &pa, 0, 7), 0, 0);              // attribute 70h
    pane_message(pa, 13, 30, "Shadowed", 0, -1, -1, 0);        // under b's bottom shadow
    pane_message(pa, 10, 48, "XYZW", 0, -1, -1, 0);            // under b's body and shadow
    b = show_at(add(5, 30, WIND_SHADOW_2, &pb, 15, 4), 8, 20); // attribute 4Fh
  }
  Window *a = nullptr, *b = nullptr;
  Pane *pa = nullptr, *pb = nullptr;
};

// The invariant check passes two stacked windows and catches each kind of
// damage to levels, the top mark and the owner map (each case breaks one
// field, asks, and mends it again).
TEST_F(WindLayers, WindCheckCatchesEachBrokenField) {
  Wind_header *header = wind_list_header(list);
  ASSERT_EQ(wind_check(list), 0);
  const Invariant_check check([&] { return wind_check(list); });
  const int lower = a->body->owner, upper = b->body->owner, free_owner = 200;
  ASSERT_EQ(header->levels[free_owner], 0);
  check.catches("the lower window at the top level", header->levels[lower], 2);
  check.catches("a free owner with a level", header->levels[free_owner], 3);
  check.catches("one shown window too many", header->shown_count, 3);
  check.catches("the top is the lower window", header->top, a);
  check.catches("the lower window marked on top", a->body->flags, a->body->flags | WIND_ON_TOP);
  check.catches("the top window not marked", b->body->flags, b->body->flags & ~WIND_ON_TOP);
  check.catches("a byte of a free owner", view->owners[0], free_owner);
  const int top_cell = (b->body->row * view->current.columns + b->body->column) * 2;
  check.catches("a cell of the top window owned below", view->owners[top_cell], lower);
  check.catches("a shown window without owner", b->body->owner, 0);
  check.passes("every case mended its field");
  EXPECT_EQ(upper, header->top->body->owner);
}

TEST_F(WindLayers, ShadowKeepsTheCoveredCharacters) {
  EXPECT_EQ(text(13, 30, 8), "Shadowed");
  EXPECT_EQ(attr(13, 30), 0x08);
  EXPECT_EQ(char_owner(13, 30), a->body->owner);
  EXPECT_EQ(attr_owner(13, 30), b->body->owner);
  EXPECT_EQ(ch(10, 48), ' '); // under b's body
  EXPECT_EQ(attr(10, 48), 0x4F);
  EXPECT_EQ(text(10, 50, 2), "ZW");
  EXPECT_EQ(attr(10, 50), 0x08);
  EXPECT_EQ(attr(8, 50), 0x70);  // no shadow beside the first row
  EXPECT_EQ(attr(13, 21), 0x70); // nor below the first two columns
}

TEST_F(WindLayers, CoveredWindowWritesOnlyWhatShows) {
  pane_message(pa, 9, 18, "abcdefgh", 0, -1, -1, 0);
  EXPECT_EQ(text(9, 18, 2), "ab");
  EXPECT_EQ(ch(9, 20), ' ');
  EXPECT_EQ(attr(9, 20), 0x4F);
  pane_message(pa, 13, 30, "Dark", 0, 15, 2, 0); // shadowed: character only
  EXPECT_EQ(text(13, 30, 4), "Dark");
  EXPECT_EQ(attr(13, 30), 0x08);
}

TEST_F(WindLayers, HidingGivesTheBytesBack) {
  pane_message(pa, 9, 18, "abcdefgh", 0, -1, -1, 0);
  ASSERT_EQ(wind_hide(b), 0);
  EXPECT_EQ(text(9, 18, 8), "abcdefgh");
  EXPECT_EQ(text(10, 48, 4), "XYZW");
  EXPECT_EQ(text(13, 30, 8), "Shadowed");
  for (int column = 20; column <= 59; ++column) {
    EXPECT_EQ(attr(13, column), 0x70);
    EXPECT_EQ(char_owner(13, column), a->body->owner);
    EXPECT_EQ(attr_owner(13, column), a->body->owner);
  }
  ASSERT_EQ(wind_hide(a), 0);
  EXPECT_EQ(ch(13, 30), BACKDROP);
  EXPECT_EQ(attr(13, 30), BACKDROP_ATTRIBUTE);
  EXPECT_EQ(char_owner(13, 30), 0);
  EXPECT_EQ(attr_owner(13, 30), 0);
}

TEST_F(WindLayers, MovingRebuildsOldAndNewExtents) {
  // One row down: the union of both extents in one pass.
  ASSERT_EQ(wind_show(b, nullptr, 1, 0, 0, WIND_ROW_RELATIVE), 0);
  EXPECT_EQ(b->body->row, 9);
  EXPECT_EQ(attr(8, 25), 0x70);
  EXPECT_EQ(char_owner(8, 25), a->body->owner);
  EXPECT_EQ(text(13, 30, 8), "        "); // b's body now
  EXPECT_EQ(attr(14, 30), 0x08);          // shadow on the backdrop below a
  EXPECT_EQ(ch(14, 30), BACKDROP);
  // Far away: old extent first, then the new one.
  ASSERT_EQ(wind_show(b, nullptr, 18, 45, 0, WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE), 0);
  EXPECT_EQ(text(13, 30, 8), "Shadowed");
  EXPECT_EQ(attr(13, 30), 0x70);
  EXPECT_EQ(text(10, 48, 4), "XYZW");
  EXPECT_EQ(attr(18, 45), 0x4F);
  EXPECT_EQ(char_owner(18, 45), b->body->owner);
  EXPECT_EQ(attr(23, 70), 0x08);
}

TEST_F(WindLayers, RestackingUnderAndOver) {
  ASSERT_EQ(wind_show(b, nullptr, 0, 0, 0, WIND_LEVEL_BOTTOM), 0); // to the bottom
  EXPECT_EQ(level(b), 1);
  EXPECT_EQ(level(a), 2);
  EXPECT_EQ(header()->top, a);
  EXPECT_TRUE(a->body->flags & WIND_ON_TOP);
  EXPECT_FALSE(b->body->flags & WIND_ON_TOP);
  EXPECT_EQ(text(10, 48, 4), "XYZW");
  EXPECT_EQ(attr(13, 30), 0x70);
  // b and its shadow lie wholly under a now.
  for (int row = 8; row <= 13; ++row)
    for (int column = 20; column <= 51; ++column) {
      EXPECT_EQ(char_owner(row, column), a->body->owner);
      EXPECT_EQ(attr_owner(row, column), a->body->owner);
      EXPECT_EQ(attr(row, column), 0x70);
    }
}

TEST_F(WindLayers, HidingTheMiddleWindowUnderAShadow) {
  Pane *pc = nullptr;
  pane_message(pa, 9, 32, "aaaa", 0, -1, -1, 0);                     // under b's body
  pane_message(pb, 1, 12, "bbbb", 0, -1, -1, 0);                     // screen row 9, column 32
  Window *c = show_at(add(3, 10, WIND_SHADOW_2, &pc, 15, 2), 6, 30); // bottom shadow on row 9
  EXPECT_EQ(text(9, 32, 4), "bbbb");
  EXPECT_EQ(attr(9, 32), 0x08);
  ASSERT_EQ(wind_hide(b), 0);
  // The shadow of c stays; beneath it a's characters come back.
  EXPECT_EQ(text(9, 32, 4), "aaaa");
  EXPECT_EQ(attr(9, 32), 0x08);
  EXPECT_EQ(char_owner(9, 32), a->body->owner);
  EXPECT_EQ(attr_owner(9, 32), c->body->owner);
  EXPECT_EQ(attr(9, 42), 0x70); // past c's shadow: a itself
  EXPECT_EQ(attr(7, 35), 0x2F); // c untouched
  EXPECT_EQ(char_owner(7, 35), c->body->owner);
  EXPECT_EQ(header()->top, c);
}

// Random showing, hiding, moving, restacking, dividing, delaying and writing
// over five windows with shadows: after every step the screen and the owner map equal what the
// stacking says, worked out cell by cell from the window images (delayed
// output flushed, the top window's image refreshed first, since it writes to
// the screen only).
class WindRandomLayers : public WindScreen {
protected:
  struct Expected {
    uint8_t character, attribute, char_owner, attr_owner;
  };
  Expected expected(int row, int column) {
    Expected e = {BACKDROP, BACKDROP_ATTRIBUTE, 0, 0};
    bool character_found = false, attribute_found = false;
    for (auto *w = static_cast<Window *>(list_tail(header()->shown)); w;
         w = static_cast<Window *>(list_prev(header()->shown))) {
      const Window_body *b = w->body;
      bool body = row >= b->row && row < b->row + b->height && column >= b->column &&
                  column < b->column + b->width;
      bool right = w->shadow_columns && row > b->row && row < b->row + b->height &&
                   column >= b->column + b->width &&
                   column < b->column + b->width + w->shadow_columns;
      bool bottom = w->shadow_rows && row == b->row + b->height && column >= b->column + 2 &&
                    column < b->column + b->width + w->shadow_columns;
      const uint8_t *cell = b->image + ((row - b->row) * b->width + (column - b->column)) * 2;
      if (body && !character_found) {
        e.character = cell[0], e.char_owner = static_cast<uint8_t>(b->owner);
        character_found = true;
      }
      if ((body || right || bottom) && !attribute_found) {
        e.attribute = body ? cell[1] : w->shadow_attribute;
        e.attr_owner = static_cast<uint8_t>(b->owner);
        attribute_found = true;
      }
      if (character_found && attribute_found)
        break;
    }
    return e;
  }
};

TEST_F(WindRandomLayers, ScreenFollowsTheStacking) {
  std::mt19937 random(7);
  Window *w[5];
  Pane *p[5];
  const uint16_t options[] = {WIND_BORDER_2 | WIND_FRAME_1 | WIND_SHADOW_2, WIND_SHADOW_1, 0,
                              WIND_BORDER_2 | WIND_FRAME_0 | WIND_SHADOW_2,
                              WIND_BORDER_2 | WIND_FRAME_1 | WIND_SHADOW_1};
  for (int i = 0; i < 5; ++i)
    w[i] = add(4 + i * 2, 12 + i * 5, options[i], &p[i], i + 9, i + 1);
  for (int step = 0; step < 400; ++step) {
    int i = static_cast<int>(random() % 5);
    int what = static_cast<int>(random() % 9);
    int row = static_cast<int>(random() % 30) - 3, column = static_cast<int>(random() % 90) - 5;
    static const uint16_t placements[] = {WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP,
                                          WIND_ROW_RELATIVE | WIND_COLUMN_RELATIVE | WIND_LEVEL_TOP,
                                          WIND_LEVEL_BOTTOM,
                                          WIND_LEVEL_TOP,
                                          WIND_LEVEL_GIVEN,
                                          WIND_ROW_KEEP | WIND_COLUMN_KEEP | WIND_LEVEL_KEEP,
                                          WIND_ROW_CENTRE | WIND_COLUMN_CENTRE | WIND_LEVEL_TOP};
    if (what <= 1) {
      wind_show(w[i], nullptr, row % 4, column % 6, static_cast<int>(random() % 6),
                placements[random() % 7]);
    } else if (what == 2) {
      wind_hide(w[i]);
    } else if (what == 3) {
      Window *other = w[random() % 5];
      wind_show(w[i], other, 1, 2, 0,
                random() % 2 ? WIND_ROW_OTHER | WIND_COLUMN_OTHER | WIND_LEVEL_ABOVE
                             : WIND_ROW_RELATIVE | WIND_COLUMN_RELATIVE | WIND_LEVEL_BELOW);
    } else if (what == 7) {
      wind_delayed(w[i], static_cast<int>(random() % 2));
    } else if (what == 8) {
      pane_delayed(p[i], static_cast<int>(random() % 2));
    } else if (what == 6) {
      pane_command(w[i]->panes, 15 + static_cast<int>(random() % 18), 0); // split, join, shift
      p[i] = w[i]->body->current_pane;
    } else {
      char text[8];
      std::snprintf(text, sizeof text, "s%03d", step);
      pane_message(p[i], row % p[i]->height, column % p[i]->width, text, 0, -1, -1, 0);
    }
    // Delayed output reaches the screen once flushed.
    for (Window *window : w) {
      pane_update_all(window->panes);
      wind_update(window);
    }
    if (header()->top)
      wind_save(header()->top);
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        Expected e = expected(r, c);
        ASSERT_EQ(ch(r, c), e.character) << "step " << step << " at " << r << "," << c;
        ASSERT_EQ(attr(r, c), e.attribute) << "step " << step << " at " << r << "," << c;
        ASSERT_EQ(char_owner(r, c), e.char_owner) << "step " << step << " at " << r << "," << c;
        ASSERT_EQ(attr_owner(r, c), e.attr_owner) << "step " << step << " at " << r << "," << c;
      }
  }
}

// ---- WindStack -----------------------------------------------------------------

class WindStack : public WindScreen {
protected:
  void SetUp() override {
    WindScreen::SetUp();
    for (int i = 0; i < 3; ++i)
      w[i] = show_at(add(5, 10, 0, &p[i], i + 1, 0), 0, 0);
  }
  std::string order() {
    std::string s;
    for (int l = 1; l <= header()->shown_count; ++l)
      for (int i = 0; i < 3; ++i)
        if (level(w[i]) == l)
          s += static_cast<char>('A' + i);
    return s;
  }
  Window *w[3] = {};
  Pane *p[3] = {};
};

TEST_F(WindStack, PlacementStacking) {
  struct Case {
    int window;
    int other; // -1 none
    int level;
    uint16_t placement;
    const char *order;
  };
  const Case cases[] = {
      {2, -1, 0, WIND_LEVEL_BOTTOM, "CAB"}, // to the bottom
      {2, 0, 0, WIND_LEVEL_ABOVE, "ACB"},   // just above A
      {1, 0, 0, WIND_LEVEL_BELOW, "BAC"},   // just below A
      {1, -1, 0, WIND_LEVEL_TOP, "ACB"},    // on top
      {1, -1, 2, WIND_LEVEL_GIVEN, "ABC"},  // at level 2
      {1, -1, 9, WIND_LEVEL_GIVEN, "ACB"},  // a level past the top: on top
      {0, -1, 0, WIND_LEVEL_KEEP, "ACB"},   // keeps its level
      {0, 2, 0, WIND_LEVEL_ABOVE, "CAB"},   // above C
  };
  for (const Case &c : cases) {
    Window *other = c.other < 0 ? nullptr : w[c.other];
    ASSERT_EQ(wind_show(w[c.window], other, 0, 0, c.level, c.placement), 0);
    EXPECT_EQ(order(), c.order) << std::hex << c.placement;
    Window *top = w[c.order[2] - 'A'];
    EXPECT_EQ(header()->top, top);
    EXPECT_EQ(char_owner(0, 0), top->body->owner);
    EXPECT_EQ(attr(0, 0), c.order[2] - 'A' + 1);
    int on_top = 0;
    for (Window *window : w)
      on_top += (window->body->flags & WIND_ON_TOP) ? 1 : 0;
    EXPECT_EQ(on_top, 1);
  }
}

TEST_F(WindStack, BottomAloneIsLevelOne) {
  Pane *pane = nullptr;
  for (Window *window : w)
    wind_hide(window);
  Window *alone = add(2, 2, 0, &pane, 7, 0);
  ASSERT_EQ(wind_show(alone, nullptr, 0, 0, 0, WIND_LEVEL_BOTTOM), 0);
  EXPECT_EQ(level(alone), 1);
  EXPECT_EQ(header()->top, alone);
  EXPECT_EQ(header()->shown_count, 1);
}

TEST_F(WindStack, OwnerNumbers) {
  EXPECT_EQ(w[0]->body->owner, 1);
  EXPECT_EQ(w[2]->body->owner, 3);
  wind_hide(w[1]);
  EXPECT_EQ(w[1]->body->owner, 0);
  Pane *pane = nullptr;
  Window *high = add(2, 2, 0, &pane, 7, 0);
  ASSERT_EQ(wind_show(high, nullptr, 0, 0, 0, WIND_OWNER_HIGH | WIND_LEVEL_TOP), 0);
  EXPECT_EQ(high->body->owner, 255);
  ASSERT_EQ(wind_show(w[1], nullptr, 0, 0, 0, WIND_LEVEL_TOP), 0);
  EXPECT_EQ(w[1]->body->owner, 2); // the lowest free again

  // Only the value 1 in bits 12-15 asks for the highest free number.
  struct Case {
    uint16_t placement;
    int owner;
  };
  const Case cases[] = {{WIND_OWNER_HIGH | WIND_LEVEL_TOP, 254},
                        {0x3000 | WIND_LEVEL_TOP, 4},
                        {0x5000 | WIND_LEVEL_TOP, 4},
                        {0xF000 | WIND_LEVEL_TOP, 4},
                        {WIND_LEVEL_TOP, 4}};
  for (const Case &c : cases) {
    Window *window = add(2, 2, 0, &pane, 7, 0);
    ASSERT_EQ(wind_show(window, nullptr, 0, 0, 0, c.placement), 0);
    EXPECT_EQ(window->body->owner, c.owner) << std::hex << c.placement;
    wind_remove(window);
  }
}

TEST_F(WindStack, GroupOneCommands) {
  // The first window shown became current.
  EXPECT_EQ(header()->current, w[0]);
  struct Case {
    int code, character, result;
    const char *order;
    int row, column; // of the current window afterwards
  };
  const Case cases[] = {
      {12, 0, 0, "BCA", 0, 0}, // on top
      {13, 0, 0, "ABC", 0, 0}, // to the bottom
      {13, 0, 0, "ABC", 0, 0},
      {15, 0, 0, "ABC", 0, 0}, // one level down from the bottom stays there
      {14, 0, 0, "BAC", 0, 0}, // one level up
      {17, 0, 0, "BAC", 1, 0}, // one row down
      {19, 0, 0, "BAC", 1, 1}, // one column right
      {16, 0, 0, "BAC", 0, 1},
      {18, 0, 0, "BAC", 0, 0},
      {18, 0, 0, "BAC", 0, 0},  // clamped at the left edge
      {20, 0, -1, "BAC", 0, 0}, // no such command
  };
  for (const Case &c : cases) {
    EXPECT_EQ(wind_command(list, c.code, c.character), c.result) << c.code;
    EXPECT_EQ(order(), c.order) << c.code;
    EXPECT_EQ(w[0]->body->row, c.row) << c.code;
    EXPECT_EQ(w[0]->body->column, c.column) << c.code;
  }
  // Selecting by owner number changes the current window, never the stacking.
  EXPECT_EQ(wind_command(list, 3, 0), 0);
  EXPECT_EQ(header()->current, w[2]);
  EXPECT_EQ(wind_command(list, 3, 0), -1); // already current
  EXPECT_EQ(wind_command(list, 11, 2), 0);
  EXPECT_EQ(header()->current, w[1]);
  EXPECT_EQ(wind_command(list, 11, 0), -1);
  EXPECT_EQ(wind_command(list, 9, 0), -1); // no window has owner 9
  EXPECT_EQ(order(), "BAC");
}

TEST_F(WindStack, NoMoreThan127Shown) {
  Pane *pane = nullptr;
  for (int i = 3; i < WIND_MAX_SHOWN; ++i)
    ASSERT_EQ(wind_show(add(1, 1, 0, &pane, 7, 0), nullptr, 0, 0, 0, WIND_LEVEL_TOP), 0);
  Window *extra = add(1, 1, 0, &pane, 7, 0);
  EXPECT_EQ(wind_show(extra, nullptr, 0, 0, 0, WIND_LEVEL_TOP), -1);
  EXPECT_EQ(extra->body->owner, 0);
  EXPECT_EQ(header()->shown_count, WIND_MAX_SHOWN);
}

// ---- WindOutput ----------------------------------------------------------------

TEST_F(WindScreen, WindOutputTopWritesStraightToTheScreen) {
  Pane *pane = nullptr;
  Window *a = show_at(add(3, 10, 0, &pane, 7, 0), 0, 0);
  pane_message(pane, 1, 2, "Top", 0, -1, -1, 0);
  EXPECT_EQ(text(1, 2, 3), "Top");
  EXPECT_EQ(a->body->image[(1 * 10 + 2) * 2], ' '); // image left stale
  Pane *other = nullptr;
  show_at(add(1, 1, 0, &other, 7, 0), 20, 20);      // a loses the top
  EXPECT_EQ(a->body->image[(1 * 10 + 2) * 2], 'T'); // saved first
}

TEST_F(WindScreen, WindOutputDelayedReachesTheScreenOnUpdate) {
  Pane *pane = nullptr;
  Window *window = add(3, 10, WIND_START_DELAYED, &pane, 7, 0);
  show_at(window, 0, 0);
  pane_message(pane, 0, 0, "Later", 0, -1, -1, 0);
  EXPECT_EQ(text(0, 0, 5), "     ");
  EXPECT_TRUE(pane->flags & PANE_PENDING);
  ASSERT_EQ(wind_update(window), 0);
  EXPECT_EQ(text(0, 0, 5), "Later");
  EXPECT_FALSE(pane->flags & PANE_PENDING);
  EXPECT_EQ(wind_delayed(window, 1), -1); // already delayed
  pane_message(pane, 1, 0, "Again", 0, -1, -1, 0);
  EXPECT_EQ(text(1, 0, 5), "     ");
  ASSERT_EQ(wind_delayed(window, 0), 0);
  EXPECT_EQ(text(1, 0, 5), "Again");
}

TEST_F(WindScreen, WindOutputDelayedShownAgain) {
  Pane *pane = nullptr;
  Window *window = show_at(add(3, 10, 0, &pane, 7, 0), 0, 0);
  ASSERT_EQ(wind_delayed(window, 1), 0);
  pane_message(pane, 0, 0, "Hidden", 0, -1, -1, 0);
  EXPECT_EQ(text(0, 0, 6), "      ");
  ASSERT_EQ(wind_show(window, nullptr, 0, 0, 0, WIND_LEVEL_TOP), 0);
  EXPECT_EQ(text(0, 0, 6), "Hidden");
}

TEST_F(WindScreen, WindOutputPendingSurvivesLosingTheTop) {
  Pane *pane = nullptr;
  show_at(add(3, 10, 0, &pane, 7, 0), 0, 0);
  ASSERT_EQ(pane_delayed(pane, 1), 0);
  pane_message(pane, 0, 0, "Pending", 0, -1, -1, 0);
  Pane *other = nullptr;
  show_at(add(1, 1, 0, &other, 7, 0), 20, 20); // the first window's image is saved
  ASSERT_EQ(pane_update(pane), 0);
  EXPECT_EQ(text(0, 0, 7), "Pending");
}

TEST_F(WindScreen, WindOutputDelayedTopKeepsItsImageWhenHidden) {
  Pane *pane = nullptr;
  Window *window = show_at(add(3, 10, 0, &pane, 7, 0), 0, 0);
  ASSERT_EQ(wind_delayed(window, 1), 0);
  pane_message(pane, 0, 0, "Hold", 0, -1, -1, 0);
  ASSERT_EQ(wind_hide(window), 0); // saving must not read the old screen over it
  ASSERT_EQ(wind_show(window, nullptr, 0, 0, 0, WIND_LEVEL_TOP), 0);
  EXPECT_EQ(text(0, 0, 4), "Hold");
}

// The corner is clamped into the window first, then the size applies and is
// cut at the bottom and right edges; a size below 1 counts as 1.
TEST_F(WindScreen, WindOutputAreaClampsItsRectangle) {
  struct Case {
    int row, column, height, width;
    const char *rows[3]; // the 3 x 4 window afterwards, '.' untouched
  };
  const Case cases[] = {
      {0, 0, 3, 3, {"abc.", "def.", "ghi."}},                         // inside: unchanged
      {1, 1, 2, 3, {"....", ".abc", ".def"}},                         // inside, at an offset
      {0, 2, 1, 3, {"..ab", "....", "...."}},                         // width cut at the right edge
      {-1, -1, 3, 3, {"abc.", "def.", "ghi."}},                       // corner above and left
      {-3, -3, 0, 0, {"a...", "....", "...."}},                       // and no size: one cell
      {-1, 0, 3, 1, {"a...", "b...", "c..."}},                        // row clamped, then height
      {0, -2, 1, 3, {"abc.", "....", "...."}},                        // column clamped, then width
      {3, 0, 3, 3, {"....", "....", "abc."}},                         // past the bottom: last row
      {0, 10, 3, 3, {"...a", "...d", "...g"}},                        // past the right: last column
      {INT32_MIN, INT32_MAX, INT32_MAX, 3, {"...a", "...d", "...g"}}, // extremes
  };
  Pane *pane = nullptr;
  Window *window = show_at(add(3, 4, 0, &pane, 7, 0), 5, 5);
  uint8_t cells[3 * 3 * 2];
  for (int i = 0; i < 9; ++i)
    cells[i * 2] = static_cast<uint8_t>('a' + i), cells[i * 2 + 1] = 0x1E;
  for (const Case &c : cases) {
    for (bool fill : {false, true}) {
      ASSERT_EQ(wind_area_fill(window, 0, 0, 3, 4, '.'), 0);
      if (fill)
        ASSERT_EQ(wind_area_fill(window, c.row, c.column, c.height, c.width, '#'), 0);
      else
        ASSERT_EQ(wind_area_write(window, c.row, c.column, c.height, c.width, cells), 0);
      for (int r = 0; r < 3; ++r) {
        std::string wanted = c.rows[r];
        if (fill)
          for (char &cell : wanted)
            cell = cell == '.' ? '.' : '#';
        EXPECT_EQ(text(5 + r, 5, 4), wanted)
            << (fill ? "fill" : "write") << " at " << c.row << "," << c.column << " " << c.height
            << "x" << c.width << " row " << r;
      }
    }
    // The backdrop around the window is never written.
    EXPECT_EQ(ch(4, 4), BACKDROP);
    EXPECT_EQ(ch(8, 5), BACKDROP);
    EXPECT_EQ(ch(5, 9), BACKDROP);
  }
  EXPECT_EQ(wind_area_write(window, 0, 0, 1, INT32_MAX, cells), -1); // no buffer has that stride
  ASSERT_EQ(wind_show(window, nullptr, INT32_MAX, INT32_MIN, 0,
                      WIND_ROW_RELATIVE | WIND_COLUMN_RELATIVE | WIND_LEVEL_TOP),
            0);
  EXPECT_EQ(window->body->row, 22);
  EXPECT_EQ(window->body->column, 0);
}

TEST_F(WindScreen, WindOutputAttribute) {
  Pane *pane = nullptr;
  Window *window = add(3, 4, WIND_SHADOW_2, &pane, 7, 0);
  ASSERT_EQ(wind_attribute(window, 1, -1, 1), 0);
  EXPECT_EQ(window->shadow_attribute, 0x18);
  ASSERT_EQ(wind_attribute(window, 0, 14, -1), 0);
  EXPECT_EQ(window->body->foreground, 14);
  EXPECT_EQ(window->body->background, 0);
  show_at(window, 0, 0);
  EXPECT_EQ(attr(1, 4), 0x18);
  EXPECT_EQ(wind_attribute(window, 2, 1, 1), -1);
}

// ---- WindCursor ----------------------------------------------------------------

TEST_F(WindScreen, WindCursorFollowsTheCurrentWindow) {
  Pane *pa = nullptr, *pb = nullptr;
  Window *a = show_at(add(5, 10, 0, &pa, 7, 0), 2, 3);
  ASSERT_EQ(pane_cursor_move(pa, 1, 4), 0);
  ASSERT_EQ(pane_cursor_view(pa, 1), 0);
  EXPECT_EQ(header()->current, a);
  EXPECT_TRUE(view->current.cursor_visible);
  EXPECT_EQ(simpc_cursor().row, 3);
  EXPECT_EQ(simpc_cursor().column, 7);
  EXPECT_EQ(pane_cursor_owns(pa), 1);

  Window *b = show_at(add(3, 3, 0, &pb, 7, 0), 10, 10);
  EXPECT_EQ(header()->current, a); // b shows no cursor
  EXPECT_EQ(wind_select(a), -1);
  ASSERT_EQ(wind_select(b), 0);
  EXPECT_FALSE(view->current.cursor_visible);
  EXPECT_EQ(header()->top, b); // selecting never restacks

  ASSERT_EQ(wind_hide(b), 0); // the new top becomes current
  EXPECT_EQ(header()->current, a);
  EXPECT_TRUE(view->current.cursor_visible);
  EXPECT_EQ(pane_cursor_owns(pa), 1);
  // Moving the window carries the cursor along.
  ASSERT_EQ(wind_show(a, nullptr, 1, 1, 0, WIND_ROW_RELATIVE | WIND_COLUMN_RELATIVE), 0);
  EXPECT_EQ(simpc_cursor().row, 4);
  EXPECT_EQ(simpc_cursor().column, 8);
}

TEST_F(WindScreen, WindCursorDoesNotPassToTheNextOwner) {
  Pane *pa = nullptr, *pb = nullptr;
  Window *a = show_at(add(5, 10, 0, &pa, 7, 0), 0, 0);
  ASSERT_EQ(pane_cursor_move(pa, 1, 1), 0);
  ASSERT_EQ(pane_cursor_view(pa, 1), 0);
  Window *b = show_at(add(5, 10, 0, &pb, 7, 0), 10, 10);
  ASSERT_EQ(wind_hide(a), 0); // b, without a cursor, becomes current
  EXPECT_EQ(header()->current, b);
  // The next window to take owner 1 hides the cursor left on that number.
  Window *c = show_at(add(5, 10, 0, &pa, 7, 0), 0, 0);
  EXPECT_EQ(c->body->owner, 1);
  EXPECT_FALSE(view->current.cursor_visible);
}

// ---- WindBadInput ----------------------------------------------------------------

TEST_F(WindScreen, WindBadInput) {
  Window fake = {};
  std::memcpy(fake.signature, "WINX", 4);
  Pane *pane = nullptr;
  Window *window = add(3, 3, 0, &pane, 7, 0);
  EXPECT_EQ(wind_validate(nullptr), -1);
  EXPECT_EQ(wind_validate(&fake), -1);
  EXPECT_EQ(wind_show(nullptr, nullptr, 0, 0, 0, 0), -1);
  EXPECT_EQ(wind_show(&fake, nullptr, 0, 0, 0, 0), -1);
  EXPECT_EQ(wind_show(window, nullptr, 0, 0, 0, WIND_LEVEL_ABOVE), -1); // other needed
  EXPECT_EQ(wind_show(window, &fake, 0, 0, 0, WIND_COLUMN_OTHER), -1);
  EXPECT_EQ(window->body->owner, 0);
  EXPECT_EQ(wind_hide(window), -1); // not shown
  EXPECT_EQ(wind_select(window), -1);
  EXPECT_EQ(wind_save(window), -1);
  EXPECT_EQ(wind_restore(window), -1);
  EXPECT_EQ(wind_hide(&fake), -1);
  EXPECT_EQ(wind_remove(&fake), -1);
  EXPECT_EQ(wind_update(&fake), -1);
  EXPECT_EQ(wind_delayed(&fake, 1), -1);
  EXPECT_EQ(wind_attribute(&fake, 0, 1, 1), -1);
  EXPECT_EQ(wind_border_fill(&fake), -1);
  EXPECT_EQ(wind_area_fill(&fake, 0, 0, 1, 1, 'x'), -1);
  EXPECT_EQ(wind_area_write(window, 0, 0, 1, 1, nullptr), -1);
  EXPECT_EQ(wind_command(list, 12, 0), -1); // no current window
  EXPECT_EQ(wind_command(nullptr, 1, 0), -1);
  EXPECT_EQ(wind_layered_redraw(nullptr, 0, 0, 0, 0, 1, 1), -1);
  EXPECT_EQ(wind_add(nullptr, &pane, nullptr, 3, 3, 7, 0, 0), nullptr);
  EXPECT_EQ(wind_list_create(nullptr), nullptr);
  EXPECT_EQ(wind_list_kill(nullptr), -1);
  List *plain = list_create(nullptr, 0);
  EXPECT_EQ(wind_add(plain, &pane, nullptr, 3, 3, 7, 0, 0), nullptr); // not a window list
  EXPECT_EQ(wind_list_kill(plain), -1);
  list_kill(plain);
  // Nor is a list whose extra area is merely as large as a window header.
  List *alike = list_create(nullptr, sizeof(Wind_header));
  std::memset(list_extra(alike), 0xA5, sizeof(Wind_header));
  EXPECT_EQ(wind_list_header(alike), nullptr);
  EXPECT_EQ(wind_add(alike, &pane, nullptr, 3, 3, 7, 0, 0), nullptr);
  EXPECT_EQ(wind_command(alike, 1, 0), -1);
  EXPECT_EQ(wind_list_kill(alike), -1);
  list_kill(alike);
  // Nothing reached the screen.
  EXPECT_EQ(ch(0, 0), BACKDROP);
  EXPECT_EQ(char_owner(0, 0), 0);
}

TEST_F(WindScreen, WindRemoveShownWindow) {
  Pane *pane = nullptr;
  Window *window = show_at(add(3, 3, 0, &pane, 7, 0), 0, 0);
  ASSERT_EQ(wind_remove(window), 0);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(header()->shown_count, 0);
  EXPECT_EQ(header()->top, nullptr);
  EXPECT_EQ(header()->current, nullptr);
  EXPECT_EQ(ch(1, 1), BACKDROP);
  EXPECT_EQ(char_owner(1, 1), 0);
}

} // namespace

// ---- WindResize --------------------------------------------------------------
// The screen changes size as the key read reports it (the size taken at the
// next mode read, which wind_list_resize makes after reading the top
// window): windows keep their relation to the edge they were placed from.

namespace {

void resize_to(List *list, unsigned rows, unsigned columns) {
  simpc_keys_push_resize(rows, columns);
  uint16_t code = 0;
  ASSERT_EQ(pc_key_read(&code), 0);
  ASSERT_EQ(code, PC_EVENT_RESIZE);
  ASSERT_EQ(wind_list_resize(list), 0);
}

// The screen as it stands, character and attribute of every cell.
std::string screen_bytes() {
  std::string bytes;
  for (unsigned row = 0; row < simpc_rows(); ++row)
    for (unsigned column = 0; column < simpc_columns(); ++column) {
      bytes += static_cast<char>(simpc_cell(row, column).character);
      bytes += static_cast<char>(simpc_cell(row, column).attribute);
    }
  return bytes;
}

} // namespace

TEST_F(WindScreen, WindResizeKeepsTheEdgePlacedFrom) {
  struct Case {
    uint16_t placement;
    int row, column, expected_row, expected_column; // on 40 x 120
  };
  // Window 10 x 20 with a two-column shadow: extent 11 x 22.
  const Case cases[] = {
      {WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP, 3, 5, 3, 5}, // absolute: stays
      {WIND_ROW_CENTRE | WIND_COLUMN_CENTRE | WIND_LEVEL_TOP, 0, 0, 15,
       50}, // centred: 40/2 - 10/2, 120/2 - 20/2
      {WIND_ROW_BOTTOM | WIND_COLUMN_RIGHT | WIND_LEVEL_TOP, -1, -2, 28,
       96}, // bottom and right, one row and two columns in
      {WIND_ROW_ABSOLUTE | WIND_COLUMN_CENTRE | WIND_LEVEL_TOP, 2, 5, 2,
       55}, // absolute row, centred column plus 5
      {WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP, 30, 70, 29,
       70}, // pulled back at 25 x 80, where it was asked on 40 x 120
  };
  for (const Case &c : cases) {
    Pane *pane = nullptr;
    Window *window = add(10, 20, WIND_SHADOW_2, &pane, 7, 0);
    ASSERT_EQ(wind_show(window, nullptr, c.row, c.column, 0, c.placement), 0);
    resize_to(list, 40, 120);
    EXPECT_EQ(view->current.rows, 40);
    EXPECT_EQ(view->current.columns, 120);
    EXPECT_EQ(window->body->row, c.expected_row) << std::hex << c.placement;
    EXPECT_EQ(window->body->column, c.expected_column) << std::hex << c.placement;
    EXPECT_EQ(char_owner(c.expected_row, c.expected_column), window->body->owner);
    EXPECT_EQ(ch(39, 119), BACKDROP) << "the new cells are backdrop";
    resize_to(list, 25, 80);
    wind_remove(window);
  }
}

TEST_F(WindScreen, WindResizeMovesBackInsideAndCutsOnlyTheTooLarge) {
  Pane *pane = nullptr;
  Window *small = add(5, 10, 0, &pane, 7, 0);
  ASSERT_EQ(wind_show(small, nullptr, 18, 68, 0,
                      WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
            0);
  Window *large = add(20, 70, 0, &pane, 7, 0);
  ASSERT_EQ(
      wind_show(large, nullptr, 2, 1, 0, WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
      0);
  resize_to(list, 12, 40);
  EXPECT_EQ(small->body->row, 7) << "its bottom on the new last row";
  EXPECT_EQ(small->body->column, 30);
  EXPECT_EQ(large->body->row, 0) << "larger than the screen: at the top left, cut";
  EXPECT_EQ(large->body->column, 0);
  EXPECT_EQ(large->body->height, 20) << "its size stays";
  for (int row = 0; row < 12; ++row)
    EXPECT_EQ(char_owner(row, 39), large->body->owner);
  resize_to(list, 25, 80);
  EXPECT_EQ(small->body->row, 18);
  EXPECT_EQ(small->body->column, 68);
  EXPECT_EQ(large->body->row, 2);
}

// Whatever is written into the part of a window that the screen cuts off,
// while it is on top or not, shows once the screen has room for it again.
TEST_F(WindScreen, WindResizeCutWindowsKeepWhatIsWrittenBeyondTheEdge) {
  Pane *below_pane = nullptr, *top_pane = nullptr;
  Window *below = add(10, 50, 0, &below_pane, 7, 0);
  show_at(below, 2, 1);
  Window *top = add(15, 60, 0, &top_pane, 15, 1);
  show_at(top, 2, 1);
  resize_to(list, 12, 40);
  pane_message(top_pane, 13, 50, "Top", 0, -1, -1, 0);   // below and right of the screen
  pane_message(top_pane, 1, 36, "Across", 0, -1, -1, 0); // over the right edge
  pane_message(below_pane, 9, 45, "Low", 0, -1, -1, 0);  // behind, and cut off
  pane_scroll(top_pane, 0, 1, 1);                        // all down a row
  resize_to(list, 25, 80);
  EXPECT_EQ(top->body->row, 2) << "back where it was placed";
  EXPECT_EQ(top->body->column, 1);
  EXPECT_EQ(text(16, 51, 3), "Top");
  EXPECT_EQ(text(4, 37, 6), "Across");
  wind_hide(top);
  EXPECT_EQ(text(11, 46, 3), "Low");
}

TEST_F(WindScreen, WindResizeShrunkAndGrownBackRestoresEveryByte) {
  Pane *below = nullptr, *top = nullptr;
  Window *first = add(8, 30, WIND_BORDER_2 | WIND_FRAME_1 | WIND_SHADOW_2, &below, 14, 1);
  ASSERT_EQ(
      wind_show(first, nullptr, 3, -2, 0, WIND_ROW_ABSOLUTE | WIND_COLUMN_RIGHT | WIND_LEVEL_TOP),
      0);
  pane_message(below, 1, 1, "under", 0, -1, -1, 0);
  Window *second = add(6, 40, WIND_BORDER_2 | WIND_FRAME_0 | WIND_SHADOW_2, &top, 15, 4);
  ASSERT_EQ(
      wind_show(second, nullptr, 0, 0, 0, WIND_ROW_CENTRE | WIND_COLUMN_CENTRE | WIND_LEVEL_TOP),
      0);
  // Written while on top: on the screen only, until the resize reads it.
  pane_message(top, 2, 3, "written on top", 0, -1, -1, 0);
  std::string before = screen_bytes();
  resize_to(list, 10, 30);
  resize_to(list, 25, 80);
  EXPECT_EQ(screen_bytes(), before);
  EXPECT_EQ(level(second), 2);
  EXPECT_EQ(header()->top, second);
}

TEST_F(WindScreen, WindResizeMovedRelativeKeepsTheAnchor) {
  Pane *pane = nullptr;
  Window *window = add(10, 20, WIND_SHADOW_2, &pane, 7, 0);
  ASSERT_EQ(
      wind_show(window, nullptr, 0, 0, 0, WIND_ROW_CENTRE | WIND_COLUMN_CENTRE | WIND_LEVEL_TOP),
      0);
  ASSERT_EQ(wind_show(window, nullptr, 1, -3, 0, WIND_ROW_RELATIVE | WIND_COLUMN_RELATIVE),
            0); // one down, three left
  resize_to(list, 41, 100);
  EXPECT_EQ(window->body->row, 41 / 2 - 10 / 2 + 1);
  EXPECT_EQ(window->body->column, 100 / 2 - 20 / 2 - 3);
}

TEST_F(WindScreen, WindReplaceTakesPlaceLevelAndKeys) {
  Pane *pane = nullptr;
  Window *bottom = add(3, 10, 0, &pane, 7, 0);
  ASSERT_EQ(wind_show(bottom, nullptr, 0, 0, 0,
                      WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
            0);
  Window *old = add(5, 20, WIND_SHADOW_2, &pane, 7, 0);
  ASSERT_EQ(
      wind_show(old, nullptr, -1, 4, 0, WIND_ROW_BOTTOM | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
      0);
  Window *over = add(3, 10, 0, &pane, 7, 0);
  ASSERT_EQ(
      wind_show(over, nullptr, 19, 5, 0, WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
      0);
  ASSERT_EQ(wind_select(old), 0);
  Window *made = add(7, 30, WIND_SHADOW_2, &pane, 2, 0);
  int windows = list->count;
  ASSERT_EQ(wind_replace(old, made), 0);
  EXPECT_EQ(list->count, windows - 1) << "the old one removed";
  EXPECT_EQ(made->body->row, -1 + 25 - 8) << "bottom-aligned like the old one";
  EXPECT_EQ(made->body->column, 4);
  EXPECT_EQ(level(made), 2);
  EXPECT_EQ(header()->top, over);
  EXPECT_EQ(header()->current, made);
  EXPECT_EQ(char_owner(19, 5), over->body->owner) << "the window above stays above";
  // Hidden: only the placement passes on.
  Window *hidden = add(2, 2, 0, &pane, 7, 0);
  Window *next = add(2, 2, 0, &pane, 7, 0);
  ASSERT_EQ(wind_replace(hidden, next), 0);
  EXPECT_EQ(next->body->owner, 0);
  EXPECT_EQ(wind_replace(next, next), -1);
  EXPECT_EQ(wind_replace(nullptr, next), -1);
  EXPECT_EQ(wind_list_resize(nullptr), -1);
}
