#include "reducer/reducer_run.h"

#include <algorithm>
#include <span>

#include "spectrum/fp_environment.h"
#include "spectrum/runtime.h"
#include "spectrum/text_io.h"

namespace reducer {

using spectrum::Kind;
using spectrum::Runtime;
using spectrum::target;
using spectrum::value;

namespace {

constexpr int CONTROL_UNIT = 6;
constexpr int TABLE_UNIT = 8;

constexpr spectrum::Field TITLE_FIELDS[] = {spectrum::text(76)};
constexpr spectrum::Field MODE_FIELDS[] = {spectrum::text(1)};

constexpr std::string_view IMPOSSIBLE = " reduction is impossible. cannot create points";

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

}  // namespace

std::string region_count_refusal(std::int32_t job, std::int32_t NREG) {
  return "REDUCER: JOB " + std::to_string(job) + " HAS " + std::to_string(NREG) +
         " REGIONS, OUTSIDE 1 TO " + std::to_string(spectrum::table::max_regions);
}

std::string kept_count_refusal(std::int32_t job, int region, std::int32_t NPTS) {
  return "REDUCER: JOB " + std::to_string(job) + ", REGION " + std::to_string(region) + " KEEPS " +
         std::to_string(NPTS) + " VALUES, MORE THAN " + std::to_string(spectrum::MAXPTS);
}

std::string position_refusal(std::int32_t job, int region, std::int64_t position,
                             std::int32_t limit, std::string_view input_name) {
  return "REDUCER: JOB " + std::to_string(job) + ", REGION " + std::to_string(region) +
         " REACHES POSITION " + std::to_string(position) + " OUTSIDE 1 TO " +
         std::to_string(limit) + " OF " + std::string(trimmed(input_name));
}

void ReducerRun::run(Runtime& rt) {
  rt.connect(CONTROL_UNIT, "reducer.asc", Kind::Text);
  read_free(rt, CONTROL_UNIT, {target(NJOB)});
  for (std::int32_t job = 1; job <= NJOB; ++job) run_job(rt, job);
  rt.stop();
}

void ReducerRun::read_job(Runtime& rt, std::int32_t job) {
  read_fixed(rt, CONTROL_UNIT, TITLE_FIELDS, {target(TITLE1)});
  read_fixed(rt, CONTROL_UNIT, TITLE_FIELDS, {target(TITLE2)});
  read_free(rt, CONTROL_UNIT, {target(input.FNAME), target(FNOUT)});
  read_fixed(rt, CONTROL_UNIT, MODE_FIELDS, {target(MODE)});
  read_free(rt, CONTROL_UNIT, {target(XMANT)});
  IMODE = spectrum::table::mode_for_letter(MODE[0], IMODE);
  read_free(rt, CONTROL_UNIT, {target(NREG)});
  // The region arrays hold 35 regions, and a job without a region would
  // thin leftovers of an earlier job: refuse before reading region lines.
  if (NREG < 1 || NREG > spectrum::table::max_regions) rt.refuse(region_count_refusal(job, NREG));
  for (std::int32_t i = 0; i < NREG; ++i) {
    const auto k = static_cast<std::size_t>(i);
    read_free(rt, CONTROL_UNIT,
              {target(regions.XSTART[k]), target(regions.XEND[k]), target(regions.XFACT[k])});
  }
}

void ReducerRun::run_job(Runtime& rt, std::int32_t job) {
  read_job(rt, job);
  rt.connect(TABLE_UNIT, spectrum::view(FNOUT), Kind::Text);
  write_fixed(rt, TABLE_UNIT, header_fields(IMODE), {});
  spectrum::SpectrumRecord& r = input;
  spectrum::READSC(rt, r.FNAME, r.YVAL, r.NPOINT, r.FIRSTX, r.LASTX, r.XUNIT, r.YUNIT, r.RESOL, r.MEMO,
                   r.ISTAT);
  DELTAX = point_spacing(r.FIRSTX, r.LASTX, r.NPOINT);
  if (reduction_impossible(regions.XFACT[0], DELTAX)) {
    write_free(rt, spectrum::console_unit, {value(IMPOSSIBLE)});
    rt.stop();
  }
  process_regions(rt, job);
}

void ReducerRun::process_regions(Runtime& rt, std::int32_t job) {
  regions.STEP = thinning_step(regions.XFACT[0], XMANT, DELTAX);
  for (int i = 1;;) {
    set_up_region(regions, i, input.FIRSTX, DELTAX, spectrum::fp::log);
    if (check_region(rt, job, i)) {
      keep_values();
      write_region_rows(rt, i);
    }
    ++i;
    if (i > NREG) break;
    chain_region(regions, i, XMANT, DELTAX);
  }
}

bool ReducerRun::check_region(Runtime& rt, std::int32_t job, int i) {
  // A region whose end lies above its start keeps no value: it writes no
  // row, and the next region chains on from its span.
  if (regions.NPTS < 1) return false;
  if (regions.NPTS > spectrum::MAXPTS) rt.refuse(kept_count_refusal(job, i, regions.NPTS));
  const std::int32_t limit = std::min<std::int32_t>(input.NPOINT, spectrum::MAXPTS);
  const std::int64_t first = regions.FIRST;
  const std::int64_t last = last_position(regions);
  // The kept positions run evenly from first to last: both ends inside
  // means all inside.
  for (const std::int64_t position : {first, last}) {
    if (position < 1 || position > limit) {
      rt.refuse(position_refusal(job, i, position, limit, spectrum::view(input.FNAME)));
    }
  }
  return true;
}

void ReducerRun::keep_values() {
  for (std::int32_t j = 0; j < regions.NPTS; ++j) {
    const std::int32_t position = regions.FIRST + j * regions.STEP;
    YKEPT[static_cast<std::size_t>(j)] = static_cast<double>(input.YVAL[static_cast<std::size_t>(position - 1)]);
  }
}

void ReducerRun::write_region_rows(Runtime& rt, int i) {
  const std::span<const double> kept(YKEPT.data(), static_cast<std::size_t>(regions.NPTS));
  const double XSTART = regions.XSTART[static_cast<std::size_t>(i - 1)];
  table.NROWS = spectrum::table::row_count(regions.NPTS);
  table.LASTROW = 0;
  for (std::int32_t L = 1; L <= table.NROWS; ++L) {
    form_row(table, L, kept, regions.STEP, XSTART, DELTAX, IMODE, spectrum::fp::pow);
    const auto row = static_cast<std::size_t>(L - 1);
    const std::int32_t c = spectrum::table::values_in_row(L, table.NROWS, regions.NPTS);
    spectrum::UnitFieldWriter writer(rt, TABLE_UNIT, row_fields(IMODE));
    writer.put(value(table.XROW));
    writer.put(value(regions.XE));
    if (IMODE != spectrum::table::mode_n) writer.put(value(table.IEXP[row]));
    for (std::int32_t j = 0; j < c; ++j) writer.put(value(table.ITABLE[row][static_cast<std::size_t>(j)]));
    writer.end();
  }
}

}  // namespace reducer
