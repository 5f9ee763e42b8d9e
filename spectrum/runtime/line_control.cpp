#include "spectrum/runtime/line_control.h"

namespace spectrum {
namespace {

constexpr std::string_view line_end = "\r\n";
// New page: CR LF, form feed, backspace, blank, CR.
constexpr std::string_view new_page = "\r\n\f\b \r";

}  // namespace

void LineState::show(std::string_view record, bool leave_open, std::string& out) {
  // An empty record is a single blank: it only ends the open line.
  if (record.empty()) record = " ";
  if (prompt_) {
    // The answer to a prompt was typed on the prompt's line: the next record
    // is shown whole, without line control.
    out += record;
  } else {
    switch (record.front()) {
      case '1': out += new_page; break;
      case '+': out += '\r'; break;
      case '0':
        if (open_) out += line_end;
        out += line_end;
        break;
      default:
        if (open_) out += line_end;
        break;
    }
    out += record.substr(1);
  }
  open_ = true;
  prompt_ = leave_open;
}

void LineState::before_read(std::string& out) {
  if (open_ && !prompt_) out += line_end;
  open_ = false;
  prompt_ = false;
}

void LineState::end_line_kept_open(std::string& out) const {
  if (open_) out += line_end;
}

void LineState::end_line(std::string& out) {
  if (open_) out += line_end;
  open_ = false;
  prompt_ = false;
}

}  // namespace spectrum
