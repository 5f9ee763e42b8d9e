// The arithmetic of spectrum files: value byte order, the scale factor, the
// choice of the exponent, the writer's coding of values and MINMAX.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "spectrum/spectrum_coding.h"
#include "spectrum/spectrum_file.h"
#include "spectrum/text/text_reading.h"
#include "spectrum/text/text_writing.h"
#include "spectrum/text/write_value.h"

using namespace spectrum;
using Bytes = std::array<std::uint8_t, 4>;

namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(ValueCoding, FileBytesGiveTheIntegerAndTheValue) {
  struct Case {
    Bytes bytes;
    std::int32_t V;
    std::int16_t YEXP;
    float value;
  };
  const std::vector<Case> cases = {
      {{0x00, 0x30, 0x00, 0x00}, 3 << 28, 3, 1.5f},
      {{0x00, 0x80, 0x00, 0x00}, INT32_MIN, 3, -4.0f},
      {{0x00, 0x00, 0x00, 0x80}, 1 << 15, 3, std::ldexp(1.0f, -14)},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -1, 3, -std::ldexp(1.0f, -29)},
      {{0x01, 0x00, 0x00, 0x00}, 1 << 16, 32, 65536.0f},
      {{0x00, 0x00, 0x01, 0x00}, 1, 32, 1.0f},
      {{0x00, 0xE8, 0x00, 0x00}, -3 << 27, 3, -0.75f},
      {{0x08, 0x00, 0x26, 0x31}, 536870, 3, 536870.0f / 536870912.0f},
      {{0xFF, 0x7F, 0xFF, 0xFF}, INT32_MAX, 32, 2147483648.0f},  // rounded up to 2^31
      {{0x12, 0x34, 0x56, 0x78}, 0x34127856, 0, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "V=" << c.V);
    EXPECT_EQ(coding::decode_value(c.bytes), c.V);
    Bytes back{};
    coding::encode_value(c.V, back);
    EXPECT_EQ(back, c.bytes);
    if (c.value != 0.0f) {
      EXPECT_EQ(bits(coding::value_of(c.V, coding::scale_for(c.YEXP))), bits(c.value));
    }
  }
}

TEST(ValueCoding, ReadBackRoundsToNearestEven) {
  // 31 significant bits in a 24-bit mantissa: exact halves go to the even neighbour.
  struct Case {
    std::int32_t V;
    float value;  // YEXP 3, SCALE 2^29
  };
  const std::vector<Case> cases = {
      {0x40000040, 2.0f},                                // 2 * (1 + 2^-24): tie, down to even
      {0x400000C0, 2.0f + std::ldexp(1.0f, -21)},        // 2 * (1 + 3 * 2^-24): tie, up to even
      {0x40000041, 2.0f + std::ldexp(1.0f, -22)},        // just above the tie
      {-0x40000040, -2.0f},
  };
  const float SCALE = coding::scale_for(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.V);
    EXPECT_EQ(bits(coding::value_of(c.V, SCALE)), bits(c.value));
  }
}

// The read-back is formed in double precision; it must be the extended
// quotient rounded once to single precision for every scale that can occur,
// including the ties, the denormal results and the smallest scales.
TEST(ValueCoding, ReadBackIsTheExtendedQuotientRoundedOnce) {
  const std::vector<std::int32_t> integers = {
      1,          -1,         2,          3,          0x00FFFFFF, 0x01000001, 0x01000003, 0x40000040,
      0x400000C0, 0x40000041, 0x3FFFFFBF, 0x7FFFFFFF, INT32_MIN,  -0x40000040, 536870,    -536870,
      0x34127856, 0x55555555, -0x2AAAAAAB, 12345,     1 << 15,    (1 << 24) + 1};
  for (int YEXP = -95; YEXP <= 181; ++YEXP) {
    const float SCALE = coding::scale_for(static_cast<std::int16_t>(YEXP));
    for (const std::int32_t V : integers) {
      const ext quotient = static_cast<ext>(V) / static_cast<ext>(SCALE);
      // Values beyond the single-precision range overflow; that is the
      // trap tests' business.
      if (fabsl(quotient) > static_cast<ext>(FLT_MAX)) continue;
      EXPECT_EQ(bits(coding::value_of(V, SCALE)), bits(store_float(quotient))) << "YEXP " << YEXP << " V " << V;
    }
  }
}

TEST(ScaleFactor, IsTheExactPowerOfTwoAcrossTheUsableRange) {
  for (int e = -95; e <= 181; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(bits(coding::scale_for(static_cast<std::int16_t>(e))), bits(std::ldexp(1.0f, 32 - e)));
  }
  EXPECT_EQ(bits(coding::scale_for(181)), 1u);  // the smallest denormal
}

TEST(ScaleFactor, BeyondTheRangeOverflowsOrVanishes) {
  // Without the run's traps an overflow shows as infinity; in a run it ends
  // the process with the overflow report.
  for (std::int16_t e : {std::int16_t{-96}, std::int16_t{-200}, std::int16_t{-16400}, std::int16_t{-32768}}) {
    SCOPED_TRACE(e);
    EXPECT_TRUE(std::isinf(coding::scale_for(e)));
  }
  for (std::int16_t e : {std::int16_t{182}, std::int16_t{300}, std::int16_t{16400}, std::int16_t{32767}}) {
    SCOPED_TRACE(e);
    EXPECT_EQ(bits(coding::scale_for(e)), 0u);
  }
}

TEST(Exponent, ChosenFromTheLargestMagnitude) {
  struct Case {
    float BIG;
    int YEXP;
  };
  const std::vector<Case> cases = {
      {3.0f, 3},    {1.5f, 2},     {1.0f, 2},     {0.5f, 1},     {0.3f, 0},
      {0.25f, 0},   {0.2f, -1},    {0.125f, -1},  {FLT_MAX, 129}, {std::ldexp(1.0f, -97), -95},
      {std::nextafter(1.0f, 0.0f), 1},            {std::nextafter(2.0f, 0.0f), 2},
      {std::ldexp(1.0f, -149), -147},             {65536.0f, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.BIG);
    EXPECT_EQ(coding::exponent_for(c.BIG), c.YEXP);
  }
}

TEST(Exponent, BracketsEveryMagnitude) {
  // 2^(YEXP-2) <= BIG < 2^(YEXP-1) for powers of two and their neighbours.
  for (int e = -149; e <= 127; ++e) {
    const float p = std::ldexp(1.0f, e);
    for (float big : {p, std::nextafter(p, 0.0f), std::nextafter(p, INFINITY)}) {
      if (big <= 0.0f || std::isinf(big)) continue;
      SCOPED_TRACE(big);
      const int YEXP = coding::exponent_for(big);
      EXPECT_LE(std::ldexp(1.0L, YEXP - 2), static_cast<long double>(big));
      EXPECT_LT(static_cast<long double>(big), std::ldexp(1.0L, YEXP - 1));
    }
  }
}

// The coding is formed in double precision; it must be the truncation of the
// extended product for every scale that the writer can choose and every
// value it can meet, small ones and denormal ones included.
TEST(WriterCoding, CodedIntegerIsTheTruncatedExtendedProduct) {
  std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.001f, -0.001f, 1.5f, -0.75f, 3.0f,
                               std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f), FLT_MIN,
                               -FLT_MIN, std::numeric_limits<float>::denorm_min(), 1e-40f, -1e-40f,
                               FLT_MAX, -FLT_MAX, 0.3f, 123456.7f, -987654.3f};
  for (int YEXP = -95; YEXP <= 129; ++YEXP) {
    const float SCALE = coding::scale_for(static_cast<std::int16_t>(YEXP));
    // The largest magnitudes that this YEXP codes, at the edge of the range.
    const float top = std::ldexp(1.0f, YEXP - 1);
    std::vector<float> at_scale = values;
    for (float v : {std::nextafter(top, 0.0f), std::ldexp(1.0f, YEXP - 2), std::ldexp(1.0f, YEXP - 33)}) {
      at_scale.push_back(v);
      at_scale.push_back(-v);
    }
    for (const float y : at_scale) {
      const ext product = static_cast<ext>(y) * static_cast<ext>(SCALE);
      if (!(fabsl(product) < 2147483648.0L)) continue;  // beyond the scale: the trap tests' business
      EXPECT_EQ(coding::scaled_integer(y, SCALE), truncate_to_int32(product)) << "YEXP " << YEXP << " y " << y;
    }
  }
}

// A record whose values are all finite is coded a block at a time, with no
// test of each product's range: for every largest magnitude (so every scale
// the writer chooses) and values of every kind up to it, the bytes are those
// of the value-by-value coding, at every count (whole blocks of eight and the
// values after the last one).
TEST(WriterCoding, ValuesCodedByBlocksAgreeWithOneByOne) {
  std::mt19937 random(20270101);
  std::vector<float> bigs = {FLT_MAX, 3.0f, 1.0f, 0.3f, std::ldexp(1.0f, -97), std::ldexp(1.0f, -96),
                             std::nextafter(2.0f, 0.0f)};
  for (int e = -97; e <= 127; e += 7) bigs.push_back(std::ldexp(1.3f, e));
  for (const float BIG : bigs) {
    SCOPED_TRACE(BIG);
    const float SCALE = coding::scale_for(coding::exponent_for(BIG));
    ASSERT_TRUE(std::isfinite(SCALE));
    // Values that sit where a coding could part: the extremes, their
    // neighbours below, products just below and at whole numbers, zeros of
    // both signs, the smallest numbers and denormal ones.
    std::vector<float> values = {BIG, -BIG, std::nextafter(BIG, 0.0f), -std::nextafter(BIG, 0.0f), 0.0f, -0.0f,
                                 std::numeric_limits<float>::denorm_min(), -FLT_MIN};
    for (int k = 1; k <= 40; ++k) {
      const auto whole = static_cast<float>(static_cast<double>(k) / SCALE);
      if (!(std::fabs(whole) <= BIG)) continue;
      values.push_back(whole);
      values.push_back(-std::nextafter(whole, 0.0f));
    }
    std::uniform_real_distribution<float> fraction(-1.0f, 1.0f);
    while (values.size() < 1030) values.push_back(BIG * fraction(random));
    for (const std::size_t count : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9},
                                    std::size_t{23}, values.size()}) {
      std::vector<std::uint8_t> blocks(4 * count), one_by_one(4 * count);
      coding::encode_values_in_range(values.data(), count, SCALE, blocks.data());
      for (std::size_t i = 0; i < count; ++i)
        coding::encode_value(coding::scaled_integer(values[i], SCALE),
                             std::span<std::uint8_t, 4>(one_by_one.data() + 4 * i, 4));
      ASSERT_EQ(blocks, one_by_one) << "count " << count;
    }
  }
}

TEST(WriterCoding, WorkedExampleValueBytes) {
  struct Case {
    float y;
    std::int32_t V;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {1.5f, 3 << 28, {0x00, 0x30, 0x00, 0x00}},
      {-0.75f, -3 << 27, {0x00, 0xE8, 0x00, 0x00}},
      {0.001f, 536870, {0x08, 0x00, 0x26, 0x31}},
      {-3.0f, -3 << 29, {0x00, 0xA0, 0x00, 0x00}},
      {-0.001f, -536870, {0xF7, 0xFF, 0xDA, 0xCE}},  // truncated toward zero
  };
  ASSERT_EQ(coding::exponent_for(3.0f), 3);
  const float SCALE = coding::scale_for(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    const std::int32_t V = coding::scaled_integer(c.y, SCALE);
    EXPECT_EQ(V, c.V);
    Bytes b{};
    coding::encode_value(V, b);
    EXPECT_EQ(b, c.bytes);
  }
}

TEST(WriterCoding, LargestMagnitudeFillsThe32BitRange) {
  // The largest magnitude becomes an integer from 2^30 to 2^31 - 1.
  for (float big : {1.0f, std::nextafter(2.0f, 0.0f), FLT_MAX, std::ldexp(1.0f, -97), 0.3f, -7.25f}) {
    SCOPED_TRACE(big);
    const float SCALE = coding::scale_for(coding::exponent_for(std::fabs(big)));
    const std::int32_t V = coding::scaled_integer(big, SCALE);
    const std::int64_t magnitude = V < 0 ? -static_cast<std::int64_t>(V) : V;
    EXPECT_GE(magnitude, std::int64_t{1} << 30);
    EXPECT_LE(magnitude, INT32_MAX);
  }
}

TEST(HeaderFields, LittleEndianAndBitForBit) {
  std::uint8_t b[4] = {};
  coding::put_int16(1994, b);
  EXPECT_EQ(b[0], 0xCA);
  EXPECT_EQ(b[1], 0x07);
  EXPECT_EQ(coding::get_int16(b), 1994);
  coding::put_int16(-2, b);
  EXPECT_EQ(coding::get_int16(b), -2);

  coding::put_float(4.0f, b);
  EXPECT_EQ((std::array<std::uint8_t, 4>{b[0], b[1], b[2], b[3]}), (Bytes{0x00, 0x00, 0x80, 0x40}));
  const std::uint8_t nan_bytes[4] = {0x01, 0x00, 0x80, 0x7F};  // a signalling NaN keeps its bits
  EXPECT_EQ(bits(coding::get_float(nan_bytes)), 0x7F800001u);
}

TEST(HeaderFields, ReportNamesTheFileWithoutOuterBlanks) {
  EXPECT_EQ(coding::about_file("READSC: X", "  IN.SPC    "), "READSC: X IN.SPC");
  EXPECT_EQ(coding::about_file("READSC: X", "A B         "), "READSC: X A B");
  EXPECT_EQ(coding::about_file("READSC: X", " IN.SPC     "), "READSC: X IN.SPC");
  EXPECT_EQ(coding::about_file("READSC: X", "            "), "READSC: X");
}

TEST(ResolutionText, WrittenWithOneDecimalThenTheDigitZero) {
  struct Case {
    float RESOL;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0.0f, "  .00   "},   {4.0f, " 4.00   "},  {1.0f, " 1.00   "},   {0.5f, "  .50   "},
      {-0.5f, " -.50   "},  {0.25f, "  .30   "}, {12.25f, "12.30   "}, {0.96f, " 1.00   "},
      {-0.04f, "  .00   "}, {-0.05f, " -.10   "}, {99.94f, "99.90   "}, {-9.94f, "-9.90   "},
      {99.96f, "****0   "}, {100.0f, "****0   "}, {-10.0f, "****0   "}, {250.0f, "****0   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.RESOL);
    Text<8> text;
    text.fill('#');
    const Value values[] = {value(c.RESOL), value(std::int32_t{0})};
    ASSERT_EQ(write_internal(text, coding::resolution_fields, values), 0);
    EXPECT_EQ(std::string(view(text)), c.text);
  }
}

TEST(ResolutionText, ReadFromTheFirstFourCharacters) {
  constexpr float unchanged = -123.5f;
  struct Case {
    std::string text;
    float RESOL;
    bool converts;
  };
  const std::vector<Case> cases = {
      {" 4.0xxxx", 4.0f, true},  {"  .0    ", 0.0f, true},  {"        ", 0.0f, true},
      {"  25    ", 2.5f, true},  {"   4    ", 0.4f, true},  {"12.5    ", 12.5f, true},
      {" .25    ", 0.25f, true}, {"-1.5    ", -1.5f, true}, {"1E2     ", 10.0f, true},
      {" 4.00   ", 4.0f, true},  {"  .00   ", 0.0f, true},  {" -.10   ", -0.1f, true},
      {"4 cm    ", unchanged, false}, {"****0   ", unchanged, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    float RESOL = unchanged;
    const Target targets[] = {target(RESOL)};
    EXPECT_EQ(read_internal(c.text, coding::resolution_fields, targets) == 0, c.converts);
    EXPECT_EQ(bits(RESOL), bits(c.RESOL));
  }
}

TEST(Minmax, LargestAndSmallestOfAStretch) {
  SpectrumValues y{};
  const float values[] = {2.0f, -1.0f, 5.0f, 5.0f, -7.0f, 0.5f};
  for (std::size_t i = 0; i < std::size(values); ++i) y[i] = values[i];
  struct Case {
    std::int16_t I1, I2;
    float YMAX, YMIN;
  };
  const std::vector<Case> cases = {
      {1, 6, 5.0f, -7.0f}, {1, 1, 2.0f, 2.0f}, {3, 4, 5.0f, 5.0f}, {2, 3, 5.0f, -1.0f},
      {6, 6, 0.5f, 0.5f},  {3, 1, 5.0f, 5.0f},  // I2 < I1: both are YVAL(I1)
      {1, 0, 2.0f, 2.0f},  {1, -5, 2.0f, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.I1 << ".." << c.I2);
    float YMAX = 99.0f, YMIN = 99.0f;
    MINMAX(y, c.I1, c.I2, YMAX, YMIN);
    EXPECT_EQ(YMAX, c.YMAX);
    EXPECT_EQ(YMIN, c.YMIN);
  }
}

TEST(Minmax, ComparisonsAreStrict) {
  // Of equal values the first stays: +0 before -0 keeps +0 for both.
  SpectrumValues y{};
  y[0] = 0.0f;
  y[1] = -0.0f;
  float YMAX = 1.0f, YMIN = 1.0f;
  MINMAX(y, 1, 2, YMAX, YMIN);
  EXPECT_FALSE(std::signbit(YMAX));
  EXPECT_FALSE(std::signbit(YMIN));
  y[0] = -0.0f;
  y[1] = 0.0f;
  MINMAX(y, 1, 2, YMAX, YMIN);
  EXPECT_TRUE(std::signbit(YMAX));
  EXPECT_TRUE(std::signbit(YMIN));
}

TEST(Minmax, NeverReadsOutsideTheArray) {
  SpectrumValues y{};
  y[MAXPTS - 1] = 3.0f;
  float YMAX = 0.0f, YMIN = 0.0f;
  MINMAX(y, MAXPTS - 1, 32767, YMAX, YMIN);
  EXPECT_EQ(YMAX, 3.0f);
  EXPECT_EQ(YMIN, 0.0f);
  YMAX = YMIN = 8.0f;
  MINMAX(y, 0, 5, YMAX, YMIN);  // no first element: results untouched
  MINMAX(y, 16385, 16390, YMAX, YMIN);
  EXPECT_EQ(YMAX, 8.0f);
  EXPECT_EQ(YMIN, 8.0f);
}

}  // namespace

namespace {

// The bit scan of the largest magnitude against the ordered comparisons:
// where they could differ (zeros of either sign, infinities, the smallest and
// largest values, stretches shorter than, equal to and longer than the
// scan's eight lanes, the extreme in any lane or the tail, no point at all,
// the stretch cut at the array's end) both give the same bits; a value that
// is not a number inside the stretch is left to the ordered comparisons, and
// one outside it is not looked at.
TEST(Minmax, LargestMagnitudeFromTheBitsAgreesWithTheOrderedScan) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    const char* what;
    std::vector<float> values;
    std::int16_t NPOINT;
    bool without_nan;
  };
  const std::vector<Case> cases = {
      {"one value", {3.0f}, 1, true},
      {"no point: the first value still counts", {-6.5f, 9.0f}, 0, true},
      {"negative count", {-6.5f, 9.0f}, -3, true},
      {"negative extreme wins", {1.0f, -8.0f, 7.0f}, 3, true},
      {"positive extreme wins", {-1.0f, 8.0f, -7.0f}, 3, true},
      {"equal magnitudes", {-4.0f, 4.0f}, 2, true},
      {"only a negative zero", {-0.0f}, 1, true},
      {"zeros of both signs", {-0.0f, 0.0f, -0.0f}, 3, true},
      {"smallest subnormal beside zero", {0.0f, -tiny, -0.0f}, 3, true},
      {"largest finite", {1.0f, -FLT_MAX, 2.0f}, 3, true},
      {"positive infinity", {1.0f, 2.0f, inf, 3.0f}, 4, true},
      {"negative infinity", {1.0f, -inf}, 2, true},
      {"eight values, last wins", {1, 2, 3, 4, 5, 6, 7, -8}, 8, true},
      {"nine values, the tail wins", {1, 2, 3, 4, 5, 6, 7, 8, -9}, 9, true},
      {"seventeen values, a middle lane wins", {1, 2, 3, -99, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8}, 17, true},
      {"beyond the count is not looked at", {1.0f, 2.0f, 100.0f}, 2, true},
      {"not a number beyond the count", {1.0f, 2.0f, nan}, 2, true},
      {"not a number first", {nan, 2.0f}, 2, false},
      {"not a number first, no point", {nan, 2.0f}, 0, false},
      {"not a number in a lane", {1, 2, 3, 4, nan, 6, 7, 8, 9}, 9, false},
      {"not a number in the tail", {1, 2, 3, 4, 5, 6, 7, 8, -nan}, 9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SpectrumValues y{};
    for (std::size_t i = 0; i < c.values.size(); ++i) y[i] = c.values[i];
    float BIG = 42.0f;
    ASSERT_EQ(largest_magnitude_without_nan(y, c.NPOINT, BIG), c.without_nan);
    if (!c.without_nan) {
      EXPECT_EQ(BIG, 42.0f);
      continue;
    }
    float YMAX = 0.0f, YMIN = 0.0f;
    MINMAX(y, 1, c.NPOINT, YMAX, YMIN);
    float ordered = std::fabs(YMAX);
    if (std::fabs(YMIN) > ordered) ordered = std::fabs(YMIN);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(BIG), std::bit_cast<std::uint32_t>(ordered));
  }
}

TEST(Minmax, LargestMagnitudeOfAFullArrayStopsAtItsEnd) {
  // A count beyond the array is cut to it, as MINMAX cuts it.
  SpectrumValues y{};
  y[MAXPTS - 1] = -5.0f;
  y[MAXPTS - 2] = 4.0f;
  for (const std::int16_t NPOINT : {std::int16_t{MAXPTS}, std::int16_t{32767}}) {
    float BIG = 0.0f;
    ASSERT_TRUE(largest_magnitude_without_nan(y, NPOINT, BIG));
    EXPECT_EQ(BIG, 5.0f);
  }
  float BIG = 0.0f;
  ASSERT_TRUE(largest_magnitude_without_nan(y, MAXPTS - 1, BIG));
  EXPECT_EQ(BIG, 4.0f);
}

}  // namespace
