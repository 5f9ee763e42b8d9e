/*
 * Turns the requested regions of a spectrum into evenly spaced input positions and copies the
 * values found there. One Regions object carries the state: its step, first position, kept count
 * and exponent describe the current region alone, so the sink must use them during its call. A
 * region is set up, handed over, and only then is the next one chained to its moved end, which
 * makes the order of regions binding.
 */
#include "reducer/region_thinning.h"

namespace reducer {

using spectrum::nearest_int32;
using spectrum::store_double;
using spectrum::wrap_add;
using spectrum::wrap_sub;

double point_spacing(float FIRSTX, float LASTX, std::int16_t NPOINT) {
  // Positive when x falls along the spectrum: 4000 down to 3000 over 2001 points gives 0.5.
  const std::int32_t intervals = wrap_sub(NPOINT, 1);
  return store_double((static_cast<ext>(FIRSTX) - static_cast<ext>(LASTX)) /
                      static_cast<ext>(intervals));
}

bool reduction_impossible(double XFACT1, double DELTAX) {
  const ext quotient = static_cast<ext>(XFACT1) / static_cast<ext>(DELTAX);
  // A division by zero must end the run here, at the division.
  spectrum::fp_wait();
  // A quiet comparison: a quotient that is not a number counts as too small
  // and must not raise an invalid-operation trap of its own.
  return !__builtin_isgreaterequal(quotient, 1.0L);
}

// The step counts input points: XFACT 1.5, XMANT 16384 and DELTAX 0.5 give 3.
std::int32_t thinning_step(double XFACT, double XMANT, double DELTAX) {
  const ext base_step = static_cast<ext>(XMANT) / static_cast<ext>(16384.0);
  return nearest_int32(static_cast<ext>(XFACT) * base_step / static_cast<ext>(DELTAX));
}

std::int32_t span_points(ext xstart, ext xend, double DELTAX) {
  return nearest_int32((xstart - xend) / static_cast<ext>(DELTAX) + 1.0L);
}

std::int32_t kept_count(std::int32_t NSPAN, std::int32_t STEP) {
  // Intervals are rounded, not points: a span of 21 at step 3 has 20 intervals, 20 / 3 rounds to
  // 7, and 8 values are kept.
  const ext intervals = static_cast<ext>(wrap_sub(NSPAN, 1));
  return wrap_add(nearest_int32(intervals / static_cast<ext>(STEP)), 1);
}

ext moved_end(double XSTART, std::int32_t NPTS, std::int32_t STEP, double DELTAX) {
  // The product of two 32-bit integers is exact in the 64-bit mantissa.
  const ext points = static_cast<ext>(wrap_sub(NPTS, 1)) * static_cast<ext>(STEP);
  return static_cast<ext>(XSTART) - points * static_cast<ext>(DELTAX);
}

std::int32_t factor_exponent(ext ln_factor, ext ln_two) { return nearest_int32(ln_factor / ln_two); }

std::int32_t factor_exponent(double XFACT, Logarithm ln) {
  const ext ln_factor = ln(static_cast<ext>(XFACT));
  const ext ln_two = ln(2.0L);
  return factor_exponent(ln_factor, ln_two);
}

std::int32_t first_position(float FIRSTX, double XSTART1, double DELTAX) {
  return nearest_int32((static_cast<ext>(FIRSTX) - static_cast<ext>(XSTART1)) /
                           static_cast<ext>(DELTAX) +
                       1.0L);
}

std::int32_t chained_first(std::int32_t FIRST, std::int32_t NSPAN_previous, std::int32_t STEP) {
  return wrap_add(wrap_sub(wrap_add(FIRST, NSPAN_previous), 1), STEP);
}

double chained_start(double XEND_previous, std::int32_t STEP, double DELTAX) {
  return store_double(static_cast<ext>(XEND_previous) -
                      static_cast<ext>(STEP) * static_cast<ext>(DELTAX));
}

void set_up_region(Regions& r, int i, float FIRSTX, double DELTAX, Logarithm ln) {
  const std::size_t k = static_cast<std::size_t>(i - 1);
  r.NSPAN[k] = span_points(r.XSTART[k], r.XEND[k], DELTAX);
  r.NPTS = kept_count(r.NSPAN[k], r.STEP);
  // The end moves onto the last kept point, possibly past the requested one: from 4000, 7 steps of
  // 3 points at 0.5 reach 3989.5, and the span grows from 21 to 22.
  const ext end = moved_end(r.XSTART[k], r.NPTS, r.STEP, DELTAX);
  r.XEND[k] = store_double(end);
  // The second count uses the unrounded end, not the stored one.
  r.NSPAN[k] = span_points(r.XSTART[k], end, DELTAX);
  r.XE = factor_exponent(r.XFACT[k], ln);
  if (i == 1) r.FIRST = first_position(FIRSTX, r.XSTART[0], DELTAX);
}

void chain_region(Regions& r, int i, double XMANT, double DELTAX) {
  const std::size_t k = static_cast<std::size_t>(i - 1);
  // The new step comes first because it is also the gap after the previous region: position 1,
  // span 22 and step 6 give position 28. The start read from the control file is overwritten.
  r.STEP = thinning_step(r.XFACT[k], XMANT, DELTAX);
  r.FIRST = chained_first(r.FIRST, r.NSPAN[k - 1], r.STEP);
  r.XSTART[k] = chained_start(r.XEND[k - 1], r.STEP, DELTAX);
}

std::int64_t last_position(const Regions& r) {
  // Widened before multiplying, so that a position beyond 32 bits reaches the caller's range check
  // unwrapped.
  return static_cast<std::int64_t>(r.FIRST) +
         (static_cast<std::int64_t>(r.NPTS) - 1) * static_cast<std::int64_t>(r.STEP);
}

void thin_regions(Regions& r, std::int32_t NREG, float FIRSTX, double DELTAX, double XMANT,
                  Logarithm ln, RegionSink& sink) {
  r.STEP = thinning_step(r.XFACT[0], XMANT, DELTAX);
  for (int i = 1;;) {
    set_up_region(r, i, FIRSTX, DELTAX, ln);
    sink.take_region(r, i);
    ++i;
    // Leaving before chain_region keeps the entry after the last region untouched.
    if (i > NREG) break;
    chain_region(r, i, XMANT, DELTAX);
  }
}

std::span<const double> keep_values(const Regions& r, const spectrum::SpectrumValues& YIN,
                                    std::array<double, spectrum::MAXPTS>& YKEPT) {
  if (r.NPTS < 1) return {};
  for (std::int32_t j = 0; j < r.NPTS; ++j) {
    // Relies on the caller having checked the count and both end positions, which count from 1.
    const std::int32_t position = r.FIRST + j * r.STEP;
    YKEPT[static_cast<std::size_t>(j)] = static_cast<double>(YIN[static_cast<std::size_t>(position - 1)]);
  }
  return std::span<const double>(YKEPT.data(), static_cast<std::size_t>(r.NPTS));
}

}  // namespace reducer
