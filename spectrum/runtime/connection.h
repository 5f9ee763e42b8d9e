#pragma once
// One connected unit: its name, kind, file or device, access, cut state,
// position and buffer. Text records on a file end with CR LF; a text device
// shows its records with line control, as the console does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "spectrum/runtime/io_kinds.h"
#include "spectrum/runtime/line_control.h"
#include "spectrum/runtime/names.h"
#include "spectrum/runtime/platform.h"
#include "spectrum/runtime/record_framing.h"
#include "spectrum/runtime/text_channel.h"

namespace spectrum {

class Console;

// Output to a file goes through a buffer of 1024 bytes: only it decides when
// data reaches the file, and so when a full disk is reported.
inline constexpr std::size_t file_buffer_size = 1024;
inline constexpr std::size_t device_buffer_size = 132;
// Input from a file is fetched in blocks of 64 KiB: a whole spectrum or table
// in one or two reads. What a read takes from the window, and every failure
// it meets, is the same for any block size (a short read or an interrupted
// one only makes the window ask again).
inline constexpr std::size_t file_fetch_size = 64 * 1024;

class Connection final : public TextChannel {
 public:
  struct Setup {
    int unit = 0;
    std::string name;       // the treated name, shown in reports
    std::string full_path;  // its complete path, for the one-file rule
    Kind kind = Kind::Text;
    names::Device device = names::Device::None;
    int fd = -1;
    bool owns_fd = false;  // closed at the file system when the unit is closed
    platform::Access access = platform::Access::ReadWrite;
    bool cut = false;  // the connection created its file
  };

  Connection(Setup setup, Console& console);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  std::string_view name() const override { return setup_.name; }
  int read_record(std::string& data) override;
  int write_record(std::string_view record, bool leave_open) override;

  int read_bytes(void* destination, std::size_t count);
  // Runtime::read_items on this connection.
  int read_items(void* destination, std::size_t size, std::size_t capacity, std::size_t& got);
  int write_bytes(const void* source, std::size_t count);

  // Pending output written, a device's open line ended, the file closed at
  // the file system (but for the console and standard error). 0 or an error number.
  int close();

  int unit() const { return setup_.unit; }
  Kind kind() const { return setup_.kind; }
  names::Device device() const { return setup_.device; }
  const std::string& full_path() const { return setup_.full_path; }
  bool is_file() const { return setup_.device == names::Device::None; }

 private:
  class Source : public ByteSource {
   public:
    explicit Source(Connection& c) : c_(c) {}
    long fetch(char* into, std::size_t count, int& error) override;

   private:
    Connection& c_;
  };
  enum class Mode { Idle, Reading, Writing };

  int begin_reading();
  void end_reading();
  int begin_writing();
  int put(const char* data, std::size_t count);
  int flush();
  int seek_to(std::int64_t offset);
  int write_device(std::string_view bytes);

  Setup setup_;
  Console& console_;
  Source source_;
  LineState line_;
  Mode mode_ = Mode::Idle;
  std::int64_t position_ = 0;     // where the next byte is read or written
  std::int64_t os_offset_ = 0;    // the descriptor's own offset; -1 when unknown
  std::int64_t read_base_ = 0;    // file offset of the window's first byte
  std::int64_t fetch_offset_ = 0; // file offset of the next byte to fetch
  InputWindow window_;
  // Output not yet written, ending at position_: pending_size_ bytes.
  char pending_[file_buffer_size];
  std::size_t pending_size_ = 0;
};

}  // namespace spectrum
