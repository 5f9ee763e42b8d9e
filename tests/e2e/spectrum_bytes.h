#pragma once
// Builds the bytes of a spectrum file for end-to-end tests: the 256-byte
// header and one scaled 32-bit integer per value, each stored with its high
// 16-bit half first and both halves little-endian.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace spectra_test {

struct SpectrumBytes {
  std::int16_t yexp = 0;        // a value is V * 2^(yexp - 32)
  float firstx = 0.0f;
  float lastx = 0.0f;
  std::vector<std::int32_t> v;  // the value integers
  float count = -1.0f;          // the header's point count; below 0: v.size()
  std::uint8_t xunit = 1;
  std::uint8_t yunit = 0;
  std::string resolution = "  .00   ";
};

inline void put_le16(std::string& out, std::uint16_t x) {
  out.push_back(static_cast<char>(x & 0xFF));
  out.push_back(static_cast<char>(x >> 8));
}

inline void put_float(std::string& out, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  put_le16(out, static_cast<std::uint16_t>(bits & 0xFFFF));
  put_le16(out, static_cast<std::uint16_t>(bits >> 16));
}

inline std::string spectrum_file_bytes(const SpectrumBytes& s) {
  std::string out;
  out.push_back('\0');    // flags
  out.push_back('\x4D');  // version
  put_le16(out, static_cast<std::uint16_t>(s.yexp));
  put_float(out, s.count < 0.0f ? static_cast<float>(s.v.size()) : s.count);
  put_float(out, s.firstx);
  put_float(out, s.lastx);
  out.push_back(static_cast<char>(s.xunit));
  out.push_back(static_cast<char>(s.yunit));
  put_le16(out, 1994);
  out += std::string{'\x05', '\x11', '\x0C', '\x1E'};  // month, day, hour, minute
  out += (s.resolution + std::string(8, ' ')).substr(0, 8);
  out += std::string(32, '\0');
  out += std::string(192, ' ');
  for (const std::int32_t value : s.v) {
    const auto u = static_cast<std::uint32_t>(value);
    put_le16(out, static_cast<std::uint16_t>(u >> 16));
    put_le16(out, static_cast<std::uint16_t>(u & 0xFFFF));
  }
  return out;
}

// The value integers of reals that the exponent holds exactly.
inline std::vector<std::int32_t> scaled_values(const std::vector<double>& values, int yexp) {
  std::vector<std::int32_t> v;
  for (const double x : values) {
    const double scaled = std::ldexp(x, 32 - yexp);
    if (scaled != std::floor(scaled) || scaled >= 2147483648.0 || scaled < -2147483648.0) {
      throw std::invalid_argument("value not held exactly by the exponent");
    }
    v.push_back(static_cast<std::int32_t>(scaled));
  }
  return v;
}

}  // namespace spectra_test
