#pragma once
// Spectrum files: a 256-byte header and one scaled 32-bit integer per value.
// READSC loads one into a spectrum record, SCWRITE stores one.

#include <array>
#include <cstdint>

#include "spectrum/text.h"

namespace spectrum {

class Runtime;

inline constexpr int MAXPTS = 16384;
using SpectrumValues = std::array<float, MAXPTS>;  // YVAL(1) is element [0]
using Memo = Text<192>;

// The spectrum record: the ten values that READSC fills and SCWRITE stores,
// in their order. The caller owns it; both routines take its fields by
// reference and keep nothing of it. Every field starts at zero.
struct SpectrumRecord {
  Text<12> FNAME{};      // file name, blank-filled
  SpectrumValues YVAL{};  // the values, first point first
  std::int16_t NPOINT = 0;
  float FIRSTX = 0.0f;  // x of the first value
  float LASTX = 0.0f;   // x of the last value
  std::uint8_t XUNIT = 0;
  std::uint8_t YUNIT = 0;
  float RESOL = 0.0f;
  Memo MEMO{};
  std::int16_t ISTAT = 0;
};

void READSC(Runtime& rt, const Text<12>& FNAME, SpectrumValues& YVAL, std::int16_t& NPOINT,
            float& FIRSTX, float& LASTX, std::uint8_t& XUNIT, std::uint8_t& YUNIT, float& RESOL,
            Memo& MEMO, std::int16_t& ISTAT);

void SCWRITE(Runtime& rt, const Text<12>& FNAME, const SpectrumValues& YVAL, const std::int16_t& NPOINT,
             const float& FIRSTX, const float& LASTX, const std::uint8_t& XUNIT,
             const std::uint8_t& YUNIT, const float& RESOL, const Memo& MEMO, std::int16_t& ISTAT);

// Largest and smallest of YVAL(I1) .. YVAL(I2); YVAL(I1) is read even when I2 < I1.
void MINMAX(const SpectrumValues& YVAL, std::int16_t I1, std::int16_t I2, float& YMAX, float& YMIN);

// The larger of the magnitudes of MINMAX(YVAL, 1, NPOINT)'s extremes, which
// is all SCWRITE needs of them, stored in BIG; false (BIG untouched) when a
// value in the stretch is not a number, where only the ordered comparisons
// tell what happens.
bool largest_magnitude_without_nan(const SpectrumValues& YVAL, std::int16_t NPOINT, float& BIG);

}  // namespace spectrum
