#pragma once
// File names as units are connected to them: the treatment of the declared
// text, device names, and the rule that one file is connected to one unit.

#include <cstddef>
#include <string>
#include <string_view>

namespace spectrum::names {

// A connected name holds at most this many characters of the declared text.
inline constexpr std::size_t max_name_length = 81;
// A command-line argument serves as a name with at most this many characters.
inline constexpr std::size_t max_argument_length = 80;

// The first `limit` characters of the text (all of it without a limit)
// without leading and trailing blanks (the space character only; a tab is
// part of the name).
std::string trim_blanks(std::string_view text, std::size_t limit = std::string_view::npos);

// Letters compared without regard to case (ASCII), everything else exactly.
bool equal_ci(std::string_view a, std::string_view b);

// The text after the last ":", "\" or "/".
std::string_view last_component(std::string_view name);

enum class Device {
  None,     // a file
  Console,  // CON, USER: standard input and output
  Error,    // ERR: standard error
  Printer,  // PRN, LPT1: the standard printer
  Lpt2,
  Lpt3,
  Lpt4,
  Null,     // NUL
  Serial,   // AUX, COM1, LINE: the first serial port
};

struct DeviceName {
  Device device = Device::None;
  std::string name;  // the name cut before its last point ("COM1" for the serial port)
};

// "USER" (any case) is the console's other name.
std::string replace_user(std::string name);

// The device that a treated name denotes: the part before its last point
// (the whole name without a point) is one of the device names, in any case.
// For a file the name comes back unchanged with Device::None.
DeviceName device_of(std::string_view name);

// Whether the part before the last point is a device name (the existence test).
bool is_device_name(std::string_view name);

// Where a device other than the console and standard error lives on this
// system; empty for those two and for files.
std::string_view device_path(Device device);

// Whether two names denote the same file: their last path components are
// equal without regard to case and so are their complete paths (or, where
// one of them has no complete path, the names themselves).
bool same_file(std::string_view name, std::string_view full_path, std::string_view other_name,
               std::string_view other_full_path);

}  // namespace spectrum::names
