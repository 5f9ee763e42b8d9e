#pragma once
// The arithmetic of spectrum files, without any I/O: the byte order of the
// scaled value integers, the scale factor for a power-of-two exponent YEXP,
// the choice of YEXP from the largest magnitude, and the little-endian header
// fields.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "spectrum/numbers/extended.h"
#include "spectrum/text/field_list.h"

namespace spectrum::coding {

inline constexpr int header_bytes = 256;
inline constexpr int value_bytes = 4;

// The header's 8-character resolution text: RESOL with one decimal in 4
// columns, then the constant 0 in one column (an internal write blank-fills
// the last three). Reading takes RESOL from the first field alone, so the
// characters after column 4 are never looked at.
inline constexpr Field resolution_fields[] = {real(4, 1), integer(1)};

// A value integer is stored high 16-bit half first, each half little-endian:
// file bytes b0 b1 b2 b3 give V = b1*2^24 + b0*2^16 + b3*2^8 + b2 (signed).
// (Defined here so that the reading and writing loops code without a call.)
inline std::int32_t decode_value(std::span<const std::uint8_t, 4> b) {
  if constexpr (std::endian::native == std::endian::little) {
    // Loaded as one little-endian word b0 b1 b2 b3, V is that word with its
    // halves swapped.
    std::uint32_t word;
    std::memcpy(&word, b.data(), 4);
    return static_cast<std::int32_t>(std::rotl(word, 16));
  }
  const std::uint32_t u = (static_cast<std::uint32_t>(b[1]) << 24) | (static_cast<std::uint32_t>(b[0]) << 16) |
                          (static_cast<std::uint32_t>(b[3]) << 8) | static_cast<std::uint32_t>(b[2]);
  return static_cast<std::int32_t>(u);
}
inline void encode_value(std::int32_t V, std::span<std::uint8_t, 4> b) {
  if constexpr (std::endian::native == std::endian::little) {
    // Stored as one little-endian word: V with its halves swapped.
    const std::uint32_t word = std::rotl(static_cast<std::uint32_t>(V), 16);
    std::memcpy(b.data(), &word, 4);
  } else {
    const auto u = static_cast<std::uint32_t>(V);
    b[0] = static_cast<std::uint8_t>(u >> 16);
    b[1] = static_cast<std::uint8_t>(u >> 24);
    b[2] = static_cast<std::uint8_t>(u);
    b[3] = static_cast<std::uint8_t>(u >> 8);
  }
}

// 2^e exactly, in extended precision (for e inside the extended range).
ext power_of_two(int e);

// SCALE = (2147483647 / 0.5) / 2^YEXP in extended precision, rounded once to
// single precision: exactly 2^(32 - YEXP) for YEXP from -95 to 181. Below -95
// the rounding overflows (an overflow trap under the run's settings); above
// 181 the result is zero. The quotient is formed as one exact scaling by
// 2^-YEXP, which is the same number wherever 2^YEXP itself is representable
// and keeps those two outcomes for every 16-bit YEXP.
float scale_for(std::int16_t YEXP);

// A value read back: V / SCALE in extended precision, rounded to single
// precision (a zero SCALE divides by zero). SCALE comes from scale_for: zero,
// or a power of two from 2^-149 to 2^127. The quotient of V (at most 31
// significant bits) by such a power lies between 2^-127 and 2^180 and is
// exact in double precision as it is in extended, so it is formed there and
// rounded once to single precision: the same value, and the same overflow,
// division by zero (V not 0) or invalid operation (V = 0) at the same value,
// without the coprocessor's round trip through memory.
inline float value_of(std::int32_t V, float SCALE) {
  return static_cast<float>(static_cast<double>(V) / static_cast<double>(SCALE));
}

// A value to store: YVAL * SCALE in extended precision, truncated toward zero
// (a product outside the 32-bit range, or not a number, is an invalid
// operation; a signalling not-a-number already is when it is loaded). SCALE
// comes from scale_for and is a power of two from 2^-149 to 2^127 here, so
// the product of a single-precision YVAL is exact in double precision as it
// is in extended: it is formed and truncated there, with the same result and
// the same trap.
inline double scaled_product(float YVAL, float SCALE) { return widen(YVAL) * static_cast<double>(SCALE); }
inline std::int32_t scaled_integer(float YVAL, float SCALE) {
  return truncate_double_to_int32(scaled_product(YVAL, SCALE));
}

// Codes count values at once, 4 bytes each at out, the same bytes as
// encode_value(scaled_integer(YVAL[i], SCALE)) gives value by value, for
// values that cannot trap: every one finite and of a magnitude at most BIG,
// and SCALE = scale_for(exponent_for(BIG)) finite. Then |YVAL| * SCALE <
// 2^(YEXP - 1) * 2^(32 - YEXP) = 2^31, so each exact product truncates to a
// 32-bit integer without fault, and the values need neither the test of
// their product's range nor a wait each: a plain loop over the lanes, which
// the vector units run.
inline void encode_values_in_range(const float* YVAL, std::size_t count, float SCALE, std::uint8_t* out) {
  const double scale = SCALE;
  constexpr std::size_t lanes = 8;
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    std::uint32_t words[lanes];
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      const auto V = static_cast<std::int32_t>(static_cast<double>(YVAL[i + lane]) * scale);
      words[lane] = std::rotl(static_cast<std::uint32_t>(V), 16);
    }
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out + value_bytes * i, words, sizeof words);
    } else {
      for (std::size_t lane = 0; lane < lanes; ++lane)
        encode_value(static_cast<std::int32_t>(std::rotr(words[lane], 16)),
                     std::span<std::uint8_t, value_bytes>(out + value_bytes * (i + lane), value_bytes));
    }
  }
  for (; i < count; ++i)
    encode_value(static_cast<std::int32_t>(static_cast<double>(YVAL[i]) * scale),
                 std::span<std::uint8_t, value_bytes>(out + value_bytes * i, value_bytes));
}

// The smallest YEXP with BIG < 2^(YEXP - 1), found by stepping from 0 with
// exact quotients; for BIG finite and above zero (the caller deals with zero
// and with values that are not finite, for which the search has no end).
std::int16_t exponent_for(float BIG);

// Little-endian header fields.
std::int16_t get_int16(const std::uint8_t* bytes);
float get_float(const std::uint8_t* bytes);  // bit for bit
void put_int16(std::int16_t v, std::uint8_t* bytes);
void put_float(float v, std::uint8_t* bytes);  // bit for bit

// A report about a spectrum file: the text, then a blank and the file name
// without its leading and trailing blanks (nothing after the text when the
// name is blank).
std::string about_file(std::string_view text, std::string_view name);

}  // namespace spectrum::coding
