#include "fuzz/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "spectrum/fp_environment.h"
#include "spectrum/platform.h"
#include "spectrum/runtime.h"

namespace fuzz {
namespace {

constexpr std::size_t capture_limit = 64 * 1024;

std::string workdir;       // absolute, without a trailing slash
sigjmp_buf exit_jump;
bool running = false;
Outcome* outcome = nullptr;

// Whether a path (relative to the working folder, or absolute) names an
// entry directly inside the working folder.
bool confined(const std::string& given) {
  if (given.empty()) return false;
  const std::string path =
      std::filesystem::path(given.front() == '/' ? given : workdir + "/" + given).lexically_normal().string();
  if (path.size() <= workdir.size() + 1) return false;
  if (path.compare(0, workdir.size(), workdir) != 0 || path[workdir.size()] != '/') return false;
  const std::string rest = path.substr(workdir.size() + 1);
  return rest.find('/') == std::string::npos && rest != "." && rest != "..";
}

class SandboxSystem : public spectrum::platform::System {
 public:
  int open(const std::string& path, spectrum::platform::Access access, bool create_new,
           int& fd) override {
    if (!confined(path)) return EACCES;
    return System::open(path, access, create_new, fd);
  }
  int open_device(const std::string& path, spectrum::platform::Access access, int& fd) override {
    if (path != "/dev/null") return EACCES;
    return System::open_device(path, access, fd);
  }
  bool exists(const std::string& path, int& error) override {
    if (!confined(path)) {
      error = 0;
      return false;
    }
    return System::exists(path, error);
  }
  long read(int fd, void* buffer, std::size_t count, int& error) override {
    if (fd == spectrum::platform::stdin_fd) return 0;  // the keyboard has nothing more
    return System::read(fd, buffer, count, error);
  }
  long write(int fd, const void* buffer, std::size_t count, int& error) override {
    if (fd == spectrum::platform::stdout_fd || fd == spectrum::platform::stderr_fd) {
      if (outcome != nullptr) {
        std::string& sink = fd == spectrum::platform::stdout_fd ? outcome->out : outcome->err;
        const std::size_t room = capture_limit - std::min(capture_limit, sink.size());
        sink.append(static_cast<const char*>(buffer), std::min(room, count));
      }
      return static_cast<long>(count);
    }
    return System::write(fd, buffer, count, error);
  }
  bool is_character_device(int fd) override {
    if (fd <= spectrum::platform::stderr_fd) return false;
    return System::is_character_device(fd);
  }
  bool is_terminal(int fd) override {
    if (fd <= spectrum::platform::stderr_fd) return false;
    return System::is_terminal(fd);
  }
  void ignore_broken_pipe() override {}
  [[noreturn]] void exit_process(int status) override {
    if (!running) std::_Exit(status);
    siglongjmp(exit_jump, status + 1);  // + 1: a status of 0 is not a jump value
  }
};

SandboxSystem sandbox;

// What the process had before the first run: the sanitizers' SIGSEGV and
// SIGBUS handlers and the floating-point environment.
struct Saved {
  bool taken = false;
  struct sigaction segv {};
  struct sigaction bus {};
  fenv_t fp{};
};
Saved saved;

void save_process_state() {
  if (saved.taken) return;
  ::sigaction(SIGSEGV, nullptr, &saved.segv);
  ::sigaction(SIGBUS, nullptr, &saved.bus);
  fegetenv(&saved.fp);
  saved.taken = true;
}

// A jump out of the middle of an x87 computation can leave values on the
// register stack: emptied along with the flags before the process's own
// settings come back.
void quiet_floating_point() {
  spectrum::fp::quiet();
  fesetenv(&saved.fp);
}

void remove_all_entries() {
  DIR* d = ::opendir(workdir.c_str());
  if (d == nullptr) return;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = workdir + "/" + name;
    if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());
  }
  ::closedir(d);
}

}  // namespace

void enter_workdir() {
  if (workdir.empty()) {
    char pattern[] = "/tmp/spectra-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    workdir = pattern;
    if (::chdir(workdir.c_str()) != 0) {
      std::perror("chdir");
      std::abort();
    }
    // Leaves no folder behind when the fuzzer ends normally.
    std::atexit([] {
      remove_all_entries();
      ::rmdir(workdir.c_str());
    });
  }
  remove_all_entries();
}

void put_file(const std::string& name, std::string_view bytes) {
  const std::string path = workdir + "/" + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void split_input(const unsigned char* data, std::size_t size, std::string_view& first,
                 std::string_view& second) {
  const char* bytes = reinterpret_cast<const char*>(data);
  if (size < 2) {
    first = std::string_view(bytes, size);
    second = {};
    return;
  }
  const std::size_t rest = size - 2;
  const std::size_t length = (static_cast<std::size_t>(data[0]) | (static_cast<std::size_t>(data[1]) << 8)) %
                             (rest + 1);
  first = std::string_view(bytes + 2, length);
  second = std::string_view(bytes + 2 + length, rest - length);
}

Outcome run_program(const unsigned char* data, std::size_t size, const std::string& control_name,
                    const std::string& second_name, const std::function<void(spectrum::Runtime&)>& body) {
  std::string_view control, second;
  split_input(data, size, control, second);
  enter_workdir();
  put_file(control_name, control);
  put_file(second_name, second);
  return run_in_process(body);
}

spectrum::platform::System& sandbox_system() { return sandbox; }

Outcome run_in_process(const std::function<void(spectrum::Runtime&)>& body,
                       spectrum::platform::System* system) {
  save_process_state();
  spectrum::platform::set_system(system != nullptr ? system : &sandbox);
  static const char* const argv[] = {"fuzz", nullptr};
  alignas(spectrum::Runtime) static unsigned char storage[sizeof(spectrum::Runtime)];

  Outcome result;
  outcome = &result;
  const int jumped = sigsetjmp(exit_jump, 1);
  if (jumped == 0) {
    running = true;
    auto* rt = new (storage) spectrum::Runtime(1, argv);
    // The runtime's SIGSEGV handler turns a fault near the stack into the
    // stack-overflow report; here every fault must reach the sanitizer.
    ::sigaction(SIGSEGV, &saved.segv, nullptr);
    ::sigaction(SIGBUS, &saved.bus, nullptr);
    body(*rt);
    result.status = 0;
  } else {
    result.status = jumped - 1;
  }
  // Taking the Runtime down closes what is still open and restores the
  // process's settings; a failure on the way ends it through the same jump.
  if (sigsetjmp(exit_jump, 1) == 0) {
    reinterpret_cast<spectrum::Runtime*>(storage)->~Runtime();
  }
  running = false;
  quiet_floating_point();
  ::sigaction(SIGSEGV, &saved.segv, nullptr);
  ::sigaction(SIGBUS, &saved.bus, nullptr);
  spectrum::platform::set_system(nullptr);
  outcome = nullptr;
  return result;
}

}  // namespace fuzz
