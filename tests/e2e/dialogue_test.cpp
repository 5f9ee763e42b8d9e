// The file-name dialogue end to end, over pipes and on a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/expected_output.h"
#include "tests/support/process.h"

using spectra_test::RunResult;
using spectra_test::TempDir;

namespace {

const std::string prompt = "/Spectrum file?/";
const std::string shown_prompt = "Spectrum file? ";
const std::string not_found = " GETNAME: FILE NOT FOUND - RETYPE.";
const std::string stop_after_open_line = "\r\n" + spectra_test::stop_line + "\r\n";

// The driver's result line as the console shows it (without its line control blank).
std::string result(const std::string& name, int status) {
  std::string padded = name + std::string(12 - name.size(), ' ');
  std::string digits = std::to_string(status);
  return "FNAME=" + padded + " ISTAT=" + std::string(11 - digits.size(), ' ') + digits;
}

RunResult run(const TempDir& dir, const std::vector<std::string>& args, const std::string& input) {
  return spectra_test::run_program(DIALOGUE_DRIVER_PATH, args, dir.path(), input);
}

TEST(DialogueOverPipes, AnyNameIsAcceptedWhenItNeedNotExist) {
  TempDir dir;
  RunResult r = run(dir, {"getname", "0", prompt}, "new.dat\n");
  // Standard input is no keyboard, so the read leaves the prompt's line open
  // and the next record is shown whole on it.
  EXPECT_EQ(r.out, shown_prompt + " " + result("new.dat", 1) + stop_after_open_line);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(DialogueOverPipes, GivesUpAfterTheFourthMissingFile) {
  TempDir dir;
  RunResult r = run(dir, {"getname", "1", prompt}, "a\nb\nc\nd\ne\n");
  std::string expected;
  for (int i = 0; i < 4; ++i) expected += shown_prompt + " " + not_found + "\r\n";
  expected += result("d", 0) + stop_after_open_line;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.status, 0);
}

TEST(DialogueOverPipes, ExistingFileAfterAMissingOne) {
  struct Case {
    std::string routine, answer, file, name;
    int status;
  };
  const Case cases[] = {
      {"getname", "a.dat", "a.dat", "a.dat", 0},  // GETNAME keeps the 0 of the missing answer
      {"getspc", "a", "a.SPC", "a.SPC", 1},       // GETSPC reports the accepted answer
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write(c.file, "");
    RunResult r = run(dir, {c.routine, "1", prompt}, "missing\n" + c.answer + "\n");
    EXPECT_EQ(r.out, shown_prompt + " " + not_found + "\r\n" + shown_prompt + " " + result(c.name, c.status) +
                         stop_after_open_line)
        << c.routine;
  }
}

TEST(DialogueOverPipes, SpectrumFileExtensionFollowsTheFirstWord) {
  struct Case {
    std::string answer, name;
  };
  const Case cases[] = {
      {"abcdefgh", "abcdefgh.SPC"},
      {"abcd.SPC", "abcd.SPC.SPC"},
      {"x", "x.SPC"},
      {" ab", " ab.SPC"},        // the leading blank stays in the name
      {"  abc", " .SPC"},        // W is 1: the extension covers the second blank and "abc"
      {"", " .SPC"},             // an empty answer
      {"abcdefghijklmn", "abcdefghijkl"},  // no blank in the 12 characters: no room for it
  };
  for (const auto& c : cases) {
    TempDir dir;
    RunResult r = run(dir, {"getspc", "0", prompt}, c.answer + "\n");
    const int status = c.answer.size() >= 12 ? -1 : 1;
    EXPECT_EQ(r.out, shown_prompt + " " + result(c.name, status) + stop_after_open_line) << c.answer;
  }
}

TEST(DialogueOverPipes, PromptWhoseDelimiterRecursAtOnce) {
  TempDir dir;
  RunResult r = run(dir, {"getname", "0", "//not shown/"}, "x\n");
  EXPECT_EQ(r.out, std::string(" ") + " " + result("x", 1) + stop_after_open_line);
}

TEST(DialogueOverPipes, EndedInputEndsTheCall) {
  TempDir dir;
  RunResult r = run(dir, {"getname", "1", prompt, "2"}, "a\n");
  // First call: a missing file, then the input ends: the read-failure lines
  // and the call returns with the last answer; the second call has no answer.
  std::string failure = " AN ERROR WAS ENCOUNTERED READING\r\nTHAT NAME,  PLEASE RE-ENTER OR\r\nCHOOSE ANOTHER NAME";
  // The first failure line is shown whole on the prompt's line.
  std::string expected = shown_prompt + " " + not_found + "\r\n" + shown_prompt + failure + "\r\n" +
                         result("a", 0) + "\r\n" + shown_prompt + failure + "\r\n" + result("", 0) +
                         stop_after_open_line;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.status, 0);
}

TEST(DialogueOnTerminal, AFailedReadIsNotCounted) {
  TempDir dir;
  const std::string too_long(131, 'x');
  RunResult r = spectra_test::run_on_terminal(DIALOGUE_DRIVER_PATH, {"getname", "1", prompt}, dir.path(),
                                              {"a", "b", "c", too_long, "d"});
  // On a terminal the typed line end moves the console to a new line, so a
  // record after a read starts there without a line end of its own.
  std::string expected = shown_prompt + not_found + "\r\n" + shown_prompt + not_found + "\r\n" + shown_prompt +
                         not_found + "\r\n" + shown_prompt +
                         "AN ERROR WAS ENCOUNTERED READING\r\nTHAT NAME,  PLEASE RE-ENTER OR\r\nCHOOSE ANOTHER NAME\r\n" +
                         shown_prompt + not_found + "\r\n" + result("d", 0) + stop_after_open_line;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.status, 0);
}

TEST(DialogueOnTerminal, ALineEndingInCtrlZIsAFailedReadAndTheDialogueGoesOn) {
  TempDir dir;
  RunResult r = spectra_test::run_on_terminal(DIALOGUE_DRIVER_PATH, {"getname", "0", prompt}, dir.path(),
                                              {"\x1a", "d"});
  EXPECT_EQ(r.out, shown_prompt +
                       "AN ERROR WAS ENCOUNTERED READING\r\nTHAT NAME,  PLEASE RE-ENTER OR\r\nCHOOSE ANOTHER NAME\r\n" +
                       shown_prompt + result("d", 1) + stop_after_open_line);
  EXPECT_EQ(r.status, 0);
}

TEST(DialogueOnTerminal, AnswerLongerThanTwelveCharacters) {
  TempDir dir;
  RunResult r = spectra_test::run_on_terminal(DIALOGUE_DRIVER_PATH, {"getname", "0", prompt}, dir.path(),
                                              {"abcdefghijklmnop"});
  EXPECT_EQ(r.out, shown_prompt + result("abcdefghijkl", 1) + stop_after_open_line);
}

}  // namespace
