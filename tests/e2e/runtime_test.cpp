// The I/O runtime seen from outside: a driver runs scenarios as a program
// would, and the tests check standard output, standard error, the exit
// status and the files byte for byte.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/expected_output.h"
#include "tests/support/process.h"

namespace {

using spectra_test::name_question;
using spectra_test::RunResult;
using spectra_test::stop_line;
using spectra_test::TempDir;

using spectra_test::io_report;

// Runs the driver on a script. The script goes into the folder as the file "scenario", and the
// driver starts in that folder, so the names inside the script are relative to it. Files a script
// needs must therefore be in dir before the call, and no test may use the name "scenario" for a
// file of its own.
RunResult run(const TempDir& dir, const std::string& script, const std::vector<std::string>& args = {},
              const std::string& input = "") {
  dir.write("scenario", script);
  // The script's name comes first and the extra arguments follow it, so the first entry of args is
  // the first one that can answer a blank file name in the script.
  std::vector<std::string> all{"scenario"};
  all.insert(all.end(), args.begin(), args.end());
  return spectra_test::run_program(RUNTIME_DRIVER_PATH, all, dir.path(), input);
}

// The counterpart of run for the keyboard tests: the driver gets a terminal and typed lines
// instead of piped input. The two are kept apart because the runtime treats a terminal
// differently, for example in its limit on line length and in the line ends it writes before a
// read.
RunResult run_typed(const TempDir& dir, const std::string& script, const std::vector<std::string>& lines) {
  dir.write("scenario", script);
  return spectra_test::run_on_terminal(RUNTIME_DRIVER_PATH, {"scenario"}, dir.path(), lines);
}

// Files laid out before a run: each with its bytes, or a folder (nullopt).
using Files = std::vector<std::pair<std::string, std::optional<std::string>>>;

// One scenario with all that can be seen of it from outside. The cases fill it by position, so a
// new field has to go at the end with a default, as args and input do; anywhere else it would
// shift the values of every case.
struct Case {
  const char* what;
  // A nullopt here makes a folder, while the cases use nullopt in after for a name that must not
  // be there when the run has ended, such as "nodir" or "prn.xyz".
  Files before;
  std::string script;
  std::string out;
  std::string err;
  int status;
  // Only the files that matter to a case are listed. The case with twenty connections names just
  // F1, F20 and F21, and the script file itself is listed nowhere.
  spectra_test::ExpectedFiles after;
  std::vector<std::string> args = {};
  std::string input = {};
};

// Lays out the files, runs the script and compares every result. Each case gets a folder of its
// own, so nothing one case leaves behind can be found by the next. The comparisons are all EXPECT,
// so one failing case still shows its output, its report and its files together, and the trace
// names the case.
void check(const Case& c) {
  SCOPED_TRACE(c.what);
  TempDir dir;
  for (const auto& [name, bytes] : c.before) {
    if (bytes) dir.write(name, *bytes);
    else std::filesystem::create_directory(dir / name);
  }
  RunResult r = run(dir, c.script, c.args, c.input);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  spectra_test::expect_files(dir, c.after);
}

// Script lines that connect units 1 to count to files of their own: a count of 2 gives unit 1 on
// "F1" and unit 2 on "F2". Twenty is the most the runtime accepts at once, so the cases use 20 to
// fill every slot. Units 5 and 6 are among them and stop being the console.
std::string many_connections(int count) {
  std::string s;
  for (int u = 1; u <= count; ++u) s += "connect " + std::to_string(u) + " text \"F" + std::to_string(u) + "\"\n";
  return s;
}

// A file belongs to one unit at a time, and names are compared without regard to case, outer
// blanks or a leading "./". Reconnecting a unit to its own file keeps the position, while another
// name closes the old file first, even when the new open then fails.
TEST(Connecting, OneFileOneUnitAndReconnection) {
  // A command with handback prints its code and the script goes on; the same command without it
  // reports on standard error and ends the run with status 1. Cases that show both forms therefore
  // put the handback form first. With the 21st connection, 6418 comes only after the file was
  // created, which is why F21 is expected to exist, empty.
  const std::vector<Case> cases = {
      {"another unit on the same file, in any case or by another path",
       {},
       "connect 6 text \"CTRL.ASC\"\n"
       "connect 8 text handback \"ctrl.asc\"\n"
       "connect 8 text handback \"./CTRL.ASC   \"\n"
       "connect 8 text handback \"  Ctrl.Asc\"\n"
       "connect 8 text handback \"sub/ctrl.asc\"\n"
       "stop\n",
       "connect 8: 6413\nconnect 8: 6413\nconnect 8: 6413\nconnect 8: 6416\n" + stop_line, "", 0,
       {{"CTRL.ASC", ""}, {"sub", std::nullopt}}},
      {"6413 without hand-back ends the run, the unit keeps nothing",
       {},
       "connect 6 text \"A.TXT\"\nconnect 8 text \"a.txt\"\nstop\n",
       "", io_report("F6413", "OPEN", "a.txt", "file already connected to another unit"), 1, {}},
      {"the same name keeps file and position",
       {{"T.TXT", "l1\r\nl2\r\nl3\r\n"}},
       "connect 9 text \"T.TXT\"\nread 9\nconnect 9 text \"t.txt  \"\nread 9\nstop\n",
       "read 9: [l1]\nread 9: [l2]\n" + stop_line, "", 0, {{"T.TXT", "l1\r\nl2\r\nl3\r\n"}}},
      {"another kind on the same name: 6209, the connection stays",
       {{"T.TXT", "l1\r\nl2\r\n"}},
       "connect 9 text \"T.TXT\"\nread 9\nconnect 9 stream handback \"T.TXT\"\nread 9\nconnect 9 stream \"T.TXT\"\n",
       "read 9: [l1]\nconnect 9: 6209\nread 9: [l2]\n",
       io_report("F6209", "OPEN", "T.TXT", "file already connected with another kind"), 1, {}},
      {"the same name keeps the cut state: later lines follow, the old tail is gone",
       {{"OUT.TXT", "an old and longer file\r\nwith two lines\r\n"}},
       "connect 8 text \"OUT.TXT\"\nwrite 8 \"job 1\"\nconnect 8 text \"OUT.TXT\"\nwrite 8 \"job 2\"\nstop\n",
       stop_line, "", 0, {{"OUT.TXT", "job 1\r\njob 2\r\n"}}},
      {"another name closes the first file complete",
       {},
       "connect 8 text \"A.TXT\"\nwrite 8 \"a\"\nconnect 8 text \"B.TXT\"\nwrite 8 \"b\"\n"
       "connect 9 text handback \"A.TXT\"\nread 9\nstop\n",
       "connect 9: 0\nread 9: [a]\n" + stop_line, "", 0, {{"A.TXT", "a\r\n"}, {"B.TXT", "b\r\n"}}},
      {"connecting alone changes nothing",
       {{"KEEP.TXT", "keep\r\nme"}},
       "connect 8 text \"KEEP.TXT\"\nconnect 15 stream \"KEEP2\"\nstop\n", stop_line, "", 0,
       {{"KEEP.TXT", "keep\r\nme"}, {"KEEP2", ""}}},
      {"a missing file is created empty; its first read ends the run",
       {},
       "connect 6 text \"NEW.ASC\"\nread 6\n", "", io_report("F6501", "READ", "NEW.ASC", "end of file encountered"), 1,
       {{"NEW.ASC", ""}}},
      {"the 21st connection finds no slot; the file it created stays, empty",
       {},
       many_connections(20) + "write 20 \"twenty\"\nconnect 21 text handback \"F21\"\nconnect 21 text \"F21\"\n",
       "connect 21: 6418\n", io_report("F6418", "OPEN", "F21", "too many units connected"), 1,
       {{"F1", ""}, {"F20", "twenty\r\n"}, {"F21", ""}}},
      {"a closed unit frees its slot",
       {},
       many_connections(20) + "close 3\nconnect 21 text handback \"F21\"\nstop\n", "connect 21: 0\n" + stop_line, "",
       0, {{"F21", ""}}},
      {"a missing folder",
       {},
       "connect 8 text handback \"nodir/x.txt\"\nconnect 8 text \"nodir/x.txt\"\n", "connect 8: 6416\n",
       io_report("F6416", "OPEN", "nodir/x.txt", "file or path not found"), 1, {{"nodir", std::nullopt}}},
      {"a folder is no file",
       {{"adir", std::nullopt}},
       "connect 8 text handback \"adir\"\nconnect 8 stream \"adir/\"\n", "connect 8: 6414\n",
       io_report("F6414", "OPEN", "adir/", "access denied"), 1, {}},
      {"a NUL byte in a name",
       {},
       "connect 8 text handback \"a\\0b\"\nstop\n", "connect 8: 6412\n" + stop_line, "", 0, {{"a", std::nullopt}}},
      {"a failed open after another name leaves the unit unconnected, the old file closed",
       {},
       "connect 8 text \"A.TXT\"\nwrite 8 \"a\"\nconnect 8 text handback \"nodir/b\"\nwrite 8 \" x\"\n",
       "connect 8: 6416\n", io_report("F6412", "WRITE", "", "invalid file request"), 1, {{"A.TXT", "a\r\n"}}},
      {"close of an unconnected unit succeeds; a closed file is kept",
       {},
       "close 7 handback\nconnect 7 text \"C.TXT\"\nwrite 7 \"c\"\nclose 7 handback\nclose 7 handback\nstop\n",
       "close 7: 0\nclose 7: 0\nclose 7: 0\n" + stop_line, "", 0, {{"C.TXT", "c\r\n"}}},
  };
  for (const auto& c : cases) check(c);
}

// The first write after a connection or a read drops what followed the current position. With the
// records 1, 2, 3, reading one and writing x leaves 1, x; the next read meets the end, 6501, and y
// is then added behind x.
TEST(Connecting, WritingCutsReadingDoesNot) {
  // Longer on its own than all 300 short lines together, which come to 2890 bytes with their line
  // ends, so both many small records and a single large one have to pass through the buffer.
  const std::string long_line(3000, 'x');
  std::string many;
  std::string many_expected;
  // Script and expected bytes grow side by side. The script's lines end in LF, as the driver reads
  // them, while each record must reach the file with CR LF.
  for (int i = 0; i < 300; ++i) {
    many += "write 8 \"line " + std::to_string(i) + "\"\n";
    many_expected += "line " + std::to_string(i) + "\r\n";
  }
  // Text and byte units tell the end of data differently: a text read hands back 6501, a byte read
  // -1. A byte read that finds fewer bytes than it asked for counts as the end too, so asking 4 of
  // "abc" gives -1, and the write that follows lands behind the c.
  const std::vector<Case> cases = {
      {"a write after reads cuts at the read position",
       {{"R.TXT", "1\r\n2\r\n3\r\n"}},
       "connect 8 text \"R.TXT\"\nread 8\nwrite 8 \"x\"\nread 8 handback\nwrite 8 \"y\"\nstop\n",
       "read 8: [1]\nread 8: 6501\n" + stop_line, "", 0, {{"R.TXT", "1\r\nx\r\ny\r\n"}}},
      {"records that cross the buffer reach the file whole",
       {{"BIG.TXT", std::string(5000, 'o')}},
       "connect 8 text \"BIG.TXT\"\n" + many + "write 8 \"" + long_line + "\"\nprompt 8 \"open\"\nprompt 8 \" end\"\nstop\n",
       stop_line, "", 0, {{"BIG.TXT", many_expected + long_line + "\r\nopen end"}}},
      {"text records of a file: CR, LF, a last line without LF, final Ctrl-Z",
       {{"IN.TXT", "one\r\ntwo\nthree\rhidden\n\x1a\x1amid\x1a\nlast\x1a\x00\x1a"}},
       "connect 6 text \"IN.TXT\"\nread 6\nread 6\nread 6\nread 6\nread 6\nread 6 handback\nstop\n",
       "read 6: [one]\nread 6: [two]\nread 6: [three]\nread 6: [\x1a\x1amid\x1a]\nread 6: [last]\nread 6: 6501\n" +
           stop_line,
       "", 0, {}},
      {"byte streams: nothing added or taken away",
       {},
       "connect 15 stream \"S.SPC\"\nbwrite 15 \"ab\\r\\n\\0\\x1a\"\nclose 15\nconnect 15 stream \"S.SPC\"\n"
       "bread 15 3\nbread 15 3\nbread 15 1 handback\nbread 15 1\n",
       "bread 15: [ab\r]\nbread 15: [\n" + std::string(1, '\0') + "\x1a]\nbread 15: -1\n",
       io_report("F6501", "READ", "S.SPC", "end of file encountered"), 1, {{"S.SPC", std::string("ab\r\n\0\x1a", 6)}}},
      {"a short byte read is the end of data",
       {{"S.SPC", "abc"}},
       "connect 15 stream \"S.SPC\"\nbread 15 4 handback\nbwrite 15 \"Z\"\nstop\n", "bread 15: -1\n" + stop_line, "",
       0, {{"S.SPC", "abcZ"}}},
  };
  for (const auto& c : cases) check(c);
}

// The system command makes chosen system calls fail, so that refusals a test machine can't easily
// produce are still covered. It stands first in its script because it has to be in force before
// the file is connected.
TEST(Connecting, ReadOnlyFallbackAndRefusedOpens) {
  // The numbers after open-errno and exists-errno are errno values, and the cases fix how they
  // map: 24 becomes 6417, 13 and 30 become 6414, 5 becomes 6412. On a full disk the length of the
  // record decides where the failure shows: "abc" stays in the buffer until the close, after the
  // stop line is out, while 1100 characters overrun the buffer and fail in the write itself.
  const std::vector<Case> cases = {
      {"a file that refuses reading and writing is read; its first write fails",
       {{"RO.TXT", "data\r\n"}},
       "system readonly\nconnect 8 text \"RO.TXT\"\nread 8\nwrite 8 \"x\"\n", "read 8: [data]\n",
       io_report("F6421", "WRITE", "RO.TXT", "write refused"), 1, {{"RO.TXT", "data\r\n"}}},
      {"a file that only lets itself be written", {{"WO.TXT", "old\r\n"}},
       "system writeonly\nconnect 8 text \"WO.TXT\"\nwrite 8 \"new\"\nread 8\n", "",
       io_report("F6500", "READ", "WO.TXT", "read refused"), 1, {{"WO.TXT", "new\r\n"}}},
      {"a read that the file system refuses", {{"IN.TXT", "data\r\n"}},
       "system read-eio\nconnect 8 text \"IN.TXT\"\nread 8 handback\nbwrite 6 \"next\\n\"\nread 8\n",
       "read 8: 6500\nnext\n", io_report("F6500", "READ", "IN.TXT", "read refused"), 1, {}},
      {"a file that appears between the test and the creation", {{"X.TXT", "there\r\n"}},
       "system vanishing\nconnect 8 text handback \"X.TXT\"\nconnect 8 text \"X.TXT\"\n", "connect 8: 6415\n",
       io_report("F6415", "OPEN", "X.TXT", "file already exists"), 1, {{"X.TXT", "there\r\n"}}},
      // A failed existence test is the open's failure, numbered as an open
      // failing with the same errno; the file is neither opened nor created.
      {"an existence test that fails", {{"X.TXT", "there\r\n"}},
       "system exists-errno 5\nconnect 8 text handback \"X.TXT\"\nconnect 8 text \"X.TXT\"\n", "connect 8: 6412\n",
       io_report("F6412", "OPEN", "X.TXT", "invalid file request"), 1, {{"X.TXT", "there\r\n"}}},
      {"an existence test refused for a missing file", {},
       "system exists-errno 13\nconnect 8 stream handback \"Y.TXT\"\nconnect 8 text \"Y.TXT\"\n",
       "connect 8: 6414\n", io_report("F6414", "OPEN", "Y.TXT", "access denied"), 1, {{"Y.TXT", std::nullopt}}},
      {"too many open files", {}, "system open-errno 24\nconnect 8 text handback \"x\"\nstop\n",
       "connect 8: 6417\n" + stop_line, "", 0, {}},
      {"a read-only file system", {}, "system open-errno 30\nconnect 8 text \"x\"\n", "",
       io_report("F6414", "OPEN", "x", "access denied"), 1, {}},
      {"another refusal", {}, "system open-errno 5\nconnect 8 stream handback \"x\"\nstop\n",
       "connect 8: 6412\n" + stop_line, "", 0, {}},
      {"a full disk at the end of the run", {},
       "system enospc\nconnect 8 text \"F.TXT\"\nwrite 8 \"abc\"\nstop\n", stop_line,
       io_report("F6422", "CLOSE", "F.TXT", "disk full"), 1, {{"F.TXT", ""}}},
      {"a full disk while writing is reported once", {},
       "system enospc\nconnect 8 text \"F.TXT\"\nwrite 8 \"" + std::string(1100, 'd') + "\"\nstop\n", "",
       io_report("F6422", "WRITE", "F.TXT", "disk full"), 1, {{"F.TXT", ""}}},
      {"failed closes at the end are reported, the other units still closed", {},
       "system close-eio\nconnect 8 text \"A\"\nconnect 9 text \"B\"\nwrite 8 \"a\"\nwrite 9 \"b\"\nstop\n",
       stop_line,
       io_report("F6421", "CLOSE", "A", "write refused") + io_report("F6421", "CLOSE", "B", "write refused"), 1,
       {{"A", "a\r\n"}, {"B", "b\r\n"}}},
      {"a failed close after a failure keeps its status", {},
       "system close-eio\nconnect 8 text \"A\"\nwrite 8 \"a\"\ntrap divide\n", "",
       spectra_test::fp_divide_report +
           io_report("F6421", "CLOSE", "A", "write refused"),
       131, {{"A", "a\r\n"}}},
      {"a failed close with hand-back", {},
       "system close-eio\nconnect 8 text \"A\"\nclose 8 handback\nstop\n", "close 8: 6421\n" + stop_line, "", 0,
       {{"A", ""}}},
  };
  for (const auto& c : cases) check(c);
}

// A file that its owner may only read: the connection falls back to
// reading, and the first write is refused.
TEST(Connecting, ReadOnlyFileOnDisk) {
  // The same fallback as in the simulated case, but with real permission bits and no system
  // command. The file has to be written before chmod takes the write permission away.
  TempDir dir;
  dir.write("RO.TXT", "data\r\n");
  ::chmod((dir / "RO.TXT").c_str(), 0444);
  dir.write("scenario", "connect 8 text \"RO.TXT\"\nread 8\nwrite 8 \"x\"\n");
  // Root may write a file whatever its mode, which would make the refusal vanish, so the driver
  // runs without privileges. An empty result means that this could not be arranged, and the test
  // is skipped rather than failed.
  const auto run = spectra_test::run_unprivileged(RUNTIME_DRIVER_PATH, {"scenario"}, dir.path());
  if (!run) GTEST_SKIP() << "running as root without setpriv";
  const RunResult& r = *run;
  EXPECT_EQ(r.out, "read 8: [data]\n");
  EXPECT_EQ(r.err, io_report("F6421", "WRITE", "RO.TXT", "write refused"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(dir.read("RO.TXT"), "data\r\n");
}

// On the console and on ERR the first character of a record controls the line and is not shown: a
// blank starts a new line, "0" leaves an empty line before it. So " one" and "0two" give one, an
// empty line, two. An ordinary file such as SIX.TXT keeps its records whole.
TEST(Connecting, DevicesAndConsoleUnits) {
  // The driver prints its own results straight to standard output, in the middle of any open
  // console line. That explains "via conconnect 9: 6413": the record is still waiting for its line
  // end, which comes only when unit 8 is closed.
  const std::vector<Case> cases = {
      {"units 0, 5 and 6 are the console until connected",
       {},
       "write 5 \" five\"\nwrite 0 \" zero\"\nconnect 6 text \"SIX.TXT\"\nwrite 6 \"six\"\nwrite -32768 \" con\"\nstop\n",
       "five\r\nzero\r\ncon\r\n" + stop_line + "\r\n", "", 0, {{"SIX.TXT", "six\r\n"}}},
      {"CON and USER are the console, one unit at a time",
       {},
       "connect 8 text \"con.txt\"\nwrite 8 \" via con\"\nconnect 9 text handback \"user\"\nclose 8\n"
       "connect 10 text \"User.x\"\nwrite 10 \" via user\"\nstop\n",
       "via conconnect 9: 6413\n\r\nvia user\r\n" + stop_line + "\r\n", "", 0,
       {{"con.txt", std::nullopt}, {"con", std::nullopt}, {"User", std::nullopt}}},
      {"ERR: records with line control on standard error, ended at the close",
       {},
       "connect 8 text \"err\"\nwrite 8 \" one\"\nwrite 8 \"0two\"\nstop\n", stop_line, "one\r\n\r\ntwo\r\n", 0, {}},
      {"NUL takes anything on any number of units",
       {},
       "connect 8 text \"NUL\"\nconnect 9 stream \"nul.spc\"\nwrite 8 \" gone\"\nbwrite 9 \"gone\"\n"
       "read 8 handback\nstop\n",
       "read 8: 6501\n" + stop_line, "", 0, {{"NUL", std::nullopt}, {"nul.spc", std::nullopt}}},
      {"a unit that denotes nothing", {}, "write 7 \" x\"\n", "", io_report("F6412", "WRITE", "", "invalid file request"),
       1, {}},
      {"the existence test",
       {{"there.txt", ""}, {"adir", std::nullopt}},
       "connect 8 text \"T1.TXT\"\nexists \"t1.txt\"\nexists \"  there.txt  \"\nexists \"adir\"\nexists \"prn.xyz\"\n"
       "exists \"missing\"\nexists \"   \"\nexists \"a\\0b\"\nstop\n",
       "exists: found\nexists: found\nexists: found\nexists: found\nexists: absent\nexists: absent\n"
       "exists: error 6412\n" + stop_line,
       "", 0, {{"prn.xyz", std::nullopt}}},
  };
  for (const auto& c : cases) check(c);
}

TEST(Connecting, MissingDeviceFailsItsOpen) {
  // LPT4 stands for /dev/lp3, since the system counts printer ports from 0. Where that port exists
  // the open could succeed, so the test has nothing to show there.
  if (std::filesystem::exists("/dev/lp3")) GTEST_SKIP() << "this machine has a fourth printer port";
  TempDir dir;
  RunResult r = run(dir, "connect 8 text handback \"LPT4\"\nconnect 8 text \"lpt4.prn\"\n");
  EXPECT_EQ(r.out, "connect 8: 6416\n");
  // The report gives the device without its extension: "lpt4.prn" was asked for and "lpt4" is
  // named.
  EXPECT_EQ(r.err, io_report("F6416", "OPEN", "lpt4", "file or path not found"));
  EXPECT_EQ(r.status, 1);
  // A device name must not fall back to an ordinary file when its device is missing.
  EXPECT_FALSE(dir.exists("LPT4"));
}

// A blank name takes the next program argument, and only when that is missing or blank itself does
// the runtime ask on the console. A blank argument is used up by this, so the following one stays
// for the next blank name.
TEST(BlankNames, ArgumentsThenTheQuestion) {
  // Ninety characters, to show that the cut to 80 comes before the trimming: the first 80 hold 5
  // blanks and 75 letters, so the file is named with 75. Trimming first would leave 80 letters.
  const std::string long_argument = std::string(5, ' ') + std::string(85, 'n');
  // Whether an open console line is ended before the question depends on the arguments. With none
  // left, "msg" gets its line end first; with a blank one, the question follows "msg" directly. In
  // both cases the line still counts as open afterwards, so the next record or the stop line
  // begins with another line end.
  const std::vector<Case> cases = {
      {"arguments in order, trimmed; nothing asked",
       {},
       "connect 8 text \"\"\nconnect 9 text \"      \"\nstop\n", stop_line, "", 0,
       {{"a.txt", ""}, {"b.txt", ""}}, {"  a.txt  ", "b.txt", "c.txt"}},
      {"a blank argument leads to the question; the next argument is left for the next name",
       {},
       "connect 8 text \"\"\nconnect 9 text \"\"\nstop\n", name_question("8") + stop_line, "", 0,
       {{"q.txt", ""}, {"c.txt", ""}}, {"   ", "c.txt"}, "  q.txt  \n"},
      {"each argument serves once",
       {},
       "connect 8 text \"\"\nclose 8\nconnect 8 text \"\"\nstop\n", name_question("8") + stop_line, "", 0,
       {{"a.txt", ""}, {"q.txt", ""}}, {"a.txt"}, "q.txt\n"},
      {"the question is repeated while the answer is blank",
       {},
       "connect 8 text \"\"\nstop\n", name_question("8") + name_question("8") + name_question("8") + stop_line, "", 0,
       {{"name.txt", ""}}, {}, "\n   \r\nname.txt\r\n"},
      {"an open console line is ended first and stays counted open",
       {},
       "write 6 \" msg\"\nconnect 8 text \"\"\nwrite 6 \" next\"\nstop\n",
       "msg\r\n" + name_question("8") + "\r\nnext\r\n" + stop_line + "\r\n", "", 0, {{"n.txt", ""}}, {}, "n.txt\n"},
      {"a blank argument asks without ending the open line",
       {},
       "write 6 \" msg\"\nconnect 8 text \"\"\nstop\n", "msg" + name_question("8") + "\r\n" + stop_line + "\r\n", "", 0,
       {{"n.txt", ""}}, {" "}, "n.txt\n"},
      {"the end of standard input",
       {},
       "connect 8 text \"\"\nstop\n", name_question("8"), io_report("F6501", "OPEN", "", "end of file encountered"), 1,
       {}},
      {"the end of standard input handed back", {}, "connect -3 stream handback \"\"\nstop\n",
       name_question("-3") + "connect -3: -1\n" + stop_line, "", 0, {}},
      {"an argument gives at most 80 characters, an answer 81",
       {},
       "connect 8 text \"\"\nconnect 9 text \"\"\nstop\n", name_question("9") + stop_line, "", 0,
       {{std::string(75, 'n'), ""}, {std::string(81, 'm'), ""}}, {long_argument, ""},
       std::string(81, 'm') + "ignored\n"},
      {"an answer naming a connected file",
       {},
       "connect 6 text \"CTRL\"\nconnect 8 text \"\"\n", name_question("8"),
       io_report("F6413", "OPEN", "ctrl", "file already connected to another unit"), 1, {}, {}, " ctrl \n"},
  };
  for (const auto& c : cases) check(c);
}

// A stop, a reported failure and a refusal all have to complete the files, including a last line
// begun by a prompt, which stays without a line end: "row" and then the prompt "half" leave "row",
// CR LF, "half".
TEST(StopAndReports, EveryEndClosesTheUnits) {
  // After console output the stop text is surrounded by line ends: one finishes the open line
  // before it, and one more follows the line end that the text already carries. Without console
  // output there is only the text with its own.
  const std::vector<Case> cases = {
      {"the plain stop", {}, "stop\n", stop_line, "", 0, {}},
      {"the stop after an open console line", {}, "write 6 \" message\"\nstop\n",
       "message\r\n" + stop_line + "\r\n", "", 0, {}},
      {"a stop text with its trailing blanks", {}, "stop \"ERROR OPENING SPECTRUM FILE IN READSC  \"\n",
       "ERROR OPENING SPECTRUM FILE IN READSC  \r\n", "", 0, {}},
      {"a stop text after a prompt", {}, "prompt 6 \" Name?\"\nstop \"done\"\n", "Name?\r\ndone\r\n\r\n", "", 0, {}},
      {"a failure report completes the files", {},
       "connect 8 text \"OUT.TXT\"\nwrite 8 \"row\"\nprompt 8 \"half\"\nwrite 6 \" shown\"\nfail 6501 \"T1.TXT\"\n",
       "shown\r\n", io_report("F6501", "READ", "T1.TXT", "end of file encountered"), 1, {{"OUT.TXT", "row\r\nhalf"}}},
      {"a refusal", {}, "connect 8 text \"OUT.TXT\"\nwrite 8 \"row\"\nrefuse \"too many regions\"\n", "",
       "\r\ntoo many regions\r\n", 1, {{"OUT.TXT", "row\r\n"}}},
  };
  for (const auto& c : cases) check(c);
}

// Each failure must end the run with its own report and status. Trapped floating-point errors have
// statuses of their own, 129, 131 and 132; failures inside log and pow end with 1, and the integer
// division with 255.
TEST(StopAndReports, ArithmeticFailures) {
  struct Arith {
    std::string command;
    std::string err;
    int status;
  };
  const auto math = spectra_test::math_report;
  // Two commands reach the pow overflow on purpose: 10 to the 400 is far out of range, while 10 to
  // the 308.5, about 3.2e308, lies just above the largest double, about 1.8e308.
  const std::vector<Arith> cases = {
      {"trap invalid", math("M6101", "floating-point error: invalid"), 129},
      {"trap x87-invalid", math("M6101", "floating-point error: invalid"), 129},
      {"trap convert", math("M6101", "floating-point error: invalid"), 129},
      {"trap divide", math("M6103", "floating-point error: divide by 0"), 131},
      {"trap overflow", math("M6104", "floating-point error: overflow"), 132},
      {"trap x87-overflow", math("M6104", "floating-point error: overflow"), 132},
      {"log -1", math("M6201", "log: DOMAIN error"), 1},
      {"log 0", math("M6202", "log: SING error"), 1},
      {"pow -8 0.5", math("M6201", "pow: DOMAIN error"), 1},
      {"pow 0 -1", math("M6202", "pow: SING error"), 1},
      {"pow 10 400", math("M6203", "pow: OVERFLOW error"), 1},
      {"pow 10 308.5", math("M6203", "pow: OVERFLOW error"), 1},
      {"intdiv", "\r\nrun-time error R6003\r\n- integer divide by 0\r\n", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    // What was written before the failure reaches its file, and the open
    // console line is ended.
    RunResult r = run(dir, "connect 8 text \"OUT.TXT\"\nwrite 8 \"before\"\nwrite 6 \" line\"\n" + c.command + "\nstop\n");
    // The stop line is missing because the failing command ends the run before the script reaches
    // its stop.
    EXPECT_EQ(r.out, "line\r\n");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(dir.read("OUT.TXT"), "before\r\n");
  }
}

// Arithmetic that must not end the run. An underflow passes as zero, so 2 to the -20000 prints 0,
// and a negative base is fine with a whole exponent: -2 to the 3 is -8, where -8 to the 0.5 is a
// domain error.
TEST(StopAndReports, QuietArithmetic) {
  TempDir dir;
  RunResult r = run(dir, "trap underflow\nlog 1\nlog 0.5\npow 2 10\npow 2 -20000\npow -2 3\nstop\n");
  EXPECT_EQ(r.out, "trap underflow: passed (zero)\nlog 1: 0\nlog 0.5: -0.6931471806\npow 2: 1024\npow 2: 0\n"
                   "pow -2: -8\n" + stop_line);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(StopAndReports, StackOverflowClosesNothing) {
  TempDir dir;
  RunResult r = run(dir, "connect 8 text \"OUT.TXT\"\nwrite 8 \"pending\"\nwrite 6 \" line\"\nrecurse\n");
  // Unlike the arithmetic failures, this end does not even finish the open console line. The word
  // itself is there, so console text goes out at once while file output waits in a buffer.
  EXPECT_EQ(r.out, "line");
  EXPECT_EQ(r.err, "\r\nrun-time error R6000\r\n- stack overflow\r\n");
  EXPECT_EQ(r.status, 255);
  // The file was created, but its pending output was never written.
  EXPECT_EQ(dir.read("OUT.TXT"), "");
}

TEST(StopAndReports, OtherFaultsAreNotOurs) {
  TempDir dir;
  RunResult r = run(dir, "write 6 \" line\"\nsegv\n");
  EXPECT_EQ(r.err, "");
  // A process killed by a signal is given as 1000 plus the signal number, out of reach of any exit
  // status, which is at most 255. The runtime must therefore leave this fault to the system and
  // write no report.
  EXPECT_EQ(r.status, 1000 + SIGSEGV);
}

TEST(StopAndReports, NoFloatingPointSupport) {
  TempDir dir;
  RunResult r = run(dir, "system nofpu\nconnect 8 text \"OUT.TXT\"\nstop\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "\r\nrun-time error R6002\r\n- floating-point support not loaded\r\n");
  EXPECT_EQ(r.status, 255);
  // The check for floating-point support comes before the script's first connection, so the file
  // is never created.
  EXPECT_FALSE(dir.exists("OUT.TXT"));
}

// Standard output is a pipe whose reader has gone: the write fails and is
// reported, rather than killing the process.
TEST(StopAndReports, BrokenStandardOutput) {
  TempDir dir;
  dir.write("scenario", "write 6 \" line\"\nstop\n");
  // The pipes are set up by hand because the test needs an output that nobody reads. The reading
  // end of out is closed before the fork; if the child inherited it, the pipe would still have a
  // reader and the write would succeed.
  int out[2], err[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  ::close(out[0]);
  pid_t pid = ::fork();
  // SIGPIPE goes back to its default here because an ignored signal stays ignored across exec.
  // With the default in place, the driver survives the write only if the runtime itself deals with
  // the signal.
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, 0);
    // The script is named relative to the folder, so the change of directory has to work. A
    // failure here or in the exec gives 127, which the check for status 1 catches, and _exit keeps
    // the child from running the test program's own cleanup.
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::execl(RUNTIME_DRIVER_PATH, RUNTIME_DRIVER_PATH, "scenario", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The parent has closed its copies of the writing ends by now; with err[1] still open, the loop
  // would never see the end of the data. Reading to the end before waiting also keeps the child
  // from blocking on a full pipe.
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(err[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  ::close(err[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  // This fails if the signal killed the driver, which is the very outcome the test rules out.
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(got, io_report("F6421", "WRITE", "CON", "write refused"));
}

// On a terminal an open line is ended before a read, so "hello" gets its line end, but a prompt
// stays open for the answer to follow it. The Enter of the answer ends that line, so "after" needs
// no line end in front. The typed characters are not part of the captured output.
TEST(Keyboard, LineEndsAroundTypedAnswers) {
  TempDir dir;
  RunResult r = run_typed(dir,
                          "write 6 \" hello\"\nread 5\nprompt 6 \" Name? \"\nread 5\nwrite 6 \" after\"\nstop\n",
                          {"abc", "def"});
  EXPECT_EQ(r.out, "hello\r\nread 5: [abc]\nName? read 5: [def]\nafter\r\n" + stop_line + "\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Typed lines follow stricter rules than piped ones: at most 130 characters, and a Ctrl-Z at the
// end of a line makes the whole line the end of data, so "abc" is lost. Neither stops later reads:
// the overlong line is consumed completely, and the next read gets the next line.
TEST(Keyboard, TypedLineRules) {
  struct Typed {
    const char* what;
    std::vector<std::string> lines;
    std::string script;
    std::string out;
    std::string err;
    int status;
  };
  const std::vector<Typed> cases = {
      {"130 characters fit, 131 fail with 6407 and are consumed",
       {std::string(130, 'k'), std::string(131, 'l'), "next"},
       "read 5\nread 5 handback\nread 5\nstop\n",
       "read 5: [" + std::string(130, 'k') + "]\nread 5: 6407\nread 5: [next]\n" + stop_line, "", 0},
      {"a line ending in Ctrl-Z is the end of data",
       {"abc\x1a", "more", "\x04"},
       "read 5 handback\nread 5\nread 5 handback\nstop\n", "read 5: 6501\nread 5: [more]\nread 5: 6501\n" + stop_line,
       "", 0},
      {"Ctrl-D ends the input", {"\x04"}, "read 0\n", "", io_report("F6501", "READ", "CON", "end of file encountered"),
       1},
      {"a long line reported", {std::string(200, 'z')}, "read 5\n", "",
       io_report("F6407", "READ", "CON", "console line longer than 130 characters"), 1},
      {"the blank-name question on the terminal",
       {"", "typed.txt"},
       "connect 8 text \"\"\nwrite 8 \"x\"\nstop\n", name_question("8") + name_question("8") + stop_line, "", 0},
  };
  // Each entry gets its own folder and its own terminal, so lines one script leaves unread can't
  // reach the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunResult r = run_typed(dir, c.script, c.lines);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// Neither keyboard rule holds for a pipe. The 200 characters pass although a typed line ends at
// 130, and the Ctrl-Z after "ab" is kept as data because a line end follows it. Only the last
// Ctrl-Z, with nothing behind it, is the end of data.
TEST(Keyboard, PipedInputIsReadLikeAFile) {
  TempDir dir;
  const std::string long_line(200, 'p');
  RunResult r = run(dir, "write 6 \" open\"\nread 5\nread 5\nread 5 handback\nstop\n", {},
                    long_line + "\r\nab\x1a\r\n\x1a");
  // No line end before the reads: standard output is no terminal.
  EXPECT_EQ(r.out, "openread 5: [" + long_line + "]\nread 5: [ab\x1a]\nread 5: 6501\n\r\n" + stop_line + "\r\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
