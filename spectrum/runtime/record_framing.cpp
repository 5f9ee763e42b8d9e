#include "spectrum/runtime/record_framing.h"

#include <bit>
#include <cstring>

#include <emmintrin.h>  // SSE2, which every x86-64 processor has

#include "spectrum/runtime/error_numbers.h"

namespace spectrum {
namespace {

bool end_filler(char c) { return c == ctrl_z || c == '\0'; }

// A byte that the record reader must look at by itself: a line end, a CR or
// a possible filler. Printable characters are above all of them.
bool special(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= static_cast<unsigned char>(ctrl_z) && (c == '\n' || c == '\r' || end_filler(c));
}

// The length of the run of plain characters at the start of run[0, available).
// Sixteen bytes are looked at a time: only a byte at or below ctrl_z can be
// special, and the first such byte of the sixteen is looked at by itself (a
// low byte that is not special, a tab say, is passed and the search goes on
// after it). The last few bytes of the window are looked at one at a time.
std::size_t plain_run(const char* run, std::size_t available) {
  constexpr std::size_t block = sizeof(__m128i);
  const __m128i highest_low = _mm_set1_epi8(static_cast<char>(ctrl_z));
  std::size_t n = 0;
  while (available - n >= block) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + n));
    // A byte is low where the unsigned minimum with ctrl_z is the byte itself.
    const auto low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highest_low), bytes)));
    if (low == 0) {
      n += block;
      continue;
    }
    n += static_cast<std::size_t>(std::countr_zero(low));
    if (special(run[n])) return n;
    ++n;
  }
  while (n < available && !special(run[n])) ++n;
  return n;
}

}  // namespace

int InputWindow::fetch_more(ByteSource& source, std::size_t n) {
  while (available() < n) {
    // The unread bytes move to the front; each fetch asks for at least a
    // chunk, or for all that is still missing.
    const std::size_t unread = available();
    const std::size_t ask = chunk_ > n - unread ? chunk_ : n - unread;
    if (capacity_ < unread + ask) {
      std::unique_ptr<char[]> larger(new char[unread + ask]);
      if (unread > 0) std::memcpy(larger.get(), bytes_.get() + start_, unread);
      bytes_ = std::move(larger);
      capacity_ = unread + ask;
    } else if (start_ > 0 && unread > 0) {
      std::memmove(bytes_.get(), bytes_.get() + start_, unread);
    }
    start_ = 0;
    size_ = unread;
    int error = 0;
    long got = source.fetch(bytes_.get() + size_, ask, error);
    if (got > 0) size_ += static_cast<std::size_t>(got);
    if (got < 0) return error ? error : -1;
    if (got == 0) return 0;
  }
  return 0;
}

void InputWindow::reset() {
  size_ = 0;
  start_ = 0;
  consumed_ = 0;
}

int read_text_record(InputWindow& window, ByteSource& source, std::string& data) {
  data.clear();
  bool any = false;     // a byte of this line has been taken
  bool hidden = false;  // a CR was met: the rest up to the LF is not data
  // Bytes ahead that are known to be ordinary, so a long run of fillers
  // followed by other data is examined only once.
  std::size_t known_ordinary = 0;
  for (;;) {
    if (window.want(source, 1) != 0) return err::read_failed;
    if (window.available() == 0) return any ? 0 : err::end_of_data;
    char c = window.at(0);
    if (known_ordinary == 0 && end_filler(c)) {
      std::size_t i = 1;
      for (;;) {
        if (window.want(source, i + 1) != 0) return err::read_failed;
        if (window.available() <= i) return any ? 0 : err::end_of_data;  // only fillers to the end
        if (!end_filler(window.at(i))) break;
        ++i;
      }
      known_ordinary = i;
    }
    if (known_ordinary == 0 && !special(c)) {
      // A run of plain characters is taken at once: it ends before the next
      // line end, CR or possible filler, or at the end of the window.
      const char* run = window.data();
      const std::size_t n = 1 + plain_run(run + 1, window.available() - 1);
      if (!hidden) data.append(run, n);
      window.consume(n);
      any = true;
      // The usual line end, CR LF, right after the run: the line is done.
      if (window.available() >= 2 && window.at(0) == '\r' && window.at(1) == '\n') {
        window.consume(2);
        return 0;
      }
      continue;
    }
    window.consume(1);
    if (known_ordinary > 0) --known_ordinary;
    any = true;
    if (c == '\n') return 0;
    if (c == '\r') hidden = true;
    else if (!hidden) data += c;
  }
}

int read_keyboard_record(InputWindow& window, ByteSource& source, std::string& data,
                         std::size_t max_length) {
  data.clear();
  std::size_t length = 0;
  bool line_end = false;
  for (;;) {
    if (length == window.available()) {
      if (window.want(source, length + 1) != 0) return err::read_failed;
      if (window.available() <= length) break;  // input ended (Ctrl-D)
    }
    if (window.at(length) == '\n') {
      line_end = true;
      break;
    }
    ++length;
  }
  if (length == 0 && !line_end) return err::end_of_data;
  std::string line;
  line.reserve(length);
  for (std::size_t i = 0; i < length; ++i) line += window.at(i);
  window.consume(length + (line_end ? 1 : 0));
  std::size_t cr = line.find('\r');
  if (cr != std::string::npos) line.resize(cr);
  if (!line.empty() && line.back() == ctrl_z) return err::end_of_data;
  if (line.size() > max_length) return err::console_line_too_long;
  data = std::move(line);
  return 0;
}

}  // namespace spectrum
