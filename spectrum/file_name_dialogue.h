#pragma once
// A console dialogue that asks for a file name, for any program that links
// the library, and the small text routines it is made of.

#include <cstdint>
#include <string_view>

#include "spectrum/text.h"

namespace spectrum {

class Runtime;

// Shows the inside of PROMPT, reads a name of up to 12 characters and, when
// MUSTEXIST is not 0, insists that a file of that name exists, giving up after
// the fourth answer that names no existing file. ISTAT: 1 while no answer of
// the call named a missing file, 0 once one did. When standard input is no
// keyboard and has ended, the call returns after the read-failure messages
// with ISTAT 0 and the last answer (blanks when there was none); at a
// keyboard an end of data (a line ending in Ctrl-Z) is a failed read like
// any other, followed by the prompt again.
void GETNAME(Runtime& rt, const Text<72>& PROMPT, Text<12>& FNAME, const std::int16_t& MUSTEXIST,
             std::int16_t& ISTAT);
// As GETNAME, with ".SPC" put after the first word of every answer. ISTAT: 1
// when an answer is accepted, 0 when the call gives up.
void GETSPC(Runtime& rt, const Text<72>& PROMPT, Text<12>& FNAME, const std::int16_t& MUSTEXIST,
            std::int16_t& ISTAT);
// NCHAR = the number of characters before the next occurrence of TEXT's first
// character among positions 2 to 100 (or to TEXT's own length when shorter);
// ISTAT 1, or -1 with NCHAR unchanged when it does not occur.
void DELIMLEN(std::string_view TEXT, std::int16_t& NCHAR, std::int16_t& ISTAT);
// The same with a blank sought in place of the first character.
void WORDLEN(std::string_view TEXT, std::int16_t& NCHAR, std::int16_t& ISTAT);
// Writes the inside of the delimited TEXT as one console line.
void SAYLINE(Runtime& rt, const Text<50>& TEXT);

}  // namespace spectrum
