#pragma once
// Editing of one value into the text of its field. Pure functions.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace spectrum {

// The edited field: the blanks that right-align it (pending blanks, written
// only together with the text) and the text itself (asterisks when the value
// does not fit).
struct EditedField {
  int leading_blanks = 0;
  std::string text;
};

// Integer field of w columns with at least min_digits digits (0 means 1).
EditedField edit_integer(std::int64_t v, int width, int min_digits);

// The same integer field edited into a buffer of its own, for a field of at
// most small_field_width columns (a wider one is left to edit_integer):
// leading_blanks, then length characters of text.
inline constexpr int small_field_width = 64;
struct SmallField {
  int leading_blanks = 0;
  int length = 0;
  char text[small_field_width];
};
// Any field of the form above, edited out of line.
void edit_integer_narrow(std::int64_t v, int width, int min_digits, SmallField& out);

namespace detail {
inline constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
}  // namespace detail

// The usual field (a magnitude below 10^8, at most 16 digits asked for, a
// width inside the buffer) is edited in line; any other goes to
// edit_integer_narrow, which gives the same text for these too.
[[gnu::always_inline]] inline void edit_integer(std::int64_t v, int width, int min_digits, SmallField& out) {
  const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  if (magnitude >= 100000000 || width < 0 || width > small_field_width || min_digits > 16) {
    edit_integer_narrow(v, width, min_digits, out);
    return;
  }
  auto m = static_cast<std::uint32_t>(magnitude);
  const int count = m < 10000 ? (m < 100 ? (m < 10 ? 1 : 2) : (m < 1000 ? 3 : 4))
                              : (m < 1000000 ? (m < 100000 ? 5 : 6) : (m < 10000000 ? 7 : 8));
  const int digits = min_digits > count ? min_digits : count;
  const int length = (v < 0 ? 1 : 0) + digits;
  // Too many digits asked for, or a number that does not fit: asterisks.
  if (length > width) {
    for (int k = 0; k < width; ++k) out.text[k] = '*';
    out.leading_blanks = 0;
    out.length = width;
    return;
  }
  char* p = out.text;
  if (v < 0) *p++ = '-';
  // The leading zeros as one fixed block (p is at most one column in); the
  // digits land over its end, and what lies beyond the length is not part of
  // the text.
  static_assert(small_field_width >= 17);
  std::memcpy(p, "0000000000000000", 16);
  char* last = p + digits;
  // Each pair of digits goes in as one two-byte copy.
  while (m >= 100) {
    const std::uint32_t pair = (m % 100) * 2;
    m /= 100;
    last -= 2;
    std::memcpy(last, detail::digit_pairs + pair, 2);
  }
  if (m >= 10) {
    last -= 2;
    std::memcpy(last, detail::digit_pairs + m * 2, 2);
  } else {
    *--last = static_cast<char>('0' + m);
  }
  out.leading_blanks = width - length;
  out.length = length;
}
// Real field of w columns with d decimals; precision is 7 for a 32-bit value
// and 16 for a 64-bit value.
EditedField edit_real(double v, int precision, int width, int decimals);
// The same real field edited into a buffer of its own (at most
// small_field_width columns, as for the integer field above).
void edit_real(double v, int precision, int width, int decimals, SmallField& out);
// Text field: width 0 is the whole text; a longer text is cut, a shorter one
// right-aligned.
EditedField edit_text(std::string_view v, int width);

}  // namespace spectrum
