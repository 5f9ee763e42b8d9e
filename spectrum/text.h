#pragma once
// Fixed-length, blank-filled text values (file names of 12 characters, title
// lines of 76, the memo of 192, ...).

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace spectrum {

// Static storage starts with all bytes zero, text variables included.
template <std::size_t N>
using Text = std::array<char, N>;

template <std::size_t N>
inline Text<N> make_text(std::string_view s) {
  Text<N> t;
  t.fill(' ');
  std::copy_n(s.begin(), std::min(N, s.size()), t.begin());
  return t;
}

template <std::size_t N>
inline std::string_view view(const Text<N>& t) {
  return std::string_view(t.data(), N);
}

}  // namespace spectrum
