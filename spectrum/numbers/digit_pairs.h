#pragma once
// The two decimal digits of every number from 0 to 99, one pair after the
// other: the one digit table of the integer editing and the decimal form,
// which both place two digits at a time.

namespace spectrum::detail {

inline constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace spectrum::detail
