#pragma once
// Writing of text records: fixed-field writes driven by a field list,
// free-form writes and internal writes. Each returns 0 or an error number.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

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
  ~FieldWriter();
  FieldWriter(const FieldWriter&) = delete;
  FieldWriter& operator=(const FieldWriter&) = delete;

  int put(const Value& v);
  // 32-bit integer values in order, as put takes each of them: a run of
  // table values, whose repeated group of a blank run and an integer field
  // is turned without the walk.
  int put_integers(std::span<const std::int32_t> values);
  int end();
  // After end(): the next write with the same list, from its beginning, in a
  // new record (a writer kept across the rows of a table allocates nothing
  // more).
  void start_again();

 private:
  struct State;
  std::unique_ptr<State> state_;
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
