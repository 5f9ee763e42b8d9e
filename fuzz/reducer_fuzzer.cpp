// libFuzzer entry of the reducer target (targets.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::reducer_target(data, size);
  return 0;
}
