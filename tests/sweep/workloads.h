#pragma once
// The workloads of the fault sweep: each program's files at the start of a
// run, made from fixed numbers so that every run sees the same bytes.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace spectrum {
class Runtime;
}

namespace fault_sweep {

using Files = std::map<std::string, std::string>;

enum class Program { Reducer, Restorer };

struct Workload {
  std::string name;
  Program program;
  Files files;  // the working folder at the start
  // Files opened by READSC (the reducer's inputs) or SCWRITE (the
  // restorer's outputs): their refused opens end with the routine's stop.
  std::set<std::string> spectrum_files;
  // Run in place of the program when given.
  std::function<void(spectrum::Runtime&)> body;
};

std::string control_name(const Workload& w);
// The number of jobs of a program's workload (1 for a body of its own).
int job_count(const Workload& w);
// The same workload with only its first jobs.
Workload first_jobs(const Workload& w, int jobs);

// Four reducer jobs over two spectra: three regions in mode "k"; then mode
// "n" into the same table; mode "e" into a table left longer by an earlier
// run; four regions in mode "k" into a third table.
Workload reducer_jobs();
// Four restorer jobs: two read the tables of R1.TXT in turn (modes "k" and
// "n"), the third reads R2.TXT and writes over a longer spectrum file of an
// earlier run, the fourth reads R1.TXT again from its start.
Workload restorer_jobs();
// Below the programs: a file read, then written over from there, which
// makes one call of every kind (a seek among them, which neither program
// makes).
Workload read_then_written_over();

}  // namespace fault_sweep
