#pragma once
// Console line control: the first character of every record written to the
// console (or a text device) controls the line and is not shown; the line
// end of a shown record is deferred until something else happens.

#include <string>
#include <string_view>

namespace spectrum {

class LineState {
 public:
  // Appends to out the bytes that show the record, and leaves the line open
  // (open by a prompt when leave_open).
  void show(std::string_view record, bool leave_open, std::string& out);
  // Before a console read when standard input and output are both the
  // console: an open line that no prompt left open is ended; after the read
  // no line is open.
  void before_read(std::string& out);
  // The stop and the blank-name question: CR LF for an open line, which
  // stays counted as open.
  void end_line_kept_open(std::string& out) const;
  // The end of the run (and the close of a device): CR LF for an open line.
  void end_line(std::string& out);

  bool open() const { return open_; }

 private:
  bool open_ = false;
  bool prompt_ = false;
};

}  // namespace spectrum
