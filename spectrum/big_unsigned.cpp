/*
 * Does exact unsigned arithmetic on 32-bit words so that m * 2^q can be compared with 10^p without
 * rounding. The comparison builds one number per side, scales each by multiplying and shifting,
 * then compares them word by word. Operations that change a number work in place and finish with
 * trim, which keeps the top used word nonzero and the words above it zero; add and compare rely on
 * this.
 */
#include "spectrum/big_unsigned.h"

namespace spectrum {

BigUnsigned::BigUnsigned(std::uint64_t v) {
  words_[0] = static_cast<std::uint32_t>(v);
  words_[1] = static_cast<std::uint32_t>(v >> 32);
  used_ = 2;
  trim();
}

void BigUnsigned::trim() {
  while (used_ > 0 && words_[static_cast<std::size_t>(used_ - 1)] == 0) --used_;
}

BigUnsigned& BigUnsigned::multiply(std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (int i = 0; i < used_; ++i) {
    auto& w = words_[static_cast<std::size_t>(i)];
    // Cannot overflow 64 bits: (2^32 - 1)^2 + (2^32 - 1) is below 2^64.
    const std::uint64_t product = static_cast<std::uint64_t>(w) * factor + carry;
    w = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0 && used_ < word_count) words_[static_cast<std::size_t>(used_++)] = static_cast<std::uint32_t>(carry);
  trim();
  return *this;
}

BigUnsigned& BigUnsigned::multiply_by_power_of_ten(int p) {
  // 10^9 is the largest power of ten in one word.
  for (; p >= 9; p -= 9) multiply(1000000000u);
  // At most 10^8 here, so it fits one word; p = 20 gives two rounds of 10^9 and a rest of 100.
  std::uint32_t rest = 1;
  for (; p > 0; --p) rest *= 10;
  return multiply(rest);
}

BigUnsigned& BigUnsigned::shift_left(int bits) {
  if (bits <= 0 || used_ == 0) return *this;
  const int word_shift = bits / 32;
  const int bit_shift = bits % 32;
  const int new_used = used_ + word_shift + 1 < word_count ? used_ + word_shift + 1 : word_count;
  // Goes from the top down because each word is built from words at or below it, which must still
  // hold their old values.
  for (int i = new_used - 1; i >= 0; --i) {
    const int from = i - word_shift;
    std::uint32_t w = 0;
    if (from >= 0 && from < used_) w = words_[static_cast<std::size_t>(from)] << bit_shift;
    // A shift by 32 would be undefined, hence the test of bit_shift.
    if (bit_shift != 0 && from >= 1 && from - 1 < used_)
      w |= words_[static_cast<std::size_t>(from - 1)] >> (32 - bit_shift);
    words_[static_cast<std::size_t>(i)] = w;
  }
  used_ = new_used;
  trim();
  return *this;
}

BigUnsigned& BigUnsigned::add(std::uint32_t v) {
  std::uint64_t carry = v;
  for (int i = 0; carry != 0 && i < word_count; ++i) {
    auto& w = words_[static_cast<std::size_t>(i)];
    const std::uint64_t sum = static_cast<std::uint64_t>(w) + carry;
    w = static_cast<std::uint32_t>(sum);
    carry = sum >> 32;
    if (i >= used_) used_ = i + 1;
  }
  trim();
  return *this;
}

int BigUnsigned::compare(const BigUnsigned& other) const {
  // With no leading zero words, more words means a larger number.
  if (used_ != other.used_) return used_ < other.used_ ? -1 : 1;
  for (int i = used_ - 1; i >= 0; --i) {
    const auto a = words_[static_cast<std::size_t>(i)];
    const auto b = other.words_[static_cast<std::size_t>(i)];
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

int compare_with_power_of_ten(std::uint64_t m, int q, int p) {
  // m * 2^q against 10^p: a negative power of ten moves to the left side,
  // then both sides are brought to the same power of two.
  BigUnsigned left(m);
  BigUnsigned right(1);
  if (p >= 0) {
    right.multiply_by_power_of_ten(p);
  } else {
    // For 1 * 2^-3 against 10^-1, left becomes 10 and right 8, so the result is 1.
    left.multiply_by_power_of_ten(-p);
  }
  if (q >= 0) {
    left.shift_left(q);
  } else {
    right.shift_left(-q);
  }
  return left.compare(right);
}

}  // namespace spectrum
