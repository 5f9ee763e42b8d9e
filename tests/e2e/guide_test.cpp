// The user's guide, docs/guide.md, followed as a user follows it: every
// control file, spectrum file and console session that the guide shows is
// taken out of the guide and run with the real programs in a temporary
// folder, and what the guide says they give is compared with what they give.
//
// An example in the guide is a fenced block right after a marker line
//   <!-- example: FOLDER KIND [NAME [lf]] -->
// FOLDER names a working folder; the folders lie side by side in one
// temporary folder. The examples of one folder run in the order of the
// guide, each on what the ones before it left. The folder "bundled" starts
// with the files of the bundled example (tools/make_example). KINDs:
//   file NAME [lf]  the block is a text file, written with CR LF line ends
//                   (LF alone with "lf");
//   bytes NAME      the block is a file's bytes as "hexdump -C" shows them;
//   shows NAME      the block is what the text file NAME holds now;
//   points NAME     rows "point x value" of the spectrum file NAME;
//   regions NAME    (a Markdown table, not a fenced block) the regions of
//                   the folder's one-job control files and of its table
//                   NAME, one row each, in the columns that check_regions
//                   names;
//   session         lines "$ command", each followed by what the command
//                   writes (standard output, then standard error).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/spectrum_files.h"

namespace {

using spectra_test::RunResult;
using spectra_test::TempDir;

const std::filesystem::path guide_path = std::filesystem::path(SPECTRA_SOURCE_DIR) / "docs" / "guide.md";

struct Example {
  int line = 0;  // of the marker, for the failure messages
  std::string folder, kind, name;
  bool lf = false;
  std::string body;  // the block's lines, each ending in LF
};

std::vector<std::string> split_words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string without_cr(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}

std::string with_crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Every marked block of the guide; a marker that cannot be read, or that no
// fenced block follows, is a fault of the guide.
std::vector<Example> read_examples() {
  std::ifstream in(guide_path);
  EXPECT_TRUE(in) << "cannot read " << guide_path;
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const std::regex marker(R"(^<!-- example: (\S+) (file|bytes|shows|points|regions|session)( \S+)?( lf)? -->$)");
  std::vector<Example> examples;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("<!-- example") == std::string::npos) continue;
    std::smatch m;
    const int number = static_cast<int>(i + 1);
    if (!std::regex_match(lines[i], m, marker)) {
      ADD_FAILURE() << "guide line " << number << ": unreadable marker: " << lines[i];
      continue;
    }
    Example e;
    e.line = number;
    e.folder = m[1];
    e.kind = m[2];
    e.name = m[3].matched ? m[3].str().substr(1) : "";
    e.lf = m[4].matched;
    if ((e.kind == "session") != e.name.empty()) {
      ADD_FAILURE() << "guide line " << number << ": a session has no file name, every other block one";
      continue;
    }
    std::size_t j = i + 1;
    while (j < lines.size() && lines[j].empty()) ++j;
    if (e.kind == "regions") {
      for (; j < lines.size() && lines[j].rfind("|", 0) == 0; ++j) e.body += lines[j] + "\n";
      if (e.body.empty()) ADD_FAILURE() << "guide line " << number << ": no table after the marker";
      else examples.push_back(e);
      i = j;
      continue;
    }
    if (j >= lines.size() || lines[j].rfind("```", 0) != 0) {
      ADD_FAILURE() << "guide line " << number << ": no fenced block after the marker";
      continue;
    }
    for (++j; j < lines.size() && lines[j].rfind("```", 0) != 0; ++j) e.body += lines[j] + "\n";
    if (j >= lines.size()) {
      ADD_FAILURE() << "guide line " << number << ": the block is not closed";
      continue;
    }
    examples.push_back(e);
    i = j;
  }
  return examples;
}

// A file's bytes as "hexdump -C" shows them: offset, up to 16 bytes in hex,
// the bytes as characters between bars; "*" for lines that repeat the line
// before; the last line the length. "??" stands for a byte that changes from
// run to run (the time of writing), shown as any character.
struct Dump {
  std::vector<int> bytes;  // -1: any byte
};

std::optional<Dump> parse_dump(const std::string& text, std::string& problem) {
  Dump d;
  std::vector<int> previous;
  bool repeat = false;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line == "*") {
      repeat = true;
      continue;
    }
    const std::size_t bar = line.find('|');
    const std::vector<std::string> words = split_words(line.substr(0, bar));
    if (words.empty()) continue;
    const std::size_t offset = std::stoul(words[0], nullptr, 16);
    if (repeat) {
      if (previous.empty()) {
        problem = "a repeat without a line before it";
        return std::nullopt;
      }
      while (d.bytes.size() < offset) d.bytes.insert(d.bytes.end(), previous.begin(), previous.end());
      repeat = false;
    }
    if (d.bytes.size() != offset) {
      problem = "line at offset " + words[0] + " does not follow on";
      return std::nullopt;
    }
    std::vector<int> row;
    for (std::size_t k = 1; k < words.size(); ++k)
      row.push_back(words[k] == "??" ? -1 : static_cast<int>(std::stoul(words[k], nullptr, 16)));
    if (!row.empty()) {
      const std::size_t close = line.rfind('|');
      const std::string chars = bar == std::string::npos || close == bar ? "" : line.substr(bar + 1, close - bar - 1);
      if (chars.size() != row.size()) {
        problem = "line at offset " + words[0] + " shows " + std::to_string(chars.size()) + " characters for " +
                  std::to_string(row.size()) + " bytes";
        return std::nullopt;
      }
      for (std::size_t k = 0; k < row.size(); ++k) {
        if (row[k] < 0) continue;
        const char shown = (row[k] >= 0x20 && row[k] < 0x7F) ? static_cast<char>(row[k]) : '.';
        if (chars[k] != shown) {
          problem = "line at offset " + words[0] + ": character " + std::to_string(k + 1) + " does not show its byte";
          return std::nullopt;
        }
      }
      previous = row;
    }
    d.bytes.insert(d.bytes.end(), row.begin(), row.end());
  }
  return d;
}

std::string format(const char* pattern, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, v);
  return buffer;
}

// One working folder, a folder of its own beside the other examples' (so a
// session can copy a file from "../tiny"): its files and the exit status of
// its last program run.
class Folder {
 public:
  explicit Folder(std::filesystem::path path) : path_(std::move(path)) { std::filesystem::create_directory(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  int status = -1;

 private:
  std::filesystem::path path_;
};

class GuideRunner {
 public:
  void run(const Example& e) {
    SCOPED_TRACE("guide line " + std::to_string(e.line) + " (" + e.kind + " " + e.name + ")");
    Folder& f = folder(e.folder);
    if (e.kind == "file") {
      f.write(e.name, e.lf ? e.body : with_crlf(e.body));
    } else if (e.kind == "bytes") {
      write_dump(f, e);
    } else if (e.kind == "shows") {
      ASSERT_TRUE(f.exists(e.name));
      EXPECT_EQ(without_cr(f.read(e.name)), e.body);
    } else if (e.kind == "points") {
      check_points(f, e);
    } else if (e.kind == "regions") {
      check_regions(f, e);
    } else {
      run_session(f, e);
    }
  }

 private:
  Folder& folder(const std::string& name) {
    auto [it, made] = folders_.try_emplace(name, root_ / name);
    if (made && name == "bundled") {
      const RunResult r = spectra_test::run_program(MAKE_EXAMPLE_PATH, {it->second.path().string()},
                                                    it->second.path());
      EXPECT_EQ(r.status, 0) << r.err;
    }
    return it->second;
  }

  static void write_dump(Folder& f, const Example& e) {
    std::string problem;
    const auto dump = parse_dump(e.body, problem);
    ASSERT_TRUE(dump) << problem;
    std::string bytes;
    for (int b : dump->bytes) {
      ASSERT_GE(b, 0) << "a file to write has no byte that changes";
      bytes += static_cast<char>(b);
    }
    f.write(e.name, bytes);
  }

  static void check_dump(Folder& f, const std::string& name, const std::string& shown) {
    std::string problem;
    const auto dump = parse_dump(shown, problem);
    ASSERT_TRUE(dump) << problem;
    ASSERT_TRUE(f.exists(name));
    const std::string bytes = f.read(name);
    ASSERT_EQ(bytes.size(), dump->bytes.size());
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      if (dump->bytes[k] < 0) continue;
      EXPECT_EQ(static_cast<unsigned char>(bytes[k]), dump->bytes[k]) << "byte " << k << " of " << name;
    }
  }

  // Rows "point x value": x to two decimals, the value to six significant
  // digits, both as the layout gives them. Lines that begin with a word are
  // headings.
  static void check_points(Folder& f, const Example& e) {
    ASSERT_TRUE(f.exists(e.name));
    const spectra_test::SpectrumFile s = spectra_test::parse_spectrum_file(f.read(e.name));
    const std::vector<double> values = spectra_test::decoded_values(s);
    const int points = static_cast<int>(s.count.value_or(0.0f));
    ASSERT_EQ(values.size(), static_cast<std::size_t>(points)) << "a file of the point count that its header gives";
    std::istringstream in(e.body);
    for (std::string line; std::getline(in, line);) {
      const std::vector<std::string> w = split_words(line);
      if (w.empty() || !std::isdigit(static_cast<unsigned char>(w[0][0]))) continue;
      ASSERT_EQ(w.size(), 3u) << line;
      const int p = std::stoi(w[0]);
      ASSERT_GE(p, 1) << line;
      ASSERT_LE(p, points) << line;
      const double firstx = s.firstx, lastx = s.lastx;
      const double spacing = points > 1 ? (firstx - lastx) / (points - 1) : 0.0;
      EXPECT_EQ(w[1], format("%.2f", firstx - (p - 1) * spacing)) << line;
      EXPECT_EQ(w[2], format("%.6g", values[static_cast<std::size_t>(p - 1)])) << line;
    }
  }

  // The words of a control file's lines, line by line.
  static std::vector<std::vector<std::string>> control_lines(const Folder& f, const std::string& name) {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(without_cr(f.read(name)));
    for (std::string line; std::getline(in, line);) out.push_back(split_words(line));
    return out;
  }

  // The numbers of a text, in order ("x" and "×" are not numbers).
  static std::vector<double> numbers(const std::string& text) {
    static const std::regex number(R"(-?\d+(\.\d+)?)");
    std::vector<double> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
      out.push_back(std::stod(it->str()));
    return out;
  }

  // A table of regions with the columns: region | reducer: start, end,
  // factor | STEP | kept from, to (cm-1) | positions | rows of the table
  // ("r1 to r2, xe X: " and a sum of counts such as "9 × 17 + 16") | NPTS.
  // Each row is checked against the restorer's control file (NPTS, STEP,
  // X0 and the spacing), the reducer's (the factor) and the table's rows
  // (their number of values, xe and x).
  static void check_regions(const Folder& f, const Example& e) {
    const auto reducer = control_lines(f, "reducer.asc");
    const auto restorer = control_lines(f, "restorer.asc");
    ASSERT_GE(restorer.size(), 7u);
    const double X0 = std::stod(restorer[4].at(0));
    const double spacing = std::stod(restorer[4].at(1)) / 16384.0 * std::pow(2.0, std::stoi(restorer[4].at(2)));
    std::vector<std::vector<std::string>> rows;  // the table's lines, line 1 the header
    {
      std::istringstream in(without_cr(f.read(e.name)));
      for (std::string line; std::getline(in, line);) rows.push_back(split_words(line));
    }
    long last = 0;
    std::istringstream in(e.body);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> cells;
      for (std::size_t at = 1; at < line.size();) {
        const std::size_t bar = line.find('|', at);
        cells.push_back(line.substr(at, bar - at));
        at = bar + 1;
      }
      if (cells.size() != 7 || numbers(cells[0]).size() != 1) continue;  // headings, rules
      SCOPED_TRACE(line);
      const int i = static_cast<int>(numbers(cells[0])[0]);
      ASSERT_GE(i, 1);
      ASSERT_LT(static_cast<std::size_t>(6 + i), restorer.size());
      const std::vector<std::string>& given = restorer[static_cast<std::size_t>(6 + i)];
      const long npts = std::stol(given.at(0)), step = std::stol(given.at(1));
      EXPECT_EQ(numbers(cells[2]), std::vector<double>{static_cast<double>(step)});
      EXPECT_EQ(numbers(cells[6]), std::vector<double>{static_cast<double>(npts)});
      const std::vector<double> factor = numbers(cells[1]);
      ASSERT_FALSE(factor.empty());
      const std::vector<std::string>& region_line = reducer.at(static_cast<std::size_t>(6 + i));
      EXPECT_EQ(factor.back(), std::stod(region_line.at(2)));
      const long first = i == 1 ? 1 : last + step;
      last = first + (npts - 1) * step;
      EXPECT_EQ(numbers(cells[4]), (std::vector<double>{static_cast<double>(first), static_cast<double>(last)}));
      const std::vector<double> kept = numbers(cells[3]);
      ASSERT_EQ(kept.size(), 2u);
      EXPECT_NEAR(kept[0], X0 - (first - 1) * spacing, 1e-6);
      EXPECT_NEAR(kept[1], X0 - (last - 1) * spacing, 1e-6);
      // "r1 to r2, xe X: terms", the terms a sum of products.
      const std::size_t colon = cells[5].find(':');
      ASSERT_NE(colon, std::string::npos);
      const std::vector<double> head = numbers(cells[5].substr(0, colon));
      ASSERT_EQ(head.size(), 3u);
      double sum = 0;
      std::istringstream terms(cells[5].substr(colon + 1));
      for (std::string term; std::getline(terms, term, '+');) {
        double product = 1;
        for (double n : numbers(term)) product *= n;
        sum += product;
      }
      EXPECT_EQ(sum, static_cast<double>(npts));
      const auto r1 = static_cast<std::size_t>(head[0]), r2 = static_cast<std::size_t>(head[1]);
      ASSERT_GE(r1, 2u);
      ASSERT_LE(r2, rows.size());
      long values = 0;
      for (std::size_t r = r1; r <= r2; ++r) {
        ASSERT_GE(rows[r - 1].size(), 4u);
        EXPECT_EQ(std::stod(rows[r - 1][1]), head[2]) << "xe of row " << r;
        values += static_cast<long>(rows[r - 1].size()) - 3;
      }
      EXPECT_EQ(values, npts);
      EXPECT_NEAR(std::stod(rows[r1 - 1][0]), kept[0], 1e-6);
      EXPECT_EQ(head[2], std::round(std::log2(factor.back())));
    }
  }

  void run_session(Folder& f, const Example& e) {
    std::vector<std::pair<std::string, std::string>> commands;  // command, what it shows
    std::istringstream in(e.body);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("$ ", 0) == 0) {
        commands.emplace_back(line.substr(2), "");
      } else {
        ASSERT_FALSE(commands.empty()) << "output before the first command: " << line;
        commands.back().second += line + "\n";
      }
    }
    for (const auto& [command, shown] : commands) {
      SCOPED_TRACE("$ " + command);
      run_command(f, command, shown);
    }
  }

  static void run_command(Folder& f, const std::string& command, const std::string& shown) {
    std::string rest = command;
    std::optional<std::string> input;  // a line piped in, or none at all
    bool no_input = false;
    static const std::regex piped(R"(^echo (\S+) \| (.*)$)");
    std::smatch m;
    if (std::regex_match(command, m, piped)) {
      input = m[1].str() + "\n";
      rest = m[2];
    }
    std::vector<std::string> w = split_words(rest);
    ASSERT_FALSE(w.empty());
    if (w.size() >= 2 && w[w.size() - 2] == "<" && w.back() == "/dev/null") {
      no_input = true;
      w.resize(w.size() - 2);
    }
    const std::string& program = w[0];
    const std::vector<std::string> args(w.begin() + 1, w.end());
    if (program == "reducer" || program == "restorer") {
      const RunResult r = spectra_test::run_program(program == "reducer" ? REDUCER_PATH : RESTORER_PATH, args,
                                                    f.path(), input.value_or(""), no_input);
      f.status = r.status;
      EXPECT_EQ(without_cr(r.out) + without_cr(r.err), shown);
    } else if (command == "echo $?") {
      EXPECT_EQ(std::to_string(f.status) + "\n", shown);
    } else if (program == "cat" && !args.empty()) {
      std::string text;
      for (const auto& name : args) {
        ASSERT_TRUE(f.exists(name)) << name;
        text += without_cr(f.read(name));
      }
      EXPECT_EQ(text, shown);
    } else if (program == "head" && args.size() == 3 && args[0] == "-n") {
      ASSERT_TRUE(f.exists(args[2]));
      std::vector<std::string> lines;
      std::istringstream text(without_cr(f.read(args[2])));
      for (std::string l; std::getline(text, l);) lines.push_back(l + "\n");
      const std::size_t n = std::min<std::size_t>(std::stoul(args[1]), lines.size());
      std::string part;
      for (std::size_t k = 0; k < n; ++k) part += lines[k];
      EXPECT_EQ(part, shown);
    } else if (program == "sed" && args.size() == 3 && args[0] == "-n") {
      static const std::regex range(R"(^(\d+),(\d+)p$)");
      std::smatch r;
      ASSERT_TRUE(std::regex_match(args[1], r, range)) << args[1];
      ASSERT_TRUE(f.exists(args[2]));
      const std::size_t from = std::stoul(r[1]), to = std::stoul(r[2]);
      std::istringstream text(without_cr(f.read(args[2])));
      std::string part;
      std::size_t number = 0;
      for (std::string l; std::getline(text, l);)
        if (++number >= from && number <= to) part += l + "\n";
      EXPECT_EQ(part, shown);
    } else if (program == "hexdump" && args.size() == 2 && args[0] == "-C") {
      check_dump(f, args[1], shown);
    } else if (program == "wc" && args.size() == 2 && args[0] == "-c") {
      ASSERT_TRUE(f.exists(args[1]));
      EXPECT_EQ(std::to_string(std::filesystem::file_size(f.path() / args[1])) + " " + args[1] + "\n", shown);
    } else if (program == "ls" && args.empty()) {
      std::set<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(f.path()))
        names.insert(entry.path().filename().string());
      const std::vector<std::string> listed = split_words(shown);
      EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), names);
    } else if (program == "rm" && !args.empty()) {
      for (const auto& name : args) EXPECT_TRUE(std::filesystem::remove(f.path() / name)) << name;
      EXPECT_EQ(shown, "");
    } else if (program == "cp" && args.size() == 2) {
      const std::filesystem::path from = f / args[0];
      const std::filesystem::path to = args[1] == "." ? f / from.filename().string() : f / args[1];
      std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
      EXPECT_EQ(shown, "");
    } else {
      ADD_FAILURE() << "the guide's sessions cannot run this command";
    }
  }

  TempDir root_;
  std::map<std::string, Folder> folders_;
};

TEST(Guide, EveryExampleGivesWhatTheGuideSays) {
  const std::vector<Example> examples = read_examples();
  GuideRunner runner;
  for (const Example& e : examples) runner.run(e);
}

}  // namespace
