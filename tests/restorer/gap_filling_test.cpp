#include "restorer/gap_filling.h"

#include <gtest/gtest.h>

#include "spectrum/runtime/fp_environment.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using restorer::GapFillStorage;
using restorer::Regions;
using restorer::RegionInts;
using restorer::Support;
using spectrum::ext;
using spectrum::MAXPTS;

// The run's real power function.
constexpr restorer::Power real_pow = spectrum::fp::pow;

// A work array of exactly MAXPTS doubles on the heap, so that a read or write
// past either end is caught by the address sanitizer.
struct Work {
  std::vector<double> values;
  explicit Work(double background) : values(MAXPTS, background) {}
  double& operator()(int p) { return values.at(static_cast<std::size_t>(p - 1)); }
  restorer::WorkSpan span() { return restorer::WorkSpan(values.data(), MAXPTS); }
};

Regions make_regions(const std::vector<std::pair<int, int>>& regions) {
  Regions r;
  r.NREG = static_cast<std::int32_t>(regions.size());
  for (std::size_t k = 0; k < regions.size(); ++k) {
    r.NPTS[k] = regions[k].first;
    r.STEP[k] = regions[k].second;
  }
  restorer::compute_positions(r);
  return r;
}

// Kept values in table order, region by region, placed at their positions.
std::map<int, double> place(Work& w, const Regions& r, const std::vector<double>& kept) {
  std::map<int, double> at;
  std::size_t n = 0;
  for (int j = 0; j < r.NREG; ++j)
    for (int m = 0; m < r.NPTS[j]; ++m) {
      const int p = r.FIRST[j] + m * r.STEP[j];
      w(p) = kept.at(n);
      at[p] = kept.at(n++);
    }
  EXPECT_EQ(n, kept.size());
  return at;
}

// The cubic Hermite segment with Catmull-Rom slopes, in its textbook form.
double hermite(double p1, double p2, double p3, double p4, ext t) {
  const ext m1 = (static_cast<ext>(p3) - p1) / 2, m2 = (static_cast<ext>(p4) - p2) / 2;
  const ext h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t;
  const ext h01 = -2 * t * t * t + 3 * t * t, h11 = t * t * t - t * t;
  return static_cast<double>(h00 * p2 + h10 * m1 + h01 * p3 + h11 * m2);
}

constexpr double untouched = -999.0;

struct ExampleCase {
  const char* name;
  std::vector<std::pair<int, int>> regions;  // NPTS, STEP
  std::vector<double> kept;
  std::map<int, double> filled;  // every position the fills must write, and its value
};

// Every position holds its kept value, its filled value, or what it held before.
TEST(GapFilling, WorkedExamples) {
  const std::vector<ExampleCase> cases = {
      {"one region",
       {{4, 4}},
       {0, 8, 4, 12},
       {{2, 1.71875}, {3, 4.25}, {4, 6.65625}, {6, 7.5625}, {7, 6}, {8, 4.4375}}},
      {"step rising at the border: the border segment first",
       {{4, 2}, {3, 4}},
       {0, 2, 4, 2, 6, 10, 6},
       {{2, 0.875}, {4, 3.25}, {6, 3.015625}, {8, 2.71875}, {9, 3.75}, {10, 4.90625},
        {12, 7.1875}, {13, 8.5}, {14, 9.5625}}},
      {"step falling at the border: the region's last segment first",
       {{3, 4}, {4, 2}},
       {0, 8, 4, 6, 2, 6, 10},
       {{2, 1.71875}, {3, 4.25}, {4, 6.65625}, {6, 7.796875}, {7, 6.625}, {8, 5.140625},
        {10, 5.0859375}, {12, 3.875}, {14, 3.5}}},
      {"step one in a region and at a border: nothing to fill there",
       {{3, 4}, {4, 1}},
       {0, 8, 4, 5, 6, 7, 8},
       // Region 1's last segment (5 to 9) reads the kept value at 13.
       {{2, 1.71875}, {3, 4.25}, {4, 6.65625}, {6, hermite(0, 8, 4, 8, 0.25)},
        {7, hermite(0, 8, 4, 8, 0.5)}, {8, hermite(0, 8, 4, 8, 0.75)}}},
      {"a single region of two values has nothing to fill", {{2, 4}}, {3, 5}, {}},
      {"a middle region of two values is filled only at the next border",
       {{3, 2}, {2, 2}, {3, 2}},
       {0, 4, 2, 6, 8, 2, 4, 0},
       // Positions 1 3 5 | 7 9 | 11 13 15; equal steps, so only kept values are read.
       {{2, hermite(0, 0, 4, 2, 0.5)}, {4, hermite(0, 4, 2, 6, 0.5)},
        {6, hermite(4, 2, 6, 8, 0.5)}, {8, hermite(2, 6, 8, 2, 0.5)},
        {10, hermite(6, 8, 2, 4, 0.5)}, {12, hermite(8, 2, 4, 0, 0.5)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Work w(untouched);
    const Regions r = make_regions(c.regions);
    const auto kept = place(w, r, c.kept);
    GapFillStorage storage;
    restorer::fill_gaps(w.span(), r, storage, real_pow);
    for (int p = 1; p <= MAXPTS; ++p) {
      if (auto k = kept.find(p); k != kept.end())
        EXPECT_EQ(w(p), k->second) << "kept position " << p;
      else if (auto f = c.filled.find(p); f != c.filled.end())
        EXPECT_EQ(w(p), f->second) << "filled position " << p;
      else
        EXPECT_EQ(w(p), untouched) << "position " << p;
    }
  }
}

struct SegmentCase {
  const char* name;
  Support ysup;
  std::int32_t IREG, KSEG, N, ISTART;  // N and ISTART are the entries of region IREG
  std::map<int, double> written;       // the positions SPLSEG must write, and their values
};

// One call of SPLSEG writes the inner points of its segment and nothing
// else, with t and t³ from the table of the segment's step.
TEST(GapFilling, OneSegment) {
  const std::vector<SegmentCase> cases = {
      // m1 0, m2 -0.125, a 3.875, b -5.875: at t = 1/2, 3.015625.
      {"the slopes and coefficients of p = 2, 4, 2, 3.75", {2, 4, 2, 3.75}, 1, 1, 2, 5, {{6, 3.015625}}},
      {"segment 3 of region 3 starts two steps after the region", {0, 0, 8, 4}, 3, 3, 4, 101,
       {{110, 1.71875}, {111, 4.25}, {112, 6.65625}}},
      // With N = 3 (and 5) t is no binary fraction. The values below come
      // from t and t³ kept in extended precision, m1, m2, a and b stored as
      // doubles, and y = ((t t b + t³ a) + p2) + m1 t summed in that order;
      // rounding t or t³ to double, keeping the coefficients extended, Horner's
      // form or another order of the sums each change at least one of them.
      {"t = 1/3, 2/3", {0.3, 1.7, -2.9, 5.1}, 1, 1, 3, 10,
       {{11, 0x1.27d27d27d27d5p-3}, {12, -0x1.09f49f49f49f4p+1}}},
      {"t = 1/3, 2/3, where the order of the sums shows",
       {0x1.a8ce124ec36dp+3, -0x1.5fe48d25c21ccp+6, 0x1.1292cf8368dap+5, -0x1.4f17be6e52a9p+5}, 2, 1, 3, 20,
       {{21, -0x1.c351f7f957695p+5}, {22, -0x1.32a58219fa97bp-6}}},
      {"t = 1/5 .. 4/5",
       {-0x1.61393c03aedf7p+6, 0x1.774b158e548bap+6, -0x1.0b9412818f48ep+6, -0x1.1b6bce45bccdap+5}, 1, 2, 5, 30,
       {{36, 0x1.42302047f802p+6}, {37, 0x1.67f85e4bc037dp+5}, {38, 0x1.8694abf645c06p-7},
        {39, -0x1.4c85b9786cc4bp+5}}},
      {"step 1 has no inner point", {1, 2, 3, 4}, 1, 1, 1, 10, {}},
      {"step 0 writes nothing", {1, 2, 3, 4}, 1, 1, 0, 10, {}},
      {"a negative step writes nothing", {1, 2, 3, 4}, 1, 1, -3, 10, {}},
  };
  const auto shared = std::make_unique<GapFillStorage>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegionInts step{}, start{};
    step[static_cast<std::size_t>(c.IREG - 1)] = c.N;
    start[static_cast<std::size_t>(c.IREG - 1)] = c.ISTART;
    // A table built afresh, and the one table of every case in turn, which
    // must be brought to each new step.
    const auto fresh = std::make_unique<GapFillStorage>();
    for (GapFillStorage* storage : {fresh.get(), shared.get()}) {
      SCOPED_TRACE(storage == shared.get() ? "table of the earlier cases" : "table built afresh");
      Work w(untouched);
      restorer::SPLSEG(w.span(), c.ysup, c.IREG, c.KSEG, step, start, storage->cubes, real_pow);
      for (int p = 1; p <= MAXPTS; ++p) {
        const auto f = c.written.find(p);
        EXPECT_EQ(w(p), f == c.written.end() ? untouched : f->second) << "position " << p;
      }
    }
  }
}

// The tables of t and t³ of the small steps stay for the run, a larger
// step's is rebuilt at each change: segments of steps that come and go, small
// and large ones in turn, get from the one storage of the run the points that
// a storage built afresh for each segment gives.
TEST(GapFilling, StepsThatComeBackFindTheirTables) {
  const std::vector<std::int32_t> steps = {2, 8, 3, 8, 40, 2, 33, 40, 32, 31, 33, 5, 100, 32, 2, 100, 17};
  const Support ysup = {0x1.a8ce124ec36dp+3, -0x1.5fe48d25c21ccp+6, 0x1.1292cf8368dap+5, -0x1.4f17be6e52a9p+5};
  const auto shared = std::make_unique<GapFillStorage>();
  for (const std::int32_t N : steps) {
    SCOPED_TRACE(N);
    RegionInts step{}, start{};
    step[0] = N;
    start[0] = 1;
    Work in_shared(untouched), in_fresh(untouched);
    const auto fresh = std::make_unique<GapFillStorage>();
    restorer::SPLSEG(in_shared.span(), ysup, 1, 1, step, start, shared->cubes, real_pow);
    restorer::SPLSEG(in_fresh.span(), ysup, 1, 1, step, start, fresh->cubes, real_pow);
    for (int p = 1; p <= N + 1; ++p)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(in_shared(p)), std::bit_cast<std::uint64_t>(in_fresh(p))) << p;
    EXPECT_NE(in_shared(N), untouched);
  }
}

TEST(GapFilling, ShortRegionAfterACoarserOneReadsWhatTheArrayHeld) {
  // Region 1 keeps 1, 9, 17; region 2 keeps 18 .. 21. The last segment of
  // region 1 is filled first and takes its fourth support value from
  // position 25, beyond the job's last kept value.
  for (const double earlier : {0.0, 40.0}) {
    SCOPED_TRACE(earlier);
    Work w(untouched);
    w(25) = earlier;
    const Regions r = make_regions({{3, 8}, {4, 1}});
    place(w, r, {0, 16, 8, 5, 6, 7, 8});
    GapFillStorage storage;
    restorer::fill_gaps(w.span(), r, storage, real_pow);
    for (int j = 1; j <= 7; ++j) {
      EXPECT_EQ(w(1 + j), hermite(0, 0, 16, 8, j / 8.0L)) << 1 + j;
      EXPECT_EQ(w(9 + j), hermite(0, 16, 8, earlier, j / 8.0L)) << 9 + j;
    }
    EXPECT_EQ(w(22), untouched);
    EXPECT_EQ(w(25), earlier);
  }
}

TEST(GapFilling, LastRegionEndingAtTheCapacity) {
  // Region 1 keeps 1, 44, 87, 130; region 2 keeps 256, 382, ..., 16384.
  Work w(untouched);
  const Regions r = make_regions({{4, 43}, {129, 126}});
  ASSERT_EQ(r.LAST[1], MAXPTS);
  std::vector<double> kept = {1, 3, 2, 5};
  for (int m = 0; m < 129; ++m) kept.push_back(0.5 * (256 + m * 126));
  place(w, r, kept);
  GapFillStorage storage;
  restorer::fill_gaps(w.span(), r, storage, real_pow);
  // Region 2's values lie on a line, which its segments reproduce (but for
  // the first, whose slope comes from region 1).
  for (int p = 383; p < r.PENULT[1]; ++p) EXPECT_NEAR(w(p), 0.5 * p, 1e-9) << p;
  for (int p = r.PENULT[1] + 1; p < MAXPTS; ++p) EXPECT_EQ(w(p), untouched) << p;
  EXPECT_EQ(w(MAXPTS), 0.5 * MAXPTS);
  for (int p = 1; p <= r.PENULT[1]; ++p) EXPECT_NE(w(p), untouched) << p;
}

// Jobs within the limits: the fills stay inside the array (the sanitizer
// watches both ends), write every position up to the last region's
// second-to-last kept value, and leave the last region's last segment alone.
TEST(GapFilling, RandomJobsWithinTheLimitsFillExactlyTheWrittenStretch) {
  std::mt19937 random(20240611);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  int jobs = 0;
  while (jobs < 400) {
    std::vector<std::pair<int, int>> regions;
    const int nreg = std::uniform_int_distribution<int>(1, 35)(random);
    const int scale = std::uniform_int_distribution<int>(1, 3)(random);
    for (int j = 0; j < nreg; ++j) {
      const int npts = std::uniform_int_distribution<int>(2, scale == 3 ? 400 : 12)(random);
      const int step = std::uniform_int_distribution<int>(1, scale == 1 ? 3 : 40)(random);
      regions.push_back({npts, step});
    }
    const Regions r = make_regions(regions);
    if (restorer::region_problem(r)) continue;
    ++jobs;
    // A position that no fill of the job reaches before reading it would
    // bring NaN into the values, except in a short region after a coarser one.
    bool reads_ahead = false;
    for (int j = 1; j < nreg; ++j)
      reads_ahead |= r.STEP[j - 1] > (r.NPTS[j] - 1) * r.STEP[j];
    Work w(nan);
    std::vector<double> kept;
    for (int j = 0; j < nreg; ++j)
      for (int m = 0; m < r.NPTS[j]; ++m)
        kept.push_back(std::uniform_real_distribution<double>(-50, 50)(random));
    place(w, r, kept);
    GapFillStorage storage;
    restorer::fill_gaps(w.span(), r, storage, real_pow);
    const int penult = r.PENULT[nreg - 1], last = r.LAST[nreg - 1];
    int written = 0;
    for (int p = 1; p <= penult; ++p) written += !std::isnan(w(p));
    if (!reads_ahead) {
      EXPECT_EQ(written, penult);
    }
    for (int p = penult + 1; p < last; ++p) EXPECT_TRUE(std::isnan(w(p))) << p;
    for (int p = last + 1; p <= MAXPTS; ++p) ASSERT_TRUE(std::isnan(w(p))) << p;
  }
}

// Phase 1 forms a region's slopes, coefficients and points a block of
// segments at a time (each slope once for the two segments that share it);
// filling the region as the rule states it, one SPLSEG per segment with the
// window of support values moving on, must give the same bits at every
// position. The values spread over many binary orders, so that any other
// rounding or order of the sums would show.
TEST(GapFilling, RegionsFilledByBlocksAgreeWithOneSplsegPerSegment) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> regions;  // NPTS, STEP
  };
  const std::vector<Case> cases = {
      {"step 2, fewer segments than a block", {{9, 2}}},
      {"step 3, one block exactly", {{66, 3}}},
      {"step 5, a block and one segment", {{67, 5}}},
      {"steps 8 and 7, several blocks each", {{200, 8}, {150, 7}}},
      {"steps rising and falling, steps of 1 between", {{30, 4}, {40, 1}, {130, 2}, {3, 6}, {2, 3}, {70, 1}, {5, 9}}},
      {"a large step", {{5, 64}, {4, 3}}},
  };
  std::mt19937 random(20270101);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Regions r = make_regions(c.regions);
    ASSERT_FALSE(restorer::region_problem(r));
    std::vector<double> kept;
    for (int j = 0; j < r.NREG; ++j)
      for (int m = 0; m < r.NPTS[j]; ++m) kept.push_back(std::ldexp(mantissa(random), exponent(random)));
    Work blocks(untouched), one_by_one(untouched);
    place(blocks, r, kept);
    place(one_by_one, r, kept);
    const auto storage = std::make_unique<GapFillStorage>();
    restorer::fill_regions(blocks.span(), r, *storage, real_pow);
    for (int i = 1; i <= r.NREG; ++i) {
      const int npts = r.NPTS[i - 1], step = r.STEP[i - 1], first = r.FIRST[i - 1];
      if (npts <= 2) continue;
      Support ysup = {one_by_one(i == 1 ? 1 : r.LAST[i - 2]), one_by_one(first), one_by_one(first + step),
                      one_by_one(first + 2 * step)};
      for (int k = 1; k <= npts - 2; ++k) {
        restorer::SPLSEG(one_by_one.span(), ysup, i, k, r.STEP, r.FIRST, storage->cubes, real_pow);
        ysup = {ysup[1], ysup[2], ysup[3], k < npts - 2 ? one_by_one(first + (k + 2) * step) : 0.0};
      }
    }
    for (int p = 1; p <= MAXPTS; ++p)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(blocks(p)), std::bit_cast<std::uint64_t>(one_by_one(p)))
          << "position " << p << ": " << blocks(p) << " against " << one_by_one(p);
  }
}

}  // namespace

// One segment of step 8 filled as the program fills it, from its table.
void fill_one_segment_of_step_8(const Support& ysup) {
  Work w(untouched);
  RegionInts step{};
  RegionInts start{};
  step[0] = 8;
  start[0] = 1;
  const auto storage = std::make_unique<GapFillStorage>();
  restorer::SPLSEG(w.span(), ysup, 1, 1, step, start, storage->cubes, real_pow);
}

TEST(GapFillingDeathTest, APointBeyondTheDoubleRangeEndsTheRunWithItsOverflow) {
  // p = 0, 0.8M, M, 0 (M the largest double) gives y = M(0.8 + 0.5t − 0.3t³),
  // which passes M from t = 1/2 on: the fourth of the step's seven points.
  const double M = std::numeric_limits<double>::max();
  const Support ysup = {0, 0.8 * M, M, 0};
  EXPECT_EXIT(
      {
        spectrum::fp::install();
        fill_one_segment_of_step_8(ysup);
        std::_Exit(0);
      },
      testing::ExitedWithCode(132), "floating-point error: overflow");
}

// Inside a region the segments' coefficients and points are formed a block at
// a time; an overflow of either still ends the run before the fill returns.
TEST(GapFillingDeathTest, AnOverflowInsideARegionEndsTheRunBeforeTheFillReturns) {
  const double M = std::numeric_limits<double>::max();
  struct Case {
    const char* name;
    std::vector<double> kept;  // at positions 1, 9, 17, ... (one region of step 8)
  };
  const std::vector<Case> cases = {
      // Segment 3 has the support values of the test above.
      {"a point of the third segment", {0, 0, 0.8 * M, M, 0}},
      // Segment 1: p = M, M, −M, M gives m1 = −M, m2 = 0 and a = 4M − M.
      {"a coefficient of the first segment", {M, -M, M, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          spectrum::fp::install();
          Work w(0.0);
          const Regions r = make_regions({{static_cast<int>(c.kept.size()), 8}});
          place(w, r, c.kept);
          const auto storage = std::make_unique<GapFillStorage>();
          restorer::fill_regions(w.span(), r, *storage, real_pow);
          std::_Exit(0);
        },
        testing::ExitedWithCode(132), "floating-point error: overflow");
  }
}
