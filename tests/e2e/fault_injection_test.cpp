// Faults from real devices and the real file system, met by the real
// programs: a full disk (/dev/full as an output name), a name in a missing
// folder, a folder as a name, files that cannot be read. Each run must end
// with its report on standard error (or, where a library routine's open is
// refused, that routine's stop message) and exit status 1, and keep
// everything that was written before the fault.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/expected_output.h"
#include "tests/support/process.h"
#include "tests/support/spectrum_files.h"

namespace {

using spectra_test::header_ke;
using spectra_test::io_report;
using spectra_test::lines;
using spectra_test::RunResult;
using spectra_test::stop_line;
using spectra_test::TempDir;

// A full disk shows at the write that meets it or, for output still held
// in a buffer, at the close when the run ends.
void expect_disk_full(const RunResult& r, const std::string& name) {
  EXPECT_TRUE(r.err == io_report("F6422", "WRITE", name, "disk full") ||
              r.err == io_report("F6422", "CLOSE", name, "disk full"))
      << r.err;
  EXPECT_EQ(r.status, 1);
}

// A full standard output, met by the stop line or a stop message.
const std::string console_full_report = io_report("F6422", "WRITE", "CON", "disk full");

// Twenty connections fill the table: a further connection finds no slot.
// The plain connection reports it; READSC and SCWRITE take it as a refused
// open and stop with their message. The files already connected are
// completed at the end either way.
TEST(TooManyConnections, TheTwentyFirstFindsNoSlot) {
  struct Case {
    const char* what;
    int count;
    const char* action;
    std::string out, err;
    int status;
  };
  const std::vector<Case> cases = {
      {"a connection by name", 20, "connect", "", io_report("F6418", "OPEN", "X.TXT", "too many units connected"), 1},
      {"the twentieth still fits", 19, "connect", stop_line, "", 0},
      {"READSC", 20, "readsc", "ERROR OPENING SPECTRUM FILE IN READSC\r\n", "", 1},
      {"SCWRITE", 20, "scwrite", "ERROR OPENING SPECTRUM FILE IN SCWRITE\r\n", "", 1},
      {"SCWRITE with a slot left", 19, "scwrite", stop_line, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = std::string(c.action) == "readsc" ? "X.SPC" : "X.TXT";
    if (name == "X.SPC") dir.write(name, "");
    const RunResult r =
        spectra_test::run_program(CROWDED_UNITS_DRIVER_PATH, {std::to_string(c.count), c.action, name}, dir.path());
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    for (int u = 100; u < 100 + c.count; ++u) {
      const std::string file = std::string(1, 'U').append(std::to_string(u));
      EXPECT_EQ(dir.read(file), file + "\r\n") << file;
    }
    if (std::string(c.action) == "scwrite") {
      // Written whole when it found a slot; otherwise nothing was written.
      const std::size_t size = dir.exists(name) ? dir.read(name).size() : 0;
      EXPECT_EQ(size, c.out == stop_line ? 256u + 12u : 0u);
    }
  }
}

// A 101-point spectrum from x 1100 down to 1000 whose values are their
// positions (value = V * 2^(8 - 32)).
std::string ramp_spectrum() {
  spectra_test::SpectrumFile s;
  s.yexp = 8;
  s.firstx = 1100.0f;
  s.lastx = 1000.0f;
  s.resolution = " 4.00   ";
  for (std::int32_t p = 1; p <= 101; ++p) s.v.push_back(p << 24);
  return spectra_test::spectrum_file_bytes(s);
}

std::string reducer_job(const std::string& in, const std::string& out) {
  return lines({"title", "second title", "'" + in + "' '" + out + "'", "k", "16384.0", "2", "1095 1062 2",
                "1060 1012 4"});
}

std::string reducer_control(const std::vector<std::string>& outs, const std::string& in = "IN.SPC") {
  std::string c = std::to_string(outs.size()) + "\r\n";
  for (const auto& o : outs) c += reducer_job(in, o);
  return c;
}

// The table that the first job writes when nothing goes wrong.
std::string good_table() {
  TempDir dir;
  dir.write("IN.SPC", ramp_spectrum());
  dir.write("reducer.asc", reducer_control({"A.TXT"}));
  const RunResult r = spectra_test::run_program(REDUCER_PATH, {}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  return dir.read("A.TXT");
}

TEST(ReducerFaults, SecondJobFailsFirstTableKept) {
  const std::string first = good_table();
  ASSERT_NE(first.find("1095.00  1 -2"), std::string::npos) << first;

  struct Case {
    const char* what;
    std::string second_out;
    bool make_folder;
    std::string err;  // empty: a full disk
  };
  const std::vector<Case> cases = {
      {"a full disk", "/dev/full", false, ""},
      {"a missing folder", "NODIR/B.TXT", false,
       io_report("F6416", "OPEN", "NODIR/B.TXT", "file or path not found")},
      {"a folder as the name", "ADIR", true, io_report("F6414", "OPEN", "ADIR", "access denied")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("IN.SPC", ramp_spectrum());
    dir.write("reducer.asc", reducer_control({"A.TXT", c.second_out}));
    if (c.make_folder) std::filesystem::create_directory(dir / "ADIR");
    const RunResult r = spectra_test::run_program(REDUCER_PATH, {}, dir.path());
    if (c.err.empty()) {
      expect_disk_full(r, c.second_out);
    } else {
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(dir.read("A.TXT"), first);
    EXPECT_FALSE(dir.exists("NODIR"));
  }
}

TEST(ReducerFaults, UnreadableFiles) {
  struct Case {
    const char* what;
    const char* locked;  // the file made unreadable
    std::string out, err;
    int status;
    std::string table;  // what A.TXT holds afterwards ("-": no file)
  };
  const std::vector<Case> cases = {
      {"the control file", "reducer.asc", "", io_report("F6414", "OPEN", "reducer.asc", "access denied"), 1, "-"},
      // READSC's refused open is its own stop; the table keeps its header line.
      {"the input spectrum", "IN.SPC", "ERROR OPENING SPECTRUM FILE IN READSC\r\n", "", 1, lines({header_ke})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("IN.SPC", ramp_spectrum());
    dir.write("reducer.asc", reducer_control({"A.TXT"}));
    ::chmod((dir / c.locked).c_str(), 0);
    const auto run = spectra_test::run_unprivileged(REDUCER_PATH, {}, dir.path());
    if (!run) GTEST_SKIP() << "running as root without setpriv";
    const RunResult& r = *run;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    if (c.table == "-") {
      EXPECT_FALSE(dir.exists("A.TXT"));
    } else {
      EXPECT_EQ(dir.read("A.TXT"), c.table);
    }
  }
}

// Standard output on a full disk: every job's table is written, the stop
// line (or READSC's stop message) cannot be, and the run says so on
// standard error; with standard error full as well, the status alone does.
TEST(ReducerFaults, FullStandardOutput) {
  const std::string first = good_table();
  const std::string header = first.substr(0, first.find("\r\n") + 2);
  struct Case {
    const char* what;
    std::string control;
    std::string err_path;  // empty: captured
    std::string err;
    std::vector<std::pair<std::string, std::string>> files;
  };
  const std::vector<Case> cases = {
      {"the stop line", reducer_control({"A.TXT", "B.TXT"}), "", console_full_report, {{"A.TXT", first}, {"B.TXT", first}}},
      {"standard error full as well", reducer_control({"A.TXT", "B.TXT"}), "/dev/full", "",
       {{"A.TXT", first}, {"B.TXT", first}}},
      {"READSC's stop message", reducer_control({"A.TXT"}, "a.txt"), "", console_full_report, {{"A.TXT", header}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("IN.SPC", ramp_spectrum());
    dir.write("reducer.asc", c.control);
    const RunResult r = spectra_test::run_writing_to(REDUCER_PATH, {}, dir.path(), "/dev/full", c.err_path);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(dir.read(name), bytes) << name;
  }
}

// Two regions (NPTS 3 and 4, STEP 2 and 4): a 17-point spectrum.
std::string table() {
  return lines({header_ke, " 100.00  1 -3 1000 2000 3000", "  99.50  2 -3 4000 5000 6000 7000"});
}

std::string restorer_job(const std::string& in, const std::string& out) {
  return lines({" title", " memo", "'" + in + "' '" + out + "'", "100.0 16384.0 -2", "k", "2", "3 2", "4 4"});
}

std::string good_spectrum() {
  TempDir dir;
  dir.write("T.TXT", table());
  dir.write("restorer.asc", "1\r\n" + restorer_job("T.TXT", "OUT1.SPC"));
  const RunResult r = spectra_test::run_program(RESTORER_PATH, {}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  return dir.read("OUT1.SPC");
}

TEST(RestorerFaults, SecondJobFailsFirstSpectrumKept) {
  const std::string first = good_spectrum();
  ASSERT_EQ(first.size(), 256u + 4u * 17u);

  struct Case {
    const char* what;
    std::string table_name, out_name;
    bool make_folder;
    std::string out, err;
    int status;
  };
  const std::vector<Case> cases = {
      {"a full disk for the spectrum file", "T.TXT", "/dev/full", false, "", "", 1},
      {"the table in a missing folder", "NODIR/T.TXT", "OUT2.SPC", false, "",
       io_report("F6416", "OPEN", "NODIR/T.TXT", "file or path not found"), 1},
      {"a folder as the table", "ADIR", "OUT2.SPC", true, "", io_report("F6414", "OPEN", "ADIR", "access denied"), 1},
      // SCWRITE's refused open is its own stop.
      {"the spectrum file in a missing folder", "T.TXT", "NODIR/O.SPC", false,
       "ERROR OPENING SPECTRUM FILE IN SCWRITE\r\n", "", 1},
      {"a folder as the spectrum file", "T.TXT", "ADIR", true, "ERROR OPENING SPECTRUM FILE IN SCWRITE\r\n", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("T.TXT", table() + table());
    if (c.make_folder) std::filesystem::create_directory(dir / "ADIR");
    dir.write("restorer.asc", "2\r\n" + restorer_job("T.TXT", "OUT1.SPC") + restorer_job(c.table_name, c.out_name));
    const RunResult r = spectra_test::run_program(RESTORER_PATH, {}, dir.path());
    if (c.out_name == "/dev/full") {
      expect_disk_full(r, c.out_name);
    } else {
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(r.status, c.status);
    }
    EXPECT_EQ(spectra_test::without_stamp(dir.read("OUT1.SPC")), spectra_test::without_stamp(first));
    EXPECT_FALSE(dir.exists("NODIR"));
  }
}

TEST(RestorerFaults, UnreadableTable) {
  TempDir dir;
  dir.write("T.TXT", table());
  dir.write("restorer.asc", "1\r\n" + restorer_job("T.TXT", "OUT1.SPC"));
  ::chmod((dir / "T.TXT").c_str(), 0);
  const auto run = spectra_test::run_unprivileged(RESTORER_PATH, {}, dir.path());
  if (!run) GTEST_SKIP() << "running as root without setpriv";
  const RunResult& r = *run;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, io_report("F6414", "OPEN", "T.TXT", "access denied"));
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(dir.exists("OUT1.SPC"));
}

// Standard output on a full disk: the stop line, and each of SCWRITE's stop
// messages, fails as a console write; the spectrum files are as without it.
TEST(RestorerFaults, FullStandardOutput) {
  const std::string first = good_spectrum();
  const std::string zeros = lines({header_ke, " 100.00  1 -3 0 0 0", "  99.50  2 -3 0 0 0 0"});
  struct Case {
    const char* what;
    std::string control, table;
    std::string second;  // what OUT2.SPC holds ("-": no file)
  };
  const std::vector<Case> cases = {
      {"the stop line", "2\r\n" + restorer_job("T.TXT", "OUT1.SPC") + restorer_job("T.TXT", "OUT2.SPC"),
       table() + table(), spectra_test::without_stamp(first)},
      {"the open refused", "2\r\n" + restorer_job("T.TXT", "OUT1.SPC") + restorer_job("T.TXT", "t.txt"),
       table() + table(), "-"},
      {"no value other than zero", "2\r\n" + restorer_job("T.TXT", "OUT1.SPC") + restorer_job("T.TXT", "OUT2.SPC"),
       table() + zeros, std::string("\x00\x4D", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("T.TXT", c.table);
    dir.write("restorer.asc", c.control);
    const RunResult r = spectra_test::run_writing_to(RESTORER_PATH, {}, dir.path(), "/dev/full");
    EXPECT_EQ(r.err, console_full_report);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(spectra_test::without_stamp(dir.read("OUT1.SPC")), spectra_test::without_stamp(first));
    if (c.second == "-") {
      EXPECT_FALSE(dir.exists("OUT2.SPC"));
    } else {
      EXPECT_EQ(spectra_test::without_stamp(dir.read("OUT2.SPC")), c.second);
    }
    EXPECT_EQ(dir.read("T.TXT"), c.table);
  }
}

}  // namespace
