// READSC: loads a spectrum file into a spectrum record.

#include <cstring>

#include "spectrum/runtime/runtime.h"
#include "spectrum/spectrum_coding.h"
#include "spectrum/spectrum_file.h"
#include "spectrum/text/text_io.h"
#include "spectrum/unit_pool.h"

namespace spectrum {

void READSC(Runtime& rt, const Text<12>& FNAME, SpectrumValues& YVAL, std::int16_t& NPOINT, float& FIRSTX,
            float& LASTX, std::uint8_t& XUNIT, std::uint8_t& YUNIT, float& RESOL, Memo& MEMO,
            std::int16_t& ISTAT) {
  std::int16_t unit = 0;
  GETCHAN(rt, unit, ISTAT);
  // Neither program holds a pool unit while it reads, so this cannot happen
  // in them; a library caller that did gets a clear end instead of a unit 0.
  if (ISTAT != 1) rt.refuse(coding::about_file("READSC: NO FREE UNIT FOR SPECTRUM FILE", view(FNAME)));

  if (rt.connect(unit, view(FNAME), Kind::Stream, OnError::HandBack) != 0) {
    rt.stop_failed("ERROR OPENING SPECTRUM FILE IN READSC");
  }

  std::uint8_t marks[2];  // flags and version bytes, not examined
  rt.read_bytes(unit, marks, sizeof marks);

  std::uint8_t block[16];
  rt.read_bytes(unit, block, sizeof block);
  const std::int16_t YEXP = coding::get_int16(block);
  const float count = coding::get_float(block + 2);
  std::memcpy(&FIRSTX, block + 6, 4);
  std::memcpy(&LASTX, block + 10, 4);
  XUNIT = block[14];
  YUNIT = block[15];
  // Truncated toward zero; a count beyond the 32-bit range, or not a number,
  // is an invalid operation. The record holds at most MAXPTS values, and
  // NPOINT is a 16-bit count.
  const std::int32_t points = truncate_to_int32(count);
  if (points > MAXPTS) {
    rt.refuse(coding::about_file("READSC: MORE THAN 16384 POINTS IN SPECTRUM FILE", view(FNAME)));
  }
  if (points < -32768) {
    rt.refuse(coding::about_file("READSC: POINT COUNT BELOW -32768 IN SPECTRUM FILE", view(FNAME)));
  }
  NPOINT = static_cast<std::int16_t>(points);

  std::uint8_t stamp[5];  // year, month, day, hour: discarded
  rt.read_bytes(unit, stamp, sizeof stamp);
  std::uint8_t minute[1];  // discarded
  rt.read_bytes(unit, minute, sizeof minute);

  std::uint8_t rest[232];  // resolution text, reserved block, memo
  rt.read_bytes(unit, rest, sizeof rest);
  Text<8> resolution;
  std::memcpy(resolution.data(), rest, resolution.size());
  std::memcpy(MEMO.data(), rest + 8 + 32, MEMO.size());

  // A text that is no number leaves the caller's RESOL as it was.
  read_from_text(rt, view(resolution), coding::resolution_fields, {target(RESOL)}, OnError::HandBack);

  const float SCALE = coding::scale_for(YEXP);
  // SCALE is zero or a power of two from 2^-149 to 2^127, whose reciprocal is
  // a power of two in double precision: then V / SCALE is V times it, the
  // same exact double, rounded to single precision as value_of rounds it
  // (the only fault left, an overflow of that rounding, comes at the same
  // value). The multiplication, unlike the division, goes several values at
  // a time. A zero SCALE keeps the division and its fault at the first value.
  const bool divides = SCALE == 0.0f;
  const double reciprocal = divides ? 0.0 : 1.0 / static_cast<double>(SCALE);
  // Each value is converted as soon as its bytes are there (a conversion can
  // trap), before anything beyond the buffered bytes is read; a file that
  // ends early ends the run at the first value whose bytes are missing.
  std::uint8_t chunk[4096];
  for (int I = 1; I <= NPOINT;) {
    const std::size_t left = static_cast<std::size_t>(NPOINT - I + 1) * coding::value_bytes;
    std::size_t got = 0;
    rt.read_items(unit, chunk, coding::value_bytes, left < sizeof chunk ? left : sizeof chunk, got);
    const std::size_t values = got / coding::value_bytes;
    float* const out = YVAL.data() + (I - 1);
    if (divides) {
      for (std::size_t k = 0; k < values; ++k) {
        const std::span<const std::uint8_t, 4> bytes(chunk + k * coding::value_bytes, 4);
        out[k] = coding::value_of(coding::decode_value(bytes), SCALE);
      }
    } else {
      auto convert = [&](std::size_t k) {
        const std::span<const std::uint8_t, 4> bytes(chunk + k * coding::value_bytes, 4);
        out[k] = static_cast<float>(static_cast<double>(coding::decode_value(bytes)) * reciprocal);
      };
      // Eight at a time where eight are there: a loop of fixed length that
      // the compiler turns into vector instructions.
      std::size_t k = 0;
      for (; k + 8 <= values; k += 8) {
        for (std::size_t j = 0; j < 8; ++j) convert(k + j);
      }
      for (; k < values; ++k) convert(k);
    }
    I += static_cast<int>(values);
  }

  PUTCHAN(rt, unit, ISTAT);
}

}  // namespace spectrum
