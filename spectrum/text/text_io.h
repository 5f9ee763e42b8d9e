#pragma once
// Text reads and writes on numbered units, with the run's failure handling:
// a failure ends the run with the failure report unless the caller asks for
// the error hand-back, in which case the status comes back (0, the error
// number, or -1 at the end of data).

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "spectrum/text/field_list.h"
#include "spectrum/text/read_target.h"
#include "spectrum/runtime/runtime.h"
#include "spectrum/text/text_reading.h"
#include "spectrum/text/text_writing.h"
#include "spectrum/text/write_value.h"

namespace spectrum {

int read_free(Runtime& rt, int unit, std::initializer_list<Target> targets,
              OnError on_error = OnError::Report);
int read_fixed(Runtime& rt, int unit, FieldList fields, std::initializer_list<Target> targets,
               OnError on_error = OnError::Report);
// Internal read of a text value in memory; failures are reported as "internal".
int read_from_text(Runtime& rt, std::string_view text, FieldList fields,
                   std::initializer_list<Target> targets, OnError on_error = OnError::Report);

void write_fixed(Runtime& rt, int unit, FieldList fields, std::initializer_list<Value> values);
void write_free(Runtime& rt, int unit, std::initializer_list<Value> items);
void write_to_text(Runtime& rt, std::span<char> variable, FieldList fields,
                   std::initializer_list<Value> values);

// A fixed-field write on a unit whose values come in portions.
class UnitFieldWriter {
 public:
  UnitFieldWriter(Runtime& rt, int unit, FieldList fields);
  // In line: a value usually goes through without a failure to report.
  void put(const Value& v) {
    if (const int status = writer_.put(v); status != 0) report(status);
  }
  void put_integers(std::span<const std::int32_t> values) {
    if (const int status = writer_.put_integers(values); status != 0) report(status);
  }
  void end();
  // After end(): the next write with the same list on the same unit.
  void start_again() { writer_.start_again(); }

 private:
  void report(int status);
  Runtime& rt_;
  TextChannel& channel_;
  FieldWriter writer_;
};

// Whole records on a unit, each one's text made by the caller, written as a
// fixed-field write ends its record.
class UnitRecordWriter {
 public:
  UnitRecordWriter(Runtime& rt, int unit);
  void write(std::string_view record) {
    if (const int status = channel_.write_record(record, false); status != 0) report(status);
  }

 private:
  void report(int status);
  Runtime& rt_;
  TextChannel& channel_;
};

}  // namespace spectrum
