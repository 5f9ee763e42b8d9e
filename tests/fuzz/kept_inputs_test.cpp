// Every input that the fuzzers keep — the seeds and each finding's
// minimised input under fuzz/regressions/ — run again through the same
// in-process entry. Under the sanitizer build a memory or undefined-behaviour
// fault fails the run; in every build the run must end with one of the
// statuses the programs define and, for the seeds, as the seed intends.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/targets.h"

// A run ends by jumping out of the program, as the process's exit would;
// what the skipped frames had allocated is left behind by design, so the
// leak check passes over allocations made inside a run.
extern "C" const char* __lsan_default_suppressions() { return "leak:fuzz::run_in_process\n"; }

namespace {

namespace fs = std::filesystem;

using Target = fuzz::Outcome (*)(const std::uint8_t*, std::size_t);

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<fs::path> inputs(const std::string& folder, const std::string& target) {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(SPECTRA_SOURCE_DIR) / "fuzz" / folder / target;
  if (fs::is_directory(dir)) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.is_regular_file()) files.push_back(e.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// 0 (stop), 1 (input or output failure, mathematical function), 128 + 1, 3
// or 4 (trapped floating-point exception), 255 (other fatal failures).
const std::set<int> defined_statuses = {0, 1, 129, 131, 132, 255};

struct Case {
  std::string target;
  Target run;
};

std::vector<Case> cases() {
  return {{"reader", fuzz::reader_target}, {"reducer", fuzz::reducer_target}, {"restorer", fuzz::restorer_target}};
}

TEST(KeptInputs, EveryInputEndsWithADefinedStatus) {
  for (const Case& c : cases()) {
    for (const char* folder : {"corpus", "regressions"}) {
      for (const fs::path& p : inputs(folder, c.target)) {
        SCOPED_TRACE(p.string());
        const std::string bytes = slurp(p);
        const fuzz::Outcome o = c.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_TRUE(defined_statuses.count(o.status)) << "status " << o.status << "\nstderr: " << o.err;
      }
    }
  }
}

// The program seeds are meant to run their jobs to the plain stop (the
// reader seeds end wherever their reads fail). The reducer seeds whose
// reduction cannot create points reach the same stop line, as a failed run
// (the fractional count leaves three points 50 apart, more than a factor 2).
TEST(KeptInputs, ProgramSeedsRunToThePlainStop) {
  const std::set<std::string> failed_runs = {"reducer/impossible", "reducer/rising_axis",
                                             "reducer/fractional_count"};
  for (const Case& c : cases()) {
    if (c.target == "reader") continue;
    const auto seeds = inputs("corpus", c.target);
    EXPECT_FALSE(seeds.empty()) << c.target;
    for (const fs::path& p : seeds) {
      SCOPED_TRACE(p.string());
      const std::string bytes = slurp(p);
      const fuzz::Outcome o = c.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      const int status = failed_runs.count(c.target + "/" + p.filename().string()) ? 1 : 0;
      EXPECT_EQ(o.status, status) << "stderr: " << o.err;
      EXPECT_NE(o.out.find("Stop - Program terminated.\r\n"), std::string::npos) << o.out;
    }
  }
}

}  // namespace
