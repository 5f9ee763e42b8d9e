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
  EXPECT_EQ(io_failure_report(6501, Operation::Read, "T1.TXT"),
            "\r\nrun-time error F6501: READ(T1.TXT)\r\n- end of file encountered\r\n");
  EXPECT_EQ(io_failure_report(6413, Operation::Open, "a b"),
            "\r\nrun-time error F6413: OPEN(a b)\r\n- file already connected to another unit\r\n");
  EXPECT_EQ(io_failure_report(6422, Operation::Close, "T"), "\r\nrun-time error F6422: CLOSE(T)\r\n- disk full\r\n");
  EXPECT_EQ(io_failure_report(6421, Operation::Write, "CON"),
            "\r\nrun-time error F6421: WRITE(CON)\r\n- write refused\r\n");
  EXPECT_EQ(io_failure_report(6414, Operation::Inquire, "x"),
            "\r\nrun-time error F6414: INQUIRE(x)\r\n- access denied\r\n");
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
  EXPECT_EQ(fp_exception_status(FpException::Invalid), 129);
  EXPECT_EQ(fp_exception_status(FpException::DivideByZero), 131);
  EXPECT_EQ(fp_exception_status(FpException::Overflow), 132);

  EXPECT_EQ(math_error_report(MathFunction::Log, MathError::Domain),
            "\r\nrun-time error M6201: MATH\r\n- log: DOMAIN error\r\n");
  EXPECT_EQ(math_error_report(MathFunction::Log, MathError::Singularity),
            "\r\nrun-time error M6202: MATH\r\n- log: SING error\r\n");
  EXPECT_EQ(math_error_report(MathFunction::Pow, MathError::Overflow),
            "\r\nrun-time error M6203: MATH\r\n- pow: OVERFLOW error\r\n");
  EXPECT_EQ(math_error_report(MathFunction::Pow, MathError::TotalLoss),
            "\r\nrun-time error M6205: MATH\r\n- pow: TLOSS error\r\n");

  EXPECT_EQ(integer_divide_report(), "\r\nrun-time error R6003\r\n- integer divide by 0\r\n");
  EXPECT_EQ(stack_overflow_report(), "\r\nrun-time error R6000\r\n- stack overflow\r\n");
  EXPECT_EQ(no_floating_point_report(), "\r\nrun-time error R6002\r\n- floating-point support not loaded\r\n");
}

TEST(ErrorNumbers, EveryNumberHasATextOfItsOwn) {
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
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << n;
    EXPECT_TRUE(texts.insert(text).second) << n << " shares its text";
  }
  EXPECT_EQ(error_text(0), "");
}

TEST(ErrorNumbers, RefusedOpensAndWrites) {
  struct Case {
    int errno_value;
    int number;
  };
  const std::vector<Case> opens = {
      {EACCES, 6414}, {EPERM, 6414},        {EROFS, 6414},  {EISDIR, 6414},  {EEXIST, 6415},
      {ENOENT, 6416}, {ENOTDIR, 6416},      {ENXIO, 6416},  {ENODEV, 6416},  {ENAMETOOLONG, 6416},
      {EMFILE, 6417}, {ENFILE, 6417},       {EINVAL, 6412}, {EIO, 6412},     {EBUSY, 6412},
  };
  for (const auto& c : opens) EXPECT_EQ(open_error_number(c.errno_value), c.number) << c.errno_value;
  EXPECT_EQ(write_error_number(ENOSPC), 6422);
  EXPECT_EQ(write_error_number(EDQUOT), 6422);
  EXPECT_EQ(write_error_number(EACCES), 6421);
  EXPECT_EQ(write_error_number(EBADF), 6421);
  EXPECT_EQ(write_error_number(EPIPE), 6421);
  EXPECT_EQ(write_error_number(EIO), 6421);
}

}  // namespace
}  // namespace spectrum
