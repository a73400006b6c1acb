// The mouse in menus and lists: what a click or a turn of the wheel does,
// handed to the key read (keyboard_handlers_set) so that every loop that
// waits for a key follows the mouse without knowing it.
//
// Only the window that receives keys reacts, and only in the pick list of
// its current pane: a click on a menu item chooses it (Enter); a click on
// another row of a list moves the highlight there and a click on the row
// the user has highlighted (by a click or a key) acts as Enter, so a double
// click does too; the row a list opens on takes a first click as any other.
// The wheel moves the highlight three rows. On a list's scroll bar a click
// on an arrow moves one line (Up, Down), one in the track a page towards it
// (PgUp, PgDn). A click anywhere else, on the backdrop or on a window
// behind the one in use, does nothing, except on the one spot a key is set
// for (the title row's "F1 Help"), which gives that key. Moves are made with
// the keys the loop would get from the keyboard (Up, Down), put into the
// keyboard buffer, so a list that fetches more results as the user moves
// down does so for the mouse too.
#pragma once

#include <cstdint>

struct Window;

// The handler for PC_EVENT_MOUSE: the key the last report stands for, or 0.
uint16_t mouse_event();
// A left click on columns [column, column + width) of the top row of window
// (while that window shows there) gives key, whatever window takes the keys.
// One spot at a time: a new one replaces it; a null window clears it.
void mouse_spot_set(const Window *window, int column, int width, uint16_t key);
// The hook of each wait for a key (keyboard_wait_hook_set): notes which row
// the keys so far have highlighted in the list that takes them.
void mouse_key_wait();
