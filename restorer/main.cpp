// The restorer: rebuilds full-resolution spectra from reduced tables, job by
// job as "restorer.asc" lists them.
#include "restorer/restorer_run.h"
#include "spectrum/runtime/runtime.h"

int main(int argc, char** argv) {
  spectrum::Runtime rt(argc, argv);
  // Every variable of the run, zero at start, in static storage.
  static restorer::RestorerRun run;
  restorer::run_restorer(rt, run);
}
