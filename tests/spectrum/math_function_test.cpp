// The real power and the natural logarithm keep the results they computed;
// a kept result must be the very bits the library gives for the same
// arguments under the same control registers, whatever came in between.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "spectrum/runtime/fp_environment.h"

using namespace spectrum;

namespace {

bool same_bits(ext a, ext b) { return std::memcmp(&a, &b, 10) == 0; }

// powl computed with every exception masked, as the real power does (the
// arguments pass through memory, so that the compiler cannot fold the call
// under its own rounding).
ext library_power(ext x, ext y) {
  volatile ext vx = x;
  volatile ext vy = y;
  fenv_t held;
  feholdexcept(&held);
  const ext r = powl(vx, vy);
  fesetenv(&held);
  return r;
}

// The powers the programs take (10^-e, 2^e, t³ of the gap filling) and some
// that differ from them only in a low bit or in the sign of zero.
std::vector<std::pair<ext, ext>> argument_pairs() {
  std::vector<std::pair<ext, ext>> pairs;
  for (int e = -40; e <= 40; ++e) pairs.push_back({10.0L, static_cast<ext>(e)});
  for (int e = -20; e <= 20; ++e) pairs.push_back({2.0L, static_cast<ext>(e)});
  for (int n = 2; n <= 64; n *= 2) {
    for (int j = 1; j < n; ++j) pairs.push_back({static_cast<ext>(j) / static_cast<ext>(n), 3.0L});
  }
  for (int j = 1; j < 7; ++j) pairs.push_back({static_cast<ext>(j) / 7.0L, 3.0L});
  pairs.push_back({std::nextafter(10.0L, 11.0L), -3.0L});
  pairs.push_back({10.0L, std::nextafter(-3.0L, 0.0L)});
  pairs.push_back({0.0L, 3.0L});
  pairs.push_back({-0.0L, 3.0L});
  pairs.push_back({-2.0L, 3.0L});
  return pairs;
}

TEST(RealPower, KeptResultsAreTheLibrarysBits) {
  const auto pairs = argument_pairs();
  // Three rounds, the second backwards, so that results are taken from the
  // table in another order than they went in, and slots are shared.
  for (int round = 0; round < 3; ++round) {
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      const auto& [x, y] = pairs[round == 1 ? pairs.size() - 1 - k : k];
      EXPECT_TRUE(same_bits(fp::pow(x, y), library_power(x, y)))
          << "round " << round << ": " << static_cast<double>(x) << " ^ " << static_cast<double>(y);
    }
  }
}

ext library_log(ext x) {
  volatile ext vx = x;
  fenv_t held;
  feholdexcept(&held);
  const ext r = logl(vx);
  fesetenv(&held);
  return r;
}

TEST(NaturalLogarithm, KeptResultsAreTheLibrarysBits) {
  // The factors of regions (powers of two and others), and powers of ten
  // whose keys could meet those of the real power.
  std::vector<ext> arguments;
  for (int e = -10; e <= 10; ++e) arguments.push_back(std::ldexp(1.0L, e));
  for (int k = 3; k <= 40; k += 3) arguments.push_back(static_cast<ext>(k) / 7.0L);
  arguments.push_back(10.0L);
  arguments.push_back(std::nextafter(10.0L, 11.0L));
  for (int round = 0; round < 3; ++round) {
    for (std::size_t k = 0; k < arguments.size(); ++k) {
      const ext x = arguments[round == 1 ? arguments.size() - 1 - k : k];
      // A power with the same first argument goes in between.
      (void)fp::pow(x, 0.0L);
      EXPECT_TRUE(same_bits(fp::log(x), library_log(x))) << "round " << round << ": ln " << static_cast<double>(x);
    }
  }
}

TEST(RealPower, AnotherRoundingGivesItsOwnResult) {
  // 10^-3 is inexact, so rounding upward and downward give different bits;
  // a result kept under one rounding must not serve the other.
  const int saved = fegetround();
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TONEAREST, FE_DOWNWARD}) {
    ASSERT_EQ(fesetround(mode), 0);
    const ext kept = fp::pow(10.0L, -3.0L);
    const ext fresh = library_power(10.0L, -3.0L);
    fesetround(saved);
    EXPECT_TRUE(same_bits(kept, fresh)) << "rounding mode " << mode;
  }
  fesetround(FE_UPWARD);
  const ext up = library_power(10.0L, -3.0L);
  fesetround(FE_DOWNWARD);
  const ext down = library_power(10.0L, -3.0L);
  fesetround(saved);
  EXPECT_FALSE(same_bits(up, down)) << "the case shows nothing: both roundings agree";
}

}  // namespace
