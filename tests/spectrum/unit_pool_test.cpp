// The unit pool: its bookkeeping on its own, and GETCHAN and PUTCHAN in a
// run (through the spectrum driver), where PUTCHAN closes units and writes
// the not-open line on the console.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "spectrum/unit_pool.h"
#include "tests/support/process.h"

using spectrum::UnitPool;

namespace {

const std::vector<std::int16_t> pool_order = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};

TEST(UnitPoolBookkeeping, HandsOutEveryNumberInSlotOrderThenNone) {
  UnitPool pool;
  for (std::int16_t expected : pool_order) {
    std::int16_t unit = -5, status = 0;
    spectrum::take_unit(pool, unit, status);
    EXPECT_EQ(unit, expected);
    EXPECT_EQ(status, 1);
  }
  EXPECT_EQ(pool.NFREE, 0);
  std::int16_t unit = 99, status = 0;
  spectrum::take_unit(pool, unit, status);
  EXPECT_EQ(status, 13);
  EXPECT_EQ(unit, 99);  // left as it was
}

TEST(UnitPoolBookkeeping, AFreedNumberIsHandedOutAgainFirst) {
  struct Case {
    int taken;              // units taken from a fresh pool
    std::int16_t given_back;
    int slot;               // its slot, 0-based
  };
  const std::vector<Case> cases = {{5, 7, 4}, {20, 21, 18}, {20, 22, 19}, {20, 1, 0}, {3, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given_back);
    UnitPool pool;
    std::int16_t unit = 0, status = 0;
    for (int i = 0; i < c.taken; ++i) spectrum::take_unit(pool, unit, status);
    ASSERT_EQ(spectrum::handed_out_slot(pool, c.given_back), c.slot);
    spectrum::free_slot(pool, c.slot);
    EXPECT_EQ(pool.NFREE, 20 - c.taken + 1);
    EXPECT_EQ(spectrum::handed_out_slot(pool, c.given_back), -1);
    spectrum::take_unit(pool, unit, status);
    EXPECT_EQ(unit, c.given_back);
    EXPECT_EQ(status, 1);
  }
}

TEST(UnitPoolBookkeeping, OnlyHandedOutPoolNumbersCanBeGivenBack) {
  UnitPool pool;
  std::int16_t unit = 0, status = 0;
  spectrum::take_unit(pool, unit, status);  // unit 1
  for (std::int16_t u : {std::int16_t{5}, std::int16_t{6}, std::int16_t{0}, std::int16_t{23},
                         std::int16_t{-1}, std::int16_t{2}, std::int16_t{22}}) {
    SCOPED_TRACE(u);
    EXPECT_EQ(spectrum::handed_out_slot(pool, u), -1);
  }
  EXPECT_EQ(spectrum::handed_out_slot(pool, 1), 0);
}

TEST(UnitPoolBookkeeping, CountStaysWithinTheSlots) {
  UnitPool pool;
  spectrum::free_slot(pool, 3);  // a slot that was free: the count does not pass 20
  EXPECT_EQ(pool.NFREE, 20);
  // A count that says free while every flag says taken: nothing is handed out.
  for (auto& flag : pool.INUSE) flag = 1;
  pool.NFREE = 1;
  std::int16_t unit = 42, status = 0;
  spectrum::take_unit(pool, unit, status);
  EXPECT_EQ(status, 13);
  EXPECT_EQ(unit, 0);
}

// In a run: the driver's "pool" scenario prints what each call gave.
spectra_test::RunResult run_pool(const std::string& scenario) {
  spectra_test::TempDir dir;
  return spectra_test::run_program(SPECTRUM_DRIVER_PATH, {scenario}, dir.path());
}

std::string not_open(const std::string& unit) {
  return "PUTCHAN:  UNIT " + std::string(11 - unit.size(), ' ') + unit + " WAS NOT OPEN. ";
}

TEST(UnitPoolInARun, PutchanOfUnitsNotHandedOutWritesTheNotOpenLine) {
  // putchan-not-open gives back 5, 0, 23 and -7, none of them handed out; each
  // call reports ISTAT 1 on standard error.
  spectra_test::RunResult r = run_pool("putchan-not-open");
  EXPECT_EQ(r.out, not_open("5") + "\r\n" + not_open("0") + "\r\n" + not_open("23") + "\r\n" + not_open("-7") +
                       "\r\nStop - Program terminated.\r\n\r\n");
  EXPECT_EQ(r.err, "ISTAT 1\nISTAT 1\nISTAT 1\nISTAT 1\n");
  EXPECT_EQ(r.status, 0);
}

TEST(UnitPoolInARun, PutchanTwiceClosesThenReportsNotOpen) {
  // putchan-twice: GETCHAN, connect the unit to a file and write to it,
  // PUTCHAN, PUTCHAN again, GETCHAN once more.
  spectra_test::TempDir dir;
  spectra_test::RunResult r = spectra_test::run_program(SPECTRUM_DRIVER_PATH, {"putchan-twice"}, dir.path());
  EXPECT_EQ(r.out, not_open("1") + "\r\nStop - Program terminated.\r\n\r\n");
  EXPECT_EQ(r.err, "GETCHAN 1 1\nPUTCHAN 1\nPUTCHAN 1\nGETCHAN 1 1\n");
  EXPECT_EQ(dir.read("POOL.DAT"), "data");  // closed and kept
  EXPECT_EQ(r.status, 0);
}

TEST(UnitPoolInARun, PutchanOfAUnitNeverConnectedFreesIt) {
  spectra_test::RunResult r = run_pool("putchan-unconnected");
  EXPECT_EQ(r.out, "Stop - Program terminated.\r\n");
  EXPECT_EQ(r.err, "GETCHAN 1 1\nGETCHAN 2 1\nPUTCHAN 1\nGETCHAN 1 1\n");
  EXPECT_EQ(r.status, 0);
}

TEST(UnitPoolInARun, AFailedCloseFreesTheUnitWithStatusMinusOne) {
  // putchan-close-fails: the file system refuses the pending output at the close.
  spectra_test::RunResult r = run_pool("putchan-close-fails");
  EXPECT_EQ(r.out, "Stop - Program terminated.\r\n");
  EXPECT_EQ(r.err, "GETCHAN 1 1\nPUTCHAN -1\nGETCHAN 1 1\n");
  EXPECT_EQ(r.status, 0);
}

TEST(UnitPoolInARun, TwentyOneGetchans) {
  spectra_test::RunResult r = run_pool("getchan-all");
  std::string expected;
  for (std::int16_t u : pool_order) expected += "GETCHAN " + std::to_string(u) + " 1\n";
  expected += "GETCHAN 77 13\n";
  EXPECT_EQ(r.err, expected);
  EXPECT_EQ(r.out, "Stop - Program terminated.\r\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
