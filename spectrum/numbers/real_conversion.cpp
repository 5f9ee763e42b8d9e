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

RealResult convert_real(std::string_view text, bool single_precision, int implied_decimals) {
  if (text.size() > max_real_text) return {err::real_bad_form, 0.0};

  const std::size_t n = text.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && is_sign(text[i])) negative = text[i++] == '-';

  bool point = false;
  int kept = 0;              // significant digits taken into D
  std::uint64_t d = 0;
  std::int64_t scale = 0;    // the power of ten of D's first digit, plus one

  // The common text: at most 18 digits with at most one point and nothing
  // else. All its digits are significant and kept, so one pass gives D and
  // the scale; any other text takes the general path below, which gives the
  // same D and scale for these texts.
  std::size_t j = i;
  const auto take_run = [&] {
    const std::size_t start = j;
    if (d == 0) {
      while (j < n && text[j] == '0') ++j;
      scale -= static_cast<std::int64_t>(j - start);
    }
    const std::size_t first = j;
    for (; j < n; ++j) {
      const unsigned digit = static_cast<unsigned char>(text[j]) - static_cast<unsigned>('0');
      if (digit > 9) break;
      d = d * 10 + digit;
    }
    kept += static_cast<int>(j - first);
    return static_cast<std::int64_t>(j - start);
  };
  bool plain = n - i <= static_cast<std::size_t>(significant_digits) + 1;
  if (plain) {
    const std::int64_t before = take_run();
    scale += before;
    std::int64_t after = 0;
    if (j < n && text[j] == '.') {
      point = true;
      ++j;
      after = take_run();
    }
    // Without any digit the general path decides.
    plain = j == n && kept <= significant_digits && before + after != 0;
  }
  if (!plain) {
    point = false;
    kept = 0;
    d = 0;
    scale = 0;
    // Mantissa: digits with at most one point anywhere among them. Each run of
    // digits (before and after the point) is taken in three stretches: zeros
    // before the first non-zero digit, significant digits up to the
    // eighteenth, and the digits after it, which are dropped, not rounded.
    int digit_count = 0;       // all digits written
    int before_point = 0;      // digits written before the point
    int leading_zeros = 0;     // zeros before the first non-zero digit
    const auto take_digits = [&] {
      const std::size_t start = i;
      if (kept == 0) {
        while (i < n && text[i] == '0') ++i;
        leading_zeros += static_cast<int>(i - start);
      }
      const std::size_t first_kept = i;
      const std::size_t limit = n - i < static_cast<std::size_t>(significant_digits - kept)
                                    ? n
                                    : i + static_cast<std::size_t>(significant_digits - kept);
      for (; i < limit && is_digit(text[i]); ++i) d = d * 10 + static_cast<std::uint64_t>(text[i] - '0');
      kept += static_cast<int>(i - first_kept);
      while (i < n && is_digit(text[i])) ++i;
      return static_cast<int>(i - start);
    };
    before_point = take_digits();
    digit_count = before_point;
    if (i < n && text[i] == '.') {
      point = true;
      ++i;
      digit_count += take_digits();
      // A second point is left over (reported below), unless no digit came before it.
      if (i < n && text[i] == '.' && digit_count == 0) return {err::real_two_points, 0.0};
    }

    // Exponent: a letter with an optional sign, or a sign alone, then digits.
    std::int64_t written_exponent = 0;
    bool exponent_digits_missing = false;
    if (i < n && (is_exponent_letter(text[i]) || is_sign(text[i]))) {
      const bool letter = is_exponent_letter(text[i]);
      bool exponent_negative = false;
      if (!letter) exponent_negative = text[i] == '-';
      ++i;
      if (letter && i < n && is_sign(text[i])) exponent_negative = text[i++] == '-';
      const std::size_t first_digit = i;
      for (; i < n && is_digit(text[i]); ++i) {
        if (written_exponent < exponent_saturation)
          written_exponent = written_exponent * 10 + (text[i] - '0');
      }
      exponent_digits_missing = i == first_digit;
      if (exponent_negative) written_exponent = -written_exponent;
    }
    if (i < n) return {err::real_bad_form, 0.0};

    // No digit at all: zero, without a sign, whatever exponent follows.
    if (digit_count == 0) return {0, 0.0};
    if (exponent_digits_missing) return {err::real_bad_form, 0.0};
    scale = static_cast<std::int64_t>(before_point) - leading_zeros + written_exponent;
  }

  const double signed_zero = negative ? -0.0 : 0.0;
  if (kept == 0) return {0, signed_zero};
  d *= decimal_shift[significant_digits - kept];  // D to 18 digits, exactly

  // value = D * 10^e, D holding exactly 18 digits.
  std::int64_t e = scale - significant_digits;
  if (!point) e -= implied_decimals;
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
  const double result = static_cast<double>(v);
  if (!single_precision) return {0, result};

  if (result > static_cast<double>(FLT_MAX) || result < -static_cast<double>(FLT_MAX))
    return {err::real_out_of_range, 0.0};
  return {0, static_cast<double>(static_cast<float>(result))};
}

}  // namespace spectrum
