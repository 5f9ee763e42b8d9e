/*
 * Checks what a LineState writes to the console for a sequence of records, reads and line ends.
 * The cases are lists of steps that play runs through one object and one output string, so the
 * expected text covers the whole run and not just its last step. What a step adds depends on
 * whether earlier steps left a line open and whether the last record was a prompt.
 */
#include "spectrum/line_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spectrum {
namespace {

// One step of console output: a record (with or without the line-open
// mark), a read, the stop's line end, or the end of the run.
struct Step {
  // Only Record and Prompt use the text; the other kinds carry an empty string that play ignores.
  enum Kind { Record, Prompt, Read, Stop, End } kind;
  std::string record;
};

// Each call starts with a fresh LineState, so no open line or prompt mark leaks from one case into
// the next.
std::string play(const std::vector<Step>& steps) {
  LineState line;
  std::string out;
  for (const auto& s : steps) {
    switch (s.kind) {
      case Step::Record: line.show(s.record, false, out); break;
      case Step::Prompt: line.show(s.record, true, out); break;
      case Step::Read: line.before_read(out); break;
      // This writes a line end yet leaves the line counted as open, so a following End writes
      // another: "a\r\n\r\n". With nothing open it writes nothing.
      case Step::Stop: line.end_line_kept_open(out); break;
      case Step::End: line.end_line(out); break;
    }
  }
  return out;
}

TEST(LineControl, FirstCharacterControlsTheLine) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::string shown;
  };
  // A line end is written before the next record, not after its own. For " a" then "0b", the first
  // "\r\n" closes the open line, the second makes the empty line, and b follows. A leading 1 gives
  // the same bytes with or without an open line.
  const std::vector<Case> cases = {
      {"blank, no line open", {{Step::Record, " abc"}}, "abc"},
      {"blank ends an open line", {{Step::Record, " abc"}, {Step::Record, " def"}}, "abc\r\ndef"},
      {"other character acts as blank", {{Step::Record, "Xabc"}, {Step::Record, "Ydef"}}, "abc\r\ndef"},
      {"0 without open line", {{Step::Record, "0abc"}}, "\r\nabc"},
      {"0 with open line", {{Step::Record, " a"}, {Step::Record, "0b"}}, "a\r\n\r\nb"},
      {"1 without open line", {{Step::Record, "1abc"}}, "\r\n\f\b \rabc"},
      {"1 with open line", {{Step::Record, " a"}, {Step::Record, "1b"}}, "a\r\n\f\b \rb"},
      {"+ without open line", {{Step::Record, "+abc"}}, "\rabc"},
      {"+ overprints the open line", {{Step::Record, " abc"}, {Step::Record, "+xy"}}, "abc\rxy"},
      {"empty record is a blank", {{Step::Record, " a"}, {Step::Record, ""}}, "a\r\n"},
      {"empty record alone shows nothing", {{Step::Record, ""}}, ""},
      {"record after a prompt is shown whole",
       {{Step::Prompt, " Name? "}, {Step::Record, "0abc"}},
       "Name? 0abc"},
      {"the prompt mark lasts one record",
       {{Step::Prompt, " P"}, {Step::Record, " a"}, {Step::Record, " b"}},
       "P a\r\nb"},
      {"read ends an open line", {{Step::Record, " a"}, {Step::Read, ""}, {Step::Record, " b"}}, "a\r\nb"},
      {"read after a prompt adds nothing",
       {{Step::Prompt, " P "}, {Step::Read, ""}, {Step::Record, " b"}},
       "P b"},
      {"read with no open line adds nothing", {{Step::Read, ""}, {Step::Record, " b"}}, "b"},
      {"stop keeps the line counted open",
       {{Step::Record, " a"}, {Step::Stop, ""}, {Step::End, ""}},
       "a\r\n\r\n"},
      {"end of the run ends the line once", {{Step::Record, " a"}, {Step::End, ""}, {Step::End, ""}}, "a\r\n"},
      {"nothing open, nothing at the end", {{Step::Stop, ""}, {Step::End, ""}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(play(c.steps), c.shown) << c.what;
}

TEST(LineControl, MarksFollowTheLastRecord) {
  LineState line;
  std::string out;
  EXPECT_FALSE(line.open());
  line.show(" P", true, out);
  EXPECT_TRUE(line.open());
  line.show(" a", false, out);
  EXPECT_TRUE(line.open());
  // The record after the prompt took its mark away: a read ends the line.
  out.clear();
  // The output was cleared but the state was not, so the line opened by " a" is still there to be
  // ended.
  line.before_read(out);
  EXPECT_EQ(out, "\r\n");
  EXPECT_FALSE(line.open());
  // The first read closed the line, so this one appends nothing and the string still holds a
  // single line end.
  line.before_read(out);
  EXPECT_EQ(out, "\r\n");
}

}  // namespace
}  // namespace spectrum
