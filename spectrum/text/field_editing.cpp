#include "spectrum/text/field_editing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "spectrum/numbers/decimal_form.h"

namespace spectrum {

EditedField fill_asterisks(int width, char* p) {
  const int n = std::max(width, 0);
  std::memset(p, '*', static_cast<std::size_t>(n));
  return {0, n};
}

namespace {

// Digits shown in all beyond which a real field always shows asterisks.
constexpr int max_shown_digits = 260;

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
  // In blocks of 16 bytes, with no test of each digit: the shown digits
  // padded with zeros past count (and past the form's 16), the zeros after
  // the point copied from the padding. What a block puts past the text lands
  // in the field's scratch (at most 16 bytes beyond the text's end).
  void write(char* p) const {
    static_assert(field_scratch >= 16);
    char padded[32];
    std::memcpy(padded, shown, 16);
    std::memcpy(padded + 16, "0000000000000000", 16);
    std::uint64_t words[2];
    std::memcpy(words, padded, 16);
    for (int w = 0; w < 2; ++w) {
      const int kept = std::clamp(count - 8 * w, 0, 8);
      const std::uint64_t mask = kept == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * kept);
      words[w] = (words[w] & mask) | (0x3030303030303030ULL & ~mask);
    }
    std::memcpy(padded, words, 16);
    const int integer = std::max(i, 0);
    if (negative) *p++ = '-';
    if (integer > 0) p = put_digits(p, padded, 0, integer);
    if (i == 0 && t == 0) *p++ = '0';
    *p++ = '.';
    if (i < 0) p = put_digits(p, padded, 16, -i);
    put_digits(p, padded, integer, t - integer);
  }

 private:
  // n digits of the padded form from place from on (zeros from 16 on).
  static char* put_digits(char* p, const char (&padded)[32], int from, int n) {
    for (;;) {
      std::memcpy(p, padded + std::min(from, 16), 16);
      if (n <= 16) return p + n;
      p += 16;
      from += 16;
      n -= 16;
    }
  }
};

RealLayout lay_out_real(double v, int precision, int decimals) {
  // Beyond a few hundred decimals every value shows asterisks (t >= 260);
  // the bound keeps d + i far from the integer range.
  const int d = std::clamp(decimals, 0, 1000);
  // Rounding to d decimals looks at the digits down to one past the last
  // place only.
  const DecimalForm form = decimal_form(v, d);

  // The shown digits: the form, rounded below, then padded with zeros.
  RealLayout r;
  char* shown = r.shown;
  int count = form.count;
  // All 16 places at once (a fixed copy, no call); only the first count
  // are digits of the form.
  static_assert(sizeof r.shown == sizeof form.digits);
  std::memcpy(shown, form.digits, sizeof form.digits);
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

EditedField edit_real(double v, int precision, int width, int decimals, char* p) {
  const RealLayout layout = lay_out_real(v, precision, decimals);
  if (layout.shows_asterisks || layout.length() > static_cast<std::size_t>(std::max(width, 0)))
    return fill_asterisks(width, p);
  const int length = static_cast<int>(layout.length());
  const int blanks = width - length;
  detail::fill_blanks(p, static_cast<std::size_t>(blanks));
  layout.write(p + blanks);
  return {blanks, length};
}

EditedField edit_double_7_2(double v, char* p) {
  constexpr int width = 7;
  const FormThousandths form = form_thousandths(v);
  if (form.at_least_ten_thousand) return fill_asterisks(width, p);
  const std::uint32_t hundredths = form.thousandths / 10 + (form.thousandths % 10 >= 5 ? 1 : 0);
  const bool negative = form.negative && hundredths != 0;  // rounded to nothing: no sign
  // Four integer digits fit, three with the sign.
  if (hundredths >= (negative ? 100000u : 1000000u)) return fill_asterisks(width, p);
  detail::fill_blanks(p, width);
  std::memcpy(p + width - 2, detail::digit_pairs + 2 * (hundredths % 100), 2);
  p[width - 3] = '.';
  char* first = p + width - 3;
  // No integer digit below 1, not even a zero.
  if (hundredths >= 100) first = detail::write_digits_before(first, hundredths / 100);
  if (negative) *--first = '-';
  return {static_cast<int>(first - p), static_cast<int>(p + width - first)};
}

EditedField edit_text(std::string_view v, int width, char* p) {
  const auto shown = width <= 0 ? v : v.substr(0, static_cast<std::size_t>(width));
  const int blanks = width <= 0 ? 0 : width - static_cast<int>(shown.size());
  std::memset(p, ' ', static_cast<std::size_t>(blanks));
  if (!shown.empty()) std::memcpy(p + blanks, shown.data(), shown.size());
  return {blanks, static_cast<int>(shown.size())};
}

}  // namespace spectrum
