#pragma once
// Multiplication by a power of ten as the number conversions do it: one
// multiplication for each non-zero octal digit of |e|, lowest digit first, by
// entries of a table of 10^(k*8^j) (k = 1..7, j = 0..2) or of their negative
// powers, every entry the power rounded to nearest in extended precision.

#include "spectrum/numbers/extended.h"

namespace spectrum {

// The largest |e| that the table covers (three octal digits).
inline constexpr int max_table_exponent = 511;

// v * 10^e in extended precision, for |e| <= max_table_exponent.
ext times_power_of_ten(ext v, int e);

}  // namespace spectrum
