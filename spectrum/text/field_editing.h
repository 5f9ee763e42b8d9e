#pragma once
// Editing of one value into the text of its field. Pure functions.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "spectrum/numbers/digit_pairs.h"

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


// The usual integer field: a magnitude below 10^8, at most 16 digits asked
// for, a width inside the buffer. Its text is laid out in two steps, so that
// a writer can put it straight where it belongs once it knows its length:
// usual_integer finds the digit count and the length (false for any other
// field, which is left to edit_integer_narrow), write_integer_text writes
// the text.
struct IntegerText {
  std::uint32_t magnitude = 0;
  bool negative = false;
  int digits = 0;  // leading zeros included
  int length = 0;  // the sign included
};
[[gnu::always_inline]] inline bool usual_integer(std::int64_t v, int width, int min_digits, IntegerText& t) {
  const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  if (magnitude >= 100000000 || width < 0 || width > small_field_width || min_digits > 16) return false;
  const auto m = static_cast<std::uint32_t>(magnitude);
  const int count = m < 10000 ? (m < 100 ? (m < 10 ? 1 : 2) : (m < 1000 ? 3 : 4))
                              : (m < 1000000 ? (m < 100000 ? 5 : 6) : (m < 10000000 ? 7 : 8));
  t.magnitude = m;
  t.negative = v < 0;
  t.digits = min_digits > count ? min_digits : count;
  t.length = (t.negative ? 1 : 0) + t.digits;
  return true;
}
// Writes the t.length characters of the text at p; the 17 bytes from p are
// used as scratch (what lies beyond the length is not part of the text).
[[gnu::always_inline]] inline void write_integer_text(const IntegerText& t, char* p) {
  if (t.negative) *p++ = '-';
  // The leading zeros as one fixed block (p is at most one column in); the
  // digits land over its end.
  std::memcpy(p, "0000000000000000", 16);
  char* last = p + t.digits;
  std::uint32_t m = t.magnitude;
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
}

// The integer field edited into a buffer of its own: the usual field in
// line, any other by edit_integer_narrow, which gives the same text for the
// usual ones too.
[[gnu::always_inline]] inline void edit_integer(std::int64_t v, int width, int min_digits, SmallField& out) {
  static_assert(small_field_width >= 17);
  IntegerText t;
  if (!usual_integer(v, width, min_digits, t)) {
    edit_integer_narrow(v, width, min_digits, out);
    return;
  }
  // Too many digits asked for, or a number that does not fit: asterisks.
  if (t.length > width) {
    for (int k = 0; k < width; ++k) out.text[k] = '*';
    out.leading_blanks = 0;
    out.length = width;
    return;
  }
  write_integer_text(t, out.text);
  out.leading_blanks = width - t.length;
  out.length = t.length;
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
