#pragma once
// The values of one write, in order.

#include <cstdint>
#include <string_view>

namespace spectrum {

struct Value {
  enum class Kind { Int16, Int32, Real32, Real64, Text };
  Kind kind;
  std::int32_t integer = 0;
  double real = 0.0;  // a 32-bit value is held widened exactly
  std::string_view text{};
};

inline Value value(std::int16_t v) { return {Value::Kind::Int16, v, 0.0, {}}; }
inline Value value(std::int32_t v) { return {Value::Kind::Int32, v, 0.0, {}}; }
inline Value value(float v) { return {Value::Kind::Real32, 0, static_cast<double>(v), {}}; }
inline Value value(double v) { return {Value::Kind::Real64, 0, v, {}}; }
inline Value value(std::string_view v) { return {Value::Kind::Text, 0, 0.0, v}; }

}  // namespace spectrum
