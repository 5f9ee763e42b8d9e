// The reduced table's layout and coding: header texts, rows of a region,
// row exponents and the integer codes of both modes.

#include "reducer/reduced_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "spectrum/runtime/text_channel.h"
#include "spectrum/text/field_editing.h"
#include "spectrum/text/text_writing.h"

namespace {

using reducer::ext;
using spectrum::table::mode_e;
using spectrum::table::mode_k;
using spectrum::table::mode_n;

// Stands in for the run's checked real power (which needs the runtime).
ext plain_pow(ext x, ext y) { return std::pow(x, y); }

// The records written to a text unit, one string each.
class Lines final : public spectrum::TextChannel {
 public:
  std::string_view name() const override { return "TABLE"; }
  int read_record(std::string&) override { return 6501; }
  int write_record(std::string_view record, bool) override {
    lines.emplace_back(record);
    return 0;
  }
  std::vector<std::string> lines;
};

// Writes the header line of a mode.
void write_header(Lines& out, std::int32_t imode) {
  spectrum::FieldWriter writer(out, reducer::header_fields(imode));
  EXPECT_EQ(writer.end(), 0);
}

// Each row of a region as the reducer writes it, in the layout of its mode,
// one writer taking row after row.
class RowLines final : public reducer::RowSink {
 public:
  RowLines(Lines& out, std::int32_t xe, std::int32_t imode)
      : writer_(out, reducer::row_fields(imode)), xe_(xe), imode_(imode) {}
  void take_row(const reducer::TableStore& t, std::int32_t L, std::int32_t c) override {
    if (started_) writer_.start_again();
    started_ = true;
    reducer::put_row(writer_, t, L, c, xe_, imode_);
    EXPECT_EQ(writer_.end(), 0);
  }

 private:
  spectrum::FieldWriter writer_;
  std::int32_t xe_, imode_;
  bool started_ = false;
};

TEST(ReducedTable, HeaderLinesPutEveryLabelInItsColumn) {
  // Builds a header from its column rules: text ending in the given column.
  auto place = [](std::string& line, const std::string& text, std::size_t last_column) {
    if (line.size() < last_column) line.resize(last_column, ' ');
    line.replace(last_column - text.size(), text.size(), text);
  };
  std::string ke;
  place(ke, "cm-1", 5);
  place(ke, "xe", 9);
  place(ke, "ye", 12);
  std::string n;
  place(n, "cm-1", 5);
  place(n, "xe", 11);
  for (int t = 0; t <= 16; ++t) {
    place(ke, std::to_string(t), static_cast<std::size_t>(16 + 5 * t));
    place(n, std::to_string(t), static_cast<std::size_t>(16 + 6 * t));
  }
  EXPECT_EQ(reducer::header_ke, ke);
  EXPECT_EQ(reducer::header_n, n);
  EXPECT_EQ(reducer::header_ke.size(), 96u);
  EXPECT_EQ(reducer::header_n.size(), 112u);
  // Each mode writes its own header line, and nothing else.
  const struct {
    std::int32_t imode;
    const std::string& line;
  } modes[] = {{mode_k, ke}, {mode_e, ke}, {mode_n, n}, {7, ke}, {-1, ke}};
  for (const auto& m : modes) {
    Lines out;
    write_header(out, m.imode);
    EXPECT_EQ(out.lines, std::vector<std::string>{m.line}) << "mode " << m.imode;
  }
}

TEST(ReducedTable, ExponentLadderAtItsThresholds) {
  struct Rung {
    double threshold;
    std::int32_t at, below;
  };
  const std::vector<Rung> ladder = {
      {10000.0, 1, 0}, {1000.0, 0, -1}, {100.0, -1, -2}, {10.0, -2, -3}, {1.0, -3, -4}, {0.1, -4, -5},
      {0.01, -5, -6},  {0.001, -6, -7}, {1.0E-4, -7, -8}, {1.0E-5, -8, -9}, {1.0E-6, -9, 0},
  };
  for (const Rung& r : ladder) {
    EXPECT_EQ(reducer::exponent_for_maximum(r.threshold), r.at) << r.threshold;
    EXPECT_EQ(reducer::exponent_for_maximum(std::nextafter(r.threshold, 0.0)), r.below) << r.threshold;
  }
  EXPECT_EQ(reducer::exponent_for_maximum(1.0e30), 1);
  EXPECT_EQ(reducer::exponent_for_maximum(0.0), 0);
  EXPECT_EQ(reducer::exponent_for_maximum(-5.0), 0);
}

TEST(ReducedTable, RowExponentLooksOnlyAtTheRowsOwnValues) {
  reducer::DTable table{};
  reducer::IExps iexp{};
  // Row 2 of a region of 20 values holds 3 values; older contents beyond them.
  table[1].fill(500.0);
  table[1][0] = 0.0456;
  table[1][1] = 0.0123;
  table[1][2] = 0.0078;
  reducer::ROWEXP(table, 2, iexp, 1, 20);
  EXPECT_EQ(iexp[1], -5);
  // Not the last row: all 17 entries count.
  reducer::ROWEXP(table, 2, iexp, 0, 20);
  EXPECT_EQ(iexp[1], -1);
  // No positive value: the maximum stays 0.0.
  table[2] = {};
  table[2][0] = -3.2;
  table[2][1] = -0.7;
  reducer::ROWEXP(table, 3, iexp, 1, 36);
  EXPECT_EQ(iexp[2], 0);
  EXPECT_EQ(iexp[0], 0);  // only IEXP(L) is written
}

// What the row loop hands on for one row: XROW, IEXP and the codes.
struct FormedRow {
  double xrow;
  std::int32_t iexp;
  std::vector<std::int32_t> codes;
};

class RowRecorder final : public reducer::RowSink {
 public:
  void take_row(const reducer::TableStore& t, std::int32_t L, std::int32_t c) override {
    const auto row = static_cast<std::size_t>(L - 1);
    FormedRow f{t.XROW, t.IEXP[row], {}};
    for (std::int32_t j = 0; j < c; ++j) f.codes.push_back(t.ITABLE[row][static_cast<std::size_t>(j)]);
    rows.push_back(f);
    EXPECT_EQ(t.LASTROW, L == t.NROWS ? 1 : 0) << "row " << L;
  }
  std::vector<FormedRow> rows;
};

// The table store is large: kept off the stack.
std::unique_ptr<reducer::TableStore> store() { return std::make_unique<reducer::TableStore>(); }

// Forms all rows of a region through the row loop.
std::vector<FormedRow> form_region(const std::vector<float>& values, std::int32_t step, double xstart,
                                   double deltax, std::int32_t imode) {
  const std::vector<double> kept(values.begin(), values.end());
  RowRecorder recorder;
  reducer::form_rows(*store(), kept, step, xstart, deltax, imode, plain_pow, recorder);
  return recorder.rows;
}

const std::vector<float> example_values = {0.1234f, 0.2468f, 0.5f, 0.7f,    0.9512f, 1.2345f, 1.5f,
                                    1.8765f, 1.6543f, 1.3579f, 1.0f, 0.8642f, 0.6f,    0.4321f,
                                    0.3f,    0.2f,    0.15f,   0.0456f, 0.0123f, 0.0078f};

TEST(ReducedTable, WorkedExampleInModesKAndE) {
  for (const std::int32_t mode : {mode_k, mode_e}) {
    const auto rows = form_region(example_values, 2, 1200.0, 0.5, mode);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].xrow, 1200.0);
    EXPECT_EQ(rows[0].iexp, -3);
    EXPECT_EQ(rows[0].codes, (std::vector<std::int32_t>{123, 247, 500, 700, 951, 1235, 1500, 1877, 1654, 1358,
                                                        1000, 864, 600, 432, 300, 200, 150}));
    EXPECT_EQ(rows[1].xrow, 1183.0);
    EXPECT_EQ(rows[1].iexp, -5);
    EXPECT_EQ(rows[1].codes, (std::vector<std::int32_t>{4560, 1230, 780}));
  }
}

TEST(ReducedTable, WorkedExampleInModeN) {
  const auto rows = form_region(example_values, 2, 1200.0, 0.5, mode_n);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].xrow, 1200.0);
  EXPECT_EQ(rows[0].codes, (std::vector<std::int32_t>{1234, 2468, 5000, 6999, 9512, 12345, 15000, 18765, 16542,
                                                      13579, 10000, 8641, 6000, 4320, 3000, 2000, 1500}));
  EXPECT_EQ(rows[1].xrow, 1183.0);
  EXPECT_EQ(rows[1].codes, (std::vector<std::int32_t>{456, 122, 77}));
}

TEST(ReducedTable, WorkedExampleAsTableLines) {
  // The example region (20 values, STEP 2, XSTART 1200, DELTAX 0.5, XE 1)
  // as the table shows it in each mode, after the mode's header line.
  const std::vector<std::string> ke = {
      std::string(reducer::header_ke),
      "1200.00  1 -3  123  247  500  700  951 1235 1500 1877 1654 1358 1000  864  600  432  300  200  150",
      "1183.00  1 -5 4560 1230  780"};
  const std::vector<std::string> n = {
      std::string(reducer::header_n),
      " 1200.00  1 01234 02468 05000 06999 09512 12345 15000 18765 16542 13579 10000 08641 06000 04320 03000"
      " 02000 01500",
      " 1183.00  1 00456 00122 00077"};
  const struct {
    std::int32_t imode;
    const std::vector<std::string>& lines;
  } modes[] = {{mode_k, ke}, {mode_e, ke}, {mode_n, n}};
  const std::vector<double> kept(example_values.begin(), example_values.end());
  for (const auto& m : modes) {
    SCOPED_TRACE(m.imode);
    Lines out;
    write_header(out, m.imode);
    RowLines rows(out, 1, m.imode);
    reducer::form_rows(*store(), kept, 2, 1200.0, 0.5, m.imode, plain_pow, rows);
    EXPECT_EQ(out.lines, m.lines);
  }
}

// The run makes each row's text straight from the field editors (row_text);
// a writer of the row's field list must give the same record for every row:
// full and short rows, signs, values and x that do not fit their fields.
TEST(ReducedTable, RowTextsAgreeWithTheRowFieldList) {
  struct Case {
    double xrow;
    std::int32_t xe, iexp;
    std::vector<std::int32_t> codes;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::int32_t least = std::numeric_limits<std::int32_t>::min();
  const std::int32_t most = std::numeric_limits<std::int32_t>::max();
  const std::vector<Case> cases = {
      {1200.0, 1, -3, {123, 247, 500, 700, 951, 1235, 1500, 1877, 1654, 1358, 1000, 864, 600, 432, 300, 200, 150}},
      {1183.0, 1, -5, {4560, 1230, 780}},
      {8500.0, 0, 0, {0}},
      {-999.996, -9, 1, {-999, -1000, 9999, 10000, 0, -1, 99999, 100000, -9999, -10000, 1, 9, 10, 99, 100}},
      {9999.995, 99, -10, {least, most, 5, -5}},
      {-99.996, 100, 10, {42, 10001, -100000}},
      {-0.004, -10, -99, {7}},
      {0.005, -99, 9, {}},
      {12345.0, 5, -3, {8, 88, 888, 8888, 88888, 888888, 8888888, 88888888, 888888888}},
      {8483.0, 0, -3, {999, 1000, 1001, 100, 101, 11, 1, 0, 10, 9999, 9998, 1234, 5, 50, 500, 5000, 50000}},
      {nan, 0, 0, {1, 2, 3}},
      {-inf, 0, 0, {-1, -2, -3}},
  };
  for (const std::int32_t mode : {mode_k, mode_n, mode_e}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " x " << c.xrow << " values " << c.codes.size());
      // Row 2 of a region, as the row loop leaves it in the store.
      auto t = store();
      t->XROW = c.xrow;
      t->IEXP[1] = c.iexp;
      std::copy(c.codes.begin(), c.codes.end(), t->ITABLE[1].begin());
      const auto count = static_cast<std::int32_t>(c.codes.size());
      Lines by_fields;
      spectrum::FieldWriter writer(by_fields, reducer::row_fields(mode));
      reducer::put_row(writer, *t, 2, count, c.xe, mode);
      ASSERT_EQ(writer.end(), 0);
      std::string text(reducer::row_text_capacity + spectrum::field_scratch, '?');
      text.resize(reducer::row_text(text.data(), *t, 2, count, c.xe, mode));
      EXPECT_EQ(by_fields.lines, std::vector<std::string>{text});
    }
  }
}

TEST(ReducedTable, RowsOfChosenMaximaAndSigns) {
  struct Case {
    const char* name;
    std::vector<float> values;
    std::int32_t iexp;
    std::vector<std::int32_t> codes;
  };
  const std::vector<Case> cases = {
      {"largest exactly 1", {1.0f, 0.5f}, -3, {1000, 500}},
      {"largest exactly 10000", {10000.0f}, 1, {1000}},
      {"single 0.01 lies below 0.01", {0.01f}, -6, {10000}},
      {"single 1e-4 lies below 1e-4", {1.0e-4f}, -8, {10000}},
      {"single 1e-5 lies below 1e-5", {1.0e-5f}, -9, {10000}},
      {"9999.7 overflows its field", {9999.7f}, 0, {10000}},
      {"99994", {99994.0f}, 1, {9999}},
      {"2.5e-6", {2.5e-6f}, -9, {2500}},
      {"single 1e-6 lies below 1e-6", {1.0e-6f}, 0, {0}},
      {"no positive value", {0.0f, -3.2f, -0.7f}, 0, {0, -2, 0}},
      {"negatives move toward zero", {1.8765f, -0.0123f, -1.5f}, -3, {1877, -11, -1499}},
      {"halves go up under exponent 0", {1000.0f, 12.3f, 12.5f, -11.8f, -0.7f, -1.5f}, 0, {1000, 12, 13, -11, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = form_region(c.values, 1, 1000.0, 1.0, mode_k);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].iexp, c.iexp);
    EXPECT_EQ(rows[0].codes, c.codes);
  }
}

TEST(ReducedTable, CodesOfModeNAreCutTowardZero) {
  struct Case {
    float v;
    std::int32_t code;
  };
  const std::vector<Case> cases = {
      {10.0f, 100000}, {9.99999f, 99999}, {-0.00005f, 0}, {-0.0002f, -1} /* lies above -0.0002 */, {0.7f, 6999}, {0.5f, 5000},
  };
  for (const Case& c : cases) EXPECT_EQ(reducer::code_tenthousandths(c.v), c.code) << c.v;
}

TEST(ReducedTable, CodesBeyondThirtyTwoBitsAreHeldAtTheRangeEnds) {
  constexpr auto max = std::numeric_limits<std::int32_t>::max();
  constexpr auto min = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(reducer::code_scaled(0.1L, 3.0e10), max);
  EXPECT_EQ(reducer::code_scaled(1.0L, -3.0e9), min);
  EXPECT_EQ(reducer::code_scaled(1.0L, 2147483647.0), max);  // + 0.5 still fits
  EXPECT_EQ(reducer::code_scaled(1.0L, 2147483646.0), max - 1);
  EXPECT_EQ(reducer::code_scaled(1.0L, -2147483648.0), -2147483647);
  EXPECT_EQ(reducer::code_tenthousandths(214748.3648), max);
  EXPECT_EQ(reducer::code_tenthousandths(-214748.3649), min);
  EXPECT_EQ(reducer::code_tenthousandths(214748.3647), 2147483647);
}

TEST(ReducedTable, RowXFallsSeventeenStepsPerRow) {
  EXPECT_EQ(reducer::row_x(1200.0, 1, 2, 0.5), 1200.0);
  EXPECT_EQ(reducer::row_x(1200.0, 2, 2, 0.5), 1183.0);
  EXPECT_EQ(reducer::row_x(1095.0, 2, 2, 1.0), 1061.0);
  EXPECT_EQ(reducer::row_x(1000.0, 3, 3, -0.25), 1025.5);
}

}  // namespace
