#include "spectrum/numbers/decimal_form.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "spectrum/numbers/big_unsigned.h"
#include "spectrum/numbers/digit_pairs.h"
#include "spectrum/numbers/extended.h"
#include "spectrum/numbers/powers_of_ten.h"

namespace spectrum {
namespace {

using u128 = unsigned __int128;

// m * 2^q = a, from the bits of a (positive and finite).
void split(std::uint64_t a_bits, std::uint64_t& m, int& q) {
  const auto biased = static_cast<int>(a_bits >> 52);
  const std::uint64_t fraction = a_bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) {
    m = fraction;  // denormal
    q = -1074;
  } else {
    m = fraction | (std::uint64_t{1} << 52);
    q = biased - 1075;
  }
}

// The powers of ten with a known least double at or above them: for those,
// a >= 10^p exactly when a's bits (as an integer; positive doubles order like
// their bits) are at least that double's bits.
constexpr int least_power = -350;
constexpr int greatest_power = 350;
constexpr std::uint64_t infinity_bits = std::uint64_t{0x7FF} << 52;

bool at_least_power_of_ten_exactly(std::uint64_t a_bits, int p) {
  std::uint64_t m = 0;
  int q = 0;
  split(a_bits, m, q);
  return compare_with_power_of_ten(m, q, p) >= 0;
}

// The bits of the least double at or above 10^p (infinity's when no finite
// double reaches it), found once by bisection over the bits with the exact
// comparison. The entries are pure functions of p; 0 marks one not found yet.
std::atomic<std::uint64_t> found[greatest_power - least_power + 1];

// The search itself, out of line: the usual call finds its entry made, and
// then costs a load, without the search's registers saved and restored.
[[gnu::noinline]] std::uint64_t find_least_double_at_or_above(int p) {
  std::atomic<std::uint64_t>& entry = found[p - least_power];
  std::uint64_t low = 1;               // the least positive double
  std::uint64_t high = infinity_bits;  // above every finite double
  // The answer lies in [low, high]: the least bits in it at or above 10^p.
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (at_least_power_of_ten_exactly(middle, p)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  entry.store(low, std::memory_order_relaxed);
  return low;
}

std::uint64_t least_double_at_or_above(int p) {
  const std::uint64_t bits = found[p - least_power].load(std::memory_order_relaxed);
  if (bits != 0) return bits;
  return find_least_double_at_or_above(p);
}

// a >= 10^p, exactly; a (given by its bits) is positive and finite.
bool at_least_power_of_ten(std::uint64_t a_bits, int p) {
  if (p < least_power || p > greatest_power) return at_least_power_of_ten_exactly(a_bits, p);
  return a_bits >= least_double_at_or_above(p);
}

// The e with 10^(e-1) <= a < 10^e. The estimate from the binary exponent is
// off by at most one and is corrected by exact comparisons.
int decimal_exponent(std::uint64_t a_bits) {
  std::uint64_t m = 0;
  int q = 0;
  split(a_bits, m, q);
  // 2^(binary_exponent-1) <= a < 2^binary_exponent
  const int binary_exponent = q + std::bit_width(m);
  // floor((binary_exponent - 1) * log10(2)) + 1, in integers (78913 / 2^18 ~ log10 2).
  const int lower = binary_exponent - 1;
  int e = (lower >= 0 ? (lower * 78913) >> 18 : -((-lower * 78913 + (1 << 18) - 1) >> 18)) + 1;
  while (!at_least_power_of_ten(a_bits, e - 1)) --e;
  while (at_least_power_of_ten(a_bits, e)) ++e;
  return e;
}

// f as a binary fraction of 64 bits, rounded to nearest (ties to even);
// f * 2^64 may reach 2^64 itself when f rounded up to 1. f lies in [0.1, 1):
// positive and normal, so its bits give it as its 64-bit significand (the
// integer bit included) times 2^(exponent - 64).
u128 fraction_bits(ext f) {
  static_assert(std::numeric_limits<ext>::digits == 64 && sizeof(ext) >= 10);
  std::uint64_t mantissa = 0;
  std::uint16_t sign_and_exponent = 0;
  std::memcpy(&mantissa, &f, sizeof mantissa);
  std::memcpy(&sign_and_exponent, reinterpret_cast<const unsigned char*>(&f) + 8, sizeof sign_and_exponent);
  const int exponent = (sign_and_exponent & 0x7FFF) - 16382;
  // f * 2^64 = mantissa * 2^exponent
  if (exponent >= 0) return static_cast<u128>(mantissa) << (exponent > 63 ? 63 : exponent);
  const int shift = -exponent;
  if (shift > 64) return 0;
  const u128 wide = static_cast<u128>(mantissa);
  const u128 kept = wide >> shift;
  const u128 dropped = wide - (kept << shift);
  const u128 half = static_cast<u128>(1) << (shift - 1);
  if (dropped > half || (dropped == half && (kept & 1) != 0)) return kept + 1;
  return kept;
}

void set_one(DecimalForm& form) {
  form.count = 1;
  form.digits[0] = '1';
}

// The part of the form after the exponent: a's fraction f = a * 10^-e
// rounded to 64 bits with about half a unit of the 16th decimal added (it
// may reach 2^64: the form is then 10^e).
u128 rounded_fraction(double a, int e) {
  const ext f = times_power_of_ten(static_cast<ext>(a), -e);
  // About half a unit of the 16th decimal: 0.5e-16 * 2^64 = 922.3...
  return fraction_bits(f) + 922;
}

}  // namespace

DecimalForm decimal_form(double v, int places) {
  // The value is looked at through its bits first, so that no comparison
  // touches a signalling not-a-number (which would trap).
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  const std::uint64_t magnitude_bits = bits & ~(std::uint64_t{1} << 63);
  DecimalForm form;
  if (magnitude_bits == 0) return form;  // zero of either sign: the digit 0, exponent 0, no sign
  form.negative = (bits >> 63) != 0;
  if ((magnitude_bits >> 52) == 0x7ff) {
    form.exponent = non_finite_exponent;
    set_one(form);
    return form;
  }
  double a = 0.0;
  std::memcpy(&a, &magnitude_bits, sizeof a);
  const int e = decimal_exponent(magnitude_bits);
  form.exponent = e;

  const u128 rounded = rounded_fraction(a, e);
  if (rounded >> 64 != 0) {
    // The rounding reached 1: the form is 10^e.
    form.exponent = e + 1;
    set_one(form);
    return form;
  }
  // The digits two at a time: the integer part of the fraction times 100 is
  // exactly the two digits that two multiplications by ten would give, and
  // its fractional part what they would leave. Trailing zeros are dropped:
  // the form ends at its last digit other than zero.
  // The digits from 10^(e-1) down to 10^-(places + 1); the first pair always.
  const auto made = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{e} + places + 1, 2, 16));
  auto fraction = static_cast<std::uint64_t>(rounded);
  int last_pair_at = -1;  // where the last pair other than 00 begins
  unsigned last_pair = 0;
  for (int k = 0; k < made; k += 2) {
    const u128 times_hundred = static_cast<u128>(fraction) * 100;
    const auto pair = static_cast<unsigned>(times_hundred >> 64);
    std::memcpy(form.digits + k, detail::digit_pairs + 2 * pair, 2);
    fraction = static_cast<std::uint64_t>(times_hundred);
    if (pair != 0) {
      last_pair_at = k;
      last_pair = pair;
    }
  }
  const int significant = last_pair_at < 0 ? 0 : last_pair % 10 != 0 ? last_pair_at + 2 : last_pair_at + 1;
  if (form.digits[0] == '0') {
    // f came out below 0.1, which the exact exponent rules out for the exact
    // product; the smallest value of this exponent stands for it.
    set_one(form);
    return form;
  }
  form.count = significant;
  return form;
}

namespace {
constexpr std::uint32_t ten_to[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
}  // namespace

FormThousandths form_thousandths(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  const std::uint64_t magnitude_bits = bits & ~(std::uint64_t{1} << 63);
  FormThousandths r;
  if (magnitude_bits == 0) return r;  // zero of either sign: no sign
  r.negative = (bits >> 63) != 0;
  if ((magnitude_bits >> 52) == 0x7ff) {
    r.at_least_ten_thousand = true;
    return r;
  }
  double a = 0.0;
  std::memcpy(&a, &magnitude_bits, sizeof a);
  const int e = decimal_exponent(magnitude_bits);
  if (e >= 5) {
    r.at_least_ten_thousand = true;  // 10^4 <= a, and the form is not below a's power of ten
    return r;
  }
  if (e <= -3) return r;  // a < 10^-3: the form has no digit down to 10^-3
  // The digits from 10^(e-1) down to 10^-3 are the integer part of the
  // fraction times 10^(e+3), as decimal_form's digit pairs give them; the
  // fraction that reached 2^64 gives 10^(e+3), the form 10^e. A first digit
  // of 0 stands for 10^(e-1), as there.
  const u128 rounded = rounded_fraction(a, e);
  if (static_cast<std::uint64_t>((rounded * 10) >> 64) == 0) {
    r.thousandths = static_cast<std::uint32_t>(ten_to[e + 2]);
    return r;
  }
  r.thousandths = static_cast<std::uint32_t>((rounded * ten_to[e + 3]) >> 64);
  return r;
}

}  // namespace spectrum
