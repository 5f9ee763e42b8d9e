#pragma once
// The console: standard input and standard output under the name "CON".

#include <string>
#include <string_view>

#include "spectrum/line_control.h"
#include "spectrum/text_channel.h"

namespace spectrum {

class Console : public TextChannel {
 public:
  Console();

  std::string_view name() const override { return "CON"; }
  // A console read: an open line is ended first (when standard input and
  // output are both the console); on a keyboard a line ending in Ctrl-Z is
  // the end of data and a line of more than 130 characters fails with 6407;
  // other standard input is read like a text file.
  int read_record(std::string& data) override;
  int write_record(std::string_view record, bool leave_open) override;

  // Writes bytes to standard output directly, not as a record (the stop text,
  // the blank-name question).
  int write_direct(std::string_view bytes);
  // Reads one raw line from standard input (a blank-name answer); 6501 at its end.
  int read_line(std::string& line);

  LineState& line_state() { return line_; }
  bool input_is_keyboard() const { return input_is_keyboard_; }
  bool both_are_console() const { return input_is_keyboard_ && output_is_terminal_; }

 private:
  LineState line_;
  bool input_is_keyboard_ = false;
  bool output_is_terminal_ = false;
  // Standard input read through a buffer, like a text file.
  std::string input_buffer_;
  std::size_t input_position_ = 0;
  bool input_ended_ = false;
};

}  // namespace spectrum
