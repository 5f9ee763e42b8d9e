#pragma once
// Reading of text records: free-form, fixed-width and internal. Each returns
// 0, or an error number (6501 at the end of data); a target is stored only
// when its value was converted successfully.

#include <string_view>

#include "spectrum/field_list.h"
#include "spectrum/read_target.h"
#include "spectrum/text_channel.h"

namespace spectrum {

int read_free_form(TextChannel& channel, Targets targets);
int read_fixed_width(TextChannel& channel, FieldList fields, Targets targets);
// The text value is one record of its own length; there is no end of data.
int read_internal(std::string_view text, FieldList fields, Targets targets);

}  // namespace spectrum
