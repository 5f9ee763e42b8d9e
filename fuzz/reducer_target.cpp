// The reducer over an arbitrary control file and spectrum file: the input's
// first two bytes give the length of "reducer.asc", the rest is the
// spectrum file "IN.SPC" (the seeds name it; a mutated name makes the
// reducer create and read an empty file instead). The run is the real one,
// from the first read of the control file to the program's end.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/targets.h"
#include "reducer/reducer_run.h"
#include "spectrum/runtime.h"

namespace fuzz {

Outcome reducer_target(const std::uint8_t* data, std::size_t size) {
  // All bytes zero at the start, as static storage is.
  auto state = std::make_unique<reducer::ReducerRun>();
  return run_program(data, size, "reducer.asc", "IN.SPC", [&](spectrum::Runtime& rt) { state->run(rt); });
}

}  // namespace fuzz
