/*
 * Each counted call runs between begin, which numbers and logs it and decides whether the armed
 * fault meets it, and end, which records the outcome on that log entry and then calls the hook.
 * Calls that yield just an errno value share status_call, while exists, read, write and close take
 * the two steps themselves. Descriptors are tied to names when an open succeeds, so that later
 * calls can be logged under the file's name.
 */
#include "tests/support/failing_system.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace spectra_test {

using spectrum::platform::Access;

std::string_view call_name(Call call) {
  switch (call) {
    case Call::Open: return "open";
    case Call::Read: return "read";
    case Call::Write: return "write";
    case Call::Truncate: return "truncate";
    case Call::Seek: return "seek";
    case Call::Stat: return "stat";
    case Call::Close: return "close";
  }
  return "?";
}

std::string_view fault_name(Fault fault) {
  switch (fault) {
    case Fault::Fail: return "fail";
    case Fault::Short: return "short";
    case Fault::Interrupt: return "EINTR";
  }
  return "?";
}

// The check comes before any change, so a rejected injection leaves the armed fault, the counts
// and the log as they were. The hook, the fixed clock and the call limit outlast a new arming.
void FailingSystem::arm(const Injection& injection) {
  if (injection.fault == Fault::Short && injection.call != Call::Read && injection.call != Call::Write) {
    throw std::invalid_argument("only a read or a write can be short");
  }
  injection_ = injection;
  counts_.clear();
  log_.clear();
  fired_index_.reset();
  // Descriptors still open are forgotten here, not closed; later calls on them are logged with an
  // empty name.
  open_files_.clear();
}

std::string FailingSystem::path_of(int fd) const {
  const auto it = open_files_.find(fd);
  return it == open_files_.end() ? std::string() : it->second;
}

std::optional<Fault> FailingSystem::begin(Call call, int fd, std::string path, std::size_t count) {
  // Tested before logging: with a limit of 5, five calls are logged and the sixth ends the
  // process.
  if (log_.size() >= limit_) exit_process(runaway_status);
  CallRecord record;
  record.call = call;
  record.fd = fd;
  record.path = std::move(path);
  record.count = count;
  const int n = ++counts_[call];
  // With Read armed at n = 3, two reads pass, the third is marked, and the fourth passes again
  // because its count no longer equals n.
  if (injection_.n > 0 && call == injection_.call && n == injection_.n) {
    record.injected = true;
    // The record is pushed just below, so the present size is the index it will get.
    fired_index_ = log_.size();
  }
  log_.push_back(std::move(record));
  if (!log_.back().injected) return std::nullopt;
  return injection_.fault;
}

void FailingSystem::end(bool done) {
  // Relies on the last entry being the current call, so nothing may be logged between begin and
  // end.
  log_.back().done = done;
  if (hook_) hook_(log_.size() - 1, log_.back());
}

// Short does not reach this: arm allows it for reads and writes alone, and those handle it as a
// smaller transfer.
int FailingSystem::fault_error(Fault fault) const {
  return fault == Fault::Interrupt ? EINTR : injection_.error;
}

// pass runs only when no fault is met, and between begin and end, so it may still fill in the log
// entry.
template <class Pass>
int FailingSystem::status_call(Call call, int fd, std::string path, Pass pass) {
  const auto fault = begin(call, fd, std::move(path), 0);
  const int e = fault ? fault_error(*fault) : pass();
  end(e == 0);
  return e;
}

void FailingSystem::opened(int fd, const std::string& path) {
  open_files_[fd] = path;
  // The entry was logged with -1, as the descriptor was not yet known; it is set before end shows
  // the entry to the hook.
  log_.back().fd = fd;
}

int FailingSystem::open(const std::string& path, Access access, bool create_new, int& fd) {
  return status_call(Call::Open, -1, path, [&] {
    const int e = beneath_.open(path, access, create_new, fd);
    if (e == 0) opened(fd, path);
    return e;
  });
}

int FailingSystem::open_device(const std::string& path, Access access, int& fd) {
  return status_call(Call::Open, -1, path, [&] {
    const int e = beneath_.open_device(path, access, fd);
    if (e == 0) opened(fd, path);
    return e;
  });
}

bool FailingSystem::exists(const std::string& path, int& error) {
  const auto fault = begin(Call::Stat, -1, path, 0);
  if (fault) {
    // The result is false here too, so a caller must look at error to tell a failed test from an
    // absent file.
    error = fault_error(*fault);
    end(false);
    return false;
  }
  const bool found = beneath_.exists(path, error);
  end(error == 0);
  return found;
}

long FailingSystem::read(int fd, void* buffer, std::size_t count, int& error) {
  const auto fault = begin(Call::Read, fd, path_of(fd), count);
  if (fault == Fault::Fail || fault == Fault::Interrupt) {
    error = fault_error(*fault);
    end(false);
    return -1;
  }
  // A count of 7 becomes 3, but 1 stays 1: a read of zero bytes would look like the end of the
  // file.
  const std::size_t asked = fault == Fault::Short && count > 1 ? count / 2 : count;
  const long got = beneath_.read(fd, buffer, asked, error);
  end(got >= 0);
  return got;
}

long FailingSystem::write(int fd, const void* buffer, std::size_t count, int& error) {
  const auto fault = begin(Call::Write, fd, path_of(fd), count);
  if (fault == Fault::Fail || fault == Fault::Interrupt) {
    error = fault_error(*fault);
    end(false);
    return -1;
  }
  const std::size_t asked = fault == Fault::Short && count > 1 ? count / 2 : count;
  const long put = beneath_.write(fd, buffer, asked, error);
  end(put >= 0);
  return put;
}

int FailingSystem::seek(int fd, std::int64_t position) {
  return status_call(Call::Seek, fd, path_of(fd), [&] { return beneath_.seek(fd, position); });
}

int FailingSystem::truncate(int fd, std::int64_t length) {
  return status_call(Call::Truncate, fd, path_of(fd), [&] { return beneath_.truncate(fd, length); });
}

// As on Linux, a close that reports a failure or an interruption has
// released the descriptor all the same.
int FailingSystem::close(int fd) {
  const auto fault = begin(Call::Close, fd, path_of(fd), 0);
  // The name goes only after begin has copied it into the log entry.
  open_files_.erase(fd);
  const int e = beneath_.close(fd);
  if (fault) {
    end(false);
    return fault_error(*fault);
  }
  end(e == 0);
  return e;
}

void FailingSystem::exit_process(int status) {
  beneath_.exit_process(status);
  std::_Exit(status);  // should the system beneath return
}

spectrum::platform::LocalTime FailingSystem::now() { return clock_ ? *clock_ : beneath_.now(); }

}  // namespace spectra_test
