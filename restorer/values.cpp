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
  const ext scale = (IMODE == mode_n) ? 0.0L : store_double(pow(10.0L, static_cast<ext>(rowexp)));
  // Each value is rounded as it is stored; an overflow is raised by the next
  // value's operation, or by the wait after the row, so it ends the run at
  // that value, before the next row is read.
  const auto store_each = [&](auto value_of) {
    for (std::size_t i = 1; i <= values.size(); ++i) {
      const std::int32_t offset =
          wrap_add(wrap_mul(values_per_row, wrap_sub(r, 1)), static_cast<std::int32_t>(i) - 1);
      const std::int32_t p = wrap_add(first, wrap_mul(offset, step));
      YWORK[static_cast<std::size_t>(p - 1)] = round_to_double(value_of(static_cast<ext>(values[i - 1])));
    }
  };
  if (IMODE == mode_n)
    store_each([](ext v) { return v / 10000.0L; });
  else
    store_each([scale](ext v) { return v * scale; });
  spectrum::fp_wait();
}

}  // namespace restorer
