#pragma once
// The fuzz targets as plain functions, so that libFuzzer and the regression
// tests drive the same code with the same inputs.

#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

namespace fuzz {

// Arbitrary bytes through the free-form and fixed-width readers.
Outcome reader_target(const std::uint8_t* data, std::size_t size);
// A control file and a spectrum file through the reducer (split_input).
Outcome reducer_target(const std::uint8_t* data, std::size_t size);
// A control file and a reduced table through the restorer (split_input).
Outcome restorer_target(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
