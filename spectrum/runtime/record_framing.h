#pragma once
// Cutting input into records. A text file (and standard input that is not a
// keyboard) is read through a window of bytes that can look ahead as far as
// the end-of-data rule needs; a keyboard is read line by line as typed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace spectrum {

// Where the bytes of a window come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to count bytes: the count, 0 at the end, or -1 with error set.
  virtual long fetch(char* into, std::size_t count, int& error) = 0;
};

class InputWindow {
 public:
  explicit InputWindow(std::size_t chunk) : chunk_(chunk) {}

  // Makes at least n unread bytes available, unless the source ends first.
  // Returns 0, or the source's errno value.
  int want(ByteSource& source, std::size_t n) { return available() >= n ? 0 : fetch_more(source, n); }
  std::size_t available() const { return size_ - start_; }
  char at(std::size_t i) const { return bytes_[start_ + i]; }
  // The unread bytes, available() of them.
  const char* data() const { return bytes_.get() + start_; }
  void consume(std::size_t n) {
    start_ += n;
    consumed_ += n;
  }
  // Bytes consumed since the last reset.
  std::int64_t consumed() const { return consumed_; }
  // Drops everything, read ahead or not, and starts counting afresh.
  void reset();

 private:
  // want's fetching, for when fewer than n bytes are there.
  int fetch_more(ByteSource& source, std::size_t n);

  // bytes_[start_, size_) are unread; the storage is kept from one fetch to
  // the next (and grows only for a request larger than a chunk), so a fetch
  // costs no allocation and no clearing.
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::size_t start_ = 0;
  std::size_t chunk_;
  std::int64_t consumed_ = 0;
};

inline constexpr char ctrl_z = 26;
// The longest line a keyboard may give to a read.
inline constexpr std::size_t keyboard_line_limit = 130;

// The next record of a text file: its data up to the first CR or LF (what
// stands between a CR and the LF is skipped), or a last line without LF. A
// final run of Ctrl-Z and NUL bytes up to the end is not data; elsewhere
// such bytes are ordinary characters. Returns 0, 6501 at the end of data or
// 6500 when the source failed.
int read_text_record(InputWindow& window, ByteSource& source, std::string& data);

// The next typed line of a keyboard: a line whose last character is Ctrl-Z
// is the end of data (6501), as is the end of input with nothing typed; a
// line of more than max_length characters fails with 6407 (it is consumed
// all the same).
int read_keyboard_record(InputWindow& window, ByteSource& source, std::string& data,
                         std::size_t max_length);

}  // namespace spectrum
