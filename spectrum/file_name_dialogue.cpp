#include "spectrum/file_name_dialogue.h"

#include <algorithm>
#include <string>

#include "spectrum/console.h"
#include "spectrum/error_numbers.h"
#include "spectrum/field_list.h"
#include "spectrum/runtime.h"
#include "spectrum/text_io.h"

namespace spectrum {
namespace {

constexpr std::size_t scan_limit = 100;

// Positions 2 .. 100 (1-based) of the text, or up to its own end.
void find_from_second(std::string_view text, char sought, std::int16_t& NCHAR, std::int16_t& ISTAT) {
  ISTAT = 1;
  const std::size_t end = std::min(text.size(), scan_limit);
  for (std::size_t i = 1; i < end; ++i) {
    if (text[i] == sought) {
      NCHAR = static_cast<std::int16_t>(i);
      return;
    }
  }
  ISTAT = -1;
}

// The messages are handed to SAYLINE inside delimiters of their own, so that
// each shows whole on its line. (Built by appending: g++ 12 at -O3 warns of
// an overlap that cannot happen in "/" + std::string(message).)
Text<50> delimited(std::string_view message) {
  std::string text(1, '/');
  text.append(message).push_back('/');
  return make_text<50>(text);
}

void say_read_failure(Runtime& rt) {
  SAYLINE(rt, delimited("AN ERROR WAS ENCOUNTERED READING"));
  SAYLINE(rt, delimited("THAT NAME,  PLEASE RE-ENTER OR"));
  SAYLINE(rt, delimited("CHOOSE ANOTHER NAME"));
}

void say_test_failure(Runtime& rt) {
  SAYLINE(rt, delimited("SOMETHING IS WRONG WITH THE FILENAME"));
  SAYLINE(rt, delimited("YOU ENTERED.  PLEASE CHECK FOR ERRORS"));
  SAYLINE(rt, delimited("OR ILLEGAL CHARACTERS"));
}

// The prompt's first P characters and one blank, left open for the answer.
constexpr Field prompt_items[] = {text()};
constexpr Field prompt_fields[] = {group(2, prompt_items), line_open()};
constexpr Field answer_fields[] = {text()};
constexpr Field sayline_fields[] = {blanks(1), text()};

// Puts ".SPC" after the first word of the answer; what does not fit in the
// 12 characters of the name is left off.
void append_extension(Text<12>& FNAME, std::int16_t& ISTAT) {
  std::int16_t W = static_cast<std::int16_t>(FNAME.size());
  WORDLEN(view(FNAME), W, ISTAT);
  constexpr std::string_view extension = ".SPC";
  for (std::size_t k = 0; k < extension.size(); ++k) {
    const std::size_t position = static_cast<std::size_t>(W) + k;
    if (position < FNAME.size()) FNAME[position] = extension[k];
  }
}

void dialogue(Runtime& rt, const Text<72>& PROMPT, Text<12>& FNAME, const std::int16_t& MUSTEXIST,
              std::int16_t& ISTAT, bool spectrum_file) {
  int attempts = 1;
  std::int16_t P = static_cast<std::int16_t>(PROMPT.size());
  DELIMLEN(view(PROMPT), P, ISTAT);
  bool answered = false;
  for (;;) {
    write_fixed(rt, console_unit, prompt_fields,
                {value(view(PROMPT).substr(0, static_cast<std::size_t>(P))), value(std::string_view(" "))});
    const int read_status = read_fixed(rt, console_unit, answer_fields, {target(FNAME)}, OnError::HandBack);
    if (read_status != 0) {
      say_read_failure(rt);
      // Input other than a keyboard that has met its end has ended for good:
      // every further read would fail at once. At a keyboard a line ending in
      // Ctrl-Z is the end of data only for that read; the user may go on typing.
      if (read_status == end_of_data_status && !rt.console().input_is_keyboard()) {
        if (!answered) FNAME.fill(' ');
        ISTAT = 0;
        return;
      }
      continue;
    }
    answered = true;
    if (spectrum_file) append_extension(FNAME, ISTAT);
    bool found = false;
    if (rt.exists(view(FNAME), found) != 0) {
      say_test_failure(rt);
      continue;
    }
    if (MUSTEXIST == 0 || found) return;
    ISTAT = 0;
    write_free(rt, console_unit, {value(std::string_view(" GETNAME: FILE NOT FOUND - RETYPE."))});
    if (++attempts == 5) return;
  }
}

}  // namespace

void DELIMLEN(std::string_view TEXT, std::int16_t& NCHAR, std::int16_t& ISTAT) {
  if (TEXT.empty()) {
    ISTAT = -1;
    return;
  }
  find_from_second(TEXT, TEXT[0], NCHAR, ISTAT);
}

void WORDLEN(std::string_view TEXT, std::int16_t& NCHAR, std::int16_t& ISTAT) {
  find_from_second(TEXT, ' ', NCHAR, ISTAT);
}

void SAYLINE(Runtime& rt, const Text<50>& TEXT) {
  // Without its closing delimiter the whole rest of the text is shown.
  std::int16_t n = static_cast<std::int16_t>(TEXT.size());
  std::int16_t s = 0;
  DELIMLEN(view(TEXT), n, s);
  write_fixed(rt, console_unit, sayline_fields, {value(view(TEXT).substr(1, static_cast<std::size_t>(n - 1)))});
}

void GETNAME(Runtime& rt, const Text<72>& PROMPT, Text<12>& FNAME, const std::int16_t& MUSTEXIST,
             std::int16_t& ISTAT) {
  dialogue(rt, PROMPT, FNAME, MUSTEXIST, ISTAT, false);
}

void GETSPC(Runtime& rt, const Text<72>& PROMPT, Text<12>& FNAME, const std::int16_t& MUSTEXIST,
            std::int16_t& ISTAT) {
  dialogue(rt, PROMPT, FNAME, MUSTEXIST, ISTAT, true);
}

}  // namespace spectrum
