#include "restorer/gap_filling.h"

#include <cstdlib>

namespace restorer {

using spectrum::round_to_double;
using spectrum::wrap_add;
using spectrum::wrap_mul;
using spectrum::wrap_sub;

namespace {

double& at(WorkSpan y, std::int32_t p) { return y[static_cast<std::size_t>(p - 1)]; }
std::size_t idx(std::int32_t j) { return static_cast<std::size_t>(j - 1); }

// Loads p1 .. p4 of a border fill from the four positions given: for a
// segment of step N from S to S + N, S − N, S, S + N and S + 2N.
void load_support(WorkSpan y, Support& ysup, std::int32_t before, std::int32_t start,
                  std::int32_t end, std::int32_t beyond) {
  ysup[0] = at(y, before);
  ysup[1] = at(y, start);
  ysup[2] = at(y, end);
  ysup[3] = at(y, beyond);
}

// Brings the table to step n (at least 2): t = j / n and t³ = pow(t, 3), as
// each point of a segment takes them. t³ for t in (0, 1) never fails, so
// computing them ahead changes nothing else.
void bring_to_step(CubeTable& cubes, std::int32_t n, Power pow) {
  if (cubes.N == n && cubes.pow == pow) return;
  for (std::int32_t j = 1; j <= n - 1; ++j) {
    cubes.t[idx(j)] = static_cast<ext>(j) / static_cast<ext>(n);
    cubes.t_cubed[idx(j)] = pow(cubes.t[idx(j)], 3.0L);
  }
  cubes.N = n;
  cubes.pow = pow;
}

// The inner points s + 1 .. s + n − 1 of a segment of step n from the
// support values p1 .. p4, with t and t³ from the table, which holds step n
// whenever n is at least 2.
void fill_segment(WorkSpan YWORK, double y1, double y2, double y3, double y4, std::int32_t s,
                  std::int32_t n, const CubeTable& cubes) {
  // The coefficients and the points are rounded as they are stored; an
  // overflow of any of them is raised by the next operation of the
  // coprocessor (the next coefficient or point), and the wait at the end
  // raises one of the last, so the segment's fill ends the run at the value
  // that overflowed, before the fill returns.
  const ext p1 = y1, p2 = y2, p3 = y3, p4 = y4;
  const double m1 = round_to_double((p3 - p1) / 2.0L);
  const double m2 = round_to_double((p4 - p2) / 2.0L);
  const double a = round_to_double(((2.0L * p2 - 2.0L * p3) + m1) + m2);
  const double b = round_to_double(((3.0L * p3 - 3.0L * p2) - 2.0L * static_cast<ext>(m1)) - m2);
  if (n >= 2) {
    const ext* ts = cubes.t.data();
    const ext* cube = cubes.t_cubed.data();
    for (std::int32_t j = 1; j <= n - 1; ++j) {
      // t and t³ stay in extended precision.
      const ext t = ts[j - 1], t3 = cube[j - 1];
      const ext y = ((t * t * static_cast<ext>(b) + t3 * static_cast<ext>(a)) + p2) +
                    static_cast<ext>(m1) * t;
      at(YWORK, wrap_add(s, j)) = round_to_double(y);
    }
  }
  spectrum::fp_wait();
}

// Makes the table ready for segments of step n.
void prepare_step(CubeTable& cubes, std::int32_t n, Power pow) {
  // Every step of a job that region_problem accepts fits the table: its
  // last kept position, at least one step beyond position 1, lies within
  // MAXPTS. A step of 1 has no inner point and needs no table.
  if (n > max_step) std::abort();
  if (n >= 2) bring_to_step(cubes, n, pow);
}

}  // namespace

void SPLSEG(WorkSpan YWORK, const Support& YSUP, std::int32_t IREG, std::int32_t KSEG,
            const RegionInts& STEP, const RegionInts& ISTART, CubeTable& cubes, Power pow) {
  const std::int32_t n = STEP[idx(IREG)];
  prepare_step(cubes, n, pow);
  const std::int32_t s = wrap_add(ISTART[idx(IREG)], wrap_mul(wrap_sub(KSEG, 1), n));
  fill_segment(YWORK, YSUP[0], YSUP[1], YSUP[2], YSUP[3], s, n, cubes);
}

void fill_regions(WorkSpan YWORK, const Regions& r, GapFillStorage& s, Power pow) {
  for (std::int32_t i = 1; i <= r.NREG; ++i) {
    const std::int32_t npts = r.NPTS[idx(i)];
    if (npts <= 2) continue;
    const std::int32_t step = r.STEP[idx(i)];
    const std::int32_t first = r.FIRST[idx(i)];
    // Region 1 has no value before its first one: the first value stands in
    // for it, which makes the starting slope (p3 − p2) / 2. A later region's
    // value one step before its first is the previous region's last.
    const std::int32_t before = (i == 1) ? 1 : r.LAST[idx(i - 1)];
    // Each segment k is SPLSEG(YWORK, YSUP, i, k, STEP, FIRST): the region's
    // step and its table are the same for all of them, and the support
    // values move on by one kept value from one segment to the next.
    prepare_step(s.cubes, step, pow);
    double y1 = at(YWORK, before);
    double y2 = at(YWORK, first);
    double y3 = at(YWORK, wrap_add(first, step));
    double y4 = at(YWORK, wrap_add(first, wrap_mul(2, step)));
    for (std::int32_t k = 1; k <= npts - 2; ++k) {
      fill_segment(YWORK, y1, y2, y3, y4, wrap_add(first, wrap_mul(k - 1, step)), step, s.cubes);
      if (k < npts - 2) {
        y1 = y2;
        y2 = y3;
        y3 = y4;
        y4 = at(YWORK, wrap_add(first, wrap_mul(k + 2, step)));
      }
    }
  }
}

void fill_borders(WorkSpan YWORK, const Regions& r, GapFillStorage& s, Power pow) {
  for (std::int32_t j = 2; j <= r.NREG; ++j) {
    const std::int32_t last_prev = r.LAST[idx(j - 1)];
    const std::int32_t penult_prev = r.PENULT[idx(j - 1)];
    const std::int32_t step_prev = r.STEP[idx(j - 1)];
    const std::int32_t step = r.STEP[idx(j)];
    const std::int32_t first = r.FIRST[idx(j)];
    // The border segment, from the last value of region j − 1 to the first of region j.
    auto border_segment = [&] {
      load_support(YWORK, s.YSUP, wrap_sub(last_prev, step), last_prev, first,
                   wrap_add(first, step));
      s.BSTART[idx(j)] = last_prev;
      SPLSEG(YWORK, s.YSUP, j, 1, r.STEP, s.BSTART, s.cubes, pow);
    };
    // The last segment of region j − 1, which phase 1 left open.
    auto last_segment = [&] {
      load_support(YWORK, s.YSUP, wrap_sub(penult_prev, step_prev), penult_prev, last_prev,
                   wrap_add(last_prev, step_prev));
      s.BSTART[idx(j - 1)] = penult_prev;
      SPLSEG(YWORK, s.YSUP, j - 1, 1, r.STEP, s.BSTART, s.cubes, pow);
    };
    // The fill of the larger step runs first, so that the other one finds a
    // filled value (a kept one, with equal steps) at its support position
    // across the border.
    if (step_prev <= step) {
      border_segment();
      last_segment();
    } else {
      last_segment();
      border_segment();
    }
  }
}

void fill_gaps(WorkSpan YWORK, const Regions& r, GapFillStorage& s, Power pow) {
  fill_regions(YWORK, r, s, pow);
  fill_borders(YWORK, r, s, pow);
}

}  // namespace restorer
