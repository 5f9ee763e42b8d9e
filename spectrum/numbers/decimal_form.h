#pragma once
// The decimal form of a binary real that real fields are edited from: the
// value rounded half up to 16 significant digits.

#include <cstdint>
#include <limits>

namespace spectrum {

struct DecimalForm {
  bool negative = false;
  int exponent = 0;   // e with 10^(e-1) <= |v| < 10^e; 0 for zero
  int count = 1;      // number of digits made, trailing zeros dropped (1 for zero)
  char digits[16] = {'0'};  // '0'..'9'
};

// The exponent of a non-finite value (it has no decimal form); it is far
// beyond any finite one, so that every field shows asterisks for it.
inline constexpr int non_finite_exponent = 999;

// The digits are made down to the place 10^-(places + 1) at least (a field
// of that many decimals looks one digit past its last place and no further),
// at most all 16; each is the digit of the whole form there, so a form made
// for fewer places is the full form cut after its last digit made.
DecimalForm decimal_form(double v, int places = std::numeric_limits<int>::max());

// The decimal form of v cut after the place 10^-3, as a count of
// thousandths with the form's sign: the digits a field of two decimals
// looks at, made without the digits themselves. A value whose form is 10^4
// or more (or that is not finite) is only said to be so.
struct FormThousandths {
  bool negative = false;
  bool at_least_ten_thousand = false;
  std::uint32_t thousandths = 0;
};
FormThousandths form_thousandths(double v);

}  // namespace spectrum
