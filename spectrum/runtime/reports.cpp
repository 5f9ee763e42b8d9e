/*
 * Builds the text of run-time failure reports and returns it as strings, printing nothing. Each
 * report function chooses a code, the rest of the first line and a message, and frame lays them
 * out in one common shape. No state is kept between calls, so the order of calls does not matter.
 */
#include "spectrum/runtime/reports.h"

#include <cstdio>

#include "spectrum/runtime/error_numbers.h"

namespace spectrum {
namespace {

constexpr std::string_view crlf = "\r\n";

std::string_view operation_name(Operation operation) {
  switch (operation) {
    case Operation::Open: return ": OPEN(";
    case Operation::Close: return ": CLOSE(";
    case Operation::Read: return ": READ(";
    case Operation::Write: return ": WRITE(";
    case Operation::Inquire: return ": INQUIRE(";
  }
  // Reached only when the value matches no enumerator; such a value is reported as an OPEN.
  return ": OPEN(";
}

// "run-time error " and the code, then the rest of the first line.
std::string frame(std::string_view code, std::string_view rest_of_first_line, std::string_view text) {
  std::string out;
  out += crlf;
  out += "run-time error ";
  out += code;
  out += rest_of_first_line;
  out += crlf;
  // An empty text drops the "- " line, but the closing CR LF still follows, so the report then
  // ends in an empty line.
  if (!text.empty()) {
    out += "- ";
    out += text;
  }
  out += crlf;
  return out;
}

}  // namespace

std::string io_failure_report(int error, Operation operation, std::string_view name) {
  // Error numbers are four digits; anything else still shows as a number.
  char code[16];
  // 6501 becomes F6501, and a shorter number is padded with zeros: 29 gives F0029.
  std::snprintf(code, sizeof code, "F%04d", error);
  std::string first(operation_name(operation));
  first += name;
  first += ')';
  return frame(code, first, error_text(error));
}

std::string fp_exception_report(FpException kind) {
  switch (kind) {
    case FpException::Invalid: return frame("M6101", ": MATH", "floating-point error: invalid");
    case FpException::DivideByZero: return frame("M6103", ": MATH", "floating-point error: divide by 0");
    case FpException::Overflow: return frame("M6104", ": MATH", "floating-point error: overflow");
  }
  return frame("M6101", ": MATH", "floating-point error: invalid");
}

int fp_exception_status(FpException kind) { return 128 + static_cast<int>(kind); }

std::string math_error_report(MathFunction function, MathError error) {
  std::string code = "M620";
  // The enumerator's value becomes the last digit of the code, so it must stay within 0 to 9: a
  // value of 1 gives M6201.
  code += static_cast<char>('0' + static_cast<int>(error));
  std::string text = function == MathFunction::Log ? "log" : "pow";
  switch (error) {
    case MathError::Domain: text += ": DOMAIN error"; break;
    case MathError::Singularity: text += ": SING error"; break;
    case MathError::Overflow: text += ": OVERFLOW error"; break;
    case MathError::TotalLoss: text += ": TLOSS error"; break;
  }
  return frame(code, ": MATH", text);
}

std::string integer_divide_report() { return frame("R6003", "", "integer divide by 0"); }
std::string stack_overflow_report() { return frame("R6000", "", "stack overflow"); }
std::string no_floating_point_report() { return frame("R6002", "", "floating-point support not loaded"); }

}  // namespace spectrum
