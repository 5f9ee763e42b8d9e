// Runs the spectrum file routines and the unit pool as the programs would:
//
//   spectrum_driver SCENARIO [ARGUMENTS...]
//
// The arguments after the scenario are the run's command-line arguments (the
// names for blank file names). Scenarios with a file name take it after a
// colon ("read:IN.SPC"; "read:" for a blank name).
//
//   read:NAME             READSC into a record whose RESOL is -123.5 and whose
//                         YVAL holds a marker; the record goes to record.out
//   read-other-unit:NAME  NAME connected to unit 8 first, then READSC
//   read-no-unit:NAME     every pool unit taken first, then READSC
//   write:NAME            SCWRITE of the record in record.in
//   write-other-unit:NAME NAME connected to unit 6 first, then SCWRITE
//   write-clock:NAME      SCWRITE with a clock that turns from 23:59 on
//                         31 December 1994 to midnight between its readings
//   write-full-disk:NAME  SCWRITE on a disk that takes no more data
//   read-blind:NAME, write-blind:NAME
//                         READSC or SCWRITE on a file system whose existence
//                         test fails (EIO)
//   roundtrip:NAME        SCWRITE of record.in, then READSC of the file
//   getchan-all, putchan-not-open, putchan-twice, putchan-unconnected,
//   putchan-close-fails   the unit pool (results on standard error)
//
// record.in and record.out hold one "KEY value" per line: NPOINT, FIRSTX,
// LASTX, XUNIT, YUNIT, RESOL, MEMO, then one Y line per value (reals as the
// 8 hex digits of their bits, MEMO as 384 hex digits). record.out adds ISTAT,
// NEXT (the unit that GETCHAN gives afterwards) and UNTOUCHED (how many
// elements after NPOINT still hold the marker).
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spectrum/platform.h"
#include "spectrum/runtime.h"
#include "spectrum/spectrum_file.h"
#include "spectrum/unit_pool.h"

using namespace spectrum;

namespace {

constexpr std::uint32_t marker = 0x7FC01234;  // a NaN that no file value becomes
constexpr float initial_resol = -123.5f;

std::string hex32(float f) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", std::bit_cast<std::uint32_t>(f));
  return buffer;
}

float from_hex(const std::string& s) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(std::strtoul(s.c_str(), nullptr, 16)));
}

// Reads record.in; a missing file leaves the record empty.
SpectrumRecord load_record() {
  SpectrumRecord r;
  std::ifstream in("record.in");
  std::string key, text;
  std::size_t y = 0;
  while (in >> key >> text) {
    if (key == "NPOINT") r.NPOINT = static_cast<std::int16_t>(std::stoi(text));
    else if (key == "FIRSTX") r.FIRSTX = from_hex(text);
    else if (key == "LASTX") r.LASTX = from_hex(text);
    else if (key == "XUNIT") r.XUNIT = static_cast<std::uint8_t>(std::stoi(text));
    else if (key == "YUNIT") r.YUNIT = static_cast<std::uint8_t>(std::stoi(text));
    else if (key == "RESOL") r.RESOL = from_hex(text);
    else if (key == "MEMO") {
      for (std::size_t k = 0; k < r.MEMO.size() && 2 * k + 1 < text.size(); ++k) {
        r.MEMO[k] = static_cast<char>(std::stoi(text.substr(2 * k, 2), nullptr, 16));
      }
    } else if (key == "Y" && y < r.YVAL.size()) r.YVAL[y++] = from_hex(text);
  }
  return r;
}

void save_record(const SpectrumRecord& r, std::int16_t next_unit) {
  std::ofstream out("record.out");
  out << "NPOINT " << r.NPOINT << "\nFIRSTX " << hex32(r.FIRSTX) << "\nLASTX " << hex32(r.LASTX) << "\nXUNIT "
      << int{r.XUNIT} << "\nYUNIT " << int{r.YUNIT} << "\nRESOL " << hex32(r.RESOL) << "\nMEMO ";
  for (char c : r.MEMO) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned char>(c));
    out << buffer;
  }
  out << "\n";
  const int n = r.NPOINT < 0 ? 0 : r.NPOINT;
  for (int i = 0; i < n && i < MAXPTS; ++i) out << "Y " << hex32(r.YVAL[static_cast<std::size_t>(i)]) << "\n";
  int untouched = 0;
  for (int i = n; i < MAXPTS; ++i) {
    if (std::bit_cast<std::uint32_t>(r.YVAL[static_cast<std::size_t>(i)]) == marker) ++untouched;
  }
  out << "ISTAT " << r.ISTAT << "\nNEXT " << next_unit << "\nUNTOUCHED " << untouched << "\n";
}

void read_into_file(Runtime& rt, const std::string& name) {
  SpectrumRecord r;
  r.FNAME = make_text<12>(name);
  r.YVAL.fill(std::bit_cast<float>(marker));
  r.RESOL = initial_resol;
  r.NPOINT = -999;
  READSC(rt, r.FNAME, r.YVAL, r.NPOINT, r.FIRSTX, r.LASTX, r.XUNIT, r.YUNIT, r.RESOL, r.MEMO, r.ISTAT);
  // The unit that READSC took must be free again: the next GETCHAN gives it.
  std::int16_t next = 0, status = 0;
  GETCHAN(rt, next, status);
  save_record(r, next);
}

void write_from_file(Runtime& rt, const std::string& name) {
  SpectrumRecord r = load_record();
  r.FNAME = make_text<12>(name);
  r.ISTAT = 99;
  SCWRITE(rt, r.FNAME, r.YVAL, r.NPOINT, r.FIRSTX, r.LASTX, r.XUNIT, r.YUNIT, r.RESOL, r.MEMO, r.ISTAT);
  std::fprintf(stderr, "ISTAT %d\n", r.ISTAT);
}

// A clock that passes midnight between the time and the date readings.
class TurningClock : public platform::System {
 public:
  platform::LocalTime now() override {
    return readings_++ == 0 ? platform::LocalTime{1994, 12, 31, 23, 59, 59, 99}
                            : platform::LocalTime{1995, 1, 1, 0, 0, 0, 0};
  }

 private:
  int readings_ = 0;
};

// A disk that takes nothing more: every write to a file fails as a full disk
// does (the standard streams still work).
class FullDisk : public platform::System {
 public:
  long write(int fd, const void* buffer, std::size_t count, int& error) override {
    if (fd <= platform::stderr_fd) return System::write(fd, buffer, count, error);
    error = ENOSPC;
    return -1;
  }
};

// A file system that cannot tell whether a name exists.
class BlindFileSystem : public platform::System {
 public:
  bool exists(const std::string&, int& error) override {
    error = EIO;
    return false;
  }
};

void getchan(Runtime& rt, std::int16_t& unit) {
  std::int16_t status = 0;
  GETCHAN(rt, unit, status);
  std::fprintf(stderr, "GETCHAN %d %d\n", unit, status);
}

void putchan(Runtime& rt, std::int16_t unit) {
  std::int16_t status = 0;
  PUTCHAN(rt, unit, status);
  std::fprintf(stderr, "PUTCHAN %d\n", status);
}

void pool_scenario(Runtime& rt, const std::string& scenario) {
  if (scenario == "getchan-all") {
    std::int16_t unit = 0;
    for (int i = 0; i < 20; ++i) getchan(rt, unit);
    unit = 77;
    getchan(rt, unit);
  } else if (scenario == "putchan-not-open") {
    for (std::int16_t unit : {std::int16_t{5}, std::int16_t{0}, std::int16_t{23}, std::int16_t{-7}}) {
      std::int16_t status = 0;
      PUTCHAN(rt, unit, status);
      std::fprintf(stderr, "ISTAT %d\n", status);
    }
  } else if (scenario == "putchan-twice") {
    std::int16_t unit = 0;
    getchan(rt, unit);
    rt.connect(unit, "POOL.DAT", Kind::Stream);
    rt.write_bytes(unit, "data", 4);
    putchan(rt, unit);
    putchan(rt, unit);
    getchan(rt, unit);
  } else if (scenario == "putchan-unconnected") {
    std::int16_t first = 0, second = 0;
    getchan(rt, first);
    getchan(rt, second);
    putchan(rt, first);
    getchan(rt, first);
  } else if (scenario == "putchan-close-fails") {
    std::int16_t unit = 0;
    getchan(rt, unit);
    rt.connect(unit, "FULL.DAT", Kind::Stream);
    static FullDisk disk;
    platform::set_system(&disk);
    rt.write_bytes(unit, "data", 4);  // waits in the buffer until the close
    putchan(rt, unit);
    platform::set_system(nullptr);
    getchan(rt, unit);
  } else {
    rt.stop("spectrum_driver: unknown scenario");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> arguments{argv[0]};
  for (int i = 2; i < argc; ++i) arguments.push_back(argv[i]);
  Runtime rt(static_cast<int>(arguments.size()), arguments.data());
  if (argc < 2) rt.stop("usage: spectrum_driver SCENARIO [ARGUMENTS...]");

  const std::string scenario = argv[1];
  const std::size_t colon = scenario.find(':');
  const std::string action = scenario.substr(0, colon);
  const std::string name = colon == std::string::npos ? "" : scenario.substr(colon + 1);

  if (action == "read") {
    read_into_file(rt, name);
  } else if (action == "read-other-unit") {
    rt.connect(8, name, Kind::Text);
    read_into_file(rt, name);
  } else if (action == "read-no-unit") {
    std::int16_t unit = 0, status = 0;
    for (int i = 0; i < 20; ++i) GETCHAN(rt, unit, status);
    read_into_file(rt, name);
  } else if (action == "write") {
    write_from_file(rt, name);
  } else if (action == "write-other-unit") {
    rt.connect(6, name, Kind::Text);
    write_from_file(rt, name);
  } else if (action == "write-clock") {
    static TurningClock clock;
    platform::set_system(&clock);
    write_from_file(rt, name);
  } else if (action == "write-full-disk") {
    static FullDisk disk;
    platform::set_system(&disk);
    write_from_file(rt, name);
  } else if (action == "read-blind" || action == "write-blind") {
    static BlindFileSystem blind;
    platform::set_system(&blind);
    if (action == "read-blind") {
      read_into_file(rt, name);
    } else {
      write_from_file(rt, name);
    }
  } else if (action == "roundtrip") {
    write_from_file(rt, name);
    read_into_file(rt, name);
  } else {
    pool_scenario(rt, scenario);
  }
  rt.stop();
}
