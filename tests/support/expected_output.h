#pragma once
// The texts that the programs write, as the tests expect them byte for byte:
// text lines, the stop line, the reduced table's header lines, the blank-name
// question and the frames of the reports with which a run ends.

#include <string>
#include <vector>

namespace spectra_test {

// Lines joined with CR LF, the last one included.
inline std::string lines(const std::vector<std::string>& ls) {
  std::string out;
  for (const auto& l : ls) out += l + "\r\n";
  return out;
}

// The plain stop, on standard output.
inline const std::string stop_line = "Stop - Program terminated.\r\n";

// The header lines of a reduced table (without their line end): modes "k"
// and "e", and mode "n".
inline const std::string header_ke =
    " cm-1  xe ye   0    1    2    3    4    5    6    7    8    9   10   11   12   13   14   15   16";
inline const std::string header_n =
    " cm-1    xe    0     1     2     3     4     5     6     7     8     9    10    11    12    13   "
    " 14    15    16";

// The question for a blank file name of the given unit, on standard output.
inline std::string name_question(const std::string& unit) {
  return "File name missing or blank - please enter file name\r\nUNIT " + unit + "? ";
}

// The report of a failed I/O operation, on standard error:
// io_report("F6501", "READ", "T1.TXT", "end of file encountered").
inline std::string io_report(const std::string& code, const std::string& operation, const std::string& name,
                             const std::string& text) {
  return "\r\nrun-time error " + code + ": " + operation + "(" + name + ")\r\n- " + text + "\r\n";
}

// The report of a trapped exception or a failed mathematical function:
// math_report("M6201", "log: DOMAIN error").
inline std::string math_report(const std::string& code, const std::string& text) {
  return "\r\nrun-time error " + code + ": MATH\r\n- " + text + "\r\n";
}
inline const std::string fp_invalid_report = math_report("M6101", "floating-point error: invalid");
inline const std::string fp_divide_report = math_report("M6103", "floating-point error: divide by 0");
inline const std::string fp_overflow_report = math_report("M6104", "floating-point error: overflow");

// A job that a program refuses: its reason between line ends, on standard error.
inline std::string refusal_report(const std::string& reason) { return "\r\n" + reason + "\r\n"; }

}  // namespace spectra_test
