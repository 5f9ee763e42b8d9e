// Editing of single values into the text of their fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "spectrum/text/field_editing.h"

using namespace spectrum;

namespace {

// The field as it stands in a record: the right-aligning blanks, then the text.
std::string shown(const EditedField& f) { return std::string(static_cast<std::size_t>(f.leading_blanks), ' ') + f.text; }

struct RealCase {
  double value;
  int precision;
  int width;
  int decimals;
  std::string text;
};

TEST(FieldEditing, RealFields) {
  const double third32 = static_cast<double>(1.0f / 3.0f);
  const RealCase cases[] = {
      {2.675, 16, 7, 2, "   2.68"},  // half up from the 16-digit form, not from the binary value
      {1234.5, 16, 7, 2, "1234.50"},
      {12345.0, 16, 7, 2, "*******"},
      {0.0, 16, 7, 2, "    .00"},
      {-0.0, 16, 7, 2, "    .00"},
      {0.005, 16, 7, 2, "    .01"},  // the first digit rounds the last place up
      {-0.004, 16, 7, 2, "    .00"},  // rounded away to nothing: no sign
      {-0.0004, 16, 7, 2, "    .00"},  // first digit beyond the last place: no sign
      {-0.5, 16, 7, 2, "   -.50"},
      {9.996, 16, 7, 2, "  10.00"},  // the carry gives one more integer digit
      {-9.996, 16, 7, 2, " -10.00"},
      {-99.996, 16, 7, 2, "-100.00"},
      {-999.996, 16, 7, 2, "*******"},
      {third32, 7, 12, 10, " .3333333000"},  // 32-bit: 7 significant digits, then zeros
      {1.0 / 3.0, 16, 12, 10, " .3333333333"},
      {third32, 16, 12, 10, " .3333333433"},  // the same value taken as 64-bit
      {1.0 / 3.0, 16, 20, 18, " .333333333333333300"},
      {123456789.0, 7, 12, 1, " 123456800.0"},
      {0.5, 16, 4, 0, "  1."},  // no decimals: the point ends the field
      {0.4, 16, 4, 0, "  0."},
      {0.0, 16, 4, 0, "  0."},
      {-0.6, 16, 4, 0, " -1."},
      {0.04, 16, 4, 0, "  0."},  // first digit beyond the last place, d = 0
      {1e-300, 16, 6, 3, "  .000"},
      {1e300, 16, 7, 2, "*******"},  // 300 integer digits: past 260 digits shown
      // 257 integer digits and 2 decimals: 259 digits shown, the most a field can show.
      {2e256, 16, 262, 2, "  2" + std::string(256, '0') + ".00"},
      {2e257, 16, 300, 2, std::string(300, '*')},  // 258 + 2 = 260 digits shown
      {std::numeric_limits<double>::infinity(), 16, 7, 2, "*******"},
      {std::numeric_limits<double>::quiet_NaN(), 16, 7, 2, "*******"},
      {std::numeric_limits<double>::signaling_NaN(), 16, 7, 2, "*******"},
      {12.5, 16, 4, 2, "****"},  // too long by one
      {12.5, 16, 5, 2, "12.50"},  // exactly the width
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " P=" << c.precision << " w=" << c.width
                                    << " d=" << c.decimals);
    EXPECT_EQ(shown(edit_real(c.value, c.precision, c.width, c.decimals)), c.text);
  }
}

TEST(FieldEditing, AsterisksHaveNoLeadingBlanks) {
  const EditedField f = edit_real(12345.0, 16, 7, 2);
  EXPECT_EQ(f.leading_blanks, 0);
  EXPECT_EQ(f.text, "*******");
  const EditedField g = edit_real(0.5, 16, 7, 2);
  EXPECT_EQ(g.leading_blanks, 4);
  EXPECT_EQ(g.text, ".50");
}

struct IntegerCase {
  std::int64_t value;
  int width;
  int min_digits;
  std::string text;
};

TEST(FieldEditing, IntegerFields) {
  const IntegerCase cases[] = {
      {0, 4, 0, "   0"},
      {-999, 4, 0, "-999"},
      {10000, 4, 0, "****"},
      {-1000, 4, 0, "****"},
      {42, 5, 5, "00042"},
      {0, 5, 5, "00000"},
      {-1, 5, 5, "*****"},  // the "-" takes a column of its own
      {-1, 6, 5, "-00001"},
      {-3, 2, 0, "-3"},
      {-10, 2, 0, "**"},
      {7, 11, 0, "          7"},
      {std::numeric_limits<std::int32_t>::min(), 11, 0, "-2147483648"},
      {std::numeric_limits<std::int64_t>::min(), 20, 0, "-9223372036854775808"},
      {5, 3, 4, "***"},  // more digits asked for than the field has columns
      {5, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " w=" << c.width << " m=" << c.min_digits);
    EXPECT_EQ(shown(edit_integer(c.value, c.width, c.min_digits)), c.text);
  }
}

TEST(FieldEditing, TextFields) {
  struct TextCase {
    std::string value;
    int width;
    int leading_blanks;
    std::string text;
  };
  const TextCase cases[] = {
      {"CONTROL", 0, 0, "CONTROL"},  // no width: the whole text
      {"CONTROL", 4, 0, "CONT"},      // cut to the width
      {"CONT", 8, 4, "CONT"},          // right-aligned
      {"CONT", 4, 0, "CONT"},
      {"", 3, 3, ""},
      {"", 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value + " w=" + std::to_string(c.width));
    const EditedField f = edit_text(c.value, c.width);
    EXPECT_EQ(f.leading_blanks, c.leading_blanks);
    EXPECT_EQ(f.text, c.text);
  }
}

}  // namespace

TEST(FieldEditing, InPlaceEditingMatchesTheEditedField) {
  // The writer edits narrow numeric fields into a buffer of their own; they
  // must come out exactly as the general editing gives them.
  struct RealCase {
    double v;
    int precision, width, decimals;
  };
  const RealCase reals[] = {
      {1234.56, 16, 7, 2},  {-0.5, 16, 7, 2},   {9.996, 16, 7, 2},   {12345.0, 16, 7, 2},
      {0.0, 16, 5, 2},      {-0.001, 16, 6, 2}, {1e-300, 16, 10, 3}, {1e300, 16, 64, 2},
      {0.125f, 7, 8, 5},    {-3.75, 16, 0, 1},  {-3.75, 16, -4, 1},  {99.95, 16, 6, 1},
      {1e20, 16, 64, 40},   {0.5, 16, 64, 300}, {1.0 / 3.0, 16, 64, 20},
      {std::numeric_limits<double>::infinity(), 16, 10, 2},
  };
  for (const auto& c : reals) {
    SCOPED_TRACE(testing::Message() << c.v << " F" << c.width << "." << c.decimals);
    const EditedField general = edit_real(c.v, c.precision, c.width, c.decimals);
    SmallField in_place;
    edit_real(c.v, c.precision, c.width, c.decimals, in_place);
    EXPECT_EQ(in_place.leading_blanks, general.leading_blanks);
    EXPECT_EQ(std::string(in_place.text, static_cast<std::size_t>(in_place.length)), general.text);
  }
  struct IntegerCase {
    std::int64_t v;
    int width, min_digits;
  };
  const IntegerCase integers[] = {
      {0, 1, 0},    {7, 4, 0},        {-7, 4, 3},     {99, 2, 0},        {100, 2, 0},
      {-99, 3, 0},  {123456789, 9, 0}, {1234, 4, 6},  {-2147483647 - 1, 11, 0},
      {std::numeric_limits<std::int64_t>::min(), 20, 0}, {std::numeric_limits<std::int64_t>::max(), 64, 30},
      {5, 0, 0},    {5, -3, 0},
      // Around the digit counts where short numbers take a path of their own.
      {9, 4, 0},    {10, 4, 0},       {999, 4, 0},    {1000, 4, 0},      {9999, 4, 0},
      {10000, 5, 0}, {-9999, 5, 0},   {-10000, 6, 0}, {99999, 5, 0},     {100000, 6, 0},
      {1000000000000000000, 19, 0},   {999999999999999999, 18, 0},      {1000, 6, 5},
      // Either side of 32 bits, and more leading zeros than one block holds.
      {4294967295, 10, 0}, {-4294967296, 11, 0}, {42, 40, 18}, {-42, 40, 30}, {7, 17, 17},
  };
  for (const auto& c : integers) {
    SCOPED_TRACE(testing::Message() << c.v << " I" << c.width << "." << c.min_digits);
    // Integer fields wider than the buffer take the general path of their own.
    const EditedField general = edit_integer(c.v, c.width + small_field_width + 1, c.min_digits);
    SmallField in_place;
    edit_integer(c.v, c.width, c.min_digits, in_place);
    const std::string text(in_place.text, static_cast<std::size_t>(in_place.length));
    if (general.text.size() <= static_cast<std::size_t>(std::max(c.width, 0)) &&
        c.min_digits <= std::max(c.width, 0)) {
      EXPECT_EQ(text, general.text);
      EXPECT_EQ(in_place.leading_blanks, std::max(c.width, 0) - in_place.length);
    } else {
      EXPECT_EQ(text, std::string(static_cast<std::size_t>(std::max(c.width, 0)), '*'));
      EXPECT_EQ(in_place.leading_blanks, 0);
    }
  }
}
