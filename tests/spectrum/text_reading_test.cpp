#include "spectrum/text/text_reading.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "spectrum/numbers/real_conversion.h"
#include "spectrum/runtime/error_numbers.h"
#include "spectrum/text.h"

namespace spectrum {
namespace {

// A text unit holding its records in memory.
class FakeChannel : public TextChannel {
 public:
  explicit FakeChannel(std::vector<std::string> records) : records_(std::move(records)) {}

  std::string_view name() const override { return "FAKE.ASC"; }
  int read_record(std::string& data) override {
    if (next_ >= records_.size()) return err::end_of_data;
    data = records_[next_++];
    return 0;
  }
  int write_record(std::string_view, bool) override { return 0; }

  // Records taken so far: the next read starts with the record after them.
  std::size_t used() const { return next_; }

 private:
  std::vector<std::string> records_;
  std::size_t next_ = 0;
};

constexpr std::int32_t old_int = 777;
constexpr double old_real = 7.25;
constexpr float old_float = 7.25f;
const Text<12> old_text = make_text<12>("OLD");

// Variables of one read, each starting at a value that no case produces, so
// that an unchanged target shows. Kinds: i (integer), r (64-bit real),
// f (32-bit real), t (12-character text).
class Variables {
 public:
  explicit Variables(const std::string& kinds) : kinds_(kinds) {
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      ints_[k] = old_int;
      reals_[k] = old_real;
      floats_[k] = old_float;
      texts_[k] = old_text;
      switch (kinds[k]) {
        case 'i': targets_.push_back(target(ints_[k])); break;
        case 'r': targets_.push_back(target(reals_[k])); break;
        case 'f': targets_.push_back(target(floats_[k])); break;
        default: targets_.push_back(target(texts_[k])); break;
      }
    }
  }

  Targets targets() const { return targets_; }

  // "=" for a target left as it was; otherwise the value written as text
  // (text targets compare blank-filled to 12 characters).
  void expect(const std::vector<std::string>& expected, const std::string& context) const {
    ASSERT_EQ(expected.size(), kinds_.size()) << context;
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
      const std::string& e = expected[k];
      const std::string where = context + ", target " + std::to_string(k + 1);
      switch (kinds_[k]) {
        case 'i':
          EXPECT_EQ(ints_[k], e == "=" ? old_int : std::stoi(e)) << where;
          break;
        case 'r':
          EXPECT_EQ(reals_[k], e == "=" ? old_real : std::strtod(e.c_str(), nullptr)) << where;
          break;
        case 'f':
          EXPECT_EQ(floats_[k], e == "=" ? old_float : std::strtof(e.c_str(), nullptr)) << where;
          break;
        default:
          EXPECT_EQ(std::string(view(texts_[k])),
                    std::string(view(e == "=" ? old_text : make_text<12>(e))))
              << where;
          break;
      }
    }
  }

 private:
  std::string kinds_;
  std::int32_t ints_[8]{};
  double reals_[8]{};
  float floats_[8]{};
  Text<12> texts_[8]{};
  std::vector<Target> targets_;
};

struct FreeCase {
  std::vector<std::string> lines;
  std::string kinds;
  int error;
  std::vector<std::string> expected;
  std::size_t records_used;  // records taken by the read
};

const std::string digits_261 = std::string(260, '0') + "1";
const std::string digits_260 = std::string(259, '0') + "1";

TEST(FreeForm, Cases) {
  const std::vector<FreeCase> cases = {
      {{"3   jobs to do"}, "i", 0, {"3"}, 1},
      {{"1 , ,2"}, "iii", 0, {"1", "=", "2"}, 1},
      {{"1, ,2"}, "iii", 0, {"1", "=", "2"}, 1},
      {{"1,,2"}, "iii", 0, {"1", "=", "2"}, 1},
      {{",5"}, "ii", 0, {"=", "5"}, 1},
      {{"1,2"}, "ii", 0, {"1", "2"}, 1},
      {{"1 2"}, "ii", 0, {"1", "2"}, 1},
      {{"1 ,2"}, "ii", 0, {"1", "2"}, 1},
      {{"1\t2"}, "ii", 0, {"1", "2"}, 1},
      {{"1\t,\t2"}, "ii", 0, {"1", "2"}, 1},
      {{"/"}, "ii", 0, {"=", "="}, 1},
      {{"3*0.5"}, "rrr", 0, {"0.5", "0.5", "0.5"}, 1},
      {{"2*"}, "rr", 0, {"=", "="}, 1},
      {{"2* 5"}, "rrr", 0, {"=", "=", "5"}, 1},
      {{"2*,5"}, "rrr", 0, {"=", "=", "5"}, 1},
      {{"2*'A.SPC'"}, "tt", 0, {"A.SPC", "A.SPC"}, 1},
      {{"1*5 6"}, "ii", 0, {"5", "6"}, 1},
      {{"1* 5"}, "i", 0, {"5"}, 1},
      {{"1*2*5"}, "ii", 0, {"5", "5"}, 1},
      {{"100000*2"}, "ii", 0, {"2", "2"}, 1},
      {{"16#2*4"}, "ii", 0, {"4", "4"}, 1},
      {{"0*1"}, "i", err::bad_repeat_count, {"="}, 1},
      {{"-1*1"}, "i", err::bad_repeat_count, {"="}, 1},
      {{"*1"}, "i", err::bad_repeat_count, {"="}, 1},
      {{"****"}, "r", err::bad_repeat_count, {"="}, 1},
      {{"2*3*4"}, "rrr", err::second_repeat_count, {"=", "=", "="}, 1},
      {{"2**4"}, "rrr", err::second_repeat_count, {"=", "=", "="}, 1},
      {{"x*1"}, "i", err::integer_bad_digit, {"="}, 1},
      {{digits_261 + "*1"}, "i", err::integer_overflow, {"="}, 1},
      {{"1 2 / 9"}, "rrrr", 0, {"1", "2", "=", "="}, 1},
      {{"1 2/9"}, "rrrr", 0, {"1", "2", "=", "="}, 1},
      // A slash ends the read at once: the repeats still owed are dropped.
      {{"2*5/"}, "rrr", 0, {"5", "=", "="}, 1},
      {{"'IN.SPC'"}, "t", 0, {"IN.SPC"}, 1},
      {{"'A.SPC' 'B.SPC'"}, "tt", 0, {"A.SPC", "B.SPC"}, 1},
      {{"'A.SPC','B.SPC'"}, "tt", 0, {"A.SPC", "B.SPC"}, 1},
      {{"'A.SPC' , 'B.SPC'"}, "tt", 0, {"A.SPC", "B.SPC"}, 1},
      {{"'A.SPC',,'B.SPC'"}, "ttt", 0, {"A.SPC", "=", "B.SPC"}, 1},
      // Whatever follows the closing apostrophe is the separator; only a
      // blank takes up a following comma.
      {{"'A'x'B'"}, "tt", 0, {"A", "B"}, 1},
      {{"'A'\t,'B'"}, "tt", 0, {"A", "="}, 1},
      {{"'A'/'B'"}, "tt", 0, {"A", "="}, 1},
      {{"'IT''S'"}, "t", 0, {"IT'S"}, 1},
      {{"''''"}, "t", 0, {"'"}, 1},
      {{"'ABCDEFGHIJKLMN'"}, "t", 0, {"ABCDEFGHIJKL"}, 1},
      {{"'' 5"}, "ii", 0, {"=", "5"}, 1},
      {{"IN.SPC"}, "t", err::unquoted_for_text, {"="}, 1},
      {{"'12'"}, "i", err::quoted_for_number, {"="}, 1},
      {{"(1, 2)"}, "r", err::quoted_for_number, {"="}, 1},
      {{"(1,2)"}, "t", err::unquoted_for_text, {"="}, 1},
      {{"() 5"}, "ii", 0, {"=", "5"}, 1},
      {{"2*5"}, "it", err::unquoted_for_text, {"5", "="}, 1},
      {{"5 x"}, "ii", err::integer_bad_digit, {"5", "="}, 1},
      {{"2147483647"}, "i", 0, {"2147483647"}, 1},
      {{"2147483648"}, "i", err::integer_overflow, {"="}, 1},
      {{"-2147483648"}, "i", err::integer_overflow, {"="}, 1},
      {{"3.5"}, "i", err::integer_bad_digit, {"="}, 1},
      {{"+"}, "i", 0, {"0"}, 1},
      {{"16#1F"}, "i", 0, {"31"}, 1},
      {{"1"}, "r", 0, {"1"}, 1},
      {{"1."}, "r", 0, {"1"}, 1},
      {{"-.5E1"}, "r", 0, {"-5"}, 1},
      {{"2.5d-3"}, "r", 0, {"0.0025"}, 1},
      {{"2.5+3"}, "r", 0, {"2500"}, 1},
      {{"1e5"}, "r", 0, {"100000"}, 1},
      {{"."}, "r", 0, {"0"}, 1},
      {{"E5"}, "r", 0, {"0"}, 1},
      {{"1.5.2"}, "r", err::real_bad_form, {"="}, 1},
      {{"1.5E"}, "r", err::real_bad_form, {"="}, 1},
      {{".."}, "r", err::real_two_points, {"="}, 1},
      {{"1E400"}, "r", err::real_out_of_range, {"="}, 1},
      {{"0.1"}, "f", 0, {"0.1"}, 1},
      {{"1E39"}, "f", err::real_out_of_range, {"="}, 1},
      // Value texts beyond the 260-character collecting buffer.
      {{digits_260}, "i", 0, {"1"}, 1},
      {{digits_261}, "i", err::integer_overflow, {"="}, 1},
      {{digits_261}, "r", err::real_bad_form, {"="}, 1},
      {{digits_261}, "t", err::unquoted_for_text, {"="}, 1},
      // Reads over several lines.
      {{"", "   \t ", "7"}, "i", 0, {"7"}, 3},
      {{"1", "2"}, "ii", 0, {"1", "2"}, 2},
      {{"1", ",2"}, "ii", 0, {"1", "2"}, 2},
      {{"1 2", "3"}, "i", 0, {"1"}, 1},
      // A quoted value goes on over a line end, the next line losing its first character.
      {{"'AB", "XCD'"}, "t", 0, {"ABCD"}, 2},
      // Long values, ended at every kind of separator, with points and signs inside.
      {{"123456789 1234567.5,+12.5E+1\t-0000000000000002/7"}, "irrii", 0,
       {"123456789", "1234567.5", "125", "-2", "="}, 1},
      {{"2*123456789.5 123456789012.25"}, "rrr", 0,
       {"123456789.5", "123456789.5", "123456789012.25"}, 1},
      {{"-1234567.-5,+.5E-1"}, "rr", 0, {"-12.34567", "0.05"}, 1},
      {{"'AB", "", "XCD'"}, "t", 0, {"ABCD"}, 3},
      {{"'AB", "X", "XCD'"}, "t", 0, {"ABCD"}, 3},
      // The line end after 'A.SPC' is its separator: the comma then ends a null value.
      {{"'A.SPC'", ",'B.SPC'"}, "tt", 0, {"A.SPC", "="}, 2},
      {{"'A.SPC' ", ",'B.SPC'"}, "tt", 0, {"A.SPC", "B.SPC"}, 2},
      {{"'A.SPC'", "'B.SPC'"}, "tt", 0, {"A.SPC", "B.SPC"}, 2},
      // End of data.
      {{}, "i", err::end_of_data, {"="}, 0},
      {{"1"}, "ii", err::end_of_data, {"1", "="}, 1},
      {{"", "  "}, "i", err::end_of_data, {"="}, 2},
      {{"'AB"}, "t", err::end_of_data, {"="}, 1},
      {{"'AB", ""}, "t", err::end_of_data, {"="}, 2},
  };
  for (const FreeCase& c : cases) {
    std::string context = "lines:";
    for (const std::string& line : c.lines) context += " [" + line.substr(0, 40) + "]";
    context += " targets " + c.kinds;
    FakeChannel channel(c.lines);
    Variables vars(c.kinds);
    EXPECT_EQ(read_free_form(channel, vars.targets()), c.error) << context;
    vars.expect(c.expected, context);
    EXPECT_EQ(channel.used(), c.records_used) << context;
  }
}

// A plain integer (a sign and up to 7 digits) for a 64-bit real or an
// integer target, in the record at hand, is taken with the blanks before it
// in one scan; every other text's run is found first and converted as a
// whole. Both must give what the run's own conversion gives, whatever
// blanks stand before the value, whatever follows the number's characters
// (a separator, the line end, or characters that keep the run going), and a
// repeated value must be converted anew for a target of another kind.
TEST(FreeForm, ValuesConvertedAsTheirEndIsFound) {
  const std::string hundred_digits = "1" + std::string(99, '0');
  const std::vector<std::string> texts = {
      "6344", "-45", "+0", "-0", "0", "1.5", ".5", "5.", "-.", ".", "-", "+", "1E5", "1e-5",
      "1D+3", "1d3", "1.5E", "1E", "1E+", "1+5", "12-3", "1..2", "..", "1.2.3", "E5",
      "123456789012345678901", "9007199254740993", "1E400", "1E39", "3.4028235E38",
      "1E-400", "4.9E-324", "0.000000000000000000001234", "00000000000000000000000012",
      hundred_digits, hundred_digits + "0", "1.5e2.5", "abc", "1#F", "123456789012345",
      "999999999999999", "1234567890123456", "9999999999999999", "000000000000000",
      "0000000000000000", "000000000000000000001", "007", "6344x", "2147483648", "1234567890123456789",
      "1", "12", "123", "1234", "12345", "123456", "1234567", "12345678", "9876543", "0000000",
      "00000000", "1234567.", "123456:", "12345/", "1234\x80", "1234\xff", "-6344", "+6344",
      "-1234567", "+0000000", "-12345678", "+-5", "--5", "-+5", "- 5", "-x"};
  // Blanks before the value: none, a few, a tab among them, and more than
  // eight (passed in blocks).
  const std::vector<std::string> leads = {"", "  ", " \t ", std::string(11, ' ')};
  const std::vector<std::string> followers = {"", " ", "\t", ",", "/", "x", "'", "(", "#1", ")", "*"};
  const std::vector<std::string> kinds = {"r", "f", "i", "rf", "fr", "ri", "ir"};

  struct Outcome {
    int error = 0;
    std::uint64_t bits = 0;
  };
  const auto expected_for = [](char kind, const std::string& run) {
    if (kind == 'i') {
      const IntegerResult r = convert_integer(run);
      return Outcome{r.error, static_cast<std::uint32_t>(r.value)};
    }
    const RealResult r = convert_real(run, kind == 'f');
    return Outcome{r.error, kind == 'f' ? std::bit_cast<std::uint32_t>(static_cast<float>(r.value))
                                        : std::bit_cast<std::uint64_t>(r.value)};
  };

  for (const std::string& lead : leads) {
  for (const std::string& text : texts) {
    for (const std::string& follower : followers) {
      for (const std::string& k : kinds) {
        // Two targets take the value twice, by a repeat count.
        const std::string prefix = k.size() == 2 ? "2*" : "";
        // The later values stand far enough on for the value's end to be looked for in blocks.
        const std::string line = lead + prefix + text + (follower.empty() ? "" : follower + " 9          ");
        const std::string after = line.substr(lead.size() + prefix.size());
        const std::string run = after.substr(0, after.find_first_of(" \t,/*", 1));
        if (after.size() > run.size() && after[run.size()] == '*') continue;  // a repeat count
        const std::string context = "line [" + line.substr(0, 40) + "] targets " + k;

        std::int32_t ints[2] = {old_int, old_int};
        double reals[2] = {old_real, old_real};
        float floats[2] = {old_float, old_float};
        std::vector<Target> targets;
        for (std::size_t j = 0; j < k.size(); ++j) {
          if (k[j] == 'i') targets.push_back(target(ints[j]));
          if (k[j] == 'r') targets.push_back(target(reals[j]));
          if (k[j] == 'f') targets.push_back(target(floats[j]));
        }
        FakeChannel channel({line});
        const int status = read_free_form(channel, targets);

        // A slash ends the read, dropping the repeat still owed.
        const bool slash = after.size() > run.size() && after[run.size()] == '/';
        int expected_status = 0;
        for (std::size_t j = 0; j < (slash ? 1 : k.size()); ++j) {
          const Outcome e = expected_for(k[j], run);
          Outcome got;
          if (k[j] == 'i') got.bits = static_cast<std::uint32_t>(ints[j]);
          if (k[j] == 'r') got.bits = std::bit_cast<std::uint64_t>(reals[j]);
          if (k[j] == 'f') got.bits = std::bit_cast<std::uint32_t>(floats[j]);
          if (expected_status != 0 || e.error != 0) {
            // Left as it was: the read stopped at this target or before it.
            const Outcome old = expected_for(k[j], k[j] == 'i' ? "777" : "7.25");
            EXPECT_EQ(got.bits, old.bits) << context << ", target " << j + 1;
            if (expected_status == 0) expected_status = e.error;
          } else {
            EXPECT_EQ(got.bits, e.bits) << context << ", target " << j + 1;
          }
        }
        if (slash && k.size() == 2) {
          EXPECT_EQ(ints[1], old_int) << context;
          EXPECT_EQ(reals[1], old_real) << context;
          EXPECT_EQ(floats[1], old_float) << context;
        }
        EXPECT_EQ(status, expected_status) << context;
      }
    }
  }
  }
}

// A table row: a real, two integers and a stretch of reals, most of them
// plain integers taken in one scan, each value exactly as its own
// conversion gives it (zeros keep their sign) and every other value, within
// the stretch, taken the general way where it stands.
TEST(FreeForm, TableRowsIntoAStretch) {
  struct RowCase {
    std::vector<std::string> lines;
    int error;
    std::vector<std::string> expected;  // x, two integers, then the stretch ("=": unchanged)
    std::size_t records_used;
  };
  const std::string wide = std::string(20, ' ');
  const std::vector<RowCase> cases = {
      {{"8500.00  1 -3 6344 6343 6337 6329"}, 0, {"8500", "1", "-3", "6344", "6343", "6337", "6329"}, 1},
      {{"8500.00  1 -3 6344 6343 6337 6329 99 98"}, 0, {"8500", "1", "-3", "6344", "6343", "6337", "6329"}, 1},
      {{"1.5 +2 -0 0 -0 +0 0000000"}, 0, {"1.5", "2", "0", "0", "-0", "0", "0"}, 1},
      {{"1 2 3 1234567 12345678 -1234567 7"}, 0, {"1", "2", "3", "1234567", "12345678", "-1234567", "7"}, 1},
      {{"1 2 3 4 5 6 1234567"}, 0, {"1", "2", "3", "4", "5", "6", "1234567"}, 1},
      {{"1 2 3 4 5 6 12345678"}, 0, {"1", "2", "3", "4", "5", "6", "12345678"}, 1},
      {{"1 2 3 4,5 , 6\t7"}, 0, {"1", "2", "3", "4", "5", "6", "7"}, 1},
      {{"1" + wide + "2\t" + wide + "3 4" + wide + "\t5 6 7" + wide}, 0, {"1", "2", "3", "4", "5", "6", "7"}, 1},
      {{"1 2 3 4 1.5 1E2 -.5"}, 0, {"1", "2", "3", "4", "1.5", "100", "-0.5"}, 1},
      {{"1 2 3 4 2*5 6"}, 0, {"1", "2", "3", "4", "5", "5", "6"}, 1},
      {{"1 2 3 4,,6 7"}, 0, {"1", "2", "3", "4", "=", "6", "7"}, 1},
      {{"1 2 3 4 5/ 6 7"}, 0, {"1", "2", "3", "4", "5", "=", "="}, 1},
      {{"1 2 3 4 5", "6", " 7 8"}, 0, {"1", "2", "3", "4", "5", "6", "7"}, 3},
      {{"1 2 3 4 5x 6 7"}, err::real_bad_form, {"1", "2", "3", "4", "=", "=", "="}, 1},
      {{"1 2 3 4 '5' 6 7"}, err::quoted_for_number, {"1", "2", "3", "4", "=", "=", "="}, 1},
      {{"1 2.5 3 4"}, err::integer_bad_digit, {"1", "=", "=", "=", "=", "=", "="}, 1},
      {{"1 2 3 4 5"}, err::end_of_data, {"1", "2", "3", "4", "5", "=", "="}, 1},
  };
  for (const RowCase& c : cases) {
    const std::string context = "lines: [" + c.lines[0].substr(0, 50) + "]";
    double x = old_real;
    std::int32_t e1 = old_int, e2 = old_int;
    double values[4] = {old_real, old_real, old_real, old_real};
    const Target targets[] = {target(x), target(e1), target(e2), target(std::span<double>(values))};
    FakeChannel channel(c.lines);
    EXPECT_EQ(read_free_form(channel, targets), c.error) << context;
    EXPECT_EQ(channel.used(), c.records_used) << context;
    ASSERT_EQ(c.expected.size(), 7u);
    const auto real_bits = [](const std::string& e) {
      return std::bit_cast<std::uint64_t>(e == "=" ? old_real : std::strtod(e.c_str(), nullptr));
    };
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x), real_bits(c.expected[0])) << context;
    EXPECT_EQ(e1, c.expected[1] == "=" ? old_int : std::stoi(c.expected[1])) << context;
    EXPECT_EQ(e2, c.expected[2] == "=" ? old_int : std::stoi(c.expected[2])) << context;
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(values[k]), real_bits(c.expected[3 + k])) << context << ", value " << k + 1;
  }
}

TEST(FreeForm, EachReadStartsOnTheNextRecord) {
  FakeChannel channel({"1 2 3", "2*", "'A.SPC'", ",'B.SPC' and more", "4", "5"});
  std::int32_t i = 0;
  double a = old_real, b = old_real;
  Text<12> s = old_text, t = old_text;

  const Target one[] = {target(i)};
  ASSERT_EQ(read_free_form(channel, one), 0);
  EXPECT_EQ(i, 1);  // 2 and 3 are skipped with the rest of the line

  // The value's line end has been passed: the next read takes the next line.
  const Target two_reals[] = {target(a), target(b)};
  ASSERT_EQ(read_free_form(channel, two_reals), 0);
  EXPECT_EQ(a, old_real);
  EXPECT_EQ(b, old_real);

  const Target two_texts[] = {target(s), target(t)};
  ASSERT_EQ(read_free_form(channel, two_texts), 0);
  EXPECT_EQ(view(s), view(make_text<12>("A.SPC")));
  EXPECT_EQ(view(t), view(old_text));

  ASSERT_EQ(read_free_form(channel, one), 0);
  EXPECT_EQ(i, 4);

  // A read without targets still takes a record of its own.
  ASSERT_EQ(read_free_form(channel, {}), 0);
  EXPECT_EQ(read_free_form(channel, one), err::end_of_data);
  EXPECT_EQ(i, 4);
}

TEST(FreeForm, ArrayStretchesFillElementByElement) {
  FakeChannel channel({"3 1.5 2*2", "4,9"});
  double row[5] = {9, 9, 9, 9, 9};
  std::int32_t n = 0;
  const Target targets[] = {target(n), target(std::span<double>(row, 4))};
  ASSERT_EQ(read_free_form(channel, targets), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(row[0], 1.5);
  EXPECT_EQ(row[1], 2.0);
  EXPECT_EQ(row[2], 2.0);
  EXPECT_EQ(row[3], 4.0);
  EXPECT_EQ(row[4], 9.0);  // beyond the stretch
}

template <std::size_t N>
std::string padded(std::string_view s) {
  return std::string(view(make_text<N>(s)));
}

constexpr Field one_blank[] = {blanks(1)};

TEST(FixedWidth, TextFieldsAndSkips) {
  const std::string hundred = std::string(76, 'a') + std::string(24, 'b');
  constexpr Field title[] = {text(76)};
  constexpr Field skip_then_title[] = {blanks(1), text(76)};
  {
    FakeChannel channel({"", hundred, "next"});
    Text<76> t = make_text<76>("old");
    const Target targets[] = {target(t)};
    ASSERT_EQ(read_fixed_width(channel, title, targets), 0);
    EXPECT_EQ(std::string(view(t)), std::string(76, ' '));
    ASSERT_EQ(read_fixed_width(channel, title, targets), 0);
    EXPECT_EQ(std::string(view(t)), std::string(76, 'a'));
    // The rest of the long line was skipped.
    ASSERT_EQ(read_fixed_width(channel, title, targets), 0);
    EXPECT_EQ(std::string(view(t)), padded<76>("next"));
    EXPECT_EQ(read_fixed_width(channel, title, targets), err::end_of_data);
    EXPECT_EQ(std::string(view(t)), padded<76>("next"));
  }
  {
    FakeChannel channel({"XABC"});
    Text<76> t = make_text<76>("old");
    const Target targets[] = {target(t)};
    ASSERT_EQ(read_fixed_width(channel, skip_then_title, targets), 0);
    EXPECT_EQ(std::string(view(t)), padded<76>("ABC"));
  }

  struct Case {
    std::vector<Field> fields;
    std::string line;
    std::string expected;  // in a 4-character target
  };
  const std::vector<Case> cases = {
      {{text(1)}, "kABC", "k   "},
      {{text()}, "ABCDEF", "ABCD"},
      {{text(6)}, "ABCDEFGH", "CDEF"},  // wider than the target: the first 2 are passed over
      {{text(6)}, "AB", "    "},  // the line ends while passing over
      {{text(6)}, "ABCDE", "CDE "},
      {{text(2)}, "ABCD", "AB  "},
      {{blanks(10), text(3)}, "AB", "    "},
      {{blanks(2), text(4)}, "ABCDEF", "CDEF"},
      {{literal("x="), text(2)}, "x=12", "12  "},
      {{group(2, one_blank), text(2)}, "..AB", "AB  "},
      {{group(0, one_blank), text(2)}, "..AB", "..  "},
  };
  for (const Case& c : cases) {
    FakeChannel channel({c.line});
    Text<4> t = make_text<4>("old");
    const Target targets[] = {target(t)};
    ASSERT_EQ(read_fixed_width(channel, c.fields, targets), 0) << c.line;
    EXPECT_EQ(std::string(view(t)), c.expected) << c.line;
    EXPECT_EQ(channel.used(), 1u) << c.line;
  }
}

TEST(FixedWidth, ListRestartsOnTheNextRecordWhileTargetsRemain) {
  constexpr Field three[] = {text(3)};
  {
    FakeChannel channel({"ABCDEF", "GHI", "JKL"});
    Text<3> a = make_text<3>(""), b = make_text<3>("");
    const Target targets[] = {target(a), target(b)};
    ASSERT_EQ(read_fixed_width(channel, three, targets), 0);
    EXPECT_EQ(view(a), "ABC");
    EXPECT_EQ(view(b), "GHI");
    EXPECT_EQ(channel.used(), 2u);
  }
  {
    // The second record is missing: end of data, the first target filled.
    FakeChannel channel({"ABC"});
    Text<3> a = make_text<3>(""), b = make_text<3>("old");
    const Target targets[] = {target(a), target(b)};
    EXPECT_EQ(read_fixed_width(channel, three, targets), err::end_of_data);
    EXPECT_EQ(view(a), "ABC");
    EXPECT_EQ(view(b), "old");
  }
  {
    // Targets used up: the rest of the list is not used.
    constexpr Field two_fields[] = {text(2), blanks(1), text(2)};
    FakeChannel channel({"ABCDEF", "next"});
    Text<2> a = make_text<2>("");
    const Target targets[] = {target(a)};
    ASSERT_EQ(read_fixed_width(channel, two_fields, targets), 0);
    EXPECT_EQ(view(a), "AB");
    EXPECT_EQ(channel.used(), 1u);
  }
  {
    // A list without a data field cannot fill anything; the read ends after one record.
    constexpr Field skips[] = {blanks(3)};
    FakeChannel channel({"ABCDEF", "next"});
    Text<2> a = make_text<2>("ol");
    const Target targets[] = {target(a)};
    ASSERT_EQ(read_fixed_width(channel, skips, targets), 0);
    EXPECT_EQ(view(a), "ol");
    EXPECT_EQ(channel.used(), 1u);
  }
  {
    // A read without targets takes one record; at the end of data it fails.
    FakeChannel channel({"ABC"});
    EXPECT_EQ(read_fixed_width(channel, three, {}), 0);
    EXPECT_EQ(read_fixed_width(channel, three, {}), err::end_of_data);
  }
}

TEST(FixedWidth, NumericFields) {
  constexpr Field list[] = {real(6, 2), integer(3), real(8, 1), real(4, 0)};
  FakeChannel channel({" 12345 -71,2.5", " 1 2 3 1 2 ", "1 0", "  0.0  1 -1.0E1", "",
                       "   3.5 x1", "9E400 ", "  5   1,2,,", "16#F"});
  double a = old_real, c = old_real, d = old_real;
  std::int32_t b = old_int;
  const Target targets[] = {target(a), target(b), target(c), target(d)};
  ASSERT_EQ(read_fixed_width(channel, list, targets), 0);
  EXPECT_EQ(a, 123.45);
  EXPECT_EQ(b, -7);
  EXPECT_EQ(c, 0.1);  // the comma ends the field early and is consumed
  EXPECT_EQ(d, 2.5);

  // Blanks inside fields are ignored; each record's fields end at its line end.
  ASSERT_EQ(read_fixed_width(channel, list, targets), 0);
  EXPECT_EQ(a, 1.23);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 0.2);
  EXPECT_EQ(d, 0.0);  // nothing left: an all-blank field

  ASSERT_EQ(read_fixed_width(channel, list, targets), 0);
  EXPECT_EQ(a, 0.1);  // "1 0" has no point: 10 / 10^2
  EXPECT_EQ(b, 0);
  ASSERT_EQ(read_fixed_width(channel, list, targets), 0);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, -10.0);
  EXPECT_EQ(d, 0.0);

  // An empty record gives zero in every numeric field.
  a = b = c = d = 5;
  ASSERT_EQ(read_fixed_width(channel, list, targets), 0);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0.0);
  EXPECT_EQ(d, 0.0);

  // A failed field stops the read; the fields before it are stored.
  a = b = 5;
  EXPECT_EQ(read_fixed_width(channel, list, targets), err::integer_bad_digit);
  EXPECT_EQ(a, 3.5);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(read_fixed_width(channel, list, targets), err::real_out_of_range);
  EXPECT_EQ(a, 3.5);
  // Commas in consecutive fields: each ends its own field, an empty one being zero.
  c = d = 5;
  ASSERT_EQ(read_fixed_width(channel, list, targets), 0);
  EXPECT_EQ(a, 0.05);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 0.2);
  EXPECT_EQ(d, 0.0);

  // Leading zeros do not count against the 100 characters of a number text.
  constexpr Field wide[] = {real(120, 2)};
  const Target first[] = {target(a)};
  FakeChannel zeros({std::string(110, '0') + "25", std::string(1, '-').append(110, '0').append(".5"),
                     ".25" + std::string(100, '0'), "-00", "0-5"});
  ASSERT_EQ(read_fixed_width(zeros, wide, first), 0);
  EXPECT_EQ(a, 0.25);
  ASSERT_EQ(read_fixed_width(zeros, wide, first), 0);
  EXPECT_EQ(a, -0.5);
  // Other characters still count, trailing zeros among them.
  EXPECT_EQ(read_fixed_width(zeros, wide, first), err::real_bad_form);
  ASSERT_EQ(read_fixed_width(zeros, wide, first), 0);
  EXPECT_EQ(a, 0.0);
  EXPECT_TRUE(std::signbit(a));
  ASSERT_EQ(read_fixed_width(zeros, wide, first), 0);
  EXPECT_EQ(a, 0.0);  // zero times ten to the -5
  EXPECT_FALSE(std::signbit(a));

  constexpr Field hex[] = {integer(4)};
  std::int32_t h = 0;
  const Target one[] = {target(h)};
  ASSERT_EQ(read_fixed_width(channel, hex, one), 0);
  EXPECT_EQ(h, 15);
}

TEST(FixedWidth, FieldsForTheWrongKindOfTargetFail) {
  constexpr Field text_field[] = {text(3)};
  constexpr Field integer_field[] = {integer(3)};
  constexpr Field real_field[] = {real(3, 0)};
  std::int32_t i = old_int;
  double r = old_real;
  Text<3> t = make_text<3>("old");
  const Target int_target[] = {target(i)};
  const Target real_target[] = {target(r)};
  const Target text_target[] = {target(t)};
  FakeChannel channel({"123", "123", "123", "123"});
  EXPECT_EQ(read_fixed_width(channel, text_field, int_target), err::quoted_for_number);
  EXPECT_EQ(read_fixed_width(channel, integer_field, text_target), err::unquoted_for_text);
  EXPECT_EQ(read_fixed_width(channel, integer_field, real_target), err::quoted_for_number);
  EXPECT_EQ(read_fixed_width(channel, real_field, int_target), err::quoted_for_number);
  EXPECT_EQ(i, old_int);
  EXPECT_EQ(r, old_real);
  EXPECT_EQ(view(t), "old");
}

// The resolution text of a spectrum file header, read as its writer laid it out.
constexpr Field resolution_fields[] = {real(4, 1), integer(1)};

TEST(Internal, ResolutionTexts) {
  struct Case {
    std::string text;
    int error;
    float value;  // ignored on error: the target must keep its value
  };
  const std::vector<Case> cases = {
      {" 4.00   ", 0, 4.0f},
      {"  .00   ", 0, 0.0f},
      {" 1.5    ", 0, 1.5f},
      {"  15    ", 0, 1.5f},
      {"1234    ", 0, 123.4f},
      {"    ....", 0, 0.0f},
      {"        ", 0, 0.0f},
      {"  25    ", 0, 2.5f},
      {"   4    ", 0, 0.4f},
      {"12.5    ", 0, 12.5f},
      {" .25    ", 0, 0.25f},
      {"-1.5    ", 0, -1.5f},
      {"1E2     ", 0, 10.0f},
      {" 4.0", 0, 4.0f},
      {"4 cm    ", err::real_bad_form, 0},
      {"****0   ", err::real_bad_form, 0},
      {"1.5.    ", err::real_bad_form, 0},
      {"..      ", err::real_two_points, 0},
      {"9E99    ", err::real_out_of_range, 0},
      // A comma, a CR or an LF ends the field early.
      {"1,5     ", 0, 0.1f},
      {" 1\r5    ", 0, 0.1f},
      {"2\n.5    ", 0, 0.2f},
      // A field reaching past the end of the text finds blanks.
      {"2", 0, 0.2f},
      {"", 0, 0.0f},
      {"\t3\t.", 0, 3.0f},
      {"0005    ", 0, 0.5f},
  };
  for (const Case& c : cases) {
    float resol = old_float;
    const Target targets[] = {target(resol)};
    EXPECT_EQ(read_internal(c.text, resolution_fields, targets), c.error) << '"' << c.text << '"';
    EXPECT_EQ(resol, c.error == 0 ? c.value : old_float) << '"' << c.text << '"';
  }
}

TEST(Internal, ZeroWithoutDigitsHasNoSign) {
  float resol = old_float;
  const Target targets[] = {target(resol)};
  ASSERT_EQ(read_internal("-       ", resolution_fields, targets), 0);
  EXPECT_EQ(resol, 0.0f);
  EXPECT_FALSE(std::signbit(resol));
  ASSERT_EQ(read_internal("-0.0    ", resolution_fields, targets), 0);
  EXPECT_TRUE(std::signbit(resol));
}

TEST(Internal, FurtherRecordsAreBlank) {
  float a = old_float, b = old_float;
  std::int32_t n = old_int;
  const Target two_reals[] = {target(a), target(b)};
  constexpr Field one_real[] = {real(4, 1)};
  ASSERT_EQ(read_internal("  25  25", one_real, two_reals), 0);
  EXPECT_EQ(a, 2.5f);
  EXPECT_EQ(b, 0.0f);  // the list restarts on an all-blank record; no end of data

  const Target real_and_integer[] = {target(a), target(n)};
  ASSERT_EQ(read_internal("  257   ", resolution_fields, real_and_integer), 0);
  EXPECT_EQ(a, 2.5f);
  EXPECT_EQ(n, 7);
}

}  // namespace
}  // namespace spectrum
