/*
 * Converts between stored bytes and numbers and picks the power-of-two scaling. The functions keep
 * no state; exponent_for's result is meant to go to scale_for.
 */
#include "spectrum/spectrum_coding.h"

#include <bit>
#include <cmath>

#include "spectrum/runtime/names.h"

namespace spectrum::coding {

ext power_of_two(int e) { return std::ldexp(1.0L, e); }

float scale_for(std::int16_t YEXP) {
  const ext quotient = static_cast<ext>(2147483647) / 0.5L;  // exact: 2^32 - 2
  // For YEXP = 0 the quotient 4294967294 needs 31 significant bits, so rounding to single
  // precision lifts it to 2^32.
  return store_float(std::ldexp(quotient, -static_cast<int>(YEXP)));
}

std::int16_t exponent_for(float BIG) {
  std::int16_t YEXP = 0;
  const ext big = BIG;
  // Equality steps upward: 0.5 ends at 1, and 1.0 at 2 (quotients 1, 0.5, 0.25). 0.2 ends at -1,
  // since 0.2 / 0.25 is no longer below 0.5.
  if (big >= 0.5L) {
    while (big / power_of_two(YEXP) >= 0.5L) ++YEXP;
  } else {
    while (big / power_of_two(YEXP - 1) < 0.5L) --YEXP;
  }
  return YEXP;
}

std::int16_t get_int16(const std::uint8_t* b) {
  // The 16-bit cast restores the sign: FF FF is 65535, then -1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
}

float get_float(const std::uint8_t* b) {
  const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                          (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return std::bit_cast<float>(u);
}

void put_int16(std::int16_t v, std::uint8_t* b) {
  const std::uint16_t u = static_cast<std::uint16_t>(v);
  b[0] = static_cast<std::uint8_t>(u);
  b[1] = static_cast<std::uint8_t>(u >> 8);
}

void put_float(float v, std::uint8_t* b) {
  const std::uint32_t u = std::bit_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) b[k] = static_cast<std::uint8_t>(u >> (8 * k));
}

std::string about_file(std::string_view text, std::string_view name) {
  std::string report(text);
  const std::string shown = names::trim_blanks(name);
  if (!shown.empty()) report += " " + shown;
  return report;
}

}  // namespace spectrum::coding
