/*
 * Checks the rules that turn a declared file name into something to open: trimming, comparing
 * without case, taking the last path component, and recognising device names and their paths. The
 * functions are tested separately with plain strings, and no file or device is opened. The last
 * test covers when two names count as the same file, which depends on both the names and their
 * complete paths.
 */
#include "spectrum/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spectrum::names {
namespace {

// The cut at the limit comes before the trimming. With 80 blanks before "ab", a limit of 81 keeps
// one letter and gives "a", while a limit of 80 keeps only blanks and gives an empty name. Blanks
// inside the name stay, and a tab also shields the blanks that lie inside it.
TEST(NameTreatment, BlanksAroundTheNameAreRemovedTabsStay) {
  struct Case {
    std::string declared;
    std::size_t limit;
    std::string treated;
  };
  const std::vector<Case> cases = {
      {"T1.TXT      ", 81, "T1.TXT"},
      {"   T1.TXT", 81, "T1.TXT"},
      {"  a b  ", 81, "a b"},
      {"\tT1.TXT \t ", 81, "\tT1.TXT \t"},
      {"            ", 81, ""},
      {"", 81, ""},
      // Only the first characters of the declared text count.
      {std::string(81, 'x') + "yz", 81, std::string(81, 'x')},
      {std::string(79, ' ') + "ab", 81, "ab"},
      {std::string(80, ' ') + "ab", 81, "a"},
      {std::string(80, ' ') + "ab", 80, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_blanks(c.declared, c.limit), c.treated) << '"' << c.declared << '"';
  }
  // Without a limit the whole text counts.
  EXPECT_EQ(trim_blanks("  " + std::string(100, 'x') + " y  "), std::string(100, 'x') + " y");
  EXPECT_EQ(trim_blanks("    "), "");
}

TEST(NameTreatment, LettersCompareWithoutCase) {
  EXPECT_TRUE(equal_ci("Reducer.ASC", "reducer.asc"));
  EXPECT_TRUE(equal_ci("", ""));
  // A trailing blank counts as a difference, so names have to be trimmed before they are compared.
  EXPECT_FALSE(equal_ci("a.txt", "a.txt "));
  EXPECT_FALSE(equal_ci("[", "{"));  // only letters fold
  // These two bytes differ only in bit 0x20, just as the upper and lower case of an ASCII letter
  // do, yet they must stay different.
  EXPECT_FALSE(equal_ci("\xC4", "\xE4"));
}

// Slash, backslash and colon all separate, and whichever comes last decides. A name that ends in a
// separator has an empty last component.
TEST(NameTreatment, LastComponentFollowsTheLastSeparator) {
  EXPECT_EQ(last_component("T1.TXT"), "T1.TXT");
  EXPECT_EQ(last_component("dir/T1.TXT"), "T1.TXT");
  EXPECT_EQ(last_component("C:T1.TXT"), "T1.TXT");
  EXPECT_EQ(last_component("C:\\DATA\\T1.TXT"), "T1.TXT");
  EXPECT_EQ(last_component("a/b\\c:d"), "d");
  EXPECT_EQ(last_component("dir/"), "");
}

// The whole name must match, in either case; a longer name or one with an extension comes back
// unchanged.
TEST(NameTreatment, UserIsTheConsole) {
  EXPECT_EQ(replace_user("USER"), "CON");
  EXPECT_EQ(replace_user("user"), "CON");
  EXPECT_EQ(replace_user("USERS"), "USERS");
  EXPECT_EQ(replace_user("USER.TXT"), "USER.TXT");  // a device by the device rule instead
}

TEST(DeviceNames, ThePartBeforeTheLastPointNamesTheDevice) {
  struct Case {
    std::string name;
    Device device;
    std::string connected_as;
  };
  // For a device the connected name drops the extension but keeps the case as written, except that
  // every serial name becomes COM1. A name that is no device is kept whole. Only the last point
  // splits: "NUL.A.B" leaves "NUL.A", which is not a device. Directories and leading blanks are
  // not stripped first, so "dir/CON" is an ordinary name.
  const std::vector<Case> cases = {
      {"CON", Device::Console, "CON"},
      {"con", Device::Console, "con"},
      {"CON.TXT", Device::Console, "CON"},
      {"User.dat", Device::Console, "User"},
      {"ERR", Device::Error, "ERR"},
      {"PRN", Device::Printer, "PRN"},
      {"lpt1.out", Device::Printer, "lpt1"},
      {"LPT2", Device::Lpt2, "LPT2"},
      {"LPT3", Device::Lpt3, "LPT3"},
      {"LPT4", Device::Lpt4, "LPT4"},
      {"nul", Device::Null, "nul"},
      {"NUL.SPC", Device::Null, "NUL"},
      {"AUX", Device::Serial, "COM1"},
      {"line", Device::Serial, "COM1"},
      {"COM1.X", Device::Serial, "COM1"},
      // Not devices.
      {"LPT5", Device::None, "LPT5"},
      {"COM2", Device::None, "COM2"},
      {"CONX", Device::None, "CONX"},
      {"CO", Device::None, "CO"},
      {"NUL.A.B", Device::None, "NUL.A.B"},
      {"A.CON", Device::None, "A.CON"},
      {"dir/CON", Device::None, "dir/CON"},
      {" CON", Device::None, " CON"},
      {"T1.TXT", Device::None, "T1.TXT"},
  };
  for (const auto& c : cases) {
    DeviceName d = device_of(c.name);
    EXPECT_EQ(d.device, c.device) << c.name;
    EXPECT_EQ(d.name, c.connected_as) << c.name;
    // The yes-or-no query must agree with device_of on every case, so a change to one has to be
    // made in the other.
    EXPECT_EQ(is_device_name(c.name), c.device != Device::None) << c.name;
  }
}

// The lp numbers count from zero, so Lpt2 is lp1 and Lpt4 is lp3. Console and Error give an empty
// path, which a caller must not take for a file to open.
TEST(DeviceNames, DevicesMapOntoThisSystem) {
  EXPECT_EQ(device_path(Device::Printer), "/dev/lp0");
  EXPECT_EQ(device_path(Device::Lpt2), "/dev/lp1");
  EXPECT_EQ(device_path(Device::Lpt4), "/dev/lp3");
  EXPECT_EQ(device_path(Device::Null), "/dev/null");
  EXPECT_EQ(device_path(Device::Serial), "/dev/ttyS0");
  EXPECT_EQ(device_path(Device::Console), "");
  EXPECT_EQ(device_path(Device::Error), "");
}

TEST(OneFileOneUnit, LastComponentsThenCompletePaths) {
  struct Case {
    std::string name, full, other, other_full;
    bool same;
  };
  // Equal last components are not enough: T1.TXT and sub/T1.TXT differ in their complete paths.
  // Complete paths compare without case, so /w/a and /w/A are one file. When the first complete
  // path is empty, the names are compared as written, directories included, so x/T1.TXT does not
  // match T1.TXT.
  const std::vector<Case> cases = {
      {"T1.TXT", "/w/T1.TXT", "t1.txt", "/w/t1.txt", true},
      {"T1.TXT", "/w/T1.TXT", "./T1.TXT", "/w/T1.TXT", true},
      {"T1.TXT", "/w/T1.TXT", "sub/T1.TXT", "/w/sub/T1.TXT", false},
      {"T1.TXT", "/w/T1.TXT", "T2.TXT", "/w/T2.TXT", false},
      {"../w/a", "/w/a", "A", "/w/A", true},
      // Without a complete path the names themselves are compared.
      {"T1.TXT", "", "t1.txt", "/w/t1.txt", true},
      {"x/T1.TXT", "", "T1.TXT", "/w/T1.TXT", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_file(c.name, c.full, c.other, c.other_full), c.same) << c.name << " / " << c.other;
  }
}

}  // namespace
}  // namespace spectrum::names
