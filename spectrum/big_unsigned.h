#pragma once
// A small unsigned big integer of fixed capacity, enough to compare any
// double, or any extended value in the double range, exactly with a power of
// ten (powers of ten beyond 10^27 are exact in no floating-point format).
// Bits pushed beyond the capacity are lost; callers stay far below it.

#include <array>
#include <cstdint>

namespace spectrum {

class BigUnsigned {
 public:
  static constexpr int word_count = 128;  // 4096 bits

  BigUnsigned() = default;
  explicit BigUnsigned(std::uint64_t v);

  BigUnsigned& multiply(std::uint32_t factor);
  BigUnsigned& multiply_by_power_of_ten(int p);  // p >= 0
  BigUnsigned& shift_left(int bits);             // bits >= 0
  BigUnsigned& add(std::uint32_t v);

  // -1, 0 or 1 as *this is below, equal to or above other.
  int compare(const BigUnsigned& other) const;

 private:
  void trim();

  std::array<std::uint32_t, word_count> words_{};  // least significant first
  int used_ = 0;  // words in use; the highest one is not zero
};

// -1, 0 or 1 as m * 2^q is below, equal to or above 10^p.
int compare_with_power_of_ten(std::uint64_t m, int q, int p);

}  // namespace spectrum
