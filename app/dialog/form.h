// Forms: a framed, titled window whose pane holds fixed label lines and a set
// of value fields at given rows and columns. A browse screen builds its form
// once from a pair of static tables (app/browse/screens.h), then fills it field by
// field and displays it for every record it shows; displaying redraws the
// whole pane, so a field left empty leaves no trace of an older value.
//
// Field texts persist between displays: a field not filled again shows its
// previous text. A field never holds more than its width; a position or
// width that passes the pane is clipped by the pane.
#pragma once

#include <cstdint>

#include "app/dialog/olist.h"

struct Pane;
struct Window;

// One entry of a form table; an entry of width 0 (or less) ends the table.
struct Field {
  int16_t row;   // row of the value in the form's pane, from 0
  int16_t col;   // column of the value in the pane
  int16_t width; // most characters the field holds
};

// Line style given to all four frame lines of a displayed form.
enum Frames : int16_t {
  single_frame = 0,
  double_frame = 1,
};

class Form {
public:
  // One value field, made from a table entry.
  class Ifield : public Base_object {
  public:
    int16_t row;
    int16_t col;
    int16_t width;
    char *text; // width + 1 bytes, owned; never longer than width

    explicit Ifield(const Field &entry); // text: width - 1 blanks
    ~Ifield() override;
    Ifield(const Ifield &) = delete;
    Ifield &operator=(const Ifield &) = delete;
  };

  Window *window; // null until create
  Pane *pane;
  const char *const *labels; // null-terminated; line i at row i; not copied
  Olist fields;              // Ifield objects in table order, owned

  Form();  // no window, no fields
  ~Form(); // removes the window, deletes the fields
  Form(const Form &) = delete;
  Form &operator=(const Form &) = delete;

  // Adds the window (rows x width inside the frame, hidden) and one field
  // per table entry: 0, or -1 after a warning when no window can be had.
  int16_t create(int16_t rows, int16_t width, const char *title, const char *const *labels,
                 const Field *table);
  // Field index (from 0) gets text, cut to the field's width: 0, or -1 when
  // there is no such field (nothing changes).
  int16_t fill_field(int16_t index, const char *text);
  // Redraws labels and fields with the frame style and shows the window at
  // (row, col) with placement | on top: 0, or -1 after a warning for a frame
  // other than single_frame and double_frame (the window is not shown).
  int16_t display(int16_t row, int16_t col, int16_t placement, int16_t frame);
  int16_t hide(); // 0
};
