// Every file-system call of a run made to fail in turn. Each program runs a
// realistic workload in process (several jobs and regions, modes "k", "n"
// and "e", a table file shared by two jobs, an output left over from an
// earlier run, and the bundled example), once cleanly and then once for
// each kind of call, each way of failing and every N from 1 until the run
// no longer reaches the N-th call of that kind:
// - a call failing with ENOSPC, EIO or EACCES must end the run with the
//   report of the operation that failed, naming its file, and exit status 1
//   (READSC's and SCWRITE's refused opens with their stop messages); the
//   files of everything finished before the failure stay byte for byte as in
//   the clean run, and nothing is written after it but what the end of the
//   process completes;
// - a failure that the runtime is meant to absorb (an open refused once, then
//   granted for reading only; READSC's close, handed back and ignored) must
//   leave the run as it was, or end it where the read-only file is written;
// - a short transfer or a call interrupted once (EINTR) must leave every
//   output byte for byte as in the clean run.
// The clock is fixed, so spectrum files compare whole.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "reducer/reducer_run.h"
#include "restorer/restorer_run.h"
#include "spectrum/connection.h"
#include "spectrum/runtime.h"
#include "tests/support/expected_output.h"
#include "tests/support/failing_system.h"
#include "tests/support/process.h"
#include "tests/sweep/workloads.h"

// A run ends by jumping out of the program, as the process's exit would;
// what the skipped frames had allocated is left behind by design.
extern "C" const char* __lsan_default_suppressions() { return "leak:fuzz::run_in_process\n"; }

namespace {

using spectra_test::Call;
using spectra_test::CallRecord;
using spectra_test::FailingSystem;
using spectra_test::Fault;
using spectra_test::Injection;
using namespace fault_sweep;

std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// ------------------------------------------------------------------- runs

struct RunRecord {
  fuzz::Outcome outcome;
  Files files;  // the working folder at the end
  std::vector<CallRecord> log;
  std::optional<std::size_t> fired;  // log index of the call that met the fault
  std::map<int, std::string> left_open;  // descriptors that the run did not close
};

Files folder_files() {
  Files files;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    if (e.is_regular_file()) files[e.path().filename().string()] = slurp(e.path());
  }
  return files;
}

// What the clean run left in each file after every call that changed it.
struct History {
  struct State {
    std::size_t index;
    std::optional<std::string> bytes;  // nullopt: no such file
  };
  std::map<std::string, std::vector<State>> states;
};

std::optional<std::string> file_bytes(const std::string& name) {
  if (!std::filesystem::is_regular_file(name)) return std::nullopt;
  return slurp(name);
}

class Sweeper {
 public:
  Sweeper() : system_(fuzz::sandbox_system()) {
    system_.fix_clock({2026, 12, 31, 23, 59, 30, 0});
  }

  RunRecord run(const Workload& w, const Injection& injection, History* history = nullptr) {
    fuzz::enter_workdir();
    for (const auto& [name, bytes] : w.files) fuzz::put_file(name, bytes);
    system_.arm(injection);
    if (history != nullptr) {
      system_.on_call([history](std::size_t index, const CallRecord& r) {
        const bool changes = r.done && !r.path.empty() &&
                             (r.call == Call::Open || r.call == Call::Write || r.call == Call::Truncate);
        if (changes) history->states[r.path].push_back({index, file_bytes(r.path)});
      });
    } else {
      system_.on_call(nullptr);
    }
    RunRecord result;
    if (w.body) {
      result.outcome = fuzz::run_in_process(w.body, &system_);
    } else if (w.program == Program::Reducer) {
      auto state = std::make_unique<reducer::ReducerRun>();
      result.outcome = fuzz::run_in_process([&](spectrum::Runtime& rt) { state->run(rt); }, &system_);
    } else {
      auto state = std::make_unique<restorer::RestorerRun>();
      result.outcome =
          fuzz::run_in_process([&](spectrum::Runtime& rt) { restorer::run_restorer(rt, *state); }, &system_);
    }
    system_.on_call(nullptr);
    result.files = folder_files();
    result.log = system_.log();
    result.left_open = system_.open_descriptors();
    if (system_.fired()) result.fired = system_.fired_index();
    return result;
  }

  void limit_calls(std::size_t limit) { system_.limit_calls(limit); }

 private:
  FailingSystem system_;
};

// ----------------------------------------------------------------- oracle

struct Errno {
  int value;
  const char* name;
  int open_number;   // the error number of an open refused with it
  int write_number;  // of a write, a cut or a close that fails with it
};
const Errno errnos[] = {
    {ENOSPC, "ENOSPC", 6412, 6422},
    {EIO, "EIO", 6412, 6421},
    {EACCES, "EACCES", 6414, 6421},
};

std::string error_text(int number) {
  switch (number) {
    case 6412: return "invalid file request";
    case 6414: return "access denied";
    case 6421: return "write refused";
    case 6422: return "disk full";
    case 6500: return "read refused";
  }
  return "?";
}

std::string report(int number, const std::string& operation, const std::string& name) {
  return spectra_test::io_report("F" + std::to_string(number), operation, name, error_text(number));
}

// How a run with one failing call must end.
struct Expected {
  bool as_clean = false;  // the failure is absorbed: everything as in the clean run
  std::string out, err;
  int status = 1;
  std::string why;  // which rule gave this
};

// What the first jobs of a clean run leave, and the log index from which the
// whole run goes on with the next job.
struct Finished {
  std::size_t from;
  Files files;
};

// Everything known about the clean run.
struct Reference {
  RunRecord run;
  History history;
  const Workload* workload;
  std::vector<Finished> finished;  // after job 1, 2, ..., all but the last

  // What the jobs finished before the call at index left.
  const Finished* finished_before(std::size_t index) const {
    const Finished* last = nullptr;
    for (const Finished& f : finished) {
      if (f.from <= index) last = &f;
    }
    return last;
  }

  // Whether the clean run cuts or opens the file anew at a call from `from`
  // to before `end`.
  bool renewed_between(const std::string& path, std::size_t from, std::size_t end) const {
    for (std::size_t i = from; i < end && i < run.log.size(); ++i) {
      const CallRecord& r = run.log[i];
      if (r.path == path && (r.call == Call::Truncate || r.call == Call::Open)) return true;
    }
    return false;
  }

  const CallRecord& call(std::size_t index) const { return run.log[index]; }

  // The next call on the same descriptor after index, before it is closed.
  const CallRecord* next_on(std::size_t index) const {
    const int fd = run.log[index].fd;
    for (std::size_t i = index + 1; i < run.log.size(); ++i) {
      if (run.log[i].fd == fd && run.log[i].call != Call::Open && run.log[i].call != Call::Stat) return &run.log[i];
    }
    return nullptr;
  }

  // Whether the descriptor that the open at index gave is written or cut
  // before it is closed.
  bool written_after_open(std::size_t index) const {
    const int fd = run.log[index].fd;
    for (std::size_t i = index + 1; i < run.log.size(); ++i) {
      const CallRecord& r = run.log[i];
      if (r.fd != fd || r.call == Call::Open || r.call == Call::Stat) continue;
      if (r.call == Call::Close) return false;
      if (r.call == Call::Write || r.call == Call::Truncate) return true;
    }
    return false;
  }

  bool stdout_written_before(std::size_t index) const {
    for (std::size_t i = 0; i < index; ++i) {
      if (run.log[i].call == Call::Write && run.log[i].fd == 1) return true;
    }
    return false;
  }

  // The file as the clean run had it when the call at index was made.
  std::optional<std::string> state_before(const std::string& path, std::size_t index) const {
    std::optional<std::string> bytes;
    const auto initial = workload->files.find(path);
    if (initial != workload->files.end()) bytes = initial->second;
    const auto it = history.states.find(path);
    if (it != history.states.end()) {
      for (const auto& s : it->second) {
        if (s.index < index) bytes = s.bytes;
      }
    }
    return bytes;
  }
};

// The operation and error number with which a failing write, cut or seek of
// a file is reported. Output reaches a file in whole buffers while a unit is
// written, and the rest when it is closed: a write of less than a buffer is
// the close's.
std::string write_operation(const CallRecord& write) {
  return write.count == spectrum::file_buffer_size ? "WRITE" : "CLOSE";
}

Expected expect_failure(const Reference& ref, std::size_t index, const Errno& e) {
  const CallRecord& r = ref.call(index);
  const Workload& w = *ref.workload;
  const bool spectrum_file = w.spectrum_files.count(r.path) > 0;
  const std::string stop_message = w.program == Program::Reducer ? "ERROR OPENING SPECTRUM FILE IN READSC\r\n"
                                                                  : "ERROR OPENING SPECTRUM FILE IN SCWRITE\r\n";
  Expected x;
  // A failure in the closing at the end comes after the stop line.
  x.out = ref.stdout_written_before(index) ? ref.run.outcome.out : "";
  auto refused_open = [&](int number, const std::string& why) {
    x.why = why;
    if (spectrum_file) {
      x.out = stop_message;
    } else {
      x.err = report(number, "OPEN", r.path);
    }
  };
  auto absorbed = [&](const std::string& why) {
    x.as_clean = true;
    x.out = ref.run.outcome.out;
    x.err = ref.run.outcome.err;
    x.status = ref.run.outcome.status;
    x.why = why;
  };
  switch (r.call) {
    case Call::Open:
      // Refused for reading and writing, the open is granted for reading
      // only: a file that is only read is read all the same, one that is
      // written fails at its first write.
      if (ref.written_after_open(index)) {
        x.err = report(6421, "WRITE", r.path);
        x.why = "open granted for reading only, then written";
      } else {
        absorbed("open granted for reading only, and only read");
      }
      break;
    case Call::Stat:
      refused_open(e.open_number, "existence test failed");
      break;
    case Call::Read:
      x.err = report(6500, "READ", r.path);
      x.why = "read failed";
      break;
    case Call::Write:
      if (r.fd == 1) {
        x.err = report(e.write_number, "WRITE", "CON");
        x.why = "the stop line's write failed";
      } else {
        x.err = report(e.write_number, write_operation(r), r.path);
        x.why = "write failed";
      }
      break;
    case Call::Truncate:
      x.err = report(e.write_number, "WRITE", r.path);
      x.why = "cut at the first write failed";
      break;
    case Call::Seek: {
      const CallRecord* next = ref.next_on(index);
      if (next != nullptr && next->call == Call::Read) {
        x.err = report(6500, "READ", r.path);
      } else if (next != nullptr && next->call == Call::Write) {
        x.err = report(e.write_number, write_operation(*next), r.path);
      } else {
        x.err = "(a seek before neither a read nor a write)";
      }
      x.why = "seek failed";
      break;
    }
    case Call::Close:
      if (spectrum_file && w.program == Program::Reducer) {
        absorbed("READSC's close failed, handed back and ignored");
      } else {
        x.err = report(e.write_number, "CLOSE", r.path);
        x.why = "close failed";
      }
      break;
  }
  return x;
}

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

std::string describe(const std::optional<std::string>& bytes) {
  if (!bytes) return "(no file)";
  return std::to_string(bytes->size()) + " bytes";
}

// Collects what went wrong, and shows the first few of each group.
class Problems {
 public:
  void add(const std::string& group, const std::string& what) {
    auto& n = counts_[group];
    if (++n <= 3) ADD_FAILURE() << group << ": " << what;
  }
  ~Problems() {
    for (const auto& [group, n] : counts_) {
      if (n > 3) ADD_FAILURE() << group << ": " << n << " runs failed in all";
    }
  }

 private:
  std::map<std::string, int> counts_;
};

// Checks one run against what the clean run and the rule expect.
void check(const Reference& ref, const RunRecord& run, const Expected& x, const std::string& group,
           const std::string& title, Problems& problems) {
  std::ostringstream bad;
  if (run.outcome.status == FailingSystem::runaway_status) bad << "runaway run (too many calls)\n";
  // Every file is closed once by the end of the process, and only files are.
  for (const auto& [fd, name] : run.left_open) bad << name << " left open\n";
  for (const CallRecord& r : run.log) {
    if (r.call == Call::Close && r.path.empty()) bad << "close of fd " << r.fd << ", which the run did not open\n";
  }
  if (run.outcome.out != x.out) bad << "stdout " << testing::PrintToString(run.outcome.out) << ", expected "
                                    << testing::PrintToString(x.out) << "\n";
  if (run.outcome.err != x.err) bad << "stderr " << testing::PrintToString(run.outcome.err) << ", expected "
                                    << testing::PrintToString(x.err) << "\n";
  if (run.outcome.status != x.status) bad << "status " << run.outcome.status << ", expected " << x.status << "\n";

  std::set<std::string> names;
  for (const auto& [n, b] : ref.run.files) names.insert(n);
  for (const auto& [n, b] : run.files) names.insert(n);
  for (const auto& [n, b] : ref.workload->files) names.insert(n);
  for (const std::string& name : names) {
    std::optional<std::string> got, clean;
    if (auto it = run.files.find(name); it != run.files.end()) got = it->second;
    if (auto it = ref.run.files.find(name); it != ref.run.files.end()) clean = it->second;
    if (x.as_clean || !run.fired) {
      if (got != clean) bad << name << ": " << describe(got) << ", the clean run leaves " << describe(clean) << "\n";
      continue;
    }
    // The file as it was when the call failed, or that with what the end
    // of the process completed: never anything the clean run wrote later.
    const std::optional<std::string> then = ref.state_before(name, *run.fired);
    bool fine = got == then;
    if (!fine && got && clean) fine = (!then || starts_with(*got, *then)) && starts_with(*clean, *got);
    if (!fine) {
      bad << name << ": " << describe(got) << "; when the call failed it held " << describe(then)
          << ", the clean run leaves " << describe(clean) << "\n";
    }
    // Everything that the jobs finished before the failure wrote is there,
    // unless a later job has cut or created the file anew since, or the
    // failing call was the one to bring it to the file.
    const Finished* done = ref.finished_before(*run.fired);
    if (done != nullptr && name != ref.call(*run.fired).path) {
      const auto it = done->files.find(name);
      if (it != done->files.end() && !ref.renewed_between(name, done->from, *run.fired) &&
          !(got && starts_with(*got, it->second))) {
        bad << name << ": " << describe(got) << ", but the jobs finished before the failure left "
            << it->second.size() << " bytes\n";
      }
    }
  }

  // Nothing is written to a file between the failure and its report (or
  // the stop message).
  // nor anything to the file whose call failed (output that could not be
  // written is not tried again).
  if (run.fired && !x.as_clean) {
    const std::string& failed = run.log[*run.fired].path;
    bool reported = false;
    for (std::size_t i = *run.fired + 1; i < run.log.size(); ++i) {
      const CallRecord& r = run.log[i];
      if (r.call == Call::Write && (r.fd == 1 || r.fd == 2)) reported = true;
      if ((r.call == Call::Write || r.call == Call::Truncate) && r.done && !r.path.empty() &&
          (!reported || r.path == failed)) {
        bad << (reported ? "after the report: " : "after the failure and before its report: ")
            << spectra_test::call_name(r.call) << " of " << r.path << "\n";
      }
    }
  }
  if (!bad.str().empty()) problems.add(group, title + " (" + x.why + ")\n" + bad.str());
}

std::string call_title(const CallRecord& r) {
  const std::string file = r.path.empty() ? "fd " + std::to_string(r.fd) : r.path;
  std::string t = std::string(spectra_test::call_name(r.call)) + " of " + file;
  if (r.call == Call::Read || r.call == Call::Write) t += " (" + std::to_string(r.count) + " bytes)";
  return t;
}

// --------------------------------------------------------------- the sweep

struct Tally {
  int runs = 0;
};

// Every kind of call, every way of failing, every N.
void sweep(Sweeper& sweeper, const Workload& w, Tally& tally, Problems& problems) {
  Reference ref;
  ref.workload = &w;
  ref.run = sweeper.run(w, {}, &ref.history);
  ASSERT_EQ(ref.run.outcome.status, 0) << w.name << ": the clean run fails\n" << ref.run.outcome.err;
  ASSERT_EQ(ref.run.outcome.out, spectra_test::stop_line) << w.name;
  sweeper.limit_calls(4 * ref.run.log.size() + 100);
  for (int jobs = 1; jobs < job_count(w); ++jobs) {
    const RunRecord part = sweeper.run(first_jobs(w, jobs), {});
    ASSERT_EQ(part.outcome.out, spectra_test::stop_line) << w.name << ", first " << jobs << " jobs";
    std::size_t stop = 0;
    while (stop < part.log.size() && !(part.log[stop].call == Call::Write && part.log[stop].fd == 1)) ++stop;
    Files files = part.files;
    files[control_name(w)] = w.files.at(control_name(w));  // the one input that differs
    ref.finished.push_back({stop, files});
  }

  struct Way {
    Fault fault;
    const Errno* error;
  };
  std::vector<Way> ways;
  for (const Errno& e : errnos) ways.push_back({Fault::Fail, &e});
  ways.push_back({Fault::Interrupt, nullptr});
  ways.push_back({Fault::Short, nullptr});

  int runs = 0;
  for (Call call : spectra_test::all_calls) {
    for (const Way& way : ways) {
      if (way.fault == Fault::Short && call != Call::Read && call != Call::Write) continue;
      const std::string group = w.name + ", " + std::string(spectra_test::call_name(call)) + " " +
                                (way.error ? way.error->name : std::string(spectra_test::fault_name(way.fault)));
      for (int n = 1;; ++n) {
        const RunRecord run = sweeper.run(w, {call, n, way.fault, way.error ? way.error->value : 0});
        ++runs;
        if (!run.fired) {
          Expected clean{true, ref.run.outcome.out, ref.run.outcome.err, ref.run.outcome.status, "never reached"};
          check(ref, run, clean, group, "N = " + std::to_string(n), problems);
          break;
        }
        const std::size_t f = *run.fired;
        const std::string title = "N = " + std::to_string(n) + ", " + call_title(run.log[f]);
        if (f >= ref.run.log.size() || ref.call(f).call != call || ref.call(f).path != run.log[f].path) {
          problems.add(group, title + ": the run went another way than the clean run before the fault");
          continue;
        }
        if (way.fault == Fault::Fail) {
          check(ref, run, expect_failure(ref, f, *way.error), group, title, problems);
        } else {
          Expected clean{true, ref.run.outcome.out, ref.run.outcome.err, ref.run.outcome.status,
                         "a call interrupted once or a short transfer changes nothing"};
          check(ref, run, clean, group, title, problems);
        }
      }
    }
  }
  std::string calls;
  for (Call call : spectra_test::all_calls) {
    int n = 0;
    for (const CallRecord& r : ref.run.log) n += r.call == call;
    calls += " " + std::string(spectra_test::call_name(call)) + " " + std::to_string(n);
  }
  std::printf("fault sweep, %s: %d runs (calls in the clean run:%s)\n", w.name.c_str(), runs, calls.c_str());
  tally.runs += runs;
}

// The bundled example: the example generator's files, and the table that
// the reducer makes of them for the restorer.
struct Example {
  Workload reducer, restorer;
};

Example bundled_example(Sweeper& sweeper) {
  spectra_test::TempDir dir;
  const spectra_test::RunResult made = spectra_test::run_program(MAKE_EXAMPLE_PATH, {dir.path().string()}, dir.path());
  EXPECT_EQ(made.status, 0) << made.err;
  Example ex;
  ex.reducer = {"reducer, bundled example", Program::Reducer,
                {{"reducer.asc", dir.read("reducer.asc")}, {"ir.spc", dir.read("ir.spc")}}, {"ir.spc"}, {}};
  const RunRecord reduced = sweeper.run(ex.reducer, {});
  EXPECT_EQ(reduced.outcome.status, 0) << reduced.outcome.err;
  ex.restorer = {"restorer, bundled example", Program::Restorer,
                 {{"restorer.asc", dir.read("restorer.asc")}, {"ir.txt", reduced.files.at("ir.txt")}},
                 {"back.spc"},
                 {}};
  return ex;
}

TEST(FaultSweep, EveryCallOfEveryKindFailsInTurn) {
  Sweeper sweeper;
  const Example example = bundled_example(sweeper);
  Tally tally;
  Problems problems;
  for (const Workload& w :
       {reducer_jobs(), restorer_jobs(), example.reducer, example.restorer, read_then_written_over()}) {
    SCOPED_TRACE(w.name);
    sweep(sweeper, w, tally, problems);
  }
  std::printf("fault sweep: %d runs in all\n", tally.runs);
}

// A call that a signal interrupted is made again, whichever kind it is.
TEST(InterruptedCall, IsMadeAgain) {
  const Workload w = read_then_written_over();
  Sweeper sweeper;
  const RunRecord clean = sweeper.run(w, {});
  ASSERT_EQ(clean.outcome.out, spectra_test::stop_line) << clean.outcome.err;
  ASSERT_EQ(clean.files.at("F.BIN"), "abXY");
  for (Call call : spectra_test::all_calls) {
    SCOPED_TRACE(std::string(spectra_test::call_name(call)));
    const RunRecord run = sweeper.run(w, {call, 1, Fault::Interrupt, 0});
    EXPECT_TRUE(run.fired);
    EXPECT_EQ(run.outcome.out, clean.outcome.out);
    EXPECT_EQ(run.outcome.err, "");
    EXPECT_EQ(run.outcome.status, 0);
    EXPECT_EQ(run.files, clean.files);
  }
}

}  // namespace
