/*
 * Pins the exact text a user sees when a run ends in an error, and the numbers that lead to it.
 * The expected strings are compared byte for byte, so a change to a number, a line end or a
 * wording in the report functions shows up here. Reports are first checked from given numbers and
 * error kinds, then the texts behind the numbers are checked for being present and distinct. The
 * last test joins both halves, taking errno values through the mapping to a number and on to the
 * finished report.
 */
#include "spectrum/reports.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "spectrum/error_numbers.h"

namespace spectrum {
namespace {

TEST(Reports, IoFailureFrame) {
  // The frame opens with CR LF, so the report starts on a fresh line wherever the cursor was. The
  // number and its text come from the first argument, the word before the parenthesis from the
  // operation, and the name is printed as given, inner blanks included.
  EXPECT_EQ(io_failure_report(6501, Operation::Read, "T1.TXT"),
            "\r\nrun-time error F6501: READ(T1.TXT)\r\n- end of file encountered\r\n");
  EXPECT_EQ(io_failure_report(6413, Operation::Open, "a b"),
            "\r\nrun-time error F6413: OPEN(a b)\r\n- file already connected to another unit\r\n");
  EXPECT_EQ(io_failure_report(6422, Operation::Close, "T"), "\r\nrun-time error F6422: CLOSE(T)\r\n- disk full\r\n");
  EXPECT_EQ(io_failure_report(6421, Operation::Write, "CON"),
            "\r\nrun-time error F6421: WRITE(CON)\r\n- write refused\r\n");
  EXPECT_EQ(io_failure_report(6414, Operation::Inquire, "x"),
            "\r\nrun-time error F6414: INQUIRE(x)\r\n- access denied\r\n");
  // An empty name still leaves its parentheses. The text follows the number alone: 6501 reads as
  // end of file even with an open.
  EXPECT_EQ(io_failure_report(6501, Operation::Open, ""),
            "\r\nrun-time error F6501: OPEN()\r\n- end of file encountered\r\n");
  // A number without a text of its own: only the line end after the frame.
  EXPECT_EQ(io_failure_report(6999, Operation::Read, "x"), "\r\nrun-time error F6999: READ(x)\r\n\r\n");
}

TEST(Reports, ArithmeticAndFatalFrames) {
  EXPECT_EQ(fp_exception_report(FpException::Invalid),
            "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n");
  EXPECT_EQ(fp_exception_report(FpException::DivideByZero),
            "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by 0\r\n");
  EXPECT_EQ(fp_exception_report(FpException::Overflow),
            "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n");
  // The status is 128 plus the last digit of the reported number: 6101 gives 129, 6103 gives 131
  // and 6104 gives 132.
  EXPECT_EQ(fp_exception_status(FpException::Invalid), 129);
  EXPECT_EQ(fp_exception_status(FpException::DivideByZero), 131);
  EXPECT_EQ(fp_exception_status(FpException::Overflow), 132);

  // The number follows the kind of error, and the function only supplies the name in the second
  // line: log gives 6201 or 6202 depending on the kind.
  EXPECT_EQ(math_error_report(MathFunction::Log, MathError::Domain),
            "\r\nrun-time error M6201: MATH\r\n- log: DOMAIN error\r\n");
  EXPECT_EQ(math_error_report(MathFunction::Log, MathError::Singularity),
            "\r\nrun-time error M6202: MATH\r\n- log: SING error\r\n");
  EXPECT_EQ(math_error_report(MathFunction::Pow, MathError::Overflow),
            "\r\nrun-time error M6203: MATH\r\n- pow: OVERFLOW error\r\n");
  EXPECT_EQ(math_error_report(MathFunction::Pow, MathError::TotalLoss),
            "\r\nrun-time error M6205: MATH\r\n- pow: TLOSS error\r\n");

  // These reports have neither an operation nor a MATH label, so the first line ends straight
  // after the number.
  EXPECT_EQ(integer_divide_report(), "\r\nrun-time error R6003\r\n- integer divide by 0\r\n");
  EXPECT_EQ(stack_overflow_report(), "\r\nrun-time error R6000\r\n- stack overflow\r\n");
  EXPECT_EQ(no_floating_point_report(), "\r\nrun-time error R6002\r\n- floating-point support not loaded\r\n");
}

TEST(ErrorNumbers, EveryNumberHasATextOfItsOwn) {
  // The list is kept by hand: a number added to err is checked for a text of its own only once it
  // is entered here.
  const std::vector<int> numbers = {
      err::integer_overflow,   err::integer_bad_digit,   err::real_two_points,    err::real_bad_form,
      err::real_out_of_range,  err::reconnect_other_kind, err::integer_bad_base,  err::console_line_too_long,
      err::open_invalid,       err::file_on_other_unit,  err::access_denied,      err::file_exists,
      err::file_not_found,     err::too_many_open_files, err::no_free_slot,       err::write_refused,
      err::disk_full,          err::read_failed,         err::end_of_data,        err::bad_repeat_count,
      err::second_repeat_count, err::quoted_for_number,  err::unquoted_for_text,  err::internal_overflow,
      err::free_field_too_wide,
  };
  std::set<std::string> texts;
  for (int n : numbers) {
    std::string text(error_text(n));
    EXPECT_FALSE(text.empty()) << n;
    // The frame supplies the line ends itself, so one inside a text would split the report's
    // second line.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << n;
    // insert reports false in second when the text is already in the set, which is how two numbers
    // with the same wording are caught.
    EXPECT_TRUE(texts.insert(text).second) << n << " shares its text";
  }
  // Zero stands for success in the calls that return these numbers, so it has no text.
  EXPECT_EQ(error_text(0), "");
}

// What a user is told when the file system refuses an open or a write: each
// reason the file system can give, and the report that ends the run for it.
TEST(ErrorNumbers, RefusalsAsTheUserIsToldThem) {
  struct Case {
    const char* what;
    Operation operation;
    std::vector<int> reasons;  // errno values
    std::string report;
  };
  // The same reason can lead to different numbers: EACCES is 6414 for an open but 6421 for a
  // write, and EIO is 6412 or 6421.
  const std::vector<Case> cases = {
      {"an open that may not be made", Operation::Open, {EACCES, EPERM, EROFS, EISDIR},
       "\r\nrun-time error F6414: OPEN(x)\r\n- access denied\r\n"},
      {"a file that appeared before its creation", Operation::Open, {EEXIST},
       "\r\nrun-time error F6415: OPEN(x)\r\n- file already exists\r\n"},
      {"no such file or path", Operation::Open, {ENOENT, ENOTDIR, ENXIO, ENODEV, ENAMETOOLONG},
       "\r\nrun-time error F6416: OPEN(x)\r\n- file or path not found\r\n"},
      {"too many open files", Operation::Open, {EMFILE, ENFILE},
       "\r\nrun-time error F6417: OPEN(x)\r\n- too many open files\r\n"},
      {"any other refused open", Operation::Open, {EINVAL, EIO, EBUSY},
       "\r\nrun-time error F6412: OPEN(x)\r\n- invalid file request\r\n"},
      {"a full disk or quota", Operation::Write, {ENOSPC, EDQUOT},
       "\r\nrun-time error F6422: WRITE(x)\r\n- disk full\r\n"},
      {"any other refused write", Operation::Write, {EACCES, EBADF, EPIPE, EIO},
       "\r\nrun-time error F6421: WRITE(x)\r\n- write refused\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int reason : c.reasons) {
      // Everything but Open takes the write mapping, so a row with another operation, such as
      // Read, would need a branch of its own here.
      const int number = c.operation == Operation::Open ? open_error_number(reason) : write_error_number(reason);
      EXPECT_EQ(io_failure_report(number, c.operation, "x"), c.report) << "errno " << reason;
    }
  }
}

}  // namespace
}  // namespace spectrum
