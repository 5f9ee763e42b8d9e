#include "restorer/values.h"

#include <gtest/gtest.h>

#include "spectrum/fp_environment.h"

#include <cmath>
#include <vector>

namespace {

using restorer::Regions;
using spectrum::ext;
using spectrum::MAXPTS;

// The run's real power function.
constexpr restorer::Power real_pow = spectrum::fp::pow;

struct RowCase {
  const char* name;
  std::int32_t imode;
  double rowexp;
  std::int32_t K, r;
  std::vector<double> values;
  std::vector<std::pair<int, double>> stored;  // position, value
};

TEST(Values, RowValuesLandAtTheirPositions) {
  // Two regions, NPTS 3 and 4, STEP 2 and 4, keep 1, 3, 5 and 9, 13, 17,
  // 21; a third region of 20 values, step 3, from 24.
  Regions g;
  g.NREG = 3;
  g.NPTS = {3, 4, 20};
  g.STEP = {2, 4, 3};
  restorer::compute_positions(g);
  const std::vector<RowCase> cases = {
      {"mode n divides by 10000", 1, 99.0, 1, 1, {123, 5000, 0}, {{1, 0.0123}, {3, 0.5}, {5, 0.0}}},
      {"row exponent -3", 0, -3.0, 2, 1, {123, -45, 1000, 9999},
       {{9, 0.123}, {13, -0.045}, {17, 1.0}, {21, 9.999}}},
      {"row exponent 1", 2, 1.0, 1, 1, {5, 1, 1000}, {{1, 50.0}, {3, 10.0}, {5, 10000.0}}},
      {"row exponent 0", 0, 0.0, 1, 1, {7, -3, 2}, {{1, 7.0}, {3, -3.0}, {5, 2.0}}},
      {"second row of a region", 0, -2.0, 3, 2, {1234, 5678, 9}, {{75, 12.34}, {78, 56.78}, {81, 0.09}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> work(MAXPTS, -1.0);
    restorer::store_row(restorer::WorkSpan(work.data(), MAXPTS), g, c.K, c.r, c.values, c.imode,
                        c.rowexp, real_pow);
    std::vector<double> expected(MAXPTS, -1.0);
    for (const auto& [p, v] : c.stored) expected[static_cast<std::size_t>(p - 1)] = v;
    for (int p = 1; p <= MAXPTS; ++p)
      EXPECT_EQ(work[static_cast<std::size_t>(p - 1)], expected[static_cast<std::size_t>(p - 1)])
          << "position " << p;
  }
}

TEST(Values, ProductOfValueAndScaleIsRoundedFromExtended) {
  // S = 10^-3 rounded to double; its product with the row value is carried in
  // extended precision and then rounded to double. For 19839 that gives
  // 0x1.3d6c8b439581p+4; a product rounded straight to double would end in ...811.
  std::vector<double> work(MAXPTS, 0.0);
  Regions g;
  g.NREG = 1;
  g.NPTS[0] = 2;
  g.STEP[0] = 1;
  restorer::compute_positions(g);
  const std::vector<double> values = {19839.0, 21121.0};
  restorer::store_row(restorer::WorkSpan(work.data(), MAXPTS), g, 1, 1, values, 0, -3.0, real_pow);
  EXPECT_EQ(work[0], 0x1.3d6c8b439581p+4);
  EXPECT_EQ(work[1], 0x1.51ef9db22d0e6p+4);
}

}  // namespace
