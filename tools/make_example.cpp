// Writes an example into the folder given as the argument: "ir.spc", an
// infrared-like spectrum of 3601 points from 4000 down to 400 cm-1 (a
// sloping baseline with bands of different widths and heights), and a
// "reducer.asc" that thins it in mode "k", keeping the sharp bands at full
// resolution and the flat stretches at a few points. Everything is computed
// from fixed numbers: the same example every time.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "spectrum/runtime.h"
#include "spectrum/spectrum_file.h"
#include "spectrum/text.h"

namespace {

constexpr int POINTS = 3601;
constexpr float FIRST_X = 4000.0f;
constexpr float LAST_X = 400.0f;

struct Band {
  double centre, width, height;  // cm-1, half width at half height, absorbance
  bool lorentzian;
};

// Broad O-H, sharp C-H, a strong carbonyl and a fingerprint region.
constexpr Band BANDS[] = {
    {3350.0, 160.0, 0.45, false}, {2962.0, 9.0, 0.70, true},  {2926.0, 11.0, 0.85, true},
    {2872.0, 7.0, 0.40, true},    {2855.0, 8.0, 0.50, true},  {2350.0, 6.0, 0.08, true},
    {1715.0, 10.0, 1.30, true},   {1640.0, 25.0, 0.20, false}, {1462.0, 8.0, 0.45, true},
    {1377.0, 5.0, 0.30, true},    {1240.0, 18.0, 0.60, false}, {1105.0, 30.0, 0.75, false},
    {1020.0, 12.0, 0.35, true},   {875.0, 4.0, 0.20, true},   {812.0, 6.0, 0.28, true},
    {722.0, 3.0, 0.32, true},     {560.0, 20.0, 0.15, false},
};

double absorbance(double x) {
  double y = 0.04 + 0.03 * (x - 400.0) / 3600.0;  // a gently sloping baseline
  for (const Band& b : BANDS) {
    const double d = (x - b.centre) / b.width;
    y += b.lorentzian ? b.height / (1.0 + d * d) : b.height * std::exp(-std::log(2.0) * d * d);
  }
  return y;
}

void write_control(const std::filesystem::path& file) {
  // Regions from high to low wavenumber; the factors are powers of two
  // times the base step 1 cm-1 (XMANT 16384).
  const char* lines[] = {
      "1",
      "Example infrared spectrum, 4000 to 400 cm-1",
      "thinned region by region in mode k",
      "'ir.spc' 'ir.txt'",
      "k",
      "16384.0",
      "7",
      "4000 3700 8",
      "3700 3020 4",
      "3020 2800 1",
      "2800 1800 16",
      "1800 1300 2",
      "1300 600 2",
      "600 404 4",
  };
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const char* line : lines) out << line << "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_example FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  // Spectrum file names are short: write them from inside the folder.
  std::filesystem::current_path(folder);

  const char* const runtime_args[] = {argv[0]};
  spectrum::Runtime rt(1, runtime_args);
  static spectrum::SpectrumValues y{};
  const double spacing = (FIRST_X - LAST_X) / (POINTS - 1);
  for (int p = 0; p < POINTS; ++p) y[static_cast<std::size_t>(p)] = static_cast<float>(absorbance(FIRST_X - p * spacing));
  const std::int16_t npoint = POINTS;
  const std::uint8_t xunit = 1;
  const std::uint8_t yunit = 0;
  const float resolution = 4.0f;
  const spectrum::Memo memo = spectrum::make_text<192>("example spectrum made by make_example");
  std::int16_t status = 0;
  spectrum::SCWRITE(rt, spectrum::make_text<12>("ir.spc"), y, npoint, FIRST_X, LAST_X, xunit, yunit,
                    resolution, memo, status);
  write_control("reducer.asc");
  return 0;
}
