/*
 * Turns error numbers into the words of a failure report, and the system's errno values into those
 * numbers. The functions are plain lookups without state: an errno from an open or a write goes
 * through one of the two mapping functions, and the number it yields can then be given to
 * error_text. Both mappings end in a fallback, so an errno value that is not listed still gets a
 * number with a text.
 */
#include "spectrum/runtime/error_numbers.h"

#include <cerrno>

namespace spectrum {

// The views refer to string literals, so they stay valid for the whole run and need no copy.
std::string_view error_text(int number) {
  switch (number) {
    case err::integer_overflow: return "integer overflow";
    case err::integer_bad_digit: return "invalid integer";
    case err::real_two_points: return "invalid real: misplaced decimal point";
    case err::real_bad_form: return "invalid real";
    case err::real_out_of_range: return "real value out of range";
    case err::reconnect_other_kind: return "file already connected with another kind";
    case err::integer_bad_base: return "invalid integer base";
    case err::console_line_too_long: return "console line longer than 130 characters";
    case err::open_invalid: return "invalid file request";
    case err::file_on_other_unit: return "file already connected to another unit";
    case err::access_denied: return "access denied";
    case err::file_exists: return "file already exists";
    case err::file_not_found: return "file or path not found";
    case err::too_many_open_files: return "too many open files";
    case err::no_free_slot: return "too many units connected";
    case err::write_refused: return "write refused";
    case err::disk_full: return "disk full";
    case err::read_failed: return "read refused";
    case err::end_of_data: return "end of file encountered";
    case err::bad_repeat_count: return "invalid repeat count";
    case err::second_repeat_count: return "second repeat count";
    case err::quoted_for_number: return "text value read into a number";
    case err::unquoted_for_text: return "text value without apostrophes";
    case err::internal_overflow: return "internal record overflow";
    case err::free_field_too_wide: return "free-form field too wide";
    default: return "";
  }
}

int open_error_number(int errno_value) {
  switch (errno_value) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return err::access_denied;
    case EEXIST:
      return err::file_exists;
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case ENAMETOOLONG:
    case ELOOP:
      return err::file_not_found;
    case EMFILE:
    case ENFILE:
      return err::too_many_open_files;
    default:
      // EINVAL lands here, for instance, which System::open returns for a name holding a NUL byte:
      // the result is 6412.
      return err::open_invalid;
  }
}

// A used-up quota (EDQUOT) and a file at its size limit (EFBIG) count as a full disk, 6422; EIO,
// for example, gives 6421.
int write_error_number(int errno_value) {
  return (errno_value == ENOSPC || errno_value == EDQUOT || errno_value == EFBIG) ? err::disk_full
                                                                                   : err::write_refused;
}

}  // namespace spectrum
