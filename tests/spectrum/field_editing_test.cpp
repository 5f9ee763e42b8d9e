// Editing of single values into the text of their fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "spectrum/text/field_editing.h"

using namespace spectrum;

namespace {

// A field edited into room of its own (exactly the room and scratch the
// editors are promised): its right-aligning blanks, which must be blanks in
// the room too, and its text.
struct Edited {
  int leading_blanks = 0;
  std::string text;
};

template <typename Edit>
Edited edited(std::size_t room, Edit edit) {
  std::string buffer(room + field_scratch, '?');
  const EditedField f = edit(buffer.data());
  EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(f.leading_blanks)),
            std::string(static_cast<std::size_t>(f.leading_blanks), ' '));
  return {f.leading_blanks, buffer.substr(static_cast<std::size_t>(f.leading_blanks), static_cast<std::size_t>(f.length))};
}

std::size_t room(int width) { return static_cast<std::size_t>(std::max(width, 0)); }

Edited real_field(double v, int precision, int width, int decimals) {
  return edited(room(width), [&](char* p) { return edit_real(v, precision, width, decimals, p); });
}
Edited integer_field(std::int64_t v, int width, int min_digits) {
  return edited(room(width), [&](char* p) { return edit_integer(v, width, min_digits, p); });
}
Edited text_field(std::string_view v, int width) {
  return edited(text_field_room(v, width), [&](char* p) { return edit_text(v, width, p); });
}

// The field as it stands in a record: the right-aligning blanks, then the text.
std::string shown(const Edited& f) { return std::string(static_cast<std::size_t>(f.leading_blanks), ' ') + f.text; }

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
      // Zeros after the point beyond one block, and digits past the form's 16.
      {1.25e-20, 16, 24, 22, " .0000000000000000000125"},
      {-1.25e-20, 16, 24, 22, "-.0000000000000000000125"},
      {1234567890123456.0, 16, 19, 1, " 1234567890123456.0"},
      {-1e20, 16, 25, 2, "-100000000000000000000.00"},
      {12345678.87654321, 16, 17, 8, "12345678.87654321"},  // all 16 digits of the form
      {12.5, 16, 4, 2, "****"},  // too long by one
      {12.5, 16, 5, 2, "12.50"},  // exactly the width
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " P=" << c.precision << " w=" << c.width
                                    << " d=" << c.decimals);
    EXPECT_EQ(shown(real_field(c.value, c.precision, c.width, c.decimals)), c.text);
  }
}

TEST(FieldEditing, AsterisksHaveNoLeadingBlanks) {
  const Edited f = real_field(12345.0, 16, 7, 2);
  EXPECT_EQ(f.leading_blanks, 0);
  EXPECT_EQ(f.text, "*******");
  const Edited g = real_field(0.5, 16, 7, 2);
  EXPECT_EQ(g.leading_blanks, 4);
  EXPECT_EQ(g.text, ".50");
}

// The row x's editor against the general one, on the values where the two
// could part: thousandths and hundredths at and beside a half, carries into
// a new digit, the field's limits with and without a sign, the neighbours of
// every power of ten a row x can have, values too small or too large to
// show, and a seeded sweep of the run's kind of x.
TEST(FieldEditing, DoubleSevenTwoAgreesWithTheGeneralEditor) {
  std::vector<double> values = {
      0.0, -0.0, 2.675, 1.005, 0.125, 0.0005, 0.005, 0.0049999999999999, 0.0015, -0.005, -0.0049999999999999,
      0.995, 9.995, 99.995, 999.995, 9999.995, 9999.994999999999, 9999.99, 0.9995, 9.9995, 999.9995,
      -999.99, -999.995, -999.994999999999, -99.995, 1234.5, 8500.0, 0.1, 0.01, 0.001, 1e-4,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::signaling_NaN(),
      std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(), 1e300, -1e-300,
  };
  for (int k = -6; k <= 6; ++k) {
    double below = std::pow(10.0, k);
    double above = below;
    for (int j = 0; j < 40; ++j) {
      values.insert(values.end(), {below, -below, above, -above});
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1e300);
    }
  }
  for (int h = -1100000; h <= 1100000; h += 997) {
    const double half = h / 100.0 + 0.005;
    const double third_place = h / 1000.0 + 0.0005;
    for (const double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), third_place,
                           std::nextafter(third_place, 0.0), std::nextafter(third_place, 1e300)}) {
      values.push_back(v);
    }
  }
  std::mt19937_64 random(2027);
  for (int n = 0; n < 100000; ++n) {
    values.push_back(std::uniform_real_distribution<double>(-11000.0, 11000.0)(random));
    // XSTART - k * 17 * STEP * DELTAX, as the rows' x are made.
    values.push_back(std::uniform_real_distribution<double>(100.0, 10000.0)(random) -
                     static_cast<double>(random() % 1000) * 17.0 * static_cast<double>(1 + random() % 8) * 0.0625);
  }
  for (const double v : values) {
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << v);
    const Edited general = real_field(v, 16, 7, 2);
    const Edited fixed = edited(room(7), [&](char* p) { return edit_double_7_2(v, p); });
    ASSERT_EQ(fixed.leading_blanks, general.leading_blanks);
    ASSERT_EQ(fixed.text, general.text);
  }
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
    EXPECT_EQ(shown(integer_field(c.value, c.width, c.min_digits)), c.text);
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
    const Edited f = text_field(c.value, c.width);
    EXPECT_EQ(f.leading_blanks, c.leading_blanks);
    EXPECT_EQ(f.text, c.text);
  }
}

}  // namespace

TEST(FieldEditing, TheWidthOnlyAlignsTheText) {
  // A field shows the text that a much wider field shows when it fits, and
  // asterisks across its width otherwise; the blanks make up the rest.
  auto agrees = [](const Edited& narrow, const Edited& wide, int width) {
    const std::size_t w = room(width);
    if (wide.text.find('*') == std::string::npos && wide.text.size() <= w) {
      EXPECT_EQ(narrow.text, wide.text);
      EXPECT_EQ(narrow.leading_blanks, static_cast<int>(w - wide.text.size()));
    } else {
      EXPECT_EQ(narrow.text, std::string(w, '*'));
      EXPECT_EQ(narrow.leading_blanks, 0);
    }
  };
  constexpr int wider = 400;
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
    agrees(real_field(c.v, c.precision, c.width, c.decimals), real_field(c.v, c.precision, c.width + wider, c.decimals),
           c.width);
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
      // Around the digit counts where short numbers are counted without a loop.
      {9, 4, 0},    {10, 4, 0},       {999, 4, 0},    {1000, 4, 0},      {9999, 4, 0},
      {10000, 5, 0}, {-9999, 5, 0},   {-10000, 6, 0}, {99999, 5, 0},     {100000, 6, 0},
      {99999999, 8, 0}, {100000000, 9, 0}, {-100000000, 10, 0},
      {1000000000000000000, 19, 0},   {999999999999999999, 18, 0},      {1000, 6, 5},
      // Either side of 32 bits, and more leading zeros than one block holds.
      {4294967295, 10, 0}, {-4294967296, 11, 0}, {42, 40, 18}, {-42, 40, 30}, {7, 17, 17},
  };
  for (const auto& c : integers) {
    SCOPED_TRACE(testing::Message() << c.v << " I" << c.width << "." << c.min_digits);
    const Edited narrow = integer_field(c.v, c.width, c.min_digits);
    const Edited wide = integer_field(c.v, c.width + wider, c.min_digits);
    // The digits themselves, against the library's own conversion.
    std::string digits = std::to_string(c.v < 0 ? 0 - static_cast<std::uint64_t>(c.v) : static_cast<std::uint64_t>(c.v));
    if (digits.size() < static_cast<std::size_t>(c.min_digits)) digits.insert(0, static_cast<std::size_t>(c.min_digits) - digits.size(), '0');
    std::string expected(c.v < 0 ? 1 : 0, '-');
    expected.append(digits);
    EXPECT_EQ(wide.text, expected);
    if (static_cast<std::size_t>(std::max(c.min_digits, 0)) > room(c.width)) {
      // More digits asked for than the field has columns.
      EXPECT_EQ(narrow.text, std::string(room(c.width), '*'));
    } else {
      agrees(narrow, wide, c.width);
    }
  }
}
