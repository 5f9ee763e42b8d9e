// Region thinning: steps, counts, moved ends, chained starts and positions,
// computed as the reduced tables need them.

#include "reducer/region_thinning.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using reducer::ext;
using reducer::Regions;

// Stands in for the run's checked logarithm (which needs the runtime).
ext plain_log(ext x) { return std::log(x); }

struct RegionLine {
  double xstart, xend, xfact;
};

// What one region of a job comes to, as the region loop hands it on.
struct RegionQuantities {
  std::int32_t step, first;
  double xstart;
  std::int32_t npts;
  double xend;
  std::int32_t span, xe;
  std::int64_t last;
};

// Records every region that the loop hands on, with its kept values from an
// input whose value at each position is the position itself.
class Recorder final : public reducer::RegionSink {
 public:
  Recorder() {
    for (int p = 1; p <= spectrum::MAXPTS; ++p) yin_[static_cast<std::size_t>(p - 1)] = static_cast<float>(p);
  }

  void take_region(const Regions& r, int i) override {
    const auto k = static_cast<std::size_t>(i - 1);
    regions.push_back({r.STEP, r.FIRST, r.XSTART[k], r.NPTS, r.XEND[k], r.NSPAN[k], r.XE, reducer::last_position(r)});
    const auto values = reducer::keep_values(r, yin_, kept_store_);
    kept.emplace_back(values.begin(), values.end());
  }

  std::vector<RegionQuantities> regions;
  std::vector<std::vector<double>> kept;

 private:
  spectrum::SpectrumValues yin_{};
  std::array<double, spectrum::MAXPTS> kept_store_{};
};

// Runs the region loop of a job on its region lines.
std::unique_ptr<Recorder> thin(float firstx, float lastx, std::int16_t npoint, double xmant,
                               const std::vector<RegionLine>& lines) {
  Regions r;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    r.XSTART[k] = lines[k].xstart;
    r.XEND[k] = lines[k].xend;
    r.XFACT[k] = lines[k].xfact;
  }
  const double deltax = reducer::point_spacing(firstx, lastx, npoint);
  auto recorder = std::make_unique<Recorder>();
  reducer::thin_regions(r, static_cast<std::int32_t>(lines.size()), firstx, deltax, xmant, plain_log, *recorder);
  return recorder;
}

// Positions first, first + step, ..., last: the values an input of
// positions keeps.
std::vector<double> positions(int first, int step, int last) {
  std::vector<double> p;
  for (int v = first; v <= last; v += step) p.push_back(v);
  return p;
}

void expect_region(const RegionQuantities& got, const RegionQuantities& want, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(got.step, want.step);
  EXPECT_EQ(got.first, want.first);
  EXPECT_EQ(got.xstart, want.xstart);
  EXPECT_EQ(got.npts, want.npts);
  EXPECT_EQ(got.xend, want.xend);
  EXPECT_EQ(got.span, want.span);
  EXPECT_EQ(got.xe, want.xe);
  EXPECT_EQ(got.last, want.last);
}

TEST(RegionThinning, WorkedExampleAndItsVariants) {
  struct Case {
    const char* name;
    float firstx, lastx;
    std::int16_t npoint;
    double xmant;
    std::vector<RegionLine> lines;
    std::vector<RegionQuantities> want;
  };
  const std::vector<Case> cases = {
      {"two regions, base step 1",
       1100.0f, 1000.0f, 101, 16384.0,
       {{1095.0, 1062.0, 2.0}, {1060.0, 1012.0, 4.0}},
       {{2, 6, 1095.0, 18, 1061.0, 35, 1, 40}, {4, 44, 1057.0, 12, 1013.0, 45, 2, 88}}},
      {"first start 0.4 above its point: every derived x 0.4 higher",
       1100.0f, 1000.0f, 101, 16384.0,
       {{1095.4, 1062.0, 2.0}, {1060.0, 1012.0, 4.0}},
       {{2, 6, 1095.4, 18, 1095.4 - 34.0, 35, 1, 40},
        {4, 44, 1095.4 - 34.0 - 4.0, 12, 1095.4 - 34.0 - 4.0 - 44.0, 45, 2, 88}}},
      {"the start read for a later region is not used",
       1100.0f, 1000.0f, 101, 16384.0,
       {{1095.0, 1062.0, 2.0}, {-5.0e7, 1012.0, 4.0}},
       {{2, 6, 1095.0, 18, 1061.0, 35, 1, 40}, {4, 44, 1057.0, 12, 1013.0, 45, 2, 88}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = thin(c.firstx, c.lastx, c.npoint, c.xmant, c.lines);
    ASSERT_EQ(got->regions.size(), c.want.size());
    for (std::size_t k = 0; k < got->regions.size(); ++k)
      expect_region(got->regions[k], c.want[k], k == 0 ? "region 1" : "region 2");
    // The same input points in every variant: 6, 8, ..., 40 and 44, 48, ..., 88.
    ASSERT_EQ(got->kept.size(), 2u);
    EXPECT_EQ(got->kept[0], positions(6, 2, 40));
    EXPECT_EQ(got->kept[1], positions(44, 4, 88));
  }
  // The first variant's ends are the decimal values they stand for.
  const auto shifted = thin(1100.0f, 1000.0f, 101, 16384.0, {{1095.4, 1062.0, 2.0}, {1060.0, 1012.0, 4.0}});
  EXPECT_DOUBLE_EQ(shifted->regions[0].xend, 1061.4);
  EXPECT_DOUBLE_EQ(shifted->regions[1].xstart, 1057.4);
  EXPECT_DOUBLE_EQ(shifted->regions[1].xend, 1013.4);
}

TEST(RegionThinning, StepFromFactorMantissaAndSpacing) {
  struct Case {
    double xfact, xmant, deltax;
    std::int32_t step;
  };
  const std::vector<Case> cases = {
      {2.0, 16384.0, 1.0, 2},
      {4.0, 16384.0, 1.0, 4},
      {2.0, 12000.0, 0.5, 3},    // 2.9296875
      {4.0, 12000.0, 0.5, 6},    // 5.859375
      {1.0, 8192.0, 1.0, 1},     // exactly half-way: away from zero
      {1.0, 8191.0, 1.0, 0},     // just below one half
      {-2.0, 16384.0, 1.0, -2},  // a negative factor
      {0.0, 16384.0, 1.0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reducer::thinning_step(c.xfact, c.xmant, c.deltax), c.step)
        << c.xfact << " " << c.xmant << " " << c.deltax;
  }
  // 201 points over the same range: spacing 0.5.
  EXPECT_EQ(reducer::point_spacing(1100.0f, 1000.0f, 201), 0.5);
  const auto got = thin(1100.0f, 1000.0f, 201, 12000.0, {{1095.0, 1062.0, 2.0}, {1060.0, 1012.0, 4.0}});
  EXPECT_EQ(got->regions[0].step, 3);
  EXPECT_EQ(got->regions[1].step, 6);
  EXPECT_EQ(got->regions[0].xe, 1);
  EXPECT_EQ(got->regions[1].xe, 2);
}

TEST(RegionThinning, HalfWayCountsAndPositionsRoundAwayFromZero) {
  struct CountCase {
    std::int32_t span, step, npts;
  };
  const std::vector<CountCase> counts = {
      {34, 2, 18},  // 33 / 2 = 16.5
      {46, 4, 12},  // 45 / 4 = 11.25
      {1, 3, 1},    // end at the start: one value
      {3, 4, 2},    // 0.5
      {2, 4, 1},    // 0.25
      {10, 1, 10},  // step 1 keeps every point
      {0, 2, 0},    // -0.5: no value
  };
  for (const CountCase& c : counts) {
    EXPECT_EQ(reducer::kept_count(c.span, c.step), c.npts) << c.span << " / " << c.step;
  }
  struct SpanCase {
    double xstart, xend, deltax;
    std::int32_t span;
  };
  // The spans of the worked example's regions as read, before their ends move.
  const std::vector<SpanCase> spans = {{1095.0, 1062.0, 1.0, 34}, {1057.0, 1012.0, 1.0, 46}};
  for (const SpanCase& c : spans) {
    EXPECT_EQ(reducer::span_points(c.xstart, c.xend, c.deltax), c.span) << c.xstart << " " << c.xend;
  }
  struct FirstCase {
    float firstx;
    double xstart, deltax;
    std::int32_t first;
  };
  const std::vector<FirstCase> firsts = {
      {1100.0f, 1095.0, 1.0, 6},
      {1100.0f, 1094.5, 1.0, 7},   // 6.5
      {1100.0f, 1094.6, 1.0, 6},   // 6.4
      {1100.0f, 1095.4, 1.0, 6},   // 5.6
      {1100.0f, 1101.5, 1.0, -1},  // -0.5 away from zero
      {1100.0f, 1200.0, 0.5, -199},
  };
  for (const FirstCase& c : firsts) {
    EXPECT_EQ(reducer::first_position(c.firstx, c.xstart, c.deltax), c.first) << c.xstart;
  }
}

TEST(RegionThinning, FactorExponentIsTheRoundedBaseTwoLogarithm) {
  struct Case {
    double xfact;
    std::int32_t xe;
  };
  const std::vector<Case> cases = {
      {2.0, 1}, {4.0, 2}, {3.0, 2}, {1.5, 1}, {1.0, 0}, {0.5, -1}, {1024.0, 10}, {0.7, -1}, {1.0 / 1024, -10},
  };
  for (const Case& c : cases) EXPECT_EQ(reducer::factor_exponent(c.xfact, plain_log), c.xe) << c.xfact;
  // Both logarithms stay extended: the quotient is taken of the values as given.
  EXPECT_EQ(reducer::factor_exponent(2.5L, 1.0L), 3);
  EXPECT_EQ(reducer::factor_exponent(-2.5L, 1.0L), -3);
}

TEST(RegionThinning, EndsMoveOntoTheGridAndRegionsChain) {
  // A region whose end equals its start keeps one value and leaves its end.
  Regions r;
  r.XSTART[0] = 1050.0;
  r.XEND[0] = 1050.0;
  r.XFACT[0] = 1.0;
  r.STEP = 1;
  reducer::set_up_region(r, 1, 1100.0f, 1.0, plain_log);
  EXPECT_EQ(r.NPTS, 1);
  EXPECT_EQ(r.XEND[0], 1050.0);
  EXPECT_EQ(r.NSPAN[0], 1);
  EXPECT_EQ(r.FIRST, 51);
  EXPECT_EQ(reducer::last_position(r), 51);

  // Same steps never share a point: the next region starts one step on.
  const auto same = thin(1100.0f, 1000.0f, 101, 16384.0, {{1090.0, 1080.0, 2.0}, {0.0, 1070.0, 2.0}});
  EXPECT_EQ(same->regions[0].first, 11);
  EXPECT_EQ(same->regions[0].last, 21);
  EXPECT_EQ(same->regions[1].first, 23);
  EXPECT_EQ(same->regions[1].xstart, 1078.0);

  // The moved end is extended until it is stored.
  EXPECT_EQ(reducer::moved_end(1095.0, 18, 2, 1.0), 1061.0L);
  EXPECT_EQ(reducer::chained_start(1061.0, 4, 1.0), 1057.0);
  EXPECT_EQ(reducer::chained_first(6, 35, 4), 44);
  // 32-bit arithmetic wraps instead of overflowing.
  EXPECT_EQ(reducer::chained_first(std::numeric_limits<std::int32_t>::max(), 2, 0),
            std::numeric_limits<std::int32_t>::min());
}

TEST(RegionThinning, ReductionIsImpossibleBelowOneOrWithoutANumber) {
  struct Case {
    double xfact1, deltax;
    bool impossible;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {2.0, 1.0, false},
      {1.0, 1.0, false},  // exactly 1 passes
      {0.999, 1.0, true},
      {2.0, -1.0, true},  // x rising: negative spacing
      {0.0, -1.0, true},
      {-2.0, -1.0, false},  // a negative factor can pass
      {2.0, nan, true},
      {nan, 1.0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reducer::reduction_impossible(c.xfact1, c.deltax), c.impossible) << c.xfact1 << " / " << c.deltax;
  }
  EXPECT_EQ(reducer::point_spacing(1000.0f, 1100.0f, 101), -1.0);
  // Single-precision ends widened exactly before they are subtracted.
  EXPECT_EQ(reducer::point_spacing(1100.1f, 1000.0f, 2),
            static_cast<double>(static_cast<ext>(1100.1f) - 1000.0L));
}

}  // namespace
