#include "spectrum/numbers/real_conversion.h"

#include <cfloat>
#include <cstdint>

#include "spectrum/runtime/error_numbers.h"
#include "spectrum/numbers/extended.h"
#include "spectrum/numbers/powers_of_ten.h"

namespace spectrum {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// The value of c as a digit of bases up to 36, or 36 when it is none.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 36;
}

constexpr std::int64_t two_to_31 = std::int64_t{1} << 31;
constexpr std::int64_t pattern_limit = std::int64_t{0xFFFFFFFF};

// base#digits: the digits give a 32-bit pattern; the sign written before the
// base negates it as the machine does (wrapping).
IntegerResult convert_radix(std::string_view base_text, std::string_view digits, bool negative) {
  std::int64_t base = 0;
  for (char c : base_text) {
    if (!is_digit(c)) return {err::integer_bad_digit, 0};
    // Saturate: any base beyond 36 is just as wrong.
    if (base < 1000) base = base * 10 + (c - '0');
  }
  if (base == 0) base = 16;
  if (base < 2 || base > 36) return {err::integer_bad_base, 0};

  std::int64_t pattern = 0;
  for (char c : digits) {
    const int d = digit_value(c);  // a second '#' is no digit either
    if (d >= base) return {err::integer_bad_digit, 0};
    pattern = pattern * base + d;
    if (pattern > pattern_limit) return {err::integer_overflow, 0};
  }
  const auto bits = static_cast<std::uint32_t>(pattern);
  const auto value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
  return {0, value};
}

}  // namespace

IntegerResult convert_integer(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && is_sign(text[i])) negative = text[i++] == '-';
  const std::string_view rest = text.substr(i);

  if (const auto hash = rest.find('#'); hash != std::string_view::npos)
    return convert_radix(rest.substr(0, hash), rest.substr(hash + 1), negative);

  // Checked character by character from the left: the first fault is the one reported.
  std::int64_t magnitude = 0;
  for (char c : rest) {
    if (!is_digit(c)) return {err::integer_bad_digit, 0};
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude >= two_to_31) return {err::integer_overflow, 0};
  }
  const auto value = static_cast<std::int32_t>(magnitude);
  return {0, negative ? -value : value};
}

namespace {

constexpr std::size_t max_real_text = 100;
constexpr int significant_digits = 18;
// Written exponents are saturated here: far beyond any power the table can take.
constexpr std::int64_t exponent_saturation = 1000000000;

// 10^k for k = 0 .. 17: fills D up to 18 digits in one multiplication.
constexpr std::uint64_t decimal_shift[significant_digits] = {
    1u,
    10u,
    100u,
    1000u,
    10000u,
    100000u,
    1000000u,
    10000000u,
    100000000u,
    1000000000u,
    10000000000u,
    100000000000u,
    1000000000000u,
    10000000000000u,
    100000000000000u,
    1000000000000000u,
    10000000000000000u,
    100000000000000000u,
};

}  // namespace

namespace {

// The mantissa of a real-number text as the value needs it.
struct Mantissa {
  std::uint64_t d = 0;      // the significant digits kept, as an integer
  int kept = 0;             // how many digits d holds: at most 18
  int digits = 0;           // every digit written, zeros and dropped ones included
  int before_point = 0;     // the digits written before the point
  int leading_zeros = 0;    // the zeros before the first significant digit
  bool point = false;
};

// Takes a run of digits from text[i]: the zeros before the first significant
// digit, which are not kept, then every digit, of which the first 18
// significant ones go into D and the rest are dropped, not rounded.
// Returns the number of digits in the run.
int take_digit_run(std::string_view text, std::size_t& i, Mantissa& m) {
  // Worked on in locals: stores through m could alias the text's characters.
  const char* const p = text.data();
  const std::size_t n = text.size();
  const std::size_t start = i;
  std::size_t at = i;
  if (m.kept == 0) {
    while (at < n && p[at] == '0') ++at;
    m.leading_zeros += static_cast<int>(at - start);
  }
  std::uint64_t d = m.d;
  int kept = m.kept;
  for (; at < n; ++at) {
    const unsigned digit = static_cast<unsigned char>(p[at]) - static_cast<unsigned>('0');
    if (digit > 9) break;
    if (kept < significant_digits) {
      d = d * 10 + digit;
      ++kept;
    }
  }
  m.d = d;
  m.kept = kept;
  i = at;
  return static_cast<int>(at - start);
}

// The mantissa: digits with at most one point anywhere among them. Returns
// 0 or the error of a second point with no digit before it.
int scan_mantissa(std::string_view text, std::size_t& i, Mantissa& m) {
  m.before_point = take_digit_run(text, i, m);
  m.digits = m.before_point;
  if (i < text.size() && text[i] == '.') {
    m.point = true;
    ++i;
    m.digits += take_digit_run(text, i, m);
    // A second point is left over (reported by the caller), unless no digit came before it.
    if (i < text.size() && text[i] == '.' && m.digits == 0) return err::real_two_points;
  }
  return 0;
}

struct Exponent {
  std::int64_t value = 0;       // saturated far beyond the table's range
  bool digits_missing = false;  // a letter or a sign without a digit after it
};

// The exponent, when one follows: a letter with an optional sign, or a sign
// alone, then digits.
Exponent scan_exponent(std::string_view text, std::size_t& i) {
  Exponent x;
  const std::size_t n = text.size();
  if (i >= n || !(is_exponent_letter(text[i]) || is_sign(text[i]))) return x;
  bool negative = text[i] == '-';
  if (is_exponent_letter(text[i++]) && i < n && is_sign(text[i])) negative = text[i++] == '-';
  const std::size_t first_digit = i;
  for (; i < n && is_digit(text[i]); ++i) {
    if (x.value < exponent_saturation) x.value = x.value * 10 + (text[i] - '0');
  }
  x.digits_missing = i == first_digit;
  if (negative) x.value = -x.value;
  return x;
}

// D < 2^53 times 10^0: every integer below 2^53 is a double, and the
// product in extended precision (at most two table multiplications for the
// 18 − kept places that the padding adds and the powers take away again, each
// within a relative 2^-64 of the exact one) lies far nearer to it than half a
// double's spacing, so it rounds to exactly that integer, with no exception
// that can trap. The integer is therefore taken at once; the table-driven
// test of this conversion compares both ways on the cases where they could
// part (the largest integers, the binade edges, points and exponents that
// make an integer).
constexpr std::uint64_t exact_integer_limit = std::uint64_t{1} << 53;

// value = D * 10^e in extended precision, D padded to exactly 18 digits,
// rounded to the target's precision (twice for a 32-bit target).
RealResult to_binary(const Mantissa& m, std::int64_t scale, bool negative, bool single_precision) {
  const double signed_zero = negative ? -0.0 : 0.0;
  if (m.kept == 0) return {0, signed_zero};

  double result = 0.0;
  if (scale == m.kept && m.d < exact_integer_limit) {
    result = static_cast<double>(m.d);
    if (negative) result = -result;
  } else {
    const std::uint64_t d = m.d * decimal_shift[significant_digits - m.kept];  // exactly
    const std::int64_t e = scale - significant_digits;
    // D is at least 10^17: beyond the table's range the value is either far
    // too large for any target or far below the smallest denormal.
    if (e > max_table_exponent) return {err::real_out_of_range, 0.0};
    if (e < -max_table_exponent) return {0, signed_zero};

    // D < 10^18 < 2^63: converted as a signed integer, without the unsigned one's correction.
    ext v = times_power_of_ten(static_cast<ext>(static_cast<std::int64_t>(d)), static_cast<int>(e));
    if (negative) v = -v;
    const ext largest_double = static_cast<ext>(DBL_MAX);
    if (v >= largest_double || v <= -largest_double) return {err::real_out_of_range, 0.0};
    // Inside the range checked just above, neither rounding can overflow (and
    // underflow passes silently), so nothing is left to wait for.
    result = static_cast<double>(v);
  }
  if (!single_precision) return {0, result};

  if (result > static_cast<double>(FLT_MAX) || result < -static_cast<double>(FLT_MAX))
    return {err::real_out_of_range, 0.0};
  return {0, static_cast<double>(static_cast<float>(result))};
}

}  // namespace

RealResult convert_real(std::string_view text, bool single_precision, int implied_decimals) {
  if (text.size() > max_real_text) return {err::real_bad_form, 0.0};

  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && is_sign(text[i])) negative = text[i++] == '-';
  Mantissa m;
  if (const int error = scan_mantissa(text, i, m); error != 0) return {error, 0.0};
  const Exponent x = scan_exponent(text, i);
  if (i < text.size()) return {err::real_bad_form, 0.0};

  // No digit at all: zero, without a sign, whatever exponent follows.
  if (m.digits == 0) return {0, 0.0};
  if (x.digits_missing) return {err::real_bad_form, 0.0};

  // The power of ten just above the first significant digit: the written
  // point set back in place, the written exponent added, and without a
  // written point the implied decimals of a fixed-width field taken off.
  std::int64_t scale = static_cast<std::int64_t>(m.before_point) - m.leading_zeros + x.value;
  if (!m.point) scale -= implied_decimals;
  return to_binary(m, scale, negative, single_precision);
}

}  // namespace spectrum
