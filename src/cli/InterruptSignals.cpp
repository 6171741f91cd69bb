#include "cli/InterruptSignals.h"

namespace quadrel::cli {
namespace {

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// Written by the signal handler; a handler can reach nothing but a plain flag.
volatile std::sig_atomic_t received = 0;

extern "C" void OnStopSignal(int) { received = 1; }

}  // namespace

InterruptSignals::InterruptSignals() {
  received = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

InterruptSignals::~InterruptSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

bool InterruptSignals::Received() { return received != 0; }

}  // namespace quadrel::cli
