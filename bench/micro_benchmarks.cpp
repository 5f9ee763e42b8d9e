// Micro-benchmarks of the hot paths: the conversion of number texts (every
// value of every table row the restorer reads), the framing of a table
// row's record and its free-form read, the editing of real fields (every
// row x the reducer writes), the cubic segment fill of the restorer and the
// reducer's forming and writing of a region's rows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reducer/reduced_table.h"
#include "restorer/gap_filling.h"
#include "spectrum/text/field_editing.h"
#include "spectrum/runtime/fp_environment.h"
#include "spectrum/numbers/real_conversion.h"
#include "spectrum/runtime/record_framing.h"
#include "spectrum/runtime/runtime.h"
#include "spectrum/text/text_reading.h"
#include "spectrum/text/text_writing.h"

namespace {

// Texts as they stand in tables and control files.
constexpr std::array<std::string_view, 8> number_texts = {
    "1234", "-3", "8500.00", "0", "16384.0", "9999", "0.123456789012345678", "-1.5E+2"};

void BM_convert_real_double(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = spectrum::convert_real(number_texts[i++ % number_texts.size()], false);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_convert_real_double);

// One text converted again and again: a table value, and a table row's x
// (a whole number written with two decimals).
void BM_convert_real_text(benchmark::State& state, std::string_view text) {
  for (auto _ : state) {
    auto r = spectrum::convert_real(text, false);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_convert_real_text, table_value, std::string_view("4560"));
BENCHMARK_CAPTURE(BM_convert_real_text, row_x, std::string_view("8500.00"));

// The rows' x values, 8500 down to 300 in steps of 8.5, through an editor
// of the F7.2 field.
template <typename Edit>
void edit_row_xs(benchmark::State& state, Edit edit) {
  double x = 8500.0;
  char field[7 + spectrum::field_scratch];
  for (auto _ : state) {
    auto f = edit(x, field);
    benchmark::DoNotOptimize(f);
    benchmark::DoNotOptimize(field);
    x -= 8.5;
    if (x < 300.0) x = 8500.0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_edit_real_row_x(benchmark::State& state) {
  edit_row_xs(state, [](double x, char* field) { return spectrum::edit_real(x, 16, 7, 2, field); });
}
BENCHMARK(BM_edit_real_row_x);

// The same x through the row x's own editor, which the table rows use.
void BM_edit_double_7_2_row_x(benchmark::State& state) {
  edit_row_xs(state, [](double x, char* field) { return spectrum::edit_double_7_2(x, field); });
}
BENCHMARK(BM_edit_double_7_2_row_x);

void BM_edit_real_single(benchmark::State& state) {
  float v = 1.2345f;
  char field[12 + spectrum::field_scratch];
  for (auto _ : state) {
    auto f = spectrum::edit_real(v, 7, 12, 5, field);
    benchmark::DoNotOptimize(f);
    benchmark::DoNotOptimize(field);
    v += 0.001f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_edit_real_single);

// One segment of step N (N - 1 inner points), under the run's
// floating-point settings, as the programs fill them: the table of t and t³
// for the step is built by the first call and used by every later one.
void BM_SPLSEG(benchmark::State& state) {
  static const char* const argv[] = {"micro_benchmarks", nullptr};
  spectrum::Runtime rt(1, argv);
  static std::array<double, spectrum::MAXPTS> ywork{};
  static restorer::CubeTable cubes;
  restorer::RegionInts step{}, start{};
  step[0] = static_cast<std::int32_t>(state.range(0));
  start[0] = 1;
  const restorer::Support ysup = {1.25, 2.5, 3.75, 2.0};
  for (auto _ : state) {
    restorer::SPLSEG(ywork, ysup, 1, 1, step, start, cubes, spectrum::fp::pow);
    benchmark::DoNotOptimize(ywork.data());
  }
  state.SetItemsProcessed(state.iterations() * (state.range(0) - 1));
}
BENCHMARK(BM_SPLSEG)->Arg(2)->Arg(8)->Arg(64);

// One table row as the restorer reads it: the row's x, its two integers and
// its 17 values, from a record already framed (the same one every time).
class RepeatedRow final : public spectrum::TextChannel {
 public:
  std::string_view name() const override { return "ROW.TXT"; }
  int read_record(std::string& data) override {
    data = " 8500.00  1 -3 6344 6343 6337 6329 6317 6303 6303 6279 6265 6263 6266 6243 6236 6233 6221 6201 6194";
    return 0;
  }
  int write_record(std::string_view, bool) override { return 0; }
};

void BM_read_table_row(benchmark::State& state) {
  RepeatedRow row;
  double x = 0;
  std::int32_t xe = 0, ye = 0;
  std::array<double, 17> values{};
  const spectrum::Target targets[] = {spectrum::target(x), spectrum::target(xe), spectrum::target(ye),
                                      spectrum::target(std::span<double>(values))};
  for (auto _ : state) {
    const int status = spectrum::read_free_form(row, targets);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_read_table_row);

// Table rows ended by CR LF, as a table file holds them, handed out again
// and again from memory in the blocks a file is fetched in.
class RowBytes final : public spectrum::ByteSource {
 public:
  RowBytes() {
    for (int k = 0; k < 1000; ++k)
      rows_ += "8500.00  1 -3 6344 6343 6337 6329 6317 6303 6303 6279 6265 6263 6266 6243 6236 6233 6221 6201 6194\r\n";
  }
  long fetch(char* into, std::size_t count, int&) override {
    if (at_ == rows_.size()) at_ = 0;
    const std::size_t n = std::min(count, rows_.size() - at_);
    rows_.copy(into, n, at_);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string rows_;
  std::size_t at_ = 0;
};

// The framing of one table row: its line end found and its characters
// copied into the record.
void BM_read_text_record(benchmark::State& state) {
  RowBytes source;
  spectrum::InputWindow window(64 * 1024);
  std::string record;
  for (auto _ : state) {
    const int status = spectrum::read_text_record(window, source, record);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(record.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_read_text_record);

// Takes the records of a write and keeps only their length.
class DiscardedRecords final : public spectrum::TextChannel {
 public:
  std::string_view name() const override { return "TABLE"; }
  int read_record(std::string&) override { return 6501; }
  int write_record(std::string_view record, bool) override {
    characters += record.size();
    return 0;
  }
  std::size_t characters = 0;
};

// A region's rows as the reducer's run writes them: each row's text made
// straight from the field editors.
class RegionRows final : public reducer::RowSink {
 public:
  RegionRows(spectrum::TextChannel& out, std::int32_t imode) : out_(out), imode_(imode) {}
  void take_row(const reducer::TableStore& t, std::int32_t L, std::int32_t c) override {
    out_.write_record({text_.data(), reducer::row_text(text_.data(), t, L, c, 0, imode_)}, false);
  }

 private:
  spectrum::TextChannel& out_;
  std::int32_t imode_;
  std::array<char, reducer::row_text_capacity + spectrum::field_scratch> text_;
};

// The same rows through a field writer of the row's list, one writer for a
// region's rows (how the run wrote them before).
class RegionRowsByFields final : public reducer::RowSink {
 public:
  RegionRowsByFields(spectrum::TextChannel& out, std::int32_t imode)
      : writer_(out, reducer::row_fields(imode)), imode_(imode) {}
  void take_row(const reducer::TableStore& t, std::int32_t L, std::int32_t c) override {
    if (started_) writer_.start_again();
    started_ = true;
    reducer::put_row(writer_, t, L, c, 0, imode_);
    writer_.end();
  }

 private:
  spectrum::FieldWriter writer_;
  std::int32_t imode_;
  bool started_ = false;
};

// One region of 1700 kept values between 1 and 9 (as the workload's
// spectra), formed and written as 100 rows with the run's real power; the
// argument is the mode.
template <typename Rows>
void table_rows(benchmark::State& state) {
  const auto imode = static_cast<std::int32_t>(state.range(0));
  std::vector<double> kept(1700);
  for (std::size_t j = 0; j < kept.size(); ++j) kept[j] = 1.0 + static_cast<double>((j * 7919) % 8000) / 1000.0;
  auto store = std::make_unique<reducer::TableStore>();
  DiscardedRecords out;
  for (auto _ : state) {
    Rows rows(out, imode);
    reducer::form_rows(*store, kept, 3, 8500.0, 0.5, imode, spectrum::fp::pow, rows);
  }
  benchmark::DoNotOptimize(out.characters);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kept.size()));
}

void BM_table_rows(benchmark::State& state) { table_rows<RegionRows>(state); }
BENCHMARK(BM_table_rows)->Arg(spectrum::table::mode_k)->Arg(spectrum::table::mode_n);

void BM_table_rows_field_writer(benchmark::State& state) { table_rows<RegionRowsByFields>(state); }
BENCHMARK(BM_table_rows_field_writer)->Arg(spectrum::table::mode_k)->Arg(spectrum::table::mode_n);

}  // namespace

BENCHMARK_MAIN();
