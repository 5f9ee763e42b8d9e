/*
 * Runs a program in a child process, gathers its output and exit status through pipes or a
 * pseudo-terminal, and provides a scratch directory to run it in. The pipe runs all meet in
 * run_with, which forks, connects the child's descriptors, lets pump move the bytes and then
 * waits; run_on_terminal has its own loop. In both, the parent closes its copies of the child's
 * pipe ends, since reading would otherwise never reach end of file.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace spectra_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "spectra-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X characters, so the pattern must be a modifiable
  // string.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Without owner rights on the directory its entries could not be listed or removed. The
  // error-code forms are used because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream f(path_ / name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, the same as an empty file; exists tells them
// apart.
std::string TempDir::read(const std::string& name) const {
  std::ifstream f(path_ / name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

void expect_files(const TempDir& dir, const ExpectedFiles& files) {
  for (const auto& [name, bytes] : files) {
    if (!bytes) {
      EXPECT_FALSE(dir.exists(name)) << name;
      continue;
    }
    // Checked separately, because a missing file reads as "" and would match an expected empty
    // file.
    EXPECT_TRUE(dir.exists(name)) << name;
    EXPECT_EQ(dir.read(name), *bytes) << name;
  }
}

namespace {

// The pointers lead into storage, so it is filled completely before the first one is taken, and it
// must stay alive and unchanged until execv. The closing null is what execv needs to find the end.
std::vector<char*> make_argv(const std::string& program, const std::vector<std::string>& args,
                             std::vector<std::string>& storage) {
  storage.clear();
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

// Exit status 3 gives 3, and death by signal 11 gives 1011; exit statuses end at 255, so the two
// ranges cannot meet.
int decode_status(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 1000 + WTERMSIG(raw);
  return -1;
}

// Reads both pipes to their ends while feeding the input.
void pump(int in_fd, const std::string& input, int out_fd, int err_fd, RunResult& r) {
  std::size_t written = 0;
  // With nothing to send, the end is closed at once so that the child reads end of file. A
  // negative in_fd means there is no input pipe to feed.
  if (in_fd >= 0 && input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  }
  // The loop lasts until both outputs have ended, whether or not all input was taken, as the child
  // may exit without reading it.
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    // Positions in fds for this round; -1 marks a descriptor that is closed and therefore not
    // polled.
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_fd >= 0) { out_i = n; fds[n++] = {out_fd, POLLIN, 0}; }
    if (err_fd >= 0) { err_i = n; fds[n++] = {err_fd, POLLIN, 0}; }
    if (in_fd >= 0) { in_i = n; fds[n++] = {in_fd, POLLOUT, 0}; }
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buf[65536];
    auto drain = [&](int idx, int& fd, std::string& into) {
      // A hang-up counts as readable: bytes still in the pipe are read first, and the read that
      // returns 0 then closes it.
      if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = ::read(fd, buf, sizeof buf);
      if (got > 0) {
        into.append(buf, static_cast<std::size_t>(got));
      } else {
        ::close(fd);
        fd = -1;
      }
    };
    drain(out_i, out_fd, r.out);
    drain(err_i, err_fd, r.err);
    if (in_i >= 0 && (fds[in_i].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = ::write(in_fd, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      // A failed write, such as to a child that has closed its input, ends the feeding but not the
      // collecting of output.
      if (put < 0 || written == input.size()) {
        ::close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) ::close(in_fd);
}

}  // namespace

namespace {

// Standard output and standard error go to their pipes, or to the named
// files where a path is given.
RunResult run_with(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& dir, const std::string& input, bool stdin_is_null,
                   const std::string& out_path, const std::string& err_path) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec leaves the program just the copies that dup2 makes. Otherwise it would hold the
  // write end of its own input pipe and never see end of file there.
  if (::pipe2(in_pipe, O_CLOEXEC) || ::pipe2(out_pipe, O_CLOEXEC) || ::pipe2(err_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  std::vector<std::string> storage;
  auto argv = make_argv(program, args, storage);
  ::signal(SIGPIPE, SIG_IGN);
  // Ignoring SIGPIPE turns a write to a finished child into an error for pump. An ignored signal
  // stays ignored across exec, so the child restores the default first.
  pid_t pid = ::fork();
  if (pid == 0) {
    if (stdin_is_null) {
      int null_fd = ::open("/dev/null", O_RDONLY);
      ::dup2(null_fd, 0);
    } else {
      ::dup2(in_pipe[0], 0);
    }
    auto redirect = [](const std::string& path, int pipe_end, int fd) {
      // No O_CREAT, so the path must already exist. It is opened before chdir, so a relative path
      // counts from the caller's directory and not from dir.
      if (!path.empty()) pipe_end = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (pipe_end < 0) ::_exit(127);
      ::dup2(pipe_end, fd);
    };
    redirect(out_path, out_pipe[1], 1);
    redirect(err_path, err_pipe[1], 2);
    // A relative program path, by contrast, is looked up from dir. Status 127 covers a failed
    // redirection, chdir or exec alike.
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  RunResult r;
  pump(stdin_is_null ? -1 : in_pipe[1], input, out_pipe[0], err_pipe[0], r);
  if (stdin_is_null) ::close(in_pipe[1]);
  // Waiting comes after pump, because a child blocked on a full output pipe would never exit.
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  r.status = decode_status(raw);
  return r;
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& dir, const std::string& input, bool stdin_is_null) {
  return run_with(program, args, dir, input, stdin_is_null, "", "");
}

RunResult run_writing_to(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& dir, const std::string& out_path,
                         const std::string& err_path) {
  return run_with(program, args, dir, "", false, out_path, err_path);
}

RunResult run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& dir, const std::vector<std::string>& lines) {
  int err_pipe[2];
  if (::pipe2(err_pipe, O_CLOEXEC)) throw std::runtime_error("pipe failed");
  std::vector<std::string> storage;
  auto argv = make_argv(program, args, storage);
  termios tio{};
  ::cfmakeraw(&tio);
  // Line input as a keyboard gives it, no echo, output passed through unchanged.
  tio.c_lflag |= ICANON;
  // Turns a typed CR into LF, which ends a line in canonical mode.
  tio.c_iflag |= ICRNL;
  tio.c_cc[VEOF] = 4;
  tio.c_cc[VMIN] = 1;
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, &tio, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  // forkpty has made the terminal the child's descriptors 0, 1 and 2; standard error alone is
  // moved to the pipe.
  if (pid == 0) {
    ::dup2(err_pipe[1], 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(err_pipe[1]);
  std::string typed;
  // The entry "\x04" is the end-of-file key set above and gets no LF: {"a", "\x04"} is typed as
  // "a\n\x04".
  for (const auto& line : lines) typed += line + (line == "\x04" ? "" : "\n");
  RunResult r;
  std::size_t written = 0;
  int err_fd = err_pipe[0];
  bool master_open = true;
  while (master_open || err_fd >= 0) {
    pollfd fds[2];
    int n = 0, mi = -1, ei = -1;
    if (master_open) {
      mi = n;
      // POLLOUT is asked for only while typing remains; a writable terminal would otherwise make
      // poll return at once, round after round.
      fds[n++] = {master, static_cast<short>(POLLIN | (written < typed.size() ? POLLOUT : 0)), 0};
    }
    if (err_fd >= 0) { ei = n; fds[n++] = {err_fd, POLLIN, 0}; }
    // Ten seconds without any event end the loop with the output gathered so far.
    if (::poll(fds, n, 10000) <= 0) break;
    char buf[65536];
    if (mi >= 0) {
      // Input is tested before hang-up so that the last output is still collected. On Linux the
      // master's read fails once the other side is closed, so a failed read counts as the end.
      if (fds[mi].revents & POLLIN) {
        ssize_t got = ::read(master, buf, sizeof buf);
        if (got > 0) r.out.append(buf, static_cast<std::size_t>(got));
        else master_open = false;
      } else if (fds[mi].revents & (POLLHUP | POLLERR)) {
        master_open = false;
      }
      if (master_open && (fds[mi].revents & POLLOUT) && written < typed.size()) {
        // One line at a time, so each read of the program sees one typed line.
        std::size_t end = typed.find_first_of("\n\x04", written);
        // For "ab\ncd\n" the first write ends at 3 and the second at 6; the terminating byte goes
        // with its line.
        end = end == std::string::npos ? typed.size() : end + 1;
        ssize_t put = ::write(master, typed.data() + written, end - written);
        if (put > 0) written += static_cast<std::size_t>(put);
      }
    }
    if (ei >= 0 && (fds[ei].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t got = ::read(err_fd, buf, sizeof buf);
      if (got > 0) r.err.append(buf, static_cast<std::size_t>(got));
      else { ::close(err_fd); err_fd = -1; }
    }
  }
  ::close(master);
  if (err_fd >= 0) ::close(err_fd);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  r.status = decode_status(raw);
  return r;
}

std::optional<RunResult> run_unprivileged(const std::string& program, const std::vector<std::string>& args,
                                          const std::filesystem::path& dir, const std::string& input) {
  if (::geteuid() != 0) return run_program(program, args, dir, input);
  const std::string setpriv = "/usr/bin/setpriv";
  if (!std::filesystem::exists(setpriv)) return std::nullopt;
  ::chmod(dir.c_str(), 0777);
  // setpriv changes the ids and then runs what follows the options. Dropping the supplementary
  // groups matters, since they could still grant access to files.
  std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups", program};
  all.insert(all.end(), args.begin(), args.end());
  return run_program(setpriv, all, dir, input);
}

// A CR already there is kept, so "a\r\n" becomes "a\r\r\n"; the text should have bare LF line
// ends.
std::string crlf(const std::string& text_with_lf) {
  std::string out;
  for (char c : text_with_lf) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

}  // namespace spectra_test
