#include "restorer/restorer_run.h"

#include <algorithm>
#include <string>

#include "spectrum/numbers/extended.h"
#include "spectrum/runtime/fp_environment.h"
#include "spectrum/runtime/runtime.h"
#include "spectrum/text/text_io.h"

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

constexpr int control_unit = 6;
constexpr int table_unit = 9;

constexpr Field title_line[] = {blanks(1), text(76)};  // column 1 is skipped
constexpr Field mode_line[] = {text(1)};
constexpr Field header_line[] = {text(80)};

std::size_t idx(std::int32_t j) { return static_cast<std::size_t>(j - 1); }

[[noreturn]] void refuse(Runtime& rt, std::int64_t job, const std::string& problem) {
  rt.refuse("RESTORER: JOB " + std::to_string(job) + ", " + problem);
}

// Reads the table rows of every region into YWORK.
void read_table(Runtime& rt, RestorerRun& s) {
  const Regions& g = s.regions;
  for (std::int32_t K = 1; K <= g.NREG; ++K) {
    const std::int32_t npts = g.NPTS[idx(K)];
    const std::int32_t nrows = spectrum::table::row_count(npts);
    for (std::int32_t r = 1; r <= nrows; ++r) {
      const std::int32_t c = spectrum::table::values_in_row(r, nrows, npts);
      const std::span<double> values(s.ROWVAL.data(), static_cast<std::size_t>(c));
      if (s.IMODE == spectrum::table::mode_n)
        read_free(rt, table_unit, {target(s.XROW), target(s.XE), target(values)});
      else
        read_free(rt, table_unit, {target(s.XROW), target(s.XE), target(s.row_exponent), target(values)});
      store_row(s.YWORK, g, K, r, values, s.IMODE, s.row_exponent, spectrum::fp::pow);
    }
  }
}

// YOUT(p) = YWORK(p) rounded to single precision for p = 1 .. count, eight
// at a time, which the vector units convert as the scalar conversion does: a
// value beyond the single-precision range traps (overflow) in the conversion
// that holds it, before anything after the narrowing is done.
void narrow_spectrum(const std::array<double, spectrum::MAXPTS>& YWORK, spectrum::SpectrumValues& YOUT,
                     std::int32_t count) {
  constexpr std::size_t lanes = 8;
  const std::size_t n = count < 1 ? 0 : static_cast<std::size_t>(count);
  std::size_t i = 0;
  for (; i + lanes <= n; i += lanes)
    for (std::size_t lane = 0; lane < lanes; ++lane) YOUT[i + lane] = spectrum::narrow_to_float(YWORK[i + lane]);
  for (; i < n; ++i) YOUT[i] = spectrum::narrow_to_float(YWORK[i]);
}

}  // namespace

void run_job(Runtime& rt, RestorerRun& s, std::int64_t job) {
  Regions& g = s.regions;
  read_fixed(rt, control_unit, title_line, {target(s.TITLE1)});
  read_fixed(rt, control_unit, title_line, {target(s.TITLE2)});
  read_free(rt, control_unit, {target(s.FNIN), target(s.output.FNAME)});
  read_free(rt, control_unit, {target(s.X0), target(s.XMANT), target(s.XEXP)});
  read_fixed(rt, control_unit, mode_line, {target(s.mode_letter)});
  s.IMODE = spectrum::table::mode_for_letter(s.mode_letter[0], s.IMODE);
  read_free(rt, control_unit, {target(g.NREG)});
  // The region lines fill fixed arrays: a count beyond them is refused
  // before any is read.
  if (auto problem = region_count_problem(g.NREG)) refuse(rt, job, *problem);
  for (std::int32_t j = 1; j <= g.NREG; ++j)
    read_free(rt, control_unit, {target(g.NPTS[idx(j)]), target(g.STEP[idx(j)])});
  // A job whose positions or fills would leave the work array is refused
  // before its table is touched.
  if (auto problem = region_problem(g)) refuse(rt, job, *problem);
  compute_positions(g);
  const std::int32_t penult = g.PENULT[idx(g.NREG)];
  s.last_point_x = position_x(s.X0, s.XMANT, s.XEXP, penult, spectrum::fp::pow);

  rt.connect(table_unit, spectrum::view(s.FNIN), Kind::Text);
  read_fixed(rt, table_unit, header_line, {target(s.header)});
  read_table(rt, s);

  fill_gaps(s.YWORK, g, s.gaps, spectrum::fp::pow);

  spectrum::SpectrumRecord& out = s.output;
  narrow_spectrum(s.YWORK, out.YVAL, penult);
  out.MEMO.fill(' ');
  std::copy(s.TITLE2.begin(), s.TITLE2.end(), out.MEMO.begin());
  out.NPOINT = static_cast<std::int16_t>(penult);
  out.FIRSTX = store_float(s.X0);
  out.LASTX = store_float(s.last_point_x);
  out.XUNIT = 1;
  out.YUNIT = 0;
  out.RESOL = 0.0f;
  spectrum::SCWRITE(rt, out.FNAME, out.YVAL, out.NPOINT, out.FIRSTX, out.LASTX, out.XUNIT, out.YUNIT,
                    out.RESOL, out.MEMO, out.ISTAT);
}

void run_restorer(Runtime& rt, RestorerRun& s) {
  rt.connect(control_unit, "restorer.asc", Kind::Text);
  read_free(rt, control_unit, {target(s.NJOB)});
  for (std::int64_t job = 1; job <= s.NJOB; ++job) run_job(rt, s, job);
  rt.stop();
}

}  // namespace restorer
