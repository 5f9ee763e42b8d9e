#pragma once
// Editing of one value into the text of its field. Pure functions.

#include <cstdint>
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
void edit_integer(std::int64_t v, int width, int min_digits, SmallField& out);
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
