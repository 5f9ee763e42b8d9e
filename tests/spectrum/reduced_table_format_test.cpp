// What the reducer writes and the restorer reads: the mode letters and the
// rows of a region.

#include "spectrum/reduced_table_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace table = spectrum::table;

TEST(ReducedTableFormat, ModeLetterIsComparedExactly) {
  struct Case {
    char letter;
    std::int32_t previous, mode;
  };
  // Lower-case k, n and e select modes 0, 1 and 2 whatever went before. Any other character, a
  // capital or a blank included, hands back the previous mode: 'K' after 1 stays 1.
  const std::vector<Case> cases = {{'k', 1, 0}, {'n', 0, 1}, {'e', 1, 2}, {'K', 0, 0},
                                   {'K', 1, 1}, {'N', 2, 2}, {' ', 1, 1}, {'x', 2, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(table::mode_for_letter(c.letter, c.previous), c.mode) << c.letter << c.previous;
  EXPECT_EQ(table::mode_for_letter('k', 2), table::mode_k);
  EXPECT_EQ(table::mode_for_letter('n', 0), table::mode_n);
  EXPECT_EQ(table::mode_for_letter('e', 0), table::mode_e);
}

TEST(ReducedTableFormat, RowsOfSeventeenTheLastHoldingWhatIsLeft) {
  struct Case {
    std::int32_t npts, rows, last_row_values;
  };
  // Counts on both sides of a multiple of 17 show where a new row starts: 17 points fill one row,
  // 18 need a second holding 1. For 16384, 963 full rows take 16371 points and row 964 holds the
  // other 13.
  const std::vector<Case> cases = {
      {1, 1, 1},   {2, 1, 2},   {16, 1, 16},  {17, 1, 17},          {18, 2, 1},          {20, 2, 3},
      {34, 2, 17}, {35, 3, 1},  {16384, 964, 13}, {16575, 975, 17}, {16576, 976, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table::row_count(c.npts), c.rows) << c.npts;
    EXPECT_EQ(table::values_in_row(c.rows, c.rows, c.npts), c.last_row_values) << c.npts;
    // With a single row, row 1 is also the last and may be short, so full rows are expected only
    // from two rows up.
    if (c.rows > 1) {
      EXPECT_EQ(table::values_in_row(1, c.rows, c.npts), 17) << c.npts;
      EXPECT_EQ(table::values_in_row(c.rows - 1, c.rows, c.npts), 17) << c.npts;
    }
  }
  EXPECT_EQ(table::row_count(0), 0);
}

}  // namespace
