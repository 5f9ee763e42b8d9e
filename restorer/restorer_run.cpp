#include "restorer/restorer_run.h"

#include <algorithm>
#include <string>

#include "spectrum/extended.h"
#include "spectrum/fp_environment.h"
#include "spectrum/runtime.h"
#include "spectrum/text_io.h"

namespace restorer {

using spectrum::blanks;
using spectrum::Field;
using spectrum::Kind;
using spectrum::read_fixed;
using spectrum::read_free;
using spectrum::Runtime;
using spectrum::store_float;
using spectrum::target;
using spectrum::text;

namespace {

constexpr int CONTROL = 6;
constexpr int TABLE = 9;

constexpr Field TITLE_LINE[] = {blanks(1), text(76)};  // column 1 is skipped
constexpr Field MODE_LINE[] = {text(1)};
constexpr Field HEADER_LINE[] = {text(80)};

std::size_t idx(std::int32_t j) { return static_cast<std::size_t>(j - 1); }

[[noreturn]] void refuse(Runtime& rt, std::int64_t job, const std::string& problem) {
  rt.refuse("RESTORER: JOB " + std::to_string(job) + ", " + problem);
}

// Reads the table rows of every region into YWORK.
void read_table(Runtime& rt, RestorerRun& s) {
  const Regions& g = s.regions;
  for (std::int32_t K = 1; K <= g.NREG; ++K) {
    const std::int32_t npts = g.NPTS[idx(K)];
    const std::int32_t nrows = row_count(npts);
    for (std::int32_t r = 1; r <= nrows; ++r) {
      const std::int32_t c = (r < nrows) ? ROWLEN : npts - ROWLEN * (nrows - 1);
      const std::span<double> values(s.ROWVAL.data(), static_cast<std::size_t>(c));
      if (s.IMODE == 1)
        read_free(rt, TABLE, {target(s.XROW), target(s.XE), target(values)});
      else
        read_free(rt, TABLE, {target(s.XROW), target(s.XE), target(s.ROWEXP), target(values)});
      store_row(s.YWORK, g, K, r, values, s.IMODE, s.ROWEXP, spectrum::fp::pow);
    }
  }
}

}  // namespace

void run_job(Runtime& rt, RestorerRun& s, std::int64_t job) {
  Regions& g = s.regions;
  read_fixed(rt, CONTROL, TITLE_LINE, {target(s.TITLE1)});
  read_fixed(rt, CONTROL, TITLE_LINE, {target(s.TITLE2)});
  read_free(rt, CONTROL, {target(s.FNIN), target(s.FNOUT)});
  read_free(rt, CONTROL, {target(s.X0), target(s.XMANT), target(s.XEXP)});
  read_fixed(rt, CONTROL, MODE_LINE, {target(s.MODE)});
  s.IMODE = select_mode(s.MODE[0], s.IMODE);
  read_free(rt, CONTROL, {target(g.NREG)});
  // The region lines fill fixed arrays: a count beyond them is refused
  // before any is read.
  if (auto problem = region_count_problem(g.NREG)) refuse(rt, job, *problem);
  for (std::int32_t j = 1; j <= g.NREG; ++j)
    read_free(rt, CONTROL, {target(g.NPTS[idx(j)]), target(g.STEP[idx(j)])});
  // A job whose positions or fills would leave the work array is refused
  // before its table is touched.
  if (auto problem = region_problem(g)) refuse(rt, job, *problem);
  compute_positions(g);
  const std::int32_t penult = g.PENULT[idx(g.NREG)];
  s.XLAST = position_x(s.X0, s.XMANT, s.XEXP, penult, spectrum::fp::pow);

  rt.connect(TABLE, spectrum::view(s.FNIN), Kind::Text);
  read_fixed(rt, TABLE, HEADER_LINE, {target(s.HEADER)});
  read_table(rt, s);

  fill_gaps(s.YWORK, g, s.gaps, spectrum::fp::pow);

  for (std::int32_t p = 1; p <= penult; ++p) s.YOUT[idx(p)] = spectrum::narrow_to_float(s.YWORK[idx(p)]);
  s.MEMO.fill(' ');
  std::copy(s.TITLE2.begin(), s.TITLE2.end(), s.MEMO.begin());
  s.NPOINT = static_cast<std::int16_t>(penult);
  s.FIRSTX = store_float(s.X0);
  s.LASTX = store_float(s.XLAST);
  s.XUNIT = 1;
  s.YUNIT = 0;
  s.RESOL = 0.0f;
  spectrum::SCWRITE(rt, s.FNOUT, s.YOUT, s.NPOINT, s.FIRSTX, s.LASTX, s.XUNIT, s.YUNIT, s.RESOL,
                    s.MEMO, s.ISTAT);
}

void run_restorer(Runtime& rt, RestorerRun& s) {
  rt.connect(CONTROL, "restorer.asc", Kind::Text);
  read_free(rt, CONTROL, {target(s.NJOB)});
  for (std::int64_t job = 1; job <= s.NJOB; ++job) run_job(rt, s, job);
  rt.stop();
}

}  // namespace restorer
