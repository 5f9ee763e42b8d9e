// libFuzzer entry of the reader target (targets.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::reader_target(data, size);
  return 0;
}
