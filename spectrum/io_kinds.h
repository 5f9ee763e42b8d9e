#pragma once
// The words in which units, their operations and their failures are spoken
// of: the kind of a connection, the operation a failure report names, and
// whether a failure ends the run or comes back to the caller.

namespace spectrum {

enum class Kind { Text, Stream };
enum class Operation { Open, Close, Read, Write, Inquire };
// Whether a failed operation ends the run with its failure report, or hands
// its status back to the caller (0, the error number, or -1 at end of data).
enum class OnError { Report, HandBack };

}  // namespace spectrum
