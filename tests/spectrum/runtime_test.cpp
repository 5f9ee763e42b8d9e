#include "spectrum/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "spectrum/console.h"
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

}  // namespace
}  // namespace spectrum
