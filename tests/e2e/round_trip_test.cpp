// A spectrum reduced by the reducer and rebuilt by the restorer: every kept
// value comes back at its position, as the table coded it, and the gaps are
// filled.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/expected_output.h"
#include "tests/support/process.h"
#include "tests/support/spectrum_files.h"

using spectra_test::RunResult;
using spectra_test::TempDir;

namespace {

constexpr int points = 1001;  // x from 2000 down to 1000, one per cm-1

double input_value(int p) {
  // A baseline with a narrow and a broad band, held exactly by the file's exponent.
  const double x = 2001.0 - p;
  const double y = 0.2 + 0.0001 * (x - 1000.0) + 0.9 * std::exp(-std::pow((x - 1850.0) / 4.0, 2)) +
                   0.5 * std::exp(-std::pow((x - 1300.0) / 60.0, 2));
  return std::ldexp(std::round(std::ldexp(y, 20)), -20);
}

// The table's rows in order: each value decoded with its row's exponent.
struct Coded {
  double value;
  double unit;  // ten to the row exponent
};

std::vector<Coded> decode_table(const std::string& table) {
  std::vector<Coded> out;
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    double xrow;
    int xe, ye, coded;
    fields >> xrow >> xe >> ye;
    const double unit = std::pow(10.0, ye);
    while (fields >> coded) out.push_back({coded * unit, unit});
  }
  return out;
}

TEST(RoundTrip, KeptValuesComeBackAtTheirPositions) {
  TempDir dir;
  std::vector<double> y;
  for (int p = 1; p <= points; ++p) y.push_back(input_value(p));
  spectra_test::SpectrumFile in;
  in.yexp = 2;  // values below 2
  in.firstx = 2000.0f;
  in.lastx = 1000.0f;
  in.v = spectra_test::scaled_values(y, in.yexp);
  dir.write("in.spc", spectra_test::spectrum_file_bytes(in));

  // Three regions: every point, every fourth, every second. Their kept
  // positions: 1..301; 305, 309, .., 601; 603, 605, .., 997.
  dir.write("reducer.asc", spectra_test::crlf("1\ntitle one\ntitle two\n'in.spc' 'ir.txt'\nk\n16384.0\n3\n"
                                              "2000 1700 1\n0 1400 4\n0 1004 2\n"));
  RunResult reduced = spectra_test::run_program(REDUCER_PATH, {}, dir.path());
  ASSERT_EQ(reduced.status, 0) << reduced.err;

  dir.write("restorer.asc", spectra_test::crlf("1\n title one\n rebuilt\n'ir.txt' 'back.spc'\n2000.0 16384.0 0\nk\n3\n"
                                               "301 1\n75 4\n198 2\n"));
  RunResult restored = spectra_test::run_program(RESTORER_PATH, {}, dir.path());
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(restored.out, spectra_test::stop_line);

  const spectra_test::SpectrumFile back = spectra_test::parse_spectrum_file(dir.read("back.spc"));
  const std::vector<double> values = spectra_test::decoded_values(back);
  // The rebuilt spectrum ends at the last region's second-to-last kept value.
  ASSERT_EQ(values.size(), 995u);
  EXPECT_EQ(back.count, 995.0f);
  EXPECT_EQ(back.firstx, 2000.0f);
  EXPECT_EQ(back.lastx, 1006.0f);

  std::vector<int> kept;
  for (int p = 1; p <= 301; ++p) kept.push_back(p);
  for (int p = 305; p <= 601; p += 4) kept.push_back(p);
  for (int p = 603; p <= 997; p += 2) kept.push_back(p);
  const std::vector<Coded> coded = decode_table(dir.read("ir.txt"));
  ASSERT_EQ(coded.size(), kept.size());
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const int p = kept[k];
    // The table holds the input value to within half a unit of its row's coding.
    EXPECT_LE(std::fabs(coded[k].value - y[p - 1]), 0.5 * coded[k].unit + 1e-12) << "position " << p;
    if (p > 995) continue;
    // The restored spectrum holds the coded value at the same position.
    EXPECT_NEAR(values[p - 1], coded[k].value, 1e-6 * std::fabs(coded[k].value) + 1e-9) << "position " << p;
  }
  // Every gap is filled with a value between its neighbours' range, near the input.
  for (int p = 1; p <= 995; ++p) EXPECT_NEAR(values[p - 1], y[p - 1], 0.02) << "position " << p;
}

}  // namespace
