#pragma once
// Running a program as a user does: in a temporary working directory, with
// given standard input, capturing standard output, standard error and the
// exit status.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace spectra_test {

// A fresh temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// What a run must leave in a folder: each file byte for byte, or nothing
// (nullopt) where no file of that name may exist.
using ExpectedFiles = std::map<std::string, std::optional<std::string>>;
void expect_files(const TempDir& dir, const ExpectedFiles& files);

struct RunResult {
  std::string out;   // standard output, byte for byte
  std::string err;   // standard error, byte for byte
  int status = -1;   // exit status; 1000 + signal number when killed by a signal
};

// Runs program with args in directory dir. Standard input is the given bytes
// through a pipe (or /dev/null when stdin_is_null).
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& dir, const std::string& input = "",
                      bool stdin_is_null = false);

// Runs program as run_program does (empty standard input), with standard
// output written to out_path (such as /dev/full) in place of a pipe, and
// standard error too when err_path is given; what goes there is not captured.
RunResult run_writing_to(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& dir, const std::string& out_path,
                         const std::string& err_path = "");

// Runs program on a pseudo-terminal (standard input and output both the
// terminal, standard error a pipe). The input is typed line by line, each
// after the program has asked for more; the terminal's output is returned
// as out (the line discipline turns LF into CR LF unless raw output is set:
// the terminal is put in raw output mode so the bytes come through as written).
RunResult run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& dir, const std::vector<std::string>& lines);

// Runs program as a user without special rights, for the cases that file
// permissions must stop: directly, or, for root (whom permissions do not
// stop), as user "nobody" through setpriv, with dir opened to every user.
// Nothing when neither is possible.
std::optional<RunResult> run_unprivileged(const std::string& program, const std::vector<std::string>& args,
                                          const std::filesystem::path& dir, const std::string& input = "");

// Little helpers for building expected bytes.
std::string crlf(const std::string& text_with_lf);

}  // namespace spectra_test
