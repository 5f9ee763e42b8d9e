// READSC and SCWRITE end to end: spectrum files that the tests lay out byte
// for byte are read through the spectrum driver, records are written and
// their files checked byte for byte, and written files are read back.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/expected_output.h"
#include "tests/support/process.h"
#include "tests/support/spectrum_files.h"

using spectra_test::fp_divide_report;
using spectra_test::fp_invalid_report;
using spectra_test::fp_overflow_report;
using spectra_test::RunResult;
using spectra_test::spectrum_file_bytes;
using spectra_test::stop_line;
using spectra_test::TempDir;
using spectra_test::value_bytes;

namespace {

// The resolution cases expect exactly this value when the text cannot be converted. No convertible
// text in that table yields -123.5, so a RESOL that was overwritten by mistake cannot pass for an
// untouched one.
constexpr float initial_resol = -123.5f;  // the driver's RESOL before READSC

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Built one char at a time, so zero bytes stay in the string, where a C string literal would end
// at the first of them. Values from 0x80 up, such as 0xCA, keep their bit pattern through the
// cast.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// As 7 is odd, k * 7 + 3 modulo 256 gives 192 different bytes: 3, 10, 17 and so on, with 255 at k
// = 36 followed by 6 at k = 37. A memo that is shifted, cut or has bytes swapped therefore cannot
// compare equal.
std::string memo_pattern() {
  std::string m;
  for (int k = 0; k < 192; ++k) m += static_cast<char>((k * 7 + 3) & 0xFF);
  return m;
}

std::string hex(const std::string& s) {
  std::string h;
  char buffer[4];
  for (char c : s) {
    // The cast to unsigned char comes before the promotion to int. Where char is signed, the byte
    // 0xCA would otherwise print as FFFFFFCA, and the four-byte buffer would keep only its first
    // three digits.
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned char>(c));
    h += buffer;
  }
  return h;
}

// Gives the bit pattern with the highest digit first, so 1.0f is 3F800000. Comparing this text
// instead of the floats tells -0.0 from 0.0 and lets a NaN equal itself.
std::string hex32(float f) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", bits(f));
  return buffer;
}

// The header of the files that the tests read: YEXP 3, x from 4000 down to
// 400, resolution 4.0 and a memo of every kind of byte.
spectra_test::SpectrumFile header() {
  spectra_test::SpectrumFile h;
  h.yexp = 3;
  // With a count of zero the bare header is already a complete file. A test that appends value
  // bytes must also raise the count, or they are not read.
  h.count = 0.0f;
  h.firstx = 4000.0f;
  h.lastx = 400.0f;
  // The year is little-endian: 0xCA, 0x07 is 0x07CA, or 1994. Month 6, day 15, hour 12 and minute
  // 30 follow as single bytes.
  h.stamp = bytes({0xCA, 0x07, 6, 15, 12, 30});
  h.resolution = " 4.00   ";
  h.memo = memo_pattern();
  return h;
}

// The record that the driver saved in record.out.
struct Saved {
  // Holds the text after each key as it stands: decimal for the integers, bit patterns in hex for
  // the floats. A missing key makes at() throw std::out_of_range, which fails the test instead of
  // supplying a default.
  std::map<std::string, std::string> fields;
  std::vector<std::string> Y;

  int integer(const std::string& key) const { return std::stoi(fields.at(key)); }
  std::string at(const std::string& key) const { return fields.at(key); }
};

// Reads pairs of words separated by white space until no full pair is left. Y lines may repeat and
// keep their order in the file; for another key that repeats, the last text wins.
Saved load_saved(const TempDir& dir) {
  Saved s;
  std::istringstream in(dir.read("record.out"));
  std::string key, text;
  while (in >> key >> text) {
    if (key == "Y") s.Y.push_back(text);
    else s.fields[key] = text;
  }
  return s;
}

// A record for the driver's record.in.
struct Input {
  // Independent of Y.size(): str() writes every element of Y whatever the count says. The tests
  // rely on this to give a count of 0 with two values present, or 16385 with four.
  int NPOINT = 0;
  std::vector<float> Y;
  float FIRSTX = 1000.0f, LASTX = 1003.0f;
  int XUNIT = 1, YUNIT = 0;
  float RESOL = 4.0f;
  std::string memo = memo_pattern();

  // Floats go out as bit patterns so that NaN, infinity and -0.0 survive the text form, and
  // decimal rounding cannot change a value. The memo is hex because its raw bytes include white
  // space, which would split it into several words.
  std::string str() const {
    std::ostringstream out;
    out << "NPOINT " << NPOINT << "\nFIRSTX " << hex32(FIRSTX) << "\nLASTX " << hex32(LASTX) << "\nXUNIT "
        << XUNIT << "\nYUNIT " << YUNIT << "\nRESOL " << hex32(RESOL) << "\nMEMO " << hex(memo) << "\n";
    for (float y : Y) out << "Y " << hex32(y) << "\n";
    return out.str();
  }
};

// The scenario is the first argument and has the form action:file name. Anything in args follows
// it, which is how a test supplies the command line argument that a blank name falls back on.
RunResult run(const TempDir& dir, const std::string& scenario, const std::vector<std::string>& args = {}) {
  std::vector<std::string> all{scenario};
  all.insert(all.end(), args.begin(), args.end());
  return spectra_test::run_program(SPECTRUM_DRIVER_PATH, all, dir.path(), "", true);
}

// ---------------------------------------------------------------- READSC

TEST(Readsc, ReadsTheHeaderAndTheValues) {
  TempDir dir;
  spectra_test::SpectrumFile h = header();
  h.flags = 0xFF;  // neither mark is examined
  h.version = 0x00;
  h.count = 4.0f;
  h.firstx = std::bit_cast<float>(0x7F800001u);  // passed through bit for bit, even a signalling NaN
  h.lastx = -0.0f;
  h.xunit = 7;
  h.yunit = 200;
  h.reserved = std::string(32, '\x55');
  // YEXP 3 makes the scale 2^(32 - 3) = 2^29. So 3 << 28 is 1.5, -3 << 27 is -0.75, -3 << 29 is
  // -3.0, and 536870 is just under 0.001.
  dir.write("IN.SPC", spectrum_file_bytes(h) + value_bytes(3 << 28) + value_bytes(-3 << 27) + value_bytes(536870) +
                          value_bytes(-3 << 29));
  RunResult r = run(dir, "read:IN.SPC");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, stop_line);
  EXPECT_EQ(r.err, "");
  const Saved s = load_saved(dir);
  EXPECT_EQ(s.integer("NPOINT"), 4);
  EXPECT_EQ(s.at("FIRSTX"), "7F800001");
  EXPECT_EQ(s.at("LASTX"), "80000000");
  EXPECT_EQ(s.integer("XUNIT"), 7);
  EXPECT_EQ(s.integer("YUNIT"), 200);
  EXPECT_EQ(s.at("RESOL"), hex32(4.0f));
  EXPECT_EQ(s.at("MEMO"), hex(memo_pattern()));
  EXPECT_EQ(s.Y, (std::vector<std::string>{hex32(1.5f), hex32(-0.75f), hex32(536870.0f / 536870912.0f),
                                             hex32(-3.0f)}));
  EXPECT_EQ(s.integer("ISTAT"), 1);
  EXPECT_EQ(s.integer("NEXT"), 1);  // the unit went back to the pool
  // The record has room for 16384 values and four were read, so 16380 must still be as they were
  // before the call.
  EXPECT_EQ(s.integer("UNTOUCHED"), 16384 - 4);
}

// The count is a float in the header and is cut toward zero: 3.7 becomes 3 and -0.9 becomes 0. A
// negative result is kept in NPOINT, yet no values are read for it.
TEST(Readsc, PointCountDecidesHowManyValuesAreRead) {
  struct Case {
    const char* what;
    float count;
    int values_in_file;
    std::string tail;  // bytes after the values
    int NPOINT;
  };
  const std::vector<Case> cases = {
      {"zero points: the header alone", 0.0f, 0, "", 0},
      {"negative count", -5.0f, 0, "", -5},
      {"negative count above -1", -0.9f, 0, "", 0},
      {"count 3.7 truncated, the fourth value and a tail never read", 3.7f, 4, "tail", 3},
      {"a full array", 16384.0f, 16384, "", 16384},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    spectra_test::SpectrumFile h = header();
    // YEXP 32 makes the scale 2^0 = 1, so the integers in the file come back as the same numbers:
    // -2, -1, 0, 1 and upward.
    h.yexp = 32;
    h.count = c.count;
    std::string file = spectrum_file_bytes(h);
    for (int i = 0; i < c.values_in_file; ++i) file += value_bytes(i - 2);
    dir.write("IN.SPC", file + c.tail);
    RunResult r = run(dir, "read:IN.SPC");
    ASSERT_EQ(r.status, 0) << r.err;
    const Saved s = load_saved(dir);
    EXPECT_EQ(s.integer("NPOINT"), c.NPOINT);
    // For the count of -5 the record must report NPOINT -5 but hold no values, so the number of
    // values expected is clamped at zero.
    const int n = c.NPOINT > 0 ? c.NPOINT : 0;
    ASSERT_EQ(s.Y.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(s.Y[static_cast<std::size_t>(i)], hex32(static_cast<float>(i - 2)));
    EXPECT_EQ(s.integer("UNTOUCHED"), 16384 - n);
    EXPECT_EQ(s.integer("ISTAT"), 1);
  }
}

// The first four characters decide: "  25xxxx" gives 2.5 in spite of its tail, while "4 cm" fails.
// Digits without a point get one decimal place, so "   4" is 0.4 and "1E2" is 0.1 times 10^2 = 10.
// Blanks give zero.
TEST(Readsc, ResolutionTextConvertsOrLeavesResolUnchanged) {
  struct Case {
    std::string text;
    float RESOL;
  };
  const std::vector<Case> cases = {
      {" 4.0    ", 4.0f},   {"  .0    ", 0.0f},  {"        ", 0.0f},          {"  25xxxx", 2.5f},
      {"   4    ", 0.4f},   {"12.5    ", 12.5f}, {" .25    ", 0.25f},         {"-1.5    ", -1.5f},
      {"1E2     ", 10.0f},  {" 4.00   ", 4.0f},  {"  .00   ", 0.0f},
      {"4 cm    ", initial_resol},                {"****0   ", initial_resol},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    TempDir dir;
    spectra_test::SpectrumFile h = header();
    h.resolution = c.text;
    dir.write("IN.SPC", spectrum_file_bytes(h));
    RunResult r = run(dir, "read:IN.SPC");
    ASSERT_EQ(r.status, 0) << r.err;
    // A text that cannot be converted is passed over silently: the run still ends with status 0
    // and prints no message.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(load_saved(dir).at("RESOL"), hex32(c.RESOL));
  }
}

// Nothing follows the colon in the scenario, so the name is blank and ARG.SPC has to come from the
// arguments. With YEXP 3 the integer 1 << 29 reads back as 1.0.
TEST(Readsc, BlankNameTakesTheCommandLineArgument) {
  TempDir dir;
  spectra_test::SpectrumFile h = header();
  h.count = 1.0f;
  dir.write("ARG.SPC", spectrum_file_bytes(h) + value_bytes(1 << 29));
  RunResult r = run(dir, "read:", {"ARG.SPC"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(load_saved(dir).Y, std::vector<std::string>{hex32(1.0f)});
}

TEST(Readsc, FailuresEndTheRun) {
  struct Case {
    const char* what;
    std::string file;  // empty: no file at all
    std::string scenario;
    std::string out, err;
    int status;
  };
  // Yields a well-formed header with the given count and exponent, followed by the raw value
  // bytes. The count is not derived from those bytes, so a case can promise more values than the
  // file has.
  auto with = [](float count, int YEXP, std::string values) {
    spectra_test::SpectrumFile h = header();
    h.count = count;
    h.yexp = YEXP;
    return spectrum_file_bytes(h) + values;
  };
  const std::string eof = "\r\nrun-time error F6501: READ(IN.SPC)\r\n";
  // Values many buffers into the file: n times V, then the given ones, then
  // half a value.
  auto many_then = [](int n, std::int32_t V, std::string more) {
    std::string all;
    for (int i = 0; i < n; ++i) all += value_bytes(V);
    // The two extra bytes are half of a value, so the file ends inside a value and not between two
    // of them.
    return all + more + value_bytes(7).substr(0, 2);
  };
  // The scale is 2^(32 - YEXP). At -96 that is 2^128, too large for single precision. At 181 it is
  // 2^-149, the smallest positive single, and dividing 1 by it overflows; at 182 it becomes zero.
  // At 150 the scale is 2^-118: 1 gives a valid 2^118, but 1 << 12 gives 2^130 and traps.
  const std::vector<Case> cases = {
      {"missing file", "", "read:IN.SPC", "", eof, 1},
      {"header cut short", with(0.0f, 3, "").substr(0, 100), "read:IN.SPC", "", eof, 1},
      {"fewer values than the count", with(3.0f, 3, value_bytes(1) + value_bytes(2)), "read:IN.SPC", "", eof, 1},
      {"more points than a record holds", with(16385.0f, 3, ""), "read:IN.SPC", "",
       "\r\nREADSC: MORE THAN 16384 POINTS IN SPECTRUM FILE IN.SPC\r\n", 1},
      {"a count beyond 16 bits", with(70000.0f, 3, ""), "read:IN.SPC", "",
       "\r\nREADSC: MORE THAN 16384 POINTS IN SPECTRUM FILE IN.SPC\r\n", 1},
      {"a count below -32768", with(-40000.0f, 3, ""), "read:IN.SPC", "",
       "\r\nREADSC: POINT COUNT BELOW -32768 IN SPECTRUM FILE IN.SPC\r\n", 1},
      {"a count beyond 32 bits", with(3.0e9f, 3, ""), "read:IN.SPC", "", fp_invalid_report, 129},
      {"no pool unit free", with(0.0f, 3, ""), "read-no-unit:IN.SPC", "",
       "\r\nREADSC: NO FREE UNIT FOR SPECTRUM FILE IN.SPC\r\n", 1},
      {"connected on another unit", with(0.0f, 3, ""), "read-other-unit:in.spc",
       "ERROR OPENING SPECTRUM FILE IN READSC\r\n", "", 1},
      {"the existence test fails", with(0.0f, 3, ""), "read-blind:IN.SPC",
       "ERROR OPENING SPECTRUM FILE IN READSC\r\n", "", 1},
      {"YEXP -96: SCALE overflows", with(0.0f, -96, ""), "read:IN.SPC", "", fp_overflow_report, 132},
      {"YEXP 182: SCALE zero", with(1.0f, 182, value_bytes(5)), "read:IN.SPC", "",
       fp_divide_report, 131},
      {"YEXP 182: zero over zero", with(1.0f, 182, value_bytes(0)), "read:IN.SPC", "",
       fp_invalid_report, 129},
      {"a value beyond single precision", with(1.0f, 181, value_bytes(1 << 30)), "read:IN.SPC", "",
       fp_overflow_report, 132},
      {"the file ends inside a value far into it", with(3000.0f, 3, many_then(2600, 5, "")), "read:IN.SPC",
       "", eof, 1},
      // The value is converted as soon as its bytes are in: its trap comes
      // before the end of the file is met.
      {"a value far into a file that is also too short traps", with(3000.0f, 181, many_then(2100, 0, value_bytes(1))),
       "read:IN.SPC", "", fp_overflow_report, 132},
      {"the last whole value before the end traps", with(3000.0f, 150, many_then(1500, 1, value_bytes(1 << 12))),
       "read:IN.SPC", "", fp_overflow_report, 132},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (!c.file.empty()) dir.write("IN.SPC", c.file);
    RunResult r = run(dir, c.scenario);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    // Reports that begin this way are compared only over the length of the expected text, so
    // whatever follows the file name is ignored. Other error output must match in full.
    if (c.err.rfind("\r\nrun-time error F", 0) == 0) {
      EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
    } else {
      EXPECT_EQ(r.err, c.err);
    }
    // The driver must not have saved a record, which shows that the failure ended the run and did
    // not return to the caller with partial data.
    EXPECT_FALSE(dir.exists("record.out"));
    ASSERT_TRUE(dir.exists("IN.SPC"));  // a missing file is left behind empty
    // Reading must leave the file as it was. In the missing file case c.file is empty, so the same
    // comparison checks that the file left behind has no bytes.
    EXPECT_EQ(dir.read("IN.SPC"), c.file);
  }
}

TEST(Readsc, AGoodHeaderWithYexpBeyondTheRangeAndNoValues) {
  // SCALE is zero, but no value is divided by it.
  TempDir dir;
  spectra_test::SpectrumFile h = header();
  // The scale would be 2^(32 - 30000), which underflows to zero. Underflow does not stop the run,
  // unlike the overflow at YEXP -96, and the zero count from header() means no division follows.
  h.yexp = 30000;
  dir.write("IN.SPC", spectrum_file_bytes(h));
  RunResult r = run(dir, "read:IN.SPC");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(load_saved(dir).integer("NPOINT"), 0);
}

// --------------------------------------------------------------- SCWRITE

// Four values whose largest magnitude belongs to the negative -3.0, so YEXP
// is 3 and SCALE 2^29; 0.001 is cut toward zero.
Input worked_example() {
  Input in;
  in.NPOINT = 4;
  in.Y = {1.5f, -0.75f, 0.001f, -3.0f};
  in.FIRSTX = 4000.0f;
  in.LASTX = 3997.0f;
  in.XUNIT = 1;
  in.YUNIT = 0;
  in.RESOL = 4.0f;
  return in;
}

// The bytes that SCWRITE writes, but for the clock's six bytes 18 to 23.
std::string expected_file(const Input& in, int YEXP, const std::string& values, const std::string& resolution) {
  spectra_test::SpectrumFile file;
  file.yexp = static_cast<std::int16_t>(YEXP);
  file.count = static_cast<float>(in.NPOINT);
  file.firstx = in.FIRSTX;
  file.lastx = in.LASTX;
  file.xunit = static_cast<std::uint8_t>(in.XUNIT);
  file.yunit = static_cast<std::uint8_t>(in.YUNIT);
  // The question marks match those that without_clock puts over the real time, so both sides of a
  // comparison must use the same character.
  file.stamp = std::string(6, '?');
  file.resolution = resolution;
  file.memo = in.memo;
  return spectrum_file_bytes(file) + values;
}

std::string without_clock(const std::string& file) { return spectra_test::without_stamp(file, '?'); }

TEST(Scwrite, WorkedExampleByteForByte) {
  TempDir dir;
  dir.write("record.in", worked_example().str());
  RunResult r = run(dir, "write:OUT.SPC");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, stop_line);
  EXPECT_EQ(r.err, "ISTAT 0\n");
  const std::string file = dir.read("OUT.SPC");
  // With a scale of 2^29, 1.5 is 0x30000000, stored high half first as 00 30 00 00. -0.75 is
  // 0xE8000000 and -3.0 is 0xA0000000. 0.001 gives 536870.912, cut to 536870 = 0x00083126 and
  // stored as 08 00 26 31.
  const std::string values = bytes({0x00, 0x30, 0x00, 0x00, 0x00, 0xE8, 0x00, 0x00, 0x08, 0x00, 0x26, 0x31,
                                    0x00, 0xA0, 0x00, 0x00});
  EXPECT_EQ(hex(without_clock(file)), hex(expected_file(worked_example(), 3, values, " 4.00   ")));
  // YEXP 3 takes two bytes. The count 4.0f is 0x40800000, and unlike the value integers a float
  // goes low half first: 00 00 80 40.
  EXPECT_EQ(file.substr(2, 6), bytes({0x03, 0x00, 0x00, 0x00, 0x80, 0x40}));

  // The clock: a full year as a 16-bit little-endian number, then month,
  // day, hour and minute one byte each.
  ASSERT_GE(file.size(), 24u);
  const int year = static_cast<unsigned char>(file[18]) | (static_cast<unsigned char>(file[19]) << 8);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The test reads its own clock after the program has finished. A run that wrote just before
  // midnight on 31 December may therefore hold the year before, but not a later one.
  EXPECT_GE(year, local.tm_year + 1900 - 1);
  EXPECT_LE(year, local.tm_year + 1900);
  EXPECT_GE(file[20], 1);
  EXPECT_LE(file[20], 12);
  EXPECT_GE(file[21], 1);
  EXPECT_LE(file[21], 31);
  EXPECT_GE(file[22], 0);
  EXPECT_LE(file[22], 23);
  EXPECT_GE(file[23], 0);
  EXPECT_LE(file[23], 59);
}

TEST(Scwrite, TimeOfDayIsReadBeforeTheDate) {
  TempDir dir;
  dir.write("record.in", worked_example().str());
  RunResult r = run(dir, "write-clock:OUT.SPC");
  ASSERT_EQ(r.status, 0) << r.err;
  // 23:59 from the first reading, 1 January 1995 from the second.
  EXPECT_EQ(hex(dir.read("OUT.SPC").substr(18, 6)), hex(bytes({0xCB, 0x07, 1, 1, 23, 59})));
}

TEST(Scwrite, FileHoldsExactlyWhatWasWritten) {
  struct Case {
    const char* what;
    Input in;
    int YEXP;
    std::string values;
  };
  Input none;
  none.NPOINT = 0;
  // 2.5 lies between 2^1 and 2^2 and gives YEXP 3. Had 1000.0, which is past the count, been
  // considered, the exponent would be 11.
  none.Y = {2.5f, 1000.0f};  // the exponent comes from YVAL(1) alone
  Input negative = none;
  negative.NPOINT = -3;
  Input small;
  small.NPOINT = 3;
  // 0.001 lies between 2^-10 and 2^-9, so YEXP is -8 and the scale 2^40. The 24-bit significand
  // 0x83126F then lands on a whole number, 0x41893780, and nothing is cut off.
  small.Y = {0.001f, -0.001f, 0.0f};
  small.RESOL = -0.05f;
  const std::vector<Case> cases = {
      {"no points", none, 3, ""},
      {"a negative count", negative, 3, ""},
      {"small values", small, -8, value_bytes(0x41893780) + value_bytes(-0x41893780) + value_bytes(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("OUT.SPC", std::string(10000, 'x'));  // an older, longer file loses its tail
    dir.write("record.in", c.in.str());
    RunResult r = run(dir, "write:OUT.SPC");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string file = dir.read("OUT.SPC");
    // The inputs of this table have two resolutions. 4.0 gives the first text; -0.05 as a float is
    // slightly beyond -0.05 and rounds to -.1, shown as " -.10".
    const std::string resolution = c.in.RESOL == 4.0f ? " 4.00   " : " -.10   ";
    EXPECT_EQ(hex(without_clock(file)), hex(expected_file(c.in, c.YEXP, c.values, resolution)));
    EXPECT_EQ(file.size(), 256u + 4u * static_cast<std::size_t>(c.in.NPOINT > 0 ? c.in.NPOINT : 0));
  }
}

// The number takes four characters with one decimal, followed by a fixed 0 and three blanks, so
// the second decimal carries no information. 0.25 rounds up to .3 and -0.04 loses its sign with
// its digits. 99.96 would be 100.0 and -10.0 also needs five characters, so both become asterisks.
TEST(Scwrite, ResolutionText) {
  struct Case {
    float RESOL;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0.0f, "  .00   "},   {0.25f, "  .30   "},  {12.25f, "12.30   "}, {-0.5f, " -.50   "},
      {-0.04f, "  .00   "}, {99.96f, "****0   "}, {-10.0f, "****0   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.RESOL);
    TempDir dir;
    Input in = worked_example();
    in.RESOL = c.RESOL;
    dir.write("record.in", in.str());
    RunResult r = run(dir, "write:OUT.SPC");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("OUT.SPC").substr(24, 8), c.text);
  }
}

TEST(Scwrite, StopsAndFailures) {
  struct Case {
    const char* what;
    Input in;
    std::string scenario;
    std::string out, err;
    int status;
    std::string file;  // what OUT.SPC holds afterwards ("?" for the clock bytes)
  };
  Input zeros;
  zeros.NPOINT = 3;
  // -0.0 must count as zero too, so no value here can supply an exponent.
  zeros.Y = {0.0f, -0.0f, 0.0f};
  Input zero_first = zeros;
  zero_first.NPOINT = 0;
  // The count is zero, yet the first element is still examined. The 5.0 after it lies outside the
  // record and must not prevent the stop.
  zero_first.Y = {0.0f, 5.0f};
  Input too_many = worked_example();
  too_many.NPOINT = 16385;
  Input infinite = worked_example();
  infinite.Y[3] = -INFINITY;
  Input nan_first = worked_example();
  nan_first.Y[0] = NAN;
  Input nan_later = worked_example();
  nan_later.Y[2] = NAN;
  Input tiny;
  tiny.NPOINT = 1;
  // 2^-98 gives YEXP -96 and so a scale of 2^128, which overflows. At 2^-97 the exponent would be
  // -95 and the scale 2^127, which still fits.
  tiny.Y = {std::ldexp(1.0f, -98)};
  // Two bytes are all that the file holds when the search for the largest magnitude fails, so the
  // old contents are already gone by then. The check for too many points comes earlier and leaves
  // "old" in place, while the scale overflows after the complete header has gone out.
  const std::string marks = bytes({0x00, 0x4D});
  const std::vector<Case> cases = {
      {"every value zero", zeros, "write:OUT.SPC", "NO VALUE GT ZERO\r\n", "", 1, marks},
      {"no points and YVAL(1) zero", zero_first, "write:OUT.SPC", "NO VALUE GT ZERO\r\n", "", 1, marks},
      {"open refused", worked_example(), "write-other-unit:out.spc", "ERROR OPENING SPECTRUM FILE IN SCWRITE\r\n",
       "", 1, ""},
      {"the existence test fails", worked_example(), "write-blind:OUT.SPC",
       "ERROR OPENING SPECTRUM FILE IN SCWRITE\r\n", "", 1, ""},
      {"more points than a record holds", too_many, "write:OUT.SPC", "",
       "\r\nSCWRITE: MORE THAN 16384 POINTS FOR SPECTRUM FILE OUT.SPC\r\n", 1, "old"},
      {"an infinite value", infinite, "write:OUT.SPC", "", fp_invalid_report, 129, marks},
      {"not a number first", nan_first, "write:OUT.SPC", "", fp_invalid_report, 129, marks},
      // Comparing with a value that is not a number is itself the invalid operation.
      {"not a number later", nan_later, "write:OUT.SPC", "", fp_invalid_report, 129, marks},
      {"largest magnitude below 2^-97", tiny, "write:OUT.SPC", "", fp_overflow_report, 132,
       expected_file(tiny, -96, "", " 4.00   ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("OUT.SPC", "old");
    dir.write("record.in", c.in.str());
    RunResult r = run(dir, c.scenario);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // An empty expected file stands for unchanged contents, so a file that really ends up empty
    // cannot be described in this table.
    EXPECT_EQ(hex(without_clock(dir.read("OUT.SPC"))), hex(c.file.empty() ? std::string("old") : c.file));
  }
}

TEST(Scwrite, AFailedCloseIsReported) {
  // The whole file waits in the connection's buffer until the close, which a
  // full disk refuses.
  TempDir dir;
  dir.write("OUT.SPC", "old");
  dir.write("record.in", worked_example().str());
  RunResult r = run(dir, "write-full-disk:OUT.SPC");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  const std::string report = "\r\nrun-time error F6422: CLOSE(OUT.SPC)\r\n";
  EXPECT_EQ(r.err.substr(0, report.size()), report);
  EXPECT_EQ(dir.read("OUT.SPC"), "");  // cut at the first write
}

TEST(Scwrite, ReadsBackThroughReadsc) {
  TempDir dir;
  Input in;
  in.NPOINT = 6;
  // The magnitudes run from 0.5 down to 3.0e-5 under one shared exponent, so the smaller values
  // lose low bits in the file while 0.5 and -0.25 stay exact.
  in.Y = {0.5f, -0.25f, 0.001f, 3.0e-5f, -0.4999f, 0.0f};
  in.FIRSTX = 1234.5f;
  in.LASTX = -1.0e-3f;
  in.XUNIT = 12;
  in.YUNIT = 255;
  in.RESOL = 0.25f;  // shown as .3, read back as 0.3
  dir.write("record.in", in.str());
  RunResult r = run(dir, "roundtrip:RT.SPC");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "ISTAT 0\n");
  const Saved s = load_saved(dir);
  EXPECT_EQ(s.integer("NPOINT"), 6);
  EXPECT_EQ(s.at("FIRSTX"), hex32(in.FIRSTX));
  EXPECT_EQ(s.at("LASTX"), hex32(in.LASTX));
  EXPECT_EQ(s.integer("XUNIT"), 12);
  EXPECT_EQ(s.integer("YUNIT"), 255);
  EXPECT_EQ(s.at("RESOL"), hex32(0.3f));
  EXPECT_EQ(s.at("MEMO"), hex(in.memo));
  EXPECT_EQ(s.integer("ISTAT"), 1);
  EXPECT_EQ(s.integer("NEXT"), 1);
  // BIG 0.5 gives YEXP 1 and SCALE 2^31: values come back cut to 31 bits
  // below the scale, toward zero.
  ASSERT_EQ(s.Y.size(), in.Y.size());
  for (std::size_t i = 0; i < in.Y.size(); ++i) {
    SCOPED_TRACE(i);
    // Long double holds the product without rounding, and the cast to an integer cuts toward zero
    // as the writer must. For 0.001 the product is 2147483.75 and V is 2147483; dividing by 2^31
    // and converting to float then rounds once.
    const long double V = static_cast<long double>(static_cast<std::int32_t>(static_cast<long double>(in.Y[i]) * 2147483648.0L));
    EXPECT_EQ(s.Y[i], hex32(static_cast<float>(V / 2147483648.0L)));
  }
  EXPECT_EQ(dir.read("RT.SPC").size(), 256u + 24u);
}

TEST(Scwrite, AFullRecordReadsBack) {
  // Every value of a full record, written and read in many buffers' worth.
  TempDir dir;
  Input in;
  in.NPOINT = 16384;
  // Since 37 and 1001 have no common factor, the remainders run through 0 to 1000 before
  // repeating, so the values cover -500/512 to 500/512. A buffer's worth of values lost or read
  // twice would show up as a mismatch.
  for (int i = 0; i < in.NPOINT; ++i) in.Y.push_back(static_cast<float>((i * 37) % 1001 - 500) / 512.0f);
  dir.write("record.in", in.str());
  RunResult r = run(dir, "roundtrip:RT.SPC");
  ASSERT_EQ(r.status, 0) << r.err;
  const Saved s = load_saved(dir);
  // Must hold before the loop, which indexes s.Y by the size of in.Y.
  ASSERT_EQ(s.Y.size(), in.Y.size());
  // BIG below 1 gives YEXP 1 and SCALE 2^31: each value, a multiple of 2^-9,
  // is exact in the file.
  for (std::size_t i = 0; i < in.Y.size(); ++i) {
    if (s.Y[i] != hex32(in.Y[i])) {
      // Reports the first mismatch and stops, because one misplaced byte could otherwise produce
      // thousands of failures.
      ADD_FAILURE() << "value " << i + 1 << ": " << s.Y[i] << " for " << hex32(in.Y[i]);
      break;
    }
  }
  const std::string file = dir.read("RT.SPC");
  ASSERT_EQ(file.size(), 256u + 4u * 16384u);
  // Checks one value deep in the file directly, so that a writer and a reader with the same error
  // cannot hide it from each other. Index 5000 holds 316/512, which times 2^31 is 1325400064, at
  // byte 256 + 20000.
  EXPECT_EQ(file.substr(256 + 4 * 5000, 4), value_bytes(static_cast<std::int32_t>(std::ldexp(in.Y[5000], 31))));
}

}  // namespace
