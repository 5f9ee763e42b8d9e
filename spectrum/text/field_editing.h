#pragma once
// Editing of one value into the columns of its field, for the text writer
// (and its tests). Not part of the programs' interface: they write through
// text_io.h.
//
// Every editor lays its field out at a place the caller gives, with room for
// the field and field_scratch bytes beyond it (what lands past the field's
// end is not part of it), and tells the caller the field's shape.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "spectrum/numbers/digit_pairs.h"

namespace spectrum {

// The bytes past a field's end that an editor may use as scratch: digits and
// blanks go in as fixed blocks.
inline constexpr int field_scratch = 32;

// An edited field: leading_blanks blanks that right-align it, then length
// characters of text (asterisks when the value does not fit). The blanks are
// pending: a writer writes them only together with the text, so a field
// without text leaves them to be dropped when the record ends first.
struct EditedField {
  int leading_blanks = 0;
  int length = 0;
};

namespace detail {

// n blanks at p, as one fixed block when they are few.
[[gnu::always_inline]] inline void fill_blanks(char* p, std::size_t n) {
  static_assert(field_scratch >= 16);
  if (n <= 16) {
    std::memcpy(p, "                ", 16);
  } else {
    std::memset(p, ' ', n);
  }
}

// An integer's text before it is written: its magnitude, its digit count,
// the digits shown (leading zeros included) and the length with the sign.
struct IntegerText {
  std::uint64_t magnitude = 0;
  bool negative = false;
  int count = 0;
  int digits = 0;
  int length = 0;
};

[[gnu::always_inline]] inline IntegerText lay_out_integer(std::int64_t v, int min_digits) {
  IntegerText t;
  // In unsigned arithmetic, so that the most negative value has one too.
  t.magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  t.negative = v < 0;
  const std::uint64_t m = t.magnitude;
  if (m < 100000000) {
    // Every table value: the count without a loop.
    t.count = m < 10000 ? (m < 100 ? (m < 10 ? 1 : 2) : (m < 1000 ? 3 : 4))
                        : (m < 1000000 ? (m < 100000 ? 5 : 6) : (m < 10000000 ? 7 : 8));
  } else {
    t.count = 9;
    for (std::uint64_t ten = 1000000000; t.count < 20 && m >= ten; ten *= 10) ++t.count;
  }
  t.digits = std::max({min_digits, 1, t.count});
  t.length = (t.negative ? 1 : 0) + t.digits;
  return t;
}

// Writes the t.length characters of the text at p, using field_scratch bytes
// beyond them as scratch.
[[gnu::always_inline]] inline void write_integer_text(const IntegerText& t, char* p) {
  static_assert(field_scratch >= 17);
  if (t.negative) *p++ = '-';
  // The leading zeros as one fixed block when they are few (the block ends at
  // most 17 bytes past the text's start); the digits land over its end.
  if (t.digits - t.count <= 16) {
    std::memcpy(p, "0000000000000000", 16);
  } else {
    std::memset(p, '0', static_cast<std::size_t>(t.digits - t.count));
  }
  char* last = p + t.digits;
  // The digits from the last one, each pair as one two-byte copy; in 32 bits
  // when the magnitude fits, which divide more cheaply.
  auto make_digits = [&last](auto m) {
    while (m >= 100) {
      const auto pair = static_cast<std::size_t>(m % 100) * 2;
      m /= 100;
      last -= 2;
      std::memcpy(last, digit_pairs + pair, 2);
    }
    if (m >= 10) {
      last -= 2;
      std::memcpy(last, digit_pairs + static_cast<std::size_t>(m) * 2, 2);
    } else {
      *--last = static_cast<char>('0' + m);
    }
  };
  if (t.magnitude <= 0xFFFFFFFFu) {
    make_digits(static_cast<std::uint32_t>(t.magnitude));
  } else {
    make_digits(t.magnitude);
  }
}

}  // namespace detail

// A field of width columns (none when width is negative) all asterisks.
EditedField fill_asterisks(int width, char* p);

// Integer field of width columns with at least min_digits digits (0 means
// 1), laid out at p. In line: the reducer's table rows are made of them.
[[gnu::always_inline]] inline EditedField edit_integer(std::int64_t v, int width, int min_digits, char* p) {
  const detail::IntegerText t = detail::lay_out_integer(v, min_digits);
  // Too many digits asked for, or a number that does not fit: asterisks.
  if (t.length > width) return fill_asterisks(width, p);
  const int blanks = width - t.length;
  detail::fill_blanks(p, static_cast<std::size_t>(blanks));
  detail::write_integer_text(t, p + blanks);
  return {blanks, t.length};
}

// Real field of width columns with d decimals, laid out at p; precision is
// 7 for a 32-bit value and 16 for a 64-bit value.
EditedField edit_real(double v, int precision, int width, int decimals, char* p);

// Text field: width 0 is the whole text; a longer text is cut, a shorter one
// right-aligned. The room it needs is text_field_room.
EditedField edit_text(std::string_view v, int width, char* p);
inline std::size_t text_field_room(std::string_view v, int width) {
  return std::max(v.size(), static_cast<std::size_t>(std::max(width, 0)));
}

}  // namespace spectrum
