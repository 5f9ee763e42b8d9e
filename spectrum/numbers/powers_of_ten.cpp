#include "spectrum/numbers/powers_of_ten.h"

namespace spectrum {
namespace {

// The compiler converts these decimal literals correctly rounded to the
// 64-bit mantissa, which is what the table must hold.
constexpr ext positive[3][8] = {
    {1.0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L},
    {1.0L, 1e8L, 1e16L, 1e24L, 1e32L, 1e40L, 1e48L, 1e56L},
    {1.0L, 1e64L, 1e128L, 1e192L, 1e256L, 1e320L, 1e384L, 1e448L},
};
constexpr ext negative[3][8] = {
    {1.0L, 1e-1L, 1e-2L, 1e-3L, 1e-4L, 1e-5L, 1e-6L, 1e-7L},
    {1.0L, 1e-8L, 1e-16L, 1e-24L, 1e-32L, 1e-40L, 1e-48L, 1e-56L},
    {1.0L, 1e-64L, 1e-128L, 1e-192L, 1e-256L, 1e-320L, 1e-384L, 1e-448L},
};

}  // namespace

ext times_power_of_ten(ext v, int e) {
  const auto& table = e < 0 ? negative : positive;
  // |e| in unsigned arithmetic, so that no e makes the negation overflow.
  unsigned magnitude = e < 0 ? 0u - static_cast<unsigned>(e) : static_cast<unsigned>(e);
  for (int j = 0; j < 3 && magnitude != 0; ++j, magnitude >>= 3) {
    const unsigned digit = magnitude & 7u;
    if (digit != 0) v *= table[j][digit];
  }
  return v;
}

}  // namespace spectrum
