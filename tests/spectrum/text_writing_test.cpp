// Fixed-field, free-form and internal writing of text records.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "spectrum/runtime/error_numbers.h"
#include "spectrum/text/text_writing.h"

using namespace spectrum;

namespace {

// A channel that keeps every record with its line-open flag, or fails.
class RecordingChannel : public TextChannel {
 public:
  // A non-zero failure is returned by each write_record call and no record is kept. With the
  // default 0 the channel accepts everything.
  explicit RecordingChannel(int failure = 0) : failure_(failure) {}
  std::string_view name() const override { return "RECORDS"; }
  int read_record(std::string&) override { return err::end_of_data; }
  int write_record(std::string_view record, bool leave_open) override {
    // Counted before the failure check, so refused attempts count too. The failure tests rely on
    // this: calls == 1 shows that the writer stopped after the first refusal.
    ++calls;
    if (failure_ != 0) return failure_;
    // The view is copied into a string of its own, so a kept record does not depend on the
    // caller's buffer once this call returns.
    records.emplace_back(std::string(record), leave_open);
    return 0;
  }
  // The flag in second is the leave_open argument, so comparing Records checks both the text and
  // how each line was ended.
  std::vector<std::pair<std::string, bool>> records;
  int calls = 0;

 private:
  int failure_;
};

using Records = std::vector<std::pair<std::string, bool>>;

std::pair<std::string, bool> line(std::string s) { return {std::move(s), false}; }
std::pair<std::string, bool> open_line(std::string s) { return {std::move(s), true}; }

// Each call uses a fresh channel, so cases cannot see each other's records. The check is EXPECT_EQ
// because gtest's ASSERT macros return without a value and do not compile in a function that
// returns one.
Records write(FieldList fields, std::vector<Value> values) {
  RecordingChannel channel;
  EXPECT_EQ(write_fields(channel, fields, values), 0);
  return channel.records;
}

// A table row of modes "k" and "e", and one of mode "n".
constexpr Field row_value[] = {blanks(1), integer(4)};
// The leading fields take 7+1+2+1+2 = 13 columns and three values. Each pass of the group adds 5
// columns and one value, so a full first record holds 20 values in 13 + 17*5 = 98 characters.
constexpr Field row[] = {real(7, 2), blanks(1), integer(2), blanks(1), integer(2), group(17, row_value)};
// The second argument is the least number of digits: 1234 shows as 01234 and 0 as 00000. -1 would
// need a sign and five digits, six columns in a field of five, so it shows as asterisks.
constexpr Field n_row_value[] = {blanks(1), integer(5, 5)};
constexpr Field n_row[] = {blanks(1), real(7, 2), blanks(1), integer(2), group(17, n_row_value)};

// Builds the three leading values and then count consecutive integers from first. The first group
// value is therefore always the fourth element, and count can be 0.
std::vector<Value> row_values(double x, int xe, int ye, int count, int first = 1) {
  std::vector<Value> v{value(x), value(std::int32_t{xe}), value(std::int32_t{ye})};
  for (int k = 0; k < count; ++k) v.push_back(value(std::int32_t{first + k}));
  return v;
}

// The expected text of the group's part of a row: one blank plus a 4-column integer equals a
// number right-aligned in 5 columns, so coded(9, 2) is "    9   10". Numbers must stay within 5
// digits, because the unsigned subtraction below would wrap for longer ones.
std::string coded(int first, int count) {
  std::string s;
  for (int k = 0; k < count; ++k) {
    const std::string digits = std::to_string(first + k);
    s += std::string(5 - digits.size(), ' ') + digits;
  }
  return s;
}

TEST(FieldWriting, TableRows) {
  struct RowCase {
    const char* name;
    std::vector<Value> values;
    Records records;
  };
  // Reals have no zero before the point (-0.5 gives -.50) and are rounded before the width is
  // checked, so 9.996 becomes 10.00. 12345.0 needs eight columns as 12345.00 and fills its field
  // of seven with asterisks. With 35 group values the records take 17, 17 and 1 of them, and only
  // the first repeats the leading fields.
  const RowCase cases[] = {
      {"no value of the group: the line ends after the leading fields",
       row_values(1234.56, 3, -2, 0), {line("1234.56  3 -2")}},
      {"fewer values than fields: no trailing blanks",
       {value(1234.56), value(std::int32_t{3}), value(std::int32_t{-2}), value(std::int32_t{1234}),
        value(std::int32_t{-999}), value(std::int32_t{0})},
       {line("1234.56  3 -2 1234 -999    0")}},
      {"exactly 17 values", row_values(-0.5, -1, 0, 17), {line("   -.50 -1  0" + coded(1, 17))}},
      {"more than 17: the walk goes on at the group in a new record", row_values(0.0, 0, 4, 20),
       {line("    .00  0  4" + coded(1, 17)), line(coded(18, 3))}},
      {"two full groups and one more", row_values(9.996, 12, 3, 35),
       {line("  10.00 12  3" + coded(1, 17)), line(coded(18, 17)), line(coded(35, 1))}},
      {"values that do not fit show asterisks across their fields",
       {value(12345.0), value(std::int32_t{100}), value(std::int32_t{-10}), value(std::int32_t{10000})},
       {line("******* ** ** ****")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write(row, c.values), c.records);
  }
  // Mode "n": the leading blank run comes before the x field's own blanks.
  EXPECT_EQ(write(n_row, {value(5.5), value(std::int32_t{-1}), value(std::int32_t{1234}),
                          value(std::int32_t{-1}), value(std::int32_t{0})}),
            Records{line("    5.50 -1 01234 ***** 00000")});
}

TEST(FieldWriting, ValuesInPortionsKeepTheRecordOpen) {
  RecordingChannel channel;
  FieldWriter writer(channel, row);
  for (const Value& v : row_values(1.0, 0, 0, 0)) ASSERT_EQ(writer.put(v), 0);
  for (int k = 1; k <= 17; ++k) ASSERT_EQ(writer.put(value(std::int32_t{k})), 0);
  EXPECT_TRUE(channel.records.empty());  // nothing ends the record between portions
  // The 18th group value finds all 17 passes used up. That is what ends the first record; the
  // value itself then waits in the second one until end().
  ASSERT_EQ(writer.put(value(std::int32_t{18})), 0);
  EXPECT_EQ(channel.records, Records{line("   1.00  0  0" + coded(1, 17))});
  ASSERT_EQ(writer.end(), 0);
  EXPECT_EQ(channel.records, (Records{line("   1.00  0  0" + coded(1, 17)), line(coded(18, 1))}));
  EXPECT_EQ(writer.end(), 0);  // a second end writes nothing more
  // After end() a value is accepted with status 0 but dropped: the record count below stays at 2.
  EXPECT_EQ(writer.put(value(std::int32_t{19})), 0);
  EXPECT_EQ(channel.records.size(), 2u);
}

// Lists whose integer values put_integers takes as runs where a group of a
// blank run and an integer field repeats, and one by one elsewhere.
constexpr Field wide_gap[] = {blanks(20), integer(3)};
// A blank run of length 0 with an integer of at least two digits: the pair has the shape of a run,
// but neighbouring numbers have no guaranteed gap, and 5 shows as " 05".
constexpr Field no_gap[] = {blanks(0), integer(3, 2)};
constexpr Field no_columns[] = {blanks(2), integer(0)};
// The third item means this group is not a plain blank-and-integer pair, so its values go one by
// one even when they are handed over as a run.
constexpr Field three_items[] = {blanks(1), integer(2), literal(";")};
constexpr Field pair[] = {blanks(1), integer(4)};
// The repeating pair sits inside another repeated group, so a run is interrupted by the brackets
// after every three values.
constexpr Field nested_pair[] = {literal("["), group(3, pair), literal("]")};
// The integer before the group takes the first value, so a run begins outside the group and has to
// continue into it. The first record holds 1 + 4 values.
constexpr Field runs_wide[] = {integer(2), group(4, wide_gap), literal("|")};
constexpr Field runs_tight[] = {blanks(30), group(5, no_gap)};
constexpr Field runs_empty[] = {integer(2), group(3, no_columns), literal("<")};
constexpr Field runs_three[] = {group(4, three_items)};
constexpr Field runs_nested[] = {integer(1), group(2, nested_pair)};
constexpr Field start_again_list[] = {literal("<"), integer(3), blanks(2), literal(">"), blanks(1),
                                      integer(3), literal("!")};
// The mark follows two values, so whether the last record is left open depends on where the values
// end. A run that stops at the wrong place would show up in the flag as well as in the text.
constexpr Field runs_line_open[] = {group(2, pair), line_open()};

TEST(FieldWriting, IntegerRunsAsValueByValue) {
  // A row's values handed over as one run (or in portions of runs) give the
  // records that the same values give one put at a time.
  const FieldList lists[] = {row, n_row, runs_wide, runs_tight, runs_empty, runs_three, runs_nested, runs_line_open};
  std::vector<std::int32_t> values;
  // Mixes signs and lengths so that some values overflow their fields: k = 3 gives -333, k = 5
  // gives 925 + 200000 = 200925, and k = 10 gives -3700, which is one column too wide for
  // integer(4).
  for (int k = 0; k < 40; ++k) values.push_back((k % 7 == 3 ? -1 : 1) * (k * k * 37 % 12000) + (k % 11 == 5 ? 200000 : 0));
  for (std::size_t list = 0; list < std::size(lists); ++list) {
    // The counts fall on both sides of record ends. n_row takes 2 + 17 = 19 values in its first
    // record, so 18, 19 and 34 stop before, at and after its end; row needs three records for 40
    // values (20 + 17 + 3).
    for (std::size_t count : {0u, 1u, 2u, 5u, 17u, 18u, 19u, 34u, 40u}) {
      SCOPED_TRACE(testing::Message() << "list " << list << ", " << count << " values");
      const std::span<const std::int32_t> these(values.data(), count);
      // The value-by-value result is the reference. No expected texts are spelled out here, so
      // this test shows that the two ways agree, while the other tests fix what the text must be.
      RecordingChannel one_by_one;
      FieldWriter single(one_by_one, lists[list]);
      for (const std::int32_t v : these) ASSERT_EQ(single.put(value(v)), 0);
      ASSERT_EQ(single.end(), 0);
      // The + 1 keeps the step above 0; without it counts 0 to 2 would never leave the loop. For
      // 17 values the step is 6 and the splits are 0, 6 and 12. Split 0 also checks that an empty
      // first portion changes nothing.
      for (std::size_t split = 0; split <= count; split += count / 3 + 1) {
        SCOPED_TRACE(testing::Message() << "portions of " << split << " and " << count - split);
        RecordingChannel in_runs;
        FieldWriter runs(in_runs, lists[list]);
        ASSERT_EQ(runs.put_integers(these.first(split)), 0);
        ASSERT_EQ(runs.put_integers(these.subspan(split)), 0);
        ASSERT_EQ(runs.end(), 0);
        EXPECT_EQ(in_runs.records, one_by_one.records);
      }
    }
  }
}

// The first record stops in the middle of the list, before the second integer field. start_again
// has to bring the walk back to the first field and let an ended writer take values again, since
// put after end() drops them.
TEST(FieldWriting, AWriterStartedAgainWritesTheNextRecordAfresh) {
  RecordingChannel channel;
  FieldWriter writer(channel, start_again_list);
  ASSERT_EQ(writer.put(value(std::int32_t{1})), 0);
  ASSERT_EQ(writer.end(), 0);
  writer.start_again();
  ASSERT_EQ(writer.put(value(std::int32_t{22})), 0);
  ASSERT_EQ(writer.put(value(std::int32_t{333})), 0);
  ASSERT_EQ(writer.end(), 0);
  // Started again without a value, the writer must not carry over anything of the previous record:
  // just the literal before the first data field is left.
  writer.start_again();
  ASSERT_EQ(writer.end(), 0);
  EXPECT_EQ(channel.records, (Records{line("<  1  >"), line("< 22  > 333!"), line("<")}));
}

constexpr Field header_repeat[] = {blanks(2), literal("B")};
constexpr Field header_k[] = {blanks(1), literal("cm-1"), blanks(2), literal("xe"), blanks(1), literal("ye")};
constexpr Field header_trailing[] = {blanks(1), literal("cm-1"), blanks(2), literal("xe"), blanks(3)};
// The three passes give "  B" each, and the closing blanks(4) is dropped, so the record is "A  B
// B  B".
constexpr Field header_group[] = {literal("A"), group(3, header_repeat), blanks(4)};
constexpr Field literals_between[] = {literal("<"), integer(3), blanks(2), literal(">"), blanks(1),
                                      integer(3), literal("!")};
constexpr Field empty_list[] = {blanks(3)};

TEST(FieldWriting, LiteralsAndBlankRuns) {
  struct ListCase {
    const char* name;
    FieldList fields;
    std::vector<Value> values;
    Records records;
  };
  // A blank run reaches the record only when something is written after it. With the single value
  // 7 the walk writes ">", passes blanks(1) and stops at the second integer field, so the record
  // ends at ">" without a trailing blank.
  const ListCase cases[] = {
      {"header: literals separated by the blank runs", header_k, {}, {line(" cm-1  xe ye")}},
      {"blank runs at the end never appear", header_trailing, {}, {line(" cm-1  xe")}},
      {"a group of literals is walked its count", header_group, {}, {line("A  B  B  B")}},
      {"a list without data fields ignores values", header_k, {value(std::int32_t{1})},
       {line(" cm-1  xe ye")}},
      {"nothing but blanks: an empty record", empty_list, {}, {line("")}},
      {"literals before the next data field are written", literals_between, {value(std::int32_t{7})},
       {line("<  7  >")}},
      {"no value: the literals before the first data field", literals_between, {}, {line("<")}},
      {"all values", literals_between, {value(std::int32_t{7}), value(std::int32_t{-8})},
       {line("<  7  >  -8!")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write(c.fields, c.values), c.records);
  }
}

constexpr Field pair_items[] = {blanks(1), integer(1)};
constexpr Field dash_items[] = {literal("-")};
constexpr Field group_inside[] = {integer(2), group(2, pair_items), literal("|")};
// The last group holds no data field. If the walk went on there, a remaining value could never be
// placed, so it goes back to the pair group before it.
constexpr Field groups_nested[] = {integer(2), group(2, pair_items), group(2, dash_items)};
// With count 0 the group takes no value either, so the list counts as one without a usable group
// and starts again from integer(2).
constexpr Field group_of_nothing[] = {integer(2), group(0, pair_items)};
constexpr Field wide_pair_items[] = {blanks(2), integer(1)};
constexpr Field pairs_then_bar[] = {group(2, wide_pair_items), literal("|")};
// The walk goes on at the outer, top-level group and not at the pair inside it. The first record
// takes 1 + 2*2 = 5 values; the sixth opens a new record that stops at the next integer field,
// before any bar.
constexpr Field groups_within_groups[] = {integer(2), group(2, pairs_then_bar)};

TEST(FieldWriting, WhereTheWalkGoesOnWhenValuesRemain) {
  std::vector<Value> six;
  for (std::int32_t k = 1; k <= 6; ++k) six.push_back(value(k));
  struct RestartCase {
    const char* name;
    FieldList fields;
    std::vector<Value> values;
    Records records;
  };
  // For the list with a group and a bar, six values split as 1 + 2, then 2, then 1. The bar
  // follows a completed group; the last record stops inside the group and has none.
  const RestartCase cases[] = {
      {"a list without a group starts again from its beginning", literals_between,
       {value(std::int32_t{1}), value(std::int32_t{2}), value(std::int32_t{3})},
       {line("<  1  >   2!"), line("<  3  >")}},
      {"at the last top-level group, with what follows it", group_inside, six,
       {line(" 1 2 3|"), line(" 4 5|"), line(" 6")}},
      // A group that takes no value cannot take the remaining ones: the walk
      // goes on at the last group that does.
      {"a last group without data fields is passed over", groups_nested, six,
       {line(" 1 2 3--"), line(" 4 5--"), line(" 6")}},
      {"a group of count 0 is not walked", group_of_nothing, {value(std::int32_t{1}), value(std::int32_t{2})},
       {line(" 1"), line(" 2")}},
      {"a repeated group within a repeated group", groups_within_groups, six,
       {line(" 1  2  3|  4  5|"), line("  6")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write(c.fields, c.values), c.records);
  }
}

constexpr Field prompt_items[] = {text()};
constexpr Field prompt[] = {group(2, prompt_items), line_open()};
constexpr Field mark_then_literal[] = {text(), line_open(), literal(": ")};
// Here the mark lies between two data fields: with one value the walk passes it while looking for
// the next field and the line stays open, while a second value makes the record an ordinary one
// again.
constexpr Field mark_before_field[] = {text(), line_open(), text()};

TEST(FieldWriting, LineOpenMark) {
  // Both views refer to string literals, which live for the whole program, so the values built
  // from them stay valid through all cases.
  const std::string_view a = "Spectrum file", b = "? ";
  struct MarkCase {
    const char* name;
    FieldList fields;
    std::vector<Value> values;
    Records records;
  };
  // Only the mark's state at the end of a record counts. With three values the first record passes
  // the mark but is ended by the third value, and the second record stops at its second text field
  // before reaching the mark, so neither is left open.
  const MarkCase cases[] = {
      {"the prompt: one record left open", prompt, {value(a), value(b)}, {open_line("Spectrum file? ")}},
      {"the mark not reached: a normal record", prompt, {value(a)}, {line("Spectrum file")}},
      {"a mark passed while values remain has no effect", prompt, {value(a), value(b), value(a)},
       {line("Spectrum file? "), line("Spectrum file")}},
      {"the mark reached again after the last value", prompt, {value(a), value(b), value(a), value(b)},
       {line("Spectrum file? "), open_line("Spectrum file? ")}},
      {"literals after the mark are still written", mark_then_literal, {value(a)},
       {open_line("Spectrum file: ")}},
      {"the walk passed the mark after the last value", mark_before_field, {value(a)},
       {open_line("Spectrum file")}},
      {"a value after the mark clears it", mark_before_field, {value(a), value(b)},
       {line("Spectrum file? ")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write(c.fields, c.values), c.records);
  }
}

constexpr Field one_integer[] = {integer(4)};
constexpr Field one_real[] = {real(6, 1)};
constexpr Field one_text[] = {text(3)};
constexpr Field free_text[] = {text()};
constexpr Field padded_text[] = {text(6), literal("|")};

TEST(FieldWriting, ValueKinds) {
  struct KindCase {
    const char* name;
    FieldList fields;
    Value v;
    std::string record;
  };
  // A value that does not fit, or is of the wrong kind, fills its whole field with asterisks and
  // is not reported as an error; a text field without width shows a single one. Halves round away
  // from zero: -0.25 with one decimal gives -.3. Text is the exception on width: it is cut on the
  // right, not starred.
  const KindCase cases[] = {
      {"16-bit integer", one_integer, value(std::int16_t{-32768}), "****"},
      {"16-bit integer that fits", one_integer, value(std::int16_t{-123}), "-123"},
      {"32-bit real: 7 digits", one_real, value(1234.567f), "1234.6"},
      {"64-bit real", one_real, value(-0.25), "   -.3"},
      {"text cut to its width", one_text, value(std::string_view("ABCDE")), "ABC"},
      {"text right-aligned", padded_text, value(std::string_view("AB")), "    AB|"},
      {"wrong kind: real for an integer field", one_integer, value(1.0), "****"},
      {"wrong kind: integer for a real field", one_real, value(std::int32_t{1}), "******"},
      {"wrong kind: integer for a text field", one_text, value(std::int32_t{1}), "***"},
      {"wrong kind: real for a text field without width", free_text, value(1.0f), "*"},
      {"wrong kind: text for an integer field", one_integer, value(std::string_view("12")), "****"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write(c.fields, {c.v}), Records{line(c.record)});
  }
}

TEST(FieldWriting, ChannelFailureEndsTheWrite) {
  RecordingChannel channel(err::disk_full);
  // These 23 values need two records, so a writer that ignored the first failure would call the
  // channel a second time.
  EXPECT_EQ(write_fields(channel, row, row_values(1.0, 0, 0, 20)), err::disk_full);
  EXPECT_EQ(channel.calls, 1);  // the first record failed; nothing more was tried

  RecordingChannel again(err::disk_full);
  FieldWriter writer(again, row);
  // No value was put, yet end() still tries to write a record and so meets the failure. The writer
  // then keeps the error: later calls return the same code without reaching the channel.
  EXPECT_EQ(writer.end(), err::disk_full);
  EXPECT_EQ(writer.end(), err::disk_full);
  EXPECT_EQ(writer.put(value(1.0)), err::disk_full);
  EXPECT_EQ(again.calls, 1);
}

Records write_free(std::vector<Value> items) {
  RecordingChannel channel;
  EXPECT_EQ(write_free_form(channel, items), 0);
  return channel.records;
}

TEST(FreeFormWriting, Items) {
  const auto i16 = [](int v) { return value(static_cast<std::int16_t>(v)); };
  const auto i32 = [](std::int32_t v) { return value(v); };
  const auto txt = [](std::string_view s) { return value(s); };  // s outlives the write
  // The texts are named because the values hold views of them. A temporary string inside the table
  // would be destroyed at the end of its declaration, before the loop reads the items.
  const std::string x67(67, 'x'), x68(68, 'x'), x70(70, 'x'), x78(78, 'x'), x79(79, 'x'), y20(20, 'y');
  // A record holds 80 characters including its leading blank, so 79 are left for text: 79 + 79 + 1
  // characters make two full records and one with the single "c".
  const std::string long_text = std::string(79, 'a') + std::string(79, 'b') + "c";
  const std::string exact_two(158, 'z');
  struct FreeCase {
    const char* name;
    std::vector<Value> items;
    Records records;
  };
  // An integer takes 11 columns, or 12 right after another number, and must leave at least one
  // column of the 80 free. After the blank and 67 characters 12 are left and the 5 fits; after 68
  // there are 11, and it moves to a new record. Six integers use 1 + 11 + 5*12 = 72 columns, so
  // the seventh moves too. Text instead fills a record to its last column and is split.
  const FreeCase cases[] = {
      {"a text and an integer", {txt("PUTCHAN:  UNIT "), i16(7), txt(" WAS NOT OPEN. ")},
       {line(" PUTCHAN:  UNIT           7 WAS NOT OPEN. ")}},
      {"a text with its own leading blank", {txt(" reduction is impossible. cannot create points")},
       {line("  reduction is impossible. cannot create points")}},
      {"an integer after an integer has one more column", {i32(1), i32(-2), txt("!"), i32(3)},
       {line("           1          -2!          3")}},
      {"the widest integers", {i32(-2147483647 - 1), i32(2147483647)},
       {line(" -2147483648  2147483647")}},
      {"nothing: one record of the leading blank", {}, {line(" ")}},
      {"a text shorter than what is left", {txt(x78)}, {line(" " + x78)}},
      {"a text as long as what is left fills the record; an empty record follows", {txt(x79)},
       {line(" " + x79), line(" ")}},
      {"a long text is split at 80 characters, again and again", {txt(long_text)},
       {line(" " + std::string(79, 'a')), line(" " + std::string(79, 'b')), line(" c")}},
      {"a text of exactly two records", {txt(exact_two)},
       {line(" " + std::string(79, 'z')), line(" " + std::string(79, 'z')), line(" ")}},
      {"a text split after another text", {txt(x70), txt(y20)},
       {line(" " + x70 + std::string(9, 'y')), line(" " + std::string(11, 'y'))}},
      {"an integer that fits with a column to spare", {txt(x67), i32(5)},
       {line(" " + x67 + "          5")}},
      {"an integer as long as what is left starts a new record", {txt(x68), i32(5)},
       {line(" " + x68), line("           5")}},
      {"the new record keeps the extra column",
       {i32(1), i32(2), i32(3), i32(4), i32(5), i32(6), i32(7)},
       {line("           1           2           3           4           5           6"),
        line("            7")}},
      {"a real item shows as asterisks", {value(1.5), i32(2)},
       {line(" ***********           2")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write_free(c.items), c.records);
  }
}

TEST(FreeFormWriting, ChannelFailure) {
  RecordingChannel channel(err::write_refused);
  const std::string text(100, 'q');
  // The 100 characters need two records. The first one is refused, so the remaining 21 characters
  // and the integer must not lead to another call.
  const std::vector<Value> items{value(std::string_view(text)), value(std::int32_t{1})};
  EXPECT_EQ(write_free_form(channel, items), err::write_refused);
  EXPECT_EQ(channel.calls, 1);
}

constexpr Field resolution[] = {real(4, 1), integer(1)};

TEST(InternalWriting, ResolutionTexts) {
  struct ResolutionCase {
    float resol;
    std::string text;
  };
  // Rounding comes before the width check: 99.94 gives 99.9 and fits, while 99.96 becomes 100.0,
  // five columns in a field of four. The asterisks cover just the real field, so the 0 still
  // follows them. -0.04 rounds to zero and loses its sign.
  const ResolutionCase cases[] = {
      {0.0f, "  .00   "},   {4.0f, " 4.00   "},   {1.0f, " 1.00   "},   {0.5f, "  .50   "},
      {-0.5f, " -.50   "},  {0.25f, "  .30   "},  {12.25f, "12.30   "}, {0.96f, " 1.00   "},
      {-0.04f, "  .00   "}, {-0.05f, " -.10   "}, {99.94f, "99.90   "}, {-9.94f, "-9.90   "},
      {99.96f, "****0   "}, {100.0f, "****0   "}, {-10.0f, "****0   "}, {250.0f, "****0   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resol);
    std::array<char, 8> text;
    // The filler shows that all eight characters are set: any position the write skipped,
    // including the blanks after the text, would still read '#'.
    text.fill('#');
    ASSERT_EQ(write_internal(text, resolution, std::vector<Value>{value(c.resol), value(std::int32_t{0})}),
              0);
    EXPECT_EQ(std::string(text.data(), text.size()), c.text);
  }
}

constexpr Field two_literals[] = {literal("AB"), blanks(3), literal("C"), blanks(2)};

TEST(InternalWriting, BlankFillAndOverflow) {
  std::array<char, 10> ten;
  ten.fill('#');
  // The text has 2 + 3 + 1 = 6 characters; the other four positions must be filled with blanks.
  ASSERT_EQ(write_internal(ten, two_literals, {}), 0);
  EXPECT_EQ(std::string(ten.data(), ten.size()), "AB   C    ");

  // Trailing blank runs are dropped, so they never overflow the variable.
  std::array<char, 6> six;
  ASSERT_EQ(write_internal(six, two_literals, {}), 0);
  EXPECT_EQ(std::string(six.data(), six.size()), "AB   C");

  struct OverflowCase {
    const char* name;
    FieldList fields;
    std::vector<Value> values;
  };
  // Three ways to overflow four characters: a record of 4 + 1 = 5, two records that would each fit
  // alone, and six characters of literals without any value.
  const OverflowCase cases[] = {
      {"more characters than the variable holds", resolution, {value(0.0f), value(std::int32_t{0})}},
      {"a second record", one_integer, {value(std::int32_t{1}), value(std::int32_t{2})}},
      {"literals alone too long", two_literals, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<char, 4> four;
    four.fill('#');
    EXPECT_EQ(write_internal(four, c.fields, c.values), err::internal_overflow);
    EXPECT_EQ(std::string(four.data(), four.size()), "####");  // left unchanged
  }
}

}  // namespace

// Groups nested deeper than the walk holds in place, and records longer than
// the writer builds in place.
constexpr Field level8[] = {literal("<"), integer(2), literal(">")};
constexpr Field level7[] = {group(1, level8)};
constexpr Field level6[] = {group(1, level7)};
constexpr Field level5[] = {group(1, level6)};
constexpr Field level4[] = {group(1, level5)};
constexpr Field level3[] = {group(1, level4)};
constexpr Field level2[] = {group(1, level3)};
// Seven groups lie inside one another here, from group(2, level2) down to the one that holds
// level8. Only the outermost repeats, so each record takes two bracketed values after the first
// integer.
constexpr Field deep[] = {integer(3), group(2, level2)};
constexpr Field long_value[] = {blanks(250), integer(12)};
// Each pass is 250 + 12 = 262 columns, so the 30 passes make a single record of 7860 characters.
constexpr Field long_row[] = {group(30, long_value)};

TEST(FieldWriting, DeepGroupsAndLongRecords) {
  EXPECT_EQ(write(deep, {value(std::int32_t{1}), value(std::int32_t{2}), value(std::int32_t{3}),
                         value(std::int32_t{4}), value(std::int32_t{5})}),
            (Records{line("  1< 2>< 3>"), line("< 4>< 5>")}));
  std::vector<Value> values;
  std::string expected;
  for (std::int32_t k = 1; k <= 30; ++k) {
    // The products have seven or eight digits, which fit the 12 columns, and all differ, so a
    // misplaced or lost piece of the long record shows in the comparison.
    values.push_back(value(k * 1000003));
    const std::string digits = std::to_string(k * 1000003);
    expected += std::string(250 + 12 - digits.size(), ' ') + digits;
  }
  EXPECT_EQ(write(long_row, values), Records{line(expected)});
  // A record that grows past the in-place part in the middle of a value.
  EXPECT_EQ(write(long_value, {value(std::int32_t{5}), value(std::int32_t{6})}),
            (Records{line(std::string(261, ' ') + "5"), line(std::string(261, ' ') + "6")}));
}
