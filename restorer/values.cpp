#include "restorer/values.h"

#include "spectrum/numbers/extended.h"

namespace restorer {

using spectrum::round_to_double;
using spectrum::store_double;
using spectrum::table::mode_n;
using spectrum::table::values_per_row;
using spectrum::wrap_add;
using spectrum::wrap_mul;
using spectrum::wrap_sub;

void store_row(WorkSpan YWORK, const Regions& regions, std::int32_t K, std::int32_t r,
               std::span<const double> values, std::int32_t IMODE, double rowexp, Power pow) {
  const std::size_t k = static_cast<std::size_t>(K - 1);
  const std::int32_t first = regions.FIRST[k];
  const std::int32_t step = regions.STEP[k];
  const double scale = (IMODE == mode_n) ? 0.0 : store_double(pow(10.0L, static_cast<ext>(rowexp)));
  // Each value is rounded as it is stored; an overflow is raised by the next
  // value's operation, or by the wait after the row, so it ends the run at
  // that value, before the next row is read.
  for (std::size_t i = 1; i <= values.size(); ++i) {
    const std::int32_t offset =
        wrap_add(wrap_mul(values_per_row, wrap_sub(r, 1)), static_cast<std::int32_t>(i) - 1);
    const std::int32_t p = wrap_add(first, wrap_mul(offset, step));
    const ext v = values[i - 1];
    YWORK[static_cast<std::size_t>(p - 1)] =
        (IMODE == mode_n) ? round_to_double(v / 10000.0L) : round_to_double(v * scale);
  }
  spectrum::fp_wait();
}

}  // namespace restorer
