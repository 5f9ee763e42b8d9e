#pragma once
// The reduced table: one header line per job, then each region's kept
// values 17 to a row, coded as integers. In modes "k" and "e" every row
// carries a decimal exponent (ROWEXP) that gives its largest value four
// digits; in mode "n" each value is written as the value times 10000, cut
// toward zero, in five zero-filled digits.
//
// This file holds the layout, the coding and the row loop of a region; the
// job driver hands the formed rows to the run's table unit.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "spectrum/numbers/extended.h"
#include "spectrum/text/field_list.h"
#include "spectrum/reduced_table_format.h"
#include "spectrum/spectrum_file.h"
#include "spectrum/text/write_value.h"

namespace reducer {

using spectrum::ext;
using spectrum::table::max_rows;
using spectrum::table::values_per_row;

// A region keeps at most the points of one spectrum.
static_assert((spectrum::MAXPTS + values_per_row - 1) / values_per_row <= max_rows,
              "every region's rows fit the table store");

inline constexpr std::string_view header_ke =
    " cm-1  xe ye   0    1    2    3    4    5    6    7    8    9   10   11   12   13   14   15   16";
inline constexpr std::string_view header_n =
    " cm-1    xe    0     1     2     3     4     5     6     7     8     9    10    11    12    13    14"
    "    15    16";

inline constexpr spectrum::Field header_ke_fields[] = {spectrum::literal(header_ke)};
inline constexpr spectrum::Field header_n_fields[] = {spectrum::literal(header_n)};

// Rows of modes "k" and "e": x, xe, the row exponent, then up to 17 values
// of four columns, each after a blank.
inline constexpr spectrum::Field row_value_ke[] = {spectrum::blanks(1), spectrum::integer(4)};
inline constexpr spectrum::Field row_ke[] = {spectrum::real(7, 2), spectrum::blanks(1), spectrum::integer(2),
                                             spectrum::blanks(1),  spectrum::integer(2),
                                             spectrum::group(values_per_row, row_value_ke)};
// Rows of mode "n": a blank, x, xe, then up to 17 values of five digits.
inline constexpr spectrum::Field row_value_n[] = {spectrum::blanks(1), spectrum::integer(5, 5)};
inline constexpr spectrum::Field row_n[] = {spectrum::blanks(1), spectrum::real(7, 2), spectrum::blanks(1),
                                            spectrum::integer(2), spectrum::group(values_per_row, row_value_n)};

spectrum::FieldList header_fields(std::int32_t IMODE);
spectrum::FieldList row_fields(std::int32_t IMODE);

using DTable = std::array<std::array<double, values_per_row>, max_rows>;        // DTABLE(L, j) is [L-1][j-1]
using ITable = std::array<std::array<std::int32_t, values_per_row>, max_rows>;  // as DTABLE
using IExps = std::array<std::int32_t, max_rows>;                               // IEXP(L) is [L-1]

// The writer's working storage; every entry that a row uses is set for
// that row first, so nothing of an earlier region is ever read.
struct TableStore {
  DTable DTABLE{};
  ITable ITABLE{};
  IExps IEXP{};
  std::int32_t NROWS = 0;
  std::int32_t LASTROW = 0;
  double XROW = 0.0;
};

// The exponent ladder: the largest value of a row gives its exponent.
std::int32_t exponent_for_maximum(double m);

// Sets IEXP(L) from the row's largest value, looking at all 17 entries of
// row L or, on the region's last row (LASTROW 1), only at its NPTS - 17 (L - 1).
void ROWEXP(const DTable& DTABLE, std::int32_t L, IExps& IEXP, std::int32_t LASTROW,
            std::int32_t NPTS);

// Coding in modes "k" and "e": s * v + 0.5, truncated toward zero, where s
// is ten to the power -IEXP(L). A value beyond the 32-bit range, which no
// field can show anyway, is held at the range's end so that its field
// shows asterisks.
std::int32_t code_scaled(ext s, double v);
// Coding in mode "n": v * 10000, truncated toward zero (range held as above).
std::int32_t code_tenthousandths(double v);

// XROW: the x of row L's first value.
double row_x(double XSTART, std::int32_t L, std::int32_t STEP, double DELTAX);

using Power = ext (*)(ext, ext);

// Where the row loop hands each row of a region once it is formed: row L's
// XROW, its exponent IEXP(L) (modes "k" and "e") and its c coded values
// ITABLE(L, 1 .. c), all in the table store.
class RowSink {
 public:
  virtual void take_row(const TableStore& t, std::int32_t L, std::int32_t c) = 0;

 protected:
  ~RowSink() = default;
};

// The rows of one region: NROWS and LASTROW set, then row by row the kept
// values copied into DTABLE, the last row marked, the values coded (in modes
// "k" and "e" after ROWEXP has set the row's exponent, the scale taken from
// pow), XROW set, and the row handed to the sink. YKEPT holds the region's
// NPTS kept values.
void form_rows(TableStore& t, std::span<const double> YKEPT, std::int32_t STEP, double XSTART,
               double DELTAX, std::int32_t IMODE, Power pow, RowSink& sink);

// The most characters of a row: mode "n", 17 values.
inline constexpr std::size_t row_text_capacity = 1 + 7 + 1 + 2 + values_per_row * (1 + 5);

// Row L of a region as its record, laid out at out (which holds
// row_text_capacity + spectrum::field_scratch bytes); returns its length.
// The text is what a writer of the row's field list (row_fields) makes of
// put_row's values: every field of that list fills its columns exactly, so
// the row is its fields one after the other. Made here straight from the
// field editors, without the writer's walk through the list, because the
// table's rows are most of what the reducer does.
std::size_t row_text(char* out, const TableStore& t, std::int32_t L, std::int32_t c, std::int32_t XE,
                     std::int32_t IMODE);

// Hands row L of a region to a writer of its layout (row_fields), field by
// field: XROW, the region's XE, in modes "k" and "e" the row exponent, then
// the c coded values.
template <typename FieldWriter>
void put_row(FieldWriter& writer, const TableStore& t, std::int32_t L, std::int32_t c,
             std::int32_t XE, std::int32_t IMODE) {
  const auto row = static_cast<std::size_t>(L - 1);
  writer.put(spectrum::value(t.XROW));
  const std::int32_t exponents[] = {XE, t.IEXP[row]};
  writer.put_integers(std::span<const std::int32_t>(exponents, IMODE != spectrum::table::mode_n ? 2 : 1));
  writer.put_integers(std::span<const std::int32_t>(t.ITABLE[row].data(), static_cast<std::size_t>(c)));
}

}  // namespace reducer
