#include "spectrum/numbers/real_conversion.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "spectrum/numbers/extended.h"
#include "spectrum/numbers/powers_of_ten.h"
#include "spectrum/runtime/error_numbers.h"

namespace spectrum {
namespace {

struct IntegerCase {
  std::string text;
  int error;
  std::int32_t value;
};

TEST(ConvertInteger, DecimalAndRadixForms) {
  const std::vector<IntegerCase> cases = {
      {"0", 0, 0},
      {"42", 0, 42},
      {"+42", 0, 42},
      {"-42", 0, -42},
      {"007", 0, 7},
      {"+", 0, 0},
      {"-", 0, 0},
      {"", 0, 0},
      {"2147483647", 0, 2147483647},
      {"-2147483647", 0, -2147483647},
      {"2147483648", err::integer_overflow, 0},
      {"-2147483648", err::integer_overflow, 0},
      {"99999999999999999999999999", err::integer_overflow, 0},
      {"3.5", err::integer_bad_digit, 0},
      {"1E2", err::integer_bad_digit, 0},
      {"+-1", err::integer_bad_digit, 0},
      {"1-", err::integer_bad_digit, 0},
      {"1 2", err::integer_bad_digit, 0},
      // The first fault from the left is the one reported.
      {"x99999999999", err::integer_bad_digit, 0},
      {"99999999999x", err::integer_overflow, 0},
      // base#digits
      {"16#1F", 0, 31},
      {"16#1f", 0, 31},
      {"#1F", 0, 31},
      {"0#1F", 0, 31},
      {"2#101", 0, 5},
      {"36#Zz", 0, 35 * 36 + 35},
      {"8#777", 0, 511},
      {"16#FFFFFFFF", 0, -1},
      {"16#80000000", 0, INT32_MIN},
      {"16#7FFFFFFF", 0, INT32_MAX},
      {"2#11111111111111111111111111111111", 0, -1},
      {"16#100000000", err::integer_overflow, 0},
      {"16#000000000FF", 0, 255},
      {"-16#1F", 0, -31},
      {"-16#80000000", 0, INT32_MIN},  // negating the pattern wraps
      {"+16#FFFFFFFF", 0, -1},
      {"16#", 0, 0},
      {"8#8", err::integer_bad_digit, 0},
      {"10#A", err::integer_bad_digit, 0},
      {"16#1G", err::integer_bad_digit, 0},
      {"16#-1", err::integer_bad_digit, 0},
      {"16#1#2", err::integer_bad_digit, 0},  // a second '#'
      {"1#1", err::integer_bad_base, 0},
      {"37#1", err::integer_bad_base, 0},
      {"99999999999999999999#1", err::integer_bad_base, 0},
      {"1x#1", err::integer_bad_digit, 0},
      {"1+6#1", err::integer_bad_digit, 0},
  };
  for (const IntegerCase& c : cases) {
    const IntegerResult r = convert_integer(c.text);
    EXPECT_EQ(r.error, c.error) << '"' << c.text << '"';
    if (c.error == 0) {
      EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
    }
  }
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct RealCase {
  std::string text;
  int error;
  double value;  // compared bit for bit, the sign of zero included
  int implied_decimals = 0;
};

void check(const std::vector<RealCase>& cases, bool single) {
  for (const RealCase& c : cases) {
    const RealResult r = convert_real(c.text, single, c.implied_decimals);
    EXPECT_EQ(r.error, c.error) << '"' << c.text << '"';
    if (c.error == 0 && r.error == 0) {
      EXPECT_TRUE(same_bits(r.value, c.value))
          << '"' << c.text << "\" gave " << r.value << " expected " << c.value;
    }
  }
}

TEST(ConvertReal, FormsAndErrors) {
  check({
            {"1", 0, 1.0},
            {"1.", 0, 1.0},
            {".5", 0, 0.5},
            {"-.5E1", 0, -5.0},
            {"2.5d-3", 0, 0.0025},
            {"2.5D+3", 0, 2500.0},
            {"2.5e3", 0, 2500.0},
            {"2.5+3", 0, 2500.0},
            {"2.5-1", 0, 0.25},
            {"1e5", 0, 100000.0},
            {"+12.5", 0, 12.5},
            {"000.125", 0, 0.125},
            {"0.000125", 0, 0.000125},
            {"1234.5678", 0, 1234.5678},
            {"0.1", 0, 0.1},
            {"123456789012345678", 0, 123456789012345678.0},
            // Around 18 written digits: leading zeros are not significant,
            // digits past the eighteenth significant one are dropped.
            {"+000000000000000001.", 0, 1.0},
            {"0000000000000000001", 0, 1.0},
            {"1234567890123456789", 0, 1234567890123456780.0},
            {"-00.000", 0, -0.0},
            // Without any mantissa digit: zero without a sign, whatever exponent follows.
            {".", 0, 0.0},
            {"E5", 0, 0.0},
            {"-", 0, 0.0},
            {"-.", 0, 0.0},
            {"", 0, 0.0},
            {"-E", 0, 0.0},
            // Zero digits keep the written sign.
            {"-0", 0, -0.0},
            {"-0.0E5", 0, -0.0},
            {"0E999999", 0, 0.0},
            {"1.5.2", err::real_bad_form, 0},
            {"1.5E", err::real_bad_form, 0},
            {"1.5E+", err::real_bad_form, 0},
            {"1.5+", err::real_bad_form, 0},
            {"1E+-3", err::real_bad_form, 0},
            {"1E3.", err::real_bad_form, 0},
            {"1E3x", err::real_bad_form, 0},
            {"4cm", err::real_bad_form, 0},
            {"****", err::real_bad_form, 0},
            {"x", err::real_bad_form, 0},
            {".5.", err::real_bad_form, 0},
            {"..", err::real_two_points, 0},
            {"..5", err::real_two_points, 0},
            {"-..", err::real_two_points, 0},
            {"1E400", err::real_out_of_range, 0},
            {"-1E400", err::real_out_of_range, 0},
        },
        false);
}

TEST(ConvertReal, LengthLimitOfOneHundredCharacters) {
  const std::string hundred = "1." + std::string(98, '0');
  check({{hundred, 0, 1.0}, {hundred + "0", err::real_bad_form, 0}}, false);
}

TEST(ConvertReal, ImpliedDecimalsOnlyWithoutWrittenPoint) {
  check({
            {"25", 0, 2.5, 1},
            {"4", 0, 0.4, 1},
            {"1234", 0, 123.4, 1},
            {"4.0", 0, 4.0, 1},
            {".25", 0, 0.25, 1},
            {"1E2", 0, 10.0, 1},
            {"15", 0, 0.015, 3},
        },
        false);
}

TEST(ConvertReal, EighteenDigitsAreTruncatedNotRounded) {
  // 2^60 + 128 lies halfway between two doubles. Its first 18 digits
  // (...84710, times 10) are below the midpoint and give 2^60, although the
  // whole text (...847109) lies above it.
  const double two_to_60 = 1152921504606846976.0;
  check({
            {"1152921504606847109", 0, two_to_60},
            {"1152921504606847109999999E-6", 0, two_to_60},
            {"1152921504606847100", 0, two_to_60},
            // Eighteen digits that reach past the midpoint do round up.
            {"1152921504606847110", 0, two_to_60 + 256.0},
            // Leading zeros do not count among the eighteen.
            {"00000001152921504606847109", 0, two_to_60},
            {"0.00000011529215046068471099E25", 0, two_to_60},
        },
        false);
}

TEST(ConvertReal, LimitsOfTheDoubleRange) {
  check({
            {"1.7976931348623157E308", 0, DBL_MAX},
            // Below DBL_MAX + half an ulp, yet above DBL_MAX itself: too large.
            {"1.7976931348623158E308", err::real_out_of_range, 0},
            {"-1.7976931348623158E308", err::real_out_of_range, 0},
            {"2.2250738585072014E-308", 0, DBL_MIN},
            {"4.9406564584124654E-324", 0, std::ldexp(1.0, -1074)},
            {"3E-324", 0, std::ldexp(1.0, -1074)},
            {"2E-324", 0, 0.0},
            {"-2E-324", 0, -0.0},
            {"1E-320", 0, 1e-320},
            {"-1E-400", 0, -0.0},
            {"1E-600", 0, 0.0},
            {"-1E-600", 0, -0.0},
            {"0.000000000000000000001E-330", 0, 0.0},
            {"100000000000000000000E288", 0, 1e308},
        },
        false);
}

TEST(ConvertReal, WrittenExponentsOfAnyLengthSaturate) {
  const std::string many_nines(80, '9');
  check({
            {"1E" + many_nines, err::real_out_of_range, 0},
            {"1E-" + many_nines, 0, 0.0},
            {"-1E-" + many_nines, 0, -0.0},
            {"1E99999999999", err::real_out_of_range, 0},
            {"1E-99999999999", 0, 0.0},
            {"1E" + std::string(90, '0') + "5", 0, 100000.0},
        },
        false);
}

TEST(ConvertReal, SinglePrecisionTargets) {
  const double flt_max = static_cast<double>(FLT_MAX);
  check({
            {"1.5", 0, 1.5},
            {"0.1", 0, static_cast<double>(0.1f)},
            {"3.40282346E38", 0, flt_max},
            // Above FLT_MAX as a double, although it would round to it as a float.
            {"3.4028235E38", err::real_out_of_range, 0},
            {"-3.4028235E38", err::real_out_of_range, 0},
            {"1E39", err::real_out_of_range, 0},
            {"1E400", err::real_out_of_range, 0},
            {"1E-40", 0, static_cast<double>(1e-40f)},
            {"1E-46", 0, 0.0},
            {"-1E-46", 0, -0.0},
        },
        true);
}

// Digits are taken four at a time while four are there: a character that
// is not a digit at any place of such a block, including those right next to
// the digits in the character set and bytes that would carry, ends the
// digits there, as taking them one by one would.
TEST(ConvertReal, DigitsInBlocksOfFour) {
  check({
            {"1234", 0, 1234.0},
            {"12345678", 0, 12345678.0},
            {"123456789", 0, 123456789.0},
            {"0001234", 0, 1234.0},
            {"1234.5678", 0, 1234.5678},
            {"1234E2", 0, 123400.0},
            {"1234+2", 0, 123400.0},
            {"/234", err::real_bad_form, 0},
            {"1:34", err::real_bad_form, 0},
            {"12/4", err::real_bad_form, 0},
            {"123:", err::real_bad_form, 0},
            {"9999", 0, 9999.0},
            {"0000", 0, 0.0},
            {"1\x7f" "34", err::real_bad_form, 0},
            {"12\xfa" "4", err::real_bad_form, 0},
            {"1\xff" "99", err::real_bad_form, 0},
            {"\xf9" "999", err::real_bad_form, 0},
            {"12349999999999999999", 0, 12349999999999999000.0},
        },
        false);
}

// An integer value below 2^53 is taken at once, without the multiplications
// by the table's powers; the product of those multiplications, formed here
// from the 18-digit D as the rule forms it, must round to the same double
// (and the same float) for every such text: the largest integers, the edges
// of binades, integers written with a point (and zeros after it) or an
// exponent, and their
// neighbours at 2^53 and above, which take the multiplications.
TEST(ConvertReal, IntegersAgreeWithTheTableProduct) {
  struct Case {
    std::string text;
    std::string digits;  // the significant digits, at most 18
    int scale;           // the power of ten just above the first of them
  };
  const std::vector<Case> cases = {
      {"1", "1", 1},
      {"7", "7", 1},
      {"6344", "6344", 4},
      {"-6344", "6344", 4},
      {"000123", "123", 3},
      {"1.0", "10", 1},
      {"8500.00", "850000", 4},
      {"-8500.00", "850000", 4},
      {"16777217.000", "16777217000", 8},
      {"9007199254740991.0", "90071992547409910", 16},
      {"9007199254740993.0", "90071992547409930", 16},
      {"1234567.000000000", "1234567000000000", 7},
      {"12.5E1", "125", 3},
      {"1250E-1", "125", 3},
      {"0.125E3", "125", 3},
      {"-.5E1", "5", 1},
      {"2.5+3", "25", 1 + 3},
      {"16777216", "16777216", 8},
      {"16777217", "16777217", 8},
      {"16777219", "16777219", 8},
      {"1099511627775", "1099511627775", 13},
      {"1099511627776", "1099511627776", 13},
      {"999999999999999", "999999999999999", 15},
      {"123456789012345", "123456789012345", 15},
      {"4503599627370495", "4503599627370495", 16},
      {"4503599627370496", "4503599627370496", 16},
      {"4503599627370497", "4503599627370497", 16},
      {"8.999999999999999E15", "8999999999999999", 16},
      {"9007199254740991", "9007199254740991", 16},
      {"-9007199254740991", "9007199254740991", 16},
      {"9007199254740992", "9007199254740992", 16},
      {"9007199254740993", "9007199254740993", 16},
      {"99999999999999999", "99999999999999999", 17},
      {"123456789012345678", "123456789012345678", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::uint64_t d = 0;
    for (char digit : c.digits) d = d * 10 + static_cast<std::uint64_t>(digit - '0');
    for (std::size_t k = c.digits.size(); k < 18; ++k) d *= 10;
    ext product = times_power_of_ten(static_cast<ext>(static_cast<std::int64_t>(d)), c.scale - 18);
    if (c.text[0] == '-') product = -product;
    const double expected = static_cast<double>(product);
    const RealResult as_double = convert_real(c.text, false);
    EXPECT_EQ(as_double.error, 0);
    EXPECT_EQ(std::memcmp(&as_double.value, &expected, sizeof expected), 0)
        << as_double.value << " against " << expected;
    const double expected_single = static_cast<double>(static_cast<float>(expected));
    const RealResult as_single = convert_real(c.text, true);
    EXPECT_EQ(as_single.error, 0);
    EXPECT_EQ(as_single.value, expected_single);
  }
}

// A short decimal (at most 18 characters of digits and one point, starting
// with a digit from 1 to 9) is scanned in one pass; the same text with "E0"
// after it goes the general way, and the written exponent 0 changes nothing,
// so both must give the same result, bit for bit, for both targets and with
// implied decimals. The cases sit on the short scan's edges: the length, a
// leading zero or point, a second point, a point at the end, whole numbers
// written with zeros after the point, other characters and signs.
TEST(ConvertReal, ShortDecimalsAgreeWithTheGeneralScan) {
  const std::vector<std::string> texts = {
      "8500.00", "-8500.00", "+8500.00", "1", "9", "6344", "-6344", "1.", "5.5", "1.0000000",
      "123456789012345678", "12345678901234567.", "1234567890123456.7", "1.23456789012345678",
      "1234567890123456789", "12345678901234567.8", "9007199254740993", "999999999999999999",
      "0.5", "05", ".5", "0", "1..2", "1.2.3", "12.3.", "1234:", "1/2", "1 2", "8500.00x",
      "3.4028236", "340282356779733661637539395458142568448", "16777217", "0.1",
      "1.1", "2.675", "8483.00", "1234.5678", "9007199254740993.0", "9007199254740992.00",
      "16777217.0", "1.00000000000000000", "100.000", "100.001", "4503599627370497.0", "1\x80", "12\xff"};
  for (const std::string& text : texts) {
    for (const bool single : {false, true}) {
      for (const int implied : {0, 2, 30}) {
        SCOPED_TRACE(text + (single ? " single" : " double") + " implied " + std::to_string(implied));
        const RealResult fast = convert_real(text, single, implied);
        const RealResult general = convert_real(text + "E0", single, implied);
        EXPECT_EQ(fast.error, general.error);
        EXPECT_EQ(std::memcmp(&fast.value, &general.value, sizeof fast.value), 0)
            << fast.value << " against " << general.value;
      }
    }
  }
}

}  // namespace
}  // namespace spectrum
