#pragma once
// The console: standard input and standard output under the name "CON".

#include <cstddef>
#include <string>
#include <string_view>

#include "spectrum/runtime/line_control.h"
#include "spectrum/runtime/record_framing.h"
#include "spectrum/runtime/text_channel.h"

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
  // the blank-name question). Returns 0 or an error number.
  int write_direct(std::string_view bytes);
  // Reads one raw line from standard input (a blank-name answer); 6501 at its
  // end. The line state is left as it is.
  int read_line(std::string& line);
  // Byte-stream transfer on the console (a unit connected to CON as a byte
  // stream): raw bytes from standard input, 6501 when they run out.
  int read_bytes(void* destination, std::size_t count);

  LineState& line_state() { return line_; }
  bool input_is_keyboard() const { return input_is_keyboard_; }
  // Standard input and standard output are both character devices: a read
  // then ends an open output line first.
  bool both_are_console() const { return input_is_device_ && output_is_device_; }

 private:
  class Input : public ByteSource {
   public:
    long fetch(char* into, std::size_t count, int& error) override;
  };

  LineState line_;
  bool input_is_keyboard_ = false;
  bool input_is_device_ = false;
  bool output_is_device_ = false;
  Input source_;
  // Standard input read through a buffer of 132 bytes, like a text file.
  InputWindow input_{132};
};

}  // namespace spectrum
