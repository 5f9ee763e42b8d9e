#pragma once
// Spectrum files as the tests lay them out and read them back: the 256-byte
// header field by field and one scaled 32-bit integer per value, each stored
// with its high 16-bit half first and both halves little-endian.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spectra_test {

struct SpectrumFile {
  std::uint8_t flags = 0x00;
  std::uint8_t version = 0x4D;
  std::int16_t yexp = 0;        // a value is V * 2^(yexp - 32)
  std::optional<float> count;   // the header's point count; none: v.size()
  float firstx = 0.0f;
  float lastx = 0.0f;
  std::uint8_t xunit = 1;
  std::uint8_t yunit = 0;
  // 1994-05-17 12:30; from a literal, since g++ 12 at -O3 warns wrongly that a
  // list of characters may be uninitialised.
  std::string stamp = std::string("\xCA\x07\x05\x11\x0C\x1E", 6);
  std::string resolution = "  .00   ";
  std::string reserved = std::string(32, '\0');
  std::string memo = std::string(192, ' ');
  std::vector<std::int32_t> v;  // the value integers
};

// The file's bytes: the header (text fields cut or blank-filled to their
// widths) and the values of v.
std::string spectrum_file_bytes(const SpectrumFile& s);

// The header of a file of at least 256 bytes and every whole value after it.
SpectrumFile parse_spectrum_file(const std::string& bytes);

// One value integer as the file holds it.
std::string value_bytes(std::int32_t V);

// The value integers of reals that the exponent holds exactly.
std::vector<std::int32_t> scaled_values(const std::vector<double>& values, int yexp);

// The values that the integers of a file stand for.
std::vector<double> decoded_values(const SpectrumFile& s);

// A written file with its clock bytes (18 to 23, the date and time of
// writing) replaced by the given byte, so that two runs compare equal.
std::string without_stamp(std::string bytes, char fill = '\0');

}  // namespace spectra_test
