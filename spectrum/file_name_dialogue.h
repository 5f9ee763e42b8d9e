#pragma once
// A console dialogue that asks for a file name, for any program that links
// the library.

#include <cstdint>

#include "spectrum/text.h"

namespace spectrum {

class Runtime;

void GETNAME(Runtime& rt, const Text<72>& PROMPT, Text<12>& FNAME, const std::int16_t& MUSTEXIST,
             std::int16_t& ISTAT);
void GETSPC(Runtime& rt, const Text<72>& PROMPT, Text<12>& FNAME, const std::int16_t& MUSTEXIST,
            std::int16_t& ISTAT);
// NCHAR = the number of characters before the next occurrence of TEXT's first
// character (positions 2..100 of a text of at least that length, or of its own length).
void DELIMLEN(std::string_view TEXT, std::int16_t& NCHAR, std::int16_t& ISTAT);
void WORDLEN(std::string_view TEXT, std::int16_t& NCHAR, std::int16_t& ISTAT);
void SAYLINE(Runtime& rt, const Text<50>& TEXT);

}  // namespace spectrum
