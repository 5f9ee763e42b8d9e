#pragma once
// A field list describes the layout of one fixed-width read or one
// fixed-field write. Lists are plain constant data owned by the code that
// reads or writes with them, for example:
//
//   constexpr Field row_value[] = {blanks(1), integer(4)};
//   constexpr Field row[] = {real(7, 2), blanks(1), integer(2), group(17, row_value)};

#include <span>
#include <string_view>

namespace spectrum {

struct Field {
  enum class Kind { Literal, Blanks, Integer, Real, Text, Group, LineOpen };
  Kind kind = Kind::Literal;
  int width = 0;   // Blanks: n columns; Integer, Real, Text: w (Text: 0 = no width)
  int digits = 0;  // Integer: at least m digits (0 means 1); Real: d decimals
  int count = 0;   // Group: repeat count c
  std::string_view literal{};
  std::span<const Field> items{};  // Group: its elements
};

using FieldList = std::span<const Field>;

constexpr Field literal(std::string_view s) { return Field{Field::Kind::Literal, 0, 0, 0, s, {}}; }
// A blank run of n columns when writing, a skip of n columns when reading.
constexpr Field blanks(int n) { return Field{Field::Kind::Blanks, n, 0, 0, {}, {}}; }
constexpr Field integer(int w, int min_digits = 0) {
  return Field{Field::Kind::Integer, w, min_digits, 0, {}, {}};
}
constexpr Field real(int w, int decimals) { return Field{Field::Kind::Real, w, decimals, 0, {}, {}}; }
// A text field of w columns; text() has no width (the value's or target's own length).
constexpr Field text(int w = 0) { return Field{Field::Kind::Text, w, 0, 0, {}, {}}; }
constexpr Field group(int c, std::span<const Field> items) {
  return Field{Field::Kind::Group, 0, 0, c, {}, items};
}
// Ends the record without a line end (a prompt left open for the answer).
constexpr Field line_open() { return Field{Field::Kind::LineOpen, 0, 0, 0, {}, {}}; }

}  // namespace spectrum
