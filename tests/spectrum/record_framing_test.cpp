#include "spectrum/runtime/record_framing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "spectrum/runtime/error_numbers.h"

namespace spectrum {
namespace {

// Bytes handed out at most `piece` at a time, as pipes and terminals do;
// optionally failing once they are used up.
class Bytes : public ByteSource {
 public:
  Bytes(std::string data, std::size_t piece, bool fail_at_end = false)
      : data_(std::move(data)), piece_(piece), fail_at_end_(fail_at_end) {}
  long fetch(char* into, std::size_t count, int& error) override {
    if (at_ == data_.size() && fail_at_end_) {
      error = EIO;
      return -1;
    }
    std::size_t n = std::min({count, piece_, data_.size() - at_});
    data_.copy(into, n, at_);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string data_;
  std::size_t piece_;
  bool fail_at_end_;
  std::size_t at_ = 0;
};

// Every record until the first failure, then the failure's number.
std::vector<std::string> records(const std::string& data, std::size_t piece, std::size_t chunk) {
  Bytes source(data, piece);
  InputWindow window(chunk);
  std::vector<std::string> out;
  for (int guard = 0; guard < 100; ++guard) {
    std::string record;
    int e = read_text_record(window, source, record);
    if (e != 0) {
      out.push_back(std::string(1, '#').append(std::to_string(e)));
      break;
    }
    out.push_back(record);
  }
  return out;
}

TEST(RecordFraming, TextFileRecords) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> records;
  };
  const std::string z(1, '\x1a');
  const std::string nul(1, '\0');
  const std::vector<Case> cases = {
      {"empty file", "", {"#6501"}},
      {"CR LF lines", "ab\r\ncd\r\n", {"ab", "cd", "#6501"}},
      {"LF alone ends a line", "ab\ncd\n", {"ab", "cd", "#6501"}},
      {"last line without LF", "ab\r\ncd", {"ab", "cd", "#6501"}},
      {"a CR hides the rest of its line", "ab\rhidden\ncd\n", {"ab", "cd", "#6501"}},
      {"CR at the very end", "ab\r", {"ab", "#6501"}},
      {"empty lines", "\r\n\n\r\nx", {"", "", "", "x", "#6501"}},
      {"final Ctrl-Z", "ab\r\n" + z, {"ab", "#6501"}},
      {"final run of Ctrl-Z and NUL", "ab\r\n" + z + nul + z + nul, {"ab", "#6501"}},
      {"final run after a line without LF", "ab" + z + z, {"ab", "#6501"}},
      {"only fillers", z + nul, {"#6501"}},
      {"Ctrl-Z inside a line", "a" + z + "b\n", {"a" + z + "b", "#6501"}},
      {"run of fillers before other data", "a" + z + nul + z + "b\n" + z, {"a" + z + nul + z + "b", "#6501"}},
      {"fillers on a line of their own, then data", z + "\nx\n", {z, "x", "#6501"}},
      {"fillers hidden behind a CR are still not data at the end", "ab\r" + z, {"ab", "#6501"}},
      {"NUL in a line", "a" + nul + "b", {"a" + nul + "b", "#6501"}},
  };
  for (const auto& c : cases) {
    // The same records whatever the size of the pieces and the window.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{1000}}) {
      // 64 KiB: the block in which files are fetched.
      for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1024}, std::size_t{64 * 1024}}) {
        EXPECT_EQ(records(c.data, piece, chunk), c.records) << c.what << " piece " << piece << " chunk " << chunk;
      }
    }
  }
}

TEST(RecordFraming, LongRecordsHaveNoLimit) {
  std::string line(100000, 'x');
  EXPECT_EQ(records(line + "\r\n" + line, 4096, 1024), (std::vector<std::string>{line, line, "#6501"}));
}

// Plain characters are taken sixteen at a time: a line end, a CR or a
// possible filler must be found at any offset in a long line, and bytes just
// above the control range or above 127 stay ordinary, as do low bytes that
// are not special (a tab), after which the search goes on.
TEST(RecordFraming, SpecialBytesAtAnyOffset) {
  struct Case {
    char byte;
    bool ends_line;  // LF, or CR (hiding what follows up to the LF)
  };
  const std::vector<Case> cases = {{'\n', true},   {'\r', true},   {'\0', false},   {'\x1a', false},
                                   {'\x19', false}, {'\x1b', false}, {'\x1f', false}, {'\x7f', false},
                                   {'\x80', false}, {'\xff', false}, {'\t', false},   {'\x01', false}};
  // The tail is long enough for the byte to stand at every place of a block
  // of sixteen, whatever the prefix.
  const std::string tail = "tail, then a few more words";
  for (const Case& c : cases) {
    for (std::size_t length = 0; length <= 40; ++length) {
      std::string prefix;
      for (std::size_t k = 0; k < length; ++k) prefix += static_cast<char>('a' + k % 26);
      const std::string data = prefix + c.byte + (c.byte == '\r' ? "hidden\n" : "") + tail + "\n";
      const std::vector<std::string> expected =
          c.ends_line ? std::vector<std::string>{prefix, tail, "#6501"}
                      : std::vector<std::string>{prefix + c.byte + tail, "#6501"};
      for (std::size_t chunk : {std::size_t{3}, std::size_t{1024}}) {
        EXPECT_EQ(records(data, 1000, chunk), expected)
            << "byte " << static_cast<int>(static_cast<unsigned char>(c.byte)) << " after " << length
            << " characters, chunk " << chunk;
        // A final run of fillers after a long last line is not data.
        if (c.byte == '\0' || c.byte == '\x1a') {
          const std::vector<std::string> last =
              length == 0 ? std::vector<std::string>{"#6501"} : std::vector<std::string>{prefix, "#6501"};
          EXPECT_EQ(records(prefix + c.byte + c.byte, 1000, chunk), last)
              << "final fillers " << static_cast<int>(c.byte) << " after " << length << " characters";
        }
      }
    }
  }
}

TEST(RecordFraming, SourceFailureIsAReadFailure) {
  Bytes source("ab\r\ncd", 100, true);
  InputWindow window(16);
  std::string record;
  ASSERT_EQ(read_text_record(window, source, record), 0);
  EXPECT_EQ(record, "ab");
  // The last line has no LF: finding its end needs the source, which fails.
  EXPECT_EQ(read_text_record(window, source, record), err::read_failed);
}

TEST(RecordFraming, ConsumedBytesAreCounted) {
  Bytes source("ab\r\ncd\n", 100);
  InputWindow window(1024);
  std::string record;
  ASSERT_EQ(read_text_record(window, source, record), 0);
  EXPECT_EQ(window.consumed(), 4);
  ASSERT_EQ(read_text_record(window, source, record), 0);
  EXPECT_EQ(window.consumed(), 7);
  window.reset();
  EXPECT_EQ(window.consumed(), 0);
  EXPECT_EQ(window.available(), 0u);
}

TEST(RecordFraming, KeyboardLines) {
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::string> records;
  };
  const std::string z(1, '\x1a');
  const std::vector<Case> cases = {
      {"typed lines", "ab\ncd\n", {"ab", "cd", "#6501"}},
      {"an empty line is a record", "\n", {"", "#6501"}},
      {"a line ending in Ctrl-Z is the end of data", "abc" + z + "\nnext\n", {"#6501", "next", "#6501"}},
      {"Ctrl-Z alone", z + "\n", {"#6501", "#6501"}},
      {"Ctrl-Z not last is a character", "a" + z + "b\n", {"a" + z + "b", "#6501"}},
      {"130 characters fit", std::string(130, 'k') + "\n", {std::string(130, 'k'), "#6501"}},
      {"131 characters are too many, the line is consumed",
       std::string(131, 'k') + "\nok\n",
       {"#6407", "ok", "#6501"}},
      {"input ended inside a line", "abc", {"abc", "#6501"}},
      {"CR ends the data", "ab\rcd\n", {"ab", "#6501"}},
  };
  for (const auto& c : cases) {
    Bytes source(c.typed, 1);
    InputWindow window(132);
    std::vector<std::string> got;
    for (std::size_t i = 0; i < c.records.size(); ++i) {
      std::string record;
      int e = read_keyboard_record(window, source, record, keyboard_line_limit);
      got.push_back(e == 0 ? record : std::string(1, '#').append(std::to_string(e)));
    }
    EXPECT_EQ(got, c.records) << c.what;
  }
}

}  // namespace
}  // namespace spectrum
