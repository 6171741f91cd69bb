#pragma once
// Ctrl+C (SIGINT), SIGTERM and SIGHUP ask a running command to stop cleanly: while
// a guard lives, the three signals only set a flag that the command's wait loop
// reads; the previous handlers come back when it goes.
#include <csignal>

namespace quadrel::cli {

// The exit status of a command stopped by one of the signals.
inline constexpr int kExitInterrupted = 130;

class InterruptSignals {
 public:
  InterruptSignals();
  ~InterruptSignals();
  InterruptSignals(const InterruptSignals&) = delete;
  InterruptSignals& operator=(const InterruptSignals&) = delete;

  // True once a signal arrived since the guard was made.
  static bool Received();

 private:
  struct sigaction previous_[3] {};
};

}  // namespace quadrel::cli
