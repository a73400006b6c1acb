// For the tests of the library's invariant checks (lib/check.h): each case
// breaks one field of a sound record, asks the check, and mends the field
// again, so one set-up serves a whole table of kinds of damage.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

class Invariant_check {
public:
  explicit Invariant_check(std::function<int()> check) : check_(std::move(check)) {}

  // The check passes the record as it is now.
  void passes(const char *when) const { EXPECT_EQ(check_(), 0) << when; }

  // With `field` set to `bad` the check answers -1; the field is mended after.
  template <typename Field, typename Bad>
  void catches(const char *name, Field &field, Bad bad) const {
    Field saved = field;
    field = static_cast<Field>(bad);
    EXPECT_EQ(check_(), -1) << name;
    field = saved;
  }

private:
  std::function<int()> check_;
};
