#pragma once
// Writing of text records: fixed-field writes driven by a field list,
// free-form writes and internal writes. Each returns 0 or an error number.

#include <span>
#include <string>

#include "spectrum/field_list.h"
#include "spectrum/text_channel.h"
#include "spectrum/write_value.h"

namespace spectrum {

// One fixed-field write whose values are handed over in portions; nothing
// ends the record between portions. end() ends the write.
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
  };
  int walk_to_data_field();
  int finish_record(bool values_remain);

  TextChannel& channel_;
  FieldList fields_;
  std::string record_;
  int pending_blanks_ = 0;
  bool line_open_passed_ = false;
  bool at_end_of_list_ = false;
  std::size_t depth_ = 0;
  Frame stack_[8]{};
  int error_ = 0;
};

int write_fields(TextChannel& channel, FieldList fields, std::span<const Value> values);
int write_free_form(TextChannel& channel, std::span<const Value> items);
// The text variable is one record; its rest is filled with blanks; more
// characters than it holds fail with 6600.
int write_internal(std::span<char> variable, FieldList fields, std::span<const Value> values);

}  // namespace spectrum
