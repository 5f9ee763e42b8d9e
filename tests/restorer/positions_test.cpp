/*
 * Checks the position arithmetic of regions against hand-worked numbers. Tests build a Regions
 * from NPTS and STEP pairs; compute_positions then fills FIRST, LAST and PENULT in place, while
 * region_problem takes the same input without that call and returns either nothing or an exact
 * message. The x tests need no regions: they turn a position counted from 1 into an x value, using
 * the power function passed in. Doubles are compared exactly, so a change in rounding fails a
 * test.
 */
#include "restorer/positions.h"

#include <gtest/gtest.h>

#include "spectrum/fp_environment.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using restorer::Regions;
using spectrum::ext;

// The run's real power function.
constexpr restorer::Power real_pow = spectrum::fp::pow;

// NREG takes the full list size even when the arrays are shorter, which lets a test state 36
// regions without writing past them.
Regions make_regions(const std::vector<std::pair<int, int>>& regions) {
  Regions r;
  r.NREG = static_cast<std::int32_t>(regions.size());
  for (std::size_t k = 0; k < regions.size() && k < r.NPTS.size(); ++k) {
    r.NPTS[k] = regions[k].first;
    r.STEP[k] = regions[k].second;
  }
  return r;
}

struct PositionCase {
  const char* name;
  std::vector<std::pair<int, int>> regions;  // NPTS, STEP
  std::vector<int> first, last, penult;
};

// Each region starts one of its own steps after the previous LAST. With {3, 2}, {4, 4}: LAST is 1
// + 2 × 2 = 5 and PENULT 5 − 2 = 3; the next FIRST is 5 + 4 = 9 and its LAST 9 + 3 × 4 = 21.
TEST(Positions, ChainRegionsFromPositionOne) {
  const std::vector<PositionCase> cases = {
      {"two regions, NPTS 3 and 4, STEP 2 and 4", {{3, 2}, {4, 4}}, {1, 9}, {5, 21}, {3, 17}},
      {"one region of five values, step four", {{5, 4}}, {1}, {17}, {13}},
      {"region of two values", {{2, 7}}, {1}, {8}, {1}},
      {"step one between coarser regions", {{3, 4}, {3, 1}, {2, 8}}, {1, 10, 20}, {9, 12, 28},
       {5, 11, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Regions r = make_regions(c.regions);
    restorer::compute_positions(r);
    // The length of first sets how many regions are compared, so last and penult must be at least
    // as long.
    for (std::size_t k = 0; k < c.first.size(); ++k) {
      EXPECT_EQ(r.FIRST[k], c.first[k]) << "region " << k + 1;
      EXPECT_EQ(r.LAST[k], c.last[k]) << "region " << k + 1;
      EXPECT_EQ(r.PENULT[k], c.penult[k]) << "region " << k + 1;
    }
  }
}

// Only FIRST[0] is pinned, as it depends on no product; the wrapped values of the other positions
// are left open.
TEST(Positions, HugeCountsWrapInsteadOfOverflowing) {
  Regions r = make_regions({{2147483647, 2147483647}, {2147483647, 2}});
  restorer::compute_positions(r);  // must not be undefined behaviour
  EXPECT_EQ(r.FIRST[0], 1);
}

// An empty problem means the regions are accepted; otherwise the whole message must match.
struct LimitCase {
  const char* name;
  std::vector<std::pair<int, int>> regions;
  std::optional<std::string> problem;
};

// Several cases fix the order of the checks. 16576 values of step 1 also end beyond 16384, yet the
// row limit is reported: rows hold 17 values, so 975 × 17 = 16575 is the most. Borders reach one
// step of the later region back from the previous LAST (3 − 3 = 0) and one step of the earlier
// region forward (16001 + 8000 = 24001).
TEST(Positions, JobsOutsideTheArraysAreNamed) {
  std::vector<std::pair<int, int>> too_many(36, {3, 1});
  std::vector<std::pair<int, int>> most(35, {3, 1});
  const std::vector<LimitCase> cases = {
      {"two regions, NPTS 3 and 4, STEP 2 and 4", {{3, 2}, {4, 4}}, std::nullopt},
      {"thirty-five regions", most, std::nullopt},
      {"thirty-six regions", too_many, "36 REGIONS, AT MOST 35 ALLOWED"},
      {"no region", {}, "0 REGIONS, AT LEAST 1 NEEDED"},
      {"single region of two values", {{2, 5}}, std::nullopt},
      {"one value in a later region", {{3, 2}, {1, 2}}, "REGION 2 HAS NPTS 1, AT LEAST 2 NEEDED"},
      {"negative count", {{-4, 2}}, "REGION 1 HAS NPTS -4, AT LEAST 2 NEEDED"},
      {"two values before a second region", {{2, 4}, {3, 2}},
       "REGION 1 HAS NPTS 2, AT LEAST 3 NEEDED BEFORE A SECOND REGION"},
      {"two values in a later region", {{3, 4}, {2, 4}}, std::nullopt},
      {"step zero", {{3, 2}, {3, 0}}, "REGION 2 HAS STEP 0, AT LEAST 1 NEEDED"},
      {"negative step", {{3, -2}}, "REGION 1 HAS STEP -2, AT LEAST 1 NEEDED"},
      {"last position at the capacity", {{16384, 1}}, std::nullopt},
      {"one position beyond", {{16385, 1}}, "REGION 1 ENDS AT POSITION 16385, BEYOND 16384"},
      {"second region beyond", {{3, 2}, {4000, 5}}, "REGION 2 ENDS AT POSITION 20005, BEYOND 16384"},
      {"huge step", {{3, 2147483647}}, "REGION 1 ENDS AT POSITION 4294967295, BEYOND 16384"},
      {"huge steps in every region", std::vector<std::pair<int, int>>(35, {975 * 17, 2147483647}),
       "REGION 1 ENDS AT POSITION 35592393965379, BEYOND 16384"},
      {"too many rows", {{16576, 1}}, "REGION 1 NEEDS 976 TABLE ROWS, AT MOST 975 ALLOWED"},
      {"huge count", {{2147483647, 1}}, "REGION 1 NEEDS 126322568 TABLE ROWS, AT MOST 975 ALLOWED"},
      {"border reaching before position 1", {{3, 1}, {2, 3}},
       "BORDER 2 NEEDS POSITION 0, BEFORE POSITION 1"},
      {"later border reaching before position 1", {{3, 1}, {2, 1}, {2, 10}},
       "BORDER 3 NEEDS POSITION -5, BEFORE POSITION 1"},
      {"border reaching beyond the capacity", {{3, 8000}, {4, 1}},
       "BORDER 2 NEEDS POSITION 24001, BEYOND 16384"},
      {"short region after a coarser one, within the array", {{3, 8}, {4, 1}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(restorer::region_problem(make_regions(c.regions)), c.problem);
  }
}

// The count is passed as a plain integer, so its extremes can be tested without building any
// regions.
TEST(Positions, RegionCountAloneIsCheckedBeforeTheRegionsAreRead) {
  EXPECT_EQ(restorer::region_count_problem(1), std::nullopt);
  EXPECT_EQ(restorer::region_count_problem(35), std::nullopt);
  EXPECT_EQ(restorer::region_count_problem(0), "0 REGIONS, AT LEAST 1 NEEDED");
  EXPECT_EQ(restorer::region_count_problem(-2147483647), "-2147483647 REGIONS, AT LEAST 1 NEEDED");
  EXPECT_EQ(restorer::region_count_problem(2147483647), "2147483647 REGIONS, AT MOST 35 ALLOWED");
}

// Spacing is XMANT / 16384 × 2^XEXP, and position p lies p − 1 spacings below the first x, so
// position 17 gives 100 − 16 × 0.25 = 96.
TEST(Positions, SpacingAndLastX) {
  // The second point lies one spacing down: XMANT 16384 with XEXP -2 gives
  // 0.25, XMANT 1 with XEXP 14 gives 1.0.
  EXPECT_EQ(restorer::position_x(100.0, 16384.0, -2, 2, real_pow), 99.75);
  EXPECT_EQ(restorer::position_x(1000.0, 1.0, 14, 2, real_pow), 999.0);
  // Two regions, NPTS 3 and 4, STEP 2 and 4 (PENULT 17), with XMANT 16384
  // and XEXP -2: 17 points from 100 down to 96.
  EXPECT_EQ(restorer::position_x(100.0, 16384.0, -2, 17, real_pow), 96.0);
  // Position 1 is zero spacings down and must return the starting x unchanged.
  EXPECT_EQ(restorer::position_x(100.0, 16384.0, -2, 1, real_pow), 100.0);
  // One region of five values, step four: 13 points, the last 12 spacings down.
  EXPECT_EQ(restorer::position_x(1000.0, 1.0, 14, 13, real_pow), 988.0);
}

// Multiplying 0.1 by 16384, a power of two, changes only the exponent, so dividing it out again
// restores the same double and the final subtraction alone decides the last bit.
TEST(Positions, LastXIsRoundedOnceFromExtendedPrecision) {
  // X0 − 6 × (XMANT / 16384) with XMANT / 16384 the double nearest 0.1: carried
  // in extended precision and rounded once it gives 0x1.9999999999999p-2; a
  // product rounded to double first would give 0x1.9999999999998p-2.
  EXPECT_EQ(restorer::position_x(1.0, 0.1 * 16384.0, 0, 7, real_pow), 0x1.9999999999999p-2);
}

}  // namespace
