#pragma once
// Thinning of a spectrum region by region: each region keeps every STEP-th
// input point, STEP being the whole number of point spacings nearest to the
// region's factor times the base step XMANT/16384. Every quantity is formed
// in extended precision and rounded where it is stored, so that the kept
// positions and the derived x values come out exactly as the reduced tables
// have always shown them.
//
// These routines do arithmetic only. The natural logarithm is handed in by
// the caller (the run's checked logarithm in the program), so that a
// failure of it ends the run at the same point of the computation.

#include <array>
#include <cstdint>
#include <span>

#include "spectrum/extended.h"
#include "spectrum/reduced_table_format.h"
#include "spectrum/spectrum_file.h"

namespace reducer {

using spectrum::ext;
using spectrum::table::max_regions;

using Logarithm = ext (*)(ext);

// The region arrays of a job and the thinning variables. Nothing here is
// cleared between jobs: the moved ends, the chained starts and the last
// step, count, position and exponent stay until they are computed again.
struct Regions {
  std::array<double, max_regions> XSTART{};  // XSTART(i) is element [i - 1]
  std::array<double, max_regions> XEND{};
  std::array<double, max_regions> XFACT{};
  std::array<std::int32_t, max_regions> NSPAN{};
  std::int32_t STEP = 0;
  std::int32_t NPTS = 0;
  std::int32_t FIRST = 0;
  std::int32_t XE = 0;
};

// Point spacing: x falls by DELTAX from one input point to the next.
double point_spacing(float FIRSTX, float LASTX, std::int16_t NPOINT);

// True when the first region's factor over the spacing is below 1.0 or is
// not a number: the reduction cannot create points.
bool reduction_impossible(double XFACT1, double DELTAX);

// STEP: the nearest integer to XFACT * (XMANT / 16384) / DELTAX.
std::int32_t thinning_step(double XFACT, double XMANT, double DELTAX);

// NSPAN: the nearest integer to (xstart - xend) / DELTAX + 1.
std::int32_t span_points(ext xstart, ext xend, double DELTAX);

// NPTS: the nearest integer to (NSPAN - 1) / STEP, plus 1.
std::int32_t kept_count(std::int32_t NSPAN, std::int32_t STEP);

// The region's end moved onto its grid, unrounded (the second span count
// uses this extended value; XEND stores it rounded).
ext moved_end(double XSTART, std::int32_t NPTS, std::int32_t STEP, double DELTAX);

// XE: the nearest integer to ln(XFACT) / ln(2), from the two logarithms.
std::int32_t factor_exponent(ext ln_factor, ext ln_two);
std::int32_t factor_exponent(double XFACT, Logarithm ln);

// FIRST of region 1: the input position nearest to the region's start.
std::int32_t first_position(float FIRSTX, double XSTART1, double DELTAX);

// FIRST of a later region: one new step beyond the previous region's last
// kept position (32-bit arithmetic, wrapping).
std::int32_t chained_first(std::int32_t FIRST, std::int32_t NSPAN_previous, std::int32_t STEP);

// XSTART of a later region: one new step below the previous region's moved end.
double chained_start(double XEND_previous, std::int32_t STEP, double DELTAX);

// Region set-up for region i (1-based): the span, the count, the moved end,
// the span again, the exponent and, for region 1, the first position.
void set_up_region(Regions& r, int i, float FIRSTX, double DELTAX, Logarithm ln);

// Chains region i (2 or later) to region i - 1: its step, its first
// position and its start.
void chain_region(Regions& r, int i, double XMANT, double DELTAX);

// The last kept position of the current region, FIRST + (NPTS - 1) * STEP,
// without any 32-bit overflow.
std::int64_t last_position(const Regions& r);

// Where the region loop hands each region once it is set up: the job's
// regions with region i's STEP, NPTS, FIRST and XE, its span, its moved end
// and (from region 2 on) its chained start. The next region is chained only
// after the sink returns.
class RegionSink {
 public:
  virtual void take_region(const Regions& r, int i) = 0;

 protected:
  ~RegionSink() = default;
};

// The region loop of a job: region 1's step, then region by region its
// set-up, the sink, and the chaining of the next region, up to region NREG
// (region 1 is set up and handed on whatever NREG is).
void thin_regions(Regions& r, std::int32_t NREG, float FIRSTX, double DELTAX, double XMANT,
                  Logarithm ln, RegionSink& sink);

// The current region's kept values YKEPT(1 .. NPTS): YIN(FIRST + (j - 1) * STEP)
// widened exactly. Every kept position must lie in 1 .. MAXPTS; none are
// kept when NPTS is below 1.
std::span<const double> keep_values(const Regions& r, const spectrum::SpectrumValues& YIN,
                                    std::array<double, spectrum::MAXPTS>& YKEPT);

}  // namespace reducer
