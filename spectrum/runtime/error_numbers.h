#pragma once
// Error numbers of I/O operations (shown as F and four digits in a failure
// report, or handed back to a caller that asks for it).

#include <string_view>

namespace spectrum {

namespace err {
inline constexpr int integer_overflow = 6100;
inline constexpr int integer_bad_digit = 6101;
inline constexpr int real_two_points = 6102;
inline constexpr int real_bad_form = 6103;
inline constexpr int real_out_of_range = 6104;
inline constexpr int reconnect_other_kind = 6209;
inline constexpr int integer_bad_base = 6303;
inline constexpr int console_line_too_long = 6407;
inline constexpr int open_invalid = 6412;
inline constexpr int file_on_other_unit = 6413;
inline constexpr int access_denied = 6414;
inline constexpr int file_exists = 6415;
inline constexpr int file_not_found = 6416;
inline constexpr int too_many_open_files = 6417;
inline constexpr int no_free_slot = 6418;
inline constexpr int write_refused = 6421;
inline constexpr int disk_full = 6422;
inline constexpr int read_failed = 6500;
inline constexpr int end_of_data = 6501;
inline constexpr int bad_repeat_count = 6502;
inline constexpr int second_repeat_count = 6503;
inline constexpr int quoted_for_number = 6504;
inline constexpr int unquoted_for_text = 6505;
inline constexpr int internal_overflow = 6600;
inline constexpr int free_field_too_wide = 6602;
}  // namespace err

// Status handed back for end of data to a caller that asked for the hand-back.
inline constexpr int end_of_data_status = -1;

// The short text of an error number, shown after "- " in the failure report
// (empty for a number that has none).
std::string_view error_text(int number);

// The error number of a refused open (or existence test), from the system's
// errno value.
int open_error_number(int errno_value);
// The error number of a failed write (or of the cut before it).
int write_error_number(int errno_value);

}  // namespace spectrum
