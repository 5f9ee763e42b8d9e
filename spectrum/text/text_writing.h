#pragma once
// Writing of text records: fixed-field writes driven by a field list,
// free-form writes and internal writes. Each returns 0 or an error number.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "spectrum/text/field_list.h"
#include "spectrum/runtime/text_channel.h"
#include "spectrum/text/write_value.h"

namespace spectrum {

// One fixed-field write whose values are handed over in portions; nothing
// ends the record between portions. end() ends the write.
//
// After each value the walk goes on through literals and blank runs up to
// the next data field or the end of the list, so the literals before the
// next data field are written whether or not a value follows. A value of the
// wrong kind for its field (a caller's mistake) shows asterisks across the
// field, one asterisk in a text field without a width. Values handed to a
// list without any data field are ignored: such a list is walked once.
class FieldWriter {
 public:
  FieldWriter(TextChannel& channel, FieldList fields);
  int put(const Value& v);
  int end();

 private:
  struct Frame {
    FieldList items;
    std::size_t index;
    int remaining;  // repeats of the group still to walk, this one included
    // A group that begins with a blank run and a data field, whose turn put
    // takes without the walk.
    bool quick_turn = false;
  };
  // The walk's open groups, the outermost list first; the first few are
  // held in place, so that a writer usually allocates nothing.
  class FrameStack {
   public:
    FrameStack() = default;
    // The top is remembered by its address, which a copy would not keep.
    FrameStack(const FrameStack&) = delete;
    FrameStack& operator=(const FrameStack&) = delete;

    Frame& back() { return *top_; }
    void push_back(const Frame& f) {
      if (size_ < held) {
        held_[size_] = f;
        top_ = &held_[size_];
      } else {
        deeper_.push_back(f);
        top_ = &deeper_.back();
      }
      ++size_;
    }
    void pop_back() {
      if (size_ > held) deeper_.pop_back();
      --size_;
      top_ = size_ == 0 ? nullptr : size_ <= held ? &held_[size_ - 1] : &deeper_.back();
    }
    void clear() {
      deeper_.clear();
      size_ = 0;
      top_ = nullptr;
    }
    std::size_t size() const { return size_; }

   private:
    static constexpr std::size_t held = 6;
    Frame held_[held];
    std::vector<Frame> deeper_;
    std::size_t size_ = 0;
    Frame* top_ = nullptr;  // the last frame pushed and not popped
  };
  // The record being built: in place while it is short, in a string beyond.
  class RecordText {
   public:
    void append(std::size_t count, char c);
    void append(std::string_view text);
    // Blanks, then the first length characters of a small field's text, when
    // both are short and the record has room: written as fixed-size blocks
    // (what lands beyond the new end is not part of the record). Returns
    // false, having written nothing, otherwise.
    bool append_short(std::int64_t blanks, const char* text, int length) {
      if (spilled_ || blanks < 0 || blanks > block || length < 0 || length > block ||
          capacity - size_ < 2 * block)
        return false;
      std::memset(short_ + size_, ' ', block);
      size_ += static_cast<std::size_t>(blanks);
      std::memcpy(short_ + size_, text, block);
      size_ += static_cast<std::size_t>(length);
      return true;
    }
    // Blanks, then room for length characters that the caller writes at the
    // pointer returned, with 17 bytes of scratch from there: when the blanks
    // are few and the record has room (the blanks go in as one fixed block).
    // Returns nullptr, having written nothing, otherwise.
    char* make_room(std::int64_t blanks, int length) {
      if (spilled_ || blanks < 0 || blanks > block || length < 0 ||
          capacity - size_ < static_cast<std::size_t>(block + length + 17))
        return nullptr;
      std::memset(short_ + size_, ' ', block);
      char* at = short_ + size_ + blanks;
      size_ += static_cast<std::size_t>(blanks + length);
      return at;
    }
    static constexpr int block = 16;
    std::string_view view() const { return spilled_ ? std::string_view(long_) : std::string_view(short_, size_); }
    void clear() {
      size_ = 0;
      long_.clear();
      spilled_ = false;
    }

   private:
    static constexpr std::size_t capacity = 256;
    void spill();
    char short_[capacity];
    std::size_t size_ = 0;
    bool spilled_ = false;
    std::string long_;
  };
  void walk();
  void emit(std::string_view text);
  int end_record(bool leave_open);

  TextChannel& channel_;
  FieldList fields_;
  bool has_data_field_ = false;
  FrameStack stack_;
  RecordText record_;
  std::int64_t pending_blanks_ = 0;
  bool line_open_passed_ = false;
  bool at_end_of_list_ = false;
  bool ended_ = false;
  int error_ = 0;
};

int write_fields(TextChannel& channel, FieldList fields, std::span<const Value> values);
// Items are texts and 16-bit or 32-bit integers; a real item (a caller's
// mistake) is written like an integer item of eleven asterisks.
int write_free_form(TextChannel& channel, std::span<const Value> items);
// The text variable is one record; its rest is filled with blanks; more
// characters than it holds, or a second record, fail with 6600 and leave the
// variable unchanged.
int write_internal(std::span<char> variable, FieldList fields, std::span<const Value> values);

}  // namespace spectrum
