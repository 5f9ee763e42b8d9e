#include "spectrum/numbers/real_conversion.h"

#include <bit>
#include <cfloat>
#include <cstring>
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

// The mantissa of a real-number text as the value needs it.
struct Mantissa {
  std::uint64_t d = 0;      // the significant digits kept, as an integer
  int kept = 0;             // how many digits d holds: at most 18
  int digits = 0;           // every digit written, zeros and dropped ones included
  int before_point = 0;     // the digits written before the point
  int leading_zeros = 0;    // the zeros before the first significant digit
  bool point = false;
  int error = 0;            // 0, or a second point with no digit before it
};

// Four characters, the first in the lowest byte: whether each is a digit
// (its high half 3, and its low half at most 9, so that adding 6 leaves the
// high half as it is), and the number they write.
static_assert(std::endian::native == std::endian::little, "the first character is the lowest byte");
inline bool four_digits(std::uint32_t four) {
  return ((four & 0xF0F0F0F0u) | (((four + 0x06060606u) & 0xF0F0F0F0u) >> 4)) == 0x33333333u;
}
inline std::uint32_t value_of_four_digits(std::uint32_t four) {
  std::uint32_t v = four - 0x30303030u;  // the digits d0 d1 d2 d3, one a byte
  v = v * 10 + (v >> 8);                 // bytes 0 and 2: 10 d0 + d1 and 10 d2 + d3
  return ((v & 0x00FF00FFu) * (1 + (100u << 16))) >> 16;  // 100 (10 d0 + d1) + (10 d2 + d3)
}

// A run of digits as the mantissa takes it.
struct DigitRun {
  const char* after;     // the first character after the run
  std::uint64_t value;   // the digits kept, as an integer
  int kept;              // how many were kept
  int zeros;             // the zeros skipped before the first significant digit
};

// Takes the run of digits at p in three stretches: when no significant digit
// has come yet, the zeros before the first one, which are not kept; then up
// to room digits, which are kept, four at a time while four are there; then
// the rest, which are dropped, not rounded.
inline DigitRun take_digit_run(const char* p, const char* const end, int room, bool skip_zeros) {
  const char* const start = p;
  if (skip_zeros) {
    while (p != end && *p == '0') ++p;
  }
  const int zeros = static_cast<int>(p - start);
  const char* const first_kept = p;
  const char* const limit = end - p > room ? p + room : end;
  std::uint64_t value = 0;
  while (limit - p >= 4) {
    std::uint32_t four;
    std::memcpy(&four, p, sizeof four);
    if (!four_digits(four)) break;
    value = value * 10000 + value_of_four_digits(four);
    p += 4;
  }
  for (; p != limit; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit > 9) break;
    value = value * 10 + digit;
  }
  const int kept = static_cast<int>(p - first_kept);
  while (p != end && is_digit(*p)) ++p;
  return {p, value, kept, zeros};
}

// The mantissa from p on: digits with at most one point anywhere among them.
// A second point is left over (reported by the caller), unless no digit came
// before it.
Mantissa scan_mantissa(const char*& p, const char* const end) {
  Mantissa m;
  const DigitRun before = take_digit_run(p, end, significant_digits, true);
  m.before_point = static_cast<int>(before.after - p);
  m.digits = m.before_point;
  m.d = before.value;
  m.kept = before.kept;
  m.leading_zeros = before.zeros;
  p = before.after;
  if (p != end && *p == '.') {
    m.point = true;
    ++p;
    const DigitRun after = take_digit_run(p, end, significant_digits - m.kept, m.kept == 0);
    m.digits += static_cast<int>(after.after - p);
    // With digits kept before the point, at most 17 more can follow them.
    m.d = m.kept == 0 ? after.value : m.d * decimal_shift[after.kept] + after.value;
    m.kept += after.kept;
    m.leading_zeros += after.zeros;
    p = after.after;
    if (p != end && *p == '.' && m.digits == 0) m.error = err::real_two_points;
  }
  return m;
}

// A short decimal: at most 18 characters of digits with at most one point,
// the first of them a digit from 1 to 9, up to the text's end, such as a
// table row's x "8500.00". It has no leading zero, no exponent and at most
// 18 digits, none of them dropped: its mantissa is what scan_mantissa gives,
// taken here in one pass over each side of the point, except that zeros
// after the point with no other digit after them are not kept. The 18-digit
// D that the value is formed from is the same with them or without, and
// without them a whole number ("8500.00") is seen as one, which to_binary
// takes at once. Anything else (a leading zero or point, an exponent, a
// second point, any other character, a longer text) returns false and is
// scanned the general way from the start. The table-driven test
// ConvertReal.ShortDecimalsAgreeWithTheGeneralScan compares both ways.
bool scan_short_decimal(const char* p, const char* const end, Mantissa& m) {
  if (end - p > significant_digits || p == end || *p < '1' || *p > '9') return false;
  const char* const first = p;
  std::uint64_t d = 0;
  unsigned digit;
  for (; p != end && (digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0')) <= 9; ++p)
    d = d * 10 + digit;
  const int before_point = static_cast<int>(p - first);
  m.before_point = before_point;
  m.digits = before_point;
  m.d = d;
  m.kept = before_point;
  if (p == end) return true;
  if (*p != '.') return false;
  m.point = true;
  const char* const point = ++p;
  unsigned nonzero = 0;  // not 0 once a digit after the point is not 0
  for (; p != end && (digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0')) <= 9; ++p) {
    d = d * 10 + digit;
    nonzero |= digit;
  }
  if (p != end) return false;
  m.digits += static_cast<int>(p - point);
  if (nonzero != 0) {
    m.d = d;
    m.kept = m.digits;
  }
  return true;
}

struct Exponent {
  std::int64_t value = 0;       // saturated far beyond the table's range
  bool digits_missing = false;  // a letter or a sign without a digit after it
};

// The exponent from p on, when one follows: a letter with an optional sign,
// or a sign alone, then digits.
Exponent scan_exponent(const char*& p, const char* const end) {
  Exponent x;
  if (p == end || !(is_exponent_letter(*p) || is_sign(*p))) return x;
  bool negative = *p == '-';
  if (is_exponent_letter(*p++) && p != end && is_sign(*p)) negative = *p++ == '-';
  const char* const first_digit = p;
  for (; p != end && is_digit(*p); ++p) {
    if (x.value < exponent_saturation) x.value = x.value * 10 + (*p - '0');
  }
  x.digits_missing = p == first_digit;
  if (negative) x.value = -x.value;
  return x;
}

// D < 2^53 times 10^0: every integer below 2^53 is a double, and the
// product in extended precision (at most two table multiplications for the
// 18 − kept places that the padding adds and the powers take away again, each
// within a relative 2^-64 of the exact one) lies far nearer to it than half a
// double's spacing, so it rounds to exactly that integer, with no exception
// that can trap. The integer is therefore taken at once; the table-driven
// test ConvertReal.IntegersAgreeWithTheTableProduct compares both ways on the
// cases where they could part (the largest integers, the binade edges,
// points and exponents that make an integer). The run rounds to nearest, as
// the conversion rule asks.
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

  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p != end && is_sign(*p)) negative = *p++ == '-';
  Mantissa m;
  Exponent x;
  if (!scan_short_decimal(p, end, m)) {
    m = scan_mantissa(p, end);
    if (m.error != 0) return {m.error, 0.0};
    x = scan_exponent(p, end);
    if (p != end) return {err::real_bad_form, 0.0};

    // No digit at all: zero, without a sign, whatever exponent follows.
    if (m.digits == 0) return {0, 0.0};
    if (x.digits_missing) return {err::real_bad_form, 0.0};
  }

  // The power of ten just above the first significant digit: the written
  // point set back in place, the written exponent added, and without a
  // written point the implied decimals of a fixed-width field taken off.
  std::int64_t scale = static_cast<std::int64_t>(m.before_point) - m.leading_zeros + x.value;
  if (!m.point) scale -= implied_decimals;
  return to_binary(m, scale, negative, single_precision);
}

}  // namespace spectrum
