#include "spectrum/text/text_writing.h"

#include <algorithm>
#include <cstring>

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

std::string asterisks(int width) { return std::string(static_cast<std::size_t>(std::max(width, 0)), '*'); }

EditedField edit(const Field& f, const Value& v) {
  switch (f.kind) {
    case Field::Kind::Integer:
      if (v.kind == Value::Kind::Int16 || v.kind == Value::Kind::Int32)
        return edit_integer(v.integer, f.width, f.digits);
      break;
    case Field::Kind::Real:
      if (v.kind == Value::Kind::Real32) return edit_real(v.real, 7, f.width, f.digits);
      if (v.kind == Value::Kind::Real64) return edit_real(v.real, 16, f.width, f.digits);
      break;
    case Field::Kind::Text:
      if (v.kind == Value::Kind::Text) return edit_text(v.text, f.width);
      return {0, asterisks(f.width > 0 ? f.width : 1)};
    default:
      break;
  }
  return {0, asterisks(f.width)};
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

}  // namespace

FieldWriter::FieldWriter(TextChannel& channel, FieldList fields)
    : channel_(channel),
      fields_(fields),
      has_data_field_(holds_data_field(fields)) {
  stack_.push_back({fields_, 0, 1});
  walk();
}

void FieldWriter::RecordText::spill() {
  if (spilled_) return;
  long_.assign(short_, size_);
  spilled_ = true;
}

void FieldWriter::RecordText::append(std::size_t count, char c) {
  if (!spilled_ && count <= capacity - size_) {
    std::memset(short_ + size_, c, count);
    size_ += count;
    return;
  }
  spill();
  long_.append(count, c);
}

void FieldWriter::RecordText::append(std::string_view text) {
  if (!spilled_ && text.size() <= capacity - size_) {
    if (!text.empty()) std::memcpy(short_ + size_, text.data(), text.size());
    size_ += text.size();
    return;
  }
  spill();
  long_.append(text);
}

void FieldWriter::emit(std::string_view text) {
  record_.append(static_cast<std::size_t>(pending_blanks_), ' ');
  pending_blanks_ = 0;
  record_.append(text);
}

// On through literals, blank runs and line-open marks to the next data field
// or the end of the list.
void FieldWriter::walk() {
  for (;;) {
    Frame& top = stack_.back();
    if (top.index >= top.items.size()) {
      if (stack_.size() == 1) {
        at_end_of_list_ = true;
        return;
      }
      if (--top.remaining > 0) {
        top.index = 0;
      } else {
        stack_.pop_back();
        ++stack_.back().index;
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
        pending_blanks_ += std::max(f.width, 0);
        ++top.index;
        break;
      case Field::Kind::LineOpen:
        line_open_passed_ = true;
        ++top.index;
        break;
      case Field::Kind::Group:
        if (f.count >= 1) {
          // top is not used after this
          stack_.push_back({f.items, 0, f.count,
                            f.items.size() >= 2 && f.items[0].kind == Field::Kind::Blanks && is_data_field(f.items[1])});
        } else {
          ++top.index;
        }
        break;
      default:
        return;  // a data field waits for its value
    }
  }
}

int FieldWriter::end_record(bool leave_open) {
  pending_blanks_ = 0;  // blanks that nothing followed are dropped
  error_ = channel_.write_record(record_.view(), leave_open);
  record_.clear();
  return error_;
}

int FieldWriter::put(const Value& v) {
  if (ended_ || error_ != 0) return error_;
  if (!has_data_field_) return 0;
  if (at_end_of_list_) {
    // Values remain at the end of the list: the record ends (a line-open mark
    // passed on the way has no effect) and the walk goes on in a new record.
    if (end_record(false) != 0) return error_;
    stack_.clear();
    // Found only here: most writes (a table row) never run out of their list.
    stack_.push_back({fields_, restart_index(fields_), 1});
    at_end_of_list_ = false;
    walk();
  }
  Frame& top = stack_.back();
  const Field& field = top.items[top.index];
  const bool narrow = field.width <= small_field_width;
  const bool small_integer = field.kind == Field::Kind::Integer && narrow &&
                             (v.kind == Value::Kind::Int16 || v.kind == Value::Kind::Int32);
  const bool small_real = field.kind == Field::Kind::Real && narrow &&
                          (v.kind == Value::Kind::Real32 || v.kind == Value::Kind::Real64);
  IntegerText integer;
  char* at = nullptr;
  if (small_integer && usual_integer(v.integer, field.width, field.digits, integer) &&
      integer.length <= field.width &&
      (at = record_.make_room(pending_blanks_ + (field.width - integer.length), integer.length)) != nullptr) {
    // The usual integer field (every table value) is written straight into
    // the record: its characters are not stored twice, and never read back
    // across the smaller stores that made them.
    write_integer_text(integer, at);
    pending_blanks_ = 0;
  } else if (small_integer || small_real) {
    // The common narrow numeric fields, edited without a string of their own.
    SmallField edited;
    if (small_integer) {
      edit_integer(v.integer, field.width, field.digits, edited);
    } else {
      edit_real(v.real, v.kind == Value::Kind::Real32 ? 7 : 16, field.width, field.digits, edited);
    }
    pending_blanks_ += edited.leading_blanks;
    // The text holds small_field_width characters, enough for the blocks.
    static_assert(RecordText::block <= small_field_width);
    if (edited.length > 0) {
      if (record_.append_short(pending_blanks_, edited.text, edited.length)) {
        pending_blanks_ = 0;
      } else {
        emit({edited.text, static_cast<std::size_t>(edited.length)});
      }
    }
  } else {
    const EditedField edited = edit(field, v);
    pending_blanks_ += edited.leading_blanks;
    if (!edited.text.empty()) emit(edited.text);
  }
  line_open_passed_ = false;
  ++top.index;
  // The usual turn of a repeated group of a blank run and a data field, as
  // the walk would take it.
  if (top.quick_turn && top.index >= top.items.size() && top.remaining > 1) {
    --top.remaining;
    pending_blanks_ += std::max(top.items[0].width, 0);
    top.index = 1;
    return 0;
  }
  walk();
  return 0;
}

int FieldWriter::end() {
  if (ended_ || error_ != 0) return error_;
  ended_ = true;
  return end_record(line_open_passed_);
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
    const EditedField edited =
        is_integer ? edit_integer(item.integer, width, 0) : EditedField{0, asterisks(integer_width)};
    const std::size_t blanks = static_cast<std::size_t>(width) - std::min(edited.text.size(), static_cast<std::size_t>(width));
    record.append(blanks, ' ');
    record.append(edited.text);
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
