#include "spectrum/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "spectrum/console.h"
#include "spectrum/platform.h"
#include "tests/support/failing_system.h"
#include "tests/support/process.h"

namespace spectrum {
namespace {

// A Runtime that lives inside a larger process (as in other tests) completes
// its files and gives the process its own floating-point settings back when
// it goes away.
TEST(RuntimeInProcess, GoingAwayCompletesFilesAndRestoresSettings) {
  spectra_test::TempDir dir;
  const std::string path = (dir / "OUT.TXT").string();
  {
    const char* argv[] = {"program", "arg.txt"};
    Runtime rt(2, argv);
    EXPECT_TRUE(Runtime::active());
    EXPECT_EQ(&Runtime::current(), &rt);
    ASSERT_EQ(rt.connect(8, "  " + path + "  ", Kind::Text, OnError::HandBack), 0);
    // Unit 9 holds nothing: a transfer through it is an invalid request.
    char byte = 0;
    EXPECT_EQ(rt.read_bytes(9, &byte, 1, OnError::HandBack), 6412);
    TextChannel& channel = rt.text_unit(8, Operation::Write);
    EXPECT_EQ(channel.name(), path);
    EXPECT_EQ(channel.write_record("one", false), 0);
    EXPECT_EQ(channel.write_record("two", true), 0);
    for (int unit : {0, 5, 6, console_unit}) {
      EXPECT_EQ(&rt.text_unit(unit, Operation::Read), &rt.console()) << unit;
    }
    bool found = false;
    EXPECT_EQ(rt.exists(path, found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(rt.connect(9, path, Kind::Text, OnError::HandBack), 6413);
    EXPECT_EQ(rt.close(9, OnError::HandBack), 0);
  }
  EXPECT_FALSE(Runtime::active());
  EXPECT_EQ(dir.read("OUT.TXT"), "one\r\ntwo");
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isnan(zero / zero));  // no trap any more
}

// A connect that finds all 20 slots taken has opened its file by then: the
// file it created stays behind, empty, and its descriptor is released, so a
// caller that goes on after the refusal holds no file it cannot reach.
TEST(RuntimeInProcess, ConnectWithoutFreeSlotReleasesItsFile) {
  spectra_test::TempDir dir;
  auto path = [&](int unit) { return (dir / std::string(1, 'F').append(std::to_string(unit))).string(); };
  spectra_test::FailingSystem disk(platform::system());
  struct Restore {
    ~Restore() { platform::set_system(nullptr); }
  } restore;
  platform::set_system(&disk);
  {
    Runtime rt(0, nullptr);
    for (int unit = 1; unit <= 20; ++unit) {
      ASSERT_EQ(rt.connect(unit, path(unit), Kind::Text, OnError::HandBack), 0) << unit;
    }
    EXPECT_EQ(rt.connect(21, path(21), Kind::Stream, OnError::HandBack), 6418);
    EXPECT_EQ(disk.open_descriptors().size(), 20u);
    for (const auto& [fd, name] : disk.open_descriptors()) EXPECT_NE(name, path(21)) << fd;
  }
  EXPECT_TRUE(disk.open_descriptors().empty());
  EXPECT_EQ(dir.read("F21"), "");
}

}  // namespace
}  // namespace spectrum
