#include "spectrum/text/text_writing.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "spectrum/runtime/error_numbers.h"
#include "spectrum/text/field_editing.h"

namespace spectrum {
namespace {

bool is_data_field(const Field& f) {
  return f.kind == Field::Kind::Integer || f.kind == Field::Kind::Real || f.kind == Field::Kind::Text;
}

// Whether walking the elements reaches a data field (a group walked no
// times reaches none).
bool holds_data_field(FieldList items) {
  return std::any_of(items.begin(), items.end(), [](const Field& f) {
    return is_data_field(f) || (f.kind == Field::Kind::Group && f.count >= 1 && holds_data_field(f.items));
  });
}

// Where the walk goes on when values remain at the end of the list: the last
// repeated group of the top level, or the beginning when there is none. Only
// a group that holds a data field can take the remaining values, so a group
// without one is passed over.
std::size_t restart_index(FieldList fields) {
  for (std::size_t k = fields.size(); k > 0; --k) {
    const Field& f = fields[k - 1];
    if (f.kind == Field::Kind::Group && f.count >= 1 && holds_data_field(f.items)) return k - 1;
  }
  return 0;
}

// The one record of an internal write, held until the write has ended.
class InternalRecord : public TextChannel {
 public:
  explicit InternalRecord(std::size_t capacity) : capacity_(capacity) {}
  std::string_view name() const override { return "internal"; }
  int read_record(std::string&) override { return err::end_of_data; }
  int write_record(std::string_view record, bool) override {
    if (written_ || record.size() > capacity_) return err::internal_overflow;
    record_ = record;
    written_ = true;
    return 0;
  }
  const std::string& record() const { return record_; }

 private:
  std::size_t capacity_;
  std::string record_;
  bool written_ = false;
};

// The record being built, with scratch room past its end for the editors.
class RecordText {
 public:
  RecordText() { text_.resize(256 + field_scratch); }
  // Where count more characters go; count + field_scratch bytes are there.
  char* room(std::size_t count) {
    if (text_.size() - size_ < count + field_scratch) text_.resize(2 * (size_ + count + field_scratch));
    return text_.data() + size_;
  }
  void grow_by(std::size_t count) { size_ += count; }
  std::string_view view() const { return {text_.data(), size_}; }
  void clear() { size_ = 0; }

 private:
  std::string text_;
  std::size_t size_ = 0;
};

std::size_t room_of(int width) { return static_cast<std::size_t>(std::max(width, 0)); }

// The most groups open at once while a list is walked, the list itself
// included.
std::size_t nesting_depth(FieldList items) {
  std::size_t inner = 0;
  for (const Field& f : items) {
    if (f.kind == Field::Kind::Group) inner = std::max(inner, nesting_depth(f.items));
  }
  return 1 + inner;
}

}  // namespace

struct FieldWriter::State {
  struct Frame {
    FieldList items;
    std::size_t index;
    int remaining;  // repeats of the group still to walk, this one included
    // A group of a blank run and a data field (a table row's values), whose
    // turn is taken without the walk.
    bool quick_turn = false;
  };

  State(TextChannel& channel, FieldList fields)
      : channel(channel), fields(fields), has_data_field(holds_data_field(fields)),
        frames(nesting_depth(fields)), opening_frames(frames.size()) {
    begin(0);
    // What the walk from the list's beginning leaves (it depends on the list
    // alone), kept so that a new record of the same list starts from it.
    std::copy_n(frames.begin(), depth, opening_frames.begin());
    opening_depth = depth;
    opening_text = record.view();
    opening_blanks = pending_blanks;
    opening_line_open = line_open_passed;
    opening_at_end = at_end_of_list;
  }

  void begin(std::size_t index);
  void walk();
  void emit(std::string_view text);
  int end_record(bool leave_open);
  int go_on_after_list_end();
  template <typename Edit>
  void place(std::size_t room, Edit edit);
  void put_value(const Field& field, const Value& v);
  void put_integer(const Field& field, std::int32_t v);
  void put_integer_run(const Field& field, int gap, std::span<const std::int32_t> values);
  void turn();
  void open(const Frame& frame) { frames[depth++] = frame; }
  Frame& top() { return frames[depth - 1]; }
  bool stopped() const { return ended || error != 0 || !has_data_field; }

  TextChannel& channel;
  FieldList fields;
  bool has_data_field;
  // The walk's open groups, the outermost list first: depth of them, in
  // room for the list's deepest nesting.
  std::vector<Frame> frames;
  std::size_t depth = 0;
  RecordText record;
  // The state after the walk from the list's beginning.
  std::vector<Frame> opening_frames;
  std::size_t opening_depth = 0;
  std::string opening_text;
  std::int64_t opening_blanks = 0;
  bool opening_line_open = false;
  bool opening_at_end = false;
  std::int64_t pending_blanks = 0;
  bool line_open_passed = false;
  bool at_end_of_list = false;
  bool ended = false;
  int error = 0;
};

// The walk from an element of the top level, up to the first data field.
void FieldWriter::State::begin(std::size_t index) {
  depth = 0;
  open({fields, index, 1});
  at_end_of_list = false;
  walk();
}

void FieldWriter::State::emit(std::string_view text) {
  const auto blanks = static_cast<std::size_t>(pending_blanks);
  char* at = record.room(blanks + text.size());
  std::memset(at, ' ', blanks);
  if (!text.empty()) std::memcpy(at + blanks, text.data(), text.size());
  record.grow_by(blanks + text.size());
  pending_blanks = 0;
}

// On through literals, blank runs and line-open marks to the next data field
// or the end of the list.
void FieldWriter::State::walk() {
  for (;;) {
    Frame& top = this->top();
    if (top.index >= top.items.size()) {
      if (depth == 1) {
        at_end_of_list = true;
        return;
      }
      if (--top.remaining > 0) {
        top.index = 0;
      } else {
        --depth;
        ++this->top().index;
      }
      continue;
    }
    const Field& f = top.items[top.index];
    switch (f.kind) {
      case Field::Kind::Literal:
        emit(f.literal);
        ++top.index;
        break;
      case Field::Kind::Blanks:
        pending_blanks += std::max(f.width, 0);
        ++top.index;
        break;
      case Field::Kind::LineOpen:
        line_open_passed = true;
        ++top.index;
        break;
      case Field::Kind::Group:
        if (f.count >= 1) {
          // top is not used after this
          open({f.items, 0, f.count,
                f.items.size() == 2 && f.items[0].kind == Field::Kind::Blanks && is_data_field(f.items[1])});
        } else {
          ++top.index;
        }
        break;
      default:
        return;  // a data field waits for its value
    }
  }
}

int FieldWriter::State::end_record(bool leave_open) {
  pending_blanks = 0;  // blanks that nothing followed are dropped
  error = channel.write_record(record.view(), leave_open);
  record.clear();
  return error;
}

// Values remain at the end of the list: the record ends (a line-open mark
// passed on the way has no effect) and the walk goes on in a new record.
int FieldWriter::State::go_on_after_list_end() {
  if (end_record(false) != 0) return error;
  // Found only here: most writes (a table row) never run out of their list.
  begin(restart_index(fields));
  return 0;
}

// The pending blanks and a field edited after them, in room for them both;
// a field without text leaves its blanks pending.
template <typename Edit>
void FieldWriter::State::place(std::size_t room, Edit edit) {
  const auto blanks = static_cast<std::size_t>(pending_blanks);
  char* at = record.room(blanks + room);
  detail::fill_blanks(at, blanks);
  const EditedField edited = edit(at + blanks);
  if (edited.length == 0) {
    pending_blanks += edited.leading_blanks;
    return;
  }
  record.grow_by(blanks + static_cast<std::size_t>(edited.leading_blanks + edited.length));
  pending_blanks = 0;
}

// A value edited by its field's kind; a value of another kind shows asterisks.
void FieldWriter::State::put_value(const Field& field, const Value& v) {
  const bool integer = v.kind == Value::Kind::Int16 || v.kind == Value::Kind::Int32;
  const bool real = v.kind == Value::Kind::Real32 || v.kind == Value::Kind::Real64;
  switch (field.kind) {
    case Field::Kind::Integer:
      if (integer) return put_integer(field, v.integer);
      break;
    case Field::Kind::Real:
      if (real) {
        const int precision = v.kind == Value::Kind::Real32 ? 7 : 16;
        return place(room_of(field.width),
                     [&](char* p) { return edit_real(v.real, precision, field.width, field.digits, p); });
      }
      break;
    case Field::Kind::Text:
      if (v.kind == Value::Kind::Text) {
        return place(text_field_room(v.text, field.width), [&](char* p) { return edit_text(v.text, field.width, p); });
      }
      return place(room_of(std::max(field.width, 1)), [&](char* p) { return fill_asterisks(std::max(field.width, 1), p); });
    default:
      break;
  }
  place(room_of(field.width), [&](char* p) { return fill_asterisks(field.width, p); });
}

void FieldWriter::State::put_integer(const Field& field, std::int32_t v) {
  place(room_of(field.width), [&](char* p) { return edit_integer(v, field.width, field.digits, p); });
}

// Values for the integer field of a group of a blank run and that field,
// one for each repeat of the group still to walk at most, every value but
// the first after the group's blanks. The field has columns, so each value
// fills exactly its width (digits right-aligned, or asterisks) and the
// blanks before it are written: the record's room is found once for the
// run, and no step of the walk is needed between the values.
void FieldWriter::State::put_integer_run(const Field& field, int gap, std::span<const std::int32_t> values) {
  // The field's shape in locals: the record's characters could alias it.
  const int columns = field.width;
  const int min_digits = field.digits;
  const auto width = static_cast<std::size_t>(columns);
  const auto between = static_cast<std::size_t>(std::max(gap, 0));
  auto blanks = static_cast<std::size_t>(pending_blanks);
  char* const start = record.room(blanks + values.size() * (between + width));
  char* p = start;
  for (const std::int32_t v : values) {
    detail::fill_blanks(p, blanks);
    p += blanks;
    edit_integer(v, columns, min_digits, p);
    p += width;
    blanks = between;
  }
  record.grow_by(static_cast<std::size_t>(p - start));
  pending_blanks = 0;
}

// After a value: the usual turn of a repeated group of a blank run and a data
// field as the walk would take it, or the walk.
void FieldWriter::State::turn() {
  line_open_passed = false;
  Frame& top = this->top();
  if (top.quick_turn && top.remaining > 1) {
    --top.remaining;
    pending_blanks += std::max(top.items[0].width, 0);
    return;
  }
  ++top.index;
  walk();
}

FieldWriter::FieldWriter(TextChannel& channel, FieldList fields)
    : state_(std::make_unique<State>(channel, fields)) {}

FieldWriter::~FieldWriter() = default;

int FieldWriter::put(const Value& v) {
  State& s = *state_;
  if (s.stopped()) return s.error;
  if (s.at_end_of_list && s.go_on_after_list_end() != 0) return s.error;
  const State::Frame& top = s.top();
  s.put_value(top.items[top.index], v);
  s.turn();
  return 0;
}

int FieldWriter::put_integers(std::span<const std::int32_t> values) {
  State& s = *state_;
  while (!values.empty()) {
    if (s.stopped()) return s.error;
    if (s.at_end_of_list && s.go_on_after_list_end() != 0) return s.error;
    State::Frame& top = s.top();
    const Field& field = top.items[top.index];
    if (top.quick_turn && field.kind == Field::Kind::Integer && field.width >= 1) {
      // A table row's values: as many as the group's repeats take, as a
      // run, then the last one's turn as put would take it.
      const std::size_t n = std::min(values.size(), static_cast<std::size_t>(top.remaining));
      s.put_integer_run(field, top.items[0].width, values.first(n));
      top.remaining -= static_cast<int>(n - 1);
      values = values.subspan(n);
    } else {
      if (field.kind == Field::Kind::Integer) {
        s.put_integer(field, values.front());
      } else {
        s.put_value(field, value(values.front()));
      }
      values = values.subspan(1);
    }
    s.turn();
  }
  return 0;
}

int FieldWriter::end() {
  State& s = *state_;
  if (s.ended || s.error != 0) return s.error;
  s.ended = true;
  return s.end_record(s.line_open_passed);
}

void FieldWriter::start_again() {
  State& s = *state_;
  s.record.clear();
  if (!s.opening_text.empty()) {
    std::memcpy(s.record.room(s.opening_text.size()), s.opening_text.data(), s.opening_text.size());
    s.record.grow_by(s.opening_text.size());
  }
  std::copy_n(s.opening_frames.begin(), s.opening_depth, s.frames.begin());
  s.depth = s.opening_depth;
  s.pending_blanks = s.opening_blanks;
  s.line_open_passed = s.opening_line_open;
  s.at_end_of_list = s.opening_at_end;
  s.ended = false;
  s.error = 0;
}

int write_fields(TextChannel& channel, FieldList fields, std::span<const Value> values) {
  FieldWriter writer(channel, fields);
  for (const Value& v : values) {
    if (const int status = writer.put(v); status != 0) return status;
  }
  return writer.end();
}

int write_free_form(TextChannel& channel, std::span<const Value> items) {
  // After the leading blank a record holds at most this many columns.
  constexpr std::size_t columns = 79;
  constexpr int integer_width = 11;
  std::string record = " ";
  bool after_integer = false;
  auto used = [&] { return record.size() - 1; };
  for (const Value& item : items) {
    if (item.kind == Value::Kind::Text) {
      std::string_view rest = item.text;
      while (rest.size() >= columns - used()) {
        // The first part fills the record to its last column; the rest goes
        // on in a new record.
        const std::size_t part = columns - used();
        record.append(rest.substr(0, part));
        if (const int status = channel.write_record(record, false); status != 0) return status;
        // Not `record = " "`: g++ 12 at -O3 warns of an overlap there that cannot happen.
        record.assign(1, ' ');
        rest.remove_prefix(part);
      }
      record.append(rest);
      after_integer = false;
      continue;
    }
    const int width = integer_width + (after_integer ? 1 : 0);
    if (static_cast<std::size_t>(width) >= columns) return err::free_field_too_wide;
    if (static_cast<std::size_t>(width) >= columns - used()) {
      if (const int status = channel.write_record(record, false); status != 0) return status;
      record.assign(1, ' ');
    }
    const bool is_integer = item.kind == Value::Kind::Int16 || item.kind == Value::Kind::Int32;
    char field[integer_width + 1 + field_scratch];
    const EditedField edited = is_integer ? edit_integer(item.integer, width, 0, field)
                                          : fill_asterisks(integer_width, field);
    // Asterisks fill only integer_width of the width: the rest are blanks before them.
    record.append(static_cast<std::size_t>(width - edited.length), ' ');
    record.append(field + edited.leading_blanks, static_cast<std::size_t>(edited.length));
    after_integer = true;
  }
  return channel.write_record(record, false);
}

int write_internal(std::span<char> variable, FieldList fields, std::span<const Value> values) {
  InternalRecord record(variable.size());
  if (const int status = write_fields(record, fields, values); status != 0) return status;
  const std::string& text = record.record();
  std::fill(std::copy(text.begin(), text.end(), variable.begin()), variable.end(), ' ');
  return 0;
}

}  // namespace spectrum
