/*
 * Carries out file, console, clock and exit requests with POSIX calls and hands failures back as
 * errno values, in the result or in an error argument. Callers go through system(), which yields
 * whatever current_system points to: real_system at first, or the replacement last given to
 * set_system. Opening, reading, writing and truncating repeat a call that a signal interrupted, so
 * EINTR does not leave those methods. read_some and write_all repeat it again above the virtual
 * calls, because a replacement may report EINTR itself.
 */
#include "spectrum/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace spectrum::platform {
namespace {

int access_flags(Access access) {
  switch (access) {
    case Access::ReadWrite: return O_RDWR;
    case Access::ReadOnly: return O_RDONLY;
    case Access::WriteOnly: return O_WRONLY;
  }
  return O_RDWR;
}

// A name holding a NUL byte cannot be handed to the system: it would name
// another file.
bool has_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

System real_system;
System* current_system = &real_system;

}  // namespace

int System::open(const std::string& path, Access access, bool create_new, int& fd) {
  if (has_nul(path)) return EINVAL;
  int flags = access_flags(access) | O_CLOEXEC | O_NOCTTY;
  // O_EXCL makes the existence test and the creation one step: a name already there gives EEXIST
  // and its file is left untouched.
  if (create_new) flags |= O_CREAT | O_EXCL;
  for (;;) {
    int got = ::open(path.c_str(), flags, 0666);
    if (got >= 0) {
      fd = got;
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int System::open_device(const std::string& path, Access access, int& fd) {
  if (has_nul(path)) return EINVAL;
  // O_NONBLOCK serves the open alone, which could otherwise wait for a carrier; it is cleared
  // below so that later reads wait for data.
  int flags = access_flags(access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int got;
  do {
    got = ::open(path.c_str(), flags);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return errno;
  int status = ::fcntl(got, F_GETFL);
  if (status >= 0) ::fcntl(got, F_SETFL, status & ~O_NONBLOCK);
  fd = got;
  return 0;
}

bool System::exists(const std::string& path, int& error) {
  error = 0;
  if (has_nul(path)) {
    error = EINVAL;
    return false;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return true;
  // A missing entry, or a path that runs through something other than a directory, is a plain "no"
  // and leaves error at 0.
  if (errno != ENOENT && errno != ENOTDIR) error = errno;
  return false;
}

bool System::is_directory(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

long System::read(int fd, void* buffer, std::size_t count, int& error) {
  for (;;) {
    ssize_t got = ::read(fd, buffer, count);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

long System::write(int fd, const void* buffer, std::size_t count, int& error) {
  for (;;) {
    ssize_t put = ::write(fd, buffer, count);
    if (put >= 0) return static_cast<long>(put);
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

int System::seek(int fd, std::int64_t position) {
  // lseek returns the new offset, which may be any non-negative number, so success is mapped to 0.
  return ::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0 ? errno : 0;
}

int System::truncate(int fd, std::int64_t length) {
  for (;;) {
    if (::ftruncate(fd, static_cast<off_t>(length)) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int System::close(int fd) {
  // A close interrupted by a signal has released the descriptor all the same.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

std::string System::full_path(const std::string& name) {
  if (name.empty() || has_nul(name)) return {};
  std::error_code ec;
  std::filesystem::path p(name);
  if (p.is_relative()) {
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return {};
    p = cwd / p;
  }
  return p.lexically_normal().string();
}

bool System::is_character_device(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

bool System::is_terminal(int fd) { return ::isatty(fd) == 1; }

void System::ignore_broken_pipe() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

LocalTime System::now() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  time_t seconds = ts.tv_sec;
  ::localtime_r(&seconds, &local);
  // tm counts years from 1900 and months from 0; 987654321 ns divided by 10^7 gives 98 hundredths,
  // cut and not rounded, so 99 is the highest.
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min,         local.tm_sec,     static_cast<int>(ts.tv_nsec / 10000000)};
}

bool System::has_floating_point() { return true; }

void System::exit_process(int status) { ::_exit(status); }

System& system() { return *current_system; }

// Only the pointer is kept: the caller owns the replacement and must keep it alive until another
// is set.
void set_system(System* replacement) { current_system = replacement ? replacement : &real_system; }

void exit_now(int status) {
  system().exit_process(status);
  ::_exit(status);
}

long read_some(System& sys, int fd, void* buffer, std::size_t count, int& error) {
  for (;;) {
    long got = sys.read(fd, buffer, count, error);
    if (got >= 0 || error != EINTR) return got;
  }
}

int write_all(System& sys, int fd, const char* data, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    int error = 0;
    long put = sys.write(fd, data + done, count - done, error);
    if (put < 0 && error == EINTR) continue;
    // A replacement may fail without setting error; EIO keeps that from being returned as 0, which
    // means success.
    if (put < 0) return error ? error : EIO;
    // Without progress the loop would never end, so a write of 0 bytes counts as a full device.
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

}  // namespace spectrum::platform
