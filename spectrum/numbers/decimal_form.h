#pragma once
// The decimal form of a binary real that real fields are edited from: the
// value rounded half up to 16 significant digits.

#include <cstdint>

namespace spectrum {

struct DecimalForm {
  bool negative = false;
  int exponent = 0;   // e with 10^(e-1) <= |v| < 10^e; 0 for zero
  int count = 1;      // number of digits, trailing zeros dropped (1 for zero)
  char digits[16] = {'0'};  // '0'..'9'
};

// The exponent of a non-finite value (it has no decimal form); it is far
// beyond any finite one, so that every field shows asterisks for it.
inline constexpr int non_finite_exponent = 999;

DecimalForm decimal_form(double v);

}  // namespace spectrum
