#pragma once
// The targets of one read: the variables that it fills, in order. An array
// stretch counts as that many consecutive targets, first element first.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "spectrum/text.h"

namespace spectrum {

struct Target {
  enum class Kind { Int32, Real64, Real32, Text };
  Kind kind;
  void* first;               // the first variable
  std::size_t length = 0;    // Text: the fixed length of each text
  std::size_t count = 1;     // number of consecutive variables (array stretch)
};

inline Target target(std::int32_t& v) { return {Target::Kind::Int32, &v, 0, 1}; }
inline Target target(double& v) { return {Target::Kind::Real64, &v, 0, 1}; }
inline Target target(float& v) { return {Target::Kind::Real32, &v, 0, 1}; }
template <std::size_t N>
inline Target target(Text<N>& t) { return {Target::Kind::Text, t.data(), N, 1}; }
inline Target target(std::span<double> stretch) {
  return {Target::Kind::Real64, stretch.data(), 0, stretch.size()};
}

using Targets = std::span<const Target>;

}  // namespace spectrum
