#include "spectrum/text/field_editing.h"

#include <algorithm>
#include <cstring>

#include "spectrum/numbers/decimal_form.h"

namespace spectrum {
namespace {

// Digits shown in all beyond which a real field always shows asterisks.
constexpr int max_shown_digits = 260;

// Right-aligns a number's text in w columns, or fills the field with
// asterisks when the text does not fit.
EditedField align(std::string text, int width) {
  width = std::max(width, 0);
  const int length = static_cast<int>(text.size());
  if (length > width) return {0, std::string(static_cast<std::size_t>(width), '*')};
  return {width - length, std::move(text)};
}

EditedField asterisks(int width) { return {0, std::string(static_cast<std::size_t>(std::max(width, 0)), '*')}; }

}  // namespace

EditedField edit_integer(std::int64_t v, int width, int min_digits) {
  if (width >= 0 && width <= small_field_width) {
    SmallField field;
    edit_integer(v, width, min_digits, field);
    return {field.leading_blanks, std::string(field.text, static_cast<std::size_t>(field.length))};
  }
  // The magnitude in unsigned arithmetic, so that the most negative value has one too.
  std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const int wanted = std::max(min_digits, 1);
  // A field asking for more digits than it has columns can only show asterisks.
  if (wanted > width) return asterisks(width);
  std::string text;
  if (v < 0) text += '-';
  text.append(static_cast<std::size_t>(std::max(wanted - count, 0)), '0');
  while (count > 0) text += digits[--count];
  return align(std::move(text), width);
}

void edit_integer_narrow(std::int64_t v, int width, int min_digits, SmallField& out) {
  width = std::clamp(width, 0, small_field_width);
  out.leading_blanks = 0;
  out.length = width;
  // A field asking for more digits than it has columns can only show
  // asterisks, as can a number that does not fit.
  const int wanted = std::max(min_digits, 1);
  std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  // The number of digits first, so that they can be made straight into place.
  static constexpr std::uint64_t tens[] = {
      10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL, 100000000ULL,
      1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL,
      100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
      1000000000000000000ULL, 10000000000000000000ULL};
  int count;
  if (magnitude < 10000) {
    // Most numbers are short: their count without a loop.
    count = magnitude < 10 ? 1 : magnitude < 100 ? 2 : magnitude < 1000 ? 3 : 4;
  } else {
    count = 5;
    while (count < 20 && magnitude >= tens[count - 1]) ++count;
  }
  const int length = (v < 0 ? 1 : 0) + std::max(wanted, count);
  if (wanted > width || length > width) {
    std::fill_n(out.text, width, '*');
    return;
  }
  char* p = out.text;
  if (v < 0) *p++ = '-';
  if (const int zeros = wanted - count; zeros > 0) {
    // A few zeros go in as one fixed block (p is at most one column in, so
    // the block stays inside the text); the digits land over its end, and
    // what lies beyond the field's length is not part of it.
    static_assert(small_field_width >= 17);
    if (zeros <= 16) {
      std::memcpy(p, "0000000000000000", 16);
    } else {
      std::fill_n(p, zeros, '0');
    }
    p += zeros;
  }
  // The digits, from the last one, two at a time; in 32 bits when the
  // magnitude fits, which divide more cheaply.
  static constexpr char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* last = p + count;
  auto make_digits = [&last](auto m) {
    while (m >= 100) {
      const auto pair = static_cast<std::size_t>(m % 100) * 2;
      m /= 100;
      *--last = pairs[pair + 1];
      *--last = pairs[pair];
    }
    if (m >= 10) {
      const auto pair = static_cast<std::size_t>(m) * 2;
      *--last = pairs[pair + 1];
      *--last = pairs[pair];
    } else {
      *--last = static_cast<char>('0' + m);
    }
  };
  if (magnitude <= 0xFFFFFFFFu) {
    make_digits(static_cast<std::uint32_t>(magnitude));
  } else {
    make_digits(magnitude);
  }
  out.leading_blanks = width - length;
  out.length = length;
}

namespace {

// A real field's digits and layout before its characters are written.
struct RealLayout {
  bool shows_asterisks = false;  // too many digits for any field
  bool negative = false;
  int i = 0;      // integer digits shown (negative: zeros after the point first)
  int t = 0;      // digits shown in all
  int count = 0;  // digits of shown that count; the rest are zeros
  char shown[16];

  // The characters of the text: sign, integer digits (or one zero), point,
  // zeros before the first decimal digit, digits.
  std::size_t length() const {
    return static_cast<std::size_t>((negative ? 1 : 0) + std::max(i, 0) + (i == 0 && t == 0 ? 1 : 0) + 1 +
                                    std::max(-i, 0) + (t - std::max(i, 0)));
  }
  void write(char* p) const {
    auto digit = [&](int k) { return k < count ? shown[k] : '0'; };
    if (negative) *p++ = '-';
    int next = 0;
    for (; next < i; ++next) *p++ = digit(next);
    if (i == 0 && t == 0) *p++ = '0';
    *p++ = '.';
    for (int k = i; k < 0; ++k) *p++ = '0';
    for (int k = 0; k < t - std::max(i, 0); ++k) *p++ = digit(next++);
  }
};

RealLayout lay_out_real(double v, int precision, int decimals) {
  // Beyond a few hundred decimals every value shows asterisks (t >= 260);
  // the bound keeps d + i far from the integer range.
  const int d = std::clamp(decimals, 0, 1000);
  const DecimalForm form = decimal_form(v);

  // The shown digits: the form, rounded below, then padded with zeros.
  RealLayout r;
  char* shown = r.shown;
  int count = form.count;
  std::copy_n(form.digits, count, shown);
  bool negative = form.negative;
  int i = form.exponent;  // integer digits shown
  int t = d + i;          // digits shown in all

  if (i < -d) {
    // The first digit lies beyond the last decimal place: all zeros.
    negative = false;
    i = -d;
    t = 0;
    count = 0;
  } else if (t < max_shown_digits) {
    const int n = std::min(t, std::max(precision, 0));
    if (count > n) {
      if (shown[n] >= '5') {
        int k = n - 1;
        while (k >= 0 && shown[k] == '9') --k;
        if (k >= 0) {
          ++shown[k];
          count = k + 1;
        } else {
          // The carry ran out of the first digit (or there was none to round):
          // one more integer digit.
          shown[0] = '1';
          count = 1;
          ++i;
          ++t;
        }
      } else {
        count = n;
        while (count > 0 && shown[count - 1] == '0') --count;
        if (count == 0) negative = false;
      }
    }
  }
  r.shows_asterisks = t >= max_shown_digits;
  r.negative = negative;
  r.i = i;
  r.t = t;
  r.count = count;
  return r;
}

}  // namespace

EditedField edit_real(double v, int precision, int width, int decimals) {
  const RealLayout layout = lay_out_real(v, precision, decimals);
  if (layout.shows_asterisks) return asterisks(width);
  std::string text(layout.length(), ' ');
  layout.write(text.data());
  return align(std::move(text), width);
}

void edit_real(double v, int precision, int width, int decimals, SmallField& out) {
  width = std::clamp(width, 0, small_field_width);
  const RealLayout layout = lay_out_real(v, precision, decimals);
  out.leading_blanks = 0;
  out.length = width;
  const std::size_t length = layout.shows_asterisks ? 0 : layout.length();
  if (layout.shows_asterisks || length > static_cast<std::size_t>(width)) {
    std::fill_n(out.text, width, '*');
    return;
  }
  layout.write(out.text);
  out.length = static_cast<int>(length);
  out.leading_blanks = width - out.length;
}

EditedField edit_text(std::string_view v, int width) {
  if (width <= 0) return {0, std::string(v)};
  const auto w = static_cast<std::size_t>(width);
  if (v.size() >= w) return {0, std::string(v.substr(0, w))};
  return {width - static_cast<int>(v.size()), std::string(v)};
}

}  // namespace spectrum
