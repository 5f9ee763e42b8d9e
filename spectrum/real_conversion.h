#pragma once
// Conversion of the text of a number to binary (free-form and fixed-width
// reading). Pure functions: no I/O, no report; errors are returned.

#include <cstdint>
#include <string_view>

namespace spectrum {

struct IntegerResult {
  int error = 0;  // 0, 6100, 6101 or 6303
  std::int32_t value = 0;
};
// An optional sign and decimal digits, or the radix form base#digits.
IntegerResult convert_integer(std::string_view text);

struct RealResult {
  int error = 0;  // 0, 6102, 6103 or 6104
  double value = 0.0;  // for a 32-bit target: the 32-bit value, widened exactly
};
// The real-number form: the first 18 significant digits times a power of ten
// in extended precision, rounded to double precision; for a 32-bit target
// that double is rounded again, to single precision (so rounded twice, to 64
// bits and then to 32). Without a written point the value is divided by
// 10^implied_decimals (fixed-width fields).
RealResult convert_real(std::string_view text, bool single_precision, int implied_decimals = 0);

}  // namespace spectrum
