// The restorer end to end: control files and reduced tables in a temporary
// folder, the spectrum files it writes parsed byte by byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/expected_output.h"
#include "tests/support/process.h"
#include "tests/support/spectrum_files.h"

using spectra_test::crlf;
using spectra_test::header_ke;
using spectra_test::header_n;
using spectra_test::RunResult;
using spectra_test::stop_line;
using spectra_test::TempDir;

namespace {

RunResult run(const TempDir& dir) { return spectra_test::run_program(RESTORER_PATH, {}, dir.path(), "", true); }

// ---------------------------------------------------------------------------
// Control files and tables.

struct Job {
  std::string title1 = "restored spectrum";
  std::string title2 = "second title";
  std::string table = "T.TXT";
  std::string spectrum = "S.SPC";
  std::string axis = "1000.0 1.0 14";  // X0, XMANT, XEXP: spacing 1.0
  std::string mode = "k";
  std::vector<std::pair<int, int>> regions;  // NPTS, STEP
};

// The control file of the jobs, titles starting in column 2.
std::string control(const std::vector<Job>& jobs) {
  std::string s = std::to_string(jobs.size()) + "\n";
  for (const Job& j : jobs) {
    s += " " + j.title1 + "\n " + j.title2 + "\n";
    s += "'" + j.table + "' '" + j.spectrum + "'\n";
    s += j.axis + "\n" + j.mode + "\n" + std::to_string(j.regions.size()) + "\n";
    for (const auto& [npts, step] : j.regions)
      s += std::to_string(npts) + " " + std::to_string(step) + "\n";
  }
  return crlf(s);
}

std::string fixed(const char* format, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

// A row of modes "k" and "e": XROW, XE, the row exponent, the values.
std::string row_k(double xrow, int xe, int exponent, const std::vector<int>& values) {
  std::string s = fixed("%7.2f", xrow) + fixed(" %2.0f", xe) + fixed(" %2.0f", exponent);
  for (int v : values) s += fixed(" %4.0f", v);
  return s + "\n";
}

// A row of mode "n": XROW, XE, the values times 10000 in five digits.
std::string row_n(double xrow, int xe, const std::vector<int>& values) {
  std::string s = " " + fixed("%7.2f", xrow) + fixed(" %2.0f", xe);
  for (int v : values) s += fixed(" %05.0f", v);
  return s + "\n";
}

// ---------------------------------------------------------------------------
// Spectrum files.

// The exponent and value integers with which the values, rounded to single
// precision, are stored: the smallest YEXP with max |y| < 2^(YEXP − 1), and
// each value times 2^(32 − YEXP) cut toward zero.
std::pair<int, std::vector<std::int32_t>> coding(const std::vector<double>& values) {
  double big = 0;
  for (double v : values) big = std::max(big, std::fabs(static_cast<double>(static_cast<float>(v))));
  int yexp = 0;
  while (big >= std::ldexp(1.0, yexp - 1)) ++yexp;
  while (big < std::ldexp(1.0, yexp - 2)) --yexp;
  std::vector<std::int32_t> coded;
  for (double v : values)
    coded.push_back(static_cast<std::int32_t>(std::trunc(std::ldexp(static_cast<float>(v), 32 - yexp))));
  return {yexp, coded};
}

std::string memo_of(const std::string& title2) {
  std::string m = title2.substr(0, 76);
  return m + std::string(192 - m.size(), ' ');
}

void expect_spectrum(const TempDir& dir, const std::string& name, float firstx, float lastx,
                     const std::string& title2, const std::vector<double>& values) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(dir.exists(name));
  const std::string bytes = dir.read(name);
  ASSERT_EQ(bytes.size(), 256 + 4 * values.size());
  const spectra_test::SpectrumFile s = spectra_test::parse_spectrum_file(bytes);
  const auto [yexp, coded] = coding(values);
  EXPECT_EQ(s.yexp, yexp);
  EXPECT_EQ(s.count, static_cast<float>(values.size()));
  EXPECT_EQ(s.firstx, firstx);
  EXPECT_EQ(s.lastx, lastx);
  EXPECT_EQ(s.xunit, 1);
  EXPECT_EQ(s.yunit, 0);
  EXPECT_EQ(s.resolution, "  .00   ");
  EXPECT_EQ(s.memo, memo_of(title2));
  ASSERT_EQ(s.v.size(), coded.size());
  for (std::size_t i = 0; i < coded.size(); ++i)
    EXPECT_EQ(s.v[i], coded[i]) << "position " << i + 1;
}

// The cubic between p2 and p3 with the slopes (p3 − p1)/2 and (p4 − p2)/2.
// The tests' steps are powers of two, so every value is exact.
double hermite(double p1, double p2, double p3, double p4, double t) {
  const double m1 = (p3 - p1) / 2, m2 = (p4 - p2) / 2;
  const double a = 2 * p2 - 2 * p3 + m1 + m2, b = 3 * p3 - 3 * p2 - 2 * m1 - m2;
  return ((a * t + b) * t + m1) * t + p2;
}

// ---------------------------------------------------------------------------

TEST(Restorer, OneRegionEndsAtItsSecondToLastValue) {
  TempDir dir;
  Job job;
  job.regions = {{5, 4}};
  dir.write("restorer.asc", control({job}));
  dir.write("T.TXT", crlf(header_ke + "\n" + row_k(1000, 2, 0, {0, 8, 4, 12, 7})));
  const RunResult r = run(dir);
  EXPECT_EQ(r.out, stop_line);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // Kept values at 1, 5, 9, 13 and 17; 13 points, the last 12 spacings down.
  std::vector<double> expected = {0, 1.71875, 4.25, 6.65625, 8, 7.5625, 6, 4.4375, 4};
  for (double t : {0.25, 0.5, 0.75}) expected.push_back(hermite(8, 4, 12, 7, t));
  expected.push_back(12);
  expect_spectrum(dir, "S.SPC", 1000.0f, 988.0f, job.title2, expected);
}

// One job of two regions, NPTS 3 and 4, STEP 2 and 4, from x 100 with XMANT
// 16384 and XEXP -2: FIRST 1 and 9, LAST 5 and 21, PENULT 3 and 17.
TEST(Restorer, TwoRegionsWithARisingStep) {
  TempDir dir;
  Job job;
  job.title1 = "two regions";
  job.title2 = "rising step";
  job.axis = "100.0 16384.0 -2";  // spacing 0.25
  job.regions = {{3, 2}, {4, 4}};
  dir.write("restorer.asc", control({job}));
  dir.write("T.TXT", crlf(header_ke + "\n" + row_k(100, 1, 0, {2, 6, 4}) +
                          row_k(99, 2, 0, {8, 16, 12, 4})));
  const RunResult r = run(dir);
  EXPECT_EQ(r.out, stop_line);
  EXPECT_EQ(r.status, 0);
  // Kept values at 1, 3, 5 and 9, 13, 17, 21. The border segment (5 to 9,
  // step 4) is filled first; the last segment of region 1 (3 to 5) then reads
  // its value at 7.
  std::vector<double> y(22, 0);
  y[1] = 2, y[3] = 6, y[5] = 4, y[9] = 8, y[13] = 16, y[17] = 12, y[21] = 4;
  y[2] = hermite(2, 2, 6, 4, 0.5);
  for (int j = 1; j <= 3; ++j) {
    y[5 + j] = hermite(2, 4, 8, 16, j / 4.0);
    y[9 + j] = hermite(4, 8, 16, 12, j / 4.0);
    y[13 + j] = hermite(8, 16, 12, 4, j / 4.0);
  }
  y[4] = hermite(2, 6, 4, y[7], 0.5);
  expect_spectrum(dir, "S.SPC", 100.0f, 96.0f, job.title2, std::vector<double>(y.begin() + 1, y.begin() + 18));
}

TEST(Restorer, NoJobs) {
  TempDir dir;
  dir.write("restorer.asc", crlf("0\n"));
  const RunResult r = run(dir);
  EXPECT_EQ(r.out, stop_line);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(Restorer, ModesAndRowExponents) {
  struct Case {
    const char* name;
    std::string mode;
    std::string table;
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      {"mode n", "n", header_n + "\n" + row_n(1000, 0, {123, 5000, 99999}), {0.0123, 0.5}},
      {"mode k, exponent -3", "k", header_ke + "\n" + row_k(1000, 0, -3, {123, 9999, 1}), {0.123, 9.999}},
      {"mode e, exponent 1", "e", header_ke + "\n" + row_k(1000, 0, 1, {5, -12, 1}), {50, -120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Job job;
    job.mode = c.mode;
    job.regions = {{3, 1}};
    dir.write("restorer.asc", control({job}));
    dir.write("T.TXT", crlf(c.table));
    const RunResult r = run(dir);
    EXPECT_EQ(r.status, 0) << r.err;
    expect_spectrum(dir, "S.SPC", 1000.0f, 999.0f, job.title2, c.expected);
  }
}

TEST(Restorer, ModeAndNullValuesCarryOver) {
  TempDir dir;
  // Job 2's upper-case letter keeps mode n from job 1. In job 3 the second
  // row leaves its exponent unset (the first row's -1 stays) and its second
  // value unset (the first row's 5000 stays).
  Job one, two, three;
  one.mode = "n";
  one.regions = {{3, 1}};
  one.table = "N1.TXT";
  one.spectrum = "S1.SPC";
  two.mode = "K";
  two.regions = {{18, 1}};
  two.table = "N2.TXT";
  two.spectrum = "S2.SPC";
  three.mode = "k";
  three.regions = {{20, 1}};
  three.table = "K3.TXT";
  three.spectrum = "S3.SPC";
  dir.write("restorer.asc", control({one, two, three}));
  dir.write("N1.TXT", crlf(header_n + "\n" + row_n(1000, 0, {10000, 20000, 1})));
  std::vector<int> seventeen(17, 5000);
  dir.write("N2.TXT", crlf(header_n + "\n" + row_n(1000, 0, seventeen) + row_n(983, 0, {7000})));
  std::string row1 = row_k(1000, 0, -1, seventeen);
  dir.write("K3.TXT", crlf(header_ke + "\n" + row1 + "983.00 0,,40,,3\n"));
  const RunResult r = run(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  expect_spectrum(dir, "S1.SPC", 1000.0f, 999.0f, one.title2, {1.0, 2.0});
  expect_spectrum(dir, "S2.SPC", 1000.0f, 984.0f, two.title2, std::vector<double>(17, 0.5));
  std::vector<double> three_values(17, 500.0);
  three_values.push_back(4.0);    // position 18: 40 × 10^-1
  three_values.push_back(500.0);  // position 19: 5000 × 10^-1
  expect_spectrum(dir, "S3.SPC", 1000.0f, 982.0f, three.title2, three_values);
}

TEST(Restorer, RowsOverSeveralLinesAndTrailingNumbers) {
  TempDir dir;
  Job job;
  job.regions = {{4, 1}};
  dir.write("restorer.asc", control({job}));
  // The row goes on over a line end; numbers after its last value are not read.
  dir.write("T.TXT", crlf(header_ke + "\n1000.00  0  0  1  2\n 3  4  5  6\n"));
  const RunResult r = run(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  expect_spectrum(dir, "S.SPC", 1000.0f, 998.0f, job.title2, {1, 2, 3});
}

TEST(Restorer, MemoIsTheSecondTitle) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ABC", "ABC"},
      {"", ""},
      {std::string(90, 'x'), std::string(76, 'x')},
  };
  for (const auto& [title, memo] : cases) {
    SCOPED_TRACE(title);
    TempDir dir;
    Job job;
    job.title2 = title;
    job.regions = {{3, 1}};
    dir.write("restorer.asc", control({job}));
    dir.write("T.TXT", crlf(header_ke + "\n" + row_k(1000, 0, 0, {1, 2, 3})));
    const RunResult r = run(dir);
    EXPECT_EQ(r.status, 0) << r.err;
    expect_spectrum(dir, "S.SPC", 1000.0f, 999.0f, memo, {1, 2});
  }
}

TEST(Restorer, ConsecutiveJobsReadOneTableFileInTurn) {
  TempDir dir;
  std::vector<Job> jobs(3);
  for (int k = 0; k < 3; ++k) {
    jobs[k].regions = {{3, 1}};
    jobs[k].spectrum = "S" + std::to_string(k + 1) + ".SPC";
    jobs[k].title2 = "job " + std::to_string(k + 1);
  }
  dir.write("restorer.asc", control(jobs));
  std::string table;
  for (int k = 1; k <= 3; ++k) table += header_ke + "\n" + row_k(1000, 0, 0, {k, 10 * k, 100 * k});
  dir.write("T.TXT", crlf(table));
  const RunResult r = run(dir);
  EXPECT_EQ(r.out, stop_line);
  EXPECT_EQ(r.status, 0) << r.err;
  for (int k = 1; k <= 3; ++k)
    expect_spectrum(dir, jobs[k - 1].spectrum, 1000.0f, 999.0f, jobs[k - 1].title2,
                    {1.0 * k, 10.0 * k});
}

TEST(Restorer, TableNamedAgainAfterAnotherIsReadFromItsStart) {
  TempDir dir;
  std::vector<Job> jobs(3);
  const char* tables[] = {"A.TXT", "B.TXT", "A.TXT"};
  for (int k = 0; k < 3; ++k) {
    jobs[k].regions = {{3, 1}};
    jobs[k].table = tables[k];
    jobs[k].spectrum = "S" + std::to_string(k + 1) + ".SPC";
  }
  dir.write("restorer.asc", control(jobs));
  dir.write("A.TXT", crlf(header_ke + "\n" + row_k(1000, 0, 0, {1, 2, 3}) + header_ke + "\n" +
                          row_k(1000, 0, 0, {7, 8, 9})));
  dir.write("B.TXT", crlf(header_ke + "\n" + row_k(1000, 0, 0, {4, 5, 6})));
  const RunResult r = run(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  expect_spectrum(dir, "S1.SPC", 1000.0f, 999.0f, jobs[0].title2, {1, 2});
  expect_spectrum(dir, "S2.SPC", 1000.0f, 999.0f, jobs[1].title2, {4, 5});
  expect_spectrum(dir, "S3.SPC", 1000.0f, 999.0f, jobs[2].title2, {1, 2});
}

TEST(Restorer, WorkArrayCarriesOverIntoAShortRegionAfterACoarserOne) {
  TempDir dir;
  // Job 1 keeps 30 values at positions 1 .. 30. Job 2's region 1 (1, 9, 17,
  // step 8) has its last segment filled from position 25, which job 2 never
  // writes: it still holds job 1's value.
  Job one, two;
  one.regions = {{30, 1}};
  one.table = "T1.TXT";
  one.spectrum = "S1.SPC";
  two.regions = {{3, 8}, {4, 1}};
  two.table = "T2.TXT";
  two.spectrum = "S2.SPC";
  dir.write("restorer.asc", control({one, two}));
  std::vector<int> first(17), second(13);
  for (int p = 1; p <= 30; ++p) (p <= 17 ? first[p - 1] : second[p - 18]) = p == 25 ? 40 : 1;
  dir.write("T1.TXT", crlf(header_ke + "\n" + row_k(1000, 0, 0, first) + row_k(983, 0, 0, second)));
  dir.write("T2.TXT", crlf(header_ke + "\n" + row_k(1000, 3, 0, {0, 16, 8}) + row_k(983, 0, 0, {5, 6, 7, 8})));
  const RunResult r = run(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<double> y = {0};
  for (int j = 1; j <= 7; ++j) y.push_back(hermite(0, 0, 16, 8, j / 8.0));
  y.push_back(16);
  for (int j = 1; j <= 7; ++j) y.push_back(hermite(0, 16, 8, 40, j / 8.0));
  for (double v : {8, 5, 6, 7}) y.push_back(v);
  expect_spectrum(dir, "S2.SPC", 1000.0f, 981.0f, two.title2, y);
}

// Two jobs: the first restores T1.TXT (three values, one region of step 1)
// into S1.SPC; the second restores table2, read with regions2, into S2.SPC.
// Returns the first job, whose spectrum a failure of the second leaves whole.
Job two_jobs_after_a_complete_one(TempDir& dir, const std::vector<std::pair<int, int>>& regions2,
                                  const std::string& table2) {
  Job one, two;
  one.regions = {{3, 1}};
  two.regions = regions2;
  one.table = "T1.TXT";
  one.spectrum = "S1.SPC";
  two.table = "T2.TXT";
  two.spectrum = "S2.SPC";
  dir.write("restorer.asc", control({one, two}));
  dir.write("T1.TXT", crlf(header_ke + "\n" + row_k(1000, 0, 0, {1, 2, 3})));
  dir.write("T2.TXT", crlf(table2));
  return one;
}

// A failure in a later job leaves the earlier jobs' spectrum files as written.
struct FailureCase {
  const char* name;
  std::string table2;  // the second job's table
  std::string report;  // the start of the report on standard error
};

TEST(Restorer, UnreadableTablesEndTheRun) {
  const std::vector<FailureCase> cases = {
      {"asterisks", header_ke + "\n" + row_k(1000, 0, 0, {1}) + " ****  2\n",
       "\r\nrun-time error F6502: READ(T2.TXT)\r\n"},
      {"short table", header_ke + "\n" + row_k(1000, 0, 0, {1, 2}), "\r\nrun-time error F6501: READ(T2.TXT)\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Job one = two_jobs_after_a_complete_one(dir, {{3, 1}}, c.table2);
    const RunResult r = run(dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, c.report.size()), c.report) << r.err;
    expect_spectrum(dir, "S1.SPC", 1000.0f, 999.0f, one.title2, {1, 2});
    EXPECT_FALSE(dir.exists("S2.SPC"));
  }
}

// A value beyond the range of its precision ends the run with the overflow
// report at the value itself: one beyond the double range as its row is
// stored (before the next row is read, whose end of file would be another
// report), one beyond single precision as the spectrum is made (before its
// file is opened). The first job's spectrum is complete either way.
TEST(Restorer, ValuesBeyondTheirPrecisionEndTheRunWithTheOverflowReport) {
  const std::string overflow = "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> regions;
    std::string table2;
  };
  const std::vector<Case> cases = {
      {"beyond double, the last value of a row before the end of the table", {{20, 1}},
       header_ke + "\n" + row_k(1000, 0, 308, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 9999})},
      {"beyond single precision", {{3, 1}}, header_ke + "\n" + row_k(1000, 0, 39, {1, 9999, 3})},
      // Positions 1 .. 19 are narrowed, the first sixteen eight at a time.
      {"beyond single precision among values narrowed eight at a time", {{20, 1}},
       header_ke + "\n" + row_k(1000, 0, 35, {1, 2, 3, 4, 9999, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) +
           row_k(983, 0, 35, {18, 19, 20})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Job one = two_jobs_after_a_complete_one(dir, c.regions, c.table2);
    const RunResult r = run(dir);
    EXPECT_EQ(r.status, 132);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, overflow);
    expect_spectrum(dir, "S1.SPC", 1000.0f, 999.0f, one.title2, {1, 2});
    EXPECT_FALSE(dir.exists("S2.SPC"));
  }
}

TEST(Restorer, AFileOpenOnAnotherUnitCannotBeOpenedAgain) {
  struct Case {
    const char* name;
    std::string table, spectrum;
    std::string out, err;
    int status;
  };
  const std::vector<Case> cases = {
      // Unit 9 still holds the table when the spectrum file is opened.
      {"the spectrum file named like the table", "T.TXT", "t.txt", "ERROR OPENING SPECTRUM FILE IN SCWRITE\r\n", "", 1},
      {"the spectrum file named like the control file", "T.TXT", "restorer.asc",
       "ERROR OPENING SPECTRUM FILE IN SCWRITE\r\n", "", 1},
      {"the table named like the control file", "RESTORER.ASC", "S.SPC", "",
       spectra_test::io_report("F6413", "OPEN", "RESTORER.ASC", "file already connected to another unit"), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Job job;
    job.table = c.table;
    job.spectrum = c.spectrum;
    job.regions = {{3, 1}};
    const std::string control_file = control({job});
    const std::string table = crlf(header_ke + "\n" + row_k(1000, 0, 0, {1, 2, 3}));
    dir.write("restorer.asc", control_file);
    dir.write("T.TXT", table);
    const RunResult r = run(dir);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(dir.read("restorer.asc"), control_file);
    EXPECT_EQ(dir.read("T.TXT"), table);
    EXPECT_FALSE(dir.exists("S.SPC"));
  }
}

// A job whose values are all zero cannot be stored: SCWRITE's stop ends the
// run as a failure, the file keeping the two bytes written before the test,
// and the later job is not run.
TEST(Restorer, AllZeroSpectrumEndsTheRun) {
  TempDir dir;
  Job one, two, three;
  one.regions = two.regions = three.regions = {{3, 1}};
  one.table = "T1.TXT", one.spectrum = "S1.SPC";
  two.table = "T2.TXT", two.spectrum = "S2.SPC";
  three.table = "T1.TXT", three.spectrum = "S3.SPC";
  dir.write("restorer.asc", control({one, two, three}));
  dir.write("T1.TXT", crlf(header_ke + "\n" + row_k(1000, 0, 0, {1, 2, 3})));
  dir.write("T2.TXT", crlf(header_ke + "\n" + row_k(1000, 0, 0, {0, 0, 0})));
  dir.write("S2.SPC", "an older and longer file");
  const RunResult r = run(dir);
  EXPECT_EQ(r.out, "NO VALUE GT ZERO\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
  expect_spectrum(dir, "S1.SPC", 1000.0f, 999.0f, one.title2, {1, 2});
  EXPECT_EQ(dir.read("S2.SPC"), std::string("\x00\x4D", 2));
  EXPECT_FALSE(dir.exists("S3.SPC"));
}

struct RefusalCase {
  const char* name;
  std::vector<std::pair<int, int>> regions;
  std::string reason;
};

TEST(Restorer, JobsBeyondTheArraysAreRefusedBeforeTheirTable) {
  const std::vector<RefusalCase> cases = {
      {"no region", {}, "RESTORER: JOB 2, 0 REGIONS, AT LEAST 1 NEEDED"},
      {"36 regions", std::vector<std::pair<int, int>>(36, {3, 1}),
       "RESTORER: JOB 2, 36 REGIONS, AT MOST 35 ALLOWED"},
      {"one value", {{1, 4}}, "RESTORER: JOB 2, REGION 1 HAS NPTS 1, AT LEAST 2 NEEDED"},
      {"step zero", {{3, 2}, {3, 0}}, "RESTORER: JOB 2, REGION 2 HAS STEP 0, AT LEAST 1 NEEDED"},
      {"two values before a second region", {{2, 4}, {3, 2}},
       "RESTORER: JOB 2, REGION 1 HAS NPTS 2, AT LEAST 3 NEEDED BEFORE A SECOND REGION"},
      {"too many rows", {{16576, 1}}, "RESTORER: JOB 2, REGION 1 NEEDS 976 TABLE ROWS, AT MOST 975 ALLOWED"},
      {"beyond the capacity", {{3, 2}, {3399, 5}},
       "RESTORER: JOB 2, REGION 2 ENDS AT POSITION 17000, BEYOND 16384"},
      {"huge step", {{3, 2147483647}}, "RESTORER: JOB 2, REGION 1 ENDS AT POSITION 4294967295, BEYOND 16384"},
      {"border before position 1", {{3, 1}, {2, 3}},
       "RESTORER: JOB 2, BORDER 2 NEEDS POSITION 0, BEFORE POSITION 1"},
      {"border beyond the capacity", {{3, 8000}, {4, 1}},
       "RESTORER: JOB 2, BORDER 2 NEEDS POSITION 24001, BEYOND 16384"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Job one, two;
    one.regions = {{3, 1}};
    one.table = "T1.TXT";
    one.spectrum = "S1.SPC";
    two.regions = c.regions;
    two.table = "NEW.TXT";
    two.spectrum = "S2.SPC";
    // Region lines after a refused region count are never read.
    dir.write("restorer.asc", control({one, two}));
    dir.write("T1.TXT", crlf(header_ke + "\n" + row_k(1000, 0, 0, {1, 2, 3})));
    const RunResult r = run(dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "\r\n" + c.reason + "\r\n");
    expect_spectrum(dir, "S1.SPC", 1000.0f, 999.0f, one.title2, {1, 2});
    EXPECT_FALSE(dir.exists("NEW.TXT"));  // its table was never connected
    EXPECT_FALSE(dir.exists("S2.SPC"));
  }
}

TEST(Restorer, JobAtTheCapacity) {
  TempDir dir;
  Job job;
  job.regions = {{16384, 1}};
  dir.write("restorer.asc", control({job}));
  std::string table = header_ke + "\n";
  std::vector<double> expected;
  for (int r = 0; r < 964; ++r) {
    std::vector<int> values;
    for (int i = 0; i < 17 && 17 * r + i < 16384; ++i) values.push_back((17 * r + i) % 1000 + 1);
    table += row_k(1000 - 17 * r, 0, 0, values);
    for (int v : values) expected.push_back(v);
  }
  dir.write("T.TXT", crlf(table));
  const RunResult r = run(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  expected.pop_back();  // the last kept value is not written
  expect_spectrum(dir, "S.SPC", 1000.0f, 1000.0f - 16382.0f, job.title2, expected);
}

// ---------------------------------------------------------------------------
// Runs that end otherwise, or take their names from elsewhere.

// A spectrum file that the run must leave.
struct Written {
  std::string name;
  float firstx, lastx;
  std::string title2;
  std::vector<double> values;
};

struct RunCase {
  const char* name;
  std::optional<std::string> control;  // nullopt: no control file
  std::map<std::string, std::string> tables;
  std::vector<std::string> args;  // the command line
  std::string input;              // standard input
  std::string out, err;
  int status;
  std::vector<Written> spectra;
  spectra_test::ExpectedFiles files;
};

void check_run(const RunCase& c) {
  SCOPED_TRACE(c.name);
  TempDir dir;
  if (c.control) dir.write("restorer.asc", *c.control);
  for (const auto& [name, bytes] : c.tables) dir.write(name, bytes);
  const RunResult r = spectra_test::run_program(RESTORER_PATH, c.args, dir.path(), c.input);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  for (const Written& w : c.spectra) expect_spectrum(dir, w.name, w.firstx, w.lastx, w.title2, w.values);
  spectra_test::expect_files(dir, c.files);
}

// A job of one region of three values, step 1, from table to spectrum.
Job small_job(const std::string& table, const std::string& spectrum) {
  Job j;
  j.table = table;
  j.spectrum = spectrum;
  j.regions = {{3, 1}};
  return j;
}

// Its tables: the values 1, 2, 3 and 4, 5, 6, of which the first two are written.
const std::string table_123 = crlf(header_ke + "\n" + row_k(1000, 0, 0, {1, 2, 3}));
const std::string table_456 = crlf(header_ke + "\n" + row_k(1000, 0, 0, {4, 5, 6}));

Written written_12(const std::string& name) { return {name, 1000.0f, 999.0f, "second title", {1, 2}}; }
Written written_45(const std::string& name) { return {name, 1000.0f, 999.0f, "second title", {4, 5}}; }

// The text with the last occurrence of from replaced by to.
std::string replaced_last(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.rfind(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(Restorer, AMissingControlFileIsCreatedEmptyAndEndsTheRunAtItsFirstRead) {
  check_run({"no restorer.asc", std::nullopt, {{"T1.TXT", table_123}}, {}, "", "",
             spectra_test::io_report("F6501", "READ", "restorer.asc", "end of file encountered"), 1, {},
             {{"restorer.asc", ""}, {"S1.SPC", std::nullopt}}});
}

// Blank names come from the command-line arguments in the order the files
// are opened, the table before the spectrum file, each argument once in the
// run; with no argument left, from the question on the console.
TEST(Restorer, BlankNamesFromTheArgumentsThenTheQuestion) {
  const std::string blank = control({small_job(" ", " ")});
  const std::string asked_table = spectra_test::name_question("9");
  const std::string asked_spectrum = spectra_test::name_question("15");  // SCWRITE's unit
  const std::vector<RunCase> cases = {
      {"both names from the arguments", blank, {{"T1.TXT", table_123}}, {"T1.TXT", "S1.SPC"}, "", stop_line, "", 0,
       {written_12("S1.SPC")}, {{"T1.TXT", table_123}}},
      {"the arguments go on from job to job", control({small_job(" ", " "), small_job("T2.TXT", " ")}),
       {{"T1.TXT", table_123}, {"T2.TXT", table_456}}, {"T1.TXT", "S1.SPC", "S2.SPC"}, "", stop_line, "", 0,
       {written_12("S1.SPC"), written_45("S2.SPC")}, {}},
      {"both names asked", blank, {{"T1.TXT", table_123}}, {}, "T1.TXT\r\nS1.SPC\r\n",
       asked_table + asked_spectrum + stop_line, "", 0, {written_12("S1.SPC")}, {}},
      {"the table from the argument, the spectrum file asked", blank, {{"T1.TXT", table_123}}, {"T1.TXT"},
       " S1.SPC\n", asked_spectrum + stop_line, "", 0, {written_12("S1.SPC")}, {}},
      {"a blank answer is asked again", blank, {{"T1.TXT", table_123}}, {}, "\n \nT1.TXT\n\nS1.SPC\n",
       asked_table + asked_table + asked_table + asked_spectrum + asked_spectrum + stop_line, "", 0,
       {written_12("S1.SPC")}, {}},
      {"standard input ends before the table's name", blank, {{"T1.TXT", table_123}}, {}, "", asked_table,
       spectra_test::io_report("F6501", "OPEN", "", "end of file encountered"), 1, {}, {{"T1.TXT", table_123}}},
      // SCWRITE's open, which hands its failures back, is refused.
      {"standard input ends before the spectrum file's name", blank, {{"T1.TXT", table_123}}, {"T1.TXT"}, "",
       asked_spectrum + "ERROR OPENING SPECTRUM FILE IN SCWRITE\r\n", "", 1, {}, {{"T1.TXT", table_123}}},
  };
  for (const RunCase& c : cases) check_run(c);
}

// A control line or a table item that cannot be read as its kind, or a
// control file that ends inside a job, ends the run with the read's report;
// the spectrum files of the jobs before stay as written.
TEST(Restorer, MalformedLinesEndTheRun) {
  const std::string two_jobs = control({small_job("T1.TXT", "S1.SPC"), small_job("T2.TXT", "S2.SPC")});
  const std::map<std::string, std::string> tables = {{"T1.TXT", table_123}, {"T2.TXT", table_456}};
  auto report = [](const std::string& code, const std::string& name, const std::string& text) {
    return spectra_test::io_report(code, "READ", name, text);
  };
  const std::vector<RunCase> cases = {
      {"a name without apostrophes", replaced_last(two_jobs, "'T2.TXT'", "T2.TXT"), tables, {}, "", "",
       report("F6505", "restorer.asc", "text value without apostrophes"), 1, {written_12("S1.SPC")},
       {{"S2.SPC", std::nullopt}}},
      {"a decimal point in NJOB", "2.0" + two_jobs.substr(1), tables, {}, "", "",
       report("F6101", "restorer.asc", "invalid integer"), 1, {}, {{"S1.SPC", std::nullopt}}},
      {"a decimal point in NREG", replaced_last(two_jobs, "k\r\n1\r\n", "k\r\n1.\r\n"), tables, {}, "", "",
       report("F6101", "restorer.asc", "invalid integer"), 1, {written_12("S1.SPC")}, {{"S2.SPC", std::nullopt}}},
      {"the end of the file before the job's region line", replaced_last(two_jobs, "3 1\r\n", ""), tables, {}, "",
       "", report("F6501", "restorer.asc", "end of file encountered"), 1, {written_12("S1.SPC")},
       {{"S2.SPC", std::nullopt}}},
      {"a decimal point in a table row's XE", two_jobs,
       {{"T1.TXT", table_123}, {"T2.TXT", crlf(header_ke + "\n1000.00 0.5 0 4 5 6\n")}}, {}, "", "",
       report("F6101", "T2.TXT", "invalid integer"), 1, {written_12("S1.SPC")}, {{"S2.SPC", std::nullopt}}},
  };
  for (const RunCase& c : cases) check_run(c);
}

// Arithmetic beyond the range of double precision ends the run with its
// report; the spectrum files of the jobs before stay as written.
TEST(Restorer, ArithmeticFailuresEndTheRun) {
  const std::string pow_overflow = spectra_test::math_report("M6203", "pow: OVERFLOW error");
  Job fill = small_job("T2.TXT", "S2.SPC");
  fill.regions = {{3, 2}};
  Job far = small_job("NEW.TXT", "S2.SPC");
  far.axis = "1000.0 1.0 2000";
  const std::vector<RunCase> cases = {
      // Kept values 9.999e307, -9.999e307, 9.999e307 at 1, 3 and 5: the
      // first segment's coefficient a, 3 × 9.999e307, overflows when stored.
      {"an overflow while filling", control({small_job("T1.TXT", "S1.SPC"), fill}),
       {{"T1.TXT", table_123}, {"T2.TXT", crlf(header_ke + "\n" + row_k(1000, 1, 304, {9999, -9999, 9999}))}}, {},
       "", "", spectra_test::fp_overflow_report, 132, {written_12("S1.SPC")}, {{"S2.SPC", std::nullopt}}},
      // The spacing is formed before the table is connected.
      {"a huge XEXP: 2 to the power 2000", control({small_job("T1.TXT", "S1.SPC"), far}), {{"T1.TXT", table_123}},
       {}, "", "", pow_overflow, 1, {written_12("S1.SPC")}, {{"NEW.TXT", std::nullopt}, {"S2.SPC", std::nullopt}}},
      {"a huge row exponent: 10 to the power 400",
       control({small_job("T1.TXT", "S1.SPC"), small_job("T2.TXT", "S2.SPC")}),
       {{"T1.TXT", table_123}, {"T2.TXT", crlf(header_ke + "\n" + row_k(1000, 0, 400, {4, 5, 6}))}}, {}, "", "",
       pow_overflow, 1, {written_12("S1.SPC")}, {{"S2.SPC", std::nullopt}}},
  };
  for (const RunCase& c : cases) check_run(c);
}

}  // namespace
