// The 16-digit decimal form that real fields are edited from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "spectrum/numbers/decimal_form.h"

using namespace spectrum;

namespace {

std::string digits_of(const DecimalForm& f) { return std::string(f.digits, static_cast<std::size_t>(f.count)); }

struct FormCase {
  double value;
  std::string digits;
  int exponent;
  bool negative;
};

TEST(DecimalForm, KnownValues) {
  const FormCase cases[] = {
      {0.0, "0", 0, false},
      {-0.0, "0", 0, false},  // zero of either sign has no sign
      {2.675, "2675", 1, false},  // 2.67499999999999982236... rounds half up at 16 digits
      {-0.5, "5", 0, true},
      {1.0, "1", 1, false},
      {10.0, "1", 2, false},
      {0.1, "1", 0, false},  // 0.1000000000000000055511...
      {0.01, "1", -1, false},
      {1234.5, "12345", 4, false},
      {1e22, "1", 23, false},                               // the largest exact power of ten
      {1e23, "9999999999999999", 23, false},                // held as 9.99999999999999991611e22
      {std::nextafter(1.0, 0.0), "9999999999999999", 0, false},  // 0.99999999999999988897...
      {std::nextafter(1.0, 2.0), "1", 1, false},  // 1.0000000000000002220...: 16 digits leave 1
      {DBL_MAX, "1797693134862316", 309, false},
      {-DBL_MAX, "1797693134862316", 309, true},
      {DBL_MIN, "2225073858507201", -307, false},
      {std::numeric_limits<double>::denorm_min(), "4940656458412465", -323, false},
      {2.0 * std::numeric_limits<double>::denorm_min(), "9881312916824931", -323, false},
      {static_cast<double>(1.0f / 3.0f), "3333333432674408", 0, false},
      {static_cast<double>(0.1f), "1000000014901161", 0, false},
      {static_cast<double>(FLT_MAX), "3402823466385289", 39, false},
      {static_cast<double>(-0.05f), "5000000074505806", -1, true},
      // Held just below 10^-305: the rounding carries out of all 16 digits.
      {1e-305, "1", -304, false},
      // 2^-23 = 1.1920928955078125e-7 exactly: at an exact half the 922 units
      // (a little under half a unit of the 16th digit) round down.
      {std::ldexp(1.0, -23), "1192092895507812", -6, false},
      {9.996, "9996", 1, false},
      {0.005, "5", -2, false},
  };
  for (const auto& c : cases) {
    const DecimalForm f = decimal_form(c.value);
    SCOPED_TRACE(c.value);
    EXPECT_EQ(digits_of(f), c.digits);
    EXPECT_EQ(f.exponent, c.exponent);
    EXPECT_EQ(f.negative, c.negative);
  }
}

// The exact decimal expansion of a double (glibc prints it exactly), as a
// digit string and the exponent e with the value = 0.d1d2... * 10^e.
struct Exact {
  std::string digits;
  int exponent;
};

Exact exact_of(double a) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%.60e", a);
  const std::string s(buffer);
  const auto e_at = s.find('e');
  std::string digits = s.substr(0, 1) + s.substr(2, e_at - 2);
  return {digits, std::stoi(s.substr(e_at + 1)) + 1};
}

// What the form must be: the exact value rounded half up to 16 digits, or
// nothing when the value lies so close to a half that the built-in rounding
// margin (922 units of 2^-64, a little under half a unit) may decide
// either way.
bool expected_form(double a, std::string& digits, int& exponent) {
  const Exact x = exact_of(a);
  // The part beyond the 16th digit, as a fraction of a unit of the 16th digit.
  const double rest = std::stod("0." + x.digits.substr(16, 12));
  if (rest > 0.4990 && rest < 0.5010) return false;
  std::string d = x.digits.substr(0, 16);
  exponent = x.exponent;
  if (rest >= 0.5) {
    int k = 15;
    while (k >= 0 && d[static_cast<std::size_t>(k)] == '9') d[static_cast<std::size_t>(k--)] = '0';
    if (k < 0) {
      d.assign(1, '1');
      ++exponent;
    } else {
      ++d[static_cast<std::size_t>(k)];
    }
  }
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  digits = d;
  return true;
}

void check_against_exact(double v) {
  std::string digits;
  int exponent = 0;
  if (!expected_form(std::fabs(v), digits, exponent)) return;
  const DecimalForm f = decimal_form(v);
  ASSERT_EQ(digits_of(f), digits) << std::hexfloat << v;
  ASSERT_EQ(f.exponent, exponent) << std::hexfloat << v;
  ASSERT_EQ(f.negative, v < 0) << std::hexfloat << v;
}

TEST(DecimalForm, ValuesNextToEveryPowerOfTen) {
  // The double nearest each power of ten and its neighbours on both sides:
  // the exponent must be exact even where the power itself is not a double.
  for (int p = -323; p <= 308; ++p) {
    const double near = std::strtod(("1e" + std::to_string(p)).c_str(), nullptr);
    double below = near;
    double above = near;
    for (int k = 0; k < 3; ++k) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, INFINITY);
    }
    for (double v = below; v <= above; v = std::nextafter(v, INFINITY)) {
      if (v == 0.0 || std::isinf(v)) continue;
      check_against_exact(v);
      check_against_exact(-v);
    }
  }
}

TEST(DecimalForm, RandomDoublesAndWidenedFloats) {
  std::mt19937_64 random(20240601);
  for (int k = 0; k < 20000; ++k) {
    double d = 0.0;
    const std::uint64_t bits = random();
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d) || d == 0.0) continue;
    check_against_exact(d);

    float f = 0.0f;
    const auto fbits = static_cast<std::uint32_t>(random());
    std::memcpy(&f, &fbits, sizeof f);
    if (!std::isfinite(f) || f == 0.0f) continue;
    check_against_exact(static_cast<double>(f));
  }
}

// A form made for a few decimal places is the full form cut after its last
// digit made, which lies at least one place past the last decimal.
TEST(DecimalForm, FewerPlacesCutTheFullForm) {
  std::vector<double> values = {8500.0, 8483.0, 2.675, 9.996, 0.005, 1.0 / 3.0, 123456789.0, 1e-300, 2e256,
                                0.1, 9999999999999999.0, 0.30000000000000004, 1e15 + 0.3, 5e-324};
  std::mt19937_64 random(20270101);
  for (int k = 0; k < 2000; ++k) {
    const std::uint64_t bits = random();
    double d = 0.0;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
    values.push_back(static_cast<double>(random() % 100000000) / 100.0);
  }
  for (const double v : values) {
    const DecimalForm full = decimal_form(v);
    for (int places = 0; places <= 18; ++places) {
      SCOPED_TRACE(testing::Message() << std::hexfloat << v << " places " << places);
      const DecimalForm cut = decimal_form(v, places);
      EXPECT_EQ(cut.exponent, full.exponent);
      EXPECT_EQ(cut.negative, full.negative);
      // The digits it must reach, at least.
      const int reached = std::clamp(full.exponent + places + 1, 2, 16);
      const std::string all = digits_of(full);
      const auto count = static_cast<std::size_t>(cut.count);
      ASSERT_LE(count, all.size());
      EXPECT_EQ(std::string(cut.digits, count), all.substr(0, count));
      // Nothing other than zeros of the full form is left out before that.
      const auto end = std::max(count, std::min(all.size(), static_cast<std::size_t>(reached)));
      EXPECT_EQ(all.substr(count, end - count).find_first_not_of('0'), std::string::npos);
    }
  }
}

TEST(DecimalForm, NonFiniteValuesLieBeyondEveryExponent) {
  EXPECT_EQ(decimal_form(INFINITY).exponent, non_finite_exponent);
  EXPECT_TRUE(decimal_form(-INFINITY).negative);
  EXPECT_EQ(decimal_form(std::numeric_limits<double>::quiet_NaN()).exponent, non_finite_exponent);
}

}  // namespace
