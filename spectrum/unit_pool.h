#pragma once
// The pool of I/O unit numbers that library routines take for one call and
// give back afterwards.

#include <cstdint>

namespace spectrum {

class Runtime;

struct UnitPool {
  std::int16_t POOLUNIT[20] = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
  std::int16_t INUSE[20] = {};
  std::int16_t NFREE = 20;
};

// Gives the first free unit of the pool: ISTAT 1, or 13 when none is free
// (IUNIT then unchanged).
void GETCHAN(Runtime& rt, std::int16_t& IUNIT, std::int16_t& ISTAT);
// Closes the unit and frees its number: ISTAT 1, or -1 when the close failed.
// A unit that is not handed out gets the not-open line on the console.
void PUTCHAN(Runtime& rt, std::int16_t& IUNIT, std::int16_t& ISTAT);

// The bookkeeping beneath GETCHAN and PUTCHAN, on the pool alone.
// take_unit is GETCHAN without the runtime.
void take_unit(UnitPool& pool, std::int16_t& IUNIT, std::int16_t& ISTAT);
// The slot (0-based) whose unit is IUNIT and is handed out, or -1.
int handed_out_slot(const UnitPool& pool, std::int16_t IUNIT);
// Marks the slot free again and counts it (NFREE stays at most 20).
void free_slot(UnitPool& pool, int slot);

}  // namespace spectrum
