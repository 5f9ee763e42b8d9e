// The table of powers of ten behind the number conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "spectrum/numbers/big_unsigned.h"
#include "spectrum/numbers/powers_of_ten.h"

using namespace spectrum;

namespace {

// Whether x is 10^p (p may be negative) rounded to nearest in extended
// precision: |x - 10^p| <= half a unit of x's last place, checked exactly.
bool is_nearest_power_of_ten(ext x, int p) {
  int exponent = 0;
  const ext normal = std::frexp(x, &exponent);
  const ext top = 9223372036854775808.0L;  // 2^63, taken off to stay in the signed range
  const auto m = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::ldexp(normal, 64) - top)) |
                 (std::uint64_t{1} << 63);
  const int q = exponent - 64;  // x = m * 2^q
  // (2m - 1) * 2^(q-1) <= 10^p <= (2m + 1) * 2^(q-1)
  BigUnsigned low(m - 1);
  low.shift_left(1).add(1);
  BigUnsigned high(m);
  high.shift_left(1).add(1);
  BigUnsigned power(1);
  if (p >= 0) {
    power.multiply_by_power_of_ten(p);
  } else {
    low.multiply_by_power_of_ten(-p);
    high.multiply_by_power_of_ten(-p);
  }
  if (q - 1 >= 0) {
    low.shift_left(q - 1);
    high.shift_left(q - 1);
  } else {
    power.shift_left(1 - q);
  }
  return low.compare(power) <= 0 && power.compare(high) <= 0;
}

TEST(PowersOfTen, EveryTableEntryIsTheNearestExtendedValue) {
  for (int j = 0, step = 1; j < 3; ++j, step *= 8) {
    for (int k = 1; k <= 7; ++k) {
      const int p = k * step;
      const ext up = times_power_of_ten(1.0L, p);
      const ext down = times_power_of_ten(1.0L, -p);
      EXPECT_TRUE(is_nearest_power_of_ten(up, p)) << p;
      EXPECT_TRUE(is_nearest_power_of_ten(down, -p)) << -p;
      // The check itself tells the neighbours apart.
      EXPECT_FALSE(is_nearest_power_of_ten(std::nextafter(up, 0.0L), p)) << p;
      EXPECT_FALSE(is_nearest_power_of_ten(std::nextafter(up, INFINITY), p)) << p;
      EXPECT_FALSE(is_nearest_power_of_ten(std::nextafter(down, 0.0L), -p)) << -p;
      EXPECT_FALSE(is_nearest_power_of_ten(std::nextafter(down, 1.0L), -p)) << -p;
    }
  }
}

TEST(PowersOfTen, OneMultiplicationPerOctalDigitLowestFirst) {
  volatile ext three = 3.0L;  // keeps the compiler from folding the products differently
  // 300 is octal 454; 23 is octal 27; 64 is octal 100.
  EXPECT_EQ(times_power_of_ten(three, 300), ((three * 1e4L) * 1e40L) * 1e256L);
  EXPECT_EQ(times_power_of_ten(three, -300), ((three * 1e-4L) * 1e-40L) * 1e-256L);
  EXPECT_EQ(times_power_of_ten(three, 23), (three * 1e7L) * 1e16L);
  EXPECT_EQ(times_power_of_ten(three, -64), three * 1e-64L);
  EXPECT_EQ(times_power_of_ten(three, 0), three);
}

}  // namespace
