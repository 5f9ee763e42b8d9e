#pragma once
// Multiplication by a power of ten as the number conversions do it: one
// multiplication for each non-zero octal digit of |e|, lowest digit first, by
// entries of a table of 10^(k*8^j) (k = 1..7, j = 0..2) or of their negative
// powers, every entry the power rounded to nearest in extended precision.

#include "spectrum/numbers/extended.h"

namespace spectrum {

// The largest |e| that the table covers (three octal digits).
inline constexpr int max_table_exponent = 511;

namespace detail {
// The compiler converts these decimal literals correctly rounded to the
// 64-bit mantissa, which is what the table must hold.
inline constexpr ext positive_powers[3][8] = {
    {1.0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L},
    {1.0L, 1e8L, 1e16L, 1e24L, 1e32L, 1e40L, 1e48L, 1e56L},
    {1.0L, 1e64L, 1e128L, 1e192L, 1e256L, 1e320L, 1e384L, 1e448L},
};
inline constexpr ext negative_powers[3][8] = {
    {1.0L, 1e-1L, 1e-2L, 1e-3L, 1e-4L, 1e-5L, 1e-6L, 1e-7L},
    {1.0L, 1e-8L, 1e-16L, 1e-24L, 1e-32L, 1e-40L, 1e-48L, 1e-56L},
    {1.0L, 1e-64L, 1e-128L, 1e-192L, 1e-256L, 1e-320L, 1e-384L, 1e-448L},
};
}  // namespace detail

// v * 10^e in extended precision, for |e| <= max_table_exponent. In line,
// so that v stays in the coprocessor's register instead of going through
// memory in its 80-bit form for a call.
inline ext times_power_of_ten(ext v, int e) {
  const auto& table = e < 0 ? detail::negative_powers : detail::positive_powers;
  // |e| in unsigned arithmetic, so that no e makes the negation overflow.
  unsigned magnitude = e < 0 ? 0u - static_cast<unsigned>(e) : static_cast<unsigned>(e);
  for (int j = 0; j < 3 && magnitude != 0; ++j, magnitude >>= 3) {
    const unsigned digit = magnitude & 7u;
    if (digit != 0) v *= table[j][digit];
  }
  return v;
}

}  // namespace spectrum
