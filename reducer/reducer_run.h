#pragma once
// The reducer's job driver and the one state object of a run: every
// variable that carries over from one job to the next lives here (the
// mode, the region arrays with their moved ends and chained starts, the
// input values beyond a shorter spectrum, the table store), starting with
// all bytes zero as static storage does.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "reducer/reduced_table.h"
#include "reducer/region_thinning.h"
#include "spectrum/spectrum_file.h"
#include "spectrum/text.h"

namespace spectrum {
class Runtime;
}

namespace reducer {

// The reasons with which a job beyond the program's capacities is refused.
std::string region_count_refusal(std::int32_t job, std::int32_t NREG);
std::string kept_count_refusal(std::int32_t job, int region, std::int32_t NPTS);
std::string position_refusal(std::int32_t job, int region, std::int64_t position,
                             std::int32_t limit, std::string_view input_name);

struct ReducerRun {
  std::int32_t NJOB = 0;
  spectrum::Text<76> TITLE1{};
  spectrum::Text<76> TITLE2{};
  // FNIN, the input spectrum's name, is the record's FNAME (below).
  spectrum::Text<12> FNOUT{};
  spectrum::Text<1> mode_letter{};
  std::int32_t IMODE = 0;
  double XMANT = 0.0;
  std::int32_t NREG = 0;
  Regions regions{};

  // The spectrum record that READSC fills: FNIN as its FNAME, YIN as its
  // YVAL. Of it the reducer uses YIN, NPOINT, FIRSTX and LASTX; values of
  // earlier spectra stay in YIN beyond a shorter one.
  spectrum::SpectrumRecord input{};

  double DELTAX = 0.0;
  std::array<double, spectrum::MAXPTS> YKEPT{};  // YKEPT(j) is element [j - 1]
  TableStore table{};

  // The whole run: the control file, every job, the plain stop.
  [[noreturn]] void run(spectrum::Runtime& rt);

 private:
  void run_job(spectrum::Runtime& rt, std::int32_t job);
  void read_job(spectrum::Runtime& rt, std::int32_t job);
};

}  // namespace reducer
