// Floating-point traps.
//
// The run computes with the x87 unit (long double, for extended-precision
// intermediates) and with SSE (double and float arithmetic). Both are set up
// alike: round to nearest, the x87 precision control at 64 bits, invalid
// operation, division by zero and overflow unmasked, denormal, underflow and
// inexact masked, and in SSE neither flush-to-zero nor denormals-are-zero.
// An unmasked exception makes the processor fault; the system reports the
// fault with its kind (invalid, division by zero, overflow; an integer
// division by zero too) to the handler that the platform installs for it. An
// SSE exception faults at the instruction itself; an x87 exception is held
// until the next waiting x87 instruction, which is why stores go through
// fwait (extended.h).
//
// The handler first quiets the floating-point unit (clears the exception
// flags and masks everything), so that nothing it does afterwards can trap
// again, then writes the report and ends the process through the Runtime,
// which closes every unit. The signal is synchronous: it arises in the
// program's own arithmetic, never inside the runtime's buffers.
//
// A stack overflow is a memory fault on the guard area below the main
// thread's stack. That handler runs on an alternate stack (the faulting one
// is exhausted), checks that the fault address lies in or just below the
// main thread's stack, and writes a report prepared in advance; it closes
// nothing, since the state the closing would need may be half-built.

#include "spectrum/runtime/fp_environment.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "spectrum/runtime/platform.h"
#include "spectrum/runtime/reports.h"
#include "spectrum/runtime/runtime.h"

namespace spectrum::fp {
namespace {

// x87 control word: exception masks in bits 0-5 (IM, DM, ZM, OM, UM, PM),
// precision control in bits 8-9, rounding control in bits 10-11.
constexpr std::uint16_t x87_fields = 0x0F3F;
constexpr std::uint16_t x87_extended_precision = 0x0300;
constexpr std::uint16_t x87_masked = 0x0002 | 0x0010 | 0x0020;  // DM, UM, PM
constexpr std::uint16_t x87_all_masked = 0x037F;
// MXCSR: masks DM (bit 8), UM (bit 11), PM (bit 12); IM, ZM, OM clear; flags,
// rounding (nearest), FTZ and DAZ all zero.
constexpr std::uint32_t sse_run_setting = 0x1900;
constexpr std::uint32_t sse_all_masked = 0x1F80;

// How far below the lowest address of the main thread's stack a fault still
// counts as its overflow: the guard gap and one large frame.
constexpr std::uintptr_t stack_margin = 4u << 20;

// Process-wide: a signal handler can reach nothing but static storage.
struct TrapState {
  bool installed = false;
  fenv_t saved_environment{};
  std::uintptr_t stack_low = 0;
  std::uintptr_t stack_high = 0;
  char overflow_report[64] = {};
  std::size_t overflow_report_length = 0;
};

TrapState trap_state;

void set_run_control_words() {
  std::uint16_t cw = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  cw = static_cast<std::uint16_t>((cw & ~x87_fields) | x87_extended_precision | x87_masked);
  std::uint32_t mxcsr = sse_run_setting;
  __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(cw));
  __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
}

[[noreturn]] void end_run(const std::string& report, int status) {
  if (Runtime::active()) Runtime::current().fatal(report, status, true);
  auto& sys = platform::system();
  platform::write_all(sys, platform::stderr_fd, report.data(), report.size());
  platform::exit_now(status);
}

void on_arithmetic_fault(platform::ArithmeticFault kind) {
  quiet();
  switch (kind) {
    case platform::ArithmeticFault::IntegerDivide:
      end_run(integer_divide_report(), 255);
    case platform::ArithmeticFault::DivideByZero:
      end_run(fp_exception_report(FpException::DivideByZero), fp_exception_status(FpException::DivideByZero));
    case platform::ArithmeticFault::Overflow:
      end_run(fp_exception_report(FpException::Overflow), fp_exception_status(FpException::Overflow));
    case platform::ArithmeticFault::Invalid:
      break;
  }
  end_run(fp_exception_report(FpException::Invalid), fp_exception_status(FpException::Invalid));
}

void on_memory_fault(std::uintptr_t address) {
  const TrapState& s = trap_state;
  if (s.stack_high != 0 && address < s.stack_high &&
      address + stack_margin >= s.stack_low) {
    auto& sys = platform::system();
    platform::write_all(sys, platform::stderr_fd, s.overflow_report, s.overflow_report_length);
    platform::exit_now(255);
  }
  // Any other fault is not ours to report: the default action takes it.
  platform::default_action_for_memory_faults();
}

}  // namespace

void quiet() {
  std::uint16_t cw = x87_all_masked;
  std::uint32_t mxcsr = sse_all_masked;
  __asm__ __volatile__("fninit\n\tfldcw %0" : : "m"(cw));
  __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
}

void install() {
  TrapState& s = trap_state;
  if (!s.installed) {
    fegetenv(&s.saved_environment);
    platform::main_stack_bounds(s.stack_low, s.stack_high);
    std::string report = stack_overflow_report();
    s.overflow_report_length = report.size() < sizeof s.overflow_report ? report.size() : sizeof s.overflow_report;
    std::memcpy(s.overflow_report, report.data(), s.overflow_report_length);
    platform::install_fault_handlers(on_arithmetic_fault, on_memory_fault);
    s.installed = true;
  }
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  set_run_control_words();
}

void restore() {
  TrapState& s = trap_state;
  if (!s.installed) return;
  quiet();
  fesetenv(&s.saved_environment);
  platform::restore_fault_handlers();
  s.installed = false;
}

namespace {

// Every successful result of the two functions, with everything it depends
// on: the function, the arguments' bits and both control registers. The
// programs take few distinct values again and again (10^-e for a row's
// exponent, t³ for the steps of the gap filling, 2^e for the spacing, the
// logarithm of a region's factor), and the library call with its
// environment juggling costs more than the rest of a row. The table is
// direct-mapped: a key that meets another's slot is computed again (with
// the same bits and the same checks) and takes the slot over. Only bits are
// compared, so that no argument (a signalling not-a-number) can trap here.
enum class Function : std::uint8_t { Log, Pow };

// Four words, compared at once: the mantissas, then the exponents with the
// x87 control word and the function, then the SSE control register.
struct MemoKey {
  std::uint64_t x_mantissa = 0;
  std::uint64_t y_mantissa = 0;
  std::uint64_t exponents_and_control = 0;  // x's exponent, y's, the x87 control word, the function
  std::uint64_t mxcsr = 0;

  bool operator==(const MemoKey& o) const {
    return ((x_mantissa ^ o.x_mantissa) | (y_mantissa ^ o.y_mantissa) |
            (exponents_and_control ^ o.exponents_and_control) | (mxcsr ^ o.mxcsr)) == 0;
  }
};

struct MemoEntry {
  bool valid = false;
  MemoKey key;
  ext result = 0.0L;
};

constexpr std::size_t memo_slots = 256;
MemoEntry memo[memo_slots];

MemoKey memo_key(Function function, const ext& x, const ext& y) {
  // Only the 80 bits of the extended format count; the rest of the storage is padding.
  static_assert(sizeof(ext) >= 10);
  MemoKey k;
  std::uint16_t x_exponent = 0;
  std::uint16_t y_exponent = 0;
  std::uint16_t control = 0;
  std::uint32_t mxcsr = 0;
  std::memcpy(&k.x_mantissa, &x, 8);
  std::memcpy(&x_exponent, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
  std::memcpy(&k.y_mantissa, &y, 8);
  std::memcpy(&y_exponent, reinterpret_cast<const unsigned char*>(&y) + 8, 2);
  __asm__ __volatile__("fnstcw %0" : "=m"(control));
  __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr));
  k.exponents_and_control = x_exponent | (std::uint64_t{y_exponent} << 16) | (std::uint64_t{control} << 32) |
                            (static_cast<std::uint64_t>(function) << 48);
  k.mxcsr = mxcsr & ~0x3Fu;  // the exception flags do not change the result
  return k;
}

MemoEntry& memo_entry(const MemoKey& k) {
  std::uint64_t h = k.x_mantissa ^ (k.y_mantissa * 0x9E3779B97F4A7C15u) ^ (k.exponents_and_control << 32) ^
                    (k.exponents_and_control >> 48);
  h *= 0xFF51AFD7ED558CCDu;
  return memo[static_cast<std::size_t>(h >> 56) % memo_slots];
}

void remember(MemoEntry& entry, const MemoKey& key, ext result) {
  entry.valid = true;
  entry.key = key;
  entry.result = result;
}

}  // namespace

// Both functions compute with every exception masked and look at the flags
// afterwards, so that a bad argument gives the function's own report rather
// than a trap somewhere inside the library.
ext log(ext x) {
  const MemoKey key = memo_key(Function::Log, x, 0.0L);
  MemoEntry& entry = memo_entry(key);
  if (entry.valid && entry.key == key) return entry.result;
  fenv_t held;
  feholdexcept(&held);
  const bool negative = x < 0.0L;
  const bool zero = x == 0.0L;
  const ext result = logl(x);
  fp_wait();
  const int flags = fetestexcept(FE_INVALID | FE_DIVBYZERO);
  fesetenv(&held);
  if (negative || (flags & FE_INVALID)) end_run(math_error_report(MathFunction::Log, MathError::Domain), 1);
  if (zero || (flags & FE_DIVBYZERO)) end_run(math_error_report(MathFunction::Log, MathError::Singularity), 1);
  remember(entry, key, result);
  return result;
}

ext pow(ext x, ext y) {
  const MemoKey key = memo_key(Function::Pow, x, y);
  MemoEntry& entry = memo_entry(key);
  if (entry.valid && entry.key == key) return entry.result;
  fenv_t held;
  feholdexcept(&held);
  const ext result = powl(x, y);
  fp_wait();
  const int flags = fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  const bool too_large = fabsl(result) > static_cast<ext>(DBL_MAX);
  fesetenv(&held);
  if (flags & FE_INVALID) end_run(math_error_report(MathFunction::Pow, MathError::Domain), 1);
  if (flags & FE_DIVBYZERO) end_run(math_error_report(MathFunction::Pow, MathError::Singularity), 1);
  if ((flags & FE_OVERFLOW) || too_large) end_run(math_error_report(MathFunction::Pow, MathError::Overflow), 1);
  remember(entry, key, result);
  return result;
}

}  // namespace spectrum::fp
