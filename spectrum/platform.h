#pragma once
// The one place that calls the operating system. Files, the console, the
// clock and the exit go through System, so that tests can put a faulty file
// system, a missing floating-point unit or a trapped exit in its place; the
// handlers of the faults that end a run (set up once for the process) are
// installed here too.

#include <cstddef>
#include <cstdint>
#include <string>

namespace spectrum::platform {

enum class Access { ReadWrite, ReadOnly, WriteOnly };

struct LocalTime {
  int year, month, day, hour, minute, second, hundredths;
};

inline constexpr int stdin_fd = 0;
inline constexpr int stdout_fd = 1;
inline constexpr int stderr_fd = 2;

class System {
 public:
  virtual ~System() = default;

  // Opens an existing file (create_new false) or creates a new one that must
  // not exist yet (create_new true). Returns 0 and sets fd, or the errno value.
  virtual int open(const std::string& path, Access access, bool create_new, int& fd);
  // Opens an existing device without waiting for it (a serial line without
  // carrier) and without making it the controlling terminal.
  virtual int open_device(const std::string& path, Access access, int& fd);
  // Whether the file system knows an entry of that name (its attributes can be
  // read); sets error to an errno value when the test itself failed.
  virtual bool exists(const std::string& path, int& error);
  virtual bool is_directory(int fd);
  // Both return the byte count (0 at end of file for read), or -1 with error set.
  virtual long read(int fd, void* buffer, std::size_t count, int& error);
  virtual long write(int fd, const void* buffer, std::size_t count, int& error);
  virtual int seek(int fd, std::int64_t position);      // 0 or errno
  virtual int truncate(int fd, std::int64_t length);    // 0 or errno
  virtual int close(int fd);                            // 0 or errno
  // The complete path of a name, or an empty string when it cannot be resolved.
  // The name is resolved lexically, so a file that does not exist yet has one.
  virtual std::string full_path(const std::string& name);
  virtual bool is_character_device(int fd);
  // Whether the descriptor is a terminal (typed lines, a keyboard).
  virtual bool is_terminal(int fd);
  // A write to a pipe whose reader has gone fails with an error instead of
  // ending the process.
  virtual void ignore_broken_pipe();
  virtual LocalTime now();
  virtual bool has_floating_point();
  // Ends the process with the exit status; nothing is flushed or closed here.
  [[noreturn]] virtual void exit_process(int status);
};

System& system();
// Puts another system in place (tests); nullptr restores the real one.
void set_system(System* replacement);

// Ends the process through the system in place, with the status; should a
// replacement return, the process ends all the same.
[[noreturn]] void exit_now(int status);

// The layers above the system make a call again when it reports EINTR (a
// signal interrupted it and nothing was done), whichever system is in place;
// a close that reports EINTR has released its descriptor all the same.

// Reads up to count bytes, as System::read does, again when interrupted.
long read_some(System& sys, int fd, void* buffer, std::size_t count, int& error);
// Writes all bytes (repeating short writes); 0 or the errno value.
int write_all(System& sys, int fd, const char* data, std::size_t count);

// The arithmetic faults that the processor reports through a signal.
enum class ArithmeticFault { Invalid, DivideByZero, Overflow, IntegerDivide };
// Called from the signal handlers. The arithmetic one must not return (the
// faulting instruction would run again); the memory one, called on an
// alternate stack with the faulting address, returns for a fault it does not
// take as its own, which then takes the system's default action.
using ArithmeticFaultHandler = void (*)(ArithmeticFault kind);
using MemoryFaultHandler = void (*)(std::uintptr_t address);

// Installs both handlers for the process, the memory one on an alternate
// stack of its own (the faulting stack may be exhausted), keeping what was
// there; restore_fault_handlers puts that back.
void install_fault_handlers(ArithmeticFaultHandler on_arithmetic, MemoryFaultHandler on_memory);
void restore_fault_handlers();
// From the memory fault handler: the default action is put back, so that the
// fault ends the process once the handler has returned.
void default_action_for_memory_faults();
// The lowest and the highest address of the main thread's stack; false when
// neither the thread's attributes nor the stack size limit tell them.
bool main_stack_bounds(std::uintptr_t& low, std::uintptr_t& high);

}  // namespace spectrum::platform
