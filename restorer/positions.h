#pragma once
// Where the kept values of a job's regions lie in the full-resolution point
// sequence, the limits a job must keep so that every position it touches lies
// inside the work array, and the x axis of the written spectrum.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "spectrum/extended.h"
#include "spectrum/reduced_table_format.h"

namespace restorer {

using spectrum::ext;
using spectrum::table::max_regions;

// Per-region integers; region j (counted from 1) is element [j - 1].
using RegionInts = std::array<std::int32_t, max_regions>;

// The regions of one job: their counts and steps as the control file gives
// them, and the positions (1-based) of each region's first, last and
// second-to-last kept value.
struct Regions {
  std::int32_t NREG = 0;
  RegionInts NPTS{};
  RegionInts STEP{};
  RegionInts FIRST{};
  RegionInts LAST{};
  RegionInts PENULT{};
};

// FIRST, LAST and PENULT of regions 1 .. NREG in 32-bit arithmetic (wrapping,
// never undefined); region 1 starts at position 1 and each later region one
// step of its own after the previous region's last kept value. NREG must lie
// in 1 .. max_regions.
void compute_positions(Regions& r);

// Why a job cannot be restored within the arrays, or nothing when it can.
// region_count_problem looks at NREG alone (before the regions are read);
// region_problem at the regions' counts and steps, with every position
// worked out in 64-bit arithmetic so that no count or step can overflow it.
std::optional<std::string> region_count_problem(std::int32_t nreg);
std::optional<std::string> region_problem(const Regions& r);

// The real power x^y in extended precision (the run's power function).
using Power = ext (*)(ext, ext);

// The x of position p: X0 − ((p − 1) × (XMANT / 16384)) × 2^XEXP, evaluated in
// extended precision and rounded once to double.
double position_x(double x0, double xmant, std::int32_t xexp, std::int32_t p, Power pow);

}  // namespace restorer
