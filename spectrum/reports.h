#pragma once
// The texts of the reports with which a run ends, byte for byte.

#include <string>
#include <string_view>

#include "spectrum/io_kinds.h"

namespace spectrum {

// CR LF, "run-time error F6501: READ(T1.TXT)" CR LF, "- " text CR LF.
std::string io_failure_report(int error, Operation operation, std::string_view name);

enum class FpException { Invalid = 1, DivideByZero = 3, Overflow = 4 };
// CR LF, "run-time error M6101: MATH" CR LF, "- floating-point error: invalid" CR LF.
std::string fp_exception_report(FpException kind);
int fp_exception_status(FpException kind);  // 128 + n

enum class MathFunction { Log, Pow };
enum class MathError { Domain = 1, Singularity = 2, Overflow = 3, TotalLoss = 5 };
// CR LF, "run-time error M6201: MATH" CR LF, "- log: DOMAIN error" CR LF.
std::string math_error_report(MathFunction function, MathError error);

// CR LF, "run-time error R6003" CR LF, "- integer divide by 0" CR LF (and R6000, R6002).
std::string integer_divide_report();
std::string stack_overflow_report();
std::string no_floating_point_report();

}  // namespace spectrum
