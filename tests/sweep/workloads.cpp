/*
 * Builds the in-memory input files and control text that the fault sweep starts its runs from.
 * Small builders make spectra, reduced tables and restorer job lines out of formulas and fixed
 * numbers, and the workload functions combine them into named files. A restorer job's region list
 * feeds both its table and its control lines, so the two agree on counts and steps. The sweep
 * shortens a workload through the job count on the first line of its control file, so that line
 * must stay a bare number ended by CR LF.
 */
#include "tests/sweep/workloads.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "spectrum/runtime.h"
#include "tests/support/expected_output.h"
#include "tests/support/spectrum_files.h"

namespace fault_sweep {
namespace {

// A spectrum file of evenly spaced points from first_x down to last_x, the
// values y(x) coded with exponent 2 (every |y| below 2), truncated.
std::string spectrum_file(int points, float first_x, float last_x, const std::function<double(double)>& y) {
  spectra_test::SpectrumFile s;
  s.yexp = 2;
  s.firstx = first_x;
  s.lastx = last_x;
  s.resolution = " 4.00   ";
  // Needs at least two points. 700 points from 1699 to 1000 give 699 / 699 = 1 per step.
  const double spacing = (static_cast<double>(first_x) - last_x) / (points - 1);
  // Scaling by 2^30 turns 1.0 into 1073741824; a value of 2 or more would not fit the 32-bit
  // integer.
  for (int p = 0; p < points; ++p) s.v.push_back(static_cast<std::int32_t>(std::ldexp(y(first_x - p * spacing), 30)));
  return spectra_test::spectrum_file_bytes(s);
}

double band(double x, double centre, double width, double height) {
  const double d = (x - centre) / width;
  return height / (1.0 + d * d);
}

// One region of a restorer job: its count of kept values and step.
struct Region {
  int npts, step;
};

// A reduced table for the regions, with made-up values, in mode "k" (row
// exponent -4) or "n" (values times 10000, five digits).
std::string reduced_table(const std::vector<Region>& regions, bool mode_n, double x0, double spacing, int seed) {
  std::string t = (mode_n ? spectra_test::header_n : spectra_test::header_ke) + "\r\n";
  // Counts from 1 in full-resolution points, so position 1 lies at x0 itself.
  int position = 1;
  int k = seed;
  for (std::size_t r = 0; r < regions.size(); ++r) {
    const Region g = regions[r];
    // The gap between two regions is the new region's step. After {120, 2} the position is 239, so
    // {60, 4} starts at 243, where x is 1000 - 242 * 0.5 = 879.00.
    if (r > 0) position += g.step;
    // A row holds up to 17 values and starts with the x of its first one; 120 values take seven
    // full rows and one row of a single value.
    for (int first = 0; first < g.npts; first += 17) {
      char lead[64];
      std::snprintf(lead, sizeof lead, "%8.2f%3d", x0 - (position + first * g.step - 1) * spacing,
                    static_cast<int>(r) + 1);
      std::string row = lead;
      if (!mode_n) row += " -4";
      for (int i = first; i < g.npts && i < first + 17; ++i, ++k) {
        // Stays between 501 and 5899, so "%5d" always leaves a blank before the number. k runs on
        // across regions, so the pattern does not restart.
        const int v = 3000 + static_cast<int>(2500.0 * std::sin(k * 0.07)) + (k * 37) % 400;
        char field[16];
        std::snprintf(field, sizeof field, mode_n ? " %05d" : "%5d", v);
        row += field;
      }
      t += row + "\r\n";
    }
    position += (g.npts - 1) * g.step;
  }
  return t;
}

// Two title lines, the file names, the scale line, the mode and the region count, then one line
// per region. The scale 16384.0 with -1 means a spacing of 16384 / 16384 * 2^-1 = 0.5, which the
// tables must share.
std::vector<std::string> restorer_job(const std::string& table, const std::string& out, const char* mode,
                                      const std::vector<Region>& regions) {
  std::vector<std::string> lines = {" restored from " + table, " job writing " + out,
                                    "'" + table + "' '" + out + "'", "1000.0 16384.0 -1", mode,
                                    std::to_string(regions.size())};
  for (const Region& g : regions) lines.push_back(std::to_string(g.npts) + " " + std::to_string(g.step));
  return lines;
}

}  // namespace

std::string control_name(const Workload& w) {
  return w.program == Program::Reducer ? "reducer.asc" : "restorer.asc";
}

// std::stoi stops at the line end, so only the first line counts.
int job_count(const Workload& w) { return w.body ? 1 : std::stoi(w.files.at(control_name(w))); }

// The same workload with only its first jobs: the control file's first line
// holds the number of jobs.
Workload first_jobs(const Workload& w, int jobs) {
  Workload part = w;
  std::string& control = part.files[control_name(w)];
  // Only the count changes; the later jobs' lines stay behind it unread. Without a CR LF, substr
  // would throw.
  control = std::to_string(jobs) + control.substr(control.find("\r\n"));
  return part;
}

Workload reducer_jobs() {
  Workload w{"reducer, four jobs", Program::Reducer, {}, {"S1.SPC", "S2.SPC"}, {}};
  w.files["S1.SPC"] = spectrum_file(700, 1699.0f, 1000.0f, [](double x) {
    return 0.2 + band(x, 1500.0, 20.0, 0.9) + band(x, 1200.0, 5.0, 0.6) - 0.0001 * (x - 1000.0);
  });
  // The peaks add up to more than 2, but they lie far enough apart for the sum to stay below it.
  w.files["S2.SPC"] = spectrum_file(900, 3798.0f, 2000.0f, [](double x) {
    return 0.1 + band(x, 3300.0, 80.0, 0.5) + band(x, 2900.0, 10.0, 1.2) + band(x, 2350.0, 4.0, 0.3);
  });
  std::string old;
  // 8200 bytes, so a table written without cutting the file first would show the old tail.
  for (int i = 0; i < 200; ++i) old += "an older table, longer than the new one\r\n";
  w.files["T2.TXT"] = old;
  w.files["reducer.asc"] = spectra_test::lines({
      "4",
      "S1 in three regions",
      "mode k",
      "'S1.SPC' 'T1.TXT'",
      "k",
      "16384.0",
      "3",
      "1690 1450 4",
      "1450 1250 1",
      "1250 1010 8",
      "S2 in two regions",
      "mode n, after the first table in the same file",
      "'S2.SPC' 'T1.TXT'",
      "n",
      "16384.0",
      "2",
      "3790 3000 8",
      "3000 2010 16",
      "S1 again",
      "mode e, over an older table",
      "'S1.SPC' 'T2.TXT'",
      "e",
      "16384.0",
      "2",
      "1695 1300 2",
      "1300 1005 4",
      "S2 again",
      "mode k, four regions",
      "'S2.SPC' 'T3.TXT'",
      "k",
      "16384.0",
      "4",
      "3790 3500 4",
      "3500 3100 8",
      "3100 2800 2",
      "2800 2020 32",
  });
  return w;
}

Workload restorer_jobs() {
  const std::vector<Region> first = {{120, 2}, {60, 4}, {80, 1}};
  const std::vector<Region> second = {{150, 3}, {40, 2}};
  const std::vector<Region> third = {{90, 2}, {30, 8}};
  Workload w{"restorer, four jobs", Program::Restorer, {}, {"O1.SPC", "O2.SPC", "O3.SPC", "O4.SPC"}, {}};
  // The second table follows directly in the same file, so job 2 depends on job 1 having read
  // exactly its own regions.
  w.files["R1.TXT"] = reduced_table(first, false, 1000.0, 0.5, 0) + reduced_table(second, true, 1000.0, 0.5, 500);
  w.files["R2.TXT"] = reduced_table(third, false, 1000.0, 0.5, 900);
  w.files["O3.SPC"] = std::string(5000, '\x11');
  std::vector<std::string> control = {"4"};
  for (const auto& job : {restorer_job("R1.TXT", "O1.SPC", "k", first), restorer_job("R1.TXT", "O2.SPC", "n", second),
                          restorer_job("R2.TXT", "O3.SPC", "k", third), restorer_job("R1.TXT", "O4.SPC", "k", first)}) {
    control.insert(control.end(), job.begin(), job.end());
  }
  w.files["restorer.asc"] = spectra_test::lines(control);
  return w;
}

Workload read_then_written_over() {
  Workload w{"runtime, a file read and then written over", Program::Reducer, {{"F.BIN", "abcdef"}}, {}, {}};
  w.body = [](spectrum::Runtime& rt) {
    constexpr int unit = 10;
    rt.connect(unit, "F.BIN", spectrum::Kind::Stream);
    char two[2];
    rt.read_bytes(unit, two, sizeof two);
    // Lands at offset 2, after the "ab" just read, and the old "ef" is dropped: the file ends as
    // "abXY".
    rt.write_bytes(unit, "XY", 2);
    rt.close(unit);
    // Writes the stop line that the sweep requires of a clean run.
    rt.stop();
  };
  return w;
}

}  // namespace fault_sweep
