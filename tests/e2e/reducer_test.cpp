// The reducer as a user runs it: a control file and spectrum files in a
// working directory, the reduced tables, the console output and the exit
// status, byte for byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/expected_output.h"
#include "tests/support/process.h"
#include "tests/support/spectrum_files.h"

namespace {

using spectra_test::lines;
using spectra_test::RunResult;
using spectra_test::stop_line;
using spectra_test::TempDir;

const std::string table_header_ke = lines({spectra_test::header_ke});
const std::string table_header_n = lines({spectra_test::header_n});
const std::string impossible_reduction_end = " reduction is impossible. cannot create points\r\n" + stop_line + "\r\n";

// One job block of "reducer.asc".
struct Job {
  std::string in = "in.spc";
  std::string out = "out.txt";
  std::string mode = "k";
  std::string xmant = "16384";
  std::vector<std::string> regions;  // one line each
  std::string nreg;                  // empty: the number of region lines
};

std::string control(const std::vector<Job>& jobs, const std::string& njob = "") {
  std::vector<std::string> ls{njob.empty() ? std::to_string(jobs.size()) : njob};
  for (const Job& j : jobs) {
    ls.push_back("first title of the job");
    ls.push_back("second title");
    ls.push_back("'" + j.in + "' '" + j.out + "'");
    ls.push_back(j.mode);
    ls.push_back(j.xmant);
    ls.push_back(j.nreg.empty() ? std::to_string(j.regions.size()) : j.nreg);
    for (const auto& r : j.regions) ls.push_back(r);
  }
  return lines(ls);
}

// A spectrum file of the value integers v, from x first down to x last.
struct Spectrum {
  std::int16_t yexp;
  float firstx, lastx;
  std::vector<std::int32_t> v;
};

std::string spectrum_bytes(const Spectrum& s) {
  spectra_test::SpectrumFile file;
  file.yexp = s.yexp;
  file.firstx = s.firstx;
  file.lastx = s.lastx;
  file.v = s.v;
  return spectra_test::spectrum_file_bytes(file);
}

// 101 points from 1100 down to 1000, each value equal to its position.
std::string positions_spectrum() {
  std::vector<double> v;
  for (int p = 1; p <= 101; ++p) v.push_back(p);
  return spectrum_bytes({8, 1100.0f, 1000.0f, spectra_test::scaled_values(v, 8)});
}

// 41 points from 1200 down to 1180 (spacing 0.5): at the odd positions the
// single-precision numbers nearest to twenty values from 0.1234 up to 1.8765
// and down to 0.0078, 1.9 between them. One region of factor 2 with XMANT
// 8192 (STEP 2) keeps exactly the twenty: a row of 17 with maximum 1.8765
// (exponent -3) and a row of 3 with maximum 0.0456 (exponent -5). In mode
// "n" the six that lie slightly below their decimal values come out one
// unit lower.
std::string twenty_values_spectrum() {
  const std::vector<double> kept = {0.1234f, 0.2468f, 0.5f,    0.7f,    0.9512f, 1.2345f, 1.5f,
                                    1.8765f, 1.6543f, 1.3579f, 1.0f,    0.8642f, 0.6f,    0.4321f,
                                    0.3f,    0.2f,    0.15f,   0.0456f, 0.0123f, 0.0078f};
  std::vector<double> v;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    v.push_back(kept[k]);
    v.push_back(1.9f);
  }
  v.push_back(1.9f);
  return spectrum_bytes({2, 1200.0f, 1180.0f, spectra_test::scaled_values(v, 2)});
}

const std::vector<std::string> two_regions = {"1095 1062 2", "1060 1012 4"};

// The positions spectrum thinned by two_regions: region 1 (from 1095 to
// 1062, factor 2, STEP 2) keeps the 18 values 6, 8, ..., 40, its end moving
// to 1061; region 2 starts one step of its own, 4, after it, at 1057, and
// keeps the 12 values 44, 48, ..., 88. In modes "k" and "e":
const std::string two_regions_table_k =
    table_header_ke +
    lines({"1095.00  1 -2  600  800 1000 1200 1400 1600 1800 2000 2200 2400 2600 2800 3000 3200 3400 3600 3800",
           "1061.00  1 -2 4000",
           "1057.00  2 -2 4400 4800 5200 5600 6000 6400 6800 7200 7600 8000 8400 8800"});

// The same in mode "n": every value of 10 or more shows five asterisks.
std::string two_regions_table_n() {
  std::string row1 = " 1095.00  1 60000 80000";
  for (int k = 0; k < 15; ++k) row1 += " *****";
  std::string row3 = " 1057.00  2";
  for (int k = 0; k < 12; ++k) row3 += " *****";
  return table_header_n + lines({row1, " 1061.00  1 *****", row3});
}

std::string region1_rows() {
  return lines({"1095.00  1 -2  600  800 1000 1200 1400 1600 1800 2000 2200 2400 2600 2800 3000 3200 3400 3600 3800",
                "1061.00  1 -2 4000"});
}

void expect_plain_stop(const RunResult& r) {
  EXPECT_EQ(r.out, stop_line);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

RunResult run_reducer(const TempDir& dir) { return spectra_test::run_program(REDUCER_PATH, {}, dir.path()); }

TEST(Reducer, TwoRegionsInEveryMode) {
  struct Case {
    std::string mode;
    std::string table;
  };
  const std::vector<Case> cases = {
      {"k", two_regions_table_k}, {"e", two_regions_table_k}, {"n", two_regions_table_n()}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + c.mode);
    TempDir dir;
    dir.write("in.spc", positions_spectrum());
    Job job;
    job.mode = c.mode;
    job.regions = two_regions;
    dir.write("reducer.asc", control({job}));
    const RunResult r = run_reducer(dir);
    expect_plain_stop(r);
    EXPECT_EQ(dir.read("out.txt"), c.table);
  }
}

TEST(Reducer, TwentyValuesInBothCodings) {
  struct Case {
    std::string mode;
    std::string table;
  };
  const std::vector<Case> cases = {
      {"k", table_header_ke + lines({"1200.00  1 -3  123  247  500  700  951 1235 1500 1877 1654 1358 1000  864  600  432  300  200  150",
                               "1183.00  1 -5 4560 1230  780"})},
      {"n", table_header_n + lines({" 1200.00  1 01234 02468 05000 06999 09512 12345 15000 18765 16542 13579 10000 08641 06000 04320 03000 02000 01500",
                              " 1183.00  1 00456 00122 00077"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + c.mode);
    TempDir dir;
    dir.write("in.spc", twenty_values_spectrum());
    Job job;
    job.mode = c.mode;
    job.xmant = "8192";
    job.regions = {"1200 1181 2"};
    dir.write("reducer.asc", control({job}));
    const RunResult r = run_reducer(dir);
    expect_plain_stop(r);
    EXPECT_EQ(dir.read("out.txt"), c.table);
  }
}

TEST(Reducer, ModeCarriesOverUnlessTheLetterIsKNOrE) {
  TempDir dir;
  dir.write("in.spc", positions_spectrum());
  std::vector<Job> jobs(5);
  const std::vector<std::string> modes = {"", "K", "nothing else", " e", "e"};
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    jobs[k].mode = modes[k];
    jobs[k].out = "t" + std::to_string(k + 1) + ".txt";
    jobs[k].regions = two_regions;
  }
  dir.write("reducer.asc", control(jobs));
  expect_plain_stop(run_reducer(dir));
  EXPECT_EQ(dir.read("t1.txt"), two_regions_table_k);    // empty line at start: mode 0
  EXPECT_EQ(dir.read("t2.txt"), two_regions_table_k);    // upper case: unchanged
  EXPECT_EQ(dir.read("t3.txt"), two_regions_table_n());  // only the first letter counts
  EXPECT_EQ(dir.read("t4.txt"), two_regions_table_n());  // a blank first: unchanged
  EXPECT_EQ(dir.read("t5.txt"), two_regions_table_k);
}

TEST(Reducer, ConsecutiveJobsWithOneNameShareTheTableFile) {
  TempDir dir;
  dir.write("in.spc", positions_spectrum());
  // Longer old contents are cut off at the first write.
  dir.write("out.txt", std::string(5000, 'x'));
  Job k;
  k.regions = two_regions;
  Job n = k;
  n.mode = "n";
  Job other = k;
  other.out = "other.txt";
  dir.write("reducer.asc", control({k, n, other}));
  expect_plain_stop(run_reducer(dir));
  EXPECT_EQ(dir.read("out.txt"), two_regions_table_k + two_regions_table_n());
  EXPECT_EQ(dir.read("other.txt"), two_regions_table_k);
}

TEST(Reducer, RegionArraysCarryOverBetweenJobs) {
  // The second job gives null values for region 1's start and end and a
  // factor of 4 only: the first job's start and its moved end, 1061 (not
  // the 1062 read), give 10 values; from 1062 it would be 9.
  TempDir dir;
  dir.write("in.spc", positions_spectrum());
  Job first;
  first.regions = {"1095 1062 2"};
  Job second;
  second.out = "second.txt";
  second.regions = {",,4"};
  dir.write("reducer.asc", control({first, second}));
  expect_plain_stop(run_reducer(dir));
  EXPECT_EQ(dir.read("out.txt"), table_header_ke + region1_rows());
  EXPECT_EQ(dir.read("second.txt"),
            table_header_ke + lines({"1095.00  2 -2  600 1000 1400 1800 2200 2600 3000 3400 3800 4200"}));
}

TEST(Reducer, ARegionRunningUpwardWritesNoRowAndTheChainGoesOn) {
  TempDir dir;
  dir.write("in.spc", positions_spectrum());
  Job job;
  job.regions = {"1095 1062 2", "0 1063 4", "0 1050 2"};
  dir.write("reducer.asc", control({job}));
  expect_plain_stop(run_reducer(dir));
  // Region 2 keeps no value and moves its end to 1065; region 3 starts one
  // step below it, at position 38.
  EXPECT_EQ(dir.read("out.txt"),
            table_header_ke + lines({"1095.00  1 -2  600  800 1000 1200 1400 1600 1800 2000 2200 2400 2600 2800 3000 3200 3400 3600 3800",
                               "1061.00  1 -2 4000", "1063.00  1 -2 3800 4000 4200 4400 4600 4800 5000 5200"}));
}

TEST(Reducer, FieldsThatDoNotFitShowAsterisks) {
  // 21 points from 10000 down by 1/1024; factor 1/1024 (xe -10), step 1.
  TempDir dir;
  std::vector<double> v = {1.875, -1.5};
  for (int k = 0; k < 15; ++k) v.push_back(0.25);
  for (const double x : {99996.0, 1.0, 2.0, 3.0}) v.push_back(x);
  dir.write("in.spc", spectrum_bytes({18, 10000.0f, 9999.98046875f, spectra_test::scaled_values(v, 18)}));
  Job job;
  job.regions = {"10000 9999.98046875 0.0009765625"};
  dir.write("reducer.asc", control({job}));
  expect_plain_stop(run_reducer(dir));
  std::string row1 = "******* ** -3 1875 ****";
  for (int k = 0; k < 15; ++k) row1 += "  250";
  EXPECT_EQ(dir.read("out.txt"), table_header_ke + lines({row1, "9999.98 **  1 ****    0    0    0"}));
}

TEST(Reducer, NoJobs) {
  for (const std::string first_line : {"0", "-3", "0 5"}) {
    SCOPED_TRACE(first_line);
    TempDir dir;
    // Nothing after the job count is read, however broken.
    dir.write("reducer.asc", first_line + "\r\n'broken\r\n");
    expect_plain_stop(run_reducer(dir));
    EXPECT_FALSE(dir.exists("out.txt"));
  }
}

// One run whose end is not the plain stop, or whose tables are checked file by file.
struct EndCase {
  std::string name;
  std::optional<std::string> control;  // nullopt: no control file
  std::map<std::string, std::string> spectra;
  int status;
  std::string out;
  std::string err;
  spectra_test::ExpectedFiles tables;
  std::vector<std::string> args = {};  // the command line
  std::string input = {};              // standard input
};

void check_end(const EndCase& c) {
  SCOPED_TRACE(c.name);
  TempDir dir;
  if (c.control) dir.write("reducer.asc", *c.control);
  for (const auto& [name, bytes] : c.spectra) dir.write(name, bytes);
  const RunResult r = spectra_test::run_program(REDUCER_PATH, c.args, dir.path(), c.input);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  spectra_test::expect_files(dir, c.tables);
}

Job job_to(const std::string& out, const std::string& in = "in.spc",
           std::vector<std::string> regions = two_regions) {
  Job j;
  j.in = in;
  j.out = out;
  j.regions = std::move(regions);
  return j;
}

TEST(Reducer, ImpossibleReductionEndsTheRunInTheMiddleJob) {
  const std::string rising =
      spectrum_bytes({8, 1000.0f, 1100.0f, spectra_test::scaled_values(std::vector<double>(101, 1.0), 8)});
  std::vector<EndCase> cases = {
      {"x rising: negative spacing",
       control({job_to("t1.txt"), job_to("t2.txt", "up.spc"), job_to("t3.txt")}),
       {{"in.spc", positions_spectrum()}, {"up.spc", rising}},
       1, impossible_reduction_end, "",
       {{"t1.txt", two_regions_table_k}, {"t2.txt", table_header_ke}, {"t3.txt", std::nullopt}}},
      {"first factor below the spacing; later factors are not tested",
       control({job_to("t1.txt", "in.spc", {"1095 1062 0.99", "1060 1012 0.001"})}) + "garbage",
       {{"in.spc", positions_spectrum()}},
       1, impossible_reduction_end, "",
       {{"t1.txt", table_header_ke}}},
  };
  for (const EndCase& c : cases) check_end(c);
}

TEST(Reducer, ArithmeticFailuresEndTheRunBeforeTheRegionsRows) {
  const std::string math_log = spectra_test::math_report("M6201", "log: DOMAIN error");
  const std::string& divide = spectra_test::fp_divide_report;
  const std::string& invalid = spectra_test::fp_invalid_report;
  const std::string one_point = spectrum_bytes({8, 1100.0f, 1000.0f, {256}});
  const std::string one_flat_point = spectrum_bytes({8, 1100.0f, 1100.0f, {256}});
  const std::string flat =
      spectrum_bytes({8, 1000.0f, 1000.0f, spectra_test::scaled_values(std::vector<double>(101, 1.0), 8)});
  const std::string rising =
      spectrum_bytes({8, 1000.0f, 1100.0f, spectra_test::scaled_values(std::vector<double>(101, 1.0), 8)});
  const std::vector<EndCase> cases = {
      {"one point: the spacing divides by zero",
       control({job_to("t.txt", "one.spc")}), {{"one.spc", one_point}}, 131, "", divide,
       {{"t.txt", table_header_ke}}},
      {"one point with equal ends: zero by zero",
       control({job_to("t.txt", "one.spc")}), {{"one.spc", one_flat_point}}, 129, "", invalid,
       {{"t.txt", table_header_ke}}},
      {"step 0 in region 2",
       control({job_to("t.txt", "in.spc", {"1095 1062 2", "0 1012 0"})}), {{"in.spc", positions_spectrum()}},
       131, "", divide, {{"t.txt", table_header_ke + region1_rows()}}},
      {"step 0 over a span of one point",
       control({job_to("t.txt", "in.spc", {"1095 1062 2", "0 1061 0"})}), {{"in.spc", positions_spectrum()}},
       129, "", invalid, {{"t.txt", table_header_ke + region1_rows()}}},
      {"equal ends: the impossibility test divides by zero",
       control({job_to("t.txt", "flat.spc")}), {{"flat.spc", flat}}, 131, "", divide, {{"t.txt", table_header_ke}}},
      {"equal ends and a first factor of 0",
       control({job_to("t.txt", "flat.spc", {"1000 990 0"})}), {{"flat.spc", flat}}, 129, "", invalid,
       {{"t.txt", table_header_ke}}},
      {"x rising and a negative first factor pass the test, then the logarithm fails",
       control({job_to("t.txt", "up.spc", {"1005 1038 -2"})}), {{"up.spc", rising}}, 1, "", math_log,
       {{"t.txt", table_header_ke}}},
      {"a negative factor in region 2",
       control({job_to("t.txt", "in.spc", {"1095 1062 2", "0 1012 -4"})}), {{"in.spc", positions_spectrum()}},
       1, "", math_log, {{"t.txt", table_header_ke + region1_rows()}}},
  };
  for (const EndCase& c : cases) check_end(c);
}

TEST(Reducer, JobsBeyondTheProgramsCapacitiesAreRefused) {
  const auto refusal = spectra_test::refusal_report;
  Job none = job_to("t2.txt");
  none.nreg = "0";
  none.regions = {};
  Job many = job_to("t2.txt");
  many.nreg = "36";
  const std::vector<EndCase> cases = {
      {"a region reaching past the last point",
       control({job_to("t1.txt"), job_to("t2.txt", "in.spc", {"1095 1062 2", "0 980 4"})}),
       {{"in.spc", positions_spectrum()}}, 1, "",
       refusal("REDUCER: JOB 2, REGION 2 REACHES POSITION 120 OUTSIDE 1 TO 101 OF in.spc"),
       {{"t1.txt", two_regions_table_k}, {"t2.txt", table_header_ke + region1_rows()}}},
      {"a first region starting above the first point",
       control({job_to("t1.txt", "in.spc", {"1101.6 1062 2"})}),
       {{"in.spc", positions_spectrum()}}, 1, "",
       refusal("REDUCER: JOB 1, REGION 1 REACHES POSITION -1 OUTSIDE 1 TO 101 OF in.spc"),
       {{"t1.txt", table_header_ke}}},
      {"more kept values than a spectrum holds",
       control({job_to("t1.txt", "in.spc", {"1095 -30000 1"})}),
       {{"in.spc", positions_spectrum()}}, 1, "",
       refusal("REDUCER: JOB 1, REGION 1 KEEPS 31096 VALUES, MORE THAN 16384"),
       {{"t1.txt", table_header_ke}}},
      {"no region", control({job_to("t1.txt"), none}), {{"in.spc", positions_spectrum()}}, 1, "",
       refusal("REDUCER: JOB 2 HAS 0 REGIONS, OUTSIDE 1 TO 35"),
       {{"t1.txt", two_regions_table_k}, {"t2.txt", std::nullopt}}},
      {"36 regions", control({job_to("t1.txt"), many}), {{"in.spc", positions_spectrum()}}, 1, "",
       refusal("REDUCER: JOB 2 HAS 36 REGIONS, OUTSIDE 1 TO 35"),
       {{"t1.txt", two_regions_table_k}, {"t2.txt", std::nullopt}}},
  };
  for (const EndCase& c : cases) check_end(c);
}

TEST(Reducer, AFileOpenOnAnotherUnitCannotBeOpenedAgain) {
  const std::string own_table = control({job_to("t.txt", "t.txt")});
  const std::string onto_control = control({job_to("reducer.asc")});
  const std::vector<EndCase> cases = {
      // The table is connected and headed before the spectrum is opened, so
      // the refused open is READSC's own stop.
      {"the input named like the job's table", own_table, {{"in.spc", positions_spectrum()}}, 1,
       "ERROR OPENING SPECTRUM FILE IN READSC\r\n", "", {{"t.txt", table_header_ke}}},
      {"the table named like the control file", onto_control, {{"in.spc", positions_spectrum()}}, 1, "",
       spectra_test::io_report("F6413", "OPEN", "reducer.asc", "file already connected to another unit"),
       {{"reducer.asc", onto_control}}},
  };
  for (const EndCase& c : cases) check_end(c);
}

TEST(Reducer, TheHeaderLineIsWrittenBeforeTheSpectrumIsRead) {
  TempDir dir;
  dir.write("reducer.asc", control({job_to("t.txt", "missing.spc")}));
  const RunResult r = run_reducer(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("\r\nrun-time error F6501: READ(", 0), 0u) << r.err;
  EXPECT_EQ(dir.read("t.txt"), table_header_ke);
  EXPECT_TRUE(dir.exists("missing.spc"));
  EXPECT_EQ(dir.read("missing.spc"), "");
}

// The text with the last occurrence of from replaced by to.
std::string replaced_last(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.rfind(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(Reducer, AMissingControlFileIsCreatedEmptyAndEndsTheRunAtItsFirstRead) {
  check_end({"no reducer.asc", std::nullopt, {{"in.spc", positions_spectrum()}}, 1, "",
             spectra_test::io_report("F6501", "READ", "reducer.asc", "end of file encountered"),
             {{"reducer.asc", ""}, {"out.txt", std::nullopt}}});
}

// Blank names come from the command-line arguments in the order the files
// are opened, the table before the input spectrum, each argument once in
// the run; with no argument left, from the question on the console.
TEST(Reducer, BlankNamesFromTheArgumentsThenTheQuestion) {
  Job blank = job_to(" ", " ");
  Job blank_table = job_to(" ");
  const std::string asked = spectra_test::name_question("8");
  const std::string asked_spectrum = spectra_test::name_question("1");  // READSC's unit from the pool
  const std::vector<EndCase> cases = {
      {"both names from the arguments", control({blank}), {{"in.spc", positions_spectrum()}}, 0, stop_line, "",
       {{"t.txt", two_regions_table_k}, {"in.spc", positions_spectrum()}}, {"t.txt", "in.spc"}},
      {"the arguments go on from job to job", control({blank, blank_table}), {{"in.spc", positions_spectrum()}}, 0,
       stop_line, "", {{"t1.txt", two_regions_table_k}, {"t2.txt", two_regions_table_k}},
       {"t1.txt", "in.spc", "t2.txt"}},
      {"both names asked", control({blank}), {{"in.spc", positions_spectrum()}}, 0,
       asked + asked_spectrum + stop_line, "", {{"t.txt", two_regions_table_k}}, {}, "t.txt\r\nin.spc\r\n"},
      {"the table from the argument, the spectrum asked", control({blank}), {{"in.spc", positions_spectrum()}}, 0,
       asked_spectrum + stop_line, "", {{"t.txt", two_regions_table_k}}, {"t.txt"}, "in.spc\n"},
      {"a blank answer is asked again", control({blank}), {{"in.spc", positions_spectrum()}}, 0,
       asked + asked + asked + asked_spectrum + stop_line, "", {{"t.txt", two_regions_table_k}}, {},
       "\n   \n t.txt \nin.spc\n"},
      {"standard input ends before the table's name", control({blank}), {{"in.spc", positions_spectrum()}}, 1,
       asked, spectra_test::io_report("F6501", "OPEN", "", "end of file encountered"),
       {{"in.spc", positions_spectrum()}}},
      // READSC's open, which hands its failures back, is refused.
      {"standard input ends before the spectrum's name", control({blank}), {{"in.spc", positions_spectrum()}}, 1,
       asked_spectrum + "ERROR OPENING SPECTRUM FILE IN READSC\r\n", "", {{"t.txt", table_header_ke}}, {"t.txt"}},
  };
  for (const EndCase& c : cases) check_end(c);
}

// A control line that cannot be read as its kind, or a control file that
// ends inside a job, ends the run with the read's report; the tables of the
// jobs before stay as written, and the failing job's table, connected only
// after its region lines are read, is never made.
TEST(Reducer, MalformedControlLinesEndTheRun) {
  const std::string two_jobs = control({job_to("t1.txt"), job_to("t2.txt")});
  auto report = [](const std::string& code, const std::string& text) {
    return spectra_test::io_report(code, "READ", "reducer.asc", text);
  };
  const std::map<std::string, std::string> spectra = {{"in.spc", positions_spectrum()}};
  const std::vector<EndCase> cases = {
      {"a name without apostrophes", replaced_last(two_jobs, "'in.spc' 't2.txt'", "in.spc 't2.txt'"), spectra, 1,
       "", report("F6505", "text value without apostrophes"),
       {{"t1.txt", two_regions_table_k}, {"t2.txt", std::nullopt}}},
      {"a decimal point in NJOB", "2.0" + two_jobs.substr(1), spectra, 1, "", report("F6101", "invalid integer"),
       {{"t1.txt", std::nullopt}}},
      {"a decimal point in NREG", replaced_last(two_jobs, "\r\n2\r\n", "\r\n2.\r\n"), spectra, 1, "",
       report("F6101", "invalid integer"), {{"t1.txt", two_regions_table_k}, {"t2.txt", std::nullopt}}},
      {"the end of the file before the job's last region line", replaced_last(two_jobs, "1060 1012 4\r\n", ""),
       spectra, 1, "", report("F6501", "end of file encountered"),
       {{"t1.txt", two_regions_table_k}, {"t2.txt", std::nullopt}}},
      {"the end of the file after the job's mode line", replaced_last(two_jobs, "16384\r\n2\r\n1095 1062 2\r\n"
                                                                                "1060 1012 4\r\n", ""),
       spectra, 1, "", report("F6501", "end of file encountered"),
       {{"t1.txt", two_regions_table_k}, {"t2.txt", std::nullopt}}},
  };
  for (const EndCase& c : cases) check_end(c);
}

}  // namespace
