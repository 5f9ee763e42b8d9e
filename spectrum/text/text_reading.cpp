#include "spectrum/text/text_reading.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

#include "spectrum/runtime/error_numbers.h"
#include "spectrum/numbers/real_conversion.h"

namespace spectrum {
namespace {

// Walks the variables of a target list one by one, array stretches element
// by element. The current variable's kind and place are held as it moves, so
// that a stretch costs a step of a pointer per element.
class TargetCursor {
 public:
  explicit TargetCursor(Targets targets)
      : at_(targets.data()), end_(targets.data() + targets.size()) {
    settle();
  }

  bool done() const { return left_ == 0; }
  Target::Kind kind() const { return kind_; }
  std::size_t text_length() const { return at_->length; }
  void* element() const { return element_; }

  // Moves on by n variables (1 up to the current target's left).
  void advance(std::size_t n = 1) {
    // Within an array stretch the target stays the same.
    element_ += stride_ * n;
    left_ -= n;
    if (left_ != 0) return;
    ++at_;
    settle();
  }

  // The current target's variables from the current one on, as variables of
  // type T, the type of the target's kind.
  template <class T>
  std::span<T> left_as() const {
    return {reinterpret_cast<T*>(element_), left_};
  }

 private:
  static std::size_t size_of(const Target& t) {
    switch (t.kind) {
      case Target::Kind::Int32: return sizeof(std::int32_t);
      case Target::Kind::Real64: return sizeof(double);
      case Target::Kind::Real32: return sizeof(float);
      case Target::Kind::Text: break;
    }
    return t.length;
  }

  // Passes over empty targets to the next variable, if any.
  void settle() {
    while (at_ != end_ && at_->count == 0) ++at_;
    if (at_ == end_) {
      left_ = 0;
      return;
    }
    kind_ = at_->kind;
    element_ = static_cast<char*>(at_->first);
    stride_ = size_of(*at_);
    left_ = at_->count;
  }

  const Target* at_;   // the current target
  const Target* end_;
  Target::Kind kind_ = Target::Kind::Text;
  char* element_ = nullptr;  // the current variable
  std::size_t stride_ = 0;
  std::size_t left_ = 0;     // variables left in the current target, the current one included
};

bool is_number(Target::Kind k) { return k != Target::Kind::Text; }

// Fills a text variable of the given length from its left, blank-filling the rest.
void store_text(void* where, std::size_t length, std::string_view value) {
  char* out = static_cast<char*>(where);
  const std::size_t n = std::min(length, value.size());
  std::memcpy(out, value.data(), n);
  std::memset(out + n, ' ', length - n);
}

// Stores a real conversion's value in the cursor's current target (a real
// one); the target is untouched when the conversion failed.
inline int store_real(const TargetCursor& at, const RealResult& r) {
  if (r.error != 0) return r.error;
  if (at.kind() == Target::Kind::Real64) {
    *static_cast<double*>(at.element()) = r.value;
  } else {
    // The value is already a 32-bit real; narrowing it is exact.
    *static_cast<float*>(at.element()) = static_cast<float>(r.value);
  }
  return 0;
}

// Converts a number text for the cursor's current target and stores it; the
// target is untouched when the conversion fails.
inline int store_number(const TargetCursor& at, std::string_view text, int implied_decimals) {
  switch (at.kind()) {
    case Target::Kind::Int32: {
      const IntegerResult r = convert_integer(text);
      if (r.error != 0) return r.error;
      *static_cast<std::int32_t*>(at.element()) = r.value;
      return 0;
    }
    case Target::Kind::Real64:
    case Target::Kind::Real32:
      return store_real(at, convert_real(text, at.kind() == Target::Kind::Real32, implied_decimals));
    case Target::Kind::Text: break;
  }
  return err::unquoted_for_text;
}

// ---------------------------------------------------------------------------
// Free-form reading

constexpr int line_end = -1;

// Characters of consecutive records, the end of each record showing as one
// line-end mark. The next record is fetched only when a character is needed,
// so a value that its line end finished leaves the channel before the next line.
class CharSource {
 public:
  explicit CharSource(TextChannel& channel) : channel_(channel), record_(channel.free_form_record()) {}

  int fetch() {
    const int status = channel_.read_record(record_);
    pos_ = 0;
    have_ = status == 0;
    return status;
  }

  // The next character (0..255) or line_end into c; returns 0 or an error number.
  int next(int& c) {
    if (!have_) {
      if (const int status = fetch(); status != 0) return status;
    }
    if (pos_ < record_.size()) {
      c = static_cast<unsigned char>(record_[pos_++]);
    } else {
      c = line_end;
      have_ = false;
    }
    return 0;
  }

  // The character next() has just given (a character of the record, not a
  // line end) and the rest of the record after it, and taking n more
  // characters as next() would.
  std::string_view last_and_rest() const { return {record_.data() + pos_ - 1, record_.size() - pos_ + 1}; }
  void skip(std::size_t n) { pos_ += n; }

  // Whether the current record is at hand (its line end not yet given), and
  // the characters of it that next() has not given yet.
  bool in_record() const { return have_; }
  // The record's string ends with a NUL after its last character, as
  // every std::string does.
  const char* rest() const { return record_.data() + pos_; }
  const char* record_end() const { return record_.data() + record_.size(); }
  // Goes on from `at`, a place within the rest of the record or its end.
  void go_on_at(const char* at) { pos_ = static_cast<std::size_t>(at - record_.data()); }

  // Takes the next character as next() would when it is a blank, a tab or
  // the line end (the current record has not ended yet), and says so.
  bool take_blank_or_line_end() {
    if (pos_ >= record_.size()) {
      have_ = false;
      return true;
    }
    const char c = record_[pos_];
    if (c != ' ' && c != '\t') return false;
    ++pos_;
    return true;
  }

 private:
  TextChannel& channel_;
  std::string& record_;  // the channel's own storage, kept between reads
  std::size_t pos_ = 0;
  bool have_ = false;
};

enum class Separator { Comma, Blank, Slash, Other };

// The character after a closing apostrophe (or parenthesis) is the separator
// as it stands: only a blank is a blank separator, a tab is not.
Separator separator_of(int c) {
  switch (c) {
    case ' ': return Separator::Blank;
    case ',': return Separator::Comma;
    case '/': return Separator::Slash;
    default: return Separator::Other;
  }
}

struct FreeValue {
  enum class Kind { Unquoted, Quoted, Parenthesised };
  Kind kind = Kind::Unquoted;
  // An unquoted text is always one run of its record's characters, so it is
  // seen in the record itself (which stays until the next record is
  // fetched, after the value has been assigned); a quoted or parenthesised
  // one can go on over lines and is collected.
  std::string_view unquoted;
  std::string text;
  bool too_long = false;  // an unquoted text beyond the collecting buffer

  bool null() const { return kind == Kind::Unquoted ? unquoted.empty() && !too_long : text.empty(); }
  void reset() {
    kind = Kind::Unquoted;
    unquoted = {};
    text.clear();
    too_long = false;
  }
};

// The collecting buffer of unquoted value texts.
constexpr std::size_t value_buffer = 260;

class FreeFormReader {
 public:
  FreeFormReader(TextChannel& channel, Targets targets) : source_(channel), at_(targets) {}

  int run() {
    // A read starts on a record of its own, even one that needs no value.
    if (const int status = source_.fetch(); status != 0) return status;
    while (!at_.done()) {
      if (owed_ == 0) {
        if (const std::size_t taken = take_plain_values(); taken > 0) {
          at_.advance(taken);
          continue;
        }
      }
      if (owed_ > 0) {
        --owed_;  // the last value once more, no character read
      } else {
        if (const int status = read_value(); status != 0) return status;
      }
      if (const int status = assign(); status != 0) return status;
      // A slash ends the read; repeats still owed are dropped.
      if (separator_ == Separator::Slash) return 0;
      at_.advance();
    }
    return 0;
  }

 private:
  int read_value() {
    value_.reset();
    for (;;) {
      int c = 0;
      if (const int status = source_.next(c); status != 0) return status;
      // Looked at only where it matters: the characters of a value's run do not need it.
      const auto empty = [this] { return value_.unquoted.empty() && !value_.too_long; };
      switch (c) {
        case ' ':
        case '\t':
        case line_end:
          // A line end counts as a blank.
          if (empty() && owed_ == 0) continue;
          separator_ = Separator::Blank;
          return 0;
        case ',':
          // A comma with blanks around it is one separator.
          if (empty() && owed_ == 0 && separator_ == Separator::Blank) {
            separator_ = Separator::Comma;
            continue;
          }
          separator_ = Separator::Comma;
          return 0;
        case '/':
          separator_ = Separator::Slash;
          return 0;
        case '*':
          if (const int status = take_repeat_count(); status != 0) return status;
          continue;
        case '\'':
          if (empty()) return read_quoted();
          break;
        case '(':
          if (empty()) return read_parenthesised();
          break;
        default:
          break;
      }
      collect_run();
      // The common end of a value: a blank or the line end right after its
      // run, taken here rather than by another turn of the loop.
      if (source_.take_blank_or_line_end()) {
        separator_ = Separator::Blank;
        return 0;
      }
    }
  }

  // The character just read and the characters of the record after it up to
  // the next one that can end or change the value are the value's text: what
  // follows the run ends the value or makes the text a repeat count, so the
  // text never has more than this one run.
  void collect_run() {
    const std::string_view run = source_.last_and_rest();
    const std::size_t n = run_end(run);
    // n never passes the run's end: the view needs no check of its own.
    value_.unquoted = std::string_view(run.data(), std::min(n, value_buffer));
    if (n > value_buffer) value_.too_long = true;
    source_.skip(n - 1);
  }

  // Most values of a table row are plain integers for 64-bit real or 32-bit
  // integer targets, each after blanks in the record at hand and ended by a
  // blank or the line end. A run of such values is taken here at once into
  // the current target's variables, without the turns of read_value, the
  // run's search and the conversion's general scan: the blanks before a
  // value are passed as read_value passes them (they change nothing while no
  // value has begun), and an integer text of at most 7 digits after an
  // optional sign has the integer itself as its value (it cannot overflow an
  // integer; below 2^53 the real conversion takes it exactly, leading zeros
  // and all, and a real zero keeps its sign). The run stops at the first
  // other value, which is left, after its blanks, to read_value, at the line
  // end, or where the target's variables end. Returns the number of values
  // taken. The table-driven tests FreeForm.ValuesConvertedAsTheirEndIsFound
  // and FreeForm.TableRowsIntoAStretch show both ways giving the same
  // values, errors and ends.
  std::size_t take_plain_values() {
    if (!source_.in_record()) return 0;
    switch (at_.kind()) {
      case Target::Kind::Real64: return take_plain_values(at_.left_as<double>());
      case Target::Kind::Int32: return take_plain_values(at_.left_as<std::int32_t>());
      default: return 0;
    }
  }

  template <class T>
  std::size_t take_plain_values(std::span<T> out) {
    const char* at = source_.rest();
    const char* const end = source_.record_end();
    std::size_t taken = 0;
    while (taken < out.size()) {
      // The blanks stop at the record's terminating NUL.
      while (*at == ' ' || *at == '\t') ++at;
      bool negative = false;
      const char* digits = at;
      if (*at == '-' || *at == '+') {
        negative = *at == '-';
        ++digits;
      }
      std::uint32_t value = 0;
      const std::size_t n = plain_digits(digits, end, value);
      if (n == 0) break;
      if constexpr (std::is_same_v<T, double>) {
        // Below 2^24: the signed conversion is exact and one instruction.
        const double magnitude = static_cast<double>(static_cast<std::int32_t>(value));
        out[taken++] = negative ? -magnitude : magnitude;
      } else {
        const auto magnitude = static_cast<std::int32_t>(value);
        out[taken++] = negative ? -magnitude : magnitude;
      }
      // The blank after the value ends it. A line end is left to be met next:
      // as the blank before a value not yet begun it changes nothing.
      at = digits + n;
      if (at == end) break;
      ++at;
    }
    source_.go_on_at(at);
    if (taken > 0) separator_ = Separator::Blank;
    return taken;
  }

  // The number of digits, 1 to 7, that stand from `digits` on before a blank
  // or the record's end, with their value; 0 when there are none, more, or
  // something else follows them.
  static std::size_t plain_digits(const char* digits, const char* end, std::uint32_t& value) {
    if (end - digits >= 8) {
      // Eight characters at once, the first in the lowest byte: the lowest
      // flagged byte is exactly the first that is no digit (taking '0' away
      // flags a byte below '0' or from 0xB0 up, adding 0x7F - '9' one above
      // '9', and a borrow or carry that flags another byte comes only from a
      // byte below it that one of the two flags).
      std::uint64_t block;
      std::memcpy(&block, digits, sizeof block);
      constexpr std::uint64_t ones = 0x0101010101010101u;
      const std::uint64_t no_digit = ((block - ones * '0') | (block + ones * (0x7F - '9'))) & (ones * 0x80);
      if (no_digit == 0) return 0;  // eight digits or more
      const auto n = static_cast<std::size_t>(std::countr_zero(no_digit) >> 3);
      if (n == 0 || digits[n] != ' ') return 0;
      // The n digits, one a byte, moved to the top bytes and joined in pairs,
      // fours and eights.
      std::uint64_t d = (block - ones * '0') << (8 * (8 - n));
      d = d * 10 + (d >> 8);
      d = ((d & 0x00FF00FF00FF00FFu) * (1 + (std::uint64_t{100} << 16))) >> 16;
      value = static_cast<std::uint32_t>(((d & 0x0000FFFF0000FFFFu) * (1 + (std::uint64_t{10000} << 32))) >> 32);
      return n;
    }
    // Near the record's end, one character at a time up to the end.
    const char* after = digits;
    std::uint32_t v = 0;
    for (unsigned digit; after != end && (digit = static_cast<unsigned>(*after - '0')) <= 9; ++after)
      v = v * 10 + digit;
    const auto n = static_cast<std::size_t>(after - digits);
    if (n == 0 || (after != end && *after != ' ')) return 0;
    value = v;
    return n;
  }

  // With characters collected, an apostrophe or a parenthesis is an ordinary
  // character; these are not.
  static bool ends_run(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '/' || c == '*';
  }

  // The place of the first character after run[0] that ends the run, or the
  // run's size. Every such character lies below '0' (digits, letters and most
  // of a number's characters lie above it), so eight characters at a time
  // are passed while none of them does; a character below '0' that does not
  // end the run (a point, a sign) is passed on its own.
  static std::size_t run_end(std::string_view run) {
    static_assert(std::endian::native == std::endian::little, "the first character is the lowest byte");
    constexpr std::uint64_t ones = 0x0101010101010101u;
    std::size_t n = 1;
    while (run.size() - n >= 8) {
      std::uint64_t block;
      std::memcpy(&block, run.data() + n, sizeof block);
      // The lowest flagged byte is exactly the first one below '0' (the
      // borrows that can flag others come only from below it).
      const std::uint64_t low = (block - ones * '0') & ~block & (ones * 0x80);
      if (low == 0) {
        n += 8;
        continue;
      }
      n += static_cast<std::size_t>(std::countr_zero(low) >> 3);
      if (ends_run(run[n])) return n;
      ++n;
    }
    while (n < run.size() && !ends_run(run[n])) ++n;
    return n;
  }

  // The collected characters before an asterisk are a repeat count.
  int take_repeat_count() {
    if (owed_ > 0) return err::second_repeat_count;
    if (value_.too_long) return err::integer_overflow;
    if (value_.unquoted.empty()) return err::bad_repeat_count;
    const IntegerResult r = convert_integer(value_.unquoted);
    if (r.error != 0) return r.error;
    if (r.value < 1) return err::bad_repeat_count;
    owed_ = static_cast<std::int64_t>(r.value) - 1;
    value_.unquoted = {};
    return 0;
  }

  int read_quoted() {
    value_.kind = FreeValue::Kind::Quoted;
    for (;;) {
      int c = 0;
      if (const int status = source_.next(c); status != 0) return status;
      if (c == line_end) {
        // The text goes on in the next line, which loses its first character
        // (an empty line has none: the line after it loses its first instead).
        do {
          if (const int status = source_.next(c); status != 0) return status;
        } while (c == line_end);
        continue;
      }
      if (c == '\'') {
        // The character after it decides: a second apostrophe, or the
        // separator. A line end there is a separator that is not a blank,
        // and it still ends its line.
        if (const int status = source_.next(c); status != 0) return status;
        if (c == '\'') {
          value_.text.push_back('\'');
          continue;
        }
        separator_ = separator_of(c);
        return 0;
      }
      value_.text.push_back(static_cast<char>(c));
    }
  }

  int read_parenthesised() {
    value_.kind = FreeValue::Kind::Parenthesised;
    for (;;) {
      int c = 0;
      if (const int status = source_.next(c); status != 0) return status;
      if (c == ' ' || c == '\t' || c == line_end) continue;
      if (c == ')') break;
      value_.text.push_back(static_cast<char>(c));
    }
    // The character after the closing parenthesis separates, as after a quote.
    int c = 0;
    if (const int status = source_.next(c); status != 0) return status;
    separator_ = separator_of(c);
    return 0;
  }

  int assign() {
    if (value_.null()) return 0;  // the target keeps its value
    const bool quoted = value_.kind == FreeValue::Kind::Quoted;
    if (!is_number(at_.kind())) {
      if (!quoted) return err::unquoted_for_text;
      store_text(at_.element(), at_.text_length(), value_.text);
      return 0;
    }
    if (value_.kind != FreeValue::Kind::Unquoted) return err::quoted_for_number;
    if (value_.too_long)
      return at_.kind() == Target::Kind::Int32 ? err::integer_overflow : err::real_bad_form;
    return store_number(at_, value_.unquoted, 0);
  }

  CharSource source_;
  TargetCursor at_;
  Separator separator_ = Separator::Comma;
  std::int64_t owed_ = 0;
  FreeValue value_;
};

// ---------------------------------------------------------------------------
// Fixed-width and internal reading

// Leading zeros of a real field do not count against the length limit of a
// number text. A zero is dropped only when a digit follows it, so that the
// value, and the sign of a zero, stay as written ("-00" still reads as -0.0).
void drop_leading_zeros(std::string& kept) {
  const std::size_t start = (!kept.empty() && (kept[0] == '+' || kept[0] == '-')) ? 1 : 0;
  std::size_t end = start;
  while (end + 1 < kept.size() && kept[end] == '0' && kept[end + 1] >= '0' && kept[end + 1] <= '9')
    ++end;
  kept.erase(start, end - start);
}

// Where the records of a fixed-width read come from.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual int next(std::string& data) = 0;
};

class ChannelRecords final : public RecordSource {
 public:
  explicit ChannelRecords(TextChannel& channel) : channel_(channel) {}
  int next(std::string& data) override { return channel_.read_record(data); }

 private:
  TextChannel& channel_;
};

// A text value in memory is one record, ending early at a CR or LF; any
// further record is all blanks (empty: every field finds its end at once).
class TextRecords final : public RecordSource {
 public:
  explicit TextRecords(std::string_view text) : text_(text.substr(0, text.find_first_of("\r\n"))) {}
  int next(std::string& data) override {
    data.assign(first_ ? text_ : std::string_view{});
    first_ = false;
    return 0;
  }

 private:
  std::string_view text_;
  bool first_ = true;
};

class FixedWidthReader {
 public:
  FixedWidthReader(RecordSource& records, FieldList fields, Targets targets)
      : records_(records), fields_(fields), at_(targets) {}

  int run() {
    if (const int status = next_record(); status != 0) return status;
    while (!at_.done()) {
      bool used_data_field = false;
      if (const int status = lay(fields_, used_data_field); status != 0) return status;
      // A list without a data field can fill nothing: the targets stay as they were.
      if (at_.done() || !used_data_field) break;
      // Targets remain: the list starts again on the next record.
      if (const int status = next_record(); status != 0) return status;
    }
    return 0;
  }

 private:
  static constexpr int stop = -1;  // the targets are used up

  int next_record() {
    pos_ = 0;
    return records_.next(record_);
  }

  bool at_end() const { return pos_ >= record_.size(); }

  void skip(std::size_t n) { pos_ = std::min(record_.size(), pos_ + n); }

  // Lays the fields over the record; returns 0, stop, or an error number.
  int lay_fields(FieldList fields, bool& used_data_field) {
    for (const Field& f : fields) {
      switch (f.kind) {
        case Field::Kind::Blanks:
          skip(static_cast<std::size_t>(std::max(f.width, 0)));
          break;
        case Field::Kind::Literal:
          // A literal of the writer's list stands for its own columns.
          skip(f.literal.size());
          break;
        case Field::Kind::LineOpen:
          break;
        case Field::Kind::Group:
          for (int k = 0; k < f.count; ++k) {
            if (const int status = lay_fields(f.items, used_data_field); status != 0) return status;
          }
          break;
        case Field::Kind::Text:
        case Field::Kind::Integer:
        case Field::Kind::Real: {
          if (at_.done()) return stop;
          used_data_field = true;
          if (const int status = read_field(f); status != 0) return status;
          at_.advance();
          break;
        }
      }
    }
    return 0;
  }

  int lay(FieldList fields, bool& used_data_field) {
    const int status = lay_fields(fields, used_data_field);
    return status == stop ? 0 : status;
  }

  int read_field(const Field& f) {
    const std::size_t width = static_cast<std::size_t>(std::max(f.width, 0));
    if (f.kind == Field::Kind::Text) {
      if (is_number(at_.kind())) return err::quoted_for_number;
      const std::size_t length = at_.text_length();
      const std::size_t w = f.width > 0 ? width : length;
      if (w > length) skip(w - length);
      const std::size_t start = pos_;
      skip(std::min(w, length));
      store_text(at_.element(), length,
                 std::string_view(record_).substr(start, pos_ - start));
      return 0;
    }
    if (!is_number(at_.kind())) return err::unquoted_for_text;
    const bool real = f.kind == Field::Kind::Real;
    if (real != (at_.kind() != Target::Kind::Int32)) return err::quoted_for_number;

    // Up to w characters, ending early at the line end or after a comma;
    // blanks and tabs do not count.
    std::string kept;
    for (std::size_t k = 0; k < width && !at_end(); ++k) {
      const char c = record_[pos_++];
      if (c == ',') break;
      if (c == ' ' || c == '\t') continue;
      kept.push_back(c);
    }
    if (real) drop_leading_zeros(kept);
    return store_number(at_, kept, real ? f.digits : 0);
  }

  RecordSource& records_;
  FieldList fields_;
  TargetCursor at_;
  std::string record_;
  std::size_t pos_ = 0;
};

}  // namespace

int read_free_form(TextChannel& channel, Targets targets) {
  return FreeFormReader(channel, targets).run();
}

int read_fixed_width(TextChannel& channel, FieldList fields, Targets targets) {
  ChannelRecords records(channel);
  return FixedWidthReader(records, fields, targets).run();
}

int read_internal(std::string_view text, FieldList fields, Targets targets) {
  TextRecords records(text);
  return FixedWidthReader(records, fields, targets).run();
}

}  // namespace spectrum
