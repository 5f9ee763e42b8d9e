/*
 * Carries the runtime's requests to the POSIX system: files, devices, time, process exit and fault
 * signals. Callers reach the System methods through system(), which yields the real object unless
 * set_system has put another in its place. Failures come back as errno values, with interrupted
 * opens, reads and writes repeated here. Fault handling keeps its state in static storage:
 * installing saves the previous signal actions and alternate stack, and restoring puts them back,
 * so the two calls belong in pairs.
 */
#include "spectrum/runtime/platform.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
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
// Never null: set_system puts the real object back when it is given a null pointer.
System* current_system = &real_system;

// Process-wide: a signal handler can reach nothing but static storage.
struct FaultHandlers {
  ArithmeticFaultHandler arithmetic = nullptr;
  MemoryFaultHandler memory = nullptr;
  struct sigaction saved_fpe {};
  struct sigaction saved_segv {};
  stack_t saved_alternate_stack{};
  // The memory fault handler runs here, because an exhausted stack has no room for its frame.
  alignas(64) char alternate_stack[256 * 1024];
};

FaultHandlers fault_handlers;

// The signal's code tells the kind of fault.
void on_arithmetic_signal(int, siginfo_t* info, void*) {
  // FPE_FLTINV, and any other arithmetic fault the settings let through.
  ArithmeticFault kind = ArithmeticFault::Invalid;
  // Without signal information the code counts as 0, which leaves the kind at Invalid.
  switch (info != nullptr ? info->si_code : 0) {
    case FPE_INTDIV:
    case FPE_INTOVF: kind = ArithmeticFault::IntegerDivide; break;
    case FPE_FLTDIV: kind = ArithmeticFault::DivideByZero; break;
    case FPE_FLTOVF: kind = ArithmeticFault::Overflow; break;
    default: break;
  }
  fault_handlers.arithmetic(kind);
}

void on_memory_signal(int, siginfo_t* info, void*) {
  fault_handlers.memory(reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr));
}

// Makes a system call again for as long as a signal interrupts it; its
// result, with errno set when that is negative.
template <class Call>
auto again_while_interrupted(Call call) {
  // The call must follow the system's convention of a negative result with errno set; errno is
  // looked at only then, since a successful call may leave an old value in it.
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace

// On failure fd is left untouched and the errno value is returned.
int System::open(const std::string& path, Access access, bool create_new, int& fd) {
  if (has_nul(path)) return EINVAL;
  int flags = access_flags(access) | O_CLOEXEC | O_NOCTTY;
  // O_EXCL makes the test for an existing file and its creation one step: a name already present
  // fails with EEXIST and its contents stay intact.
  if (create_new) flags |= O_CREAT | O_EXCL;
  const int got = again_while_interrupted([&] { return ::open(path.c_str(), flags, 0666); });
  if (got < 0) return errno;
  fd = got;
  return 0;
}

int System::open_device(const std::string& path, Access access, int& fd) {
  if (has_nul(path)) return EINVAL;
  // O_NONBLOCK keeps the open of a serial line from waiting for a carrier signal.
  int flags = access_flags(access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const int got = again_while_interrupted([&] { return ::open(path.c_str(), flags); });
  if (got < 0) return errno;
  int status = ::fcntl(got, F_GETFL);
  // Cleared again once the device is open, so that later reads and writes wait for it as usual.
  if (status >= 0) ::fcntl(got, F_SETFL, status & ~O_NONBLOCK);
  fd = got;
  return 0;
}

// A missing file or path is a plain false with error 0. Other failures, such as EACCES on a
// directory along the way, also give false but set error, so a caller must look at both.
bool System::exists(const std::string& path, int& error) {
  error = 0;
  if (has_nul(path)) {
    error = EINVAL;
    return false;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return true;
  if (errno != ENOENT && errno != ENOTDIR) error = errno;
  return false;
}

bool System::is_directory(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns 0 at the end of data. The error argument is written only on failure, when the result is
// -1.
long System::read(int fd, void* buffer, std::size_t count, int& error) {
  const ssize_t got = again_while_interrupted([&] { return ::read(fd, buffer, count); });
  if (got < 0) error = errno;
  return got < 0 ? -1 : static_cast<long>(got);
}

long System::write(int fd, const void* buffer, std::size_t count, int& error) {
  const ssize_t put = again_while_interrupted([&] { return ::write(fd, buffer, count); });
  if (put < 0) error = errno;
  return put < 0 ? -1 : static_cast<long>(put);
}

int System::seek(int fd, std::int64_t position) {
  return ::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0 ? errno : 0;
}

int System::truncate(int fd, std::int64_t length) {
  return again_while_interrupted([&] { return ::ftruncate(fd, static_cast<off_t>(length)); }) == 0 ? 0 : errno;
}

int System::close(int fd) {
  // A close interrupted by a signal has released the descriptor all the same.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

// The path is tidied as text alone, so the file need not exist and links are not followed:
// "../x.txt" under "/data" gives "/x.txt". An empty result means that no path could be formed;
// names::same_file then falls back to the names.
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

// A write to a pipe with no reader then fails with EPIPE, which can be reported, instead of ending
// the process by signal.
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
  // The system counts years from 1900 and months from 0. The last field is hundredths of a second:
  // 987654321 ns gives 98.
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min,         local.tm_sec,     static_cast<int>(ts.tv_nsec / 10000000)};
}

bool System::has_floating_point() { return true; }

void System::exit_process(int status) { ::_exit(status); }

System& system() { return *current_system; }

// The pointer is kept without ownership, so a replacement must live until another call takes it
// out of use.
void set_system(System* replacement) { current_system = replacement ? replacement : &real_system; }

// The second exit holds the promise not to return even if a replacement's exit_process comes back.
void exit_now(int status) {
  system().exit_process(status);
  ::_exit(status);
}

// The handler pointers are stored and the alternate stack is set before the signals are routed,
// since a fault may arrive as soon as sigaction returns. A second call without a restore between
// would save these handlers as the previous ones; fp::install prevents that with its installed
// flag.
void install_fault_handlers(ArithmeticFaultHandler on_arithmetic, MemoryFaultHandler on_memory) {
  FaultHandlers& h = fault_handlers;
  h.arithmetic = on_arithmetic;
  h.memory = on_memory;

  stack_t alternate{};
  alternate.ss_sp = h.alternate_stack;
  alternate.ss_size = sizeof h.alternate_stack;
  ::sigaltstack(&alternate, &h.saved_alternate_stack);

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  action.sa_sigaction = on_arithmetic_signal;
  ::sigaction(SIGFPE, &action, &h.saved_fpe);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  action.sa_sigaction = on_memory_signal;
  ::sigaction(SIGSEGV, &action, &h.saved_segv);
}

void restore_fault_handlers() {
  FaultHandlers& h = fault_handlers;
  ::sigaction(SIGFPE, &h.saved_fpe, nullptr);
  ::sigaction(SIGSEGV, &h.saved_segv, nullptr);
  // A null base means that no alternate stack was in place before; SS_DISABLE then switches this
  // one off.
  if (h.saved_alternate_stack.ss_sp == nullptr) h.saved_alternate_stack.ss_flags = SS_DISABLE;
  ::sigaltstack(&h.saved_alternate_stack, nullptr);
}

// Called from within the SIGSEGV handler, where that signal is blocked: the raised one stays
// pending until the handler returns, and then ends the process by the default action.
void default_action_for_memory_faults() {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGSEGV, &fallback, nullptr);
  ::raise(SIGSEGV);
}

// Measures the calling thread, so it must run on the main thread to give that thread's bounds. If
// it returns false both bounds are 0, which fp's memory fault handler takes as unknown.
bool main_stack_bounds(std::uintptr_t& low, std::uintptr_t& high) {
  low = 0;
  high = 0;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* bottom = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &bottom, &size) == 0 && bottom != nullptr) {
      low = reinterpret_cast<std::uintptr_t>(bottom);
      high = low + size;
    }
    pthread_attr_destroy(&attr);
  }
  if (high == 0) {
    // Without the thread's attributes: from here up is roughly the top, the
    // size limit gives the bottom.
    int here = 0;
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      // With a limit of 8 MiB, high lies 1 MiB above this frame and low 7 MiB below it.
      high = reinterpret_cast<std::uintptr_t>(&here) + (1u << 20);
      low = high - limit.rlim_cur;
    }
  }
  return high != 0;
}

// A replacement System may report EINTR itself, so the retry is made here as well.
long read_some(System& sys, int fd, void* buffer, std::size_t count, int& error) {
  for (;;) {
    long got = sys.read(fd, buffer, count, error);
    if (got >= 0 || error != EINTR) return got;
  }
}

// One write may take only part of the data: of 1000 bytes, a first write of 600 leaves 400 for the
// next round. A count of 0 succeeds without any write.
int write_all(System& sys, int fd, const char* data, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    int error = 0;
    long put = sys.write(fd, data + done, count - done, error);
    if (put < 0 && error == EINTR) continue;
    if (put < 0) return error ? error : EIO;
    // A write that takes nothing would repeat for ever, so it counts as a full disk.
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

}  // namespace spectrum::platform
