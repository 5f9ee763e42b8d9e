#include "spectrum/unit_pool.h"

#include <string_view>

#include "spectrum/runtime/runtime.h"
#include "spectrum/text/text_io.h"

namespace spectrum {

namespace {
constexpr int slots = 20;
}

void take_unit(UnitPool& pool, std::int16_t& IUNIT, std::int16_t& ISTAT) {
  ISTAT = 1;
  if (pool.NFREE == 0) {
    ISTAT = 13;
    return;
  }
  IUNIT = 0;
  for (int k = 0; k < slots; ++k) {
    if (pool.INUSE[k] == 1) continue;
    IUNIT = pool.POOLUNIT[k];
    --pool.NFREE;
    pool.INUSE[k] = 1;
    return;
  }
  // Only reached if NFREE no longer matched the flags.
  ISTAT = 13;
}

int handed_out_slot(const UnitPool& pool, std::int16_t IUNIT) {
  for (int k = 0; k < slots; ++k) {
    if (pool.POOLUNIT[k] == IUNIT) return pool.INUSE[k] == 1 ? k : -1;
  }
  return -1;
}

void free_slot(UnitPool& pool, int slot) {
  pool.INUSE[slot] = 0;
  if (pool.NFREE < slots) ++pool.NFREE;
}

void GETCHAN(Runtime& rt, std::int16_t& IUNIT, std::int16_t& ISTAT) { take_unit(rt.unit_pool(), IUNIT, ISTAT); }

void PUTCHAN(Runtime& rt, std::int16_t& IUNIT, std::int16_t& ISTAT) {
  ISTAT = 1;
  UnitPool& pool = rt.unit_pool();
  const int slot = handed_out_slot(pool, IUNIT);
  if (slot < 0) {
    // Free-form output starts its record with the blank that the console
    // takes as line control.
    write_free(rt, console_unit,
               {value(std::string_view("PUTCHAN:  UNIT ")), value(IUNIT), value(std::string_view(" WAS NOT OPEN. "))});
    return;
  }
  const int status = rt.close(IUNIT, OnError::HandBack);
  // The number is free again whatever the close gave.
  free_slot(pool, slot);
  if (status != 0) ISTAT = -1;
}

}  // namespace spectrum
