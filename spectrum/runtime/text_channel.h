#pragma once
// A text unit as the readers and writers see it: a file connected as text, a
// text device, or the console. Records are lines; the channel does the
// record framing (line ends, CR, the end-of-data rule, console line control),
// the readers and writers do the fields.

#include <string>
#include <string_view>

namespace spectrum {

class TextChannel {
 public:
  virtual ~TextChannel() = default;

  // The connection's name as failure reports show it ("CON" for the console).
  virtual std::string_view name() const = 0;

  // Reads the next record: its data up to the first CR or LF (what stands
  // between a CR and the LF is dropped), or the last line that has no LF.
  // Returns 0, or an error number: 6501 at the end of data, 6500 when the file
  // system failed, 6407 for a keyboard line of more than 130 characters.
  virtual int read_record(std::string& data) = 0;

  // Writes one record. On a file it is followed by CR LF unless leave_open
  // (the record ended with the line-open mark); on the console or a device its
  // first character is line control. Returns 0 or an error number.
  virtual int write_record(std::string_view record, bool leave_open) = 0;

  // The storage of the records of free-form reads from this channel, kept
  // from one read to the next so that reading a table row allocates nothing.
  // A read fetches its first record before it looks at any character, so
  // nothing an earlier read left here is ever seen.
  std::string& free_form_record() { return free_form_record_; }

 private:
  std::string free_form_record_;
};

}  // namespace spectrum
