/*
 * Connects the run's unit numbers and error policy to the lower-level text routines. A call finds
 * the channel for its unit, or takes the caller's text directly, passes on the field list with its
 * targets or values, and sends the resulting status through settle. Reads let the caller choose
 * how a failure is handled; writes always report it. UnitFieldWriter does the same for one write
 * spread over several calls, closed by end().
 */
#include "spectrum/text_io.h"

#include "spectrum/error_numbers.h"

namespace spectrum {
namespace {

// Takes the place of a channel name in failure reports, as internal transfers have no unit.
constexpr std::string_view internal_name = "internal";

// A failed read or write ends the run with its report, unless the caller
// asked for the hand-back: then end of data comes back as -1 and any other
// failure as its error number.
int settle(Runtime& rt, int status, Operation operation, std::string_view name, OnError on_error) {
  if (status == 0) return 0;
  // For example, 6501 from a read is handed back as -1.
  if (on_error == OnError::HandBack) return status == err::end_of_data ? end_of_data_status : status;
  // Control must not return from fail, because no value follows it.
  rt.fail(status, operation, name);
}

// Views the list's own array without copying, so the span must not outlive the call that received
// the list.
template <typename T>
std::span<const T> as_span(std::initializer_list<T> list) {
  return std::span<const T>(list.begin(), list.size());
}

}  // namespace

int read_free(Runtime& rt, int unit, std::initializer_list<Target> targets, OnError on_error) {
  TextChannel& channel = rt.text_unit(unit, Operation::Read);
  return settle(rt, read_free_form(channel, as_span(targets)), Operation::Read, channel.name(), on_error);
}

int read_fixed(Runtime& rt, int unit, FieldList fields, std::initializer_list<Target> targets,
               OnError on_error) {
  TextChannel& channel = rt.text_unit(unit, Operation::Read);
  return settle(rt, read_fixed_width(channel, fields, as_span(targets)), Operation::Read,
                channel.name(), on_error);
}

int read_from_text(Runtime& rt, std::string_view text, FieldList fields,
                   std::initializer_list<Target> targets, OnError on_error) {
  return settle(rt, read_internal(text, fields, as_span(targets)), Operation::Read, internal_name,
                on_error);
}

void write_fixed(Runtime& rt, int unit, FieldList fields, std::initializer_list<Value> values) {
  TextChannel& channel = rt.text_unit(unit, Operation::Write);
  // The result can be dropped: under Report, settle either gives 0 or does not return.
  settle(rt, write_fields(channel, fields, as_span(values)), Operation::Write, channel.name(),
         OnError::Report);
}

void write_free(Runtime& rt, int unit, std::initializer_list<Value> items) {
  TextChannel& channel = rt.text_unit(unit, Operation::Write);
  settle(rt, write_free_form(channel, as_span(items)), Operation::Write, channel.name(),
         OnError::Report);
}

void write_to_text(Runtime& rt, std::span<char> variable, FieldList fields,
                   std::initializer_list<Value> values) {
  settle(rt, write_internal(variable, fields, as_span(values)), Operation::Write, internal_name,
         OnError::Report);
}

// writer_ is built from channel_, so channel_ must be declared before it in the class.
UnitFieldWriter::UnitFieldWriter(Runtime& rt, int unit, FieldList fields)
    : rt_(rt), channel_(rt.text_unit(unit, Operation::Write)), writer_(channel_, fields) {}

// The unit's name is looked up only for a failure's report.
void UnitFieldWriter::report(int status) { settle(rt_, status, Operation::Write, channel_.name(), OnError::Report); }

void UnitFieldWriter::end() {
  settle(rt_, writer_.end(), Operation::Write, channel_.name(), OnError::Report);
}

}  // namespace spectrum
