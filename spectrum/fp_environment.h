#pragma once
// Floating-point settings of the run: invalid operations, divisions by zero
// and overflows trap and end the run with their report; denormals, underflow
// and inexact results pass silently; intermediates carry a 64-bit mantissa,
// rounded to nearest. The natural logarithm and the real power are the only
// mathematical functions the programs call; their errors have reports of
// their own.

#include "spectrum/extended.h"

namespace spectrum::fp {

// Makes the settings and installs the trap handlers (done once at start by
// the Runtime, which reports through them).
void install();
// Puts back the settings and handlers that install() found (when a Runtime
// that lived inside a larger process, a test, goes away).
void restore();
// Masks every exception, clears the flags and empties the x87 register
// stack (a jump out of the middle of a computation can leave values on it),
// so that nothing done afterwards can trap.
void quiet();

// ln(x) in extended precision; x < 0 ends the run with "log: DOMAIN error",
// x = 0 with "log: SING error".
ext log(ext x);
// x to the real power y in extended precision; an argument outside the
// domain, a singularity, a result beyond the double range or a total loss of
// precision ends the run with the "pow" report.
ext pow(ext x, ext y);

}  // namespace spectrum::fp
