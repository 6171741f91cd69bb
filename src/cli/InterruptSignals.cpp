#include "cli/InterruptSignals.h"

#include <atomic>

namespace quadrel::cli {
namespace {

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// Written by the signal handler, which runs on whichever thread the signal
// reaches: a lock-free atomic is safe both in a handler and across threads.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int) { received.store(1); }

}  // namespace

InterruptSignals::InterruptSignals() {
  received.store(0);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

InterruptSignals::~InterruptSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

bool InterruptSignals::Received() { return received.load() != 0; }

}  // namespace quadrel::cli
