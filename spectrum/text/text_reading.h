#pragma once
// Reading of text records: free-form, fixed-width and internal. Each returns
// 0, or an error number (6501 at the end of data); a target is stored only
// when its value was converted successfully.

#include <string_view>

#include "spectrum/text/field_list.h"
#include "spectrum/text/read_target.h"
#include "spectrum/runtime/text_channel.h"

namespace spectrum {

// Every read starts with a record of its own (a read without targets still
// takes one) and leaves the rest of its last record unread.

// Values separated by blanks, tabs, commas or line ends; text values quoted.
// An unquoted value of more than 260 characters fails: 6100 for an integer
// target, 6103 for a real one, 6505 (unquoted) for a text.
int read_free_form(TextChannel& channel, Targets targets);
// A field for a target of the wrong kind fails: a numeric field for a text
// target with 6505, any other mismatch with 6504. A literal in the list passes
// over its own number of columns. A list without any data field fills
// nothing and takes a single record.
int read_fixed_width(TextChannel& channel, FieldList fields, Targets targets);
// The text value is one record of its own length; there is no end of data.
int read_internal(std::string_view text, FieldList fields, Targets targets);

}  // namespace spectrum
