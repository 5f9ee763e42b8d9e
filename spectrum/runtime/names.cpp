/*
 * Recognises device names among file names and decides whether two names mean one file. A name
 * loses what follows its last point, the remaining stem is looked up in a fixed table without
 * regard to case, and the device found can be turned into a system path. The functions share no
 * changing state, and those that return views of a name hand back parts of the caller's own text,
 * which must outlive them.
 */
#include "spectrum/runtime/names.h"

#include <array>

namespace spectrum::names {
namespace {

// Folds ASCII letters alone, whatever the locale; bytes above 127 compare as they are.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct DeviceEntry {
  std::string_view name;
  Device device;
};

// Names here must have three or four characters: lookup rejects other lengths before it searches.
constexpr std::array<DeviceEntry, 12> device_table{{
    {"CON", Device::Console},
    {"USER", Device::Console},
    {"PRN", Device::Printer},
    {"COM1", Device::Serial},
    {"LPT1", Device::Printer},
    {"LPT2", Device::Lpt2},
    {"LPT3", Device::Lpt3},
    {"LPT4", Device::Lpt4},
    {"NUL", Device::Null},
    {"AUX", Device::Serial},
    {"ERR", Device::Error},
    {"LINE", Device::Serial},
}};

// "CON.TXT" gives "CON" and "A.B.C" gives "A.B".
std::string_view before_last_point(std::string_view name) {
  std::size_t point = name.rfind('.');
  return point == std::string_view::npos ? name : name.substr(0, point);
}

Device lookup(std::string_view stem) {
  if (stem.size() != 3 && stem.size() != 4) return Device::None;
  for (const auto& entry : device_table) {
    if (equal_ci(stem, entry.name)) return entry.device;
  }
  return Device::None;
}

}  // namespace

// The limit counts leading blanks too: with limit 5, "  ABCDE" is cut to "  ABC" and gives "ABC".
std::string trim_blanks(std::string_view text, std::size_t limit) {
  text = text.substr(0, limit);
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool equal_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view last_component(std::string_view name) {
  std::size_t sep = name.find_last_of(":\\/");
  return sep == std::string_view::npos ? name : name.substr(sep + 1);
}

// The whole name must match: "USER.TXT" stays as it is, though device_of takes it for the console.
std::string replace_user(std::string name) {
  if (equal_ci(name, "USER")) return "CON";
  return name;
}

// The stem keeps the caller's case, "prn.txt" giving "prn", while every serial name becomes
// "COM1".
DeviceName device_of(std::string_view name) {
  std::string_view stem = before_last_point(name);
  Device device = lookup(stem);
  if (device == Device::None) return {Device::None, std::string(name)};
  if (device == Device::Serial) return {device, "COM1"};
  return {device, std::string(stem)};
}

bool is_device_name(std::string_view name) { return lookup(before_last_point(name)) != Device::None; }

std::string_view device_path(Device device) {
  switch (device) {
    case Device::Printer: return "/dev/lp0";
    case Device::Lpt2: return "/dev/lp1";
    case Device::Lpt3: return "/dev/lp2";
    case Device::Lpt4: return "/dev/lp3";
    case Device::Null: return "/dev/null";
    case Device::Serial: return "/dev/ttyS0";
    case Device::None:
    case Device::Console:
    case Device::Error:
      break;
  }
  return {};
}

// Differing last components settle the answer at once. If either full path is empty, the names as
// given are compared instead.
bool same_file(std::string_view name, std::string_view full_path, std::string_view other_name,
               std::string_view other_full_path) {
  if (!equal_ci(last_component(name), last_component(other_name))) return false;
  if (full_path.empty() || other_full_path.empty()) return equal_ci(name, other_name);
  return equal_ci(full_path, other_full_path);
}

}  // namespace spectrum::names
