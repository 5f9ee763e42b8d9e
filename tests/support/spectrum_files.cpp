/*
 * Converts a SpectrumFile to file bytes and back, and reals to value integers and back. The fixed
 * offsets used in parsing must match the order and widths in which the writer appends the fields,
 * which add up to 256 bytes. Header numbers are plain little-endian, whereas the values put their
 * high half first, so the 32-bit helpers serve the header alone.
 */
#include "tests/support/spectrum_files.h"

#include <bit>
#include <cmath>
#include <stdexcept>

namespace spectra_test {

namespace {

void put_le16(std::string& out, std::uint16_t x) {
  out.push_back(static_cast<char>(x & 0xFF));
  out.push_back(static_cast<char>(x >> 8));
}

void put_le32(std::string& out, std::uint32_t x) {
  put_le16(out, static_cast<std::uint16_t>(x & 0xFFFF));
  put_le16(out, static_cast<std::uint16_t>(x >> 16));
}

// Pads by the full width and then cuts, which handles short and long text alike: "AB" at width 4
// gives "AB" and two fill characters.
std::string fitted(const std::string& text, std::size_t width, char fill) {
  return (text + std::string(width, fill)).substr(0, width);
}

std::uint16_t le16(const std::string& b, std::size_t at) {
  // Where char is signed, a byte such as 0xFF would widen to -1 and set the high bits, hence the
  // casts to unsigned char.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    (static_cast<unsigned char>(b[at + 1]) << 8));
}

std::uint32_t le32(const std::string& b, std::size_t at) {
  return le16(b, at) | (static_cast<std::uint32_t>(le16(b, at + 2)) << 16);
}

}  // namespace

// 65538, or 0x00010002, is stored as 01 00 02 00.
std::string value_bytes(std::int32_t V) {
  const auto u = static_cast<std::uint32_t>(V);
  std::string out;
  put_le16(out, static_cast<std::uint16_t>(u >> 16));
  put_le16(out, static_cast<std::uint16_t>(u & 0xFFFF));
  return out;
}

std::string spectrum_file_bytes(const SpectrumFile& s) {
  std::string out;
  out.push_back(static_cast<char>(s.flags));
  out.push_back(static_cast<char>(s.version));
  put_le16(out, static_cast<std::uint16_t>(s.yexp));
  // An explicit count is written even if it differs from the number of values, so a header can
  // disagree with its data.
  put_le32(out, std::bit_cast<std::uint32_t>(s.count.value_or(static_cast<float>(s.v.size()))));
  put_le32(out, std::bit_cast<std::uint32_t>(s.firstx));
  put_le32(out, std::bit_cast<std::uint32_t>(s.lastx));
  out.push_back(static_cast<char>(s.xunit));
  out.push_back(static_cast<char>(s.yunit));
  out += fitted(s.stamp, 6, '\0');
  out += fitted(s.resolution, 8, ' ');
  out += fitted(s.reserved, 32, '\0');
  out += fitted(s.memo, 192, ' ');
  for (const std::int32_t V : s.v) out += value_bytes(V);
  return out;
}

SpectrumFile parse_spectrum_file(const std::string& bytes) {
  // The header reads below use fixed offsets and depend on this check.
  if (bytes.size() < 256) throw std::invalid_argument("a spectrum file holds at least its 256-byte header");
  SpectrumFile s;
  s.flags = static_cast<std::uint8_t>(bytes[0]);
  s.version = static_cast<std::uint8_t>(bytes[1]);
  s.yexp = static_cast<std::int16_t>(le16(bytes, 2));
  s.count = std::bit_cast<float>(le32(bytes, 4));
  s.firstx = std::bit_cast<float>(le32(bytes, 8));
  s.lastx = std::bit_cast<float>(le32(bytes, 12));
  s.xunit = static_cast<std::uint8_t>(bytes[16]);
  s.yunit = static_cast<std::uint8_t>(bytes[17]);
  s.stamp = bytes.substr(18, 6);
  s.resolution = bytes.substr(24, 8);
  s.reserved = bytes.substr(32, 32);
  s.memo = bytes.substr(64, 192);
  // Values run to the end of the bytes whatever the header's count says; one to three bytes left
  // over are ignored.
  for (std::size_t at = 256; at + 4 <= bytes.size(); at += 4) {
    // The high 16-bit half comes first.
    const std::uint32_t u = (static_cast<std::uint32_t>(le16(bytes, at)) << 16) | le16(bytes, at + 2);
    s.v.push_back(static_cast<std::int32_t>(u));
  }
  return s;
}

std::vector<std::int32_t> scaled_values(const std::vector<double>& values, int yexp) {
  std::vector<std::int32_t> v;
  for (const double x : values) {
    const double scaled = std::ldexp(x, 32 - yexp);
    // With yexp 0, 0.25 scales to 1073741824 and is kept, while 0.5 scales to 2147483648 and is
    // refused. NaN fails the first comparison and infinity a range test, so the cast below stays
    // within 32 bits.
    if (scaled != std::floor(scaled) || scaled >= 2147483648.0 || scaled < -2147483648.0) {
      throw std::invalid_argument("value not held exactly by the exponent");
    }
    v.push_back(static_cast<std::int32_t>(scaled));
  }
  return v;
}

std::vector<double> decoded_values(const SpectrumFile& s) {
  std::vector<double> values;
  // Undoes scaled_values: 1073741824 with yexp 0 gives 0.25 again. A double holds every 32-bit
  // integer exactly.
  for (const std::int32_t V : s.v) values.push_back(std::ldexp(static_cast<double>(V), s.yexp - 32));
  return values;
}

std::string without_stamp(std::string bytes, char fill) {
  // Bytes too short to hold the whole stamp come back unchanged; otherwise the length stays the
  // same.
  if (bytes.size() >= 24) bytes.replace(18, 6, 6, fill);
  return bytes;
}

}  // namespace spectra_test
