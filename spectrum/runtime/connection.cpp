#include "spectrum/runtime/connection.h"

#include <cerrno>
#include <cstring>

#include "spectrum/runtime/console.h"
#include "spectrum/runtime/error_numbers.h"

namespace spectrum {

Connection::Connection(Setup setup, Console& console)
    : setup_(std::move(setup)),
      console_(console),
      source_(*this),
      window_(is_file() ? file_fetch_size : device_buffer_size) {
  // A device is never cut.
  if (!is_file()) setup_.cut = true;
}

long Connection::Source::fetch(char* into, std::size_t count, int& error) {
  if (c_.is_file()) {
    int e = c_.seek_to(c_.fetch_offset_);
    if (e != 0) {
      error = e;
      return -1;
    }
  }
  long got = platform::read_some(platform::system(), c_.setup_.fd, into, count, error);
  if (got > 0) {
    c_.fetch_offset_ += got;
    if (c_.is_file()) c_.os_offset_ += got;
  }
  return got;
}

int Connection::seek_to(std::int64_t offset) {
  if (os_offset_ == offset) return 0;
  int e;
  do {
    e = platform::system().seek(setup_.fd, offset);
  } while (e == EINTR);
  os_offset_ = e == 0 ? offset : -1;
  return e;
}

// Reading writes out what is pending and clears the cut state, so that a
// write after it cuts the file again at the then current position.
int Connection::begin_reading() {
  int e = 0;
  if (mode_ == Mode::Writing) {
    e = flush();
    mode_ = Mode::Idle;
  }
  setup_.cut = false;
  if (mode_ != Mode::Reading) {
    mode_ = Mode::Reading;
    window_.reset();
    read_base_ = position_;
    fetch_offset_ = position_;
  }
  return e;
}

void Connection::end_reading() {
  if (mode_ != Mode::Reading) return;
  position_ = read_base_ + window_.consumed();
  window_.reset();
  mode_ = Mode::Idle;
}

// The first write through a connection whose cut state is not set cuts the
// file off at the write position: a file written through a connection holds
// exactly what was written since.
int Connection::begin_writing() {
  if (setup_.access == platform::Access::ReadOnly) return err::write_refused;
  end_reading();
  if (!setup_.cut) {
    int e;
    do {
      e = platform::system().truncate(setup_.fd, position_);
    } while (e == EINTR);
    // EINVAL: not a regular file (a FIFO or a device named by its path);
    // there is nothing to cut.
    if (e != 0 && e != EINVAL) return write_error_number(e);
    setup_.cut = true;
  }
  mode_ = Mode::Writing;
  return 0;
}

int Connection::put(const char* data, std::size_t count) {
  while (count > 0) {
    std::size_t space = file_buffer_size - pending_size_;
    std::size_t n = count < space ? count : space;
    std::memcpy(pending_ + pending_size_, data, n);
    pending_size_ += n;
    position_ += static_cast<std::int64_t>(n);
    data += n;
    count -= n;
    if (pending_size_ >= file_buffer_size) {
      int e = flush();
      if (e != 0) return e;
    }
  }
  return 0;
}

// Output that cannot be written is dropped: it is reported once, by the
// operation that met the failure, and not again when the unit is closed.
int Connection::flush() {
  if (pending_size_ == 0) return 0;
  const std::int64_t start = position_ - static_cast<std::int64_t>(pending_size_);
  int e = seek_to(start);
  if (e == 0) e = platform::write_all(platform::system(), setup_.fd, pending_, pending_size_);
  const std::int64_t size = static_cast<std::int64_t>(pending_size_);
  pending_size_ = 0;
  if (e != 0) {
    os_offset_ = -1;
    return write_error_number(e);
  }
  os_offset_ = start + size;
  return 0;
}

int Connection::write_device(std::string_view bytes) {
  if (setup_.access == platform::Access::ReadOnly) return err::write_refused;
  int e = platform::write_all(platform::system(), setup_.fd, bytes.data(), bytes.size());
  return e == 0 ? 0 : write_error_number(e);
}

int Connection::read_record(std::string& data) {
  if (setup_.device == names::Device::Console) return console_.read_record(data);
  if (!is_file()) {
    std::string out;
    line_.before_read(out);
    if (!out.empty()) write_device(out);
    return read_text_record(window_, source_, data);
  }
  int e = begin_reading();
  if (e != 0) return e;
  e = read_text_record(window_, source_, data);
  position_ = read_base_ + window_.consumed();
  return e;
}

int Connection::write_record(std::string_view record, bool leave_open) {
  if (setup_.device == names::Device::Console) return console_.write_record(record, leave_open);
  if (!is_file()) {
    if (setup_.access == platform::Access::ReadOnly) return err::write_refused;
    std::string out;
    line_.show(record, leave_open, out);
    return write_device(out);
  }
  int e = begin_writing();
  if (e == 0) e = put(record.data(), record.size());
  if (e == 0 && !leave_open) e = put("\r\n", 2);
  return e;
}

int Connection::read_bytes(void* destination, std::size_t count) {
  if (setup_.device == names::Device::Console) return console_.read_bytes(destination, count);
  if (is_file()) {
    int e = begin_reading();
    if (e != 0) return e;
  }
  int e = window_.want(source_, count);
  std::size_t got = window_.available() < count ? window_.available() : count;
  if (got > 0) std::memcpy(destination, window_.data(), got);
  window_.consume(got);
  if (is_file()) position_ = read_base_ + window_.consumed();
  if (e != 0 && got < count) return err::read_failed;
  return got == count ? 0 : err::end_of_data;
}

// The first item is read exactly as read_bytes reads it (the window fetches
// only when the item is not all there); the whole items after it that the
// window already holds come along without a fetch.
int Connection::read_items(void* destination, std::size_t size, std::size_t capacity, std::size_t& got) {
  got = 0;
  if (setup_.device == names::Device::Console) {
    int e = console_.read_bytes(destination, size);
    if (e == 0) got = size;
    return e;
  }
  if (is_file()) {
    int e = begin_reading();
    if (e != 0) return e;
  }
  int e = window_.want(source_, size);
  const std::size_t available = window_.available();
  if (available < size) {
    got = available;
  } else {
    got = (available < capacity ? available : capacity) / size * size;
    if (got < size) got = size;
  }
  if (got > 0) std::memcpy(destination, window_.data(), got);
  window_.consume(got);
  if (is_file()) position_ = read_base_ + window_.consumed();
  if (e != 0 && got < size) return err::read_failed;
  return got >= size ? 0 : err::end_of_data;
}

int Connection::write_bytes(const void* source, std::size_t count) {
  const char* bytes = static_cast<const char*>(source);
  if (setup_.device == names::Device::Console) return console_.write_direct({bytes, count});
  if (!is_file()) return write_device({bytes, count});
  int e = begin_writing();
  if (e == 0) e = put(bytes, count);
  return e;
}

int Connection::close() {
  if (setup_.device == names::Device::Console) return 0;
  int e = 0;
  if (mode_ == Mode::Writing) e = flush();
  if (!is_file() && setup_.kind == Kind::Text && line_.open()) {
    std::string out;
    line_.end_line(out);
    int w = write_device(out);
    if (e == 0) e = w;
  }
  if (setup_.owns_fd && setup_.fd >= 0) {
    // A close interrupted by a signal has released the descriptor all the same.
    int c = platform::system().close(setup_.fd);
    if (c != 0 && c != EINTR && e == 0) e = write_error_number(c);
  }
  setup_.fd = -1;
  mode_ = Mode::Idle;
  return e;
}

}  // namespace spectrum
