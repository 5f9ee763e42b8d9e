#include "reducer/reduced_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "spectrum/text/field_editing.h"

namespace reducer {

using spectrum::table::mode_n;
using spectrum::table::values_in_row;
using spectrum::wrap_mul;
using spectrum::wrap_sub;

spectrum::FieldList header_fields(std::int32_t IMODE) {
  if (IMODE == mode_n) return header_n_fields;
  return header_ke_fields;
}

spectrum::FieldList row_fields(std::int32_t IMODE) {
  if (IMODE == mode_n) return row_n;
  return row_ke;
}

std::int32_t exponent_for_maximum(double m) {
  // The thresholds are the doubles nearest to the decimal numbers.
  struct Rung {
    double threshold;
    std::int32_t exponent;
  };
  static constexpr Rung ladder[] = {
      {10000.0, 1}, {1000.0, 0}, {100.0, -1}, {10.0, -2}, {1.0, -3}, {0.1, -4},
      {0.01, -5},   {0.001, -6}, {1.0E-4, -7}, {1.0E-5, -8}, {1.0E-6, -9},
  };
  for (const Rung& rung : ladder) {
    if (m >= rung.threshold) return rung.exponent;
  }
  return 0;
}

void ROWEXP(const DTable& DTABLE, std::int32_t L, IExps& IEXP, std::int32_t LASTROW,
            std::int32_t NPTS) {
  const std::size_t row = static_cast<std::size_t>(L - 1);
  std::int32_t n = values_per_row;
  if (LASTROW == 1) n = std::min(wrap_sub(NPTS, wrap_mul(values_per_row, wrap_sub(L, 1))), values_per_row);
  double m = 0.0;
  for (std::int32_t j = 0; j < n; ++j) {
    // Kept as "if (v >= m) m = v" would keep it, without a branch: an equal
    // value changes nothing that the ladder sees (not even a zero's sign),
    // and a value that is not a number is passed over by both.
    const double v = DTABLE[row][static_cast<std::size_t>(j)];
    m = v > m ? v : m;
  }
  IEXP[row] = exponent_for_maximum(m);
}

namespace {

// Truncation toward zero of a finite extended value; one that has no 32-bit
// integer is held at the range's end (its field shows asterisks either way).
std::int32_t truncate_held(ext v) {
  // The usual value, strictly inside the range, after one comparison (which
  // faults for a value that is not a number, as the first of the two below
  // would).
  if (std::fabs(v) < 2147483648.0L) return spectrum::truncate_in_range(v);
  if (v >= 2147483648.0L) return INT32_MAX;
  if (v <= -2147483649.0L) return INT32_MIN;
  return spectrum::truncate_in_range(v);
}

}  // namespace

std::int32_t code_scaled(ext s, double v) { return truncate_held(s * static_cast<ext>(v) + 0.5L); }

std::int32_t code_tenthousandths(double v) { return truncate_held(static_cast<ext>(v) * 10000.0L); }

double row_x(double XSTART, std::int32_t L, std::int32_t STEP, double DELTAX) {
  const std::int32_t before = wrap_mul(wrap_sub(L, 1), values_per_row);
  return spectrum::store_double(static_cast<ext>(XSTART) - static_cast<ext>(before) *
                                                               static_cast<ext>(STEP) *
                                                               static_cast<ext>(DELTAX));
}

namespace {

// A value from 0 to 10^width - 1 in its field of width columns (at most 5)
// with at least digits digits: its six digits with leading zeros, from
// three digit pairs, of which the field keeps the last width, the zeros
// that are not wanted made blanks by a mask. The usual table value takes no
// branch on its digit count (the rows' values have three digits here and
// four there); edit_integer gives the same field.
template <int width, int digits>
void put_small_value(char* p, std::uint32_t m) {
  const std::uint32_t hundreds = m / 100;
  const std::uint32_t ten_thousands = hundreds / 100;
  std::uint16_t pairs[3];
  std::memcpy(&pairs[0], spectrum::detail::digit_pairs + 2 * ten_thousands, 2);
  std::memcpy(&pairs[1], spectrum::detail::digit_pairs + 2 * (hundreds - 100 * ten_thousands), 2);
  std::memcpy(&pairs[2], spectrum::detail::digit_pairs + 2 * (m - 100 * hundreds), 2);
  // The digits in text order, the first in the lowest byte.
  std::uint64_t text = pairs[0] | (std::uint64_t{pairs[1]} << 16) | (std::uint64_t{pairs[2]} << 32);
  text >>= 8 * (6 - width);
  if constexpr (digits < width) {
    const int count = 1 + (m >= 10) + (m >= 100) + (m >= 1000) + (m >= 10000);
    const int shown = std::max(count, std::max(digits, 1));
    const int blanks = width - shown;
    const std::uint64_t before = blanks == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * blanks);
    text = (text & ~before) | (0x2020202020202020ULL & before);
  }
  std::memcpy(p, &text, sizeof text);  // past the field: scratch
}

// The values of a row after the blank before each, in fields of width
// columns with at least digits digits (fixed for each mode).
template <int width, int digits>
char* put_row_values(char* p, const std::int32_t* values, std::int32_t c) {
  static_assert(width >= 1 && width <= 5 && spectrum::field_scratch >= 8);
  constexpr auto limit = static_cast<std::int32_t>(spectrum::detail::tens[width]);
  for (std::int32_t j = 0; j < c; ++j) {
    *p++ = ' ';
    const std::int32_t v = values[j];
    if (v >= 0 && v < limit) {
      put_small_value<width, digits>(p, static_cast<std::uint32_t>(v));
    } else {
      spectrum::edit_integer(v, width, digits, p);
    }
    p += width;
  }
  return p;
}

}  // namespace

std::size_t row_text(char* out, const TableStore& t, std::int32_t L, std::int32_t c, std::int32_t XE,
                     std::int32_t IMODE) {
  const auto row = static_cast<std::size_t>(L - 1);
  char* p = out;
  if (IMODE == mode_n) *p++ = ' ';
  spectrum::edit_double_7_2(t.XROW, p);  // a double: 16 significant digits
  p += 7;
  *p++ = ' ';
  spectrum::edit_integer(XE, 2, 0, p);
  p += 2;
  const std::int32_t* values = t.ITABLE[row].data();
  if (IMODE == mode_n) {
    p = put_row_values<5, 5>(p, values, c);
  } else {
    *p++ = ' ';
    spectrum::edit_integer(t.IEXP[row], 2, 0, p);
    p += 2;
    p = put_row_values<4, 0>(p, values, c);
  }
  return static_cast<std::size_t>(p - out);
}

namespace {

// The scale of the last row coded by its exponent. A row whose exponent is
// the one before's takes the same scale without calling the power again:
// the power is a function of its arguments and of the run's floating-point
// settings alone, which stay as they are between rows, and 10^-IEXP of the
// exponents the rows can have neither traps nor fails.
struct RowScale {
  bool made = false;
  std::int32_t exponent = 0;
  ext scale = 0.0L;
};

// Row L of a region, formed in the store before it is written.
void form_row(TableStore& t, std::int32_t L, std::span<const double> YKEPT, std::int32_t STEP,
              double XSTART, double DELTAX, std::int32_t IMODE, Power pow, RowScale& last) {
  const std::size_t row = static_cast<std::size_t>(L - 1);
  const std::int32_t NPTS = static_cast<std::int32_t>(YKEPT.size());
  const std::int32_t c = values_in_row(L, t.NROWS, NPTS);
  const std::size_t first = row * values_per_row;
  for (std::int32_t j = 0; j < c; ++j) {
    t.DTABLE[row][static_cast<std::size_t>(j)] = YKEPT[first + static_cast<std::size_t>(j)];
  }
  if (L == t.NROWS) t.LASTROW = 1;
  if (IMODE != mode_n) {
    ROWEXP(t.DTABLE, L, t.IEXP, t.LASTROW, NPTS);
    if (!last.made || last.exponent != t.IEXP[row]) {
      last = {true, t.IEXP[row], pow(10.0L, static_cast<ext>(-t.IEXP[row]))};
    }
    const ext s = last.scale;
    for (std::int32_t j = 0; j < c; ++j) {
      t.ITABLE[row][static_cast<std::size_t>(j)] = code_scaled(s, t.DTABLE[row][static_cast<std::size_t>(j)]);
    }
  } else {
    for (std::int32_t j = 0; j < c; ++j) {
      t.ITABLE[row][static_cast<std::size_t>(j)] = code_tenthousandths(t.DTABLE[row][static_cast<std::size_t>(j)]);
    }
  }
  t.XROW = row_x(XSTART, L, STEP, DELTAX);
}

}  // namespace

void form_rows(TableStore& t, std::span<const double> YKEPT, std::int32_t STEP, double XSTART,
               double DELTAX, std::int32_t IMODE, Power pow, RowSink& sink) {
  const std::int32_t NPTS = static_cast<std::int32_t>(YKEPT.size());
  t.NROWS = spectrum::table::row_count(NPTS);
  t.LASTROW = 0;
  RowScale last;
  for (std::int32_t L = 1; L <= t.NROWS; ++L) {
    form_row(t, L, YKEPT, STEP, XSTART, DELTAX, IMODE, pow, last);
    sink.take_row(t, L, values_in_row(L, t.NROWS, NPTS));
  }
}

}  // namespace reducer
