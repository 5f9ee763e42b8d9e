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

// Ten to the powers 0 to 19: the least magnitude of each digit count.
inline constexpr std::uint64_t tens[] = {
    1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL, 100000000ULL,
    1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL,
    100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
    1000000000000000000ULL, 10000000000000000000ULL};

// The digits of m written leftwards, ending just before end; returns the
// first. Each pair goes in as one two-byte copy; in 32 bits when m fits,
// which divide more cheaply.
template <typename Unsigned>
[[gnu::always_inline]] inline char* write_digits_before(char* end, Unsigned m) {
  while (m >= 100) {
    const auto pair = static_cast<std::size_t>(m % 100) * 2;
    m /= 100;
    end -= 2;
    std::memcpy(end, digit_pairs + pair, 2);
  }
  if (m >= 10) {
    end -= 2;
    std::memcpy(end, digit_pairs + static_cast<std::size_t>(m) * 2, 2);
  } else {
    *--end = static_cast<char>('0' + m);
  }
  return end;
}

}  // namespace detail

// A field of width columns (none when width is negative) all asterisks.
EditedField fill_asterisks(int width, char* p);

// Integer field of width columns with at least min_digits digits (0 means
// 1), laid out at p. In line: the reducer's table rows are made of them.
// The digits are made from the field's end leftwards, so they need not be
// counted first: whether they fit is one comparison with a power of ten.
[[gnu::always_inline]] inline EditedField edit_integer(std::int64_t v, int width, int min_digits, char* p) {
  // In unsigned arithmetic, so that the most negative value has one too.
  const std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  const int room = width - (v < 0 ? 1 : 0);  // the columns for digits
  const int wanted = min_digits > 1 ? min_digits : 1;
  // Too many digits asked for, or a number that does not fit: asterisks. No
  // magnitude has more than 19 digits.
  if (wanted > room || (room <= 19 && m >= detail::tens[room])) return fill_asterisks(width, p);
  detail::fill_blanks(p, static_cast<std::size_t>(width));
  char* const end = p + width;
  if (wanted > 1) {
    // The leading zeros as one fixed block when they are few; the digits
    // land over its end, and what lies beyond the field is scratch.
    if (wanted <= 16) {
      std::memcpy(end - wanted, "0000000000000000", 16);
    } else {
      std::memset(end - wanted, '0', static_cast<std::size_t>(wanted));
    }
  }
  char* first = m <= 0xFFFFFFFFu ? detail::write_digits_before(end, static_cast<std::uint32_t>(m))
                                 : detail::write_digits_before(end, m);
  if (first > end - wanted) first = end - wanted;
  if (v < 0) *--first = '-';
  return {static_cast<int>(first - p), static_cast<int>(end - first)};
}

// Real field of width columns with d decimals, laid out at p; precision is
// 7 for a 32-bit value and 16 for a 64-bit value.
EditedField edit_real(double v, int precision, int width, int decimals, char* p);

// The field edit_real(v, 16, 7, 2, p) gives (the reducer's row x, once a
// row), from the form's thousandths: rounded on its third decimal as that
// editor rounds on the digit past the field, and laid out in fixed places.
EditedField edit_double_7_2(double v, char* p);

// Text field: width 0 is the whole text; a longer text is cut, a shorter one
// right-aligned. The room it needs is text_field_room.
EditedField edit_text(std::string_view v, int width, char* p);
inline std::size_t text_field_room(std::string_view v, int width) {
  return std::max(v.size(), static_cast<std::size_t>(std::max(width, 0)));
}

}  // namespace spectrum
