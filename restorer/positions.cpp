/*
 * Turns the counts and steps of a job's regions into kept positions, and checks beforehand that
 * those positions and the gap filling's reads stay inside the work array. The job driver runs the
 * region check first and computes positions only for a job that passes, so the wrapping arithmetic
 * then gives the true values.
 */
#include "restorer/positions.h"

#include "spectrum/spectrum_file.h"

namespace restorer {

using spectrum::wrap_add;
using spectrum::wrap_mul;
using spectrum::wrap_sub;

// Regions must be taken in ascending order, since each start comes from the previous LAST. With
// NPTS 5, STEP 2, then NPTS 3, STEP 4: region 1 gets LAST 9 and PENULT 7, region 2 gets FIRST 13,
// LAST 21 and PENULT 17.
void compute_positions(Regions& r) {
  for (std::int32_t j = 1; j <= r.NREG; ++j) {
    const std::size_t k = static_cast<std::size_t>(j - 1);
    const std::int32_t npts = r.NPTS[k];
    const std::int32_t step = r.STEP[k];
    if (j == 1) {
      r.FIRST[k] = 1;
      r.LAST[k] = wrap_add(wrap_mul(wrap_sub(npts, 1), step), 1);
      r.PENULT[k] = wrap_add(wrap_mul(wrap_sub(npts, 2), step), 1);
    } else {
      r.FIRST[k] = wrap_add(r.LAST[k - 1], step);
      r.LAST[k] = wrap_add(r.FIRST[k], wrap_mul(wrap_sub(npts, 1), step));
      r.PENULT[k] = wrap_sub(r.LAST[k], step);
    }
  }
}

std::optional<std::string> region_count_problem(std::int32_t nreg) {
  if (nreg < 1) return std::to_string(nreg) + " REGIONS, AT LEAST 1 NEEDED";
  if (nreg > max_regions)
    return std::to_string(nreg) + " REGIONS, AT MOST " + std::to_string(max_regions) + " ALLOWED";
  return std::nullopt;
}

std::optional<std::string> region_problem(const Regions& r) {
  if (auto problem = region_count_problem(r.NREG)) return problem;
  constexpr std::int64_t top = spectrum::MAXPTS;
  // Each region's last kept position, in 64-bit arithmetic: the counts and
  // steps are checked first, so every product stays far below 2^63, and the
  // first position beyond the array ends the check.
  std::array<std::int64_t, max_regions> last{};
  for (std::int32_t j = 1; j <= r.NREG; ++j) {
    const std::size_t k = static_cast<std::size_t>(j - 1);
    const std::string region = "REGION " + std::to_string(j);
    const std::int64_t npts = r.NPTS[k];
    const std::int64_t step = r.STEP[k];
    // Two kept values ensure that FIRST + STEP, which the border fill reads as its fourth support
    // value, is a kept position of the region.
    if (npts < 2) return region + " HAS NPTS " + std::to_string(npts) + ", AT LEAST 2 NEEDED";
    // The fill of region 1's last segment reads one step before PENULT; with two values PENULT is
    // 1, so that read would fall below position 1.
    if (j == 1 && r.NREG >= 2 && npts < 3)
      return region + " HAS NPTS " + std::to_string(npts) +
             ", AT LEAST 3 NEEDED BEFORE A SECOND REGION";
    if (step < 1) return region + " HAS STEP " + std::to_string(step) + ", AT LEAST 1 NEEDED";
    const std::int32_t rows = spectrum::table::row_count(r.NPTS[k]);
    if (rows > spectrum::table::max_rows)
      return region + " NEEDS " + std::to_string(rows) + " TABLE ROWS, AT MOST " +
             std::to_string(spectrum::table::max_rows) + " ALLOWED";
    const std::int64_t first = (j == 1) ? 1 : last[k - 1] + step;
    last[k] = first + (npts - 1) * step;
    if (last[k] > top)
      return region + " ENDS AT POSITION " + std::to_string(last[k]) + ", BEYOND " +
             std::to_string(top);
  }
  // The fills at border j read one step of region j before the end of
  // region j - 1, and one step of region j - 1 beyond it.
  for (std::int32_t j = 2; j <= r.NREG; ++j) {
    const std::size_t k = static_cast<std::size_t>(j - 1);
    const std::string border = "BORDER " + std::to_string(j);
    // A short region before a wide step fails here: LAST 3 followed by step 4 gives -1.
    const std::int64_t before = last[k - 1] - r.STEP[k];
    if (before < 1)
      return border + " NEEDS POSITION " + std::to_string(before) + ", BEFORE POSITION 1";
    const std::int64_t beyond = last[k - 1] + r.STEP[k - 1];
    if (beyond > top)
      return border + " NEEDS POSITION " + std::to_string(beyond) + ", BEYOND " +
             std::to_string(top);
  }
  return std::nullopt;
}

double position_x(double x0, double xmant, std::int32_t xexp, std::int32_t p, Power pow) {
  // For XMANT 8192, XEXP 1 and p = 3, the offset is 2 × 0.5, doubled to 2, so x is X0 − 2.
  const ext offset = static_cast<ext>(wrap_sub(p, 1)) * (static_cast<ext>(xmant) / 16384.0L);
  return spectrum::store_double(static_cast<ext>(x0) - offset * pow(2.0L, static_cast<ext>(xexp)));
}

}  // namespace restorer
