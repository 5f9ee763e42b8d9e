/*
 * Serves records, raw lines and byte blocks from standard input, and sends records or plain bytes
 * to standard output. The reads share one buffer, so each continues where the last one stopped.
 * Records written go through the line state, which a later console read consults to end an open
 * line first.
 */
#include "spectrum/console.h"

#include <cstring>

#include "spectrum/error_numbers.h"
#include "spectrum/platform.h"

namespace spectrum {

Console::Console() {
  auto& sys = platform::system();
  input_is_keyboard_ = sys.is_terminal(platform::stdin_fd);
  input_is_device_ = sys.is_character_device(platform::stdin_fd);
  output_is_device_ = sys.is_character_device(platform::stdout_fd);
}

long Console::Input::fetch(char* into, std::size_t count, int& error) {
  return platform::read_some(platform::system(), platform::stdin_fd, into, count, error);
}

int Console::read_record(std::string& data) {
  if (both_are_console()) {
    std::string out;
    line_.before_read(out);
    // The line end before a read is cosmetic: a failure to show it does not
    // fail the read.
    if (!out.empty()) write_direct(out);
  }
  if (input_is_keyboard_) return read_keyboard_record(input_, source_, data, keyboard_line_limit);
  return read_text_record(input_, source_, data);
}

int Console::write_record(std::string_view record, bool leave_open) {
  std::string out;
  // The line state changes before the bytes are written, so a failed write does not undo it.
  line_.show(record, leave_open, out);
  return write_direct(out);
}

int Console::write_direct(std::string_view bytes) {
  int error = platform::write_all(platform::system(), platform::stdout_fd, bytes.data(), bytes.size());
  return error == 0 ? 0 : write_error_number(error);
}

int Console::read_line(std::string& line) {
  // Unlike read_record, sets no length limit and leaves the line state alone.
  if (input_is_keyboard_) return read_keyboard_record(input_, source_, line, std::string::npos);
  return read_text_record(input_, source_, line);
}

int Console::read_bytes(void* destination, std::size_t count) {
  if (input_.want(source_, count) != 0) return err::read_failed;
  // On short input the bytes that remain are still copied and consumed before end of data is
  // returned: with 10 wanted and 4 left, destination receives 4.
  std::size_t got = input_.available() < count ? input_.available() : count;
  char* out = static_cast<char*>(destination);
  for (std::size_t i = 0; i < got; ++i) out[i] = input_.at(i);
  input_.consume(got);
  return got == count ? 0 : err::end_of_data;
}

}  // namespace spectrum
