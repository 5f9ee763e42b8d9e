// The restorer over an arbitrary control file and reduced table: the
// input's first two bytes give the length of "restorer.asc", the rest is the
// table "TABLE" (the seeds name it, and their output file OUT.SPC). The run
// is the real one, from the first read of the control file to the
// program's end.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/targets.h"
#include "restorer/restorer_run.h"
#include "spectrum/runtime.h"

namespace fuzz {

Outcome restorer_target(const std::uint8_t* data, std::size_t size) {
  // All bytes zero at the start, as static storage is.
  auto state = std::make_unique<restorer::RestorerRun>();
  return run_program(data, size, "restorer.asc", "TABLE",
                     [&](spectrum::Runtime& rt) { restorer::run_restorer(rt, *state); });
}

}  // namespace fuzz
