/*
 * Joins the text readers and writers to a run's numbered units. A unit call first gets the channel
 * for its direction, then lets the reader or writer do the work, and hands the resulting status to
 * the run's settle with the name to report. Reads return what settle makes of it under the
 * caller's OnError, while writes return nothing and ask for OnError::Report. Text in memory takes
 * the same path without a channel.
 */
#include "spectrum/text/text_io.h"

#include "spectrum/runtime/error_numbers.h"

namespace spectrum {
namespace {

constexpr std::string_view internal_name = "internal";

// The span only points at the list's array, which lasts until the caller's full expression ends,
// so it must not be kept beyond the call.
template <typename T>
std::span<const T> as_span(std::initializer_list<T> list) {
  return std::span<const T>(list.begin(), list.size());
}

}  // namespace

int read_free(Runtime& rt, int unit, std::initializer_list<Target> targets, OnError on_error) {
  TextChannel& channel = rt.text_unit(unit, Operation::Read);
  return rt.settle(read_free_form(channel, as_span(targets)), Operation::Read, channel.name(), on_error);
}

int read_fixed(Runtime& rt, int unit, FieldList fields, std::initializer_list<Target> targets,
               OnError on_error) {
  TextChannel& channel = rt.text_unit(unit, Operation::Read);
  return rt.settle(read_fixed_width(channel, fields, as_span(targets)), Operation::Read,
                channel.name(), on_error);
}

int read_from_text(Runtime& rt, std::string_view text, FieldList fields,
                   std::initializer_list<Target> targets, OnError on_error) {
  return rt.settle(read_internal(text, fields, as_span(targets)), Operation::Read, internal_name,
                on_error);
}

void write_fixed(Runtime& rt, int unit, FieldList fields, std::initializer_list<Value> values) {
  TextChannel& channel = rt.text_unit(unit, Operation::Write);
  rt.settle(write_fields(channel, fields, as_span(values)), Operation::Write, channel.name(),
         OnError::Report);
}

void write_free(Runtime& rt, int unit, std::initializer_list<Value> items) {
  TextChannel& channel = rt.text_unit(unit, Operation::Write);
  rt.settle(write_free_form(channel, as_span(items)), Operation::Write, channel.name(),
         OnError::Report);
}

void write_to_text(Runtime& rt, std::span<char> variable, FieldList fields,
                   std::initializer_list<Value> values) {
  rt.settle(write_internal(variable, fields, as_span(values)), Operation::Write, internal_name,
         OnError::Report);
}

// Members are initialised in the order the class declares them: channel_ must stay declared before
// writer_, which is built from it.
UnitFieldWriter::UnitFieldWriter(Runtime& rt, int unit, FieldList fields)
    : rt_(rt), channel_(rt.text_unit(unit, Operation::Write)), writer_(channel_, fields) {}

// The unit's name is looked up only for a failure's report.
void UnitFieldWriter::report(int status) { rt_.settle(status, Operation::Write, channel_.name(), OnError::Report); }

// Unlike the single-call writes, this reaches settle only with a non-zero status.
void UnitFieldWriter::end() {
  if (const int status = writer_.end(); status != 0) report(status);
}

UnitRecordWriter::UnitRecordWriter(Runtime& rt, int unit) : rt_(rt), channel_(rt.text_unit(unit, Operation::Write)) {}

void UnitRecordWriter::report(int status) { rt_.settle(status, Operation::Write, channel_.name(), OnError::Report); }

}  // namespace spectrum
