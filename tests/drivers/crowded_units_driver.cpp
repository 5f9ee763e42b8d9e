// Fills the connection table, then asks for one more connection, as a
// program that holds too many files would.
//
//   crowded_units_driver COUNT connect|readsc|scwrite NAME
//
// Connects units 100, 101, ... (COUNT of them, none a pool unit) to the
// files U100, U101, ..., writes one record into each, then connects unit 8
// to NAME, reads NAME through READSC, or writes a three-point spectrum to
// NAME through SCWRITE, and stops.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "spectrum/runtime.h"
#include "spectrum/spectrum_file.h"
#include "spectrum/text_io.h"

int main(int argc, char** argv) {
  using namespace spectrum;
  if (argc != 4) return 100;
  const int count = std::atoi(argv[1]);
  const std::string action = argv[2];
  const std::string name = argv[3];
  static const char* const no_arguments[] = {argv[0], nullptr};
  Runtime rt(1, no_arguments);

  static constexpr Field file_name_record[] = {text()};
  for (int i = 0; i < count; ++i) {
    const int unit = 100 + i;
    const std::string file = std::string(1, 'U').append(std::to_string(unit));
    rt.connect(unit, file, Kind::Text);
    write_fixed(rt, unit, file_name_record, {value(std::string_view(file))});
  }

  static SpectrumValues y{};
  static Memo memo = make_text<192>("crowded");
  std::int16_t npoint = 3, status = 0;
  float firstx = 10.0f, lastx = 8.0f, resol = 0.0f;
  std::uint8_t xunit = 1, yunit = 0;
  const Text<12> fname = make_text<12>(name);
  if (action == "connect") {
    rt.connect(8, name, Kind::Text);
  } else if (action == "readsc") {
    READSC(rt, fname, y, npoint, firstx, lastx, xunit, yunit, resol, memo, status);
  } else if (action == "scwrite") {
    y[0] = 1.0f;
    y[1] = 2.0f;
    y[2] = 3.0f;
    SCWRITE(rt, fname, y, npoint, firstx, lastx, xunit, yunit, resol, memo, status);
  } else {
    return 100;
  }
  rt.stop();
}
