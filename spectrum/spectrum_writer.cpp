// SCWRITE: stores a spectrum record as a spectrum file; MINMAX.

#include <bit>
#include <cmath>
#include <cstring>

#include "spectrum/runtime/platform.h"
#include "spectrum/runtime/runtime.h"
#include "spectrum/spectrum_coding.h"
#include "spectrum/spectrum_file.h"
#include "spectrum/text/text_io.h"

namespace spectrum {

namespace {

// SCWRITE always writes through this unit; it is not taken from the pool.
constexpr int writer_unit = 15;

void write(Runtime& rt, const std::uint8_t* bytes, std::size_t count) {
  rt.write_bytes(writer_unit, bytes, count);
}

}  // namespace

void MINMAX(const SpectrumValues& YVAL, std::int16_t I1, std::int16_t I2, float& YMAX, float& YMIN) {
  // Elements outside the array are never read: a stretch is cut to 1 .. MAXPTS,
  // and a first index outside it leaves YMAX and YMIN as they were.
  if (I1 < 1 || I1 > MAXPTS) return;
  YMAX = YVAL[static_cast<std::size_t>(I1 - 1)];
  YMIN = YMAX;
  const int last = I2 < MAXPTS ? I2 : MAXPTS;
  for (int K = I1; K <= last; ++K) {
    const float y = YVAL[static_cast<std::size_t>(K - 1)];
    if (y > YMAX) YMAX = y;
    if (y < YMIN) YMIN = y;
  }
}

// Without a value that is not a number, the largest magnitude is found
// from the bits, with no comparison of reals: a magnitude's bits (the sign
// cleared) order as the magnitude itself does, zeros of either sign and
// infinities included, and the integer maxima run eight at a time. It is then
// exactly what the ordered comparisons give; when a value is not a number
// (bits above an infinity's) the answer is false and nothing has trapped,
// so the caller's ordered scan traps at the value it always did.
bool largest_magnitude_without_nan(const SpectrumValues& YVAL, std::int16_t NPOINT, float& BIG) {
  // With the sign cleared the bits are below 2^31, so they compare as signed
  // integers too, which the vector units of every x86-64 compare.
  constexpr std::int32_t magnitude = 0x7FFFFFFF;
  constexpr std::int32_t infinity = 0x7F800000;
  constexpr std::size_t lanes = 8;
  // MINMAX starts from the first value even when there is no point to scan.
  const std::size_t count = NPOINT < 1 ? 1 : (NPOINT < MAXPTS ? static_cast<std::size_t>(NPOINT) : MAXPTS);
  std::int32_t largest[lanes] = {};
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      const std::int32_t bits = std::bit_cast<std::int32_t>(YVAL[i + lane]) & magnitude;
      largest[lane] = bits > largest[lane] ? bits : largest[lane];
    }
  }
  for (; i < count; ++i) {
    const std::int32_t bits = std::bit_cast<std::int32_t>(YVAL[i]) & magnitude;
    largest[0] = bits > largest[0] ? bits : largest[0];
  }
  std::int32_t all = 0;
  for (const std::int32_t bits : largest) all = bits > all ? bits : all;
  if (all > infinity) return false;
  BIG = std::bit_cast<float>(all);
  return true;
}

namespace {

// Refuses a record of more than MAXPTS values before the file is touched,
// connects the file and writes the two marks that open it.
void open_file(Runtime& rt, const Text<12>& FNAME, std::int16_t NPOINT) {
  if (NPOINT > MAXPTS) {
    rt.refuse(coding::about_file("SCWRITE: MORE THAN 16384 POINTS FOR SPECTRUM FILE", view(FNAME)));
  }
  if (rt.connect(writer_unit, view(FNAME), Kind::Stream, OnError::HandBack) != 0) {
    rt.stop_failed("ERROR OPENING SPECTRUM FILE IN SCWRITE");
  }
  const std::uint8_t marks[2] = {0x00, 0x4D};
  write(rt, marks, sizeof marks);
}

// The largest magnitude among the values, which ends the run unless it is
// above zero and finite; every_value_finite tells whether it came from the
// bits, with no value that is not a number (so every value is finite once
// the largest magnitude is).
float largest_magnitude(Runtime& rt, const Text<12>& FNAME, const SpectrumValues& YVAL, std::int16_t NPOINT,
                        bool& every_value_finite) {
  float BIG = 0.0f;
  every_value_finite = largest_magnitude_without_nan(YVAL, NPOINT, BIG);
  if (!every_value_finite) {
    // A value that is not a number: the ordered comparisons decide what
    // happens (the trap, or with it masked what they make of it).
    float YMAX = 0.0f;
    float YMIN = 0.0f;
    MINMAX(YVAL, 1, NPOINT, YMAX, YMIN);
    BIG = std::fabs(YMAX);
    if (std::fabs(YMIN) > BIG) BIG = std::fabs(YMIN);
  }

  if (BIG == 0.0f) rt.stop_failed("NO VALUE GT ZERO");
  if (!std::isfinite(BIG)) {
    // No power of two lies above an infinity or a value that is not a
    // number: such a value cannot be coded, and converting it to an integer
    // is the invalid operation that ends the run with its report.
    truncate_to_int32(BIG);
    rt.refuse(coding::about_file("SCWRITE: A VALUE THAT IS NOT FINITE FOR SPECTRUM FILE", view(FNAME)));
  }
  return BIG;
}

// The rest of the header after the marks: YEXP, the point count, the axis,
// the units, the time stamp, the resolution text and the memo.
void write_header(Runtime& rt, std::int16_t YEXP, std::int16_t NPOINT, const float& FIRSTX, const float& LASTX,
                  std::uint8_t XUNIT, std::uint8_t YUNIT, float RESOL, const Memo& MEMO) {
  std::uint8_t block[16];
  coding::put_int16(YEXP, block);
  coding::put_float(static_cast<float>(NPOINT), block + 2);
  std::memcpy(block + 6, &FIRSTX, 4);
  std::memcpy(block + 10, &LASTX, 4);
  block[14] = XUNIT;
  block[15] = YUNIT;
  write(rt, block, sizeof block);

  // The time of day is read first, then the date.
  const platform::LocalTime time = platform::system().now();
  const platform::LocalTime date = platform::system().now();
  std::uint8_t stamp[5];
  coding::put_int16(static_cast<std::int16_t>(date.year), stamp);
  stamp[2] = static_cast<std::uint8_t>(date.month);
  stamp[3] = static_cast<std::uint8_t>(date.day);
  stamp[4] = static_cast<std::uint8_t>(time.hour);
  write(rt, stamp, sizeof stamp);
  const std::uint8_t minute[1] = {static_cast<std::uint8_t>(time.minute)};
  write(rt, minute, sizeof minute);

  std::uint8_t rest[232] = {};  // resolution text, 32 zero bytes, memo
  Text<8> resolution;
  resolution.fill(' ');
  write_to_text(rt, resolution, coding::resolution_fields, {value(RESOL), value(std::int32_t{0})});
  std::memcpy(rest, resolution.data(), resolution.size());
  std::memcpy(rest + 8 + 32, MEMO.data(), MEMO.size());
  write(rt, rest, sizeof rest);
}

// Codes and writes the values, a chunk at a time. Coding a value can trap (a
// value that is not a number, or one beyond the scale), and the run then
// ends with every value before it written: so the chunk is written out
// before such a value is coded. A failed write is reported by the
// connection's buffer flush, which comes at the same bytes however they are
// handed over.
//
// When every value is finite and SCALE too, no value's coding can trap (see
// coding::encode_values_in_range): the chunks are then coded whole and
// written as they fill, which hands over the same bytes in the same order.
void write_values(Runtime& rt, const SpectrumValues& YVAL, std::int16_t NPOINT, float SCALE,
                  bool every_value_finite) {
  std::uint8_t chunk[4096];
  if (every_value_finite && std::isfinite(SCALE)) {
    constexpr std::size_t chunk_values = sizeof chunk / coding::value_bytes;
    const std::size_t count = NPOINT < 1 ? 0 : static_cast<std::size_t>(NPOINT);
    for (std::size_t done = 0; done < count; done += chunk_values) {
      const std::size_t n = count - done < chunk_values ? count - done : chunk_values;
      coding::encode_values_in_range(YVAL.data() + done, n, SCALE, chunk);
      write(rt, chunk, n * coding::value_bytes);
    }
    return;
  }
  std::size_t filled = 0;
  const auto write_chunk = [&] {
    if (filled > 0) write(rt, chunk, filled);
    filled = 0;
  };
  for (int I = 1; I <= NPOINT; ++I) {
    const float y = YVAL[static_cast<std::size_t>(I - 1)];
    // A value that is not finite (looked at in its bits, since even widening
    // a signalling NaN traps), or whose exact product lies outside the 32-bit
    // range, may trap: everything before it is written out first.
    double product = 0.0;
    if ((std::bit_cast<std::uint32_t>(y) & 0x7F800000u) != 0x7F800000u) {
      product = coding::scaled_product(y, SCALE);
      if (!(std::fabs(product) < 2147483647.0)) write_chunk();
    } else {
      write_chunk();
      product = coding::scaled_product(y, SCALE);
    }
    coding::encode_value(truncate_double_to_int32(product),
                         std::span<std::uint8_t, coding::value_bytes>(chunk + filled, coding::value_bytes));
    filled += coding::value_bytes;
    if (filled == sizeof chunk) write_chunk();
  }
  write_chunk();
}

}  // namespace

void SCWRITE(Runtime& rt, const Text<12>& FNAME, const SpectrumValues& YVAL, const std::int16_t& NPOINT,
             const float& FIRSTX, const float& LASTX, const std::uint8_t& XUNIT, const std::uint8_t& YUNIT,
             const float& RESOL, const Memo& MEMO, std::int16_t& ISTAT) {
  ISTAT = 0;
  open_file(rt, FNAME, NPOINT);
  bool every_value_finite = false;
  const float BIG = largest_magnitude(rt, FNAME, YVAL, NPOINT, every_value_finite);
  const std::int16_t YEXP = coding::exponent_for(BIG);
  write_header(rt, YEXP, NPOINT, FIRSTX, LASTX, XUNIT, YUNIT, RESOL, MEMO);
  // Overflows (YEXP below -95) here, after the header and before any value.
  const float SCALE = coding::scale_for(YEXP);
  write_values(rt, YVAL, NPOINT, SCALE, every_value_finite);
  rt.close(writer_unit);
}

}  // namespace spectrum
