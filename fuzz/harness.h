#pragma once
// Runs a program's real code path in-process, once per input, in a way that
// survives the program's end. The replacement System confines every file to
// one working folder, discards console output (keeping its last bytes for
// the regression tests), gives end of data on the keyboard, and turns the
// end of the process into a jump back to the harness. A fresh Runtime is
// made for every run and taken down after it; the floating-point settings
// and the sanitizers' SIGSEGV handler come back after every run.

#include <functional>
#include <string>
#include <string_view>

namespace spectrum {
class Runtime;
namespace platform {
class System;
}
}  // namespace spectrum

namespace fuzz {

struct Outcome {
  int status = -1;     // the exit status the program ended with
  std::string out;     // standard output (its first 64 KiB)
  std::string err;     // standard error (its first 64 KiB)
};

// Makes (once) and empties the working folder and enters it. Names the
// programs open resolve inside it; any other path is refused.
void enter_workdir();
// Writes a file into the working folder.
void put_file(const std::string& name, std::string_view bytes);

// Makes a Runtime (no command-line arguments), runs body with it and
// returns how the run ended. A body that returns ends like a plain exit 0.
// A system given here is put in place instead of the sandbox for the run;
// it passes its calls on to sandbox_system() (a test's faulty file system).
Outcome run_in_process(const std::function<void(spectrum::Runtime&)>& body,
                       spectrum::platform::System* system = nullptr);

// The confining system that every run goes through.
spectrum::platform::System& sandbox_system();

// Splits an input into two files: the first two bytes (little-endian) give
// the first file's length, taken modulo what is left.
void split_input(const unsigned char* data, std::size_t size, std::string_view& first,
                 std::string_view& second);

// A program's run over one input: the working folder emptied, the input
// split into the control file and the program's second file under their
// names, then body run as run_in_process runs it.
Outcome run_program(const unsigned char* data, std::size_t size, const std::string& control_name,
                    const std::string& second_name, const std::function<void(spectrum::Runtime&)>& body);

}  // namespace fuzz
