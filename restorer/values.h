#pragma once
// How the table's rows become the job's kept values at their positions in
// YWORK.

#include <cstdint>
#include <span>

#include "restorer/gap_filling.h"
#include "restorer/positions.h"

namespace restorer {

// Stores the values of table row r (1-based) of region K at their positions:
// in mode "n" each value / 10000, otherwise each value × 10^rowexp, the scale
// rounded to double first.
void store_row(WorkSpan YWORK, const Regions& regions, std::int32_t K, std::int32_t r,
               std::span<const double> values, std::int32_t IMODE, double rowexp, Power pow);

}  // namespace restorer
