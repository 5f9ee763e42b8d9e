#pragma once
// What the reducer writes into a reduced table and the restorer reads back:
// a job's regions, each region's kept values 17 to a row, and the job's mode.
// Neither the counts nor the mode stand in the table; both programs take them
// from their control files and lay the rows out by the rules below.

#include <cstdint>

#include "spectrum/extended.h"

namespace spectrum::table {

inline constexpr int max_regions = 35;     // regions per job
inline constexpr int values_per_row = 17;  // kept values per row
inline constexpr int max_rows = 975;       // rows per region

// The job's mode: "k" gives 0, "n" 1, "e" 2. Only mode "n" codes its values
// differently (value times 10000, no row exponent); "k" and "e" behave alike.
inline constexpr std::int32_t mode_k = 0;
inline constexpr std::int32_t mode_n = 1;
inline constexpr std::int32_t mode_e = 2;

// The mode a control file's mode letter selects, compared exactly (lower
// case); any other character keeps the previous mode.
inline std::int32_t mode_for_letter(char letter, std::int32_t previous) {
  if (letter == 'k') return mode_k;
  if (letter == 'n') return mode_n;
  if (letter == 'e') return mode_e;
  return previous;
}

// NROWS, the rows of a region of NPTS values: NPTS / 17 in 32-bit integer
// division, plus 1 when 17 rows of that many leave values over.
inline std::int32_t row_count(std::int32_t NPTS) {
  std::int32_t rows = NPTS / values_per_row;
  if (wrap_mul(rows, values_per_row) != NPTS) rows = wrap_add(rows, 1);
  return rows;
}

// The values of row L (1-based) of a region of NPTS values in NROWS rows:
// 17 but on the last row, which holds what is left.
inline std::int32_t values_in_row(std::int32_t L, std::int32_t NROWS, std::int32_t NPTS) {
  if (L != NROWS) return values_per_row;
  return wrap_sub(NPTS, wrap_mul(values_per_row, wrap_sub(NROWS, 1)));
}

}  // namespace spectrum::table
