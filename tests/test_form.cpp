// Forms and the two form tables on the simulated PC.
//
// Suite: FormFields - filling (cutting to the width, exact widths, empty
// texts, bad indexes), display (labels, values in the value colours, frames,
// the bad frame), and the manufacturer and product forms as the screens
// build them.
#include <gtest/gtest.h>

#include <string>

#include "app/browse/screens.h"
#include "app/dialog/form.h"
#include "lib/keycode.h"
#include "lib/line.h"
#include "tests/dialog_screen.h"

namespace {

// Character codes of the top left corners in the PC's line drawing set, compared with the cell
// just outside the pane.
constexpr uint8_t DOUBLE_TOP_LEFT = 0xC9, SINGLE_TOP_LEFT = 0xDA;

// Each test calls start() first and then builds its form, since the window needs a running screen.
// Values are checked in the field objects through field_text(), or on the simulated screen through
// shown() and attribute().
class FormFields : public Dialog_screen {
protected:
  // ASSERT_EQ needs a void function, and a failure leaves only this helper: the test that called
  // it goes on.
  void build_manufacturer_form() {
    ASSERT_EQ(form.create(MANUF_FORM_ROWS, MANUF_FORM_COLUMNS, MANUF_FORM_TITLE, manuf_form_labels,
                          manuf_form_fields),
              0);
  }
  void build_product_form() {
    ASSERT_EQ(form.create(PRODUCT_FORM_ROWS, PRODUCT_FORM_COLUMNS, PRODUCT_FORM_TITLE,
                          product_form_labels, product_form_fields),
              0);
  }
  // The casts check nothing at run time, so the index must belong to an existing field.
  std::string field_text(int16_t index) {
    auto *field = static_cast<Form::Ifield *>(static_cast<Base_object *>(form.fields.get(index)));
    return field->text;
  }
  // Row and column count from the pane's own top left cell, not from the screen's.
  std::string shown(unsigned row, unsigned column, unsigned width) {
    return pane_text(form.pane, row, column, width);
  }
  // The window has to go before the base class takes the screen down. The form member lives on
  // until the fixture is destroyed, so its window pointer is cleared to keep the same window from
  // being removed twice.
  void TearDown() override {
    if (form.window != nullptr)
      wind_remove(form.window);
    form.window = nullptr;
    Dialog_screen::TearDown();
  }

  Form form;
};

// ------------------------------------------------------------------- filling

TEST_F(FormFields, FieldsHoldAtMostTheirWidth) {
  start();
  build_manufacturer_form();
  // The name field is 44 wide: 50 and 45 characters are cut to 44, and exactly 44 stay whole. The
  // cases share one form and use different letters, so a leftover from the previous fill would
  // show.
  struct Case {
    int16_t index;
    std::string text, kept;
  } cases[] = {
      {manuf_field_name, std::string(50, 'N'), std::string(44, 'N')},
      {manuf_field_name, std::string(44, 'E'), std::string(44, 'E')},
      {manuf_field_name, std::string(45, 'F'), std::string(44, 'F')},
      {manuf_field_phone_bbs, "(555) 555-0199", "(555) 555-0199"},
      {manuf_field_company_type, "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(form.fill_field(c.index, c.text.c_str()), 0);
    EXPECT_EQ(field_text(c.index), c.kept) << c.index;
  }
}

TEST_F(FormFields, UnfilledFieldsHoldBlanksAndBadIndexesChangeNothing) {
  start();
  build_product_form();
  EXPECT_EQ(form.fields.count, product_field_count);
  // A field never filled holds blanks to its full width, here 10, while one filled with "" holds
  // an empty string.
  EXPECT_EQ(field_text(product_field_price), std::string(10, ' '));
  testing::internal::CaptureStderr();
  // The count is the first index past the last field, and -1 lies just below the first. Both are
  // refused without a word on stderr.
  EXPECT_EQ(form.fill_field(product_field_count, "x"), -1);
  EXPECT_EQ(form.fill_field(-1, "x"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ------------------------------------------------------------------- display

TEST_F(FormFields, DisplayWritesLabelsAndValues) {
  start();
  build_product_form();
  form.fill_field(product_field_name, std::string(60, 'P').c_str());
  form.fill_field(product_field_price, "$1,299.00");
  ASSERT_EQ(form.display(2, 1, 0x22, double_frame), 0);
  EXPECT_EQ(form.pane->body->row, 2);
  EXPECT_EQ(form.pane->body->column, 1);
  // Seven cells of label and blanks, 50 of the 60 letters and one blank after them make 58.
  EXPECT_EQ(shown(0, 0, 58), " Name: " + std::string(50, 'P') + " ");
  EXPECT_EQ(shown(2, 0, 43), " Product Type:    Platform:   Retail Price:");
  EXPECT_EQ(shown(3, 30, 10), "$1,299.00 ");
  // attribute() takes screen positions, so the pane's origin is added to each offset.
  unsigned row = pane_screen_row(form.pane), column = pane_screen_column(form.pane);
  EXPECT_EQ(attribute(row, column + 1), attr(color.form_fg, color.form_bg));      // label
  EXPECT_EQ(attribute(row, column + 7), attr(color.value_fg, color.value_bg));    // value
  // The price starts at column 30 and has 9 characters, so column 39 is the first cell past it.
  // The value colours cover the text, not the whole width of 10.
  EXPECT_EQ(attribute(row + 3, column + 39), attr(color.form_fg, color.form_bg)); // after it
  // The title is part of the frame, one row above the pane's first row.
  EXPECT_NE(simpc_text(row - 1, 0, 80).find(" Product Information "), std::string::npos);
}

// Labels in the form colours (white on black; yellow on blue), values black
// on light grey, in both schemes.
TEST_F(FormFields, LabelsAndValuesInTheSchemeColours) {
  // The high four bits of an attribute are the background and the low four the foreground: 0x1E is
  // yellow (14) on blue (1).
  struct Case {
    Color_modes mode;
    uint8_t label, value;
  } cases[] = {{color_monochrome, 0x0F, 0x70}, {color_forced, 0x1E, 0x70}};
  for (const Case &c : cases) {
    start(c.mode);
    {
      Form product; // removes its window before the screen manager goes
      ASSERT_EQ(product.create(PRODUCT_FORM_ROWS, PRODUCT_FORM_COLUMNS, PRODUCT_FORM_TITLE,
                               product_form_labels, product_form_fields),
                0);
      product.fill_field(product_field_type, "Utility");
      ASSERT_EQ(product.display(2, 1, 0x22, double_frame), 0);
      unsigned row = pane_screen_row(product.pane), column = pane_screen_column(product.pane);
      EXPECT_EQ(attribute(row + 2, column + 1), c.label) << c.mode; // "Product Type:"
      EXPECT_EQ(attribute(row + 3, column + 1), c.value) << c.mode; // "Utility"
    }
    // Closes this pass's screen so the next start() begins afresh. The fixture's own form was
    // never created here, so only the base class has work to do.
    TearDown();
  }
}

TEST_F(FormFields, EmptyTextLeavesNoTraceOfTheOldValue) {
  start();
  build_manufacturer_form();
  form.fill_field(manuf_field_phone_fax, "(555) 555-0111");
  form.display(2, 1, 0x22, double_frame);
  EXPECT_EQ(shown(4, 37, 14), "(555) 555-0111");
  form.fill_field(manuf_field_phone_fax, "");
  form.display(2, 1, 0x22, double_frame);
  // "Fax:" takes columns 32 to 35 and the old number began at 37, so these 20 cells reach the
  // pane's right edge. The colours must go back too, or a bar in the value colours would remain.
  EXPECT_EQ(shown(4, 32, 20), "Fax:" + std::string(16, ' '));
  EXPECT_EQ(attribute(pane_screen_row(form.pane) + 4, pane_screen_column(form.pane) + 37),
            attr(color.form_fg, color.form_bg));
}

TEST_F(FormFields, FrameStyleFollowsTheDisplay) {
  start();
  build_manufacturer_form();
  // One window is shown three times, so the frame has to change in both directions and not just on
  // first display.
  struct Case {
    int16_t frame;
    uint8_t corner;
  } cases[] = {{double_frame, DOUBLE_TOP_LEFT},
               {single_frame, SINGLE_TOP_LEFT},
               {double_frame, DOUBLE_TOP_LEFT}};
  for (const Case &c : cases) {
    ASSERT_EQ(form.display(2, 1, 0x22, c.frame), 0);
    unsigned row = pane_screen_row(form.pane), column = pane_screen_column(form.pane);
    EXPECT_EQ(simpc_cell(row - 1, column - 1).character, c.corner) << c.frame;
  }
}

TEST_F(FormFields, UnknownFrameWarnsAndShowsNothing) {
  start();
  build_manufacturer_form();
  form.display(2, 1, 0x22, double_frame);
  form.hide();
  std::string report;
  // Queued beforehand, so that the warning finds a key waiting and the test doesn't hang.
  simpc_keys_push(KEY_SPACE);
  {
    // The warning has to be read while it is the top pane, hence from inside the callback. The
    // block ends the spy before the checks.
    Key_spy spy([&] { report = pane_text(top_pane(), 0, 0, top_pane()->width); });
    EXPECT_EQ(form.display(2, 1, 0x22, 2), -1);
  }
  EXPECT_NE(report.find("Warning: Form::display: Unkonw frame type"), std::string::npos);
  EXPECT_EQ(form.window->body->owner, 0); // still hidden
}

// ----------------------------------------------------------- the form tables

TEST_F(FormFields, ManufacturerFormLayout) {
  start(color_monochrome);
  build_manufacturer_form();
  EXPECT_EQ(form.fields.count, manuf_field_count);
  EXPECT_EQ(form.pane->height, 9);
  EXPECT_EQ(form.pane->width, 52);
  form.fill_field(manuf_field_name, "Quillfeather Data Works");
  form.fill_field(manuf_field_address3, "Lakeview, OR 97630");
  form.fill_field(manuf_field_phone_sup, "(555) 555-0142");
  form.fill_field(manuf_field_company_type, "SD");
  form.fill_field(manuf_field_comments, std::string(53, 'c').c_str());
  ASSERT_EQ(form.display(2, 1, 0x22, double_frame), 0);
  EXPECT_EQ(shown(0, 0, 30), " Name: Quillfeather Data Works");
  EXPECT_EQ(shown(1, 0, 37), " Address:                      Phones");
  EXPECT_EQ(shown(4, 0, 36), " Lakeview, OR 97630             Fax:");
  EXPECT_EQ(shown(5, 0, 36), " Company Type:                  BBS:");
  // "SD" ends at column 2, and 29 blanks bring "Sup:" to column 32, in line with the other phone
  // labels.
  EXPECT_EQ(shown(6, 0, 52), " SD" + std::string(29, ' ') + "Sup: (555) 555-0142 ");
  EXPECT_EQ(shown(7, 0, 10), " Comments:");
  // The comment starts at column 1 of a pane 52 wide, so 51 of its 53 characters fit.
  EXPECT_EQ(shown(8, 0, 52), " " + std::string(51, 'c')); // clipped by the pane
  unsigned row = pane_screen_row(form.pane), column = pane_screen_column(form.pane);
  EXPECT_EQ(attribute(row, column + 7), 0x70); // monochrome values
  EXPECT_EQ(attribute(row, column + 1), 0x0F); // monochrome form
}

TEST_F(FormFields, WindowThatCannotBeMadeWarns) {
  start();
  List *list = wind_list;
  // Without the window list, create() can't make its window. The list is saved first and put back
  // before display() and TearDown() run.
  wind_list = nullptr;
  std::vector<std::string> lines;
  simpc_keys_push(KEY_SPACE);
  testing::internal::CaptureStderr();
  // EXPECT rather than ASSERT, because leaving the test here would skip restoring wind_list.
  EXPECT_EQ(form.create(9, 52, MANUF_FORM_TITLE, manuf_form_labels, manuf_form_fields), -1);
  std::string said = testing::internal::GetCapturedStderr();
  wind_list = list;
  EXPECT_NE(said.find("Form::create: Can;t create window"), std::string::npos);
  EXPECT_EQ(form.display(2, 1, 0x22, double_frame), 0); // nothing to show, no crash
}

} // namespace
