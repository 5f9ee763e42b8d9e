// The reducer: thins the spectra that "reducer.asc" names into reduced
// tables, job by job.

#include "reducer/reducer_run.h"
#include "spectrum/runtime/runtime.h"

int main(int argc, char** argv) {
  spectrum::Runtime rt(argc, argv);
  // Static storage: the run's state starts with all bytes zero and lives
  // until the process ends.
  static reducer::ReducerRun state;
  state.run(rt);
}
