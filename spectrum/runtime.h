#pragma once
// The I/O runtime of one program run: numbered units and their connections
// (a table of 20 slots), the console, names for blank file names, the stop,
// the failure reports and the end of the process. One Runtime exists per
// program run; the programs and the library routines reach every file and the
// console through it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum/io_kinds.h"
#include "spectrum/text_channel.h"
#include "spectrum/unit_pool.h"

namespace spectrum {

// The console unit always denotes the console; units 0, 5 and 6 do so while
// they are not connected.
inline constexpr int console_unit = -32768;

class Console;
class Connection;

class Runtime {
 public:
  // At start: the floating-point settings are made, the console is set up,
  // the connection table is empty and the argument counter points at argv[1].
  Runtime(int argc, const char* const* argv);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The run in progress; the floating-point trap handler reports through it.
  static Runtime& current();
  static bool active();

  // Connects the unit to the named file (name treatment, devices, blank
  // names, one file one unit, reconnection, open or create, access fallback).
  int connect(int unit, std::string_view name, Kind kind, OnError on_error = OnError::Report);
  // Writes out pending output, closes the file (kept) and empties the slot;
  // a unit that is not connected is left alone and the close succeeds.
  int close(int unit, OnError on_error = OnError::Report);

  // Byte-stream transfer on a stream connection at its position.
  int read_bytes(int unit, void* destination, std::size_t count, OnError on_error = OnError::Report);
  int write_bytes(int unit, const void* source, std::size_t count, OnError on_error = OnError::Report);
  // Byte-stream reading of items of `size` bytes, for a caller that handles
  // each item before it would read the next: the next item is read exactly as
  // read_bytes would read it, and with it the whole items that are already
  // buffered behind it, as many as fit in `capacity` bytes (when not even one
  // fits, nothing is read).
  // got is the number of bytes handed over: a multiple of `size` when the read
  // succeeds. A failure is that of read_bytes for the first item.
  int read_items(int unit, void* destination, std::size_t size, std::size_t capacity, std::size_t& got,
                 OnError on_error = OnError::Report);

  // The text unit that the readers and writers use for this unit number: its
  // file or device connection, or the console. A unit that denotes nothing
  // (not connected and not a console unit) ends the run with a failure report
  // for the operation.
  TextChannel& text_unit(int unit, Operation operation);

  // Existence test of a name (the file-name dialogue): a connected unit holding
  // the same file, an entry of the file system, or a device name. Returns 0 and
  // sets found, or hands back an error number.
  int exists(std::string_view name, bool& found);

  // How an operation that gave status ends: 0 passes; a failure ends the run
  // with the failure report for the operation on the named connection, unless
  // the caller asked for the hand-back: then the status comes back, -1 for the
  // end of data. In line: operations almost always succeed.
  int settle(int status, Operation operation, std::string_view name, OnError on_error) {
    return status == 0 ? 0 : settle_failure(status, operation, name, on_error);
  }

  // The plain stop, and the stop with a text: exit status 0.
  [[noreturn]] void stop();
  [[noreturn]] void stop(std::string_view text);
  // A stop that ends a failed run: the same lines as the stops above, but
  // exit status 1. The library's stop messages and the reducer's impossible
  // reduction end a run that did not write what it was asked to; a script
  // that tests the status must see that, as after every failure report.
  [[noreturn]] void stop_failed();
  [[noreturn]] void stop_failed(std::string_view text);
  // The failure report of an I/O operation on standard error, exit status 1.
  [[noreturn]] void fail(int error, Operation operation, std::string_view name);
  // Writes a complete report to standard error and ends the process with the
  // status; close_units is false only for the stack-overflow report.
  [[noreturn]] void fatal(std::string_view report, int status, bool close_units = true);
  // Ends the run because a job goes beyond what the program can hold (a
  // position outside its arrays, too many regions, ...): CR LF, the reason and
  // CR LF on standard error, exit status 1, units closed as at every end.
  [[noreturn]] void refuse(std::string_view reason);
  // Ends the process: every connected unit closed in slot order, then the
  // console's open line ended.
  [[noreturn]] void end_process(int status);

  Console& console();
  UnitPool& unit_pool() { return pool_; }

 private:
  int settle_failure(int status, Operation operation, std::string_view name, OnError on_error);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  UnitPool pool_;
};

}  // namespace spectrum
