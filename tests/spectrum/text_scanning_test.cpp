// DELIMLEN and WORDLEN: measuring delimited texts and first words.
#include <gtest/gtest.h>

#include <string>

#include "spectrum/file_name_dialogue.h"

using namespace spectrum;

namespace {

struct ScanCase {
  std::string text;
  std::int16_t nchar;
  std::int16_t istat;
};

TEST(TextScanning, DelimlenCountsUpToTheNextDelimiter) {
  const ScanCase cases[] = {
      {"/Spectrum file?/ rest", 15, 1},
      {"//anything", 1, 1},                       // delimiter recurs at position 2
      {"'IT''S'", 3, 1},                          // first recurrence wins
      {"aAbBa", 4, 1},                            // exact comparison: 'A' is not 'a'
      {std::string(99, 'x') + "x", 1, 1},
      {"#" + std::string(98, ' ') + "#", 99, 1},  // the closing delimiter at position 100
      {"/no closing", -7, -1},                    // NCHAR unchanged
      {"#" + std::string(99, ' ') + "#", -7, -1}, // position 101 is never looked at
  };
  for (const auto& c : cases) {
    std::int16_t nchar = -7, istat = 0;
    DELIMLEN(c.text, nchar, istat);
    EXPECT_EQ(nchar, c.nchar) << c.text;
    EXPECT_EQ(istat, c.istat) << c.text;
  }
}

TEST(TextScanning, WordlenFindsTheFirstBlankAfterPositionOne) {
  const ScanCase cases[] = {
      {"abc def", 3, 1},
      {"  abc", 1, 1},           // position 1 is never examined
      {" abc ", 4, 1},
      {"abcdefgh    ", 8, 1},
      {"abcdefghijkl", -7, -1},  // no blank: NCHAR unchanged
  };
  for (const auto& c : cases) {
    std::int16_t nchar = -7, istat = 0;
    WORDLEN(c.text, nchar, istat);
    EXPECT_EQ(nchar, c.nchar) << c.text;
    EXPECT_EQ(istat, c.istat) << c.text;
  }
}

}  // namespace
