#pragma once
// A file system that fails one call on purpose. It passes every call on to
// the system beneath it, counts the calls of each kind, and makes the N-th
// call of one kind fail with a chosen errno, move only part of its bytes
// (a read or a write), or report that a signal interrupted it (EINTR, once).
// Every counted call is logged with the file it concerns, so that a test can
// tell which operation on which file met the fault.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum/runtime/platform.h"

namespace spectra_test {

// The kinds of call that can be made to fail. Open covers files and devices;
// Stat is the existence test.
enum class Call { Open, Read, Write, Truncate, Seek, Stat, Close };
inline constexpr Call all_calls[] = {Call::Open, Call::Read, Call::Write, Call::Truncate,
                                     Call::Seek, Call::Stat, Call::Close};
std::string_view call_name(Call call);

enum class Fault {
  Fail,       // the call fails with the errno, having done nothing
  Short,      // a read or write moves only half of the bytes asked (at least one)
  Interrupt,  // the call reports EINTR, having done nothing
};
std::string_view fault_name(Fault fault);

struct Injection {
  Call call = Call::Open;
  int n = 0;  // 1 for the first call of the kind; 0 injects nothing
  Fault fault = Fault::Fail;
  int error = 0;  // the errno of a failing call
};

struct CallRecord {
  Call call = Call::Open;
  int fd = -1;            // the descriptor used, or the one an open gave
  std::string path;       // the file's name as it was opened; "" for the standard streams
  std::size_t count = 0;  // bytes asked for by a read or write
  bool injected = false;  // this call met the fault
  bool done = false;      // the call succeeded (a short transfer counts as done)
};

class FailingSystem : public spectrum::platform::System {
 public:
  explicit FailingSystem(spectrum::platform::System& beneath) : beneath_(beneath) {}

  // Starts afresh: counts and log emptied, the next fault armed.
  void arm(const Injection& injection);
  bool fired() const { return fired_index_.has_value(); }
  // The log index of the call that met the fault.
  std::size_t fired_index() const { return *fired_index_; }
  const std::vector<CallRecord>& log() const { return log_; }
  // The descriptors that opens gave and no close has released, with their names.
  const std::map<int, std::string>& open_descriptors() const { return open_files_; }
  // Called after every counted call, with its log index.
  void on_call(std::function<void(std::size_t, const CallRecord&)> hook) { hook_ = std::move(hook); }
  // The clock always reads this time, so that two runs write the same bytes.
  void fix_clock(spectrum::platform::LocalTime time) { clock_ = time; }
  // A run that makes more calls than this is a runaway: the process is ended
  // with runaway_status instead of making the call.
  void limit_calls(std::size_t limit) { limit_ = limit; }
  static constexpr int runaway_status = 250;

  int open(const std::string& path, spectrum::platform::Access access, bool create_new, int& fd) override;
  int open_device(const std::string& path, spectrum::platform::Access access, int& fd) override;
  bool exists(const std::string& path, int& error) override;
  bool is_directory(int fd) override { return beneath_.is_directory(fd); }
  long read(int fd, void* buffer, std::size_t count, int& error) override;
  long write(int fd, const void* buffer, std::size_t count, int& error) override;
  int seek(int fd, std::int64_t position) override;
  int truncate(int fd, std::int64_t length) override;
  int close(int fd) override;
  std::string full_path(const std::string& name) override { return beneath_.full_path(name); }
  bool is_character_device(int fd) override { return beneath_.is_character_device(fd); }
  bool is_terminal(int fd) override { return beneath_.is_terminal(fd); }
  void ignore_broken_pipe() override { beneath_.ignore_broken_pipe(); }
  spectrum::platform::LocalTime now() override;
  bool has_floating_point() override { return beneath_.has_floating_point(); }
  [[noreturn]] void exit_process(int status) override;

 private:
  // Logs the call and says which fault, if any, it meets.
  std::optional<Fault> begin(Call call, int fd, std::string path, std::size_t count);
  void end(bool done);
  // A call that returns 0 or an errno value: the fault it meets in its place,
  // or the call passed on to the system beneath.
  template <class Pass>
  int status_call(Call call, int fd, std::string path, Pass pass);
  // The errno value that a failing or interrupted call gives.
  int fault_error(Fault fault) const;
  // Notes the file that an open gave the descriptor.
  void opened(int fd, const std::string& path);
  std::string path_of(int fd) const;

  spectrum::platform::System& beneath_;
  Injection injection_;
  std::map<Call, int> counts_;
  std::vector<CallRecord> log_;
  std::optional<std::size_t> fired_index_;
  std::map<int, std::string> open_files_;  // descriptor -> name
  std::function<void(std::size_t, const CallRecord&)> hook_;
  std::optional<spectrum::platform::LocalTime> clock_;
  std::size_t limit_ = 1000000;
};

}  // namespace spectra_test
