#include "reducer/reducer_run.h"

#include <algorithm>
#include <array>
#include <span>

#include "spectrum/runtime/fp_environment.h"
#include "spectrum/runtime/names.h"
#include "spectrum/runtime/runtime.h"
#include "spectrum/text/field_editing.h"
#include "spectrum/text/text_io.h"

namespace reducer {

using spectrum::Kind;
using spectrum::Runtime;
using spectrum::target;
using spectrum::value;

namespace {

constexpr int control_unit = 6;
constexpr int table_unit = 8;

constexpr spectrum::Field title_line[] = {spectrum::text(76)};
constexpr spectrum::Field mode_line[] = {spectrum::text(1)};

constexpr std::string_view impossible_message = " reduction is impossible. cannot create points";

// Writes each row of a region as one line of the table on its unit.
class TableRows final : public RowSink {
 public:
  TableRows(Runtime& rt, std::int32_t XE, std::int32_t IMODE) : records_(rt, table_unit), XE_(XE), IMODE_(IMODE) {}

  void take_row(const TableStore& t, std::int32_t L, std::int32_t c) override {
    records_.write({text_.data(), row_text(text_.data(), t, L, c, XE_, IMODE_)});
  }

 private:
  spectrum::UnitRecordWriter records_;
  std::int32_t XE_;
  std::int32_t IMODE_;
  std::array<char, row_text_capacity + spectrum::field_scratch> text_;
};

// Each region of a job once it is set up: refused when its kept values do
// not fit or reach outside the input; otherwise its values kept and its rows
// written. A region whose end lies above its start keeps no value: it writes
// no row, and the next region chains on from its span.
class JobRegions final : public RegionSink {
 public:
  JobRegions(Runtime& rt, ReducerRun& run, std::int32_t job) : rt_(rt), run_(run), job_(job) {}

  void take_region(const Regions& r, int i) override {
    if (r.NPTS < 1) return;
    if (r.NPTS > spectrum::MAXPTS) rt_.refuse(kept_count_refusal(job_, i, r.NPTS));
    const std::int32_t limit = std::min<std::int32_t>(run_.input.NPOINT, spectrum::MAXPTS);
    // The kept positions run evenly from first to last: both ends inside
    // means all inside.
    for (const std::int64_t position : {static_cast<std::int64_t>(r.FIRST), last_position(r)}) {
      if (position < 1 || position > limit) {
        rt_.refuse(position_refusal(job_, i, position, limit, spectrum::view(run_.input.FNAME)));
      }
    }
    const std::span<const double> kept = keep_values(r, run_.input.YVAL, run_.YKEPT);
    TableRows rows(rt_, r.XE, run_.IMODE);
    form_rows(run_.table, kept, r.STEP, r.XSTART[static_cast<std::size_t>(i - 1)], run_.DELTAX, run_.IMODE,
              spectrum::fp::pow, rows);
  }

 private:
  Runtime& rt_;
  ReducerRun& run_;
  std::int32_t job_;
};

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
         std::to_string(limit) + " OF " + spectrum::names::trim_blanks(input_name);
}

void ReducerRun::run(Runtime& rt) {
  rt.connect(control_unit, "reducer.asc", Kind::Text);
  read_free(rt, control_unit, {target(NJOB)});
  for (std::int32_t job = 1; job <= NJOB; ++job) run_job(rt, job);
  rt.stop();
}

void ReducerRun::read_job(Runtime& rt, std::int32_t job) {
  read_fixed(rt, control_unit, title_line, {target(TITLE1)});
  read_fixed(rt, control_unit, title_line, {target(TITLE2)});
  read_free(rt, control_unit, {target(input.FNAME), target(FNOUT)});
  read_fixed(rt, control_unit, mode_line, {target(mode_letter)});
  read_free(rt, control_unit, {target(XMANT)});
  IMODE = spectrum::table::mode_for_letter(mode_letter[0], IMODE);
  read_free(rt, control_unit, {target(NREG)});
  // The region arrays hold 35 regions, and a job without a region would
  // thin leftovers of an earlier job: refuse before reading region lines.
  if (NREG < 1 || NREG > spectrum::table::max_regions) rt.refuse(region_count_refusal(job, NREG));
  for (std::int32_t i = 0; i < NREG; ++i) {
    const auto k = static_cast<std::size_t>(i);
    read_free(rt, control_unit,
              {target(regions.XSTART[k]), target(regions.XEND[k]), target(regions.XFACT[k])});
  }
}

void ReducerRun::run_job(Runtime& rt, std::int32_t job) {
  read_job(rt, job);
  rt.connect(table_unit, spectrum::view(FNOUT), Kind::Text);
  write_fixed(rt, table_unit, header_fields(IMODE), {});
  spectrum::SpectrumRecord& r = input;
  spectrum::READSC(rt, r.FNAME, r.YVAL, r.NPOINT, r.FIRSTX, r.LASTX, r.XUNIT, r.YUNIT, r.RESOL, r.MEMO,
                   r.ISTAT);
  DELTAX = point_spacing(r.FIRSTX, r.LASTX, r.NPOINT);
  if (reduction_impossible(regions.XFACT[0], DELTAX)) {
    write_free(rt, spectrum::console_unit, {value(impossible_message)});
    rt.stop_failed();
  }
  JobRegions regions_of_job(rt, *this, job);
  thin_regions(regions, NREG, r.FIRSTX, DELTAX, XMANT, spectrum::fp::log, regions_of_job);
}

}  // namespace reducer
