// The floor that the programs are measured against: a program that does the
// same file traffic and nothing else. It reads every byte of the files that
// a run reads and writes files of the same sizes that the run writes, with
// plain buffered system calls, and computes nothing.
//
//   floor MANIFEST
//
// Each line of the manifest is "R name" (read the whole file) or
// "W name size" (create or cut the file and write size bytes).

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

char buffer[1 << 16];
// The sum of sampled input bytes goes here, so the reads cannot be left out.
volatile unsigned long long sink;

[[noreturn]] void fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

unsigned long long read_all(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) fail(name);
  unsigned long long total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) fail(name);
    if (n == 0) break;
    for (ssize_t i = 0; i < n; i += 64) total += static_cast<unsigned char>(buffer[i]);
  }
  ::close(fd);
  return total;
}

void write_size(const std::string& name, unsigned long long size) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) fail(name);
  while (size > 0) {
    const std::size_t chunk = size < sizeof buffer ? static_cast<std::size_t>(size) : sizeof buffer;
    if (::write(fd, buffer, chunk) != static_cast<ssize_t>(chunk)) fail(name);
    size -= chunk;
  }
  if (::close(fd) != 0) fail(name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor MANIFEST\n");
    return 2;
  }
  std::ifstream manifest(argv[1]);
  if (!manifest) fail(argv[1]);
  std::memset(buffer, ' ', sizeof buffer);
  unsigned long long checksum = 0;
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string op, name;
    unsigned long long size = 0;
    fields >> op >> name;
    if (op == "R") {
      checksum += read_all(name);
    } else if (op == "W" && (fields >> size)) {
      write_size(name, size);
    } else if (!op.empty()) {
      std::fprintf(stderr, "floor: bad manifest line: %s\n", line.c_str());
      return 2;
    }
  }
  sink = checksum;
  std::printf("Stop - Program terminated.\r\n");
  return 0;
}
