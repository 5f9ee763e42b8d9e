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

// t = j / n and t³ = pow(t, 3) for j = 1 .. n − 1, as each point of a
// segment takes them, at t[j − 1] and t_cubed[j − 1]. t³ for t in (0, 1)
// never fails, so computing them ahead changes nothing else.
void build_powers(ext* t, ext* t_cubed, std::int32_t n, Power pow) {
  for (std::int32_t j = 1; j <= n - 1; ++j) {
    t[idx(j)] = static_cast<ext>(j) / static_cast<ext>(n);
    t_cubed[idx(j)] = pow(t[idx(j)], 3.0L);
  }
}

// t and t³ of one step, from its table.
struct StepPowers {
  const ext* t;
  const ext* t_cubed;
};

// The table of step n (2 .. max_step), built first when there is none.
StepPowers powers_for_step(CubeTable& cubes, std::int32_t n, Power pow) {
  if (cubes.pow != pow) {
    cubes.kept_built.fill(false);
    cubes.N = 0;
    cubes.pow = pow;
  }
  if (n <= kept_steps) {
    const std::size_t start = static_cast<std::size_t>((n - 1) * (n - 2) / 2);
    ext* const t = cubes.kept_t.data() + start;
    ext* const t_cubed = cubes.kept_t_cubed.data() + start;
    if (!cubes.kept_built[static_cast<std::size_t>(n)]) {
      build_powers(t, t_cubed, n, pow);
      cubes.kept_built[static_cast<std::size_t>(n)] = true;
    }
    return {t, t_cubed};
  }
  if (cubes.N != n) {
    build_powers(cubes.t.data(), cubes.t_cubed.data(), n, pow);
    cubes.N = n;
  }
  return {cubes.t.data(), cubes.t_cubed.data()};
}

// A double loaded straight into the coprocessor (widening is exact), not
// through an SSE register and a store to the stack as the compiler tends to.
ext load_extended(const double& d) {
  ext v;
  __asm__("fldl %1" : "=t"(v) : "m"(d));
  return v;
}

// The slope at a kept value from the values one step before and after it,
// (after − before) / 2, stored as a double. A segment's m1 and m2 are the
// slopes at its two ends, so m2 of one segment and m1 of the next are the same
// quantity of the same two values.
double slope(const double& before, const double& after) {
  return round_to_double((load_extended(after) - load_extended(before)) / 2.0L);
}

// a and b of the segment from p2 to p3, formed from the stored slopes m1 and
// m2, each stored as a double.
void coefficients(const double& y2, const double& y3, const double& m1, const double& m2, double& a, double& b) {
  const ext p2 = load_extended(y2), p3 = load_extended(y3);
  a = round_to_double(((2.0L * p2 - 2.0L * p3) + load_extended(m1)) + load_extended(m2));
  b = round_to_double(((3.0L * p3 - 3.0L * p2) - 2.0L * load_extended(m1)) - load_extended(m2));
}

// The point at t, with t, t² = t × t and t³ in extended precision, summed in
// the order of the rule: ((t t b + t³ a) + p2) + m1 t.
ext point(ext t, ext t_squared, ext t_cubed, double y2, double m1, double a, double b) {
  return ((t_squared * static_cast<ext>(b) + t_cubed * static_cast<ext>(a)) + static_cast<ext>(y2)) +
         static_cast<ext>(m1) * t;
}

// The inner points s + 1 .. s + n − 1 of a segment of step n from the
// support values p1 .. p4, with t and t³ from the table, which holds step n
// whenever n is at least 2.
//
// A segment of step 1 has no inner point, and its coefficients are not formed:
// nothing uses them, and in a job within the limits their rounding could only
// overflow for a support value beyond the single-precision range at a written
// position. Of the four, only the last (two steps past the segment's start)
// can lie beyond the written points, and alone it cannot bring m2, a or b to
// the double limit, entering them with a weight of a half, while the others
// lie inside that range (the values are finite). So such a value ends the
// run with the same overflow when the spectrum is narrowed, before anything
// else is done.
void fill_segment(WorkSpan YWORK, const Support& p, std::int32_t s, std::int32_t n, const StepPowers& powers) {
  if (n < 2) return;
  // The coefficients and the points are rounded as they are stored; an
  // overflow of any of them is raised by the next operation of the
  // coprocessor (the next coefficient or point), and the wait at the end
  // raises one of the last, so the segment's fill ends the run at the value
  // that overflowed, before the fill returns.
  const double m1 = slope(p[0], p[2]);
  const double m2 = slope(p[1], p[3]);
  double a, b;
  coefficients(p[1], p[2], m1, m2, a, b);
  const double y2 = p[1];
  for (std::int32_t j = 1; j <= n - 1; ++j) {
    const ext t = powers.t[idx(j)];
    at(YWORK, wrap_add(s, j)) = round_to_double(point(t, t * t, powers.t_cubed[idx(j)], y2, m1, a, b));
  }
  spectrum::fp_wait();
}

// Phase 1 takes a region's segments this many at a time.
constexpr std::int32_t block_segments = 64;

// Segments k0 .. k0 + count − 1 of a region of step n (at least 2) whose kept
// value m lies at position first + (m − 1) n, the value before the first
// being at position before. Their slopes, their coefficients and then their
// points are formed in turn, each stage for the whole block, the points for
// one t at a time across the block: the stages of different segments do not
// wait for each other, and t and t³ are loaded, t² formed, once per t and
// block. Every
// quantity is the one the segment's own fill forms, rounded where that fill
// rounds it. Only an overflow can trap (the values are finite), it ends the
// run with one report whichever value raises it, and nothing outside the
// work array happens before the phase's wait: so the order of the stores
// inside the phase does not show.
void fill_block(WorkSpan YWORK, std::int32_t first, std::int32_t n, std::int32_t before, std::int32_t k0,
                std::int32_t count, const StepPowers& powers) {
  // The slopes at kept values k0 .. k0 + count and the coefficients of the
  // segments; kept value k0 + i is v[i × n] (the job's limits keep kept
  // values k0 − 1 .. k0 + count + 1 inside the work array).
  double slopes[block_segments + 1];
  double a[block_segments];
  double b[block_segments];
  double* const v = &at(YWORK, wrap_add(first, wrap_mul(k0 - 1, n)));
  slopes[0] = slope(k0 == 1 ? at(YWORK, before) : v[-n], v[n]);
  for (std::int32_t i = 1; i <= count; ++i) slopes[i] = slope(v[(i - 1) * n], v[(i + 1) * n]);
  for (std::int32_t i = 0; i < count; ++i) coefficients(v[i * n], v[(i + 1) * n], slopes[i], slopes[i + 1], a[i], b[i]);
  for (std::int32_t j = 1; j <= n - 1; ++j) {
    const ext t = powers.t[idx(j)];
    const ext t_squared = t * t;
    const ext t_cubed = powers.t_cubed[idx(j)];
    double* y = v + j;
    for (std::int32_t i = 0; i < count; ++i, y += n)
      *y = round_to_double(point(t, t_squared, t_cubed, v[i * n], slopes[i], a[i], b[i]));
  }
}

// The table for segments of step n; none for a step below 2, which has no
// inner point.
StepPowers prepare_step(CubeTable& cubes, std::int32_t n, Power pow) {
  // Every step of a job that region_problem accepts fits the table: its
  // last kept position, at least one step beyond position 1, lies within
  // MAXPTS.
  if (n > max_step) std::abort();
  if (n < 2) return {nullptr, nullptr};
  return powers_for_step(cubes, n, pow);
}

}  // namespace

void SPLSEG(WorkSpan YWORK, const Support& YSUP, std::int32_t IREG, std::int32_t KSEG,
            const RegionInts& STEP, const RegionInts& ISTART, CubeTable& cubes, Power pow) {
  const std::int32_t n = STEP[idx(IREG)];
  const StepPowers powers = prepare_step(cubes, n, pow);
  const std::int32_t s = wrap_add(ISTART[idx(IREG)], wrap_mul(wrap_sub(KSEG, 1), n));
  fill_segment(YWORK, YSUP, s, n, powers);
}

void fill_regions(WorkSpan YWORK, const Regions& r, GapFillStorage& s, Power pow) {
  for (std::int32_t i = 1; i <= r.NREG; ++i) {
    const std::int32_t npts = r.NPTS[idx(i)];
    const std::int32_t step = r.STEP[idx(i)];
    // A step of 1 has no inner point (see fill_segment).
    if (npts <= 2 || step < 2) continue;
    const std::int32_t first = r.FIRST[idx(i)];
    // Region 1 has no value before its first one: the first value stands in
    // for it, which makes the starting slope (p3 − p2) / 2. A later region's
    // value one step before its first is the previous region's last.
    const std::int32_t before = (i == 1) ? 1 : r.LAST[idx(i - 1)];
    // Each segment k is SPLSEG(YWORK, YSUP, i, k, STEP, FIRST), its support
    // values the kept values k − 1 .. k + 2: the region's step and its table
    // are the same for all of them.
    const StepPowers powers = prepare_step(s.cubes, step, pow);
    const std::int32_t segments = npts - 2;
    for (std::int32_t k0 = 1; k0 <= segments; k0 += block_segments) {
      const std::int32_t count = segments - k0 + 1 < block_segments ? segments - k0 + 1 : block_segments;
      fill_block(YWORK, first, step, before, k0, count, powers);
    }
  }
  spectrum::fp_wait();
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
