#pragma once
// The restorer's job driver: reads the jobs of "restorer.asc" in turn, puts
// each job's reduced table back into the full-resolution point sequence,
// fills the gaps and writes the spectrum file.

#include <array>
#include <cstdint>

#include "restorer/gap_filling.h"
#include "restorer/positions.h"
#include "restorer/values.h"
#include "spectrum/spectrum_file.h"
#include "spectrum/text.h"

namespace spectrum {
class Runtime;
}

namespace restorer {

using spectrum::Text;

// Every variable of the restorer that lives for the whole run. Nothing is
// cleared between jobs: a value that a read leaves unset (a null value, or a
// read ended by a slash) keeps what the previous job, or the previous table
// row, gave it, and a position of YWORK that a job does not write keeps an
// earlier job's value. All of it starts at zero.
struct RestorerRun {
  // The control file.
  std::int32_t NJOB = 0;
  Text<76> TITLE1{};  // read, not used
  Text<76> TITLE2{};  // becomes the memo
  Text<12> FNIN{};  // the reduced table
  // FNOUT, the spectrum file's name, is the record's FNAME (below).
  double X0 = 0.0;
  double XMANT = 0.0;
  std::int32_t XEXP = 0;
  Text<1> mode_letter{};
  std::int32_t IMODE = 0;
  Regions regions;

  // The table's header line, skipped, and the row being read: XROW and XE
  // are read and ignored.
  Text<80> header{};
  double XROW = 0.0;
  std::int32_t XE = 0;
  double row_exponent = 0.0;
  std::array<double, spectrum::table::values_per_row> ROWVAL{};

  // The point sequence and the gap filling's own storage.
  std::array<double, spectrum::MAXPTS> YWORK{};
  GapFillStorage gaps;

  double last_point_x = 0.0;  // x of the last written point
  // The spectrum record handed to SCWRITE: FNOUT as its FNAME, YOUT as its
  // YVAL; its status word is never read.
  spectrum::SpectrumRecord output{};
};

// Runs every job of the control file, then stops the program.
[[noreturn]] void run_restorer(spectrum::Runtime& rt, RestorerRun& run);

// One job: its control-file block, its table, the gap filling and the
// spectrum file. A job beyond the arrays' limits ends the run with a report.
void run_job(spectrum::Runtime& rt, RestorerRun& run, std::int64_t job);

}  // namespace restorer
