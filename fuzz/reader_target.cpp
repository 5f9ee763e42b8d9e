// Arbitrary bytes as a text file, read through the real record framing of a
// unit connected as text: free-form reads of every kind of target and
// fixed-width reads of the layouts the programs use, in an order that the
// first input byte chooses, until the end of the data. Odd-numbered reads
// hand their failures back and go on; even-numbered ones end the run with
// the failure report, as the programs' reads do. Part of the bytes is also
// read as an internal record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/targets.h"
#include "spectrum/error_numbers.h"
#include "spectrum/field_list.h"
#include "spectrum/read_target.h"
#include "spectrum/runtime.h"
#include "spectrum/text.h"
#include "spectrum/text_io.h"

namespace {

using namespace spectrum;

constexpr int reading_unit = 9;

constexpr Field title_line[] = {blanks(1), text(76)};
constexpr Field letter_line[] = {text(1)};
constexpr Field header_line[] = {text(80)};
constexpr Field row_value[] = {blanks(1), integer(4)};
constexpr Field row_ke[] = {real(7, 2), blanks(1), integer(2), blanks(1), integer(2), group(17, row_value)};
constexpr Field resolution_field[] = {real(4, 1)};
constexpr Field mixed_fields[] = {integer(3, 2), real(9, 3), text(5), blanks(2), real(6, 0), integer(6)};

struct Variables {
  std::int32_t i1 = 0, i2 = 0;
  double d1 = 0, d2 = 0, d3 = 0;
  float f1 = 0, f2 = 0;
  Text<12> name1{}, name2{};
  Text<76> title{};
  Text<1> letter{};
  Text<80> header{};
  Text<5> word{};
  std::array<double, 17> values{};
  std::array<std::int32_t, 17> codes{};
};

Target ints(std::array<std::int32_t, 17>& a) { return {Target::Kind::Int32, a.data(), 0, a.size()}; }

// One read of the chosen shape; returns its status (or never returns).
int read_once(Runtime& rt, Variables& v, int shape, OnError on) {
  switch (shape) {
    case 0: return read_free(rt, reading_unit, {target(v.i1)}, on);
    case 1: return read_free(rt, reading_unit, {target(v.d1), target(v.d2), target(v.i1)}, on);
    case 2: return read_free(rt, reading_unit, {target(v.name1), target(v.name2)}, on);
    case 3: return read_free(rt, reading_unit, {target(v.d1), target(v.d2), target(v.d3)}, on);
    case 4: return read_fixed(rt, reading_unit, title_line, {target(v.title)}, on);
    case 5: return read_fixed(rt, reading_unit, letter_line, {target(v.letter)}, on);
    case 6:
      return read_free(rt, reading_unit, {target(v.d1), target(v.i2), target(v.d2), target(std::span<double>(v.values))},
                       on);
    case 7: return read_fixed(rt, reading_unit, row_ke, {target(v.d1), target(v.i1), target(v.i2), ints(v.codes)}, on);
    case 8: return read_free(rt, reading_unit, {target(v.f1), target(v.f2), target(v.i2), target(v.name1)}, on);
    case 9: return read_fixed(rt, reading_unit, header_line, {target(v.header)}, on);
    case 10:
      return read_fixed(rt, reading_unit, mixed_fields, {target(v.i1), target(v.d1), target(v.word), target(v.f1), target(v.i2)},
                        on);
    default: return read_fixed(rt, reading_unit, resolution_field, {target(v.f1)}, on);
  }
}

}  // namespace

namespace fuzz {

Outcome reader_target(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {0, {}, {}};
  const std::uint8_t schedule = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  enter_workdir();
  put_file("IN.TXT", bytes);
  return run_in_process([&](Runtime& rt) {
    Variables v;
    // An internal read of the first line's worth of bytes, failures handed back.
    const std::string_view head = bytes.substr(0, 120);
    read_from_text(rt, head, row_ke, {target(v.d1), target(v.i1), target(v.i2), ints(v.codes)}, OnError::HandBack);
    read_from_text(rt, head, mixed_fields, {target(v.i1), target(v.d1), target(v.word), target(v.f1), target(v.i2)},
                   OnError::HandBack);

    rt.connect(reading_unit, "IN.TXT", Kind::Text);
    for (int n = 0; n < 4096; ++n) {
      const int shape = (schedule + n * (1 + (schedule >> 4))) % 12;
      const OnError on = (n % 2 == 1) ? OnError::HandBack : OnError::Report;
      if (read_once(rt, v, shape, on) == end_of_data_status) break;
    }
    rt.stop();
  });
}

}  // namespace fuzz
