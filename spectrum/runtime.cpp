#include "spectrum/runtime.h"

#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include "spectrum/connection.h"
#include "spectrum/console.h"
#include "spectrum/error_numbers.h"
#include "spectrum/fp_environment.h"
#include "spectrum/names.h"
#include "spectrum/platform.h"
#include "spectrum/reports.h"

namespace spectrum {
namespace {

constexpr std::size_t slot_count = 20;

Runtime* current_runtime = nullptr;

// Units 0, 5 and 6 stand for the console until they are connected.
bool is_console_unit(int unit) { return unit == console_unit || unit == 0 || unit == 5 || unit == 6; }

// The file system's existence test, made again when a signal interrupted it.
bool file_exists(platform::System& sys, const std::string& name, int& error) {
  for (;;) {
    const bool found = sys.exists(name, error);
    if (found || error != EINTR) return found;
  }
}

void write_error_output(std::string_view bytes) {
  platform::write_all(platform::system(), platform::stderr_fd, bytes.data(), bytes.size());
}

}  // namespace

struct Runtime::Impl {
  explicit Impl(Runtime& owner) : rt(owner) {}

  struct Outcome {
    int error = 0;
    std::string name;
  };

  Runtime& rt;
  Console console;
  std::array<std::unique_ptr<Connection>, slot_count> slots;
  std::vector<std::string> arguments;  // argv[1], argv[2], ...
  std::size_t next_argument = 0;       // only moves forward
  bool ending = false;

  // The slot that holds the unit's connection, or nullptr.
  std::unique_ptr<Connection>* slot_of(int unit) {
    for (auto& slot : slots) {
      if (slot && slot->unit() == unit) return &slot;
    }
    return nullptr;
  }

  Connection* find(int unit) {
    auto* slot = slot_of(unit);
    return slot != nullptr ? slot->get() : nullptr;
  }

  // A blank name: the next command-line argument, or the console question.
  int blank_name(int unit, std::string& name) {
    if (next_argument < arguments.size()) {
      name = names::trim_blanks(arguments[next_argument++], names::max_argument_length);
      if (!name.empty()) return 0;
      // A blank argument is used up; the question follows without the
      // line end for an open console line.
    } else if (console.line_state().open()) {
      console.write_direct("\r\n");
    }
    for (;;) {
      std::string question = "File name missing or blank - please enter file name\r\nUNIT ";
      question += std::to_string(unit);
      question += "? ";
      console.write_direct(question);
      std::string answer;
      int e = console.read_line(answer);
      if (e != 0) return e;
      name = names::trim_blanks(answer, names::max_name_length);
      if (!name.empty()) return 0;
    }
  }

  // Tries reading and writing, then reading only, then writing only; the
  // last refusal's errno comes back when all three are refused.
  template <typename Open>
  static int open_with_fallback(Open&& open, platform::Access& granted) {
    int last = 0;
    for (auto access : {platform::Access::ReadWrite, platform::Access::ReadOnly, platform::Access::WriteOnly}) {
      do {
        last = open(access);
      } while (last == EINTR);
      if (last == 0) {
        granted = access;
        return 0;
      }
      if (last == EEXIST) return last;  // a creation that found the file there
    }
    return last;
  }

  // Connecting a unit to a name: the name treated and resolved, the one-file
  // rule, a reconnection, the open and the slot, in that order. The first step
  // that fails ends the connect with its error number.
  Outcome connect(int unit, std::string_view declared, Kind kind) {
    if (unit == console_unit || unit < -32767 || unit > 32767) return {err::open_invalid, ""};
    Connection::Setup setup;
    setup.unit = unit;
    setup.kind = kind;
    if (int e = treat_name(unit, declared, setup.name); e != 0) return {e, ""};
    if (int e = resolve_name(setup); e != 0) return {e, setup.name};
    if (held_by_other_unit(setup)) return {err::file_on_other_unit, setup.name};
    if (std::optional<int> kept = reconnect(setup)) return {*kept, setup.name};
    if (int e = open_target(setup); e != 0) return {e, setup.name};
    std::string name = setup.name;
    return {take_slot(std::move(setup)), std::move(name)};
  }

  // The declared text without leading and trailing blanks; a blank one is
  // filled from the arguments or the console question.
  int treat_name(int unit, std::string_view declared, std::string& name) {
    name = names::trim_blanks(declared, names::max_name_length);
    return name.empty() ? blank_name(unit, name) : 0;
  }

  // What the name denotes: "USER" is the console's other name, a device name
  // is cut before its last point, and a file has its complete path for the
  // one-file rule. A name holding a NUL byte cannot be handed to the file
  // system.
  static int resolve_name(Connection::Setup& setup) {
    names::DeviceName device = names::device_of(names::replace_user(std::move(setup.name)));
    setup.name = std::move(device.name);
    setup.device = device.device;
    if (setup.name.find('\0') != std::string::npos) return err::open_invalid;
    setup.full_path = platform::system().full_path(setup.name);
    return 0;
  }

  // One file, one unit: whether the first connected unit that holds the same
  // file is another unit. The null device is shared by any number of units.
  bool held_by_other_unit(const Connection::Setup& setup) const {
    if (setup.device == names::Device::Null) return false;
    for (auto& slot : slots) {
      if (!slot || slot->device() == names::Device::Null) continue;
      if (names::same_file(setup.name, setup.full_path, slot->name(), slot->full_path())) {
        return slot->unit() != setup.unit;
      }
    }
    return false;
  }

  // A unit connected to the same name keeps the connection: its file,
  // position and cut state; the outcome is 0, or an error number when
  // another kind is asked for. A unit connected to another name is closed
  // first, its file kept (a failed close ends the run), and the connect goes
  // on as for an unconnected unit: no outcome.
  std::optional<int> reconnect(const Connection::Setup& setup) {
    auto* held = slot_of(setup.unit);
    if (held == nullptr) return std::nullopt;
    Connection& c = **held;
    if (names::equal_ci(c.name(), setup.name)) {
      return c.kind() == setup.kind ? 0 : err::reconnect_other_kind;
    }
    std::string old_name(c.name());
    int e = c.close();
    held->reset();
    if (e != 0) rt.fail(e, Operation::Close, old_name);
    return std::nullopt;
  }

  // The file or device that the name denotes, opened into the setup. The
  // console and standard error are used as they are.
  static int open_target(Connection::Setup& setup) {
    switch (setup.device) {
      case names::Device::Console:
        return 0;
      case names::Device::Error:
        setup.fd = platform::stderr_fd;
        return 0;
      case names::Device::None:
        return open_file(setup);
      default:
        return open_device(setup);
    }
  }

  // An existing file is opened unchanged; a missing one is created empty and
  // starts with its cut state set. A failed existence test fails the open,
  // numbered as an open that fails the same way; taken for a missing file, it
  // would end in a creation that meets the file, told as one that appeared in
  // between. A directory is refused as a file to which access is denied.
  static int open_file(Connection::Setup& setup) {
    auto& sys = platform::system();
    int test_error = 0;
    const bool exists = file_exists(sys, setup.name, test_error);
    if (test_error != 0) return open_error_number(test_error);
    int e = open_with_fallback(
        [&](platform::Access access) { return sys.open(setup.name, access, !exists, setup.fd); }, setup.access);
    if (e != 0) return open_error_number(e);
    setup.owns_fd = true;
    setup.cut = !exists;
    if (sys.is_directory(setup.fd)) {
      sys.close(setup.fd);
      return err::access_denied;
    }
    return 0;
  }

  // The other devices are opened as existing files, never created.
  static int open_device(Connection::Setup& setup) {
    auto& sys = platform::system();
    const std::string path(names::device_path(setup.device));
    int e = open_with_fallback(
        [&](platform::Access access) { return sys.open_device(path, access, setup.fd); }, setup.access);
    if (e != 0) return open_error_number(e);
    setup.owns_fd = true;
    return 0;
  }

  // The first empty slot takes the connection. With none free, the file has
  // been opened (or created, and stays so) by now; it is closed again.
  int take_slot(Connection::Setup setup) {
    for (auto& slot : slots) {
      if (!slot) {
        slot = std::make_unique<Connection>(std::move(setup), console);
        return 0;
      }
    }
    if (setup.owns_fd) platform::system().close(setup.fd);
    return err::no_free_slot;
  }

  // The stop text goes straight to standard output; when it cannot be
  // written, the run says so as for any console write that fails.
  [[noreturn]] void stop(std::string_view text, int status) {
    std::string out;
    console.line_state().end_line_kept_open(out);
    out += text;
    out += "\r\n";
    const int e = console.write_direct(out);
    if (e != 0) rt.fail(e, Operation::Write, console.name());
    rt.end_process(status);
  }

  // Every connected unit closed in slot order; failures are reported and
  // the closing goes on. Returns the exit status.
  int close_all(int status, bool report) {
    for (auto& slot : slots) {
      if (!slot) continue;
      std::string name(slot->name());
      int e = slot->close();
      slot.reset();
      if (e != 0 && report) {
        write_error_output(io_failure_report(e, Operation::Close, name));
        if (status == 0) status = 1;
      }
    }
    std::string out;
    console.line_state().end_line(out);
    if (!out.empty()) console.write_direct(out);
    return status;
  }
};

Runtime::Runtime(int argc, const char* const* argv) : impl_(std::make_unique<Impl>(*this)) {
  current_runtime = this;
  auto& sys = platform::system();
  sys.ignore_broken_pipe();
  for (int i = 1; i < argc && argv != nullptr; ++i) {
    if (argv[i] != nullptr) impl_->arguments.emplace_back(argv[i]);
  }
  if (!sys.has_floating_point()) fatal(no_floating_point_report(), 255);
  fp::install();
}

Runtime::~Runtime() {
  // Only a Runtime inside a larger process (a test) goes away this way: its
  // files are completed and the process's own settings come back.
  impl_->close_all(0, false);
  fp::restore();
  if (current_runtime == this) current_runtime = nullptr;
}

Runtime& Runtime::current() { return *current_runtime; }
bool Runtime::active() { return current_runtime != nullptr; }

int Runtime::connect(int unit, std::string_view name, Kind kind, OnError on_error) {
  Impl::Outcome outcome = impl_->connect(unit, name, kind);
  return settle(outcome.error, Operation::Open, outcome.name, on_error);
}

int Runtime::close(int unit, OnError on_error) {
  auto* held = impl_->slot_of(unit);
  if (held == nullptr) return 0;
  std::string name((*held)->name());
  int e = (*held)->close();
  held->reset();
  if (e == 0) return 0;
  if (on_error == OnError::HandBack) return e;
  fail(e, Operation::Close, name);
}

int Runtime::settle_failure(int status, Operation operation, std::string_view name, OnError on_error) {
  if (on_error == OnError::HandBack) return status == err::end_of_data ? end_of_data_status : status;
  fail(status, operation, name);
}

int Runtime::read_bytes(int unit, void* destination, std::size_t count, OnError on_error) {
  if (Connection* c = impl_->find(unit)) {
    int e = c->kind() == Kind::Stream ? c->read_bytes(destination, count) : err::open_invalid;
    return settle(e, Operation::Read, c->name(), on_error);
  }
  if (is_console_unit(unit)) {
    return settle(impl_->console.read_bytes(destination, count), Operation::Read, "CON", on_error);
  }
  return settle(err::open_invalid, Operation::Read, "", on_error);
}

int Runtime::read_items(int unit, void* destination, std::size_t size, std::size_t capacity, std::size_t& got,
                        OnError on_error) {
  got = 0;
  if (size == 0 || capacity < size) return 0;  // no item fits: nothing to read
  if (Connection* c = impl_->find(unit)) {
    int e = c->kind() == Kind::Stream ? c->read_items(destination, size, capacity, got) : err::open_invalid;
    return settle(e, Operation::Read, c->name(), on_error);
  }
  if (is_console_unit(unit)) {
    int e = impl_->console.read_bytes(destination, size);
    if (e == 0) got = size;
    return settle(e, Operation::Read, "CON", on_error);
  }
  return settle(err::open_invalid, Operation::Read, "", on_error);
}

int Runtime::write_bytes(int unit, const void* source, std::size_t count, OnError on_error) {
  if (Connection* c = impl_->find(unit)) {
    int e = c->kind() == Kind::Stream ? c->write_bytes(source, count) : err::open_invalid;
    return settle(e, Operation::Write, c->name(), on_error);
  }
  if (is_console_unit(unit)) {
    int e = impl_->console.write_direct({static_cast<const char*>(source), count});
    return settle(e, Operation::Write, "CON", on_error);
  }
  return settle(err::open_invalid, Operation::Write, "", on_error);
}

TextChannel& Runtime::text_unit(int unit, Operation operation) {
  if (Connection* c = impl_->find(unit)) {
    if (c->kind() != Kind::Text) fail(err::open_invalid, operation, c->name());
    if (c->device() == names::Device::Console) return impl_->console;
    return *c;
  }
  if (is_console_unit(unit)) return impl_->console;
  fail(err::open_invalid, operation, "");
}

int Runtime::exists(std::string_view declared, bool& found) {
  auto& sys = platform::system();
  found = false;
  std::string name = names::trim_blanks(declared, names::max_name_length);
  if (name.empty()) return 0;
  if (name.find('\0') != std::string::npos) return err::open_invalid;
  std::string full = sys.full_path(name);
  for (auto& slot : impl_->slots) {
    if (slot && names::same_file(name, full, slot->name(), slot->full_path())) {
      found = true;
      return 0;
    }
  }
  int error = 0;
  if (file_exists(sys, name, error)) {
    found = true;
    return 0;
  }
  if (error != 0) return open_error_number(error);
  found = names::is_device_name(name);
  return 0;
}

namespace {

constexpr std::string_view plain_stop_text = "Stop - Program terminated.";
constexpr int done_status = 0;
constexpr int failed_status = 1;

}  // namespace

void Runtime::stop() { stop(plain_stop_text); }
void Runtime::stop(std::string_view text) { impl_->stop(text, done_status); }
void Runtime::stop_failed() { stop_failed(plain_stop_text); }
void Runtime::stop_failed(std::string_view text) { impl_->stop(text, failed_status); }

void Runtime::fail(int error, Operation operation, std::string_view name) {
  write_error_output(io_failure_report(error, operation, name));
  end_process(1);
}

void Runtime::fatal(std::string_view report, int status, bool close_units) {
  write_error_output(report);
  if (close_units) end_process(status);
  platform::exit_now(status);
}

void Runtime::refuse(std::string_view reason) {
  std::string out = "\r\n";
  out += reason;
  out += "\r\n";
  write_error_output(out);
  end_process(1);
}

void Runtime::end_process(int status) {
  // A failure met while the process is already ending ends it at once.
  if (!impl_->ending) {
    impl_->ending = true;
    status = impl_->close_all(status, true);
  }
  platform::exit_now(status);
}

Console& Runtime::console() { return impl_->console; }

}  // namespace spectrum
