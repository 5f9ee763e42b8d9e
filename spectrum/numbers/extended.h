#pragma once
// Extended-precision arithmetic as the programs use it: intermediate results
// carry a 64-bit mantissa (x87 long double), values are rounded when they are
// stored into a 64-bit or 32-bit variable, and conversions to integers
// truncate. Storing goes through the helpers below so that a trapped
// exception of the store (overflow) is raised at the store itself.

#include <cstdint>
#include <limits>

namespace spectrum {

using ext = long double;

static_assert(std::numeric_limits<ext>::digits == 64,
              "extended precision needs the x87 80-bit long double (64-bit mantissa)");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559,
              "reals are IEEE 754 single and double precision");

// Makes a pending x87 exception surface now, inside the computation that raised it.
inline void fp_wait() { __asm__ __volatile__("fwait" ::: "memory"); }

// Rounds to double precision, as a store into a 64-bit real does.
inline double store_double(ext v) {
  volatile double d = static_cast<double>(v);
  fp_wait();
  return d;
}

// Rounds to double precision without waiting. A trapped exception of the
// rounding (an overflow) is held by the coprocessor and raised by its next
// waiting instruction: every x87 operation that follows, or fp_wait(). A run
// of such stores between which nothing can be seen from outside (values
// going into work arrays) therefore ends with one fp_wait(), and a value that
// overflows ends the run before anything after the run is done, as if each
// store had been waited for.
inline double round_to_double(ext v) { return static_cast<double>(v); }

// Rounds to single precision, as a store into a 32-bit real does.
inline float store_float(ext v) {
  volatile float f = static_cast<float>(v);
  fp_wait();
  return f;
}

// Rounds a double to single precision, as a store into a 32-bit real does:
// SSE rounds the double once, as the coprocessor rounds it once widened
// exactly, and an overflow traps at the conversion itself, with no wait.
inline float narrow_to_float(double v) { return static_cast<float>(v); }

// Conversion of a real to a 32-bit integer: truncation toward zero. A value
// outside the 32-bit range (or not a number) is an invalid operation and traps.
// Done by the coprocessor itself (fisttp), so that an out-of-range value is
// the hardware's invalid operation and never a language-level undefined cast.
inline std::int32_t truncate_to_int32(ext v) {
  std::int32_t i;
  __asm__ __volatile__("fisttpl %0\n\tfwait" : "=m"(i) : "t"(v) : "st");
  return i;
}

// The same truncation of a value already known to lie strictly inside the
// 32-bit range: it cannot fault, so nothing is waited for.
inline std::int32_t truncate_in_range(ext v) {
  std::int32_t i;
  __asm__("fisttpl %0" : "=m"(i) : "t"(v) : "st");
  return i;
}

// The same truncation of a double, done by SSE (cvttsd2si): a value outside
// the 32-bit range, or not a number, is the same invalid operation and traps
// at the instruction itself (with the trap masked, both give -2^31).
inline std::int32_t truncate_double_to_int32(double v) {
  std::int32_t i;
  __asm__ __volatile__("cvttsd2si %1, %0" : "=r"(i) : "x"(v));
  return i;
}

// A single-precision value widened to double precision (exactly). Widening a
// signalling not-a-number is an invalid operation, which the compiler does
// not count on: done here, the widening stays where it is written and is
// never moved ahead of a test that keeps such a value away from it.
inline double widen(float v) {
  double d;
  __asm__ __volatile__("cvtss2sd %1, %0" : "=x"(d) : "x"(v));
  return d;
}

// The nearest integer: add 0.5 carrying the value's sign, then truncate;
// halves go away from zero. The sum is formed in extended precision.
inline std::int32_t nearest_int32(ext v) {
  const ext half = (v < 0.0L) ? -0.5L : 0.5L;
  return truncate_to_int32(v + half);
}

// 32-bit integer arithmetic of the programs wraps around as the machine's
// registers do; it is never undefined behaviour.
inline std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace spectrum
