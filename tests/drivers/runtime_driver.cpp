// Runs a scenario against the I/O runtime, as a program would.
//
//   runtime_driver SCENARIO [ARGUMENT...]
//
// SCENARIO names a file in the working directory with one command per line;
// the arguments after it are the run's command-line arguments (the names for
// blank file names). Texts are written in double quotes with the escapes \t
// \r \n \0 \\ \" and \xNN. Statuses and data that a command hands back are
// written to standard output as "<command> <unit>: <result>" lines.
//
//   system nofpu | enospc | readonly | writeonly | close-eio | read-eio | vanishing
//          | open-errno N | exists-errno N                  (before all else)
//   connect UNIT text|stream [handback] "NAME"
//   close UNIT [handback]
//   write UNIT "RECORD"          prompt UNIT "RECORD" (leaves the line open)
//   read UNIT [handback]
//   bwrite UNIT "BYTES"          bread UNIT COUNT [handback]
//   exists "NAME"
//   echo "TEXT"                  (straight to standard output)
//   stop ["TEXT"]                fail NUMBER "NAME"     refuse "REASON"
//   trap invalid | divide | overflow | underflow | convert | x87-invalid | x87-overflow
//   intdiv                       recurse                segv
//   log X                        pow X Y                end

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "spectrum/console.h"
#include "spectrum/extended.h"
#include "spectrum/fp_environment.h"
#include "spectrum/platform.h"
#include "spectrum/runtime.h"

namespace {

using namespace spectrum;

struct Command {
  std::vector<std::string> words;   // unquoted words
  std::vector<std::string> texts;   // quoted texts, in order
  std::vector<long double> numbers; // words read as numbers (parsed before the traps are set)
};

void say(const std::string& text) {
  platform::write_all(platform::system(), platform::stdout_fd, text.data(), text.size());
}

[[noreturn]] void usage(const std::string& why) {
  std::string text = "runtime_driver: " + why + "\n";
  ::write(2, text.data(), text.size());
  ::_exit(100);
}

std::vector<Command> parse(const std::string& script) {
  std::vector<Command> commands;
  std::size_t i = 0;
  while (i < script.size()) {
    Command c;
    while (i < script.size() && script[i] != '\n') {
      char ch = script[i];
      if (ch == ' ' || ch == '\t' || ch == '\r') {
        ++i;
      } else if (ch == '"') {
        std::string text;
        ++i;
        while (i < script.size() && script[i] != '"') {
          char t = script[i++];
          if (t == '\\' && i < script.size()) {
            char e = script[i++];
            switch (e) {
              case 't': t = '\t'; break;
              case 'r': t = '\r'; break;
              case 'n': t = '\n'; break;
              case '0': t = '\0'; break;
              case 'x': t = static_cast<char>(std::strtol(script.substr(i, 2).c_str(), nullptr, 16)); i += 2; break;
              default: t = e; break;
            }
          }
          text += t;
        }
        ++i;
        c.texts.push_back(text);
      } else {
        std::size_t end = script.find_first_of(" \t\r\n", i);
        if (end == std::string::npos) end = script.size();
        c.words.push_back(script.substr(i, end - i));
        i = end;
      }
    }
    ++i;
    if (!c.words.empty()) {
      for (std::size_t w = 1; w < c.words.size(); ++w) c.numbers.push_back(std::strtold(c.words[w].c_str(), nullptr));
      commands.push_back(c);
    }
  }
  return commands;
}

std::string read_scenario(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) usage(std::string("cannot read ") + path);
  std::string text;
  char buf[4096];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  std::fclose(f);
  return text;
}

// A file system and machine with faults of the scenario's choosing.
class FaultySystem : public platform::System {
 public:
  bool no_fpu = false;
  bool disk_full = false;
  bool refuse_read_write = false;
  bool refuse_reading = false;
  bool close_fails = false;
  bool read_fails = false;
  bool files_vanish = false;
  int open_errno = 0;
  int exists_errno = 0;

  int open(const std::string& path, platform::Access access, bool create_new, int& fd) override {
    if (open_errno != 0) return open_errno;
    if (refuse_read_write && !create_new && access == platform::Access::ReadWrite) return EACCES;
    if (refuse_reading && !create_new && access != platform::Access::WriteOnly) return EACCES;
    return System::open(path, access, create_new, fd);
  }
  bool exists(const std::string& path, int& error) override {
    // The file is there, but the test does not see it: it appears between
    // the test and the creation.
    if (files_vanish) {
      error = 0;
      return false;
    }
    // The test itself fails, whether or not the file is there.
    if (exists_errno != 0) {
      error = exists_errno;
      return false;
    }
    return System::exists(path, error);
  }
  long read(int fd, void* buffer, std::size_t count, int& error) override {
    if (read_fails && fd > 2) {
      error = EIO;
      return -1;
    }
    return System::read(fd, buffer, count, error);
  }
  long write(int fd, const void* buffer, std::size_t count, int& error) override {
    if (disk_full && fd > 2) {
      error = ENOSPC;
      return -1;
    }
    return System::write(fd, buffer, count, error);
  }
  int close(int fd) override {
    int e = System::close(fd);
    return close_fails && fd > 2 ? EIO : e;
  }
  bool has_floating_point() override { return !no_fpu; }
};

FaultySystem faulty;

bool hand_back(const Command& c) {
  for (const auto& w : c.words) {
    if (w == "handback") return true;
  }
  return false;
}

int unit_of(const Command& c) {
  if (c.words.size() < 2) usage("unit missing in " + c.words[0]);
  return static_cast<int>(std::strtol(c.words[1].c_str(), nullptr, 10));
}

const std::string& text_of(const Command& c, std::size_t n = 0) {
  if (c.texts.size() <= n) usage("text missing in " + c.words[0]);
  return c.texts[n];
}

void report(const Command& c, const std::string& result) {
  std::string line = c.words[0];
  if (c.words.size() > 1 && c.words[0] != "exists") line += " " + c.words[1];
  say(line + ": " + result + "\n");
}

volatile double zero_d = 0.0;
volatile double one_d = 1.0;
volatile double huge_d = 1e308;
volatile double tiny_d = 1e-308;
volatile int zero_i = 0;
volatile int one_i = 1;
volatile std::uintptr_t unmapped_address = 64;

__attribute__((no_sanitize("integer-divide-by-zero"))) int divide(int a, int b) { return a / b; }

// Each level keeps a frame of its own until the stack runs out.
int recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (zero_i != 0) return frame[0];
  return recurse(depth + 1) + frame[0];
}

void trap(const std::string& kind) {
  volatile double r = 0.0;
  if (kind == "invalid") r = zero_d / zero_d;
  else if (kind == "divide") r = one_d / zero_d;
  else if (kind == "overflow") r = huge_d * 10.0;
  else if (kind == "underflow") r = tiny_d / 1e100;
  else if (kind == "convert") r = truncate_to_int32(static_cast<ext>(huge_d));
  else if (kind == "x87-invalid") r = store_double(static_cast<ext>(zero_d) / static_cast<ext>(zero_d));
  else if (kind == "x87-overflow") r = store_double(static_cast<ext>(huge_d) * 10.0L);
  else usage("unknown trap " + kind);
  say("trap " + kind + ": passed" + (r == 0.0 ? " (zero)" : "") + "\n");
}

std::string show_number(ext v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10Lg", v);
  return buf;
}

void run(Runtime& rt, const Command& c) {
  const std::string& op = c.words[0];
  if (op == "connect") {
    if (c.words.size() < 3) usage("connect needs a unit and a kind");
    Kind kind = c.words[2] == "stream" ? Kind::Stream : Kind::Text;
    int s = rt.connect(unit_of(c), text_of(c), kind, hand_back(c) ? OnError::HandBack : OnError::Report);
    if (hand_back(c)) report(c, std::to_string(s));
  } else if (op == "close") {
    int s = rt.close(unit_of(c), hand_back(c) ? OnError::HandBack : OnError::Report);
    if (hand_back(c)) report(c, std::to_string(s));
  } else if (op == "write" || op == "prompt") {
    TextChannel& ch = rt.text_unit(unit_of(c), Operation::Write);
    int s = ch.write_record(text_of(c), op == "prompt");
    if (s != 0) rt.fail(s, Operation::Write, ch.name());
  } else if (op == "read") {
    TextChannel& ch = rt.text_unit(unit_of(c), Operation::Read);
    std::string data;
    int s = ch.read_record(data);
    if (s == 0) report(c, "[" + data + "]");
    else if (hand_back(c)) report(c, std::to_string(s));
    else rt.fail(s, Operation::Read, ch.name());
  } else if (op == "bwrite") {
    const std::string& bytes = text_of(c);
    rt.write_bytes(unit_of(c), bytes.data(), bytes.size());
  } else if (op == "bread") {
    if (c.words.size() < 3) usage("bread needs a count");
    std::string data(static_cast<std::size_t>(std::strtol(c.words[2].c_str(), nullptr, 10)), '\0');
    int s = rt.read_bytes(unit_of(c), data.data(), data.size(), hand_back(c) ? OnError::HandBack : OnError::Report);
    report(c, s == 0 ? "[" + data + "]" : std::to_string(s));
  } else if (op == "exists") {
    bool found = false;
    int s = rt.exists(text_of(c), found);
    report(c, s != 0 ? "error " + std::to_string(s) : found ? "found" : "absent");
  } else if (op == "echo") {
    say(text_of(c));
  } else if (op == "stop") {
    if (c.texts.empty()) rt.stop();
    rt.stop(text_of(c));
  } else if (op == "fail") {
    rt.fail(unit_of(c), Operation::Read, text_of(c));
  } else if (op == "refuse") {
    rt.refuse(text_of(c));
  } else if (op == "trap") {
    if (c.words.size() < 2) usage("trap needs a kind");
    trap(c.words[1]);
  } else if (op == "intdiv") {
    say("intdiv: " + std::to_string(divide(one_i, zero_i)) + "\n");
  } else if (op == "recurse") {
    say("recurse: " + std::to_string(recurse(0)) + "\n");
  } else if (op == "segv") {
    // An address that is never mapped (and not the null pointer, which the
    // sanitizers would catch first).
    *reinterpret_cast<volatile int*>(unmapped_address) = 1;
  } else if (op == "log") {
    if (c.numbers.empty()) usage("log needs an argument");
    report(c, show_number(fp::log(c.numbers[0])));
  } else if (op == "pow") {
    if (c.numbers.size() < 2) usage("pow needs two arguments");
    report(c, show_number(fp::pow(c.numbers[0], c.numbers[1])));
  } else if (op == "end") {
    return;
  } else {
    usage("unknown command " + op);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) usage("a scenario file is needed");
  std::vector<Command> commands = parse(read_scenario(argv[1]));
  std::size_t first = 0;
  bool substitute = false;
  while (first < commands.size() && commands[first].words[0] == "system") {
    const Command& c = commands[first++];
    const std::string mode = c.words.size() > 1 ? c.words[1] : "";
    if (mode == "nofpu") faulty.no_fpu = true;
    else if (mode == "enospc") faulty.disk_full = true;
    else if (mode == "readonly") faulty.refuse_read_write = true;
    else if (mode == "writeonly") faulty.refuse_reading = true;
    else if (mode == "close-eio") faulty.close_fails = true;
    else if (mode == "read-eio") faulty.read_fails = true;
    else if (mode == "vanishing") faulty.files_vanish = true;
    else if (mode == "open-errno") faulty.open_errno = c.words.size() > 2 ? std::atoi(c.words[2].c_str()) : 0;
    else if (mode == "exists-errno") faulty.exists_errno = c.words.size() > 2 ? std::atoi(c.words[2].c_str()) : 0;
    else usage("unknown system " + mode);
    substitute = true;
  }
  if (substitute) platform::set_system(&faulty);
  // The scenario name stands where a program's own name would.
  Runtime rt(argc - 1, argv + 1);
  for (std::size_t i = first; i < commands.size(); ++i) {
    if (commands[i].words[0] == "end") break;
    run(rt, commands[i]);
  }
  return 0;
}
