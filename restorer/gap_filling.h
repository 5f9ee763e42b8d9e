#pragma once
// Gap filling: the points between neighbouring kept values are computed from
// a cubic Hermite segment with Catmull-Rom slopes, first inside each region,
// then across each border between two regions.

#include <array>
#include <cstdint>
#include <span>

#include "restorer/positions.h"
#include "spectrum/spectrum_file.h"

namespace restorer {

// The full-resolution point sequence; position p is element [p - 1].
using WorkSpan = std::span<double, spectrum::MAXPTS>;
// Support values p1 .. p4 of the segment being filled (element [0] is p1).
using Support = std::array<double, 4>;

// The largest step a segment can have: one that spans the whole sequence.
inline constexpr std::int32_t max_step = spectrum::MAXPTS - 1;

// Steps up to this one keep their table of t and t³ for the whole run.
inline constexpr std::int32_t kept_steps = 32;

// t = j / N and t³ for j = 1 .. N − 1, in extended precision, for the steps
// in use: every segment of a step needs the same values, so they are computed
// once, t³ with the power function the fill is handed. A job's regions and
// borders come back to the same few steps again and again, so each step up
// to kept_steps keeps its table for the run once built (packed one after the
// other, step N from (N − 1)(N − 2) / 2 on); a larger step has the one table
// of its own, rebuilt at each change of the larger step. Either way the values
// are those of the step. (A change of power function starts them all again.)
struct CubeTable {
  Power pow = nullptr;  // the function every table below was built with
  std::array<bool, kept_steps + 1> kept_built{};
  static constexpr std::size_t kept_entries = (kept_steps - 1) * kept_steps / 2;
  std::array<ext, kept_entries> kept_t{};
  std::array<ext, kept_entries> kept_t_cubed{};
  std::int32_t N = 0;  // the larger step held; 0: none yet
  // t[j - 1] and t_cubed[j - 1] are for j.
  std::array<ext, max_step - 1> t{};
  std::array<ext, max_step - 1> t_cubed{};
};

// Storage of the gap filling that lives for the whole run: the support values
// and the start positions that the border fills hand to SPLSEG, and the tables
// of t and t³.
struct GapFillStorage {
  Support YSUP{};
  RegionInts BSTART{};
  CubeTable cubes;
};

// Fills the inner points S + 1 .. S + N − 1 of one segment of step
// N = STEP(IREG) starting at S = ISTART(IREG) + (KSEG − 1) × N, from the
// support values in YSUP, with t and t³ taken from the step's table (built
// first with pow when there is none). Writes nothing when N is below 2.
void SPLSEG(WorkSpan YWORK, const Support& YSUP, std::int32_t IREG, std::int32_t KSEG,
            const RegionInts& STEP, const RegionInts& ISTART, CubeTable& cubes, Power pow);

// Phase 1: every segment of every region but the region's last one.
void fill_regions(WorkSpan YWORK, const Regions& r, GapFillStorage& s, Power pow);

// Phase 2: at each border j, the border segment and the last segment of
// region j − 1, the one of the larger step first; each fill loads its support
// values right before it runs, so the second fill sees what the first wrote.
void fill_borders(WorkSpan YWORK, const Regions& r, GapFillStorage& s, Power pow);

// Both phases, in order. The job must keep the limits that region_problem
// checks: then every position read or written lies in 1 .. MAXPTS.
void fill_gaps(WorkSpan YWORK, const Regions& r, GapFillStorage& s, Power pow);

}  // namespace restorer
