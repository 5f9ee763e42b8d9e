// Writes an example into the folder given as the argument: "ir.spc", an
// infrared-like spectrum of 3601 points from 4000 down to 400 cm-1 (a
// sloping baseline with bands of different widths and heights), and a
// "reducer.asc" that thins it in mode "k", keeping the sharp bands at full
// resolution and the flat stretches at a few points, and a "restorer.asc"
// that rebuilds the spectrum from the reduced table: the restorer takes each
// region's count and step from its control file, so they are worked out here
// with the reducer's own thinning. Everything is computed from fixed numbers:
// the same example every time.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "reducer/region_thinning.h"
#include "spectrum/fp_environment.h"
#include "spectrum/runtime.h"
#include "spectrum/spectrum_file.h"
#include "spectrum/text.h"

namespace {

constexpr int point_count = 3601;
constexpr float first_x = 4000.0f;
constexpr float last_x = 400.0f;

struct Band {
  double centre, width, height;  // cm-1, half width at half height, absorbance
  bool lorentzian;
};

// Broad O-H, sharp C-H, a strong carbonyl and a fingerprint region.
constexpr Band bands[] = {
    {3350.0, 160.0, 0.45, false}, {2962.0, 9.0, 0.70, true},  {2926.0, 11.0, 0.85, true},
    {2872.0, 7.0, 0.40, true},    {2855.0, 8.0, 0.50, true},  {2350.0, 6.0, 0.08, true},
    {1715.0, 10.0, 1.30, true},   {1640.0, 25.0, 0.20, false}, {1462.0, 8.0, 0.45, true},
    {1377.0, 5.0, 0.30, true},    {1240.0, 18.0, 0.60, false}, {1105.0, 30.0, 0.75, false},
    {1020.0, 12.0, 0.35, true},   {875.0, 4.0, 0.20, true},   {812.0, 6.0, 0.28, true},
    {722.0, 3.0, 0.32, true},     {560.0, 20.0, 0.15, false},
};

double absorbance(double x) {
  double y = 0.04 + 0.03 * (x - 400.0) / 3600.0;  // a gently sloping baseline
  for (const Band& b : bands) {
    const double d = (x - b.centre) / b.width;
    y += b.lorentzian ? b.height / (1.0 + d * d) : b.height * std::exp(-std::log(2.0) * d * d);
  }
  return y;
}

struct Region {
  double start, end, factor;
};

// Regions from high to low wavenumber; the factors are powers of two
// times the base step 1 cm-1 (XMANT 16384).
constexpr double XMANT = 16384.0;
constexpr Region regions[] = {
    {4000, 3700, 8}, {3700, 3020, 4}, {3020, 2800, 1}, {2800, 1800, 16},
    {1800, 1300, 2}, {1300, 600, 2},  {600, 404, 4},
};
constexpr int NREG = sizeof regions / sizeof regions[0];

void write_lines(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (char c : text) {
    if (c == '\n') out << "\r\n";
    else out << c;
  }
}

std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

void write_reducer_control() {
  std::string text = "1\nExample infrared spectrum, 4000 to 400 cm-1\nthinned region by region in mode k\n"
                     "'ir.spc' 'ir.txt'\nk\n" + number(XMANT) + "\n" + std::to_string(NREG) + "\n";
  for (const Region& r : regions) text += number(r.start) + " " + number(r.end) + " " + number(r.factor) + "\n";
  write_lines("reducer.asc", text);
}

// The counts and steps that the reducer keeps, region by region, and the x
// of its first kept point.
class KeptCounts final : public reducer::RegionSink {
 public:
  explicit KeptCounts(double DELTAX) : DELTAX_(DELTAX) {}
  void take_region(const reducer::Regions& r, int i) override {
    if (i == 1) first_kept_x = first_x - (r.FIRST - 1) * DELTAX_;
    counts += std::to_string(r.NPTS) + " " + std::to_string(r.STEP) + "\n";
  }
  std::string counts;
  double first_kept_x = 0.0;

 private:
  double DELTAX_;
};

void write_restorer_control() {
  const std::int16_t npoint = point_count;
  const double DELTAX = reducer::point_spacing(first_x, last_x, npoint);
  reducer::Regions thinning;
  for (int i = 0; i < NREG; ++i) {
    thinning.XSTART[static_cast<std::size_t>(i)] = regions[i].start;
    thinning.XEND[static_cast<std::size_t>(i)] = regions[i].end;
    thinning.XFACT[static_cast<std::size_t>(i)] = regions[i].factor;
  }
  KeptCounts kept(DELTAX);
  reducer::thin_regions(thinning, NREG, first_x, DELTAX, XMANT, spectrum::fp::log, kept);
  // The full-resolution spacing is XMANT / 16384 * 2^0 = 1 cm-1, as in the input.
  std::string text = "1\n Example infrared spectrum, 4000 to 400 cm-1\n rebuilt from the reduced table ir.txt\n"
                     "'ir.txt' 'back.spc'\n" + number(kept.first_kept_x) + " " + number(XMANT) + " 0\nk\n" +
                     std::to_string(NREG) + "\n" + kept.counts;
  write_lines("restorer.asc", text);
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
  const double spacing = (first_x - last_x) / (point_count - 1);
  for (int p = 0; p < point_count; ++p) y[static_cast<std::size_t>(p)] = static_cast<float>(absorbance(first_x - p * spacing));
  const std::int16_t npoint = point_count;
  const std::uint8_t xunit = 1;
  const std::uint8_t yunit = 0;
  const float resolution = 4.0f;
  const spectrum::Memo memo = spectrum::make_text<192>("example spectrum made by make_example");
  std::int16_t status = 0;
  spectrum::SCWRITE(rt, spectrum::make_text<12>("ir.spc"), y, npoint, first_x, last_x, xunit, yunit,
                    resolution, memo, status);
  write_reducer_control();
  write_restorer_control();
  return 0;
}
