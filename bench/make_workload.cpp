// Writes a reproducible full-capacity workload for both programs into a
// folder: one 16384-point spectrum file per job (S001.SPC ...), a
// reducer.asc that thins each of them in 35 regions into a table
// (T001.TXT ...), and a restorer.asc that rebuilds every table into a
// spectrum file (R001.SPC ...) with the same counts and steps. Every byte
// depends only on the job count, so runs on different machines compare.
//
//   make_workload FOLDER [JOBS]      (JOBS defaults to 200)
//
// The spectra run from x 8500 down to 308.5 in steps of 0.5 (so every row x
// fits the table's 7-column field) and hold values between 1 and 9 (so every
// coded value fits its field in all three modes). The base step is 0.5
// (XMANT 8192), which makes each region's STEP equal to its factor.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int point_count = 16384;
constexpr int region_count = 35;
constexpr double first_x = 8500.0;
constexpr double spacing = 0.5;
constexpr int YEXP = 4;  // value = V * 2^(4 - 32) = V / 2^28

struct Region {
  int step;
  int npts;
  int first;  // 1-based positions of the first and last kept point
  int last;
};

// The same layout for every job: steps 1 to 8 in a pattern that rises and
// falls at the borders, each region about 1/35 of the spectrum, the last one
// ending at or just before the spectrum's last point.
std::vector<Region> layout() {
  static const int steps[] = {2, 1, 3, 4, 2, 8, 5, 1, 6, 3, 4, 2, 7, 1, 8, 2, 3, 5,
                              4, 1, 6, 2, 8, 3, 1, 5, 4, 2, 7, 3, 1, 6, 2, 4, 3};
  static_assert(sizeof(steps) / sizeof(steps[0]) == region_count);
  std::vector<Region> regions;
  int last = 0;
  for (int i = 0; i < region_count; ++i) {
    Region r{};
    r.step = steps[i];
    r.first = (i == 0) ? 1 : last + r.step;
    const int span = (i == region_count - 1) ? point_count - r.first : point_count / region_count - r.step;
    r.npts = span / r.step + 1;
    r.last = r.first + (r.npts - 1) * r.step;
    last = r.last;
    regions.push_back(r);
  }
  return regions;
}

double x_at(int position) { return first_x - (position - 1) * spacing; }

// A synthetic absorption-like spectrum: a slow baseline, a few dozen
// Lorentzian bands and a little noise, all from + - * / on doubles and an
// integer generator, so the bytes are the same everywhere.
std::vector<std::int32_t> spectrum_integers(int job) {
  std::uint64_t seed = 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(job) * 0xD1B54A32D192ED03ull;
  auto next = [&seed]() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(seed >> 33);
  };
  struct Band { double centre, width, height; };
  std::vector<Band> bands;
  for (int b = 0; b < 40; ++b) {
    bands.push_back({static_cast<double>(next() % point_count), 5.0 + next() % 120,
                     0.2 + (next() % 1000) / 400.0});
  }
  std::vector<std::int32_t> v(point_count);
  for (int p = 0; p < point_count; ++p) {
    const double u = static_cast<double>(p) / point_count;
    double y = 7.0 - 1.5 * u + 0.8 * u * u;
    for (const Band& band : bands) {
      const double d = (p - band.centre) / band.width;
      y -= band.height / (1.0 + d * d);
    }
    y += ((next() % 2001) - 1000.0) / 100000.0;
    if (y < 1.05) y = 1.05 + (1.05 - y) / (8.0 + (1.05 - y));  // stays above 1
    if (y > 8.9) y = 8.9;
    v[p] = static_cast<std::int32_t>(y * 268435456.0);  // 2^28
  }
  return v;
}

void put_le16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put_float(std::string& s, std::size_t at, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::string spectrum_file(int job) {
  std::string s(256, '\0');
  s[0] = 0;     // flags
  s[1] = 0x4D;  // version
  put_le16(s, 2, static_cast<std::uint16_t>(YEXP));
  put_float(s, 4, static_cast<float>(point_count));
  put_float(s, 8, static_cast<float>(first_x));
  put_float(s, 12, static_cast<float>(x_at(point_count)));
  s[16] = 1;  // x unit
  s[17] = 0;  // y unit
  put_le16(s, 18, 2024);
  s[20] = 5; s[21] = 17; s[22] = 12; s[23] = 30;
  std::memcpy(&s[24], " 4.00   ", 8);
  std::string memo = "benchmark spectrum " + std::to_string(job);
  memo.resize(192, ' ');
  std::memcpy(&s[64], memo.data(), 192);
  for (std::int32_t v : spectrum_integers(job)) {
    const auto u = static_cast<std::uint32_t>(v);
    // High 16-bit half first, each half little-endian.
    s.push_back(static_cast<char>((u >> 16) & 0xFF));
    s.push_back(static_cast<char>((u >> 24) & 0xFF));
    s.push_back(static_cast<char>(u & 0xFF));
    s.push_back(static_cast<char>((u >> 8) & 0xFF));
  }
  return s;
}

std::string name(const char* prefix, int job, const char* ext) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%03d.%s", prefix, job, ext);
  return buf;
}

// Modes k, n and e in turn.
const char* mode_letter(int job) {
  static const char* const letters[] = {"k", "n", "e"};
  return letters[(job - 1) % 3];
}

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) {
    std::fprintf(stderr, "make_workload: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_workload FOLDER [JOBS]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const int jobs = argc == 3 ? std::atoi(argv[2]) : 200;
  if (jobs < 1 || jobs > 999) {
    std::fprintf(stderr, "make_workload: JOBS must be 1 to 999\n");
    return 2;
  }
  std::filesystem::create_directories(dir);
  const std::vector<Region> regions = layout();

  std::string reducer = std::to_string(jobs) + "\r\n";
  std::string restorer = std::to_string(jobs) + "\r\n";
  for (int job = 1; job <= jobs; ++job) {
    write_file(dir / name("S", job, "SPC"), spectrum_file(job));
    const std::string in = name("S", job, "SPC"), table = name("T", job, "TXT"),
                      out = name("R", job, "SPC");

    reducer += "benchmark job " + std::to_string(job) + "\r\n";
    reducer += "16384 points, 35 regions, mode " + std::string(mode_letter(job)) + "\r\n";
    reducer += "'" + in + "' '" + table + "'\r\n";
    reducer += std::string(mode_letter(job)) + "\r\n";
    reducer += "8192.0\r\n";
    reducer += std::to_string(region_count) + "\r\n";
    for (const Region& r : regions) {
      // Start and end on the kept points themselves, so each region's span
      // and count come out exactly as laid out.
      reducer += fixed(x_at(r.first), 1) + " " + fixed(x_at(r.last), 1) + " " +
                 std::to_string(r.step) + ".0\r\n";
    }

    restorer += " benchmark job " + std::to_string(job) + "\r\n";
    restorer += " restored from " + table + "\r\n";
    restorer += "'" + table + "' '" + out + "'\r\n";
    restorer += fixed(first_x, 1) + " 8192.0 0\r\n";
    restorer += std::string(mode_letter(job)) + "\r\n";
    restorer += std::to_string(region_count) + "\r\n";
    for (const Region& r : regions) {
      restorer += std::to_string(r.npts) + " " + std::to_string(r.step) + "\r\n";
    }
  }
  write_file(dir / "reducer.asc", reducer);
  write_file(dir / "restorer.asc", restorer);

  int kept = 0;
  for (const Region& r : regions) kept += r.npts;
  const Region& lastr = regions.back();
  std::printf("%d jobs: %d input points, %d kept values, %d restored points per job (last kept %d)\n",
              jobs, point_count, kept, lastr.last - lastr.step, lastr.last);
  return 0;
}
